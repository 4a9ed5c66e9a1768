#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp; clang with ASan and
# UBSan) and runs each from its seed corpus, one after the other, or all
# side by side.
#
#   tools/fuzz.sh [-r RUNS | -t SECONDS] [-j JOBS] [-p] [-b BUILD_DIR] [TARGET...]
#
#   -r RUNS     inputs per target (the quick check test.sh makes: -r 20000)
#   -t SECONDS  time per target instead, e.g. -t 600 for a long run
#   -j JOBS     fuzzing processes per target (default 1)
#   -p          the targets side by side (test.sh's way), each a process
#               (or JOBS) of its own; their lines come in the usual order
#   -b DIR      the build directory (default build/fuzz)
#   TARGET      e.g. key_decoder; default: every target
#
# The seed corpus in the repository is only read: what the fuzzer finds
# goes to DIR/corpus/<target>/, crashing inputs to DIR/findings/<target>/.
# Ends non-zero when a target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/script_lib.sh

runs=20000
seconds=
jobs=1
side_by_side=false
build=build/fuzz
while getopts "r:t:j:pb:" opt; do
  case $opt in
    r) runs=$OPTARG seconds= ;;
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    p) side_by_side=true ;;
    b) build=$OPTARG ;;
    *) script_usage "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
root=$(pwd)
build=$(realpath -m "$build")

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DBUILD_FUZZERS=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(processors)" >/dev/null
echo "fuzz targets built in $SECONDS s"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fuzzes target $1; its line (and, on a fault, what the fuzzer said) goes
# to standard output, and the status is 1 on a fault.
fuzz_one() {
  local t=$1
  local bin=$build/tests/fuzz/${t}_fuzz
  local seeds=tests/fuzz/corpus/$t
  [ -x "$bin" ] || { echo "no fuzz target $t ($bin)"; return 1; }
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$seeds"
  local limit=(-runs="$runs")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  [ "$jobs" -gt 1 ] && limit+=(-jobs="$jobs" -workers="$jobs")
  local log=$build/findings/$t.log
  local start=$SECONDS
  if (cd "$build/findings/$t" && "$bin" "${limit[@]}" -max_len=4096 -timeout=10 \
        -print_final_stats=1 "$build/corpus/$t" "$root/$seeds") >"$log" 2>&1; then
    # With -j the jobs keep logs of their own.
    local logs=("$log" $(ls "$build/findings/$t"/fuzz-*.log 2>/dev/null || true))
    local execs cov units
    execs=$(cat "${logs[@]}" | awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}')
    cov=$(cat "${logs[@]}" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | sort -t' ' -k2 -n | tail -1 || true)
    units=$(ls "$build/corpus/$t" | wc -l)
    echo "fuzz $t: ok, $execs runs, $cov, corpus $units, $((SECONDS - start)) s"
  else
    echo "fuzz $t: FAULT FOUND; see $log and $build/findings/$t/"
    cat "$log" "$build/findings/$t"/fuzz-*.log 2>/dev/null | grep -E 'ERROR|SUMMARY|Test unit written' |
      head -5 || true
    return 1
  fi
}

# A target's lines: a fault's go to standard error, as the fault does.
show() {
  local rc=$1 out=$2
  if [ "$rc" -eq 0 ]; then
    printf '%s\n' "$out"
  else
    printf '%s\n' "$out" >&2
  fi
}

failed=0
if $side_by_side; then
  results=$(mktemp -d)
  trap 'rm -rf "$results"' EXIT
  pids=()
  for t in "${targets[@]}"; do
    (rc=0; fuzz_one "$t" >"$results/$t.out" || rc=$?; echo $rc >"$results/$t.rc") &
    pids+=($!)
  done
  wait "${pids[@]}"
  for t in "${targets[@]}"; do
    rc=$(cat "$results/$t.rc" 2>/dev/null || echo 1)
    show "$rc" "$(cat "$results/$t.out" 2>/dev/null)"
    [ "$rc" -eq 0 ] || failed=1
  done
else
  for t in "${targets[@]}"; do
    rc=0
    out=$(fuzz_one "$t") || rc=$?
    show "$rc" "$out"
    [ "$rc" -eq 0 ] || failed=1
  done
fi
exit $failed
