#!/usr/bin/env bash
# pclview --pdf against pclview's text: the PDF has a page for each sheet
# of the text (pdfinfo), and each page's text, read back word by word
# where it stands (pdftotext), is the text page: for an empty stream, a
# stream without a form feed, a page of 300 lines, a line of 700
# characters (in the PDF it goes on in the next lines), underlines (drawn:
# dark pixels under the underlined characters only, pdftoppm), every code
# page 437 character above 127; the paper from PAPERSIZE (set but empty:
# the paper file's) or --paper; no page a transparency group; the title;
# DejaVu Sans Mono by name where fontconfig's monospace is another font,
# and the word on standard error without it; --text with form feeds; the
# output's errors.
# Usage: pclview_pdf_test.sh PCLVIEW
set -u
pclview=${1:?usage: pclview_pdf_test.sh PCLVIEW}
. "$(dirname "$0")/../check_lib.sh"
scratch_dir pclview_pdf_test
. "$(dirname "$0")/../pdf_text.sh"
export PAPERSIZE=letter

# same_sheets NAME STREAM [PAGES]: the PDF of STREAM against its text; PAGES,
# when given, is the number of text pages expected.
same_sheets() {
  local name=$1 stream=$2 want=${3:-}
  local text pages sheets i ok=1
  text=$("$pclview" "$stream") || { fail "$name: pclview failed"; return; }
  "$pclview" --pdf -o "$work/$name.pdf" "$stream" || { fail "$name: pclview --pdf failed"; return; }
  pages=$(grep -c '^---- page [0-9]* ----$' <<<"$text")
  sheets=$(page_count "$work/$name.pdf")
  [ -z "$want" ] || [ "$pages" -eq "$want" ] || { fail "$name: $pages text pages, expected $want"; ok=0; }
  # A PDF needs a page: no sheet at all is one blank page.
  [ "$sheets" -eq "$((pages > 0 ? pages : 1))" ] || { fail "$name: $sheets sheets for $pages pages"; ok=0; }
  for ((i = 1; i <= pages; i++)); do
    if [ "$(sheet_text "$work/$name.pdf" $i)" != "$(text_page "$text" $i)" ]; then
      fail "$name: sheet $i differs from its text page"
      diff <(sheet_text "$work/$name.pdf" $i) <(text_page "$text" $i) | head -5
      ok=0
    fi
  done
  [ $ok -eq 1 ] && pass "$name: $pages text pages, $sheets PDF pages with their text"
}

: >"$work/empty"
same_sheets empty "$work/empty" 0
[ -z "$(pdftotext "$work/empty.pdf" - | tr -d '\f\n ')" ] || fail "empty: the blank page has text"

printf 'NO FORM FEED\r\n\x1b&a30CAT ALL' >"$work/no_ff"
same_sheets no_form_feed "$work/no_ff" 1

# A page of 300 lines is five sheets of 60 lines on Letter.
for i in $(seq 1 300); do printf 'line %d\r\n' "$i"; done >"$work/long_page"
printf '\f' >>"$work/long_page"
same_sheets page_of_300_lines "$work/long_page" 5
[ "$(text_page "$("$pclview" "$work/long_page")" 2 | head -n 1)" = "line 61" ] || fail "sheet 2 does not begin with line 61"

# A line of 700 characters: 80 columns a line on Letter, nothing lost.
line=$(for i in $(seq 1 70); do printf '%09d ' "$i"; done)
printf '%s\r\nafter\f' "$line" >"$work/long_line"
"$pclview" --pdf -o "$work/long_line.pdf" "$work/long_line"
read_back=$(sheet_text "$work/long_line.pdf" 1)
expected=$(fold -w 80 <<<"$line" | sed 's/ *$//'; echo after)
if [ "$(page_count "$work/long_line.pdf")" = 1 ] && [ "$read_back" = "$expected" ]; then
  pass "a line of 700 characters goes on in the next lines"
else
  fail "a line of 700 characters: [$read_back]"
fi

# A full sheet whose first line takes three lines in the PDF: its last two
# lines go on a page of their own.
{ printf '%s\r\n' "$(printf 'w%.0s' $(seq 1 200))"; for i in $(seq 2 60); do printf 'line %d\r\n' "$i"; done; } >"$work/full"
"$pclview" --pdf -o "$work/full.pdf" "$work/full"
if [ "$(page_count "$work/full.pdf")" = 2 ] && [ "$(sheet_text "$work/full.pdf" 1 | tail -n 1)" = "line 58" ] &&
   [ "$(sheet_text "$work/full.pdf" 2)" = "$(printf 'line 59\nline 60')" ]; then
  pass "lines pushed past a sheet's last line go on a page of their own"
else
  fail "a full sheet with a long line: $(page_count "$work/full.pdf") pages, page 2: [$(sheet_text "$work/full.pdf" 2)]"
fi

# Underlines: dark under the underlined word, light under the others (at
# 144 dots per inch, the band from 1 to 3 points below the baseline of line
# 0: 36 + 9.5 points down; characters 7.2 points wide from 18 points in).
printf 'NAME \x1b&d0DREPORT\x1b&d@ END\f' >"$work/underline"
same_sheets underlines "$work/underline" 1
pdftoppm -gray -r 144 -x 36 -y 94 -W 240 -H 4 "$work/underlines.pdf" >"$work/band.pgm" 2>/dev/null
# The darkest pixel under each character's cell, as 0 (black) to 255.
darkest=$(perl -0777 -ne 'my ($w, $h, $px) = /^P5\s+(\d+)\s+(\d+)\s+\d+\s(.*)$/s or die;
  for my $c (0 .. 15) { my $m = 255; for my $y (0 .. $h - 1) { for my $x ($c * 14.4 + 2 .. $c * 14.4 + 12) {
    my $v = ord substr($px, $y * $w + int $x, 1); $m = $v if $v < $m } } print "$m " }' "$work/band.pgm")
read -ra dark <<<"$darkest"
ok=1
for c in $(seq 0 15); do
  if ((c >= 5 && c <= 10)); then ((dark[c] < 128)) || ok=0; else ((dark[c] > 200)) || ok=0; fi
done
[ $ok -eq 1 ] && pass "the underline is drawn under REPORT only" || fail "underline band, darkest per cell: $darkest"

# Every code page 437 character above 127, 32 to a line.
for hi in 8 9 a b c d e f; do
  for lo in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do printf "\\x$hi$lo"; done
  [ $hi = 9 ] || [ $hi = b ] || [ $hi = d ] || [ $hi = f ] && printf '\r\n'
done >"$work/cp437"
printf '\f' >>"$work/cp437"
same_sheets cp437 "$work/cp437" 1
grep -q '░▒▓│┤' <<<"$("$pclview" "$work/cp437")" || fail "cp437: no box characters in the text"

# The paper: Letter or A4 as PAPERSIZE says, with their lines per sheet.
for i in $(seq 1 61); do printf '%d\r\n' "$i"; done >"$work/61_lines"
for c in "letter:612 x 792:2" "a4:595.276 x 841.89:1"; do
  IFS=: read -r paper size sheets <<<"$c"
  PAPERSIZE=$paper "$pclview" --pdf -o "$work/$paper.pdf" "$work/61_lines"
  if pdfinfo "$work/$paper.pdf" | grep -q "^Page size: *$size pts" && [ "$(page_count "$work/$paper.pdf")" = "$sheets" ]; then
    pass "PAPERSIZE=$paper: $size points, 61 lines on $sheets sheets"
  else
    fail "PAPERSIZE=$paper: $(pdfinfo "$work/$paper.pdf" | grep -E '^(Pages|Page size)' | tr '\n' ' ')"
  fi
done
PAPERSIZE='no such paper' "$pclview" --pdf -o "$work/unknown.pdf" "$work/no_ff" 2>"$work/err"
rc=$?
if [ $rc -eq 0 ] && grep -q '"no such paper".*not known; Letter is used' "$work/err" &&
   pdfinfo "$work/unknown.pdf" | grep -q "^Page size: *612 x 792 pts"; then
  pass "an unknown PAPERSIZE is said, and Letter used"
else
  fail "unknown PAPERSIZE: rc=$rc, err=[$(cat "$work/err")]"
fi

# PAPERSIZE set but empty is unset: the paper file's paper; --paper names
# another, and a name libpaper does not know is a wrong argument.
echo a4 >"$work/papersize"
PAPERSIZE= PAPERCONF=$work/papersize "$pclview" --pdf -o "$work/empty-setting.pdf" "$work/no_ff" 2>"$work/err"
pdfinfo "$work/empty-setting.pdf" | grep -q "^Page size: *595.276 x 841.89 pts" && [ ! -s "$work/err" ] &&
  pass "PAPERSIZE= takes the paper file's A4" || fail "PAPERSIZE=: $(pdfinfo "$work/empty-setting.pdf" | grep 'Page size'), err=[$(cat "$work/err")]"
PAPERSIZE=a4 "$pclview" --pdf --paper legal -o "$work/legal.pdf" "$work/no_ff"
pdfinfo "$work/legal.pdf" | grep -q "^Page size: *612 x 1008 pts" && pass "--paper legal" \
  || fail "--paper legal: $(pdfinfo "$work/legal.pdf" | grep 'Page size')"
"$pclview" --pdf --paper 'no such' -o "$work/none.pdf" "$work/no_ff" 2>"$work/err"
[ $? -eq 2 ] && grep -q "unknown paper size 'no such'" "$work/err" && [ ! -e "$work/none.pdf" ] &&
  pass "--paper with an unknown name: status 2" || fail "--paper 'no such': err=[$(cat "$work/err")]"

# No page is a transparency group (print chains would draw it as an image),
# and the PDF is titled with the stream's file name.
pdf=$work/page_of_300_lines.pdf
if [ "$(page_count "$pdf")" = 5 ] && ! grep -aq '/S /Transparency' "$pdf"; then pass "no page is a transparency group"
else fail "the pages are transparency groups: $(grep -ac '/S /Transparency' "$pdf")"; fi
[ "$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')" = "long_page" ] && pass "titled with the file's name" \
  || fail "title: $(pdfinfo "$pdf" | grep Title)"

# The font: DejaVu Sans Mono also where fontconfig's monospace is another
# font; where DejaVu Sans Mono is not installed, that other font and a
# word on standard error.
other=$(fc-list :spacing=mono file family | grep -v DejaVu | head -n 1)
if [ -z "$other" ] || ! fc-list "DejaVu Sans Mono" | grep -q .; then
  echo "skipped: the font: needs DejaVu Sans Mono and another monospaced font"
else
  other_file=${other%%:*} other_family=$(sed 's/^[^:]*: *//; s/,.*//' <<<"$other")
  fonts() {
    cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  $1
  <dir>$(dirname "$other_file")</dir>
  <cachedir>$work/font-cache</cachedir>
  <alias binding="strong"><family>monospace</family><prefer><family>$other_family</family></prefer></alias>
</fontconfig>
CONF
    FONTCONFIG_FILE=$work/fonts.conf "$pclview" --pdf -o "$work/font.pdf" "$work/no_ff" 2>"$work/err"
    pdffonts "$work/font.pdf" | awk 'NR > 2 {print $1}' | sed 's/^[A-Z]*+//' | sort -u | paste -sd' '
  }
  got=$(fonts "<dir>$(dirname "$(fc-match -f '%{file}' 'DejaVu Sans Mono')")</dir>")
  [ "$got" = DejaVuSansMono ] && [ ! -s "$work/err" ] && pass "DejaVu Sans Mono, where monospace is $other_family" \
    || fail "with $other_family as monospace: fonts [$got], err=[$(cat "$work/err")]"
  got=$(fonts "")
  if [ "$got" != DejaVuSansMono ] && [ -n "$got" ] &&
     grep -qF "pclview: the font DejaVu Sans Mono (fonts-dejavu-core) is not installed; the PDF is in $other_family" "$work/err"; then
    pass "without DejaVu Sans Mono: $got, and a word on standard error"
  else
    fail "without DejaVu Sans Mono: fonts [$got], err=[$(cat "$work/err")]"
  fi
fi

# --text: a form feed ends each page, and no page line is written.
printf 'ONE\fTWO\r\n' | "$pclview" --text >"$work/text"
[ "$(od -An -c "$work/text" | tr -s ' ' | tr -d '\n')" = " O N E \n \f T W O \n \f" ] && pass "--text ends each page with a form feed" \
  || fail "--text: [$(od -An -c "$work/text")]"

# Output errors: status 1, the output named, no half PDF left.
"$pclview" --pdf -o "$work/no-such-dir/out.pdf" "$work/no_ff" 2>"$work/err"
rc=$?
[ $rc -eq 1 ] && grep -q "cannot open .*no-such-dir/out.pdf" "$work/err" && pass "--pdf -o into a missing directory: status 1" \
  || fail "--pdf -o into a missing directory: rc=$rc, err=[$(cat "$work/err")]"
if [ -w /dev/full ]; then
  "$pclview" --pdf "$work/long_page" >/dev/full 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] && grep -q "cannot write the output" "$work/err" && pass "--pdf to a full disk: status 1" \
    || fail "--pdf to a full disk: rc=$rc, err=[$(cat "$work/err")]"
fi
"$pclview" --text --pdf "$work/no_ff" >/dev/null 2>"$work/err"
[ $? -eq 2 ] && grep -q "do not go together" "$work/err" && pass "--text with --pdf: status 2" \
  || fail "--text with --pdf: err=[$(cat "$work/err")]"

checks_end
