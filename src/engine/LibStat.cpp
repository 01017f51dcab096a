#include "engine/LibStat.h"

#define DEVERIR_BINDING_NAMESPACE LibStat
#define DEVERIR_BINDING_TABLE "stat.tbl"
#include "engine/LibraryBinding.inc"

namespace LibStat {
namespace {

TLibraryBinding Binding("libstat.so", "stat", LibStat::Entries, "Libstat function cannot be linked");

} // namespace
} // namespace LibStat

void LoadLibStat() { LibStat::Binding.Load(); }

void UnloadLibStat() { LibStat::Binding.Unload(); }

TLibraryLoadState LibStatLoadState() { return LibStat::Binding.State(); }
