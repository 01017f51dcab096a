#include "engine/LibCF.h"

using namespace Qt::StringLiterals;

namespace LibCF {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "cf.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "cf.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name) { return u"libcf function "_s + QString::fromUtf8(name) + u" cannot linked"_s; }

TLibraryBinding Binding("libcf.so", "cf", Entries, FailureText);

} // namespace
} // namespace LibCF

void LoadLibCF() { LibCF::Binding.Load(); }

void UnloadLibCF() { LibCF::Binding.Unload(); }

TLibraryLoadState LibCFLoadState() { return LibCF::Binding.State(); }

QString ObtainExtendedFilePath(const QString& path)
{
  char* extended = nullptr;
  LibCF::cfObtainExtendedFilePath_wchar_t(path.toUtf8().constData(), &extended);
  if (!extended)
    return path;
  QString result = QString::fromUtf8(extended);
  LibCF::cfFreeString_wchar_t(extended);
  return result;
}
