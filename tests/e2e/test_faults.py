"""Faults from outside, met in an 80x25 terminal: a save onto a full disk, a printer whose
reader goes away in the middle of a run, and a signal while the save dialog asks whether to
replace a file. The program reports, goes on, and never leaves a half file behind."""

import contextlib
import errno
import fcntl
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

from krt_e2e import Krt, SHELL_MARKER, check, format_screen, main, skip

PAGE = 4096
MEIER = ["Meier", "Hans", "Hauptstraße 1", "12345 Köln", "0221 123"]
SCHULZ = ["Schulz", "Grete", "Am Hang 7", "99999 Öhringen", ""]
ADLER = ["Adler", "", "Amselweg 1", "11111 Aue", ""]
NEW = ["Neumann", "Jörg", "Zollweg 3", "50667 Köln", "0221 999"]
NOTICE = "DRUCKER EINSCHALTEN !"


def address_file(addresses):
    """An address file: five lines per address, each with CR LF, in code page 437."""
    return b"".join((text + "\r\n").encode("cp437") for address in addresses
                    for text in address)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def running(k):
    """True while the program has not ended (its wrapper writes the status when it does)."""
    return not os.path.exists(os.path.join(k.workdir, "status"))


def load(k, name, count):
    """Item 1 from the first item: loads NAME.KRT; the bar stays on item 1."""
    k.press("Enter")
    k.wait_for("< Einlesen der Adressen >")
    k.type(name)
    k.press("Enter")
    k.wait_for(f"Einträge : {count}")


def add_address(k, number, address):
    """Item 2 from the first item: one address; the bar is then on item 2."""
    k.press("Down", "Enter")
    k.wait_for(f"Satznummer : {number}")
    for text in address:
        k.type(text)
        k.press("Enter")
    k.wait_for("Eingabe wiederholen <J/N>?")
    k.press("n")
    k.wait_for("Weitere Adresseneingabe <J/N>?")
    k.press("n")
    k.wait_for(f"Einträge : {number}")


def ask_to_replace_meier(k):
    """From item 2: the save dialog, the name, and the question whether to replace."""
    k.press("Down", "Down", "Down", "Down", "Enter")
    k.wait_for("< Speichern der Adressen >")
    k.type("meier")
    k.press("Enter")
    k.wait_for("MEIER.KRT gibt es schon. Ersetzen (alte als MEIER.BAK) <J/N>?")


# --- a full disk ---------------------------------------------------------------------------

@contextlib.contextmanager
def small_filesystem(size):
    """A tmpfs of `size` bytes mounted on a fresh directory; skips the test where this machine
    does not allow mounting."""
    directory = tempfile.mkdtemp(prefix="krt-full-")
    try:
        if os.geteuid() != 0:
            skip("mounting a small tmpfs needs root")
        try:
            result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755",
                                     "krt-e2e", directory], capture_output=True, text=True)
        except OSError as error:
            skip(f"cannot run mount: {error}")
        if result.returncode != 0:
            skip(f"mount refused a tmpfs: {(result.stderr or result.stdout).strip()}")
        try:
            yield directory
        finally:
            unmount(directory)
    finally:
        os.rmdir(directory)


def unmount(directory):
    """Unmounts once the program, whose working directory it is, has gone."""
    deadline = time.monotonic() + 10
    while subprocess.run(["umount", directory], capture_output=True).returncode != 0:
        if time.monotonic() > deadline:
            subprocess.run(["umount", "-l", directory], check=True)
            return
        time.sleep(0.05)


def fill(path, pages_left):
    """Fills the file system with one file until only `pages_left` pages are free."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
    written = 0
    try:
        while True:
            try:
                written += os.write(fd, b"\0" * PAGE)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
                break
        os.ftruncate(fd, written - pages_left * PAGE)
    finally:
        os.close(fd)


def remount(directory, mode):
    result = subprocess.run(["mount", "-o", f"remount,{mode}", directory], capture_output=True,
                            text=True)
    if result.returncode != 0:
        skip(f"mount refused to remount {mode}: {(result.stderr or result.stdout).strip()}")


# --- a printer whose reader goes away ------------------------------------------------------

def many_addresses(count):
    """`count` distinct addresses, with umlauts and fields of full length."""
    return [[f"Müller-Lüdenscheidt {n:04}"[:30], f"Jürgen {n}", f"Bahnhofstraße {n}",
             f"{10000 + n} Großenhain-Südost", f"0{n:04} {n * 7919 % 100000:05}"]
            for n in range(1, count + 1)]


def printout(addresses):
    """The print-all run in code page 437: the probe line, then eight lines per address."""
    lines = [" "]
    for number, address in enumerate(addresses, 1):
        lines.append(f" Satznummer : {number}")
        lines += ["  " + text for text in address]
        lines += [" ", " "]
    return b"".join((line + "\r\n").encode("cp437") for line in lines)


def open_reader(fifo):
    """A reader on the FIFO with a pipe of one page, so the program has to wait for it."""
    fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, PAGE)
    return fd


def read_some(fd, at_least, timeout=10):
    data = b""
    deadline = time.monotonic() + timeout
    while len(data) < at_least:
        check(time.monotonic() < deadline, f"only {len(data)} bytes arrived")
        if select.select([fd], [], [], 0.1)[0]:
            with contextlib.suppress(BlockingIOError):
                data += os.read(fd, PAGE)
    return data


def read_until_end(fd, timeout=20):
    """Everything the FIFO delivers until its writer closes it."""
    data = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not select.select([fd], [], [], 0.1)[0]:
            continue
        try:
            chunk = os.read(fd, PAGE)
        except BlockingIOError:
            continue
        if not chunk:
            return data
        data += chunk
    raise AssertionError(f"the writer did not close the FIFO; {len(data)} bytes so far")


def wait_stopped(pid):
    deadline = time.monotonic() + 5
    while True:
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                return
        check(time.monotonic() < deadline, "the program did not stop")
        time.sleep(0.01)


def leave_in_the_middle(k, fd, at_least):
    """Reads part of the printout and closes the reader. The program is held still meanwhile
    and the pipe emptied first: what sits in a pipe when its last reader closes is thrown away
    by the system, out of the program's sight."""
    data = read_some(fd, at_least)
    pid = k.pid()
    os.kill(pid, signal.SIGSTOP)
    try:
        wait_stopped(pid)
        with contextlib.suppress(BlockingIOError):
            while chunk := os.read(fd, PAGE):
                data += chunk
        os.close(fd)
    finally:
        os.kill(pid, signal.SIGCONT)
    return data


def wait_until_the_program_lets_go(k, fifo):
    """Waits until the program no longer holds the FIFO open: it met the broken pipe."""
    pid, target = k.pid(), os.path.realpath(fifo)
    deadline = time.monotonic() + 10

    def holds_fifo():
        try:
            descriptors = os.listdir(f"/proc/{pid}/fd")
        except FileNotFoundError:
            raise AssertionError("the program ended when the reader left") from None
        for fd in descriptors:
            with contextlib.suppress(OSError):
                if os.readlink(f"/proc/{pid}/fd/{fd}") == target:
                    return True
        return False

    while holds_fifo():
        check(running(k), "the program ended when the reader left")
        check(time.monotonic() < deadline, "the program still writes to a FIFO without reader")
        time.sleep(0.02)


@contextlib.contextmanager
def printing_all_to_a_fifo(addresses):
    """The program with LPT1 on a FIFO and the addresses loaded, the print-all run chosen;
    yields the program and the FIFO's reader, which is already open."""
    with tempfile.TemporaryDirectory() as directory:
        fifo = os.path.join(directory, "printer")
        os.mkfifo(fifo)
        write(os.path.join(directory, "ADR.KRT"), address_file(addresses))
        with Krt(cwd=directory, env={"KRT_LPT1": fifo}) as k:
            k.wait_for("Version 3.3")
            load(k, "adr", len(addresses))
            k.press("Down", "Down", "Down", "Down", "Enter")
            k.wait_for("< Druckmenü >")
            k.press("Enter")
            k.wait_for("Möchten Sie alle Adressen drucken <J/N> ?")
            reader = open_reader(fifo)
            k.press("j")
            yield k, reader, fifo


def back_at_menu(k, count):
    return k.wait_until(lambda rows: "Druckmenü" not in "".join(rows)
                        and "Adressen ausdrucken" in "".join(rows)
                        and f"Einträge : {count}" in "".join(rows),
                        what="the main menu with the addresses")


class FaultsTest(unittest.TestCase):
    def test_a_save_that_does_not_fit_keeps_the_old_file_and_its_backup(self):
        # Each file here fits in one page: with none free the new file cannot be written. (With
        # one free it can, and the old file itself becomes MEIER.BAK: test_edges.py.)
        old, old_backup = address_file([MEIER, SCHULZ]), address_file([ADLER])
        for pages_left, message in ((0, "Datenträger voll: nicht gespeichert."),):
            with small_filesystem(64 * 1024) as directory:
                write(os.path.join(directory, "MEIER.KRT"), old)
                write(os.path.join(directory, "MEIER.BAK"), old_backup)
                filler = os.path.join(directory, "filler")
                fill(filler, pages_left)
                files = sorted(os.listdir(directory))
                with Krt(cwd=directory) as k:
                    k.wait_for("Version 3.3")
                    load(k, "meier", 2)
                    add_address(k, 3, NEW)
                    ask_to_replace_meier(k)
                    k.press("j")
                    k.wait_for(message)
                    k.wait_until(lambda rows: message not in "".join(rows)
                                 and "Dateiname: " in "".join(rows), timeout=6,
                                 what=f"{message!r} to go and the name prompt to come back")
                    check(read(os.path.join(directory, "MEIER.KRT")) == old,
                          f"{message}: MEIER.KRT is changed")
                    check(read(os.path.join(directory, "MEIER.BAK")) == old_backup,
                          f"{message}: MEIER.BAK is changed")
                    check(sorted(os.listdir(directory)) == files,
                          f"{message}: files now {sorted(os.listdir(directory))}, before {files}")

                    k.type("*")
                    k.press("Enter")
                    rows = k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 3")
                    check("Speichern der Adressen" not in "".join(rows) and
                          "K.R.T. abschließen" in "".join(rows),
                          f"{message}: back at the menu:\n" + format_screen(rows))

                    os.unlink(filler)  # room again: the same save now succeeds
                    k.press("Enter")  # the bar stayed on item 6
                    k.wait_for("< Speichern der Adressen >")
                    k.type("meier")
                    k.press("Enter")
                    k.wait_for("<J/N>?")
                    k.press("j")
                    k.wait_until(lambda rows: "Speichern der Adressen" not in "".join(rows),
                                 what="the dialog to close after saving")
                    check(running(k), f"{message}: the program is still running")
                check(read(os.path.join(directory, "MEIER.KRT")) ==
                      address_file([MEIER, SCHULZ, NEW]), f"{message}: the later save wrote the file")
                check(read(os.path.join(directory, "MEIER.BAK")) == old,
                      f"{message}: the later save kept the old file as MEIER.BAK")
                check(sorted(os.listdir(directory)) == ["MEIER.BAK", "MEIER.KRT"],
                      f"{message}: no temporary file left: {sorted(os.listdir(directory))}")

    def test_a_save_onto_a_write_protected_disk_is_refused_and_the_addresses_stay(self):
        # Root may write anywhere on a writable file system; a read-only mount refuses even root.
        old = address_file([MEIER, SCHULZ])
        with small_filesystem(64 * 1024) as directory:
            write(os.path.join(directory, "MEIER.KRT"), old)
            remount(directory, "ro")
            try:
                with Krt(cwd=directory) as k:
                    k.wait_for("Version 3.3")
                    load(k, "meier", 2)
                    add_address(k, 3, NEW)
                    ask_to_replace_meier(k)
                    k.press("j")
                    k.wait_for("Schreibschutz: nicht gespeichert.")
                    k.wait_for("Dateiname: ")
                    k.type("*")
                    k.press("Enter")
                    rows = k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 3")
                    check(running(k), "the program is still running")
                    check(read(os.path.join(directory, "MEIER.KRT")) == old, "MEIER.KRT is changed")
                    check(sorted(os.listdir(directory)) == ["MEIER.KRT"],
                          f"files now {sorted(os.listdir(directory))}")
            finally:
                subprocess.run(["mount", "-o", "remount,rw", directory], capture_output=True)

    # --- a signal while the replace question is open ------------------------------------------

    def test_a_signal_during_the_replace_question_leaves_the_old_file(self):
        for signum, status in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            name = signal.Signals(signum).name
            with tempfile.TemporaryDirectory() as directory:
                old = address_file([SCHULZ])
                write(os.path.join(directory, "MEIER.KRT"), old)
                with Krt(cwd=directory) as k:
                    k.wait_for("Version 3.3")
                    add_address(k, 1, NEW)
                    ask_to_replace_meier(k)
                    k.signal(signum)
                    code = k.wait_exit()
                    rows = k.screen()
                    check(code == status, f"{name}: exit status {code}, want {status}")
                    check(not k.alternate_screen_on(), f"{name}: the alternate screen is left")
                    check(k.cursor_visible(), f"{name}: the cursor is shown")
                    check(rows[0].startswith(SHELL_MARKER) and not any("║" in r for r in rows),
                          f"{name}: the shell's screen is back:\n" + format_screen(rows))
                check(read(os.path.join(directory, "MEIER.KRT")) == old,
                      f"{name}: MEIER.KRT is changed")
                # The typed address, not saved, is rescued beside it; nothing else is left.
                check(sorted(os.listdir(directory)) == ["MEIER.KRT", "RETTUNG.KRT"],
                      f"{name}: files left: {sorted(os.listdir(directory))}")
                check(read(os.path.join(directory, "RETTUNG.KRT")) == address_file([NEW]),
                      f"{name}: RETTUNG.KRT holds the typed address")

    def test_a_printer_reader_that_leaves_is_waited_for_and_gets_the_rest(self):
        addresses = many_addresses(400)
        expected = printout(addresses)
        with printing_all_to_a_fifo(addresses) as (k, reader, fifo):
            first = leave_in_the_middle(k, reader, len(expected) // 3)
            check(len(first) < len(expected), "the first reader left before the end")
            wait_until_the_program_lets_go(k, fifo)
            k.wait_for(NOTICE)
            time.sleep(0.5)  # nobody reads for a while: the program waits, it does not end
            check(running(k), "the program ended when the reader left")
            check(NOTICE in "".join(k.screen()), "the notice stays while nobody reads")
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                rest = read_until_end(reader)
            finally:
                os.close(reader)
            back_at_menu(k, 400)
        check(expected.startswith(first), "the first reader got the start of the printout")
        check(first + rest == expected,
              f"read together: {len(first)} + {len(rest)} bytes, want {len(expected)}; "
              f"the second reader began with {rest[:60]!r}, "
              f"the printout goes on with {expected[len(first):len(first) + 60]!r}")

    def test_escape_while_the_reader_is_gone_keeps_the_addresses_and_the_printer_usable(self):
        addresses = many_addresses(400)
        with printing_all_to_a_fifo(addresses) as (k, reader, fifo):
            leave_in_the_middle(k, reader, 2 * PAGE)
            wait_until_the_program_lets_go(k, fifo)
            k.wait_for(NOTICE)
            k.press("Escape")
            back_at_menu(k, 400)
            check(running(k), "the program is still running")
            reader = open_reader(fifo)  # the next run prints everything again, from the start
            try:
                k.press("Enter")  # the bar stayed on item 5
                k.wait_for("< Druckmenü >")
                k.press("Enter")
                k.wait_for("Möchten Sie alle Adressen drucken <J/N> ?")
                k.press("j")
                again = read_until_end(reader)
            finally:
                os.close(reader)
            back_at_menu(k, 400)
        check(again == printout(addresses),
              f"the second run printed {len(again)} bytes, want {len(printout(addresses))}")


if __name__ == "__main__":
    main()
