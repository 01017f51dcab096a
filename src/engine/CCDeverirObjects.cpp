// The facade's members over the core library's objects: where an object stands (its holder,
// parent, project, server, catalog, schema, cloud), its type and connection kind, and the reads and
// writes of its properties through an accessor (TCCDeverir::beginReadAccess and its kin). Only
// the members that make, remove or encipher objects pass the context and are called on the facade;
// the others are static.
#include "engine/CCDeverirObjects.h"

#include "engine/LibCC.h"

// This and the getters below take the object's own handle, not an accessor as the read members do.
// Both are TDeverirHandle, so passing the wrong kind still compiles.
TDeverirHandle TCCDeverirObjectsFamily::getCatalog(TDeverirHandle object) { return LibCC::getCatalog(object); }

TDeverirHandle TCCDeverirObjectsFamily::getCloud(TDeverirHandle object) { return LibCC::getCloud(object); }

// The kind stays a plain int32_t; a caller that needs a TCCConnType has to cast it.
int32_t TCCDeverirObjectsFamily::getConnType(TDeverirHandle object) { return LibCC::getConnType(object); }

TDeverirHandle TCCDeverirObjectsFamily::getHolder(TDeverirHandle object) { return LibCC::getHolder(object); }

int32_t TCCDeverirObjectsFamily::getObjectType(TDeverirHandle object) { return LibCC::getObjectType(object); }

TDeverirHandle TCCDeverirObjectsFamily::getParent(TDeverirHandle object) { return LibCC::getParent(object); }

TDeverirHandle TCCDeverirObjectsFamily::getProject(TDeverirHandle object) { return LibCC::getProject(object); }

TDeverirHandle TCCDeverirObjectsFamily::getSchema(TDeverirHandle object) { return LibCC::getSchema(object); }

TDeverirHandle TCCDeverirObjectsFamily::getServer(TDeverirHandle object) { return LibCC::getServer(object); }

int32_t TCCDeverirObjectsFamily::getServerVersion(TDeverirHandle object) { return LibCC::getServerVersion(object); }

int32_t TCCDeverirObjectsFamily::getServiceProvider(TDeverirHandle object) { return LibCC::getServiceProvider(object); }

// The value comes before the index, and an int converts silently to either type, so swapped
// arguments compile: value 7 at index 0 would become value 0 at index 7.
void TCCDeverirObjectsFamily::insertInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index)
{
  LibCC::insertInt(accessor, property, value, index);
}

// Unlike insertObject, which takes a handle the caller already has, this one makes the object from
// objectType and returns its handle. Making it needs the context, so the member cannot be static.
TDeverirHandle TCCDeverirObjectsFamily::insertNewObject(TDeverirHandle accessor, int32_t property, int32_t objectType,
                                                        int64_t index)
{
  return LibCC::insertNewObject(FCCHandle, accessor, property, objectType, index);
}

void TCCDeverirObjectsFamily::insertObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value,
                                           int64_t index)
{
  LibCC::insertObject(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::insertString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index)
{
  LibCC::insertString(accessor, property, value, index);
}

// The answer is the entry's uint8_t, not a C++ bool; test it against zero rather than comparing it
// with true.
uint8_t TCCDeverirObjectsFamily::readBool(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readBool(accessor, property, index);
}

double TCCDeverirObjectsFamily::readDouble(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readDouble(accessor, property, index);
}

// The caller picks the member that fits the property's type. Nothing here checks the choice, and
// each width and signedness has its own entry.
int32_t TCCDeverirObjectsFamily::readInt(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readInt(accessor, property, index);
}

int64_t TCCDeverirObjectsFamily::readInt64(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readInt64(accessor, property, index);
}

TDeverirHandle TCCDeverirObjectsFamily::readInterface(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readInterface(accessor, property, index);
}

// The count is unsigned and 32 bits wide while the indexes are int64_t. Widen it before
// subtracting: for an empty list, count - 1 in uint32_t gives 4294967295, not -1.
uint32_t TCCDeverirObjectsFamily::readListCount(TDeverirHandle accessor, int32_t property)
{
  return LibCC::readListCount(accessor, property);
}

TDeverirHandle TCCDeverirObjectsFamily::readObject(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readObject(accessor, property, index);
}

// The entry writes straight to the caller's pointer. No TCCTextResult stands in between as in the
// QString members of other families, so this member releases nothing.
void TCCDeverirObjectsFamily::readString(TDeverirHandle accessor, int32_t property, int64_t index, char** text)
{
  LibCC::readString(accessor, property, index, text);
}

// Values above 2147483647 do not fit an int32_t, so keep the answer unsigned.
uint32_t TCCDeverirObjectsFamily::readUInt(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readUInt(accessor, property, index);
}

uint64_t TCCDeverirObjectsFamily::readUInt64(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readUInt64(accessor, property, index);
}

uint8_t TCCDeverirObjectsFamily::readUInt8(TDeverirHandle accessor, int32_t property, int64_t index)
{
  return LibCC::readUInt8(accessor, property, index);
}

// Takes no index, as does writeVariantRef: the property alone says which reference is meant.
TDeverirHandle TCCDeverirObjectsFamily::readVariantRef(TDeverirHandle accessor, int32_t property)
{
  return LibCC::readVariantRef(accessor, property);
}

void TCCDeverirObjectsFamily::removeAllDoubles(TDeverirHandle accessor, int32_t property)
{
  LibCC::removeAllDoubles(accessor, property);
}

void TCCDeverirObjectsFamily::removeAllInts(TDeverirHandle accessor, int32_t property)
{
  LibCC::removeAllInts(accessor, property);
}

// Removing objects takes the context and the useGarbage choice, which the removals of doubles,
// ints and strings do without; hence this one is called on a facade and those are static.
void TCCDeverirObjectsFamily::removeAllObjects(TDeverirHandle accessor, int32_t property, uint8_t useGarbage)
{
  LibCC::removeAllObjects(FCCHandle, accessor, property, useGarbage);
}

void TCCDeverirObjectsFamily::removeAllStrings(TDeverirHandle accessor, int32_t property)
{
  LibCC::removeAllStrings(accessor, property);
}

void TCCDeverirObjectsFamily::removeDoubleAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  LibCC::removeDoubleAtIndex(accessor, property, index);
}

// The last argument is a value, not a position: 2 asks for the item equal to 2, while the item at
// index 2 is removed with removeIntAtIndex. An int fits both, so the compiler does not catch the
// wrong choice.
void TCCDeverirObjectsFamily::removeInt(TDeverirHandle accessor, int32_t property, int32_t value)
{
  LibCC::removeInt(accessor, property, value);
}

void TCCDeverirObjectsFamily::removeIntAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  LibCC::removeIntAtIndex(accessor, property, index);
}

// Finds the object by its handle, whereas removeObjectAtIndex goes by position. useGarbage is
// passed on unchanged in both.
void TCCDeverirObjectsFamily::removeObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value,
                                           uint8_t useGarbage)
{
  LibCC::removeObject(FCCHandle, accessor, property, value, useGarbage);
}

void TCCDeverirObjectsFamily::removeObjectAtIndex(TDeverirHandle accessor, int32_t property, int64_t index,
                                                  uint8_t useGarbage)
{
  LibCC::removeObjectAtIndex(FCCHandle, accessor, property, index, useGarbage);
}

// Goes by the text itself; removeStringAtIndex is the one that goes by position.
void TCCDeverirObjectsFamily::removeString(TDeverirHandle accessor, int32_t property, const char* value)
{
  LibCC::removeString(accessor, property, value);
}

void TCCDeverirObjectsFamily::removeStringAtIndex(TDeverirHandle accessor, int32_t property, int64_t index)
{
  LibCC::removeStringAtIndex(accessor, property, index);
}

// Both positions are int64_t, so swapped arguments compile: the item's present index comes first,
// the new one second. reorderString keeps the same order.
void TCCDeverirObjectsFamily::reorderObject(TDeverirHandle accessor, int32_t property, int64_t itemIndex,
                                            int64_t newIndex)
{
  LibCC::reorderObject(accessor, property, itemIndex, newIndex);
}

void TCCDeverirObjectsFamily::reorderString(TDeverirHandle accessor, int32_t property, int64_t itemIndex,
                                            int64_t newIndex)
{
  LibCC::reorderString(accessor, property, itemIndex, newIndex);
}

// A bool argument arrives as 1 or 0. Other numbers are first cut to eight bits, so 2 stays 2 but
// 256 becomes 0.
void TCCDeverirObjectsFamily::writeBool(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index)
{
  LibCC::writeBool(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeDouble(TDeverirHandle accessor, int32_t property, double value, int64_t index)
{
  LibCC::writeDouble(accessor, property, value, index);
}

// The value is handed over as given and nothing is enciphered at this level. The entry takes the
// context, so this needs a facade object where writeString does not.
void TCCDeverirObjectsFamily::writeEncryptedString(TDeverirHandle accessor, int32_t property, const char* value,
                                                   int64_t index)
{
  LibCC::writeEncryptedString(FCCHandle, accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeInt(TDeverirHandle accessor, int32_t property, int32_t value, int64_t index)
{
  LibCC::writeInt(accessor, property, value, index);
}

// Value and index have the same type here, so only their order tells them apart: value first,
// index last.
void TCCDeverirObjectsFamily::writeInt64(TDeverirHandle accessor, int32_t property, int64_t value, int64_t index)
{
  LibCC::writeInt64(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeObject(TDeverirHandle accessor, int32_t property, TDeverirHandle value,
                                          int64_t index)
{
  LibCC::writeObject(accessor, property, value, index);
}

// The pointer has to stay valid only until the call is made and returns at this level, so
// text.toUtf8().constData() may be written directly in the argument list; the temporary lives to
// the end of that statement.
void TCCDeverirObjectsFamily::writeString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index)
{
  LibCC::writeString(accessor, property, value, index);
}

// A negative int converts silently: -1 arrives as 4294967295. Use writeInt for signed properties.
void TCCDeverirObjectsFamily::writeUInt(TDeverirHandle accessor, int32_t property, uint32_t value, int64_t index)
{
  LibCC::writeUInt(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeUInt64(TDeverirHandle accessor, int32_t property, uint64_t value, int64_t index)
{
  LibCC::writeUInt64(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeUInt8(TDeverirHandle accessor, int32_t property, uint8_t value, int64_t index)
{
  LibCC::writeUInt8(accessor, property, value, index);
}

void TCCDeverirObjectsFamily::writeVariantRef(TDeverirHandle accessor, int32_t property, TDeverirHandle value)
{
  LibCC::writeVariantRef(accessor, property, value);
}
