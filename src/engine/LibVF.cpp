#include "engine/LibVF.h"
#include "engine/VFPrinter.h"

#define DEVERIR_BINDING_NAMESPACE LibVF
#define DEVERIR_BINDING_TABLE "vf.tbl"
#include "engine/LibraryBinding.inc"

namespace LibVF {
namespace {

TLibraryBinding Binding("libvf.so", "vf", LibVF::Entries, "VF function %1 cannot linked");

} // namespace
} // namespace LibVF

void LoadLibVF() { LibVF::Binding.Load(); }

void LoadLibVFOnFirstUse(void (*afterLoad)()) { LibVF::Binding.LoadOnFirstUse(afterLoad); }

// The printer controls go before the library. A library that never loaded made none (making one
// is a first use), so asking nothing of the load state here loads nothing at the end.
void UnloadLibVF()
{
  FreeVFPrinterControls();
  LibVF::Binding.Unload();
}

TLibraryLoadState LibVFLoadState() { return LibVF::Binding.State(); }

TColor VFColorToColor(const TVFColor& color)
{
  return static_cast<TColor>((color.R & 0xFF) | ((color.G & 0xFF) << 8) | ((color.B & 0xFF) << 16));
}
