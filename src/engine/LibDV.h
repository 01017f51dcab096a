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
void UnloadLibDV();
TLibraryLoadState LibDVLoadState();
