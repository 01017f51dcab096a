// The view library's side of the program: the request callback it asks its global questions
// through ("vfAssertIsMainThread", "vfCreatePrinterControl", "vfLocalizeString").
#pragma once

#include "vf_engine.h"

namespace Engine {

// The callback of vf_registerCallback; nil before it.
TVFRequestCallback ViewRequestCallback();

} // namespace Engine
