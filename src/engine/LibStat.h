// The usage-statistics library, bound by ordinal.
#pragma once

#include "engine/LibraryLoader.h"
#include "stat.h"

namespace LibStat {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "stat.tbl"
#undef DEVERIR_ENTRY
} // namespace LibStat

void LoadLibStat();
void UnloadLibStat();
TLibraryLoadState LibStatLoadState();
