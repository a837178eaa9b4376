#!/usr/bin/env bash
# scripts/check-links on small trees of its own: each case is a README.md
# (with a doc/guide.md and CONTRIBUTING.md beside it), the status the check
# must end with, and a text its report must hold.
set -euo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/scripts/check-links"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

guide='# Guide

## Two words, and `code`!
## Same
## Same
'
cases=(
  $'[guide](doc/guide.md) [w](https://example.org/x.md) ![p](doc)\t0\tevery link of 3 files'
  $'[g](doc/guide.md#two-words-and-code) [s](doc/guide.md#same-1) [me](#title)\n# Title\t0\tevery link'
  $'[gone](doc/missing.md)\t1\tREADME.md:1: doc/missing.md: no such file'
  $'# Title\n\nsee [there](doc/guide.md#same-2)\t1\tREADME.md:3: doc/guide.md#same-2: no such heading'
  $'[here](#nowhere)\t1\t#nowhere: no such heading'
  $'```\n[in code](doc/missing.md)\n```\n`[span](doc/missing.md)`\t0\tevery link'
)
failed=0
for entry in "${cases[@]}"; do
  IFS=$'\t' read -r -d '' readme expected_status expected_text < <(printf '%s\0' "$entry") || true
  expected_text="${expected_text%$'\n'}"
  tree="$(mktemp -d "$scratch/tree.XXXX")"
  mkdir "$tree/doc"
  printf '%s\n' "$readme" >"$tree/README.md"
  printf '%s' "$guide" >"$tree/doc/guide.md"
  printf '# Contributing\n' >"$tree/CONTRIBUTING.md"
  status=0
  output="$(bash "$check" "$tree" 2>&1)" || status=$?
  if [ "$status" != "$expected_status" ] || [[ "$output" != *"$expected_text"* ]]; then
    echo "FAIL: README.md '$readme': status $status (expected $expected_status), output: $output" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "check-links: all ${#cases[@]} cases pass"
exit "$failed"
