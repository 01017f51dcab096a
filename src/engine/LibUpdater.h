// The updater library, bound by ordinal.
#pragma once

#include "engine/LibraryLoader.h"
#include "updater.h"

namespace LibUpdater {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "updater.tbl"
#undef DEVERIR_ENTRY
} // namespace LibUpdater

void LoadLibUpdater();
void UnloadLibUpdater();
TLibraryLoadState LibUpdaterLoadState();
