#!/usr/bin/env bash
# pclview --print on print queues of a print server of the test's own
# (print_server.sh): a saved printer stream gives the jobs that printing it
# live gives (through lpt1_probe, the printer port as the programs hold
# it): on the raw queue the same bytes, a job a page; on the PDF queue a
# PDF a page with the same text. Without a queue named, the default queue
# as LPT1=cups: finds it. A queue that stops taking jobs in the middle of
# the stream: the pages it took are said, and the pages it did not take
# are named, status 1. And the table of what LPT1 leads to, with a print
# server there (lpt1_probe --chosen).
# $1: the build directory.
set -u
. "$(dirname "$0")/../check_lib.sh"
from_build "$1" probe=tests/lpt1_probe pclview=tools/pclview
scratch_dir pclview_print_test
. "$(dirname "$0")/print_server.sh"
writer=
trap 'stop_print_server; [ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT

start_print_server || { echo "FAIL: the print server does not start"; exit 1; }
export HOME=$work/home
mkdir -p "$HOME"
unset LPT1 LPDEST PRINTER
printf '\x1b&a20CREPORT.TXT\r\n\r\nPAGE ONE\r\n\f' >"$work/p1"
printf '\x1b&d0DPAGE\x1b&d@ TWO\f' >"$work/p2"
printf 'TAIL' >"$work/p3"
cat "$work/p1" "$work/p2" "$work/p3" >"$work/saved.pcl"

new_jobs() { jobs_of "$1" | tail -n +$(($2 + 1)); }
pdf_text() { pdftotext -layout "$1" - 2>/dev/null; }
# "jobs 11 to 13": the numbers of the jobs of queue $1 after the first $2.
job_range() { new_jobs "$1" "$2" | sed 's/.*job-0*//' | sed -n '1s/^/jobs /p; $s/^/ to /p' | tr -d '\n'; }

# Live, then from the saved stream: the same jobs.
for queue in RAW PDFQ; do
  before=$(job_count "$queue")
  LPT1=cups:$queue timeout 120 "$probe" "$work/p1" "$work/p2" "$work/p3" >"$work/live.said" 2>&1
  wait_for_jobs "$queue" $((before + 3))
  middle=$(job_count "$queue")
  timeout 120 "$pclview" --print="$queue" "$work/saved.pcl" >"$work/said.out" 2>"$work/said.err"
  rc=$?
  wait_for_jobs "$queue" $((middle + 3))
  live=() saved=()
  mapfile -t live < <(new_jobs "$queue" "$before" | head -n 3)
  mapfile -t saved < <(new_jobs "$queue" "$middle")
  same=1
  if [ "$queue" = RAW ]; then
    for i in 0 1 2; do cmp -s "${live[i]:-/}" "${saved[i]:-/}" || same=0; done
    as=$(job_range "$queue" "$middle")
  else
    for i in 0 1 2; do
      [ "$(pdf_text "${live[i]:-/}")" = "$(pdf_text "${saved[i]:-/}")" ] &&
        [ "$(pdfinfo "${saved[i]:-/}" 2>/dev/null | awk '/^Pages:/ {print $2}')" = 1 ] || same=0
    done
    grep -q "PAGE ONE" <<<"$(pdf_text "${saved[0]:-/}")" || same=0
    as="as PDF, $(job_range "$queue" "$middle")"
  fi
  if [ $rc -eq 0 ] && [ ${#saved[@]} -eq 3 ] && [ $same -eq 1 ] && [ ! -s "$work/said.out" ] &&
     [ "$(cat "$work/said.err")" = "pclview: 3 pages to the print queue $queue ($as)" ]; then
    pass "pclview --print=$queue: the jobs of the live run, and where they went"
  else
    fail "pclview --print=$queue: rc=$rc, ${#saved[@]} jobs, same=$same, err=[$(cat "$work/said.err")]"
  fi
done
names=$(sort -n "$work/out/RAW/.titles" | tail -n 3 | cut -d' ' -f2- | paste -sd'|')
[ "$names" = "pclview: saved.pcl|pclview: saved.pcl, page 2|pclview: saved.pcl, page 3" ] &&
  pass "the jobs are named for the file and its pages" || fail "job names: $names"

# The default queue, from standard input.
lpadmin -d RAW
before=$(job_count RAW)
timeout 120 "$pclview" --print <"$work/saved.pcl" >"$work/said.out" 2>"$work/said.err"
rc=$?
wait_for_jobs RAW $((before + 3))
if [ $rc -eq 0 ] && cmp -s <(new_jobs RAW "$before" | xargs cat) "$work/saved.pcl" &&
   grep -qxF "pclview: 3 pages to the print queue RAW ($(job_range RAW "$before"))" "$work/said.err"; then
  pass "pclview --print < FILE: the default queue"
else
  fail "pclview --print < FILE: rc=$rc, err=[$(cat "$work/said.err")]"
fi

# A queue that stops taking jobs after the first page: the stream comes
# through a FIFO, held open until the first job is in the queue.
mkdir -p "$work/out/MID"
lpadmin -p MID -v "testcopy:$work/out/MID" -E
mkfifo "$work/stream"
timeout 120 "$pclview" --print=MID "$work/stream" >"$work/said.out" 2>"$work/said.err" &
viewer=$!
exec 3>"$work/stream"
writer=
cat "$work/p1" >&3
wait_for_jobs MID 1
cupsreject MID
cat "$work/p2" "$work/p1" "$work/p3" >&3
exec 3>&-
wait $viewer
rc=$?
if [ $rc -eq 1 ] && [ "$(job_count MID)" -eq 1 ] && cmp -s "$(jobs_of MID)" "$work/p1" &&
   grep -qxF "pclview: 1 page to the print queue MID (job $(jobs_of MID | sed 's/.*job-0*//'))" "$work/said.err" &&
   grep -qF "pclview: the print queue MID did not take a job: " "$work/said.err" &&
   grep -qxF "pclview: pages 2 to 4 of $work/stream were not printed" "$work/said.err"; then
  pass "a queue that stops taking jobs: the pages not taken are named, status 1"
else
  fail "a queue that stops taking jobs: rc=$rc, $(job_count MID) jobs, err=[$(cat "$work/said.err")]"
fi
timeout 120 "$pclview" --print=NOPE "$work/saved.pcl" >"$work/said.out" 2>"$work/said.err"
rc=$?
[ $rc -eq 1 ] && grep -qF "pclview: the print queue NOPE cannot be used: " "$work/said.err" &&
  grep -qxF "pclview: pages 1 to 3 of $work/saved.pcl were not printed" "$work/said.err" &&
  pass "no such queue: every page named, status 1" || fail "no such queue: rc=$rc, err=[$(cat "$work/said.err")]"

# Where LPT1 leads, with a print server there: LPT1 unset with and without
# a parallel port (a file stands for /dev/lp0) and a default queue; cups:
# as lp finds the default; names no queue can have, also from LPDEST.
lpadmin -d PDFQ
: >"$work/lp0"
lp0=$work/lp0
# A row: LPT1 (empty: unset); the parallel port and settings of the run;
# what LPT1 leads to.
rows=(
  ";$lp0;device $lp0"
  ";$work/no-lp0;queue PDFQ"
  "cups:;;queue PDFQ"
  "cups:;LPDEST=RAW;queue RAW"
  "cups:RAW/draft;;queue RAW"
  "cups:;LPDEST=bad#name;wrong: \"bad#name\" is not the name of a print queue"
  ";$work/no-lp0 LPDEST=bad#name;home $HOME/LPT1.PCL: no print queue was used: \"bad#name\" is not the name of a print queue"
  "cups:RAW HTTP;;wrong: \"RAW HTTP\" is not the name of a print queue"
  "|;;wrong: LPT1 is \"|\": no command after the |"
  "|lp -d RAW;;command lp -d RAW"
  "$work/pages.pcl;;file $work/pages.pcl"
)
for row in "${rows[@]}"; do
  IFS=';' read -r lpt1 extra expected <<<"$row"
  port=/dev/lp0 env_extra=()
  for word in $extra; do
    case $word in
      *=*) env_extra+=("$word") ;;
      *) port=$word ;;
    esac
  done
  got=$(env "${env_extra[@]}" ${lpt1:+"LPT1=$lpt1"} timeout 60 "$probe" --chosen "$port")
  [ "$got" = "$expected" ] && pass "LPT1=${lpt1:-(unset)} ${extra}: $got" || fail "LPT1=${lpt1:-(unset)} $extra: [$got], not [$expected]"
done
# No default queue any more: LPT1 unset says why it used none.
lpadmin -p GONE -v "testcopy:$work/out/GONE" -E && lpadmin -d GONE && lpadmin -x GONE
got=$(timeout 60 "$probe" --chosen "$work/no-lp0")
expected="home $HOME/LPT1.PCL: no print queue was used: there is no default print queue (set LPDEST or PRINTER, or name the queue: LPT1=cups:QUEUE)"
[ "$got" = "$expected" ] && pass "LPT1 unset, no /dev/lp0, no default queue: $got" || fail "no default queue: [$got]"

checks_end
