# What the project's own scripts (test.sh, demo.sh, tools/*.sh) share;
# sourced, never run.

# The processors here: the jobs of a build or a test run.
processors() { nproc 2>/dev/null || echo 2; }

# ctest's count line in its log $1 ("100% tests passed, 0 tests failed out
# of 284"); nothing when no test ran.
ctest_counts() { grep -E '^[0-9]+% tests passed' "$1" | tail -1; }

# The usage of script $1: its opening comment, without the "# ".
script_usage() { sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p;}' "$1"; }
