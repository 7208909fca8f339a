"""Search, deletion and change as a user sees them in an 80x25 terminal, checked on screen and
through the address file that the save dialog writes afterwards."""

import os
import tempfile
import unittest

from krt_e2e import (address_file, check, format_screen, highlighted_items, main, read_file,
                     save_as, start_with_addresses)

ADDRESSES = [
    ["Adler", "Anna", "Amselweg 1", "11111 Aue", "0111"],
    ["Berg", "Bernd", "Birkenstraße 2", "22222 Bad Ems", "0222"],
    ["Claus", "Clara", "Chausseestr. 3", "33333 Calw", "0333"],
]


def dialog_row(rows, row):
    """Row `row` of the dialog area (20,4)-(65,23), its 46 columns."""
    return rows[row + 2][19:65]


def inner_row(rows, row):
    """Row `row` of the inner window (21,5)-(64,22), its 44 columns."""
    return rows[row + 3][20:64]


def back_on_main_screen(k, count, item):
    rows = k.wait_for(f"Einträge : {count}")
    k.wait_until(lambda _: highlighted_items(k) == [item], what=f"item {item} highlighted")
    check("Satznummer" not in "".join(rows), "the dialog is gone:\n" + format_screen(rows))


class DialogsTest(unittest.TestCase):
    def test_search_by_name_and_not_found(self):
        with tempfile.TemporaryDirectory() as directory:
            with start_with_addresses(directory, ADDRESSES) as k:
                k.press("Down", "Down", "Enter")
                k.wait_for("Sollen alle Adressen gezeigt werden <J/N>?")
                k.press("n")
                k.wait_for("Geben Sie einen Suchnamen ein : ")
                k.type("Berg")
                k.press("Enter")
                rows = k.wait_for("Satznummer : 2")
                want = {7: "Name    : Berg", 9: "Vorname : Bernd", 11: "Strasse : Birkenstraße 2",
                        13: "PLZ/Ort : 22222 Bad Ems", 15: "Telefon : 0222",
                        18: "Bitte RETURN-Taste drücken..."}
                for row, text in want.items():
                    check(dialog_row(rows, row)[2:].rstrip().rstrip("║").rstrip() == text,
                          f"row {row} of the dialog: {dialog_row(rows, row)!r}, want {text!r}")
                k.press("Enter")
                back_on_main_screen(k, 3, 3)

                k.press("Enter")
                k.wait_for("Sollen alle Adressen gezeigt werden <J/N>?")
                k.press("n")
                k.wait_for("Geben Sie einen Suchnamen ein : ")
                k.type("berg")
                k.press("Enter")
                rows = k.wait_for("nicht gefunden.")
                check(dialog_row(rows, 3).startswith("║ Den Eintrag berg nicht gefunden. "),
                      f"the not-found message: {dialog_row(rows, 3)!r}")
                k.press("x")
                back_on_main_screen(k, 3, 3)

    def test_deletion_by_browsing_then_save(self):
        with tempfile.TemporaryDirectory() as directory:
            with start_with_addresses(directory, ADDRESSES) as k:
                k.press("Down", "Down", "Down", "Enter")
                k.wait_for(")Bitte wählen...(")
                k.press("Enter")
                k.wait_for("Wollen Sie alle Adressen löschen <J/N>?")
                k.press("n")
                k.wait_for("sollen, auswählen kann <J/N>?")
                k.press("j")
                for number, surname, answer in [(1, "Adler", "n"), (2, "Berg", "j"),
                                                (3, "Claus", "n")]:
                    rows = k.wait_for(f"Satznummer : {number}")
                    check(f"Name    : {surname}" in dialog_row(rows, 7),
                          f"address {number} shows {dialog_row(rows, 7)!r}")
                    check("Diesen Eintrag löschen <J/N>?" in dialog_row(rows, 18),
                          f"the question: {dialog_row(rows, 18)!r}")
                    k.press(answer)
                back_on_main_screen(k, 2, 4)
                save_as(k, "rest", bar_moves=2)
                saved = read_file(os.path.join(directory, "REST.KRT"))
                check(saved == address_file([ADDRESSES[0], ADDRESSES[2]]),
                      f"the saved file holds Adler and Claus only: {saved!r}")

    def test_change_by_name_then_save(self):
        with tempfile.TemporaryDirectory() as directory:
            with start_with_addresses(directory, ADDRESSES) as k:
                k.press("Down", "Down", "Down", "Enter")
                k.wait_for(")Bitte wählen...(")
                k.press("Down", "Enter")
                k.wait_for("<Adressenänderung>")
                k.press("n")
                k.wait_for("Geben Sie den zu ändernden Namen ein : ")
                k.type("Claus")
                k.press("Enter")
                rows = k.wait_for("Satznummer : 3")
                check("Diesen Eintrag ändern <J/N>?" in inner_row(rows, 18),
                      f"the question: {inner_row(rows, 18)!r}")
                k.press("j")
                rows = k.wait_for("Was möchten Sie an diesem Eintrag ändern ?")
                check(inner_row(rows, 14).startswith("         Telefon: 0333"),
                      f"the phone row: {inner_row(rows, 14)!r}")
                k.press("t")
                k.wait_for("Bitte schreiben Sie da neue Daten...")
                k.type("0999")
                k.press("Enter")
                back_on_main_screen(k, 3, 4)
                save_as(k, "neu", bar_moves=2)
                saved = read_file(os.path.join(directory, "NEU.KRT"))
                want = [ADDRESSES[0], ADDRESSES[1], ADDRESSES[2][:4] + ["0999"]]
                check(saved == address_file(want), f"the saved file has the new phone: {saved!r}")


if __name__ == "__main__":
    main()
