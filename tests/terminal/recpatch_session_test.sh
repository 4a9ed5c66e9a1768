#!/usr/bin/env bash
# A whole record patcher session on a real terminal (tmux): the dialogue
# typed, the first record shown as a dump, F5 deletes it, F10 runs to the
# end, and the copy XDAT7.TXT holds exactly the records that were kept.
# $1: the build directory.
set -euo pipefail

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=recpatch/recpatch
tmux_test recpatch_session

# Each step stands on the one before: a failure ends the test at once, with
# the screen it saw (fail_now).
# Waits until the screen holds the text.
wait_text() { wait_for screen_has rp "$1" || fail_now rp "\"$1\" never appeared"; }

# One 384-byte record: "RECORD k ", three bytes that show no character, and
# the filler letter.
record() {
  printf 'RECORD %d ' "$1"
  printf '\247\001\377'
  printf '%*s' 372 '' | tr ' ' "$2"
}

record 1 A >"$work/XDAT3.TXT"
record 2 B >>"$work/XDAT3.TXT"
record 3 C >>"$work/XDAT3.TXT"
cp "$work/XDAT3.TXT" "$work/input.orig"
{ record 2 B; record 3 C; } >"$work/expected"

tmx new-session -d -s rp -x 80 -y 25 \
  "cd '$work' && DRIVE_C='$work' '$bin'; echo \$? >'$work/rp.rc'"

wait_text "File XDAT"
tmx send-keys -t rp 3 Enter
wait_text "Start:"
tmx send-keys -t rp Enter
wait_text "Record Size:"
tmx send-keys -t rp Enter
wait_text "View:"
tmx send-keys -t rp Enter
wait_text "Change Byte:"
tmx send-keys -t rp Enter
wait_text "Write Y/N?"
tmx send-keys -t rp Y

wait_text "Record: 1"
shown=$(pane rp)
row() { sed -n "$(($1 + 1))p" <<<"$shown"; }
# The character row, then the high and the low hexadecimal digits.
[[ $(row 0) == "RECORD 1    AAAA"* ]] || fail_now rp "character row: $(row 0)"
[[ $(row 1) == "544454232A0F4444"* ]] || fail_now rp "high digits: $(row 1)"
[[ $(row 2) == "253F2401071F1111"* ]] || fail_now rp "low digits: $(row 2)"
# The fifth dump line holds the record's last 64 bytes.
[[ $(row 12) == "$(printf 'A%.0s' {1..64})" ]] || fail_now rp "fifth line: $(row 12)"
[[ $(row 24) == "ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort  Record: 1"* ]] ||
  fail_now rp "status line: $(row 24)"

tmx send-keys -t rp F5
wait_text "Record: 2"
pane rp | head -1 | grep -q "^RECORD 2    BBBB" || fail_now rp "second record not shown"
tmx send-keys -t rp F10

wait_for ended rp || fail_now rp "recpatch did not end after F10"
[[ $(rc_of rp) == 0 ]] || fail_now rp "exit code $(rc_of rp)"
cmp "$work/XDAT7.TXT" "$work/expected" || fail_now rp "the copy differs from the kept records"
cmp "$work/XDAT3.TXT" "$work/input.orig" || fail_now rp "the input was written"
echo "PASS: recpatch session"
