# Every test preset of CMakePresets.json gives each test a time limit, so
# that a test that hangs fails under its own name instead of holding up the
# run for ever.
#
#   cmake -DPRESETS=path/to/CMakePresets.json -P presets_check.cmake
file(READ "${PRESETS}" presets)
string(JSON count LENGTH "${presets}" testPresets)
if(count EQUAL 0)
  message(FATAL_ERROR "no test presets in ${PRESETS}")
endif()
math(EXPR last "${count} - 1")
set(missing)
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" testPresets ${i} name)
  string(JSON timeout ERROR_VARIABLE no_timeout GET "${presets}" testPresets ${i} execution timeout)
  if(no_timeout OR NOT timeout GREATER 0)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "test presets without a time limit per test: ${missing}")
endif()
message(STATUS "all ${count} test presets limit each test's time")
