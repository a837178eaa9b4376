#!/usr/bin/env bash
# The Windows program's lock never deletes, nor writes through, a link
# planted at its name, ROOTWK.LCK: a symbolic link to a file outside the
# folder (made here on the host, since Wine makes none from a Windows
# program) leaves that file as it was and the link in place, and the run
# either takes its lock through it without deleting it (Wine shows such a
# link as the file it leads to) or is refused with status 2.
#
#   bash tests/windows_lock_test.sh WINE QUADSHEETS.EXE
set -euo pipefail
wine="$1"
program="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder" "$work/outside"
printf "another user's file" >"$work/outside/theirs"
ln -s "$work/outside/theirs" "$work/folder/ROOTWK.LCK"

set +e
(cd "$work/folder" && "$wine" "$program" >"$work/out" 2>"$work/err")
status=$?
set -e
fail=0
if [ "$(cat "$work/outside/theirs" 2>/dev/null)" != "another user's file" ]; then
  echo "FAIL: the file the link leads to was changed or deleted" >&2
  fail=1
fi
if [ ! -L "$work/folder/ROOTWK.LCK" ]; then
  echo "FAIL: the link was deleted" >&2
  fail=1
fi
case "$status" in
  0) files=$(find "$work/folder" -name 'ROOTWK??.QIZ' -o -name 'ROOTWK?X.KEY' | wc -l)
     [ "$files" -eq 110 ] || { echo "FAIL: status 0 with $files files" >&2; fail=1; } ;;
  2) grep -q "^quadsheets: cannot lock '.' against other runs" "$work/err" ||
       { echo "FAIL: status 2 without the refusal: $(cat "$work/err")" >&2; fail=1; } ;;
  *) echo "FAIL: status $status: $(cat "$work/err")" >&2; fail=1 ;;
esac
[ "$fail" -eq 0 ] && echo "ok: the link and its file stand (status $status)"
exit "$fail"
