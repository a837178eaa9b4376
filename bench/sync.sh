#!/usr/bin/env bash
# Times runs with --sync against the same runs without it, each into an
# empty directory on the file system of the build folder (on tmpfs a flush
# costs nothing), by hyperfine in interleaved rounds, and prints the medians
# and their ratios, with the machine's load average; then counts the
# flushes of a --sync --pdf run (strace): one a file and one for the
# directory.
#
#   bash bench/sync.sh [PATH/TO/quadsheets]   (ROUNDS=5 RUNS=20 by default;
#                                             default: build/bench/quadsheets)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=rounds.bash
source bench/rounds.bash
exe=$(realpath "${1:-build/bench/quadsheets}")
rounds=${ROUNDS:-5}
runs=${RUNS:-20}
labels=("plain run" "--sync" "--pdf" "--pdf --sync")
options=("" "--sync" "--pdf --paper=a4" "--pdf --paper=a4 --sync")

work=$(mktemp -d "$PWD/build/sync-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
commands=()
for option in "${options[@]}"; do commands+=("$exe $option -C $work/out"); done
echo "== runs with --sync against runs without: $rounds interleaved rounds of $runs runs each,"
echo "   on $(df -T "$work" | awk 'NR == 2 {print $2}')"
bench_rounds "$work" "$rounds" "$runs" 3 "${commands[@]}"
bench_medians "$work" "$rounds" 7 pairs "without --sync" "${labels[@]}"
rm -rf "$work/out" && mkdir "$work/out"
strace -f -c -e trace=fsync,fdatasync -o "$work/strace" "$exe" --pdf --paper=a4 --sync -C "$work/out"
echo "flushes of a --sync --pdf run: $(awk '$NF == "fsync" {print $4}' "$work/strace") fsync calls"
