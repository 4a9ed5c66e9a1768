# Helpers for reading back the PDFs pclview draws, sourced by the tests.
# sheet_text PDF PAGE: the text of page PAGE as the sheet's lines, each word
# at the line and column where it stands (PCL's default page: 10 characters
# and 6 lines per inch, from 1/6 inch left and 1/2 inch down), with
# trailing blanks and blank lines dropped, from the words' boxes that
# pdftotext finds.
sheet_text() {
  pdftotext -f "$2" -l "$2" -tsv "$1" - 2>/dev/null | perl -CSD -ne '
    my @f = split /\t/; chomp $f[11] if @f > 11;
    next unless @f > 11 && $f[0] eq "5";
    my ($row, $col) = (int(($f[7] - 36) / 12 + 0.5), int(($f[6] - 12) / 7.2 + 0.5));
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
