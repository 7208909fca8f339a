#!/bin/sh
# Runs a test binary as the unprivileged user nobody, for the tests about file permissions that
# root ignores (and that therefore skip in a run as root). Usage: run-as-nobody.sh BINARY [ARGS...]
# The binary is copied into a fresh directory that nobody can reach, so the clone may lie
# anywhere, also in a home directory of mode 700; the directory goes when the run ends.
# Where these tests cannot run this way, it says why and exits 77, which ctest counts as skipped.
set -eu
skip() {
  echo "skipped: $*"
  exit 77
}
binary=$1
shift
[ "$(id -u)" = 0 ] || skip "not root; these tests already ran in the normal run"
command -v setpriv >/dev/null 2>&1 || skip "setpriv is missing (util-linux)"
uid=$(id -u nobody 2>/dev/null) || skip "there is no user nobody"
gid=$(id -g nobody)
as_nobody() { setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"; }

work=$(mktemp -d /tmp/krt-nobody-XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$work"
cp "$binary" "$work/tests"
mkdir "$work/home"
chown "$uid:$gid" "$work/home"
as_nobody test -x "$work/tests" || skip "the user nobody cannot run $work/tests (is /tmp noexec?)"
cd "$work/home"
status=0
as_nobody env HOME="$work/home" TMPDIR="$work/home" "$work/tests" "$@" || status=$?
exit $status
