// The core library, bound by ordinal.
#pragma once

#include "engine/LibraryLoader.h"
#include "cc.h"

namespace LibCC {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "cc.tbl"
#undef DEVERIR_ENTRY
} // namespace LibCC

void LoadLibCC();
void UnloadLibCC();
TLibraryLoadState LibCCLoadState();
