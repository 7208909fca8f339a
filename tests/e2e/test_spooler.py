"""Printing through a real print spooler: LPT1 without KRT_LPT1 goes to the system's default
queue through lp. A private cupsd (its own configuration, spool, logs and socket, no network
port) holds a Generic Text-Only queue that speaks code page 437 and prints into a file; the
file must hold the whole printout with its umlauts."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from unittest import mock

from krt_e2e import (PATIENCE, Started, back_at_menu, check, main, poll, print_all, printout, skip,
                     start_with_addresses)

CUPSD = "/usr/sbin/cupsd"
TEXT_ONLY_DRIVERS = "/usr/share/cups/drv/cupsfilters.drv"
TEXT_FILTER = "/usr/lib/cups/filter/texttotext"
ADDRESSES = [
    ["Müller", "Jürgen", "Bahnhofstraße 22", "80331 München", "089 98765"],
    ["Adler", "", "Amselweg 1", "11111 Aue", ""],
]


def program(name):
    """The path of a CUPS program, also where /usr/sbin is not on PATH."""
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/usr/bin")


def require_cups():
    """Skips the test, saying what is missing, where this machine cannot run a spooler."""
    missing = [name for name, found in (("cupsd (cups-daemon)", os.access(CUPSD, os.X_OK)),
                                        ("lp (cups-client)", program("lp")),
                                        ("lpadmin (cups-client)", program("lpadmin")),
                                        ("ppdc (cups-ppdc)", program("ppdc")),
                                        ("the text-only driver (cups-filters)",
                                         os.path.exists(TEXT_ONLY_DRIVERS)
                                         and os.access(TEXT_FILTER, os.X_OK))) if not found]
    if missing:
        skip("no print spooler here: " + ", ".join(missing) + " missing (make test installs "
             "cups-daemon cups-client cups-ppdc cups-filters as root)")


class PrivateCups(Started):
    """A cupsd of its own in a temporary directory, reached through a socket there; leaving the
    context stops it by its pid and removes the directory."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="krt-cups-")
        os.chmod(self.root, 0o755)  # cupsd's helpers run as the user lp when root starts it
        self.socket = os.path.join(self.root, "cups.sock")
        self.process = None

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start(self):
        for folder in ("conf", "spool", "cache", "state", "log", "tmp", "out", "home"):
            os.mkdir(self.path(folder))
        for folder in ("tmp", "out"):
            os.chmod(self.path(folder), 0o1777)
        with open(self.path("conf", "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {self.path('conf')}\nRequestRoot {self.path('spool')}\n"
                    f"CacheDir {self.path('cache')}\nStateDir {self.path('state')}\n"
                    f"TempDir {self.path('tmp')}\nAccessLog {self.path('log', 'access_log')}\n"
                    f"ErrorLog {self.path('log', 'error_log')}\n"
                    f"PageLog {self.path('log', 'page_log')}\nFileDevice Yes\n")
        # Only the socket: no port, no browsing; everyone who reaches the socket may administer.
        with open(self.path("conf", "cupsd.conf"), "w") as f:
            f.write(f"Listen {self.socket}\nBrowsing Off\nWebInterface No\nLogLevel warn\n"
                    "DefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                    "</Policy>\n")
        with open(self.path("log", "stderr"), "wb") as messages:
            self.process = subprocess.Popen(
                [CUPSD, "-f", "-c", self.path("conf", "cupsd.conf"),
                 "-s", self.path("conf", "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=messages)
        deadline = time.monotonic() + PATIENCE
        while self.run("lpstat", "-r").returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                skip("the private cupsd did not start: " + self.log())
            time.sleep(0.1)

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self):
        """What a client of this cupsd needs: its socket, and a home without lpoptions."""
        return {"CUPS_SERVER": self.socket, "HOME": self.path("home")}

    def run(self, *command):
        environment = {k: v for k, v in os.environ.items() if k not in ("PRINTER", "LPDEST")}
        environment.update(self.environment())
        return subprocess.run([program(command[0]), *command[1:]], env=environment,
                              capture_output=True, text=True, timeout=PATIENCE)

    def add_default_text_queue(self, name, output):
        """A Generic Text-Only queue that converts to code page 437, without margins or page
        breaks, printing into the file `output`; made the default queue."""
        drivers = self.path("ppd")
        result = subprocess.run([program("ppdc"), "-d", drivers, TEXT_ONLY_DRIVERS],
                                capture_output=True, text=True)
        check(result.returncode == 0, f"ppdc failed: {result.stderr}")
        result = self.run("lpadmin", "-p", name, "-E", "-v", "file://" + output,
                          "-P", os.path.join(drivers, "textonly.ppd"),
                          "-o", "PrinterEncoding=CP437", "-o", "Pagination=False",
                          "-o", "page-left=0", "-o", "page-right=0",
                          "-o", "page-top=0", "-o", "page-bottom=0")
        check(result.returncode == 0, f"lpadmin could not add the queue: {result.stderr}"
              + self.log())
        result = self.run("lpadmin", "-d", name)
        check(result.returncode == 0, f"lpadmin -d failed: {result.stderr}")

    def wait_for_completed_job(self, timeout=PATIENCE):
        if not poll(lambda: self.run("lpstat", "-W", "completed", "-o").stdout.strip(), timeout,
                    interval=0.1):
            queue = self.run("lpstat", "-o").stdout
            raise AssertionError(f"no job completed; queued: {queue!r}" + self.log())

    def log(self):
        text = ""
        for name in ("stderr", "error_log"):
            try:
                with open(self.path("log", name), errors="replace") as f:
                    text += f.read()
            except OSError:
                pass
        return "\ncupsd's log:\n" + text[-2000:] if text else ""


class SpoolerTest(unittest.TestCase):
    def test_lpt1_prints_all_addresses_through_cups_in_code_page_437(self):
        require_cups()
        with PrivateCups() as cups, tempfile.TemporaryDirectory() as directory:
            output = cups.path("out", "printout.txt")
            cups.add_default_text_queue("krt-text", output)
            lp_folder = os.path.dirname(program("lp"))
            settings = dict(cups.environment(),
                            PATH=lp_folder + os.pathsep + os.environ.get("PATH", ""))
            # The program's tmux server inherits this process's environment.
            unset = {k: v for k, v in os.environ.items()
                     if k not in ("KRT_LPT1", "PRINTER", "LPDEST")}
            with mock.patch.dict(os.environ, unset, clear=True):
                with start_with_addresses(directory, ADDRESSES, env=settings) as k:
                    print_all(k)  # on LPT1
                    rows = back_at_menu(k)
                    check("request id" not in "".join(rows),
                          "the spooler's words stay off the screen")
                    cups.wait_for_completed_job()
            with open(output, "rb") as f:
                printed = f.read()
            # The text-only driver drops the blanks at the ends of lines, as a printer would not
            # print them; every other byte arrives as the program sent it, in code page 437.
            expected = b"".join(line.rstrip(b" ") + b"\r\n" for line in
                                printout(ADDRESSES, "cp437").split(b"\r\n")[:-1])
            check(printed == expected,
                  f"the queue printed {printed!r}\nexpected {expected!r}" + cups.log())


if __name__ == "__main__":
    main()
