#!/usr/bin/env bash
# The packages each set-up command asks for: ./demo.sh asks only for what
# building the programs needs (the compiler, cmake, make, the curses
# headers, the printing libraries, the PDF's font and mandoc for the build
# tree's manual pages) and none of the
# packages only the tests need; ./test.sh asks for all of them; the
# README's package section asks for what the package needs.
# Usage: deps_test.sh SOURCE_DIR
set -u
src=${1:?usage: deps_test.sh SOURCE_DIR}
deps=$src/tools/install-deps.sh
. "$(dirname "$0")/../check_lib.sh"

# The set a script asks for: the word after its call of install-deps.sh
# (a line that begins with it; its help may name the script too).
asked() { sed -n 's|^[[:space:]]*\./tools/install-deps\.sh \([a-z]*\).*|\1|p' "$1" | head -n1; }

demo_set=$(asked "$src/demo.sh")
test_set=$(asked "$src/test.sh")
[ -n "$demo_set" ] || fail "demo.sh does not call tools/install-deps.sh with a set"
[ "$test_set" = test ] || fail "test.sh asks for [$test_set], not the test set"

mapfile -t demo < <(bash "$deps" --list "$demo_set")
mapfile -t package < <(bash "$deps" --list package)
mapfile -t all < <(bash "$deps" --list test)
in_list() {
  local want=$1; shift
  local p
  for p in "$@"; do [ "$p" = "$want" ] && return 0; done
  return 1
}

for p in cmake g++ make libncurses-dev libcups2-dev libcairo2-dev libpaper-dev fonts-dejavu-core mandoc; do
  in_list "$p" "${demo[@]}" || fail "./demo.sh does not ask for $p, which its build needs"
done
# What only the tests need: in the test set, neither in the build's nor
# in the package's.
test_only=()
for p in "${all[@]}"; do
  in_list "$p" "${package[@]}" || test_only+=("$p")
done
for p in libgtest-dev libbenchmark-dev tmux clang lintian cups-daemon poppler-utils; do
  in_list "$p" "${test_only[@]}" || fail "$p is not among the packages only the tests need"
done
leaked=()
for p in "${demo[@]}"; do in_list "$p" "${test_only[@]}" && leaked+=("$p"); done
[ ${#leaked[@]} -eq 0 ] && pass "./demo.sh asks for ${demo[*]}: no test package" \
  || fail "./demo.sh asks for test packages: ${leaked[*]}"
for p in "${demo[@]}" "${package[@]}"; do
  in_list "$p" "${all[@]}" || fail "./test.sh does not ask for $p"
done
for p in dpkg-dev file; do
  in_list "$p" "${package[@]}" || fail "the package set lacks $p (cpack's dpkg-shlibdeps and file)"
done
# The README's package section installs with the package set.
grep -qF "tools/install-deps.sh package" "$src/README.md" \
  && pass "the README's package section asks for the package set" \
  || fail "the README's package section does not run tools/install-deps.sh package"

checks_end
