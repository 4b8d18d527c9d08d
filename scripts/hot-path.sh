#!/usr/bin/env bash
# Writes qorscreen/hot_path.ld: the functions that converting the shipped sample over an existing
# output runs, named by the input sections the release link puts them in, so that the link places
# them together at the start of the program's code. A conversion then maps its code in a few
# faults of the kernel's fault-around window instead of one in every part of the program it
# touches, and maps less of the program that it must unmap again at exit.
#   bash scripts/hot-path.sh   (needs valgrind and python3; run it again when the functions that
#                               the conversion calls are renamed or changed much: a test says so)
# The functions come from callgrind's record of one conversion; valgrind's processor has no
# AVX-512, so the C library's string functions are listed with every variant the library holds,
# the one the real processor takes among them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake --preset release >/dev/null
cmake --build --preset release -j 6 --target qorscreen >/dev/null
map=build-release/qorscreen/qorscreen.map
[ -f "$map" ] || { echo "hot-path: no link map at $map" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build-release/qorscreen/qorscreen "$work/qorscreen"
cp demo/customer.txt "$work/customer.txt"
(cd "$work" && ./qorscreen customer.txt out.bas &&
  valgrind -q --tool=callgrind --demangle=no --compress-strings=no \
    --callgrind-out-file=run.callgrind ./qorscreen customer.txt out.bas)

# The compiler whose names the script holds, as CMake found it: "GNU 12.2.0".
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_\(ID\|VERSION\) "\(.*\)")$/\2/p' \
  build-release/CMakeFiles/[0-9]*/CMakeCXXCompiler.cmake | tr '\n' ' ')
python3 - "$map" "$work/run.callgrind" "$root/qorscreen/hot_path.ld" "$compiler" <<'EOF'
import re, sys

map_path, run_path, out_path, compiler = sys.argv[1:5]

# The functions the run called, each once.
called = []
for line in open(run_path):
    m = re.match(r'^c?fn=(.+)$', line.rstrip('\n'))
    if m and m.group(1) not in called and not m.group(1).startswith(('0x', '(below')):
        called.append(m.group(1))

# The link map's input sections: name, file, size, and the symbols it defines.
lines = open(map_path).read().split('\n')
start = next(i for i, l in enumerate(lines) if l.startswith('Linker script and memory map'))
full = re.compile(r'^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$')
named = re.compile(r'^ (\.\S+)$')
rest = re.compile(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$')
symbol = re.compile(r'^\s+0x[0-9a-f]+\s+(\S+)$')
by_symbol, by_name, current, i = {}, {}, None, start
while i < len(lines):
    line = lines[i]
    m, m2 = full.match(line), None
    if not m and named.match(line) and i + 1 < len(lines):
        m2 = rest.match(lines[i + 1])
    if m or m2:
        name = (m or named.match(line)).group(1)
        size = int((m.group(3) if m else m2.group(2)), 16)
        where = (m.group(4) if m else m2.group(3)).strip()
        current = (name, where, size)
        by_name.setdefault(name, current)
        i += 1 if m else 2
        continue
    s = symbol.match(line)
    if s and current:
        by_symbol.setdefault(s.group(1), current)
    i += 1

def sections_of(function):
    """The code sections of a called function: its own, and the cold part split from it."""
    found = []
    e = by_symbol.get(function)
    if e and e[0].startswith('.text'):
        found.append(e)
    names = {function, function.replace('C1E', 'C2E'), function.replace('D1E', 'D2E')}
    for n in sorted(names):
        for prefix in ('.text.', '.text.startup.', '.text.hot.', '.text.unlikely.'):
            if prefix + n in by_name:
                found.append(by_name[prefix + n])
    return [e for e in found if e[2] > 0]

def pattern(section):
    name, where, _ = section
    if name.startswith('.text.') and not name.startswith(('.text.avx', '.text.evex', '.text.sse')):
        # A function's own section, named after it: wherever the link takes it from (an inline
        # function is kept from the first of the objects that hold it).
        return f'*({name})'
    m = re.match(r'^(.*)\(([^)]+)\)$', where)
    if not m:
        return f'*{where.split("/")[-1]}({name})'
    archive, member = m.group(1).split('/')[-1], m.group(2)
    if archive == 'libc.a' and name != '.text' and '-' in member:
        # A variant of a string function: every variant of it.
        return f'*libc.a:{member.split("-")[0]}-*.o(.text.*)'
    return f'*{archive}:{member}({name})'

lines_out, seen, size = [], set(), 0
# The start-up code that runs before anything callgrind names, and what the C library runs on
# the real processor but not under valgrind (found by the page faults of a real run).
for always in ('*rcrt1.o(.text)', '*crtbeginS.o(.text)', '*libc.a:libc-start.o(.text)',
               '*libc.a:dl-object.o(.text)', '*libc.a:dl-setup_hash.o(.text)',
               '*libc.a:dl-lookup.o(.text)', '*libc.a:pthread_mutex_lock.o(.text)',
               '*libc.a:pthread_mutex_unlock.o(.text)', '*libc.a:strcmp-*.o(.text.*)'):
    seen.add(always)
    lines_out.append(always)
# Then the libraries' parts and the program's functions, each in the order of their names, so
# that the script made again from the same code is the same.
found = {}
for function in called:
    for section in sections_of(function):
        found.setdefault(pattern(section), section[2])
for p in sorted(found, key=lambda p: (p.startswith('*(.text.'), p)):
    if p not in seen:
        seen.add(p)
        lines_out.append(p)
        size += found[p]

with open(out_path, 'w') as out:
    out.write('/* Made by scripts/hot-path.sh: the code that converting the sample runs, placed at the start\n'
              '   of the program\'s code. The names are those that this compiler gives:\n'
              f'   compiler {compiler.strip()} */\n')
    out.write('SECTIONS\n{\n  .text.hot_path :\n  {\n')
    for p in lines_out:
        out.write(f'    {p}\n')
    # The code that runs at the exit, after everything else, beside the rest rather than alone
    # past the end of the program's code.
    out.write('    KEEP (*(SORT_NONE(.fini)))\n')
    out.write('  }\n}\nINSERT BEFORE .text;\n')
print(f'hot-path: {len(lines_out)} sections, {size} bytes of code', file=sys.stderr)
EOF
# The program linked again with the script just made, so that its map is the one a test reads.
cmake --build --preset release -j 6 --target qorscreen >/dev/null
