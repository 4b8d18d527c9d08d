#!/usr/bin/env bash
# Builds the Debian package, qorscreen_VERSION_ARCH.deb, with dpkg-buildpackage and debian/ (dh
# with CMake, Debian's hardening flags, the programs linked against the system's libraries) from a
# copy of the sources in build-deb/src: dpkg-buildpackage writes the package beside the tree that
# it builds, so build-deb/ gets it. The build's own output goes to build-deb/build.log; the last
# line printed is the package's path.
# Needs dpkg-dev, debhelper and cmake (scripts/packages.txt lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-deb
rm -rf "$out"
mkdir -p "$out/src"
# What the programs are built and installed from; the tests and benchmarks stay behind.
cp -a CMakeLists.txt LICENSE console qorscreen demo docs examples debian "$out/src"
echo "package.sh: building the Debian package, the build's output in $out/build.log" >&2
if ! (cd "$out/src" &&
      DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage --build=binary --no-sign) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole output is in $out/build.log" >&2
  exit 1
fi
version=$(cd "$out/src" && dpkg-parsechangelog --show-field Version)
deb=$out/qorscreen_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "package.sh: dpkg-buildpackage made no $deb" >&2
  exit 1
fi
echo "$deb"
