"""Endings the user did not choose: SIGHUP, SIGTERM and Ctrl-C with unsaved addresses leave them
in RETTUNG.KRT (never over a file that is there), nothing is written when nothing changed or
the user chose to end with item 7, and a print command does not outlive the program."""

import contextlib
import os
import signal
import tempfile
import unittest

from krt_e2e import (Krt, address_file, check, format_screen, kill_process_groups, load, main,
                     poll, print_all, process_group, read_file, save_as, start_with_addresses,
                     type_addresses, wait_for_child_processes, write_file)

TWO = [["Meier", "Hans", "Weg 1", "12345 Ort", "0123"], ["Müller", "Jürgen", "", "", ""]]
ENDINGS = (("SIGHUP", lambda k: k.signal(signal.SIGHUP)),
           ("SIGTERM", lambda k: k.signal(signal.SIGTERM)),
           ("Ctrl-C", lambda k: k.press("C-c")))


@contextlib.contextmanager
def started(directory):
    """The program in `directory`, its start screen shown."""
    with Krt(cwd=directory) as k:
        k.wait_for("Version 3.3")
        yield k


class RescueTest(unittest.TestCase):
    def test_every_unchosen_ending_rescues_two_typed_addresses(self):
        for name, end in ENDINGS:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                with started(directory) as k:
                    type_addresses(k, TWO)
                    end(k)
                    code = k.wait_exit()
                    rows = k.screen()
                check(code != 0, f"{name}: the program reports that it did not end normally")
                check(os.listdir(directory) == ["RETTUNG.KRT"],
                      f"{name}: one new file, RETTUNG.KRT: {os.listdir(directory)}")
                rescued = read_file(os.path.join(directory, "RETTUNG.KRT"))
                check(rescued == address_file(TWO),
                      f"{name}: RETTUNG.KRT holds the two addresses: {rescued!r}")
                if name != "SIGHUP":  # after a hangup no terminal need be there to read it
                    check("2 Adressen stehen in RETTUNG.KRT" in "".join(rows),
                          f"{name}: the user is told where they are:\n" + format_screen(rows))

    def test_an_existing_rettung_krt_is_left_alone(self):
        with tempfile.TemporaryDirectory() as directory:
            earlier = os.path.join(directory, "RETTUNG.KRT")
            write_file(earlier, b"Frueher\r\n")
            with started(directory) as k:
                type_addresses(k, TWO)
                k.signal(signal.SIGTERM)
                k.wait_exit()
                rows = k.screen()
            check(read_file(earlier) == b"Frueher\r\n", "RETTUNG.KRT keeps its bytes")
            check(sorted(os.listdir(directory)) == ["RETTUNG.KRT", "RETTUNG1.KRT"],
                  f"the next free name is taken: {sorted(os.listdir(directory))}")
            check(read_file(os.path.join(directory, "RETTUNG1.KRT")) == address_file(TWO),
                  "RETTUNG1.KRT holds the two addresses")
            check("in RETTUNG1.KRT" in "".join(rows), "the user is told the name:\n" +
                  format_screen(rows))

    def test_nothing_is_written_when_nothing_changed_or_the_user_chose_to_end(self):
        with tempfile.TemporaryDirectory() as directory:
            write_file(os.path.join(directory, "ADR.KRT"), address_file(TWO))
            with started(directory) as k:  # nothing typed
                k.signal(signal.SIGTERM)
                k.wait_exit()
            with started(directory) as k:  # a file loaded and left as it was
                load(k, "adr")
                k.signal(signal.SIGHUP)
                k.wait_exit()
            with started(directory) as k:  # typed and saved
                type_addresses(k, TWO[:1])
                save_as(k, "neu", bar_moves=4)
                k.press("C-c")
                k.wait_exit()
            with started(directory) as k:  # typed, and item 7 chosen
                type_addresses(k, TWO)
                for _ in range(5):
                    k.press("Down")
                k.press("Enter")
                code = k.wait_exit()
            check(code == 0, f"item 7 ends normally, status {code}")
            check(sorted(os.listdir(directory)) == ["ADR.KRT", "NEU.KRT"],
                  f"no rescue file: {sorted(os.listdir(directory))}")


class PrintCommandEndingTest(unittest.TestCase):
    def test_sigterm_while_a_print_command_runs_leaves_no_command_behind(self):
        with tempfile.TemporaryDirectory() as directory:
            commands, left = [], []
            try:
                with start_with_addresses(directory, TWO[:1],
                                          env={"KRT_LPT1": "|sleep 1000"}) as k:
                    print_all(k)
                    k.wait_for("Bitte warten...")
                    commands = wait_for_child_processes(k.pid())
                    check(len(commands) == 1, f"one print command runs: {commands}")
                    k.signal(signal.SIGTERM)
                    k.wait_exit()
                    poll(lambda: not process_group(commands[0]), timeout=5, interval=0.05)
                    left = process_group(commands[0])
            finally:
                kill_process_groups(commands)
            check(left == [], f"the command's group is gone: {left}")


if __name__ == "__main__":
    main()
