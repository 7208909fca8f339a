#!/usr/bin/env python3
"""krt-convert on the command line: exit status, files written and left alone, messages."""
import os
import subprocess
import shutil
import tempfile
import unittest

TOOL = os.path.abspath(os.environ.get("KRT_CONVERT", "build/krt-convert"))

# Two addresses as the program saves them: code page 437, CR LF after every line.
KRT = ("M\u00fcller\r\nJ\u00fcrgen\r\nSchlo\u00dfallee 12\r\n40213 D\u00fcsseldorf\r\n"
       "0211 445566\r\n  Meier \r\nAnna\r\n\r\n\r\n\r\n").encode("cp437")


def run(directory, *arguments, stdin=b""):
    return subprocess.run([TOOL, *arguments], cwd=directory, input=stdin, capture_output=True,
                          timeout=30)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ConvertTest(unittest.TestCase):
    """Each test runs in a directory of its own."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="krt-convert-")
        self.addCleanup(shutil.rmtree, self.directory, True)

    def check(self, name, condition, detail=""):
        """One named check; a failure is reported and the test goes on to the next one."""
        with self.subTest(name):
            self.assertTrue(condition, detail)

    def test_round_trips(self):
        d = self.directory
        write(os.path.join(d, "ADRESSEN.KRT"), KRT)
        r = run(d, "export", "--to", "vcard", "ADRESSEN.KRT")
        self.check("export vcard to stdout", r.returncode == 0 and r.stdout.startswith(b"BEGIN:VCARD\r\n"),
              r)
        write(os.path.join(d, "k.vcf"), r.stdout)
        r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "VCARD.KRT")
        self.check("import vcard", r.returncode == 0 and b"Hinweis" not in r.stderr, r)
        r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "neue-adressen.krt")
        self.check("hint on a name the program cannot load", r.returncode == 0 and b"Hinweis" in r.stderr, r)
        self.check("vcard round trip", read(os.path.join(d, "VCARD.KRT")) == KRT)
        r = run(d, "export", "--to=csv", "--excel", "ADRESSEN.KRT", "-o", "liste.csv")
        self.check("export csv to file", r.returncode == 0 and r.stdout == b"", r)
        self.check("excel csv has bom and semicolons",
              read(os.path.join(d, "liste.csv")).startswith(
                  b"\xef\xbb\xbfName;Vorname;Strasse;PLZ/Ort;Telefon\r\n"))
        r = run(d, "import", "--from", "csv", "-", "-o", "CSV.KRT",
                stdin=read(os.path.join(d, "liste.csv")))
        self.check("import csv from stdin", r.returncode == 0 and b"2 Adressen" in r.stderr, r)
        self.check("csv round trip", read(os.path.join(d, "CSV.KRT")) == KRT)

    def test_existing_output_needs_force(self):
        d = self.directory
        write(os.path.join(d, "in.csv"), b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nNeu,,,,\r\n")
        write(os.path.join(d, "ALT.KRT"), b"old")
        r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT")
        self.check("refused without --force", r.returncode == 1 and b"--force" in r.stderr, r)
        self.check("old file untouched", read(os.path.join(d, "ALT.KRT")) == b"old")
        r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT", "--force")
        self.check("replaced with --force", r.returncode == 0, r)
        self.check("new contents", read(os.path.join(d, "ALT.KRT")) == b"Neu\r\n\r\n\r\n\r\n\r\n")
        self.check("old contents kept as ALT.BAK", read(os.path.join(d, "ALT.BAK")) == b"old")
        write(os.path.join(d, "A.KRT"), KRT)
        write(os.path.join(d, "out.vcf"), b"keep")
        r = run(d, "export", "--to", "vcard", "A.KRT", "-o", "out.vcf")
        self.check("export refused without --force", r.returncode == 1, r)
        self.check("export target untouched", read(os.path.join(d, "out.vcf")) == b"keep")

    def test_bad_input_writes_nothing(self):
        d = self.directory
        cases = [
            ("truncated card", "vcard", b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\n", b"Zeile 1"),
            ("unterminated quote", "csv",
             b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nA,\"B\r\n", b"Zeile 2"),
            ("no known column", "csv", b"E-Mail,Notiz\r\na@example.org,x\r\n", b"Zeile 1"),
        ]
        for name, form, data, where in cases:
            write(os.path.join(d, "bad.in"), data)
            r = run(d, "import", "--from", form, "bad.in", "-o", "BAD.KRT")
            self.check(name + ": status", r.returncode == 1, r)
            self.check(name + ": line in message", where in r.stderr, r.stderr)
            self.check(name + ": no output", not os.path.exists(os.path.join(d, "BAD.KRT")))
        r = run(d, "import", "--from", "vcard", "missing.vcf", "-o", "BAD.KRT")
        self.check("unreadable input", r.returncode == 1 and b"missing.vcf" in r.stderr, r)
        r = run(d, "export", "--to", "csv", ".", "-o", "x.csv")
        self.check("directory as input", r.returncode == 1 and not os.path.exists(os.path.join(d, "x.csv")),
              r)
        self.check("no temporary files left", not [n for n in os.listdir(d) if n.startswith(".krt")],
              os.listdir(d))

    def test_usage(self):
        d = self.directory
        r = run(d, "--help")
        self.check("help", r.returncode == 0 and b"import --from vcard|csv" in r.stdout, r)
        for arguments in (["export", "A.KRT"], ["import", "--from", "csv", "in.csv"],
                          ["export", "--to", "xml", "A.KRT"], ["export", "--to", "vcard", "--excel",
                                                               "A.KRT"], ["frobnicate"], []):
            r = run(d, *arguments)
            self.check("usage " + " ".join(arguments), r.returncode == 2 and b"--help" in r.stderr, r)

    def test_more_than_400(self):
        d = self.directory
        rows = "".join(f"N{k},,,,\r\n" for k in range(1, 403))
        write(os.path.join(d, "big.csv"), ("Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n" + rows).encode())
        r = run(d, "import", "--from", "csv", "big.csv", "-o", "BIG.KRT")
        self.check("402 addresses: written, the rest skipped",
                   r.returncode == 3 and b"402 Adressen" in r.stderr and b"ab Zeile 402" in r.stderr,
                   r)
        data = read(os.path.join(d, "BIG.KRT"))
        self.check("first 400 kept", data.count(b"\r\n") == 2000 and data.endswith(b"N400\r\n\r\n\r\n\r\n\r\n"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
