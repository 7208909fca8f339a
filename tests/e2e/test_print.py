"""Printing as a user does it in an 80x25 terminal: the port chosen in the print box, the
printout arriving on a FIFO, in a file and at a stand-in print spooler, byte for byte."""

import os
import stat
import tempfile
import time
import unittest

from krt_e2e import (PRINTER_NOTICE, back_at_menu, check, format_screen, main, open_print_box,
                     print_all, printout, read_until_end, start_with_a_fifo_printer,
                     start_with_addresses)

ADDRESSES = [
    ["Müller", "Jürgen", "Bahnhofstraße 22", "80331 München", "089 98765"],
    ["Adler", "", "Amselweg 1", "11111 Aue", ""],
]


def write_stand_in_lp(directory, body):
    bin_dir = os.path.join(directory, "bin")
    os.mkdir(bin_dir)
    lp = os.path.join(bin_dir, "lp")
    with open(lp, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(lp, 0o755)
    return bin_dir


class PrintTest(unittest.TestCase):
    def test_fifo_without_reader_blinks_then_prints_when_a_reader_comes(self):
        with start_with_a_fifo_printer(ADDRESSES) as (k, fifo):
            print_all(k)
            rows = k.wait_for(PRINTER_NOTICE)
            check(rows[10][26:47] == PRINTER_NOTICE,
                  "notice at (10,3) of the print window:\n" + format_screen(rows))
            k.wait_until(lambda _: k.cell_style(27, 11) == (7, 0, True),
                         what="the notice blinking in light grey on black")
            time.sleep(0.5)  # the program keeps waiting, without a reader, and stays responsive
            check(PRINTER_NOTICE in "".join(k.screen()), "the notice stays while nobody reads")

            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                received = read_until_end(reader)
            finally:
                os.close(reader)
            back_at_menu(k)
            check(received == printout(ADDRESSES),
                  f"received {received!r}\nexpected {printout(ADDRESSES)!r}")

    def test_a_missing_folder_blinks_then_prints_once_it_appears(self):
        with tempfile.TemporaryDirectory() as directory:
            stick = os.path.join(directory, "stick")
            target = os.path.join(stick, "druck.txt")
            with start_with_addresses(directory, ADDRESSES, env={"KRT_LPT1": target}) as k:
                print_all(k)
                k.wait_for(PRINTER_NOTICE)
                k.wait_until(lambda _: k.cell_style(27, 11) == (7, 0, True),
                             what="the notice blinking in light grey on black")
                os.mkdir(stick)  # a stick mounted, a share connected
                back_at_menu(k)
            with open(target, "rb") as f:
                written = f.read()
            check(written == printout(ADDRESSES),
                  f"file holds {written!r}\nexpected {printout(ADDRESSES)!r}")

    def test_escape_on_the_notice_returns_to_the_menu_with_the_addresses_kept(self):
        with start_with_a_fifo_printer(ADDRESSES) as (k, _):
            print_all(k)
            k.wait_for(PRINTER_NOTICE)
            k.press("Escape")
            rows = back_at_menu(k)
            check("Einträge : 2" in "".join(rows), "the addresses are still held:\n" +
                  format_screen(rows))
            k.press("Down", "Enter")  # the bar stayed on item 5; the program still answers
            k.wait_for("Speichern der Adressen")

    def test_com2_prints_into_a_regular_file(self):
        with tempfile.TemporaryDirectory() as directory:
            target = os.path.join(directory, "com2.txt")
            with start_with_addresses(directory, ADDRESSES, env={"KRT_COM2": target}) as k:
                open_print_box(k)
                for _ in range(4):
                    k.press("Down")
                k.wait_until(lambda _: k.cell_style(49, 14)[:2] == (0, 7),
                             what="the bar on COM2")
                k.press("Enter")
                k.wait_for("Möchten Sie alle Adressen drucken <J/N> ?")
                k.press("j")
                back_at_menu(k)
                with open(target, "rb") as f:
                    written = f.read()
                check(written == printout(ADDRESSES),
                      f"file holds {written!r}\nexpected {printout(ADDRESSES)!r}")
                check(stat.S_ISREG(os.stat(target).st_mode), "a regular file was made")

    def test_lpt1_goes_to_the_spooler_in_utf8(self):
        with tempfile.TemporaryDirectory() as directory:
            bin_dir = write_stand_in_lp(
                directory, 'here=$(dirname "$0")\n'
                'printf "%s\\n" "$#" "$@" > "$here/arguments"\n'
                'cat > "$here/input"\n'
                'echo "request id is desk-1 (1 file(s))"\n')
            env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
            with start_with_addresses(directory, ADDRESSES, env=env) as k:
                print_all(k)
                rows = back_at_menu(k)
                check("request id" not in "".join(rows), "the spooler's words stay off the screen")
                with open(os.path.join(bin_dir, "input"), "rb") as f:
                    received = f.read()
                with open(os.path.join(bin_dir, "arguments")) as f:
                    arguments = f.read()
                check(received == printout(ADDRESSES, "utf-8"),
                      f"lp got {received!r}\nexpected {printout(ADDRESSES, 'utf-8')!r}")
                check(arguments == "0\n", f"lp was started with arguments {arguments!r}")

    def test_failing_spooler_is_reported_and_the_program_goes_on(self):
        with tempfile.TemporaryDirectory() as directory:
            bin_dir = write_stand_in_lp(
                directory, "cat > /dev/null\necho 'lp: Es gibt keinen Standarddrucker.' >&2\nexit 1\n")
            env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
            with start_with_addresses(directory, ADDRESSES, env=env) as k:
                print_all(k)
                # The report is whole once its last line, the key prompt, is there.
                rows = k.wait_for("Bitte Taste drücken...")
                text = "".join(rows)
                check("Fehler beim Drucken:" in text, "the report has its heading")
                check("Status 1" in text and "Standarddrucker" in text,
                      "the report names the status and the spooler's words:\n" + format_screen(rows))
                k.press("x")
                back_at_menu(k)
                check("Einträge : 2" in "".join(k.screen()), "the addresses are still there")


if __name__ == "__main__":
    main()
