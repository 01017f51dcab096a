#include "engine/LibEE.h"

#define DEVERIR_BINDING_NAMESPACE LibEE
#define DEVERIR_BINDING_TABLE "ee.tbl"
#include "engine/LibraryBinding.inc"

namespace LibEE {
namespace {

TLibraryBinding Binding("libee.so", "ee", LibEE::Entries, "LibEE function cannot be linked");

} // namespace
} // namespace LibEE

void LoadLibEE() { LibEE::Binding.Load(); }

void LoadLibEEOnFirstUse(void (*afterLoad)()) { LibEE::Binding.LoadOnFirstUse(afterLoad); }

void UnloadLibEE() { LibEE::Binding.Unload(); }

TLibraryLoadState LibEELoadState() { return LibEE::Binding.State(); }
