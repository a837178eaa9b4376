#!/usr/bin/env bash
# Makes each deliberate fault of faults.list, one at a time, in a scratch
# copy of the tree, builds it and runs the suite: a fault is caught when the
# suite fails (a test that did not run counts as a failure, as in CI).
# Prints one line a fault and the figure caught/total. Not part of CI: a
# full pass takes over an hour with JOBS=4 (doc/testing.md).
#
#   bash tests/mutations/run.sh [REGEX]   only the faults whose description matches
#
# faults.list: one fault a line, four fields separated by tabs: the preset
# to build and test it with, the file, a sed expression that makes the fault
# (it must change the file) and a description. '#' starts a comment line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
only="${1:-}"
jobs="${JOBS:-8}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The tracked files as they stand in the working tree.
(cd "$root" && git ls-files -z | xargs -0 cp --parents -t "$scratch")
# The static libraries scripts/build-dependencies made, which a preset may
# need (windows), are not tracked: they come along when they are there.
if [ -d "$root/build/deps" ]; then mkdir -p "$scratch/build" && cp -a "$root/build/deps" "$scratch/build/"; fi
cd "$scratch"

declare -A built=()
caught=0 total=0 missed=()
# The list comes in on descriptor 3, so that nothing the loop runs (a build,
# a test) can read lines of it from standard input.
while IFS=$'\t' read -r -u 3 preset file expression description; do
  [[ -z "$preset" || "$preset" == \#* ]] && continue
  [[ -n "$only" && ! "$description" =~ $only ]] && continue
  if [[ -z "${built[$preset]:-}" ]]; then
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" >/dev/null
    built[$preset]=1
  fi
  cp "$file" "$file.good"
  sed -i -e "$expression" "$file"
  if cmp -s "$file" "$file.good"; then
    result="NOT MADE (the expression changed nothing)"
  elif ! cmake --build --preset "$preset" -j "$jobs" >build.log 2>&1; then
    result="DOES NOT BUILD"
  elif log="$(ctest --preset "$preset" -j "$jobs" 2>&1)" && ! grep -q "did not run" <<<"$log"; then
    result="MISSED"
  else
    result="caught"
    # The first tests that failed, for the line.
    failed="$(sed -n '/The following tests FAILED:/,$p' <<<"$log" | sed -n 's/^\s*[0-9]* - \([^ ]*\).*/\1/p' | head -2 | paste -sd, -)"
    [[ -n "$failed" ]] && description="$description  [$failed]"
  fi
  # Copied back, not moved: the file must be newer than the mutant's
  # objects, so that the next build compiles it again.
  cp "$file.good" "$file" && rm "$file.good"
  total=$((total + 1))
  if [[ "$result" == caught ]]; then
    caught=$((caught + 1))
  else
    missed+=("$description: $result")
  fi
  printf '%-8s %-7s %s\n' "$result" "$preset" "$description"
done 3<"$here/faults.list" </dev/null

echo "caught $caught of $total"
for line in "${missed[@]}"; do echo "  not caught: $line"; done
