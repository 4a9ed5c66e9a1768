#!/usr/bin/env bash
# The heading printer's pages on their way out, on a real terminal (tmux):
#  - Ctrl-C at a key wait reaches the program alone: the print command
#    (LPT1='|...') gets the end of its input and is waited for, and what a
#    command that then fails was given is filed in ~/LPT1.PCL and reported;
#  - a command that does not keep up does not freeze the screen: the listing
#    is shown while the program waits for the pipe;
#  - at the end the program says that it waits for the command;
#  - SIGTERM and SIGHUP while a page is being written: the program ends by
#    the signal, and says which page was cut;
#  - a destination that fills in the middle of a page: the page is named as
#    cut, and every page is in ~/LPT1.PCL.
# $1: the build directory.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=headscan/headscan
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
tmux_test print_command

tmx new-session -d -s keep "sleep 600" || { echo "FAIL: tmux server did not start"; exit 1; }

# Runs headscan as a job of its own (as from the user's shell), in drive
# directory $2 with LPT1 from the file $label.lpt1 and HOME $label.home,
# after the shell words of $label.before (limits, ignored signals); leaves
# its pid, its standard error and its exit code in files.
cat >"$work/wrapper.sh" <<'EOF'
label=$1 dir=$2 bin=$3 work=$4
set -m
trap 'true' INT
mkdir -p "$work/$label.home"
eval "$(cat "$work/$label.before")"
HOME=$work/$label.home LPT1=$(cat "$work/$label.lpt1") \
  sh -c 'echo $$ >"$1"; cd "$2" && exec "$3" 2>"$4"' sh "$work/$label.pid" "$dir" "$bin" "$work/$label.err"
echo $? >"$work/$label.rc"
EOF

start() {
  local label=$1 dir=$2 lpt1=$3 before=${4:-}
  printf '%s' "$lpt1" >"$work/$label.lpt1"
  printf '%s' "$before" >"$work/$label.before"
  tmx new-session -d -s "$label" -x 80 -y 25 \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 bash $work/wrapper.sh $label '$dir' $bin $work" \
    || { fail "$label: tmux did not start"; return 1; }
  wait_for row_has "$label" 20 "Press ENTER When Ready" || { fail "$label: no home menu"; return 1; }
}
# From the home menu: the scan menu, count 0 (every file).
scan_all() {
  tmx send-keys -t "$1" Enter
  wait_for row_has "$1" 21 "Enter Number of Files To Scan" || { fail "$1: no scan menu"; return 1; }
  tmx send-keys -t "$1" 0 Enter
}
# The pages the program sent: its form feeds (on paper, and in pclview, a
# page longer than a sheet is more sheets).
pages_in() { [ -e "$1" ] && tr -cd '\f' <"$1" | wc -c || echo 0; }
alive() { kill -0 "$(cat "$work/$1.pid")" 2>/dev/null; }

demo_drive=$work/demo
mkdir "$demo_drive"
cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$demo_drive"/
demo_pages=6  # four documents and the two basic files

# A command that reads nothing until the test lets it: the file $1 appears
# (or, should the test be gone, a quarter of an hour has passed).
gated() { printf '|for i in $(seq 9000); do [ -e %q ] && break; sleep 0.1; done; cat > %q' "$1" "$2"; }

# --- Ctrl-C at a key wait: the command lives on and gets every page -------
out=$work/ctrlc.pcl
if start ctrlc "$demo_drive" "|cat > '$out.part' && mv '$out.part' '$out'"; then
  scan_all ctrlc
  expect_row ctrlc 22 "Unable to Open File" "ctrlc: the scan ran through"
  tmx send-keys -t ctrlc C-c
  wait_for ended ctrlc || fail "ctrlc: the program did not end"
  [[ $(rc_of ctrlc) == 130 ]] && pass "ctrlc: ended by the signal (130)" || fail "ctrlc: exit code $(rc_of ctrlc)"
  n=$(pages_in "$out")
  [[ $n == "$demo_pages" ]] && pass "ctrlc: the command finished, with all $n pages" \
    || fail "ctrlc: the command left $n pages ($(ls "$work" | grep ctrlc | tr '\n' ' '))"
fi

# --- Ctrl-C, then the command fails: its pages are filed and reported -----
if start ctrlfail "$demo_drive" "|cat >/dev/null; exit 4"; then
  scan_all ctrlfail
  expect_row ctrlfail 22 "Unable to Open File" "ctrlfail: the scan ran through"
  tmx send-keys -t ctrlfail C-c
  wait_for ended ctrlfail || fail "ctrlfail: the program did not end"
  home_file=$work/ctrlfail.home/LPT1.PCL
  n=$(pages_in "$home_file")
  if [[ $n == "$demo_pages" ]] && err_has ctrlfail "ended with exit status 4" && err_has ctrlfail "$home_file instead"; then
    pass "ctrlfail: all $n pages filed in LPT1.PCL and reported"
  else
    fail "ctrlfail: $n pages filed; stderr: $(cat "$work/ctrlfail.err" 2>/dev/null)"
  fi
fi

# --- a command that does not keep up: the screen still shows the scan ----
slow_drive=$work/slow
mkdir "$slow_drive"
cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$slow_drive"/
for ((i = 0; i < 2000; i++)); do printf 'ANNUAL REPORT PART %d\r\n' "$i"; done >"$slow_drive/DOC10.TXT"
for ((d = 1; d < 40; d++)); do cp "$slow_drive/DOC10.TXT" "$slow_drive/DOC$((10 + d)).TXT"; done
out=$work/slow.pcl
if start slow "$slow_drive" "$(gated "$work/slow.go" "$out")"; then
  scan_all slow
  # About 2.6 MB of pages: far more than the pipe (1 MB) holds before the
  # command reads. The listing must be on the screen while the program waits.
  if wait_for row_has slow 3 "DOC10.TXT" && ! [ -e "$out" ]; then
    pass "slow: the listing is shown while the command takes nothing"
  else
    fail "slow: row 3 is '$(pane_row slow 3)' while the command takes nothing"
  fi
  touch "$work/slow.go"
  expect_row slow 22 "Unable to Open File" "slow: the scan ran through once the command reads"
  tmx send-keys -t slow Enter
  wait_for row_has slow 20 "Press ENTER When Ready"
  tmx send-keys -t slow Escape
  wait_for ended slow || fail "slow: the program did not end"
  n=$(pages_in "$out")
  [[ $n == 42 ]] && pass "slow: all 42 pages reached the command" || fail "slow: $n pages reached the command"
fi

# --- the end waits for the command, and says so ---------------------------
out=$work/wait.pcl
if start wait "$demo_drive" "$(gated "$work/wait.go" "$out")"; then
  scan_all wait
  expect_row wait 22 "Unable to Open File" "wait: the scan ran through"
  tmx send-keys -t wait Enter
  wait_for row_has wait 20 "Press ENTER When Ready"
  tmx send-keys -t wait Escape
  if wait_for err_has wait "waiting for the print command" && alive wait; then
    pass "wait: the program says it waits for the command"
  else
    fail "wait: stderr '$(cat "$work/wait.err" 2>/dev/null)', ended: $(rc_of wait)"
  fi
  touch "$work/wait.go"
  wait_for ended wait || fail "wait: the program did not end"
  n=$(pages_in "$out")
  [[ $(rc_of wait) == 0 && $n == "$demo_pages" ]] && pass "wait: exit code 0, all $n pages" \
    || fail "wait: exit code $(rc_of wait), $n pages"
fi

# --- SIGTERM and SIGHUP while a page is being written -----------------------
big_drive=$work/big
mkdir "$big_drive"
cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$big_drive"/
seq 0 79999 | awk '{ printf "ANNUAL REPORT PART %d\r\n", $1 }' >"$big_drive/BIG.TXT"  # 2 MB
for sig in TERM HUP; do
  label=sig$sig
  out=$work/$label.pcl
  start "$label" "$big_drive" "$(gated "$work/$label.go" "$out")" || continue
  scan_all "$label"
  # The page is far larger than the pipe (1 MB): the program waits in its
  # middle.
  wait_for row_has "$label" 3 "BIG.TXT" || fail "$label: BIG.TXT is not listed"
  kill -"$sig" "$(cat "$work/$label.pid")"
  wait_for err_has "$label" "waiting for the print command" || fail "$label: no word of the wait"
  touch "$work/$label.go"
  wait_for ended "$label" || fail "$label: the program did not end"
  case $sig in TERM) rc=143 ;; HUP) rc=129 ;; esac
  if [[ $(rc_of "$label") == "$rc" ]] && err_has "$label" "page 1 of BIG.TXT was cut"; then
    pass "$label: ended by the signal ($rc), the cut page named"
  else
    fail "$label: exit code $(rc_of "$label"); stderr: $(cat "$work/$label.err" 2>/dev/null)"
  fi
  [[ -s $out ]] && pass "$label: what the command was given reached it" || fail "$label: the command got nothing"
done

# --- a destination that fills in the middle of a page ---------------------
full=$work/full.pcl
head -c $((16 * 1024 - 100)) /dev/zero >"$full"  # 100 bytes short of the limit
if start full "$demo_drive" "$full" "trap '' XFSZ; ulimit -f 16"; then
  scan_all full
  expect_row full 22 "Unable to Open File" "full: the scan ran through"
  tmx send-keys -t full Enter
  wait_for row_has full 20 "Press ENTER When Ready"
  tmx send-keys -t full Escape
  wait_for ended full || fail "full: the program did not end"
  home_file=$work/full.home/LPT1.PCL
  n=$(pages_in "$home_file")
  if err_has full "page 1 of ANNUAL.TXT was cut" && [[ $n == "$demo_pages" ]]; then
    pass "full: the cut page is named, and all $n pages are in LPT1.PCL"
  else
    fail "full: $n pages in LPT1.PCL; stderr: $(cat "$work/full.err" 2>/dev/null)"
  fi
fi

if ((fails > 0)); then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all print command checks passed"
