// The view library's side of the program: the request callback it asks its global questions
// through ("vfAssertIsMainThread", "vfCreatePrinterControl", "vfLocalizeString").
#pragma once

#include "vf.h"

namespace Engine {

void RegisterViewRequestCallback(TVFRequestCallback callback);
TVFRequestCallback ViewRequestCallback();

} // namespace Engine
