#!/usr/bin/env bash
# The installed tree, as a user or the package gets it: installs the build
# into a temporary DESTDIR under /usr and checks that bin holds exactly the
# programs and that each runs from there (a tool answers --version with the
# project's version; a full-screen program started without a terminal says
# that it needs one), that each has a manual page in which mandoc finds
# nothing to warn about, that every data file of demo/ is in the shared data
# directory unchanged and nothing else is, and that the README is with the
# documentation.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM...
set -u
build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM...}
src=$2 version=$3
shift 3
programs=("$@")
package=tollbrook-utilities

work=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }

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
  case $p in
    recpatch | headscan)
      "$exe" </dev/null >"$work/$p.out" 2>"$work/$p.err"
      rc=$?
      if [ $rc -eq 2 ] && grep -q "needs a terminal" "$work/$p.err" && [ ! -s "$work/$p.out" ]; then
        pass "$p runs from bin and, without a terminal, says it needs one"
      else
        fail "$p without a terminal: rc=$rc, stderr: $(cat "$work/$p.err")"
      fi
      ;;
    *)
      out=$("$exe" --version 2>&1)
      rc=$?
      if [ $rc -eq 0 ] && [ "$out" = "$p (Tollbrook utilities) $version" ]; then
        pass "$p --version: $out"
      else
        fail "$p --version: rc=$rc, [$out]"
      fi
      ;;
  esac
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

# Shared data: every data file of demo/ (not its scripts), unchanged, and
# nothing else.
data=$usr/share/$package
mapfile -t sources < <(cd "$src/demo" && find . -type f ! -name '*.py' ! -name '*.sh' ! -path '*/__pycache__/*' | sort)
mapfile -t installed < <(cd "$data" 2>/dev/null && find . -type f | sort)
[ "${sources[*]}" = "${installed[*]}" ] && pass "share/$package holds the ${#sources[@]} demo data files" \
  || fail "share/$package holds [${installed[*]}], expected [${sources[*]}]"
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

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $((fails > 0))
