// The engine's objects. Each has an object type (EngineObjectTypes.h), the handle of its
// parent, and properties by number of the kinds its type fixes; a property is absent until it
// is written, except the lists of child objects, which exist empty from the start.
//
// Properties are reached through accessors, one per open bracket. A read accessor shares the
// object with other readers; a read-write accessor has it alone, so brackets on one object
// follow one another, whichever thread opens or closes them. A thread that holds a read-write
// accessor on an object and opens a second one on it waits for ever: the program holds at most
// one accessor per wrapper and closes it before opening another.
//
// Writes go only through a read-write accessor, to a property that the object's type has, with
// a value of the property's kind; anything else (a stale handle included) is refused: the entry
// does nothing and answers nil. All of it may run on any thread.
#pragma once

#include "DeverirAbi.h"
#include "EngineObjectTypes.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace Engine {

using TObjectList = std::vector<TDeverirHandle>;
// The alternatives stand in the order of TPropertyKind.
using TPropertyValue = std::variant<bool, int32_t, uint32_t, int64_t, double, QString, TObjectList>;

enum class TAccessKind { Read, ReadWrite };

// Nil for a type that the store does not build.
TDeverirHandle CreateObject(TObjectType type, TDeverirHandle parent);

// Waits while the object's data is held by a bracket that excludes this one.
TDeverirHandle BeginAccess(TDeverirHandle object, TAccessKind kind);
void EndAccess(TDeverirHandle accessor);

// index -1 writes the plain property; the store keeps no lists of plain values yet.
void WriteProperty(TDeverirHandle accessor, int32_t property, const TPropertyValue& value, int64_t index);
// A new child of the given type at index (-1 appends) of a list of child objects; its handle.
TDeverirHandle InsertNewObject(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index);
// The children leave the store with everything below them: their handles go stale at once.
void RemoveAllObjects(TDeverirHandle accessor, int32_t property);

// What an object holds, taken under a read bracket. A private export for tests: no stand-in
// entry serves it.
struct TObjectContents {
  int32_t Type = 0;
  TDeverirHandle Parent = 0;
  std::map<int32_t, TPropertyValue> Properties;
};
std::optional<TObjectContents> ReadObjectContents(TDeverirHandle object);

} // namespace Engine
