# The frame the source checks run in (CheckLayers.cmake, CheckThemeColors.cmake). A check defines
#   _check_tree(root out): the faults found below root, one line each;
#   _self_test(dir): writes a sound and a faulty tree under dir and compares what it finds;
# then calls run_source_check(heading [status...]). With -DSELF_TEST_DIR it tests itself, otherwise it fails
# on any fault below SOURCE_DIR, listing them under heading.

function(_write path text)
  file(WRITE ${path} "${text}\n")
endfunction()

# Fails unless _check_tree finds nothing below the sound tree root.
function(expect_no_faults root)
  _check_tree(${root} found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "The check finds faults in a sound tree:\n  ${text}")
  endif()
endfunction()

# Fails unless the faults found below root are exactly the planted ones (each planted text a part of
# one found line), then removes dir.
function(expect_planted_faults root dir)
  _check_tree(${root} found)
  set(expected ${ARGN})
  list(LENGTH found foundCount)
  list(LENGTH expected expectedCount)
  list(JOIN found "\n  " text)
  if(NOT foundCount EQUAL expectedCount)
    message(FATAL_ERROR "The check finds ${foundCount} faults where ${expectedCount} were planted:\n  ${text}")
  endif()
  foreach(fault IN LISTS expected)
    string(FIND "${text}" "${fault}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The check misses: ${fault}\nIt found:\n  ${text}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${dir})
endfunction()

# Runs the self test or checks the tree; a passing tree says the further arguments, if any, as its
# status.
function(run_source_check heading)
  if(SELF_TEST_DIR)
    _self_test(${SELF_TEST_DIR})
    return()
  endif()
  _check_tree(${SOURCE_DIR} found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "${heading}:\n  ${text}")
  endif()
  if(ARGN)
    string(JOIN "" status ${ARGN})
    message(STATUS "${status}")
  endif()
endfunction()
