#include "engine/LibVF.h"

using namespace Qt::StringLiterals;

namespace LibVF {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "vf.tbl"
#undef DEVERIR_ENTRY
} // namespace LibVF

namespace {
using namespace LibVF;
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "vf.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name)
{
  return u"VF function "_s + QString::fromUtf8(name) + u" cannot linked"_s;
}

TLibraryBinding Binding("libvf.so", "vf", Entries, FailureText);

} // namespace

void LoadLibVF()
{
  Binding.Load();
}

void UnloadLibVF()
{
  Binding.Unload();
}

TLibraryLoadState LibVFLoadState()
{
  return Binding.State();
}
