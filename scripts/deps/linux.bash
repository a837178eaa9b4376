# The static libraries of the Linux program's PDFs, for one Linux target
# (linux-x86_64.sh, linux-aarch64.sh set linux_triplet): zlib and libharu
# (without libpng: the PDFs hold no images), from Debian's source packages
# at the versions named here, built with the target's gcc. Each library's
# licence notice goes to notices/ beside them, for what ships with the
# program.
#
# Sourced by a target's recipe, after deps_init.

# The versions built; the cache of a finished build is keyed on them.
linux_zlib_source="zlib=1:1.2.13.dfsg-1"
linux_libharu_source="libharu=2.3.0+dfsg-1"
linux_cc="$linux_triplet-gcc"
# The build folder's path is mapped away (libharu names a source file in a
# message), so that two trees build the same bytes.
linux_cflags="-O3 -ffp-contract=off -ffile-prefix-map=$deps_work=."

# linux_notice NAME FILE...: the first FILE that exists, as NAME's notice.
linux_notice() {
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

if ! deps_done zlib; then
  deps_source "$linux_zlib_source" "$deps_work/zlib"
  (
    cd "$deps_work/zlib"
    # The library's own sources, compiled plainly, as for Windows.
    objects=()
    for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
                  inflate inftrees trees uncompr zutil; do
      "$linux_cc" $linux_cflags -D_LARGEFILE64_SOURCE=1 -c "$source.c" -o "$source.o"
      objects+=("$source.o")
    done
    rm -f libz.a
    "$linux_triplet-ar" rcsD libz.a "${objects[@]}"
    cp zlib.h zconf.h "$deps_prefix/include/"
    cp libz.a "$deps_prefix/lib/"
  )
  linux_notice zlib "$deps_work/zlib/debian/copyright" "$deps_work/zlib/LICENSE" \
    "$deps_work/zlib/zlib.h"
  deps_built zlib
fi

# libharu, with its own CMake build, finding only the zlib above (and the
# maths library by name, which its search misses in a cross build).
if ! deps_done libharu; then
  deps_source "$linux_libharu_source" "$deps_work/libharu"
  cmake -S "$deps_work/libharu" -B "$deps_work/libharu-build" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="${linux_triplet%%-*}" \
    -DCMAKE_C_COMPILER="$linux_cc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$linux_cflags" \
    -DZLIB_INCLUDE_DIR="$deps_prefix/include" -DZLIB_LIBRARY="$deps_prefix/lib/libz.a" \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DMATH_LIB=m \
    -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF >/dev/null 2>"$deps_work/libharu-configure.log" ||
    { cat "$deps_work/libharu-configure.log" >&2; exit 1; }
  cmake --build "$deps_work/libharu-build" --target hpdfs -j "${DEPS_JOBS:-4}" >/dev/null
  cp "$deps_work/libharu/include/"hpdf*.h "$deps_prefix/include/"
  cp "$deps_work/libharu-build/include/hpdf_config.h" "$deps_prefix/include/"
  cp "$(find "$deps_work/libharu-build" -name 'libhpdfs.a' | head -1)" "$deps_prefix/lib/libhpdf.a"
  linux_notice libharu "$deps_work/libharu/debian/copyright" "$deps_work/libharu/README"
  deps_built libharu
fi
