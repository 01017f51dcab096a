// The facade members of the saved AI Actions' runs and pins.
#include "engine/CCDeverirAIAssistant.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

TDeverirHandle TCCDeverirAIAssistantFamily::aiAssistantExecuteQuery(TDeverirHandle usingObject, TDeverirHandle query,
                                                                    TDeverirHandle config,
                                                                    const QMap<int32_t, TDeverirHandle>& inputs)
{
  const TCCDictVectors dict = TCCDictVectors::Of(inputs);
  return LibCC::aiAssistantExecuteQuery(FCCHandle, usingObject, query, config, dict.Keys.Handle(), dict.Values.Handle());
}

void TCCDeverirAIAssistantFamily::aiAssistantCancelExecuteQuery(TDeverirHandle query)
{
  LibCC::aiAssistantCancelExecuteQuery(FCCHandle, query);
}

void TCCDeverirAIAssistantFamily::aiAssistantContinueQuerySession(TDeverirHandle queryResult)
{
  LibCC::aiAssistantContinueQuerySession(FCCHandle, queryResult);
}

void TCCDeverirAIAssistantFamily::aiAssistantFreeQueryResult(TDeverirHandle queryResult)
{
  LibCC::aiAssistantFreeQueryResult(FCCHandle, queryResult);
}

bool TCCDeverirAIAssistantFamily::aiAssistantMarkQueryAsPinned(TDeverirHandle query, bool pin)
{
  return LibCC::aiAssistantMarkQueryAsPinned(FCCHandle, query, pin) != 0;
}
