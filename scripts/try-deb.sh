#!/bin/sh
# Unpacks the built Debian package into a scratch root and runs what it installed: krt --version,
# krt --help, one start of the program to its main screen (an end-to-end test) and krt-convert,
# and renders the installed manual pages.
# Usage: try-deb.sh PACKAGE.deb
set -eu
deb=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/krt-deb-XXXXXX")
trap 'rm -rf "$root"' EXIT
trap 'exit 1' HUP INT TERM

# apt would find every dependency on this machine.
apt-get install --simulate --no-install-recommends "$deb" >/dev/null

dpkg-deb -x "$deb" "$root"
echo "installed from $(basename "$deb"):"
(cd "$root" && find . -type f | sort | sed 's/^\./  /')
krt=$root/usr/bin/krt
"$krt" --version
"$krt" --help >/dev/null
"$root/usr/bin/krt-convert" --help >/dev/null
man=$root/usr/share/man
sh "$repo/scripts/check-man-pages.sh" "$man/man1/krt.1.gz" "$man/man1/krt-convert.1.gz" \
  "$man/en/man1/krt.1.gz"
KRT_BINARY=$krt python3 "$repo/tests/e2e/test_main_screen.py" -k start_screen
