#include "engine/LibCF.h"

#define DEVERIR_BINDING_NAMESPACE LibCF
#define DEVERIR_BINDING_TABLE "cf.tbl"
#include "engine/LibraryBinding.inc"

namespace LibCF {
namespace {

TLibraryBinding Binding("libcf.so", "cf", LibCF::Entries, "libcf function %1 cannot linked");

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
