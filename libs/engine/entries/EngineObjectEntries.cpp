// Objects and their properties, over the engine's object store. Handles are unique across
// contexts, so the entries that take the context need it for nothing more than the garbage list
// of removals.
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QString>
#include <optional>

namespace Engine {

namespace {

// The value of the alternative T read through the accessor; T() when refused or absent.
template <class T>
T Read(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // The value stays in a local because held points into it; the answer is copied out before it
  // goes. std::get_if converts nothing: the held alternative must be exactly T. A property holding
  // int32_t 5 and asked for as uint32_t therefore reads 0, the same answer a refused read gives.
  const std::optional<TPropertyValue> value = ReadProperty(accessor, property, index);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T();
}

// A nil text is no text: refused like a value of another kind.
std::optional<QString> OptionalTextOf(const char* value)
{
  // An empty text is still a text: "" gives a filled optional and reaches the store, while nil
  // gives nullopt and the calling entry leaves the store alone.
  return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

TDeverirHandle GetOptions(TDeverirHandle context) { return ContextOptions(context); }

// The three Begin entries differ only in the access kind they ask for. The accessor handle they
// answer is what the read, write, insert and remove entries take, until EndAccess gives it back.
TDeverirHandle BeginReadWriteAccess(TDeverirHandle context, TDeverirHandle object)
{
  return BeginAccess(object, TAccessKind::ReadWrite);
}
// The single argument picks the store's EndAccess. Passing the context along as well would make
// this entry call itself without end.
void EndAccess(TDeverirHandle context, TDeverirHandle accessor) { EndAccess(accessor); }

void WriteBool(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index)
{
  // The comparison makes the value a bool, the alternative ReadBool asks for, and folds every
  // nonzero byte into true. Passing the byte itself would hand over a uint8_t, as WriteUInt8 does.
  WriteProperty(accessor, property, value != 0, index);
}
void WriteInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}
void WriteUInt(TDeverirHandle accessor, int32_t property, uint32_t value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}
void WriteInt64(TDeverirHandle accessor, int32_t property, int64_t value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}
void WriteDouble(TDeverirHandle accessor, int32_t property, double value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}

void WriteUInt8(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}
void WriteUInt64(TDeverirHandle accessor, int32_t property, uint64_t value, int64_t index)
{
  WriteProperty(accessor, property, value, index);
}
void WriteObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value, int64_t index)
{
  // The wrapper marks the value as an object's handle and keeps it apart from plain numbers and
  // from the TVariantRef below. ReadObject asks for this same wrapper, so the two must change
  // together.
  WriteProperty(accessor, property, THandleRef{value}, index);
}
void WriteVariantRef(TDeverirHandle accessor, int32_t property, TDeverirHandle value)
{
  // The entry takes no index and passes -1 in its place; ReadVariantRef reads with the same -1.
  WriteProperty(accessor, property, TVariantRef{value}, -1);
}

void WriteString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index)
{
  // With nil the property keeps what it had; emptying it takes "".
  if (const auto text = OptionalTextOf(value))
    WriteProperty(accessor, property, *text, index);
}

void WriteEncryptedString(TDeverirHandle context, TDeverirHandle accessor, int32_t property, const char* value,
                          int64_t index)
{
  // The text goes through a store call of its own, not WriteProperty, so that it is not written as
  // a plain text.
  if (const auto text = OptionalTextOf(value))
    WriteEncryptedText(accessor, property, *text, index);
}

uint8_t ReadBool(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // A refused read gives 0 just as a stored false does, so the caller cannot tell the two apart
  // from the answer.
  return Read<bool>(accessor, property, index) ? 1 : 0;
}
uint8_t ReadUInt8(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<uint8_t>(accessor, property, index);
}
int32_t ReadInt(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<int32_t>(accessor, property, index);
}
uint32_t ReadUInt(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<uint32_t>(accessor, property, index);
}
int64_t ReadInt64(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<int64_t>(accessor, property, index);
}
uint64_t ReadUInt64(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<uint64_t>(accessor, property, index);
}
double ReadDouble(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<double>(accessor, property, index);
}
TDeverirHandle ReadObject(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // Only the handle inside the wrapper is handed out; for a refused read it is that of a
  // default-made THandleRef.
  return Read<THandleRef>(accessor, property, index).Handle;
}
TDeverirHandle ReadInterface(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return Read<TInterfaceRef>(accessor, property, index).Handle;
}
TDeverirHandle ReadVariantRef(TDeverirHandle accessor, int32_t property)
{
  return Read<TVariantRef>(accessor, property, -1).Handle;
}

// A property without a text (refused, or never written) hands out none.
void ReadString(TDeverirHandle accessor, int32_t property, int64_t index, char** text)
{
  if (!text)
    return;
  // Read<QString> would not do here: it turns a refused read into an empty text, while this entry
  // must answer nil for that and a text for a stored "". The UTF-8 bytes are a temporary that dies
  // with the statement, hence the duplicate.
  const std::optional<TPropertyValue> value = ReadProperty(accessor, property, index);
  const QString* held = value ? std::get_if<QString>(&*value) : nullptr;
  *text = held ? DuplicateText(held->toUtf8()) : nullptr;
}

void InsertInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index)
{
  InsertValue(accessor, property, value, index);
}
void InsertObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value, int64_t index)
{
  InsertValue(accessor, property, THandleRef{value}, index);
}
void InsertString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index)
{
  if (const auto text = OptionalTextOf(value))
    InsertValue(accessor, property, *text, index);
}
TDeverirHandle InsertNewObject(TDeverirHandle context, TDeverirHandle accessor, int32_t property, int32_t objectType,
                               int64_t index)
{
  // Leaving the context out picks the store's function of the same name; with all five arguments
  // the entry would call itself.
  return InsertNewObject(accessor, property, objectType, index);
}

void RemoveInt(TDeverirHandle accessor, int32_t property, int32_t value) { RemoveValue(accessor, property, value); }
void RemoveString(TDeverirHandle accessor, int32_t property, const char* value)
{
  // Removal here goes by the text's value, not by its place in the list, and nil removes nothing.
  if (const auto text = OptionalTextOf(value))
    RemoveValue(accessor, property, *text);
}
void RemoveStringAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  // The entry's name alone tells which kind of list is meant, so each of these entries states the
  // kind to the store along with the index.
  RemoveValueAt(accessor, property, TPropertyKind::TextList, index);
}
void RemoveIntAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  RemoveValueAt(accessor, property, TPropertyKind::IntList, index);
}
void RemoveDoubleAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  RemoveValueAt(accessor, property, TPropertyKind::DoubleList, index);
}
void RemoveAllInts(TDeverirHandle accessor, int32_t property)
{
  RemoveAllValues(accessor, property, TPropertyKind::IntList);
}
void RemoveAllDoubles(TDeverirHandle accessor, int32_t property)
{
  RemoveAllValues(accessor, property, TPropertyKind::DoubleList);
}
void RemoveAllStrings(TDeverirHandle accessor, int32_t property)
{
  RemoveAllValues(accessor, property, TPropertyKind::TextList);
}
void RemoveObject(TDeverirHandle context, TDeverirHandle accessor, int32_t property, TDeverirHandle value,
                  uint8_t useGarbage)
{
  // The comparison matters beyond its value: a bool as the last argument picks the store's
  // overload, while the bare uint8_t would match this entry exactly and recurse. The same holds
  // for RemoveAllObjects below.
  RemoveObject(context, accessor, property, value, useGarbage != 0);
}
void RemoveObjectAtIndex(TDeverirHandle context, TDeverirHandle accessor, int32_t property, int64_t index,
                         uint8_t useGarbage)
{
  RemoveObjectAt(context, accessor, property, index, useGarbage != 0);
}
void RemoveAllObjects(TDeverirHandle context, TDeverirHandle accessor, int32_t property, uint8_t useGarbage)
{
  RemoveAllObjects(context, accessor, property, useGarbage != 0);
}

void ReorderString(TDeverirHandle accessor, int32_t property, int64_t itemIndex, int64_t newIndex)
{
  // Texts and objects share one store function, told apart by the kind; both indexes are passed on
  // as they came.
  ReorderValue(accessor, property, TPropertyKind::TextList, itemIndex, newIndex);
}
void ReorderObject(TDeverirHandle accessor, int32_t property, int64_t itemIndex, int64_t newIndex)
{
  ReorderValue(accessor, property, TPropertyKind::Objects, itemIndex, newIndex);
}

int32_t GetObjectType(TDeverirHandle object) { return ObjectTypeOf(object); }
int32_t GetConnType(TDeverirHandle object) { return ConnTypeOf(object); }

// These five lookups share one store function and differ only in the ancestor kind asked for;
// GetParent names no kind.
TDeverirHandle GetCloud(TDeverirHandle object) { return AncestorOf(object, TAncestorKind::Cloud); }
TDeverirHandle GetProject(TDeverirHandle object) { return AncestorOf(object, TAncestorKind::Project); }
TDeverirHandle GetServer(TDeverirHandle object) { return AncestorOf(object, TAncestorKind::Server); }
TDeverirHandle GetCatalog(TDeverirHandle object) { return AncestorOf(object, TAncestorKind::Catalog); }
TDeverirHandle GetSchema(TDeverirHandle object) { return AncestorOf(object, TAncestorKind::Schema); }
TDeverirHandle GetParent(TDeverirHandle object) { return ParentOf(object); }

TDeverirHandle BeginReadAccess(TDeverirHandle context, TDeverirHandle object)
{
  return BeginAccess(object, TAccessKind::Read);
}
TDeverirHandle BeginUnsafeAccess(TDeverirHandle context, TDeverirHandle object)
{
  return BeginAccess(object, TAccessKind::Unsafe);
}

// The information rows of the object's type, appended in parallel; a type without any leaves
// the vectors as they came.
void ObtainObjectInfo(TDeverirHandle context, TDeverirHandle object, TDeverirHandle names, TDeverirHandle indexes,
                      TDeverirHandle subObjectIdentifiers, TDeverirHandle valueKinds)
{
  // Every row adds one element to each of the four vectors, so equal positions describe the same
  // row. That holds only if they arrive equally long: with 3 elements in each, the first row lands
  // at position 3 in all four.
  for (const TObjectInfoRow& row : ObjectInfoOf(object)) {
    StrVectorAppend(names, row.Name);
    IntVectorAppend(indexes, row.Property);
    IntVectorAppend(subObjectIdentifiers, row.SubObject);
    IntVectorAppend(valueKinds, row.ValueKind);
  }
}

} // namespace Engine
