"""Endings the user did not choose: SIGHUP, SIGTERM and Ctrl-C with unsaved addresses leave them
in RETTUNG.KRT (never over a file that is there; in $HOME or $TMPDIR where the working directory
takes no file), nothing is written when nothing changed or the user chose to end with item 7,
and a print command does not outlive the program."""

import contextlib
import fcntl
import os
import re
import select
import signal
import stat
import struct
import subprocess
import tempfile
import termios
import unittest

from krt_e2e import (Krt, address_file, binary_path, check, fill, format_screen,
                     kill_process_groups, load, main, poll, print_all, process_group, read_file,
                     save_as, small_filesystem, start_with_addresses, type_addresses, utf8_locale,
                     wait_for_child_processes, write_file)

TWO = [["Meier", "Hans", "Weg 1", "12345 Ort", "0123"], ["Müller", "Jürgen", "", "", ""]]
ENDINGS = (("SIGHUP", lambda k: k.signal(signal.SIGHUP)),
           ("SIGTERM", lambda k: k.signal(signal.SIGTERM)),
           ("Ctrl-C", lambda k: k.press("C-c")))


@contextlib.contextmanager
def started(directory):
    """The program in `directory`, its start screen shown."""
    with Krt(cwd=directory) as k:
        k.wait_for("Version 3.3")
        yield k


class RescueTest(unittest.TestCase):
    def test_every_unchosen_ending_rescues_two_typed_addresses(self):
        for name, end in ENDINGS:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                with started(directory) as k:
                    type_addresses(k, TWO)
                    end(k)
                    code = k.wait_exit()
                    rows = k.screen()
                check(code != 0, f"{name}: the program reports that it did not end normally")
                check(os.listdir(directory) == ["RETTUNG.KRT"],
                      f"{name}: one new file, RETTUNG.KRT: {os.listdir(directory)}")
                rescued = read_file(os.path.join(directory, "RETTUNG.KRT"))
                check(rescued == address_file(TWO),
                      f"{name}: RETTUNG.KRT holds the two addresses: {rescued!r}")
                if name != "SIGHUP":  # after a hangup no terminal need be there to read it
                    check("2 Adressen stehen in RETTUNG.KRT" in "".join(rows),
                          f"{name}: the user is told where they are:\n" + format_screen(rows))

    def test_an_existing_rettung_krt_is_left_alone(self):
        with tempfile.TemporaryDirectory() as directory:
            earlier = os.path.join(directory, "RETTUNG.KRT")
            write_file(earlier, b"Frueher\r\n")
            with started(directory) as k:
                type_addresses(k, TWO)
                k.signal(signal.SIGTERM)
                k.wait_exit()
                rows = k.screen()
            check(read_file(earlier) == b"Frueher\r\n", "RETTUNG.KRT keeps its bytes")
            check(sorted(os.listdir(directory)) == ["RETTUNG.KRT", "RETTUNG1.KRT"],
                  f"the next free name is taken: {sorted(os.listdir(directory))}")
            check(read_file(os.path.join(directory, "RETTUNG1.KRT")) == address_file(TWO),
                  "RETTUNG1.KRT holds the two addresses")
            check("in RETTUNG1.KRT" in "".join(rows), "the user is told the name:\n" +
                  format_screen(rows))

    def test_nothing_is_written_when_nothing_changed_or_the_user_chose_to_end(self):
        with tempfile.TemporaryDirectory() as directory:
            write_file(os.path.join(directory, "ADR.KRT"), address_file(TWO))
            with started(directory) as k:  # nothing typed
                k.signal(signal.SIGTERM)
                k.wait_exit()
            with started(directory) as k:  # a file loaded and left as it was
                load(k, "adr")
                k.signal(signal.SIGHUP)
                k.wait_exit()
            with started(directory) as k:  # typed and saved
                type_addresses(k, TWO[:1])
                save_as(k, "neu", bar_moves=4)
                k.press("C-c")
                k.wait_exit()
            with started(directory) as k:  # typed, and item 7 chosen
                type_addresses(k, TWO)
                for _ in range(5):
                    k.press("Down")
                k.press("Enter")
                code = k.wait_exit()
            check(code == 0, f"item 7 ends normally, status {code}")
            check(sorted(os.listdir(directory)) == ["ADR.KRT", "NEU.KRT"],
                  f"no rescue file: {sorted(os.listdir(directory))}")


class PtyKrt:
    """The program on a pseudo-terminal of 80x25 that this test reads only when it chooses to:
    once it stops reading, the terminal's buffer fills and the program's output stalls."""

    _ESCAPE = re.compile(r"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-9A-B]|.)|[\x00-\x1f]")

    def __init__(self, directory):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            [os.path.abspath(binary_path())], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            cwd=directory, start_new_session=True,
            env={"TERM": "xterm-256color", "LANG": utf8_locale(), "PATH": os.defpath})
        self.output = b""

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        os.close(self.master)
        os.close(self.slave)

    def wait_for(self, word):
        """Reads the terminal until `word` (no blanks: cells that stay are skipped) was drawn."""
        def drawn():
            while select.select([self.master], [], [], 0)[0]:
                self.output += os.read(self.master, 65536)
            text = self._ESCAPE.sub("", self.output.decode("utf-8", "replace"))
            return word in text
        check(poll(drawn), f"{word!r} drawn")

    def send(self, keys):
        """Types `keys` and waits until the program has read them."""
        os.write(self.master, keys)
        check(poll(lambda: self.unread_keys() == 0), f"{keys!r} read")

    def unread_keys(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]

    def fill_the_terminal(self):
        """Writes into the terminal's output until it takes no more: nobody reads it."""
        os.set_blocking(self.slave, False)
        try:
            while True:
                os.write(self.slave, b"x" * 1024)
        except BlockingIOError:
            pass


class StalledTerminalTest(unittest.TestCase):
    def test_sigterm_rescues_while_the_terminal_reads_nothing(self):
        with tempfile.TemporaryDirectory() as directory:
            k = PtyKrt(directory)
            try:
                k.wait_for("Version")
                k.send(b"\x1b[B\r")  # item 2, the entry form
                k.wait_for("Satznummer")
                k.send(b"Stau\r\r\r\r\r")
                k.wait_for("wiederholen")
                k.send(b"n")
                k.wait_for("Weitere")
                k.send(b"n")
                k.fill_the_terminal()
                k.send(b"\x1b[B")  # the bar moves: a picture that cannot go out
                k.process.send_signal(signal.SIGTERM)
                ended = poll(lambda: k.process.poll() is not None)
            finally:
                k.close()
            check(ended, "the program ends on SIGTERM while its terminal reads nothing")
            check(os.listdir(directory) == ["RETTUNG.KRT"],
                  f"the address is rescued: {os.listdir(directory)}")
            check(b"Stau" in read_file(os.path.join(directory, "RETTUNG.KRT")),
                  "RETTUNG.KRT holds the typed address")
def words(rows):
    """The screen's text without blanks, so that a message reads the same however it wraps."""
    return "".join("".join(rows).split())


@contextlib.contextmanager
def rescue_places():
    """A home directory and a directory for temporary files, both empty."""
    with tempfile.TemporaryDirectory() as places:
        home, temporary = os.path.join(places, "home"), os.path.join(places, "tmp")
        os.mkdir(home)
        os.mkdir(temporary)
        yield home, temporary


class RescueElsewhereTest(unittest.TestCase):
    """The working directory takes no file: the addresses go to $HOME, else to $TMPDIR, and the
    user is told where and why."""

    def rescue_after(self, directory, spoil, reason, home_exists=True):
        with rescue_places() as (home, temporary):
            if not home_exists:
                os.rmdir(home)
            with Krt(cwd=directory, env={"HOME": home, "TMPDIR": temporary}) as k:
                k.wait_for("Version 3.3")
                type_addresses(k, TWO)
                spoil()
                k.signal(signal.SIGTERM)
                k.wait_exit()
                rows = k.screen()
            place = home if home_exists else temporary
            rescued = os.path.join(place, "RETTUNG.KRT")
            check(os.path.exists(rescued), f"RETTUNG.KRT is in {place}:\n" + format_screen(rows))
            check(read_file(rescued) == address_file(TWO), "it holds the two addresses")
            mode = stat.S_IMODE(os.stat(rescued).st_mode)
            check(mode == 0o600, f"only the user may read it: mode {mode:o}")
            said = words(rows)
            check(words([f"2 Adressen stehen in RETTUNG.KRT im Verzeichnis {place}."]) in said,
                  "the user is told where they are:\n" + format_screen(rows))
            check(words([f"RETTUNG.KRT ließ sich nicht speichern: {reason}"]) in said,
                  "and why the working directory took none:\n" + format_screen(rows))
            return said

    def test_a_removed_working_directory_sends_the_rescue_home(self):
        directory = tempfile.mkdtemp(prefix="krt-removed-")
        said = self.rescue_after(directory, lambda: os.rmdir(directory),
                                 "Verzeichnis nicht gefunden")
        check(words([f"{directory} (gelöscht): RETTUNG.KRT"]) in said,
              f"the removed directory is named: {said}")

    def test_without_a_home_the_rescue_goes_to_tmpdir(self):
        directory = tempfile.mkdtemp(prefix="krt-removed-")
        said = self.rescue_after(directory, lambda: os.rmdir(directory),
                                 "Verzeichnis nicht gefunden", home_exists=False)
        check(said.count(words(["ließ sich nicht speichern: Verzeichnis nicht gefunden"])) == 2,
              f"both the working directory and the home are named: {said}")

    def test_a_read_only_working_directory_sends_the_rescue_home_as_root(self):
        with small_filesystem(1 << 20) as directory:
            def remount_read_only():
                subprocess.run(["mount", "-o", "remount,ro", directory], check=True)
            self.rescue_after(directory, remount_read_only, "Dateisystem nur lesbar")
            check(os.listdir(directory) == [], "nothing is left in the working directory")

    def test_a_full_working_directory_sends_the_rescue_home_as_root(self):
        with small_filesystem(64 * 1024) as directory:
            self.rescue_after(directory, lambda: fill(os.path.join(directory, "VOLL"), 0),
                              "kein Platz mehr auf dem Datenträger")
            check(os.listdir(directory) == ["VOLL"],
                  f"no part of a file is left behind: {os.listdir(directory)}")

    def test_with_no_place_left_every_reason_is_told(self):
        directory = tempfile.mkdtemp(prefix="krt-removed-")
        with tempfile.TemporaryDirectory() as places:
            missing = os.path.join(places, "fehlt")
            with Krt(cwd=directory, env={"HOME": missing, "TMPDIR": missing + "2"}) as k:
                k.wait_for("Version 3.3")
                type_addresses(k, TWO)
                os.rmdir(directory)
                k.signal(signal.SIGTERM)
                k.wait_exit()
                said = words(k.screen())
        check(words(["Nicht gespeicherte Änderungen gingen verloren"]) in said, said)
        for place in (missing, missing + "2"):
            check(words([f"{place}: RETTUNG.KRT ließ sich nicht speichern: Verzeichnis nicht "
                         "gefunden"]) in said, f"{place} is named with its reason: {said}")


class PrintCommandEndingTest(unittest.TestCase):
    def test_sigterm_while_a_print_command_runs_leaves_no_command_behind(self):
        with tempfile.TemporaryDirectory() as directory:
            commands, left = [], []
            try:
                with start_with_addresses(directory, TWO[:1],
                                          env={"KRT_LPT1": "|sleep 1000"}) as k:
                    print_all(k)
                    k.wait_for("Bitte warten...")
                    commands = wait_for_child_processes(k.pid())
                    check(len(commands) == 1, f"one print command runs: {commands}")
                    k.signal(signal.SIGTERM)
                    k.wait_exit()
                    poll(lambda: not process_group(commands[0]), interval=0.05)
                    left = process_group(commands[0])
            finally:
                kill_process_groups(commands)
            check(left == [], f"the command's group is gone: {left}")


if __name__ == "__main__":
    main()
