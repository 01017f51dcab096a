# How the build keeps its time down: the sources of every target are compiled in batches (unity
# builds), so that the Qt and standard headers are read once per batch instead of once per file.
# A batch is small enough that a change recompiles a handful of files and that two cores stay busy.
option(DEVERIR_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CMAKE_UNITY_BUILD ${DEVERIR_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
