#!/usr/bin/env python3
"""Peak memory and time of krt-convert importing large generated inputs: a vCard file of
--size bytes whose cards carry a photo, as phones export them; the router's phone book of the
same size; a CSV file of the same size; and a CSV file whose one field holds --field-size
bytes. Each input is streamed from a file into address files of 400 addresses; the peak is
the maximum resident set that GNU time reports. Nothing is asserted: the figures are printed, to be read and compared."""
import argparse
import base64
import os
import shutil
import subprocess
import tempfile
import time

PHOTO = base64.encodebytes(bytes(range(256)) * 24).replace(b"\n", b"\r\n ")


def card(k):
    return (b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xc3\xbcller %d;J\xc3\xbcrgen;;;\r\n"
            b"FN:J\xc3\xbcrgen M\xc3\xbcller %d\r\nADR;TYPE=HOME:;;Weg %d;Ulm;;89073;\r\n"
            b"TEL;TYPE=CELL:0171 %07d\r\nEMAIL:j%d@example.org\r\nPHOTO;ENCODING=b;TYPE=JPEG:\r\n "
            % (k, k, k, k, k)) + PHOTO + b"\r\nEND:VCARD\r\n"


def contact(k):
    return (b"<contact><category>0</category><person><realName>M\xc3\xbcller %d, J\xc3\xbcrgen"
            b"</realName></person><telephony nid=\"2\"><number type=\"home\" prio=\"1\" id=\"0\">"
            b"0731 %07d</number><number type=\"mobile\" prio=\"0\" id=\"1\">0171 %07d</number>"
            b"</telephony><services /><setup /><uniqueid>%d</uniqueid></contact>\n"
            % (k, k, k, k))


def row(k):
    return b"M\xc3\xbcller %d,J\xc3\xbcrgen,Weg %d,89073 Ulm,0171 %07d\r\n" % (k, k, k)


def field_piece(k):
    return b"y" * (1 << 20)


def generate(path, size, head, item, tail):
    with open(path, "wb") as f:
        f.write(head)
        written, k, block = len(head), 0, []
        while written < size:
            k += 1
            block.append(item(k))
            written += len(block[-1])
            if len(block) == 1000:
                f.write(b"".join(block))
                block = []
        f.write(b"".join(block) + tail)
    return k


def measure(tool, form, path, directory):
    out = os.path.join(directory, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    start = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-f", "%M %e", tool, "import", "--from", form, path,
                        "-o", os.path.join(out, "GROSS.KRT")], capture_output=True)
    elapsed = time.monotonic() - start
    peak_kb, _ = r.stderr.decode().strip().splitlines()[-1].split()
    files = len(os.listdir(out))
    shutil.rmtree(out)
    return r.returncode, int(peak_kb), elapsed, files


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", default="build/krt-convert")
    parser.add_argument("--size", type=int, default=1 << 30, help="bytes per input (1 GB)")
    parser.add_argument("--field-size", type=int, default=100 << 20,
                        help="bytes of the one huge CSV field (100 MB)")
    parser.add_argument("--directory", default=None, help="where the inputs are made")
    parser.add_argument("--only", default=None, help="one input format (vcard, fritzbox, csv)")
    args = parser.parse_args()
    directory = args.directory or tempfile.mkdtemp(prefix="krt-convert-bench-")
    inputs = [
        ("vcard", "kontakte.vcf", args.size, b"", card, b""),
        ("fritzbox", "telefonbuch.xml", args.size,
         b"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks><phonebook name=\"x\">\n",
         contact, b"</phonebook></phonebooks>\n"),
        ("csv", "liste.csv", args.size, b"Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n", row, b""),
        ("csv", "feld.csv", args.field_size, b"Name,Vorname,Notiz\r\nMeier,Anna,", field_piece,
         b"\r\nSchulz,Eva,z\r\n"),
    ]
    print(f"{'input':<16} {'MB':>6} {'contacts':>9} {'files':>6} {'peak MB':>8} {'s':>7} status")
    try:
        for form, name, size, head, item, tail in inputs:
            if args.only and form != args.only:
                continue
            path = os.path.join(directory, name)
            count = generate(path, size, head, item, tail)
            if item is field_piece:
                count = 2
            status, peak_kb, elapsed, files = measure(args.tool, form, path, directory)
            os.remove(path)
            print(f"{form + ' ' + name:<16} {size / 2**20:>6.0f} {count:>9} {files:>6} "
                  f"{peak_kb / 1024:>8.1f} {elapsed:>7.1f} {status}", flush=True)
    finally:
        if args.directory is None:
            shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
