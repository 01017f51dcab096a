#include "engine/LibUpdater.h"

#define DEVERIR_BINDING_NAMESPACE LibUpdater
#define DEVERIR_BINDING_TABLE "updater.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libupdater.so", "updater", LibUpdater::Entries, "libupdater function cannot be linked");

} // namespace

void LoadLibUpdater() { Binding.Load(); }

void UnloadLibUpdater() { Binding.Unload(); }

TLibraryLoadState LibUpdaterLoadState() { return Binding.State(); }
