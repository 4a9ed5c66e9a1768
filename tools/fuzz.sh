#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp; clang with ASan and
# UBSan) and runs each from its seed corpus, one after the other.
#
#   tools/fuzz.sh [-r RUNS | -t SECONDS] [-j JOBS] [-b BUILD_DIR] [TARGET...]
#
#   -r RUNS     inputs per target (the quick check test.sh makes: -r 20000)
#   -t SECONDS  time per target instead, e.g. -t 600 for a long run
#   -j JOBS     fuzzing processes per target (default 1)
#   -b DIR      the build directory (default build/fuzz)
#   TARGET      e.g. key_decoder; default: every target
#
# The seed corpus in the repository is only read: what the fuzzer finds
# goes to DIR/corpus/<target>/, crashing inputs to DIR/findings/<target>/.
# Ends non-zero when a target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20000
seconds=
jobs=1
build=build/fuzz
while getopts "r:t:j:b:" opt; do
  case $opt in
    r) runs=$OPTARG seconds= ;;
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
root=$(pwd)
build=$(realpath -m "$build")

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DBUILD_FUZZERS=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
  bin=$build/tests/fuzz/${t}_fuzz
  seeds=tests/fuzz/corpus/$t
  [ -x "$bin" ] || { echo "no fuzz target $t ($bin)" >&2; failed=1; continue; }
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$seeds"
  limit=(-runs="$runs")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  [ "$jobs" -gt 1 ] && limit+=(-jobs="$jobs" -workers="$jobs")
  log=$build/findings/$t.log
  if (cd "$build/findings/$t" && "$bin" "${limit[@]}" -max_len=4096 -timeout=10 \
        -print_final_stats=1 "$build/corpus/$t" "$root/$seeds") >"$log" 2>&1; then
    # With -j the jobs keep logs of their own.
    logs=("$log" $(ls "$build/findings/$t"/fuzz-*.log 2>/dev/null || true))
    execs=$(cat "${logs[@]}" | awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}')
    cov=$(cat "${logs[@]}" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | sort -t' ' -k2 -n | tail -1 || true)
    units=$(ls "$build/corpus/$t" | wc -l)
    echo "fuzz $t: ok, $execs runs, $cov, corpus $units"
  else
    echo "fuzz $t: FAULT FOUND; see $log and $build/findings/$t/" >&2
    cat "$log" "$build/findings/$t"/fuzz-*.log 2>/dev/null | grep -E 'ERROR|SUMMARY|Test unit written' |
      head -5 >&2 || true
    failed=1
  fi
done
exit $failed
