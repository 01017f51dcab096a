// What an engine object holds by property number, read whole without a bracket; empty for a
// stale handle.
#pragma once

#include "store/EngineObjectStore.h"

#include <map>

inline std::map<int32_t, Engine::TPropertyValue> Properties(TDeverirHandle object)
{
  const std::optional<Engine::TObjectContents> contents = Engine::ReadObjectContents(object);
  return contents ? contents->Properties : std::map<int32_t, Engine::TPropertyValue>();
}
