# Fails when the program, or a library it loads on the way to its first window, depends on a
# library that only a later use needs: libssh and its Kerberos libraries (the SSH module loads
# them with the first tunnel), Qt PrintSupport (the print module, with the first print) and
# QtKeychain (the keyring module, with the first saved password), the readers of Excel, dBase,
# Paradox and MS Access files (the import formats module, with the first such file), libbson (the
# engine, with the first BSON document) and hiredis (the engine, with the first Redis connection).
# With PACKED_RELOCATIONS on, it also fails when the program or the engine carries its relative
# relocations unpacked, which the loader would walk one by one on every start.
#   cmake -DBIN_DIR=<folder of the program> [-DPACKED_RELOCATIONS=ON] -P CheckStartupLibraries.cmake
set(late_libraries libssh libgssapi_krb5 libkrb5 libQt6PrintSupport libqt6keychain libcups libquazip1-qt6
  libfreexl libshp libpx libmdb libbson libhiredis)
set(failures "")
foreach(file deverir-dravent libdeverir-engine.so libcc.so)
  execute_process(COMMAND ldd ${BIN_DIR}/${file} OUTPUT_VARIABLE needed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND failures "ldd cannot list the libraries of ${BIN_DIR}/${file}\n")
  endif()
  foreach(library ${late_libraries})
    if(needed MATCHES "(^|[\n\t /])(${library}[.-][^ \n]*)")
      string(APPEND failures "${file} loads ${CMAKE_MATCH_2} on start\n")
    endif()
  endforeach()
endforeach()
if(PACKED_RELOCATIONS)
  foreach(file deverir-dravent libdeverir-engine.so)
    execute_process(COMMAND readelf --dynamic ${BIN_DIR}/${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT dynamic MATCHES "\\(RELR\\)" OR dynamic MATCHES "\\(RELACOUNT\\)")
      string(APPEND failures "${file} does not carry its relative relocations packed\n")
    endif()
  endforeach()
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
