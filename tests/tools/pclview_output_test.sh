#!/usr/bin/env bash
# pclview's output when it cannot be finished, and what it refuses:
#  - a PDF that cannot be written is removed only when pclview made its
#    file: a device, a symbolic link (and its target), a file that was
#    there stay, a device even for root;
#  - a file size limit (ulimit -f) is a write that fails: status 1 and the
#    reason, never the signal that would kill it;
#  - an output that is the input (by name, by a link, as standard output)
#    is refused before anything is written;
#  - a wrong option is named as typed, its control bytes escaped.
# Usage: pclview_output_test.sh PCLVIEW
set -u
pclview=$(cd "$(dirname "${1:?usage: pclview_output_test.sh PCLVIEW}")" && pwd)/$(basename "$1")
. "$(dirname "$0")/../check_lib.sh"
scratch_dir pclview_output_test
export PAPERSIZE=letter
cd "$work" || exit 1

# Seventeen sheets of numbered lines: more than 4 KB as text and as a PDF.
for i in $(seq 1 1000); do printf 'line %d\r\n' "$i"; done >in.pcl

# --- what a failed write leaves ------------------------------------------
# Each case: its name, the shell words that make OUT, the pclview options,
# the limit on file sizes in KB (none: unlimited), what the error says, and
# what OUT must be afterwards: gone, a link, a device, a file.
cases=(
  "link|ln -sf /dev/full out|--pdf|unlimited|cannot write out: No space left on device|link"
  "made|rm -f out|--pdf|4|cannot write out: File too large|gone"
  "old|: >out|--pdf|4|cannot write out: File too large; out holds an unfinished PDF|file"
  "text|rm -f out||4|cannot write out: File too large|file"
)
# A copy of /dev/full: root could remove the real one.
if [ "$(id -u)" = 0 ]; then
  cases+=("device|rm -f out; mknod out c 1 7|--pdf|unlimited|cannot write out: No space left on device|device")
fi
for c in "${cases[@]}"; do
  IFS='|' read -r name make options limit said after <<<"$c"
  rm -f out
  eval "$make"
  # shellcheck disable=SC2086
  (ulimit -f "$limit" && exec "$pclview" $options -o out in.pcl) 2>err
  rc=$?
  case $after in
    gone) [ ! -e out ] && [ ! -L out ] ;;
    link) [ -L out ] && [ "$(readlink out)" = /dev/full ] ;;
    device) [ -c out ] ;;
    file) [ -f out ] && [ ! -L out ] ;;
  esac
  left=$?
  if [ $rc -eq 1 ] && [ "$(cat err)" = "pclview: $said" ] && [ $left -eq 0 ]; then
    pass "$name: status 1, '$said', out is left $after"
  else
    fail "$name: rc=$rc, err=[$(cat err)], out: $(ls -l out 2>&1)"
  fi
done
[ -c /dev/full ] || fail "/dev/full is gone"

# --- an output that is the input -------------------------------------------
cp in.pcl same.pcl
ln -s same.pcl same-link.pcl
ln same.pcl same-hard.pcl
# Each case: the arguments, where standard output goes (appended to), and
# the input's name as said.
for c in "-o same.pcl same.pcl|out.txt|same.pcl" "-o same-link.pcl same.pcl|out.txt|same.pcl" \
  "-o same-hard.pcl -|out.txt|standard input" "same.pcl|same.pcl|same.pcl" "|same-hard.pcl|standard input"; do
  IFS='|' read -r args stdout label <<<"$c"
  # shellcheck disable=SC2086
  "$pclview" $args <same.pcl >>"$stdout" 2>err
  rc=$?
  if [ $rc -eq 1 ] && [ "$(cat err)" = "pclview: $label: input file is output file" ] && cmp -s same.pcl in.pcl; then
    pass "pclview $args >>$stdout: refused, the input kept"
  else
    fail "pclview $args >>$stdout: rc=$rc, err=[$(cat err)], input $(wc -c <same.pcl) bytes"
  fi
done

# --- a wrong option, named as typed ------------------------------------------
options=(
  "--pdf=x|option '--pdf' takes no value"
  "--pd=|option '--pdf' takes no value"
  "--help=1|option '--help' takes no value"
  "--output|option '--output' needs a value"
  "-o|option '-o' needs a value"
  "--no-such=x|unknown option '--no-such=x'"
  $'--a\x1b[2J|unknown option \'--a\\x1B[2J\''
  "-x|unknown option '-x'"
  $'-\x01|unknown option \'-\\x01\''
)
for c in "${options[@]}"; do
  IFS='|' read -r arg said <<<"$c"
  "$pclview" "$arg" >out.txt 2>err </dev/null
  rc=$?
  if [ $rc -eq 2 ] && [ "$(head -n 1 err)" = "pclview: $said" ] && [ ! -s out.txt ]; then
    pass "$(printf '%q' "$arg"): $said"
  else
    fail "$(printf '%q' "$arg"): rc=$rc, err=[$(cat -v err)]"
  fi
done

checks_end
