// Texts made from a dataset's rows and the search over its cells, as a read-only viewer needs
// them: copy-as tab-separated, comma-separated or JSON, one row as a JSON object, and find in
// the cells' full texts or in the field names. Positions inside a text are UTF-8 byte offsets.
#pragma once

#include "query/EngineDatasets.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace Engine {

enum TDatasetCopyAsFormat : int32_t { CopyAsTabSeparated = 0, CopyAsCommaSeparated = 1, CopyAsJson = 2 };

// The given columns of the given rows in list order. The separated formats write a line of field
// names first when includeFieldName, then a line per row when includeData; a value holding the
// separator, a double quote or a line break is quoted with its quotes doubled; null is empty.
// JSON is an array of one object per row (includeData) with the columns as members in list order;
// a null value is null and a number is a number. Indexes out of range are skipped.
QString CopyAsText(const TDataset& dataset, TDatasetCopyAsFormat format, const QList<int32_t>& columns,
                   const QList<int32_t>& rows, bool includeFieldName, bool includeData);
// One row as a JSON object of all its columns; empty for a row out of range.
QString RowAsJson(const TDataset& dataset, int32_t row);

struct TDatasetSearch {
  QString Text;
  bool Next = true;         // forward from the current place, else backward
  bool ColumnNames = false; // in the field names, else in the cells
  bool CaseSensitive = true;
  bool CountMatches = false;
  // A cell (never a field name) matches only with its whole text, with the case as CaseSensitive says.
  bool WholeValue = false;
  // A cell whose text is exactly this never matches; null for none.
  QString Excluded;
  QSet<QString> HiddenColumns; // by name; neither searched nor counted
  // The columns searched, in the order given (a grid's column order); empty: every column in
  // dataset order.
  QList<int32_t> Columns;
  // The current place: the row (-1 before the first), the column's name (empty for none) and the
  // selection in the text, its start -1 for none.
  int32_t Row = -1;
  QString Column;
  int64_t SelectStart = -1;
  int64_t SelectLength = 0;
};

struct TDatasetSearchResult {
  bool Found = false;
  int32_t Row = -1; // unchanged when nothing is found
  QString Column;
  int64_t SelectStart = -1;
  int64_t SelectLength = 0;
  int64_t MatchedCount = 0; // only when asked for
};

// The matches of the search's text in a cell's text, one after another as a replace-all takes them.
int64_t CellMatchCount(const QString& text, const TDatasetSearch& search);

// The next (or previous) match after (or before) the current selection, walking the cells row by
// row and column by column, or the field names in column order. It does not wrap around.
TDatasetSearchResult SearchDataset(const TDataset& dataset, const TDatasetSearch& search);

// A cell's new text, at its row in the page.
struct TDatasetReplacement {
  int32_t Column = -1;
  int32_t Row = -1;
  QString Text;
};

struct TDatasetReplacePlan {
  QList<TDatasetReplacement> Cells;
  int64_t MatchedCount = 0;  // matches in the cells searched
  int64_t ReplacedCount = 0; // matches replaced
  // One replacement: where the new text stands in its cell, in bytes.
  int64_t SelectStart = -1;
  int64_t SelectLength = 0;
};

// Every match in the page's text cells of the searched columns (binary and null cells and the
// hidden columns are left alone) replaced by the replacement, with the search's options.
TDatasetReplacePlan PlanReplaceAll(const TDataset& dataset, const TDatasetSearch& search, const QString& replacement);
// The first match in the current cell (search.Row and search.Column) at or after the selection's
// start (its whole text without one) replaced; nothing when that cell holds none.
TDatasetReplacePlan PlanReplaceOne(const TDataset& dataset, const TDatasetSearch& search, const QString& replacement);

} // namespace Engine
