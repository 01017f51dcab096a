// The core library's sort objects: a sort list (type Sorts) holds sorts (type Sort), each naming a
// field, a direction and whether it takes part. The wrappers are made for one task over a
// handle: set the handle, open access, read or write, close access.
#pragma once

#include "model/CMBase.h"

#include "ChartsEnums.h"

class TCMSort : public TCMBase {
public:
  enum TProperty : int32_t { pnFieldName = 0, pnSortType = 1, pnIsCustom = 2, pnEnable = 3, pnSubInfo = 4 };

  TCMTableColumnSortType SortType() { return TCMTableColumnSortType(readInt(pnSortType, -1)); }
  void SetSortType(TCMTableColumnSortType value) { writeInt(pnSortType, value, -1); }
};

class TCMSorts : public TCMBase {
public:
  enum TProperty : int32_t { pnSorts = 0 };

  uint32_t SortsCount() { return readListCount(pnSorts); }
  TDeverirHandle GetSort(int32_t index) { return readObject(pnSorts, index); }
  TDeverirHandle insertSort(int32_t index) { return insertNewObject(pnSorts, TCMObjectType::Sort, index); }
  void removeAllSort() { removeAllObjects(pnSorts, true); }
};
