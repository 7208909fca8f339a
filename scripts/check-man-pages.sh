#!/bin/sh
# Renders each manual page, plain or gzipped as installed, with groff as man(1) would for a
# UTF-8 terminal and fails on any warning. Usage: check-man-pages.sh PAGE...
set -eu
failed=0
for page in "$@"; do
  warnings=$({ zcat -f -- "$page" | groff -man -ww -Tutf8 -z; } 2>&1) || failed=1
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings"
    failed=1
  fi
done
[ $failed = 0 ] && echo "$# pages without a warning"
exit $failed
