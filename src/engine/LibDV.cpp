#include "engine/LibDV.h"

#define DEVERIR_BINDING_NAMESPACE LibDV
#define DEVERIR_BINDING_TABLE "dv.tbl"
#include "engine/LibraryBinding.inc"

namespace LibDV {
namespace {

TLibraryBinding Binding("libdv.so", "dv", LibDV::Entries, "DV function %1 cannot linked");

} // namespace
} // namespace LibDV

void LoadLibDV() { LibDV::Binding.Load(); }

void LoadLibDVOnFirstUse() { LibDV::Binding.LoadOnFirstUse(); }

void UnloadLibDV() { LibDV::Binding.Unload(); }

TLibraryLoadState LibDVLoadState() { return LibDV::Binding.State(); }
