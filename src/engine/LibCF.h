// The foundation library, bound by name.
#pragma once

#include "engine/LibraryLoader.h"
#include "DeverirAbi.h"

namespace LibCF {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "cf.tbl"
#undef DEVERIR_ENTRY
} // namespace LibCF

void LoadLibCF();
void UnloadLibCF();
TLibraryLoadState LibCFLoadState();

// The foundation library's extended form of a path, for the file-system calls; the path itself
// when the library has none.
QString ObtainExtendedFilePath(const QString& path);
