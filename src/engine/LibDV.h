// The dashboard library, bound by name.
#pragma once

#include "engine/LibraryLoader.h"
#include "DeverirAbi.h"

void LoadLibDV();
void UnloadLibDV();
TLibraryLoadState LibDVLoadState();
