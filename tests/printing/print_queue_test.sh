#!/usr/bin/env bash
# The printer port on print queues of a real print server of the test's
# own (print_server.sh), through lpt1_probe: a job per page, raw PCL to a
# raw queue and PDF to a queue that takes no PCL; the default queue as lp
# finds it (LPDEST, PRINTER, the server's default), also for LPT1 unset;
# and the failures: no such queue (or a name no queue can have), a job
# refused, the server gone in the middle of the run, a server that does not
# answer, one that trickles its answer, closes the connection, answers
# with a web page or refuses (fake_server.pl), a socket nobody listens on,
# a full /tmp. Whatever a queue did
# not take is in the fallback file, byte for byte, the message names the
# queue and the server's reason, and nothing hangs.
# $1: the build directory.
set -u
. "$(dirname "$0")/../check_lib.sh"
from_build "$1" probe=tests/lpt1_probe
scratch_dir print_queue_test
. "$(dirname "$0")/print_server.sh"
fakes=()
trap 'stop_print_server; for f in "${fakes[@]}"; do kill "$f" 2>/dev/null; done; rm -rf "$work"' EXIT

start_print_server || { echo "FAIL: the print server does not start"; exit 1; }
export HOME=$work/home
mkdir -p "$HOME"
fallback=$HOME/LPT1.PCL
printf 'PAGE ONE\r\n\f' >"$work/p1"
printf '\x1b&a5CPAGE TWO\f' >"$work/p2"
printf 'TAIL' >"$work/p3"
cat "$work/p1" "$work/p2" "$work/p3" >"$work/all"

# probe LPT1 ARG...: runs the probe with that LPT1 (unset when empty) and
# the variables of $with, bounded; its report in $work/said, its status in
# $rc.
unset LPT1 LPDEST PRINTER
with=()
probe() {
  local lpt1=$1; shift
  rm -f "$fallback"
  env "${with[@]}" ${lpt1:+"LPT1=$lpt1"} timeout 120 "$probe" "$@" >"$work/said" 2>&1
  rc=$?
}
said() { grep -qF -- "$1" "$work/said"; }
new_jobs() { jobs_of "$1" | tail -n +$(($2 + 1)); }

# A job per page: the tail without a form feed goes at the end.
before=$(job_count RAW)
probe cups:RAW "$work/p1" "$work/p2" "$work/p3"
wait_for_jobs RAW $((before + 3))
if [ $rc -eq 0 ] && [ "$(new_jobs RAW "$before" | wc -l)" -eq 3 ] &&
   cmp -s <(new_jobs RAW "$before" | xargs cat) "$work/all" && [ ! -e "$fallback" ] &&
   said "LPT1: 3 pages to the print queue RAW (jobs "; then
  pass "a raw queue gets each page as it is, a job each"
else
  fail "raw queue: rc=$rc, jobs: $(new_jobs RAW "$before" | wc -l), said: $(cat "$work/said")"
fi
# Jobs are named for the document of their page, and its page when it goes
# on past a form feed; a page of no document by its number in the run.
titles() { sort -n "$work/out/$1/.titles" | tail -n "$2" | cut -d' ' -f2- | paste -sd'|'; }
[ "$(titles RAW 3)" = "lpt1_probe: page 1|lpt1_probe: page 2|lpt1_probe: page 3" ] &&
  pass "jobs of no document are named by their page" || fail "job names: $(titles RAW 3)"
before=$(job_count RAW)
probe cups:RAW --name 'REPORT.TXT' "$work/p1" "$work/p2" --name $'\xc9T\x01\xe2\x82\xac.TXT' "$work/p1"
wait_for_jobs RAW $((before + 3))
[ "$(titles RAW 3)" = "lpt1_probe: REPORT.TXT|lpt1_probe: REPORT.TXT, page 2|lpt1_probe: ╔T?€.TXT" ] &&
  pass "jobs are named for their document, its page, a name's bytes as UTF-8" || fail "job names: $(titles RAW 3)"

before=$(job_count PDFQ)
probe cups:PDFQ "$work/p1" "$work/p2"
wait_for_jobs PDFQ $((before + 2))
mapfile -t pdfs < <(new_jobs PDFQ "$before")
if [ $rc -eq 0 ] && [ ${#pdfs[@]} -eq 2 ] && said "LPT1: 2 pages to the print queue PDFQ (as PDF, jobs " &&
   [ "$(pdfinfo "${pdfs[0]}" 2>/dev/null | awk '/^Pages:/ {print $2}')" = 1 ] &&
   [ "$(pdftotext "${pdfs[0]}" - 2>/dev/null | grep -v '^\s*$')" = "PAGE ONE" ] &&
   [ "$(pdftotext "${pdfs[1]}" - 2>/dev/null | grep -v '^\s*$')" = "PAGE TWO" ]; then
  pass "a queue without PCL gets each page as a PDF of one sheet"
else
  fail "PDF queue: rc=$rc, jobs ${#pdfs[@]}, said: $(cat "$work/said")"
fi

# The default queue, as lp finds it.
lpadmin -d PDFQ
for c in "LPDEST=RAW PRINTER=PDFQ:RAW" "PRINTER=RAW:RAW" ":PDFQ"; do
  read -ra with <<<"${c%%:*}"
  queue=${c##*:}
  before=$(job_count "$queue")
  probe cups: "$work/p1"
  if wait_for_jobs "$queue" $((before + 1)) && said "LPT1: 1 page to the print queue $queue ("; then
    pass "cups: with ${with[*]:-neither LPDEST nor PRINTER} prints on $queue"
  else
    fail "cups: with ${with[*]:-neither}: said: $(cat "$work/said")"
  fi
done
with=()
if [ -w /dev/lp0 ]; then
  echo "skipped: LPT1 unset, on this machine with a writable /dev/lp0"
else
  before=$(job_count PDFQ)
  probe "" "$work/p1"
  if wait_for_jobs PDFQ $((before + 1)) && [ ! -e "$fallback" ] && said "LPT1: 1 page to the print queue PDFQ (as PDF, job "; then
    pass "LPT1 unset and no /dev/lp0: the server's default queue"
  else
    fail "LPT1 unset: said: $(cat "$work/said")"
  fi
fi

# Failures: the fallback file holds every byte no queue took.
check_fallback() {
  local what=$1 expected=$2; shift 2
  local ok=1 text
  [ $rc -eq 0 ] || ok=0
  cmp -s "$fallback" "$expected" || ok=0
  for text in "$@" "instead"; do said "$text" || ok=0; done
  if [ $ok -eq 1 ]; then
    pass "$what: the fallback file holds the pages, and the message says why"
  else
    fail "$what: rc=$rc, fallback $(wc -c <"$fallback" 2>/dev/null) of $(wc -c <"$expected") bytes, said: $(cat "$work/said")"
  fi
}
probe cups:NOPE "$work/p1" "$work/p2" "$work/p3"
check_fallback "no such queue" "$work/all" "the print queue NOPE" "does not exist"
probe $'cups:RAW HTTP/1.1\r\nX: y' "$work/p1"
check_fallback "a queue name that no queue can have" "$work/p1" "is not the name of a print queue"
probe cups:REJ "$work/p1" "$work/p2"
check_fallback "a queue that refuses jobs" <(cat "$work/p1" "$work/p2") "the print queue REJ did not take a job" \
  "not accepting jobs"
# No default: the default queue is deleted.
lpadmin -p GONE -v "testcopy:$work/out/GONE" -E && lpadmin -d GONE && lpadmin -x GONE
probe cups: "$work/p1"
check_fallback "cups: without a default queue" "$work/p1" "there is no default print queue"

# The server gone between two pages: the first is in the queue, the rest in
# the fallback file.
before=$(job_count RAW)
rm -f "$work/go" "$fallback"
LPT1=cups:RAW timeout 120 "$probe" "$work/p1" --wait "$work/go" "$work/p2" "$work/p3" >"$work/said" 2>&1 &
probe_pid=$!
wait_for_jobs RAW $((before + 1))
stop_print_server
touch "$work/go"
wait $probe_pid
rc=$?
cmp -s <(new_jobs RAW "$before" | xargs cat) "$work/p1" || fail "the page before the server went is not in the queue"
check_fallback "the server gone in the middle" <(cat "$work/p2" "$work/p3") "the print server $CUPS_SERVER cannot be reached"

# A server that does not answer: stopped, so that it takes the connection
# and never replies.
start_print_server || fail "the print server does not start again"
kill -STOP "$server_pid"
probe cups:RAW "$work/p1"
kill -CONT "$server_pid"
check_fallback "a server that does not answer" "$work/p1" "did not answer within 10 seconds"


# Servers that misbehave, all at once: each case's probes, with LPT1 naming
# a queue and unset, run side by side, each with a home of its own. A
# server that trickles its answer (a byte every 50 ms) has ten seconds by
# the clock; every failure says its real cause, and for LPT1 unset why no
# queue was used.
here=$(cd "$(dirname "$0")" && pwd)
cases=("trickle:did not answer within 10 seconds" "close:closed the connection without an answer"
  "html:gave an answer that is not IPP (text/html)" "forbid:client-error-forbidden")
for c in "${cases[@]}"; do
  mode=${c%%:*}
  perl "$here/fake_server.pl" "$mode" "$work/$mode.sock" &
  fakes+=($!)
done
probes=()
for c in "${cases[@]}"; do
  mode=${c%%:*}
  wait_seconds 60 test -S "$work/$mode.sock" || fail "the fake server $mode does not listen"
  for lpt1 in cups:RAW ""; do
    home=$work/home-$mode${lpt1:+-queue}
    mkdir -p "$home"
    env HOME="$home" CUPS_SERVER="$work/$mode.sock" ${lpt1:+"LPT1=$lpt1"} timeout 120 "$probe" "$work/p1" \
      >"$home/said" 2>&1 &
    probes+=($!)
  done
done
wait "${probes[@]}"
for c in "${cases[@]}"; do
  mode=${c%%:*} reason=${c#*:}
  for lpt1 in cups:RAW ""; do
    home=$work/home-$mode${lpt1:+-queue}
    expected="LPT1: the print queue RAW cannot be used: "
    [ -n "$lpt1" ] || expected="LPT1: no print queue was used: the default print queue could not be looked up: "
    if grep -qF -- "$expected" "$home/said" && grep -qF -- "$reason" "$home/said" &&
       cmp -s "$home/LPT1.PCL" "$work/p1"; then
      pass "a server that does $mode, LPT1=${lpt1:-(unset)}: the page is in LPT1.PCL, and the message says why"
    else
      fail "a server that does $mode, LPT1=${lpt1:-(unset)}: said: $(cat "$home/said")"
    fi
  done
done

# A socket nobody listens on any more, and a queue name that begins with /.
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => $ARGV[0], Listen => 1) or die' \
  "$work/stale.sock"
with=("CUPS_SERVER=$work/stale.sock")
probe cups:RAW "$work/p1"
check_fallback "a socket nobody listens on" "$work/p1" "cannot be reached: Connection refused"
# A port nobody listens on: the cause is the connection refused, and for
# LPT1 unset there is simply no print server, nothing to explain.
port=$(perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1:0")->sockport')
with=("CUPS_SERVER=127.0.0.1:$port")
probe cups:RAW "$work/p1"
check_fallback "a port nobody listens on" "$work/p1" "the print server 127.0.0.1 cannot be reached: Connection refused"
if [ ! -w /dev/lp0 ]; then
  probe "" "$work/p1"
  if [ $rc -eq 0 ] && cmp -s "$fallback" "$work/p1" && said "set LPT1" && ! said "no print queue was used"; then
    pass "LPT1 unset and nothing listening at the server's port: the home file, without a word of the server"
  else
    fail "LPT1 unset, nothing listening at the server's port: rc=$rc, said: $(cat "$work/said")"
  fi
fi
with=()
probe cups:/RAW "$work/p1"
check_fallback "cups:/RAW" "$work/p1" '"/RAW" is not the name of a print queue'

# A full /tmp (a small file system over it, in a mount namespace of the
# probe's own, where the test's files are mounted back in place through
# /mnt): nothing can be held for the queue, so the pages go to the
# fallback file, every byte. The probe runs from the test's files, since
# the build it comes from may be under /tmp too.
if [ -d /mnt ] && unshare -m true 2>/dev/null; then
  rm -f "$fallback"
  cp "$probe" "$work/lpt1_probe"
  env -u TMPDIR LPT1=cups:RAW unshare -m sh -c '
    mount --bind "$0" /mnt && mount -t tmpfs -o size=16k tmpfs /tmp && mkdir -p "$0" && mount --bind /mnt "$0" ||
      exit 99
    head -c 1048576 /dev/zero >/tmp/fill 2>/dev/null
    exec timeout 120 "$1" "$2" "$3"' "$work" "$work/lpt1_probe" "$work/p1" "$work/p2" >"$work/said" 2>&1
  rc=$?
  if [ $rc -eq 99 ]; then
    echo "skipped: a full /tmp: no file system can be mounted here"
  else
    check_fallback "a full /tmp" <(cat "$work/p1" "$work/p2") "cannot be kept in a temporary file: No space left on device"
  fi
else
  echo "skipped: a full /tmp: no mount namespace can be made here"
fi

checks_end
