#!/usr/bin/env bash
# Runs the terminal, print queue and install tests many times in a row as
# the test command runs them (ctest -j, one job a core), once on the
# machine as it is and once while every core is kept busy by stress-ng,
# which this script starts and stops: a test that counts on the machine's
# speed fails here.
# By hand, on a build of the tests (./test.sh makes build/test).
#
#   tools/repeat-tests.sh [-n COUNT] [-b BUILD_DIR] [-R REGEX]
#
#   -n COUNT   runs of each test (default 30); a test stops at its first failure
#   -b DIR     the build directory (default build/test)
#   -R REGEX   the tests (default '^(terminal|printing|install)\.')
#
# Ends non-zero when any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/script_lib.sh

count=30
build=build/test
regex='^(terminal|printing|install)\.'
while getopts "n:b:R:" opt; do
  case $opt in
    n) count=$OPTARG ;;
    b) build=$OPTARG ;;
    R) regex=$OPTARG ;;
    *) script_usage "$0" >&2; exit 2 ;;
  esac
done
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests in $build: build them first (./test.sh)" >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "please install the Debian package stress-ng first" >&2; exit 2; }
build=$(realpath "$build")
jobs=$(processors)
summary=()
failed=0

# One round: every test $count times, under the name $1.
round() {
  local what=$1 log
  log=$(mktemp)
  echo "== $what: ctest --repeat until-fail:$count -j $jobs -R '$regex'"
  local start=$SECONDS
  (cd "$build" && ctest --output-on-failure --repeat until-fail:"$count" -j "$jobs" -R "$regex") | tee "$log"
  local rc=${PIPESTATUS[0]}
  local counts
  counts=$(ctest_counts "$log")
  summary+=("$what: ${counts:-no tests ran}, $count runs each, $((SECONDS - start)) s")
  [ "$rc" -eq 0 ] || failed=1
  rm -f "$log"
}

round "the machine as it is"

# Every core busy, for no longer than this script lives.
stress-ng --cpu 0 --timeout 4h --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
# The round begins once there is a worker on every core.
workers() { wc -w <"/proc/$stress/task/$stress/children" 2>/dev/null || echo 0; }
for ((i = 0; i < 600 && $(workers) < jobs; i++)); do sleep 0.1; done
echo "stress-ng (pid $stress): $(workers) workers"
round "every core busy (stress-ng --cpu 0)"
kill "$stress"
wait "$stress" 2>/dev/null
trap - EXIT

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
