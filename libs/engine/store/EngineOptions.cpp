#include "store/EngineOptions.h"

#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include <map>
#include <mutex>

namespace Engine {

// Made at the first ask rather than with the context: no caller can tell the difference, and
// the context's own set-up stays apart from the object store.
TDeverirHandle ContextOptions(TDeverirHandle context)
{
  static std::mutex lock;
  static std::map<TDeverirHandle, TDeverirHandle> optionsOfContext;
  const TDeverirHandle contextObject = ContextObject(context);
  if (contextObject == 0)
    return 0;
  const std::lock_guard guard(lock);
  TDeverirHandle& options = optionsOfContext[context];
  if (options == 0)
    options = CreateObject(TObjectType::Options, contextObject);
  return options;
}

} // namespace Engine
