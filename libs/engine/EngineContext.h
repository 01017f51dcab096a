// The engine context of an application.
#pragma once

#include "DeverirAbi.h"

namespace Engine {

TDeverirHandle ContextCreate(int32_t appCode);
void ContextRelease(TDeverirHandle context);
// The context object of a context handle; nil for a handle that is not a live context.
TDeverirHandle ContextObject(TDeverirHandle context);

} // namespace Engine
