/*
 * Reads rows of a chart source as pages of typed cells, and the distinct values of one column,
 * through jobs posted to a connection's executor. A page job builds its statement from the
 * source's columns and custom fields, wraps filters, sorting and projection around that as an
 * outer select, runs it with a limit and an offset, and then marks the cells whose custom field
 * could not be computed or converted. Statement text and bindings grow side by side, so values
 * must be added in the order their placeholders stand in the text.
 */
#include "query/EngineDatasets.h"

#include "sql/EngineConnections.h"

#include <QHash>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

// Types without a case, an invalid one included, give Default, which RunPage reads as "not told by
// the driver" and may replace with a custom field's type.
TCMDatasetFieldType DatasetFieldTypeOf(QMetaType type)
{
  switch (type.id()) {
  case QMetaType::Bool:
    return DatasetFieldTypeBool;
  case QMetaType::Short:
  case QMetaType::Int:
    return DatasetFieldTypeInt;
  case QMetaType::UShort:
  case QMetaType::UInt:
    return DatasetFieldTypeUInt;
  // The width of a C++ long depends on the platform, so it is always placed with the 64-bit types
  // and no value is cut.
  case QMetaType::Long:
  case QMetaType::LongLong:
    return DatasetFieldTypeInt64;
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    return DatasetFieldTypeUInt64;
  case QMetaType::Double:
    return DatasetFieldTypeDouble;
  case QMetaType::Float:
    return DatasetFieldTypeFloat;
  case QMetaType::QString:
  case QMetaType::QChar:
    return DatasetFieldTypeString;
  case QMetaType::QDate:
    return DatasetFieldTypeDate;
  case QMetaType::QTime:
    return DatasetFieldTypeTime;
  case QMetaType::QDateTime:
    return DatasetFieldTypeDateTime;
  case QMetaType::QByteArray:
    return DatasetFieldTypeBlob;
  case QMetaType::QUuid:
    return DatasetFieldTypeGUID;
  default:
    return DatasetFieldTypeDefault;
  }
}

// Qt gives a negative length when the driver does not know it; that becomes 0 here, so 0 can mean
// an unknown length.
QList<TDatasetColumn> DatasetColumnsOf(const QSqlRecord& record)
{
  QList<TDatasetColumn> columns;
  for (int i = 0; i < record.count(); ++i) {
    const QSqlField field = record.field(i);
    columns.append({field.name(), DatasetFieldTypeOf(field.metaType()), std::max(0, field.length())});
  }
  return columns;
}

namespace {

// The type SQLite's declared column type names for a text column; the text type for any other.
TCMDatasetFieldType SqliteDeclaredType(const char* declared)
{
  // SQLite declares no type for a column that is an expression and returns null there; null
  // becomes an empty name and ends as a text column.
  const QString name = QString::fromUtf8(declared ? declared : "").trimmed().toUpper();
  // DATE and TIME must match in full, while the date-time names match as prefixes: "timestamp(3)"
  // is still a date-time, and "DATETIME" is not taken for a DATE.
  if (name == u"DATE"_s)
    return DatasetFieldTypeDate;
  if (name == u"TIME"_s)
    return DatasetFieldTypeTime;
  if (name.startsWith(u"DATETIME"_s) || name.startsWith(u"TIMESTAMP"_s))
    return DatasetFieldTypeDateTime;
  return DatasetFieldTypeString;
}

} // namespace

// SQLite has no date types of its own, so dates reach the driver as text. The declared type of
// each text column is therefore read from the prepared statement; without a statement handle the
// driver's types stand.
QList<TDatasetColumn> DatasetColumnsOf(const QSqlQuery& query)
{
  QList<TDatasetColumn> columns = DatasetColumnsOf(query.record());
  using TColumnDeclType = const char* (*)(void*, int);
  void* statement = query.result() ? DriverPointer(query.result()->handle(), "sqlite3_stmt*") : nullptr;
  // The function is looked up at run time instead of being linked. The pointer type must keep to
  // SQLite's C signature, with void* in place of the statement pointer; when the symbol is not
  // found, the columns go back as the driver typed them.
  const auto declaredType =
    statement ? reinterpret_cast<TColumnDeclType>(LoadedSymbol("libsqlite3.so.0", "sqlite3_column_decltype")) : nullptr;
  if (!declaredType)
    return columns;
  // Record fields and SQLite's result columns are both counted from 0 in select order, so i fits
  // both. A column the driver typed as something other than text keeps that type.
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].Type == DatasetFieldTypeString)
      columns[i].Type = SqliteDeclaredType(declaredType(statement, i));
  return columns;
}

namespace {

// The whole value as text, without a limit on its length. Callers test for null first, since a
// null byte array would otherwise come out as "0x".
QString TextOf(const QVariant& value)
{
  switch (value.metaType().id()) {
  case QMetaType::Double:
  case QMetaType::Float:
    // The shortest digits that read back as the same double: 0.1 gives "0.1", not a string of 17
    // digits.
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  case QMetaType::QDate:
    return value.toDate().toString(Qt::ISODate);
  case QMetaType::QTime:
    return value.toTime().toString(Qt::ISODateWithMs);
  case QMetaType::QDateTime:
    return value.toDateTime().toString(Qt::ISODateWithMs);
  case QMetaType::QByteArray:
    // Only the digits are put in upper case, so the bytes 0a ff give "0x0AFF"; an empty array
    // gives "0x".
    return u"0x"_s + QString::fromLatin1(value.toByteArray().toHex().toUpper());
  case QMetaType::QUuid:
    return value.toUuid().toString(QUuid::WithoutBraces);
  default:
    return value.toString();
  }
}

// What a grid cell shows: one line, cut at a length a cell can hold.
constexpr qsizetype DisplayLength = 1024;

QString DisplayOf(const QVariant& value)
{
  QString text = TextOf(value);
  // The pair \r\n goes first so that it becomes one space: "a\r\nb" gives "a b", where replacing
  // the characters singly would leave two.
  text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
  if (text.size() > DisplayLength)
    text.truncate(DisplayLength);
  return text;
}

// A column whose type the driver does not tell (text or none) takes its type from customTypes,
// by name.
QString RunPage(QSqlDatabase& database, const QString& sql, const QVariantList& bindings, int64_t firstRow,
                int32_t pageSize, TDatasetPage& page, const std::function<void(int64_t)>& rowsRead,
                const QHash<QString, TCMDatasetFieldType>& customTypes,
                const std::function<void(TDataset)>& firstRowsRead, qsizetype firstRows)
{
  // How often the rows read so far are told.
  constexpr qsizetype RowsReadStep = 256;
  // An empty string returned means success; otherwise it is the message. The page's dataset is
  // assigned only at the very end, so a read that fails leaves it untouched.
  if (!database.isOpen())
    return u"The connection is not open."_s;
  QSqlQuery query(database);
  // Has to be set before the query is executed. It spares the driver from keeping rows for moving
  // back, and the loop below only ever calls next().
  query.setForwardOnly(true);
  if (!query.prepare(sql))
    return DatabaseMessage(query.lastError());
  // Placeholders are positional: the statement's own values come first, then the limit, then the
  // offset, matching the "LIMIT ? OFFSET ?" that PageStatement puts last. The page size is widened
  // before 1 is added, so the largest int32_t does not overflow.
  for (const QVariant& value : bindings)
    query.addBindValue(value);
  // One row beyond the page tells whether more rows follow, without counting them.
  query.addBindValue(QVariant::fromValue<qlonglong>(qlonglong(pageSize) + 1));
  query.addBindValue(QVariant::fromValue<qlonglong>(firstRow));
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  QList<TDatasetColumn> columns = DatasetColumnsOf(query);
  // Runs after SQLite's declared types were applied, so a column declared as DATE is no longer
  // text here and keeps its type. A name missing from customTypes falls back to the type the
  // column has.
  for (TDatasetColumn& column : columns)
    if (column.Type == DatasetFieldTypeString || column.Type == DatasetFieldTypeDefault)
      column.Type = customTypes.value(column.Name, column.Type);
  QList<QVariantList> rows;
  bool more = false;
  while (query.next()) {
    // With a page of 100 the statement asks for 101 rows. Reaching the 101st sets more and drops
    // that row; if only 100 exist, next() ends the loop and more stays false.
    if (rows.size() == pageSize) {
      more = true;
      break;
    }
    // Runs once, when firstRows rows are stored and one more has been fetched, so passing true for
    // more is correct. With firstRows 50 it happens on the 51st row; a result of 50 rows or fewer,
    // or a page no larger than firstRows, never triggers it.
    if (firstRowsRead && rows.size() == firstRows)
      firstRowsRead(TDataset(columns, rows, firstRow, true));
    QVariantList row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
      row.append(query.value(i));
    rows.append(std::move(row));
    // 600 rows are told as 256, 512 and, after the loop, 600. The last call always gives the final
    // count, even when it is 0 or repeats the step before.
    if (rowsRead && rows.size() % RowsReadStep == 0)
      rowsRead(rows.size());
  }
  // next() returns false both at the end of the rows and on a failure; only the last error tells
  // them apart. After a failure the rows already read are dropped.
  if (query.lastError().isValid())
    return DatabaseMessage(query.lastError());
  if (rowsRead)
    rowsRead(rows.size());
  page.Dataset = TDataset(std::move(columns), std::move(rows), firstRow, more);
  return {};
}

// The columns of the source by name: with joins every column of every node, named
// "node.column" so that equal names of two nodes stay apart; else the node's own columns. The
// columns are asked of each node with no rows.
QString SourceColumns(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind,
                      QList<TSelectItem>& items)
{
  // The root comes first and the joined nodes follow in join order, which fixes the order of the
  // page's columns. When a node cannot be read, items may already hold the columns of earlier
  // nodes, so the returned message must be checked before items is used.
  QList<TChartNode> nodes{SourceRoot(source)};
  for (const TChartJoin& join : source.Joins)
    nodes.append(join.Right);
  for (const TChartNode& node : nodes) {
    QStringList columns;
    const QString error = ReadNodeColumns(database, node, kind, columns);
    if (!error.isEmpty())
      return error;
    for (const QString& column : columns) {
      if (source.Joins.isEmpty())
        items.append({QuoteIdentifier(column, kind), column});
      else
        items.append(
          {QuoteIdentifier(node.Name, kind) + u'.' + QuoteIdentifier(column, kind), node.Name + u'.' + column});
    }
  }
  return {};
}

// The source's custom fields compiled over the source's columns.
QList<TCompiledCustomField> CompileOverColumns(const TChartSource& source, TConnectionKind kind,
                                               const QStringList& columns)
{
  return CompileCustomFields(source.CustomFields,
                             SourceColumnScope(source, kind, columns, TUnmatchedName::Unknown), kind);
}

// The source's custom fields as columns after the source's own, each computed over the source's
// rows and named by the field. A field that does not compile, or reads a column the source lacks,
// still stands as a column, empty: MarkUncomputedFields gives its cells the reason. A column of the
// same name gives way to the field, which shadows it wherever the field is named.
void AddCustomFieldItems(const TChartSource& source, TConnectionKind kind, QList<TSelectItem>& items)
{
  if (source.CustomFields.empty())
    return;
  // The names are collected before any item is removed, and the fields are compiled once, before
  // the loop body first runs. Removing a shadowed column below therefore does not change what the
  // fields can read.
  QStringList columns;
  for (const TSelectItem& item : items)
    columns << item.Name;
  for (const TCompiledCustomField& field : CompileOverColumns(source, kind, columns)) {
    // Computed items are spared, so a custom field pushes out only a source column and not another
    // custom field of the same name.
    items.removeIf([&](const TSelectItem& item) { return !item.Computed && item.Name == field.Name; });
    if (!field.Error.isEmpty() || field.Sql.isEmpty()) {
      // The bindings stay empty because NULL has no placeholder; a leftover value would shift
      // every later binding by one place.
      items.append({u"NULL"_s, field.Name, {}, true});
      continue;
    }
    // MariaDB sizes a text column by the placeholders it was prepared with, shorter than the texts
    // bound later, and its driver then cannot fetch the rows: a text gets a size of its own. Its
    // dates read from texts come as date-times: a date stays a date.
    QString sql = field.Sql;
    // The casts only wrap the expression, so its placeholders keep their number and order and
    // field.Bindings still fits.
    if (kind == TConnectionKind::MySql && field.Type == TExpressionType::Text)
      sql = u"CAST((%1) AS CHAR(4000))"_s.arg(field.Sql);
    else if (kind == TConnectionKind::MySql && field.Type == TExpressionType::Date)
      sql = u"CAST((%1) AS DATE)"_s.arg(field.Sql);
    items.append({sql, field.Name, field.Bindings, true});
  }
}

// The dataset's field type of a custom field's values: a changed-type field's own, else that of
// the type its expression compiled to; Default when that says nothing.
TCMDatasetFieldType PageCustomFieldType(const TCustomField& field, TExpressionType compiled)
{
  // Every number an expression yields is taken as a double, since the compiled type does not tell
  // whole numbers from fractions. A changed-type field states its exact type and uses that.
  if (field.Kind != TCustomFieldKind::ChangeType)
    return compiled == TExpressionType::Number ? DatasetFieldTypeDouble
           : compiled == TExpressionType::Text ? DatasetFieldTypeString
           : compiled == TExpressionType::Date ? DatasetFieldTypeDate
                                               : DatasetFieldTypeDefault;
  return DatasetFieldTypeOf(field.FieldType);
}

// The types of the source's custom fields by name, for the columns of a page that the driver
// cannot type: SQLite reads a computed column as text, so that a date field would reach the
// filter builders as a text.
QHash<QString, TCMDatasetFieldType> CustomFieldColumnTypes(const TChartSource& source, TConnectionKind kind,
                                                          const QStringList& sourceColumns)
{
  QHash<QString, TCMDatasetFieldType> types;
  if (source.CustomFields.empty())
    return types;
  // The page's column list already holds the custom fields' names, so they are taken out to leave
  // the source's own columns for compiling.
  QStringList columns = sourceColumns;
  for (const TCustomField& field : source.CustomFields)
    columns.removeAll(field.Name);
  const QList<TCompiledCustomField> compiled = CompileOverColumns(source, kind, columns);
  // compiled[i] is paired with CustomFields[i] by position, so compiling has to return one result
  // for each field, failed ones included, in the same order. Default is not stored, which lets
  // RunPage keep the driver's type.
  for (qsizetype i = 0; i < compiled.size(); ++i)
    if (const TCMDatasetFieldType type = PageCustomFieldType(source.CustomFields[size_t(i)], compiled[i].Type);
        type != DatasetFieldTypeDefault)
      types.insert(compiled[i].Name, type);
  return types;
}

// Every cell of a custom field that cannot be computed over the source's columns names why.
void MarkUncomputedFields(const TChartSource& source, TConnectionKind kind, const QStringList& sourceColumns,
                          TDataset& dataset)
{
  // Matching goes by column name. A field that the projection left out has no column in the
  // dataset, and nothing is marked for it.
  for (const auto& [name, error] : UncomputedCustomFields(source, kind, sourceColumns))
    for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
      if (dataset.FieldName(column) == name)
        for (int32_t row = 0; row < dataset.RowCount(); ++row)
          dataset.SetCellError(column, row, error);
}

// The rows the source's sampling keeps with every column, named as the page names them.
QString SourceRowsSelect(const TChartSource& source, TConnectionKind kind, const QList<TSelectItem>& items,
                         QVariantList& bindings)
{
  QString columns = u"*"_s;
  // Computed columns make the FROM item select every item already.
  const bool computed = std::any_of(items.begin(), items.end(), [](const TSelectItem& item) { return item.Computed; });
  // Only a plain join needs its columns listed: two nodes that both have "id" must come out as
  // "a.id" and "b.id", which "*" would not do. In the other cases "*" is enough, also for a single
  // node whose items were never read.
  if (!IsSampled(source.Sampling) && !source.Joins.isEmpty() && !computed) {
    QStringList selected;
    for (const TSelectItem& item : items)
      selected.append(item.Expression + u" AS "_s + QuoteIdentifier(item.Name, kind));
    columns = selected.join(u", "_s);
  }
  return u"SELECT "_s + columns + u" FROM "_s + SampledSourceClause(source, kind, items, bindings);
}

// What a changed-type field's values become, as its errors name it.
QString ConversionTarget(TChartsFieldType type)
{
  // The words carry their article because they end a sentence: "'abc' cannot be converted to a
  // number."
  switch (type) {
  case TChartsFieldType::Int:
  case TChartsFieldType::UInt:
  case TChartsFieldType::Int64:
  case TChartsFieldType::UInt64:
  case TChartsFieldType::Double:
  case TChartsFieldType::Float:
    return u"a number"_s;
  case TChartsFieldType::Date:
    return u"a date"_s;
  case TChartsFieldType::Time:
  case TChartsFieldType::TimeWithTimeZone:
    return u"a time"_s;
  case TChartsFieldType::DateTime:
  case TChartsFieldType::DateTimeWithTimeZone:
    return u"a date and time"_s;
  default:
    return u"the field's type"_s;
  }
}

// A changed-type field that holds nothing in a row whose source holds a value could not convert
// that value: the cell's error names it. Only fields shown beside their source are marked.
void MarkConversionErrors(const std::vector<TCustomField>& fields, TDataset& dataset)
{
  // Gives the first column with that name, or -1 when the projection dropped it or the field is
  // shown without its source.
  const auto columnOf = [&](const QString& name) {
    for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
      if (dataset.FieldName(column) == name)
        return column;
    return -1;
  };
  for (const TCustomField& field : fields) {
    if (field.Kind != TCustomFieldKind::ChangeType)
      continue;
    const int32_t column = columnOf(field.Name);
    const int32_t source = columnOf(field.Source);
    if (column < 0 || source < 0)
      continue;
    for (int32_t row = 0; row < dataset.RowCount(); ++row) {
      const QString value = dataset.StringData(source, row);
      // Blank source text counts as no value: "12x" over an empty number cell is an error, while "
      // " over an empty cell is not.
      if (dataset.DataIsNull(column, row) && !dataset.DataIsNull(source, row) && !value.trimmed().isEmpty())
        dataset.SetCellError(column, row,
                             u"'%1' cannot be converted to %2."_s.arg(value, ConversionTarget(field.FieldType)));
    }
  }
}

} // namespace

// Pairs each custom field that cannot be computed with a full sentence saying why; a field that
// compiles is left out, so an empty result means all of them can be computed.
std::vector<std::pair<QString, QString>> UncomputedCustomFields(const TChartSource& source, TConnectionKind kind,
                                                                const QStringList& sourceColumns)
{
  std::vector<std::pair<QString, QString>> uncomputed;
  if (source.CustomFields.empty())
    return uncomputed;
  QStringList columns = sourceColumns;
  for (const TCustomField& field : source.CustomFields)
    columns.removeAll(field.Name);
  // This is the same test by which AddCustomFieldItems puts NULL in place of a field. The two must
  // stay alike, or a column would be empty without a reason.
  for (const TCompiledCustomField& field : CompileOverColumns(source, kind, columns))
    if (!field.Error.isEmpty() || field.Sql.isEmpty())
      uncomputed.emplace_back(field.Name, u"The custom field '%1' cannot be computed: %2."_s.arg(
                                            field.Name, field.Error.isEmpty() ? u"it has no expression"_s : field.Error));
  return uncomputed;
}

// Builds the select without any limit and returns a message on failure, in which case sql and
// bindings may be unfinished. Column names are appended to sourceColumns, so the caller should
// pass an empty list.
QString CriteriaRowsStatement(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind,
                              const TPageCriteria& criteria, QString& sql, QVariantList& bindings,
                              QStringList& sourceColumns)
{
  const bool sampled = IsSampled(source.Sampling);
  QList<TSelectItem> items;
  // Asking for the columns costs a read for each node, so a plain single source without criteria
  // skips it. sourceColumns then stays empty, and the page job fills it from the result instead.
  if (sampled || !source.Joins.isEmpty() || !criteria.IsEmpty() || !source.CustomFields.empty()) {
    const QString error = SourceColumns(database, source, kind, items);
    if (!error.isEmpty())
      return error;
    AddCustomFieldItems(source, kind, items);
    for (const TSelectItem& item : items)
      sourceColumns << item.Name;
  }
  sql = SourceRowsSelect(source, kind, items, bindings);
  if (!criteria.IsEmpty()) {
    TFilterContext context{kind, {}};
    for (const TSelectItem& item : items)
      context.Columns << item.Name;
    context.Parameters = source.Parameters;
    const TStatementPart where = FilterWhereClause(criteria.Filters, context);
    const TStatementPart order = SortOrderByClause(criteria.Sorts, context);
    const TStatementPart shown = ProjectionColumns(criteria.Projection, context);
    for (const TStatementPart* part : {&where, &order, &shown})
      if (!part->Error.isEmpty())
        return part->Error;
    // The rows become a subquery so that the criteria can use the shown names, such as "orders.id"
    // or a custom field; a WHERE in the same select could not see those aliases. Sampling sits
    // inside, so filters act on the sampled rows.
    sql = u"SELECT "_s + shown.Sql + u" FROM ("_s + sql + u") AS "_s + QuoteIdentifier(u"deverir_rows"_s, kind);
    if (!where.Sql.isEmpty())
      sql += u" WHERE "_s + where.Sql;
    if (!order.Sql.isEmpty())
      sql += u" ORDER BY "_s + order.Sql;
    // The filter's placeholders stand after those of the inner select in the text, so its values
    // are added behind them.
    bindings += where.Bindings;
  }
  return {};
}

namespace {

// The page's statement: the rows the criteria keep, then the limit and the offset.
QString PageStatement(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind,
                      const TPageCriteria& criteria, QString& sql, QVariantList& bindings,
                      QStringList& sourceColumns)
{
  const QString error = CriteriaRowsStatement(database, source, kind, criteria, sql, bindings, sourceColumns);
  // The limit is appended even when building failed; callers must look at the returned message
  // before running sql.
  sql += u" LIMIT ? OFFSET ?"_s;
  return error;
}

} // namespace

// The counterpart for types set in a chart's definition. A type without a case gives Default,
// which CustomFieldColumnTypes leaves out, so such a column keeps the type the driver reported.
TCMDatasetFieldType DatasetFieldTypeOf(TChartsFieldType type)
{
  switch (type) {
  case TChartsFieldType::Int:
    return DatasetFieldTypeInt;
  case TChartsFieldType::UInt:
    return DatasetFieldTypeUInt;
  case TChartsFieldType::Int64:
    return DatasetFieldTypeInt64;
  case TChartsFieldType::UInt64:
    return DatasetFieldTypeUInt64;
  case TChartsFieldType::Double:
    return DatasetFieldTypeDouble;
  case TChartsFieldType::Float:
    return DatasetFieldTypeFloat;
  case TChartsFieldType::String:
    return DatasetFieldTypeString;
  case TChartsFieldType::Date:
    return DatasetFieldTypeDate;
  case TChartsFieldType::Time:
    return DatasetFieldTypeTime;
  case TChartsFieldType::DateTime:
    return DatasetFieldTypeDateTime;
  case TChartsFieldType::DateTimeWithTimeZone:
    return DatasetFieldTypeDateTimeWithTimeZone;
  default:
    return DatasetFieldTypeDefault;
  }
}

// GUIDs, enums and sets are grouped with the strings; booleans and blobs have no case and fall
// under Others.
TCMFieldTypeCategory FieldTypeCategory(TCMDatasetFieldType type)
{
  switch (type) {
  case DatasetFieldTypeString:
  case DatasetFieldTypeStringBlob:
  case DatasetFieldTypeEnum:
  case DatasetFieldTypeSet:
  case DatasetFieldTypeGUID:
    return FieldTypeCategoryString;
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
  case DatasetFieldTypeBit:
    return FieldTypeCategoryNumber;
  case DatasetFieldTypeDate:
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return FieldTypeCategoryDateTime;
  default:
    return FieldTypeCategoryOthers;
  }
}

// Row indexes in this class count within the page, while firstRow is the page's offset in the
// whole result: with firstRow 200, row 5 is result row 205.
TDataset::TDataset(QList<TDatasetColumn> columns, QList<QVariantList> rows, int64_t firstRow, bool more)
    : FColumns(std::move(columns)), FRows(std::move(rows)), FFirstRow(firstRow), FMore(more)
{}

QString TDataset::FieldName(int32_t column) const
{
  return column >= 0 && column < ColumnCount() ? FColumns.at(column).Name : QString();
}

TCMDatasetFieldType TDataset::FieldType(int32_t column) const
{
  return column >= 0 && column < ColumnCount() ? FColumns.at(column).Type : DatasetFieldTypeDefault;
}

int32_t TDataset::FieldLength(int32_t column) const
{
  return column >= 0 && column < ColumnCount() ? FColumns.at(column).Length : 0;
}

// The one bounds check behind the cell readers. It relies on each row holding one value per
// column, as RunPage builds them, and the pointer points into the dataset's own rows, so it must
// not outlive them.
const QVariant* TDataset::Cell(int32_t column, int32_t row) const
{
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
    return nullptr;
  return &FRows.at(row).at(column);
}

// Null and an empty text both give an empty string; only DataIsNull tells them apart.
QString DatasetCellText(const QVariant& value) { return value.isNull() ? QString() : TextOf(value); }

QString DatasetDisplayText(const QVariant& value) { return value.isNull() ? QString() : DisplayOf(value); }

// Binary values are returned byte for byte, not in the hex form TextOf would give; any other value
// becomes its text in UTF-8.
QByteArray DatasetRawBytes(const QVariant& value)
{
  if (value.isNull())
    return {};
  if (value.metaType().id() == QMetaType::QByteArray)
    return value.toByteArray();
  return TextOf(value).toUtf8();
}

QString TDataset::DisplayData(int32_t column, int32_t row) const
{
  const QVariant* cell = Cell(column, row);
  return cell ? DatasetDisplayText(*cell) : QString();
}

QString TDataset::StringData(int32_t column, int32_t row) const
{
  const QVariant* cell = Cell(column, row);
  return cell ? DatasetCellText(*cell) : QString();
}

// Parsing and writing again strips the spacing, so { "b": 1, "a": 2 } becomes {"a":2,"b":1}. Qt's
// JSON objects sort their keys, so the order can change too.
QString TDataset::MinifiedStringData(int32_t column, int32_t row) const
{
  const QString text = StringData(column, row);
  // A JSON document loses its layout; any other text is already as short as it gets.
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isNull())
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
  return text;
}

// Also false for a cell outside the page; DataIsExist separates that case from a cell that holds a
// value.
bool TDataset::DataIsNull(int32_t column, int32_t row) const
{
  const QVariant* cell = Cell(column, row);
  return cell && cell->isNull();
}

bool TDataset::DataIsExist(int32_t column, int32_t row) const { return Cell(column, row) != nullptr; }

bool TDataset::DataIsValid(int32_t column, int32_t row) const
{
  const QVariant* cell = Cell(column, row);
  // A null counts as valid data, even when its QVariant carries no type.
  return cell && (cell->isNull() || cell->isValid());
}

QByteArray TDataset::RawData(int32_t column, int32_t row) const
{
  const QVariant* cell = Cell(column, row);
  return cell ? DatasetRawBytes(*cell) : QByteArray();
}

// Both a refused request and a good one return a job, so callers handle errors in one way. The
// page is shared with the job and may be read only once the job has finished, apart from what the
// callbacks hand out.
TExecutorJob ReadDatasetPageJob(TConnectionExecutor& executor, const TChartSource& source, int64_t firstRow,
                                int32_t pageSize, std::shared_ptr<TDatasetPage> page, const TPageCriteria& criteria,
                                std::function<void(int64_t)> rowsRead, TFirstRows firstRows)
{
  const TConnectionKind kind = executor.Kind();
  QString error = SourceError(source, kind);
  if (error.isEmpty() && (firstRow < 0 || pageSize <= 0))
    error = u"A preview needs a first row from 0 and a page of at least one row."_s;
  if (!error.isEmpty())
    return executor.Post([page, error](QSqlDatabase&) { return page->Error = error; });
  // The job may run after this call has returned, so source, criteria and callbacks are held by
  // value; references to the parameters could dangle.
  return executor.Post([source, kind, firstRow, pageSize, page, criteria, rowsRead,
                        firstRows = std::move(firstRows)](QSqlDatabase& database) {
    if (!database.isOpen())
      return page->Error = u"The connection is not open."_s;
    QString sql;
    QVariantList bindings;
    // Fills page->SourceColumns as well, which the cell marking and the custom field types below
    // both read, so it has to come first.
    page->Error = PageStatement(database, source, kind, criteria, sql, bindings, page->SourceColumns);
    const auto markCells = [&](TDataset& dataset) {
      MarkConversionErrors(source.CustomFields, dataset);
      MarkUncomputedFields(source, kind, page->SourceColumns, dataset);
    };
    std::function<void(TDataset)> firstRowsRead;
    // Early rows are marked before they are handed over, so they show the same cell errors as the
    // finished page. Without a callback or a positive row count the function stays empty and
    // RunPage skips it.
    if (firstRows.Read && firstRows.Rows > 0)
      firstRowsRead = [&](TDataset first) {
        markCells(first);
        firstRows.Read(std::move(first));
      };
    if (page->Error.isEmpty())
      page->Error = RunPage(database, sql, bindings, firstRow, pageSize, *page, rowsRead,
                            CustomFieldColumnTypes(source, kind, page->SourceColumns), firstRowsRead, firstRows.Rows);
    if (page->Error.isEmpty())
      markCells(page->Dataset);
    // Without criteria the page's columns are the source's.
    if (page->SourceColumns.isEmpty())
      for (int32_t column = 0; column < page->Dataset.ColumnCount(); ++column)
        page->SourceColumns << page->Dataset.FieldName(column);
    return page->Error;
  });
}

QString TDataset::CellError(int32_t column, int32_t row) const
{
  const auto found = FCellErrors.find({column, row});
  return found == FCellErrors.end() ? QString() : found->second;
}

// A later error replaces an earlier one: a page marks conversion errors first, so the reason why a
// field cannot be computed wins over them.
void TDataset::SetCellError(int32_t column, int32_t row, const QString& error) { FCellErrors[{column, row}] = error; }

// Blocks until the job is done. The error is taken from the job and not from the page, so the
// job's own outcome is what the caller sees.
TDatasetPage ReadDatasetPage(TConnectionExecutor& executor, const TChartSource& source, int64_t firstRow,
                             int32_t pageSize, const TPageCriteria& criteria, std::function<void(int64_t)> rowsRead,
                             TFirstRows firstRows)
{
  auto page = std::make_shared<TDatasetPage>();
  TExecutorJob job = ReadDatasetPageJob(executor, source, firstRow, pageSize, page, criteria, std::move(rowsRead),
                                        std::move(firstRows));
  job.Wait();
  TDatasetPage result = *page;
  result.Error = job.Error();
  return result;
}

TDistinctValues ReadDistinctValues(TConnectionExecutor& executor, const TChartSource& source, const QString& column,
                                   int32_t limit)
{
  const TConnectionKind kind = executor.Kind();
  auto result = std::make_shared<TDistinctValues>();
  QString error = SourceError(source, kind);
  if (error.isEmpty() && limit < 1)
    error = u"At least one value must be asked for."_s;
  // Unlike the page job, a refused request returns at once here and nothing is posted.
  if (!error.isEmpty())
    return {{}, error};
  TExecutorJob job = executor.Post([source, kind, column, limit, result](QSqlDatabase& database) {
    if (!database.isOpen())
      return result->Error = u"The connection is not open."_s;
    // The columns are always read, even for a plain source, because the requested name goes into
    // the statement as text and must first be found among them.
    QList<TSelectItem> items;
    result->Error = SourceColumns(database, source, kind, items);
    if (!result->Error.isEmpty())
      return result->Error;
    AddCustomFieldItems(source, kind, items);
    if (std::none_of(items.cbegin(), items.cend(), [&](const TSelectItem& item) { return item.Name == column; }))
      return result->Error = u"There is no column \"%1\"."_s.arg(column);
    // The column is one of the source's, quoted; the limit is bound.
    QVariantList bindings;
    // The name is quoted as one identifier, dot included, because the inner select gives a joined
    // column the single name "orders.id".
    const QString quoted = QuoteIdentifier(column, kind);
    // Duplicates and nulls go before the limit is applied: the values b, a, a, null, c, d with a
    // limit of 3 give a, b, c. A custom field that stands as NULL yields no values.
    const QString sql = u"SELECT DISTINCT "_s + quoted + u" FROM ("_s + SourceRowsSelect(source, kind, items, bindings) +
                        u") AS "_s + QuoteIdentifier(u"deverir_rows"_s, kind) + u" WHERE "_s + quoted +
                        u" IS NOT NULL ORDER BY "_s + quoted + u" LIMIT ?"_s;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
      return result->Error = DatabaseMessage(query.lastError());
    // The inner select's values come first, since its placeholders stand before the closing LIMIT.
    for (const QVariant& value : bindings)
      query.addBindValue(value);
    query.addBindValue(QVariant::fromValue<qlonglong>(limit));
    if (!query.exec())
      return result->Error = DatabaseMessage(query.lastError());
    while (query.next())
      result->Values << query.value(0).toString();
    return result->Error;
  });
  job.Wait();
  TDistinctValues values = *result;
  values.Error = job.Error();
  return values;
}

} // namespace Engine
