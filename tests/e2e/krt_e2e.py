"""Drives build/krt in its own tmux server, the way a user sees it in an 80x25 terminal.

Each Krt runs the program in a private tmux server (its own -L socket), in a window of a
fixed size, with TERM=xterm-256color (or the type KRT_E2E_TERM names) and a UTF-8 locale, and
reads the screen back with capture-pane. Every wait polls for a state until PATIENCE runs out;
nothing sleeps a fixed time to let something happen.
"""

import contextlib
import errno
import itertools
import os
import re
import shlex
import shutil
import signal
import select
import subprocess
import sys
import tempfile
import time
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests", "support"))
import sgr  # noqa: E402  (found through the path above)
SHELL_MARKER = "krt-e2e: Shell vor dem Start"

# ANSI colour index -> console colour number (console 1 blue is ANSI 4, 4 red is ANSI 1, ...).
_CONSOLE_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|[()][0-9A-B]|.)")
_counter = itertools.count()

# How long a wait for a state goes on before the test fails. A wait ends as soon as its state
# holds, so this is only a net against a hang, generous enough for a machine under heavy load.
PATIENCE = 120


def console_colour(ansi):
    """The console colour number of an ANSI colour index 0-15."""
    return _CONSOLE_OF_ANSI[ansi & 7] + (ansi & 8)


def utf8_locale():
    """A UTF-8 locale this machine has, C.UTF-8 where present."""
    try:
        names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    except OSError:
        names = []
    for wanted in ("C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"):
        if wanted in names:
            return wanted
    return next((n for n in names if "utf" in n.lower()), "C.UTF-8")


def binary_path():
    return os.environ.get("KRT_BINARY") or os.path.join(REPO, "build", "krt")


class Started:
    """Something with start() and close(), used as a context manager: it is closed on leaving,
    and also when its start fails half-way, so that nothing it made stays behind."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class Krt(Started):
    """One run of the program in tmux. Use as a context manager; leaving it kills the server."""

    def __init__(self, cwd=None, env=None, width=80, height=25, binary=None, lang=None,
                 term=None):
        term = term or os.environ.get("KRT_E2E_TERM") or "xterm-256color"
        if shutil.which("tmux") is None:
            raise AssertionError("tmux is not installed (apt-get install tmux)")
        self.binary = os.path.abspath(binary or binary_path())
        if not os.access(self.binary, os.X_OK):
            raise AssertionError(f"no program to test at {self.binary} (build it first)")
        self.width, self.height = width, height
        self.socket = f"krt-e2e-{os.getpid()}-{next(_counter)}-{os.urandom(3).hex()}"
        self.workdir = tempfile.mkdtemp(prefix="krt-e2e-")
        self.cwd = cwd or self.workdir
        self.env = {"TERM": term, "LANG": lang or utf8_locale()}
        self.env.update(env or {})
        self.target = None

    # --- life cycle -------------------------------------------------------------------------

    def start(self):
        config = os.path.join(self.workdir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\nset -g remain-on-exit on\nset -g history-limit 100\n")
        wrapper = os.path.join(self.workdir, "run.sh")
        with open(wrapper, "w") as f:
            f.write(
                "#!/bin/sh\n"
                "trap true INT\n"  # Ctrl-C is for the program; a trap, unlike '', is not inherited
                f"printf '%s\\n' '{SHELL_MARKER}'\n"
                "sh -c 'echo $$ > \"$1\"; exec \"$2\"' krt \"$KRT_E2E_DIR/pid\" \"$KRT_E2E_BINARY\"\n"
                "status=$?\n"
                "echo $status > \"$KRT_E2E_DIR/status.tmp\"\n"
                "mv \"$KRT_E2E_DIR/status.tmp\" \"$KRT_E2E_DIR/status\"\n"
                "printf 'krt-e2e: Ende %s\\n' \"$status\"\n"
                "exec sleep 100000\n")
        settings = dict(self.env, KRT_E2E_DIR=self.workdir, KRT_E2E_BINARY=self.binary)
        command = "env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES " + " ".join(
            shlex.quote(f"{k}={v}") for k, v in settings.items()) + " sh " + shlex.quote(wrapper)
        self._tmux("-f", config, "new-session", "-d", "-s", "krt", "-x", str(self.width),
                   "-y", str(self.height), "-c", self.cwd, command)
        self.target = "krt:0.0"
        self.wait_until(lambda _: os.path.exists(self._file("pid")),
                        what="the program to start")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True,
                       env=dict(os.environ, TMUX_TMPDIR=self.workdir))
        shutil.rmtree(self.workdir, ignore_errors=True)

    def _tmux(self, *args):
        # The server's socket lives in the run's own directory and goes with it.
        result = subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True,
                                text=True, env=dict(os.environ, TMUX_TMPDIR=self.workdir))
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def _file(self, name):
        return os.path.join(self.workdir, name)

    # --- keys -------------------------------------------------------------------------------

    def press(self, *keys):
        """Presses tmux key names: Down, Up, Enter, Escape, F1, BSpace, j, ..."""
        for key in keys:
            # A lone ";" separates tmux commands; escaped it is the key.
            self._tmux("send-keys", "-t", self.target, "\\;" if key == ";" else key)

    def type(self, text):
        """Types literal UTF-8 text."""
        self._tmux("send-keys", "-t", self.target, "-l", "--", "\\;" if text == ";" else text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, as a terminal would for a key."""
        self._tmux("send-keys", "-t", self.target, "-H", *(f"{b:02x}" for b in data))

    # --- the screen -------------------------------------------------------------------------

    def pane_size(self):
        width, height = self._tmux("display", "-p", "-t", self.target,
                                   "#{pane_width} #{pane_height}").split()
        return int(width), int(height)

    def screen(self):
        """The rows of the pane, each padded to the pane's width."""
        width, height = self.pane_size()
        text = self._tmux("capture-pane", "-p", "-N", "-t", self.target)
        rows = text.split("\n")[:height]
        rows += [""] * (height - len(rows))
        return [r.ljust(width)[:width] for r in rows]

    def row(self, number):
        """Text of screen row `number` (1-based)."""
        return self.screen()[number - 1]

    def styles(self):
        """Per row, per column: (fg, bg, blink) in console colours (None for the default)."""
        width, height = self.pane_size()
        text = self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.target)
        return parse_styled_capture(text, width, height)

    def styled_text(self):
        """The pane's text with the SGR sequences of its cells, as tmux keeps them."""
        return self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.target)

    def bell_rung(self):
        """True once the program rang the terminal's bell."""
        return self._tmux("display", "-p", "-t", self.target, "#{window_bell_flag}").strip() == "1"

    def cell_style(self, column, row):
        """(fg, bg, blink) of the cell at (column, row), 1-based, in console colour numbers."""
        return self.styles()[row - 1][column - 1]

    def alternate_screen_on(self):
        return self._tmux("display", "-p", "-t", self.target, "#{alternate_on}").strip() == "1"

    def cursor_visible(self):
        return self._tmux("display", "-p", "-t", self.target, "#{cursor_flag}").strip() == "1"

    def cursor(self):
        """(column, row) of the terminal's cursor, 1-based."""
        x, y = self._tmux("display", "-p", "-t", self.target, "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "krt:0", "-x", str(width), "-y", str(height))

    # --- waiting ----------------------------------------------------------------------------

    def wait_until(self, predicate, timeout=PATIENCE, what="the expected screen"):
        """Polls predicate(screen rows) until it holds; on timeout fails showing the screen."""
        deadline = time.monotonic() + timeout
        delay = 0.01
        while True:
            rows = self.screen()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; the screen:\n" +
                                     format_screen(rows))
            time.sleep(delay)
            delay = min(delay * 2, 0.1)

    def wait_for(self, text, timeout=PATIENCE):
        """Waits until `text` appears somewhere on the screen."""
        return self.wait_until(lambda rows: any(text in r for r in rows), timeout,
                               what=repr(text))

    def wait_exit(self, timeout=PATIENCE):
        """The exit status of the program once it ended (128+N when signal N ended it)."""
        path = self._file("status")
        if not poll(lambda: os.path.exists(path), timeout):
            raise AssertionError("the program did not end; the screen:\n" +
                                 format_screen(self.screen()))
        with open(path) as f:
            return int(f.read().strip())

    def pid(self):
        with open(self._file("pid")) as f:
            return int(f.read().strip())

    def signal(self, signum):
        os.kill(self.pid(), signum)


def parse_styled_capture(text, width, height):
    """Cells of a `capture-pane -e` text as (foreground, background, blink) in console colour
    numbers (an ANSI index from 16 up as ("256", N), a direct colour as ("rgb", ...)); SGR
    state carries on from row to row."""
    def console(colour):
        if isinstance(colour, int):
            return console_colour(colour) if colour < 16 else ("256", colour)
        return colour

    grid = styled_cells(text, width, height)
    return [[(console(fg), console(bg), blink) for fg, bg, _, blink, _ in row] for row in grid]


def styled_cells(text, width, height):
    """Per row, per column, the pen (sgr.py) of each cell of a `capture-pane -e` text."""
    pen = sgr.DEFAULT
    grid = []
    for line in text.split("\n")[:height]:
        row = []
        pos = 0
        while pos < len(line):
            match = _SGR.match(line, pos)
            if match:
                pen = sgr.apply(sgr.codes(match.group(1)), pen)
                pos = match.end()
                continue
            other = _OTHER_ESCAPE.match(line, pos)
            if other:
                pos = other.end()
                continue
            row.append(pen)
            pos += 1
        row += [pen] * (width - len(row))
        grid.append(row[:width])
    while len(grid) < height:
        grid.append([sgr.DEFAULT] * width)
    return grid


def poll(condition, timeout=PATIENCE, interval=0.02):
    """condition()'s first true value, asked every `interval` seconds; once `timeout` seconds
    have passed, its last value, which is false."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def format_screen(rows):
    return "\n".join(f"{n:2}|{r}|" for n, r in enumerate(rows, 1))


def check(condition, message):
    """Fails the running test with `message` unless `condition` holds."""
    if not condition:
        raise AssertionError(message)


def skip(reason):
    """Ends the running test as skipped, saying why it cannot run on this machine."""
    raise unittest.SkipTest(reason)


# --- files ---------------------------------------------------------------------------------

def address_file(addresses):
    """An address file: five lines per address, each with CR LF, in code page 437."""
    return b"".join((text + "\r\n").encode("cp437") for address in addresses
                    for text in address)


def write_file(path, data):
    """Writes the bytes `data` to a new or emptied file at `path`."""
    with open(path, "wb") as f:
        f.write(data)


def read_file(path):
    """The bytes of the file at `path`."""
    with open(path, "rb") as f:
        return f.read()


def sparse_file(path, size, head=b""):
    """A file of `size` bytes, `head` and then NUL bytes, that takes almost no room; skips the
    test where the file system cannot hold it so."""
    try:
        with open(path, "wb") as f:
            f.write(head)
            f.truncate(size)
    except OSError as error:
        skip(f"this file system holds no sparse file of {size} bytes: {error}")
    if os.stat(path).st_blocks * 512 > 64 << 20:
        skip("this file system does not keep the file sparse")


# --- the menu and its dialogs --------------------------------------------------------------

# The main menu's items: each text and the column where it starts in the main window, which
# itself starts at column 3.
MENU_ITEMS = [
    ("Einlesen alter Adressen", 25),
    ("Adressen eingeben bzw. hinzufügen", 20),
    ("Nach bestimmten Adressen suchen", 22),
    ("Löschen oder ändern einiger Adressen", 20),
    ("Adressen ausdrucken", 26),
    ("Speichern der vorhandenen Adressen", 20),
    ("K.R.T. abschließen", 27),
]


def menu_item_cell(item):
    """Absolute (column, row), 1-based, of the first character of main-menu item `item`."""
    return MENU_ITEMS[item - 1][1] + 2, 2 * item + 5


def highlighted_items(k):
    """The main-menu items whose first character is black on light grey, as the bar shows."""
    styles = k.styles()

    def lit(item):
        column, row = menu_item_cell(item)
        return styles[row - 1][column - 1][:2] == (0, 7)

    return [item for item in range(1, len(MENU_ITEMS) + 1) if lit(item)]


def status_shows(rows, name=None, count=None):
    """True when the status line shows NAME.KRT and `count` addresses (each where given)."""
    return ((name is None or f"Aktuelle Datei : {name.upper()}.KRT" in rows[3])
            and (count is None or f"Einträge : {count}" in rows[3]))


def load(k, name, count=None):
    """Item 1, the bar on it: loads NAME.KRT and waits for the status line to show it."""
    k.press("Enter")
    k.wait_for("< Einlesen der Adressen >")
    k.type(name)
    k.press("Enter")
    k.wait_until(lambda rows: status_shows(rows, name, count),
                 what=f"{name.upper()}.KRT loaded" +
                      (f" with {count} addresses" if count is not None else ""))


@contextlib.contextmanager
def start_with_addresses(directory, addresses, name="adr", **krt):
    """Krt(**krt) in `directory` with `addresses` in NAME.KRT loaded, the bar on item 1."""
    write_file(os.path.join(directory, name.upper() + ".KRT"), address_file(addresses))
    with Krt(cwd=directory, **krt) as k:
        k.wait_for("Version 3.3")
        load(k, name, len(addresses))
        yield k


def fill_form(k, texts, more):
    """Types one address into the open entry form, keeps it, and asks for `more` or not."""
    for text in texts:
        if text:
            k.type(text)
        k.press("Enter")
    k.wait_for("Eingabe wiederholen <J/N>?")
    k.press("n")
    k.wait_for("Weitere Adresseneingabe <J/N>?")
    k.press("j" if more else "n")


def type_addresses(k, addresses, held=0):
    """Item 2 from item 1, `held` addresses there: types `addresses`, back to the menu."""
    k.press("Down", "Enter")
    k.wait_for("< Adresseneingabe >")
    count = held + len(addresses)
    for number, texts in enumerate(addresses, held + 1):
        k.wait_for(f"Satznummer : {number}")
        fill_form(k, texts, more=number < count)
    k.wait_until(lambda rows: "Adresseneingabe" not in "".join(rows)
                 and status_shows(rows, count=count), what=f"the menu with the count {count}")


def open_save_dialog(k, bar_moves):
    """Item 6, `bar_moves` times Down from the bar: the save dialog; returns the screen."""
    for _ in range(bar_moves):
        k.press("Down")
    k.press("Enter")
    return k.wait_for("< Speichern der Adressen >")


def enter_save_name(k, name, bar_moves, exists=False):
    """The save dialog, NAME typed; where NAME.KRT `exists`, waits for the replace question."""
    open_save_dialog(k, bar_moves)
    k.type(name)
    k.press("Enter")
    if exists:
        upper = name.upper()
        k.wait_for(f"{upper}.KRT gibt es schon. Ersetzen (alte als {upper}.BAK) <J/N>?")


def save_as(k, name, bar_moves, replace=False):
    """Saves under NAME.KRT, answering j where it asks to `replace`; returns the menu after."""
    enter_save_name(k, name, bar_moves, exists=replace)
    if replace:
        k.press("j")
    return k.wait_until(lambda rows: "< Speichern der Adressen >" not in "".join(rows)
                        and status_shows(rows, name),
                        what=f"the menu after saving {name.upper()}.KRT")


# --- printing ------------------------------------------------------------------------------

PRINTER_NOTICE = "DRUCKER EINSCHALTEN !"


def open_print_box(k, bar_moves=4):
    """Item 5, `bar_moves` times Down from where the bar is (4 from item 1): the print box."""
    for _ in range(bar_moves):
        k.press("Down")
    k.press("Enter")
    k.wait_for("< Druckmenü >")


@contextlib.contextmanager
def start_with_a_fifo_printer(addresses):
    """Krt with `addresses` loaded and LPT1 on a new FIFO, in a directory of its own; yields the
    program and the FIFO's path. The bar is on item 1."""
    with tempfile.TemporaryDirectory() as directory:
        fifo = os.path.join(directory, "printer")
        os.mkfifo(fifo)
        with start_with_addresses(directory, addresses, env={"KRT_LPT1": fifo}) as k:
            yield k, fifo


def print_all(k, bar_moves=4):
    """The print box, LPT1 where its bar starts, and j to the question: print all."""
    open_print_box(k, bar_moves)
    k.press("Enter")
    k.wait_for("Möchten Sie alle Adressen drucken <J/N> ?")
    k.press("j")


def back_at_menu(k, count=None):
    """The menu after printing, with `count` addresses where given; checks all seven items."""
    rows = k.wait_until(lambda rows: "Druckmenü" not in "".join(rows)
                        and MENU_ITEMS[1][0] in "".join(rows) and status_shows(rows, count=count),
                        what="the main menu after printing" +
                             (f" with {count} addresses" if count is not None else ""))
    for text, _ in MENU_ITEMS:
        check(text in "".join(rows), f"{text!r} is missing:\n" + format_screen(rows))
    return rows


def printout(addresses, encoding="cp437"):
    """The print-all run: a probe line, then eight CR LF lines per address, in `encoding`."""
    lines = [" "]
    for number, address in enumerate(addresses, 1):
        lines.append(f" Satznummer : {number}")
        lines += ["  " + text for text in address]
        lines += [" ", " "]
    return b"".join((line + "\r\n").encode(encoding) for line in lines)


def read_until_end(fd, timeout=PATIENCE):
    """Everything the non-blocking FIFO reader `fd` gets until the writer closes the FIFO."""
    data = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not select.select([fd], [], [], 0.1)[0]:
            continue
        try:
            chunk = os.read(fd, PAGE)
        except BlockingIOError:
            continue
        if not chunk:
            return data
        data += chunk
    raise AssertionError(f"the writer did not close the FIFO; {len(data)} bytes so far, "
                         f"the last ones {data[-200:]!r}")


# --- a small file system -------------------------------------------------------------------

PAGE = 4096


@contextlib.contextmanager
def small_filesystem(size):
    """A tmpfs of `size` bytes on a fresh directory; skips where mounting is not allowed."""
    directory = tempfile.mkdtemp(prefix="krt-full-")
    try:
        if os.geteuid() != 0:
            skip("mounting a small tmpfs needs root")
        try:
            result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755",
                                     "krt-e2e", directory], capture_output=True, text=True)
        except OSError as error:
            skip(f"cannot run mount: {error}")
        if result.returncode != 0:
            skip(f"mount refused a tmpfs: {(result.stderr or result.stdout).strip()}")
        try:
            yield directory
        finally:
            unmount(directory)
    finally:
        os.rmdir(directory)


def unmount(directory):
    """Unmounts once the program, whose working directory it is, has gone."""
    def unmounted():
        return subprocess.run(["umount", directory], capture_output=True).returncode == 0

    if not poll(unmounted, interval=0.05):
        subprocess.run(["umount", "-l", directory], check=True)


def fill(path, pages_left):
    """Fills the file system with one file until only `pages_left` pages are free."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
    written = 0
    try:
        while True:
            try:
                written += os.write(fd, b"\0" * PAGE)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
                break
        os.ftruncate(fd, written - pages_left * PAGE)
    finally:
        os.close(fd)


# --- processes -----------------------------------------------------------------------------

def wait_stopped(pid, timeout=PATIENCE):
    """Waits until the process `pid` is stopped (Ctrl-Z, SIGSTOP)."""
    def stopped():
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t")

    check(poll(stopped, timeout, interval=0.01), "the program did not stop")


def peak_memory_kib(pid):
    """The most memory the process has held at once (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmHWM for process {pid}")


def _processes():
    """(pid, parent pid, process group) of every process, as /proc shows them now."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # it ended meanwhile
        if fields[0] != "Z":
            found.append((int(entry), int(fields[1]), int(fields[2])))
    return found


def child_processes(pid):
    """The processes, not yet ended, whose parent is `pid`."""
    return [child for child, parent, _ in _processes() if parent == pid]


def process_group(pgid):
    """The processes, not yet ended, of the process group `pgid`."""
    return [pid for pid, _, group in _processes() if group == pgid]


def wait_for_child_processes(pid, timeout=PATIENCE):
    """The children of `pid` once there is one, or [] after `timeout` seconds."""
    return poll(lambda: child_processes(pid), timeout)


def kill_process_groups(groups):
    """Ends whatever is left of these process groups, so that a failed test leaves nothing."""
    for group in groups:
        if process_group(group):
            os.killpg(group, signal.SIGKILL)


# --- the test runner -----------------------------------------------------------------------

# ctest's SKIP_RETURN_CODE: the script ran, and every test in it was skipped.
ALL_SKIPPED = 77


class _LoaderWithout(unittest.TestLoader):
    """Loads the test methods whose names contain none of the excluded texts."""

    def __init__(self, excluded):
        super().__init__()
        self.excluded = excluded

    def getTestCaseNames(self, testCaseClass):
        names = super().getTestCaseNames(testCaseClass)
        return [n for n in names if not any(e in n for e in self.excluded)]


def _test_ids(module):
    """The ids (module.Class.method) of every test the module holds."""
    pending, ids = [unittest.defaultTestLoader.loadTestsFromModule(module)], []
    while pending:
        suite = pending.pop()
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                pending.append(test)
            else:
                ids.append(test.id())
    return ids


def _check_filters(only, excluded):
    """Each text given to -k or --except names at least one test of the script: a renamed or
    mistyped test would otherwise drop out of the run, or into it, unnoticed."""
    ids = _test_ids(sys.modules["__main__"])
    unmatched = [f"-k {t}" for t in only if not any(t in i for i in ids)]
    unmatched += [f"--except {t}" for t in excluded if not any(t in i for i in ids)]
    if unmatched:
        print("no test matches " + ", ".join(unmatched), file=sys.stderr)
        sys.exit(1)


def main():
    """Runs the module's tests with the standard runner, one line per test.

    Takes unittest's arguments (-k TEXT runs only the tests whose names contain TEXT) and
    --except TEXT, which leaves out the tests whose names contain TEXT. Exits 1 when a text of
    -k or --except names no test of the script, 0 when the tests passed, 1 when one failed or
    none ran, ALL_SKIPPED when every test was skipped, so that ctest counts the script as
    skipped, not as passed.
    """
    argv, only, excluded = [sys.argv[0]], [], []
    arguments = iter(sys.argv[1:])
    for argument in arguments:
        if argument == "--except":
            excluded.append(next(arguments))
        else:
            argv.append(argument)
            if argument == "-k":
                only.append(next(arguments))
                argv.append(only[-1])
    _check_filters(only, excluded)
    program = unittest.main(verbosity=2, argv=argv, testLoader=_LoaderWithout(excluded),
                            exit=False)
    result = program.result
    if not result.wasSuccessful() or result.testsRun == 0:
        sys.exit(1)
    sys.exit(ALL_SKIPPED if len(result.skipped) == result.testsRun else 0)
