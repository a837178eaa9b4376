#!/usr/bin/env bash
# doc/third-party.md's table against what the program carries: every
# archive the link map names is a library with a row whose column for this
# release says "built in", and every row whose column says so is a library
# the link map names. An archive that no row of kLibraries knows fails too:
# a library new to the program must get its row.
#
#   bash tests/third_party_test.sh COLUMN LINK.MAP THIRD-PARTY.MD
#
# COLUMN is the table's heading of the release this build makes (such as
# "Linux x86-64"); LINK.MAP the linker's map of the program (-Map).
set -euo pipefail
column="$1"
map="$2"
table="$3"

# The archives (by file name, an extended regular expression) and the
# library each is part of, as the table's first cell names it: its key, a
# text that cell holds. "-" marks what no release's table lists: the
# program's own libraries, and the import libraries of Windows' own DLLs,
# which the program calls but does not carry.
readonly kLibraries='
^libquadsheets_[a-z_]+\.a$                                  -
^lib(c|m|m-[0-9.]+|mvec|pthread|dl|rt|resolv)\.a$           glibc
^lib(stdc\+\+|supc\+\+|gcc|gcc_eh)\.a$                      libstdc++
^lib(mingw32|mingwex|moldname|msvcrt|winpthread|pthread)\.a$ mingw-w64
^lib(kernel32|user32|shell32|advapi32|ntdll|ucrt[a-z]*|api-ms-win-[a-z0-9-]+)\.a$ -
^libhpdfs?\.a$                                              libharu
^libz\.a$                                                   zlib
^libmpfr\.a$                                                GNU MPFR
^libgmp\.a$                                                 GNU GMP
^libpaper\.a$                                               libpaper
'

[ -s "$map" ] || { echo "FAIL: no link map $map" >&2; exit 1; }
# On Windows, libpthread.a is winpthreads; on Linux it is glibc's. The
# Windows column takes it as mingw-w64, every other as glibc.
library_of() {
  local archive="$1" pattern key
  if [ "$archive" = libpthread.a ]; then
    [ "$column" = Windows ] && echo mingw-w64 || echo glibc
    return
  fi
  while read -r pattern key; do
    [ -n "$pattern" ] || continue
    if [[ "$archive" =~ $pattern ]]; then
      echo "$key"
      return
    fi
  done <<<"$kLibraries"
  echo "?"
}

# The archives of the map's members: "path/libNAME.a(member.o)".
archives="$(grep -Eo '[^[:space:]()]+\.a\(' "$map" | sed 's/($//; s|.*/||' | sort -u)"
[ -n "$archives" ] || { echo "FAIL: the link map names no archive" >&2; exit 1; }
carried=""
status=0
while read -r archive; do
  library="$(library_of "$archive")"
  case "$library" in
    "?") echo "FAIL: the program carries $archive, which no library of this test knows" >&2; status=1 ;;
    -) ;;
    *) carried+="$library"$'\n' ;;
  esac
done <<<"$archives"
carried="$(printf '%s' "$carried" | sort -u)"

# The table: its heading row gives the column's place.
heading="$(grep -m1 '^| library |' "$table")" || { echo "FAIL: $table has no table of libraries" >&2; exit 1; }
place="$(awk -F'|' -v want="$column" '{ for (i = 2; i < NF; i++) { gsub(/^ +| +$/, "", $i); if ($i == want) print i } }' <<<"$heading")"
[ -n "$place" ] || { echo "FAIL: the table has no column \"$column\"" >&2; exit 1; }
rows="$(awk -F'|' '/^\| library \|/ { inside = 1; next } inside && /^\|---/ { next } inside && /^\|/ { print; next } inside { exit }' "$table")"

# Every library carried has a row that says so in this column.
while read -r library; do
  [ -n "$library" ] || continue
  row="$(awk -F'|' -v library="$library" 'index($2, library) { print; exit }' <<<"$rows")"
  if [ -z "$row" ]; then
    echo "FAIL: the program carries $library, which has no row in $table" >&2
    status=1
    continue
  fi
  cell="$(awk -F'|' -v place="$place" '{ gsub(/^ +| +$/, "", $place); print $place }' <<<"$row")"
  if [ "$cell" != "built in" ]; then
    echo "FAIL: the program carries $library, but its row says \"$cell\" for $column" >&2
    status=1
  fi
done <<<"$carried"

# Every row that says "built in" here names a library carried.
while read -r row; do
  cell="$(awk -F'|' -v place="$place" '{ gsub(/^ +| +$/, "", $place); print $place }' <<<"$row")"
  [ "$cell" = "built in" ] || continue
  name="$(awk -F'|' '{ gsub(/^ +| +$/, "", $2); print $2 }' <<<"$row")"
  found=0
  while read -r library; do
    [ -n "$library" ] && [[ "$name" == *"$library"* ]] && found=1
  done <<<"$carried"
  if [ "$found" -eq 0 ]; then
    echo "FAIL: the row \"$name\" says $column carries it, and the link map names none of it" >&2
    status=1
  fi
done <<<"$rows"

[ "$status" -ne 0 ] || echo "ok: the table's column \"$column\" names what the program carries: $(paste -sd, <<<"$carried")"
exit "$status"
