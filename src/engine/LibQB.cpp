#include "engine/LibQB.h"

#define DEVERIR_BINDING_NAMESPACE LibQB
#define DEVERIR_BINDING_TABLE "qb.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libqb.so", "qb", LibQB::Entries, "LibQB function cannot be linked");

} // namespace

void LoadLibQB() { Binding.Load(); }

void UnloadLibQB() { Binding.Unload(); }

TLibraryLoadState LibQBLoadState() { return Binding.State(); }
