#!/usr/bin/env bash
# Times runs with PDFs against a plain run of the same executable, each into
# an empty directory, by hyperfine in interleaved rounds, and prints the
# medians and their ratios to the plain run, with the machine's load
# average, for each typeset layout (the default, compact, unnamed). The
# targets: typeset --pdf at most 2 times a plain run, --solutions at most 3
# times. A run with PDFs makes them on worker threads
# beside the main one, so it wants free cores: on a busier machine the
# ratios rise.
#
#   bash bench/pdf.sh [PATH/TO/quadsheets]   (ROUNDS=10 RUNS=40 by default;
#                                            default: build/bench/quadsheets)
set -euo pipefail
cd "$(dirname "$0")/.."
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
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 5 --runs "$runs" \
    --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
    --export-json "$work/round$round.json" "${commands[@]}" >/dev/null 2>&1
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" "$rounds" "${labels[@]}" <<'PY'
import json, statistics, sys
work, rounds, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = [[] for _ in labels]
for r in range(1, rounds + 1):
    for i, result in enumerate(json.load(open(f"{work}/round{r}.json"))["results"]):
        times[i] += result["times"]
ms = [statistics.median(t) * 1000 for t in times]
for label, t, m in zip(labels, times, ms):
    print(f"{label:14} median {m:6.2f} ms  ({len(t)} runs)  {m / ms[0]:.2f} x the plain run")
PY
