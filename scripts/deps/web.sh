# The browser edition's libraries (cmake --preset web): GMP and MPFR for the
# software model of the working format, zlib and libharu for the PDFs, each
# built static for WebAssembly with emscripten from Debian's source package.
# (libpaper's sources are not served by the archive; the browser edition
# knows its papers from a table of its own, services/pdf/paper_sizes.cc.) Sourced by
# scripts/build-dependencies after deps_init.

deps_jobs="${DEPS_JOBS:-4}"

# deps_web_autotools DIR ARGS...: configure, build and install the
# autotools project in DIR, static only, into the prefix.
deps_web_autotools() {
  local dir="$1"
  shift
  (cd "$dir" &&
    emconfigure ./configure --prefix="$deps_prefix" --disable-shared --enable-static "$@" >configure.log 2>&1 &&
    emmake make -j "$deps_jobs" >make.log 2>&1 &&
    emmake make install >install.log 2>&1) || {
    echo "build-dependencies: $(basename "$dir") failed; see the logs in $dir" >&2
    return 1
  }
}

if ! deps_done gmp; then
  deps_source gmp "$deps_work/gmp"
  # No assembly for an unknown CPU: plain C. Debian's sources carry no
  # manual, so its folder leaves the build.
  sed -i 's/^\(SUBDIRS = .*\) doc\b/\1/' "$deps_work/gmp/Makefile.in"
  sed -i 's| doc/Makefile||' "$deps_work/gmp/configure"
  CC_FOR_BUILD=gcc deps_web_autotools "$deps_work/gmp" --host=none --disable-assembly --disable-cxx
  deps_built gmp
fi

if ! deps_done mpfr; then
  deps_source mpfr4 "$deps_work/mpfr"
  deps_web_autotools "$deps_work/mpfr" --host=none --with-gmp="$deps_prefix" --disable-thread-safe
  deps_built mpfr
fi

if ! deps_done zlib; then
  # The security archive serves no sources here; the release's are the same library.
  deps_source zlib/bookworm "$deps_work/zlib"
  (cd "$deps_work/zlib" &&
    CHOST=wasm32 emconfigure ./configure --static --prefix="$deps_prefix" >configure.log 2>&1 &&
    emmake make -j "$deps_jobs" libz.a >make.log 2>&1 &&
    emmake make install >install.log 2>&1) || {
    echo "build-dependencies: zlib failed; see the logs in $deps_work/zlib" >&2
    exit 1
  }
  deps_built zlib
fi

if ! deps_done libharu; then
  deps_source libharu "$deps_work/libharu"
  # The library alone, static, with zlib and without PNG; its CMake looks
  # for a maths library that emscripten's libc already is.
  (cd "$deps_work/libharu" &&
    emcmake cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF -DMATH_LIB=m \
      -DLIBHPDF_ENABLE_PNG=OFF -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
      -DZLIB_INCLUDE_DIR="$deps_prefix/include" -DZLIB_LIBRARY="$deps_prefix/lib/libz.a" \
      -DCMAKE_FIND_ROOT_PATH="$deps_prefix" -DCMAKE_INSTALL_PREFIX="$deps_prefix" >configure.log 2>&1 &&
    cmake --build build -j "$deps_jobs" >make.log 2>&1 &&
    cmake --install build >install.log 2>&1) || {
    echo "build-dependencies: libharu failed; see the logs in $deps_work/libharu" >&2
    exit 1
  }
  deps_built libharu
fi

# The npm packages of web/package-lock.json, as locked: the zip library the
# page's build inlines and the browser driver of its tests. Installed again
# whenever the lock file changes.
npm_folder="$deps_prefix/npm"
if ! command -v npm >/dev/null; then
  echo "build-dependencies: npm is missing: bash scripts/install-dependencies web-npm" >&2
  exit 1
fi
if ! cmp -s "$root/web/package-lock.json" "$npm_folder/package-lock.json"; then
  rm -rf "$npm_folder"
  mkdir -p "$npm_folder"
  cp "$root/web/package.json" "$root/web/package-lock.json" "$npm_folder/"
  (cd "$npm_folder" && npm ci --ignore-scripts --no-audit --no-fund >npm.log 2>&1) || {
    echo "build-dependencies: npm ci failed; see $npm_folder/npm.log" >&2
    exit 1
  }
fi
