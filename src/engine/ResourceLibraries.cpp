/*
 * Binds two image libraries, each through its own table of entries, and answers image queries from
 * them or from the program's own rows. A query picks its source by module: the program goes to
 * ThemeImages, the other two to the functions LibraryOf hands over. A library function is called
 * only while its binding's state is lsLoaded.
 */
#include "engine/ResourceLibraries.h"

#include "ThemeImages.h"

using namespace Qt::StringLiterals;

#define DEVERIR_BINDING_NAMESPACE LibResCharts
#define DEVERIR_BINDING_TABLE "rescharts.tbl"
#include "engine/LibraryBinding.inc"

#define DEVERIR_BINDING_NAMESPACE LibResXL
#define DEVERIR_BINDING_TABLE "resxl.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding ResCharts("librescharts.so", "rescharts", LibResCharts::Entries,
                          "librescharts function %1 cannot be linked");
TLibraryBinding ResXL("libresxl.so", "resxl", LibResXL::Entries, "libresxl function %1 cannot be linked");

using TFindImage = uint8_t (*)(const char*);
using TLoadImage = uint8_t (*)(const char*, uint8_t**, int64_t*);
using TFreeData = void (*)(uint8_t*);

// References rather than copies, so the pointers are read when called. The set keeps one library's
// functions together: what its Load allocates goes back to its own Free.
struct TLibraryImages {
  TLibraryBinding& Binding;
  TFindImage& Find;
  TLoadImage& Load;
  TFreeData& Free;
};

TLibraryImages LibraryOf(TResourceModule module)
{
  if (module == TResourceModule::ResXL)
    return {ResXL, LibResXL::resxlFindImage, LibResXL::resxlLoadImage, LibResXL::resxlFreeData};
  // Every module but ResXL ends here, Program too, so callers deal with Program first.
  return {ResCharts, LibResCharts::reschartsFindImage, LibResCharts::reschartsLoadImage,
          LibResCharts::reschartsFreeData};
}

} // namespace

void LoadResChartsLibrary() { ResCharts.Load(); }

void LoadResChartsLibraryOnFirstUse() { ResCharts.LoadOnFirstUse(); }

void UnloadResChartsLibrary() { ResCharts.Unload(); }

TLibraryLoadState ResChartsLoadState() { return ResCharts.State(); }

void LoadResXLLibrary() { ResXL.Load(); }

void LoadResXLLibraryOnFirstUse() { ResXL.LoadOnFirstUse(); }

void UnloadResXLLibrary() { ResXL.Unload(); }

TLibraryLoadState ResXLLoadState() { return ResXL.State(); }

bool ResourceExists(TResourceModule module, const QString& name)
{
  if (module == TResourceModule::Program) {
    const auto parsed = ThemeImages::ParseResourceName(name);
    return ThemeImages::FindResourceRow(ThemeImages::TImageModule::Program, parsed.Base) != nullptr;
  }
  const TLibraryImages library = LibraryOf(module);
  // The state is tested first, so Find is not called through an unloaded binding.
  return library.Binding.State() == lsLoaded && library.Find(name.toUtf8().constData()) != 0;
}

QByteArray ResourceData(TResourceModule module, const QString& name)
{
  if (module == TResourceModule::Program)
    return ThemeImages::ResourcePng(ThemeImages::TImageModule::Program, name);
  const TLibraryImages library = LibraryOf(module);
  if (library.Binding.State() != lsLoaded)
    return {};
  uint8_t* data = nullptr;
  int64_t size = 0;
  if (!library.Load(name.toUtf8().constData(), &data, &size) || !data)
    return {};
  // Copies the bytes, so the library's buffer can be freed before returning.
  QByteArray result(reinterpret_cast<const char*>(data), qsizetype(size));
  library.Free(data);
  return result;
}
