#!/usr/bin/env bash
# "Make worksheets.cmd" of the Windows zip, run under Wine's cmd as a
# double-click runs it (in its own folder, no key pressed: standard input
# is empty), case by case, each in a folder whose path has spaces, "&" and
# letters beyond ASCII:
#   - a fresh folder: a new folder "worksheets" with the 110 golden files
#     and the 20 typeset PDFs, named in the window, and opened;
#   - run again: "worksheets 2", the first folder untouched;
#   - a file named "worksheets": "worksheets 2", the file untouched;
#   - and the refusals, each with exit status 1, its reason, the prompt for
#     a key, and the folder as it was: 99 folders taken, quadsheets.exe
#     missing, started inside a zip's temporary folder, a read-only folder,
#     and the program refusing (an unknown PAPERSIZE), where the empty folder
#     it made is removed again.
#
#   bash tests/windows_worksheets_test.sh WINE QUADSHEETS.EXE "MAKE WORKSHEETS.CMD" MANIFEST
set -uo pipefail
wine="$1"
program="$2"
script="$3"
manifest="$4"
# Wine reads the names of the command line and the environment as UTF-8.
export LC_ALL=C.UTF-8
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

# The folder opener the script is given records the folder it would open.
mkdir "$work/tools"
printf '@echo off\r\n>"%%~dp0opened.txt" echo %%1\r\n' >"$work/tools/opener.cmd"
opener="call \"$(winepath -w "$work/tools/opener.cmd" 2>/dev/null)\""

status=0
fail() { echo "FAIL: $case_name: $*" >&2; status=1; }

# place FOLDER [no-program]: the zip's two files, unpacked into FOLDER.
place() {
  mkdir -p "$1"
  cp "$script" "$1/Make worksheets.cmd"
  [ "${2:-}" = no-program ] || cp "$program" "$1/quadsheets.exe"
}
# listing FOLDER: every entry below FOLDER with its digest, as a record of
# what is there.
listing() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
# run FOLDER [VARIABLE=VALUE...]: the script, started in FOLDER; its
# status in $run_status, its window's text in $work/window.
run() {
  local folder="$1"
  shift
  rm -f "$work/tools/opened.txt"
  (cd "$folder" && timeout 300 env QUADSHEETS_OPEN="$opener" "$@" "$wine" cmd /c "Make worksheets.cmd" \
     </dev/null >"$work/window" 2>&1)
  run_status=$?
}
says() { grep -q -- "$1" "$work/window" || fail "the window does not say \"$1\": $(tr -d '\r' <"$work/window")"; }

# made FOLDER NAME: the run succeeded and made FOLDER/NAME with the
# worksheets, said so and opened it.
made() {
  local made_folder="$1/$2"
  [ "$run_status" -eq 0 ] || fail "exit status $run_status: $(tr -d '\r' <"$work/window")"
  [ -d "$made_folder" ] || { fail "no folder \"$2\""; return; }
  [ "$(find "$made_folder" -mindepth 1 | wc -l)" -eq 130 ] || fail "\"$2\" holds $(find "$made_folder" -mindepth 1 | wc -l) entries, not 130"
  (cd "$made_folder" && sha256sum --check --strict --quiet "$manifest") || fail "the text files of \"$2\" are not the golden ones"
  local pdf
  for pdf in "$made_folder"/ROOTWK{0..9}.PDF "$made_folder"/ROOTWK{0..9}X.PDF; do
    [ "$(head -c 5 "$pdf" 2>/dev/null)" = "%PDF-" ] || fail "no PDF $(basename "$pdf") in \"$2\""
  done
  says "Made 20 PDFs and 110 text files in the folder \"$2\""
  grep -q "\\\\$2\"" "$work/tools/opened.txt" 2>/dev/null || fail "\"$2\" was not opened"
}
# refused FOLDER BEFORE REASON: the run refused with REASON, waited for a
# key, and left FOLDER as the listing BEFORE recorded it.
refused() {
  [ "$run_status" -eq 1 ] || fail "exit status $run_status, not 1"
  says "$3"
  says "Press any key"
  [ ! -e "$work/tools/opened.txt" ] || fail "a folder was opened"
  [ "$(listing "$1")" = "$2" ] || fail "the folder changed: $(diff <(echo "$2") <(listing "$1"))"
}

# The folders of the cases, a space, "&" and letters beyond ASCII in each.
base="$work/Lehrer & Schüler/Ünit 3"

case_name="a fresh folder"
folder="$base/fresh"
place "$folder"
run "$folder"
made "$folder" worksheets
first="$(listing "$folder/worksheets")"

case_name="run again"
run "$folder"
made "$folder" "worksheets 2"
[ "$(listing "$folder/worksheets")" = "$first" ] || fail "the first folder changed"

case_name="a file named worksheets"
folder="$base/file in the way"
place "$folder"
echo "notes" >"$folder/worksheets"
run "$folder"
made "$folder" "worksheets 2"
[ "$(cat "$folder/worksheets")" = notes ] || fail "the file worksheets changed"

case_name="99 folders taken"
folder="$base/taken"
place "$folder"
mkdir "$folder/worksheets"
for number in $(seq 2 99); do mkdir "$folder/worksheets $number"; done
before="$(listing "$folder")"
run "$folder"
refused "$folder" "$before" "are all here"

case_name="quadsheets.exe missing"
folder="$base/no program"
place "$folder" no-program
before="$(listing "$folder")"
run "$folder"
refused "$folder" "$before" "quadsheets.exe is not in the same folder"

case_name="inside the zip"
folder="$base/Temp/Temp1_quadsheets-windows.zip/quadsheets-windows"
place "$folder"
before="$(listing "$folder")"
run "$folder"
refused "$folder" "$before" "still inside the zip"

case_name="a read-only folder"
folder="$base/read-only"
place "$folder"
chmod a-w "$folder"
before="$(listing "$folder")"
# Root writes into any folder: as root the run goes without the
# capabilities that pass over permissions. Wine's server makes the folders,
# so the case has a server of its own, started without them too, on a copy
# of the prefix (the suite's server, shared by other tests, keeps running).
drop=()
if [ "$(id -u)" -eq 0 ]; then
  drop=(setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --inh-caps=-all)
fi
cp -a "${WINEPREFIX:?the Wine prefix of the tests}" "$work/prefix"
rm -f "$work/tools/opened.txt"
(cd "$folder" && timeout 300 env QUADSHEETS_OPEN="$opener" WINEPREFIX="$work/prefix" "${drop[@]}" \
   "$wine" cmd /c "Make worksheets.cmd" </dev/null >"$work/window" 2>&1)
run_status=$?
WINEPREFIX="$work/prefix" timeout 60 "$(dirname "$wine")/wineserver" -k 2>/dev/null
refused "$folder" "$before" "A new folder cannot be made"
chmod u+w "$folder"

case_name="the program refuses"
folder="$base/bad paper"
place "$folder"
before="$(listing "$folder")"
run "$folder" PAPERSIZE=no-such-paper
refused "$folder" "$before" "could not make the worksheets"
says "no-such-paper"

[ "$status" -eq 0 ] && echo "ok: every case of Make worksheets.cmd"
exit "$status"
