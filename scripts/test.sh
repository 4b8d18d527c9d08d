#!/usr/bin/env bash
# The whole test suite, twice: a normal build and an AddressSanitizer + UBSan build; then each
# fuzz target for FUZZ_SECONDS (default 30) from its seed corpus.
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

echo "== fuzz targets, ${FUZZ_SECONDS:-30} s each"
CXX=clang++ cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORSCREEN_FUZZ=ON \
  -DQORSCREEN_TESTS=OFF >/dev/null
cmake --build build-test-fuzz -j "$jobs" >/dev/null
for target in image editfield decoder; do
  work=$(mktemp -d)
  # New inputs go to the scratch folder; the seed corpus in the repo stays as it is.
  if ! ./build-test-fuzz/tests/fuzz/${target}_fuzz -max_total_time="${FUZZ_SECONDS:-30}" \
      -print_final_stats=1 "$work" "tests/fuzz/corpus/$target" >"$work.log" 2>&1; then
    tail -40 "$work.log"
    echo "fuzz target $target failed"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log")
  echo "$target: $runs executions, no failure"
  rm -rf "$work" "$work.log"
done
