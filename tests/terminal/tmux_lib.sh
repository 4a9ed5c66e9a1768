# The tmux tests' helpers, on those of every shell test (tests/check_lib.sh,
# sourced here): a private tmux server with an 80 x 25 session, polling of
# what the pane shows, and what a session's command left behind. A tmux
# test sources it and calls tmux_test with its name.
. "$(dirname "${BASH_SOURCE[0]}")/../check_lib.sh"

tmx() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
tmux_cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$work"
}

# Starts a tmux test named $1: its scratch directory ($work), its own tmux
# server ($sock) with an 80 x 25 session's settings and the terminal type
# its panes have ($term), both gone at exit (a test with more to clean up
# sets its own trap and calls tmux_cleanup).
tmux_test() {
  command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (tools/install-deps.sh)"; exit 1; }
  scratch_dir "$1"
  sock=$1_$$
  trap tmux_cleanup EXIT
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  term=screen
  infocmp tmux-256color >/dev/null 2>&1 && term=tmux-256color
  cat >"$work/tmux.conf" <<CONF
set -g default-terminal "$term"
set -g status off
set -g exit-empty off
set -g remain-on-exit on
set -sg escape-time 10
CONF
}

# For a test whose steps stand on each other: fails with $2 and ends the
# test at once, showing what session $1 shows.
fail_now() {
  echo "FAIL: $2" >&2
  echo "--- screen:" >&2
  pane "$1" >&2 || true
  exit 1
}

# Starts a command in session $1, 80 x 25, in directory $2; the pane stays
# after the command ends, so that its last screen can be read.
start_session() {
  local name=$1 dir=$2; shift 2
  tmx new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 $*"
}
pane() { tmx capture-pane -p -t "$1"; }
# Row $2 (from 0) of what session $1 shows.
pane_row() { pane "$1" | sed -n "$(($2 + 1))p"; }
# (grep reads to the end: a capture cut short fails under pipefail.)
screen_has() { pane "$1" | grep -F -- "$2" >/dev/null; }
# The same over the pane's history too: once a pane's command has ended,
# tmux scrolls its last screen up a line for its own notice.
pane_ever_had() { tmx capture-pane -p -S - -t "$1" | grep -F -- "$2" >/dev/null; }
pane_dead() { [ "$(tmx display-message -p -t "$1" '#{pane_dead}')" = 1 ]; }
# Checks that session $1 shows text $3 at row $2.
expect_row() {
  local name=$1 row=$2 text=$3 what=$4
  if wait_for row_has "$name" "$row" "$text"; then
    pass "$what"
  else
    fail "$what: row $row is '$(pane_row "$name" "$row")'"
  fi
}
row_has() { pane_row "$1" "$2" | grep -F -- "$3" >/dev/null; }
# Whether session $1 shows the terminal's alternate screen ($2: 1) or the
# shell's own (0).
alternate() { [ "$(tmx display-message -p -t "$1" '#{alternate_on}')" = "$2" ]; }

# What the command of session $1 left, for a test that starts it writing its
# exit status to $work/$1.rc and its standard error to $work/$1.err.
ended() { [ -s "$work/$1.rc" ]; }
rc_of() { cat "$work/$1.rc" 2>/dev/null; }
err_has() { grep -qF -- "$2" "$work/$1.err" 2>/dev/null; }
