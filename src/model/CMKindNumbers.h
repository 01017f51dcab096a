// The rows in which a database kind gives the property numbers of its wrappers: each kind writes
// one table of numbers per sort of object (schema, view, table field, ...) and the generic
// wrapper's constructor reads it, so a kind's file holds its numbers as data and no kind repeats
// the code that assigns them.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

#include <initializer_list>
#include <utility>

// The numbers most kinds give an object's name, old name and display name.
namespace CMDbObjectProperty {
enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/databases/DbObject.tbl"
#include "PropertyEnumerators.inc"
};
} // namespace CMDbObjectProperty

// The name, old name and display name numbers of a kind's object. -1: none.
struct TCMNameNumbers {
  int32_t Name = CMDbObjectProperty::pnName;
  int32_t OldName = CMDbObjectProperty::pnOldName;
  int32_t DisplayName = CMDbObjectProperty::pnDisplayName;
};

inline void AssignNameNumbers(TCMBase& object, const TCMNameNumbers& numbers)
{
  object.FNamePropertyIndex = numbers.Name;
  object.FOldNamePropertyIndex = numbers.OldName;
  object.FDisplayNamePropertyIndex = numbers.DisplayName;
}

// Rows of a key (a child list, a view's or field's keyed property) and its number.
template <typename Key>
using TCMKeyedNumbers = std::initializer_list<std::pair<Key, int32_t>>;
