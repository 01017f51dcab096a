#include "engine/LibDV.h"

using namespace Qt::StringLiterals;

namespace LibDV {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "dv.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "dv.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name) { return u"DV function "_s + QString::fromUtf8(name) + u" cannot linked"_s; }

TLibraryBinding Binding("libdv.so", "dv", Entries, FailureText);

} // namespace
} // namespace LibDV

void LoadLibDV() { LibDV::Binding.Load(); }

void UnloadLibDV() { LibDV::Binding.Unload(); }

TLibraryLoadState LibDVLoadState() { return LibDV::Binding.State(); }
