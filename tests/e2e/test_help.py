"""Help pages end to end: F1 and ';' in the real program, in tmux at 80x25."""

import unittest

from krt_e2e import MENU_ITEMS, Krt, highlighted_items, main

BLACK, GREEN, LIGHT_GREY = 0, 2, 7


def wait_for_menu_on(k, item):
    k.wait_until(lambda screen: "H I L F E" not in screen[3]
                 and highlighted_items(k) == [item],
                 what=f"the menu with only item {item} highlighted")


def text_at(k, column, row, length):
    return k.row(row)[column - 1:column - 1 + length]


def expect(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: expected {expected!r}, got {actual!r}")


def expect_same_screen(failures, after, before):
    for row, (now, then) in enumerate(zip(after, before), start=1):
        expect(failures, f"row {row} after the help", now, then)


def report(failures):
    if failures:
        raise AssertionError("\n".join(failures))


class HelpTest(unittest.TestCase):
    def test_f1_on_item_6_shows_retrun_and_a_key_brings_back_the_menu(self):
        with Krt() as k:
            k.wait_for("Einlesen alter Adressen")
            for _ in range(5):
                k.press("Down")
            wait_for_menu_on(k, 6)
            before = k.screen()

            k.press("F1")
            k.wait_for("<  Retrun  >")
            failures = []
            expect(failures, "frame top edge", text_at(k, 20, 4, 46),
                   "╔" + "═" * 16 + "H I L F E" + "═" * 19 + "╗")
            expect(failures, "H I L F E colour", k.cell_style(37, 4)[:2], (GREEN, BLACK))
            expect(failures, "item text", text_at(k, 26, 6, 34), MENU_ITEMS[5][0])
            expect(failures, "item text colour", k.cell_style(26, 6)[:2], (BLACK, LIGHT_GREY))
            expect(failures, "first row", text_at(k, 22, 8, 42),
                   "Bevor Sie K.R.T. beenden, sollten Sie hier")
            expect(failures, "prompt row", text_at(k, 22, 22, 42),
                   "              <  Retrun  >".ljust(42))
            expect(failures, "frame bottom edge", text_at(k, 20, 23, 46), "╚" + "═" * 44 + "╝")
            report(failures)

            k.press("Enter")
            wait_for_menu_on(k, 6)
            expect_same_screen(failures, k.screen(), before)
            report(failures)

    def test_semicolon_opens_the_help_like_f1(self):
        with Krt() as k:
            k.wait_for("Einlesen alter Adressen")
            wait_for_menu_on(k, 1)
            before = k.screen()

            k.send_bytes(b";")  # typed as a character, not as the F1 key
            k.wait_for("H I L F E")
            failures = []
            expect(failures, "item text", text_at(k, 31, 6, 23), MENU_ITEMS[0][0])
            expect(failures, "first page, row 2", text_at(k, 22, 8, 42),
                   "Wählen Sie diesen Menüpunkt, so können Sie")
            expect(failures, "first page, row 12", text_at(k, 22, 18, 42),
                   "Sie unterhalb Ihrer Eingabe. Dort befindet")
            expect(failures, "first page, row 13", text_at(k, 22, 19, 42),
                   'sich nämlich ein kleine "Inhaltsangabe"'.ljust(42))
            report(failures)

            k.press("Enter")
            k.wait_for("Sollten Sie einen falschen- oder einen")
            expect(failures, "second page prompt", text_at(k, 22, 22, 42),
                   "              <  Return  >".ljust(42))
            report(failures)

            k.press("Enter")
            wait_for_menu_on(k, 1)
            expect_same_screen(failures, k.screen(), before)
            report(failures)


if __name__ == "__main__":
    main()
