# Cross build for 64-bit Arm (Debian arm64), run under qemu. The working
# format there is the software model: long double has a 113-bit
# significand. See debian-cross.cmake.
set(quadsheets_cross_processor aarch64)
set(quadsheets_cross_triplet aarch64-linux-gnu)
set(quadsheets_cross_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
