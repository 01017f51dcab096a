// The facade member that runs a saved AI Action with its inputs.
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
