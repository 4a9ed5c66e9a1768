#!/usr/bin/env bash
# A printing library that cannot be loaded when a page first needs it: the
# programs load libcups at the first job for a queue and cairo at the first
# page drawn as a PDF, so a machine without them still runs them. Each run
# here has the library's file covered by an empty one, in a mount namespace
# of its own: the printer port (lpt1_probe) says which package is missing
# and files every byte in the fallback file; LPT1 unset says why no queue
# was used; pclview --print says it and names the pages not printed. The
# print server is the test's own (print_server.sh).
# $1: the build directory.
set -u
. "$(dirname "$0")/../check_lib.sh"
from_build "$1" probe=tests/lpt1_probe pclview=tools/pclview
scratch_dir missing_library_test
. "$(dirname "$0")/print_server.sh"
trap 'stop_print_server; rm -rf "$work"' EXIT

if ! unshare -m true 2>/dev/null; then
  echo "skipped: no mount namespace can be made here"
  exit 0
fi
start_print_server || { echo "FAIL: the print server does not start"; exit 1; }
export HOME=$work/home
mkdir -p "$HOME"
unset LPT1 LPDEST PRINTER
fallback=$HOME/LPT1.PCL
printf 'PAGE ONE\r\n\f' >"$work/p1"
printf 'PAGE TWO\f' >"$work/p2"
printf 'TAIL' >"$work/p3"
cat "$work/p1" "$work/p2" "$work/p3" >"$work/all"
: >"$work/empty"

# without SONAME COMMAND...: runs the command with the library SONAME (as
# the loader finds it) an empty file; its output in $work/said, its status
# in $rc (99: no file system could be mounted).
without() {
  local soname=$1 file
  shift
  file=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ {print $NF; exit}')
  [ -n "$file" ] || { fail "$soname: the loader does not know it"; rc=98; return; }
  rm -f "$fallback"
  unshare -m sh -c 'mount --bind "$0" "$1" || exit 99; shift; exec "$@"' "$work/empty" "$file" \
    timeout 120 "$@" >"$work/said" 2>&1
  rc=$?
}
said() { grep -qF -- "$1" "$work/said"; }
skip_unmounted() { [ $rc -ne 99 ] || { echo "skipped: no file system can be mounted here"; exit 0; }; }

before=$(job_count RAW)
LPT1=cups:RAW without libcups.so.2 "$probe" "$work/p1" "$work/p2" "$work/p3"
skip_unmounted
if [ $rc -eq 0 ] && said "LPT1: print queues need libcups2: " && cmp -s "$fallback" "$work/all" &&
   said "LPT1: the printer output ($(wc -c <"$work/all") bytes) was appended to $fallback instead" && [ "$(job_count RAW)" = "$before" ]; then
  pass "no libcups: the port names the package, and the fallback file holds every byte"
else
  fail "no libcups: rc=$rc, fallback $(wc -c <"$fallback" 2>/dev/null) bytes, said: $(cat "$work/said")"
fi

before=$(job_count PDFQ)
LPT1=cups:PDFQ without libcairo.so.2 "$probe" "$work/p1" "$work/p2" "$work/p3"
if [ $rc -eq 0 ] && said "LPT1: the print queue PDFQ takes no PCL, and PDF pages need libcairo2: " &&
   cmp -s "$fallback" "$work/all" && [ "$(job_count PDFQ)" = "$before" ]; then
  pass "no cairo for a PDF queue: the port names the package, and the fallback file holds every byte"
else
  fail "no cairo: rc=$rc, fallback $(wc -c <"$fallback" 2>/dev/null) bytes, said: $(cat "$work/said")"
fi

# LPT1 unset, no /dev/lp0 (when the machine has none): the print server
# cannot be asked for a default queue.
if [ -w /dev/lp0 ]; then
  echo "skipped: LPT1 unset, on this machine with a writable /dev/lp0"
else
  without libcups.so.2 "$probe" "$work/p1"
  if [ $rc -eq 0 ] && said "LPT1: no print queue was used: print queues need libcups2: " &&
     cmp -s "$fallback" "$work/p1"; then
    pass "no libcups, LPT1 unset: the home file, and why no queue was used"
  else
    fail "no libcups, LPT1 unset: rc=$rc, said: $(cat "$work/said")"
  fi
fi

without libcups.so.2 "$pclview" --print=RAW "$work/all"
if [ $rc -eq 1 ] && said "pclview: print queues need libcups2: " &&
   said "pclview: pages 1 to 3 of $work/all were not printed"; then
  pass "no libcups: pclview --print names the package and the pages"
else
  fail "no libcups: pclview --print: rc=$rc, said: $(cat "$work/said")"
fi

checks_end
