# x86-64 Windows with Debian's mingw-w64 cross compiler (the POSIX threads
# variant, g++-mingw-w64-x86-64-posix). Its long double is the x87 80-bit
# format, so the native working format is used.
#
# Every executable is linked statically: quadsheets.exe and the test
# programs then need no DLL of the compiler's (libstdc++, libgcc,
# libwinpthread) beside them. The programs run under Wine where they are
# run at build or test time.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quadsheets_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quadsheets_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quadsheets_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${quadsheets_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${quadsheets_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No time stamp in the PE header: two builds of the same tree give the
# same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Debian installs wine64 here and puts no wine64 on PATH.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
