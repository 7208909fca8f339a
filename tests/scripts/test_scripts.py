"""The scripts a user meets first: starting in the address directory, and uninstalling.

Environment: KRT_SOURCE_DIR (the clone) and KRT_BUILD_DIR (a configured, built build tree).
"""
import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("KRT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("KRT_BUILD_DIR", os.path.join(SOURCE, "build"))


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)


class StartInAddressDirectory(unittest.TestCase):
    """`make run` starts the program through scripts/start-krt.sh; pwd stands in for it."""

    def start(self, environment):
        return run([os.path.join(SOURCE, "scripts", "start-krt.sh"), "/bin/pwd"],
                   env={"PATH": os.environ["PATH"], **environment}, cwd=SOURCE)

    def test_krt_dir_is_made_and_named_before_the_program_starts(self):
        with tempfile.TemporaryDirectory() as scratch:
            directory = os.path.join(scratch, "neu", "Adressen")
            result = self.start({"HOME": scratch, "KRT_DIR": directory})
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertIn(directory, lines[0])
            self.assertEqual(lines[-1], directory)

    def test_without_krt_dir_the_program_starts_in_home_krt(self):
        with tempfile.TemporaryDirectory() as scratch:
            result = self.start({"HOME": scratch})
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.splitlines()[-1], os.path.join(scratch, "KRT"))

    def test_a_directory_that_cannot_be_made_is_reported_and_nothing_starts(self):
        with tempfile.TemporaryDirectory() as scratch:
            blocker = os.path.join(scratch, "datei")
            open(blocker, "w").close()
            result = self.start({"HOME": scratch, "KRT_DIR": os.path.join(blocker, "KRT")})
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("KRT_DIR", result.stderr)
            self.assertEqual(result.stdout, "")


class Uninstall(unittest.TestCase):
    def test_uninstall_removes_everything_install_put_there_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as stage:
            foreign = os.path.join(stage, "usr", "local", "bin", "other-program")
            os.makedirs(os.path.dirname(foreign))
            open(foreign, "w").close()
            environment = {**os.environ, "DESTDIR": stage}
            installed = run(["cmake", "--install", BUILD, "--prefix", "/usr/local"],
                            env=environment)
            self.assertEqual(installed.returncode, 0, installed.stderr)
            self.assertTrue(os.path.exists(os.path.join(stage, "usr/local/bin/krt")))
            removed = run([os.path.join(SOURCE, "scripts", "uninstall.sh"), BUILD, "/usr/local"],
                          env=environment)
            self.assertEqual(removed.returncode, 0, removed.stderr)
            left = sorted(os.path.relpath(os.path.join(folder, name), stage)
                          for folder, _, names in os.walk(stage) for name in names)
            self.assertEqual(left, ["usr/local/bin/other-program"])


if __name__ == "__main__":
    unittest.main()
