#include "engine/LibCC.h"

#define DEVERIR_BINDING_NAMESPACE LibCC
#define DEVERIR_BINDING_TABLE "cc.tbl"
#include "engine/LibraryBinding.inc"

namespace LibCC {
namespace {

TLibraryBinding Binding("libcc.so", "cc", LibCC::Entries, "LibCC function cannot be linked");

} // namespace
} // namespace LibCC

void LoadLibCC() { LibCC::Binding.Load(); }

void UnloadLibCC() { LibCC::Binding.Unload(); }

TLibraryLoadState LibCCLoadState() { return LibCC::Binding.State(); }
