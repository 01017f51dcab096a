#include "engine/LibCC.h"

#define DEVERIR_BINDING_NAMESPACE LibCC
#define DEVERIR_BINDING_TABLE "cc.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libcc.so", "cc", LibCC::Entries, "LibCC function cannot be linked");

} // namespace

void LoadLibCC() { Binding.Load(); }

void UnloadLibCC() { Binding.Unload(); }

TLibraryLoadState LibCCLoadState() { return Binding.State(); }
