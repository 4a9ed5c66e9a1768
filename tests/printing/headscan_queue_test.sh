#!/usr/bin/env bash
# The heading printer on print queues of a print server of the test's own
# (print_server.sh), under tmux: the demo documents scanned with LPT1 a
# file, then with LPT1=cups:RAW and LPT1=cups:PDFQ. The raw queue's jobs
# hold exactly the file's bytes, a job per page; the PDF queue's jobs are
# one sheet per document, whose text has each heading that pclview shows
# for it. pclview --pdf of the file has a sheet for each page, with its
# text. At its end the program says where its pages went. Ctrl-C while the
# server does not answer, or trickles its answer, ends the program without
# waiting for the answer.
# $1: the build directory.
set -euo pipefail

. "$(dirname "$0")/scan_lib.sh"
scan_test headscan_queue "$1"

scan file "$work/pages.pcl"
pages=$("$pclview" "$work/pages.pcl")
count=$(grep -c '^---- page' <<<"$pages" || true)
[[ $count == 6 ]] && pass "the file holds six pages" || fail "the file holds $count pages"
err_has file "LPT1: 6 pages to $work/pages.pcl" && pass "file: says where the pages went" \
  || fail "file: the end says: $(cat "$work/file.err")"

# The jobs of queue $1, by their numbers: "jobs 11 to 16".
job_range() { jobs_of "$1" | sed 's/.*job-0*//' | sort -n | sed -n '1s/^/jobs /p; $s/^/ to /p' | tr -d '\n'; }

scan raw cups:RAW
if wait_for_jobs RAW 6 && [[ $(job_count RAW) == 6 ]] && cmp -s <(jobs_of RAW | xargs cat) "$work/pages.pcl"; then
  pass "the raw queue's six jobs hold exactly the bytes of the file"
else
  fail "the raw queue: $(job_count RAW) jobs, $(jobs_of RAW | xargs cat | wc -c) of $(wc -c <"$work/pages.pcl") bytes"
fi
err_has raw "LPT1: 6 pages to the print queue RAW ($(job_range RAW))" && pass "raw: says where the pages went" \
  || fail "raw: the end says: $(cat "$work/raw.err")"

scan pdf cups:PDFQ
wait_for_jobs PDFQ 6 || true
mapfile -t pdfs < <(jobs_of PDFQ)
[[ ${#pdfs[@]} == 6 ]] && pass "the PDF queue got six jobs" || fail "the PDF queue got ${#pdfs[@]} jobs"
for i in "${!pdfs[@]}"; do
  page=$((i + 1))
  [[ $(page_count "${pdfs[i]}") == 1 ]] || fail "PDF job $page: $(page_count "${pdfs[i]}") pages"
  got=$(pdftotext -layout "${pdfs[i]}" - 2>/dev/null | sed 's/^ *//; s/ *$//')
  missing=0
  while IFS= read -r line; do
    line=$(sed 's/^ *//; s/ *$//' <<<"$line")
    [[ -z $line ]] || grep -qxF -- "$line" <<<"$got" || { missing=1; fail "PDF job $page lacks '$line'"; }
  done < <(text_page "$pages" "$page")
  ((missing)) || pass "PDF job $page: $(text_page "$pages" "$page" | sed -n 2p | sed 's/^ *//'), each heading"
done
err_has pdf "LPT1: 6 pages to the print queue PDFQ (as PDF, $(job_range PDFQ))" && pass "pdf: says where the pages went" \
  || fail "pdf: the end says: $(cat "$work/pdf.err")"

# A server that takes the connection and never answers (stopped): while
# the program waits for it, Ctrl-C ends the program at once, without the
# ten seconds' time limit, and the end says why.
pending() { [ "$(grep -c " $CUPS_SERVER\$" /proc/net/unix)" -ge 2 ]; }
kill -STOP "$server_pid"
start_session hung "$drive" \
  "CUPS_SERVER='$CUPS_SERVER' HOME='$HOME' LPT1=cups:RAW '$bin' 2>'$work/hung.err'; echo \$? >'$work/hung.rc'"
expect_row hung 20 "Press ENTER When Ready" "hung: home menu"
tmx send-keys -t hung Enter
expect_row hung 21 "Enter Number of Files To Scan" "hung: scan menu"
tmx send-keys -t hung 0 Enter
if wait_for pending; then
  tmx send-keys -t hung C-c
  wait_for pane_dead hung || fail "hung: still running after Ctrl-C"
  if err_has hung "the program was ended before the print server $CUPS_SERVER answered" &&
     ! err_has hung "did not answer within"; then
    pass "hung: Ctrl-C while the server does not answer ends the program at once"
  else
    fail "hung: the end says: $(cat "$work/hung.err")"
  fi
else
  fail "hung: the program never asked the print server"
fi
kill -CONT "$server_pid"

# A server that trickles its answer, a byte every 50 ms: the screen follows
# a resize, the first Ctrl-C still ends the program at once, and the end
# says why.
perl "$scan_lib_dir/fake_server.pl" trickle "$work/trickle.sock" &
fake_pid=$!
trap 'kill $fake_pid 2>/dev/null || true; stop_print_server; tmux_cleanup' EXIT
wait_for test -S "$work/trickle.sock" || fail "the trickling server does not listen"
start_session trickle "$drive" \
  "CUPS_SERVER='$work/trickle.sock' HOME='$HOME' LPT1=cups:RAW '$bin' 2>'$work/trickle.err'; echo \$? >'$work/trickle.rc'"
expect_row trickle 20 "Press ENTER When Ready" "trickle: home menu"
tmx send-keys -t trickle Enter
expect_row trickle 21 "Enter Number of Files To Scan" "trickle: scan menu"
tmx send-keys -t trickle 0 Enter
if wait_for test -e "$work/trickle.sock.answering"; then
  # The screen is kept current meanwhile: a window made too small gets its
  # notice.
  tmx resize-window -t trickle -x 80 -y 24
  wait_for screen_has trickle "Terminal too small" && pass "trickle: the screen follows a resize while the program waits" \
    || fail "trickle: no redraw after a resize: $(pane trickle)"
  tmx resize-window -t trickle -x 80 -y 25
  tmx send-keys -t trickle C-c
  if wait_for pane_dead trickle &&
     err_has trickle "the program was ended before the print server $work/trickle.sock answered"; then
    pass "trickle: Ctrl-C while the server trickles its answer ends the program at once"
  else
    fail "trickle: after Ctrl-C: $(cat "$work/trickle.err")"
  fi
else
  fail "trickle: the program never asked the server"
fi
kill $fake_pid 2>/dev/null || true

# The file's pages as a PDF: a sheet per page, with its text.
"$pclview" --pdf -o "$work/pages.pdf" "$work/pages.pcl"
[[ $(page_count "$work/pages.pdf") == 6 ]] && pass "pclview --pdf: six sheets" \
  || fail "pclview --pdf: $(page_count "$work/pages.pdf") sheets"
for page in 1 2 3 4 5 6; do
  [[ $(sheet_text "$work/pages.pdf" $page) == "$(text_page "$pages" $page)" ]] \
    || fail "pclview --pdf: sheet $page differs from its text page"
done

if ((fails > 0)); then
  echo "--- pages:"
  echo "$pages"
  exit 1
fi
echo "all passed"
