#!/bin/sh
# The programs of this build are hardened as CMakeLists.txt builds them, by Debian's
# hardening-check: position-independent, a stack protector, the checked C library calls of
# _FORTIFY_SOURCE where the build optimises, full RELRO and immediate binding.
# hardening-check finds the stack protector and the checked calls among a program's imports, and a
# static program imports nothing: for one, it looks for them in the project's code that the
# programs are linked from, its objects gathered in one archive, where every call is an import.
# Control-flow protection (IBT and shadow stacks) is not asked for: the C library's start files on
# Debian 12 do not carry its marks, and a program is marked only when every object linked is.
# Usage: hardening.sh STATIC FORTIFIED PROGRAM... -- OBJECT...   (STATIC, FORTIFIED: ON or OFF;
# each OBJECT an object file or an archive)
# Exit status 77 when hardening-check is not installed (the devscripts package).
set -u
if [ $# -lt 4 ]; then
  echo "usage: hardening.sh STATIC FORTIFIED PROGRAM... -- OBJECT..." >&2
  exit 2
fi
static=$1
fortified=$2
shift 2
if ! command -v hardening-check >/dev/null 2>&1; then
  echo "hardening-check not found: apt-get install devscripts"
  exit 77
fi
skip=--nocfprotection
[ "$fortified" = ON ] || skip="$skip --nofortify"
status=0
check() {
  hardening-check "$@" || status=1
}
programs=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  programs="$programs $1"
  shift
done
[ $# -gt 0 ] && shift
for program in $programs; do
  if [ "$static" = ON ]; then
    # Static-pie: an ELF of the shared-object type with no loader named, which hardening-check
    # counts as a library; its header is looked at here.
    readelf -lW "$program" | grep -q '^Elf file type is DYN' || {
      echo "$program: not position-independent"
      status=1
    }
    check $skip --nostackprotector --nofortify "$program"
  else
    check $skip "$program"
  fi
done
if [ "$static" = ON ]; then
  code=$(mktemp -d)
  {
    echo "CREATE $code/code.a"
    for object in "$@"; do
      case $object in
        *.a) echo "ADDLIB $object" ;;
        *) echo "ADDMOD $object" ;;
      esac
    done
    echo SAVE
    echo END
  } | ar -M || status=1
  check $skip "$code/code.a"
  rm -rf "$code"
fi
exit $status
