#include "engine/LibUpdater.h"

#define DEVERIR_BINDING_NAMESPACE LibUpdater
#define DEVERIR_BINDING_TABLE "updater.tbl"
#include "engine/LibraryBinding.inc"

namespace LibUpdater {
namespace {

TLibraryBinding Binding("libupdater.so", "updater", LibUpdater::Entries, "libupdater function cannot be linked");

} // namespace
} // namespace LibUpdater

void LoadLibUpdater() { LibUpdater::Binding.Load(); }

void UnloadLibUpdater() { LibUpdater::Binding.Unload(); }

TLibraryLoadState LibUpdaterLoadState() { return LibUpdater::Binding.State(); }
