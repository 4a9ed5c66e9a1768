# The heading printer's directory scan under tmux, for the print queue
# tests, sourced after tmux_lib.sh with $bin (headscan), $drive (the
# directory scanned) and $HOME set.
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
