#!/usr/bin/env bash
# Fresh-machine set-up in one go: install what is missing, build, convert the shipped sample
# screen image and show the BASIC source it gave.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything the build and the test suite use, so the test command works afterwards too.
need=()
while read -r p; do dpkg -s "$p" >/dev/null 2>&1 || need+=("$p"); done <scripts/packages.txt
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    # Nothing here can install packages: say which ones and how, and let the user do it.
    {
      echo "sample.sh: these packages are missing: ${need[*]}"
      echo "Install them as root, then run sample.sh again:"
      echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${need[*]}'"
    } >&2
    exit 1
  fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# The programs alone, as installed: the programs preset of CMakePresets.json, in build-programs.
cmake --preset programs >/dev/null
cmake --build --preset programs -j "$(nproc)" >/dev/null
./build-programs/qorscreen/qorscreen demo/customer.txt build-programs/CUSTOMER.BAS
cat build-programs/CUSTOMER.BAS
