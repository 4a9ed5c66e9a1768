#!/usr/bin/env bash
# Builds the programs and starts one of them on the bundled demo data:
#   ./demo.sh            the record patcher
#   ./demo.sh headscan   the heading printer, printing to a file; its pages
#                        are shown with pclview when it ends
set -euo pipefail
cd "$(dirname "$0")"
program=${1:-recpatch}
case $program in
  recpatch|headscan) ;;
  *) echo "usage: $0 [recpatch|headscan]" >&2; exit 2 ;;
esac
./tools/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build/demo -j "$(nproc 2>/dev/null || echo 2)" --target "$program" pclview
top=$PWD
work=$(mktemp -d)
cd "$work"

if [ "$program" = recpatch ]; then
  cp "$top"/demo/XDAT3.TXT "$top"/demo/XDAT4.TXT .
  "$top/build/demo/recpatch/recpatch"
  echo "Demo files in $work: XDAT3.TXT (384-byte records, type 3), XDAT4.TXT (640-byte records, type 4)"
  [ -e XDAT7.TXT ] && echo "The copy you wrote: $work/XDAT7.TXT"
  exit 0
fi

# The menus and the documents share the directory, as drive C.
cp "$top"/demo/XDAT115.TXT "$top"/demo/XDAT116.TXT "$top"/demo/documents/*.TXT .
LPT1="$work/pages.pcl" "$top/build/demo/headscan/headscan"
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
exit 0
