# The static zlib and libharu of the arm64 Linux program (the preset
# aarch64), built with Debian's cross gcc. Sourced by
# scripts/build-dependencies after deps_init.
linux_triplet=aarch64-linux-gnu
# shellcheck source=linux.bash
source "$deps_recipes/linux.bash"
