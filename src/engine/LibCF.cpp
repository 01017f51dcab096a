/*
 * Binds the library through the shared include and wraps its path extension, falling back to the
 * given path.
 */
#include "engine/LibCF.h"

#define DEVERIR_BINDING_NAMESPACE LibCF
#define DEVERIR_BINDING_TABLE "cf.tbl"
#define DEVERIR_BINDING_NAME LibCF
#define DEVERIR_BINDING_LIBRARY "libcf.so", "cf", Entries, "libcf function %1 cannot linked"
#include "engine/LibraryBinding.inc"

QString ObtainExtendedFilePath(const QString& path)
{
  char* extended = nullptr;
  LibCF::cfObtainExtendedFilePath_wchar_t(path.toUtf8().constData(), &extended);
  if (!extended)
    return path;
  QString result = QString::fromUtf8(extended);
  // The library allocated this string, so its own function frees it, after the copy.
  LibCF::cfFreeString_wchar_t(extended);
  return result;
}
