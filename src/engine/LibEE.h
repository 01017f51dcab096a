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
void UnloadLibEE();
TLibraryLoadState LibEELoadState();
