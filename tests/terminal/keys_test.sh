#!/usr/bin/env bash
# The terminal machine in a real terminal: the keyprobe program runs in a
# tmux pane of 80 x 25. Checks what tmux shows (box glyphs, reverse video,
# echoed typing), the keystrokes the probe receives for real key presses,
# that an unchanged screen sends nothing, the bell, the too-small notice and
# the redraw on resize, a stop and continue, and that the terminal modes are
# back as they were after every way out (normal end, SIGTERM, SIGHUP,
# Ctrl-C, Ctrl-Z) with no typed-ahead keys spilling into the shell.
# Usage: keys_test.sh BUILD_DIR. Needs no terminal of its own.
set -u

. "$(dirname "$0")/tmux_lib.sh"
from_build "$1" probe=tests/keyprobe
tmux_test keys_test

# The wrapper the pane runs: records the terminal modes, runs the probe,
# records them again, and reports. The probe's pid is left in a file so
# that signals can be sent to it alone. Like a shell, it says on the
# terminal when the probe has stopped and when it has ended: what the probe
# wrote before is on the pane by then.
cat >"$work/wrapper.sh" <<'EOF'
#!/usr/bin/env bash
label=$1 probe=$2 dir=$3
set -m  # job control, as in the user's shell: the probe runs as a job of its own
trap 'true' INT  # a Ctrl-C that ends the probe must not end the report
stty -g >"$dir/$label.before"
sh -c 'echo $$ >"$1"; exec "$2" 2>"$3"' sh "$dir/$label.pid" "$probe" "$dir/$label.err"
rc=$?
while [ $rc -eq 148 ]; do
  # Stopped (Ctrl-Z): the shell has the terminal; resume when told to.
  stty -g >"$dir/$label.stopped"
  echo "wrapper: stopped"
  for ((i = 0; i < 12000; i++)); do [ -e "$dir/$label.go" ] && break; sleep 0.05; done
  rm -f "$dir/$label.go"
  fg >/dev/null
  rc=$?
done
stty -g >"$dir/$label.after"
if cmp -s "$dir/$label.before" "$dir/$label.after"; then modes=MATCH; else modes=DIFF; fi
spill=none
rest=
# Keys that would spill were typed before the probe ended: they are there
# at once, and the timeout keeps what came.
IFS= read -r -t 0.2 -n 64 rest
[ -n "$rest" ] && spill="[$rest]"
echo "$modes rc=$rc spill=$spill" >"$dir/$label.result"
echo "wrapper: ended"
EOF

screen_lacks() { ! screen_has "$@"; }
trace_keys() { grep -E '^[0-9A-F]{4}$' "$work/$1.trace" 2>/dev/null; }
key_count() { trace_keys "$1" | wc -l; }
waits() { grep -c '^wait' "$work/$1.trace" 2>/dev/null; }
keys_above() { [ "$(key_count "$1")" -gt "$2" ]; }
waits_above() { [ "$(waits "$1")" -gt "$2" ]; }
# The bytes the probe had written to the terminal when it took its last key.
terminal_out() { sed -n 's/^out //p' "$work/$1.trace" | tail -1; }
probe_pid() { cat "$work/$1.pid"; }
wrapper_says() { pane_ever_had "$1" "wrapper: $2"; }

# Starts the probe in a session of its own, 80 x 25, and waits for its first
# key wait.
start() {
  local label=$1
  tmx new-session -d -s "$label" -x 80 -y 25 \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY=25 KEYPROBE_TRACE=$work/$label.trace \
     bash $work/wrapper.sh $label $probe $work" || { fail "$label: tmux did not start"; return 1; }
  wait_for screen_has "$label" "REVERSE VIDEO" || { fail "$label: the probe did not draw"; return 1; }
  wait_for waits_above "$label" 0
}

# Sends one key and waits until the probe has taken it and waits again.
press() {
  local label=$1 key=$2 n w
  n=$(key_count "$label")
  w=$(waits "$label")
  tmx send-keys -t "$label" "$key"
  wait_for keys_above "$label" "$n" || { fail "$label: no keystroke for $key"; return 1; }
  wait_for waits_above "$label" "$w"
}

finish() {
  local label=$1 expect_rc=$2 result
  if ! wait_for wrapper_says "$label" ended; then
    fail "$label: the wrapper reported nothing"
    return
  fi
  result=$(cat "$work/$label.result")
  if [ "$result" = "MATCH rc=$expect_rc spill=none" ]; then
    pass "$label: terminal modes restored, exit code $expect_rc, nothing spilled"
  else
    fail "$label: expected 'MATCH rc=$expect_rc spill=none', got '$result'"
  fi
}

# A server that lives for the whole test, whatever the probes do.
tmx new-session -d -s keep "sleep 600" || { echo "FAIL: tmux server did not start"; exit 1; }

# --- keys, glyphs, reverse video, echo, output only of changes ----------
if start main; then
  tmx pipe-pane -o -t main "cat >>$work/main.out"
  glyphs_ok=1
  for g in ╔ ╗ ╚ ╝ ═ ║; do screen_has main "$g" || { glyphs_ok=0; fail "box glyph $g not shown"; }; done
  [ $glyphs_ok = 1 ] && pass "double-line box glyphs shown"
  if tmx capture-pane -p -e -t main | grep -qF $'\e[7mREVERSE VIDEO'; then
    pass "attribute 70h shown as reverse video"
  else
    fail "no reverse video: $(tmx capture-pane -p -e -t main | grep -F 'REVERSE' | cat -v)"
  fi
  colour=$(tmx capture-pane -p -e -t main | grep -F 'YELLOW ON BLUE')
  if [[ $colour == *$'\e['*44*'YELLOW ON BLUE'* && $colour == *$'\e['*93*'YELLOW ON BLUE'* ]]; then
    pass "attribute 1Eh shown as bright yellow on blue"
  else
    fail "attribute 1Eh: $(cat -v <<<"$colour")"
  fi

  # Key name for tmux, then the KeyStroke it must give.
  keys=(y 1579 Y 1559 Escape 011B F5 3F00 F10 4400 Up 4800 Down 5000 Left 4B00 Right 4D00
        M-9 8000 BSpace 0E08 C-h 0E08 Enter 1C0D Tab 0F09 Home 4700 End 4F00 PPage 4900
        NPage 5100 IC 5200 DC 5300 F1 3B00 F11 8500 F12 8600 C-a 1E01 M-a 1E00 M-0 8100 h 2368 i 1769)
  for ((k = 0; k < ${#keys[@]}; k += 2)); do
    press main "${keys[k]}"
    got=$(trace_keys main | tail -1)
    [ "$got" = "${keys[k + 1]}" ] || fail "key ${keys[k]}: expected ${keys[k + 1]}, got ${got:-nothing}"
  done
  [ "$(trace_keys main | wc -l)" -eq $((${#keys[@]} / 2)) ] && pass "$((${#keys[@]} / 2)) keys arrived as their keystrokes"
  if screen_has main "yYhi"; then pass "typed characters echoed"; else fail "typed characters not on the screen"; fi
  screen_has main "KEY 1769" && pass "keystroke shown on the status row" || fail "status row"

  # A key that changes nothing: no byte goes to the terminal at the next
  # wait. The probe tells, as it takes each key, what it has written so far:
  # the key after C-x finds the output of the wait after C-x counted.
  press main C-x
  before=$(terminal_out main)
  press main z
  after=$(terminal_out main)
  if [ "${before:--1}" -lt 0 ]; then
    fail "the probe cannot count its output (no wchar in /proc/self/io)"
  elif [ "$after" -eq "$before" ]; then
    pass "unchanged screen: no output at the next key wait"
  else
    fail "unchanged screen sent $((after - before)) bytes"
  fi
  press main C-g
  grown=$(terminal_out main)
  [ "$grown" -gt "$after" ] && [ "$((grown - after))" -lt 200 ] \
    && pass "a small change: $((grown - after)) bytes sent" \
    || fail "a small change sent $((grown - after)) bytes"
  bell_sent() { grep -q $'\a' "$work/main.out"; }
  if wait_for bell_sent; then pass "BEL rings the terminal bell"; else fail "no BEL reached the terminal"; fi

  # Too small, then large enough again.
  tmx resize-window -t main -x 60 -y 20
  if wait_for screen_has main "Terminal too small: 80 x 25 needed, 60 x 20 here"; then
    pass "too-small notice shown"
  else
    fail "no too-small notice: $(tmx capture-pane -p -t main | head -2)"
  fi
  # The probe reads nothing else meanwhile: once it has read a byte more,
  # it has taken the key while still too small.
  n=$(key_count main)
  read_before=$(process_read_bytes "$(probe_pid main)")
  tmx send-keys -t main x
  took_key() { [ "$(process_read_bytes "$(probe_pid main)")" -gt "${read_before:-0}" ]; }
  wait_for took_key || fail "too small: the key was not read"
  tmx resize-window -t main -x 80 -y 25
  redrawn() { screen_has main "╔" && screen_has main "REVERSE VIDEO" && screen_has main "KEY "; }
  if wait_for redrawn; then
    pass "screen redrawn after resize"
  else
    fail "no redraw after resize"
  fi
  press main w
  [ "$(key_count main)" -eq $((n + 1)) ] && [ "$(trace_keys main | tail -1)" = 1177 ] \
    && pass "keys typed blind while too small are dropped" || fail "a key passed while too small: $(trace_keys main | tail -2)"

  # Stop (Ctrl-Z) and continue (fg): the shell gets its own screen back,
  # the program its full screen.
  alternate() { [ "$(tmx display-message -p -t main '#{alternate_on}')" = "$1" ]; }
  alternate 1 || fail "running: not in the full screen"
  tmx send-keys -t main C-z
  if wait_for wrapper_says main stopped && cmp -s "$work/main.stopped" "$work/main.before"; then
    pass "stopped: the shell has the terminal in its own modes"
  else
    fail "stopped: modes $(cat "$work/main.stopped" 2>/dev/null) vs $(cat "$work/main.before")"
  fi
  screen_lacks main "REVERSE VIDEO" || fail "stopped: the program's screen is still up"
  alternate 0 || fail "stopped: the shell is left in the full screen"
  touch "$work/main.go"
  if wait_for redrawn && alternate 1; then
    pass "continued: screen redrawn in the full screen"
  else
    fail "continued: no redraw in the full screen (alternate_on $(tmx display-message -p -t main '#{alternate_on}'))"
  fi
  press main q && [ "$(trace_keys main | tail -1)" = 1071 ] && pass "continued: keys read again" || fail "continued: keys"
  tmx send-keys -t main C-q
  finish main 0
  alternate 0 && pass "ended: the shell's own screen is back" || fail "ended: the shell is left in the full screen"
fi

# --- keys typed while the program is busy do not reach the shell --------
if start typeahead; then
  tmx send-keys -t typeahead C-e
  busy() { grep -qx busy "$work/typeahead.trace"; }
  wait_for busy || fail "typeahead: the probe did not get busy"
  # The probe ends once the three keys wait unread.
  tmx send-keys -t typeahead z z z
  finish typeahead 0
fi

# --- signals ------------------------------------------------------------
for sig in TERM HUP; do
  label=sig$sig
  if start "$label"; then
    kill -"$sig" "$(cat "$work/$label.pid")"
    case $sig in TERM) rc=143 ;; HUP) rc=129 ;; esac
    finish "$label" "$rc"
  fi
done
if start ctrlc; then
  tmx send-keys -t ctrlc C-c
  finish ctrlc 130
fi

# --- the program's own ends and failures ---------------------------------
if start dosend; then
  tmx send-keys -t dosend C-d
  finish dosend 0
fi
if start error; then
  tmx send-keys -t error C-t
  finish error 0
  grep -qxF "keyprobe: the program stopped on an error: the probe's own error" "$work/error.err" \
    && pass "error: message on standard error" || fail "error: stderr held '$(cat "$work/error.err")'"
fi
if start abort; then
  tmx send-keys -t abort C-k
  finish abort 134
fi

# --- no terminal at all --------------------------------------------------
"$probe" </dev/null >"$work/notty.out" 2>"$work/notty.err"
rc=$?
# A start that never happened is not one of the program's own ends.
if [ $rc -eq 2 ] && grep -q "needs a terminal" "$work/notty.err" && [ ! -s "$work/notty.out" ]; then
  pass "no terminal: message on standard error, exit code 2"
else
  fail "no terminal: rc=$rc err=$(cat "$work/notty.err")"
fi

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
