# The build's half of the layout rule: a folder's library compiles against
# a view of the tree (layers/FOLDER in the build folder) in which a folder
# above it does not exist. For each case, with the include path the library
# is compiled with (INCLUDES_FOLDER, '|' between directories), an include
# of the folder's own header compiles and an include that points up does
# not, for want of the file.
#
#   cmake -DCOMPILER=... -DCASES="folder:own:above;..." -DINCLUDES_folder=...
#         -P layer_views_check.cmake
foreach(case ${CASES})
  string(REPLACE ":" ";" parts "${case}")
  list(GET parts 0 folder)
  list(GET parts 1 own)
  list(GET parts 2 above)
  string(REPLACE "|" ";" directories "${INCLUDES_${folder}}")
  if(NOT directories)
    message(FATAL_ERROR "no include path given for services/${folder}")
  endif()
  list(TRANSFORM directories PREPEND "-I")
  foreach(header ${own} ${above})
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/layer_case_${folder}.cc" "#include \"${header}\"\n")
    execute_process(
      COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${directories}
              "${CMAKE_CURRENT_BINARY_DIR}/layer_case_${folder}.cc"
      RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
    if(header STREQUAL own)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "services/${folder} cannot include its own ${header}:\n${errors}")
      endif()
    elseif(status EQUAL 0)
      message(FATAL_ERROR "services/${folder} includes ${header}, which lies above it, and compiles")
    elseif(NOT errors MATCHES "No such file|file not found")
      message(FATAL_ERROR "${header} in the view of services/${folder} failed otherwise:\n${errors}")
    endif()
  endforeach()
  message(STATUS "services/${folder}: ${own} compiles, ${above} is not there")
endforeach()
