#!/bin/sh
# What `cmake --install` lays out: qorscreen in bin/ with its manual page, of this version, in
# share/man/man1/; demo and its screen image only under lib/qorscreen/, off the PATH.
# Usage: install_layout.sh BUILD_DIR VERSION; installs into ./inst (the cmake run is $CMAKE).
set -u
if [ $# -ne 2 ]; then
  echo "usage: install_layout.sh BUILD_DIR VERSION" >&2
  exit 2
fi
build=$1
version=$2
cmake=${CMAKE:-cmake}
rm -rf inst
if ! "$cmake" --install "$build" --prefix inst >install.log 2>&1; then
  cat install.log
  echo "install layout: cmake --install $build failed"
  exit 1
fi

missing=0
fail() {
  echo "install layout: $*"
  missing=1
}
[ -f inst/bin/qorscreen ] && [ -x inst/bin/qorscreen ] || fail "no executable inst/bin/qorscreen"
[ -f inst/share/man/man1/qorscreen.1 ] || fail "no manual page inst/share/man/man1/qorscreen.1"
[ -f inst/lib/qorscreen/demo ] && [ -x inst/lib/qorscreen/demo ] ||
  fail "no executable inst/lib/qorscreen/demo"
[ -f inst/lib/qorscreen/customer.txt ] || fail "no screen image inst/lib/qorscreen/customer.txt"
[ ! -e inst/bin/demo ] || fail "inst/bin/demo exists: demo belongs under lib/qorscreen only"
if [ -f inst/share/man/man1/qorscreen.1 ]; then
  # The title line names this version: .TH QORSCREEN 1 DATE "qorscreen VERSION" ...
  pattern="^\\.TH QORSCREEN 1 .* \"qorscreen $(printf '%s' "$version" | sed 's/[.]/\\./g')\""
  if ! grep -q "$pattern" inst/share/man/man1/qorscreen.1; then
    title=$(grep -m1 '^\.TH' inst/share/man/man1/qorscreen.1 || echo 'no .TH line')
    fail "the manual's title does not name \"qorscreen $version\": $title"
  fi
fi
exit $missing
