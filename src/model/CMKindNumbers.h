// The rows in which a database kind gives the property numbers of its wrappers: each kind writes
// one table of numbers per sort of object (schema, view, table field, ...) and the generic
// wrapper's constructor reads it, so a kind's file holds its numbers as data and no kind repeats
// the code that assigns them.
#pragma once

#include "model/CMBase.h"

#include <initializer_list>
#include <utility>

// The name, old name and display name numbers; most kinds number them 0, 1 and 2. -1: none.
struct TCMNameNumbers {
  int32_t Name = 0;
  int32_t OldName = 1;
  int32_t DisplayName = 2;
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
