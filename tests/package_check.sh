#!/bin/sh
# The Debian package as a user gets it: lintian finds no error and no warning in it; unpacked into a
# scratch root, its programs are hardened (hardening-check), linked dynamically and stripped, its
# version is the package's, and its qorscreen converts the sample image it carries to the same
# source as the build's program gives for demo/customer.txt.
# Usage: package_check.sh DEB QORSCREEN SOURCE_DIR (QORSCREEN: the build's program to compare with)
set -u
if [ $# -ne 3 ]; then
  echo "usage: package_check.sh DEB QORSCREEN SOURCE_DIR" >&2
  exit 2
fi
deb=$1
built=$2
source=$3
status=0
fail() {
  echo "package check: $*"
  status=1
}
# Every tag lintian gives is shown, informational ones too; only errors and warnings fail. As
# root it says so first, which is no tag.
tags=$(lintian --fail-on error,warning --display-info "$deb" 2>&1)
lintian_status=$?
tags=$(printf '%s\n' "$tags" | grep -v 'running with root privileges is not recommended')
echo "lintian on $(basename "$deb"): ${tags:-no tags}"
[ $lintian_status -eq 0 ] || fail "lintian reports errors or warnings"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb failed"
for program in "$root/usr/bin/qorscreen" "$root/usr/libexec/qorscreen/demo"; do
  # Control-flow protection is not asked for (see hardening.sh).
  hardening-check --nocfprotection "$program" || fail "$program is not hardened"
  readelf -lW "$program" | grep -q 'Requesting program interpreter' ||
    fail "$program is not linked dynamically"
  ! readelf -SW "$program" | grep -q '\.symtab' || fail "$program is not stripped"
done
[ -f "$root/usr/share/man/man1/qorscreen.1.gz" ] || fail "no compressed manual page"

version=$(dpkg-deb --field "$deb" Version)
[ "$("$root/usr/bin/qorscreen" --version | head -n 1)" = "qorscreen $version" ] ||
  fail "the packaged qorscreen is not version $version"
"$built" "$source/demo/customer.txt" "$root/built.bas" || fail "the build's qorscreen failed"
"$root/usr/bin/qorscreen" "$root/usr/share/doc/qorscreen/examples/customer.txt" "$root/packaged.bas" ||
  fail "the packaged qorscreen failed on the packaged sample"
cmp "$root/built.bas" "$root/packaged.bas" ||
  fail "the packaged qorscreen's source for the sample differs from the build's"
[ $status -eq 0 ] && echo "package check: $deb passed"
exit $status
