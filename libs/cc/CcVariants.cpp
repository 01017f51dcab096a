// Variant values, maps and lists. Texts cross as UTF-8 (string values as any bytes); texts handed
// out are released with freeString.
#include "cc_exports.h"

#include "engine/EngineTexts.h"
#include "engine/EngineVariants.h"

#include <QByteArray>

namespace {

// Nil becomes an empty text. The length is found by looking for the terminating NUL, so a text is
// cut at its first NUL character: the bytes a, b, NUL, c arrive as the two bytes "ab".
QByteArray TextBytes(const char* text) { return QByteArray(text ? text : ""); }

} // namespace

// Since TextBytes stops at a NUL, a string value created here holds none, although variantAsString
// can hand out values that do.
CC_EXPORT_variantCreateString { return Engine::VariantCreateString(TextBytes(value)); }
// Any non-zero value is stored as true, so variantAsBool has to give back 1 and not the original
// number.
CC_EXPORT_variantCreateBool { return Engine::VariantCreateBool(value != 0); }
CC_EXPORT_variantCreateInt { return Engine::VariantCreateInt(value); }
CC_EXPORT_variantCreateInt64 { return Engine::VariantCreateInt64(value); }
CC_EXPORT_variantCreateFloat { return Engine::VariantCreateFloat(value); }
CC_EXPORT_variantCreateDouble { return Engine::VariantCreateDouble(value); }
CC_EXPORT_variantCreateWeakPointer { return Engine::VariantCreateWeakPointer(value); }
CC_EXPORT_variantCreateMap { return Engine::VariantCreateMap(map); }
CC_EXPORT_variantCreateList { return Engine::VariantCreateList(list); }
CC_EXPORT_variantSetValue { Engine::VariantSetValue(vRef, vRefNewValue); }
CC_EXPORT_variantDelete { Engine::VariantDelete(vRef); }

// The byte length as the result, the bytes (NUL characters included) through value; nil and 0
// for anything but a string value.
CC_EXPORT_variantAsString
{
  QByteArray text;
  const bool isString = Engine::VariantAsString(vRef, text);
  *value = isString ? Engine::DuplicateText(text) : nullptr;
  return isString ? static_cast<int32_t>(text.size()) : 0;
}

// Unlike variantAsString, this entry and the ones below do not report whether the value was of the
// kind asked for; the caller gets whatever the engine answers.
CC_EXPORT_variantAsInt { return Engine::VariantAsInt(vRef); }
CC_EXPORT_variantAsBool { return Engine::VariantAsBool(vRef) ? 1 : 0; }
CC_EXPORT_variantAsInt64 { return Engine::VariantAsInt64(vRef); }
CC_EXPORT_variantAsFloat { return Engine::VariantAsFloat(vRef); }
CC_EXPORT_variantAsDouble { return Engine::VariantAsDouble(vRef); }
CC_EXPORT_variantAsWeakPointer { return Engine::VariantAsWeakPointer(vRef); }
CC_EXPORT_variantAsMap { return Engine::VariantAsMap(vRef); }
CC_EXPORT_variantAsList { return Engine::VariantAsList(vRef); }

CC_EXPORT_variantMapCreate { return Engine::VariantMapCreate(); }
CC_EXPORT_variantMapDelete { Engine::VariantMapDelete(map); }
// Set and get turn the key into bytes in the same way, so a nil key and an empty key name the same
// entry.
CC_EXPORT_variantMapSet { Engine::VariantMapSet(map, TextBytes(key), value); }
CC_EXPORT_variantMapGet { return Engine::VariantMapGet(map, TextBytes(key)); }
CC_EXPORT_variantMapSize { return Engine::VariantMapSize(map); }

// Nil for a position the map does not have.
CC_EXPORT_variantMapKey
{
  QByteArray text;
  *key = Engine::VariantMapKey(map, index, text) ? Engine::DuplicateText(text) : nullptr;
}

CC_EXPORT_variantListCreate { return Engine::VariantListCreate(); }
CC_EXPORT_variantListDelete { Engine::VariantListDelete(list); }
// The index reaches the engine unchecked, here as in the set and get entries below.
CC_EXPORT_variantListAdd { Engine::VariantListAdd(list, value, index); }
CC_EXPORT_variantListSet { Engine::VariantListSet(list, value, index); }
CC_EXPORT_variantListGet { return Engine::VariantListGet(list, index); }
CC_EXPORT_variantListSize { return Engine::VariantListSize(list); }
