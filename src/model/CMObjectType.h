// The core library's object types, by the numbers it gives them (the shared table
// libs/abi/ObjectTypes.tbl). Its enumeration runs from 0 to 994; the members here are the ones
// the program or the engine names, and any other value of that range may still reach the program
// (in a child list, a notification's user information) and passes through unchanged. The program
// names the types whose number the table picks itself (DEVERIR_OWN_OBJECT_TYPE) only to sort
// handles: into the group that lists them, into the older object kinds, and in the delete
// confirmation's choice of options.
#pragma once

#include "ObjectTypes.h"

#include <cstdint>

enum class TCMObjectType : int32_t {
#define DEVERIR_OBJECT_TYPE(name, number) name = number,
#define DEVERIR_OWN_OBJECT_TYPE(name, number) name = number,
#include "ObjectTypes.tbl"
#undef DEVERIR_OBJECT_TYPE
#undef DEVERIR_OWN_OBJECT_TYPE
};

// The core library's values run from 0 to CMObjectTypeCount - 1.
constexpr int32_t CMObjectTypeCount = ObjectTypeCount;
