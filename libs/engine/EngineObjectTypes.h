// The object types that the engine's object store builds, numbered as the core library's
// TCMObjectType, and the properties each type has: their numbers and kinds. A property of the
// Objects kind holds child objects of one type.
#pragma once

#include <cstdint>
#include <map>

namespace Engine {

enum class TObjectType : int32_t {
  AIAssistantConfig = 15,
  // The options object of a context. The core library's number for it is not known to the
  // program, which never asks; this one lies in the gap that its name sorts into.
  Options = 600
};

enum class TPropertyKind { Bool, Int32, UInt32, Int64, Double, Text, Objects };

struct TPropertyDef {
  TPropertyKind Kind;
  TObjectType ItemType = {}; // for the Objects kind: the type of the children
};

using TPropertyDefs = std::map<int32_t, TPropertyDef>;

// Nil for a type the store does not build.
const TPropertyDefs* PropertiesOf(int32_t type);

} // namespace Engine
