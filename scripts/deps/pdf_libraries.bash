# The static libraries of a native program's PDFs, zlib and libharu (without
# libpng: the PDFs hold no images), from Debian's source packages, built
# with the target's C compiler; each library's licence notice goes to
# notices/ beside them, for what ships with the program. The Linux and the
# Windows recipes build them alike and differ only in their compilers,
# flags and source versions.
#
# Sourced by a target's recipe, after deps_init. The recipe sets pdf_cc and
# pdf_ar (the target's C compiler and archiver) and pdf_cflags, then calls
# pdf_build_zlib and pdf_build_libharu; each skips a library deps_done
# reports finished.

# pdf_build_zlib SOURCE: zlib from Debian's source package SOURCE
# (PACKAGE[=VERSION] or PACKAGE/SUITE, as deps_source takes it).
pdf_build_zlib() {
  local source_package="$1"
  deps_done zlib && return 0
  deps_source "$source_package" "$deps_work/zlib"
  (
    cd "$deps_work/zlib"
    # The library's own sources, compiled plainly: Debian's zlib leaves out
    # the Windows makefiles, and a Linux build needs no more.
    objects=()
    for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
                  inflate inftrees trees uncompr zutil; do
      "$pdf_cc" $pdf_cflags -D_LARGEFILE64_SOURCE=1 -c "$source.c" -o "$source.o"
      objects+=("$source.o")
    done
    rm -f libz.a
    "$pdf_ar" rcsD libz.a "${objects[@]}"
    cp zlib.h zconf.h "$deps_prefix/include/"
    cp libz.a "$deps_prefix/lib/"
  )
  # Debian's copyright file when the Debian part came; else the licence
  # that heads zlib.h.
  deps_notice zlib "$deps_work/zlib/debian/copyright" "$deps_work/zlib/LICENSE" \
    "$deps_work/zlib/zlib.h"
  deps_built zlib
}

# pdf_build_libharu SOURCE CMAKE_ARG...: libharu from Debian's source
# package SOURCE, with its own CMake build, finding only the zlib of
# pdf_build_zlib; CMAKE_ARGs name the target's system (and what else its
# build needs).
pdf_build_libharu() {
  local source_package="$1"
  shift
  deps_done libharu && return 0
  deps_source "$source_package" "$deps_work/libharu"
  cmake -S "$deps_work/libharu" -B "$deps_work/libharu-build" -G Ninja "$@" \
    -DCMAKE_C_COMPILER="$pdf_cc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$pdf_cflags" \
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
  deps_notice libharu "$deps_work/libharu/debian/copyright" "$deps_work/libharu/README"
  deps_built libharu
}
