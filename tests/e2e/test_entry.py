"""Typing addresses in as a user does: item 2, two forms (one with umlauts), back to the menu."""

import os
import tempfile
import unittest

from krt_e2e import Krt, check, fill_form, format_screen, main


class EntryTest(unittest.TestCase):
    def test_two_addresses_typed_show_in_the_count_and_the_menu_comes_back(self):
        with tempfile.TemporaryDirectory() as directory, Krt(cwd=directory) as k:
            k.wait_for("Version 3.3")
            k.press("Down")
            before = k.wait_until(lambda rows: rows[8][21:54] == "Adressen eingeben bzw. hinzufügen"
                                  and k.cell_style(22, 9)[:2] == (0, 7), what="item 2 lit")
            k.press("Enter")
            k.wait_for("< Adresseneingabe >")
            rows = k.wait_for("Satznummer : 1")
            fill_form(k, ["Müller", "Jürgen", "Hauptstraße 5", "80331 München", "089 12"], True)
            rows = k.wait_for("Satznummer : 2")
            check("Müller" not in "".join(rows), "the second form starts empty:\n" +
                  format_screen(rows))
            k.type("Öztürk")
            k.press("Enter")
            rows = k.wait_for("Name    : Öztürk")
            for _ in range(4):
                k.press("Enter")
            k.wait_for("Eingabe wiederholen <J/N>?")
            k.press("J", "N", "y")  # only lowercase j and n answer
            rows = k.screen()
            check("Eingabe wiederholen <J/N>?" in "".join(rows), "the question stays:\n" +
                  format_screen(rows))
            k.press("n")
            k.wait_for("Weitere Adresseneingabe <J/N>?")
            k.press("n")
            after = k.wait_until(lambda rows: "Adresseneingabe" not in "".join(rows)
                                 and "Einträge : 2" in rows[3], what="the menu with the count 2")
            for number, (old, new) in enumerate(zip(before, after), 1):
                if number == 4:
                    check(new == old.replace("Einträge : 0", "Einträge : 2"),
                          f"status line: {new!r}")
                else:
                    check(new == old, f"row {number} differs:\n{old!r}\n{new!r}")
            check(k.cell_style(22, 9)[:2] == (0, 7), "item 2 is lit again")
            check(not os.listdir(directory), "nothing is written to disk")


if __name__ == "__main__":
    main()
