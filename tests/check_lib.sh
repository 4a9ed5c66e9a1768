# What every shell test shares: the build whose programs it runs, its
# scratch directory, its checks counted (pass, fail) and summed up at its
# end, waits for an event, and what the kernel tells of a process. A test sources it (a tmux test through
# tests/terminal/tmux_lib.sh, which adds the tmux server and its panes).
#
# A check waits for the event it is about (a text on the screen, a file, a
# process's state), never for a time: however slow or busy the machine, the
# event comes or the program hangs. The bound of a wait only catches a hang.

# Makes the test's scratch directory, $work, named for the test ($1), and
# removes it at exit (a test with more to clean up sets its own trap).
scratch_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
}

# The build a test runs the programs of: its directory ($1, as $build,
# made absolute), and each program as NAME=PATH (PATH inside the build),
# which sets $NAME; the test ends at once when one is not there.
from_build() {
  build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
  shift
  local named path
  for named in "$@"; do
    path=$build/${named#*=}
    [ -x "$path" ] || { echo "FAIL: no ${named#*=} in $build"; exit 1; }
    printf -v "${named%%=*}" '%s' "$path"
  done
}

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }
# The test's end: how its checks went, and its status (1 when one failed).
checks_end() {
  [ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
  exit $((fails > 0))
}

# How long a wait may take before it is called a hang, in seconds.
hang_seconds=60

# Polls until a command succeeds: at most $1 seconds.
wait_seconds() {
  local deadline=$((SECONDS + $1 + 1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
# Polls until a command succeeds, or a hang.
wait_for() { wait_seconds "$hang_seconds" "$@"; }
# Polls for at most $1 tenths of a second, or a hang, whichever is longer:
# the count of older tests is never taken for a time the work must fit in.
wait_until() {
  local tenths=$1
  shift
  wait_seconds $((tenths / 10 > hang_seconds ? tenths / 10 : hang_seconds)) "$@"
}

# What the kernel tells of process $1: its state letter (R running, S
# sleeping, T stopped; empty once it is gone), and the bytes it has read.
process_state() { sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null; }
process_read_bytes() { sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null; }
