#!/usr/bin/env bash
# The tests that wait for another process, under load: each of them ROUNDS
# times (20 unless told), with twice as many at once as the machine has
# cores (JOBS), the same test beside itself and beside the others, from the
# release build's test programs. None may fail: a test that learned another
# process's readiness from timing or from the process's state alone, rather
# than from a pipe, a file or a byte, fails here sooner or later.
#
# The set is the tests whose outcome hangs on another process's progress:
# two runs at once into one folder, a lock whose holder is killed, a lock
# held while a run starts, a signal sent to a run that waits in a write (and
# one ignored from the start), a report that waits for a reader who does not
# read, a report whose reader has gone, the signal handlers' set-up, and the
# hand-over between a PDF worker and the placing thread. The tests that
# start a process and only wait for its end take nothing from timing and
# stay out, so that the script stays short on a machine of two cores.
#
#   bash tests/load/run.sh [BUILD_DIR]     (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
rounds=${ROUNDS:-20}
jobs=${JOBS:-$((2 * $(nproc)))}

# Each: the test program and the test.
tests=(
  "run_test RunTest.TwoRunsAtOnceNeverMixTheirCollections"
  "run_test RunTest.ALockOfAKilledRunNeverBlocks"
  "run_test RunTest.ARunIntoALockedDirectoryIsRefused"
  "run_test RunTest.ASignalEndsARunThatWaitsInAWrite"
  "run_test RunTest.AnIgnoredSignalStaysIgnored"
  "run_test RunTest.TheFilesAreWholeBeforeTheReportIsWritten"
  "run_test RunTest.AFailureWhoseReportCannotBeWritten"
  "interruption_posix_test InterruptionTest.AnIgnoredSignalIsNeverCaughtEvenForAMoment"
  "pdf_fault_test PdfQueueTest.AWorkerHeldUntilThePlacerWaitsStillWakesIt"
)
for entry in "${tests[@]}"; do
  program=${entry%% *}
  [ -x "$build/tests/$program" ] || { echo "no test program $build/tests/$program" >&2; exit 1; }
  # A test the program does not have would run nothing and pass.
  "$build/tests/$program" --gtest_list_tests --gtest_filter="${entry#* }" | grep -q '^  ' ||
    { echo "no test ${entry#* } in $program" >&2; exit 1; }
done

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
echo "== ${#tests[@]} tests, $rounds rounds, $jobs at once ($(nproc) cores); load: $(cut -d' ' -f1-3 /proc/loadavg)"
# Round by round, so that different tests run side by side.
status=0
for round in $(seq "$rounds"); do
  for entry in "${tests[@]}"; do echo "$round $entry"; done
done | xargs -P "$jobs" -L 1 bash -c '
  round=$0 program=$1 test=$2 log="'"$logs"'/$test.$round.log"
  if timeout 300 "'"$build"'/tests/$program" --gtest_filter="$test" >"$log" 2>&1 &&
     grep -q "^\[  PASSED  \] 1 test" "$log"; then
    exit 0
  fi
  echo "FAIL: $test, round $round:"; tail -n 30 "$log"
  exit 1' || status=1
echo "== $(( $(date +%s) - start )) s; $( [ "$status" -eq 0 ] && echo "none failed" || echo "FAILURES above")"
exit "$status"
