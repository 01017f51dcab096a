// A dataset the engine read from a connection for a preview: its columns (name, type, length)
// and one page of its rows. Cells are answered the way a dataset grid reads them: the text to
// show, the full text, a minified text, null, exists, valid, and the raw bytes. Texts are UTF-8
// (display code page 65001). A viewer dataset is never editable.
//
// A TDataset is a value: it holds no connection and may be read on any thread, one at a time.
#pragma once

#include "query/EngineChartQuery.h"
#include "query/EngineFilterApply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QSqlQuery;
class QSqlRecord;

namespace Engine {

using ::TCMDatasetFieldType;
using enum ::TCMDatasetFieldType;

using ::TCMFieldTypeCategory;
using enum ::TCMFieldTypeCategory;

TCMFieldTypeCategory FieldTypeCategory(TCMDatasetFieldType type);
// The dataset's (and the builders') field type of a chart field type; Default for one it has not.
TCMDatasetFieldType DatasetFieldTypeOf(TChartsFieldType type);
// The field type of a driver's value type; Default for a type the grid has no field for.
TCMDatasetFieldType DatasetFieldTypeOf(QMetaType type);

// The texts of a cell's value: the full text, the one line a grid cell shows, and the stored
// bytes (a text's UTF-8, a binary value as it is, a number's text). Null gives empty.
QString DatasetCellText(const QVariant& value);
QString DatasetDisplayText(const QVariant& value);
QByteArray DatasetRawBytes(const QVariant& value);

// The display code page of every engine dataset: UTF-8.
constexpr uint32_t DatasetDisplayEncoding = 65001;

struct TDatasetColumn {
  QString Name;
  TCMDatasetFieldType Type = DatasetFieldTypeDefault;
  // The driver's length of the field; 0 when it does not know one.
  int32_t Length = 0;
};
// The columns of a statement's result as the driver describes them.
QList<TDatasetColumn> DatasetColumnsOf(const QSqlRecord& record);
// The same for a statement that ran; SQLite's text columns declared as a date, a time or a date
// and time are typed as such, since SQLite has no such types and its driver reads them as text.
QList<TDatasetColumn> DatasetColumnsOf(const QSqlQuery& query);

class TDataset {
public:
  TDataset() = default;
  TDataset(QList<TDatasetColumn> columns, QList<QVariantList> rows, int64_t firstRow, bool more);

  int32_t ColumnCount() const { return static_cast<int32_t>(FColumns.size()); }
  // The rows of this page.
  int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
  // The position of the page's first row in the whole result, from 0.
  int64_t FirstRow() const { return FFirstRow; }
  // Whether the result has rows after this page.
  bool HasMoreRows() const { return FMore; }

  // Out-of-range indexes answer the empty text, Default, 0 or False.
  QString FieldName(int32_t column) const;
  TCMDatasetFieldType FieldType(int32_t column) const;
  int32_t FieldLength(int32_t column) const;

  QString DisplayData(int32_t column, int32_t row) const;
  QString StringData(int32_t column, int32_t row) const;
  QString MinifiedStringData(int32_t column, int32_t row) const;
  bool DataIsNull(int32_t column, int32_t row) const;
  bool DataIsExist(int32_t column, int32_t row) const;
  bool DataIsValid(int32_t column, int32_t row) const;
  // The stored bytes: a text's UTF-8, a binary value as it is, a number's text.
  QByteArray RawData(int32_t column, int32_t row) const;
  // The stored value; nil out of range.
  const QVariant* Cell(int32_t column, int32_t row) const;
  const QList<TDatasetColumn>& Columns() const { return FColumns; }
  // Why a cell holds no value where one was due (a custom field that cannot be computed in that
  // row); empty for a cell without error.
  QString CellError(int32_t column, int32_t row) const;
  void SetCellError(int32_t column, int32_t row, const QString& error);

private:
  QList<TDatasetColumn> FColumns;
  std::map<std::pair<int32_t, int32_t>, QString> FCellErrors;
  QList<QVariantList> FRows;
  int64_t FFirstRow = 0;
  bool FMore = false;
};

// Reads up to pageSize rows of the source from row firstRow on, on the executor, and waits.
// The statement is SELECT * over the source (the rows its sampling keeps) as a subquery, with
// the limit and offset bound. The source's custom fields follow its columns, each computed by its
// SQL expression and named by the field (one that cannot be computed is left out), so that
// filters, sorts and projections name them like columns.
struct TDatasetPage {
  TDataset Dataset;
  QString Error;
  QStringList SourceColumns; // the source's columns, those a projection left out included
};
// With criteria, the rows are those the filters keep, in the order of the sorts: the page's
// statement selects from the source's rows as a subquery, whose columns (named as the page names
// them, "node.column" with joins) are the only names the criteria may use; every value is bound.
// A projection picks and orders the columns the page selects from that subquery.
struct TPageCriteria {
  QList<TFilterCondition> Filters;
  QList<TSortItem> Sorts;
  TProjectionItems Projection{}; // the columns the page shows; all of them when empty
  bool IsEmpty() const { return Filters.isEmpty() && Sorts.isEmpty() && Projection.IsEmpty(); }
};
// rowsRead, when given, hears on the executor's thread how many rows were read so far, now and
// then while they are read and once at the end.
// firstRows, when given, hears on the executor's thread the page's first Rows rows (its columns,
// cell errors included) as soon as they are read, once a row after them has been read too: a
// window can show them while the rest of the page is read. A page of no more rows never tells.
struct TFirstRows {
  int32_t Rows = 0;
  std::function<void(TDataset)> Read;
};
TDatasetPage ReadDatasetPage(TConnectionExecutor& executor, const TChartSource& source, int64_t firstRow,
                             int32_t pageSize, const TPageCriteria& criteria = {},
                             std::function<void(int64_t)> rowsRead = {}, TFirstRows firstRows = {});
// The statement of every row a page reads from (the rows the source's sampling keeps, those the
// criteria keep in their order, the columns they show), without limit or offset, and its values
// in text order; the names of the source's columns go to sourceColumns when it had to read them.
// On the executor's thread: the nodes' columns are read from the database. Empty on success.
QString CriteriaRowsStatement(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind,
                              const TPageCriteria& criteria, QString& sql, QVariantList& bindings,
                              QStringList& sourceColumns);
// The source's custom fields that cannot be computed over its columns (a definition that does
// not compile, a column the source lacks), each with why, in the fields' order; a page leaves
// their cells empty, each naming why.
std::vector<std::pair<QString, QString>> UncomputedCustomFields(const TChartSource& source, TConnectionKind kind,
                                                                const QStringList& sourceColumns);
// The same, posted: the page is filled once the job has finished without error.
TExecutorJob ReadDatasetPageJob(TConnectionExecutor& executor, const TChartSource& source, int64_t firstRow,
                                int32_t pageSize, std::shared_ptr<TDatasetPage> page,
                                const TPageCriteria& criteria = {}, std::function<void(int64_t)> rowsRead = {},
                                TFirstRows firstRows = {});

// Up to limit distinct values of one of the source's columns (named as a page names them) that
// are not NULL, in the database's order, read on the executor; the caller waits.
struct TDistinctValues {
  QStringList Values;
  QString Error;
};
TDistinctValues ReadDistinctValues(TConnectionExecutor& executor, const TChartSource& source, const QString& column,
                                   int32_t limit);

} // namespace Engine
