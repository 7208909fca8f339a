"""Faults from outside, met in an 80x25 terminal: a save onto a full disk, a printer whose
reader goes away in the middle of a run, and a signal while the save dialog asks whether to
replace a file. The program reports, goes on, and never leaves a half file behind."""

import contextlib
import fcntl
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

from krt_e2e import (PAGE, PATIENCE, PRINTER_NOTICE, SHELL_MARKER, Krt, address_file,
                     back_at_menu, check, enter_save_name, fill, format_screen, load, main, open_print_box, poll,
                     print_all, printout, read_file, read_until_end, skip, small_filesystem,
                     start_with_a_fifo_printer, type_addresses, wait_stopped, write_file)

MEIER = ["Meier", "Hans", "Hauptstraße 1", "12345 Köln", "0221 123"]
SCHULZ = ["Schulz", "Grete", "Am Hang 7", "99999 Öhringen", ""]
ADLER = ["Adler", "", "Amselweg 1", "11111 Aue", ""]
NEW = ["Neumann", "Jörg", "Zollweg 3", "50667 Köln", "0221 999"]


def running(k):
    """True while the program has not ended (its wrapper writes the status when it does)."""
    return not os.path.exists(os.path.join(k.workdir, "status"))


# --- a full disk ---------------------------------------------------------------------------

def save_one_more_over_meier(k):
    """Loads MEIER.KRT with its two addresses, adds NEW and saves over MEIER.KRT, answering j."""
    k.wait_for("Version 3.3")
    load(k, "meier", 2)
    type_addresses(k, [NEW], held=2)
    enter_save_name(k, "meier", bar_moves=4, exists=True)
    k.press("j")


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


def open_reader(fifo):
    """A reader on the FIFO with a pipe of one page, so the program has to wait for it."""
    fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, PAGE)
    return fd


def read_some(fd, at_least, timeout=PATIENCE):
    data = b""
    deadline = time.monotonic() + timeout
    while len(data) < at_least:
        check(time.monotonic() < deadline, f"only {len(data)} bytes arrived")
        if select.select([fd], [], [], 0.1)[0]:
            with contextlib.suppress(BlockingIOError):
                data += os.read(fd, PAGE)
    return data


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

    def let_go():
        check(running(k), "the program ended when the reader left")
        return not holds_fifo()

    check(poll(let_go), "the program still writes to a FIFO without reader")


@contextlib.contextmanager
def printing_all_to_a_fifo(addresses):
    """The program with LPT1 on a FIFO and the addresses loaded, the print-all run chosen;
    yields the program and the FIFO's reader, which is already open."""
    with start_with_a_fifo_printer(addresses) as (k, fifo):
        open_print_box(k)
        k.press("Enter")
        k.wait_for("Möchten Sie alle Adressen drucken <J/N> ?")
        reader = open_reader(fifo)
        k.press("j")
        yield k, reader, fifo


class FaultsTest(unittest.TestCase):
    def test_a_save_that_does_not_fit_keeps_the_old_file_and_its_backup(self):
        # Each file here fits in one page: with none free the new file cannot be written. (With
        # one free it can, and the old file itself becomes MEIER.BAK: test_edges.py.)
        old, old_backup = address_file([MEIER, SCHULZ]), address_file([ADLER])
        message = "Datenträger voll: nicht gespeichert."
        with small_filesystem(64 * 1024) as directory:
            write_file(os.path.join(directory, "MEIER.KRT"), old)
            write_file(os.path.join(directory, "MEIER.BAK"), old_backup)
            filler = os.path.join(directory, "filler")
            fill(filler, 0)
            files = sorted(os.listdir(directory))
            with Krt(cwd=directory) as k:
                save_one_more_over_meier(k)
                k.wait_for(message)
                k.wait_until(lambda rows: message not in "".join(rows)
                             and "Dateiname: " in "".join(rows),
                             what=f"{message!r} to go and the name prompt to come back")
                check(read_file(os.path.join(directory, "MEIER.KRT")) == old,
                      f"{message}: MEIER.KRT is changed")
                check(read_file(os.path.join(directory, "MEIER.BAK")) == old_backup,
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
                enter_save_name(k, "meier", bar_moves=0, exists=True)  # the bar stayed on item 6
                k.press("j")
                k.wait_until(lambda rows: "Speichern der Adressen" not in "".join(rows),
                             what="the dialog to close after saving")
                check(running(k), f"{message}: the program is still running")
            check(read_file(os.path.join(directory, "MEIER.KRT")) ==
                  address_file([MEIER, SCHULZ, NEW]), f"{message}: the later save wrote the file")
            check(read_file(os.path.join(directory, "MEIER.BAK")) == old,
                  f"{message}: the later save kept the old file as MEIER.BAK")
            check(sorted(os.listdir(directory)) == ["MEIER.BAK", "MEIER.KRT"],
                  f"{message}: no temporary file left: {sorted(os.listdir(directory))}")

    def test_a_save_onto_a_write_protected_disk_is_refused_and_the_addresses_stay(self):
        # Root may write anywhere on a writable file system; a read-only mount refuses even root.
        old = address_file([MEIER, SCHULZ])
        with small_filesystem(64 * 1024) as directory:
            write_file(os.path.join(directory, "MEIER.KRT"), old)
            remount(directory, "ro")
            try:
                with Krt(cwd=directory) as k:
                    save_one_more_over_meier(k)
                    k.wait_for("Schreibschutz: nicht gespeichert.")
                    k.wait_for("Dateiname: ")
                    k.type("*")
                    k.press("Enter")
                    rows = k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 3")
                    check(running(k), "the program is still running")
                    check(read_file(os.path.join(directory, "MEIER.KRT")) == old, "MEIER.KRT is changed")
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
                write_file(os.path.join(directory, "MEIER.KRT"), old)
                with Krt(cwd=directory) as k:
                    k.wait_for("Version 3.3")
                    type_addresses(k, [NEW])
                    enter_save_name(k, "meier", bar_moves=4, exists=True)
                    k.signal(signum)
                    code = k.wait_exit()
                    rows = k.screen()
                    check(code == status, f"{name}: exit status {code}, want {status}")
                    check(not k.alternate_screen_on(), f"{name}: the alternate screen is left")
                    check(k.cursor_visible(), f"{name}: the cursor is shown")
                    check(rows[0].startswith(SHELL_MARKER) and not any("║" in r for r in rows),
                          f"{name}: the shell's screen is back:\n" + format_screen(rows))
                check(read_file(os.path.join(directory, "MEIER.KRT")) == old,
                      f"{name}: MEIER.KRT is changed")
                # The typed address, not saved, is rescued beside it; nothing else is left.
                check(sorted(os.listdir(directory)) == ["MEIER.KRT", "RETTUNG.KRT"],
                      f"{name}: files left: {sorted(os.listdir(directory))}")
                check(read_file(os.path.join(directory, "RETTUNG.KRT")) == address_file([NEW]),
                      f"{name}: RETTUNG.KRT holds the typed address")

    def test_a_printer_reader_that_leaves_is_waited_for_and_gets_the_rest(self):
        addresses = many_addresses(400)
        expected = printout(addresses)
        with printing_all_to_a_fifo(addresses) as (k, reader, fifo):
            first = leave_in_the_middle(k, reader, len(expected) // 3)
            check(len(first) < len(expected), "the first reader left before the end")
            wait_until_the_program_lets_go(k, fifo)
            k.wait_for(PRINTER_NOTICE)
            time.sleep(0.5)  # nobody reads for a while: the program waits, it does not end
            check(running(k), "the program ended when the reader left")
            check(PRINTER_NOTICE in "".join(k.screen()), "the notice stays while nobody reads")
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
            k.wait_for(PRINTER_NOTICE)
            k.press("Escape")
            back_at_menu(k, 400)
            check(running(k), "the program is still running")
            reader = open_reader(fifo)  # the next run prints everything again, from the start
            try:
                print_all(k, bar_moves=0)  # the bar stayed on item 5
                again = read_until_end(reader)
            finally:
                os.close(reader)
            back_at_menu(k, 400)
        check(again == printout(addresses),
              f"the second run printed {len(again)} bytes, want {len(printout(addresses))}")


if __name__ == "__main__":
    main()
