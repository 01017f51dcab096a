// The core library's filter objects: a filter list (type Filters) holds filters (type Filter),
// and a filter may hold child filters, the members of a bracket group. The wrappers are made for
// one task over a handle: set the handle, open access, read or write, close access.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

#include "engine/CCDeverir.h"

// How a condition joins the next one.
enum TCMFilterOperator : int32_t { foAnd = 0, foOr = 1, foAndNot = 2, foOrNot = 3 };

// How a condition's operands are read.
enum TCMFilterValueType : int32_t { fvtUndefined = 0, fvtString = 1, fvtNumber = 2, fvtDate = 3, fvtOID = 4 };

class TCMFilter : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Filter.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t ChildFiltersCount() { return readListCount(pnChildFilters); }
  TDeverirHandle GetChildFilter(int32_t index) { return readObject(pnChildFilters, index); }
  // A new empty filter appended to the child filters.
  TDeverirHandle addNewChildFilter() { return insertNewObject(pnChildFilters, TCMObjectType::Filter, -1); }
};

class TCMFilters : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Filters.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t FiltersCount() { return readListCount(pnFilters); }
  TDeverirHandle GetFilter(int32_t index) { return readObject(pnFilters, index); }
  TDeverirHandle addNewFilter() { return insertNewObject(pnFilters, TCMObjectType::Filter, -1); }
  TDeverirHandle insertNewFilter(int32_t index) { return insertNewObject(pnFilters, TCMObjectType::Filter, index); }
  void removeFilter(TDeverirHandle filter) { removeObject(pnFilters, filter, true); }
  void removeAllFilters() { removeAllObjects(pnFilters, true); }
};
