#!/usr/bin/env bash
# An 80 x 24 terminal, the common default size: the program asks it once
# to grow to 80 x 25 (the window-size request of xterm-compatible
# terminals), and the size notice shows only when it did not. The terminal
# is growing_terminal, a test probe in a tmux pane of 80 x 24, which takes
# the request as such a terminal does (the tmux window grows, and with it
# the program's terminal) or ignores it:
#  - grows: the program starts by itself, with no key, at 80 x 25;
#  - does not grow, outside tmux: the notice, which speaks of no tmux, and
#    q leaves with a line on standard error that does not either;
#  - either way the request came once.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=recpatch/recpatch relay=tests/growing_terminal
tmux_test grow_request

printf 'data' >"$work/XDAT3.TXT"
# Runs recpatch on growing_terminal ($2: grow or ignore) in an 80 x 24
# session; $3...: what runs it (env -u TMUX: as outside tmux). Its requests
# go to $work/NAME.log, its standard error and exit code to files named
# after the session.
cat >"$work/run.sh" <<'EOF'
name=$1 bin=$2 dir=$3
DRIVE_C=$dir "$bin" 2>"$dir/$name.err"
echo $? >"$dir/$name.rc"
EOF
at_80x24() {
  local name=$1 mode=$2
  shift 2
  tmx new-session -d -s "$name" -x 80 -y 24 -c "$work" \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 '$relay' $mode '$work/$name.log' \
     $* bash '$work/run.sh' $name '$bin' '$work'"
}
requests() { cat "$work/$1.log" 2>/dev/null; }
size_of() { tmx display-message -p -t "$1" '#{window_width}x#{window_height}'; }

# --- a terminal that grows on request -----------------------------------------
at_80x24 grows grow
if wait_for screen_has grows "File XDAT"; then
  [ "$(size_of grows)" = 80x25 ] && pass "grows: the program starts by itself, no key pressed, at 80 x 25" \
    || fail "grows: started, but the window is $(size_of grows)"
else
  fail "grows: no start: $(pane grows)"
fi
[ "$(requests grows)" = "25 80" ] && pass "grows: asked once, for 80 x 25" \
  || fail "grows: the requests were [$(requests grows)]"
tmx send-keys -t grows Escape
wait_for ended grows && [ "$(rc_of grows)" = 0 ] && pass "grows: then it ends as a program does (0)" \
  || fail "grows: after the start: rc=$(rc_of grows)"

# --- one that does not, outside tmux ------------------------------------------
at_80x24 stays ignore env -u TMUX
if wait_for screen_has stays "Esc, q or Ctrl-C leaves."; then
  shown=$(pane stays)
  grep -qF "Terminal too small: 80 x 25 needed, 80 x 24 here." <<<"$shown" \
    && grep -qF "Please enlarge the window." <<<"$shown" && ! grep -qi tmux <<<"$shown" \
    && pass "stays: the notice, without a word of tmux outside it" || fail "stays: the notice reads: $shown"
else
  fail "stays: no notice: $(pane stays)"
fi
[ "$(requests stays)" = "25 80" ] && pass "stays: asked once, for 80 x 25" \
  || fail "stays: the requests were [$(requests stays)]"
tmx send-keys -t stays q
if wait_for ended stays; then
  err=$(cat "$work/stays.err")
  [ "$(rc_of stays)" = 2 ] && [ "$err" = "recpatch: left before the start: the terminal is 80 x 24, and 80 x 25 are needed" ] \
    && pass "stays: q leaves (2), and standard error says why without tmux" \
    || fail "stays: q: rc=$(rc_of stays), stderr: $err"
else
  fail "stays: q did not leave: $(pane stays)"
fi

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all grow request checks passed"
