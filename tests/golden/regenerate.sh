#!/usr/bin/env bash
# Rewrites a golden manifest from a run of the given quadsheets executable:
# ROOTWK.sha256 for the default collection, or ROOTWK-seedN.sha256 for the
# collection of seed N; and the digest of its Moodle quiz (--moodle),
# ROOTWKMD.sha256 or ROOTWKMD-seedN.sha256. Only run this when a change to the output is
# intended, and say why in the commit: every byte of the 110 files is the
# program's promise.
#
#   bash tests/golden/regenerate.sh build/release/quadsheets
#   bash tests/golden/regenerate.sh build/release/quadsheets 2027
set -euo pipefail
exe=$(realpath "${1:?usage: regenerate.sh PATH/TO/quadsheets [SEED]}")
seed=${2:-}
here="$(cd "$(dirname "$0")" && pwd)"
if [ -n "$seed" ]; then
  manifest="$here/ROOTWK-seed$seed.sha256"
  args=(--seed "$seed")
else
  manifest="$here/ROOTWK.sha256"
  args=()
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$exe" "${args[@]}" && LC_ALL=C sha256sum ROOTWK* | LC_ALL=C sort -k2) > "$manifest"
echo "wrote $(wc -l < "$manifest") checksums to $manifest"
# The collection's Moodle quiz, beside it: ROOTWKMD.sha256 or
# ROOTWKMD-seedN.sha256.
quiz_manifest="$here/ROOTWKMD${seed:+-seed$seed}.sha256"
mkdir "$work/quiz"
(cd "$work/quiz" && "$exe" --moodle "${args[@]}" && LC_ALL=C sha256sum ROOTWKMD.XML) > "$quiz_manifest"
echo "wrote the quiz's checksum to $quiz_manifest"
