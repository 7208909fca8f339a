#!/usr/bin/env python3
"""Measures what a terminal receives from K.R.T. (and, where installed, from abook) in a
pseudo-terminal of 80x25: bytes and time to the first full screen, bytes and latency of bar
moves, of a typed character, of opening and closing a dialog and the help, each update beside
the least bytes it could have taken; CPU time and peak memory of a short session; and the
instructions of starting and quitting (callgrind).

Output "settles" when no byte has arrived for the step's quiet time; times are measured to the
last byte before that. Python standard library only (and valgrind for the instructions).
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import struct
import sys
import tempfile
import termios
import time

from vt_picture import Terminal, least_bytes

DOWN = b"\x1b[B"
QUIET_MS = 150

class Session:
    """One program in a pseudo-terminal, with every output byte time-stamped."""

    def __init__(self, argv, cwd, rows=25, columns=80, extra_env=None):
        master, slave = pty.openpty()
        # The window has its size before the program starts, as a terminal window has.
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8", ESCDELAY="25")
        env.update(extra_env or {})
        self.started = time.monotonic()
        # setsid -c makes the pseudo-terminal the controlling terminal and then starts the
        # program in its place; no copy of this script runs in the child, so the child's CPU
        # time is the program's own.
        self.process = subprocess.Popen(["setsid", "-c", *argv], stdin=slave, stdout=slave,
                                        stderr=slave, cwd=cwd, env=env, close_fds=True)
        os.close(slave)
        self.pid, self.fd = self.process.pid, master
        self.rusage = None
        self.status = None

    def collect(self, quiet_ms=QUIET_MS, timeout=10.0, wait_first=False):
        """Reads until the output settles; returns (bytes, first byte time, last byte time,
        number of bursts separated by gaps of 5 ms or more). With wait_first, the quiet time
        counts only from the first byte on."""
        data = bytearray()
        first = last = None
        bursts = 0
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            wait = deadline - time.monotonic() if wait_first and first is None else quiet_ms / 1000
            ready, _, _ = select.select([self.fd], [], [], max(wait, 0))
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            now = time.monotonic()
            if last is None or now - last >= 0.005:
                bursts += 1
            first = first or now
            last = now
            data += chunk
        return bytes(data), first, last, bursts

    def send(self, keys):
        os.write(self.fd, keys)
        return time.monotonic()

    def finish(self, keys, timeout=5.0):
        """Sends the keys that end the program and waits for it, keeping its resource use."""
        if keys:
            self.send(keys)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.collect(quiet_ms=20, timeout=0.2)
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.status, self.rusage = status, rusage
                break
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, self.status, self.rusage = os.wait4(self.pid, 0)
        os.close(self.fd)


F1 = b"\x1bOP"
UP = b"\x1b[A"


class Step:
    """Keys sent, once or `repeat` times, each reaction awaited; a named step is reported."""

    def __init__(self, keys, name=None, repeat=1, quiet_ms=QUIET_MS):
        self.keys, self.name, self.repeat, self.quiet_ms = keys, name, repeat, quiet_ms


class Peer:
    """How to drive a program through the measured steps."""

    name = ""
    quit_keys = b""

    def argv(self, workdir):
        raise NotImplementedError

    def start_and_quit_argv(self, workdir):
        """The program with nothing to load, for counting the instructions of start and quit."""
        return self.argv(workdir)

    def prepare(self, workdir):
        pass

    def steps(self):
        raise NotImplementedError


class Krt(Peer):
    name = "krt"
    quit_keys = UP + b"\r"  # Up from item 1 wraps to item 7, Enter ends

    def __init__(self, binary):
        self.binary = binary

    def argv(self, workdir):
        return [self.binary]

    def prepare(self, workdir):
        # 400 addresses to load, five CR LF lines each, code page 437.
        lines = []
        for i in range(1, 401):
            lines += [f"Name{i:03}", f"Vorname{i}", f"Strasse {i}", f"{10000 + i} Ort",
                      f"0{i:04}-{i * 7}"]
        with open(os.path.join(workdir, "BENCH.KRT"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))

    def steps(self):
        return [
            Step(DOWN, "bar move"),
            # 20 moves from item 2 end on item 1 (7 items); one more puts the bar on item 2.
            Step(DOWN, "20 moves", repeat=20),
            Step(DOWN),
            Step(b"\r", "entry form open"),
            Step(b"x", "one typed character"),
            Step(b"\x7f", quiet_ms=40),
            # Five empty fields, "n" to "repeat the entry?", and the last "n" closes the form.
            Step(b"\r", repeat=5, quiet_ms=40),
            Step(b"n", quiet_ms=40),
            Step(b"n", "entry form close"),
            Step(UP),
            Step(F1, "help page open"),  # the help of item 1: two pages
            Step(b"\r", "help next page"),
            Step(b"\r", "help page close"),
            # Loads the 400 addresses through the load dialog (item 1); the bar stays there.
            Step(b"\r"),
            Step(b"BENCH\r", quiet_ms=300),
        ]


class Abook(Peer):
    name = "abook"
    quit_keys = b"Qy"  # quit without saving, confirmed
    down = b"\x1bOB"  # abook switches the keypad to application mode

    def argv(self, workdir, datafile="addressbook"):
        return ["abook", "--config", os.path.join(workdir, "abookrc"), "--datafile",
                os.path.join(workdir, datafile)]

    def start_and_quit_argv(self, workdir):
        return self.argv(workdir, "empty")

    def prepare(self, workdir):
        with open(os.path.join(workdir, "abookrc"), "w") as f:
            f.write("")
        with open(os.path.join(workdir, "empty"), "w") as f:
            f.write("")
        with open(os.path.join(workdir, "addressbook"), "w") as f:
            for i in range(400):
                f.write(f"[{i}]\nname=Name{i + 1:03} Vorname{i + 1}\nemail=n{i}@example.org\n"
                        f"address=Strasse {i + 1}\nzip={10001 + i}\ncity=Ort\n"
                        f"phone=0{i + 1:04}\n\n")

    def steps(self):
        return [
            Step(self.down, "bar move"),
            Step(self.down, "20 moves", repeat=20),
            Step(b"\r", "entry form open"),  # the entry's editor
            Step(b"q", "entry form close"),
            Step(b"/"),  # the search prompt: a line to type into
            Step(b"x", "one typed character"),
            Step(b"\x07"),  # Ctrl-G leaves the prompt
            Step(b"?", "help page open"),
            Step(b" ", "help next page"),
            Step(b"q", "help page close"),
        ]


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return float("nan")


def spawn_baseline_ms(workdir):
    """Time to the first byte and CPU time of a trivial program (a shell that prints one
    character and reads a line): the share of the figures that belongs to this machine and
    this script, not to the program measured."""
    session = Session(["sh", "-c", "printf x; read line"], workdir)
    _, first, _, _ = session.collect(quiet_ms=50, wait_first=True)
    session.finish(b"\r")
    cpu = (session.rusage.ru_utime + session.rusage.ru_stime) * 1000
    return (first - session.started) * 1000 if first else float("nan"), cpu


def run_once(peer, workdir):
    result = {}
    result["spawn baseline ms"], result["spawn baseline cpu ms"] = spawn_baseline_ms(workdir)
    session = Session(peer.argv(workdir), workdir)
    terminal = Terminal()
    updates = {}

    def record(name, data):
        before, state = terminal.picture(), terminal.state()
        terminal.feed(data)
        if name:
            updates[name] = (len(data), least_bytes(before, terminal.picture(), state,
                                                    terminal.state()))

    data, first, last, bursts = session.collect(quiet_ms=300, wait_first=True)
    record("first screen", data)
    result["first screen bytes"] = len(data)
    result["first screen ms"] = (last - session.started) * 1000 if last else float("nan")
    result["first screen bursts"] = bursts
    for step in peer.steps():
        sizes, times = [], []
        for _ in range(step.repeat):
            sent = session.send(step.keys)
            data, _, last, _ = session.collect(step.quiet_ms)
            record(step.name if step.repeat == 1 else None, data)
            sizes.append(len(data))
            times.append((last - sent) * 1000 if last else float("nan"))
        if step.name and step.repeat > 1:
            result[f"{step.name} bytes"] = sum(sizes)
            result[f"{step.name} median ms"] = statistics.median(times)
        elif step.name:
            result[f"{step.name} bytes"] = sizes[0]
            result[f"{step.name} ms"] = times[0]
    # The peak of the program's own image: the child's rusage would also count the memory of
    # this script, which the child carried until it started the program.
    result["session peak KB"] = peak_memory_kb(session.pid)
    session.finish(peer.quit_keys)
    result["session cpu ms"] = (session.rusage.ru_utime + session.rusage.ru_stime) * 1000
    result["exit status"] = os.waitstatus_to_exitcode(session.status)
    for name, (sent, least) in updates.items():
        result[f"update {name}"] = sent
        result[f"least {name}"] = least
    return result


def print_stop_ms(binary, workdir):
    """Time from Esc to the last byte of the report, while a print command runs that reads
    nothing and would never end (sleep): how long the program waits for the stopped command.
    A command that takes SIGTERM ends at once; one that ignores it gets SIGKILL after a grace."""
    with open(os.path.join(workdir, "EINE.KRT"), "wb") as f:
        f.write(b"Ebert\r\nEva\r\nEichenweg 5\r\n55555 Emden\r\n0555\r\n")
    session = Session([binary], workdir, extra_env={"KRT_LPT1": "|sleep 1000"})
    session.collect(quiet_ms=300, wait_first=True)
    # Item 1 loads EINE.KRT; item 5 (four times Down) opens the print box; Enter takes LPT1 and
    # j prints all, which stays at "Bitte warten..." since sleep never reads.
    for keys in (b"\r", b"EINE\r", DOWN, DOWN, DOWN, DOWN, b"\r", b"\r", b"j"):
        session.send(keys)
        session.collect(wait_first=True)
    sent = session.send(b"\x1b")
    _, _, last, _ = session.collect(quiet_ms=300, wait_first=True)
    os.kill(session.pid, signal.SIGTERM)
    session.finish(b"")
    return (last - sent) * 1000 if last else float("nan")


def start_and_quit_instructions(peer, workdir):
    """Instructions (callgrind) from start to the end after the first screen and the quit keys;
    nothing if valgrind is missing."""
    if shutil.which("valgrind") is None:
        return float("nan")
    out = os.path.join(workdir, "callgrind.out")
    session = Session(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                       *peer.start_and_quit_argv(workdir)], workdir)
    session.collect(quiet_ms=1000, timeout=60, wait_first=True)
    session.finish(peer.quit_keys, timeout=60)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    return float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default="build/krt")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-peer", action="store_true")
    args = parser.parse_args()
    peers = [Krt(os.path.abspath(args.binary))]
    if not args.no_peer and shutil.which("abook"):
        peers.append(Abook())
    results = {p.name: [] for p in peers}
    instructions = {}
    for round_number in range(args.rounds):
        for peer in peers:  # alternately, so that machine load hits both alike
            workdir = tempfile.mkdtemp(prefix="krt-bench-")
            try:
                peer.prepare(workdir)
                results[peer.name].append(run_once(peer, workdir))
                if peer.name == "krt":
                    results["krt"][-1]["print stop ms"] = print_stop_ms(peer.binary, workdir)
                if round_number == 0:  # instruction counts do not vary
                    instructions[peer.name] = start_and_quit_instructions(peer, workdir)
            finally:
                shutil.rmtree(workdir, ignore_errors=True)
    report(results, instructions, args.rounds)


UPDATES = ["first screen", "bar move", "one typed character", "entry form open",
           "entry form close", "help page open", "help next page", "help page close"]

# The goals: figure, the most it may be (bytes) or the most krt / abook may be (ratios).
BYTE_GOALS = [("first screen", 3000), ("bar move", 90), ("one typed character", 10),
              ("entry form open", 720), ("help page open", 1100)]
# Key latency: the median of twenty moves, which a single move's time on a busy machine is not.
RATIO_GOALS = [("start+quit instructions", 1.0), ("session peak KB", 0.95),
               ("first screen ms", 1.0), ("20 moves median ms", 1.0), ("session cpu ms", 1.0)]


def report(results, instructions, rounds):
    names = list(results)
    keys = [k for k in results[names[0]][0] if not k.startswith(("update ", "least "))]
    medians = {n: {k: statistics.median(r[k] for r in results[n] if k in r)
                   for k in results[n][0]} for n in names}
    for name in names:
        medians[name]["start+quit instructions"] = instructions.get(name, float("nan"))
    keys.append("start+quit instructions")

    def ratio(key):
        if len(names) < 2 or key not in medians[names[1]] or not medians[names[1]][key]:
            return float("nan")
        return medians[names[0]][key] / medians[names[1]][key]

    print(f"Pseudo-terminal 80x25, TERM=xterm-256color, LANG=C.UTF-8; median of {rounds} rounds")
    header = f"{'':26}" + "".join(f"{n:>12}" for n in names)
    print(header + (f"{'ratio':>10}" if len(names) > 1 else ""))
    for key in keys:
        line = f"{key:26}" + "".join(f"{medians[n].get(key, float('nan')):12.1f}" for n in names)
        print(line + (f"{ratio(key):10.2f}" if len(names) > 1 else ""))

    print()
    print("Bytes per update, krt beside the least bytes that bring the terminal from the picture")
    print("before to the picture after (vt_picture.py):")
    print(f"{'update':26}{'krt':>8}{'least':>8}{'excess':>8}" +
          (f"{'abook':>8}" if len(names) > 1 else ""))
    for update in UPDATES:
        krt = medians["krt"].get(f"update {update}", float("nan"))
        least = medians["krt"].get(f"least {update}", float("nan"))
        line = f"{update:26}{krt:8.0f}{least:8.0f}{krt - least:8.0f}"
        if len(names) > 1:
            line += f"{medians[names[1]].get(f'{update} bytes', float('nan')):8.0f}"
        print(line)

    print()
    print("Goals (read, never asserted):")
    for update, most in BYTE_GOALS:
        value = medians["krt"].get(f"update {update}", float("nan"))
        print(f"  {update + ' bytes':34} {value:10.0f}   goal <= {most:<6} "
              f"{'met' if value <= most else 'MISSED'}")
    bursts = medians["krt"]["first screen bursts"]
    print(f"  {'first screen bursts':34} {bursts:10.0f}   goal  = 1      "
          f"{'met' if bursts == 1 else 'MISSED'}")
    close, least = medians["krt"].get("update entry form close"), \
        medians["krt"].get("least entry form close")
    print(f"  {'entry form close excess bytes':34} {close - least:10.0f}   "
          f"(over the least for the cells that change)")
    if len(names) > 1:
        for key, most in RATIO_GOALS:
            value = ratio(key)
            print(f"  {key + ' krt/abook':34} {value:10.2f}   goal <= {most:<6} "
                  f"{'met' if value <= most else 'MISSED'}")
    else:
        print("abook not installed: no comparison (apt-get install abook)")


if __name__ == "__main__":
    sys.exit(main())
