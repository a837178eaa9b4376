# What every recipe of scripts/build-dependencies shares: where it builds,
# how it gets a Debian source package, and the stamp of a finished build.
#
# A recipe is sourced after deps_init, in bash with errexit; it builds each
# library into "$deps_prefix" (include/, lib/), fetching its sources with
# deps_source, and skips what deps_done reports finished; deps_notice keeps
# a library's licence notice.

# deps_init ROOT TARGET: the folders of TARGET's build.
deps_init() {
  deps_target="$2"
  deps_prefix="$1/build/deps/$2"
  deps_work="$deps_prefix/work"
  mkdir -p "$deps_prefix/include" "$deps_prefix/lib" "$deps_work"
}

# deps_done NAME: whether NAME was built whole before (its stamp exists).
deps_done() { [ -f "$deps_prefix/.built-$1" ]; }

# deps_built NAME: marks NAME as built whole.
deps_built() { touch "$deps_prefix/.built-$1"; }

# deps_notice NAME FILE...: the first FILE that exists, as NAME's licence
# notice in notices/ beside the libraries, for what ships with the program.
deps_notice() {
  local name="$1" file
  shift
  mkdir -p "$deps_prefix/notices"
  for file in "$@"; do
    if [ -f "$file" ]; then
      cp "$file" "$deps_prefix/notices/$name.txt"
      return 0
    fi
  done
  echo "build-dependencies: no licence notice for $name among: $*" >&2
  return 1
}

# The compilers and tools of a target's build, by their own report of their
# version: part of the cache's key.
deps_toolchain() {
  case "$deps_target" in
    linux-x86_64) x86_64-linux-gnu-gcc --version ;;
    linux-aarch64) aarch64-linux-gnu-gcc --version ;;
    windows) x86_64-w64-mingw32-gcc-posix --version ;;
    web) emcc --version ;;
  esac 2>/dev/null | head -1
  cmake --version | head -1
}

# deps_cache_key: the hash of every recipe file (the versions they build
# are named in them) and of the toolchain.
deps_cache_key() {
  { cat "$deps_recipes/common.sh" "$deps_recipes/$deps_target.sh" "$deps_recipes"/*.bash; deps_toolchain; } |
    sha256sum | cut -c1-16
}

# The machine's cache of finished builds, or "" when there is none to use.
deps_cache_root() {
  local cache="${QUADSHEETS_DEPS_CACHE:-/var/cache/quadsheets/deps}"
  mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] && echo "$cache"
}

# deps_from_cache: true when the prefix holds the build of this key, as it
# is or copied from the machine's cache. A prefix of another key is
# emptied, so that nothing stale is reused.
deps_from_cache() {
  if [ "$(cat "$deps_prefix/.key" 2>/dev/null)" = "$deps_key" ]; then return 0; fi
  rm -rf "$deps_prefix"
  mkdir -p "$deps_prefix/include" "$deps_prefix/lib" "$deps_work"
  local cache entry
  cache="$(deps_cache_root)" || return 1
  entry="$cache/$deps_target-$deps_key"
  [ -f "$entry/.key" ] || return 1
  cp -a "$entry/." "$deps_prefix/"
  echo "build-dependencies: $deps_target from the cache, $entry"
}

# deps_to_cache: marks the prefix as this key's build and keeps a copy (its
# sources and objects left out) in the machine's cache, placed whole by a
# rename so that a reader never sees half of one.
deps_to_cache() {
  echo "$deps_key" >"$deps_prefix/.key"
  local cache entry staging
  cache="$(deps_cache_root)" || return 0
  entry="$cache/$deps_target-$deps_key"
  [ ! -e "$entry" ] || return 0
  staging="$(mktemp -d "$cache/.$deps_target-XXXXXX")"
  (cd "$deps_prefix" && tar --exclude=./work -cf - .) | (cd "$staging" && tar -xf -)
  chmod 755 "$staging"
  mv -T "$staging" "$entry" 2>/dev/null || rm -rf "$staging"
}

deps_finish() { echo "build-dependencies: $deps_target is ready in $deps_prefix"; }

# An apt configuration of this build's own that knows Debian's source
# archive: the deb-src twins of the machine's Debian sources, with lists in
# the work folder. The machine's own apt configuration is never changed.
deps_apt_setup() {
  [ -z "${deps_apt_options+set}" ] || return 0
  local apt="$deps_work/apt"
  mkdir -p "$apt/lists/partial" "$apt/parts"
  : >"$apt/sources.list"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: each "Types: deb" becomes "Types: deb-src".
    grep -q '^URIs: .*debian' "$file" || continue
    sed 's/^Types: .*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
  fi
  deps_apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::archives=$apt")
  apt-get "${deps_apt_options[@]}" update -qq
}

# deps_source PACKAGE[/SUITE] DIR: unpacks Debian's source package into DIR
# (emptied first), its Debian patches applied when they can be had. A file
# of the package that the archive does not serve is named, and the rest is
# unpacked: without the Debian part, the upstream sources as released.
deps_source() {
  local package="$1" dir="$2" fetch="$deps_work/fetch/${1//\//-}"
  deps_apt_setup
  rm -rf "$fetch" "$dir"
  mkdir -p "$fetch"
  local uris name missing=0
  uris="$(cd "$fetch" && apt-get "${deps_apt_options[@]}" source --print-uris -qq "$package")"
  if [ -z "$uris" ]; then
    echo "build-dependencies: Debian's archive has no source package $package" >&2
    return 1
  fi
  while read -r uri name _; do
    uri="${uri#\'}"; uri="${uri%\'}"
    if ! /usr/lib/apt/apt-helper download-file "$uri" "$fetch/$name" >/dev/null 2>&1; then
      echo "build-dependencies: $package: the archive does not serve $name ($uri)" >&2
      missing=1
    fi
  done <<<"$uris"
  local dsc
  dsc="$(ls "$fetch"/*.dsc 2>/dev/null | head -1)"
  if [ "$missing" -eq 0 ] && [ -n "$dsc" ]; then
    dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
  else
    local orig
    orig="$(ls "$fetch"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1)"
    if [ -z "$orig" ]; then
      echo "build-dependencies: $package: no upstream sources to unpack" >&2
      return 1
    fi
    echo "build-dependencies: $package: unpacking $(basename "$orig") without the Debian patches" >&2
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1
  fi
}
