// The value types a collection's cells show (the core library's TCMDatasetValueType) and the
// conversion of a value into another of them. Binary values carry their subtype as the type:
// Function (1), UUID (4), MD5 (5), user-defined (128), any other subtype is Binary.
//
// A conversion keeps what the value says where the target can hold it: numbers between the
// number types (a fraction cut off for the integer types, a number out of range refused), texts
// read as numbers, Booleans ("true"/"false"), dates (ISO 8601), object ids (24 hex digits),
// documents and arrays (JSON), UUIDs, MD5 digests (32 hex digits) and regular expressions
// ("/pattern/flags"); any value becomes its text as a String; a value that is no array becomes
// an array of itself; MinKey and MaxKey take no value. What cannot be converted is refused
// with the reason, the value left as it was.
#pragma once

#include "documents/EngineDocuments.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Engine {

// The value types, numbered as the core library numbers them.
enum TCollectionValueType : int32_t {
  vtDefault = 0,
  vtDouble = 1,
  vtString = 2,
  vtDocument = 3,
  vtArray = 4,
  vtBinary = 5,
  vtFunction = 6,
  vtUUID = 7,
  vtMD5 = 8,
  vtUser = 9,
  vtUndefined = 10,
  vtOID = 11,
  vtBool = 12,
  vtDateTime = 13,
  vtNull = 14,
  vtRegex = 15,
  vtDBPointer = 16,
  vtCode = 17,
  vtSymbol = 18,
  vtCodeWScope = 19,
  vtInt32 = 20,
  vtTimestamp = 21,
  vtInt64 = 22,
  vtDecimal128 = 23,
  vtMaxKey = 24,
  vtMinKey = 25,
};

// The value type of a value; 0 (Default) for a missing one.
int32_t CollectionValueTypeOf(const Docs::TValue& value);
std::optional<Docs::TValue> ConvertCollectionValue(const Docs::TValue& value, int32_t valueType, QString& error);

} // namespace Engine
