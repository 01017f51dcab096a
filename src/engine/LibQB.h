// The query-builder library, bound by ordinal; the program only proves it present and complete.
#pragma once

#include "engine/LibraryLoader.h"
#include "DeverirAbi.h"

namespace LibQB {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "qb.tbl"
#undef DEVERIR_ENTRY
} // namespace LibQB

void LoadLibQB();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadLibQBOnFirstUse();
void UnloadLibQB();
TLibraryLoadState LibQBLoadState();
