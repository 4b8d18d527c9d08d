#!/usr/bin/env bash
# Renders the README's pictures (docs/*.svg) from the programs as they are now.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target pictures >/dev/null
mkdir -p docs
./build/tests/support/pictures docs
