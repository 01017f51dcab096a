// The engine context of an application.
#pragma once

#include "cc_engine.h"

namespace Engine {

// The context object of a context handle; nil for a handle that is not a live context.
TDeverirHandle ContextObject(TDeverirHandle context);
// The project of the user's saved connections ("My Connections"); nil without a live context.
TDeverirHandle ContextLocalProjectOf(TDeverirHandle context);

} // namespace Engine
