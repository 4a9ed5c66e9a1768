# The heading printer's directory scan under tmux on the tests' own print
# server, for the print queue tests. A test sources it and calls
# scan_test NAME BUILD_DIR: the build's headscan ($bin) and pclview
# ($pclview), the test's tmux server (tmux_test), the print server
# (print_server.sh; stopped at exit), its own $HOME, A4 paper, and the
# directory scanned ($drive) with the demo's menus and documents; the PDFs'
# text (pdf_text.sh) too.
scan_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$scan_lib_dir/../terminal/tmux_lib.sh"
. "$scan_lib_dir/../pdf_text.sh"

scan_test() {
  from_build "$2" bin=headscan/headscan pclview=tools/pclview
  tmux_test "$1"
  . "$scan_lib_dir/print_server.sh"
  trap 'stop_print_server; tmux_cleanup' EXIT
  start_print_server || { echo "FAIL: the print server does not start"; exit 1; }
  export HOME=$work/home PAPERSIZE=a4
  mkdir -p "$HOME"
  drive=$work/c
  mkdir "$drive"
  local demo=$scan_lib_dir/../../demo
  cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$drive"/
}

# scan NAME LPT1 [ENV...]: every file of the directory printed with that
# LPT1 (and the further variables), then Esc; its standard error in
# $work/NAME.err.
scan() {
  local name=$1 lpt1=$2
  shift 2
  start_session "$name" "$drive" \
    "env $* CUPS_SERVER='$CUPS_SERVER' HOME='$HOME' LPT1='$lpt1' '$bin' 2>'$work/$name.err'; echo \$? >'$work/$name.rc'"
  expect_row "$name" 20 "Press ENTER When Ready" "$name: home menu"
  tmx send-keys -t "$name" Enter
  expect_row "$name" 21 "Enter Number of Files To Scan" "$name: scan menu"
  tmx send-keys -t "$name" 0 Enter
  expect_row "$name" 22 "Unable to Open File" "$name: the directory scanned"
  tmx send-keys -t "$name" Enter
  expect_row "$name" 20 "Press ENTER When Ready" "$name: back home"
  tmx send-keys -t "$name" Escape
  wait_for pane_dead "$name" && pass "$name: Esc ends the program" || fail "$name: still running after Esc"
  [[ $(rc_of "$name") == 0 ]] || fail "$name: exit code $(rc_of "$name")"
}
