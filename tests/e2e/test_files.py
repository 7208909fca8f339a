"""Address files as a user meets them in an 80x25 terminal: typing addresses, saving them,
quitting, starting again and loading them back; replacing a file; two programs on one file; a
wrong name."""

import os
import tempfile
import unittest

from krt_e2e import (Krt, address_file, check, enter_save_name, format_screen, load, main,
                     open_save_dialog, read_file, save_as, start_with_addresses, status_shows,
                     type_addresses, write_file)

MEIER = ["Meier", "Hans", "Hauptstraße 1", "12345 Köln", "0221 123"]
SCHULZ = [" Schulz ", "", "", "", ""]


def file_dialog_row(rows, row):
    """Row `row` of the file dialogs' window (5,4)-(76,20), its 72 columns."""
    return rows[row + 2][4:76]


class FilesTest(unittest.TestCase):
    def test_saved_addresses_come_back_in_the_next_run(self):
        with tempfile.TemporaryDirectory() as directory:
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                type_addresses(k, [MEIER, SCHULZ])
                lower_rows = k.screen()[20:25]
                rows = open_save_dialog(k, bar_moves=4)
                check("2 Adressen werden gespeichert. Unter welchem Namen?" in file_dialog_row(rows, 2),
                      "the dialog says what it saves:\n" + format_screen(rows))
                k.type("meier")
                k.press("Enter")
                rows = k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 2")
                check("Speichern der Adressen" not in "".join(rows),
                      "the dialog is gone:\n" + format_screen(rows))
                check(rows[20:25] == lower_rows,
                      "the frame's bottom edge and the shadow are intact:\n" + format_screen(rows))
                k.press("Down", "Enter")
                code = k.wait_exit()
                check(code == 0, f"exit status {code}, want 0")

            saved = read_file(os.path.join(directory, "MEIER.KRT"))
            want = address_file([MEIER, SCHULZ])
            check(saved == want, f"MEIER.KRT holds {saved!r}, want {want!r}")
            check(sorted(os.listdir(directory)) == ["MEIER.KRT"],
                  f"nothing but the file is left: {sorted(os.listdir(directory))}")

            with Krt(cwd=directory) as k:
                k.wait_for("Aktuelle Datei : NONAME.KRT        Einträge : 0")
                k.press("Enter")
                rows = k.wait_for("< Einlesen der Adressen >")
                check(file_dialog_row(rows, 5)[2:71].rstrip() == directory[:30],
                      "the directory stands at (3,5):\n" + format_screen(rows))
                check(file_dialog_row(rows, 6)[2:14] == "MEIER.KRT   ",
                      "MEIER.KRT is listed at (3,6):\n" + format_screen(rows))
                k.type("meier")
                k.press("Enter")
                rows = k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 2")
                check(rows[3][14:60] == "Aktuelle Datei : MEIER.KRT        Einträge : 2",
                      "the status line from column 15:\n" + format_screen(rows))

    def test_replacing_a_file_asks_first_and_keeps_the_old_one(self):
        with tempfile.TemporaryDirectory() as directory:
            old = address_file([SCHULZ])
            write_file(os.path.join(directory, "MEIER.KRT"), old)
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                type_addresses(k, [MEIER])
                enter_save_name(k, "meier", bar_moves=4, exists=True)
                k.press("n")
                k.wait_until(lambda rows: "<J/N>" not in "".join(rows) and "Dateiname: " in
                             "".join(rows), what="the name prompt again")
                check(read_file(os.path.join(directory, "MEIER.KRT")) == old,
                      "n keeps the file as it was")
                k.type("meier")
                k.press("Enter")
                k.wait_for("<J/N>?")
                k.press("j")
                k.wait_for("Aktuelle Datei : MEIER.KRT        Einträge : 1")
            check(read_file(os.path.join(directory, "MEIER.KRT")) == address_file([MEIER]),
                  "j replaces the file")
            check(read_file(os.path.join(directory, "MEIER.BAK")) == old,
                  "the old file is kept as MEIER.BAK")

    def test_two_programs_on_one_file_lose_no_address(self):
        with tempfile.TemporaryDirectory() as directory:
            adr = os.path.join(directory, "ADR.KRT")
            with start_with_addresses(directory, [SCHULZ]) as first, \
                    Krt(cwd=directory) as second:
                second.wait_for("Version 3.3")
                load(second, "adr", 1)
                type_addresses(first, [MEIER], held=1)
                type_addresses(second, [["Zweiter", "", "", "", ""]], held=1)
                save_as(first, "adr", bar_moves=4, replace=True)
                check(read_file(adr) == address_file([SCHULZ, MEIER]), "the first save is in")
                enter_save_name(second, "adr", bar_moves=4)
                second.wait_for("ADR.KRT wurde inzwischen geändert. Trotzdem ersetzen <J/N>?")
                second.press("n")
                second.wait_until(lambda rows: "<J/N>" not in "".join(rows) and "Dateiname: " in
                                  "".join(rows), what="the name prompt again")
                check(read_file(adr) == address_file([SCHULZ, MEIER]),
                      "n keeps the first program's addresses")
                second.type("adr2")
                second.press("Enter")
                second.wait_until(lambda rows: status_shows(rows, "adr2", 2),
                                  what="ADR2.KRT saved")
            check(read_file(os.path.join(directory, "ADR2.KRT")) ==
                  address_file([SCHULZ, ["Zweiter", "", "", "", ""]]),
                  "the second program's addresses are in the file of another name")

    def test_a_wrong_name_is_shown_for_two_seconds_then_the_dialog_asks_again(self):
        with tempfile.TemporaryDirectory() as directory:
            with Krt(cwd=directory) as k:
                k.wait_for("Version 3.3")
                k.press("Enter")
                rows = k.wait_for("< Einlesen der Adressen >")
                check("Keine *.KRT Dateien vorhanden." in file_dialog_row(rows, 6),
                      "an empty directory says so:\n" + format_screen(rows))
                k.type("nix")
                k.press("Enter")
                k.wait_for("Dateiname falsch eingegeben.")
                k.wait_until(lambda rows: "Dateiname falsch" not in "".join(rows),
                             what="the message to go")
                k.wait_for("Dateiname: ")
                k.type("*")
                k.press("Enter")
                rows = k.wait_for("Aktuelle Datei : NONAME.KRT        Einträge : 0")
                check("Einlesen der Adressen" not in "".join(rows),
                      "the dialog is gone:\n" + format_screen(rows))


if __name__ == "__main__":
    main()
