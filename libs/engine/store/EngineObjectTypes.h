// The object types that the engine's object store builds, numbered as the core library's
// TCMObjectType, and for each type its properties (numbers and kinds) and the traits that the
// handle queries use. Types are registered, not listed in one switch: the families that build
// objects register their own types once, before they create the first object of them.
#pragma once

#include "DeverirAbi.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

enum class TObjectType : int32_t {
  AIAssistantConfig = 15,
  Context = 219,
  // A tab to open again at the next start, kept in the context's list of them.
  JumpContinue = 545,
  // The options object of a context. The core library's number for it is not known to the
  // program, which never asks; this one lies in the gap that its name sorts into.
  Options = 600
};

// The kinds of value a property holds. A value's alternative in TPropertyValue stands at its
// kind's position (EngineObjectStore.h).
enum class TPropertyKind {
  Bool,
  Int32,
  UInt32,
  Int64,
  Double,
  Text,
  Objects, // child objects of one type, owned: removing one removes everything below it
  UInt8,
  UInt64,
  Handle,     // another object, not owned
  Interface,  // an engine interface, set by the engine only
  VariantRef, // a variant value that the object owns
  IntList,
  DoubleList,
  TextList,
  HandleList // other objects, not owned
};

struct TPropertyDef {
  TPropertyKind Kind;
  TObjectType ItemType = {}; // for the Objects kind: the type of the children
  // For an Objects list whose children differ in type (the connections of a project): which
  // types it takes; ItemType is then unused.
  bool (*AcceptsItem)(int32_t type) = nullptr;
  // A handle property that holds the text of its object's UUID instead while no object stands
  // for it: one value, read as the kind it was last written as.
  bool OrText = false;
};

using TPropertyDefs = std::map<int32_t, TPropertyDef>;

// Which ancestor query finds an object of the type: a server, catalog, schema or project is
// also a holder.
enum class TAncestorKind { None, Cloud, Project, Server, Catalog, Schema };

struct TObjectTraits {
  TAncestorKind Kind = TAncestorKind::None;
  // Int32 properties that answer the connection type, server version and service provider of
  // the object and of everything below it; -1 when the type has none.
  int32_t ConnTypeProperty = -1;
  int32_t ServerVersionProperty = -1;
  int32_t ServiceProviderProperty = -1;
  // Fills a new object of the type (the sub-objects every one of them has); runs once, right
  // after creation, before anybody else has the handle.
  void (*Initialize)(TDeverirHandle object) = nullptr;
  // The text property that holds an object's name.
  int32_t NameProperty = 0;
};

// One piece of information that the information panes show for objects of the type: its display
// name (UTF-8 that lives as long as the process), the property that holds it, the sub-object it
// belongs to (-1 for the object's own) and its value kind.
struct TObjectInfoRow {
  const char* Name;
  int32_t Property;
  int32_t SubObject = -1;
  int32_t ValueKind = 0;
};
using TObjectInfoRows = std::vector<TObjectInfoRow>;

struct TObjectTypeInfo {
  TPropertyDefs Properties;
  TObjectTraits Traits;
  TObjectInfoRows Info;
};

// False, and nothing changes, when the type is registered already: an object keeps the
// definitions it was made with for its whole life. Thread-safe.
bool RegisterObjectType(int32_t type, TPropertyDefs properties, TObjectTraits traits = {}, TObjectInfoRows info = {});
// Nil for a type that nobody registered. The answer lives as long as the process.
const TObjectTypeInfo* ObjectTypeInfo(int32_t type);
const TPropertyDefs* PropertiesOf(int32_t type);

} // namespace Engine
