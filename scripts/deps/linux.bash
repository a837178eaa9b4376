# The static libraries of the Linux program's PDFs, for one Linux target
# (linux-x86_64.sh, linux-aarch64.sh set linux_triplet): zlib and libharu,
# from Debian's source packages at the versions named here, built with the
# target's gcc (pdf_libraries.bash).
#
# Sourced by a target's recipe, after deps_init.

# The versions built; the cache of a finished build is keyed on them.
linux_zlib_source="zlib=1:1.2.13.dfsg-1"
linux_libharu_source="libharu=2.3.0+dfsg-1"
pdf_cc="$linux_triplet-gcc"
pdf_ar="$linux_triplet-ar"
# The build folder's path is mapped away (libharu names a source file in a
# message), so that two trees build the same bytes.
pdf_cflags="-O3 -ffp-contract=off -ffile-prefix-map=$deps_work=."

# shellcheck source=pdf_libraries.bash
source "$deps_recipes/pdf_libraries.bash"
pdf_build_zlib "$linux_zlib_source"
# The maths library named, which libharu's search misses in a cross build.
pdf_build_libharu "$linux_libharu_source" \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="${linux_triplet%%-*}" -DMATH_LIB=m
