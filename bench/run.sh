#!/usr/bin/env bash
# Builds the release programs and runs every benchmark; each figure goes to standard output beside
# its target, with the machine's load before and after, which can move the time figures.
# bash bench/run.sh [RUNS]: RUNS paired runs for the conversion and terminal figures (300 when not
# given; the floor figure takes at least 1,000); the decoder figures take 40 pairs, the warnings
# and long-row figures RUNS/3 rounds. The build is the bench preset of CMakePresets.json: the
# release one, with QORSCREEN_BENCH on, in build-bench. strace, awk and iconv are peers of some figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target conversion_bench terminal_bench decoder_bench \
  warnings_bench long_rows_bench >/dev/null
echo "commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet 2>/dev/null || echo ', with changes'); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
./build-bench/bench/conversion_bench "${1:-300}" || status=1
./build-bench/bench/terminal_bench "${1:-300}" || status=1
./build-bench/bench/decoder_bench || status=1
./build-bench/bench/warnings_bench "$(( ${1:-300} / 3 ))" || status=1
./build-bench/bench/long_rows_bench "$(( ${1:-300} / 3 ))" || status=1
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
