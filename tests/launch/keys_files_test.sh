#!/usr/bin/env bash
# Sessions without a terminal, as cron runs them: no TERM, no controlling
# terminal (setsid), standard input /dev/null. The nightly scan runs and
# prints; keys that run out in the record view and in a menu end the
# program with status 3, the message, the screen file, and no copy left
# looking complete; a key file with a mistake, or none to read, is refused
# with status 2 and its place, before anything runs or is written; the
# command line's combinations that make no sense are refused too.
# Usage: keys_files_test.sh RECPATCH HEADSCAN PCLVIEW DEMO_DIR
set -u
recpatch=${1:?usage: keys_files_test.sh RECPATCH HEADSCAN PCLVIEW DEMO_DIR}
headscan=${2:?}
pclview=${3:?}
demo=${4:?}
for p in recpatch headscan pclview; do
  eval "$p=\$(cd \"\$(dirname \"\${!p}\")\" && pwd)/\$(basename \"\${!p}\")"
done

. "$(dirname "$0")/../check_lib.sh"
scratch_dir keys_files_test
export LC_ALL=C.UTF-8

# A fresh drive C with the sample menus and documents: $1.
documents() {
  mkdir -p "$1"
  cp "$demo"/XDAT115.TXT "$demo"/XDAT116.TXT "$demo"/documents/*.TXT "$1"/
}

# cron's way: a bare environment, a session of its own without a terminal,
# nothing on standard input. $1: the command line, run by sh in $drive.
as_cron() {
  env -i HOME="$work/home" PATH=/usr/bin:/bin LPT1="$work/pages.pcl" \
    setsid -w sh -c "cd '$drive' && $1" </dev/null >"$work/out" 2>"$work/err"
  rc=$?
}

mkdir -p "$work/home"
drive=$work/scan
documents "$drive"
cat >"$work/nightly.keys" <<'KEYS'
# Every file of the directory, then leave.
Enter          # Scan Files of This Directory
"0" Enter      # a count of 0: every file
Enter          # after "Unable to Open File"
Esc
KEYS
as_cron "exec '$headscan' --keys '$work/nightly.keys'"
pages=$("$pclview" "$work/pages.pcl" 2>&1)
if [ $rc -eq 0 ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "LPT1: 6 pages to $work/pages.pcl" ] &&
   [ "$(grep -c '^---- page' <<<"$pages")" = 6 ] && grep -q '^                    MINUTES.TXT$' <<<"$pages" &&
   grep -qx '     Minutes of the Board' <<<"$pages"; then
  pass "no terminal: the scan runs and prints a page a document"
else
  fail "no terminal: rc=$rc, err=[$(cat "$work/err")], pages=[$pages]"
fi

# The screen to standard output, 25 lines of 80 characters.
as_cron "exec '$headscan' --keys '$work/nightly.keys' --screen -"
lines=0 wide=0
while IFS= read -r line; do
  lines=$((lines + 1))
  [ ${#line} -eq 80 ] || wide=$((wide + 1))
done <"$work/out"
if [ $rc -eq 0 ] && [ $lines -eq 25 ] && [ $wide -eq 0 ] && grep -q "║ Press ENTER When Ready  " "$work/out"; then
  pass "--screen -: the last screen on standard output"
else
  fail "--screen -: rc=$rc, $lines lines, $wide not 80 wide: [$(cat "$work/out")]"
fi

# Keys the program did not take are named.
printf 'Esc Enter\n  F10\n' >"$work/extra.keys"
as_cron "exec '$headscan' --keys '$work/extra.keys'"
if [ $rc -eq 0 ] && grep -qF "headscan: the program ended before 2 of the keys, from $work/extra.keys:1:5" "$work/err"; then
  pass "keys left over are named, status 0"
else
  fail "keys left over: rc=$rc, err=[$(cat "$work/err")]"
fi

# The keys run out in the record view, the copy half written.
drive=$work/patch
mkdir -p "$drive"
head -c 200000 /dev/urandom >"$drive/XDAT4.TXT"
printf 'tell the copy it is not new' >"$drive/XDAT7.TXT"
printf '"4" Enter Enter Enter Enter Enter "Y"\n' >"$work/cut.keys"
printf 'Enter %.0s' $(seq 250) >>"$work/cut.keys"
as_cron "exec '$recpatch' --keys '$work/cut.keys' --screen '$work/cut.screen'"
if [ $rc -eq 3 ] &&
   grep -qx "recpatch: the keys ran out at: ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort" "$work/err" &&
   grep -qF "recpatch: $drive/XDAT7.TXT was not finished (the keys ran out): what it holds is kept as $drive/XDAT7.TXT.incomplete" "$work/err"; then
  pass "keys run out in the record view: status 3, the prompt, the copy named"
else
  fail "keys run out in the record view: rc=$rc, err=[$(cat "$work/err")]"
fi
# The copy holds the first two blocks of 64000 bytes, whole.
if [ ! -e "$drive/XDAT7.TXT" ] && [ "$(stat -c %s "$drive/XDAT7.TXT.incomplete")" = 128000 ] &&
   cmp -s -n 128000 "$drive/XDAT4.TXT" "$drive/XDAT7.TXT.incomplete"; then
  pass "no copy is left looking complete"
else
  fail "the copy: $(ls -l "$drive")"
fi
if [ "$(sed -n 25p "$work/cut.screen")" = "$(printf '%-80s' "ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort")" ] &&
   [ "$(wc -l <"$work/cut.screen")" = 25 ]; then
  pass "the screen file shows the record view"
else
  fail "the screen file: [$(cat "$work/cut.screen")]"
fi

# The keys run out in a menu.
drive=$work/menu
documents "$drive"
printf 'Enter\n' >"$work/menu.keys"
rm -f "$work/pages.pcl"
as_cron "exec '$headscan' --keys '$work/menu.keys' --screen '$work/menu.screen'"
if [ $rc -eq 3 ] && [ "$(cat "$work/err")" = "headscan: the keys ran out at: Number of Files To Scan" ] &&
   grep -q "║ Enter Number of Files To Scan  " "$work/menu.screen" && [ ! -e "$work/pages.pcl" ]; then
  pass "keys run out in a menu: status 3, the field, the screen file"
else
  fail "keys run out in a menu: rc=$rc, err=[$(cat "$work/err")], $(ls "$work")"
fi

# Key files that cannot be used: status 2, the place, nothing run or written.
refused() {
  local what=$1 file=$2 said=$3
  rm -f "$work/pages.pcl" "$work/bad.screen"
  as_cron "exec timeout $hang_seconds '$headscan' --keys '$file' --screen '$work/bad.screen'"
  if [ $rc -eq 2 ] && [ "$(cat "$work/err")" = "$said" ] && [ ! -s "$work/out" ] &&
     [ ! -e "$work/pages.pcl" ] && [ ! -e "$work/bad.screen" ]; then
    pass "$what: status 2, $said"
  else
    fail "$what: rc=$rc, err=[$(cat "$work/err")], $(ls "$work")"
  fi
}
bad=$work/bad
mkdir -p "$bad"
printf 'Enter Esc\n  Shift-Y Enter\n' >"$bad/name.keys"
refused "an unknown name" "$bad/name.keys" \
  "$bad/name.keys:2:3: 'Shift-Y' is no key name; a character is typed in double quotes: \"Y\""
printf 'Enter\n"0 Enter\nEsc\n' >"$bad/quote.keys"
refused "an unclosed quote" "$bad/quote.keys" "$bad/quote.keys:2:1: the quoted text is not closed on its line"
printf 'Enter 0x1B 0x100\n' >"$bad/byte.keys"
refused "a byte over 0xFF" "$bad/byte.keys" "$bad/byte.keys:1:12: the byte 0x100 is over 0xFF"
: >"$bad/empty.keys"
refused "an empty file" "$bad/empty.keys" "$bad/empty.keys:1:1: no keys in the file"
refused "a directory" "$bad" "$bad: cannot be read: is a directory"
refused "a missing file" "$bad/missing.keys" "$bad/missing.keys: cannot be read: No such file or directory"
mkfifo "$bad/fifo"
refused "a FIFO with nothing written" "$bad/fifo" "$bad/fifo:1:1: no keys in the file"

# Combinations that make no sense, before anything is touched.
for args in "--keys $work/nightly.keys --record $work/r.keys" "--screen -" "--record -" "--keys" \
            "--keys $work/nightly.keys --keys $work/nightly.keys"; do
  # shellcheck disable=SC2086
  "$headscan" $args </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  if [ $rc -eq 2 ] && grep -qi "usage: *headscan" "$work/err" && [ ! -s "$work/out" ] && [ ! -e "$work/r.keys" ]; then
    pass "headscan $args: refused, status 2"
  else
    fail "headscan $args: rc=$rc, err=[$(cat "$work/err")]"
  fi
done

checks_end
