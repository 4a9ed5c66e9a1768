#!/usr/bin/env bash
# The Debian package: builds it with cpack -G DEB from the build tree and
# inspects it with dpkg-deb. The control fields: the package's name, the
# project's version, this machine's architecture, a maintainer, a
# description, and a Depends that dpkg-shlibdeps worked out, naming (with a
# version where the library's package gives one) the package of every
# shared library the programs need (the ncurses and C++ runtime libraries
# among them), the printing libraries they load when a page needs them,
# and the font the PDFs are drawn with. The contents: the
# programs (stripped, without a .comment section, and hardened as Debian
# builds them: read-only relocations bound at the start, the stack
# protector, fortified calls), their manual pages, the examples, the README
# and the changelog, all under /usr and owned by root. Last, lintian -EvIL
# +pedantic finds nothing but the missing copyright file: there is no
# licence yet.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION PACKAGE PROGRAM...
set -u
build=${1:?usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION PACKAGE PROGRAM...}
src=${2:?} version=${3:?} package=${4:?}
shift 4
programs=("$@")

. "$(dirname "$0")/../check_lib.sh"
scratch_dir package_test

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/${package}_${version}_$arch.deb
[ -f "$deb" ] || { ls "$work"; echo "FAIL: no $(basename "$deb")"; exit 1; }
pass "built $(basename "$deb")"

echo "---- dpkg-deb -I"
dpkg-deb -I "$deb" | tee "$work/info"
echo "----"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
field Maintainer | grep -Eq '^[^<>]+ <[^<>@]+@[^<>@]+>$' || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
description=$(field Description)
[ -n "$(head -n1 <<<"$description")" ] && [ "$(wc -l <<<"$description")" -ge 3 ] \
  || fail "Description without a summary and a long text: [$description]"

# Depends: every package named once, with a version or none; among them
# (the libraries the programs link are checked below, from the programs
# themselves) the package of each library they load when a page first
# needs it, which the link does not show: each load_table of the sources
# names its library's soname and, for its failure, its package, which must
# be the package that holds the library; and that of the PDF's font (the
# sources' kFont, as fontconfig finds it).
depends=$(field Depends)
mapfile -t deps < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//;s/ *$//')
declare -A named=()
for d in "${deps[@]}"; do
  [ -n "$d" ] || { fail "Depends is empty"; continue; }
  name=${d%% *}
  [[ $d =~ ^[a-z0-9.+-]+(\ \(\>=\ [^\)]+\))?$ ]] || fail "Depends entry not a package and a version: [$d]"
  [ -z "${named[$name]:-}" ] || fail "Depends names $name twice: [$depends]"
  named[$name]=1
done
owner_of() { dpkg -S "$1" 2>/dev/null | grep -E "^[^:]+(:$arch)?: " | head -n1 | cut -d: -f1; }
mapfile -t loaded < <(grep -rhoE 'load_table\([^,]+, "[^"]+", "[^"]+"' "$src/platform" | cut -d'"' -f2,4)
[ ${#loaded[@]} -gt 0 ] || fail "no library loaded at first use found in the sources"
for entry in "${loaded[@]}"; do
  soname=${entry%%\"*} said=${entry##* }
  owner=$(owner_of "*/$soname")
  [ -n "$owner" ] || { fail "$soname, loaded when a page needs it, is in no installed package"; continue; }
  [ "$owner" = "$said" ] || fail "$soname is in $owner, but its failure names $said"
  [ -n "${named[$owner]:-}" ] || fail "Depends lacks $owner, of $soname, loaded when a page needs it: [$depends]"
done
font=$(sed -n 's/.*kFont = "\([^"]*\)".*/\1/p' "$src/platform/paper/pdf_sheets.cpp")
font_file=$(fc-match -f '%{file}' "$font" 2>/dev/null)
[ "$(fc-match -f '%{family}' "$font" 2>/dev/null)" = "$font" ] || fail "the PDF's font [$font] is not installed"
font_owner=$(owner_of "$font_file")
[ -n "$font_owner" ] && [ -n "${named[$font_owner]:-}" ] \
  || fail "Depends lacks [$font_owner], the PDF's font $font ($font_file): [$depends]"
# The same line as a user reads it in the package's information.
dpkg-deb -I "$deb" | grep -qxF " Depends: $depends" || fail "dpkg-deb -I shows no Depends: [$depends]"

# The contents.
dpkg-deb -c "$deb" >"$work/contents"
paths=$(awk '{print $6}' "$work/contents")
outside=$(grep -v '^\./usr/' <<<"$paths" | grep -vx '\./')
[ -z "$outside" ] || fail "entries outside /usr: $outside"
owners=$(awk '{print $2}' "$work/contents" | sort -u)
[ "$owners" = root/root ] || fail "owners: $(echo $owners)"
for p in "${programs[@]}"; do
  grep -Eq "^-rwxr-xr-x root/root .* \./usr/bin/$p$" "$work/contents" || fail "no executable ./usr/bin/$p"
  grep -q " \./usr/share/man/man1/$p\.1\.gz$" "$work/contents" || fail "no manual page ./usr/share/man/man1/$p.1.gz"
done
for f in share/doc/$package/examples/XDAT3.TXT share/doc/$package/examples/XDAT4.TXT share/doc/$package/README.md \
  share/doc/$package/changelog.gz; do
  grep -Eq "^-rw-r--r-- root/root .* \./usr/$f$" "$work/contents" || fail "no ./usr/$f"
done
binaries=$(grep -Ec ' \./usr/bin/[^/]+$' "$work/contents")
[ "$binaries" -eq ${#programs[@]} ] || fail "$binaries files in ./usr/bin, expected ${#programs[@]}"
[ $fails -eq 0 ] && pass "dpkg-deb -c lists the programs, their manual pages, the examples, the README and the changelog"

# The packaged programs: stripped, and each library they need comes from a
# package in Depends.
dpkg-deb -x "$deb" "$work/root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
for p in "${programs[@]}"; do
  exe=$work/root/usr/bin/$p
  [ -f "$exe" ] || continue
  file -b "$exe" | grep -q ', stripped' || fail "$p is not stripped: $(file -b "$exe")"
  readelf -SW "$exe" | grep -qF ' .comment ' && fail "$p keeps a .comment section"
  # Hardened: RELRO, bound now, the stack protector and fortified calls.
  readelf -lW "$exe" | grep -q GNU_RELRO || fail "$p: no RELRO"
  readelf -dW "$exe" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "$p: not bound now (-z now)"
  symbols=$(readelf --dyn-syms -W "$exe")
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$p: no stack protector"
  grep -Eq ' __[a-z]+_chk@' <<<"$symbols" || fail "$p: no fortified calls"
  for soname in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    so=$(sed 's/[.+]/\\&/g' <<<"$soname")
    owner=$(dpkg -S "*/$soname" 2>/dev/null \
      | grep -E "^[^:]+(:$arch)?: /(usr/)?lib/($multiarch/)?$so\$" | head -n1 | cut -d: -f1)
    [ -n "$owner" ] || { fail "$p needs $soname, which no installed package holds"; continue; }
    [ -n "${named[$owner]:-}" ] || fail "$p needs $soname of $owner, which Depends lacks"
  done
done
[ $fails -eq 0 ] && pass "Depends: $depends; the programs stripped and hardened"

# lintian, at its most searching: no tag but the copyright file's.
if command -v lintian >/dev/null; then
  lintian -EvIL +pedantic "$deb" >"$work/lintian" 2>&1
  tags=$(grep -E '^[A-Z]: ' "$work/lintian" | grep -v '^N: ')
  others=$(grep -vxF "E: $package: no-copyright-file" <<<"$tags")
  if grep -qxF "E: $package: no-copyright-file" <<<"$tags" && [ -z "$others" ]; then
    pass "lintian -EvIL +pedantic: only no-copyright-file (no licence yet)"
  else
    fail "lintian -EvIL +pedantic: $(cat "$work/lintian")"
  fi
else
  fail "lintian is not installed (tools/install-deps.sh test)"
fi

checks_end
