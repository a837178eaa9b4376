# Turns the files of a good run into the floor program's source.
#
#   cmake -DRUN_DIR=DIR -DMANIFEST=tests/golden/ROOTWK.sha256 -DOUTPUT=FILE.cc -P floor_files.cmake
#
# Every file of the manifest must be in RUN_DIR with its golden checksum, so
# the floor writes exactly the bytes a good run writes.
file(STRINGS "${MANIFEST}" lines)
list(LENGTH lines count)
if(NOT count EQUAL 110)
  message(FATAL_ERROR "${MANIFEST}: ${count} checksums, not 110")
endif()
set(arrays "")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9a-f]+)  (ROOTWK[0-9][0-9X]\\.(QIZ|KEY))$")
    message(FATAL_ERROR "${MANIFEST}: unexpected line '${line}'")
  endif()
  set(expected "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  file(SHA256 "${RUN_DIR}/${name}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${RUN_DIR}/${name} differs from the golden manifest")
  endif()
  file(READ "${RUN_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND arrays "const char kFile${index}[] = \"${escaped}\";\n")
  string(APPEND entries "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Made by bench/floor_files.cmake from a good run; do not edit.\n"
  "#include \"floor_files.h\"\n\nnamespace {\n${arrays}}  // namespace\n\n"
  "const FloorFile kFloorFiles[kFloorFileCount] = {\n${entries}};\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
