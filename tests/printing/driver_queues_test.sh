#!/usr/bin/env bash
# The heading printer on queues of real drivers (print_server.sh's
# make_driver_queues), under tmux: the demo documents and one with a
# heading wider than any sheet, scanned once into a file (the pages as
# pclview shows them, on A4) and then onto each queue. What comes out of
# each queue's filters:
#   LaserJet (A4, Letter)  the printer speaks PCL: the jobs hold exactly the
#                          file's bytes, a job per page
#   Generic PDF (Letter, margins 1/4 and 1/2 inch), the test's own PDF
#   queue with quarter-inch margins (A4)
#                          a PDF per page on the queue's paper, every word
#                          inside its margins, every character of the page
#                          there, in DejaVu Sans Mono
#   Generic PostScript (A4), "print to PDF" (its PostScript made a PDF with
#   Ghostscript, as its backend does)
#                          every character of the page as text, not an image
#   IPP Everywhere (Letter) PWG raster, a Letter sheet per page
# Every job is named "headscan: DOCUMENT", and a PDF's title says the same.
# $1: the build directory.
set -euo pipefail

. "$(dirname "$0")/scan_lib.sh"
scan_test driver_queues "$1"
make_driver_queues || { echo "FAIL: the driver queues cannot be made"; exit 1; }
# A heading of 120 characters: wider than any sheet.
printf '%s\r\nText.\r\n' "WIDE HEADING $(printf '%s' {A..Z}{0..3} | head -c 107)" >"$drive/WIDE.TXT"
documents=(ANNUAL.TXT LETTER.TXT MINUTES.TXT PRICES.TXT WIDE.TXT XDAT115.TXT XDAT116.TXT)
count=${#documents[@]}

scan file "$work/pages.pcl"
pages=$("$pclview" "$work/pages.pcl")
[[ $(grep -c '^---- page' <<<"$pages") == "$count" ]] && pass "the file holds $count pages" \
  || fail "the file holds $(grep -c '^---- page' <<<"$pages") pages"
# The characters of page N, without blanks: what no sheet may lose.
characters() { text_page "$pages" "$1" | tr -d ' \n'; }
grep -qF "$(head -n 1 "$drive/WIDE.TXT" | tr -d '\r')" <<<"$pages" || fail "the wide heading is not on its page"

# print QUEUE: the scan onto the queue; its jobs in ${jobs[@]}, each job's
# name in ${names[@]}.
print() {
  local queue=$1
  scan "$queue" "cups:$queue"
  wait_for_jobs "$queue" "$count" || true
  mapfile -t jobs < <(jobs_of "$queue")
  mapfile -t names < <(sort -n "$work/out/$queue/.titles" 2>/dev/null | cut -d' ' -f2-)
  [[ ${#jobs[@]} == "$count" ]] || fail "$queue: ${#jobs[@]} jobs for $count pages"
  local i wrong=0
  for i in "${!documents[@]}"; do
    [[ ${names[i]:-} == "headscan: ${documents[i]}" ]] || { wrong=1; fail "$queue: job $((i + 1)) is named '${names[i]:-}'"; }
  done
  ((wrong)) || pass "$queue: each job is named for its document"
}

# Words of a PDF outside the box LEFT TOP RIGHT BOTTOM (points from the
# top left), as "page: word (xMin,yMin)-(xMax,yMax)".
words_outside() {
  pdftotext -bbox "$1" - 2>/dev/null | perl -ne '
    BEGIN { ($l, $t, $r, $b) = @ARGV[0..3]; @ARGV = () }
    $page++ if /<page /;
    print "$page: $5 ($1,$2)-($3,$4)\n"
      if /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)<\/word>/ &&
        ($1 < $l - 0.01 || $2 < $t - 0.01 || $3 > $r + 0.01 || $4 > $b + 0.01)' "$2" "$3" "$4" "$5"
}
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p' | head -n 1; }

for c in "LJA4" "LJLETTER"; do
  print "$c"
  if cmp -s <(printf '%s\0' "${jobs[@]}" | xargs -0 cat) "$work/pages.pcl"; then
    pass "$c: a printer that speaks PCL gets exactly the file's bytes, a job per page"
  else
    fail "$c: the jobs hold $(printf '%s\0' "${jobs[@]}" | xargs -0 cat | wc -c) bytes, the file $(wc -c <"$work/pages.pcl")"
  fi
  err_has "$c" "pages to the print queue $c (jobs" || fail "$c: the end says: $(cat "$work/$c.err")"
done

# PDF queues: QUEUE, the paper's width and height, the margins left, top,
# right and bottom.
for c in "GPDF 612 792 18 36 18 36" "QUARTER 595 842 18 18 18 18"; do
  read -r queue width height left top right bottom <<<"$c"
  print "$queue"
  ok=1
  for i in "${!jobs[@]}"; do
    job=${jobs[i]} page=$((i + 1))
    read -r w h <<<"$(page_size "$job")"
    [[ $(printf "%.0f %.0f" "$w" "$h") == "$width $height" ]] || { ok=0; fail "$queue job $page: paper $w x $h"; }
    outside=$(words_outside "$job" "$left" "$top" "$((width - right))" "$((height - bottom))")
    [[ -z $outside ]] || { ok=0; fail "$queue job $page: outside the margins: $(head -n 3 <<<"$outside")"; }
    [[ $(pdftotext -layout "$job" - 2>/dev/null | tr -d ' \n\f') == "$(characters "$page")" ]] ||
      { ok=0; fail "$queue job $page: not every character of the page: [$(pdftotext -layout "$job" - 2>/dev/null | tr -d " \n\f")]"; }
    [[ $(pdfinfo "$job" 2>/dev/null | sed -n 's/^Title: *//p') == "headscan: ${documents[i]}" ]] ||
      { ok=0; fail "$queue job $page: titled '$(pdfinfo "$job" | sed -n 's/^Title: *//p')'"; }
    [[ $(pdffonts "$job" 2>/dev/null | awk 'NR > 2 {print $1}' | sed 's/^[A-Z]*+//' | sort -u) == DejaVuSansMono ]] ||
      { ok=0; fail "$queue job $page: fonts $(pdffonts "$job" | awk 'NR > 2 {print $1}' | tr '\n' ' ')"; }
  done
  ((ok)) && pass "$queue: ${width}x$height points, every word inside the margins, every character there (the wide heading too), titled, in DejaVu Sans Mono"
done

# PostScript queues: the PostScript as a PDF (ps2pdf, Ghostscript's PDF
# writer) holds the page as text.
for queue in PS CUPSPDF; do
  print "$queue"
  ok=1
  for i in "${!jobs[@]}"; do
    job=${jobs[i]} page=$((i + 1))
    head -c 4 "$job" | grep -q '%!PS' || { ok=0; fail "$queue job $page is no PostScript"; continue; }
    ps2pdf "$job" "$work/$queue-$page.pdf" 2>/dev/null || { ok=0; fail "$queue job $page: ps2pdf failed"; continue; }
    got=$(pdftotext -layout "$work/$queue-$page.pdf" - 2>/dev/null | tr -d ' \n\f')
    [[ $got == "$(characters "$page")" ]] || { ok=0; fail "$queue job $page: the text is [$got]"; }
    [[ $(page_size "$work/$queue-$page.pdf") == "595 842" ]] || { ok=0; fail "$queue job $page: paper $(page_size "$work/$queue-$page.pdf")"; }
  done
  ((ok)) && pass "$queue: every page comes out as text on A4"
done

# IPP Everywhere: a PWG raster sheet per page, each of Letter (the page
# header's PageSize, at byte 352 after the file's 4-byte sync word).
print IPPE
ok=1
for i in "${!jobs[@]}"; do
  job=${jobs[i]}
  [[ $(head -c 4 "$job") == RaS2 ]] || { ok=0; fail "IPPE job $((i + 1)) is no PWG raster"; continue; }
  size=$(od -An -tu1 -j 356 -N 8 "$job" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}')
  [[ $size == "612 792" ]] || { ok=0; fail "IPPE job $((i + 1)): PageSize $size"; }
done
((ok)) && pass "IPPE: a Letter sheet of PWG raster for each page"

((fails == 0)) || { echo "--- pages:"; echo "$pages"; exit 1; }
echo "all passed"
