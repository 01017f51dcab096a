// A stored layout of grid columns: a column list (type TableColumns) holds columns (type
// TableColumn), each with its name, its position among the grid's columns and whether it shows.
// A host keeps such a list for a grid and hands its handle to the data editor, which reads and
// writes it; the wrappers are made for one task over a handle: set the handle, open access,
// read or write, close access.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

class TCMColumn : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableColumn.tbl"
#include "model/PropertyMembers.inc"
};

class TCMColumns : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableColumns.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t ColumnsCount() { return readListCount(pnColumns); }
  TDeverirHandle GetColumn(int32_t index) { return readObject(pnColumns, index); }
  // A new column at the index (-1 appends).
  TDeverirHandle insertColumn(int32_t index) { return insertNewObject(pnColumns, TCMObjectType::TableColumn, index); }
  void removeColumnAtIndex(int32_t index) { removeObjectAtIndex(pnColumns, index, true); }
  void removeColumn(TDeverirHandle pColumn) { removeObject(pnColumns, pColumn, true); }
  void removeAllColumn() { removeAllObjects(pnColumns, true); }
};
