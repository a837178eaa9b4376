#!/usr/bin/env bash
# The Linux program stands alone: a static executable (no program
# interpreter, no dynamic section) whose code, the PDF libraries linked in
# with it, asks the C library for nothing a static C library cannot serve
# alone (no dlopen, no locale or character-set conversion, no NSS look-up
# of users, groups or hosts), and whose runs, PDFs and worked solutions
# included, open no shared library, locale, conversion module or NSS file.
#
#   bash tests/static_program_test.sh PROGRAM NM LIBRARY...
#
# LIBRARY: the static libraries the program is linked from (the services',
# libharu's and zlib's). The C library's own archive holds a dlopen for its
# conversion modules, which only a program that sets a locale reaches:
# what counts is that no code of the program's refers to one, and that no
# run opens a module.
set -euo pipefail
program="$1" nm="$2"
shift 2
status=0
fail() { echo "static_program_test: $*" >&2; status=1; }

# A static program: no interpreter, no dynamic section.
if LC_ALL=C readelf -lW "$program" | grep -q 'INTERP'; then fail "$program names a program interpreter"; fi
if LC_ALL=C readelf -dW "$program" | grep -q 'Dynamic section'; then fail "$program has a dynamic section"; fi

# No library of the program's calls what needs the dynamic C library.
readonly kForbidden='^(dlopen|dlmopen|dlsym|dlvsym|setlocale|newlocale|uselocale|iconv_open|iconv|getpwnam|getpwnam_r|getpwuid|getpwuid_r|getgrnam|getgrgid|getgrouplist|gethostbyname|gethostbyname_r|gethostbyaddr|getaddrinfo|getnameinfo|getservbyname)$'
[ $# -gt 0 ] || fail "no libraries given"
for library in "$@"; do
  [ -f "$library" ] || { fail "no library $library"; continue; }
  found=$("$nm" -u "$library" 2>/dev/null | awk '{ print $NF }' | sed 's/@.*//' | grep -E "$kForbidden" | sort -u || true)
  [ -z "$found" ] || fail "$(basename "$library") calls: $(echo "$found" | paste -sd' ')"
done

# The runs open no shared library, locale, conversion module or NSS file.
command -v strace >/dev/null || { echo "static_program_test: strace is missing (scripts/packages/test.list)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readonly kForeign='\.so([."]|$)|gconv|/locale|locale-archive|nsswitch\.conf|/etc/(passwd|group|hosts|resolv\.conf)|ld\.so'
for options in "--solutions --paper=a4" "--pdf=text" "--pdf -v"; do
  name="${options//[^a-z0-9]/-}"
  mkdir "$work/$name"
  # shellcheck disable=SC2086
  # Under a locale of the machine's, which a program that set its locale
  # would load.
  if ! strace -f -qq -e trace=open,openat,openat2 -E LANG=C.UTF-8 -E LC_ALL=C.UTF-8 \
        -o "$work/$name.trace" "$program" $options -C "$work/$name" 2>"$work/$name.err"; then
    fail "'$options' failed: $(cat "$work/$name.err")"
    continue
  fi
  opened=$(grep -E "$kForeign" "$work/$name.trace" || true)
  [ -z "$opened" ] || fail "'$options' opened: $opened"
  [ "$(find "$work/$name" -name '*.PDF' | wc -l)" -ge 10 ] || fail "'$options' made no PDFs"
done
[ "$status" -ne 0 ] || echo "static_program_test: a static program, standing alone"
exit "$status"
