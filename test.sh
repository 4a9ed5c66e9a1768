#!/usr/bin/env bash
# Builds and runs every test, in three stages side by side: a g++ build
# (which also compiles the benchmarks, without running them) and its
# tests, a clang build with AddressSanitizer and UndefinedBehaviorSanitizer
# and its tests, and the libFuzzer targets, each for a short fixed number of
# runs from its seed corpus. Installs the Debian packages it needs first
# (those of the build, the package and the tests). ./test.sh --help says
# more, and installs and runs nothing.
#
# Every stage runs, also after one has failed; the last lines say how each
# went, one line a stage, and the exit status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")"
. tools/script_lib.sh

jobs=$(processors)
all_stages=(normal sanitize fuzz)
fuzz_runs=20000

usage() {
  cat <<EOF
Usage: ./test.sh [OPTION...] [STAGE...]

Builds and runs every test, in three stages, side by side:
  normal    the g++ build in build/test (the benchmarks compiled, not run)
            and its tests (ctest): unit and whole-program tests, the
            terminal tests under tmux, the print queue tests on a print
            server of their own, the tools, the installed tree, the package
  sanitize  the clang build in build/sanitize with AddressSanitizer and
            UndefinedBehaviorSanitizer, and the same tests but the package
  fuzz      every libFuzzer target (clang, ASan + UBSan) in build/fuzz,
            $fuzz_runs runs each from its seed corpus, the targets side by side
STAGE...: only those stages (default: all three). Each stage's output goes
to build/STAGE.log, shown whole when the stage fails; the last lines sum up
each stage, with its time, and the exit status is 1 when any failed.

First it installs the Debian packages that are missing (apt-get, as root or
through sudo; otherwise it names them and stops): the test set of
tools/install-deps.sh, which holds the other two.
  build     what building and running the programs needs (./demo.sh's)
  package   that, and what making the Debian package needs
  test      all of it, and what the tests need
tools/install-deps.sh --list SET names the packages of a set.

Options:
  -j JOBS        build and test jobs of each stage (default: $jobs, the processors)
  -s, --serial   the stages one after another, their output as it comes
      --no-install  install no packages (a stage fails when one is missing)
  -h, --help     show this help and exit; installs and runs nothing
EOF
}

serial=false
install=true
stages=()
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    -j) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: -j needs a number of jobs" >&2; exit 2; }
      jobs=$2; shift ;;
    -j[1-9]*) jobs=${1#-j}; [[ $jobs =~ ^[0-9]+$ ]] || { echo "test.sh: -j needs a number of jobs" >&2; exit 2; } ;;
    -s | --serial) serial=true ;;
    --no-install) install=false ;;
    normal | sanitize | fuzz) stages+=("$1") ;;
    *) echo "test.sh: unknown option or stage '$1'" >&2
      echo "Try './test.sh --help' for more information." >&2
      exit 2 ;;
  esac
  shift
done
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")

if $install; then
  ./tools/install-deps.sh test || { echo "test.sh: the packages the tests need are missing; no stage ran" >&2; exit 1; }
fi
mkdir -p build

# Seconds since $1, as "1m 35s" or "48s".
took() {
  local s=$((SECONDS - $1))
  ((s >= 60)) && echo "$((s / 60))m $((s % 60))s" || echo "${s}s"
}

# A build and its tests: stage name $1, build directory $2, cmake options.
# Its line of the summary goes to build/STAGE.result: passed or FAILED,
# the stage, what came of it, and its times.
suite() {
  local stage=$1 name=$2 dir=$3
  shift 3
  local start=$SECONDS
  echo "== $name"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
     ! cmake --build "$dir" -j "$jobs"; then
    echo "FAILED  $name: the build failed ($(took $start))" >"build/$stage.result"
    return 1
  fi
  local built
  built=$(took $start)
  local tests_start=$SECONDS
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.log"
  local rc=${PIPESTATUS[0]} counts names skipped
  counts=$(ctest_counts "$dir/ctest.log")
  # ctest's lists at its end: "  12 - name (Failed)", "  13 - name (Skipped)".
  names=$(sed -n '/The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$dir/ctest.log" |
    head -5 | paste -sd ' ' -)
  skipped=$(sed -n '/The following tests did not run:/,/^$/p' "$dir/ctest.log" | grep -c '(Skipped)$')
  local what="${counts:-ctest ran no tests}, $skipped skipped${names:+ ($names)}"
  local times="build $built, tests $(took $tests_start)"
  if [ "$rc" -eq 0 ]; then
    echo "passed  $name: $what; $times" >"build/$stage.result"
  else
    echo "FAILED  $name: $what; $times" >"build/$stage.result"
  fi
  return "$rc"
}

fuzz() {
  local name="fuzz targets (clang, libFuzzer + ASan + UBSan), $fuzz_runs runs each"
  local start=$SECONDS
  echo "== $name"
  ./tools/fuzz.sh -p -r "$fuzz_runs" 2>&1 | tee build/fuzz-targets.log
  local rc=${PIPESTATUS[0]} clean faults
  clean=$(grep -c '^fuzz .*: ok,' build/fuzz-targets.log)
  faults=$(sed -n 's/^fuzz \(.*\): FAULT FOUND.*/\1/p' build/fuzz-targets.log | paste -sd ' ' -)
  if [ "$rc" -eq 0 ]; then
    echo "passed  $name: $clean targets, no fault; $(took $start)" >build/fuzz.result
  elif [ -n "$faults" ]; then
    echo "FAILED  $name: $clean targets clean, a fault in: $faults; $(took $start)" >build/fuzz.result
  else
    echo "FAILED  $name: $clean targets clean, then fuzz.sh failed (the build?); $(took $start)" >build/fuzz.result
  fi
  return "$rc"
}

run_stage() {
  case $1 in
    normal) suite normal "normal build (g++)" build/test -DCMAKE_CXX_COMPILER=g++ -DBUILD_BENCHMARKS=ON ;;
    sanitize) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      suite sanitize "sanitizer build (clang++, ASan + UBSan)" build/sanitize -DCMAKE_CXX_COMPILER=clang++ -DSANITIZE=ON ;;
    fuzz) fuzz ;;
  esac
}

start=$SECONDS
for stage in "${stages[@]}"; do rm -f "build/$stage.result"; done
if $serial; then
  for stage in "${stages[@]}"; do run_stage "$stage"; done
else
  declare -A stage_of=()
  for stage in "${stages[@]}"; do
    run_stage "$stage" >"build/$stage.log" 2>&1 &
    stage_of[$!]=$stage
    echo "== $stage: started (its output: build/$stage.log)"
  done
  # Each stage as it ends: a line, or its whole output when it failed.
  while [ ${#stage_of[@]} -gt 0 ]; do
    wait -n -p done_pid
    rc=$?
    [ -n "${done_pid:-}" ] || break
    stage=${stage_of[$done_pid]}
    unset "stage_of[$done_pid]"
    if [ $rc -ne 0 ]; then
      cat "build/$stage.log"
    fi
    echo "== $stage: ended: $(cut -c1-7 "build/$stage.result" 2>/dev/null || echo FAILED) ($(took $start) since the start)"
  done
fi

echo "== summary ($(took $start) in all)"
failed=0
for stage in "${stages[@]}"; do
  if [ -s "build/$stage.result" ]; then
    cat "build/$stage.result"
  else
    echo "FAILED  $stage: ended without a result"
  fi
  grep -q '^passed' "build/$stage.result" 2>/dev/null || failed=1
done
exit $failed
