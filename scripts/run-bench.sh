#!/bin/sh
# Measures what the terminal receives from build/krt in an 80x25 pseudo-terminal (bench/README.md
# explains the figures); with abook installed, both programs alternately, with ratios. Then runs
# the micro-benchmarks, if any were built, and krt-convert's import of large inputs.
set -eu
cd "$(dirname "$0")/.."
binary=${KRT_BINARY:-build/krt}
if [ ! -x "$binary" ]; then
  echo "run-bench: $binary is missing; run 'make build' first" >&2
  exit 1
fi
if ! command -v abook >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "run-bench: installing abook, the program to compare with"
    apt-get install -y -q abook >/dev/null 2>&1 ||
      echo "run-bench: abook could not be installed; measuring krt alone"
  else
    echo "run-bench: abook is not installed ('sudo apt-get install abook' adds the comparison)"
  fi
fi
python3 bench/pty_bench.py --binary "$binary" --rounds "${KRT_BENCH_ROUNDS:-5}"
if [ -x build/bench/krt_bench ]; then
  build/bench/krt_bench
fi
# krt-convert importing 1 GB inputs: peak memory and time (KRT_BENCH_CONVERT_SIZE in bytes).
if [ -x build/krt-convert ] && [ -x /usr/bin/time ]; then
  python3 bench/convert_memory.py --tool build/krt-convert --size "${KRT_BENCH_CONVERT_SIZE:-1073741824}"
fi
