// The entries of the saved AI Actions: listing the project's actions from the data folder.
#include "ai/EngineAIQueries.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "cc_engine.h"

namespace Engine {

// A nil project means the context's local project, which holds the actions.
uint8_t FetchAIAssistantQueries(TDeverirHandle context, TDeverirHandle hProject)
{
  const TDeverirHandle project = hProject ? hProject : ContextLocalProjectOf(context);
  if (ObjectTypeOf(project) != ServerType::Project)
    return 0;
  QString error;
  const bool fetched = FetchProjectAIQueries(project, error);
  // What could be read is listed even when a file could not; the damaged files are named once.
  PostAIQueriesFetched(context, project);
  if (const auto popError = Callbacks().PopError; !fetched && popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return fetched ? 1 : 0;
}

} // namespace Engine
