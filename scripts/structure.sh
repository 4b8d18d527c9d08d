#!/usr/bin/env bash
# The structure of the product code drawn from its #include lines: which layer each folder is,
# which folders' files include which, and within each folder which unit includes which (a unit is
# a header and the source file of the same name: generator.h with generator.cpp).
#   bash scripts/structure.sh          the drawing, as text
#   bash scripts/structure.sh --dot    the same as a Graphviz graph (one cluster per folder)
#   bash scripts/structure.sh --check  nothing but what is wrong: a cycle among the units, an
#                                      include of a layer above, a name in two folders or in none
# The layers, bottom first; each may include its own folder and those its line names.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may=(
  [console]=""
  [qorscreen/core]="console"
  [qorscreen/files]="qorscreen/core console"
  [qorscreen/import]="qorscreen/files qorscreen/core console"
  [qorscreen/qoredit]="console"
  [qorscreen/program]="qorscreen/import qorscreen/files qorscreen/qoredit qorscreen/core console"
  [demo]="console"
)
order=(console qorscreen/core qorscreen/files qorscreen/import qorscreen/qoredit qorscreen/program demo)
mode=${1:-text}

# Every product file, and where each name is.
declare -A folderOf
files=()
for folder in "${order[@]}"; do
  for f in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$f" ] || continue
    name=${f##*/}
    if [ -n "${folderOf[$name]:-}" ]; then
      echo "structure: $name is in both ${folderOf[$name]} and $folder" >&2
      exit 1
    fi
    folderOf[$name]=$folder
    files+=("$f")
  done
done

status=0
edges=()   # "from to": the including file and the included one, as paths
for f in "${files[@]}"; do
  from=${f%/*}
  while read -r name; do
    [ "$name" = version.h ] && continue  # made by the build, for main
    to=${folderOf[$name]:-}
    if [ -z "$to" ]; then
      echo "structure: $f includes \"$name\", which no product folder holds" >&2
      status=1
      continue
    fi
    edges+=("$f $to/$name")
    if [ "$to" != "$from" ] && [[ " ${may[$from]} " != *" $to "* ]]; then
      echo "structure: $f includes $to/$name: $from may include only ${may[$from]:-its own files}" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$f")
done

# A cycle among the units: tsort says where.
if ! for e in "${edges[@]}"; do
  read -r a b <<<"$e"
  if [ "${a%.*}" != "${b%.*}" ]; then echo "${a%.*} ${b%.*}"; fi
done | tsort >/dev/null 2>/tmp/structure.$$; then
  echo "structure: an include cycle:" >&2
  sed 's/^tsort: /  /' /tmp/structure.$$ >&2
  status=1
fi
rm -f /tmp/structure.$$

case "$mode" in
  --check) ;;
  --dot)
    echo "digraph structure {"
    echo "  rankdir=BT; node [shape=box, fontsize=10];"
    for folder in "${order[@]}"; do
      echo "  subgraph \"cluster_$folder\" { label=\"$folder\";"
      for unit in $(for f in "${files[@]}"; do if [ "${f%/*}" = "$folder" ]; then echo "${f%.*}"; fi; done | sort -u); do
        echo "    \"$unit\" [label=\"${unit##*/}\"];"
      done
      echo "  }"
    done
    for e in "${edges[@]}"; do
      read -r a b <<<"$e"
      if [ "${a%.*}" != "${b%.*}" ]; then echo "  \"${a%.*}\" -> \"${b%.*}\";"; fi
    done | sort -u
    echo "}"
    ;;
  *)
    echo "Layers, bottom first, and the folders each one's files include:"
    for folder in "${order[@]}"; do
      used=$(for e in "${edges[@]}"; do
        read -r a b <<<"$e"
        if [ "${a%/*}" = "$folder" ] && [ "${b%/*}" != "$folder" ]; then echo "${b%/*}"; fi
      done | sort | uniq -c | awk '{printf "%s%s (%d)", sep, $2, $1; sep=", "}')
      echo "  $folder -> ${used:-nothing}"
    done
    for folder in "${order[@]}"; do
      echo
      echo "$folder, unit -> the units of the folder it includes:"
      for unit in $(for f in "${files[@]}"; do if [ "${f%/*}" = "$folder" ]; then echo "${f%.*}"; fi; done | sort -u); do
        inside=$(for e in "${edges[@]}"; do
          read -r a b <<<"$e"
          if [ "${a%.*}" = "$unit" ] && [ "${b%/*}" = "$folder" ] && [ "${b%.*}" != "$unit" ]; then echo "${b%.*}"; fi
        done | sort -u | sed 's|.*/||' | paste -sd ' ')
        echo "  ${unit##*/} -> ${inside:-}"
      done
    done
    ;;
esac
exit "$status"
