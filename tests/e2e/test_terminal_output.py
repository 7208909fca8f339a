"""What reaches the terminal and what comes from it: other terminal types, another character
set, the bell, flow control and stray mouse reports."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from krt_e2e import (Krt, check, fill_form, format_screen, load, main, read_file, save_as, skip,
                     styled_cells, write_file)

# The first two menu items: their first cells, (column, row).
ITEM_1 = (27, 7)
ITEM_2 = (22, 9)


def marked_cells(k):
    """Per row, per column: True where the cell stands out as a bar does, by a light
    background or in reverse video."""
    grid = styled_cells(k.styled_text(), 80, 25)
    return [[reverse or background == 7 for _, background, _, _, reverse in row] for row in grid]


def marked(k, cell):
    column, row = cell
    return marked_cells(k)[row - 1][column - 1]


def wait_for_bar_on(k, cell, other):
    k.wait_until(lambda _: marked(k, cell) and not marked(k, other),
                 what=f"the bar on the item at {cell} alone")


def latin1_locale(directory):
    """Makes de_DE.ISO-8859-1 in `directory` (for LOCPATH); skips the test where it cannot."""
    if shutil.which("localedef") is None:
        skip("localedef is not installed (Debian package locales): no Latin-1 locale to test")
    result = subprocess.run(["localedef", "-i", "de_DE", "-f", "ISO-8859-1",
                             os.path.join(directory, "de_DE.ISO-8859-1")],
                            capture_output=True, text=True)
    if not os.path.isdir(os.path.join(directory, "de_DE.ISO-8859-1")):
        skip("localedef could not make de_DE.ISO-8859-1 (locale sources missing?): "
             + result.stderr.strip()[:200])
    return "de_DE.ISO-8859-1"


class TerminalOutputTest(unittest.TestCase):
    def test_other_terminal_types_show_the_menu_with_a_visible_bar(self):
        for term in ("linux", "vt100", "xterm-mono"):
            with Krt(term=term) as k:
                rows = k.wait_for("Einlesen alter Adressen")
                check("Adressen eingeben bzw. hinzufügen" in rows[8] and "Version 3.3" in rows[24],
                      f"TERM={term}: the menu:\n" + format_screen(rows))
                wait_for_bar_on(k, ITEM_1, ITEM_2)
                k.press("Down")
                wait_for_bar_on(k, ITEM_2, ITEM_1)

    def test_ctrl_s_does_not_freeze_the_display(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            wait_for_bar_on(k, ITEM_1, ITEM_2)
            k.press("C-s")
            k.press("Down")
            wait_for_bar_on(k, ITEM_2, ITEM_1)

    def test_a_byte_7_in_an_address_rings_the_bell(self):
        with tempfile.TemporaryDirectory() as directory:
            write_file(os.path.join(directory, "BELL.KRT"), b"Kling\x07\r\n\r\n\r\n\r\n\r\n")
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                load(k, "bell", 1)
                check(not k.bell_rung(), "no bell before the address is shown")
                k.press("Down", "Down", "Enter")
                k.wait_for("Sollen alle Adressen gezeigt werden <J/N>?")
                k.press("j")
                rows = k.wait_for("Name    : Kling")
                check("Kling " in "".join(rows), "the bell shows nothing:\n" + format_screen(rows))
                k.wait_until(lambda _: k.bell_rung(), what="the bell")

    def test_a_mouse_report_typed_into_a_field_stores_nothing(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            k.press("Down", "Enter")
            k.wait_for("Name")
            k.send_bytes(b"\x1b[M !!")
            k.type("x")
            rows = k.wait_for("Name    : x")
            check(re.search(r"Name    : x +║", "".join(rows)),
                  "the field holds only what was typed:\n" + format_screen(rows))

    def test_umlauts_typed_in_a_latin1_terminal_are_saved_as_code_page_437(self):
        with tempfile.TemporaryDirectory() as locales, tempfile.TemporaryDirectory() as directory:
            lang = latin1_locale(locales)
            with Krt(cwd=directory, lang=lang, env={"LOCPATH": locales}) as k:
                k.wait_for("Version 3.3")
                k.press("Down", "Enter")
                k.wait_for("Satznummer : 1")
                k.send_bytes(b"M\xfcller")  # what a Latin-1 keyboard sends
                fill_form(k, [""] * 5, more=False)  # the name as sent, the rest left empty
                k.wait_for("ge : 1")
                save_as(k, "latin", bar_moves=4)
            saved = read_file(os.path.join(directory, "LATIN.KRT"))
            want = b"M\x81ller\r\n" + b"\r\n" * 4
            check(saved == want, f"LATIN.KRT holds {saved!r}, want {want!r}")


if __name__ == "__main__":
    main()
