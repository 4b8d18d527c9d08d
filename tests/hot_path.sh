#!/bin/sh
# The code that a common conversion runs is placed where qorscreen/hot_path.ld says: each of the
# program's own functions that the script names is still in the link, inside the hot path, as the
# link's map shows. A function renamed or gone since the script was made is said, with the way to
# make it again; the C library's parts are not checked, as another C library names them otherwise.
# Another compiler than the one the script was made with names some functions otherwise (its
# clones): the test is then skipped, with status 77.
# Usage: hot_path.sh SCRIPT MAP COMPILER   (COMPILER as CMake has it: "GNU 12.2.0")
set -u
if [ $# -ne 3 ]; then
  echo "usage: hot_path.sh SCRIPT MAP COMPILER" >&2
  exit 2
fi
script=$1
map=$2
made=$(sed -n 's/^ *compiler \(.*\) \*\/$/\1/p' "$script")
if [ "$made" != "$3" ]; then
  echo "hot_path: $script was made with ${made:-an unknown compiler}, this build uses $3: not checked"
  exit 77
fi
# The input sections that the map places in the hot path.
placed=$(awk '/^\.text\.hot_path[ \t]/ { in_hot = 1; next }
              in_hot && /^\.[a-z]/ { exit }
              in_hot && /^ \.text/ { print $1 }' "$map")
if [ -z "$placed" ]; then
  echo "hot_path: the link placed nothing in .text.hot_path ($map)"
  exit 1
fi
# The program's own functions that the script names, each by its section.
sections=$(sed -n 's/^ *\*(\(\.text\.[^)]*\))$/\1/p' "$script")
named=$(printf '%s\n' "$sections" | grep -c .)
missing=$(printf '%s\n' "$sections" | grep -vxF -e "$placed" || true)
if [ "$named" -eq 0 ]; then
  echo "hot_path: $script names none of the program's functions"
  exit 1
fi
if [ -n "$missing" ]; then
  echo "hot_path: not in the link's hot path any more (make it again: bash scripts/hot-path.sh):"
  printf '  %s\n' $missing
  exit 1
fi
echo "hot_path: all $named of the program's functions named are in the hot path"
