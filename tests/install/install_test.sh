#!/usr/bin/env bash
# The installed tree, as a user or the package gets it: installs the build
# into a temporary DESTDIR under /usr and checks that bin holds exactly the
# programs and that each runs from there (each answers --version with the
# project's version, and --help names its manual page; a full-screen program started without a terminal says
# that it needs one), that each has a manual page in which mandoc finds
# nothing to warn about, that every data file of demo/ is among the
# examples of the documentation unchanged and nothing else is, and that the
# README and the changelog are with the documentation. Then installs it
# under a prefix of its own (cmake --install --prefix): the manual pages
# name the examples there, not under /usr.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION PACKAGE FULL_SCREEN PROGRAM...
# (PACKAGE: the package's name, also its documentation's directory;
# FULL_SCREEN: the names of the full-screen programs, in one word)
set -u
build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION PACKAGE FULL_SCREEN PROGRAM...}
src=${2:?} version=${3:?} package=${4:?}
read -ra full_screen <<<"${5:?}"
shift 5
programs=("$@")

. "$(dirname "$0")/../check_lib.sh"
scratch_dir install_test

root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
usr=$root/usr

# Nothing outside the prefix.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] && pass "everything lies under /usr" || fail "installed outside /usr: $outside"

# bin: exactly the programs, and each runs.
listed=$(ls "$usr/bin" 2>/dev/null | sort)
wanted=$(printf '%s\n' "${programs[@]}" | sort)
[ "$listed" = "$wanted" ] && pass "bin holds exactly: $(echo $wanted)" \
  || fail "bin holds [$(echo $listed)], expected [$(echo $wanted)]"
for p in "${programs[@]}"; do
  exe=$usr/bin/$p
  [ -f "$exe" ] && [ -x "$exe" ] || { fail "$p is not an executable in bin"; continue; }
  if [[ " ${full_screen[*]} " == *" $p "* ]]; then
    "$exe" </dev/null >"$work/$p.out" 2>"$work/$p.err"
    rc=$?
    if [ $rc -eq 2 ] && grep -q "needs a terminal" "$work/$p.err" && [ ! -s "$work/$p.out" ]; then
      pass "$p runs from bin and, without a terminal, says it needs one"
    else
      fail "$p without a terminal: rc=$rc, stderr: $(cat "$work/$p.err")"
    fi
  fi
  help=$("$exe" --help 2>&1 | grep -A1 '^Manual page:')
  [ "$help" = "Manual page: man $p" ] && pass "$p --help, installed: man $p" \
    || fail "$p --help, installed, says [$help]"
  out=$("$exe" --version 2>&1)
  rc=$?
  if [ $rc -eq 0 ] && [ "$out" = "$p (Tollbrook utilities) $version" ]; then
    pass "$p --version: $out"
  else
    fail "$p --version: rc=$rc, [$out]"
  fi
done

# Manual pages: one per program, no other, each clean and of this version.
man1=$usr/share/man/man1
listed=$(ls "$man1" 2>/dev/null | sort)
wanted=$(printf '%s.1.gz\n' "${programs[@]}" | sort)
[ "$listed" = "$wanted" ] && pass "man1 holds exactly: $(echo $wanted)" \
  || fail "man1 holds [$(echo $listed)], expected [$(echo $wanted)]"
for p in "${programs[@]}"; do
  page=$man1/$p.1.gz
  [ -f "$page" ] || { fail "no manual page for $p"; continue; }
  gzip -t "$page" 2>/dev/null || { fail "$p.1.gz is not gzip"; continue; }
  lint=$(mandoc -T lint -W warning "$page" 2>&1)
  [ $? -eq 0 ] && [ -z "$lint" ] && pass "mandoc -T lint finds nothing in $p.1" || fail "mandoc -T lint on $p.1: $lint"
  text=$(mandoc -T ascii "$page" 2>/dev/null | sed "s/.\x08//g")
  if grep -Eq "^ +$p - [a-z]" <<<"$text" && grep -q "^Tollbrook utilities $version " <<<"$text" \
     && grep -q "^EXIT STATUS" <<<"$text"; then
    pass "$p.1 names $p, gives its exit status and carries version $version"
  else
    fail "$p.1 lacks its NAME line, its EXIT STATUS or version $version"
  fi
done

# The examples: every data file of demo/ (not its scripts), unchanged, and
# nothing else.
data=$usr/share/doc/$package/examples
[ ! -e "$usr/share/$package" ] || fail "share/$package is still there"
mapfile -t sources < <(cd "$src/demo" && find . -type f ! -name '*.py' ! -name '*.sh' ! -path '*/__pycache__/*' | sort)
mapfile -t installed < <(cd "$data" 2>/dev/null && find . -type f | sort)
[ "${sources[*]}" = "${installed[*]}" ] && pass "share/doc/$package/examples holds the ${#sources[@]} demo data files" \
  || fail "share/doc/$package/examples holds [${installed[*]}], expected [${sources[*]}]"
for f in ./XDAT3.TXT ./XDAT4.TXT; do
  [ -f "$data/$f" ] || fail "demo data $f is not installed"
done
for f in "${sources[@]}"; do
  [ -f "$data/$f" ] || continue
  cmp -s "$src/demo/$f" "$data/$f" || fail "$f differs from demo/$f"
  [ "$(stat -c %a "$data/$f")" = 644 ] || fail "$f has mode $(stat -c %a "$data/$f"), not 644"
done

# Documentation.
if cmp -s "$src/README.md" "$usr/share/doc/$package/README.md"; then
  pass "the README is in share/doc/$package"
else
  fail "share/doc/$package/README.md is missing or differs"
fi
changelog=$usr/share/doc/$package/changelog.gz
if gzip -t "$changelog" 2>/dev/null && zcat "$changelog" | head -n1 | grep -qF "$package ($version) "; then
  pass "the changelog is in share/doc/$package, its first entry for $version"
else
  fail "share/doc/$package/changelog.gz: $(zcat "$changelog" 2>&1 | head -n1)"
fi

# What the heading printer does as its original did, and a newcomer would
# not guess, is told in its manual page and in the README: a count of 0 is
# 65536 files, a printed document named on the home menu ends the program,
# and a scan that runs out of files ends on "Unable to Open File".
headscan_page=$(zcat "$man1/headscan.1.gz" 2>/dev/null | mandoc -T ascii 2>/dev/null | sed "s/.\x08//g" | tr -s ' \n' ' ')
readme=$(tr -s ' \n' ' ' <"$src/README.md")
for told in "0 means 65536" "the document is printed and the program ends" "the scan ends on Unable to Open File"; do
  grep -qiF -- "$told" <<<"$headscan_page" && pass "headscan.1: $told" || fail "headscan.1 does not say: $told"
done
for told in "A count of 0 means 65,536 files" '"Print One Document" on the home menu prints the document and then ends the program' \
  'A scan that runs out of files before its count does ends on "Unable to Open File"'; do
  grep -qF -- "$told" <<<"$readme" && pass "README: $told" || fail "README does not say: $told"
done

# The manual pages name the paths they were installed under.
examples_in() { zcat "$1/share/man/man1/$2.1.gz" | sed 's/\\-/-/g' | grep -c -- "$3"; }
for p in "${full_screen[@]}"; do
  [ "$(examples_in "$usr" "$p" "/usr/share/doc/$package/examples")" -gt 0 ] \
    && pass "$p.1 under /usr names /usr/share/doc/$package/examples" || fail "$p.1 under /usr lacks its examples' path"
done
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" >"$work/prefix.log" 2>&1; then
  for p in "${programs[@]}"; do
    [ -f "$prefix/share/man/man1/$p.1.gz" ] || { fail "--prefix: no $p.1.gz"; continue; }
    elsewhere=$(zcat "$prefix/share/man/man1/$p.1.gz" | sed 's/\\-/-/g' | grep -c -- "/usr/share/\($package\|doc/$package\)")
    [ "$elsewhere" -eq 0 ] || fail "--prefix: $p.1 names /usr/share/... $elsewhere times"
  done
  for p in "${full_screen[@]}"; do
    [ "$(examples_in "$prefix" "$p" "$prefix/share/doc/$package/examples/")" -gt 0 ] \
      && pass "--prefix: $p.1 names $prefix/share/doc/$package/examples" || fail "--prefix: $p.1 lacks the prefix's examples"
  done
  [ -f "$prefix/share/doc/$package/examples/XDAT3.TXT" ] || fail "--prefix: no examples under the prefix"
else
  cat "$work/prefix.log"
  fail "cmake --install --prefix $prefix"
fi

checks_end
