// The charts resource library: its images by name, made by the engine.
#include "rescharts_exports.h"

#include "engine/EngineImages.h"

using Engine::TResourceLibrary;

RESCHARTS_EXPORT_reschartsFindImage { return Engine::ResourceImageExists(TResourceLibrary::ResCharts, name) ? 1 : 0; }
RESCHARTS_EXPORT_reschartsLoadImage
{
  return Engine::LoadResourceImage(TResourceLibrary::ResCharts, name, data, size) ? 1 : 0;
}
RESCHARTS_EXPORT_reschartsFreeData { Engine::FreeImageData(data); }
