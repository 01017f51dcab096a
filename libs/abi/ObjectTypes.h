// The core library's object types as the engine names them, generated from the one table
// ObjectTypes.tbl: ObjectTypeNumber::<name> is the number of the type the program calls
// TCMObjectType::<name>. The enumeration runs from 0 to ObjectTypeCount - 1; the table holds the
// members the program or the engine names.
#pragma once

#include <cstdint>

namespace ObjectTypeNumber {
#define DEVERIR_OBJECT_TYPE(name, number) inline constexpr int32_t name = number;
#define DEVERIR_OWN_OBJECT_TYPE(name, number) inline constexpr int32_t name = number;
#include "ObjectTypes.tbl"
#undef DEVERIR_OBJECT_TYPE
#undef DEVERIR_OWN_OBJECT_TYPE
} // namespace ObjectTypeNumber

inline constexpr int32_t ObjectTypeCount = 995;
