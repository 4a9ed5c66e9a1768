#!/usr/bin/env bash
# The line editor on a real terminal: a framed field showing a value; the
# first typed character blanks it, typing echoes, Backspace takes the last
# character back, ENTER accepts. Usage: line_editor_test.sh BUILD_DIR.
set -u
. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" probe=tests/lineedit_probe
tmux_test line_editor_test

start_session edit "$work" "$probe" || { echo "FAIL: tmux did not start"; exit 1; }
expect_row edit 8 "Value: 12345" "the field shows its value before typing"
# The box over (5, 11)-(12, 60): its left edge stands in column 10.
expect_row edit 5 "╔══════" "the top edge of the double-line box"
row5=$(pane_row edit 5)
[ "${row5:10:1}" = "╔" ] && [ "${row5:60:1}" = "╗" ] \
  && pass "box corners at columns 10 and 60" || fail "box corners: '$row5'"
row12=$(pane_row edit 12)
[ "${row12:10:1}" = "╚" ] && [ "${row12:60:1}" = "╝" ] \
  && pass "bottom corners at columns 10 and 60" || fail "bottom corners: '$row12'"
row8=$(pane_row edit 8)
[ "${row8:10:1}" = "║" ] && [ "${row8:60:1}" = "║" ] \
  && pass "side edges" || fail "side edges: '$row8'"

tmx send-keys -t edit a
if wait_for row_has edit 8 "Value: a"; then
  row=$(pane_row edit 8)
  [[ "$row" != *2345* ]] && pass "the first character blanks the shown value" \
    || fail "old value still shown: '$row'"
else
  fail "no echo of the first character: '$(pane_row edit 8)'"
fi
tmx send-keys -t edit b c
expect_row edit 8 "Value: abc" "typed characters echo"
tmx send-keys -t edit BSpace
field_after_backspace() { pane_row edit 8 | grep -q "Value: ab *║"; }
wait_for field_after_backspace && pass "Backspace blanks the last character" \
  || fail "after Backspace: '$(pane_row edit 8)'"
tmx send-keys -t edit d Enter
expect_row edit 10 "Text=abd Length=4" "ENTER accepts the text, the length counts the NUL"
tmx send-keys -t edit x
wait_for pane_dead edit && pass "the probe ends on a key" || fail "the probe did not end"

[ "$fails" -eq 0 ] && echo "line editor under tmux: all checks passed" || echo "line editor under tmux: $fails failed"
[ "$fails" -eq 0 ]
