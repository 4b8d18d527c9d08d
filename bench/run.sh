#!/usr/bin/env bash
# Builds the release programs and runs every benchmark; the figures go to standard output.
# bash bench/run.sh [RUNS]: RUNS paired runs for the conversion and terminal figures (300 when not
# given); the decoder figure takes 40 pairs, the warnings figures RUNS/3 rounds. The build is the
# bench preset of CMakePresets.json: the release one, with QORSCREEN_BENCH on, in build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target conversion_bench terminal_bench decoder_bench \
  warnings_bench >/dev/null
status=0
./build-bench/bench/conversion_bench "${1:-300}" || status=1
./build-bench/bench/terminal_bench "${1:-300}" || status=1
./build-bench/bench/decoder_bench || status=1
./build-bench/bench/warnings_bench "$(( ${1:-300} / 3 ))" || status=1
exit "$status"
