# Checks that colours reach the controls through one path, the theme's colour roles read by the
# program's style (src/theme): no file outside src/theme picks a value by asking whether the dark
# theme is on, nor chooses between a dark and a light colour of its own, nor draws colours of its
# own in a branch taken on the theme ("if (!IsDarkTheme()) { ...; return; } fill(QColor(...))"):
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

# A branch taken on the theme or on a flag named after the dark theme: "if (IsDarkTheme())",
# "if (!dark)", "} else if (darkTheme) {".
set(_THEME_BRANCH "(^|[^A-Za-z_])if[ \t]*\\([ \t]*!?[ \t]*(IsDarkTheme\\(\\)|[A-Za-z_]*[Dd]ark[A-Za-z]*(\\(\\))?)[ \t]*\\)")
# A colour written in the code: a QColor, TColor or RGB value of numbers, a hex colour handed over
# as a number or a style sheet text, a named or system colour constant.
set(_FIXED_COLOUR "(QColor\\([ \t]*(0x|[0-9]|Qt::|u?\"#)|(ColorRefToQColor|TColor)\\([ \t]*(0x|[0-9])|RGB\\([ \t]*(0x|[0-9])|qRgb\\([ \t]*(0x|[0-9])|(^|[^A-Za-z_])cl[A-Z]|\"#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])")

# The lines of the file from each theme branch to the end of the function it is in (a line that
# starts with "}"), where a colour of the code's own drawn there is listed once per branch.
function(_branch_colours root file out)
  file(STRINGS ${root}/${file} lines)
  set(found)
  set(branch "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" text)
    if(text MATCHES "^//")
      continue()
    endif()
    if(branch AND line MATCHES "^}")
      set(branch "")
    endif()
    if(text MATCHES "${_THEME_BRANCH}")
      set(branch "${text}")
    endif()
    if(branch AND text MATCHES "${_FIXED_COLOUR}")
      list(APPEND found "${file} draws its own colour in a branch on the theme (${branch}): ${text}")
      set(branch "")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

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
    set(branches FALSE)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" text)
      if(text MATCHES "^//")
        continue()
      endif()
      if(text MATCHES "${_THEME_CHOICE}")
        list(APPEND found "${file} chooses on the theme: ${text}")
      elseif(text MATCHES "${_COLOUR_PAIR}")
        list(APPEND found "${file} pairs a dark and a light colour: ${text}")
      elseif(text MATCHES "${_THEME_BRANCH}")
        set(branches TRUE)
      endif()
    endforeach()
    if(branches)
      _branch_colours(${root} ${file} drawn)
      list(APPEND found ${drawn})
    endif()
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
  # A branch on the theme that draws in roles, or that only lays out; a colour after the function
  # that held the branch.
  _write(${sound}/src/widgets/Knob.cpp
         "void TKnob::paintEvent()\n{\n  if (!IsDarkTheme()) {\n    QPushButton::paintEvent(event);\n    return;\n  }\n  painter.fillRect(rect(), ThemeQColor(TThemeColor::ButtonFace));\n}\nint TKnob::Margin() const\n{\n  if (dark)\n    return 4;\n  return 2;\n}\nQColor TKnob::Mark() const\n{\n  return QColor(0x80, 0x80, 0x80);\n}")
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
  _write(${bad}/src/ai/Fill.cpp
         "void TFill::paintEvent()\n{\n  if (!IsDarkTheme()) {\n    QPushButton::paintEvent(event);\n    return;\n  }\n  QPainter painter(this);\n  painter.fillRect(rect(), QColor(0x70, 0x70, 0x70));\n}")
  _write(${bad}/src/dataeditor/Cell.cpp
         "void TCell::Paint()\n{\n  if (IsDarkTheme()) {\n    painter->fillRect(square, ColorRefToQColor(clDarkBorder));\n    return;\n  }\n}")
  _write(${bad}/src/widgets/Drop.cpp "  if (!IsDarkTheme())\n    return;\n  painter.fillRect(box, ColorRefToQColor(0x505050));")
  _write(${bad}/src/forms/Panel.cpp "  const bool dark = Theme() == themeDark;\n  if (dark) {\n    SetColor(ColorRefToQColor(RGB(0x40, 0x40, 0x40)));\n  }")
  expect_planted_faults(${bad} ${dir}
    "src/shell/Dialog.cpp chooses on the theme"
    "src/grid/Rules.cpp pairs a dark and a light colour"
    "src/shell/Picker.h pairs a dark and a light colour"
    "libs/themeimages/Images.cpp pairs a dark and a light colour"
    "src/widgets/Edit.cpp pairs a dark and a light colour"
    "src/forms/Sheet.cpp pairs a dark and a light colour"
    "src/widgets/Bar.cpp pairs a dark and a light colour"
    "src/ai/Fill.cpp draws its own colour in a branch on the theme (if (!IsDarkTheme()) {)"
    "src/dataeditor/Cell.cpp draws its own colour in a branch on the theme (if (IsDarkTheme()) {)"
    "src/widgets/Drop.cpp draws its own colour in a branch on the theme (if (!IsDarkTheme()))"
    "src/forms/Panel.cpp draws its own colour in a branch on the theme (if (dark) {)")
endfunction()

run_source_check("Colours chosen outside the theme's roles")
