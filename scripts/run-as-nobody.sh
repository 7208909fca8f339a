#!/bin/sh
# Runs the test binary as the unprivileged user nobody, for the tests about file permissions
# that root ignores (and that therefore skip in a run as root). Usage: run-as-nobody.sh BINARY
# [ARGS...]. Prints why and succeeds where there is nothing to do here.
set -eu
binary=$1
shift
if [ "$(id -u)" != 0 ]; then
  echo "skipped: not root; these tests already ran in the normal run"
  exit 0
fi
if ! command -v setpriv >/dev/null 2>&1; then
  echo "skipped: setpriv is missing (util-linux)"
  exit 0
fi
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
if ! as_nobody test -x "$binary"; then
  echo "skipped: the user nobody cannot reach $binary"
  exit 0
fi
cd /tmp
exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp "$binary" "$@"
