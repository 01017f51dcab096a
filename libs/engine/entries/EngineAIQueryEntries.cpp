// The entries of the saved AI Actions: listing the project's actions from the data folder, their
// runs (EngineAIQueryRuns.h) and pinning.
#include "ai/EngineAIQueries.h"
#include "ai/EngineAIQueryRuns.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineVariants.h"
#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// A value as the kind of its input takes it: a text, a flag, or a list of objects (weak pointers).
TAIQueryInput InputOf(int32_t kind, TDeverirHandle value)
{
  TAIQueryInput input;
  input.Kind = kind;
  QByteArray text;
  if (VariantAsString(value, text))
    input.Text = QString::fromUtf8(text);
  input.Flag = VariantAsBool(value);
  if (const TDeverirHandle list = VariantAsList(value))
    for (int64_t index = 0, count = VariantListSize(list); index < count; ++index)
      if (void* object = VariantAsWeakPointer(VariantListGet(list, index)))
        input.Objects.append(TDeverirHandle(reinterpret_cast<uintptr_t>(object)));
  return input;
}

} // namespace

// A nil project means the context's local project, which holds the actions.
uint8_t FetchAIAssistantQueries(TDeverirHandle context, TDeverirHandle hProject)
{
  const TDeverirHandle project = hProject ? hProject : ContextLocalProjectOf(context);
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return 0;
  QString error;
  const bool fetched = FetchProjectAIQueries(project, error);
  // What could be read is listed even when a file could not; the damaged files are named once.
  PostAIQueriesFetched(context, project);
  if (const auto popError = Callbacks().PopError; !fetched && popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return fetched ? 1 : 0;
}

TDeverirHandle AiAssistantExecuteQuery(TDeverirHandle context, TDeverirHandle usingObject, TDeverirHandle query,
                                       TDeverirHandle config, TDeverirHandle inputKinds, TDeverirHandle inputValues)
{
  const int64_t count = IntVectorCount(inputKinds);
  if (count != PtrVectorCount(inputValues)) {
    QByteArray reason = "The inputs of the AI Action do not pair up: each kind needs one value.";
    NotificationPostToContext(context, "CSAIAssistantCenterExecuteQueryFailed", query, reason.data());
    return 0;
  }
  QList<TAIQueryInput> inputs;
  for (int64_t index = 0; index < count; ++index)
    inputs.append(InputOf(IntVectorItem(inputKinds, index), PtrVectorItem(inputValues, index)));
  return RunAIQuery(context, usingObject, query, config, inputs);
}

void AiAssistantCancelExecuteQuery(TDeverirHandle /*context*/, TDeverirHandle query) { CancelAIQueryRuns(query); }

void AiAssistantContinueQuerySession(TDeverirHandle context, TDeverirHandle queryResult)
{
  ContinueAIQueryResult(context, queryResult);
}

void AiAssistantFreeQueryResult(TDeverirHandle /*context*/, TDeverirHandle queryResult)
{
  FreeAIQueryResult(queryResult);
}

uint8_t AiAssistantMarkQueryAsPinned(TDeverirHandle context, TDeverirHandle query, uint8_t pin)
{
  QString error;
  if (PinAIQuery(context, query, pin != 0, error))
    return 1;
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return 0;
}

} // namespace Engine
