#!/usr/bin/env bash
# Rewrites the golden manifest from a run of the given quadsheets executable.
# Only run this when a change to the output is intended, and say why in the
# commit: every byte of the 110 files is the program's promise.
#
#   bash tests/golden/regenerate.sh build/release/quadsheets
set -euo pipefail
exe=$(realpath "${1:?usage: regenerate.sh PATH/TO/quadsheets}")
manifest="$(cd "$(dirname "$0")" && pwd)/ROOTWK.sha256"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$exe" && LC_ALL=C sha256sum ROOTWK* | LC_ALL=C sort -k2) > "$manifest"
echo "wrote $(wc -l < "$manifest") checksums to $manifest"
