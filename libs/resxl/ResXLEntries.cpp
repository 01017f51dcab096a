// The shared-forms resource library: its images by name, made by the engine.
#include "resxl_exports.h"

#include "engine/EngineImages.h"

using Engine::TResourceLibrary;

RESXL_EXPORT_resxlFindImage { return Engine::ResourceImageExists(TResourceLibrary::ResXL, name) ? 1 : 0; }
RESXL_EXPORT_resxlLoadImage { return Engine::LoadResourceImage(TResourceLibrary::ResXL, name, data, size) ? 1 : 0; }
RESXL_EXPORT_resxlFreeData { Engine::FreeImageData(data); }
