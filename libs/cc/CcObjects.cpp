// Objects and their properties, over the engine's object store. Handles are unique across
// contexts, so the entries that take the context need it for nothing more than the garbage list
// of removals.
#include "cc_exports.h"

#include "engine/EngineObjectStore.h"
#include "engine/EngineOptions.h"
#include "engine/EngineTexts.h"

#include <QString>

#include <optional>

using Engine::TAccessKind;
using Engine::TPropertyKind;
using Engine::TPropertyValue;

namespace {

// The value of the alternative T read through the accessor; T() when refused or absent.
template <class T>
T Read(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // The variant holds one alternative at a time, and get_if asks for exactly T without converting.
  // If the engine hands back an int64_t, readInt finds no match and returns 0, not a narrowed
  // number.
  const std::optional<TPropertyValue> value = Engine::ReadProperty(accessor, property, index);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T();
}

// A nil text is no text: refused like a value of another kind.
std::optional<QString> OptionalTextOf(const char* value)
{
  // An empty text is still a text: "" gives an engaged optional with an empty QString, which the
  // callers pass on to the engine, while nil makes them return without calling it.
  return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

CC_EXPORT_getOptions { return Engine::ContextOptions(context); }

// The handle returned here is what the property entries below take as accessor; endAccess hands it
// back to the engine.
CC_EXPORT_beginReadWriteAccess { return Engine::BeginAccess(object, TAccessKind::ReadWrite); }
CC_EXPORT_endAccess { Engine::EndAccess(accessor); }

// Any non-zero value counts as true. The comparison also makes the argument a bool, the
// alternative that readBool asks for; without it the value would go on as a number.
CC_EXPORT_writeBool { Engine::WriteProperty(accessor, property, value != 0, index); }
CC_EXPORT_writeInt { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeUInt { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeInt64 { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeDouble { Engine::WriteProperty(accessor, property, value, index); }

CC_EXPORT_writeUInt8 { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeUInt64 { Engine::WriteProperty(accessor, property, value, index); }
// The wrapper gives the handle a type of its own, so that it is not taken for a plain number;
// readObject asks for the same wrapper.
CC_EXPORT_writeObject { Engine::WriteProperty(accessor, property, Engine::THandleRef{value}, index); }
// The fixed -1 stands where the other writes pass the caller's index; readVariantRef passes the
// same, so both address the property alike.
CC_EXPORT_writeVariantRef { Engine::WriteProperty(accessor, property, Engine::TVariantRef{value}, -1); }

CC_EXPORT_writeString
{
  if (const auto text = OptionalTextOf(value))
    Engine::WriteProperty(accessor, property, *text, index);
}

CC_EXPORT_writeEncryptedString
{
  if (const auto text = OptionalTextOf(value))
    Engine::WriteEncryptedText(accessor, property, *text, index);
}

// A stored false and a refused or absent value both give 0, so the result alone does not tell them
// apart. The numeric reads below share this: their 0 may mean that there was no value.
CC_EXPORT_readBool { return Read<bool>(accessor, property, index) ? 1 : 0; }
CC_EXPORT_readUInt8 { return Read<uint8_t>(accessor, property, index); }
CC_EXPORT_readInt { return Read<int32_t>(accessor, property, index); }
CC_EXPORT_readUInt { return Read<uint32_t>(accessor, property, index); }
CC_EXPORT_readInt64 { return Read<int64_t>(accessor, property, index); }
CC_EXPORT_readUInt64 { return Read<uint64_t>(accessor, property, index); }
CC_EXPORT_readDouble { return Read<double>(accessor, property, index); }
CC_EXPORT_readObject { return Read<Engine::THandleRef>(accessor, property, index).Handle; }
CC_EXPORT_readInterface { return Read<Engine::TInterfaceRef>(accessor, property, index).Handle; }
CC_EXPORT_readVariantRef { return Read<Engine::TVariantRef>(accessor, property, -1).Handle; }
CC_EXPORT_readListCount { return Engine::ReadListCount(accessor, property); }

// A property without a text (refused, or never written) hands out none.
CC_EXPORT_readString
{
  if (!text)
    return;
  const std::optional<TPropertyValue> value = Engine::ReadProperty(accessor, property, index);
  const QString* held = value ? std::get_if<QString>(&*value) : nullptr;
  *text = held ? Engine::DuplicateText(held->toUtf8()) : nullptr;
}

CC_EXPORT_insertInt { Engine::InsertValue(accessor, property, value, index); }
CC_EXPORT_insertObject { Engine::InsertValue(accessor, property, Engine::THandleRef{value}, index); }
// Nil inserts nothing, so the items already in the list keep their positions; an empty text is
// inserted as an item.
CC_EXPORT_insertString
{
  if (const auto text = OptionalTextOf(value))
    Engine::InsertValue(accessor, property, *text, index);
}
// The other inserts bring a value along; here the engine gets just the type, and its answer goes
// back to the caller, who has no handle for the new object yet.
CC_EXPORT_insertNewObject { return Engine::InsertNewObject(accessor, property, objectType, index); }

// Removes by value, so the type of the value tells the engine which kind of list is meant.
CC_EXPORT_removeInt { Engine::RemoveValue(accessor, property, value); }
CC_EXPORT_removeString
{
  if (const auto text = OptionalTextOf(value))
    Engine::RemoveValue(accessor, property, *text);
}
// A position says nothing about what the list holds, so the entries that remove by position or
// empty a list of values name the TPropertyKind themselves. It must match the kind in the entry's
// name.
CC_EXPORT_removeStringAtIndex { Engine::RemoveValueAt(accessor, property, TPropertyKind::TextList, index); }
CC_EXPORT_removeIntAtIndex { Engine::RemoveValueAt(accessor, property, TPropertyKind::IntList, index); }
CC_EXPORT_removeDoubleAtIndex { Engine::RemoveValueAt(accessor, property, TPropertyKind::DoubleList, index); }
CC_EXPORT_removeAllInts { Engine::RemoveAllValues(accessor, property, TPropertyKind::IntList); }
CC_EXPORT_removeAllDoubles { Engine::RemoveAllValues(accessor, property, TPropertyKind::DoubleList); }
CC_EXPORT_removeAllStrings { Engine::RemoveAllValues(accessor, property, TPropertyKind::TextList); }
// Any non-zero useGarbage counts as true. Object removals have engine calls of their own and
// therefore name no TPropertyKind.
CC_EXPORT_removeObject { Engine::RemoveObject(context, accessor, property, value, useGarbage != 0); }
CC_EXPORT_removeObjectAtIndex { Engine::RemoveObjectAt(context, accessor, property, index, useGarbage != 0); }
CC_EXPORT_removeAllObjects { Engine::RemoveAllObjects(context, accessor, property, useGarbage != 0); }

// Both positions go to the engine as they came; no range is checked here.
CC_EXPORT_reorderString { Engine::ReorderValue(accessor, property, TPropertyKind::TextList, itemIndex, newIndex); }
CC_EXPORT_reorderObject { Engine::ReorderValue(accessor, property, TPropertyKind::Objects, itemIndex, newIndex); }

// From here on the entries take the object's own handle, not an accessor, so the caller needs no
// beginReadWriteAccess to obtain the argument.
CC_EXPORT_getObjectType { return Engine::ObjectTypeOf(object); }
CC_EXPORT_getConnType { return Engine::ConnTypeOf(object); }
CC_EXPORT_getServerVersion { return Engine::ServerVersionOf(object); }
CC_EXPORT_getServiceProvider { return Engine::ServiceProviderOf(object); }

// These five differ just in the TAncestorKind they ask for; the walk from the object to that
// ancestor is the engine's.
CC_EXPORT_getCloud { return Engine::AncestorOf(object, Engine::TAncestorKind::Cloud); }
CC_EXPORT_getProject { return Engine::AncestorOf(object, Engine::TAncestorKind::Project); }
CC_EXPORT_getServer { return Engine::AncestorOf(object, Engine::TAncestorKind::Server); }
CC_EXPORT_getCatalog { return Engine::AncestorOf(object, Engine::TAncestorKind::Catalog); }
CC_EXPORT_getSchema { return Engine::AncestorOf(object, Engine::TAncestorKind::Schema); }
CC_EXPORT_getHolder { return Engine::HolderOf(object); }
CC_EXPORT_getParent { return Engine::ParentOf(object); }
