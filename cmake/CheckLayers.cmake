# Checks that includes run one way through the program's layers and the engine's wings, that no
# feature folder includes another beside it, that only the facade (src/engine) calls the core
# library's binding LibCC, and that the libraries under libs/ stand on their own:
#   cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
# fails with every violation listed. With -DSELF_TEST_DIR=<folder> it instead builds small
# trees there, one sound and one with each kind of violation, and fails unless the check finds
# exactly the violations planted.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

# The folders of src/ from the bottom up. A file may include its own folder, a folder of a lower
# rank and a folder of its own rank, except between the feature folders below. Inside the feature
# ranks (7 and 8 in docs/architecture.md) the parts that features embed stand under them: the
# grid under the data editor, both under the designers, the pipeline designer under the data
# source designer that embeds it, the script editor and the cloud forms under the AI assistant's chat
# (whose code blocks are script editors), all under the shell's dialogs.
set(DEVERIR_LAYERS
  "platform"
  "core"
  "engine"
  "model dataset"
  "icons theme"
  "forms"
  "widgets controls"
  "grid"
  "dataeditor"
  "chart pipeline import"
  "datasource"
  "editor cloud"
  "ai"
  "shell"
  "workspace"
  "startup")

# The engine's wings under libs/engine from the bottom up (docs/architecture.md). A file may
# include its own wing and the wings below it. The loaded modules beside them stand apart.
set(DEVERIR_ENGINE_WINGS store documents sql model query scene import services cloud ai entries)
set(DEVERIR_ENGINE_MODULES ssh importformats)

# Feature folders: none of them includes another feature folder of its own rank. What two of them
# share moves down (widgets/), or the one that needs the other is handed a seam.
set(DEVERIR_FEATURE_FOLDERS grid dataeditor chart pipeline import datasource editor cloud shell)

function(_layer_rank folder out)
  set(rank 0)
  foreach(layer IN LISTS DEVERIR_LAYERS)
    string(REPLACE " " ";" folders "${layer}")
    if(folder IN_LIST folders)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The quoted includes of file, one per list item.
function(_quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  set(includes)
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]+\"([^\"]+)\"")
      list(APPEND includes "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${includes} PARENT_SCOPE)
endfunction()

function(_check_src root out)
  set(violations)
  file(GLOB folders RELATIVE ${root}/src LIST_DIRECTORIES true ${root}/src/*)
  foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY ${root}/src/${folder})
      continue()
    endif()
    _layer_rank(${folder} rank)
    if(rank STREQUAL "")
      list(APPEND violations "src/${folder} has no layer: add it to DEVERIR_LAYERS in cmake/CheckLayers.cmake")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/src/${folder}/*.h ${root}/src/${folder}/*.cpp
      ${root}/src/${folder}/*.inc)
    foreach(file IN LISTS files)
      _quoted_includes(${root}/${file} includes)
      foreach(include IN LISTS includes)
        if(include MATCHES "^\\.\\./")
          list(APPEND violations "${file} includes \"${include}\": name another folder's header from src/")
        elseif(include MATCHES "^([A-Za-z0-9_]+)/" AND IS_DIRECTORY ${root}/src/${CMAKE_MATCH_1})
          set(target ${CMAKE_MATCH_1})
          _layer_rank(${target} targetRank)
          if(NOT targetRank STREQUAL "" AND targetRank GREATER rank)
            list(APPEND violations "${file} includes \"${include}\": ${folder} lies under ${target}")
          elseif(targetRank STREQUAL rank AND NOT target STREQUAL folder AND folder IN_LIST DEVERIR_FEATURE_FOLDERS
                 AND target IN_LIST DEVERIR_FEATURE_FOLDERS)
            list(APPEND violations
              "${file} includes \"${include}\": the features ${folder} and ${target} stand side by side")
          endif()
        endif()
      endforeach()
    endforeach()
    # A base class asks its subclasses virtual questions instead of testing their names.
    foreach(file IN LISTS files)
      file(STRINGS ${root}/${file} tests REGEX "inherits\\(\"T")
      if(tests)
        list(APPEND violations "${file} tests a class of the program by name (inherits(\"T...\"))")
      endif()
    endforeach()
    # The core library is called through the facade (TCCDeverir and its families) only.
    if(NOT folder STREQUAL "engine")
      foreach(file IN LISTS files)
        file(STRINGS ${root}/${file} calls REGEX "LibCC::")
        if(calls)
          list(APPEND violations "${file} calls the core library past the facade (LibCC::)")
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${violations} PARENT_SCOPE)
endfunction()

# Nothing under libs/ compiles or includes a file of src/.
function(_check_libs root out)
  set(violations)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/libs/*)
  foreach(file IN LISTS files)
    if(file MATCHES "(CMakeLists\\.txt|\\.cmake)$")
      file(STRINGS ${root}/${file} lines REGEX "(SOURCE_DIR}|\\.\\.)/src(/|$| |\\))")
      foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND violations "${file} names src/: ${line}")
      endforeach()
    elseif(file MATCHES "\\.(h|cpp|c|inc)$")
      _quoted_includes(${root}/${file} includes)
      # A folder an include names lies in libs/, in libs/abi or in the including file's library.
      string(REGEX REPLACE "^(libs/[^/]+)/.*" "\\1" library "${file}")
      foreach(include IN LISTS includes)
        set(outside FALSE)
        if(include MATCHES "(^|/)src/")
          set(outside TRUE)
        elseif(include MATCHES "^([A-Za-z0-9_]+)/")
          set(folder ${CMAKE_MATCH_1})
          if(NOT IS_DIRECTORY ${root}/libs/${folder} AND NOT IS_DIRECTORY ${root}/libs/abi/${folder}
             AND NOT IS_DIRECTORY ${root}/${library}/${folder})
            set(outside TRUE)
          endif()
        endif()
        if(outside)
          list(APPEND violations "${file} includes \"${include}\", which is not under libs/")
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${violations} PARENT_SCOPE)
endfunction()

function(_wing_rank wing out)
  list(FIND DEVERIR_ENGINE_WINGS "${wing}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Every engine source lies in a wing, and includes run from a wing to its own or a lower one.
function(_check_engine root out)
  set(violations)
  set(engine ${root}/libs/engine)
  if(NOT IS_DIRECTORY ${engine})
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(GLOB loose RELATIVE ${root} ${engine}/*.h ${engine}/*.cpp)
  foreach(file IN LISTS loose)
    list(APPEND violations "${file} lies in no wing: move it into the wing of its rank")
  endforeach()
  file(GLOB folders RELATIVE ${engine} LIST_DIRECTORIES true ${engine}/*)
  foreach(wing IN LISTS folders)
    if(NOT IS_DIRECTORY ${engine}/${wing} OR wing IN_LIST DEVERIR_ENGINE_MODULES)
      continue()
    endif()
    _wing_rank(${wing} rank)
    if(rank EQUAL -1)
      list(APPEND violations "libs/engine/${wing} has no rank: add it to DEVERIR_ENGINE_WINGS in cmake/CheckLayers.cmake")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE ${root} ${engine}/${wing}/*.h ${engine}/${wing}/*.cpp)
    foreach(file IN LISTS files)
      _quoted_includes(${root}/${file} includes)
      foreach(include IN LISTS includes)
        if(include MATCHES "^\\.\\./")
          list(APPEND violations "${file} includes \"${include}\": name the header with its wing")
        elseif(include MATCHES "^([A-Za-z0-9_]+)/")
          set(target ${CMAKE_MATCH_1})
          _wing_rank(${target} targetRank)
          if(targetRank GREATER rank)
            list(APPEND violations "${file} includes \"${include}\": ${wing} lies under ${target}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${violations} PARENT_SCOPE)
endfunction()

function(_check_tree root out)
  _check_src(${root} src)
  _check_libs(${root} libs)
  _check_engine(${root} engine)
  set(${out} ${src} ${libs} ${engine} PARENT_SCOPE)
endfunction()

function(_self_test dir)
  file(REMOVE_RECURSE ${dir})
  # A sound tree: downward and sideways includes, a library that keeps to libs/.
  _write(${dir}/sound/src/core/Base.h "#pragma once")
  _write(${dir}/sound/src/forms/Form.h "#include \"core/Base.h\"\n#include \"forms/Other.h\"\n#include <QWidget>")
  _write(${dir}/sound/src/icons/Icons.cpp "#include \"theme/Palette.h\"")
  _write(${dir}/sound/src/theme/Palette.h "#include \"icons/Icons.h\"")
  _write(${dir}/sound/src/workspace/Window.cpp "#include \"chart/Designer.h\"\n#include \"shell/Start.h\"")
  _write(${dir}/sound/libs/engine/sql/EngineRuns.cpp "#include \"DeverirAbi.h\"\n#include \"sql/EngineRuns.h\"\n#include \"store/EngineObjects.h\"\n#include \"ssh/SshModule.h\"")
  _write(${dir}/sound/libs/engine/store/EngineObjects.h "#pragma once")
  _write(${dir}/sound/libs/engine/query/EngineQuery.h "#include \"sql/EngineRuns.h\"")
  _write(${dir}/sound/libs/engine/ssh/SshModule.cpp "#include \"sql/EngineRuns.h\"")
  # A designer embeds the data editor, which embeds the grid; the shell embeds the script editor.
  _write(${dir}/sound/src/datasource/Designer.cpp "#include \"dataeditor/Frame.h\"\n#include \"pipeline/Editor.h\"")
  _write(${dir}/sound/src/dataeditor/Frame.cpp "#include \"grid/Grid.h\"\n#include \"widgets/Menu.h\"")
  _write(${dir}/sound/src/shell/Panel.cpp "#include \"editor/Memo.h\"")
  _write(${dir}/sound/src/engine/Facade.cpp "bool Open() { return LibCC::openConnection(0) != 0; }")
  _write(${dir}/sound/libs/abi/DeverirAbi.h "#pragma once")
  _write(${dir}/sound/libs/engine/CMakeLists.txt "add_library(e SHARED sql/EngineRuns.cpp)")
  expect_no_faults(${dir}/sound)

  # One violation of each kind.
  set(bad ${dir}/bad)
  _write(${bad}/src/core/Base.h "#include \"forms/Form.h\"")
  _write(${bad}/src/forms/Form.cpp "  #  include \"startup/Main.h\"\n#include \"../startup/Main.h\"")
  _write(${bad}/src/forms/Base.cpp "bool w = o->inherits(\"TWorkspace\");")
  _write(${bad}/src/model/Object.cpp "int Type(TDeverirHandle h) { return LibCC::getObjectType(h); }")
  _write(${bad}/src/startup/Main.h "#pragma once")
  _write(${bad}/src/unplaced/Source.h "#pragma once")
  # A designer reaches its window only through the host interface below both.
  _write(${bad}/src/chart/Designer.cpp "#include \"workspace/Window.h\"\n#include \"shell/Start.h\"")
  # Features side by side, and an embedded part that reaches back into its host.
  _write(${bad}/src/chart/Menu.cpp "#include \"pipeline/Stage.h\"\n#include \"import/Wizard.h\"")
  _write(${bad}/src/dataeditor/Controls.cpp "#include \"chart/Menu.h\"")
  _write(${bad}/src/editor/Hover.cpp "#include \"shell/OptionForm.h\"")
  _write(${bad}/libs/engine/CMakeLists.txt "add_library(e SHARED \${CMAKE_SOURCE_DIR}/src/icons/Images.cpp)")
  _write(${bad}/libs/engine/Images.cpp "#include \"icons/Images.h\"\n#include \"../../src/core/Base.h\"")
  # The engine: an upward include between wings, a header named past its wing, a file outside
  # the wings, a folder without a rank, and a folder outside libs/ named after an include without
  # one.
  _write(${bad}/libs/engine/store/EngineContext.cpp "#include \"store/EngineContext.h\"\n#include \"sql/EngineServers.h\"")
  _write(${bad}/libs/engine/sql/EngineServers.h "#pragma once")
  _write(${bad}/libs/engine/scene/EngineScene.cpp "#include \"../store/EngineContext.h\"")
  _write(${bad}/libs/engine/orbit/EngineOrbit.h "#pragma once")
  _write(${bad}/libs/engine/store/EngineObjects.cpp "#include \"EngineObjects.h\"\n#include \"widgets/Menu.h\"")
  expect_planted_faults(${bad} ${dir}
    "src/core/Base.h includes \"forms/Form.h\""
    "src/forms/Form.cpp includes \"startup/Main.h\""
    "src/forms/Form.cpp includes \"../startup/Main.h\""
    "src/forms/Base.cpp tests a class"
    "src/model/Object.cpp calls the core library past the facade"
    "src/unplaced has no layer"
    "src/chart/Designer.cpp includes \"workspace/Window.h\""
    "src/chart/Designer.cpp includes \"shell/Start.h\""
    "src/chart/Menu.cpp includes \"pipeline/Stage.h\": the features chart and pipeline stand side by side"
    "src/chart/Menu.cpp includes \"import/Wizard.h\": the features chart and import stand side by side"
    "src/dataeditor/Controls.cpp includes \"chart/Menu.h\": dataeditor lies under chart"
    "src/editor/Hover.cpp includes \"shell/OptionForm.h\": editor lies under shell"
    "libs/engine/CMakeLists.txt names src/"
    "libs/engine/Images.cpp includes \"icons/Images.h\""
    "libs/engine/Images.cpp includes \"../../src/core/Base.h\""
    "libs/engine/Images.cpp lies in no wing"
    "libs/engine/store/EngineContext.cpp includes \"sql/EngineServers.h\": store lies under sql"
    "libs/engine/scene/EngineScene.cpp includes \"../store/EngineContext.h\""
    "libs/engine/orbit has no rank"
    "libs/engine/store/EngineObjects.cpp includes \"widgets/Menu.h\"")
endfunction()

run_source_check("Includes against the layering"
                 "Layering: every include runs downward, no feature reaches beside it, the core library is "
                 "called through the facade, and libs/ stands on its own.")
