#!/usr/bin/env bash
# Measures quadsheets on this machine and prints the figures the README
# quotes:
#   - whole runs: a full run into an empty directory (a) against the floor,
#     cp of the same 110 finished files into an empty directory (b), timed by
#     hyperfine in interleaved rounds, and the ratio a/b of the medians;
#   - the write system calls of a run (strace) and where they go;
#   - the peak resident memory of a run (/usr/bin/time -v);
#   - the Google Benchmark micro-benchmarks of the hot services;
#   - a run with the software model of the extended format against a run
#     with the native format;
#   - a run with --pdf against a plain run (bench/pdf.sh).
#
#   bash bench/run.sh            (ROUNDS=10 RUNS=40 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-10}
runs=${RUNS:-40}

bash scripts/install-dependencies build bench
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
exe=$PWD/build/bench/quadsheets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/finished" "$work/out"
"$exe" -C "$work/finished"

echo "== whole runs: $rounds interleaved rounds of $runs runs each"
for round in $(seq "$rounds"); do
  # Each run starts from an empty directory, made before the timing starts.
  hyperfine -N --style none --warmup 5 --runs "$runs" \
    --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
    --export-json "$work/round$round.json" \
    "$exe -C $work/out" \
    "cp -R $work/finished/. $work/out" >/dev/null 2>&1
done
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
run, copy = [], []
for r in range(1, rounds + 1):
    results = json.load(open(f"{work}/round{r}.json"))["results"]
    run += results[0]["times"]
    copy += results[1]["times"]
ms = lambda xs: statistics.median(xs) * 1000
print(f"a  quadsheets run:        median {ms(run):.2f} ms  (mean {statistics.mean(run)*1000:.2f} ms, {len(run)} runs)")
print(f"b  cp of the 110 files:   median {ms(copy):.2f} ms  (mean {statistics.mean(copy)*1000:.2f} ms, {len(copy)} runs)")
print(f"a/b = {ms(run)/ms(copy):.2f}")
PY

echo "== system calls of one run"
rm -rf "$work/out" && mkdir "$work/out"
strace -f -qq -e trace=write,writev,pwrite64,pwritev,pwritev2 -o "$work/strace" "$exe" -C "$work/out"
writes=$(grep -c . "$work/strace" || true)
console=$(grep -cE '^[0-9]+ +(write|writev)\((1|2),' "$work/strace" || true)
echo "write calls: $writes for 110 files; to the console: $console"

echo "== peak resident memory of one run"
rm -rf "$work/out" && mkdir "$work/out"
/usr/bin/time -v "$exe" -C "$work/out" 2>&1 | sed -n 's/^\s*Maximum resident set size (kbytes): /max RSS (KiB): /p'

echo "== micro-benchmarks"
build/bench/bench/quadsheets_bench --benchmark_min_time=0.2

echo "== the software model of the extended format against the native format"
cmake --preset soft >/dev/null && cmake --build --preset soft --target quadsheets >/dev/null
hyperfine -N --style none --warmup 5 --runs "$((runs * 2))" \
  --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
  --export-json "$work/model.json" \
  "$exe -C $work/out" "$PWD/build/soft/quadsheets -C $work/out" >/dev/null 2>&1
python3 - "$work/model.json" <<'PY'
import json, statistics, sys
native, model = (r["times"] for r in json.load(open(sys.argv[1]))["results"])
ms = lambda xs: statistics.median(xs) * 1000
print(f"native run: median {ms(native):.2f} ms; model run: median {ms(model):.2f} ms; "
      f"model/native = {ms(model)/ms(native):.2f}")
PY

bash bench/pdf.sh "$exe"
