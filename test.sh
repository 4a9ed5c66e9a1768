#!/usr/bin/env bash
# Builds and runs every test: a g++ build (which also compiles the
# benchmarks, without running them), then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the libFuzzer
# targets, each for a short fixed number of runs from its seed corpus.
# Installs the Debian packages it needs first (those of the build, the
# package and the tests).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== normal build (g++)"
run_suite build/test -DCMAKE_CXX_COMPILER=g++ -DBUILD_BENCHMARKS=ON
echo "== sanitizer build (clang++, ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize -DCMAKE_CXX_COMPILER=clang++ -DSANITIZE=ON
echo "== fuzz targets (clang, libFuzzer + ASan + UBSan), a short run of each"
./tools/fuzz.sh -r 20000
