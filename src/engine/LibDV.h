// The dashboard library, bound by name.
#pragma once

#include "engine/LibraryLoader.h"
#include "dv.h"

namespace LibDV {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "dv.tbl"
#undef DEVERIR_ENTRY
} // namespace LibDV

void LoadLibDV();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadLibDVOnFirstUse();
void UnloadLibDV();
TLibraryLoadState LibDVLoadState();
