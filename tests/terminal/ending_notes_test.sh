#!/usr/bin/env bash
# Why a program ended, on a real terminal (tmux): once the terminal is
# handed back, one line on standard error names the cause and the file;
# the screen and the bell before it are the program's own, and the exit
# status stays 0. A name from the environment is shown with its control
# bytes escaped.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" recpatch=recpatch/recpatch headscan=headscan/headscan
tmux_test ending_notes

mkdir "$work/c" "$work/empty"
printf '%384s' '' >"$work/c/XDAT3.TXT"
# Runs a program with drive C in the directory given; its standard error
# and exit code go to files named after the session.
cat >"$work/run.sh" <<'EOF'
label=$1 bin=$2 drive=$3 out=$4
DRIVE_C=$drive "$bin" 2>"$out/$label.err"
echo $? >"$out/$label.rc"
EOF
start() {
  local label=$1 bin=$2 drive=$3
  start_session "$label" "$work" "bash $work/run.sh $label $bin '$drive' $work"
}
# Checks that session $1 ended with status 0 and exactly the line $2 on
# standard error.
expect_note() {
  local label=$1 line=$2
  if ! wait_for test -s "$work/$label.rc"; then
    fail "$label: did not end: $(pane "$label" | head -3)"
    return
  fi
  local rc err
  rc=$(cat "$work/$label.rc")
  err=$(cat "$work/$label.err")
  [ "$rc" = 0 ] && [ "$err" = "$line" ] && pass "$label: $line" || fail "$label: rc=$rc, stderr: [$err]"
}

start missing "$recpatch" "$work/c"
wait_for screen_has missing "File XDAT" || fail "missing: no dialogue"
tmx send-keys -t missing 9 Enter
expect_note missing "recpatch: XDAT9.TXT ($work/c/XDAT9.TXT): no such file"

start start_abc "$recpatch" "$work/c"
wait_for screen_has start_abc "File XDAT" || fail "start_abc: no dialogue"
tmx send-keys -t start_abc 3 Enter
wait_for screen_has start_abc "Start:" || fail "start_abc: no start offset asked"
tmx send-keys -t start_abc abc Enter
expect_note start_abc "recpatch: start offset: not a number"

start beyond "$recpatch" "$work/c"
wait_for screen_has beyond "File XDAT" || fail "beyond: no dialogue"
tmx send-keys -t beyond 3 Enter
wait_for screen_has beyond "Start:" || fail "beyond: no start offset asked"
tmx send-keys -t beyond 385 Enter
expect_note beyond "recpatch: start offset 385: beyond the end of the file (384 bytes)"

start no_menus "$headscan" "$work/empty"
if wait_for screen_has no_menus "Basic File Missing 115"; then
  pass "no_menus: the screen says Basic File Missing 115"
else
  fail "no_menus: $(pane no_menus | head -3)"
fi
tmx send-keys -t no_menus Enter
expect_note no_menus "headscan: Basic File Missing 115: XDAT115.TXT ($work/empty/XDAT115.TXT): no such file; \
the basic files XDAT115.TXT and XDAT116.TXT belong in drive C, $work/empty (DRIVE_C, or the current directory); \
sample basic files: ./demo.sh headscan in the sources, or the examples named in headscan(1)"

# A directory whose name would clear the screen if it were written raw.
odd=$work/$'odd\e[2J'
mkdir "$odd"
start odd "$headscan" "$odd"
wait_for screen_has odd "Basic File Missing 115" || fail "odd: $(pane odd | head -3)"
tmx send-keys -t odd Enter
if wait_for test -s "$work/odd.rc"; then
  grep -qF "($work/odd\\x1B[2J/XDAT115.TXT)" "$work/odd.err" && ! grep -q $'\e' "$work/odd.err" \
    && pass "odd: the directory's name is shown escaped" || fail "odd: stderr $(cat -v "$work/odd.err")"
else
  fail "odd: did not end"
fi

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all ending note checks passed"
