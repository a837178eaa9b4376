# The part every cross toolchain of this folder shares: a Debian cross
# compiler (g++-<triplet>), the target's libraries either installed as
# Debian multiarch packages or unpacked into a folder of their own, and
# qemu's user-mode emulator, which runs the test executables (and, through
# the kernel's binfmt_misc registration, whatever they start themselves).
#
# REQUIRES: the including file sets quadsheets_cross_processor (CMake's
# name of the CPU), quadsheets_cross_triplet (Debian's multiarch triplet)
# and quadsheets_cross_qemu (the emulator's executable).
#
# QUADSHEETS_CROSS_SYSROOT, when set, names the folder that holds the
# target's packages unpacked with dpkg-deb -x (the libraries the build needs
# and the C library they run on). Libraries and packages are then found
# there alone, and qemu loads the target's shared libraries from there
# (-L); at link time the C library is the cross compiler's own.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quadsheets_cross_processor})
set(CMAKE_CXX_COMPILER ${quadsheets_cross_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${quadsheets_cross_triplet})

# The checks that CMake compiles itself read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUADSHEETS_CROSS_SYSROOT)

if(QUADSHEETS_CROSS_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH ${QUADSHEETS_CROSS_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${quadsheets_cross_qemu} -L ${QUADSHEETS_CROSS_SYSROOT})
else()
  # No -L: the target's multiarch C library is where the emulated loader
  # looks. Never -L /usr/TRIPLET, the cross compiler's own C library: under
  # qemu 7.2 on aarch64 a child forked there spins forever.
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${quadsheets_cross_qemu})
endif()
