#!/usr/bin/env bash
# The whole test suite, twice: the release build and the AddressSanitizer + UBSan build; the
# Debian package, built by scripts/package.sh and checked against the release build's program
# (tests/package_check.sh); then each fuzz target for FUZZ_SECONDS (default 30) from its seed
# corpus. The builds are the presets of CMakePresets.json, in build-release, build-sanitize and
# build-fuzz, and the package's in build-deb.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  echo "== $preset build"
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = release ]; then
    echo "== Debian package"
    deb=$(bash scripts/package.sh | tail -n 1)
    sh tests/package_check.sh "$deb" build-release/qorscreen/qorscreen .
  fi
done

echo "== fuzz targets, ${FUZZ_SECONDS:-30} s each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null
for target in image editfield decoder import; do
  work=$(mktemp -d)
  # The image target reads inputs past 64 KiB, so that a raw one can hold a line over the 32767-byte
  # limit and run past the reader's buffer and the 64 KiB looked through after the rows.
  max_len=4096
  [ "$target" = image ] && max_len=70000
  # New inputs go to the scratch folder; the seed corpus in the repo stays as it is.
  if ! ./build-fuzz/tests/fuzz/${target}_fuzz -max_total_time="${FUZZ_SECONDS:-30}" \
      -max_len="$max_len" -print_final_stats=1 "$work" "tests/fuzz/corpus/$target" >"$work.log" 2>&1; then
    tail -40 "$work.log"
    echo "fuzz target $target failed"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log")
  echo "$target: $runs executions, no failure"
  rm -rf "$work" "$work.log"
done
