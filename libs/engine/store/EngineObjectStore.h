// The engine's objects. Each has an object type (EngineObjectTypes.h), the handle of its
// parent, and properties by number of the kinds its type fixes; a plain property is absent until
// it is written, every list property exists empty from the start.
//
// Properties are reached through accessors, one per open bracket:
//  - a read accessor shares the object with other readers;
//  - a read-write accessor has it alone, so such brackets follow one another, whichever thread
//    opens or closes them;
//  - an unsafe accessor excludes nothing and waits for nothing (the control panels read through
//    it while a worker may be writing); each single read is still whole.
// A thread that holds a read or read-write bracket on an object and asks for one that would wait
// for its own bracket (read-write on top of either, read on top of read-write) is refused with
// nil instead of waiting for ever: brackets are never upgraded.
//
// Reads go through any accessor, writes, inserts, removals and reorders only through a
// read-write one; each to a property that the object's type has, with a value of the property's
// kind, and an index inside the list. Anything else is refused: the entry does nothing and
// answers the default (nil, 0, False, no text). A handle property whose object has gone reads
// as nil. All of it may run on any thread.
//
// Removing a child object removes everything below it: their handles are refused from then on,
// by new brackets and by every query. Brackets already open on them keep reading the values
// they had until they close. With useGarbage the removed objects stay in memory, in the garbage
// list of the context, until the context is released; without it they go when the last bracket
// on them closes.
#pragma once

#include "cc_engine.h"
#include "store/EngineObjectTypes.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace Engine {

using TObjectList = std::vector<TDeverirHandle>;

// Handles held by a property, apart by kind so that a value names its kind.
struct THandleRef {
  TDeverirHandle Handle = 0;
  bool operator==(const THandleRef&) const = default;
};
struct TInterfaceRef {
  TDeverirHandle Handle = 0;
  bool operator==(const TInterfaceRef&) const = default;
};
struct TVariantRef {
  TDeverirHandle Handle = 0;
  bool operator==(const TVariantRef&) const = default;
};
struct THandleList {
  TObjectList Items;
  bool operator==(const THandleList&) const = default;
};
using TIntList = std::vector<int32_t>;
using TDoubleList = std::vector<double>;
using TTextList = std::vector<QString>;

// The alternatives stand in the order of TPropertyKind.
using TPropertyValue =
  std::variant<bool, int32_t, uint32_t, int64_t, double, QString, TObjectList, uint8_t, uint64_t, THandleRef,
               TInterfaceRef, TVariantRef, TIntList, TDoubleList, TTextList, THandleList>;

enum class TAccessKind { Read, ReadWrite, Unsafe };

// Nil for a type that nobody registered.
TDeverirHandle CreateObject(TObjectType type, TDeverirHandle parent);
// An object of a registered type whose properties follow properties instead of its type's: the
// objects of one type whose properties differ by a kind they carry (a control node's numbers
// mean other things in a check box than in a section). properties live as long as the process.
TDeverirHandle CreateObjectWithProperties(TObjectType type, TDeverirHandle parent, const TPropertyDefs& properties);

// Waits while the object's data is held by a bracket that excludes this one; nil for a handle
// that is no live object and for an upgrade on the same thread.
TDeverirHandle BeginAccess(TDeverirHandle object, TAccessKind kind);
void EndAccess(TDeverirHandle accessor);
// Called, on the closing thread and after the bracket has gone, whenever a read-write bracket
// closes; one observer at a time (nil removes it).
void SetWriteClosedObserver(void (*observer)(TDeverirHandle object));

// index -1 reads the plain property; from 0 it reads an element of a list, which comes back as
// int32_t (Integer lists), double, QString or THandleRef (lists of objects). Nothing for a
// refusal or an absent property.
std::optional<TPropertyValue> ReadProperty(TDeverirHandle accessor, int32_t property, int64_t index);

// index -1 writes the plain property; from 0 it replaces an element of a list of the value's
// element kind (int32_t, double, QString, THandleRef). A THandleRef names a live object or is
// nil. A TVariantRef is taken over by the object, which releases the value it held before and
// releases the value it holds when it leaves the store; the caller no longer deletes it.
void WriteProperty(TDeverirHandle accessor, int32_t property, const TPropertyValue& value, int64_t index);
// Stores the engine's enciphered form of a secret in a text property (or element). Refused
// while the program has registered no enciphering callback: a secret is never stored in clear.
void WriteEncryptedText(TDeverirHandle accessor, int32_t property, const QString& plain, int64_t index);

// Inserts into an Integer, Double, text or handle list at index (-1 appends, the count appends
// too). The core library has no entry for Doubles: the engine's families fill those lists.
void InsertValue(TDeverirHandle accessor, int32_t property, const TPropertyValue& element, int64_t index);
// A new child of the given type at index (-1 appends) of a list of child objects; its handle.
TDeverirHandle InsertNewObject(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index);
// Values by property number, for writing several at once.
using TValueMap = std::map<int32_t, TPropertyValue>;
// The same with the child's values in place before anybody can see it: plain values of their
// properties' kinds and whole Integer and text lists; others are left out.
// properties, when given, replace the type's (CreateObjectWithProperties).
TDeverirHandle InsertNewObjectWith(TDeverirHandle accessor, int32_t property, int32_t type, int64_t index,
                                   TValueMap values, const TPropertyDefs* properties = nullptr);
// Writes such values at once through a read-write accessor.
void WriteValues(TDeverirHandle accessor, const TValueMap& values);

// Removes the first element equal to element from an Integer, text or handle list.
void RemoveValue(TDeverirHandle accessor, int32_t property, const TPropertyValue& element);
// Removes the element at index, or all elements, of a list of the kind.
void RemoveValueAt(TDeverirHandle accessor, int32_t property, TPropertyKind listKind, int64_t index);
void RemoveAllValues(TDeverirHandle accessor, int32_t property, TPropertyKind listKind);

// Child objects leave the store with everything below them (see the top of this header);
// from a handle list only the reference goes. context names the garbage list.
void RemoveObject(TDeverirHandle context, TDeverirHandle accessor, int32_t property, TDeverirHandle object,
                  bool useGarbage);
void RemoveObjectAt(TDeverirHandle context, TDeverirHandle accessor, int32_t property, int64_t index, bool useGarbage);
void RemoveAllObjects(TDeverirHandle context, TDeverirHandle accessor, int32_t property, bool useGarbage);

// Moves the element at itemIndex so that it stands at newIndex: text lists for the Text kind,
// lists of child objects and handle lists for the Objects kind.
void ReorderValue(TDeverirHandle accessor, int32_t property, TPropertyKind listKind, int64_t itemIndex,
                  int64_t newIndex);

// Questions about a live object that need no bracket; 0 or nil otherwise.
int32_t ObjectTypeOf(TDeverirHandle object);
// The value of the trait property (TObjectTraits) of the object or of its nearest ancestor whose
// type has one; so too getServerVersion and getServiceProvider.
int32_t ConnTypeOf(TDeverirHandle object);
// The information rows of the object's type (EngineObjectTypes.h); none for a type without.
TObjectInfoRows ObjectInfoOf(TDeverirHandle object);
// The service provider trait (TObjectTraits) of the object or its nearest ancestor with one; a
// connection keeps its provider in its settings instead (getServiceProvider, EngineServers.cpp).
int32_t ServiceProviderTrait(TDeverirHandle object);
// The parent while it lives (for a top object, the context object).
TDeverirHandle ParentOf(TDeverirHandle object);
// The nearest ancestor (the object itself not included) of the kind; getHolder answers the
// nearest that is a server, catalog, schema or project.
TDeverirHandle AncestorOf(TDeverirHandle object, TAncestorKind kind);

// One read-write bracket on one object for as long as the writer lives; a nil object gives a
// writer whose writes do nothing.
class TObjectWriter {
public:
  explicit TObjectWriter(TDeverirHandle object) : FAccessor(object ? BeginAccess(object, TAccessKind::ReadWrite) : 0) {}
  ~TObjectWriter()
  {
    if (FAccessor)
      EndAccess(FAccessor);
  }
  TObjectWriter(const TObjectWriter&) = delete;
  TObjectWriter& operator=(const TObjectWriter&) = delete;

  void Set(int32_t property, const TPropertyValue& value) { WriteProperty(FAccessor, property, value, -1); }
  void Add(int32_t property, const TPropertyValue& element) { InsertValue(FAccessor, property, element, -1); }
  void ClearTexts(int32_t property) { RemoveAllValues(FAccessor, property, TPropertyKind::TextList); }
  void ClearHandles(int32_t property) { RemoveAllValues(FAccessor, property, TPropertyKind::HandleList); }
  TDeverirHandle NewChild(int32_t property, int32_t type) { return InsertNewObject(FAccessor, property, type, -1); }
  TDeverirHandle Accessor() const { return FAccessor; }

private:
  const TDeverirHandle FAccessor;
};

// Takes an object that no list owns (the top of a tree) out of the store with everything below it.
void DestroyObject(TDeverirHandle object);

// Opens the garbage list of a new context: from then on the objects removed with useGarbage for
// it are kept until ReleaseGarbage, which the context calls when it goes and which closes the list.
void OpenGarbage(TDeverirHandle context);
void ReleaseGarbage(TDeverirHandle context);

// Private exports for tests; no stand-in entry serves them.
// What an object holds, taken whole under its value lock but without a bracket, so that a test
// may look while it holds one.
struct TObjectContents {
  int32_t Type = 0;
  TDeverirHandle Parent = 0;
  std::map<int32_t, TPropertyValue> Properties;
};
std::optional<TObjectContents> ReadObjectContents(TDeverirHandle object);
// One property of a live object, taken the same way: nothing for an object that is gone or a
// property it does not hold. Its cost follows the property alone, not the whole object.
std::optional<TPropertyValue> ReadObjectProperty(TDeverirHandle object, int32_t property);
// Whether the handle is a live object.
bool ObjectExists(TDeverirHandle object);
// How many removed objects the context keeps.
size_t GarbageCount(TDeverirHandle context);

// Reads of one property of a live object, taken whole without a bracket, so that they may run
// while the caller holds one; nothing for an absent property or a value of another kind.
template <class T>
std::optional<T> ReadPlain(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> held = ReadObjectProperty(object, property);
  const T* value = held ? std::get_if<T>(&*held) : nullptr;
  return value ? std::optional<T>(*value) : std::nullopt;
}
QString ReadText(TDeverirHandle object, int32_t property);
TDeverirHandle ReadHandle(TDeverirHandle object, int32_t property);
TObjectList ReadChildren(TDeverirHandle object, int32_t property);
// A write in a read-write bracket of its own.
void WriteValue(TDeverirHandle object, int32_t property, const TPropertyValue& value);
// Puts texts in place of all elements of a text list. The write runs inside the read-write
// bracket the calling thread holds on the object, or else in one of its own; it is refused
// while the calling thread holds only a read bracket there.
void ReplaceTexts(TDeverirHandle object, int32_t property, const TTextList& texts);

} // namespace Engine
