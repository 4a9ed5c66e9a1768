#!/usr/bin/env bash
# A long pass shows signs of life on a real terminal (tmux): F10 over a
# sparse file of terabytes (it costs no disk, and no machine reads it in the
# test's time) runs without a key wait; meanwhile the bottom line's pass
# counter is seen to move and the stale "ENTRY:" line is gone. Stopped with
# Ctrl-Z during the pass, the program hands the terminal back to the shell
# and shows nothing more there; after fg it takes the full screen again and
# the pass goes on, past the 4 GB line. Then the test cuts the file short,
# and the pass ends there as at the end of any file: exit code 0, and the
# shell's screen and terminal modes are as they were.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=recpatch/recpatch
tmux_test progress
drive=
trap 'tmux_cleanup; [ -n "$drive" ] && rm -rf "$drive"' EXIT

# The largest sparse file the file system takes, from an exabyte down to a
# terabyte; none at all where a file that size would take disk.
make_sparse() {
  local file=$1 size
  for size in 1E 1P 15T 8T 1T; do
    if truncate -s "$size" "$file" 2>/dev/null && [ "$(stat -c %b "$file")" -eq 0 ]; then
      echo "$size"
      return 0
    fi
    rm -f "$file"
  done
  return 1
}
# The scratch directory's file system first, then the shared memory one.
for dir in "$work" /dev/shm; do
  [ -d "$dir" ] && [ -w "$dir" ] || continue
  drive=$(mktemp -d "$dir/progress_drive.XXXXXX") || continue
  size=$(make_sparse "$drive/XDAT4.TXT") && break
  rm -rf "$drive"
  drive=
done
if [ -z "$drive" ]; then
  echo "FAIL: no file system here takes a sparse file of 1 TB (TMPDIR=${TMPDIR:-/tmp}, /dev/shm)"
  exit 1
fi
echo "input: a sparse file of $size in $drive"

# An interactive shell, so that Ctrl-Z stops the program as a job.
tmx new-session -d -s pass -x 80 -y 25 -c "$work" \
  "env -i HOME=$work HISTFILE=/dev/null PATH=$PATH TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 PS1='$ ' bash --norc --noprofile -i"
wait_for screen_has pass '$' || fail "the shell did not start"
tmx send-keys -t pass "stty -g >$work/before; echo SHELL-SCREEN-MARK" Enter
wait_for screen_has pass SHELL-SCREEN-MARK || fail "the shell does not take commands"
# The program's pid is kept, so that its state can be read from the kernel.
tmx send-keys -t pass "DRIVE_C=$drive sh -c 'echo \$\$ >$work/pid; exec $bin'" Enter
wait_for screen_has pass "File XDAT" || fail "no dialogue"
pid=$(cat "$work/pid" 2>/dev/null)
for answer in "File XDAT:4" "Start::" "Record Size::" "View::" "Change Byte::" "Write Y/N?:N"; do
  prompt=${answer%:*} key=${answer##*:}
  wait_for screen_has pass "$prompt" || fail "no prompt '$prompt'"
  [ -n "$key" ] && tmx send-keys -t pass "$key"
  [ "$prompt" != "Write Y/N?" ] && tmx send-keys -t pass Enter
done
expect_row pass 24 "ENTRY:" "the first record waits for a key"

# (Once the program is gone, its pid may be another's.)
state() { [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = recpatch ] && process_state "$pid"; }
running() { case $(state) in R | S | D) return 0 ;; *) return 1 ;; esac; }
stopped() { [ "$(state)" = T ]; }
gone() { case $(state) in '' | Z | X) return 0 ;; *) return 1 ;; esac; }

# The pass counters row 24 has shown while the program ran in the full
# screen, with nothing else on that row.
counters=()
sample() {
  running || return 0
  local row
  row=$(pane_row pass 24)
  [[ $row =~ ^Pass\ ([0-9]+)\ *$ ]] && alternate pass 1 && running && counters+=("${BASH_REMATCH[1]}")
  return 0
}
moved() { [ "$(printf '%s\n' ${counters[@]+"${counters[@]}"} | sort -u | grep -c .)" -ge 2 ]; }
moved_or_over() { sample; moved || gone; }

tmx send-keys -t pass F10
wait_for moved_or_over
if moved; then
  pass "the pass counter moved: ${counters[0]} to ${counters[-1]}"
else
  fail "the pass counter was not seen to move (${counters[*]:-nothing} seen; state '$(state)')"
fi

if ! running; then
  fail "the pass is over before it could be stopped (state '$(state)')"
else
  # The shell says the job stopped only once it has: all the program wrote
  # before is on the pane by then.
  tmx send-keys -t pass C-z
  stopped_in_shell() { stopped && screen_has pass Stopped && alternate pass 0; }
  if wait_for stopped_in_shell; then
    pass "Ctrl-Z: stopped, the shell has the terminal"
    screen_has pass "Pass " && fail "stopped: the counter stands on the shell's screen: $(pane pass | grep 'Pass ')"
  else
    fail "Ctrl-Z: state '$(state)', alternate_on $(tmx display-message -p -t pass '#{alternate_on}'): $(pane pass | tail -2)"
  fi

  tmx send-keys -t pass fg Enter
  wait_for running || fail "fg: the program did not go on (state '$(state)')"
  counters=()
  wait_for moved_or_over
  if moved; then
    pass "continued: the counter goes on in the full screen (${counters[0]} to ${counters[-1]})"
  else
    fail "continued: state '$(state)', alternate_on $(tmx display-message -p -t pass '#{alternate_on}'), counters ${counters[*]:-none}"
  fi

  # Every byte of a block is read: past the 4 GB line, the pass has read
  # more than 4 GB and still runs.
  past_4g() { [ "$(process_read_bytes "$pid")" -gt $(((1 << 32) + (1 << 20))) ] 2>/dev/null || gone; }
  wait_seconds 900 past_4g
  if running; then
    pass "the pass goes on past the 4 GB line ($(process_read_bytes "$pid") bytes read)"
  else
    fail "the pass ended after $(process_read_bytes "$pid") bytes (state '$(state)')"
  fi
fi

# A file cut short ends the pass where it now ends, and the program with it.
truncate -s 0 "$drive/XDAT4.TXT"
wait_for gone || fail "the pass did not end on the shortened file (state '$(state)')"
tmx send-keys -t pass 'echo "rc-$?"; stty -g >after' Enter
if wait_for screen_has pass "rc-"; then
  screen_has pass "rc-0" && pass "exit code 0" || fail "exit code: $(pane pass | grep rc- | tail -1)"
else
  fail "the shell did not come back: $(pane pass | tail -2)"
fi
alternate pass 0 && pass "ended: the terminal is handed back" || fail "ended: still in the full screen"
wait_for test -s "$work/after"
cmp -s "$work/before" "$work/after" && pass "ended: terminal modes as before" || fail "ended: terminal modes changed"
# Whatever the program had drawn on the shell's screen would still stand
# there.
if screen_has pass SHELL-SCREEN-MARK && ! screen_has pass "Pass "; then
  pass "ended: the shell's screen holds nothing of the program's"
else
  fail "ended: the shell's screen: $(pane pass)"
fi

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all progress checks passed"
