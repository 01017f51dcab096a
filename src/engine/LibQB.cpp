#include "engine/LibQB.h"

#define DEVERIR_BINDING_NAMESPACE LibQB
#define DEVERIR_BINDING_TABLE "qb.tbl"
#include "engine/LibraryBinding.inc"

namespace LibQB {
namespace {

TLibraryBinding Binding("libqb.so", "qb", LibQB::Entries, "LibQB function cannot be linked");

} // namespace
} // namespace LibQB

void LoadLibQB() { LibQB::Binding.Load(); }

void LoadLibQBOnFirstUse() { LibQB::Binding.LoadOnFirstUse(); }

void UnloadLibQB() { LibQB::Binding.Unload(); }

TLibraryLoadState LibQBLoadState() { return LibQB::Binding.State(); }
