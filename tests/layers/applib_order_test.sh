#!/usr/bin/env bash
# The order inside the library, read from the includes: each file includes
# its own header first, and no header above its own. Every header of
# applib/ has its place here, lowest first; a new one must be given one.
set -euo pipefail
src=${1:?usage: applib_order_test.sh SOURCE_DIR}
cd "$src"

order=(
  applib/1_runtime/runtime.h    # the way out, the ending's note, 32-bit multiplication
  applib/2_keyboard_keys/keys.h      # keystrokes, the bell, the LineBuffer
  applib/3_output/output.h      # the stream path, its route, the printer's bytes and moves on paper
  applib/4_printer/printer.h    # fixed texts, underline, the page's document
  applib/5_screen/screen.h      # cell path, boxes, numbers, title line, message box
  applib/6_runtime_memory/memory.h     # memory at start-up, the fatal stop
  applib/7_keyboard/keyboard.h  # the line editor, typed numbers
  applib/8_files/files.h        # numbered files, the dispatcher, the block engine
  applib/9_forms/forms.h        # the basic files, the form engine, the menu selector
  applib/app.h                # the whole App, which the form engine's handlers take
)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
# The form engine hands the whole App to its handlers: both are the top.
rank[applib/app.h]=${rank[applib/9_forms/forms.h]}

fail=0
complain() { echo "$1"; fail=1; }

for h in $(find applib -name '*.h' | sort); do
  [[ -n ${rank[$h]+set} ]] || complain "$h: not in the library's order (tests/layers/applib_order_test.sh)"
done

for f in $(find applib -name '*.h' -o -name '*.cpp' | sort); do
  mapfile -t includes < <(sed -n 's/^#include "\(applib\/[^"]*\)".*/\1/p' "$f")
  if [[ $f == *.h ]]; then
    own=$f
  else
    own=${includes[0]:-}
    first=$(grep -m1 '^#include' "$f" || true)
    [[ $first == "#include \"$own\"" ]] || complain "$f: does not include its own header first"
    [[ $(dirname "$own") == $(dirname "$f") ]] || complain "$f: its first include $own is not of its folder"
  fi
  [[ -n ${rank[$own]+set} ]] || continue
  for inc in "${includes[@]}"; do
    [[ $inc == "$own" ]] && continue
    if [[ -z ${rank[$inc]+set} ]]; then
      complain "$f: includes $inc, which is not in the library's order"
    elif (( rank[$inc] > rank[$own] )); then
      complain "$f: includes $inc, above its own $own"
    fi
  done
done
exit $fail
