# Helpers for reading back the PDFs pclview draws, sourced by the tests.
# sheet_text PDF PAGE [LEFT [BASELINE]]: the text of page PAGE as the
# sheet's lines, each word at the line and column where it stands (10
# characters and 6 lines per inch, column 0 at LEFT points, 18 unless
# given, the first line's baseline BASELINE points down, 45.5 unless given:
# the machine's paper), with trailing blanks and blank lines dropped, from
# the words' boxes that pdftotext finds (a box's top is 11.1 points above
# its baseline, in DejaVu Sans Mono).
sheet_text() {
  pdftotext -f "$2" -l "$2" -tsv "$1" - 2>/dev/null | LEFT=${3:-18} BASELINE=${4:-45.5} perl -CSD -ne '
    my @f = split /\t/; chomp $f[11] if @f > 11;
    next unless @f > 11 && $f[0] eq "5";
    my ($row, $col) = (int(($f[7] + 11.1 - $ENV{BASELINE}) / 12 + 0.5), int(($f[6] - $ENV{LEFT}) / 7.2 + 0.5));
    my $l = $lines[$row] // "";
    $l .= " " x ($col - length $l) if length $l < $col;
    substr($l, $col, length $f[11]) = $f[11];
    $lines[$row] = $l;
    END { $_ //= "" for @lines; s/ +$// for @lines; pop @lines while @lines && $lines[-1] eq ""; print "$_\n" for @lines }'
}
# page_count PDF: its pages, as pdfinfo counts them.
page_count() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
# text_page TEXT N: page N of pclview's text (its "---- page n ----" form)
# without the page line and the lines of ^ that mark underlines, trailing
# blanks and blank lines dropped.
text_page() {
  awk -v n="$2" '/^---- page [0-9]+ ----$/ {p++; next} p == n && !/^[ ^]*\^[ ^]*$/' <<<"$1" |
    sed -e 's/ *$//' -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
