// The user-interface theme. The options load sets the current one (DeverirOptions.DeverirTheme);
// drawn controls read it to pick their dark or light colours and never change it.
#pragma once

#include <cstdint>

enum TDeverirTheme : uint8_t { themeWindows = 0, themeDark = 1 };
