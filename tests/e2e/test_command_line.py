"""krt on the command line: --help and --version answer without touching the terminal; anything
else is a usage error. Run without a terminal, so a program that started its screen would fail
with its terminal message instead."""

import os
import subprocess
import unittest

from krt_e2e import PATIENCE, binary_path, main


def run_krt(*arguments):
    return subprocess.run([binary_path(), *arguments], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=PATIENCE, env=dict(os.environ, TERM="dumb"))


class CommandLineTest(unittest.TestCase):
    def test_help_and_version_answer_on_stdout(self):
        version = os.environ.get("KRT_VERSION", "")
        cases = [
            (["--help"], "Aufruf: krt [--help | --version]\n", "--version  die Version zeigen"),
            (["--version"], f"krt (K.R.T.) {version}\n", f"krt (K.R.T.) {version}\n"),
        ]
        for arguments, first_line, text in cases:
            with self.subTest(arguments=arguments):
                result = run_krt(*arguments)
                out = result.stdout.decode()
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertTrue(out.startswith(first_line), out)
                self.assertIn(text, out)
                self.assertEqual(result.stderr, b"")

    def test_any_other_argument_is_a_usage_error(self):
        cases = [
            (["-h"], 'krt: unbekanntes Argument "-h"\n'),
            (["ADRESSEN.KRT"], 'krt: unbekanntes Argument "ADRESSEN.KRT"\n'),
            (["--help", "--version"], "krt: zu viele Argumente\n"),
            ([""], 'krt: unbekanntes Argument ""\n'),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run_krt(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(),
                                 message + "Aufruf: krt [--help | --version]\n")


if __name__ == "__main__":
    main()
