// The filter, sort and projection lists of a data source or chart turned into the parts of one
// SELECT statement on SQLite, PostgreSQL and MySQL/MariaDB: the filter tree into a WHERE clause,
// the sorts into ORDER BY, the projection into the select list. The criteria codes, their texts
// and their SQL are the table of docs/filters.md.
//
// Nothing a user typed ever becomes part of a statement's text: every value is bound, and a
// column is named only when it is one of the known columns, quoted for the kind. A condition that
// cannot be written (an unknown column, a value of the wrong kind, a criterion the kind does not
// have) fails the whole clause with a message naming it; nothing is left out silently.
//
// Threads: any thread.
#pragma once

#include "sql/EngineConnections.h"
#include "sql/EngineFilterCriteria.h"
#include "model/EngineExpressions.h"

#include "ChartsEnums.h"
#include "DeverirAbi.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {

// How a condition joins the next one.
enum TFilterJoin : int32_t { fjAnd, fjOr, fjAndNot, fjOrNot };

// One condition or group of a filter tree, as the filter objects hold it.
struct TFilterCondition {
  QString Value1;
  QString Value2;
  int32_t Criteria = FilterCriteria::Equal;
  QString FieldName;
  int32_t FieldType = 0;
  TFilterJoin Join = fjAnd;
  bool Enable = true;
  bool Negate = false;
  int32_t ValueType = 0;
  QString TagGroup;
  int32_t DynamicDateTime = 0;
  int32_t DynamicDateTimeUnit = 0;
  QList<TFilterCondition> Children;
};

// The filters of a filter list object, with their groups; nullopt for a handle that is no filter
// list.
std::optional<QList<TFilterCondition>> ReadFilterConditions(TDeverirHandle filters);

// The filters of a JSON array of filter rows as a filter list's clipboard text holds them
// (docs/filters.md), read as strictly as a paste; nullopt for a text that is no such array.
std::optional<QList<TFilterCondition>> FilterConditionsOfRows(const QByteArray& rows);
// The filters of a filter list object as such an array; empty for a list without filters.
QByteArray FilterRowsOf(TDeverirHandle filters);

// The values of a list criterion: items separated by commas, an item in double or single quotes
// taken as it stands (commas and blanks inside kept), any other item trimmed.
QStringList SplitFilterValueList(const QString& text);

// A value typed for a field of a builder field type (TCMDatasetFieldType) in the form a statement
// binds: a number in C notation, a date as yyyy-MM-dd, a time as HH:mm:ss and a date-time as
// yyyy-MM-dd HH:mm:ss. The ISO forms, C numbers and the user's locale's short and long forms
// (dates also with the year in four digits) are read; an ISO text stays as it is. Values of other
// types, and blank texts, stay as they are; nullopt for a number, date or time that cannot be read.
std::optional<QString> RawFilterValue(int32_t fieldType, const QString& shown);

// What a statement part needs to know: the kind, the columns it may name (matched exactly) and
// the clock of the dynamic dates.
// Custom expressions (docs/expressions.md) may name the columns, the custom fields (each as
// its compiled SQL) and the parameters.
struct TFilterContext {
  TConnectionKind Kind = TConnectionKind::Sqlite;
  QStringList Columns;
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  QList<TExpressionField> CustomFields{};
  QList<TExpressionParameter> Parameters{};
  // How a column is written in the statement (a chart's statement reads its columns under names of
  // its own); the column's quoted name when not set.
  std::function<QString(const QString&)> Reference{};
  QString ColumnSql(const QString& column) const;
};

struct TStatementPart {
  QString Sql; // empty: nothing to add (no enabled condition, no sort)
  QVariantList Bindings;
  QString Error; // not empty: the part could not be made, Sql is empty
};

// The conditions as the text of a WHERE clause (without the keyword).
TStatementPart FilterWhereClause(const QList<TFilterCondition>& filters, const TFilterContext& context);

struct TSortItem {
  QString FieldName;
  ::TCMTableColumnSortType SortType = cstAscending;
  bool IsCustom = false;
  bool Enable = true;
};
// The sorts that are enabled as the text of an ORDER BY clause (without the keywords); the
// default direction is the kind's own (ascending), a custom sort is not available.
TStatementPart SortOrderByClause(const QList<TSortItem>& sorts, const TFilterContext& context);
// The sorts of a sort list object, in order; nullopt for a handle that is no sort list.
std::optional<QList<TSortItem>> ReadSortItems(TDeverirHandle sorts);
// The columns picked, in order, as a select list; "*" for none.
TStatementPart ProjectionSelectList(const QStringList& columns, const TFilterContext& context);

// A projection list as the statement uses it: the names of its switched-on, named items, and
// whether they are the columns kept (include) or the ones left out (exclude).
struct TProjectionItems {
  bool Exclude = false;
  QStringList Fields;
  bool IsEmpty() const { return Fields.isEmpty(); }
};
// The projection of a projection list object; nullopt for a handle that is no projection list.
std::optional<TProjectionItems> ReadProjectionItems(TDeverirHandle projections);
// The select list the projection leaves of the context's columns: the included ones in their
// order, or every column but the excluded ones in the columns' order. An unknown name, or an
// exclusion that leaves nothing, is an error.
TStatementPart ProjectionColumns(const TProjectionItems& projection, const TFilterContext& context);

} // namespace Engine
