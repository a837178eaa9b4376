#!/usr/bin/env bash
# The Windows program's default paper comes from the user's locale: A4
# under a German one, Letter under a US one, and PAPERSIZE before either.
# Wine takes a Windows process's locale from LC_ALL when the host has that
# locale, so the two are made here with localedef into a folder of the
# test's own (LOCPATH); a locale that cannot be made fails the test.
#
#
# Wine keeps the user's locale settings, the paper among them, in the
# prefix's registry, and a process whose locale differs from the one there
# writes its own: the tests running beside this one (under other locales)
# would change the paper between its runs. So the runs here have a prefix of
# their own, a copy of the registry beside the shared prefix's drive C, with
# a Wine server of its own, which the test ends.
#
#   bash tests/windows_locale_test.sh WINE QUADSHEETS.EXE
set -euo pipefail
wine="$1"
program="$2"
work="$(mktemp -d)"
shared="${WINEPREFIX:-$HOME/.wine}"
export WINEPREFIX="$work/prefix"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -p "$WINEPREFIX/dosdevices"
cp "$shared"/*.reg "$shared/.update-timestamp" "$WINEPREFIX/"
ln -s "$shared/drive_c" "$WINEPREFIX/drive_c"
ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
ln -s / "$WINEPREFIX/dosdevices/z:"

for locale in de_DE en_US; do
  mkdir -p "$work/locales"
  localedef -i "$locale" -f UTF-8 "$work/locales/$locale.UTF-8"
done

# run NAME [VARIABLE=VALUE...] -- ARGS...: the program's PDFs in $work/NAME.
run() {
  local name="$1" settings=()
  shift
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  mkdir "$work/$name"
  (cd "$work/$name" && env -u PAPERSIZE -u LANG -u LANGUAGE LOCPATH="$work/locales" \
     "${settings[@]}" "$wine" "$program" "$@")
  (cd "$work/$name" && sha256sum ROOTWK?.PDF) >"$work/$name.sha256"
}

run a4 LC_ALL=de_DE.UTF-8 -- --pdf --paper=a4
run letter LC_ALL=de_DE.UTF-8 -- --pdf --paper=letter
cmp "$work/a4.sha256" "$work/letter.sha256" >/dev/null && { echo "A4 and Letter gave the same PDFs" >&2; exit 1; }

status=0
expect() {
  local paper="$1" name="$2"
  if ! cmp -s "$work/$paper.sha256" "$work/$name.sha256"; then
    echo "FAIL: $name: the PDFs are not those of --paper=$paper" >&2
    status=1
  else
    echo "ok: $name is $paper"
  fi
}
run german LC_ALL=de_DE.UTF-8 -- --pdf
expect a4 german
run american LC_ALL=en_US.UTF-8 -- --pdf
expect letter american
run german-papersize LC_ALL=de_DE.UTF-8 PAPERSIZE=letter -- --pdf
expect letter german-papersize
exit "$status"
