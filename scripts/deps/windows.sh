# The static libraries of the Windows program's PDFs, for x86_64-w64-mingw32:
# zlib and libharu (without libpng: the PDFs hold no images), from Debian's
# source packages, built with the mingw-w64 cross compiler the preset uses.
# Each library's licence notice goes to notices/ beside them, for what
# ships with the program.
#
# Sourced by scripts/build-dependencies after deps_init.

windows_host=x86_64-w64-mingw32
windows_cc="$windows_host-gcc-posix"
# The build folder's path is mapped away (libharu names a source file in a
# message), so that two trees build the same bytes.
windows_cflags="-O2 -ffp-contract=off -ffile-prefix-map=$deps_work=."

# windows_notice NAME FILE...: the first FILE that exists, as NAME's notice.
windows_notice() {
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

# zlib: the bookworm release; its security update has had no source in the
# archive.
if ! deps_done zlib; then
  deps_source zlib/bookworm "$deps_work/zlib"
  (
    cd "$deps_work/zlib"
    # The library's own sources, compiled plainly: Debian's zlib leaves out
    # the Windows makefiles.
    local_objects=()
    for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
                  inflate inftrees trees uncompr zutil; do
      "$windows_cc" $windows_cflags -D_LARGEFILE64_SOURCE=1 -c "$source.c" -o "$source.o"
      local_objects+=("$source.o")
    done
    rm -f libz.a
    "$windows_host-ar" rcsD libz.a "${local_objects[@]}"
    cp zlib.h zconf.h "$deps_prefix/include/"
    cp libz.a "$deps_prefix/lib/"
  )
  # Debian's copyright file when the Debian part came; else the licence
  # that heads zlib.h.
  windows_notice zlib "$deps_work/zlib/debian/copyright" "$deps_work/zlib/LICENSE" \
    "$deps_work/zlib/zlib.h"
  deps_built zlib
fi

# libharu, with its own CMake build, finding only the zlib above.
if ! deps_done libharu; then
  deps_source libharu "$deps_work/libharu"
  cmake -S "$deps_work/libharu" -B "$deps_work/libharu-build" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER="$windows_cc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$windows_cflags" \
    -DZLIB_INCLUDE_DIR="$deps_prefix/include" -DZLIB_LIBRARY="$deps_prefix/lib/libz.a" \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
    -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF >/dev/null 2>"$deps_work/libharu-configure.log" ||
    { cat "$deps_work/libharu-configure.log" >&2; exit 1; }
  cmake --build "$deps_work/libharu-build" --target hpdfs -j "${DEPS_JOBS:-4}" >/dev/null
  cp "$deps_work/libharu/include/"hpdf*.h "$deps_prefix/include/"
  cp "$deps_work/libharu-build/include/hpdf_config.h" "$deps_prefix/include/"
  cp "$(find "$deps_work/libharu-build" -name 'libhpdfs.a' | head -1)" "$deps_prefix/lib/libhpdf.a"
  # Its Debian part is not always served; the upstream README holds the
  # licence then.
  windows_notice libharu "$deps_work/libharu/debian/copyright" "$deps_work/libharu/README"
  deps_built libharu
fi

# The runtime of the cross compiler, linked into every Windows program
# statically (the C runtime and winpthreads of mingw-w64, libstdc++ and
# libgcc): Debian's copyright files of the packages it comes from.
windows_notice mingw-w64 /usr/share/doc/mingw-w64-common/copyright
windows_notice gcc-runtime /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
