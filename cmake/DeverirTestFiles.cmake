# Registers the cases of a GoogleTest program with CTest one test per source file: CTest starts the
# program once for all the cases a file holds (the suites it defines) instead of once per case,
# and a failure is reported under the file's name, relative to the tests folder
# ("src/model/CMObjectTest"), with the program's own output naming the failed cases.
# The cases are listed when CTest starts, again only after the program was rebuilt.
#   deverir_add_test_files(deverir-tests SOURCE_ROOT dir PROPERTIES name value ...)
set(DEVERIR_LIST_TEST_FILES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/DeverirListTestFiles.cmake)

function(deverir_add_test_files target)
  cmake_parse_arguments(ARG "" "SOURCE_ROOT" "PROPERTIES" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_files)
  # The list goes into a quoted CMake string: its backslashes are doubled to survive it.
  string(REPLACE "\\" "\\\\" properties "${ARG_PROPERTIES}")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(NOT EXISTS \"$<TARGET_FILE:${target}>\")
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS \"${base}_tests.cmake\" OR
   NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR
   NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
  set(DEVERIR_TEST_PROGRAM \"$<TARGET_FILE:${target}>\")
  set(DEVERIR_TEST_SOURCE_ROOT \"${ARG_SOURCE_ROOT}\")
  set(DEVERIR_TEST_PROPERTIES \"${properties}\")
  set(DEVERIR_TEST_LISTING \"${base}_listing.xml\")
  set(DEVERIR_TEST_OUTPUT \"${base}_tests.cmake\")
  include(\"${DEVERIR_LIST_TEST_FILES_SCRIPT}\")
endif()
include(\"${base}_tests.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
