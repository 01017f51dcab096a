// A soft assertion at the engine's own invariants (the handle table, the object store's accessors):
// where one is found broken, the engine logs the condition with its file and line and recovers
// through the given action, as it refuses a stale handle, instead of going on with bad state.
//
//   ENGINE_ASSERT(item, return 0);
//
// What a caller may get wrong (an unknown or stale handle, a property the type lacks) is refused
// without an assertion: only what the engine itself keeps true is asserted.
#pragma once

#include <QtGlobal>

namespace Engine {

// Logs a failed assertion (category deverir.engine.assert, as a warning) and counts it.
void EngineAssertFailed(const char* condition, const char* file, int line);
// How many assertions failed since the process started.
int EngineAssertFailures();

} // namespace Engine

#define ENGINE_ASSERT(cond, action)                                                                                    \
  if (Q_LIKELY(cond)) {                                                                                                \
  } else {                                                                                                             \
    ::Engine::EngineAssertFailed(#cond, __FILE__, __LINE__);                                                           \
    action;                                                                                                            \
  }                                                                                                                    \
  do {                                                                                                                 \
  } while (false)
