#!/usr/bin/env bash
# The heading printer on a real terminal (tmux), on the demo menus and
# documents: the home menu with its title line, the scan menu, a scan of
# every file of the directory to the printer file named by LPT1, the
# exhausted directory's message, the home menu again, and Esc. The printed
# file, read with pclview, holds a page per document with its headings.
# $1: the build directory.
set -euo pipefail

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" bin=headscan/headscan pclview=tools/pclview
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
tmux_test headscan_session

drive=$work/c
mkdir "$drive"
cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$drive"/
start_session hs "$drive" "LPT1='$work/pages.pcl' '$bin'; echo \$? >'$work/rc'"

expect_row hs 0 "Home Base" "title line"
expect_row hs 0 "Tollbrook E.5" "product title"
expect_row hs 20 "Press ENTER When Ready" "home message"
expect_row hs 5 "Scan Files of This Directory" "home menu"

tmx send-keys -t hs Enter
expect_row hs 21 "Enter Number of Files To Scan" "scan menu message"
tmx send-keys -t hs 0 Enter
expect_row hs 22 "Unable to Open File" "the exhausted directory"
expect_row hs 3 "ANNUAL.TXT" "first file listed at row 3"
expect_row hs 8 "XDAT116.TXT" "last file listed at row 8"
tmx send-keys -t hs Enter
expect_row hs 20 "Press ENTER When Ready" "back home"
tmx send-keys -t hs Escape
if wait_for pane_dead hs; then pass "Esc ends the program"; else fail "still running after Esc"; fi
[[ $(cat "$work/rc" 2>/dev/null) == 0 ]] && pass "exit code 0" || fail "exit code $(cat "$work/rc" 2>/dev/null)"

pages=$("$pclview" "$work/pages.pcl")
page_count=$(grep -c -- "^---- page" <<<"$pages" || true)
[[ $page_count == 6 ]] && pass "six pages" || fail "$page_count pages"
# The name on line 2 from column 20, the headings from line 3 at column 5.
expect_page() {
  local name=$1; shift
  local page
  page=$(awk -v n="$name" '/^---- page/ {p = 0} index($0, n) == 21 {p = 1} p' <<<"$pages")
  [[ -n $page ]] || { fail "no page for $name"; return; }
  local h
  for h in "$@"; do
    grep -qxF -- "     $h" <<<"$page" && pass "$name: $h" || fail "$name: no heading '$h'"
  done
}
expect_page ANNUAL.TXT "Annual Report 1993" "FINANCIAL REVIEW OF THE YEAR" "Outlook for 1994" "Regional Summary"
expect_page LETTER.TXT "No Headings"
expect_page MINUTES.TXT "Minutes of the Board" "held on Tuesday 5 January" \
  "U.S. AIR freight contract was discussed"
expect_page PRICES.TXT "Price List" "WORLD-WIDE range from 1 March"

if ((fails > 0)); then
  echo "--- pages:"
  echo "$pages"
  exit 1
fi
