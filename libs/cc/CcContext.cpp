// The engine context. A test variant built with
// DEVERIR_NIL_CONTEXT fails to create the context.
#include "cc_exports.h"

#include "engine/EngineContext.h"

CC_EXPORT_contextCreate
{
#ifdef DEVERIR_NIL_CONTEXT
  return 0;
#else
  return Engine::ContextCreate(appCode);
#endif
}

CC_EXPORT_contextRelease { Engine::ContextRelease(context); }
CC_EXPORT_getContext { return Engine::ContextObject(context); }
