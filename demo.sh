#!/usr/bin/env bash
# Builds the programs and starts one of them on the bundled demo data:
#   ./demo.sh            the record patcher
#   ./demo.sh headscan   the heading printer, printing to a file; its pages
#                        are shown with pclview when it ends
#   ./demo.sh -b DIR ... the programs of a build that is there already
#                        (e.g. build/test): nothing installed or built
# Installs only what building them needs; the tools pclview and menus are
# built beside them. Before the program starts, a screenful says what to
# press. Drive C is a scratch directory with copies of the demo files,
# removed at the end (also after Ctrl-C, which keeps the demo's ending);
# what the demo leaves, the printed pages and the copy the record patcher
# wrote, is in the build directory.
set -euo pipefail
usage() { echo "usage: $0 [-b BUILD_DIR] [recpatch|headscan]" >&2; exit 2; }
build=
if [ "${1:-}" = -b ]; then
  [ $# -ge 2 ] && [ -d "$2" ] || usage
  build=$(cd "$2" && pwd)
  shift 2
fi
cd "$(dirname "$0")"
. tools/script_lib.sh
program=${1:-recpatch}
case $program in
  recpatch|headscan) ;;
  *) usage ;;
esac
[ $# -le 1 ] || usage
if [ -z "$build" ]; then
  build=build/demo
  ./tools/install-deps.sh build
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j "$(processors)" --target "$program" pclview menus
fi
top=$PWD
out=$(cd "$build" && pwd)
shown_out=$out
[ "${out#"$top"/}" != "$out" ] && shown_out=${out#"$top"/}
bin=$out/$program/$program
pclview=$out/tools/pclview
[ -x "$bin" ] && [ -x "$pclview" ] || { echo "$0: no $program or pclview in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tollbrook-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
cd "$work"
examples="The same sample files come with the Debian package, in
/usr/share/doc/tollbrook-utilities/examples."

# Waits for ENTER when a user is at the terminal; Ctrl-C there leaves.
start_on_enter() {
  echo
  if [ -t 0 ]; then
    read -r -p "Press ENTER to start (Ctrl-C leaves). " _ || { echo; exit 130; }
  fi
}

# Runs the program; Ctrl-C ends it, not the demo, whose ending follows.
# Its status is kept: 2 when it never started (why is on standard error).
status=0
run() {
  trap 'interrupted=1' INT
  "$@" || status=$?
  trap - INT
  [ $status -ne 2 ] || exit 2
}
interrupted=0

if [ "$program" = recpatch ]; then
  cp "$top"/demo/XDAT3.TXT "$top"/demo/XDAT4.TXT .
  rm -f "$out/XDAT7.TXT"
  cat <<EOF
The record patcher, on copies of the demo data (drive C is a scratch
directory):
  XDAT3.TXT   5 records of 384 bytes
  XDAT4.TXT   4 records of 640 bytes, the last one short

What to press:
  3 (or 4), ENTER   the data file
  ENTER             on each further prompt keeps its default: the start,
                    the record size, the records shown, the byte to change
  y                 at "Write Y/N?" writes the copy, XDAT7.TXT (another key:
                    no copy, the records are only shown)
  ENTER, F5, F10    on a record: the next one; F5 deletes it from the copy;
                    F10 copies the rest without showing it
  Esc               ends the program, at any prompt or record
The input is never written. As in the original, q is not a key that quits.
EOF
  start_on_enter
  run "$bin"
  if [ -s XDAT7.TXT ]; then
    mv XDAT7.TXT "$out/XDAT7.TXT"
    echo "The copy you wrote: $shown_out/XDAT7.TXT ($(stat -c %s "$out/XDAT7.TXT") bytes)"
  elif [ -e XDAT7.TXT ]; then
    echo "The copy you asked for, XDAT7.TXT, is empty: no record reached it."
    if [ $interrupted -eq 1 ]; then
      echo "Ctrl-C ended the program before the records of the block on the screen were"
      echo "written; ENTER to the last record, or F10, writes them."
    else
      echo "Esc in the record view stops before the records of the block on the screen"
      echo "are written; ENTER to the last record, or F10, writes them."
    fi
  fi
  echo "$examples"
  [ $interrupted -eq 0 ] || exit 130
  exit 0
fi

# The menus and the documents share the directory, as drive C; the printer
# file stays outside it, so that a scan never prints it.
cp "$top"/demo/XDAT115.TXT "$top"/demo/XDAT116.TXT "$top"/demo/documents/*.TXT .
pages=$out/pages.pcl
rm -f "$pages"
cat <<EOF
The heading printer, on the sample menus and documents (drive C is a
scratch directory with copies of them):
  ANNUAL.TXT LETTER.TXT MINUTES.TXT PRICES.TXT  the documents
  XDAT115.TXT XDAT116.TXT   the menus' basic files, which a scan of every
                            file prints too, as pages with "No Headings"
The pages go to $shown_out/pages.pcl and are shown when the program ends.

What to press:
  ENTER             on the home menu: "Scan Files of This Directory"
  4, ENTER          the number of files to scan, in the order of their names;
                    0 scans all of them and ends on "Unable to Open File"
                    (there is no further file): a key goes back home
  Down, a name      "Print One Document": type LETTER.TXT, ENTER; it is
                    printed and the program ends
  Esc               on the home menu: ends the program
As in the original, q is not a key that quits.
EOF
start_on_enter
LPT1=$pages run "$bin"
if [ -s "$pages" ]; then
  if [ -t 1 ]; then
    pager=${PAGER:-$(command -v less || command -v more || echo cat)}
    "$pclview" "$pages" | $pager || true
  else
    "$pclview" "$pages"
  fi
  echo "The printed pages: $shown_out/pages.pcl"
  echo "  as text:  $shown_out/tools/pclview $shown_out/pages.pcl"
  echo "  as a PDF: $shown_out/tools/pclview --pdf -o pages.pdf $shown_out/pages.pcl"
else
  echo "Nothing was printed."
fi
echo "$examples"
[ $interrupted -eq 0 ] || exit 130
exit 0
