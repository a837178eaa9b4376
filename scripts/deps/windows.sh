# The static libraries of the Windows program's PDFs, for x86_64-w64-mingw32:
# zlib and libharu (without libpng: the PDFs hold no images), from Debian's
# source packages, built with the mingw-w64 cross compiler the preset uses
# (pdf_libraries.bash); and the licence notices of the compiler's runtime,
# which every Windows program carries.
#
# Sourced by scripts/build-dependencies after deps_init.

windows_host=x86_64-w64-mingw32
pdf_cc="$windows_host-gcc-posix"
pdf_ar="$windows_host-ar"
# The build folder's path is mapped away (libharu names a source file in a
# message), so that two trees build the same bytes.
pdf_cflags="-O2 -ffp-contract=off -ffile-prefix-map=$deps_work=."

# shellcheck source=pdf_libraries.bash
source "$deps_recipes/pdf_libraries.bash"
# zlib: the bookworm release; its security update has had no source in the
# archive.
pdf_build_zlib zlib/bookworm
pdf_build_libharu libharu -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64

# The runtime of the cross compiler, linked into every Windows program
# statically (the C runtime and winpthreads of mingw-w64, libstdc++ and
# libgcc): Debian's copyright files of the packages it comes from.
deps_notice mingw-w64 /usr/share/doc/mingw-w64-common/copyright
deps_notice gcc-runtime /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
