# Shared target settings and the generators that turn an entry table of libs/abi into its
# stand-in library: the engine's declarations, the stand-in's exports and its version script.

# Aggregates are initialised in part on purpose: the members left out keep their default member
# initialisers, which -Wmissing-field-initializers does not count.
function(deverir_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# Reads an entry table, following its #include lines in order, into a list of rows
# "ordinal|name|return type|parameter list|served|facade": served is 1 for a row the engine serves
# and 0 for an UNAVAILABLE row; facade is what the row's FACADE(...) column holds, or empty.
function(_deverir_read_table file out)
  get_filename_component(dir ${file} DIRECTORY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  set(rows)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include \"([^\"]+)\"")
      _deverir_read_table(${dir}/${CMAKE_MATCH_1} inner)
      list(APPEND rows ${inner})
    elseif(line MATCHES
           "^DEVERIR_(OWN_)?(UNAVAILABLE_)?ENTRY\\(([0-9]+), ([A-Za-z_][A-Za-z0-9_]*), ([^,]+), (\\([^()]*\\))(, FACADE\\(([^()]+)\\))?\\)$")
      set(served 1)
      if(CMAKE_MATCH_2)
        set(served 0)
      endif()
      string(REPLACE ";" "\\;" params "${CMAKE_MATCH_6}")
      list(APPEND rows "${CMAKE_MATCH_3}|${CMAKE_MATCH_4}|${CMAKE_MATCH_5}|${params}|${served}|${CMAKE_MATCH_8}")
    elseif(line MATCHES "^DEVERIR_")
      message(FATAL_ERROR "${file}: a row that does not follow the table format:\n${line}")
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

# Sets ordinal, name, ret, params, served and facade from a row of _deverir_read_table, and symbol
# to the row's export.
macro(_deverir_unpack_row prefix row)
  string(REPLACE "|" ";" _deverir_fields "${row}")
  list(GET _deverir_fields 0 ordinal)
  list(GET _deverir_fields 1 name)
  list(GET _deverir_fields 2 ret)
  list(GET _deverir_fields 3 params)
  list(GET _deverir_fields 4 served)
  list(GET _deverir_fields 5 facade)
  _deverir_export_symbol(${prefix} ${ordinal} ${name} symbol)
endmacro()

# The engine function that serves an entry: the entry's name with its first letter and every
# letter after an underscore in upper case, the underscores dropped
# (vf_viewZoomReset: Engine::VfViewZoomReset).
function(_deverir_engine_name name out)
  string(SUBSTRING ${name} 0 1 first)
  string(SUBSTRING ${name} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(result "${first}${rest}")
  while(result MATCHES "_([A-Za-z0-9])")
    string(TOUPPER ${CMAKE_MATCH_1} letter)
    string(REPLACE "_${CMAKE_MATCH_1}" "${letter}" result "${result}")
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The names of a parameter list's parameters, as an argument list ("context, name"), and the
# text out slots (char** and const char**) among them.
function(_deverir_arguments params arguments_out texts_out)
  string(REGEX REPLACE "^\\((.*)\\)$" "\\1" inner "${params}")
  set(names)
  set(texts)
  if(NOT inner STREQUAL "" AND NOT inner STREQUAL "void")
    string(REPLACE ", " ";" pieces "${inner}")
    foreach(piece IN LISTS pieces)
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" name "${piece}")
      list(APPEND names ${name})
      if(piece MATCHES "^(const )?char\\*\\* ")
        list(APPEND texts ${name})
      endif()
    endforeach()
  endif()
  list(JOIN names ", " arguments)
  set(${arguments_out} "${arguments}" PARENT_SCOPE)
  set(${texts_out} "${texts}" PARENT_SCOPE)
endfunction()

# The header every generated file of a table starts from: the table's types (<prefix>.h beside
# the table, when there is one).
function(_deverir_types_header table prefix out)
  get_filename_component(dir ${table} DIRECTORY)
  if(EXISTS ${dir}/${prefix}.h)
    set(${out} ${prefix}.h PARENT_SCOPE)
  else()
    set(${out} DeverirAbi.h PARENT_SCOPE)
  endif()
endfunction()

# Writes the stand-in's source: every served row forwards its arguments to its engine function;
# every other row, and every row named in unavailable, answers "not available": it notes the call
# in the engine's record of such calls (EngineUnavailableCalls.h), sets each text out slot to nil
# and answers the type's zero (nil, False, 0); void does nothing more.
function(_deverir_write_stand_in path prefix table rows unavailable)
  get_filename_component(table_name ${table} NAME)
  set(text "// Generated from ${table_name}; do not edit.\n#include \"${prefix}_engine.h\"\n#include \"store/EngineUnavailableCalls.h\"\n\nextern \"C\" {\n")
  foreach(row IN LISTS rows)
    _deverir_unpack_row(${prefix} "${row}")
    _deverir_arguments("${params}" arguments texts)
    if(name IN_LIST unavailable)
      set(served 0)
    endif()
    if(served)
      _deverir_engine_name(${name} function)
      set(call "Engine::${function}(${arguments})")
      if(ret STREQUAL "void")
        set(body "${call};")
      else()
        set(body "return ${call};")
      endif()
    else()
      set(body "Engine::NoteUnavailableCall(\"${prefix}:${name}\"); ")
      foreach(slot IN LISTS texts)
        string(APPEND body "if (${slot}) *${slot} = nullptr; ")
      endforeach()
      if(NOT ret STREQUAL "void")
        string(APPEND body "return {};")
      endif()
    endif()
    string(STRIP "${body}" body)
    string(APPEND text "DEVERIR_EXPORT ${ret} ${symbol}${params} { ${body} }\n")
  endforeach()
  string(APPEND text "}\n")
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()

# Generates, under <build>/abi, from one entry table:
# - <prefix>_engine.h: the declarations of the engine functions behind the served rows, in
#   namespace Engine, which the engine defines;
# - <prefix>_stand_in.cpp: the stand-in's exports with the table's exact signatures;
# - <prefix>.map: the linker version script that exports the table and nothing else.
function(deverir_abi_table prefix table)
  _deverir_read_table(${table} rows)
  _deverir_types_header(${table} ${prefix} types)
  get_filename_component(table_name ${table} NAME)
  set(header "// Generated from ${table_name}; do not edit.\n#pragma once\n#include \"${types}\"\n\nnamespace Engine {\n")
  set(symbols)
  foreach(row IN LISTS rows)
    _deverir_unpack_row(${prefix} "${row}")
    if(served)
      _deverir_engine_name(${name} function)
      string(APPEND header "${ret} ${function}${params};\n")
    endif()
    list(APPEND symbols "${name}=${symbol}")
  endforeach()
  string(APPEND header "} // namespace Engine\n")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/abi/${prefix}_engine.h CONTENT "${header}" @ONLY)
  _deverir_write_stand_in(${CMAKE_BINARY_DIR}/abi/${prefix}_stand_in.cpp ${prefix} ${table} "${rows}" "")
  _deverir_write_version_script(${CMAKE_BINARY_DIR}/abi/${prefix}.map "${symbols}" "")
  set_property(GLOBAL PROPERTY DEVERIR_ABI_SYMBOLS_${prefix} "${symbols}")
  set_property(GLOBAL PROPERTY DEVERIR_ABI_TABLE_${prefix} ${table})
  set_property(GLOBAL PROPERTY DEVERIR_ABI_ROWS_${prefix} "${rows}")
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

# Fails the configuration when a variant names an entry its library's table does not have.
function(_deverir_check_entries prefix variant names)
  get_property(symbols GLOBAL PROPERTY DEVERIR_ABI_SYMBOLS_${prefix})
  foreach(name IN LISTS names)
    if(name AND NOT "${symbols}" MATCHES "(^|;)${name}=")
      message(FATAL_ERROR "Variant ${variant}: lib${prefix} has no entry ${name}")
    endif()
  endforeach()
endfunction()

function(_deverir_stand_in_compile target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/libs/abi ${CMAKE_BINARY_DIR}/abi)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  deverir_target_defaults(${target})
endfunction()

function(_deverir_stand_in_link target prefix map)
  target_link_libraries(${target} PRIVATE deverir-engine)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${prefix}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,-z,nodelete -Wl,-z,defs)
  deverir_target_defaults(${target})
endfunction()

# A stand-in for one sibling library: lib<prefix>.so in build/bin, exporting exactly its table,
# with its code generated from the table over the engine.
#   deverir_stand_in(cc ${CMAKE_SOURCE_DIR}/libs/abi/cc.tbl)
function(deverir_stand_in prefix table)
  deverir_abi_table(${prefix} ${table})
  add_library(${prefix}-entries OBJECT ${CMAKE_BINARY_DIR}/abi/${prefix}_stand_in.cpp)
  target_link_libraries(${prefix}-entries PRIVATE deverir-engine)
  _deverir_stand_in_compile(${prefix}-entries)
  add_library(${prefix} SHARED $<TARGET_OBJECTS:${prefix}-entries>)
  _deverir_stand_in_link(${prefix} ${prefix} ${CMAKE_BINARY_DIR}/abi/${prefix}.map)
  add_dependencies(deverir-stand-ins ${prefix})
endfunction()

# A purpose-built variant of a stand-in for the failure tests, in build/bin/variants/<variant>/:
# an entry left out of its exports with OMIT, or entries that answer "not available" with
# UNAVAILABLE (a client check that fails, a context that cannot be made).
#   deverir_stand_in_variant(cc cc-nil-context UNAVAILABLE contextCreate)
function(deverir_stand_in_variant prefix variant)
  cmake_parse_arguments(ARG "" "OMIT" "UNAVAILABLE" ${ARGN})
  _deverir_check_entries(${prefix} ${variant} "${ARG_OMIT};${ARG_UNAVAILABLE}")
  if(ARG_UNAVAILABLE)
    get_property(table GLOBAL PROPERTY DEVERIR_ABI_TABLE_${prefix})
    get_property(rows GLOBAL PROPERTY DEVERIR_ABI_ROWS_${prefix})
    set(source ${CMAKE_BINARY_DIR}/abi/${variant}_stand_in.cpp)
    _deverir_write_stand_in(${source} ${prefix} ${table} "${rows}" "${ARG_UNAVAILABLE}")
    add_library(${variant} SHARED ${source})
    _deverir_stand_in_compile(${variant})
  else()
    add_library(${variant} SHARED $<TARGET_OBJECTS:${prefix}-entries>)
  endif()
  set(map ${CMAKE_BINARY_DIR}/abi/${prefix}.map)
  if(ARG_OMIT)
    get_property(symbols GLOBAL PROPERTY DEVERIR_ABI_SYMBOLS_${prefix})
    set(map ${CMAKE_BINARY_DIR}/abi/${prefix}_${variant}.map)
    _deverir_write_version_script(${map} "${symbols}" ${ARG_OMIT})
  endif()
  _deverir_stand_in_link(${variant} ${prefix} ${map})
  set_target_properties(${variant} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${DEVERIR_BIN_DIR}/variants/${variant})
  add_dependencies(deverir-stand-in-variants ${variant})
endfunction()
