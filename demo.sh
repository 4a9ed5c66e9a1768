#!/usr/bin/env bash
# Builds the programs and starts the record patcher on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build/demo -j "$(nproc 2>/dev/null || echo 2)" --target recpatch pclview
work=$(mktemp -d)
cp demo/XDAT*.TXT "$work"/
cd "$work"
"$OLDPWD/build/demo/recpatch/recpatch"
echo "Demo files in $work: XDAT3.TXT (384-byte records, type 3), XDAT4.TXT (640-byte records, type 4)"
[ -e XDAT7.TXT ] && echo "The copy you wrote: $work/XDAT7.TXT"
exit 0
