#!/bin/sh
# Measures what the terminal receives from build/krt in an 80x25 pseudo-terminal (bench/README.md
# explains the figures); with abook installed, both programs alternately, with ratios. Then runs
# the micro-benchmarks, if any were built, and krt-convert's import of large inputs. It installs
# nothing: what to add is said.
set -eu
cd "$(dirname "$0")/.."
binary=${KRT_BINARY:-build/krt}
if [ ! -x "$binary" ]; then
  echo "run-bench: $binary is missing; 'make bench' builds it" >&2
  exit 1
fi
if ! command -v abook >/dev/null 2>&1; then
  echo "run-bench: abook is not installed; measuring krt alone ('apt-get install abook' adds" \
    "the comparison)"
fi
python3 bench/pty_bench.py --binary "$binary" --rounds "${KRT_BENCH_ROUNDS:-5}"
if [ -x build/bench/krt_bench ]; then
  build/bench/krt_bench
fi
# krt-convert importing 1 GB inputs: peak memory and time (KRT_BENCH_CONVERT_SIZE in bytes).
if [ -x build/krt-convert ] && [ -x /usr/bin/time ]; then
  python3 bench/convert_memory.py --tool build/krt-convert --size "${KRT_BENCH_CONVERT_SIZE:-1073741824}"
fi
