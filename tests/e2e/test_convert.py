#!/usr/bin/env python3
"""krt-convert on the command line: exit status, files written and left alone, messages; files
of the kinds phones, mail programs and spreadsheets write; the spreadsheet in LibreOffice and
the cards in khard, where those are installed."""
import csv
import os
import re
import resource
import subprocess
import shutil
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

from krt_e2e import PATIENCE, REPO, address_file, main, read_file, skip, write_file

TOOL = os.path.abspath(os.environ.get("KRT_CONVERT") or os.path.join(REPO, "build", "krt-convert"))
# What starts the program, where it does not start by itself: krt-convert.exe under wine.
RUNNER = os.environ.get("KRT_CONVERT_RUNNER", "").split()
FIXTURES = os.path.join(REPO, "tests", "tools", "fixtures")

# Two addresses as the program saves them: code page 437, CR LF after every line.
KRT = ("M\u00fcller\r\nJ\u00fcrgen\r\nSchlo\u00dfallee 12\r\n40213 D\u00fcsseldorf\r\n"
       "0211 445566\r\n  Meier \r\nAnna\r\n\r\n\r\n\r\n").encode("cp437")


def addresses_of(data):
    """The addresses of an address file, five texts each."""
    lines = data.decode("cp437").split("\r\n")[:-1]
    return [lines[k:k + 5] for k in range(0, len(lines), 5)]


# What a spreadsheet changes when it opens a CSV: leading zeros, a plus sign, a date, a formula;
# and a PLZ/Ort with a blank before the postcode.
SPREADSHEET = [["M\u00fcller", "J\u00fcrgen", "Weg 1", " 80331 M\u00fcnchen", "08912345678"],
               ["=1+2", "", "", "1/2", "+491711234567"]]

# Files of the kinds other programs write (tests/tools/fixtures): the addresses each gives, the
# exit status, and what the messages must say.
IMPORTS = [
    ("email-only.vcf", "vcard", 0,
     [["M\u00fcller", "J\u00fcrgen", "", "", "0171 1234567"]],
     ["2 Eintr\u00e4ge ohne Name, Vorname, Strasse, PLZ/Ort und Telefon"]),
    ("odd-lines.vcf", "vcard", 3,
     [["Brevern", "Hermann", "Grindelberg 9", "20144 Hamburg", "040 123456"],
      ["", "Conference Call", "", "", "089 555"],
      ["Schulz", "Eva", "", "", "0711 1"],
      ["??", "??", "", "", "03 1234 5678"]],
     ["odd-lines.vcf, Zeile 6: keine vCard-Eigenschaft", "odd-lines.vcf, Zeile 7: ",
      "odd-lines.vcf, Zeile 14: ", "odd-lines.vcf, Zeile 20: ",
      "odd-lines.vcf, Zeile 25: Zeichensatz X-KLINGON unbekannt; Karte ab Zeile 23 \u00fcbersprungen",
      "Adresse 4 (Zeile 28, \"??\"): Name: Zeichen ohne Entsprechung"]),
    ("field-choice.vcf", "vcard", 0,
     [["M\u00fcller", "Hans Peter", "Suite 100, 222 Broadway", "10001 New York", "0171 1"],
      ["Stadtwerke M\u00fcnchen", "", "Emmy-Noether-Stra\u00dfe 2", "80992 M\u00fcnchen", "089 2361"],
      ["Schulz", "Eva Maria", "Hauptstra\u00dfe 1, Hinterhaus", "70173 Stuttgart", "+49-711-9"]],
     []),
    ("old-cards.vcf", "vcard", 0,
     [["Meier", "Anna", "", "", "0711 1"],
      ["Dawson", "Frank", "Sch\u00f6nestr. 15", "33604 Bielefeld", "+49-521-1"],
      ["Schulz", "Eva", "Hauptstra\u00dfe 1", "70173 Stuttgart", ""],
      ["M\u00fcller", "J\u00fcrgen, Karl", "Wilhelm-Leuschner-Stra\u00dfe 12", "60329 Frankfurt", ""],
      ["Yilmaz", "Ayse", "", "", "+90 212 1"]],
     ["Adresse 2 (Zeile 7, \"Dawson\"): Name und Vorname aus \"Frank Dawson\" geteilt",
      "Adresse 5 (Zeile 24, \"Yilmaz\"): Name: Buchstaben ohne Entsprechung vereinfacht: "
      "\u0131 \u2192 i; Vorname: Buchstaben ohne Entsprechung vereinfacht: \u015f \u2192 s",
      "Adresse 4 (Zeile 19, \"M\u00fcller\"): Zusatz \"Aufgang B, 3. Stock\" passt nicht neben die "
      "Strasse, nicht \u00fcbernommen"]),
    ("apple-utf16.vcf", "vcard", 0, [["\u00d6berg", "\u00c5sa", "", "", "+46 70 123"]], []),
    ("outlook-de.csv", "csv", 0,
     [["M\u00fcller", "J\u00fcrgen Karl", "\u00c4u\u00dfere Stra\u00dfe 5", "80331 M\u00fcnchen",
       "089 123456"],
      ["B\u00e4ckerei Gro\u00df", "", "Hauptstra\u00dfe 7, Laden", "89073 Ulm", "0731 55"],
      ["Schulz", "Eva", "", "", ""]],
     []),
    ("outlook-en.csv", "csv", 0,
     [["Angstadt", "Michael", "222 Broadway", "99999 New York", "(111) 555-2222"]], []),
    ("google.csv", "csv", 0,
     [["M\u00fcller", "J\u00fcrgen", "\u00c4u\u00dfere Stra\u00dfe 5", "80331 M\u00fcnchen",
       "+49 171 1234567"],
      ["Stadtwerke M\u00fcnchen", "", "", "", "089 2361"]],
     ["1 Eintrag ohne Name"]),
    ("thunderbird.csv", "csv", 0,
     [["Doe", "John", "", "", ""],
      ["Doe", "Jane", "Werkstra\u00dfe 2, Halle 3", "89073 Ulm", "0171 5"]],
     ["1 Eintrag ohne Name"]),
    ("thunderbird-de.csv", "csv", 0,
     [["M\u00fcller", "J\u00fcrgen", "\u00c4u\u00dfere Stra\u00dfe 5", "80331 M\u00fcnchen", "089 2"],
      ["Schulz", "Eva", "Werkstra\u00dfe 2, Halle 3", "89073 Ulm", "0171 5"]],
     ["thunderbird-de.csv, Zeile 1: Spalten mit Daten nicht \u00fcbernommen (kein Feld in K.R.T.): "
      "\"Prim\u00e4re E-Mail-Adresse\", \"Privat: Land\", \"Geburtsjahr\", "
      "\"Geburtsmonat\", \"Geburtstag\"\n"]),
    ("hand-made.csv", "csv", 0,
     [["M\u00fcller", "Hans", "Hauptstra\u00dfe 12a", "70173 Stuttgart", "0171 1234567"],
      ["Gro\u00df", "J\u00f6rg", "Weg 3", "01067 Dresden", ""]],
     ["hand-made.csv, Zeile 2: Spalte mit Daten nicht \u00fcbernommen (kein Feld in K.R.T.): "
      "\"E-Mail\"\n"]),
    ("own-reordered.csv", "csv", 0,
     [["M\u00fcller", "Hans", "Hauptstra\u00dfe 1", "70173 Stuttgart", "0711 123456"],
      ["Meier", "Anna", "", "Wien", ""]],
     []),
]

SHEET = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def read_xlsx(path):
    """The rows of the first sheet as texts, whether each cell is a text cell, and the sheet's
    header fonts and columns."""
    with zipfile.ZipFile(path) as z:
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        shared = ET.fromstring(z.read("xl/sharedStrings.xml"))
        styles = ET.fromstring(z.read("xl/styles.xml"))
    strings = ["".join(t.text or "" for t in si.iter(SHEET + "t")) for si in shared]
    formats = {f.get("numFmtId"): f.get("formatCode") for f in styles.iter(SHEET + "numFmt")}
    fonts = list(styles.find(SHEET + "fonts"))
    xfs = list(styles.find(SHEET + "cellXfs"))
    rows, types, bold = [], [], []
    for row in sheet.iter(SHEET + "row"):
        texts = [""] * 5
        for cell in row.iter(SHEET + "c"):
            column = ord(cell.get("r")[0]) - ord("A")
            types.append(cell.get("t"))
            texts[column] = strings[int(cell.find(SHEET + "v").text)]
            xf = xfs[int(cell.get("s", "0"))]
            if row.get("r") == "1":
                bold.append(fonts[int(xf.get("fontId"))].find(SHEET + "b") is not None)
        rows.append(texts)
    columns = [(float(c.get("width")), formats.get(xfs[int(c.get("style"))].get("numFmtId")),
                int(c.get("min")), int(c.get("max"))) for c in sheet.iter(SHEET + "col")]
    return rows, types, bold, columns


def split_into_vdir(vcf, directory):
    """A vdir, as khard and vdirsyncer keep one: a file NAME.vcf per card, named by its UID."""
    os.makedirs(directory)
    uids = []
    for card in re.findall(rb"BEGIN:VCARD\r\n.*?END:VCARD\r\n", vcf, re.S):
        uid = re.search(rb"\r\nUID:urn:uuid:([0-9a-f-]+)\r\n", card).group(1).decode()
        uids.append(uid)
        write_file(os.path.join(directory, uid + ".vcf"), card)
    return uids


def run(directory, *arguments, stdin=b""):
    return subprocess.run([*RUNNER, TOOL, *arguments], cwd=directory, input=stdin,
                          capture_output=True, timeout=PATIENCE)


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
        write_file(os.path.join(d, "ADRESSEN.KRT"), KRT)
        r = run(d, "export", "--to", "vcard", "ADRESSEN.KRT")
        self.check("export vcard to stdout", r.returncode == 0 and r.stdout.startswith(b"BEGIN:VCARD\r\n"),
              r)
        write_file(os.path.join(d, "k.vcf"), r.stdout)
        r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "VCARD.KRT")
        self.check("import vcard", r.returncode == 0 and b"Hinweis" not in r.stderr, r)
        r = run(d, "import", "--from", "vcard", "k.vcf", "-o", "neue-adressen.krt")
        self.check("hint on a name the program cannot load", r.returncode == 0 and b"Hinweis" in r.stderr, r)
        self.check("vcard round trip", read_file(os.path.join(d, "VCARD.KRT")) == KRT)
        r = run(d, "export", "--to=csv", "--excel", "ADRESSEN.KRT", "-o", "liste.csv")
        self.check("export csv to file", r.returncode == 0 and r.stdout == b"", r)
        self.check("excel csv has bom and semicolons",
              read_file(os.path.join(d, "liste.csv")).startswith(
                  b"\xef\xbb\xbfName;Vorname;Strasse;PLZ/Ort;Telefon\r\n"))
        r = run(d, "import", "--from", "csv", "-", "-o", "CSV.KRT",
                stdin=read_file(os.path.join(d, "liste.csv")))
        self.check("import csv from stdin", r.returncode == 0 and b"2 Adressen" in r.stderr, r)
        self.check("csv round trip", read_file(os.path.join(d, "CSV.KRT")) == KRT)

    def test_existing_output_needs_force(self):
        d = self.directory
        write_file(os.path.join(d, "in.csv"),
                   b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nNeu,,,,\r\n")
        write_file(os.path.join(d, "ALT.KRT"), b"old")
        r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT")
        self.check("refused without --force", r.returncode == 1 and b"--force" in r.stderr, r)
        self.check("old file untouched", read_file(os.path.join(d, "ALT.KRT")) == b"old")
        r = run(d, "import", "--from", "csv", "in.csv", "-o", "ALT.KRT", "--force")
        self.check("replaced with --force", r.returncode == 0, r)
        self.check("new contents",
                   read_file(os.path.join(d, "ALT.KRT")) == b"Neu\r\n\r\n\r\n\r\n\r\n")
        self.check("old contents kept as ALT.BAK", read_file(os.path.join(d, "ALT.BAK")) == b"old")
        write_file(os.path.join(d, "A.KRT"), KRT)
        write_file(os.path.join(d, "out.vcf"), b"keep")
        r = run(d, "export", "--to", "vcard", "A.KRT", "-o", "out.vcf")
        self.check("export refused without --force", r.returncode == 1, r)
        self.check("export target untouched", read_file(os.path.join(d, "out.vcf")) == b"keep")

    def test_bad_input_writes_nothing(self):
        d = self.directory
        cases = [
            ("truncated card", "vcard", b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\n", b"Zeile 1"),
            ("unterminated quote", "csv",
             b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nA,\"B\r\n", b"Zeile 2"),
            ("no known column", "csv", b"E-Mail,Notiz\r\na@example.org,x\r\n", b"Zeile 1"),
        ]
        for name, form, data, where in cases:
            write_file(os.path.join(d, "bad.in"), data)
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
        self.check("help", r.returncode == 0 and b"import --from vcard|csv|fritzbox" in r.stdout, r)
        r = run(d, "--version", "x")
        self.check("--version takes nothing more", r.returncode == 2, r)
        for arguments in (["export", "A.KRT"], ["import", "--from", "csv", "in.csv"],
                          ["export", "--to", "xml", "A.KRT"], ["export", "--to", "vcard", "--excel",
                                                               "A.KRT"], ["export", "--to", "xlsx", "--excel", "A.KRT"],
                          ["import", "--from", "xlsx", "a.xlsx", "-o", "A.KRT"], ["frobnicate"], []):
            r = run(d, *arguments)
            self.check("usage " + " ".join(arguments), r.returncode == 2 and b"--help" in r.stderr, r)

    def test_more_than_400(self):
        d = self.directory
        rows = "".join(f"N{k},,,,\r\n" for k in range(1, 947))
        write_file(os.path.join(d, "big.csv"),
                   ("Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n" + rows).encode())
        write_file(os.path.join(d, "ADRESSE2.KRT"), b"fremd")
        r = run(d, "import", "--from", "csv", "big.csv", "-o", "ADRESSEN.KRT")
        err = r.stderr.decode()
        self.check("946 addresses: all written", r.returncode == 0, r)
        # (file, addresses, first, last); ADRESSE2.KRT was there and is passed over.
        for name, count, first, last in [("ADRESSEN.KRT", 400, 1, 400),
                                         ("ADRESSE3.KRT", 400, 401, 800),
                                         ("ADRESSE4.KRT", 146, 801, 946)]:
            addresses = addresses_of(read_file(os.path.join(d, name)))
            self.check(name + ": its addresses",
                       [a[0] for a in addresses] == [f"N{k}" for k in range(first, last + 1)],
                       (len(addresses), addresses[:1], addresses[-1:]))
            self.check(name + ": named on stderr",
                       f"{count} Adressen nach {name} geschrieben." in err, err)
        self.check("a file that was there stays", read_file(os.path.join(d, "ADRESSE2.KRT")) == b"fremd")
        r = run(d, "import", "--from", "csv", "big.csv", "-o", "-")
        self.check("more than 400 to stdout: refused, nothing written",
                   r.returncode == 1 and r.stdout == b"" and b"mehr als 400" in r.stderr, r)

    def test_fritzbox_phone_book(self):
        d = self.directory
        write_file(os.path.join(d, "A.KRT"), KRT)
        r = run(d, "export", "--to", "fritzbox", "A.KRT", "-o", "telefonbuch.xml")
        err = r.stderr.decode()
        self.check("export", r.returncode == 0 and "2 Kontakte nach telefonbuch.xml" in err, r)
        self.check("street and town named as left out", "1 Adresse hat Strasse oder PLZ/Ort" in err,
                   err)
        book = ET.parse(os.path.join(d, "telefonbuch.xml")).getroot()
        contacts = [(c.findtext("person/realName"),
                     [(n.get("type"), n.get("prio"), n.text) for n in c.iter("number")])
                    for c in book.iter("contact")]
        self.check("the router's elements", book.tag == "phonebooks" and contacts == [
            ("M\u00fcller, J\u00fcrgen", [("home", "1", "0211 445566")]),
            ("Meier, Anna", [])], contacts)
        r = run(d, "import", "--from", "fritzbox", "telefonbuch.xml", "-o", "ZURUECK.KRT")
        self.check("import", r.returncode == 0, r)
        self.check("names and numbers come back",
                   addresses_of(read_file(os.path.join(d, "ZURUECK.KRT"))) ==
                   [["M\u00fcller", "J\u00fcrgen", "", "", "0211 445566"],
                    ["Meier", "Anna", "", "", ""]],
                   addresses_of(read_file(os.path.join(d, "ZURUECK.KRT"))))
        # Broken after 401 contacts: the first file is out, and named; exit 1.
        contacts = "".join(f"<contact><person><realName>N{k}</realName></person></contact>\n"
                           for k in range(1, 402))
        write_file(os.path.join(d, "lang.xml"), ("<phonebooks><phonebook>\n" + contacts +
                                                 "<contact>\n</phonebooks>").encode())
        r = run(d, "import", "--from", "fritzbox", "lang.xml", "-o", "LANG.KRT")
        err = r.stderr.decode()
        self.check("broken late: exit 1", r.returncode == 1 and "lang.xml, Zeile 404: kein g" in err
                   and "400 Adressen nach LANG.KRT geschrieben." in err, r)
        self.check("broken late: the file before it stays",
                   len(addresses_of(read_file(os.path.join(d, "LANG.KRT")))) == 400)
        write_file(os.path.join(d, "kaputt.xml"), b"<phonebooks><contact></phonebooks>")
        r = run(d, "import", "--from", "fritzbox", "kaputt.xml", "-o", "K.KRT")
        self.check("broken XML: nothing written", r.returncode == 1 and
                   b"kaputt.xml, Zeile 1: kein g\xc3\xbcltiges XML" in r.stderr
                   and not os.path.exists(os.path.join(d, "K.KRT")), r)

    def test_sparse_address_file_exports_within_bounded_memory(self):
        d = self.directory
        path = os.path.join(d, "LOCH.KRT")
        write_file(path, KRT)
        os.truncate(path, 20 << 30)  # a hole of 20 GB after the two addresses

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

        # AddressSanitizer reserves terabytes of address space for its shadow memory, so a
        # sanitized build runs the export without the limit and checks only what it writes.
        sanitized = os.environ.get("KRT_SANITIZED") == "1"
        r = subprocess.run([TOOL, "export", "--to", "csv", "LOCH.KRT", "-o", "loch.csv"], cwd=d,
                           capture_output=True, timeout=PATIENCE,
                           preexec_fn=None if sanitized else limit_memory)
        self.check("exported under a 1 GB limit", r.returncode == 0, r)
        rows = read_file(os.path.join(d, "loch.csv")).split(b"\r\n")
        # The hole reads as the program's own reader reads it: one more address, of NUL bytes.
        self.check("the addresses before the hole", rows[1].startswith(b"M\xc3\xbcller,") and
                   rows[2].startswith(b'"  Meier ",Anna') and len(rows) == 5, rows[:4])

    def test_output_faults(self):
        d = self.directory
        write_file(os.path.join(d, "A.KRT"), KRT)
        os.mkdir(os.path.join(d, "ordner"))
        os.mkfifo(os.path.join(d, "rohr"))
        r = run(d, "export", "--to", "csv", "A.KRT", "-o", "-")
        self.check("-o - is standard output", r.returncode == 0 and r.stdout.startswith(b"Name,")
                   and not os.path.exists(os.path.join(d, "-")), r)
        r = run(d, "import", "--from", "csv", "-", "-o", "-", stdin=r.stdout)
        self.check("import to standard output", r.returncode == 0 and r.stdout == KRT, r)
        # (output, what the message must say): each refused, exit 1, and nothing made there.
        for output, said in [("ordner", "ist ein Verzeichnis"), ("/dev/null", "ist ein Gerät"),
                             ("rohr", "ist eine benannte Pipe (FIFO)")]:
            r = run(d, "export", "--to", "vcard", "A.KRT", "-o", output, "--force")
            self.check(output + " refused", r.returncode == 1 and said in r.stderr.decode(), r)
        self.check("nothing left in the folder", os.listdir(os.path.join(d, "ordner")) == [])
        with open("/dev/full", "wb") as full:
            r = subprocess.run([TOOL, "export", "--to", "vcard", "A.KRT"], cwd=d, stdout=full,
                               stderr=subprocess.PIPE, timeout=PATIENCE)
        self.check("a failed write names its cause", r.returncode == 1 and
                   "Standardausgabe: kein Platz mehr" in r.stderr.decode(), r)
        # One backup per file: the CSV's and the vCard's old contents both stay.
        write_file(os.path.join(d, "liste.csv"), b"alte csv")
        write_file(os.path.join(d, "liste.vcf"), b"alte vcf")
        for form, name in (("csv", "liste.csv"), ("vcard", "liste.vcf")):
            r = run(d, "export", "--to", form, "A.KRT", "-o", name, "--force")
            self.check(name + " replaced", r.returncode == 0, r)
        self.check("backups of both", (read_file(os.path.join(d, "liste.csv.BAK")),
                                       read_file(os.path.join(d, "liste.vcf.BAK")))
                   == (b"alte csv", b"alte vcf"))
        r = run(d, "--version")
        self.check("--version", r.returncode == 0 and
                   re.fullmatch(rb"krt-convert \(K\.R\.T\.\) \d+\.\d+\.\d+\n", r.stdout), r)

    def test_windows_names_and_paths(self):
        if not RUNNER:
            skip("only for krt-convert.exe, under wine")
        d = self.directory
        write_file(os.path.join(d, "A.KRT"), KRT)
        os.mkdir(os.path.join(d, "ordner"))
        # Names Windows keeps for devices, with any extension and in any case, and a folder.
        for output, said in [("NUL", "ist ein Ger\u00e4t"), ("con.txt", "ist ein Ger\u00e4t"),
                             ("Lpt1.vcf", "ist ein Ger\u00e4t"), ("ordner", "ist ein Verzeichnis")]:
            r = run(d, "export", "--to", "vcard", "A.KRT", "-o", output, "--force")
            self.check(output + " refused", r.returncode == 1 and said in r.stderr.decode(), r)
        # Paths with backslashes and names with umlauts, as a Windows user types them.
        r = run(d, "export", "--to", "vcard", "A.KRT", "-o", "ordner\\M\u00fcller.vcf")
        self.check("umlaut name in a folder written", r.returncode == 0, r)
        written = os.path.join(d, "ordner", "M\u00fcller.vcf")
        self.check("at its place", os.path.exists(written), os.listdir(os.path.join(d, "ordner")))
        r = run(d, "import", "--from", "vcard", "ordner\\M\u00fcller.vcf", "-o", "ordner\\NEU.KRT")
        self.check("read back", r.returncode == 0 and
                   read_file(os.path.join(d, "ordner", "NEU.KRT")) == KRT, r)
        r = run(d, "import", "--from", "vcard", "ordner\\fehlt.vcf", "-o", "X.KRT")
        self.check("a missing file named", r.returncode == 1 and
                   b"ordner\\fehlt.vcf: Datei oder Verzeichnis nicht gefunden" in r.stderr, r)

    def test_imports_files_of_phones_and_mail_programs(self):
        d = self.directory
        for name, form, status, addresses, messages in IMPORTS:
            shutil.copy(os.path.join(FIXTURES, name), d)
            r = run(d, "import", "--from", form, name, "-o", "NEU.KRT", "--force")
            err = r.stderr.decode()
            self.check(name + ": exit status", r.returncode == status, r)
            self.check(name + ": addresses",
                       addresses_of(read_file(os.path.join(d, "NEU.KRT"))) == addresses,
                       addresses_of(read_file(os.path.join(d, "NEU.KRT"))))
            for message in messages:
                self.check(name + ": " + message, message in err, err)
            self.check(name + ": says how many it wrote",
                       f"{len(addresses)} Adresse" in err, err)

    def test_spreadsheet_cells_are_text(self):
        d = self.directory
        write_file(os.path.join(d, "ADRESSEN.KRT"), address_file(SPREADSHEET))
        r = run(d, "export", "--to", "xlsx", "ADRESSEN.KRT", "-o", "liste.xlsx")
        self.check("export xlsx", r.returncode == 0 and b"2 Adressen" in r.stderr, r)
        rows, types, bold, columns = read_xlsx(os.path.join(d, "liste.xlsx"))
        self.check("texts as typed",
                   rows == [["Name", "Vorname", "Strasse", "PLZ/Ort", "Telefon"]] + SPREADSHEET,
                   rows)
        self.check("every cell a text cell", types and all(t == "s" for t in types), types)
        self.check("bold header", bold == [True] * 5, bold)
        self.check("columns of 30 characters, formatted as text",
                   len(columns) == 1 and columns[0][0] >= 30 and columns[0][1:] == ("@", 1, 5),
                   columns)
        r = run(d, "export", "--to", "xlsx", "ADRESSEN.KRT", "-o", "liste.xlsx")
        self.check("an existing spreadsheet needs --force", r.returncode == 1, r)

    def test_spreadsheet_in_libreoffice(self):
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if soffice is None:
            skip("LibreOffice is not installed (apt-get install libreoffice-calc-nogui)")
        d = self.directory
        write_file(os.path.join(d, "ADRESSEN.KRT"), address_file(SPREADSHEET))
        r = run(d, "export", "--to", "xlsx", "ADRESSEN.KRT", "-o", "liste.xlsx")
        self.check("export xlsx", r.returncode == 0, r)
        # LibreOffice saves what its cells show: a number loses its leading zero, a formula
        # shows its result. Its start takes some 10 s of processor time, minutes on a loaded
        # machine: it is waited for without a limit of its own; the ctest entry's is the net.
        r = subprocess.run([soffice, "--headless", "--norestore",
                            "-env:UserInstallation=file://" + os.path.join(d, "profile"),
                            "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                            "--outdir", os.path.join(d, "out"), "liste.xlsx"],
                           cwd=d, capture_output=True, env=dict(os.environ, HOME=d))
        shown = os.path.join(d, "out", "liste.csv")
        self.check("LibreOffice opened it", r.returncode == 0 and os.path.exists(shown), r)
        with open(shown, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        self.check("LibreOffice shows the texts as typed",
                   rows[1:] == [[t for t in a] for a in SPREADSHEET], rows)
        for text in ("08912345678", "+491711234567", "=1+2"):
            self.check("LibreOffice shows " + text, any(text in row for row in rows), rows)

    def test_csv_warns_of_formulas(self):
        d = self.directory
        write_file(os.path.join(d, "ADRESSEN.KRT"), address_file(SPREADSHEET))
        r = run(d, "export", "--to", "csv", "--excel", "ADRESSEN.KRT", "-o", "liste.csv")
        err = r.stderr.decode()
        self.check("written", r.returncode == 0, r)
        self.check("warns naming the address",
                   'Adresse 2 ("=1+2"), Name "=1+2": eine Tabellenkalkulation liest das als Formel'
                   in err, err)
        self.check("a number with a sign is no formula, but loses the sign",
                   '"+491711234567": eine Tabellenkalkulation nimmt das + am Anfang' in err, err)
        self.check("leading zero and date named", '"08912345678": eine Tabellenkalkulation '
                   'liest das als Zahl und l\u00e4sst die f\u00fchrende Null weg' in err
                   and 'PLZ/Ort "1/2": eine Tabellenkalkulation liest das als Datum' in err, err)
        r = run(d, "export", "--to", "csv", "ADRESSEN.KRT", "-o", "plain.csv")
        self.check("plain CSV: formulas only", r.returncode == 0 and "=1+2" in r.stderr.decode()
                   and "08912345678" not in r.stderr.decode(), r)

    def test_excel_csv_warns_of_every_cell_libreoffice_changes(self):
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if soffice is None:
            skip("LibreOffice is not installed (apt-get install libreoffice-calc-nogui)")
        d = self.directory
        # Texts an address may hold: some a spreadsheet shows as written, the rest it changes.
        plain = ["M\u00fcller", "089 1234567", "0211-445566", "12345", "-5", "Weg 1/2",
                 "80331 M\u00fcnchen"]
        # LibreOffice keeps "+49 171 1234567"; Excel takes it for a formula.
        changed = ["+49 171 1234567", "0891234567", "01067", " 0711", "-0171", "+491711234567", "1.000", "1e5",
                   "1,000,000", "(123)", "1/2", "01.05", "1.5.", "1.5.24", "12/31/2024", "12:30",
                   "8:05:59", "wahr", "50%", "=1+2"]
        texts = plain + changed
        rows = [[t, "", "", "", ""] for t in texts]
        write_file(os.path.join(d, "ADRESSEN.KRT"), address_file(rows))
        r = run(d, "export", "--to", "csv", "--excel", "ADRESSEN.KRT", "-o", "liste.csv")
        err = r.stderr.decode()
        self.check("written", r.returncode == 0, r)
        warned = {t for t in texts if f'Name "{t}": eine Tabellenkalkulation' in err}
        self.check("texts shown as written are not named", not warned & set(plain), err)
        self.check("every text that changes is named", warned == set(changed),
                   set(changed) - warned)
        # LibreOffice opens the file as a German and as an American user would; whatever it
        # shows other than the text must have been named.
        for language in ("1031", "1033"):
            out = os.path.join(d, "out" + language)
            r = subprocess.run([soffice, "--headless", "--norestore",
                                "-env:UserInstallation=file://" + os.path.join(d, "profile"),
                                "--infilter=Text - txt - csv (StarCalc):59,34,76,1,,"
                                + language, "--convert-to",
                                "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out,
                                "liste.csv"], cwd=d, capture_output=True,
                               env=dict(os.environ, HOME=d))
            with open(os.path.join(out, "liste.csv"), newline="", encoding="utf-8") as f:
                shown = [row[0] for row in list(csv.reader(f))[1:]]
            self.check(language + ": LibreOffice opened it", len(shown) == len(texts), (r, shown))
            missed = [(t, s) for t, s in zip(texts, shown) if s != t and t not in warned]
            self.check(language + ": every change named", not missed, missed)

    def test_vcard_export_in_khard(self):
        d = self.directory
        write_file(os.path.join(d, "ADRESSEN.KRT"), address_file(SPREADSHEET))
        os.mkdir(os.path.join(d, "woanders"))
        write_file(os.path.join(d, "woanders", "ADRESSEN.KRT"), address_file(SPREADSHEET))
        first = run(d, "export", "--to", "vcard", "ADRESSEN.KRT")
        again = run(d, "export", "--to", "vcard", "woanders/ADRESSEN.KRT")
        self.check("the same UIDs in every export of the file",
                   first.returncode == 0 and first.stdout == again.stdout, (first, again))
        self.check("postcode split off after a leading blank",
                   b"\r\nADR:;;Weg 1;M\xc3\xbcnchen;;80331;\r\n" in first.stdout, first.stdout)
        uids = split_into_vdir(first.stdout, os.path.join(d, "vdir"))
        self.check("a UID on every card", len(uids) == 2 and len(set(uids)) == 2, uids)
        khard = shutil.which("khard")
        if khard is None:
            skip("khard is not installed (apt-get install khard)")
        config = os.path.join(d, "khard.conf")
        write_file(config, ("[addressbooks]\n[[krt]]\npath = " + os.path.join(d, "vdir") +
                            "\n[general]\ndebug = no\ndefault_action = list\neditor = vi\n"
                            "merge_editor = vimdiff\n").encode())
        r = subprocess.run([khard, "-c", config, "list"], capture_output=True,
                           env=dict(os.environ, HOME=d))
        out = r.stdout.decode()
        self.check("khard lists every card", r.returncode == 0 and "J\u00fcrgen M\u00fcller" in out
                   and "=1+2" in out and "08912345678" in out and "+491711234567" in out, r)


if __name__ == "__main__":
    main()
