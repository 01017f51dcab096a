// The view library: keeps the program's request callback.
#include "vf_exports.h"

#include "engine/EngineViews.h"

VF_EXPORT_vf_registerCallback { Engine::RegisterViewRequestCallback(callback); }
