#!/usr/bin/env bash
# A long pass shows signs of life on a real terminal (tmux): F10 over a file
# of just over 4 GB (sparse, so it costs no disk) runs for seconds without
# a key wait; meanwhile the bottom line's pass counter is seen to move and
# the stale "ENTRY:" line is gone. Stopped with Ctrl-Z during the pass, the
# program hands the terminal back to the shell; after fg it takes the full
# screen again before it shows anything, and the pass goes on past the 4 GB
# line to the end.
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

truncate -s 4294968289 "$work/XDAT4.TXT"  # 4 GB and 993 bytes
# An interactive shell, so that Ctrl-Z stops the program as a job.
tmx new-session -d -s pass -x 80 -y 25 -c "$work" \
  "env -i HOME=$work HISTFILE=/dev/null PATH=$PATH TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 PS1='$ ' bash --norc --noprofile -i"
wait_until 50 screen_has pass '$' || fail "the shell did not start"
tmx send-keys -t pass "DRIVE_C=$work $bin" Enter
wait_until 50 screen_has pass "File XDAT" || fail "no dialogue"
tmx send-keys -t pass 4 Enter Enter Enter Enter Enter N
expect_row pass 24 "ENTRY:" "the first record waits for a key"
tmx send-keys -t pass F10

alternate() { [ "$(tmx display-message -p -t pass '#{alternate_on}')" = "$1" ]; }
running() { [ "$(tmx display-message -p -t pass '#{pane_current_command}')" = recpatch ]; }
ended() { ! running; }
# The pass counters row 24 shows, every tenth of a second, for up to $1
# tenths or until the program ends; with $2 = until_moved, only until the
# counter has been seen to move (a fast pass leaves little time to stop it).
seen=()
watch() {
  seen=()
  local row
  for ((i = 0; i < $1; i++)); do
    ended && break
    row=$(pane_row pass 24)
    [[ $row =~ ^Pass\ ([0-9]+)\ *$ ]] && alternate 1 && seen+=("${BASH_REMATCH[1]}")
    [ "${2:-}" = until_moved ] && moved && break
    sleep 0.1
  done
}
moved() { [ "${#seen[@]}" -gt 0 ] && [ "$(printf '%s\n' "${seen[@]}" | sort -un | wc -l)" -ge 2 ]; }

watch 10 until_moved
if moved; then
  pass "the pass counter moved: ${seen[0]} to ${seen[-1]}"
else
  fail "the pass counter was not seen to move (${seen[*]:-nothing} seen)"
fi
before_stop=${seen[-1]:-0}

if ended; then
  fail "the pass ended before it could be stopped"
else
  tmx send-keys -t pass C-z
  if wait_until 50 screen_has pass Stopped && alternate 0; then
    pass "Ctrl-Z: the shell has the terminal"
  else
    fail "Ctrl-Z: alternate_on $(tmx display-message -p -t pass '#{alternate_on}'): $(pane pass | tail -2)"
  fi
  sleep 0.3
  screen_has pass "Pass " && fail "stopped: the counter stands on the shell's screen"
  tmx send-keys -t pass fg Enter
  wait_until 30 running
  watch 20
  # The counters are read only while the full screen is on; a fast pass may
  # have ended by the time the watch is over.
  if moved && [ "${seen[0]}" -gt "$before_stop" ]; then
    pass "continued: the counter goes on in the full screen (${seen[0]} to ${seen[-1]})"
  elif ended; then
    fail "continued: the pass ended before the counter was seen again (${seen[*]:-none})"
  else
    fail "continued: alternate_on $(tmx display-message -p -t pass '#{alternate_on}'), counters ${seen[*]:-none}"
  fi
fi

wait_until 600 ended || fail "the pass did not end within a minute"
tmx send-keys -t pass 'echo "rc-$?"' Enter
wait_until 50 screen_has pass "rc-0" && pass "exit code 0" || fail "exit code: $(pane pass | grep rc- | tail -1)"
alternate 0 && pass "ended: the terminal is handed back" || fail "ended: still in the full screen"

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all progress checks passed"
