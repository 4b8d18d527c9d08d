#!/usr/bin/env bash
# Builds the release programs and runs every benchmark; the figures go to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target conversion_bench terminal_bench decoder_bench \
  >/dev/null
./build-bench/bench/conversion_bench "${1:-300}"
./build-bench/bench/terminal_bench "${1:-300}"
./build-bench/bench/decoder_bench
