// Charts workspace files (".qbi", ".qcharts"): the document model and its reader. The format is
// ours and described in docs/workspace-format.md; the numbers of the enumerations are the core
// library's, so that the objects built from a document carry them as they stand.
//
// Reading checks the whole document before anything is built from it: a document is either
// whole and consistent (every name unique in its list, every member given once, every reference
// to a name resolved, every enumeration known, every position on its page) or refused with the
// first fault, named by the file and the place ("Sales.qbi: charts[3].dataSource: no data
// source named 'Orders'"); names in messages are cut to a readable length. The work grows in
// step with the document, which may not be larger than WorkspaceFileLimit. Nothing here writes
// a file. The functions keep no state and may run on any thread.
#pragma once

#include "ChartKinds.h"

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace Engine {

inline constexpr char WorkspaceFormatName[] = "deverir-charts-workspace";
inline constexpr int WorkspaceFormatVersion = 1;
// The largest workspace file read, in bytes (32 MiB); a larger one is refused unread.
inline constexpr qsizetype WorkspaceFileLimit = qsizetype(32) << 20;

// TCCConnType values of the kinds a workspace connects to.
enum class TWorkspaceConnectionKind : int32_t {
  MYSQL = 1,
  PGSQL = 2,
  ORA = 3,
  SQLITE = 4,
  MSSQL = 5,
  MARIADB = 6,
  ODBC = 7,
  MONGODB = 8,
  SNOWFLAKE = 12,
  DAMENG = 13
};
// The name of a kind whose server this build has no client for ("Oracle", "SQL Server",
// "Dameng", "Snowflake"): its connections are read from the file but a data source on one reads
// nothing. Empty for the kinds that are read.
QString ClientlessKindName(TWorkspaceConnectionKind kind);

// A chart's type (ChartKinds.tbl), its constants named in the engine's namespace too.
using enum ::TChartKind;

// The shelves ("metrics") that chart fields sit on. Category, Series and Columns hold
// dimensions (what the data is grouped by); the others hold measures (what is aggregated).
enum class TChartShelf : int32_t { Category, Series, Columns, Value, LineValue, X, Y, Size };

// TCMChartsAggregateType. None2 is the core library's and has no name in files.
enum class TChartsAggregateType : int32_t {
  None = 0,
  None2 = 1,
  Sum = 2,
  Average = 3,
  First = 4,
  Last = 5,
  Count = 6,
  CountDistinct = 7,
  Min = 8,
  Max = 9,
  Median = 10,
  Year = 11,
  Quarter = 12,
  Month = 13,
  Week = 14,
  Day = 15,
  Hour = 16,
  Minute = 17,
  Second = 18,
  ExtractYear = 19,
  ExtractQuarter = 20,
  ExtractMonth = 21,
  ExtractWeek = 22,
  ExtractDaysOfTheWeek = 23,
  ExtractDay = 24,
  ExtractHour = 25,
  ExtractMinute = 26,
  ExtractSecond = 27
};

// TCMChartsValueOperation.
enum class TChartsValueOperation : int32_t { None = 0, Subtract = 1, Cumulative = 2, SubtractAndCumulative = 3 };

// TCMChartsFieldType.
enum class TChartsFieldType : int32_t {
  Default = 0,
  Int = 1,
  UInt = 2,
  Int64 = 3,
  UInt64 = 4,
  Double = 5,
  Float = 6,
  String = 7,
  StringBlob = 8,
  Date = 9,
  Time = 10,
  TimeWithTimeZone = 11,
  DateTime = 12,
  DateTimeWithTimeZone = 13,
  Blob = 14,
  Enum = 15,
  Set = 16,
  Bit = 17,
  File = 18,
  Binary = 19,
  GUID = 20,
  Geometry = 21,
  Interval = 22,
  IntervalYear = 23,
  IntervalMonth = 24,
  IntervalDay = 25,
  IntervalHour = 26,
  IntervalMinute = 27,
  IntervalSecond = 28,
  IntervalYearToMonth = 29,
  IntervalDayToHour = 30,
  IntervalDayToMinute = 31,
  IntervalDayToSecond = 32,
  IntervalHourToMinute = 33,
  IntervalHourToSecond = 34,
  IntervalMinuteToSecond = 35,
  Json = 36
};

// TCMChartsDataSourceJoinTreeNodeType, of the kinds a workspace file names.
enum class TJoinTreeNodeType : int32_t { Query = 1, Table = 3, View = 4, AggregationPipeline = 8 };
// TCMChartsDataSourceJoinType.
enum class TJoinType : int32_t { Inner = 1, Left = 2, Right = 3, Full = 4 };
// TCMDatasetSamplingMode and TCMDatasetSamplingUnit.
enum class TSamplingMode : int32_t { All = 0, First = 1, Last = 2, Random = 3 };
enum class TSamplingUnit : int32_t { Size = 0, Percent = 1 };
// TCMTableColumnSortType, without cstDefault (a sort always has a direction) and
// TCMChartsSortCategory, without ChartsSortCategoryUnknown.
enum class TSortOrder : int32_t { Ascending = 1, Descending = 2 };
enum class TChartsSortCategory : int32_t { Default = 1, RowGrandTotal = 2, ColumnGrandTotal = 3, GroupValue = 4 };
// TCMChartsParameterAllowedValueType.
enum class TAllowedValueType : int32_t { Any = 0, List = 1, Range = 2 };
// TCMChartsIntervalRefreshType and TCMChartsIntervalRefreshTimeUnit.
enum class TIntervalRefreshType : int32_t {
  None = 0,
  Min1 = 1,
  Mins5 = 2,
  Mins15 = 3,
  Mins30 = 4,
  Hour1 = 5,
  Custom = 6
};
enum class TIntervalRefreshTimeUnit : int32_t { Hour = 0, Minute = 1, Second = 2 };
// The custom-field kinds, and TCMChartsDataSourceCustomFieldMappingMethod.
enum class TCustomFieldKind : int32_t { Concat, Mapped, ChangeType, Sorted, Calculated };
enum class TMappingMethod : int32_t { Single = 0, Set = 1, Range = 2 };

// Conditions of filters, in the order of the chart query's filter operators. Between takes two
// values (both bounds included), In and NotIn one or more, IsNull and IsNotNull none, the
// others one.
enum class TFilterCriteria : int32_t {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  Between,
  In,
  NotIn,
  Contains,
  NotContains,
  BeginsWith,
  EndsWith,
  IsNull,
  IsNotNull
};

enum class TDashboardItemKind : int32_t { Chart, Text, Image, Shape };

struct TConnection {
  QString Name;
  TWorkspaceConnectionKind Kind = TWorkspaceConnectionKind::SQLITE;
  QString Database;     // as written: a file for SQLite, a database name for the servers
  QString DatabasePath; // SQLite: the file, absolute, relative paths taken from the workspace's folder
  QString Host;
  int Port = 0; // the kind's default when the file gives none; 0 for SQLite and ODBC without one
  QString User;
  QString DataSourceName; // ODBC: a data source name unixODBC knows
  QString Driver;         // ODBC: else a driver unixODBC lists
  QString Folder;         // MongoDB: the folder of the collection files, as written
  QString FolderPath;     // MongoDB: that folder, absolute; empty for a server
  QString ImportFileType; // SQLite made by importing a file: the file's kind; empty otherwise
  QString ImportSourceFile; // and the file it was imported from
  // SQLite: the file is encrypted (its password asked when connecting), in the cipher library's
  // format of that name (empty: the library's own) with a legacy format's page size (0: its own).
  bool Encrypted = false;
  QString CipherName;
  int CipherLegacyPageSize = 0;
};

// TCMChartsDataStructureFieldActionType: how an array field of a pipeline node enters its rows.
enum class TFieldAction : int32_t {
  None = 0,
  UnwindArray = 1,
  ArrayToSize = 2,
  ArrayToIndex = 3,
  FirstElementInArray = 4,
  LastElementInArray = 5
};

// A column of a table or view node as the node takes it: whether the data source reads it, its
// value types (TCMDatasetValueType numbers), its chart field type and a description of its own.
// A field of a pipeline node carries only its name, whether it is taken and the action on its
// array.
struct TNodeField {
  QString Name;
  bool Enabled = true;
  int32_t OriginalValueType = 0;
  int32_t ValueType = 0;
  TChartsFieldType ChartsFieldType = TChartsFieldType::Default;
  QString Description;
  TFieldAction Action = TFieldAction::None;
  bool operator==(const TNodeField&) const = default;
};

struct TDataSourceNode {
  QString Name;
  TJoinTreeNodeType Type = TJoinTreeNodeType::Table;
  QString Schema; // tables and views; empty for the connection's default
  QString Object; // tables and views
  QString Sql;    // queries
  // Aggregation pipelines and collection nodes (tables of a MongoDB connection): the collection
  // ("<collection>.json" in the connection's folder); pipelines also the stages as an Extended
  // JSON array of stage documents.
  QString Collection;
  QByteArray Stages;
  // Tables and views: the columns the node takes, every column of the table when empty, and a
  // filter on its rows, a JSON array of filter rows (docs/filters.md), none when empty.
  // Pipelines and collection nodes: the fields left out or given an array action, applied as
  // stages after the node's own.
  std::vector<TNodeField> Fields;
  QByteArray Filters;
};

// Whether the node reads a collection's documents: a pipeline, or a collection node, which reads
// them as they stand (a pipeline with no stages).
inline bool ReadsDocuments(const TDataSourceNode& node)
{
  return node.Type == TJoinTreeNodeType::AggregationPipeline || !node.Collection.isEmpty();
}

// The collection a node reads, else its table or view.
inline const QString& NodeObjectName(const TDataSourceNode& node)
{
  return node.Collection.isEmpty() ? node.Object : node.Collection;
}

// Whether a collection's name would reach outside its connection's folder or name a hidden file
// there: a collection is the name of a file in that folder.
inline bool LeavesCollectionFolder(const QString& collection)
{
  return collection.contains(u'/') || collection.startsWith(u'.');
}

struct TJoinCondition {
  QString LeftField;       // a field of the join's left node
  QString CompareOperator; // "=", "<>", "<", "<=", ">", ">="
  QString RightField;      // a field of the join's right node
};

struct TDataSourceJoin {
  QString Left;  // a node joined before
  QString Right; // the node this join attaches
  TJoinType Type = TJoinType::Inner;
  std::vector<TJoinCondition> Conditions;
};

struct TCustomFieldItem {
  bool IsField = false; // a field's value, or the text as it stands
  QString Text;
  bool IsParameter = false; // the current value of the workspace's parameter named Text
};

struct TMappedFieldRule {
  TMappingMethod Method = TMappingMethod::Single;
  std::vector<QString> SourceValues; // one, several, or the lower and upper bound
  bool IncludeLowerBound = true;
  bool IncludeUpperBound = false;
  QString MappedValue;
  // The rule maps to NULL; MappedValue is then empty (a text "(NULL)" stays a text).
  bool MappedValueIsNull = false;
};

// TCMDateOrder: the order of a date's parts in a text.
enum class TDateOrder : int32_t { MDY = 0, DMY = 1, YMD = 2, YDM = 3, DYM = 4, MYD = 5 };

// How a changed-type field reads its source's texts.
struct TFieldDataFormat {
  TDateOrder DateOrder = TDateOrder::YMD;
  QString DateDelimiter = QStringLiteral("-");
  QString TimeDelimiter = QStringLiteral(":");
  QString DecimalSymbol = QStringLiteral(".");
  QString ThousandSeparator{};
};

struct TCustomField {
  TCustomFieldKind Kind = TCustomFieldKind::Calculated;
  QString Name;
  QString Source; // mapped, changeType and sorted: the field it derives from
  // concat
  std::vector<TCustomFieldItem> Items;
  bool NullIfAllFieldValuesAreNullOrEmpty = false;
  // mapped
  std::vector<TMappedFieldRule> Rules;
  bool CaseSensitiveCompare = false;
  std::optional<QString> DefaultValue;
  // Rows no rule maps become NULL; DefaultValue is then empty.
  bool DefaultIsNull = false;
  // changeType
  TChartsFieldType FieldType = TChartsFieldType::Default;
  TFieldDataFormat DataFormat{};
  // sorted: by a list of values, or by another field
  std::vector<QString> SortedValues;
  QString SortByField;
  // calculated: the expression, kept as written
  QString Body;
};

struct TSampling {
  TSamplingMode Mode = TSamplingMode::All;
  TSamplingUnit Unit = TSamplingUnit::Size;
  int64_t Size = 0; // records, unit Size
  double Rate = 0;  // percent, unit Percent
  bool operator==(const TSampling&) const = default;
};

struct TDataSource {
  QString Name;
  QString Connection;
  // Further connections the data source draws from, linked to it after it was made.
  std::vector<QString> MoreConnections;
  QString Remarks;
  int64_t CreateTime = 0; // Unix seconds, UTC; 0 = none
  int64_t ModifyTime = 0;
  std::vector<TDataSourceNode> Nodes; // the first is the root of the join tree
  std::vector<TDataSourceJoin> Joins; // one per further node, in the order they attach
  std::vector<TCustomField> CustomFields;
  TSampling Sampling;

  // Whether the data source draws from the connection, as its own or a further one.
  bool UsesConnection(const QString& name) const
  {
    return Connection == name ||
           std::find(MoreConnections.begin(), MoreConnections.end(), name) != MoreConnections.end();
  }
  // The nodes the rows are read from: the root and those a chain of joins attaches to it. A node
  // whose join was removed is kept, with what hangs below it, but not read.
  std::set<QString> ReadNodeNames() const
  {
    std::set<QString> reached;
    if (Nodes.empty())
      return reached;
    reached.insert(Nodes.front().Name);
    // Joins come in the order they attach, a node's own before those below it.
    for (const TDataSourceJoin& join : Joins)
      if (reached.count(join.Left))
        reached.insert(join.Right);
    return reached;
  }
};

// What the stops of custom ranges are: numbers, or dates, date-times or times of their field.
enum class TRangeStopKind : int32_t { Number, Date, DateTime, Time };

struct TChartFieldRange {
  double BinSize = 0;               // above 0: bins of equal width, or
  std::vector<double> CustomRanges; // stop values, strictly increasing, or
  // date, date-time or time stops (StopKind) in their one written form, strictly increasing
  std::vector<QString> TemporalStops;
  TRangeStopKind StopKind = TRangeStopKind::Number;
};

struct TChartField {
  TChartShelf Shelf = TChartShelf::Category;
  QString Name; // unique in its chart; sorts and having filters name it
  // A field of the data source: a column of its result ("node.column" when the data source
  // joins several nodes) or a custom field; empty for a count of rows.
  QString Field;
  TChartsAggregateType Aggregation = TChartsAggregateType::None;
  TChartsValueOperation ValueOperation = TChartsValueOperation::None;
  std::optional<TChartFieldRange> Range;
};

struct TWorkspaceChartFilter {
  QString Field;        // filters: a field of the data source; having filters: a measure's name
  int32_t Measure = -1; // having filters: the index of that measure in the chart's measures
  TFilterCriteria Criteria = TFilterCriteria::Equal;
  QVariantList Values; // strings, doubles or Booleans, as many as the criteria take
  QString Parameter;   // instead of the one value: the parameter's current value
};

struct TWorkspaceChartSort {
  QString Field; // a field of the chart, by its name, found at Index of the dimensions or measures
  bool IsMeasure = false;
  int32_t Index = 0;
  TSortOrder Order = TSortOrder::Ascending;
  TChartsSortCategory Category = TChartsSortCategory::Default;
};

// What a chart's user chose for its look; the defaults leave the scene as its data builds it.
struct TChartAppearance {
  QString TitleText; // empty: the chart's name
  bool TitleShown = true;
  int32_t TitleSize = 0;
  int32_t TitleAlignment = 1;
  // 0: the theme's colours; n: the program-wide colour series template n - 1.
  int32_t ColourTemplate = 0;
  bool XAxisShown = true;
  bool YAxisShown = true;
  QString XAxisTitle; // empty: the data's names
  QString YAxisTitle;
  // The value axis's bounds as numbers written with "." whatever the locale; empty: automatic.
  QString AxisMinimum;
  QString AxisMaximum;
  bool GridLines = true;
  int32_t Decimals = -1; // the value axis's decimals; -1: as its steps need
  bool DataLabels = false;
  bool LegendShown = true;
  int32_t LegendPosition = 0;
  bool operator==(const TChartAppearance&) const = default;
};

struct TChart {
  QString Name;
  TChartKind Type = ChartsChartVerticalBar;
  QString DataSource;
  QString Remarks;
  int64_t CreateTime = 0;
  int64_t ModifyTime = 0;
  std::vector<TChartField> Dimensions;
  std::vector<TChartField> Measures;
  std::vector<TWorkspaceChartFilter> Filters;       // on the source rows, before grouping
  std::vector<TWorkspaceChartFilter> HavingFilters; // on the measures, after grouping
  std::vector<TWorkspaceChartSort> Sorts;
  int64_t Limit = 0; // the most groups shown; 0 = all
  TChartAppearance Look;
};

inline constexpr int32_t MaxDashboardFontSize = 400;

// How a text object draws its text; each member at its default follows the page's look.
struct TDashboardTextLook {
  QString FontFamily;         // empty: the library's font
  int32_t FontSize = 0;       // in page pixels, at most MaxDashboardFontSize; 0: half the box's height
  std::optional<QRgb> Colour; // none: the theme's text colour
  int32_t Alignment = 0;      // 0 left, 1 centre, 2 right
  bool operator==(const TDashboardTextLook&) const = default;
};

// The figures a shape item draws, in the order of the designer's shape tools: the page's shape
// modes (dvDiagramModeFirstShape on) are these from Line on.
enum class TDashboardShape : int32_t {
  Line,
  Arrow,
  Rectangle,
  Ellipse,
  Database,
  Cloud,
  Trigger,
  Server,
  Desktop,
  Laptop,
  Mobile,
  Man,
  Woman,
  User,
  Triangle,
  RightTriangle,
  RightArrow
};
inline constexpr int32_t DashboardShapeCount = int32_t(TDashboardShape::RightArrow) + 1;

// How a shape item draws its figure; a colour that is none follows the page's theme.
struct TDashboardShapeLook {
  TDashboardShape Shape = TDashboardShape::Rectangle;
  std::optional<QRgb> Outline; // none: the theme's text colour
  std::optional<QRgb> Fill;    // none: the theme's first series colour
  bool operator==(const TDashboardShapeLook&) const = default;
};

struct TDashboardItem {
  TDashboardItemKind Kind = TDashboardItemKind::Chart;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  QString Chart;               // chart items
  QString Text;                // text items
  QString Image;               // image items, as written
  QString ImagePath;           // image items, absolute
  TDashboardTextLook TextLook; // text items
  TDashboardShapeLook ShapeLook; // shape items
};

struct TDashboardPage {
  QString Note;
  int Width = 0;
  int Height = 0;
  std::optional<QRgb> Background; // none: the theme's page colour
  std::vector<TDashboardItem> Items;
};

struct TIntervalRefresh {
  TIntervalRefreshType Type = TIntervalRefreshType::None;
  int64_t CustomValue = 0;
  TIntervalRefreshTimeUnit CustomUnit = TIntervalRefreshTimeUnit::Minute;
};

struct TDashboard {
  QString Name;
  QString Remarks;
  QString PaperSize;
  int64_t CreateTime = 0;
  int64_t ModifyTime = 0;
  std::vector<TDashboardPage> Pages;
  TIntervalRefresh IntervalRefresh;
};

struct TParameter {
  QString Name;
  TChartsFieldType DataType = TChartsFieldType::String;
  QVariant CurrentValue; // a double for numbers, a string otherwise; invalid when none
  TAllowedValueType AllowedValueType = TAllowedValueType::Any;
  QVariantList AllowedValues; // List
  QVariant Minimum;           // Range
  QVariant Maximum;
  QString Remarks;
};

bool IsNumberType(TChartsFieldType type);
bool IsIntegerType(TChartsFieldType type);
// Whether a dimension so aggregated groups by a part of its dates or times (a year, a month, a
// weekday...): its values are those parts, not values of its field's type.
bool GroupsByDatePart(TChartsAggregateType type);
// Why a value (a double for numbers, a text otherwise) does not fit a parameter of the type, or
// empty when it does: whole and not negative numbers where the type says so, dates and times in
// ISO 8601 form.
QString ParameterValueFault(const QVariant& value, TChartsFieldType type);
// Parameter values in order: numbers by value, dates and times by the instant they name.
double ParameterOrderKey(const QVariant& value, TChartsFieldType type);

struct TWorkspaceDocument {
  QString FilePath; // absolute
  std::vector<TConnection> Connections;
  std::vector<TDataSource> DataSources;
  std::vector<TChart> Charts;
  std::vector<TDashboard> Dashboards;
  std::vector<TParameter> Parameters;
};

// Either the document or the text of the first fault; never both.
struct TWorkspaceReadResult {
  std::optional<TWorkspaceDocument> Document;
  QString Error;
};

TWorkspaceReadResult ReadWorkspaceFile(const QString& path);
// What device holds from where it stands, up to one byte past limit (which the reader refuses).
// The buffer grows with what comes, never to the limit up front.
QByteArray ReadUpToPastLimit(QIODevice& device, qsizetype limit);
// The same on contents already in memory; path names the file in errors and anchors relative
// paths.
TWorkspaceReadResult ReadWorkspaceDocument(const QByteArray& contents, const QString& path);

// What a chart type allows on a shelf, in the order a designer shows the shelves.
struct TChartShelfRule {
  TChartShelf Shelf;
  int Limit; // the most fields; 0 = no limit
};
std::vector<TChartShelfRule> ChartShelfRules(TChartKind type);
bool IsDimensionShelf(TChartShelf shelf);

} // namespace Engine
