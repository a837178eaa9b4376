# Timing several commands against each other by hyperfine in interleaved
# rounds, each run into an empty directory, and reading back the median of
# every command over all rounds. Sourced by bench/pdf.sh and bench/sync.sh.

# bench_rounds WORK ROUNDS RUNS WARMUP COMMAND...: ROUNDS rounds of hyperfine
# over the COMMANDs, RUNS runs of each after WARMUP unmeasured ones, each
# run into an emptied WORK/out; round r's results in WORK/roundr.json. The
# machine's load average is printed before and after.
bench_rounds() {
  local work="$1" rounds="$2" runs="$3" warmup="$4" round
  shift 4
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
      --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
      --export-json "$work/round$round.json" "$@" >/dev/null 2>&1
  done
  echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
}

# bench_medians WORK ROUNDS WIDTH BASE WHAT LABEL...: a line for each
# command of bench_rounds, in order, named by its LABEL: its median in ms
# (WIDTH characters wide), its number of runs, and its ratio to a base,
# followed by WHAT. BASE is "first" (every command against the first) or
# "pairs" (the second of each pair against the first of it, which stands
# against itself).
bench_medians() {
  python3 - "$@" <<'PY'
import json, statistics, sys
work, rounds, width, base_rule, what = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
labels = sys.argv[6:]
times = [[] for _ in labels]
for r in range(1, rounds + 1):
    for i, result in enumerate(json.load(open(f"{work}/round{r}.json"))["results"]):
        times[i] += result["times"]
ms = [statistics.median(t) * 1000 for t in times]
for i, (label, t, m) in enumerate(zip(labels, times, ms)):
    if base_rule == "first":
        base = ms[0]
    else:
        base = ms[i - 1] if i % 2 else m
    print(f"{label:14} median {m:{width}.2f} ms  ({len(t)} runs)  {m / base:.2f} x {what}")
PY
}
