#!/usr/bin/env bash
# scripts/build-dependencies keeps a finished build in the machine's cache
# and reuses it while it is valid: a clean tree takes it from the cache
# without building; a changed recipe builds afresh, under a new key; a
# tree's own build of an older key is not reused; a failed build leaves no
# cache entry. With a recipe of its own (no network), in copies of the
# scripts.
#
#   bash tests/build_dependencies_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "build_dependencies_test: $*" >&2; status=1; }

export QUADSHEETS_DEPS_CACHE="$work/cache"
builds="$work/builds"
: >"$builds"
# A tree with the scripts and a recipe that counts its builds.
tree() {
  mkdir -p "$work/$1/scripts"
  cp -r "$source_dir/scripts/build-dependencies" "$source_dir/scripts/deps" "$work/$1/scripts/"
  cat >"$work/$1/scripts/deps/counted.sh" <<RECIPE
# A recipe for the test: one library, counted.
echo built >>"$builds"
[ -z "\${FAIL_RECIPE:-}" ] || exit 1
echo "version ${2:-1}" >"\$deps_prefix/lib/libcounted.a"
deps_built counted
RECIPE
}
run() { (cd "$work/$1" && bash scripts/build-dependencies counted >/dev/null); }
count() { wc -l <"$builds"; }

tree first
run first
[ "$(count)" -eq 1 ] || fail "the first tree did not build once"
entries=("$QUADSHEETS_DEPS_CACHE"/counted-*)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}/lib/libcounted.a" ] || fail "no cache entry after a build"
[ ! -e "${entries[0]}/work" ] || fail "the cache keeps the sources and objects"

run first
[ "$(count)" -eq 1 ] || fail "a finished build in the tree was built again"

tree second
run second
[ "$(count)" -eq 1 ] || fail "a clean tree built what the cache holds"
cmp -s "$work/second/build/deps/counted/lib/libcounted.a" "$work/first/build/deps/counted/lib/libcounted.a" ||
  fail "the clean tree's library is not the cache's"

# A changed recipe: a new key, built afresh, in both trees.
tree second 2
run second
[ "$(count)" -eq 2 ] || fail "a changed recipe was not built afresh"
grep -qx "version 2" "$work/second/build/deps/counted/lib/libcounted.a" || fail "the changed recipe's library is not in place"
entries=("$QUADSHEETS_DEPS_CACHE"/counted-*)
[ ${#entries[@]} -eq 2 ] || fail "the changed recipe's build is not cached under a key of its own"

# The first tree's own build is of the older key: not reused after the
# recipe changed there too, but taken from the cache.
tree first 2
run first
[ "$(count)" -eq 2 ] || fail "the first tree rebuilt what the cache holds for the new key"
grep -qx "version 2" "$work/first/build/deps/counted/lib/libcounted.a" || fail "the first tree kept its build of the older key"

# A failed build: status not 0, no cache entry, nothing taken as finished.
tree third 3
if (cd "$work/third" && FAIL_RECIPE=1 bash scripts/build-dependencies counted >/dev/null 2>&1); then
  fail "a failed recipe reported success"
fi
entries=("$QUADSHEETS_DEPS_CACHE"/counted-*)
[ ${#entries[@]} -eq 2 ] || fail "a failed build left a cache entry"
run third
grep -qx "version 3" "$work/third/build/deps/counted/lib/libcounted.a" || fail "after a failed build the next run did not build"

[ "$status" -ne 0 ] || echo "build_dependencies_test: the cache is reused while it is valid"
exit "$status"
