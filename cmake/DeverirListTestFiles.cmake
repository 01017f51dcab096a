# Run by CTest through deverir_add_test_files: lists the cases of DEVERIR_TEST_PROGRAM with their
# source files and writes to DEVERIR_TEST_OUTPUT one add_test per file, whose filter selects the
# suites that file defines. A suite lives in one file, so the filters cover every case once.
# CTest runs this without CMAKE_COMMAND, so the listing's headless platform is set in the
# environment it hands down.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
  COMMAND ${DEVERIR_TEST_PROGRAM} --gtest_list_tests --gtest_output=xml:${DEVERIR_TEST_LISTING}
  TIMEOUT 120
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${DEVERIR_TEST_LISTING})
  message(FATAL_ERROR "Listing the tests of ${DEVERIR_TEST_PROGRAM} failed (${result}):\n${output}")
endif()

# XML escapes '<', '>' and '"' inside attribute values, so these patterns cannot run past one
# element: each match is a suite and the file of its first case. The parameter values go first:
# they are printed as they stand and may hold the ';' and '[' that CMake's lists take apart.
file(READ ${DEVERIR_TEST_LISTING} listing)
string(REGEX REPLACE " (value|type)_param=\"[^\"]*\"" "" listing "${listing}")
string(REGEX MATCHALL "<testsuite name=\"[^\"]+\"[^>]*>[^<]*<testcase [^>]*file=\"[^\"]*\"" suites "${listing}")
set(files)
foreach(suite IN LISTS suites)
  string(REGEX MATCH "<testsuite name=\"([^\"]+)\"" _ "${suite}")
  set(name ${CMAKE_MATCH_1})
  string(REGEX MATCH "file=\"([^\"]*)\"$" _ "${suite}")
  file(RELATIVE_PATH file ${DEVERIR_TEST_SOURCE_ROOT} ${CMAKE_MATCH_1})
  string(REGEX REPLACE "\\.[^./]*$" "" file "${file}")
  string(MAKE_C_IDENTIFIER "${file}" key)
  if(NOT DEFINED filter_${key})
    list(APPEND files ${file})
  endif()
  if(DEFINED filter_${key})
    string(APPEND filter_${key} ":")
  endif()
  string(APPEND filter_${key} "${name}.*")
endforeach()

# Each property value is written as a bracket argument, so that it may hold spaces and brackets.
set(properties)
set(index 0)
foreach(item IN LISTS DEVERIR_TEST_PROPERTIES)
  math(EXPR odd "${index} % 2")
  if(odd)
    string(APPEND properties " [==[${item}]==]")
  else()
    string(APPEND properties " ${item}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

set(script "# Generated from the test listing of ${DEVERIR_TEST_PROGRAM}; do not edit.\n")
foreach(file IN LISTS files)
  string(MAKE_C_IDENTIFIER "${file}" key)
  string(APPEND script "add_test([==[${file}]==] [==[${DEVERIR_TEST_PROGRAM}]==] "
    "[==[--gtest_filter=${filter_${key}}]==])\n"
    "set_tests_properties([==[${file}]==] PROPERTIES${properties})\n")
endforeach()
file(WRITE ${DEVERIR_TEST_OUTPUT} "${script}")
