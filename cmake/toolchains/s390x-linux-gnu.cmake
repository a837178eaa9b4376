# Cross build for IBM Z (Debian s390x), run under qemu: the big-endian
# target, where any assumption about byte order in the model, a hash or a
# bit cast shows. The working format there is the software model. See
# debian-cross.cmake.
set(quadsheets_cross_processor s390x)
set(quadsheets_cross_triplet s390x-linux-gnu)
set(quadsheets_cross_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
