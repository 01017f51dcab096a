#include "engine/LibVF.h"
#include "engine/VFPrinter.h"

using namespace Qt::StringLiterals;

namespace LibVF {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "vf.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "vf.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name) { return u"VF function "_s + QString::fromUtf8(name) + u" cannot linked"_s; }

TLibraryBinding Binding("libvf.so", "vf", Entries, FailureText);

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
