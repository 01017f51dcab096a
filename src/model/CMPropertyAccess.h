// Typed reads and writes of one property through an open core-library accessor, shared by the
// wrappers that keep an accessor (objects under their lock, form services without one). A
// negative property number means the object kind has no such property: a read answers the
// type's default and a write does nothing, and neither calls the core library.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

namespace CMPropertyAccess {

// The index of a plain property, not an element of a list.
inline constexpr int64_t PlainProperty = -1;

bool ReadBool(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
QString ReadString(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
int32_t ReadInt(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
int64_t ReadInt64(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
uint64_t ReadUInt64(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
TDeverirHandle ReadObject(TDeverirHandle accessor, int32_t propertyEnum, int64_t index);
TDeverirHandle ReadVariantRef(TDeverirHandle accessor, int32_t propertyEnum);
uint32_t ReadListCount(TDeverirHandle accessor, int32_t propertyEnum);

void WriteBool(TDeverirHandle accessor, int32_t propertyEnum, bool value, int64_t index);
void WriteString(TDeverirHandle accessor, int32_t propertyEnum, const QString& value, int64_t index);
void WriteInt(TDeverirHandle accessor, int32_t propertyEnum, int32_t value, int64_t index);
void WriteObject(TDeverirHandle accessor, int32_t propertyEnum, TDeverirHandle value, int64_t index);

} // namespace CMPropertyAccess
