#!/usr/bin/env bash
# A long pass shows signs of life on a real terminal (tmux): F10 over a file
# of 2 GB (sparse, so it costs no disk) runs for seconds without a key wait,
# and meanwhile the bottom line's pass counter is seen to move and the
# stale "ENTRY:" line is gone.
# $1: the build directory.
set -u

build=${1:?usage: $0 BUILD_DIR}
bin=$(cd "$build" && pwd)/recpatch/recpatch
[ -x "$bin" ] || { echo "FAIL: no recpatch binary at $bin"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (tools/install-deps.sh)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/progress.XXXXXX")
sock=progress_$$
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT

truncate -s 2G "$work/XDAT4.TXT"
start_session pass "$work" "DRIVE_C=$work $bin; echo \$? >$work/rc"
wait_until 50 screen_has pass "File XDAT" || fail "no dialogue"
tmx send-keys -t pass 4 Enter Enter Enter Enter Enter N
expect_row pass 24 "ENTRY:" "the first record waits for a key"
tmx send-keys -t pass F10

# Row 24 while the pass runs, every tenth of a second.
seen=()
for ((i = 0; i < 600; i++)); do
  [ -s "$work/rc" ] && break
  row=$(pane_row pass 24)
  [[ $row =~ ^Pass\ ([0-9]+)\ *$ ]] && seen+=("${BASH_REMATCH[1]}")
  sleep 0.1
done
[ -s "$work/rc" ] || fail "the pass did not end within a minute"
distinct=$(printf '%s\n' "${seen[@]}" | sort -un | wc -l)
if [ "${#seen[@]}" -gt 0 ] && [ "$distinct" -ge 2 ]; then
  pass "the pass counter moved: $distinct values seen, ${seen[0]} to ${seen[-1]}"
else
  fail "the pass counter was not seen to move (${seen[*]:-nothing} seen)"
fi
[ "$(cat "$work/rc" 2>/dev/null)" = 0 ] && pass "exit code 0" || fail "exit code $(cat "$work/rc" 2>/dev/null)"

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all progress checks passed"
