#!/usr/bin/env bash
# Runs quadsheets for COUNT seeds one after another, each run replacing the
# previous run's files in one directory in memory (/dev/shm where there is
# one), and prints the runs per second. The seeds are spread over the whole
# range (i x 9E3779B9 hexadecimal, modulo 2^32, for i = 1 to COUNT).
#
#   bash bench/seeds.sh [PATH/TO/quadsheets] [COUNT]   (build/release, 1000)
set -euo pipefail
exe=$(realpath "${1:-build/release/quadsheets}")
count=${2:-1000}
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/quadsheets-seeds-XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s%N)
for ((i = 1; i <= count; ++i)); do
  "$exe" --seed $(((i * 0x9E3779B9) & 0xFFFFFFFF)) -C "$work"
done
end=$(date +%s%N)
awk -v n="$count" -v ns="$((end - start))" \
  'BEGIN { printf "%d runs in %.2f s: %.0f runs per second\n", n, ns / 1e9, n / (ns / 1e9) }'
