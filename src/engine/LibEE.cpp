#include "engine/LibEE.h"

#define DEVERIR_BINDING_NAMESPACE LibEE
#define DEVERIR_BINDING_TABLE "ee.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libee.so", "ee", LibEE::Entries, "LibEE function cannot be linked");

} // namespace

void LoadLibEE() { Binding.Load(); }

void UnloadLibEE() { Binding.Unload(); }

TLibraryLoadState LibEELoadState() { return Binding.State(); }
