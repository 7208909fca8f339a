"""The program in a terminal that changes under it: resized, too small, closed, signalled, or
without a UTF-8 locale."""

import os
import re
import signal
import subprocess
import tempfile
import unittest

from krt_e2e import (PATIENCE, Krt, SHELL_MARKER, binary_path, check, format_screen, main,
                     menu_item_cell, wait_for_child_processes, wait_stopped)

NOTICE = "Bitte auf 80x25 vergrößern"


def reversed_rows(k):
    """The rows of the menu items whose text is in reverse video: the bar on a monochrome
    terminal (the shadow beside the window is reverse too, but holds no letters)."""
    lines = k.styled_text().splitlines()
    rows = [menu_item_cell(item)[1] for item in range(1, 8)]
    return [row for row in rows if re.search(r"\x1b\[[0-9;]*\b7m[A-Za-z]", lines[row - 1])]


def snapshot(k):
    """Everything a user sees: text, colours (a blank shows no foreground), and the cursor
    where it is shown."""
    rows, styles, visible = k.screen(), k.styles(), k.cursor_visible()
    colours = [[(None if char == " " else fg, bg, blink) for char, (fg, bg, blink) in zip(r, s)]
               for r, s in zip(rows, styles)]
    return rows, colours, visible, k.cursor() if visible else None


def wait_for_snapshot(k, expected, what):
    k.wait_until(lambda _: snapshot(k) == expected, what=what)


# Runs the program as a job of a shell with job control, as an interactive shell does (without
# one, Ctrl-Z cannot stop a program): Ctrl-Z stops it, and the shell brings it back to the
# foreground when the file KRT_CONTINUE appears.
JOB_SHELL = """#!/bin/bash
set -m
"$KRT_REAL_BINARY"
while [ $? -eq 148 ]; do
  while [ ! -e "$KRT_CONTINUE" ]; do sleep 0.02; done
  rm -f "$KRT_CONTINUE"
  fg
done
"""


def child_of(pid):
    """The one child process of `pid`."""
    children = wait_for_child_processes(pid)
    check(children, "the shell started no program")
    return children[0]


def open_entry_form(k):
    k.wait_for("Version 3.3")
    k.press("Down", "Enter")
    k.wait_for("Adresseneingabe")
    k.wait_for("Name")


class TerminalTest(unittest.TestCase):
    def test_shrinking_shows_the_notice_and_growing_gives_back_the_whole_picture(self):
        with Krt() as k:
            k.wait_for("Version 3.3")
            k.press("Down")
            k.wait_until(lambda _: k.cell_style(22, 9)[1] == 7, what="the bar on item 2")
            before = snapshot(k)
            k.resize(60, 20)
            k.wait_for(NOTICE + " (jetzt 60x20)")
            k.resize(80, 25)
            wait_for_snapshot(k, before, "the picture as it was before the resize")
            k.press("Down")  # still running, still on item 2
            k.wait_until(lambda _: k.cell_style(24, 11)[1] == 7, what="the bar on item 3")

    def test_starting_too_small_shows_the_notice_until_the_window_grows(self):
        with Krt(height=24) as k:
            k.wait_for(NOTICE + " (jetzt 80x24)")
            rows = k.screen()
            check(not any("▓" in r for r in rows), "only the notice is shown:\n" + format_screen(rows))
            k.press("Down")  # typed blind: kept until the picture is shown
            k.resize(80, 25)
            k.wait_for("Version 3.3")
            k.wait_until(lambda _: k.cell_style(22, 9)[1] == 7, what="the bar moved by the kept key")

    def test_dialog_survives_a_tiny_window(self):
        with Krt() as k:
            open_entry_form(k)
            k.type("Müller")
            k.wait_for("Name    : Müller")
            before = snapshot(k)
            check(before[2], "the cursor is shown on the input line")
            k.resize(40, 10)
            k.wait_for(NOTICE)
            k.resize(80, 25)
            wait_for_snapshot(k, before, "the entry form as it was, cursor included")
            k.type("-Lüdenscheid")
            k.press("Enter")
            k.wait_for("Name    : Müller-Lüdenscheid")
            k.wait_until(lambda rows: k.cursor()[1] > before[3][1], what="the cursor on the next field")

    def test_keys_reach_the_program_as_the_console_gives_them(self):
        for help_key in ("F1", ";"):
            with Krt() as k:
                k.wait_for("Version 3.3")
                k.press(help_key)
                k.wait_for("H I L F E")
        with Krt() as k:
            open_entry_form(k)
            k.type("Mü€x")  # the euro sign has no code page 437 byte: ignored
            k.wait_for("Name    : Müx")
            k.press("BSpace")
            k.wait_until(lambda rows: "Name    : Mü " in rows[9], what="Backspace removing x")
            k.press("Escape")  # Esc alone, decided after the escape delay, clears the line
            k.wait_until(lambda rows: "Name    :" in rows[9] and "M" not in rows[9].split(":")[1],
                         what="a cleared line")
            k.type("Zoë")
            k.press("Enter")
            k.wait_for("Name    : Zoë")
            k.wait_for("Vorname")

    def test_signals_in_a_dialog_restore_the_terminal(self):
        for signum, status in ((signal.SIGHUP, 129), (signal.SIGTERM, 143), (signal.SIGINT, 130),
                               (signal.SIGQUIT, 131)):
            with Krt() as k:
                open_entry_form(k)
                k.type("Mei")
                k.wait_for("Mei")
                k.signal(signum)
                code = k.wait_exit()
                rows = k.screen()
                name = signal.Signals(signum).name
                check(code == status, f"{name}: exit status {code}, want {status}")
                check(not k.alternate_screen_on(), f"{name}: the alternate screen is left")
                check(k.cursor_visible(), f"{name}: the cursor is shown")
                check(rows[0].startswith(SHELL_MARKER) and not any("║" in r for r in rows),
                      f"{name}: the shell's screen is back:\n" + format_screen(rows))

    def test_ctrl_z_gives_the_terminal_back_and_continuing_redraws_everything(self):
        with tempfile.TemporaryDirectory() as directory:
            job_shell = os.path.join(directory, "job-shell")
            with open(job_shell, "w") as f:
                f.write(JOB_SHELL)
            os.chmod(job_shell, 0o755)
            go_on = os.path.join(directory, "continue")
            with Krt(binary=job_shell,
                     env={"KRT_REAL_BINARY": binary_path(), "KRT_CONTINUE": go_on}) as k:
                open_entry_form(k)
                k.type("Mei")
                k.wait_for("Name    : Mei")
                before = snapshot(k)
                k.press("C-z")
                wait_stopped(child_of(k.pid()))
                rows = k.screen()
                check(not k.alternate_screen_on() and k.cursor_visible()
                      and rows[0].startswith(SHELL_MARKER),
                      "while stopped, the shell's screen is back:\n" + format_screen(rows))
                with open(go_on, "w"):
                    pass
                wait_for_snapshot(k, before, "the entry form again, cursor included")
                k.type("er")
                k.press("Enter")
                k.wait_for("Name    : Meier")
                k.wait_for("Vorname")

    def test_a_crash_signal_restores_the_terminal_before_the_program_ends(self):
        with Krt() as k:
            open_entry_form(k)
            k.signal(signal.SIGSEGV)
            code = k.wait_exit()
            check(code != 0, "the program ended with a failure status")
            check(not k.alternate_screen_on() and k.cursor_visible(), "terminal restored")

    def test_ctrl_c_typed_in_a_dialog_restores_the_terminal(self):
        with Krt() as k:
            open_entry_form(k)
            k.press("C-c")
            check(k.wait_exit() == 130, "Ctrl-C ends the program as SIGINT does")
            check(not k.alternate_screen_on() and k.cursor_visible(), "terminal restored")

    def test_an_unusable_terminal_is_refused_with_a_message(self):
        for term, reason in (("nosuchterm", "ist unbekannt"), ("dumb", "kann den Cursor nicht")):
            with Krt(term=term) as k:
                code = k.wait_exit()
                text = "".join(k.screen())
                check(code == 1, f"TERM={term}: exit status {code}, want 1")
                check(reason in text and not k.alternate_screen_on(),
                      f"TERM={term}: the reason on the shell's screen:\n" + format_screen(k.screen()))
        result = subprocess.run([binary_path()], stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=PATIENCE)
        check(result.returncode == 1 and "Terminal" in result.stderr.decode(),
              f"without a terminal: status {result.returncode}, message {result.stderr!r}")

    def test_without_utf8_locale_frames_use_the_line_drawing_set(self):
        with Krt(lang="C") as k:
            k.wait_for("Version 3.3")
            rows = k.screen()
            # The terminal's line-drawing set: l k m j corners, q horizontal, x vertical, a shade.
            check(rows[2][2:78] == "l" + "q" * 74 + "k", "top edge:\n" + format_screen(rows))
            check(rows[21][2:78] == "m" + "q" * 74 + "j", "bottom edge:\n" + format_screen(rows))
            check(all(rows[r][2] == "x" and rows[r][77] == "x" for r in range(3, 21)),
                  "sides:\n" + format_screen(rows))
            check(rows[22][3:79] == "a" * 76 and rows[1] == "a" * 80,
                  "shadow and shades:\n" + format_screen(rows))
            check("Aktuelle Datei : NONAME.KRT" in rows[3], "texts stay readable")

    def test_a_cursor_that_cannot_be_hidden_waits_in_the_corner(self):
        # vt100 has no string to hide the cursor: beside the bar it would look highlighted.
        with Krt(term="vt100") as k:
            k.wait_for("Version 3.3")
            k.wait_until(lambda _: k.cursor() == (80, 25), what="the cursor in the corner")
            k.press("Down")
            k.wait_until(lambda _: reversed_rows(k) == [menu_item_cell(2)[1]],
                         what="the bar, in reverse, on item 2")
            check(k.cursor() == (80, 25), f"after the bar moved, the cursor {k.cursor()}")
            k.press("Enter")
            k.wait_for("Satznummer : 1")
            k.wait_until(lambda _: k.cursor() != (80, 25), what="the cursor in the entry field")
            k.type("Ab")
            column, row = k.cursor()
            k.wait_until(lambda rows: "Ab" in rows[row - 1][:column - 1],
                         what="the cursor right after the typed text")


if __name__ == "__main__":
    main()
