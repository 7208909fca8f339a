"""The start screen as a user sees it in an 80x25 terminal, the menu bar, and the way out."""

import datetime
import unittest

from krt_e2e import (MENU_ITEMS, SHELL_MARKER, Krt, check, format_screen, main,
                     menu_item_cell)

BLACK, BLUE, GREEN, BROWN, RED, GREY, DARK_GREY, WHITE = 0, 1, 2, 6, 4, 7, 8, 15


class Picture:
    """The finished start screen: text and (fg, bg) of every cell, in absolute positions."""

    def __init__(self, date, highlighted=1):
        self.text = [["▓"] * 80 for _ in range(25)]
        self.colours = [[(GREEN, BROWN)] * 80 for _ in range(25)]
        band = (BLUE, RED)
        self.put(2, 1, " " * 78, band)
        self.put(2, 1, f"DATUM : {date.day}.{date.month}.{date.year}", band)
        self.put(32, 1, "K.R.T.", band)
        self.put(2, 25, " " * 78, band)
        self.put(2, 25, "F1=Hilfe", band)
        self.put(20, 25, "Sie können mit [↑],[↓] und [◄┘] wählen.", band)
        self.put(69, 25, "Version 3.3", band)
        for row in range(3, 23):
            self.put(3, row, " " * 76, (GREY, BLACK))
        frame = (WHITE, BLACK)
        self.put(3, 3, "┌" + "─" * 74 + "┐", frame)
        self.put(3, 22, "└" + "─" * 74 + "┘", frame)
        for row in range(4, 22):
            self.put(3, row, "│", frame)
            self.put(78, row, "│", frame)
        for row in range(4, 24):
            self.put(79, row, "▒", (DARK_GREY, BLACK))
        self.put(4, 23, "▒" * 76, (DARK_GREY, BLACK))
        self.put(15, 4, "Aktuelle Datei : NONAME.KRT        Einträge : 0", (GREY, BLACK))
        self.put(14, 5, "-" * 51, (GREY, BLACK))
        for item, (text, _) in enumerate(MENU_ITEMS, 1):
            colours = (BLACK, GREY) if item == highlighted else (GREY, BLACK)
            self.put(*menu_item_cell(item), text, colours)

    def put(self, column, row, text, colours):
        for i, char in enumerate(text):
            self.text[row - 1][column - 1 + i] = char
            self.colours[row - 1][column - 1 + i] = colours

    def rows(self):
        return ["".join(r) for r in self.text]

    def differences(self, rows, styles):
        """Cells where the screen differs: glyph, background, and foreground of non-blanks."""
        found = []
        for r in range(25):
            for c in range(80):
                want_char, (want_fg, want_bg) = self.text[r][c], self.colours[r][c]
                got_char, (got_fg, got_bg, blink) = rows[r][c], styles[r][c]
                wrong = got_char != want_char or got_bg != want_bg or blink
                if want_char != " " and got_fg != want_fg:
                    wrong = True
                if wrong:
                    found.append(f"({c + 1},{r + 1}) want {want_char!r} fg {want_fg} bg "
                                 f"{want_bg}, got {got_char!r} fg {got_fg} bg {got_bg}"
                                 f"{' blinking' if blink else ''}")
        return found


def check_picture(k, highlighted):
    """Waits for the start picture with the bar on `highlighted`; fails with the differences."""
    last = []

    def matches(rows):
        nonlocal last
        picture = Picture(datetime.date.today(), highlighted)
        last = picture.differences(rows, k.styles())
        return not last

    try:
        k.wait_until(matches, what=f"the start screen with item {highlighted} lit")
    except AssertionError as error:
        raise AssertionError(f"{error}\n{len(last)} cells differ, first ones:\n" +
                             "\n".join(last[:15])) from None


class MainScreenTest(unittest.TestCase):
    def test_start_screen_shows_the_finished_picture(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            check_picture(k, highlighted=1)
            rows = k.screen()
            check(rows[3][60] == "0", f"the count's 0 stands in column 61: {rows[3]!r}")
            check(rows[24][19:58] == "Sie können mit [↑],[↓] und [◄┘] wählen.",
                  f"key hint from column 20 to 58: {rows[24]!r}")
            check(k.alternate_screen_on(), "the program runs on the alternate screen")
            check(not k.cursor_visible(), "the cursor is hidden in the menu")

    def test_down_and_up_move_the_bar_with_wrap_around(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            k.press("Down")
            check_picture(k, highlighted=2)
            k.press("Up")
            check_picture(k, highlighted=1)
            k.press("Up")  # from the first item to the last
            check_picture(k, highlighted=7)
            k.press("Down")  # and from the last back to the first
            check_picture(k, highlighted=1)
            k.press("x", "Left", "Escape", "P")  # ignored keys, then P acts like Down
            check_picture(k, highlighted=2)

    def test_last_item_ends_the_program_and_gives_back_the_shell_screen(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            k.press("Up")
            check_picture(k, highlighted=7)
            k.press("Enter")
            code = k.wait_exit()
            check(code == 0, f"exit status {code}, want 0")
            rows = k.screen()
            check(not k.alternate_screen_on(), "the alternate screen is left")
            check(k.cursor_visible(), "the cursor is shown again")
            check(rows[0].startswith(SHELL_MARKER), "the shell's screen is back:\n" +
                  format_screen(rows))
            check(not any("▓" in r or "K.R.T." in r for r in rows),
                  "nothing of the program stays on the shell's screen:\n" + format_screen(rows))


if __name__ == "__main__":
    main()
