#!/usr/bin/env bash
# The packages each set-up command asks for, as relations between the sets
# of tools/install-deps.sh (--list SET), not as lists of their own: what
# ./demo.sh asks for lies inside the build set, the build set inside the
# package set, the package set inside the test set, which ./test.sh asks
# for; each set names each package once, and each larger set adds some.
# So ./demo.sh asks for none of the packages only the tests need. The
# README's package section asks for the package set.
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

declare -A sets=()
for set in "$demo_set" build package test; do
  list=$(bash "$deps" --list "$set") || { fail "install-deps.sh --list $set fails"; continue; }
  [ -n "$list" ] || fail "the $set set is empty"
  twice=$(sort <<<"$list" | uniq -d)
  [ -z "$twice" ] || fail "the $set set names twice: $(echo $twice)"
  sets[$set]=$list
done
# inside SMALL LARGE: whether every package of set SMALL is in set LARGE;
# $outside: those that are not.
inside() {
  outside=$(comm -23 <(sort -u <<<"${sets[$1]}") <(sort -u <<<"${sets[$2]}"))
  [ -z "$outside" ]
}
inside "$demo_set" build && pass "./demo.sh asks for the $demo_set set, inside the build set" \
  || fail "./demo.sh asks for packages outside the build set: $(echo $outside)"
for pair in "build package" "package test"; do
  read -r small large <<<"$pair"
  inside "$small" "$large" || fail "the $small set is not inside the $large set: $(echo $outside)"
  ! inside "$large" "$small" && pass "the $small set lies inside the $large set, which adds $(echo $outside)" \
    || fail "the $large set adds nothing to the $small set"
done

# The README's package section installs with the package set.
grep -qF "tools/install-deps.sh package" "$src/README.md" \
  && pass "the README's package section asks for the package set" \
  || fail "the README's package section does not run tools/install-deps.sh package"

checks_end
