#include "engine/LibVF.h"
#include "engine/VFPrinter.h"

#define DEVERIR_BINDING_NAMESPACE LibVF
#define DEVERIR_BINDING_TABLE "vf.tbl"
#define DEVERIR_BINDING_NAME LibVF
#define DEVERIR_BINDING_FIRST_USE_AFTER_LOAD
// The printer controls go before the library. A library that never loaded made none (making one
// is a first use), so asking nothing of the load state here loads nothing at the end.
#define DEVERIR_BINDING_BEFORE_UNLOAD FreeVFPrinterControls
#define DEVERIR_BINDING_LIBRARY "libvf.so", "vf", Entries, "VF function %1 cannot linked"
#include "engine/LibraryBinding.inc"

TColor VFColorToColor(const TVFColor& color)
{
  return static_cast<TColor>((color.R & 0xFF) | ((color.G & 0xFF) << 8) | ((color.B & 0xFF) << 16));
}
