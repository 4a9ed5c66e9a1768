#!/usr/bin/env bash
# The order inside each program's folder, read from the code twice, lowest
# first; an include or a call that runs back up closes a circle.
# - By includes: a file is a header and the source of its name; it stands
#   above each file whose header it includes (from either). The program's
#   state, state.h, is at the bottom: it includes no header of its folder.
#   Each source includes its own header first.
# - By calls, from the compiled library: an object that uses a symbol that
#   another object defines stands above it. This sees a call no include
#   shows, such as an operation declared by hand outside its file's header.
#   Inline and template code (weak symbols) is its header's, which the
#   includes order.
# The orders found are shown.
set -euo pipefail
# Usage: program_order_test.sh SOURCE_DIR PROGRAMS [LIBRARY...]
# (PROGRAMS: the full-screen programs, each a folder of its own, in one
# word, as the build defines them; LIBRARY: their compiled libraries)
(( $# >= 2 )) || { echo "usage: program_order_test.sh SOURCE_DIR PROGRAMS [LIBRARY...]"; exit 2; }
src=$1
read -ra programs <<<"$2"
shift 2
(( ${#programs[@]} > 0 )) || { echo "no programs named"; exit 2; }
export LC_ALL=C

fail=0
complain() { echo "$1"; fail=1; }

# NAME VERB PAIRS: pairs "lower higher" a line (tsort's); says NAME's order,
# or the first circle tsort finds in it.
in_order() {
  local pairs=$3 loop
  if loop=$(tsort <<<"$pairs" 2>&1 >/dev/null); then
    echo "$1, lowest first:" $(tsort <<<"$pairs")
  else
    complain "$1: $2 each other in a circle:$(awk '/input contains a loop/ { if (seen++) exit; next } { printf " %s", $2 }' <<<"$loop")"
  fi
}

for program in "${programs[@]}"; do
  [[ -f $src/$program/state.h ]] || complain "$program: no state.h holds its state"
  pairs=()
  for f in $(cd "$src" && find "$program" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) | sort); do
    file=$(basename "${f%.*}")
    pairs+=("$file $file")
    if [[ $f == *.cpp && -f $src/${f%.cpp}.h ]]; then
      [[ $(grep -m1 '^#include' "$src/$f") == "#include \"${f%.cpp}.h\"" ]] ||
        complain "$f: does not include its own header first"
    fi
    for inc in $(sed -n "s|^#include \"\($program/[^\"]*\)\".*|\1|p" "$src/$f"); do
      [[ -f $src/$inc ]] || { complain "$f: includes $inc, which is not there"; continue; }
      below=$(basename "${inc%.h}")
      [[ $below != "$file" ]] || continue
      [[ $file != state ]] || complain "$f: includes $inc; the state stands on no file of $program"
      pairs+=("$below $file")
    done
  done
  in_order "$program by includes" "its files include" "$(printf '%s\n' "${pairs[@]}")"
done

for lib in "$@"; do
  # nm -P: "LIBRARY[OBJECT]: SYMBOL TYPE ...". Each object's strong global
  # definitions (text, data, read-only and zeroed data) against the symbols
  # it leaves undefined.
  pairs=$(nm -A -P "$lib" | awk '
    { obj = $1; sub(/^.*\[/, "", obj); sub(/(\.cpp)?\.o\]:$/, "", obj); objects[obj] = 1 }
    $3 ~ /^[TDRB]$/ { defined_by[$2] = obj }
    $3 == "U" { n++; user[n] = obj; used[n] = $2 }
    END {
      for (o in objects) print o, o
      for (i = 1; i <= n; i++)
        if ((used[i] in defined_by) && defined_by[used[i]] != user[i]) print defined_by[used[i]], user[i]
    }')
  [[ -n $pairs ]] || { complain "$lib: holds no objects"; continue; }
  in_order "$(basename "$lib") by calls" "its files call" "$pairs"
done
exit $fail
