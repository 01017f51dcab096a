// The program's callback set and the blocks it runs on its main thread.
#include "cc_exports.h"

#include "engine/EngineCallbacks.h"

CC_EXPORT_registerCallbacks
{
  if (callbacks)
    Engine::RegisterCallbacks(*callbacks);
}

CC_EXPORT_runBlock { Engine::RunBlock(context, block); }
