#!/usr/bin/env bash
# The command lines of the programs and the project's own tools. Each
# answers --help (on standard output, status 0) and --version (its name, the
# project and the version), fails on a full disk with a line saying so (1),
# and meets a wrong option with a usage message on standard error and
# status 2. The full-screen programs take no other argument either (2,
# before anything of the terminal is touched). Then pclview's file
# argument: a file, standard input
# and "-" give the same pages, "--" lets a file begin with "-", a second
# file is a wrong argument (2), a file that cannot be read or an output
# that cannot be written gives 1 with a message naming it.
# Usage: command_lines_test.sh VERSION FULL_SCREEN PROGRAM_PATH...
# (FULL_SCREEN: the names of the full-screen programs among them, in one
# word, as the build defines them)
set -u
version=${1:?usage: command_lines_test.sh VERSION FULL_SCREEN PROGRAM_PATH...}
full_screen=" ${2:?} "
shift 2
tools=()
for t in "$@"; do tools+=("$(cd "$(dirname "$t")" && pwd)/$(basename "$t")"); done

. "$(dirname "$0")/../check_lib.sh"
scratch_dir command_lines_test

# run TOOL ARGS...: sets rc; standard output and error in $work/out, $work/err.
run() { "$@" >"$work/out" 2>"$work/err" </dev/null; rc=$?; }

for tool in "${tools[@]}"; do
  name=$(basename "$tool")
  run "$tool" --help
  if [ $rc -eq 0 ] && grep -qi "usage: *$name" "$work/out" && [ ! -s "$work/err" ]; then
    pass "$name --help"
  else
    fail "$name --help: rc=$rc, out=[$(head -c 200 "$work/out")], err=[$(cat "$work/err")]"
  fi
  run "$tool" --version
  if [ $rc -eq 0 ] && [ "$(cat "$work/out")" = "$name (Tollbrook utilities) $version" ]; then
    pass "$name --version"
  else
    fail "$name --version: rc=$rc, [$(cat "$work/out")]"
  fi
  if [ -w /dev/full ]; then
    for option in --help --version; do
      "$tool" $option >/dev/full 2>"$work/err"
      rc=$?
      if [ $rc -eq 1 ] && grep -q "^$name: cannot write standard output: " "$work/err"; then
        pass "$name $option to a full disk: status 1, said on standard error"
      else
        fail "$name $option to a full disk: rc=$rc, err=[$(cat "$work/err")]"
      fi
    done
  fi
  run "$tool" --no-such-option
  if [ $rc -eq 2 ] && [ ! -s "$work/out" ] && grep -qi "usage: *$name" "$work/err" \
     && grep -q -- "--no-such-option" "$work/err"; then
    pass "$name --no-such-option: usage on standard error, status 2"
  else
    fail "$name --no-such-option: rc=$rc, out=[$(cat "$work/out")], err=[$(cat "$work/err")]"
  fi
  [[ $full_screen == *" $name "* ]] || continue
  # What the full-screen programs say of themselves: the files and settings
  # they use, and where their manual page is.
  run "$tool" --help
  for word in DRIVE_C TERM "man $name" "Exit status"; do
    grep -qF -- "$word" "$work/out" || fail "$name --help does not name $word"
  done
  [ "$name" = headscan ] && ! grep -qF LPT1 "$work/out" && fail "headscan --help does not name LPT1"
  # Run from the build tree: also the page made there, filled in, and a
  # command that shows it where there is no man (mandoc, of the build's
  # packages; its pager is more, which every Debian has).
  shown=$(sed -n "s/^This build's, before installing: //p" "$work/out")
  page=${shown#mandoc -l }
  examples=$(sed -n 's/\\-/-/g; /^\.I \/.*\/$/p' "$page" 2>/dev/null | head -n1 | cut -c4-)
  if [ "$shown" = "mandoc -l $page" ] && [ -f "$page" ] && ! grep -q '@[A-Z_]*@' "$page" &&
     [ -f "$examples/XDAT3.TXT" ] &&
     env -i PATH=/usr/bin:/bin mandoc -l "$page" </dev/null 2>&1 | sed 's/.\x08//g' | grep -Eq "^ +$name - [a-z]"; then
    pass "$name --help from the build tree: $shown, the page filled in for the sources"
  else
    fail "$name --help from the build tree: [$shown], examples [$examples]"
  fi
  for args in "XDAT3.TXT" "--help --version" "-"; do
    # shellcheck disable=SC2086
    run "$tool" $args
    if [ $rc -eq 2 ] && [ ! -s "$work/out" ] && grep -qi "usage: *$name" "$work/err"; then
      pass "$name $args: usage on standard error, status 2"
    else
      fail "$name $args: rc=$rc, out=[$(cat "$work/out")], err=[$(cat "$work/err")]"
    fi
  done
done

pclview=
for tool in "${tools[@]}"; do [ "$(basename "$tool")" = pclview ] && pclview=$tool; done
if [ -z "$pclview" ]; then
  echo "FAIL: pclview is not among the tools"
  exit 1
fi

# Two pages, the second underlined in part.
printf 'NAME\r\n\x1b&a5CTitle\fA\x1b&dDB\x1b&d@C\f' >"$work/pages.pcl"
expected=$'---- page 1 ----\nNAME\n     Title\n---- page 2 ----\nABC\n ^'
run "$pclview" "$work/pages.pcl"
[ $rc -eq 0 ] && [ "$(cat "$work/out")" = "$expected" ] && pass "pclview FILE" \
  || fail "pclview FILE: rc=$rc, [$(cat "$work/out")]"
"$pclview" <"$work/pages.pcl" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] && [ "$(cat "$work/out")" = "$expected" ] && pass "pclview < FILE" \
  || fail "pclview < FILE: rc=$rc, [$(cat "$work/out")]"
"$pclview" - <"$work/pages.pcl" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] && [ "$(cat "$work/out")" = "$expected" ] && pass "pclview - < FILE" \
  || fail "pclview - < FILE: rc=$rc, [$(cat "$work/out")]"
cp "$work/pages.pcl" "$work/-odd.pcl"
(cd "$work" && "$pclview" -- -odd.pcl >out 2>err)
rc=$?
[ $rc -eq 0 ] && [ "$(cat "$work/out")" = "$expected" ] && pass "pclview -- -odd.pcl" \
  || fail "pclview -- -odd.pcl: rc=$rc, err=[$(cat "$work/err")]"
run "$pclview" "$work/pages.pcl" "$work/pages.pcl"
[ $rc -eq 2 ] && [ ! -s "$work/out" ] && grep -qi "usage: *pclview" "$work/err" \
  && pass "pclview with two files: status 2" || fail "pclview with two files: rc=$rc, err=[$(cat "$work/err")]"
run "$pclview" "$work/missing.pcl"
[ $rc -eq 1 ] && [ ! -s "$work/out" ] && grep -q "missing.pcl" "$work/err" \
  && pass "pclview on a missing file: status 1" || fail "pclview on a missing file: rc=$rc, err=[$(cat "$work/err")]"
run "$pclview" "$work"
[ $rc -eq 1 ] && [ ! -s "$work/out" ] && grep -q "$work" "$work/err" \
  && pass "pclview on a directory: status 1" || fail "pclview on a directory: rc=$rc, err=[$(cat "$work/err")]"
if [ -w /dev/full ]; then
  "$pclview" "$work/pages.pcl" >/dev/full 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] && grep -q "write" "$work/err" && pass "pclview to a full disk: status 1" \
    || fail "pclview to a full disk: rc=$rc, err=[$(cat "$work/err")]"
fi

checks_end
