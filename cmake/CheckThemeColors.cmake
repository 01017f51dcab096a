# Checks that colours reach the controls through one path, the theme's colour roles read by the
# program's style (src/theme): no file outside src/theme picks a value by asking whether the dark
# theme is on, nor chooses between a dark and a light colour of its own:
#   cmake -DSOURCE_DIR=<repository> -P CheckThemeColors.cmake
# fails with every such line listed. With -DSELF_TEST_DIR=<folder> it instead writes a small tree
# there, with sound lines and one of each kind of fault, and fails unless the check finds exactly
# the faults planted.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

# A choice on the theme itself: "IsDarkTheme() ? a : b".
set(_THEME_CHOICE "IsDarkTheme\\(\\)[ \t]*\\?")
# A flag or call named after the dark theme choosing a colour: "dark ? QColor(...) : ...", with the
# colour written as a QColor, a TColor, an RGB value, a hex number, a named or system colour or a
# style sheet colour.
set(_COLOUR "(QColor|ColorRefToQColor|TColor|RGB|qRgb|0x[0-9A-Fa-f]|cl[A-Z]|Qt::[a-z]|u?\"#|QStringLiteral\\(\"#)")
set(_COLOUR_PAIR "[Dd]ark[A-Za-z]*(\\(\\))?\\)?[ \t]*\\?[ \t]*\\(?[ \t]*${_COLOUR}")

# The source files of src/ and libs/ outside src/theme, relative to root.
function(_themed_sources root out)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/src/*.h ${root}/src/*.cpp ${root}/libs/*.h ${root}/libs/*.cpp)
  list(FILTER files EXCLUDE REGEX "^src/theme/")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(_check_tree root out)
  _themed_sources(${root} files)
  set(found)
  foreach(file IN LISTS files)
    file(STRINGS ${root}/${file} lines REGEX "IsDarkTheme|[Dd]ark")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" text)
      if(text MATCHES "^//")
        continue()
      endif()
      if(text MATCHES "${_THEME_CHOICE}")
        list(APPEND found "${file} chooses on the theme: ${text}")
      elseif(text MATCHES "${_COLOUR_PAIR}")
        list(APPEND found "${file} pairs a dark and a light colour: ${text}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_self_test dir)
  file(REMOVE_RECURSE ${dir})
  # Sound: colours by role, a theme flag passed on, a picture's dark variant, the theme's own
  # folder, and a comment that speaks of the dark theme.
  set(sound ${dir}/sound)
  _write(${sound}/src/forms/Form.cpp
         "const QColor c = ThemeQColor(TThemeColor::Line);\nIcon(index, IsDarkTheme());\nconst bool dark = IsDarkTheme();\nint left = dark ? -1 : 0;")
  _write(${sound}/src/theme/Palette.cpp "TColor Pick() { return IsDarkTheme() ? clDarkForm : clBtnFace; }")
  _write(${sound}/libs/engine/Scene.cpp "// dark ? QColor(0x28, 0x28, 0x28) was the old way\nviewTheme.Dark = dark;")
  expect_no_faults(${sound})

  # One fault of each kind.
  set(bad ${dir}/bad)
  _write(${bad}/src/shell/Dialog.cpp "name = IsDarkTheme() ? u\"_DARK\"_s : QString();")
  _write(${bad}/src/grid/Rules.cpp "return dark ? QColor(0x40, 0x40, 0x40) : QColor(0xDD, 0xDD, 0xDD);")
  _write(${bad}/src/shell/Picker.h "  panel->setStyleSheet(isDark ? u\"#555555\"_s : u\"#EBEBEB\"_s);")
  _write(${bad}/libs/themeimages/Images.cpp "painter.setBrush(dark ? qRgb(0x2b, 0x2b, 0x2b) : qRgb(255, 255, 255));")
  _write(${bad}/src/widgets/Edit.cpp "SetPanelColor(p, (darkTheme) ? RGB(0x50, 0x50, 0x50) : clBtnFace);")
  _write(${bad}/src/forms/Sheet.cpp "SetColor(ColorRefToQColor(Dark() ? 0x151515 : 0x202020));")
  _write(${bad}/src/widgets/Bar.cpp "SetPanelColor(panel, dark ? clDarkWindow : clWindow);")
  expect_planted_faults(${bad} ${dir}
    "src/shell/Dialog.cpp chooses on the theme"
    "src/grid/Rules.cpp pairs a dark and a light colour"
    "src/shell/Picker.h pairs a dark and a light colour"
    "libs/themeimages/Images.cpp pairs a dark and a light colour"
    "src/widgets/Edit.cpp pairs a dark and a light colour"
    "src/forms/Sheet.cpp pairs a dark and a light colour"
    "src/widgets/Bar.cpp pairs a dark and a light colour")
endfunction()

run_source_check("Colours chosen outside the theme's roles")
