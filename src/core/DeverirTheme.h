// The user-interface theme. The options load sets the current one (DeverirOptions.DeverirTheme);
// drawn controls read it to pick their dark or light colours and never change it.
#pragma once

#include <cstdint>

enum TDeverirTheme : uint8_t { themeWindows = 0, themeDark = 1 };

// The process's theme: the DeverirTheme option, which start-up loads and the theme switch
// stores before it calls ApplyDarkStyle or ApplyLightStyle (ThemeStyle.h).
TDeverirTheme AppTheme();
inline bool IsDarkTheme() { return AppTheme() == themeDark; }
