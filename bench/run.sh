#!/usr/bin/env bash
# Measures quadsheets on this machine and prints the figures doc/performance.md
# quotes:
#   - whole runs, each into an empty directory: quadsheets (a), the floor
#     program that only writes the same 110 finished files (f) and cp of
#     those files (c), interleaved run by run (bench/interleave.cc), first on
#     the file system of the build folder and then on tmpfs (/dev/shm); with
#     the ratios a/f and a/c of the medians;
#   - the instructions of one run and of the floor's (callgrind);
#   - the write system calls of a run (strace) and where they go;
#   - the peak resident memory of a run (/usr/bin/time -v);
#   - the run's own work: the default run on a host that keeps nothing
#     (bench/compute.cc), against the same program ending before the run,
#     run by run in turn;
#   - the Google Benchmark micro-benchmarks of the hot services;
#   - a run with the software model of the extended format against a run
#     with the native format, run by run in turn;
#   - a run with --pdf against a plain run (bench/pdf.sh);
#   - runs with --sync against the same runs without it (bench/sync.sh);
#   - runs per second over 1000 seeds one after another (bench/seeds.sh).
#
#   bash bench/run.sh            (ROUNDS=400 RUNS=40 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-400}
runs=${RUNS:-40}

bash scripts/install-dependencies build bench
cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
exe=$PWD/build/bench/quadsheets
floor=$PWD/build/bench/bench/quadsheets_floor
interleave=$PWD/build/bench/bench/quadsheets_interleave

echo "== load: $(uptime)"

# Times the three commands in `rounds` rounds, each running every command
# once, each run into an empty directory under $1, made before its timing
# starts.
measure() {
  local base=$1 label=$2
  local work
  work=$(mktemp -d "$base/quadsheets-bench.XXXXXX")
  mkdir "$work/finished"
  "$exe" -C "$work/finished"
  echo "== whole runs on $label ($(df --output=fstype "$work" | tail -1)): $rounds rounds, the three commands in turn"
  "$interleave" "$rounds" 10 "rm -rf $work/out && mkdir $work/out" "$work/runs.json" \
    "$exe -C $work/out" "$floor -C $work/out" "cp -R $work/finished/. $work/out"
  python3 - "$work" <<'PY'
import json, statistics, sys
work = sys.argv[1]
times = [result["times"] for result in json.load(open(f"{work}/runs.json"))["results"]]
run, floor, copy = (statistics.median(t) * 1000 for t in times)
for name, t in (("a  quadsheets run:      ", times[0]), ("f  floor program:       ", times[1]),
                ("c  cp of the 110 files: ", times[2])):
    print(f"{name} median {statistics.median(t)*1000:.2f} ms  (mean {statistics.mean(t)*1000:.2f} ms, {len(t)} runs)")
print(f"a/f = {run/floor:.2f}   a/c = {run/copy:.2f}   f/c = {floor/copy:.2f}")
PY
  rm -rf "$work"
}

mkdir -p build/bench/runs
measure "$PWD/build/bench/runs" "the build folder's file system"
measure /dev/shm "tmpfs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median time of each command of a quadsheets_interleave export, in ms,
# all on one line.
medians() {
  python3 - "$1" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
print(*(f"{statistics.median(r['times']) * 1000:.4f}" for r in results))
PY
}

echo "== instructions of one run (callgrind)"
for program in "$exe" "$floor"; do
  rm -rf "$work/out" && mkdir "$work/out"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$program" -C "$work/out" 2>&1 |
    sed -n "s|.*I *refs: *|$(basename "$program"): |p"
done

echo "== system calls of one run"
rm -rf "$work/out" && mkdir "$work/out"
strace -f -qq -e trace=write,writev,pwrite64,pwritev,pwritev2 -o "$work/strace" "$exe" -C "$work/out"
writes=$(grep -c . "$work/strace" || true)
console=$(grep -cE '^[0-9]+ +(write|writev)\((1|2),' "$work/strace" || true)
echo "write calls: $writes for 110 files; to the console: $console"

echo "== peak resident memory of one run"
rm -rf "$work/out" && mkdir "$work/out"
/usr/bin/time -v "$exe" -C "$work/out" 2>&1 | sed -n 's/^\s*Maximum resident set size (kbytes): /max RSS (KiB): /p'

echo "== the run's own work from a cold start: the default run on a host that keeps nothing"
compute=$PWD/build/bench/bench/quadsheets_compute
"$interleave" "$((runs * 10))" 10 true "$work/compute.json" "$compute" "$compute --idle"
read -r run idle <<<"$(medians "$work/compute.json")"
awk -v run="$run" -v idle="$idle" 'BEGIN {
  printf "run: median %.2f ms; the same program ending before the run: %.2f ms; the run'"'"'s work: %.2f ms\n",
         run, idle, run - idle }'

echo "== micro-benchmarks"
build/bench/bench/quadsheets_bench --benchmark_min_time=0.2

echo "== the software model of the extended format against the native format"
cmake --preset soft >/dev/null && cmake --build --preset soft --target quadsheets >/dev/null
"$interleave" "$((runs * 2))" 5 "rm -rf $work/out && mkdir $work/out" "$work/model.json" \
  "$exe -C $work/out" "$PWD/build/soft/quadsheets -C $work/out"
read -r native model <<<"$(medians "$work/model.json")"
awk -v native="$native" -v model="$model" 'BEGIN {
  printf "native run: median %.2f ms; model run: median %.2f ms; model/native = %.2f\n",
         native, model, model / native }'

bash bench/pdf.sh "$exe"
bash bench/sync.sh "$exe"

echo "== many seeds one after another"
bash bench/seeds.sh "$exe" 1000
echo "== load: $(uptime)"
