#!/usr/bin/env bash
# Builds the programs and starts one of them on the bundled demo data:
#   ./demo.sh            the record patcher
#   ./demo.sh headscan   the heading printer, printing to a file; its pages
#                        are shown with pclview when it ends
# Installs only what building them needs; the tools pclview and menus are
# built beside them.
set -euo pipefail
cd "$(dirname "$0")"
program=${1:-recpatch}
case $program in
  recpatch|headscan) ;;
  *) echo "usage: $0 [recpatch|headscan]" >&2; exit 2 ;;
esac
./tools/install-deps.sh build
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build/demo -j "$(nproc 2>/dev/null || echo 2)" --target "$program" pclview menus
top=$PWD
work=$(mktemp -d)
cd "$work"
examples="The same sample files come with the Debian package, in
/usr/share/doc/tollbrook-utilities/examples."

# The program's own status: 2 when it never started (why is on standard error).
run() {
  local status=0
  "$@" || status=$?
  [ $status -eq 0 ] || exit $status
}

if [ "$program" = recpatch ]; then
  cp "$top"/demo/XDAT3.TXT "$top"/demo/XDAT4.TXT .
  run "$top/build/demo/recpatch/recpatch"
  echo "Demo files in $work:"
  echo "XDAT3.TXT (384-byte records, type 3), XDAT4.TXT (640-byte records, type 4)"
  if [ -s XDAT7.TXT ]; then
    echo "The copy you wrote: $work/XDAT7.TXT ($(stat -c %s XDAT7.TXT) bytes)"
  elif [ -e XDAT7.TXT ]; then
    echo "The copy you asked for, XDAT7.TXT, is empty: no record reached it."
    echo "Esc in the record view stops before the records of the block on the screen"
    echo "are written; ENTER to the last record, or F10, writes them."
  fi
  echo "$examples"
  exit 0
fi

# The menus and the documents share the directory, as drive C.
cp "$top"/demo/XDAT115.TXT "$top"/demo/XDAT116.TXT "$top"/demo/documents/*.TXT .
LPT1="$work/pages.pcl" run "$top/build/demo/headscan/headscan"
if [ -s pages.pcl ]; then
  if [ -t 1 ]; then
    pager=${PAGER:-$(command -v less || command -v more || echo cat)}
    "$top/build/demo/tools/pclview" pages.pcl | $pager
  else
    "$top/build/demo/tools/pclview" pages.pcl
  fi
  echo "The printed pages: $work/pages.pcl (shown with build/demo/tools/pclview)"
else
  echo "Nothing was printed. Demo files in $work"
fi
echo "$examples"
exit 0
