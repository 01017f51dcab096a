// The view library, bound by name.
#pragma once

#include "core/ColorRoutines.h"
#include "engine/LibraryLoader.h"

#include "vf.h"

namespace LibVF {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "vf.tbl"
#undef DEVERIR_ENTRY
} // namespace LibVF

void LoadLibVF();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse); afterLoad
// registers what the library needs of the program once it has loaded.
void LoadLibVFOnFirstUse(void (*afterLoad)());
void UnloadLibVF();
TLibraryLoadState LibVFLoadState();
// The colour as the program keeps it: red, green and blue from their low bytes; the opacity is
// dropped.
TColor VFColorToColor(const TVFColor& color);
