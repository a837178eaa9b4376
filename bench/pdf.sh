#!/usr/bin/env bash
# Times a run with --pdf against a plain run of the same executable, each
# into an empty directory, by hyperfine in interleaved rounds, and prints the
# medians and their ratio (the target: at most 2). A --pdf run makes its
# PDFs on two worker threads beside the main one, so it wants three free
# cores: on a busier machine the ratio rises.
#
#   bash bench/pdf.sh [PATH/TO/quadsheets]   (ROUNDS=10 RUNS=40 by default;
#                                            default: build/bench/quadsheets)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/bench/quadsheets}")
rounds=${ROUNDS:-10}
runs=${RUNS:-40}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== a --pdf run against a plain run: $rounds interleaved rounds of $runs runs each"
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 5 --runs "$runs" \
    --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
    --export-json "$work/round$round.json" \
    "$exe -C $work/out" \
    "$exe --pdf --paper=a4 -C $work/out" >/dev/null 2>&1
done
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
plain, pdf = [], []
for r in range(1, rounds + 1):
    results = json.load(open(f"{work}/round{r}.json"))["results"]
    plain += results[0]["times"]
    pdf += results[1]["times"]
ms = lambda xs: statistics.median(xs) * 1000
print(f"plain run:    median {ms(plain):.2f} ms  ({len(plain)} runs)")
print(f"--pdf run:    median {ms(pdf):.2f} ms  ({len(pdf)} runs)")
print(f"--pdf/plain = {ms(pdf)/ms(plain):.2f}")
PY
