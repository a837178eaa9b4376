#!/usr/bin/env bash
# Redraws the README's pictures of a printed sheet and key, doc/sheet.png
# and doc/key.png: the first and last pages of ROOTWK0.PDF on A4, rendered
# by pdftoppm at 60 dots per inch.
#
#   bash tests/golden/regenerate-pictures.sh build/release/quadsheets
set -euo pipefail
exe=$(realpath "${1:?usage: regenerate-pictures.sh PATH/TO/quadsheets}")
doc="$(cd "$(dirname "$0")/../../doc" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" --pdf --paper=a4 -C "$work"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/ROOTWK0.PDF" "$doc/sheet"
pdftoppm -png -r 60 -f 11 -l 11 -singlefile "$work/ROOTWK0.PDF" "$doc/key"
echo "wrote $doc/sheet.png and $doc/key.png"
