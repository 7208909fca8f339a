#!/usr/bin/env python3
"""krt-convert on the command line: exit status, files written and left alone, messages."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(os.environ.get("KRT_CONVERT", "build/krt-convert"))

# Two addresses as the program saves them: code page 437, CR LF after every line.
KRT = ("M\u00fcller\r\nJ\u00fcrgen\r\nSchlo\u00dfallee 12\r\n40213 D\u00fcsseldorf\r\n"
       "0211 445566\r\n  Meier \r\nAnna\r\n\r\n\r\n\r\n").encode("cp437")

results = {"passed": 0, "failed": 0}


def check(name, condition, detail=""):
    if condition:
        results["passed"] += 1
    else:
        results["failed"] += 1
        print(f"FAIL {name}: {detail}")


def run(directory, *arguments, stdin=b""):
    return subprocess.run([TOOL, *arguments], cwd=directory, input=stdin, capture_output=True,
                          timeout=30)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def test_round_trips(d):
    write(os.path.join(d, "ADRESSEN.KRT"), KRT)
    r = run(d, "export", "--to", "vcard", "ADRESSEN.KRT")
    check("export vcard to stdout", r.returncode == 0 and r.stdout.startswith(b"BEGIN:VCARD\r\n"),
          r)
    write(os.path.join(d, "k.vcf"), r.stdout)
    r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "VCARD.KRT")
    check("import vcard", r.returncode == 0 and b"Hinweis" not in r.stderr, r)
    r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "neue-adressen.krt")
    check("hint on a name the program cannot load", r.returncode == 0 and b"Hinweis" in r.stderr, r)
    check("vcard round trip", read(os.path.join(d, "VCARD.KRT")) == KRT)
    r = run(d, "export", "--to=csv", "--excel", "ADRESSEN.KRT", "-o", "liste.csv")
    check("export csv to file", r.returncode == 0 and r.stdout == b"", r)
    check("excel csv has bom and semicolons",
          read(os.path.join(d, "liste.csv")).startswith(
              b"\xef\xbb\xbfName;Vorname;Strasse;PLZ/Ort;Telefon\r\n"))
    r = run(d, "import", "--from", "csv", "-", "-o", "CSV.KRT",
            stdin=read(os.path.join(d, "liste.csv")))
    check("import csv from stdin", r.returncode == 0 and b"2 Adressen" in r.stderr, r)
    check("csv round trip", read(os.path.join(d, "CSV.KRT")) == KRT)


def test_existing_output_needs_force(d):
    write(os.path.join(d, "in.csv"), b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nNeu,,,,\r\n")
    write(os.path.join(d, "ALT.KRT"), b"old")
    r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT")
    check("refused without --force", r.returncode == 1 and b"--force" in r.stderr, r)
    check("old file untouched", read(os.path.join(d, "ALT.KRT")) == b"old")
    r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT", "--force")
    check("replaced with --force", r.returncode == 0, r)
    check("new contents", read(os.path.join(d, "ALT.KRT")) == b"Neu\r\n\r\n\r\n\r\n\r\n")
    check("old contents kept as ALT.BAK", read(os.path.join(d, "ALT.BAK")) == b"old")
    write(os.path.join(d, "A.KRT"), KRT)
    write(os.path.join(d, "out.vcf"), b"keep")
    r = run(d, "export", "--to", "vcard", "A.KRT", "-o", "out.vcf")
    check("export refused without --force", r.returncode == 1, r)
    check("export target untouched", read(os.path.join(d, "out.vcf")) == b"keep")


def test_bad_input_writes_nothing(d):
    cases = [
        ("truncated card", "vcard", b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\n", b"Zeile 1"),
        ("unterminated quote", "csv",
         b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nA,\"B\r\n", b"Zeile 2"),
        ("wrong header", "csv", b"Vorname,Name\r\n", b"Zeile 1"),
    ]
    for name, form, data, where in cases:
        write(os.path.join(d, "bad.in"), data)
        r = run(d, "import", "--from", form, "bad.in", "-o", "BAD.KRT")
        check(name + ": status", r.returncode == 1, r)
        check(name + ": line in message", where in r.stderr, r.stderr)
        check(name + ": no output", not os.path.exists(os.path.join(d, "BAD.KRT")))
    r = run(d, "import", "--from", "vcard", "missing.vcf", "-o", "BAD.KRT")
    check("unreadable input", r.returncode == 1 and b"missing.vcf" in r.stderr, r)
    r = run(d, "export", "--to", "csv", ".", "-o", "x.csv")
    check("directory as input", r.returncode == 1 and not os.path.exists(os.path.join(d, "x.csv")),
          r)
    check("no temporary files left", not [n for n in os.listdir(d) if n.startswith(".krt")],
          os.listdir(d))


def test_usage(d):
    r = run(d, "--help")
    check("help", r.returncode == 0 and b"import --from vcard|csv" in r.stdout, r)
    for arguments in (["export", "A.KRT"], ["import", "--from", "csv", "in.csv"],
                      ["export", "--to", "xml", "A.KRT"], ["export", "--to", "vcard", "--excel",
                                                           "A.KRT"], ["frobnicate"], []):
        r = run(d, *arguments)
        check("usage " + " ".join(arguments), r.returncode == 2 and b"--help" in r.stderr, r)


def test_more_than_400(d):
    rows = "".join(f"N{k},,,,\r\n" for k in range(1, 403))
    write(os.path.join(d, "big.csv"), ("Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n" + rows).encode())
    r = run(d, "import", "--from", "csv", "big.csv", "-o", "BIG.KRT")
    check("402 addresses: written", r.returncode == 0 and b"402" in r.stderr, r)
    data = read(os.path.join(d, "BIG.KRT"))
    check("first 400 kept", data.count(b"\r\n") == 2000 and data.endswith(b"N400\r\n\r\n\r\n\r\n\r\n"))


def main():
    for test in (test_round_trips, test_existing_output_needs_force, test_bad_input_writes_nothing,
                 test_usage, test_more_than_400):
        with tempfile.TemporaryDirectory() as d:
            try:
                test(d)
            except Exception as error:  # a crash of the test itself counts as a failure
                check(test.__name__, False, repr(error))
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
