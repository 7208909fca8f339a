#!/bin/sh
# Runs ctest in a build directory and ends with one line that counts the passed, failed and
# skipped tests, since ctest's own summary only lists the skipped ones.
# Usage: run-ctest.sh BUILD_DIR JOBS
set -u
build=$1
jobs=$2
mkdir -p "$build/Testing"
log=$build/Testing/ctest-output.txt
status_file=$build/Testing/ctest-status
{
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
  echo $? > "$status_file"
} | tee "$log"
status=$(cat "$status_file")
total=$(sed -n 's/.* tests* failed out of \([0-9][0-9]*\)$/\1/p' "$log" | tail -n 1)
if [ -n "$total" ]; then
  failed=$(sed -n 's/.*, \([0-9][0-9]*\) tests* failed out of [0-9]*$/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c '^[[:space:]]*[0-9][0-9]* - .* (Skipped)$' "$log")
  echo "ctest: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
fi
exit "$status"
