#!/usr/bin/env bash
# A file size limit (ulimit -f) on a real terminal (tmux): a write past it
# fails as on a full disk, and goes that way; the program is never killed
# by the signal. The heading printer's page that the limit cut is named and
# every page kept in ~/LPT1.PCL; the record patcher's copy stops at the
# Disk Routine Error. Either way the program ends with status 0, the
# terminal handed back (its modes, the shell's screen) and the cause said
# on standard error.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" headscan=headscan/headscan recpatch=recpatch/recpatch
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
tmux_test size_limit

tmx new-session -d -s keep "sleep 600" || { echo "FAIL: tmux server did not start"; exit 1; }

# Runs program $2 in directory $3 under a limit of $4 KB, with LPT1 $5 and
# HOME $label.home; leaves its standard error, its exit code and the
# terminal's modes after it (stty -a) in files.
cat >"$work/wrapper.sh" <<'EOF'
label=$1 bin=$2 dir=$3 kb=$4 lpt1=$5 work=$6
mkdir -p "$work/$label.home"
cd "$dir" || exit 1
(ulimit -f "$kb" && HOME=$work/$label.home LPT1=$lpt1 exec "$bin" 2>"$work/$label.err")
rc=$?
stty -a >"$work/$label.stty"
echo $rc >"$work/$label.rc"
EOF
start() {
  local label=$1 bin=$2 dir=$3 kb=$4 lpt1=${5:-}
  tmx new-session -d -s "$label" -x 80 -y 25 \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 bash $work/wrapper.sh $label $bin '$dir' $kb '$lpt1' $work" \
    || fail "$label: tmux did not start"
}
# After the program ended: status 0, the terminal's modes and screen the
# shell's own again, and the line $2 on standard error.
expect_handed_back() {
  local label=$1 said=$2
  if ! wait_for ended "$label"; then
    fail "$label: did not end: $(pane "$label" | head -3)"
    return
  fi
  local modes
  modes=$(cat "$work/$label.stty")
  if [[ $(rc_of "$label") == 0 ]] && grep -qw -- icanon <<<"$modes" && ! grep -qw -- -icanon <<<"$modes" &&
     grep -qw -- echo <<<"$modes" && ! grep -qw -- -echo <<<"$modes" && wait_for alternate "$label" 0; then
    pass "$label: status 0, the terminal handed back"
  else
    fail "$label: exit code $(rc_of "$label"), modes: $(grep -o -- '-\?icanon\|-\?echo\b' <<<"$modes" | tr '\n' ' ')"
  fi
  err_has "$label" "$said" && pass "$label: '$said' on standard error" \
    || fail "$label: stderr [$(cat "$work/$label.err" 2>/dev/null)]"
}

# --- the heading printer: a printer file that reaches the limit ----------
drive=$work/demo
mkdir "$drive"
cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$drive"/
pages=6  # four documents and the two basic files
printer=$work/printer.pcl
head -c $((16 * 1024 - 100)) /dev/zero >"$printer"  # 100 bytes short of the limit
start headscan "$headscan" "$drive" 16 "$printer"
wait_for row_has headscan 20 "Press ENTER When Ready" || fail "headscan: no home menu"
tmx send-keys -t headscan Enter
wait_for row_has headscan 21 "Enter Number of Files To Scan" || fail "headscan: no scan menu"
tmx send-keys -t headscan 0 Enter
expect_row headscan 22 "Unable to Open File" "headscan: the scan ran through"
tmx send-keys -t headscan Enter
wait_for row_has headscan 20 "Press ENTER When Ready"
tmx send-keys -t headscan Escape
expect_handed_back headscan "page 1 of ANNUAL.TXT was cut: only its first 100 bytes reached $printer"
n=$({ tr -cd "\f" <"$work/headscan.home/LPT1.PCL"; } 2>/dev/null | wc -c)
[[ $n == "$pages" ]] && pass "headscan: all $n pages in LPT1.PCL" || fail "headscan: $n pages in LPT1.PCL"

# --- the record patcher: a copy that reaches the limit ---------------------
rp=$work/rp
mkdir "$rp"
for ((i = 0; i < 30; i++)); do printf 'RECORD %-376d' "$i"; done >"$rp/XDAT3.TXT"  # 30 records of 384 bytes
cp "$rp/XDAT3.TXT" "$work/input.orig"
start recpatch "$recpatch" "$rp" 8
for step in "File XDAT|3" "Start:|" "Record Size:|" "View:|" "Change Byte:|" "Write Y/N?|Y"; do
  IFS='|' read -r asked key <<<"$step"
  wait_for screen_has recpatch "$asked" || { fail "recpatch: '$asked' never asked"; break; }
  if [[ -n $key ]]; then tmx send-keys -t recpatch "$key"; fi
  [[ $key == Y ]] || tmx send-keys -t recpatch Enter
done
wait_for screen_has recpatch "Record: 1" || fail "recpatch: no record shown"
tmx send-keys -t recpatch F10
expect_row recpatch 11 "Disk Routine Error" "recpatch: the copy past the limit stops at the Disk Routine Error"
tmx send-keys -t recpatch Enter
expect_handed_back recpatch "Disk Routine Error: cannot write to $rp/XDAT7.TXT: the disk is full (no space left, a quota or a file size limit)"
size=$(stat -c %s "$rp/XDAT7.TXT" 2>/dev/null)
[[ $size == 8192 ]] && pass "recpatch: the copy holds the 8 KB the limit let through" \
  || fail "recpatch: the copy is ${size:-not there} bytes"
cmp -s "$rp/XDAT3.TXT" "$work/input.orig" && pass "recpatch: the input is untouched" || fail "recpatch: the input was written"

if ((fails > 0)); then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all size limit checks passed"
