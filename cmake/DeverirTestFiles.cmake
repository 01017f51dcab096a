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

# Keeps in the list only the test sources whose quoted includes, followed through the tests' own
# headers, reach no header of the program (src/): the tests that the libraries alone can build.
#   deverir_keep_program_free_sources(list_var TESTS_ROOT dir)
function(deverir_keep_program_free_sources list_var)
  cmake_parse_arguments(ARG "" "TESTS_ROOT" "" ${ARGN})
  set(kept)
  foreach(file IN LISTS ${list_var})
    _deverir_reaches_program(${file} ${ARG_TESTS_ROOT} reaches)
    if(NOT reaches)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# Whether the file reaches a header of the program; each file is read once (which also ends an
# include cycle).
function(_deverir_reaches_program file tests_root out)
  get_property(known GLOBAL PROPERTY "_deverir_reaches:${file}" SET)
  if(known)
    get_property(reaches GLOBAL PROPERTY "_deverir_reaches:${file}")
    set(${out} ${reaches} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "_deverir_reaches:${file}" OFF)
  set(reaches OFF)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS ${dir}/${header})
      _deverir_reaches_program(${dir}/${header} ${tests_root} reaches)
    elseif(EXISTS ${CMAKE_SOURCE_DIR}/src/${header})
      set(reaches ON)
    elseif(EXISTS ${tests_root}/${header})
      _deverir_reaches_program(${tests_root}/${header} ${tests_root} reaches)
    endif()
    if(reaches)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "_deverir_reaches:${file}" ${reaches})
  set(${out} ${reaches} PARENT_SCOPE)
endfunction()
