// The description of one column of a TCCDataset, read from the core library when it opens, and
// the kind of field a column's values are shown and edited as.
#pragma once

#include "engine/CCConnType.h"

#include "ChartsEnums.h"

#include <QList>
#include <QString>

#include <cstdint>

// How a column's cells are shown and edited: the field classes of the grid. Integer and Float
// (typed numbers) serve reports only.
enum class TFieldKind { None, WideString, Memo, Blob, Boolean, Date, Time, DateTime, Integer, Float };

struct TFieldInfo {
  // The column's display name ("DEVERIR_ROWID" of SQLite and Oracle reads "ROWID").
  QString FieldName;
  // The name the core library knows the column by ("DEVERIR_ROWID" for that row identifier).
  QString CoreName;
  // "field" and the 0-based column index.
  QString FieldNameOrigMy;
  // The name the grid gives the column: the display name, or "field" and the 1-based index when
  // it is empty, made unique by a counter ("id", "id1").
  QString UniqueName;
  TCMDatasetFieldType FieldType = DatasetFieldTypeDefault;
  int32_t FieldLength = 0;
  bool Editable = false;
  TFieldKind Kind = TFieldKind::None;
  // The width in characters of a text field; 0 for the others.
  int32_t Size = 0;
  bool FieldChanged = false;
};

// The field kind and size of a column of the type on a connection kind. quickMode shows some
// long texts as blobs (their bytes are read when a cell is shown); forReport gives numbers their
// typed kinds. None leaves the column out.
TFieldKind FieldKindOf(TCCConnType connType, TCMDatasetFieldType type, int32_t length, bool quickMode,
                       bool forReport, int32_t& size);

// The unique names of columns named as given, in order.
QList<QString> UniqueFieldNames(const QList<QString>& names);
