#!/usr/bin/env bash
# The demos as a newcomer runs them, under tmux (./demo.sh -b on this
# build, which builds nothing): first a screenful of what to press and a
# wait for ENTER, then the program.
#  - headscan: a scan of every file (count 0) prints exactly the demo's
#    files, the four documents and the two basic files, and never its own
#    printer file, which lies outside drive C; the pages are shown at the
#    end, and the program's last line says where they went;
#  - Ctrl-C in headscan after a scan of one file: the demo's ending still
#    shows that page;
#  - Ctrl-C in the record patcher's records after "Write Y/N?" y: the
#    ending says that the copy is empty and why;
#  - each time the scratch directory (drive C) is gone at the end.
# $1: the build directory.
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/tmux_lib.sh"
from_build "$1" pclview=tools/pclview headscan=headscan/headscan recpatch=recpatch/recpatch
demo=$(cd "$here/../.." && pwd)/demo.sh

tmux_test demo
# The demo's scratch directories go here, to be seen gone.
mkdir "$work/tmp" "$work/home"

# Starts ./demo.sh ARGS in session $1; its exit status goes to $work/$1.rc.
# PAGER=cat: the pages stand in the pane's history.
start_demo() {
  local name=$1
  shift
  start_session "$name" "$work" \
    "TMPDIR='$work/tmp' HOME='$work/home' PAGER=cat '$demo' -b '$build' $*; echo \$? >'$work/$name.rc'"
}
# The screenful before the program, then ENTER.
told_then_enter() {
  local name=$1
  shift
  if wait_for screen_has "$name" "Press ENTER to start"; then
    local shown word missing=
    shown=$(pane "$name")
    for word in "$@"; do grep -qF -- "$word" <<<"$shown" || missing+=" [$word]"; done
    [ -z "$missing" ] && pass "$name: what to press is told first" || fail "$name: the screenful lacks$missing"
  else
    fail_now "$name" "$name: no screenful before the program"
  fi
  tmx send-keys -t "$name" Enter
}
no_scratch_left() {
  [ -z "$(ls -A "$work/tmp")" ] && pass "$1: the scratch directory is gone" \
    || fail "$1: left in TMPDIR: $(ls -A "$work/tmp")"
}
# The names at the top of the pages of printer file $1, one a line.
page_names() { "$pclview" "$1" | sed -n 's/^ \{20\}\([^ ]\{1,\}\)$/\1/p'; }

# --- headscan: a scan of every file -------------------------------------------
start_demo scan headscan
told_then_enter scan "0 scans all of them" "No Headings" "Print One Document" "Esc" "q is not a key that quits"
expect_row scan 20 "Press ENTER When Ready" "scan: the home menu"
tmx send-keys -t scan Enter
expect_row scan 21 "Enter Number of Files To Scan" "scan: the scan menu"
tmx send-keys -t scan 0 Enter
expect_row scan 22 "Unable to Open File" "scan: the directory scanned to its end"
tmx send-keys -t scan Enter
expect_row scan 20 "Press ENTER When Ready" "scan: back home"
tmx send-keys -t scan Escape
wait_for ended scan || fail_now scan "scan: the demo did not end"
[ "$(rc_of scan)" = 0 ] || fail "scan: the demo's status is $(rc_of scan)"
names=$(page_names "$build/pages.pcl" | paste -sd ' ' -)
[ "$names" = "ANNUAL.TXT LETTER.TXT MINUTES.TXT PRICES.TXT XDAT115.TXT XDAT116.TXT" ] \
  && pass "scan: the pages are those of the demo's six files, none of the printer file" \
  || fail "scan: the pages are of [$names]"
pane_ever_had scan "---- page 6 ----" && pane_ever_had scan "The printed pages: " \
  && pass "scan: the pages are shown at the end" || fail "scan: no pages shown: $(pane scan)"
pane_ever_had scan "LPT1: 6 pages to $build/pages.pcl" && pass "scan: the program said where the pages went" \
  || fail "scan: no line of where the pages went"
no_scratch_left scan

# --- headscan: Ctrl-C after a scan of one file ---------------------------------
start_demo cut headscan
told_then_enter cut "4, ENTER"
expect_row cut 20 "Press ENTER When Ready" "cut: the home menu"
tmx send-keys -t cut Enter
expect_row cut 21 "Enter Number of Files To Scan" "cut: the scan menu"
tmx send-keys -t cut 1 Enter
# One file: printed, and the scan goes home without a word.
expect_row cut 20 "Press ENTER When Ready" "cut: back home after one file"
tmx send-keys -t cut C-c
wait_for ended cut || fail_now cut "cut: the demo did not end after Ctrl-C"
[ "$(rc_of cut)" = 130 ] || fail "cut: the demo's status after Ctrl-C is $(rc_of cut), not 130"
if pane_ever_had cut "---- page 1 ----" && pane_ever_had cut "ANNUAL.TXT" && pane_ever_had cut "The printed pages: "; then
  pass "cut: after Ctrl-C the page printed is shown"
else
  fail "cut: after Ctrl-C: $(pane cut)"
fi
no_scratch_left cut

# --- recpatch: Ctrl-C in the records ------------------------------------------
start_demo patch
told_then_enter patch "XDAT3.TXT" "XDAT4.TXT" "keeps its default" "Write Y/N?" "F5" "F10" "Esc"
wait_for screen_has patch "File XDAT" || fail_now patch "patch: no dialogue"
tmx send-keys -t patch 3 Enter
for prompt in "Start:" "Record Size:" "View:" "Change Byte:"; do
  wait_for screen_has patch "$prompt" || fail_now patch "patch: no prompt $prompt"
  tmx send-keys -t patch Enter
done
wait_for screen_has patch "Write Y/N?" || fail_now patch "patch: no Write Y/N?"
tmx send-keys -t patch y
wait_for screen_has patch "Record: 1" || fail_now patch "patch: no record shown"
tmx send-keys -t patch C-c
wait_for ended patch || fail_now patch "patch: the demo did not end after Ctrl-C"
[ "$(rc_of patch)" = 130 ] || fail "patch: the demo's status after Ctrl-C is $(rc_of patch), not 130"
pane_ever_had patch "The copy you asked for, XDAT7.TXT, is empty" && pane_ever_had patch "Ctrl-C ended the program" \
  && pass "patch: after Ctrl-C the ending says that the copy is empty, and why" \
  || fail "patch: after Ctrl-C: $(pane patch)"
no_scratch_left patch

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all demo checks passed"
