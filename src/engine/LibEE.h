// The editor library, bound by ordinal.
#pragma once

#include "engine/LibraryLoader.h"
#include "ee.h"

namespace LibEE {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "ee.tbl"
#undef DEVERIR_ENTRY
} // namespace LibEE

void LoadLibEE();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse); afterLoad
// registers what the library needs of the program once it has loaded.
void LoadLibEEOnFirstUse(void (*afterLoad)());
void UnloadLibEE();
TLibraryLoadState LibEELoadState();
