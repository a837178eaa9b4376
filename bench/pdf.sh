#!/usr/bin/env bash
# Times runs with PDFs against a plain run of the same executable, each into
# an empty directory, by hyperfine in interleaved rounds, and prints the
# medians and their ratios to the plain run, with the machine's load
# average, for each typeset layout (the default, compact, unnamed). The
# targets: typeset --pdf at most 1.8 times a plain run, --solutions at most
# 2.5 times. A run with PDFs makes them on worker threads
# beside the main one, so it wants free cores: on a busier machine the
# ratios rise.
#
#   bash bench/pdf.sh [PATH/TO/quadsheets]   (ROUNDS=10 RUNS=40 by default;
#                                            default: build/bench/quadsheets)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=rounds.bash
source bench/rounds.bash
exe=$(realpath "${1:-build/bench/quadsheets}")
rounds=${ROUNDS:-10}
runs=${RUNS:-40}
# The runs compared, the plain one first: a label and the options.
labels=("plain run" "--pdf=text" "--pdf" "--solutions"
        "--pdf roomy" "--solutions roomy" "--pdf large" "--solutions large")
options=("" "--pdf=text --paper=a4" "--pdf --paper=a4" "--solutions --paper=a4"
         "--pdf --paper=a4 --layout=roomy" "--solutions --paper=a4 --layout=roomy"
         "--pdf --paper=a4 --layout=large" "--solutions --paper=a4 --layout=large")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commands=()
for option in "${options[@]}"; do commands+=("$exe $option -C $work/out"); done
echo "== runs with PDFs against a plain run: $rounds interleaved rounds of $runs runs each"
bench_rounds "$work" "$rounds" "$runs" 5 "${commands[@]}"
bench_medians "$work" "$rounds" 6 first "the plain run" "${labels[@]}"
