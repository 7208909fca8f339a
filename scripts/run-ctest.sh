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
  if [ "$skipped" -gt 0 ]; then
    # Why each skipped: GoogleTest prints "FILE:LINE: Skipped" and the reason below it, unittest
    # "... skipped 'REASON'", the scripts "skipped: REASON".
    echo "Reasons for the skips:"
    awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
         /: Skipped$/ { getline; print "  " name ": " $0 }
         /^skipped: / { sub(/^skipped: /, ""); print "  " name ": " $0 }
         / skipped \047.*\047$/ { sub(/.* skipped \047/, ""); sub(/\047$/, ""); print "  " name ": " $0 }' \
      "$build/Testing/Temporary/LastTest.log" | sort -u
  fi
  echo "ctest: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
fi
exit "$status"
