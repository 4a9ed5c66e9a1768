#!/usr/bin/env bash
# Sessions on a real terminal (tmux) recorded with --record, then replayed
# with --keys without a terminal: the heading printer printing one named
# document and scanning the folder prints the same bytes as the live run,
# from its record and from a key file written by hand; the record patcher
# writes the same copy. The record is a key file at every key: one taken
# while the live session still runs reads as the keys so far.
# $1: the build directory.
set -euo pipefail

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" recpatch=recpatch/recpatch headscan=headscan/headscan
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
tmux_test keys_replay

wait_text() { wait_for screen_has "$1" "$2" || fail_now "$1" "\"$2\" never appeared"; }

# A fresh drive C with the sample menus and documents: $1.
documents() {
  mkdir -p "$1"
  cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$1"/
}

# The replay of key file $2 by program $1 in drive $3, without a terminal,
# its pages to $4.
replay() {
  (cd "$3" && env -u TERM LPT1="$4" DRIVE_C="$3" "$1" --keys "$2" </dev/null >"$work/replay.out" 2>"$work/replay.err")
}

# headscan printing one named document, live and recorded.
drive=$work/one
documents "$drive"
start_session one "$drive" "LPT1='$work/one.live.pcl' '$headscan' --record '$work/one.keys'; echo \$? >'$work/one.rc'"
wait_text one "Press ENTER When Ready"
tmx send-keys -t one Down
wait_text one "Enter Filename"
tmx send-keys -t one -l "MINUTES.TXT"
wait_text one "MINUTES.TXT"
tmx send-keys -t one Enter
wait_for ended one || fail_now one "headscan did not end after printing one document"
[[ $(rc_of one) == 0 ]] || fail_now one "exit code $(rc_of one)"
grep -q "Minutes of the Board" "$work/one.live.pcl" || fail_now one "the live run printed no headings"
replay "$headscan" "$work/one.keys" "$drive" "$work/one.replay.pcl" || fail "replay of one document: $(cat "$work/replay.err")"
cmp -s "$work/one.live.pcl" "$work/one.replay.pcl" && pass "one document: the replayed record prints the same bytes" ||
  fail "one document: the replay printed other bytes; the record: $(cat "$work/one.keys")"
printf 'Down "MINUTES.TXT" Enter\n' >"$work/one.hand.keys"
replay "$headscan" "$work/one.hand.keys" "$drive" "$work/one.hand.pcl" || fail "one document by hand: $(cat "$work/replay.err")"
cmp -s "$work/one.live.pcl" "$work/one.hand.pcl" && pass "one document: a key file by hand prints the same bytes" ||
  fail "one document: the key file by hand printed other bytes"

# headscan scanning the folder, live and recorded; the record read while
# the session waits at the exhausted directory's message.
drive=$work/scan
documents "$drive"
start_session scan "$drive" "LPT1='$work/scan.live.pcl' '$headscan' --record '$work/scan.keys'; echo \$? >'$work/scan.rc'"
wait_text scan "Press ENTER When Ready"
tmx send-keys -t scan Enter
wait_text scan "Enter Number of Files To Scan"
tmx send-keys -t scan 0
wait_for row_has scan 5 "0" || fail_now scan "the count was not shown"
tmx send-keys -t scan Enter
wait_text scan "Unable to Open File"
keys_so_far=$(grep -v '^#' "$work/scan.keys" | tr -s ' \n' ' ')
[[ $keys_so_far == 'Enter "0" Enter ' ]] && pass "the record holds the keys so far while the session runs" ||
  fail "the record while the session runs: [$keys_so_far]"
tmx send-keys -t scan Enter
wait_text scan "Press ENTER When Ready"
tmx send-keys -t scan Escape
wait_for ended scan || fail_now scan "headscan did not end after Esc"
[[ $(rc_of scan) == 0 ]] || fail_now scan "exit code $(rc_of scan)"
[[ $(grep -c $'\f' "$work/scan.live.pcl") == 6 ]] || fail_now scan "the live scan did not print six pages"
replay "$headscan" "$work/scan.keys" "$drive" "$work/scan.replay.pcl" || fail "replay of the scan: $(cat "$work/replay.err")"
cmp -s "$work/scan.live.pcl" "$work/scan.replay.pcl" && pass "the scan: the replayed record prints the same bytes" ||
  fail "the scan: the replay printed other bytes; the record: $(cat "$work/scan.keys")"
printf 'Enter "0" Enter\nEnter Esc\n' >"$work/scan.hand.keys"
replay "$headscan" "$work/scan.hand.keys" "$drive" "$work/scan.hand.pcl" || fail "the scan by hand: $(cat "$work/replay.err")"
cmp -s "$work/scan.live.pcl" "$work/scan.hand.pcl" && pass "the scan: a key file by hand prints the same bytes" ||
  fail "the scan: the key file by hand printed other bytes"

# recpatch deleting a record and copying the rest, live and recorded.
drive=$work/patch
mkdir -p "$drive"
for r in 1 2 3 4; do printf "RECORD %d %*s" $r 375 '' | tr ' ' "$r"; done >"$drive/XDAT3.TXT"
start_session patch "$drive" "'$recpatch' --record '$work/patch.keys'; echo \$? >'$work/patch.rc'"
wait_text patch "File XDAT"
tmx send-keys -t patch 3 Enter
for prompt in "Start:" "Record Size:" "View:" "Change Byte:"; do
  wait_text patch "$prompt"
  tmx send-keys -t patch Enter
done
wait_text patch "Write Y/N?"
tmx send-keys -t patch Y
wait_text patch "Record: 1"
tmx send-keys -t patch Enter
wait_text patch "Record: 2"
tmx send-keys -t patch F5
wait_text patch "Record: 3"
tmx send-keys -t patch F10
wait_for ended patch || fail_now patch "recpatch did not end after F10"
[[ $(rc_of patch) == 0 ]] || fail_now patch "exit code $(rc_of patch)"
mv "$drive/XDAT7.TXT" "$work/patch.live"
[[ $(stat -c %s "$work/patch.live") == 1152 ]] || fail_now patch "the live copy is not three records"
replay "$recpatch" "$work/patch.keys" "$drive" "$work/unused.pcl" || fail "replay of the patch: $(cat "$work/replay.err")"
cmp -s "$work/patch.live" "$drive/XDAT7.TXT" && pass "recpatch: the replayed record writes the same copy" ||
  fail "recpatch: the replay wrote another copy; the record: $(cat "$work/patch.keys")"

((fails == 0)) || exit 1
echo "PASS: keys replay"
