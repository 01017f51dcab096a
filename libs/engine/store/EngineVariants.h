// Variant values, maps and lists: typed values behind handles, where a value may wrap a map
// (values under UTF-8 keys, in the order the keys were first set) or a list (values by position),
// nested to any depth.
//
// Ownership: a value stored in a map or list, and a map or list wrapped into a value, belongs to
// that container from then on; deleting the outermost value, map or list releases everything in
// it. Handles read out of a container are borrowed and live as long as it does. A value, map or
// list that already belongs to a container is refused by every entry that would take it over or
// delete it, and so is a store that would put a container inside itself.
//
// Refusals: an unknown or stale handle, or one of another kind (a map where a value is expected,
// a value of another type), answers nil, 0, False or an empty text and changes nothing. Readers
// answer only for a value of their own type. All of it is thread-safe behind one lock.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>
#include <QJsonValue>

namespace Engine {

TDeverirHandle VariantCreateString(const QByteArray& value);
TDeverirHandle VariantCreateBool(bool value);
TDeverirHandle VariantCreateInt(int32_t value);
TDeverirHandle VariantCreateInt64(int64_t value);
TDeverirHandle VariantCreateFloat(float value);
TDeverirHandle VariantCreateDouble(double value);
TDeverirHandle VariantCreateWeakPointer(void* value);
// Wraps a map or list that belongs to nothing yet; nil otherwise.
TDeverirHandle VariantCreateMap(TDeverirHandle map);
TDeverirHandle VariantCreateList(TDeverirHandle list);

// Takes newValue over: value gets its type and contents (releasing what it held before) and the
// handle newValue is released. Refused when newValue belongs to a container, is value itself or
// holds value.
void VariantSetValue(TDeverirHandle value, TDeverirHandle newValue);
// Releases a value that belongs to no container, with everything it wraps.
void VariantDelete(TDeverirHandle value);

// Whether value is a string value; text receives its bytes, NUL characters included.
bool VariantAsString(TDeverirHandle value, QByteArray& text);
int32_t VariantAsInt(TDeverirHandle value);
bool VariantAsBool(TDeverirHandle value);
int64_t VariantAsInt64(TDeverirHandle value);
float VariantAsFloat(TDeverirHandle value);
double VariantAsDouble(TDeverirHandle value);
void* VariantAsWeakPointer(TDeverirHandle value);
TDeverirHandle VariantAsMap(TDeverirHandle value);
TDeverirHandle VariantAsList(TDeverirHandle value);

TDeverirHandle VariantMapCreate();
void VariantMapDelete(TDeverirHandle map);
// Stores value under key; a value already under the key is released, the key keeps its place.
void VariantMapSet(TDeverirHandle map, const QByteArray& key, TDeverirHandle value);
TDeverirHandle VariantMapGet(TDeverirHandle map, const QByteArray& key);
int64_t VariantMapSize(TDeverirHandle map);
// Whether index is a position of the map; key receives the key there.
bool VariantMapKey(TDeverirHandle map, int64_t index, QByteArray& key);

TDeverirHandle VariantListCreate();
void VariantListDelete(TDeverirHandle list);
// Inserts at index, from 0 to the size; -1 appends.
void VariantListAdd(TDeverirHandle list, TDeverirHandle value, int64_t index);
// Replaces the value at an existing position and releases the one it held.
void VariantListSet(TDeverirHandle list, TDeverirHandle value, int64_t index);
TDeverirHandle VariantListGet(TDeverirHandle list, int64_t index);
int64_t VariantListSize(TDeverirHandle list);

// A new value built from JSON, as the engine hands structured answers out: an object becomes a
// map value (keys in the object's order), an array a list value, a string a string value, a
// Boolean a Boolean value, an integral number an Integer value or, beyond 32 bits, an Int64
// value, any other number a Double value. Null and undefined give nil and are left out of maps
// and lists. The caller deletes the value.
TDeverirHandle VariantFromJson(const QJsonValue& json);

} // namespace Engine
