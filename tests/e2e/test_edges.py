"""The program at the edges of a real machine, used through its menus: saving over a symlink,
a hard link, another user's file and a 100 GB file; a directory as the printer."""

import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from krt_e2e import (PRINTER_NOTICE, address_file, binary_path, check, enter_save_name, fill,
                     format_screen, main, peak_memory_kib, print_all, read_file, save_as, skip,
                     small_filesystem, sparse_file, start_with_addresses, write_file)

OLD = [["Alt", "Anna", "Altweg 1", "11111 Altstadt", "0111"]]
NEW = [["Neu", "Nina", "Neuweg 2", "22222 Neustadt", "0222"]]
NOBODY = 65534
NOGROUP = 65534
# A group the user nobody is made a member of; the number needs no entry in /etc/group.
OTHER_GROUP = 100


def start_with_new_addresses(directory, **krt):
    """The program in `directory` with NEW loaded from NEU.KRT; the bar is on item 1."""
    return start_with_addresses(directory, NEW, "neu", **krt)


def check_kept(path, uid, gid, mode):
    """The file has the new addresses and still the owner, group and mode it had."""
    status = os.stat(path)
    check(read_file(path) == address_file(NEW), f"{path} has the new addresses")
    check((status.st_uid, status.st_gid) == (uid, gid),
          f"owner and group stay {uid}:{gid}, not {status.st_uid}:{status.st_gid}")
    check(stat.S_IMODE(status.st_mode) == mode,
          f"the mode stays {mode:o}, not {stat.S_IMODE(status.st_mode):o}")


class SaveTest(unittest.TestCase):
    def test_symlink_and_hard_link_get_the_new_bytes_at_every_name(self):
        with tempfile.TemporaryDirectory() as directory:
            os.mkdir(os.path.join(directory, "sub"))
            target = os.path.join(directory, "sub", "ECHT.KRT")
            write_file(target, address_file(OLD))
            os.symlink("sub/ECHT.KRT", os.path.join(directory, "ADR.KRT"))
            hard = os.path.join(directory, "HART.KRT")
            write_file(hard, address_file(OLD))
            os.link(hard, os.path.join(directory, "AUCH.KRT"))
            with start_with_new_addresses(directory) as k:
                save_as(k, "adr", bar_moves=5, replace=True)
                save_as(k, "hart", bar_moves=0, replace=True)

            link = os.path.join(directory, "ADR.KRT")
            check(os.path.islink(link) and os.readlink(link) == "sub/ECHT.KRT",
                  "ADR.KRT is still the link to sub/ECHT.KRT")
            check(read_file(target) == address_file(NEW), "the link's target has the new addresses")
            check(read_file(os.path.join(directory, "sub", "ADR.BAK")) == address_file(OLD),
                  "ADR.BAK beside the target holds the old addresses")
            check(not os.path.exists(os.path.join(directory, "ADR.BAK")),
                  "nothing of the target lands beside the link")
            for name in ("HART.KRT", "AUCH.KRT"):
                check(read_file(os.path.join(directory, name)) == address_file(NEW),
                      f"{name} has the new addresses")
            check(os.stat(hard).st_ino == os.stat(os.path.join(directory, "AUCH.KRT")).st_ino,
                  "HART.KRT and AUCH.KRT are still one file")
            check(read_file(os.path.join(directory, "HART.BAK")) == address_file(OLD),
                  "HART.BAK holds the old addresses")
            leftovers = [n for d in (directory, os.path.join(directory, "sub"))
                         for n in os.listdir(d) if n.startswith(".krt-")]
            check(not leftovers, f"no temporary file is left: {leftovers}")

    def test_root_saving_a_file_of_nobody_keeps_its_owner(self):
        if os.geteuid() != 0:
            skip("only root can save a file of another user")
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "FREMD.KRT")
            write_file(path, address_file(OLD))
            os.chown(path, NOBODY, NOGROUP)
            os.chmod(path, 0o640)
            with start_with_new_addresses(directory) as k:
                save_as(k, "fremd", bar_moves=5, replace=True)
            check_kept(path, NOBODY, NOGROUP, 0o640)

    def test_a_user_saving_a_file_of_a_shared_group_keeps_the_group(self):
        if os.geteuid() != 0:
            skip("needs root to run the program as the user nobody in another group")
        setpriv = shutil.which("setpriv")
        if setpriv is None:
            skip("setpriv (util-linux) is missing")
        as_nobody = [setpriv, f"--reuid={NOBODY}", f"--regid={NOGROUP}",
                     f"--groups={OTHER_GROUP}"]
        if subprocess.run(as_nobody + ["test", "-x", binary_path()]).returncode != 0:
            skip("the user nobody cannot run the program from here")
        with tempfile.TemporaryDirectory() as directory:
            os.chmod(directory, 0o755)
            os.chown(directory, NOBODY, NOGROUP)
            wrapper = os.path.join(directory, "als-nobody.sh")
            with open(wrapper, "w") as f:
                f.write("#!/bin/sh\nexec " + " ".join(as_nobody) + f" {binary_path()}\n")
            os.chmod(wrapper, 0o755)
            path = os.path.join(directory, "GRUPPE.KRT")
            write_file(path, address_file(OLD))
            os.chown(path, NOBODY, OTHER_GROUP)
            os.chmod(path, 0o640)
            with start_with_new_addresses(directory, binary=wrapper) as k:
                check(os.stat(f"/proc/{k.pid()}").st_uid == NOBODY, "the program runs as nobody")
                save_as(k, "gruppe", bar_moves=5, replace=True)
            check_kept(path, NOBODY, OTHER_GROUP, 0o640)

    def test_saving_over_a_100_gb_file_keeps_it_as_bak_at_once(self):
        size = 100 << 30
        with tempfile.TemporaryDirectory() as directory:
            huge = os.path.join(directory, "HUGE.KRT")
            sparse_file(huge, size, head=address_file(OLD))
            with start_with_new_addresses(directory) as k:
                started = time.monotonic()
                rows = save_as(k, "huge", bar_moves=5, replace=True)
                seconds = time.monotonic() - started
                check("Einträge : 1" in "".join(rows), "the program goes on with its address:\n" +
                      format_screen(rows))
                peak_kib = peak_memory_kib(k.pid())
            print(f"\n  100 GB saved over in {seconds:.2f} s, peak memory {peak_kib} KiB")
            backup = os.path.join(directory, "HUGE.BAK")
            check(os.stat(backup).st_size == size, "HUGE.BAK has the old size")
            with open(backup, "rb") as f:
                check(f.read(len(address_file(OLD))) == address_file(OLD),
                      "HUGE.BAK starts with the old addresses")
            check(read_file(huge) == address_file(NEW), "HUGE.KRT has the new address")
            check(peak_kib < 64 * 1024, f"the program stayed small: {peak_kib} KiB at its peak")


class FullDiskTest(unittest.TestCase):
    # Each file here fits in one page of a small tmpfs.
    def test_room_for_the_new_file_is_enough_since_the_old_one_becomes_bak(self):
        with small_filesystem(64 * 1024) as directory:
            write_file(os.path.join(directory, "MEIER.KRT"), address_file(OLD))
            write_file(os.path.join(directory, "MEIER.BAK"), b"older\r\n")
            with start_with_new_addresses(directory) as k:
                fill(os.path.join(directory, "filler"), 1)
                save_as(k, "meier", bar_moves=5, replace=True)
            check(read_file(os.path.join(directory, "MEIER.KRT")) == address_file(NEW),
                  "MEIER.KRT has the new address")
            check(read_file(os.path.join(directory, "MEIER.BAK")) == address_file(OLD),
                  "MEIER.BAK holds the old file")
            check(sorted(os.listdir(directory)) == ["MEIER.BAK", "MEIER.KRT", "NEU.KRT", "filler"],
                  f"no temporary file is left: {sorted(os.listdir(directory))}")

    def test_a_file_with_two_names_is_left_whole_when_its_bak_does_not_fit(self):
        message = "Datenträger voll: nicht gespeichert."
        with small_filesystem(64 * 1024) as directory:
            meier = os.path.join(directory, "MEIER.KRT")
            write_file(meier, address_file(OLD))
            os.link(meier, os.path.join(directory, "AUCH.KRT"))
            write_file(os.path.join(directory, "MEIER.BAK"), b"older\r\n")
            with start_with_new_addresses(directory) as k:
                fill(os.path.join(directory, "filler"), 0)
                files = sorted(os.listdir(directory))
                enter_save_name(k, "meier", bar_moves=5, exists=True)
                k.press("j")
                k.wait_for(message)
            for name in ("MEIER.KRT", "AUCH.KRT"):
                check(read_file(os.path.join(directory, name)) == address_file(OLD),
                      f"{name} is unchanged")
            check(read_file(os.path.join(directory, "MEIER.BAK")) == b"older\r\n",
                  "the old MEIER.BAK is unchanged")
            check(sorted(os.listdir(directory)) == files,
                  f"files now {sorted(os.listdir(directory))}, before {files}")


class PrinterTest(unittest.TestCase):
    def test_a_directory_as_printer_says_why_instead_of_blinking(self):
        with tempfile.TemporaryDirectory() as directory:
            folder = os.path.join(directory, "drucker")
            os.mkdir(folder)
            with start_with_new_addresses(directory, env={"KRT_LPT1": folder}) as k:
                print_all(k)
                rows = k.wait_for("Fehler beim Drucken:")
                text = "".join(rows)
                check("Das Druckziel ist ein Verzeichnis:" in text,
                      "the box says that the printer is a directory:\n" + format_screen(rows))
                check(PRINTER_NOTICE not in text, "no blinking notice:\n" + format_screen(rows))
                check("Bitte Taste drücken..." in text, "the report waits for a key")
                time.sleep(0.3)
                check("Fehler beim Drucken:" in "".join(k.screen()), "the report stays")
                k.press("x")
                rows = k.wait_until(lambda rows: "Druckmenü" not in "".join(rows),
                                    what="the main menu again")
                check("Einträge : 1" in "".join(rows), "the address is still held")
                check(os.listdir(folder) == [], "nothing was written into the directory")


if __name__ == "__main__":
    main()
