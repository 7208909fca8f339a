#!/bin/sh
# Runs the tests of a preset of CMakePresets.json; ctest's summary says how many passed and
# failed and lists the skipped tests. It does not say why a test skipped, so the reasons follow,
# as the tests printed them into ctest's log. Usage: run-ctest.sh BUILD_DIR PRESET [CTEST_ARGS...]
set -u
build=$1
preset=$2
shift 2
status=0
ctest --preset "$preset" "$@" || status=$?
log=$build/Testing/Temporary/LastTest.log
# GoogleTest prints "FILE:LINE: Skipped" and the reason below it, unittest "... skipped 'REASON'",
# the scripts "skipped: REASON".
if [ -f "$log" ] && grep -q -e ': Skipped$' -e '^skipped: ' -e " skipped '" "$log"; then
  echo "Why tests skipped:"
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /: Skipped$/ { getline; print "  " name ": " $0 }
       /^skipped: / { sub(/^skipped: /, ""); print "  " name ": " $0 }
       / skipped \047.*\047$/ { sub(/.* skipped \047/, ""); sub(/\047$/, ""); print "  " name ": " $0 }' \
    "$log" | sort -u
fi
exit "$status"
