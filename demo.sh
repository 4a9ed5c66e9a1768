#!/usr/bin/env bash
# Builds the programs and starts the record patcher on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build/demo -j "$(nproc 2>/dev/null || echo 2)" --target recpatch
work=$(mktemp -d)
cp demo/* "$work"/ 2>/dev/null || true
cd "$work"
echo "Demo files in $work"
exec "$OLDPWD/build/demo/recpatch/recpatch"
