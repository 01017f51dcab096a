// The two resource-only libraries that hold the program's images. They have no entries: the
// load only finds the library.
#pragma once

#include "engine/LibraryLoader.h"

void LoadResChartsLibrary();
void UnloadResChartsLibrary();
TLibraryLoadState ResChartsLoadState();

void LoadResXLLibrary();
void UnloadResXLLibrary();
TLibraryLoadState ResXLLoadState();
