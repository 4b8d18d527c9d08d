#!/bin/sh
# What `cmake --install` lays out under a prefix: qorscreen alone in bin/, its manual page of this
# version in share/man/man1/, demo off the PATH in libexec/qorscreen/, the sample image among the
# examples and the licence and changelog in share/doc/qorscreen/, the bash completion; and the
# manual's FILES section names the places made under that prefix.
# Usage: install_layout.sh SOURCE_DIR BUILD_DIR VERSION; installs into ./inst (cmake is $CMAKE).
set -u
if [ $# -ne 3 ]; then
  echo "usage: install_layout.sh SOURCE_DIR BUILD_DIR VERSION" >&2
  exit 2
fi
source=$1
build=$2
version=$3
cmake=${CMAKE:-cmake}
rm -rf inst
if ! "$cmake" --install "$build" --prefix "$PWD/inst" >install.log 2>&1; then
  cat install.log
  echo "install layout: cmake --install $build failed"
  exit 1
fi
prefix=$PWD/inst

missing=0
fail() {
  echo "install layout: $*"
  missing=1
}
same() {  # same INSTALLED SOURCE: the installed file is the source's, byte for byte
  cmp -s "inst/$1" "$source/$2" || fail "inst/$1 is not $2 as in the source"
}
[ -f inst/bin/qorscreen ] && [ -x inst/bin/qorscreen ] || fail "no executable inst/bin/qorscreen"
[ "$(ls inst/bin)" = qorscreen ] || fail "inst/bin holds more than qorscreen: $(ls inst/bin)"
[ -f inst/libexec/qorscreen/demo ] && [ -x inst/libexec/qorscreen/demo ] ||
  fail "no executable inst/libexec/qorscreen/demo"
[ ! -e inst/lib ] || fail "inst/lib exists: nothing is installed as a library"
same share/doc/qorscreen/examples/customer.txt demo/customer.txt
for example in art.ans old.bas screen.bin colour-form.txt colour-form.col customer-entry.txt; do
  same "share/doc/qorscreen/examples/$example" "examples/$example"
done
same share/doc/qorscreen/LICENSE LICENSE
same share/doc/qorscreen/changelog debian/changelog
same share/bash-completion/completions/qorscreen qorscreen/completion.bash
escaped=$(printf '%s' "$version" | sed 's/[.]/\\./g')
grep -q "^qorscreen ($escaped) " inst/share/doc/qorscreen/changelog ||
  fail "the changelog's latest entry is not version $version: $(head -1 inst/share/doc/qorscreen/changelog)"

manual=inst/share/man/man1/qorscreen.1
if [ -f "$manual" ]; then
  # The title line names this version: .TH QORSCREEN 1 DATE "qorscreen VERSION" ...
  if ! grep -q "^\\.TH QORSCREEN 1 .* \"qorscreen $escaped\"" "$manual"; then
    fail "the manual's title does not name \"qorscreen $version\": $(grep -m1 '^\.TH' "$manual")"
  fi
  # Every place in the FILES section is one this install made under its prefix.
  places=$(sed -n '/^\.SH FILES/,/^\.SH /s/^\.I \(.*\)$/\1/p' "$manual")
  [ "$(printf '%s\n' "$places" | wc -l)" -ge 4 ] || fail "the manual's FILES names too few places"
  for place in $places; do
    case $place in
      "$prefix"/*) [ -e "$place" ] || fail "the manual names $place, which the install lacks" ;;
      *) fail "the manual names $place, outside the prefix $prefix" ;;
    esac
  done
else
  fail "no manual page $manual"
fi
exit $missing
