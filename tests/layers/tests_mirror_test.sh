#!/usr/bin/env bash
# The tests mirror the sources: each folder of tests/ that holds tests of
# code (*_test.cpp, *_test.sh) is the folder of that code under tests/
# (tests/platform/printer/ for platform/printer/, tests/applib/8_files/
# for applib/8_files/), but for the kinds of test that stand apart by
# what they need: terminal/ (tmux), printing/ (a print server of their
# own), install/ (the installed tree, the package, the set-up), layers/.
# And each test file opens with a line saying what it covers.
# Usage: tests_mirror_test.sh SOURCE_DIR
set -u
src=${1:?usage: tests_mirror_test.sh SOURCE_DIR}
. "$(dirname "$0")/../check_lib.sh"
cd "$src" || exit 1

mapfile -t files < <(find tests \( -name '*_test.cpp' -o -name '*_test.sh' \) | sort)
[ ${#files[@]} -gt 0 ] || fail "no tests under tests/"
for dir in $(printf '%s\n' "${files[@]}" | xargs -n1 dirname | sort -u); do
  rel=${dir#tests}
  rel=${rel#/}
  case ${rel%%/*} in
    terminal | printing | install | layers) continue ;;
  esac
  if [ -n "$rel" ] && [ -d "$rel" ]; then
    pass "tests/$rel/ mirrors $rel/"
  else
    fail "tests/$rel/ holds tests but mirrors no folder of the sources"
  fi
done
for f in "${files[@]}"; do
  case $f in
    *.cpp) first=$(head -n1 "$f") ;;
    *.sh) first=$(sed -n 2p "$f") ;;  # after the #! line
  esac
  [[ $first =~ ^(//|#)\ [A-Z\`\'\"./a-z] ]] || fail "$f does not open with a line saying what it covers"
done

checks_end
