#!/usr/bin/env bash
# The programs start without the printing libraries: ldd of each lists only
# the C and C++ runtime, libm, libgcc and ncursesw/tinfo (a sanitizer's
# runtime is linked in statically). libcups, cairo,
# fontconfig and libpaper are loaded when a page first needs them
# (platform/host_library.h), so that a change to the link cannot bring
# them, and the 50 libraries they bring, back to every start unseen.
# Usage: programs_link_test.sh PROGRAM...
set -u
[ $# -gt 0 ] || { echo "usage: programs_link_test.sh PROGRAM..." >&2; exit 2; }
. "$(dirname "$0")/../check_lib.sh"

allowed='^(linux-vdso\.so\.1|/lib(64)?/ld-linux[^ ]*\.so\.[0-9]+|libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|libncursesw\.so\.6|libtinfo\.so\.6)$'
for program in "$@"; do
  name=$(basename "$program")
  libraries=$(ldd "$program" | awk '{print $1}')
  [ -n "$libraries" ] || { fail "$name: ldd says nothing"; continue; }
  echo "$name: $(echo $libraries)"
  printing=$(grep -E '^lib(cups|cairo|fontconfig|paper)\.' <<<"$libraries")
  others=$(grep -vE "$allowed" <<<"$libraries" | grep -vE '^lib(cups|cairo|fontconfig|paper)\.')
  if [ -z "$printing" ] && [ -z "$others" ]; then
    pass "$name links only the runtime and ncursesw"
  else
    fail "$name links ${printing:+the printing libraries $(echo $printing); }${others:+others: $(echo $others)}"
  fi
done
checks_end
