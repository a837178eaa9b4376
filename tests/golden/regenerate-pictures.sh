#!/usr/bin/env bash
# Redraws the README's pictures of a printed sheet and key, doc/sheet.png
# and doc/key.png: the first typeset sheet, ROOTWK0.PDF's first page, and
# its key, ROOTWK0X.PDF, on A4, rendered by pdftoppm at 60 dots per inch
# with the fonts of scripts/packages/pictures.list.
#
#   bash tests/golden/regenerate-pictures.sh build/release/quadsheets
set -euo pipefail
exe=$(realpath "${1:?usage: regenerate-pictures.sh PATH/TO/quadsheets}")
doc="$(cd "$(dirname "$0")/../../doc" && pwd)"
bash "$(dirname "$0")/../../scripts/install-dependencies" pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" --pdf --paper=a4 -C "$work"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/ROOTWK0.PDF" "$doc/sheet"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/ROOTWK0X.PDF" "$doc/key"
echo "wrote $doc/sheet.png and $doc/key.png"
