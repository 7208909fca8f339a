#!/usr/bin/env python3
"""Measures what a terminal receives from K.R.T. (and, where installed, from abook) in a
pseudo-terminal of 80x25: bytes and time to the first full screen, bytes and latency of bar
moves, of opening and closing a dialog, and CPU time and peak memory of a short session.

Output "settles" when no byte has arrived for --quiet milliseconds; times are measured to the
last byte before that. Python standard library only.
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

DOWN = b"\x1b[B"
QUIET_MS = 150

# Item texts of the first two menu items: a bar move re-colours exactly these.
ITEM_1 = "Einlesen alter Adressen"
ITEM_2 = "Adressen eingeben bzw. hinzufügen"


def protocol_minimum_for_bar_move():
    """Bytes a terminal needs at least for one bar move: per item one cursor address
    (ESC[r;cH), one colour change (ESC[3f;4bm) and the text's UTF-8 bytes."""
    cursor = len("\x1b[7;27H")
    colours = len("\x1b[30;47m")
    return sum(cursor + colours + len(t.encode()) for t in (ITEM_1, ITEM_2))


class Session:
    """One program in a pseudo-terminal, with every output byte time-stamped."""

    def __init__(self, argv, cwd, rows=25, columns=80):
        master, slave = pty.openpty()
        # The window has its size before the program starts, as a terminal window has.
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8", ESCDELAY="25")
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


def step(session, keys, quiet_ms=QUIET_MS):
    """Bytes and latency (ms, to the last byte) of the reaction to one key."""
    sent = session.send(keys)
    data, _, last, _ = session.collect(quiet_ms)
    return len(data), ((last - sent) * 1000 if last else float("nan"))


class Peer:
    """How to drive a program through the measured steps."""

    name = ""
    quit_keys = b""
    down = DOWN  # what the terminal sends for Down in the program's keypad mode

    def argv(self, workdir):
        raise NotImplementedError

    def prepare(self, workdir):
        pass

    def open_dialog(self, session):
        raise NotImplementedError

    def close_dialog(self, session):
        raise NotImplementedError


class Krt(Peer):
    name = "krt"
    quit_keys = b"\x1b[A\r"  # Up from item 1 wraps to item 7, Enter ends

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

    def open_dialog(self, session):
        return step(session, b"\r")  # with the bar on item 2: the entry form

    def close_dialog(self, session):
        # Five empty fields, then "n" to "repeat the entry?", and the last "n" closes the form.
        for _ in range(5):
            step(session, b"\r", quiet_ms=40)
        step(session, b"n", quiet_ms=40)
        return step(session, b"n")

    def load(self, session):
        """Loads the 400 addresses through the load dialog (item 1)."""
        step(session, b"\r")
        session.send(b"BENCH\r")
        session.collect(quiet_ms=300)


class Abook(Peer):
    name = "abook"
    quit_keys = b"Qy"  # quit without saving, confirmed
    down = b"\x1bOB"  # abook switches the keypad to application mode

    def argv(self, workdir):
        return ["abook", "--config", os.path.join(workdir, "abookrc"), "--datafile",
                os.path.join(workdir, "addressbook")]

    def prepare(self, workdir):
        with open(os.path.join(workdir, "abookrc"), "w") as f:
            f.write("")
        with open(os.path.join(workdir, "addressbook"), "w") as f:
            for i in range(400):
                f.write(f"[{i}]\nname=Name{i + 1:03} Vorname{i + 1}\nemail=n{i}@example.org\n"
                        f"address=Strasse {i + 1}\nzip={10001 + i}\ncity=Ort\n"
                        f"phone=0{i + 1:04}\n\n")

    def open_dialog(self, session):
        return step(session, b"\r")  # the entry's editor

    def close_dialog(self, session):
        return step(session, b"q")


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
    data, first, last, bursts = session.collect(quiet_ms=300, wait_first=True)
    result["first screen bytes"] = len(data)
    result["first screen ms"] = (last - session.started) * 1000 if last else float("nan")
    result["first screen bursts"] = bursts
    result["one move bytes"], result["one move ms"] = step(session, peer.down)
    moves = [step(session, peer.down) for _ in range(20)]
    result["20 moves bytes"] = sum(b for b, _ in moves)
    result["20 moves mean ms"] = statistics.mean(ms for _, ms in moves)
    if isinstance(peer, Krt):
        # 21 moves from item 1 end on item 1 (7 items), one more puts the bar on item 2.
        step(session, DOWN)
    result["open dialog bytes"], _ = peer.open_dialog(session)
    result["close dialog bytes"], _ = peer.close_dialog(session)
    if isinstance(peer, Krt):
        step(session, b"\x1b[A")  # to item 1, the load dialog
        peer.load(session)  # the bar stays on item 1; Up then wraps to the last item
    # The peak of the program's own image: the child's rusage would also count the memory of
    # this script, which the child carried until it started the program.
    result["session peak KB"] = peak_memory_kb(session.pid)
    session.finish(peer.quit_keys)
    result["session cpu ms"] = (session.rusage.ru_utime + session.rusage.ru_stime) * 1000
    result["exit status"] = os.waitstatus_to_exitcode(session.status)
    return result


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
    for _ in range(args.rounds):
        for peer in peers:  # alternately, so that machine load hits both alike
            workdir = tempfile.mkdtemp(prefix="krt-bench-")
            try:
                peer.prepare(workdir)
                results[peer.name].append(run_once(peer, workdir))
            finally:
                shutil.rmtree(workdir, ignore_errors=True)
    report(results, args.rounds)


def report(results, rounds):
    names = list(results)
    keys = list(results[names[0]][0])
    medians = {n: {k: statistics.median(r[k] for r in results[n]) for k in keys} for n in names}
    print(f"Pseudo-terminal 80x25, TERM=xterm-256color, LANG=C.UTF-8; median of {rounds} rounds")
    header = f"{'':24}" + "".join(f"{n:>12}" for n in names)
    if len(names) > 1:
        header += f"{'ratio':>10}"
    print(header)
    for key in keys:
        line = f"{key:24}" + "".join(f"{medians[n][key]:12.1f}" for n in names)
        if len(names) > 1 and medians[names[1]][key]:
            line += f"{medians[names[0]][key] / medians[names[1]][key]:10.2f}"
        print(line)
    minimum = protocol_minimum_for_bar_move()
    print(f"bar move: {medians['krt']['one move bytes']:.0f} bytes; the two re-coloured item "
          f"texts need about {minimum} bytes "
          f"(x{medians['krt']['one move bytes'] / minimum:.2f})")
    if "abook" not in names:
        print("abook not installed: no comparison (apt-get install abook)")


if __name__ == "__main__":
    sys.exit(main())
