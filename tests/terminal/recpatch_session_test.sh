#!/usr/bin/env bash
# A whole record patcher session on a real terminal (tmux): the dialogue
# typed, the first record shown as a dump, F5 deletes it, F10 runs to the
# end, and the copy XDAT7.TXT holds exactly the records that were kept.
# $1: the build directory.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
bin=$(cd "$build" && pwd)/recpatch/recpatch
[[ -x $bin ]] || { echo "no recpatch binary at $bin" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/recpatch_session.XXXXXX")
sock=recpatch_session_$$
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT

# Any failure ends the session test at once, with the screen it saw.
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  exit 1
}

screen() { tmx capture-pane -p -t rp; }

# Waits until the screen holds the text.
wait_text() { wait_for screen_has rp "$1" || fail "\"$1\" never appeared"; }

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
  "cd '$work' && DRIVE_C='$work' '$bin'; echo \$? >'$work/rc'"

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
shown=$(screen)
row() { sed -n "$(($1 + 1))p" <<<"$shown"; }
# The character row, then the high and the low hexadecimal digits.
[[ $(row 0) == "RECORD 1    AAAA"* ]] || fail "character row: $(row 0)"
[[ $(row 1) == "544454232A0F4444"* ]] || fail "high digits: $(row 1)"
[[ $(row 2) == "253F2401071F1111"* ]] || fail "low digits: $(row 2)"
# The fifth dump line holds the record's last 64 bytes.
[[ $(row 12) == "$(printf 'A%.0s' {1..64})" ]] || fail "fifth line: $(row 12)"
[[ $(row 24) == "ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort  Record: 1"* ]] ||
  fail "status line: $(row 24)"

tmx send-keys -t rp F5
wait_text "Record: 2"
screen | head -1 | grep -q "^RECORD 2    BBBB" || fail "second record not shown"
tmx send-keys -t rp F10

wait_for test -s "$work/rc" || fail "recpatch did not end after F10"
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc")"
cmp "$work/XDAT7.TXT" "$work/expected" || fail "the copy differs from the kept records"
cmp "$work/XDAT3.TXT" "$work/input.orig" || fail "the input was written"
echo "PASS: recpatch session"
