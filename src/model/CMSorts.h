// The core library's sort objects: a sort list (type Sorts) holds sorts (type Sort), each naming a
// field, a direction and whether it takes part. The wrappers are made for one task over a
// handle: set the handle, open access, read or write, close access.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

#include "ChartsEnums.h"

class TCMSort : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/filters/Sort.tbl"
#include "model/PropertyMembers.inc"
};

class TCMSorts : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Sorts.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t SortsCount() { return readListCount(pnSorts); }
  TDeverirHandle GetSort(int32_t index) { return readObject(pnSorts, index); }
  TDeverirHandle insertSort(int32_t index) { return insertNewObject(pnSorts, TCMObjectType::Sort, index); }
  void removeAllSort() { removeAllObjects(pnSorts, true); }
};
