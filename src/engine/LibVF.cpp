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

void UnloadLibVF()
{
  if (LibVF::Binding.State() == lsLoaded)
    FreeVFPrinterControls();
  LibVF::Binding.Unload();
}

TLibraryLoadState LibVFLoadState() { return LibVF::Binding.State(); }

TColor VFColorToColor(const TVFColor& color)
{
  return static_cast<TColor>((color.R & 0xFF) | ((color.G & 0xFF) << 8) | ((color.B & 0xFF) << 16));
}
