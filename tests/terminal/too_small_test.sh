#!/usr/bin/env bash
# A terminal smaller than 80 x 25, under tmux (an 80 x 24 window, as a
# terminal's usual default size, or tmux's status line, leaves):
#  - the notice says the size needed and the size there, how to get the
#    room and how to leave; at 40 columns and at 20 x 3 it is wrapped so
#    that both sizes stay whole and readable;
#  - Esc, q and Ctrl-C leave at once: the start never happened (status 2),
#    and a line on standard error says why;
#  - the program starts as soon as the terminal has 25 rows.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=recpatch/recpatch
tmux_test too_small

printf 'data' >"$work/XDAT3.TXT"
# Runs recpatch in a pane of the given size; its standard error and exit
# code go to files named after the session.
cat >"$work/run.sh" <<'EOF'
label=$1 bin=$2 dir=$3
DRIVE_C=$dir "$bin" 2>"$dir/$label.err"
echo $? >"$dir/$label.rc"
EOF
small() {
  local label=$1 cols=$2 rows=$3
  tmx new-session -d -s "$label" -x "$cols" -y "$rows" \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 bash $work/run.sh $label $bin $work"
}

# --- the notice, and each key that leaves ------------------------------------
for key in Escape q C-c; do
  label=leave_$key
  small "$label" 80 24
  if wait_for screen_has "$label" "Esc, q or Ctrl-C leaves."; then
    shown=$(pane "$label")
    grep -qF "Terminal too small: 80 x 25 needed, 80 x 24 here." <<<"$shown" \
      && grep -qF "tmux set -g status off" <<<"$shown" && grep -qF "Please enlarge it." <<<"$shown" \
      && pass "$key: the notice names both sizes, how to get the room and how to leave" \
      || fail "$key: the notice reads: $shown"
  else
    fail "$key: no notice: $(pane "$label")"
  fi
  tmx send-keys -t "$label" "$key"
  if wait_for ended "$label"; then
    rc=$(cat "$work/$label.rc")
    err=$(cat "$work/$label.err")
    want="recpatch: left before the start: the terminal is 80 x 24, and 80 x 25 are needed"
    [ "$rc" = 2 ] && [ "$(wc -l <"$work/$label.err")" = 1 ] && grep -qF "$want" <<<"$err" \
      && pass "$key leaves: status 2, and standard error says why" || fail "$key leaves: rc=$rc, stderr: $err"
  else
    fail "$key did not leave: $(pane "$label")"
  fi
done

# --- the start, once there is room --------------------------------------------
small grows 80 24
wait_for screen_has grows "Terminal too small" || fail "grows: no notice"
tmx resize-window -t grows -x 80 -y 25
if wait_for screen_has grows "File XDAT"; then
  pass "the program starts once the terminal has 25 rows"
else
  fail "no start at 80 x 25: $(pane grows)"
fi
tmx send-keys -t grows Escape
wait_for ended grows && [ "$(rc_of grows)" = 0 ] && pass "then it ends as a program does (0)" \
  || fail "after the start: rc=$(cat "$work/grows.rc" 2>/dev/null)"

# --- narrow terminals ---------------------------------------------------------
small narrow 40 24
if wait_for screen_has narrow "leaves."; then
  shown=$(pane narrow)
  grep -qxF "Terminal too small: 80 x 25 needed," <<<"$shown" && grep -qxF "40 x 24 here." <<<"$shown" \
    && pass "40 columns: both sizes whole" || fail "40 columns: $shown"
  ! grep -q '.\{41\}' <<<"$shown" || fail "40 columns: a row is wider than the terminal"
else
  fail "40 columns: no notice: $(pane narrow)"
fi
tmx send-keys -t narrow q
small tiny 20 3
if wait_for screen_has tiny "20 x 3 here."; then
  [ "$(pane tiny)" = $'Terminal too small:\n80 x 25 needed,\n20 x 3 here.' ] \
    && pass "20 x 3: the sizes fill its three rows" || fail "20 x 3: $(pane tiny)"
else
  fail "20 x 3: $(pane tiny)"
fi
tmx send-keys -t tiny q
wait_for ended tiny && [ "$(rc_of tiny)" = 2 ] && pass "20 x 3: q leaves" \
  || fail "20 x 3: q: rc=$(cat "$work/tiny.rc" 2>/dev/null)"

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all terminal size checks passed"
