#!/usr/bin/env bash
# ./test.sh --help names the stages, the package sets and the options, and
# installs and runs nothing: run from a copy of the test command whose
# package installer and fuzz script only note that they ran, with no
# package tool (apt-get, dpkg, sudo) and no cmake, ctest or compiler on
# PATH. A wrong argument is refused (2), also before anything runs.
# Usage: test_command_test.sh SOURCE_DIR
set -u
src=${1:?usage: test_command_test.sh SOURCE_DIR}
. "$(dirname "$0")/../check_lib.sh"
scratch_dir test_command_test

# The copy: test.sh itself and what it sources, and stand-ins that note
# being run.
mkdir -p "$work/src/tools" "$work/bin"
cp "$src/test.sh" "$work/src/"
cp "$src/tools/script_lib.sh" "$work/src/tools/"
for tool in install-deps.sh fuzz.sh; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\n' "$tool" "$work" >"$work/src/tools/$tool"
  chmod +x "$work/src/tools/$tool"
done
# PATH: the system's commands but the package tools and the builders.
keep=()
declare -A seen=()
for dir in /usr/local/bin /usr/bin /bin; do
  for cmd in "$dir"/*; do
    [ -e "$cmd" ] || continue
    name=${cmd##*/}
    case $name in
      apt | apt-get | aptitude | dpkg | dpkg-query | sudo | cmake | ctest | make | g++* | clang* | c++) continue ;;
    esac
    [ -n "${seen[$name]:-}" ] && continue
    seen[$name]=1
    keep+=("$cmd")
  done
done
ln -s -t "$work/bin" "${keep[@]}"
run() { PATH=$work/bin "$work/src/test.sh" "$@" >"$work/out" 2>"$work/err"; rc=$?; }
nothing_ran() { [ ! -e "$work/ran" ] && [ ! -e "$work/src/build" ]; }

for help in --help -h; do
  run $help
  if [ $rc -eq 0 ] && [ ! -s "$work/err" ] && nothing_ran; then
    pass "test.sh $help: status 0, nothing installed or run"
  else
    fail "test.sh $help: rc=$rc, err=[$(cat "$work/err")], ran: [$(cat "$work/ran" 2>/dev/null)]"
  fi
done
# The stages as test.sh has them, the package sets as install-deps.sh's
# usage names them (asked with a --list that names none: it installs
# nothing).
read -ra stages < <(sed -n 's/^all_stages=(\(.*\))$/\1/p' "$src/test.sh")
read -ra sets < <(bash "$src/tools/install-deps.sh" --list 2>&1 | sed -n 's/^usage: .*\[\([a-z|]*\)\].*/\1/p' | tr '|' ' ')
[ ${#stages[@]} -gt 0 ] || fail "no all_stages in test.sh"
[ ${#sets[@]} -gt 0 ] || fail "install-deps.sh's usage names no package set"
missing=
for word in "${stages[@]}" build/test build/sanitize build/fuzz "${sets[@]/%/ }" \
  "install-deps.sh --list" "-j JOBS" "--serial" "--no-install" "--help"; do
  grep -qF -- "$word" "$work/out" || missing+=" [$word]"
done
[ -z "$missing" ] && pass "test.sh --help names the stages, the package sets and the options" \
  || fail "test.sh --help does not name$missing"

for args in "--no-such-option" "normal bogus" "-j" "-j x"; do
  # shellcheck disable=SC2086
  run $args
  if [ $rc -eq 2 ] && [ ! -s "$work/out" ] && grep -q "test.sh" "$work/err" && nothing_ran; then
    pass "test.sh $args: refused with 2 before anything ran"
  else
    fail "test.sh $args: rc=$rc, out=[$(head -c 200 "$work/out")], err=[$(cat "$work/err")]"
  fi
done

checks_end
