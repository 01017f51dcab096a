# How the build keeps its time down: the sources of every target are compiled in batches (unity
# builds), so that the Qt and standard headers are read once per batch instead of once per file.
# A batch is small enough that a change recompiles a handful of files and that two cores stay busy.
option(DEVERIR_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CMAKE_UNITY_BUILD ${DEVERIR_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)

# Debug information at level 1 (function names and line tables) is what backtraces and profilers
# read; full variable information takes a third of the compile time and doubles what the linker
# reads. DEVERIR_FULL_DEBUG_INFO brings it back for a session in a debugger.
option(DEVERIR_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
if(NOT DEVERIR_FULL_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_RELWITHDEBINFO "${CMAKE_C_FLAGS_RELWITHDEBINFO}")
endif()
