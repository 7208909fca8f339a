#!/bin/sh
# Runs every fuzz target built from tests/fuzz/*_fuzz.cpp for a bounded time each and fails if
# one of them finds a crash. Usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
# A target's corpus grows in BUILD_DIR/fuzz-corpus/NAME across runs, seeded from
# tests/fuzz/corpus/NAME where that exists; findings go to BUILD_DIR/fuzz-findings.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
findings=$build/fuzz-findings
mkdir -p "$findings"
failed=""
count=0
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  name=$(basename "$source" .cpp)
  target=$build/tests/$name
  if [ ! -x "$target" ]; then
    echo "run-fuzzers: $target was not built (configure with -DKRT_FUZZ=ON and clang)" >&2
    failed="$failed $name"
    continue
  fi
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  seeds=""
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=$root/tests/fuzz/corpus/$name
  echo "run-fuzzers: $name for $seconds s"
  # shellcheck disable=SC2086
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$corpus" $seeds >"$findings/$name.log" 2>&1; then
    tail -n 12 "$findings/$name.log" | grep -E '^(stat::number_of_executed_units|Done)' || true
  else
    echo "run-fuzzers: $name FAILED; the last lines of $findings/$name.log:" >&2
    tail -n 40 "$findings/$name.log" >&2
    failed="$failed $name"
  fi
  count=$((count + 1))
done
if [ -n "$failed" ]; then
  echo "run-fuzzers: failed:$failed" >&2
  exit 1
fi
echo "run-fuzzers: $count targets ran clean"
