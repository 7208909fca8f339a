"""krt.exe under wine in an 80x25 tmux pane: the same pictures as on Linux, keys, umlauts, the
files it saves (bytes, NAME.BAK, names Windows refuses), the endings, and the MSI.

tmux shows the glyphs of wine's console exactly but not always its colours, so the colours are
read from the console buffer itself by console_reader.exe. Row 1 holds the date and is left out
of every picture. Needs KRT_WINDOWS_PROGRAM (krt.exe), KRT_CONSOLE_READER, KRT_WINE_RUN
(scripts/wine-run.sh) and KRT_WINEPREFIX; KRT_WINDOWS_MSI for the installer test.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile
import unittest

from krt_e2e import (PATIENCE, REPO, Krt, address_file, back_at_menu, check, format_screen,
                     load, main, print_all, printout, read_file, save_as, status_shows,
                     type_addresses, write_file)

PROGRAM = os.environ.get("KRT_WINDOWS_PROGRAM", "")
READER = os.environ.get("KRT_CONSOLE_READER", "")
WINE_RUN = os.environ.get("KRT_WINE_RUN", os.path.join(REPO, "scripts", "wine-run.sh"))
PREFIX = os.environ.get("KRT_WINEPREFIX", "")
MSI = os.environ.get("KRT_WINDOWS_MSI", "")
STARTUP_SECONDS = 30  # a wine server that has to start first takes a while

ANNA = ("Meier", "Anna", "Weg 2", "1000 Berlin", "")
UMLAUTS = ("Müller", "Jürgen", "Straße 1", "1000 Köln", "0221 ÄÖÜ")


def wine(*args, **kwargs):
    return subprocess.run([WINE_RUN, PREFIX, *args], capture_output=True, **kwargs)


class Picture:
    """A picture file of the unit tests (tests/<layer>/screens/NAME.screen): glyph rows and,
    where the file has them, foreground and background rows ('.' is not compared)."""

    def __init__(self, relative):
        with open(os.path.join(REPO, "tests", relative), encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
        self.name = relative
        self.text = [line[1:-1] for line in lines[:25]]
        self.foreground = self._colour_rows(lines, "foreground")
        self.background = self._colour_rows(lines, "background")

    @staticmethod
    def _colour_rows(lines, title):
        if title not in lines:
            return None
        start = lines.index(title) + 1
        return lines[start:start + 25]

    def differences(self, text, attributes, rows):
        """Cells of the given rows (1-based) where the console differs from the picture."""
        found = []
        for r in rows:
            for c in range(80):
                want, got = self.text[r - 1][c], text[r - 1][c]
                attribute = attributes[r - 1][c]
                fg, bg = attribute & 0x0F, (attribute >> 4) & 0x07
                if want != got:
                    found.append(f"({c + 1},{r}) glyph {got!r}, the picture has {want!r}")
                    continue
                if self.foreground and want != " " and self.foreground[r - 1][c] != ".":
                    if fg != int(self.foreground[r - 1][c], 16):
                        found.append(f"({c + 1},{r}) {want!r} foreground {fg:X}, the picture "
                                     f"has {self.foreground[r - 1][c]}")
                # The console cannot blink: only the background's colour counts.
                if self.background and self.background[r - 1][c] != ".":
                    if bg != int(self.background[r - 1][c], 16) & 0x07:
                        found.append(f"({c + 1},{r}) {want!r} background {bg:X}, the picture "
                                     f"has {self.background[r - 1][c]}")
        return found


class WindowsKrt(Krt):
    """krt.exe in its wine console in tmux."""

    def __init__(self, cwd=None, env=None):
        self.wrapper_dir = tempfile.mkdtemp(prefix="krt-wine-")
        # A name of its own, by which console_reader finds this run and no other.
        self.program_name = f"krt-{os.path.basename(self.wrapper_dir)}.exe"
        program = os.path.join(self.wrapper_dir, self.program_name)
        shutil.copyfile(PROGRAM, program)
        wrapper = os.path.join(self.wrapper_dir, "krt")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{WINE_RUN}' '{PREFIX}' '{program}'\n")
        os.chmod(wrapper, 0o755)
        super().__init__(cwd=cwd, env=env, binary=wrapper)

    def close(self):
        super().close()
        shutil.rmtree(self.wrapper_dir, ignore_errors=True)

    def console(self):
        """(glyph rows, attribute rows) of the console buffer krt.exe draws in."""
        out = os.path.join(self.workdir, "console.txt")
        result = wine(READER, self.program_name, out)
        check(result.returncode == 0, f"console_reader failed with {result.returncode}")
        with open(out, encoding="utf-8") as f:
            lines = f.read().split("\n")
        attributes = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)] for line in lines[25:50]]
        return lines[:25], attributes

    def wait_for_picture(self, picture, rows=range(2, 26), timeout=PATIENCE):
        """Waits until tmux and the console buffer both show the picture in `rows`."""
        last = []

        def matches(pane):
            nonlocal last
            last = [f"({c + 1},{r}) tmux shows {pane[r - 1][c]!r}"
                    for r in rows for c in range(80) if pane[r - 1][c] != picture.text[r - 1][c]]
            if not last:
                text, attributes = self.console()
                last = picture.differences(text, attributes, rows)
            return not last

        try:
            self.wait_until(matches, timeout=timeout, what=picture.name)
        except AssertionError as error:
            raise AssertionError(f"{error}\ndifferences:\n" + "\n".join(last[:20])) from None


@contextlib.contextmanager
def start(directory, env=None):
    """krt.exe started in `directory`, once it shows its menu."""
    with WindowsKrt(cwd=directory, env=env) as k:
        k.wait_for("Version 3.3", timeout=STARTUP_SECONDS)
        yield k


class WindowsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (PROGRAM and READER and PREFIX):
            raise unittest.SkipTest("no Windows build to test (make test-windows)")

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="krt-windows-")
        self.addCleanup(shutil.rmtree, self.directory, True)

    def path(self, name):
        return os.path.join(self.directory, name)

    def test_start_screen_is_the_picture(self):
        with start(self.directory) as k:
            k.wait_for_picture(Picture("program/screens/start.screen"))

    def test_help_on_item_1_is_the_picture(self):
        with start(self.directory) as k:
            k.press("F1")
            k.wait_for_picture(Picture("shell/screens/help_item1_page1.screen"))

    def test_entry_form_is_the_picture(self):
        write_file(self.path("SIEBEN.KRT"), address_file([("Name", "V", "S", "O", "T")] * 7))
        with start(self.directory) as k:
            load(k, "sieben", 7)
            k.press("Down", "Enter")
            k.wait_for("Satznummer : 8")
            for text in ANNA:
                if text:
                    k.type(text)
                k.press("Enter")
            k.wait_for_picture(Picture("dialogs/screens/entry_form.screen"))

    def test_save_dialog_is_the_picture_but_for_the_directory(self):
        write_file(self.path("ALT.KRT"), address_file([ANNA, ANNA]))
        write_file(self.path("NOTIZ.TXT"), b"x")
        with start(self.directory) as k:
            load(k, "alt", 2)
            for _ in range(5):
                k.press("Down")
            k.press("Enter")
            k.wait_for("< Speichern der Adressen >")
            rows = k.screen()
            windows_directory = "Z:" + os.path.realpath(self.directory).replace("/", "\\")
            check(windows_directory.upper() in rows[7].upper(),
                  "row 8 names the directory as Windows does:\n" + format_screen(rows))
            k.wait_for_picture(Picture("files/screens/save_prompt.screen"),
                               rows=[r for r in range(2, 26) if r != 8])

    def test_umlauts_typed_are_saved_in_code_page_437_and_load_again(self):
        with start(self.directory) as k:
            type_addresses(k, [UMLAUTS])
            save_as(k, "umlaute", bar_moves=4)
            k.press("Down", "Enter")
            check(k.wait_exit(timeout=STARTUP_SECONDS) == 0, "item 7 ends with status 0")
        saved = read_file(self.path("UMLAUTE.KRT"))
        check(saved == address_file([UMLAUTS]),
              f"the file holds the code page 437 bytes with CR LF: {saved!r}")
        with start(self.directory) as k:
            load(k, "umlaute", 1)

    def test_replace_keeps_the_old_file_as_bak(self):
        old = address_file([ANNA])
        write_file(self.path("ADR.KRT"), old)
        with start(self.directory) as k:
            load(k, "adr", 1)
            type_addresses(k, [UMLAUTS], held=1)
            save_as(k, "adr", bar_moves=4, replace=True)
        check(read_file(self.path("ADR.BAK")) == old, "ADR.BAK holds the old file")
        check(read_file(self.path("ADR.KRT")) == address_file([ANNA, UMLAUTS]),
              "ADR.KRT holds both addresses")
        leftovers = sorted(os.listdir(self.directory))
        check(leftovers == ["ADR.BAK", "ADR.KRT"], f"no temporary file stays: {leftovers}")

    def test_print_all_to_lpt1_gives_the_exact_bytes(self):
        # Wine has no printer of its own here, so LPT1 is the port itself: the prefix's link
        # dosdevices/lpt1, pointed at a file for this test.
        target = self.path("lpt1.bin")
        write_file(target, b"")
        link = os.path.join(PREFIX, "dosdevices", "lpt1")
        with contextlib.suppress(FileNotFoundError):
            os.remove(link)
        os.symlink(target, link)
        self.addCleanup(os.remove, link)
        write_file(self.path("DRUCK.KRT"), address_file([UMLAUTS, ANNA]))
        with start(self.directory) as k:
            load(k, "druck", 2)
            print_all(k)
            back_at_menu(k, 2)
        received = read_file(target)
        check(received == printout([UMLAUTS, ANNA]),
              f"LPT1 got {received!r}\nexpected {printout([UMLAUTS, ANNA])!r}")

    def test_device_names_are_refused_as_file_names(self):
        with start(self.directory) as k:
            type_addresses(k, [ANNA])
            k.press("Down", "Down", "Down", "Down")  # from item 2 to item 6
            for name in ("con", "lpt1", "nul", "a?b"):
                k.press("Enter")
                k.wait_for("< Speichern der Adressen >")
                k.type(name)
                k.press("Enter")
                k.wait_for("Dateiname falsch eingegeben.")
                k.wait_until(lambda rows: "< Speichern der Adressen >" in "".join(rows)
                             and "Dateiname falsch" not in "".join(rows),
                             what="the save dialog asking again")
                k.type("*")
                k.press("Enter")
                k.wait_until(lambda rows: status_shows(rows, count=1)
                             and "Speichern der Adressen >" not in "".join(rows),
                             what="the menu again")
        check(os.listdir(self.directory) == [], f"no file made: {os.listdir(self.directory)}")

    def test_ctrl_c_rescues_the_addresses_and_gives_the_console_back(self):
        with start(self.directory) as k:
            type_addresses(k, [UMLAUTS])
            k.press("C-c")
            # Wine passes on the low byte of the status of Ctrl-C, 0xC000013A.
            status = k.wait_exit(timeout=STARTUP_SECONDS)
            check(status == 0x3A, f"the status of an ending by Ctrl-C, not {status}")
            # Wine does not draw the console's first screen again once the program gave it
            # back; what counts is the report written to it afterwards.
            k.wait_for("1 Adresse steht in RETTUNG.KRT")
        check(read_file(self.path("RETTUNG.KRT")) == address_file([UMLAUTS]),
              "RETTUNG.KRT holds the address typed")


class WindowsCommandLineTest(unittest.TestCase):
    def setUp(self):
        if not (PROGRAM and PREFIX):
            self.skipTest("no Windows build to test (make test-windows)")

    def test_answers_help_version_and_a_wrong_argument_as_on_linux(self):
        cases = [("--help", 0, "Aufruf: krt [--help | --version]", "stdout"),
                 ("--version", 0, "krt (K.R.T.) 3.3", "stdout"),
                 ("--bunt", 2, 'krt: unbekanntes Argument "--bunt"', "stderr")]
        for argument, status, text, stream in cases:
            with self.subTest(argument):
                result = wine(PROGRAM, argument)
                self.assertEqual(result.returncode, status)
                self.assertIn(text, getattr(result, stream).decode("utf-8"))


ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
INSTALL_DIR = "C:\\Program Files\\KRT\\"


def system_path():
    """The PATH of the system as the registry holds it."""
    shown = wine("reg", "query", ENVIRONMENT_KEY, "/v", "PATH", text=True).stdout
    return next(line.split("REG_EXPAND_SZ", 1)[1].strip() for line in shown.splitlines()
                if "REG_EXPAND_SZ" in line)


class WindowsPackageTest(unittest.TestCase):
    def test_msi_puts_krt_on_the_path_and_takes_it_away_again(self):
        if not (MSI and PREFIX):
            self.skipTest("no MSI to test (make test-windows)")
        before = system_path()
        # Wine's installer leaves the separator behind when it takes the folder off the PATH,
        # and wine's cmd stops searching at an empty entry: the PATH as it was comes back.
        self.addCleanup(wine, "reg", "add", ENVIRONMENT_KEY, "/v", "PATH", "/t",
                        "REG_EXPAND_SZ", "/d", before, "/f")
        self.assertEqual(wine("msiexec", "/i", MSI, "/qn").returncode, 0)
        try:
            self.assertTrue(system_path().endswith(";" + INSTALL_DIR), system_path())
            # Started by name from any directory, as a user types it.
            found = wine("cmd", "/c", "krt --version", text=True, cwd=tempfile.gettempdir())
            self.assertIn("krt (K.R.T.) 3.3", found.stdout)
            found = wine("cmd", "/c", "krt-convert --version", text=True,
                         cwd=tempfile.gettempdir())
            self.assertIn("krt-convert (K.R.T.) 3.3", found.stdout)
        finally:
            self.assertEqual(wine("msiexec", "/x", MSI, "/qn").returncode, 0)
        self.assertNotIn(INSTALL_DIR, system_path())
        installed = os.path.join(PREFIX, "drive_c", "Program Files", "KRT")
        self.assertFalse(os.path.exists(installed), "the files went with the uninstall")


if __name__ == "__main__":
    main()
