// Lists that the charts workspace members of the facade read from the core library's vectors.
#pragma once

#include "engine/CCDeverirConventions.h"

#include <QList>

#include <cstdint>

// Every item of an integer vector, in order, as the program's enumeration (or integer) type. A
// nil vector gives an empty list. The vector is only read.
template <class TItem>
QList<TItem> IntVectorItemsAs(TDeverirHandle vector)
{
  QList<int32_t> values;
  PourIntVector(vector, values);
  QList<TItem> items;
  items.reserve(values.size());
  for (const int32_t value : values)
    items.append(static_cast<TItem>(value));
  return items;
}
