#!/bin/sh
# Runs the GoogleTest binary with --gtest_filter=FILTER, behind RUNNER where one is given
# (valgrind, run-as-nobody.sh), once each pattern of the filter has been seen to select a test:
# a renamed or mistyped test would otherwise drop out of the run, and the run still pass.
# Usage: run-gtest-filter.sh BINARY FILTER [RUNNER...]
set -euf
binary=$1
filter=$2
shift 2
unmatched=""
old_ifs=$IFS
IFS=:
for pattern in $filter; do
  IFS=$old_ifs
  # --gtest_list_tests prints each selected test indented under its suite.
  if ! "$binary" --gtest_list_tests "--gtest_filter=$pattern" | grep -q '^  '; then
    unmatched="$unmatched $pattern"
  fi
done
IFS=$old_ifs
if [ -n "$unmatched" ]; then
  echo "run-gtest-filter: no test matches:$unmatched" >&2
  exit 1
fi
exec "$@" "$binary" "--gtest_filter=$filter"
