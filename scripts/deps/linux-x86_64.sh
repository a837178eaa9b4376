# The static zlib and libharu of the x86-64 Linux program (the presets
# release, debug, clang, soft, sanitize, bench, sweep), built with the
# host's gcc. Sourced by scripts/build-dependencies after deps_init.
linux_triplet=x86_64-linux-gnu
# shellcheck source=linux.bash
source "$deps_recipes/linux.bash"
