#!/usr/bin/env bash
# Redraws the pictures of printed pages: the README's doc/sheet.png and
# doc/key.png (the first typeset sheet, ROOTWK0.PDF's first page, and the
# first page of its key, ROOTWK0X.PDF) and doc/printing.md's first sheet
# page of each layout, doc/layout-compact.png, doc/layout-roomy.png and
# doc/layout-large.png; all on A4, rendered by pdftoppm at 60 dots per inch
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
for layout in compact roomy large; do
  mkdir "$work/$layout"
  "$exe" --pdf --paper=a4 --layout="$layout" -C "$work/$layout"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/$layout/ROOTWK0.PDF" "$doc/layout-$layout"
done
echo "wrote $doc/sheet.png, $doc/key.png and $doc/layout-{compact,roomy,large}.png"
