#include "engine/LibStat.h"

#define DEVERIR_BINDING_NAMESPACE LibStat
#define DEVERIR_BINDING_TABLE "stat.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libstat.so", "stat", LibStat::Entries, "Libstat function cannot be linked");

} // namespace

void LoadLibStat() { Binding.Load(); }

void UnloadLibStat() { Binding.Unload(); }

TLibraryLoadState LibStatLoadState() { return Binding.State(); }
