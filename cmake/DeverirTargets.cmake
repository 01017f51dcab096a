# Shared target settings and the generators that turn an entry table of libs/abi into the
# stand-in's export macros and linker version script.

set(DEVERIR_QT_PCH <QtCore/QtCore>)
set(DEVERIR_QT_WIDGETS_PCH <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

function(deverir_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# Reads an entry table, following its #include lines in order, into a list of rows
# "ordinal|name|return type|parameter list".
function(_deverir_read_table file out)
  get_filename_component(dir ${file} DIRECTORY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(rows)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include \"([^\"]+)\"")
      _deverir_read_table(${dir}/${CMAKE_MATCH_1} inner)
      list(APPEND rows ${inner})
    elseif(line MATCHES "^DEVERIR_(OWN_)?ENTRY\\(([0-9]+), ([A-Za-z_][A-Za-z0-9_]*), ([^,]+), (\\(.*\\))\\)$")
      string(REPLACE ";" "\\;" params "${CMAKE_MATCH_5}")
      list(APPEND rows "${CMAKE_MATCH_2}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}|${params}")
    endif()
  endforeach()
  set(${out} ${rows} PARENT_SCOPE)
endfunction()

# The name under which a stand-in exports one row: "<prefix>_ordinal_<n>" for ordinal rows,
# the entry's own name for rows bound by name (ordinal 0).
function(_deverir_export_symbol prefix ordinal name out)
  if(ordinal EQUAL 0)
    set(${out} ${name} PARENT_SCOPE)
  else()
    set(${out} ${prefix}_ordinal_${ordinal} PARENT_SCOPE)
  endif()
endfunction()

# Generates <build>/abi/<prefix>_exports.h with one macro per row,
#   #define CC_EXPORT_contextCreate extern "C" DEVERIR_EXPORT void* cc_ordinal_57249(int32_t appCode)
# so that a stand-in defines each entry with the table's exact signature, and the version
# script <build>/abi/<prefix>[_<variant>].map that exports the table and nothing else.
function(deverir_abi_table prefix table)
  cmake_parse_arguments(ARG "" "" "OMIT_VARIANTS" ${ARGN})
  _deverir_read_table(${table} rows)
  string(TOUPPER ${prefix} upper)
  set(header "// Generated from ${table}; do not edit.\n#pragma once\n#include \"DeverirAbi.h\"\n")
  set(symbols)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 ordinal)
    list(GET fields 1 name)
    list(GET fields 2 ret)
    list(GET fields 3 params)
    _deverir_export_symbol(${prefix} ${ordinal} ${name} symbol)
    string(APPEND header "#define ${upper}_EXPORT_${name} extern \"C\" DEVERIR_EXPORT ${ret} ${symbol}${params}\n")
    list(APPEND symbols "${name}=${symbol}")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/abi/${prefix}_exports.h CONTENT "${header}" @ONLY)
  _deverir_write_version_script(${CMAKE_BINARY_DIR}/abi/${prefix}.map "${symbols}" "")
  set_property(GLOBAL PROPERTY DEVERIR_ABI_SYMBOLS_${prefix} "${symbols}")
endfunction()

function(_deverir_write_version_script path symbols omit)
  set(exported)
  foreach(pair IN LISTS symbols)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 symbol)
    if(NOT name STREQUAL omit)
      string(APPEND exported "    ${symbol};\n")
    endif()
  endforeach()
  set(text "{\n")
  if(exported)
    string(APPEND text "  global:\n${exported}")
  endif()
  string(APPEND text "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()

function(_deverir_stand_in_link target prefix map)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR}/libs/abi
    ${CMAKE_BINARY_DIR}/abi)
  target_link_libraries(${target} PRIVATE deverir-engine)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${prefix}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,-z,nodelete
    -Wl,-z,defs)
  deverir_target_defaults(${target})
endfunction()

# A stand-in for one sibling library: lib<prefix>.so in build/bin, exporting exactly its table.
#   deverir_stand_in(cc TABLE cc.tbl SOURCES a.cpp b.cpp VARIANT_SOURCES c.cpp)
# SOURCES are compiled once; VARIANT_SOURCES again for every test variant. A library without a
# table (the resource libraries) exports nothing.
function(deverir_stand_in prefix)
  cmake_parse_arguments(ARG "" "TABLE" "SOURCES;VARIANT_SOURCES" ${ARGN})
  if(ARG_TABLE)
    deverir_abi_table(${prefix} ${ARG_TABLE})
  else()
    _deverir_write_version_script(${CMAKE_BINARY_DIR}/abi/${prefix}.map "" "")
  endif()
  set(common_objects)
  if(ARG_SOURCES)
    add_library(${prefix}-common OBJECT ${ARG_SOURCES})
    _deverir_stand_in_common(${prefix}-common)
    set(common_objects $<TARGET_OBJECTS:${prefix}-common>)
  endif()
  set(variant_sources ${ARG_VARIANT_SOURCES})
  if(NOT ARG_SOURCES AND NOT variant_sources)
    set(empty ${CMAKE_BINARY_DIR}/abi/${prefix}_empty.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// lib${prefix} has no code of its own.\n")
    set(variant_sources ${empty})
  else()
    list(TRANSFORM variant_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  endif()
  add_library(${prefix} SHARED ${common_objects} ${variant_sources})
  _deverir_stand_in_link(${prefix} ${prefix} ${CMAKE_BINARY_DIR}/abi/${prefix}.map)
  set_target_properties(${prefix} PROPERTIES DEVERIR_VARIANT_SOURCES "${variant_sources}"
    DEVERIR_COMMON_OBJECTS "${common_objects}")
  add_dependencies(deverir-stand-ins ${prefix})
endfunction()

function(_deverir_stand_in_common target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR}/libs/abi
    ${CMAKE_BINARY_DIR}/abi)
  target_link_libraries(${target} PRIVATE deverir-engine)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  deverir_target_defaults(${target})
endfunction()

# A purpose-built variant of a stand-in for the failure tests, in build/bin/variants/<variant>/:
# its variant sources compiled with DEFINES, or an entry left out of its exports with OMIT.
function(deverir_stand_in_variant prefix variant)
  cmake_parse_arguments(ARG "" "OMIT" "DEFINES" ${ARGN})
  set(target ${variant})
  get_target_property(variant_sources ${prefix} DEVERIR_VARIANT_SOURCES)
  get_target_property(common_objects ${prefix} DEVERIR_COMMON_OBJECTS)
  if(NOT common_objects)
    set(common_objects)
  endif()
  add_library(${target} SHARED ${common_objects} ${variant_sources})
  set(map ${CMAKE_BINARY_DIR}/abi/${prefix}.map)
  if(ARG_OMIT)
    get_property(symbols GLOBAL PROPERTY DEVERIR_ABI_SYMBOLS_${prefix})
    set(map ${CMAKE_BINARY_DIR}/abi/${prefix}_${variant}.map)
    _deverir_write_version_script(${map} "${symbols}" ${ARG_OMIT})
  endif()
  _deverir_stand_in_link(${target} ${prefix} ${map})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${DEVERIR_BIN_DIR}/variants/${variant})
  add_dependencies(deverir-stand-in-variants ${target})
endfunction()
