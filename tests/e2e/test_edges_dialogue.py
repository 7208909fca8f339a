"""The dialogue at the edges of a real machine: a 100 GB sparse file loaded and saved over, a
print command that never ends stopped with Esc, and file names with control bytes and bytes
that are no UTF-8 in the load dialog's listing."""

import os
import tempfile
import time
import unittest

from krt_e2e import (PRINTER_NOTICE, Krt, address_file, check, format_screen,
                     kill_process_groups, load, main, peak_memory_kib, print_all, process_group,
                     read_file, save_as, sparse_file, start_with_addresses,
                     wait_for_child_processes, write_file)

ONE = [["Ebert", "Eva", "Eichenweg 5", "55555 Emden", "0555"]]

# The load dialog's window on the screen: columns 5 to 76, rows 4 to 20 (1-based).
LEFT, RIGHT, TOP, BOTTOM = 5, 76, 4, 20


def frame_is_whole(rows):
    """The load dialog's double frame, every edge cell in place."""
    top, bottom = rows[TOP - 1], rows[BOTTOM - 1]
    if top[LEFT - 1] != "╔" or top[RIGHT - 1] != "╗" or "< Einlesen der Adressen >" not in top:
        return False
    if bottom[LEFT - 1:RIGHT] != "╚" + "═" * (RIGHT - LEFT - 1) + "╝":
        return False
    return all(rows[r][LEFT - 1] == "║" and rows[r][RIGHT - 1] == "║" for r in range(TOP, BOTTOM - 1))


class HugeFileTest(unittest.TestCase):
    # NUL bytes without a CR are one line: its first 30 bytes are the first address's surname,
    # and the file ends before the other four texts.
    def test_a_100_gb_sparse_file_loads_at_once_and_is_saved_over(self):
        size = 100 << 30
        with tempfile.TemporaryDirectory() as directory:
            huge = os.path.join(directory, "HUGE.KRT")
            sparse_file(huge, size)
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                started = time.monotonic()
                load(k, "huge")
                rows = k.wait_for("Einträge : 1")
                load_seconds = time.monotonic() - started
                peak_kib = peak_memory_kib(k.pid())
                check("Nur die ersten 400" not in "".join(rows), "one address, no truncation")
                started = time.monotonic()
                save_as(k, "huge", bar_moves=5, replace=True)
                save_seconds = time.monotonic() - started
                peak_kib = max(peak_kib, peak_memory_kib(k.pid()))
                check(os.path.exists(f"/proc/{k.pid()}"), "the program goes on")
            print(f"\n  100 GB loaded in {load_seconds:.2f} s, saved over in {save_seconds:.2f} s,"
                  f" peak memory {peak_kib} KiB")
            check(read_file(huge) == b"\0" * 30 + b"\r\n" * 5,
                  f"HUGE.KRT holds the address the rules give: {read_file(huge)[:80]!r}")
            backup = os.path.join(directory, "HUGE.BAK")
            check(os.stat(backup).st_size == size, "HUGE.BAK has the old size")
            check(os.stat(backup).st_blocks * 512 < 64 << 20, "HUGE.BAK is the old sparse file")
            check(peak_kib < 64 * 1024, f"the program stayed small: {peak_kib} KiB at its peak")


class PrintCommandTest(unittest.TestCase):
    def test_esc_stops_a_print_command_that_never_ends_and_the_report_stays(self):
        with tempfile.TemporaryDirectory() as directory:
            commands = []
            try:
                with start_with_addresses(directory, ONE, env={"KRT_LPT1": "|sleep 1000"}) as k:
                    print_all(k)
                    k.wait_for("Bitte warten...")
                    commands = wait_for_child_processes(k.pid())
                    check(len(commands) == 1, f"one print command runs: {commands}")
                    group = commands[0]
                    time.sleep(0.3)
                    rows = k.screen()
                    check(PRINTER_NOTICE not in "".join(rows), "the command took its input:\n" +
                          format_screen(rows))
                    k.press("Escape")
                    rows = k.wait_until(lambda rows: "Fehler beim Drucken:" in "".join(rows)
                                        and "Bitte Taste drücken..." in "".join(rows),
                                        what="the report")
                    check("Der Druckbefehl sleep wurde abgebrochen." in "".join(rows),
                          "the report says the command was stopped:\n" + format_screen(rows))
                    check(process_group(group) == [],
                          f"nothing of the command's group is left: {process_group(group)}")
                    time.sleep(0.5)  # a while without a key: the report stays
                    rows = k.screen()
                    check("Bitte Taste drücken..." in "".join(rows),
                          "the report waits for a key:\n" + format_screen(rows))
                    k.press("x")
                    rows = k.wait_until(lambda rows: "Druckmenü" not in "".join(rows),
                                        what="the main menu again")
                    check("Einträge : 1" in "".join(rows), "the address is still held")
            finally:
                kill_process_groups(commands)


class ListingTest(unittest.TestCase):
    def test_names_with_control_bytes_and_no_utf8_keep_the_frame_whole(self):
        names = {b"LF\n.KRT": "LF?.KRT", b"CR\r.KRT": "CR?.KRT", b"BS\b\b\b.KRT": "BS???.KRT",
                 b"ESC\x1b[2J.KRT": "ESC?[2J.KRT", b"TAB\t.KRT": "TAB?.KRT",
                 b"UTF\xff\xfe.KRT": "UTF??.KRT"}
        with tempfile.TemporaryDirectory() as directory:
            for name in names:
                write_file(os.path.join(directory.encode(), name), address_file(ONE))
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                k.press("Enter")
                k.wait_for("Dateiname:")
                # The cursor is shown at the input line once the rest of the dialog is drawn.
                k.wait_until(lambda _: k.cursor_visible(), what="the cursor on the input line")
                rows = k.screen()
                check(frame_is_whole(rows), "the frame is whole:\n" + format_screen(rows))
                listed = [rows[r][LEFT + 1:RIGHT - 1].strip() for r in range(8, 14)]
                check(sorted(listed) == sorted(names.values()),
                      f"each name with '?' for its control bytes: {listed}\n" + format_screen(rows))
                k.type("*")
                k.press("Enter")
                k.wait_until(lambda rows: "< Einlesen der Adressen >" not in "".join(rows),
                             what="the menu again")


if __name__ == "__main__":
    main()
