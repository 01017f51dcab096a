// The two resource libraries that hold most of the program's images, and the program's own image
// resources, as named PNG data. The forms' image lookup searches the program first, then the
// shared-forms library, then the charts library.
#pragma once

#include "engine/LibraryLoader.h"

#include <QByteArray>
#include <QString>

namespace LibResCharts {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "rescharts.tbl"
#undef DEVERIR_ENTRY
} // namespace LibResCharts

namespace LibResXL {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "resxl.tbl"
#undef DEVERIR_ENTRY
} // namespace LibResXL

void LoadResChartsLibrary();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadResChartsLibraryOnFirstUse();
void UnloadResChartsLibrary();
TLibraryLoadState ResChartsLoadState();

void LoadResXLLibrary();
void LoadResXLLibraryOnFirstUse();
void UnloadResXLLibrary();
TLibraryLoadState ResXLLoadState();

// Where an image resource lives.
enum class TResourceModule { Program, ResXL, ResCharts };

// Whether the module has the named resource; a library that is not loaded has none.
bool ResourceExists(TResourceModule module, const QString& name);
// The resource's PNG data; empty when the module lacks it or is not loaded.
QByteArray ResourceData(TResourceModule module, const QString& name);
