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
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 3 --runs "$runs" \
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
for i, (label, t, m) in enumerate(zip(labels, times, ms)):
    base = ms[i - 1] if i % 2 else m
    print(f"{label:14} median {m:7.2f} ms  ({len(t)} runs)  {m / base:.2f} x without --sync")
PY
rm -rf "$work/out" && mkdir "$work/out"
strace -f -c -e trace=fsync,fdatasync -o "$work/strace" "$exe" --pdf --paper=a4 --sync -C "$work/out"
echo "flushes of a --sync --pdf run: $(awk '$NF == "fsync" {print $4}' "$work/strace") fsync calls"
