#!/usr/bin/env bash
# The whole test suite, twice: a normal build and an AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for variant in release sanitize; do
  dir=build-test-$variant
  if [ "$variant" = sanitize ]; then
    flags=(-DCMAKE_BUILD_TYPE=Debug -DQORSCREEN_SANITIZE=ON)
  else
    flags=(-DCMAKE_BUILD_TYPE=Release)
  fi
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  echo "== $variant build"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 120
done
