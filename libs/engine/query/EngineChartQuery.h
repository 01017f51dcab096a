// A chart's data request and the one SQL statement that answers it.
//
// The database does the work: a request becomes
//   SELECT <dimensions>, <aggregates> FROM (<source>) AS "src" WHERE … GROUP BY … HAVING …
//   ORDER BY … LIMIT ?
// over the chart's data source as a subquery. A sampled source is a subquery of the rows its
// sampling keeps; aggregates that need the rows of a group in an order (first, last, and the
// median where the database has none) read them numbered by windows below the grouping; measures
// with a value operation wrap the grouped statement once more and run a window over its groups.
// Identifiers are quoted for the connection's kind (the quote character doubled inside a name);
// every value of a filter, a range, the sampling and the limit is bound through placeholders,
// never written into the text. The source's SQL text is the workspace author's own query:
// running it is the point, so it is wrapped, not checked. Before the statement runs, every
// field it names is looked up among the columns the database gives the source's nodes, so that
// a misspelt name is refused instead of being read as something else. Only the aggregated rows
// come back.
#pragma once

#include "ChartsEnums.h"
#include "sql/EngineConnections.h"
#include "model/EngineCustomFields.h"
#include "query/EngineFilterApply.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace Engine {

// The aggregation of a chart field, by the core library's numbers. On a measure, Sum to Median
// aggregate; on a dimension, Year to Second cut a date-time down to its period, named as a
// text ("YYYY", "YYYY-Qn", "YYYY-MM", the week's Monday "YYYY-MM-DD", "YYYY-MM-DD",
// "YYYY-MM-DD HH:00", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS"), and the Extract kinds take
// one number out of it (the week counted from the year's first Monday, 0 to 53; the day of the
// week 0 for Sunday to 6); None keeps the value as it is. First and Last take the value of the
// group's first and last row in the order the source gives them. None2 has no meaning in SQL
// grouping and is refused.
using ::TCMChartsAggregateType;
using enum ::TCMChartsAggregateType;

// What a measure shows of its aggregate along the groups, in the order of the dimensions:
// the aggregate itself, its change from the group before (none for the first), or its running
// total. SubtractAndCumulative is refused: this engine gives it no meaning.
using ::TCMChartsValueOperation;
using enum ::TCMChartsValueOperation;

using ::TCMTableColumnSortType;
using enum ::TCMTableColumnSortType;

// Pipeline: a collection of documents read through aggregation stages (EnginePipelineCharts.h),
// never through SQL.
enum class TChartNodeKind { Table, Query, Pipeline };

using ::TCMChartsDataSourceJoinType;
using enum ::TCMChartsDataSourceJoinType;

// A node of a data source's join tree: a table (optionally in a schema) or an SQL query. A
// table may take only some of its columns (Fields, every column when empty) and keep only the
// rows its filter keeps; the filter names the table's columns that KnownFields lists.
struct TChartNode {
  QString Name;
  TChartNodeKind Kind = TChartNodeKind::Table;
  QString Schema;
  QString Table;
  QString Sql;
  QStringList Fields{};
  QStringList KnownFields{};
  QList<TFilterCondition> Filters{};
  // Pipeline: its stages and its fields' array actions as an Extended JSON array; Table names
  // the collection.
  QByteArray Stages{};
};

// One condition of a join: a column of the left node, a comparison ("=", "<>", "<", "<=", ">",
// ">="), a column of the right node.
struct TChartJoinCondition {
  QString LeftField;
  QString Operator = QStringLiteral("=");
  QString RightField;
};

// Attaches the node Right to the node named Left (the root or a node joined before); every
// condition must hold.
struct TChartJoin {
  QString Left;
  TChartNode Right;
  TCMChartsDataSourceJoinType Type = ChartsDataSourceJoinTypeInner;
  QList<TChartJoinCondition> Conditions;
};

// Which rows of a source its data is taken from, in the order the source gives them: all, the
// first or the last Size rows, or Size rows at random; with Percent, Rate percent of the rows
// (rounded up) instead of Size.
struct TChartSampling {
  enum class TMode { All, First, Last, Random };
  TMode Mode = TMode::All;
  bool Percent = false;
  int64_t Size = 0;
  double Rate = 0;
};

// Where the rows of a chart come from: one node (a table or an SQL query), or that node as the
// root of joins. Without joins a field is a column of the node ("amount"); with joins it is
// named "node.column" ("customers.segment"), Name being the root's node name. DataSource is the
// data source's own name, which messages about its fields give.
struct TChartSource {
  using TKind = TChartNodeKind;
  TKind Kind = TKind::Table;
  QString Schema;
  QString Table;
  QString Sql;
  QString Name;
  // The root's own columns and filter, as a node's.
  QStringList Fields{};
  QStringList KnownFields{};
  QList<TFilterCondition> Filters{};
  QList<TChartJoin> Joins;
  TChartSampling Sampling{};
  QString DataSource{};
  // The data source's custom fields, which a request names like columns, and the parameters
  // their expressions read.
  std::vector<TCustomField> CustomFields{};
  QList<TExpressionParameter> Parameters{};
  // Pipeline: the data source's stages as an Extended JSON array; Table names the collection.
  QByteArray Stages{};
  // The archive of a joined source: the names of the joined nodes, which still qualify its
  // table's columns ("orders.amount").
  QStringList ArchivedNodes{};
};

// A field on the dimensions shelf: the chart groups by it.
struct TChartDimension {
  QString Field;
  // None, or a date part (Year … Second, ExtractYear … ExtractSecond).
  TCMChartsAggregateType DatePart = ChartsAggregateTypeNone;
  // Above zero: numbers are grouped into ranges of this width, each named by its lower bound.
  double BinSize = 0;
  // Not empty: numbers are grouped into the bands between these stops, in rising order (below
  // the first, from each to the next, from the last up), each named by its bounds ("< 10",
  // "10 – 20", "≥ 20") and ordered by its place.
  QList<double> Stops{};
  // Not empty: dates, date-times or times (StopKind) are grouped into the bands between these
  // stops as numbers are between Stops; each stop in its one written form (ReadTemporalStop).
  QStringList TemporalStops{};
  TRangeStopKind StopKind = TRangeStopKind::Number;
  // The dimension is drawn across (the columns of a heat map or a pivot table).
  bool Across = false;
};

// A field on the measures shelf: the chart aggregates it per group. Count and CountDistinct
// accept an empty field (count of rows). None: the measure acts as a group, its values split the
// groups as a dimension's do and it shows its group's value.
struct TChartMeasure {
  QString Field;
  TCMChartsAggregateType Aggregate = ChartsAggregateTypeSum;
  TCMChartsValueOperation ValueOperation = ChartsValueOperationNone;
};

// The criteria of a filter: the engine's own codes.
enum class TChartFilterOperator : int32_t {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  Between,  // two values, both bounds included
  In,       // one or more values
  NotIn,    // one or more values
  Contains, // text, one value
  NotContains,
  BeginsWith,
  EndsWith,
  IsNull,    // no value
  IsNotNull, // no value
};

// A filter on the source's rows (before grouping) by a field of the source.
struct TChartFilter {
  QString Field;
  TChartFilterOperator Operator = TChartFilterOperator::Equal;
  QVariantList Values;
};

// A filter on the groups (after aggregation) by one of the request's measures: by its
// aggregate, before any value operation.
struct TChartHavingFilter {
  int32_t Measure = 0;
  TChartFilterOperator Operator = TChartFilterOperator::Greater;
  QVariantList Values;
};

// An order of the result by one of its dimensions (the group value) or measures.
struct TChartSort {
  enum class TTarget { Dimension, Measure };
  TTarget Target = TTarget::Dimension;
  int32_t Index = 0;
  TCMTableColumnSortType Direction = cstAscending;
  // Zero or more: the groups are ordered by a total instead, that of the measure TotalMeasure
  // over every group with the same value of the dimension TotalOver (a row's or a column's
  // grand total), groups of equal totals by that dimension.
  int32_t TotalOver = -1;
  int32_t TotalMeasure = 0;
};

// What the chart's filter and sort bars applied, in the builders' own terms: conditions on the
// source's rows (before grouping, naming the source's fields), conditions on the chart's result
// and orders of it (naming the chart's fields, whose values the result holds). Values are bound.
struct TChartBarCriteria {
  QList<TFilterCondition> RowFilters;
  QList<TFilterCondition> ResultFilters;
  QList<TSortItem> ResultSorts;
  bool IsEmpty() const { return RowFilters.isEmpty() && ResultFilters.isEmpty() && ResultSorts.isEmpty(); }
};

struct TChartQuery {
  TChartSource Source;
  QList<TChartDimension> Dimensions;
  QList<TChartMeasure> Measures;
  QList<TChartFilter> Filters;
  QList<TChartHavingFilter> HavingFilters;
  // Without sorts the result is ordered by the dimensions, ascending.
  QList<TChartSort> Sorts;
  // Zero or less: every group.
  int64_t Limit = 0;
  TChartBarCriteria Bars{};
  // The names the bars give the result's columns: the dimensions' then the measures', in order.
  QStringList FieldNames{};
};

// The statement of a request for one kind of connection; Error is set when the request cannot
// be answered (an unknown field aggregation, a filter with the wrong number of values, an
// aggregation the database lacks), and then Sql is empty.
struct TChartStatement {
  QString Sql;
  QVariantList Bindings;
  QString Error;
  // Per dimension: the names of its bands, which the statement returns by their place; empty
  // for a dimension without stops.
  QList<QStringList> Bands{};
  // The fields of the source the statement reads: the request's own and those its custom
  // fields read.
  QStringList SourceFields{};
};

TChartStatement BuildChartStatement(const TChartQuery& query, TConnectionKind kind);
// The same over the source's columns as the database names them ("node.column" with joins): the
// custom fields read the columns SourceColumnsNamed finds for their names, and a name that is no
// column stays as written, for the check of the columns to refuse it by name.
TChartStatement BuildChartStatement(const TChartQuery& query, TConnectionKind kind, const QStringList& columns);

// The aggregated rows: the dimensions' values first, in request order, then the measures'.
struct TChartData {
  QStringList DimensionNames;
  QStringList MeasureNames;
  QList<QVariantList> Rows;
  QString Error;
  // How many of the dimensions, the last ones, are drawn across.
  qsizetype AcrossDimensions = 0;
  // The measures, by index, that a bar and line chart draws as lines on its second value axis.
  QList<qsizetype> LineMeasures = {};
  // A bar and line chart with a series: its lines' values per category over every series, each
  // row the first dimension's value and then the line measures' (the rows carry them per series).
  std::optional<QList<QVariantList>> LineRows = {};
  // The statement that ran, for the history log; empty when none could be made.
  QString Statement = {};
};

// Reads the columns of the source's nodes, builds the statement over them (custom fields naming
// columns as SourceColumnScope finds them), checks the request's fields against them, then runs
// the statement on the executor and waits (without limit; cancel through ComputeChartDataJob to
// bound it). An unknown field fails with "no column 'x' in data source 'y'".
TChartData ComputeChartData(TConnectionExecutor& executor, const TChartQuery& query);
// The same, posted: the data is filled once the job has finished without error.
TExecutorJob ComputeChartDataJob(TConnectionExecutor& executor, const TChartQuery& query,
                                 std::shared_ptr<TChartData> data);

// What is wrong with the source for the kind (a node without table or query, a join to an
// unknown node, a join without conditions, an unknown comparison, a full join on MySQL); empty
// when nothing is.
QString SourceError(const TChartSource& source, TConnectionKind kind);
// The source as the items of a FROM clause: one node named "src", or the joined nodes, each
// named by its node name; the values of the nodes' filters go to bindings in text order. Only
// for a source without SourceError.
QString SourceClause(const TChartSource& source, TConnectionKind kind, QVariantList& bindings);
// A field of the source as the statement names it: the quoted column, or with joins the quoted
// node and column of "node.column" (the longest node name that prefixes it).
QString FieldReference(const QString& field, const TChartSource& source, TConnectionKind kind);
// The names of the source's nodes, the root first.
QStringList SourceNodeNames(const TChartSource& source);
// A node's own FROM item, under its node name: a table that takes some of its columns or
// filters its rows is a subquery, the filter's values appended to bindings.
QString NodeClause(const TChartNode& node, TConnectionKind kind, QVariantList& bindings);
// The root of a source as a node.
TChartNode SourceRoot(const TChartSource& source);

// One column of a select list: an expression and the name it is given, with the values its
// expression binds. A computed item (a custom field) is no column of the source.
struct TSelectItem {
  QString Expression;
  QString Name;
  QVariantList Bindings{};
  bool Computed = false;
};
// The rows of the source that its sampling keeps, as a FROM item named "sample" whose columns
// are the items; when the sampling keeps every row, the plain SourceClause (the items are then
// the caller's to select), or the items selected from it when one of them is computed. The
// items' values and the sampling's numbers go to bindings in text order.
QString SampledSourceClause(const TChartSource& source, TConnectionKind kind, const QList<TSelectItem>& items,
                            QVariantList& bindings);
// The fields of a source as its custom fields read them, any name as written (source must outlive
// the scope).
TExpressionScope SourceFieldScope(const TChartSource& source, TConnectionKind kind);
// The columns a custom field may mean by a name, among the source's columns as the database names
// them: the column of that name; else, where the columns are "node.column" (a joined source, or
// its archive), every column whose own name after its node's is the name ("amount" finds
// "orders.amount", not "boxes.crate.amount" of the node "boxes"). One column is the field's; more
// cannot be told apart. PostgreSQL compares names exactly, the others regardless of case.
QStringList SourceColumnsNamed(const TChartSource& source, TConnectionKind kind, const QStringList& columns,
                               const QString& name);
// What a custom field's name that finds no column reads: nothing, the field failing as unknown,
// or the name as written, for the check of the columns to refuse it by name.
enum class TUnmatchedName { Unknown, AsWritten };
// The fields of a source as its custom fields read them over its columns: a name is the one column
// SourceColumnsNamed finds; a name several columns share is refused naming them (source must
// outlive the scope).
TExpressionScope SourceColumnScope(const TChartSource& source, TConnectionKind kind, const QStringList& columns,
                                   TUnmatchedName unmatched);
// Whether the sampling keeps only some of the rows.
bool IsSampled(const TChartSampling& sampling);
// Why the sampling cannot be taken (no size, a rate outside 0 to 100); empty when it can.
QString SamplingError(const TChartSampling& sampling);
// The columns of a node as the database names them, read from a statement that returns no rows;
// the database's message when it cannot be read.
QString ReadNodeColumns(QSqlDatabase& database, const TChartNode& node, TConnectionKind kind, QStringList& columns);
// A number as range names show it: the shortest text that reads back as the same number.
QString RangeNumberText(double value);
// The names of the bands between rising stops, by their place: "< a", "a \u2013 b", "\u2265 z".
QStringList CustomRangeNames(const QList<double>& stops);
QStringList CustomRangeNames(const QStringList& stops);

// A date, date-time or time stop in its one written form ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"
// with the fraction typed, "[-]HH:mm:ss" with the fraction typed) and its place in time order
// (microseconds); nothing when the text is no value of that kind.
struct TTemporalStop {
  QString Text;
  qint64 Key = 0;
};
std::optional<TTemporalStop> ReadTemporalStop(TRangeStopKind kind, const QString& text);
// The stop kind of a field's values: Number for every type that is no date, date-time or time.
TRangeStopKind RangeStopKindOf(TChartsFieldType type);
// Why a dimension cannot be grouped as it asks: custom ranges with another grouping, stops that
// do not rise or are no values of their kind; empty when it can.
QString RangeGroupingError(const TChartDimension& dimension);
// Per dimension, the names of its bands by their place (CustomRangeNames); empty for a dimension
// without stops.
QList<QStringList> DimensionBandNames(const QList<TChartDimension>& dimensions);
// Each band's place in rows (a dimension's value, as the grouping gives it) replaced by its name;
// a null stays null.
void NameBands(const QList<QStringList>& bands, QList<QVariantList>& rows);
// Round stops strictly between two values of the kind (days, months or years for dates, hours and
// minutes for times), at most four of them; none when either bound is no value of the kind.
QStringList DefaultTemporalStops(TRangeStopKind kind, const QString& minimum, const QString& maximum);

} // namespace Engine
