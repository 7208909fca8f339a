#!/bin/sh
# Checks C++ sources against the committed .clang-format and names every line that differs.
# Usage: check-format.sh [FILE...]; without files, every tracked *.cpp and *.h of the checkout.
# Where the check cannot run (no clang-format, no git checkout) it says why and exits 77, which
# ctest counts as skipped.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
command -v clang-format >/dev/null 2>&1 || skip "clang-format is not installed"
if [ $# -eq 0 ]; then
  git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || skip "$root is no git checkout"
  cd "$root"
  # shellcheck disable=SC2046  # the tracked names hold no blanks
  set -- $(git ls-files '*.cpp' '*.h')
fi
exec clang-format --style="file:$root/.clang-format" --dry-run -Werror "$@"
