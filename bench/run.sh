#!/usr/bin/env bash
# Builds the release programs and runs every benchmark; the figures go to standard output. The
# release preset (build-release) builds the benchmarks with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release -DQORSCREEN_BENCH=ON >/dev/null
cmake --build --preset release -j "$(nproc)" --target conversion_bench terminal_bench decoder_bench \
  >/dev/null
./build-release/bench/conversion_bench "${1:-300}"
./build-release/bench/terminal_bench "${1:-300}"
./build-release/bench/decoder_bench
