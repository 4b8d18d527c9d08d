#!/usr/bin/env bash
# Fresh-machine set-up in one go: install what is missing, build, convert the shipped sample
# screen image and show the BASIC source it gave.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything the build and the test suite use, so the test command works afterwards too.
need=()
while read -r p; do dpkg -s "$p" >/dev/null 2>&1 || need+=("$p"); done <scripts/packages.txt
if [ ${#need[@]} -gt 0 ]; then
  sudo=$([ "$(id -u)" = 0 ] && echo "" || echo sudo)
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build-sample -DCMAKE_BUILD_TYPE=Release -DQORSCREEN_TESTS=OFF >/dev/null
cmake --build build-sample -j "$(nproc)" >/dev/null
./build-sample/qorscreen/qorscreen demo/customer.txt build-sample/CUSTOMER.BAS
cat build-sample/CUSTOMER.BAS
