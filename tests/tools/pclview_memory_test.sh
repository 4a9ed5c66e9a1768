#!/usr/bin/env bash
# pclview renders a stream page by page in bounded memory: 100 MB of short
# lines (x, CR, LF) without a form feed (on paper: a sheet ejected after every 60
# lines, on Letter) under a memory limit far below what holding the stream
# would take. A limit that
# is hit anyway gives a message and status 1, never an abort.
# Usage: pclview_memory_test.sh PCLVIEW
set -u
pclview=${1:?usage: pclview_memory_test.sh PCLVIEW}
. "$(dirname "$0")/../check_lib.sh"
scratch_dir pclview_memory_test

# An instrumented build maps terabytes of shadow memory: its resident size
# is what is limited there, with freed memory not held back for long (the
# quarantine would count otherwise); any other build gets an address-space
# limit.
limit_mb=256
if grep -qa __asan_init "$pclview"; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$limit_mb:quarantine_size_mb=16
  limit() { "$@"; }
else
  limit() { (ulimit -v $((limit_mb * 1024)) && exec "$@"); }
fi

export PAPERSIZE=letter
yes x | head -n 33333334 | sed 's/$/\r/' | limit "$pclview" 2>"$work/err" |
  awk '/^---- page/ {n++} {last = $0} END {print n + 0, last}' >"$work/count"
rc=${PIPESTATUS[3]}
# 555,555 full sheets of 60 lines, then 34 lines on the last one.
if [ $rc -eq 0 ] && [ "$(cat "$work/count")" = "555556 x" ]; then
  pass "100 MB of lines within $limit_mb MB: $(cut -d' ' -f1 "$work/count") sheets"
else
  fail "100 MB of lines within $limit_mb MB: rc=$rc, [pages, last line: $(cat "$work/count")], err=[$(head -c 300 "$work/err")]"
fi

checks_end
