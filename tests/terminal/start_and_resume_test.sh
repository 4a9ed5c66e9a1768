#!/usr/bin/env bash
# The record patcher's start and its hand-backs on a real terminal (tmux):
#  - a start that never happened (no terminal, an unknown TERM, a TERM that
#    cannot place the cursor) says why on standard error, after the
#    program's name, and exits with 2;
#  - a TERM full of control bytes is shown escaped: it neither sets the
#    window title nor clears the screen;
#  - in an interactive shell, Ctrl-Z, fg and Esc leave the shell's screen,
#    its modes and the terminal's modes as they were before the start.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=recpatch/recpatch
tmux_test start_and_resume

tmx new-session -d -s keep "sleep 600" || { echo "FAIL: tmux server did not start"; exit 1; }
printf 'data' >"$work/XDAT3.TXT"

# --- starts that never happened -------------------------------------------
"$bin" </dev/null >"$work/notty.out" 2>"$work/notty.err"
rc=$?
[ $rc -eq 2 ] && grep -q "^recpatch: needs a terminal" "$work/notty.err" \
  && pass "no terminal: told by name, exit code 2" || fail "no terminal: rc=$rc, '$(cat "$work/notty.err")'"

# Runs recpatch in a pane under the given TERM (a file holds it, so that any
# byte can stand in it) after a marker line; records its exit code.
cat >"$work/start.sh" <<'EOF'
label=$1 bin=$2 dir=$3
echo "MARK-$label"
TERM=$(cat "$dir/$label.term") DRIVE_C=$dir "$bin" 2>"$dir/$label.err"
echo $? >"$dir/$label.rc"
EOF
refused() {
  local label=$1 why=$2
  tmx new-session -d -s "$label" -x 80 -y 25 "bash $work/start.sh $label $bin $work"
  wait_for test -s "$work/$label.rc" || { fail "$label: recpatch did not end"; return 1; }
  local rc
  rc=$(cat "$work/$label.rc")
  [ "$rc" = 2 ] && grep -qF -- "$why" "$work/$label.err" \
    && pass "$label: refused with exit code 2" || fail "$label: rc=$rc, '$(cat -v "$work/$label.err")'"
}
printf 'no-such-terminal-here' >"$work/unknown.term"
refused unknown "is not known here"
printf 'dumb' >"$work/dumb.term"
refused dumb "cannot place the cursor"

# A TERM that would set the title and clear the screen if echoed raw.
printf '\e]0;OWNED\a\e[2J' >"$work/hostile.term"
if refused hostile "is not known here"; then
  grep -qF '"\x1B]0;OWNED\x07\x1B[2J"' "$work/hostile.err" \
    && pass "hostile TERM: shown escaped" || fail "hostile TERM: message '$(cat -v "$work/hostile.err")'"
  # On the pane itself: the line before stays and the whole message stands
  # there; nothing of it was taken as a command. (The pane's history is
  # read too: tmux may scroll a new pane's first line into it.)
  tmx new-session -d -s shown -x 80 -y 25 \
    "echo MARK-shown; TERM=\$(cat $work/hostile.term) $bin; echo \$? >$work/shown.rc"
  wait_for test -s "$work/shown.rc"
  # Once the whole message stands on the pane, all of it has been taken in.
  whole='recpatch: the terminal type "\x1B]0;OWNED\x07\x1B[2J" (TERM) is not known here'
  shown_whole() { tmx capture-pane -p -S - -t shown | grep -qF -- "$whole"; }
  wait_for shown_whole
  shown=$(tmx capture-pane -p -S - -t shown)
  title=$(tmx display-message -p -t shown '#{pane_title}')
  [ "$title" != OWNED ] && pass "hostile TERM: the title is untouched" || fail "hostile TERM: title set to $title"
  if grep -qF MARK-shown <<<"$shown" && grep -qF -- "$whole" <<<"$shown"; then
    pass "hostile TERM: the screen is not cleared and the message stands whole"
  else
    fail "hostile TERM: the pane shows $(head -4 <<<"$shown")"
  fi
fi

# --- Ctrl-Z, fg, Esc in an interactive shell -------------------------------
tmx new-session -d -s sh -x 80 -y 25 -c "$work" \
  "env -i HOME=$work HISTFILE=/dev/null PATH=$PATH TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 PS1='$ ' bash --norc --noprofile -i"
modes() { tmx display-message -p -t sh '#{cursor_flag} #{insert_flag} #{keypad_cursor_flag} #{keypad_flag} #{wrap_flag} #{mouse_any_flag}'; }
wait_for screen_has sh '$' || fail "the shell did not start"
tmx send-keys -t sh "stty -g >before; echo SHELL-SCREEN-MARK" Enter
wait_for screen_has sh SHELL-SCREEN-MARK
shell_screen=$(pane sh)
shell_modes=$(modes)
tmx send-keys -t sh "DRIVE_C=$work $bin" Enter
if wait_for screen_has sh "File XDAT" && alternate sh 1; then
  pass "started in the full screen"
else
  fail "did not start in the full screen"
fi
tmx send-keys -t sh C-z
if wait_for screen_has sh SHELL-SCREEN-MARK && alternate sh 0; then
  pass "Ctrl-Z: the shell's own screen is back"
else
  fail "Ctrl-Z: alternate_on $(tmx display-message -p -t sh '#{alternate_on}'): $(pane sh | tail -3)"
fi
tmx send-keys -t sh "fg" Enter
if wait_for screen_has sh "File XDAT" && alternate sh 1 && ! screen_has sh SHELL-SCREEN-MARK; then
  pass "fg: redrawn in the full screen"
else
  fail "fg: alternate_on $(tmx display-message -p -t sh '#{alternate_on}'): $(pane sh | head -3)"
fi
tmx send-keys -t sh Escape
# Typed before the program has ended, the command would follow the Esc
# within the Alt key's wait.
shell_in_front() { [ "$(tmx display-message -p -t sh '#{pane_current_command}')" = bash ]; }
wait_for shell_in_front || fail "Esc: the program did not end"
tmx send-keys -t sh "echo DONE-\$?; stty -g >after" Enter
if wait_for screen_has sh "DONE-0" && alternate sh 0; then
  pass "Esc: the program ended and the shell's screen is back"
else
  fail "Esc: alternate_on $(tmx display-message -p -t sh '#{alternate_on}'): $(pane sh | tail -3)"
fi
# What the shell showed before the start is still there, in its place (the
# last prompt took the command since).
before_lines=$(($(grep -c . <<<"$shell_screen") - 1))
if [ "$(pane sh | head -n "$before_lines")" = "$(head -n "$before_lines" <<<"$shell_screen")" ]; then
  pass "the shell's screen is as before"
else
  fail "the shell's screen changed: $(pane sh | head -5)"
fi
wait_for test -s "$work/after"
cmp -s "$work/before" "$work/after" && pass "terminal modes as before" || fail "terminal modes changed"
[ "$(modes)" = "$shell_modes" ] && pass "the terminal's own modes as before ($shell_modes)" \
  || fail "the terminal's modes: $(modes) vs $shell_modes"

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all start and resume checks passed"
