# Shared helpers for the tmux tests: a private tmux server with an 80 x 25
# session, polling of what the pane shows, and pass/fail counting.
# Source it after setting $work (a scratch directory) and $sock (a unique
# server name).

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

tmx() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
tmux_cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$work"
}

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }

# Polls until a command succeeds: up to $1 tenths of a second.
wait_until() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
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
screen_has() { pane "$1" | grep -qF -- "$2"; }
pane_dead() { [ "$(tmx display-message -p -t "$1" '#{pane_dead}')" = 1 ]; }
# Checks that session $1 shows text $3 at row $2 within five seconds.
expect_row() {
  local name=$1 row=$2 text=$3 what=$4
  if wait_until 50 row_has "$name" "$row" "$text"; then
    pass "$what"
  else
    fail "$what: row $row is '$(pane_row "$name" "$row")'"
  fi
}
row_has() { pane_row "$1" "$2" | grep -qF -- "$3"; }
