#!/usr/bin/env bash
# Builds the release programs and runs every benchmark; the figures go to standard output.
# bash bench/run.sh [RUNS]: RUNS paired runs for the conversion and terminal figures (300 when not
# given); the decoder figure takes 40 pairs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target conversion_bench terminal_bench decoder_bench \
  >/dev/null
status=0
./build-bench/bench/conversion_bench "${1:-300}" || status=1
./build-bench/bench/terminal_bench "${1:-300}" || status=1
./build-bench/bench/decoder_bench || status=1
exit "$status"
