// The options object of each engine context: folders, record limit, proxy, auto-save, logging
// and the AI configurations that the program pushes at start-up.
#pragma once

#include "DeverirAbi.h"

namespace Engine {

// The same object for the whole life of the context; nil for a handle that is not a live
// context.
TDeverirHandle ContextOptions(TDeverirHandle context);

} // namespace Engine
