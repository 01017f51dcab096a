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

#include "EngineDocuments.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Engine {

// The value type of a value; 0 (Default) for a missing one.
int32_t CollectionValueTypeOf(const Docs::TValue& value);
std::optional<Docs::TValue> ConvertCollectionValue(const Docs::TValue& value, int32_t valueType, QString& error);

} // namespace Engine
