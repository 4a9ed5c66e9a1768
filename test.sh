#!/usr/bin/env bash
# Builds and runs every test: a g++ build (which also compiles the
# benchmarks, without running them), then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the libFuzzer
# targets, each for a short fixed number of runs from its seed corpus.
# Installs the Debian packages it needs first (those of the build, the
# package and the tests).
#
# Every stage runs, also after one has failed; the last lines say how each
# went, one line a stage, and the exit status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh test || { echo "test.sh: the packages the tests need are missing; no stage ran" >&2; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
summary=()
failed=0

# Notes how stage $1 went: exit status $2, what came of it $3.
result() {
  if [ "$2" -eq 0 ]; then
    summary+=("passed  $1: $3")
  else
    summary+=("FAILED  $1: $3")
    failed=1
  fi
}

# A build and its tests: stage name $1, build directory $2, cmake options.
suite() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
     ! cmake --build "$dir" -j "$jobs"; then
    result "$name" 1 "the build failed"
    return
  fi
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.log"
  local rc=${PIPESTATUS[0]} counts names
  counts=$(grep -E '^[0-9]+% tests passed' "$dir/ctest.log" | tail -1)
  # The failed tests, as ctest lists them at its end ("  12 - name (Failed)").
  names=$(sed -n '/The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$dir/ctest.log" |
    head -5 | paste -sd ' ' -)
  result "$name" "$rc" "${counts:-ctest ran no tests}${names:+ ($names)}"
}

suite "normal build (g++)" build/test -DCMAKE_CXX_COMPILER=g++ -DBUILD_BENCHMARKS=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  suite "sanitizer build (clang++, ASan + UBSan)" build/sanitize -DCMAKE_CXX_COMPILER=clang++ -DSANITIZE=ON

name="fuzz targets (clang, libFuzzer + ASan + UBSan), 20000 runs each"
echo "== $name"
mkdir -p build
./tools/fuzz.sh -r 20000 2>&1 | tee build/fuzz.log
rc=${PIPESTATUS[0]}
clean=$(grep -c '^fuzz .*: ok,' build/fuzz.log)
faults=$(sed -n 's/^fuzz \(.*\): FAULT FOUND.*/\1/p' build/fuzz.log | paste -sd ' ' -)
if [ "$rc" -eq 0 ]; then
  result "$name" 0 "$clean targets, no fault"
elif [ -n "$faults" ]; then
  result "$name" "$rc" "$clean targets clean, a fault in: $faults"
else
  result "$name" "$rc" "$clean targets clean, then fuzz.sh failed (the build?)"
fi

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
