#include "engine/ResourceLibraries.h"

namespace {

QString NoEntryText(const char*)
{
  return QString();
}

TLibraryBinding ResCharts("librescharts.so", "rescharts", {}, NoEntryText);
TLibraryBinding ResXL("libresxl.so", "resxl", {}, NoEntryText);

} // namespace

void LoadResChartsLibrary()
{
  ResCharts.Load();
}

void UnloadResChartsLibrary()
{
  ResCharts.Unload();
}

TLibraryLoadState ResChartsLoadState()
{
  return ResCharts.State();
}

void LoadResXLLibrary()
{
  ResXL.Load();
}

void UnloadResXLLibrary()
{
  ResXL.Unload();
}

TLibraryLoadState ResXLLoadState()
{
  return ResXL.State();
}
