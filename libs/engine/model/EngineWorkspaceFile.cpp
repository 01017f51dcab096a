/*
 * Reads a charts workspace from its JSON file into a TWorkspaceDocument, or answers with one
 * message that says what is wrong and where. ReadWorkspaceFile opens and measures the file,
 * ReadWorkspaceDocument parses it and refuses repeated members, and TReader walks the tree in a
 * set order, since later sections are checked against names that earlier ones registered. The
 * first fault is thrown as a TFault and caught in ReadWorkspaceDocument, so no half-read document
 * gets out. Several of the public helpers hold rules that the reader applies.
 */
#include "model/EngineWorkspaceFile.h"

#include "store/EngineFilterSorts.h"
#include "store/EngineTexts.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// Pairs a value with its spelling in the file. One table serves both directions: TObject::Enum
// finds the value by its name, and NameOf finds the name by its value for messages, so a value or
// a name entered twice would only ever give its first entry.
template <class E>
struct TEnumName {
  E Value;
  QLatin1StringView Name;
};

// Names are matched exactly, case included, so "PGSQL" is refused. Two of them differ from their
// enum names: ORA is written "oracle" and MSSQL "sqlserver".
const TEnumName<TWorkspaceConnectionKind> ConnectionKindNames[] = {{TWorkspaceConnectionKind::SQLITE, "sqlite"_L1},
                                                                   {TWorkspaceConnectionKind::PGSQL, "pgsql"_L1},
                                                                   {TWorkspaceConnectionKind::MYSQL, "mysql"_L1},
                                                                   {TWorkspaceConnectionKind::MARIADB, "mariadb"_L1},
                                                                   {TWorkspaceConnectionKind::ODBC, "odbc"_L1},
                                                                   {TWorkspaceConnectionKind::MONGODB, "mongodb"_L1},
                                                                   {TWorkspaceConnectionKind::ORA, "oracle"_L1},
                                                                   {TWorkspaceConnectionKind::MSSQL, "sqlserver"_L1},
                                                                   {TWorkspaceConnectionKind::DAMENG, "dameng"_L1},
                                                                   {TWorkspaceConnectionKind::SNOWFLAKE, "snowflake"_L1}};

// The port a server connection takes when the file names none.
int DefaultPort(TWorkspaceConnectionKind kind)
{
  switch (kind) {
  case TWorkspaceConnectionKind::PGSQL:
    return 5432;
  case TWorkspaceConnectionKind::ORA:
    return 1521;
  case TWorkspaceConnectionKind::MSSQL:
    return 1433;
  case TWorkspaceConnectionKind::DAMENG:
    return 5236;
  case TWorkspaceConnectionKind::SNOWFLAKE:
    return 443;
  // MySQL and MariaDB end here. SQLite, ODBC and MongoDB connections have left ReadConnection
  // before the default port is asked for.
  default:
    return 3306;
  }
}

// Built from ChartKinds.tbl by a macro that is defined for this one include. A kind added to that
// table can be named in files at once, but it also needs a case in ChartShelfRules, or its charts
// have no shelf to put a field on.
const TEnumName<TChartKind> ChartTypeNames[] = {
#define DEVERIR_CHART_KIND(number, name, fileName, picture) {ChartsChart##name, QLatin1StringView(fileName)},
#include "ChartKinds.tbl"
#undef DEVERIR_CHART_KIND
};

const TEnumName<TChartShelf> ShelfNames[] = {{TChartShelf::Category, "category"_L1},
                                             {TChartShelf::Series, "series"_L1},
                                             {TChartShelf::Columns, "columns"_L1},
                                             {TChartShelf::Value, "value"_L1},
                                             {TChartShelf::LineValue, "lineValue"_L1},
                                             {TChartShelf::X, "x"_L1},
                                             {TChartShelf::Y, "y"_L1},
                                             {TChartShelf::Size, "size"_L1}};

// Dimensions and measures share this table. Which of the two may use a name is decided by
// IsDimensionAggregation and IsMeasureAggregation, so a name that is found here can still be
// refused for the field it stands in.
const TEnumName<TChartsAggregateType> AggregateNames[] = {
  {TChartsAggregateType::None, "none"_L1},
  {TChartsAggregateType::Sum, "sum"_L1},
  {TChartsAggregateType::Average, "average"_L1},
  {TChartsAggregateType::First, "first"_L1},
  {TChartsAggregateType::Last, "last"_L1},
  {TChartsAggregateType::Count, "count"_L1},
  {TChartsAggregateType::CountDistinct, "countDistinct"_L1},
  {TChartsAggregateType::Min, "min"_L1},
  {TChartsAggregateType::Max, "max"_L1},
  {TChartsAggregateType::Median, "median"_L1},
  {TChartsAggregateType::Year, "year"_L1},
  {TChartsAggregateType::Quarter, "quarter"_L1},
  {TChartsAggregateType::Month, "month"_L1},
  {TChartsAggregateType::Week, "week"_L1},
  {TChartsAggregateType::Day, "day"_L1},
  {TChartsAggregateType::Hour, "hour"_L1},
  {TChartsAggregateType::Minute, "minute"_L1},
  {TChartsAggregateType::Second, "second"_L1},
  {TChartsAggregateType::ExtractYear, "extractYear"_L1},
  {TChartsAggregateType::ExtractQuarter, "extractQuarter"_L1},
  {TChartsAggregateType::ExtractMonth, "extractMonth"_L1},
  {TChartsAggregateType::ExtractWeek, "extractWeek"_L1},
  {TChartsAggregateType::ExtractDaysOfTheWeek, "extractDaysOfTheWeek"_L1},
  {TChartsAggregateType::ExtractDay, "extractDay"_L1},
  {TChartsAggregateType::ExtractHour, "extractHour"_L1},
  {TChartsAggregateType::ExtractMinute, "extractMinute"_L1},
  {TChartsAggregateType::ExtractSecond, "extractSecond"_L1}};

const TEnumName<TChartsValueOperation> ValueOperationNames[] = {
  {TChartsValueOperation::None, "none"_L1},
  {TChartsValueOperation::Subtract, "subtract"_L1},
  {TChartsValueOperation::Cumulative, "cumulative"_L1},
  {TChartsValueOperation::SubtractAndCumulative, "subtractAndCumulative"_L1}};

// The whole list serves the fields of table and view nodes and the changeType custom fields.
// Parameters take only ten of these types, which ReadParameter lists.
const TEnumName<TChartsFieldType> FieldTypeNames[] = {
  {TChartsFieldType::Default, "default"_L1},
  {TChartsFieldType::Int, "int"_L1},
  {TChartsFieldType::UInt, "uInt"_L1},
  {TChartsFieldType::Int64, "int64"_L1},
  {TChartsFieldType::UInt64, "uInt64"_L1},
  {TChartsFieldType::Double, "double"_L1},
  {TChartsFieldType::Float, "float"_L1},
  {TChartsFieldType::String, "string"_L1},
  {TChartsFieldType::StringBlob, "stringBlob"_L1},
  {TChartsFieldType::Date, "date"_L1},
  {TChartsFieldType::Time, "time"_L1},
  {TChartsFieldType::TimeWithTimeZone, "timeWithTimeZone"_L1},
  {TChartsFieldType::DateTime, "dateTime"_L1},
  {TChartsFieldType::DateTimeWithTimeZone, "dateTimeWithTimeZone"_L1},
  {TChartsFieldType::Blob, "blob"_L1},
  {TChartsFieldType::Enum, "enum"_L1},
  {TChartsFieldType::Set, "set"_L1},
  {TChartsFieldType::Bit, "bit"_L1},
  {TChartsFieldType::File, "file"_L1},
  {TChartsFieldType::Binary, "binary"_L1},
  {TChartsFieldType::GUID, "guid"_L1},
  {TChartsFieldType::Geometry, "geometry"_L1},
  {TChartsFieldType::Interval, "interval"_L1},
  {TChartsFieldType::IntervalYear, "intervalYear"_L1},
  {TChartsFieldType::IntervalMonth, "intervalMonth"_L1},
  {TChartsFieldType::IntervalDay, "intervalDay"_L1},
  {TChartsFieldType::IntervalHour, "intervalHour"_L1},
  {TChartsFieldType::IntervalMinute, "intervalMinute"_L1},
  {TChartsFieldType::IntervalSecond, "intervalSecond"_L1},
  {TChartsFieldType::IntervalYearToMonth, "intervalYearToMonth"_L1},
  {TChartsFieldType::IntervalDayToHour, "intervalDayToHour"_L1},
  {TChartsFieldType::IntervalDayToMinute, "intervalDayToMinute"_L1},
  {TChartsFieldType::IntervalDayToSecond, "intervalDayToSecond"_L1},
  {TChartsFieldType::IntervalHourToMinute, "intervalHourToMinute"_L1},
  {TChartsFieldType::IntervalHourToSecond, "intervalHourToSecond"_L1},
  {TChartsFieldType::IntervalMinuteToSecond, "intervalMinuteToSecond"_L1},
  {TChartsFieldType::Json, "json"_L1}};

// "table" also covers a collection of a MongoDB connection: ReadNode tells the two apart by the
// member 'collection'.
const TEnumName<TJoinTreeNodeType> NodeTypeNames[] = {
  {TJoinTreeNodeType::Table, "table"_L1},
  {TJoinTreeNodeType::View, "view"_L1},
  {TJoinTreeNodeType::Query, "query"_L1},
  {TJoinTreeNodeType::AggregationPipeline, "pipeline"_L1}};

// A field without an array action is written "default" in the file, though the enum calls it None.
const TEnumName<TFieldAction> FieldActionNames[] = {{TFieldAction::None, "default"_L1},
                                                     {TFieldAction::UnwindArray, "unwind"_L1},
                                                     {TFieldAction::ArrayToSize, "size"_L1},
                                                     {TFieldAction::ArrayToIndex, "index"_L1},
                                                     {TFieldAction::FirstElementInArray, "first"_L1},
                                                     {TFieldAction::LastElementInArray, "last"_L1}};

const TEnumName<TJoinType> JoinTypeNames[] = {{TJoinType::Inner, "inner"_L1},
                                              {TJoinType::Left, "left"_L1},
                                              {TJoinType::Right, "right"_L1},
                                              {TJoinType::Full, "full"_L1}};

const TEnumName<TDateOrder> DateOrderNames[] = {{TDateOrder::MDY, "mdy"_L1}, {TDateOrder::DMY, "dmy"_L1},
                                                {TDateOrder::YMD, "ymd"_L1}, {TDateOrder::YDM, "ydm"_L1},
                                                {TDateOrder::DYM, "dym"_L1}, {TDateOrder::MYD, "myd"_L1}};

const TEnumName<TSamplingMode> SamplingModeNames[] = {{TSamplingMode::All, "all"_L1},
                                                      {TSamplingMode::First, "first"_L1},
                                                      {TSamplingMode::Last, "last"_L1},
                                                      {TSamplingMode::Random, "random"_L1}};

const TEnumName<TSamplingUnit> SamplingUnitNames[] = {{TSamplingUnit::Size, "size"_L1},
                                                      {TSamplingUnit::Percent, "percent"_L1}};

// A chart's look: where its title stands, its colours, where its legend stands.
const TEnumName<int32_t> TitleAlignmentNames[] = {{0, "left"_L1}, {1, "centre"_L1}, {2, "right"_L1}};
// The members these tables describe are plain numbers, so E is int32_t here, and a fallback handed
// to TObject::Enum must be an optional of int32_t too.
const TEnumName<int32_t> ColourTemplateNames[] = {{0, "theme"_L1}, {1, "bright"_L1}, {2, "soft"_L1}, {3, "deep"_L1}};
// The numbers do not follow the alignment tables, where 0 is left: here 0 is right and left is 3.
const TEnumName<int32_t> LegendPositionNames[] = {{0, "right"_L1}, {1, "top"_L1}, {2, "bottom"_L1}, {3, "left"_L1}};

const TEnumName<TSortOrder> SortOrderNames[] = {{TSortOrder::Ascending, "ascending"_L1},
                                                {TSortOrder::Descending, "descending"_L1}};

const TEnumName<TChartsSortCategory> SortCategoryNames[] = {
  {TChartsSortCategory::Default, "default"_L1},
  {TChartsSortCategory::RowGrandTotal, "rowGrandTotal"_L1},
  {TChartsSortCategory::ColumnGrandTotal, "columnGrandTotal"_L1},
  {TChartsSortCategory::GroupValue, "groupValue"_L1}};

const TEnumName<TAllowedValueType> AllowedValueTypeNames[] = {
  {TAllowedValueType::Any, "any"_L1}, {TAllowedValueType::List, "list"_L1}, {TAllowedValueType::Range, "range"_L1}};

// Only "custom" goes with a value and a unit; ReadIntervalRefresh refuses them beside the other
// names.
const TEnumName<TIntervalRefreshType> RefreshTypeNames[] = {
  {TIntervalRefreshType::None, "none"_L1},     {TIntervalRefreshType::Min1, "min1"_L1},
  {TIntervalRefreshType::Mins5, "mins5"_L1},   {TIntervalRefreshType::Mins15, "mins15"_L1},
  {TIntervalRefreshType::Mins30, "mins30"_L1}, {TIntervalRefreshType::Hour1, "hour1"_L1},
  {TIntervalRefreshType::Custom, "custom"_L1}};

const TEnumName<TIntervalRefreshTimeUnit> RefreshUnitNames[] = {{TIntervalRefreshTimeUnit::Hour, "hour"_L1},
                                                                {TIntervalRefreshTimeUnit::Minute, "minute"_L1},
                                                                {TIntervalRefreshTimeUnit::Second, "second"_L1}};

// Each kind has its own case in ReadCustomField, which sets the members that may stand beside
// 'name' and 'kind'.
const TEnumName<TCustomFieldKind> CustomFieldKindNames[] = {{TCustomFieldKind::Concat, "concat"_L1},
                                                            {TCustomFieldKind::Mapped, "mapped"_L1},
                                                            {TCustomFieldKind::ChangeType, "changeType"_L1},
                                                            {TCustomFieldKind::Sorted, "sorted"_L1},
                                                            {TCustomFieldKind::Calculated, "calculated"_L1}};

const TEnumName<TMappingMethod> MappingMethodNames[] = {
  {TMappingMethod::Single, "single"_L1}, {TMappingMethod::Set, "set"_L1}, {TMappingMethod::Range, "range"_L1}};

// How many values a criterion takes is not part of this table; CriteriaValueCount says it, and a
// new criterion counts as taking one value unless it gets a case there.
const TEnumName<TFilterCriteria> CriteriaNames[] = {{TFilterCriteria::Equal, "equal"_L1},
                                                    {TFilterCriteria::NotEqual, "notEqual"_L1},
                                                    {TFilterCriteria::Less, "less"_L1},
                                                    {TFilterCriteria::LessOrEqual, "lessOrEqual"_L1},
                                                    {TFilterCriteria::Greater, "greater"_L1},
                                                    {TFilterCriteria::GreaterOrEqual, "greaterOrEqual"_L1},
                                                    {TFilterCriteria::Between, "between"_L1},
                                                    {TFilterCriteria::In, "in"_L1},
                                                    {TFilterCriteria::NotIn, "notIn"_L1},
                                                    {TFilterCriteria::Contains, "contains"_L1},
                                                    {TFilterCriteria::NotContains, "notContains"_L1},
                                                    {TFilterCriteria::BeginsWith, "beginsWith"_L1},
                                                    {TFilterCriteria::EndsWith, "endsWith"_L1},
                                                    {TFilterCriteria::IsNull, "isNull"_L1},
                                                    {TFilterCriteria::IsNotNull, "isNotNull"_L1}};

// The same four words name the member that holds the item's content, as ReadPage picks it.
const TEnumName<TDashboardItemKind> ItemKindNames[] = {{TDashboardItemKind::Chart, "chart"_L1},
                                                       {TDashboardItemKind::Text, "text"_L1},
                                                       {TDashboardItemKind::Image, "image"_L1},
                                                       {TDashboardItemKind::Shape, "shape"_L1}};

const TEnumName<TDashboardShape> ShapeNames[] = {{TDashboardShape::Line, "line"_L1},
                                                 {TDashboardShape::Arrow, "arrow"_L1},
                                                 {TDashboardShape::Rectangle, "rectangle"_L1},
                                                 {TDashboardShape::Ellipse, "ellipse"_L1},
                                                 {TDashboardShape::Database, "database"_L1},
                                                 {TDashboardShape::Cloud, "cloud"_L1},
                                                 {TDashboardShape::Trigger, "trigger"_L1},
                                                 {TDashboardShape::Server, "server"_L1},
                                                 {TDashboardShape::Desktop, "desktop"_L1},
                                                 {TDashboardShape::Laptop, "laptop"_L1},
                                                 {TDashboardShape::Mobile, "mobile"_L1},
                                                 {TDashboardShape::Man, "man"_L1},
                                                 {TDashboardShape::Woman, "woman"_L1},
                                                 {TDashboardShape::User, "user"_L1},
                                                 {TDashboardShape::Triangle, "triangle"_L1},
                                                 {TDashboardShape::RightTriangle, "rightTriangle"_L1},
                                                 {TDashboardShape::RightArrow, "rightArrow"_L1}};

// A text's alignment in its box, as TDashboardTextLook numbers it.
const TEnumName<int32_t> AlignmentNames[] = {{0, "left"_L1}, {1, "centre"_L1}, {2, "right"_L1}};

// Compared as exact text: inequality is written "<>", and "!=" or "==" is refused.
const QLatin1StringView CompareOperators[] = {"="_L1, "<>"_L1, "<"_L1, "<="_L1, ">"_L1, ">="_L1};

// Gives an empty text for a value that the table does not hold. N is deduced from the array, so a
// pointer to a table does not compile.
template <class E, size_t N>
QString NameOf(E value, const TEnumName<E> (&names)[N])
{
  for (const auto& entry : names)
    if (entry.Value == value)
      return entry.Name;
  return {};
}

// Joins a place and a member's name with a dot, except at the root, whose place is empty: there
// the name stands alone.
QString Member(const QString& place, const QString& key)
{
  return place.isEmpty() ? MessageName(key) : place + u'.' + MessageName(key);
}

// Indexes count from 0, so the third element of a list is reported with [2].
QString Element(const QString& place, qsizetype index) { return place + u'[' + QString::number(index) + u']'; }

// The first fault ends the reading; it carries its place up to ReadWorkspaceDocument.
struct TFault {
  QString Place;
  QString Message;
};

// [[noreturn]] tells the compiler that a function such as TObject::Enum may end in Fail without
// returning a value.
[[noreturn]] void Fail(const QString& place, const QString& message) { throw TFault{place, message}; }

// Says what an absent member means: Optional lets TObject::Value hand back an undefined value,
// Required makes it a fault.
enum class TNeed { Optional, Required };

// The names of one list: unique, and where each was defined for the message of a repeat.
class TNames {
public:
  TNames(QString what) : What(std::move(what)) {}
  // A fault is reported at place, while owner is kept for the message of a later repeat: a second
  // chart of the same name fails at its own 'name' and is told where the first chart stands. A tab
  // within a name is reported as U+0009.
  void Add(const QString& name, const QString& place, const QString& owner)
  {
    // A control character would vanish on screen and let two names that show alike stand apart.
    for (const QChar c : name)
      if (c.category() == QChar::Other_Control)
        Fail(place, u"the name contains the control character U+"_s +
                      QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper());
    // emplace leaves an entry that is already there alone, so on a repeat at->second is the first
    // owner.
    const auto [at, added] = PlaceOf.emplace(name, owner);
    if (!added)
      Fail(place, u"the name "_s + QuotedName(name) + u" is already used by "_s + at->second);
  }
  bool Has(const QString& name) const { return PlaceOf.contains(name); }
  // Fails at the place of the reference. Only names added so far count, so whatever defines a name
  // has to be read before whatever refers to it.
  void Require(const QString& name, const QString& place) const
  {
    if (!Has(name))
      Fail(place, u"no "_s + What + u" named "_s + QuotedName(name));
  }

private:
  // The noun in Require's message, as in "no chart named ...".
  QString What;
  std::map<QString, QString> PlaceOf;
};

// Typed access to the members of one JSON object, every fault naming its place.
class TObject {
public:
  // Place is set in the initialiser list because Fail below already reports it. A list element
  // that is a number or a text fails here, before any member is asked for.
  TObject(const QJsonValue& value, QString place) : Place(std::move(place))
  {
    if (!value.isObject())
      Fail(Place, u"expected an object"_s);
    Json = value.toObject();
  }

  // The place of the object as a whole, for faults that concern several members together; the
  // overload with a key points at one member.
  const QString& At() const { return Place; }
  QString At(QLatin1StringView key) const { return Member(Place, QString(key)); }
  // Looks at presence only: a member written as null counts as there.
  bool Has(QLatin1StringView key) const { return Json.contains(key); }

  // Turns a misspelt or misplaced member into a fault instead of passing over it in silence. A
  // member added to the format has to join the caller's list as well as be read, or files that use
  // it are refused.
  void AllowOnly(std::initializer_list<QLatin1StringView> known) const
  {
    for (auto it = Json.begin(); it != Json.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        Fail(Member(Place, it.key()), u"unknown member"_s);
  }

  // An absent optional member comes back undefined, which is what the typed readers below test
  // for. A null is not undefined: it passes here and then fails their type checks.
  QJsonValue Value(QLatin1StringView key, TNeed need) const
  {
    const QJsonValue value = Json.value(key);
    if (value.isUndefined() && need == TNeed::Required)
      Fail(At(key), u"required member is missing"_s);
    return value;
  }

  // Texts that name or hold something are never empty.
  QString Text(QLatin1StringView key, TNeed need) const
  {
    const QJsonValue value = Value(key, need);
    // A text that is present is never empty, so an empty result means that the member is absent.
    // Colour, ReadOdbcConnection and ReadChartField rely on this.
    if (value.isUndefined())
      return {};
    if (!value.isString())
      Fail(At(key), u"expected a string"_s);
    if (value.toString().isEmpty())
      Fail(At(key), u"must not be empty"_s);
    return value.toString();
  }

  // Free texts (remarks, notes) may be empty.
  QString FreeText(QLatin1StringView key) const
  {
    // An absent member and an empty text give the same result here; a caller that must tell them
    // apart asks Has first, as ReadDataFormat does.
    const QJsonValue value = Value(key, TNeed::Optional);
    if (!value.isUndefined() && !value.isString())
      Fail(At(key), u"expected a string"_s);
    return value.toString();
  }

  // Only the JSON values true and false are taken; 1 or "true" is a fault and is not converted.
  bool Flag(QLatin1StringView key, bool fallback) const
  {
    const QJsonValue value = Value(key, TNeed::Optional);
    if (value.isUndefined())
      return fallback;
    if (!value.isBool())
      Fail(At(key), u"expected true or false"_s);
    return value.toBool();
  }

  std::optional<double> Number(QLatin1StringView key, TNeed need) const
  {
    const QJsonValue value = Value(key, need);
    // nullopt keeps an absent number apart from a written 0.
    if (value.isUndefined())
      return std::nullopt;
    if (!value.isDouble())
      Fail(At(key), u"expected a number"_s);
    return value.toDouble();
  }

  std::optional<int64_t> Integer(QLatin1StringView key, TNeed need, int64_t minimum, int64_t maximum) const
  {
    const std::optional<double> number = Number(key, need);
    // The bounds apply only to a number that was written. A caller can therefore use a value
    // outside them for "not given", such as 0 for a port that must lie between 1 and 65535.
    if (!number)
      return std::nullopt;
    // The number is read as a double, which holds each integer without gaps only up to 2^53 =
    // 9007199254740992. Larger ones are refused even where maximum would allow them. 3.0 passes
    // and 3.5 does not. Testing before the cast also keeps the cast within the range of int64_t.
    if (std::floor(*number) != *number || std::fabs(*number) > 9007199254740992.0)
      Fail(At(key), u"expected an integer"_s);
    const auto value = static_cast<int64_t>(*number);
    if (value < minimum)
      Fail(At(key), minimum == 0 ? u"must not be negative"_s : u"must be at least "_s + QString::number(minimum));
    if (value > maximum)
      Fail(At(key), u"must be at most "_s + QString::number(maximum));
    return value;
  }

  QJsonArray Array(QLatin1StringView key, TNeed need) const
  {
    const QJsonValue value = Value(key, need);
    if (value.isUndefined())
      return {};
    if (!value.isArray())
      Fail(At(key), u"expected an array"_s);
    return value.toArray();
  }

  // A fallback makes the member optional; an empty std::optional makes it required. Value throws
  // in the second case when the member is missing, so *fallback is read only when there is one.
  template <class E, size_t N>
  E Enum(QLatin1StringView key, const TEnumName<E> (&names)[N], const QString& what, std::optional<E> fallback) const
  {
    const QJsonValue value = Value(key, fallback ? TNeed::Optional : TNeed::Required);
    if (value.isUndefined())
      return *fallback;
    if (!value.isString())
      Fail(At(key), u"expected a string"_s);
    for (const auto& entry : names)
      if (entry.Name == value.toString())
        return entry.Value;
    Fail(At(key), u"unknown "_s + what + u' ' + QuotedName(value.toString()));
  }

  // A colour written "#rrggbb"; nothing when absent.
  std::optional<QRgb> Colour(QLatin1StringView key) const
  {
    const QString text = Text(key, TNeed::Optional);
    if (text.isEmpty())
      return std::nullopt;
    // The form is tested before QColor sees the text, because QColor also accepts colour names and
    // other lengths, such as "red" or "#fff".
    static const QRegularExpression form(u"^#[0-9A-Fa-f]{6}$"_s);
    if (!form.match(text).hasMatch())
      Fail(At(key), u"expected a colour written #rrggbb"_s);
    // rgb() gives an opaque colour: its alpha is 255, as the file has no way to write another.
    return QColor(text).rgb();
  }

  // Unix seconds of an ISO 8601 date and time that says its offset; 0 when absent.
  int64_t Time(QLatin1StringView key) const
  {
    const QJsonValue value = Value(key, TNeed::Optional);
    if (value.isUndefined())
      return 0;
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODate);
    // Without an offset Qt takes the text as local time, and the instant would depend on the
    // machine that reads the file. "2026-01-31T12:00:00" is therefore refused, while the same text
    // with "Z" or "+02:00" passes.
    if (!value.isString() || !time.isValid() || time.timeSpec() == Qt::LocalTime)
      Fail(At(key), u"expected a date and time with its offset, as 2026-01-31T12:00:00Z"_s);
    return time.toSecsSinceEpoch();
  }

private:
  QString Place;
  QJsonObject Json;
};

// A scalar operand of a filter or a mapping: a string, a number or a Boolean.
QVariant Scalar(const QJsonValue& value, const QString& place)
{
  // Null, arrays and objects are refused. Callers that accept null, as 'mappedValue' and
  // 'defaultValue' do, test for it before they come here.
  if (!value.isString() && !value.isDouble() && !value.isBool())
    Fail(place, u"expected a string, a number or true or false"_s);
  return value.toVariant();
}

// The text form of an operand, for mapping rules and sorted values. A fractional number takes the
// shortest form that reads back as the same double, so 0.1 becomes "0.1"; a Boolean becomes "true"
// or "false".
QString ScalarText(const QJsonValue& value, const QString& place)
{
  const QVariant scalar = Scalar(value, place);
  if (scalar.typeId() == QMetaType::Double)
    return QString::number(scalar.toDouble(), 'g', QLocale::FloatingPointShortest);
  return scalar.toString();
}

// Relies on the order of TChartsAggregateType: Sum to Median are for measures, and Year with all
// that follows it is for dimensions. A new value has to be placed in the enum accordingly.
bool IsDimensionAggregation(TChartsAggregateType type)
{
  return type == TChartsAggregateType::None || type >= TChartsAggregateType::Year;
}

// None is left out, so a measure must aggregate; ReadChartField gives it Sum when the file names
// nothing.
bool IsMeasureAggregation(TChartsAggregateType type)
{
  return type >= TChartsAggregateType::Sum && type <= TChartsAggregateType::Median;
}

// ReadFilter picks the operand's member from this count: 1 means 'value' or 'parameter', 2 and -1
// mean 'values', and 0 means no operand at all.
int CriteriaValueCount(TFilterCriteria criteria)
{
  switch (criteria) {
  case TFilterCriteria::Between:
    return 2;
  case TFilterCriteria::In:
  case TFilterCriteria::NotIn:
    return -1; // one or more
  case TFilterCriteria::IsNull:
  case TFilterCriteria::IsNotNull:
    return 0;
  default:
    return 1;
  }
}

// The place of the first member repeated within one object of a JSON text that parsed, if any.
// QJsonDocument keeps the last of repeated members without a word, so the text is walked once
// more, keeping the member names of each object open at the time.
std::optional<QString> RepeatedMember(const QByteArray& json)
{
  // One object or array that is open at the current character. Index is used by arrays only; Keys,
  // Key and ExpectKey are used by objects only.
  struct TFrame {
    bool Object = false;
    QString Place;
    QSet<QString> Keys;
    QString Key;
    qsizetype Index = 0;
    // True after '{' and after a ',' within an object, when the next string is a member's name.
    // This tells names from string values without looking at the ':'.
    bool ExpectKey = false;
  };
  std::vector<TFrame> frames;
  // The place of a value that is about to open, taken from the frame around it: the last name read
  // in an object, the running index in an array. The root has no frame around it and gets the
  // empty place.
  const auto placeOfValue = [&]() -> QString {
    if (frames.empty())
      return {};
    const TFrame& top = frames.back();
    return top.Object ? Member(top.Place, top.Key) : Element(top.Place, top.Index);
  };
  const char* at = json.constData();
  const char* const end = at + json.size();
  // The walk relies on a text that parsed and whose root is an object: brackets match, strings are
  // closed, and frames is not empty at a ',', a '"' or a closing bracket. It must not run on any
  // other text, since it makes no such checks itself.
  for (; at < end; ++at) {
    switch (*at) {
    case '{':
      // placeOfValue runs before the push, so it still sees the surrounding frame and not the new
      // one.
      frames.push_back({true, placeOfValue(), {}, {}, 0, true});
      break;
    case '[':
      frames.push_back({false, placeOfValue(), {}, {}, 0, false});
      break;
    case '}':
    case ']':
      frames.pop_back();
      break;
    case ',':
      if (frames.back().Object)
        frames.back().ExpectKey = true;
      else
        ++frames.back().Index;
      break;
    case '"': {
      const char* const start = at;
      bool escaped = false;
      // Goes on to the closing quote. A backslash takes the next character with it, so an escaped
      // quote does not end the string and an escaped backslash does not hide the quote after it.
      for (++at; *at != '"'; ++at) {
        if (*at == '\\') {
          escaped = true;
          ++at;
        }
      }
      TFrame& top = frames.back();
      // A string value, not a name. It has been stepped over as a whole, so brackets and commas
      // within it do not count.
      if (!top.Object || !top.ExpectKey)
        break;
      // Holds both quotes: start is at the opening one and at is at the closing one, so "name"
      // gives 5 + 1 = 6 bytes.
      const QByteArray quoted(start, at - start + 1);
      // A name with escapes reads as JSON does; the others are their UTF-8 as it stands.
      top.Key = escaped ? QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString()
                        : QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
      top.ExpectKey = false;
      // Compared after decoding, so a name written with an escape and the same name written
      // plainly count as a repeat.
      if (top.Keys.contains(top.Key))
        return Member(top.Place, top.Key);
      top.Keys.insert(top.Key);
      break;
    }
    // Colons, blanks, numbers, true, false and null change neither the place nor what is expected
    // next.
    default:
      break;
    }
  }
  return std::nullopt;
}

// Reads one document, once. The name lists fill as the sections are read and are never emptied, so
// a second Read on the same object would meet the names of the first as repeats.
class TReader {
public:
  // Relative paths in a workspace count from the folder the workspace file stands in, not from the
  // process's current folder.
  explicit TReader(const QString& path) : Folder(QFileInfo(path).absoluteDir()) {}

  TWorkspaceDocument Read(const QJsonValue& root)
  {
    const TObject top(root, QString());
    // Format and version are tested before unknown members, so a file of another kind or of a
    // newer version is told just that, and not the name of some member it happens to have.
    const QJsonValue format = top.Value("format"_L1, TNeed::Required);
    if (format.toString() != QLatin1StringView(WorkspaceFormatName))
      Fail(top.At("format"_L1), u"expected "_s + QuotedName(QLatin1StringView(WorkspaceFormatName)) + u", found "_s +
                                  (format.isString() ? QuotedName(format.toString()) : u"no text"_s));
    // The result can be dereferenced at once: Integer throws when a required member is absent, so
    // nullopt does not occur here.
    const int64_t version = *top.Integer("version"_L1, TNeed::Required, 1, std::numeric_limits<int32_t>::max());
    if (version > WorkspaceFormatVersion)
      Fail(top.At("version"_L1), u"version "_s + QString::number(version) + u" is newer than this program reads ("_s +
                                   QString::number(WorkspaceFormatVersion) + u')');
    top.AllowOnly(
      {"format"_L1, "version"_L1, "connections"_L1, "parameters"_L1, "dataSources"_L1, "charts"_L1, "dashboards"_L1});

    TWorkspaceDocument document;
    // These five calls must stay in this order. A data source looks up its connection's kind, a
    // chart its data source and the parameters of its filters, a dashboard its charts. The order
    // of the sections within the file does not matter.
    ReadList(top, "connections"_L1, [&](const TObject& item) { document.Connections.push_back(ReadConnection(item)); });
    ReadList(top, "parameters"_L1, [&](const TObject& item) { document.Parameters.push_back(ReadParameter(item)); });
    ReadList(top, "dataSources"_L1, [&](const TObject& item) { document.DataSources.push_back(ReadDataSource(item)); });
    ReadList(top, "charts"_L1, [&](const TObject& item) { document.Charts.push_back(ReadChart(item)); });
    ReadList(top, "dashboards"_L1, [&](const TObject& item) { document.Dashboards.push_back(ReadDashboard(item)); });
    return document;
  }

private:
  // Calls readItem once for each element, in the file's order, with a TObject whose place ends in
  // the element's index. Required demands only that the list is there; a caller that needs an
  // element in it tests for that itself.
  template <class F>
  static void ReadList(const TObject& owner, QLatin1StringView key, F readItem, TNeed need = TNeed::Optional)
  {
    const QJsonArray array = owner.Array(key, need);
    for (qsizetype i = 0; i < array.size(); ++i)
      readItem(TObject(array[i], Element(owner.At(key), i)));
  }

  // An absolute path keeps its folder; a relative one is put below Folder and cleaned: with a
  // workspace in "/work", "data/../sales.db" becomes "/work/sales.db".
  QString AbsolutePath(const QString& path) const { return QDir::cleanPath(Folder.absoluteFilePath(path)); }

  TConnection ReadConnection(const TObject& item)
  {
    TConnection connection;
    connection.Name = item.Text("name"_L1, TNeed::Required);
    ConnectionNames.Add(connection.Name, item.At("name"_L1), item.At());
    // Asked before AllowOnly, which would only call the member unknown. It comes before the kind
    // is read, so it holds for each kind of connection.
    if (item.Has("password"_L1))
      Fail(item.At("password"_L1), u"passwords are not kept in workspace files; they are asked when connecting"_s);
    connection.Kind =
      item.Enum("kind"_L1, ConnectionKindNames, u"connection kind"_s, std::optional<TWorkspaceConnectionKind>());
    // CheckPipelineSource looks the kind up by the connection's name later. It is stored before
    // the branches below return.
    ConnectionKinds[connection.Name] = connection.Kind;
    if (connection.Kind == TWorkspaceConnectionKind::ODBC)
      return ReadOdbcConnection(item, connection);
    if (connection.Kind == TWorkspaceConnectionKind::MONGODB)
      return ReadMongoConnection(item, connection);
    // For SQLite this is the path of the database file, for the servers further down the name of a
    // database.
    connection.Database = item.Text("database"_L1, TNeed::Required);
    if (connection.Kind == TWorkspaceConnectionKind::SQLITE) {
      // Which members are allowed depends on the kind, so this test has to wait until the kind is
      // known.
      item.AllowOnly({"name"_L1, "kind"_L1, "database"_L1, "encrypted"_L1, "cipher"_L1, "cipherPageSize"_L1});
      // Both forms are kept: Database as the file writes it, and DatabasePath made absolute.
      connection.DatabasePath = AbsolutePath(connection.Database);
      connection.Encrypted = item.Flag("encrypted"_L1, false);
      connection.CipherName = item.Text("cipher"_L1, TNeed::Optional);
      // 0 stands for a page size that is not given; a written 0 means the same.
      connection.CipherLegacyPageSize =
        static_cast<int>(item.Integer("cipherPageSize"_L1, TNeed::Optional, 0, 65536).value_or(0));
      return connection;
    }
    item.AllowOnly({"name"_L1, "kind"_L1, "database"_L1, "host"_L1, "port"_L1, "user"_L1});
    connection.Host = item.Text("host"_L1, TNeed::Required);
    const int defaultPort = DefaultPort(connection.Kind);
    // A written port is at least 1 and at most 65535; without one the kind decides, so a "pgsql"
    // connection gets 5432.
    connection.Port = static_cast<int>(item.Integer("port"_L1, TNeed::Optional, 1, 65535).value_or(defaultPort));
    connection.User = item.Text("user"_L1, TNeed::Optional);
    return connection;
  }

  // A MongoDB connection reads the collection files of a folder; a server's address is read
  // but answers "not available" when used.
  TConnection ReadMongoConnection(const TObject& item, TConnection& connection)
  {
    // The members of both forms are allowed at first, so that a file naming both 'folder' and
    // 'host' gets the message below and not one about an unknown member. The folder form is
    // narrowed further on, where a 'port', for instance, is refused.
    item.AllowOnly({"name"_L1, "kind"_L1, "folder"_L1, "host"_L1, "port"_L1, "database"_L1, "user"_L1});
    // The two are equal when both are there or both are absent, so exactly one of them passes.
    if (item.Has("folder"_L1) == item.Has("host"_L1))
      Fail(item.At(), u"a MongoDB connection names either a folder of collection files ('folder') or a server ('host')"_s);
    if (item.Has("folder"_L1)) {
      item.AllowOnly({"name"_L1, "kind"_L1, "folder"_L1});
      connection.Folder = item.Text("folder"_L1, TNeed::Required);
      connection.FolderPath = AbsolutePath(connection.Folder);
      return connection;
    }
    connection.Host = item.Text("host"_L1, TNeed::Required);
    // The default stands here because MongoDB connections do not reach DefaultPort.
    connection.Port = static_cast<int>(item.Integer("port"_L1, TNeed::Optional, 1, 65535).value_or(27017));
    connection.Database = item.Text("database"_L1, TNeed::Optional);
    connection.User = item.Text("user"_L1, TNeed::Optional);
    return connection;
  }

  // An ODBC connection names a data source or a driver, never both. Its texts go into the
  // connection string braced; a text that carries keywords of its own (a password above all) is
  // refused, since the file holds no secret and each member says one thing.
  TConnection ReadOdbcConnection(const TObject& item, TConnection& connection)
  {
    item.AllowOnly({"name"_L1, "kind"_L1, "dsn"_L1, "driver"_L1, "database"_L1, "host"_L1, "port"_L1, "user"_L1});
    const auto text = [&](QLatin1StringView key) {
      const QString value = item.Text(key, TNeed::Optional);
      // Finds the keyword at the start of the text or after a ';', in any case and with blanks
      // around it.
      static const QRegularExpression password(u"(^|;)\\s*(pwd|password)\\s*="_s,
                                               QRegularExpression::CaseInsensitiveOption);
      static const QRegularExpression keyword(u";\\s*[A-Za-z_][A-Za-z0-9_ ]*="_s);
      // This test comes before the one for other keywords: "sales;PWD=x" matches both patterns,
      // and the user should learn about the password.
      if (value.contains(password))
        Fail(item.At(key), u"carries a password; passwords are not kept in workspace files, they are asked when "
                           "connecting"_s);
      if (value.contains(keyword))
        Fail(item.At(key), u"carries further connection keywords; give its own value only"_s);
      return value;
    };
    connection.DataSourceName = text("dsn"_L1);
    connection.Driver = text("driver"_L1);
    // Text refuses an empty value, so empty means absent here, and the comparison holds when both
    // or neither are given.
    if (connection.DataSourceName.isEmpty() == connection.Driver.isEmpty())
      Fail(item.At(), u"an ODBC connection names either a data source ('dsn') or a driver ('driver')"_s);
    connection.Database = text("database"_L1);
    connection.Host = text("host"_L1);
    connection.User = text("user"_L1);
    // 0 stands for a port that is not given; written ports start at 1, so the two cannot be
    // confused.
    connection.Port = static_cast<int>(item.Integer("port"_L1, TNeed::Optional, 1, 65535).value_or(0));
    return connection;
  }

  // Checks the JSON type first and the content second, since ParameterValueFault converts whatever
  // it is given. For an "int" parameter, the text "5" fails on its type and 2.5 on its content.
  QVariant ParameterValue(const QJsonValue& value, const QString& place, TChartsFieldType type) const
  {
    if (IsNumberType(type) ? !value.isDouble() : !value.isString())
      Fail(place, IsNumberType(type) ? u"expected a number"_s : u"expected a string"_s);
    const QVariant read = value.toVariant();
    if (const QString fault = ParameterValueFault(read, type); !fault.isEmpty())
      Fail(place, fault);
    // Numbers are kept as double for each number type, so that the current value and the values of
    // a list have one variant type when ReadParameter compares them.
    return IsNumberType(type) ? QVariant(value.toDouble()) : read;
  }

  TParameter ReadParameter(const TObject& item)
  {
    item.AllowOnly(
      {"name"_L1, "dataType"_L1, "value"_L1, "allowedValues"_L1, "list"_L1, "minimum"_L1, "maximum"_L1, "remarks"_L1});
    TParameter parameter;
    parameter.Name = item.Text("name"_L1, TNeed::Required);
    ParameterNames.Add(parameter.Name, item.At("name"_L1), item.At());
    parameter.DataType = item.Enum("dataType"_L1, FieldTypeNames, u"field type"_s, std::optional<TChartsFieldType>());
    // FieldTypeNames knows more types than parameters may have, so a name such as "blob" is read
    // without a fault and refused here with a message of its own.
    static const TChartsFieldType parameterTypes[] = {
      TChartsFieldType::Int,    TChartsFieldType::UInt,    TChartsFieldType::Int64,  TChartsFieldType::UInt64,
      TChartsFieldType::Double, TChartsFieldType::Float,   TChartsFieldType::String, TChartsFieldType::Date,
      TChartsFieldType::Time,   TChartsFieldType::DateTime};
    if (std::find(std::begin(parameterTypes), std::end(parameterTypes), parameter.DataType) == std::end(parameterTypes))
      Fail(item.At("dataType"_L1),
           QuotedName(NameOf(parameter.DataType, FieldTypeNames)) + u" is not a data type of parameters"_s);
    parameter.Remarks = item.FreeText("remarks"_L1);
    parameter.AllowedValueType = item.Enum("allowedValues"_L1, AllowedValueTypeNames, u"allowed-value type"_s,
                                           std::optional(TAllowedValueType::Any));
    const TChartsFieldType type = parameter.DataType;
    if (parameter.AllowedValueType == TAllowedValueType::List) {
      const QJsonArray list = item.Array("list"_L1, TNeed::Required);
      if (list.isEmpty())
        Fail(item.At("list"_L1), u"must hold at least one value"_s);
      for (qsizetype i = 0; i < list.size(); ++i)
        parameter.AllowedValues.push_back(ParameterValue(list[i], Element(item.At("list"_L1), i), type));
    } else if (item.Has("list"_L1)) {
      Fail(item.At("list"_L1), u"only parameters whose allowed values are a list have one"_s);
    }
    if (parameter.AllowedValueType == TAllowedValueType::Range) {
      if (type == TChartsFieldType::String)
        Fail(item.At("allowedValues"_L1), u"a range needs a number, date or time type"_s);
      parameter.Minimum = ParameterValue(item.Value("minimum"_L1, TNeed::Required), item.At("minimum"_L1), type);
      parameter.Maximum = ParameterValue(item.Value("maximum"_L1, TNeed::Required), item.At("maximum"_L1), type);
      // Compared by order key because dates and times are kept as ISO texts. Equal bounds are
      // allowed and leave one value.
      if (ParameterOrderKey(parameter.Minimum, type) > ParameterOrderKey(parameter.Maximum, type))
        Fail(item.At("maximum"_L1), u"must not be less than the minimum"_s);
    } else if (item.Has("minimum"_L1) || item.Has("maximum"_L1)) {
      Fail(item.At(item.Has("minimum"_L1) ? "minimum"_L1 : "maximum"_L1),
           u"only parameters whose allowed values are a range have bounds"_s);
    }
    // A parameter without 'value' is complete: its CurrentValue stays as TParameter sets it, and
    // the tests against list and range do not apply.
    if (!item.Has("value"_L1))
      return parameter;
    const QString valuePlace = item.At("value"_L1);
    parameter.CurrentValue = ParameterValue(item.Value("value"_L1, TNeed::Required), valuePlace, type);
    // Both sides come from ParameterValue, so they have the same variant type. Dates and times are
    // compared as texts here, so the value must be spelled as it is in the list.
    if (parameter.AllowedValueType == TAllowedValueType::List &&
        std::find(parameter.AllowedValues.begin(), parameter.AllowedValues.end(), parameter.CurrentValue) ==
          parameter.AllowedValues.end())
      Fail(valuePlace, u"not one of the values of the list"_s);
    // Both bounds belong to the range: from 1 to 10, the values 1 and 10 pass, 0 and 11 do not.
    if (parameter.AllowedValueType == TAllowedValueType::Range &&
        (ParameterOrderKey(parameter.CurrentValue, type) < ParameterOrderKey(parameter.Minimum, type) ||
         ParameterOrderKey(parameter.CurrentValue, type) > ParameterOrderKey(parameter.Maximum, type)))
      Fail(valuePlace, u"outside the range from the minimum to the maximum"_s);
    return parameter;
  }

  TDataSource ReadDataSource(const TObject& item)
  {
    item.AllowOnly({"name"_L1, "connection"_L1, "remarks"_L1, "createTime"_L1, "modifyTime"_L1, "nodes"_L1, "joins"_L1,
                    "customFields"_L1, "sampling"_L1});
    TDataSource source;
    source.Name = item.Text("name"_L1, TNeed::Required);
    DataSourceNames.Add(source.Name, item.At("name"_L1), item.At());
    // A connection the file does not hold leaves the data source without one: it opens, reads
    // nothing and waits for the user to choose another connection.
    source.Connection = item.Text("connection"_L1, TNeed::Required);
    source.Remarks = item.FreeText("remarks"_L1);
    source.CreateTime = item.Time("createTime"_L1);
    source.ModifyTime = item.Time("modifyTime"_L1);

    // Node names must be unique within their data source only, so the list lives as long as this
    // call; two data sources may each have a node of the same name.
    TNames nodeNames(u"node"_s);
    ReadList(
      item, "nodes"_L1, [&](const TObject& node) { source.Nodes.push_back(ReadNode(node, nodeNames)); },
      TNeed::Required);
    // ReadJoins takes the first node as the root of the tree and so needs at least one.
    if (source.Nodes.empty())
      Fail(item.At("nodes"_L1), u"must hold at least one node"_s);
    ReadJoins(item, source, nodeNames);

    TNames customNames(u"custom field"_s);
    ReadList(item, "customFields"_L1,
             [&](const TObject& field) { source.CustomFields.push_back(ReadCustomField(field, customNames)); });
    // Without the member, Sampling stays as TDataSource sets it.
    if (item.Has("sampling"_L1))
      source.Sampling = ReadSampling(TObject(item.Value("sampling"_L1, TNeed::Required), item.At("sampling"_L1)));
    // Comes after the nodes and custom fields are read, as it judges both against the connection's
    // kind.
    CheckPipelineSource(item, source);
    // What CheckSourceField will let charts name. Each data source gets an entry, even one without
    // custom fields, so ReadChart can count on finding it.
    TSourceFields& fields = FieldsOfSource[source.Name];
    fields.Nodes = source.ReadNodeNames();
    for (const TCustomField& field : source.CustomFields)
      fields.CustomFields.insert(field.Name);
    return source;
  }

  // A data source of a MongoDB connection reads through pipeline and collection nodes (joined
  // like any nodes), and those read only from a MongoDB connection.
  void CheckPipelineSource(const TObject& item, const TDataSource& source) const
  {
    const auto kind = ConnectionKinds.find(source.Connection);
    // A connection that the file does not hold is no fault, and without its kind there is nothing
    // to judge the nodes by.
    if (kind == ConnectionKinds.end())
      return;
    const bool documents = kind->second == TWorkspaceConnectionKind::MONGODB;
    // The nodes must agree with the connection one by one: a single SQL query node in a MongoDB
    // source fails, and so does a single pipeline node in any other.
    for (size_t i = 0; i < source.Nodes.size(); ++i)
      if (ReadsDocuments(source.Nodes[i]) != documents)
        Fail(Element(item.At("nodes"_L1), qsizetype(i)),
             documents ? u"a data source of a MongoDB connection reads through pipeline or collection nodes"_s
                       : u"only a data source of a MongoDB connection has pipeline or collection nodes"_s);
    if (documents && !source.CustomFields.empty())
      Fail(item.At("customFields"_L1), u"a pipeline data source computes its fields in its stages"_s);
  }

  // The type picks the form of the node, and for "table" the presence of 'collection' does as
  // well. Each branch allows its own members only, so 'sql' on a table or 'schema' on a query is
  // refused.
  static TDataSourceNode ReadNode(const TObject& item, TNames& names)
  {
    TDataSourceNode node;
    node.Name = item.Text("name"_L1, TNeed::Required);
    names.Add(node.Name, item.At("name"_L1), item.At());
    node.Type = item.Enum("type"_L1, NodeTypeNames, u"node type"_s, std::optional<TJoinTreeNodeType>());
    if (node.Type == TJoinTreeNodeType::Query) {
      item.AllowOnly({"name"_L1, "type"_L1, "sql"_L1});
      node.Sql = item.Text("sql"_L1, TNeed::Required);
    } else if (node.Type == TJoinTreeNodeType::AggregationPipeline) {
      item.AllowOnly({"name"_L1, "type"_L1, "collection"_L1, "stages"_L1, "fields"_L1});
      node.Collection = CollectionText(item);
      node.Stages = StagesText(item);
      node.Fields = PipelineFields(item);
    } else if (node.Type == TJoinTreeNodeType::Table && item.Has("collection"_L1)) {
      // A collection node: the collection's documents as they stand, with the fields' array actions.
      item.AllowOnly({"name"_L1, "type"_L1, "collection"_L1, "fields"_L1});
      node.Collection = CollectionText(item);
      node.Fields = PipelineFields(item);
    } else {
      // Left for this branch are views and tables without 'collection'. A view that has
      // 'collection' fails here, as the member is not in the list.
      item.AllowOnly({"name"_L1, "type"_L1, "schema"_L1, "object"_L1, "fields"_L1, "filters"_L1});
      node.Schema = item.Text("schema"_L1, TNeed::Optional);
      node.Object = item.Text("object"_L1, TNeed::Required);
      node.Fields = NodeFields(item);
      node.Filters = NodeFilters(item);
    }
    if (ReadsDocuments(node) && node.Name.contains(u'.'))
      Fail(item.At("name"_L1), u"a pipeline or collection node's name holds no \".\": its fields are named \"node.field\""_s);
    return node;
  }

  static QString CollectionText(const TObject& item)
  {
    QString collection = item.Text("collection"_L1, TNeed::Required);
    if (LeavesCollectionFolder(collection))
      Fail(item.At("collection"_L1), u"a collection is named without a folder"_s);
    return collection;
  }

  // The columns a table or view node takes, each named once.
  static std::vector<TNodeField> NodeFields(const TObject& item)
  {
    std::vector<TNodeField> fields;
    TNames names(u"field"_s);
    ReadList(item, "fields"_L1, [&](const TObject& entry) {
      entry.AllowOnly(
        {"name"_L1, "enabled"_L1, "originalValueType"_L1, "valueType"_L1, "chartFieldType"_L1, "description"_L1});
      TNodeField field;
      field.Name = entry.Text("name"_L1, TNeed::Required);
      names.Add(field.Name, entry.At("name"_L1), entry.At());
      field.Enabled = entry.Flag("enabled"_L1, true);
      // 0 stands for a type that is not given; a written 0 means the same.
      field.OriginalValueType = int32_t(entry.Integer("originalValueType"_L1, TNeed::Optional, 0, 30).value_or(0));
      field.ValueType = int32_t(entry.Integer("valueType"_L1, TNeed::Optional, 0, 30).value_or(0));
      field.ChartsFieldType = entry.Enum("chartFieldType"_L1, FieldTypeNames, u"field type"_s,
                                         std::optional<TChartsFieldType>(TChartsFieldType::Default));
      field.Description = entry.FreeText("description"_L1);
      fields.push_back(field);
    });
    // An absent or empty list passes. Only a list that switches off each field it names is
    // refused, as the node would then have nothing to read.
    if (!fields.empty() && std::none_of(fields.begin(), fields.end(), [](const TNodeField& f) { return f.Enabled; }))
      Fail(item.At("fields"_L1), u"a node takes at least one of its fields"_s);
    return fields;
  }

  // The fields of a pipeline node left out or given an array action, each named once by its path.
  static std::vector<TNodeField> PipelineFields(const TObject& item)
  {
    std::vector<TNodeField> fields;
    TNames names(u"field"_s);
    ReadList(item, "fields"_L1, [&](const TObject& entry) {
      entry.AllowOnly({"name"_L1, "enabled"_L1, "action"_L1});
      TNodeField field;
      field.Name = entry.Text("name"_L1, TNeed::Required);
      // Splitting at '.' leaves an empty part for ".a", "a..b" and "a.", so these are refused. A
      // leading '$' marks an operator or a field reference in a pipeline and not a field's name.
      if (field.Name.startsWith(u'$') || field.Name.split(u'.').contains(QString()))
        Fail(entry.At("name"_L1), u"a field is named by its path, such as \"lines\" or \"customer.tags\""_s);
      names.Add(field.Name, entry.At("name"_L1), entry.At());
      field.Enabled = entry.Flag("enabled"_L1, true);
      field.Action = entry.Enum("action"_L1, FieldActionNames, u"array action"_s,
                                std::optional<TFieldAction>(TFieldAction::None));
      fields.push_back(field);
    });
    return fields;
  }

  // The filter rows of a table or view node, read as strictly as a pasted filter list.
  static QByteArray NodeFilters(const TObject& item)
  {
    const QJsonArray rows = item.Array("filters"_L1, TNeed::Optional);
    // An absent and an empty list both give an empty byte array, not the text "[]".
    if (rows.isEmpty())
      return {};
    if (!item.Has("fields"_L1))
      Fail(item.At("filters"_L1), u"a node's filters name its fields: list them in 'fields'"_s);
    // AreFilterRows and the node both take the rows as JSON text, so the parsed array is written
    // out again, without blanks.
    const QByteArray text = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    if (!AreFilterRows(text))
      Fail(item.At("filters"_L1), u"not a list of filter rows as docs/filters.md describes them"_s);
    return text;
  }

  // The stages as Extended JSON: each an object of one member, the stage's name.
  static QByteArray StagesText(const TObject& item)
  {
    const QJsonArray stages = item.Array("stages"_L1, TNeed::Optional);
    for (qsizetype i = 0; i < stages.size(); ++i) {
      const QString place = Element(item.At("stages"_L1), i);
      if (!stages[i].isObject())
        Fail(place, u"expected an object"_s);
      const QJsonObject stage = stages[i].toObject();
      // The size is tested first, so begin() is not dereferenced on an empty object. {"$match":
      // {}} passes; {"match": {}} and an object with two stages in it do not.
      if (stage.size() != 1 || !stage.begin().key().startsWith(u'$'))
        Fail(place, u"a stage is an object of one member, the stage's name such as \"$match\""_s);
    }
    // Without 'stages' this is "[]", a pipeline that passes its documents on as they are.
    return QJsonDocument(stages).toJson(QJsonDocument::Compact);
  }

  // The joins make a tree rooted at the first node: each attaches one node not yet joined to
  // one joined before, so that the nodes run as one statement of joins in the order given. A
  // node whose join was removed heads a part of the tree that is kept but not read: joins may
  // hang further nodes below it, in the same order.
  static void ReadJoins(const TObject& item, TDataSource& source, const TNames& nodeNames)
  {
    // attached holds the nodes that may not be a right side any more. The root is in it from the
    // start, so no join can hang it below another node. lefts holds the nodes that already have
    // others joined to them.
    std::set<QString> attached{source.Nodes.front().Name};
    std::set<QString> lefts;
    ReadList(item, "joins"_L1, [&](const TObject& entry) {
      entry.AllowOnly({"left"_L1, "right"_L1, "type"_L1, "conditions"_L1});
      TDataSourceJoin join;
      join.Left = entry.Text("left"_L1, TNeed::Required);
      nodeNames.Require(join.Left, entry.At("left"_L1));
      join.Right = entry.Text("right"_L1, TNeed::Required);
      nodeNames.Require(join.Right, entry.At("right"_L1));
      if (attached.contains(join.Right))
        Fail(entry.At("right"_L1), u"the node "_s + QuotedName(join.Right) + u" is already joined"_s);
      // Keeps cycles out. With nodes A, B and C, the joins A-B and B-C pass. After B-C, the join
      // C-B fails because B is in lefts, and A-B fails for the same reason: it has to come before
      // B-C.
      if (join.Right == join.Left || lefts.contains(join.Right))
        Fail(entry.At("right"_L1),
             u"the node "_s + QuotedName(join.Right) + u" has nodes joined to it before its own join"_s);
      attached.insert(join.Right);
      lefts.insert(join.Left);
      join.Type = entry.Enum("type"_L1, JoinTypeNames, u"join type"_s, std::optional(TJoinType::Inner));
      ReadList(
        entry, "conditions"_L1,
        [&](const TObject& condition) {
          condition.AllowOnly({"leftField"_L1, "operator"_L1, "rightField"_L1});
          TJoinCondition read;
          read.LeftField = condition.Text("leftField"_L1, TNeed::Required);
          // Only an absent operator means "="; an empty one is a fault of Text.
          read.CompareOperator = condition.Has("operator"_L1) ? condition.Text("operator"_L1, TNeed::Required) : u"="_s;
          if (std::find(std::begin(CompareOperators), std::end(CompareOperators), read.CompareOperator) ==
              std::end(CompareOperators))
            Fail(condition.At("operator"_L1), u"unknown compare operator "_s + QuotedName(read.CompareOperator));
          read.RightField = condition.Text("rightField"_L1, TNeed::Required);
          join.Conditions.push_back(read);
        },
        TNeed::Required);
      if (join.Conditions.empty())
        Fail(entry.At("conditions"_L1), u"must hold at least one condition"_s);
      source.Joins.push_back(join);
    });
  }

  // The values as texts in the file's order, at least one of them. The number 1 and the text "1"
  // give the same result.
  static std::vector<QString> ScalarTexts(const TObject& item, QLatin1StringView key)
  {
    const QJsonArray array = item.Array(key, TNeed::Required);
    if (array.isEmpty())
      Fail(item.At(key), u"must hold at least one value"_s);
    std::vector<QString> texts;
    for (qsizetype i = 0; i < array.size(); ++i)
      texts.push_back(ScalarText(array[i], Element(item.At(key), i)));
    return texts;
  }

  // The kind decides which members may stand beside 'name' and 'kind', so each case begins with an
  // AllowOnly of its own.
  static TCustomField ReadCustomField(const TObject& item, TNames& names)
  {
    TCustomField field;
    field.Name = item.Text("name"_L1, TNeed::Required);
    names.Add(field.Name, item.At("name"_L1), item.At());
    field.Kind = item.Enum("kind"_L1, CustomFieldKindNames, u"custom field kind"_s, std::optional<TCustomFieldKind>());
    switch (field.Kind) {
    case TCustomFieldKind::Concat:
      item.AllowOnly({"name"_L1, "kind"_L1, "items"_L1, "setNullIfAllFieldValuesAreNullOrEmpty"_L1});
      ReadList(
        item, "items"_L1,
        [&](const TObject& part) {
          part.AllowOnly({"field"_L1, "parameter"_L1, "text"_L1});
          // Each Has counts as 0 or 1, so the sum refuses an item that holds none of the three as
          // well as one that holds two.
          if (int(part.Has("field"_L1)) + int(part.Has("parameter"_L1)) + int(part.Has("text"_L1)) != 1)
            Fail(part.At(), u"an item holds either a field, a parameter or a text"_s);
          // The first flag marks a field and the last a parameter; with neither set the item is a
          // plain text. Such a text may be empty, the name of a field or parameter may not.
          field.Items.push_back(part.Has("field"_L1) ? TCustomFieldItem{true, part.Text("field"_L1, TNeed::Required)}
                                : part.Has("parameter"_L1)
                                  ? TCustomFieldItem{false, part.Text("parameter"_L1, TNeed::Required), true}
                                  : TCustomFieldItem{false, part.FreeText("text"_L1)});
        },
        TNeed::Required);
      if (field.Items.empty())
        Fail(item.At("items"_L1), u"must hold at least one item"_s);
      field.NullIfAllFieldValuesAreNullOrEmpty = item.Flag("setNullIfAllFieldValuesAreNullOrEmpty"_L1, false);
      break;
    case TCustomFieldKind::Mapped:
      item.AllowOnly({"name"_L1, "kind"_L1, "source"_L1, "rules"_L1, "caseSensitiveCompare"_L1, "defaultValue"_L1});
      field.Source = item.Text("source"_L1, TNeed::Required);
      ReadList(
        item, "rules"_L1, [&](const TObject& rule) { field.Rules.push_back(ReadRule(rule)); }, TNeed::Required);
      if (field.Rules.empty())
        Fail(item.At("rules"_L1), u"must hold at least one rule"_s);
      field.CaseSensitiveCompare = item.Flag("caseSensitiveCompare"_L1, false);
      // Three cases are kept apart: an absent member leaves both fields as TCustomField sets them,
      // null sets DefaultIsNull, and any scalar is stored as text.
      if (item.Has("defaultValue"_L1)) {
        const QJsonValue value = item.Value("defaultValue"_L1, TNeed::Required);
        field.DefaultIsNull = value.isNull();
        field.DefaultValue = field.DefaultIsNull ? QString() : ScalarText(value, item.At("defaultValue"_L1));
      }
      break;
    case TCustomFieldKind::ChangeType:
      item.AllowOnly({"name"_L1, "kind"_L1, "source"_L1, "fieldType"_L1, "dataFormat"_L1});
      field.Source = item.Text("source"_L1, TNeed::Required);
      field.FieldType = item.Enum("fieldType"_L1, FieldTypeNames, u"field type"_s, std::optional<TChartsFieldType>());
      if (item.Has("dataFormat"_L1))
        field.DataFormat =
          ReadDataFormat(TObject(item.Value("dataFormat"_L1, TNeed::Required), item.At("dataFormat"_L1)));
      break;
    case TCustomFieldKind::Sorted:
      item.AllowOnly({"name"_L1, "kind"_L1, "source"_L1, "sortedValues"_L1, "sortByField"_L1});
      field.Source = item.Text("source"_L1, TNeed::Required);
      // Refuses both and neither. After this, the absence of 'sortByField' means that
      // 'sortedValues' is there.
      if (item.Has("sortedValues"_L1) == item.Has("sortByField"_L1))
        Fail(item.At(), u"a sorted field takes either sortedValues or sortByField"_s);
      if (item.Has("sortByField"_L1))
        field.SortByField = item.Text("sortByField"_L1, TNeed::Required);
      else
        field.SortedValues = ScalarTexts(item, "sortedValues"_L1);
      break;
    case TCustomFieldKind::Calculated:
      item.AllowOnly({"name"_L1, "kind"_L1, "body"_L1});
      field.Body = item.Text("body"_L1, TNeed::Required);
      break;
    }
    return field;
  }

  static TMappedFieldRule ReadRule(const TObject& item)
  {
    item.AllowOnly({"method"_L1, "values"_L1, "includeLowerBound"_L1, "includeUpperBound"_L1, "mappedValue"_L1});
    TMappedFieldRule rule;
    rule.Method = item.Enum("method"_L1, MappingMethodNames, u"mapping method"_s, std::optional<TMappingMethod>());
    rule.SourceValues = ScalarTexts(item, "values"_L1);
    const size_t count = rule.SourceValues.size();
    if (rule.Method == TMappingMethod::Single && count != 1)
      Fail(item.At("values"_L1), u"'single' takes 1 value"_s);
    if (rule.Method == TMappingMethod::Range && count != 2)
      Fail(item.At("values"_L1), u"'range' takes 2 values"_s);
    // The place names whichever of the two is there, the lower bound first when both are.
    if (rule.Method != TMappingMethod::Range && (item.Has("includeLowerBound"_L1) || item.Has("includeUpperBound"_L1)))
      Fail(item.At(item.Has("includeLowerBound"_L1) ? "includeLowerBound"_L1 : "includeUpperBound"_L1),
           u"only 'range' rules have bounds"_s);
    // By default a range holds its lower bound and not its upper one, so that the ranges 0 to 10
    // and 10 to 20 can follow each other with 10 in the second only.
    rule.IncludeLowerBound = item.Flag("includeLowerBound"_L1, true);
    rule.IncludeUpperBound = item.Flag("includeUpperBound"_L1, false);
    const QJsonValue mapped = item.Value("mappedValue"_L1, TNeed::Required);
    // Null is a result that a rule may give, but it has to be written: a rule without
    // 'mappedValue' has failed on the line above.
    rule.MappedValueIsNull = mapped.isNull();
    if (!rule.MappedValueIsNull)
      rule.MappedValue = ScalarText(mapped, item.At("mappedValue"_L1));
    return rule;
  }

  static TFieldDataFormat ReadDataFormat(const TObject& item)
  {
    item.AllowOnly(
      {"dateOrder"_L1, "dateDelimiter"_L1, "timeDelimiter"_L1, "decimalSymbol"_L1, "thousandSeparator"_L1});
    TFieldDataFormat format;
    format.DateOrder = item.Enum("dateOrder"_L1, DateOrderNames, u"date order"_s, std::optional(TDateOrder::YMD));
    // An absent member keeps the symbol TFieldDataFormat starts with, while an empty text replaces
    // it. FreeText alone gives an empty text for both, hence the test with Has.
    const auto symbol = [&](QLatin1StringView key, QString& value) {
      if (item.Has(key))
        value = item.FreeText(key);
    };
    symbol("dateDelimiter"_L1, format.DateDelimiter);
    symbol("timeDelimiter"_L1, format.TimeDelimiter);
    symbol("decimalSymbol"_L1, format.DecimalSymbol);
    symbol("thousandSeparator"_L1, format.ThousandSeparator);
    return format;
  }

  static TSampling ReadSampling(const TObject& item)
  {
    item.AllowOnly({"mode"_L1, "unit"_L1, "size"_L1, "rate"_L1});
    TSampling sampling;
    sampling.Mode = item.Enum("mode"_L1, SamplingModeNames, u"sampling mode"_s, std::optional<TSamplingMode>());
    sampling.Unit = item.Enum("unit"_L1, SamplingUnitNames, u"sampling unit"_s, std::optional(TSamplingUnit::Size));
    // Mode "all" needs neither number. For the other modes the unit says which one is required:
    // 'size' for "size", 'rate' for "percent". The other number may still be written and is read
    // too.
    const bool sized = sampling.Mode != TSamplingMode::All;
    const TNeed needSize = sized && sampling.Unit == TSamplingUnit::Size ? TNeed::Required : TNeed::Optional;
    sampling.Size = item.Integer("size"_L1, needSize, 1, std::numeric_limits<int64_t>::max()).value_or(0);
    const TNeed needRate = sized && sampling.Unit == TSamplingUnit::Percent ? TNeed::Required : TNeed::Optional;
    sampling.Rate = item.Number("rate"_L1, needRate).value_or(0);
    // An absent rate has become 0 by now, so the bounds are tested only for a rate that was
    // written.
    if (item.Has("rate"_L1) && (sampling.Rate <= 0 || sampling.Rate > 100))
      Fail(item.At("rate"_L1), u"must be more than 0 and at most 100"_s);
    return sampling;
  }

  // What charts may name of a data source: its custom fields and, when it joins several
  // nodes, "node.column" of one of its nodes; the columns of a single node are known only to
  // the database.
  struct TSourceFields {
    std::set<QString> Nodes;
    std::set<QString> CustomFields;
  };

  // A field of a joined source is a custom field or "node.column": some "." of it ends the name
  // of one of its nodes, and a column follows.
  static void CheckSourceField(const QString& field, const QString& place, const QString& sourceName,
                               const TSourceFields& source)
  {
    if (source.Nodes.size() < 2 || source.CustomFields.contains(field))
      return;
    // Each '.' is tried, because a node's name may hold dots itself: "a.b.c" fits a node "a" as
    // well as a node "a.b". The test dot + 1 < size() asks for at least one character of column
    // name, so "a." is refused.
    for (qsizetype dot = field.indexOf(u'.'); dot >= 0 && dot + 1 < field.size(); dot = field.indexOf(u'.', dot + 1))
      if (source.Nodes.contains(field.left(dot)))
        return;
    Fail(place, u"no field named "_s + QuotedName(field) + u" in data source "_s + QuotedName(sourceName) +
                  u" (the columns of its nodes are named node.column)"_s);
  }

  TChart ReadChart(const TObject& item)
  {
    item.AllowOnly({"name"_L1, "type"_L1, "dataSource"_L1, "remarks"_L1, "createTime"_L1, "modifyTime"_L1,
                    "dimensions"_L1, "measures"_L1, "filters"_L1, "havingFilters"_L1, "sorts"_L1, "limit"_L1,
                    "appearance"_L1});
    TChart chart;
    chart.Name = item.Text("name"_L1, TNeed::Required);
    ChartNames.Add(chart.Name, item.At("name"_L1), item.At());
    chart.Type = item.Enum("type"_L1, ChartTypeNames, u"chart type"_s, std::optional<TChartKind>());
    chart.DataSource = item.Text("dataSource"_L1, TNeed::Required);
    DataSourceNames.Require(chart.DataSource, item.At("dataSource"_L1));
    chart.Remarks = item.FreeText("remarks"_L1);
    chart.CreateTime = item.Time("createTime"_L1);
    chart.ModifyTime = item.Time("modifyTime"_L1);
    // at() finds its entry: Require has shown that the data source was read, and ReadDataSource
    // makes an entry for each one.
    const TSourceFields& source = FieldsOfSource.at(chart.DataSource);
    // The field is empty only for a count of rows, which names no column to look up.
    const auto checkField = [&](const QString& field, const QString& place) {
      if (!field.isEmpty())
        CheckSourceField(field, place, chart.DataSource, source);
    };

    // Names and shelf counts are shared by both lists below, so a measure cannot take the name of
    // a dimension in the same chart.
    TNames fieldNames(u"field"_s);
    std::map<TChartShelf, int> onShelves;
    // The chart's fields by name: whether a measure, and the index among its kind.
    std::map<QString, std::pair<bool, int32_t>> fieldAt;
    ReadList(item, "dimensions"_L1, [&](const TObject& field) {
      chart.Dimensions.push_back(ReadChartField(field, chart, true, fieldNames, onShelves));
      fieldAt.emplace(chart.Dimensions.back().Name, std::pair(false, int32_t(chart.Dimensions.size() - 1)));
      checkField(chart.Dimensions.back().Field, field.At("field"_L1));
    });
    ReadList(item, "measures"_L1, [&](const TObject& field) {
      chart.Measures.push_back(ReadChartField(field, chart, false, fieldNames, onShelves));
      fieldAt.emplace(chart.Measures.back().Name, std::pair(true, int32_t(chart.Measures.size() - 1)));
      checkField(chart.Measures.back().Field, field.At("field"_L1));
    });
    ReadList(item, "filters"_L1, [&](const TObject& filter) {
      chart.Filters.push_back(ReadFilter(filter));
      checkField(chart.Filters.back().Field, filter.At("field"_L1));
    });
    // A filter names a column of the data source, a having filter a measure of this chart by its
    // name there. It is looked up in fieldAt, so the measures must have been read before.
    ReadList(item, "havingFilters"_L1, [&](const TObject& filter) {
      TWorkspaceChartFilter read = ReadFilter(filter);
      const auto measure = fieldAt.find(read.Field);
      if (measure == fieldAt.end() || !measure->second.first)
        Fail(filter.At("field"_L1), u"no measure named "_s + QuotedName(read.Field) + u" in this chart"_s);
      // The index counts among the measures only: the first measure is 0 however many dimensions
      // the chart has.
      read.Measure = measure->second.second;
      chart.HavingFilters.push_back(read);
    });
    ReadList(item, "sorts"_L1, [&](const TObject& sort) { chart.Sorts.push_back(ReadSort(sort, fieldAt)); });
    // 0 stands for no limit; a written one is at least 1.
    chart.Limit = item.Integer("limit"_L1, TNeed::Optional, 1, std::numeric_limits<int64_t>::max()).value_or(0);
    if (item.Has("appearance"_L1))
      chart.Look = ReadAppearance(TObject(item.Value("appearance"_L1, TNeed::Required), item.At("appearance"_L1)));
    return chart;
  }

  // Every member is optional; one left out keeps the look the chart has without it.
  static TChartAppearance ReadAppearance(const TObject& item)
  {
    item.AllowOnly({"title"_L1, "showTitle"_L1, "titleSize"_L1, "titleAlignment"_L1, "colourTemplate"_L1,
                    "showHorizontalAxis"_L1, "horizontalAxisTitle"_L1, "showVerticalAxis"_L1, "verticalAxisTitle"_L1,
                    "axisMinimum"_L1, "axisMaximum"_L1, "gridLines"_L1, "axisDecimals"_L1, "dataLabels"_L1,
                    "showLegend"_L1, "legendPosition"_L1});
    // Starts with the defaults of TChartAppearance and hands them back in as fallbacks, so that
    // they are set in that type alone.
    TChartAppearance look;
    look.TitleText = item.FreeText("title"_L1);
    look.TitleShown = item.Flag("showTitle"_L1, look.TitleShown);
    look.TitleSize = int32_t(item.Integer("titleSize"_L1, TNeed::Optional, 0, 72).value_or(look.TitleSize));
    look.TitleAlignment =
      item.Enum("titleAlignment"_L1, TitleAlignmentNames, u"title alignment"_s, std::optional(look.TitleAlignment));
    look.ColourTemplate =
      item.Enum("colourTemplate"_L1, ColourTemplateNames, u"colour template"_s, std::optional(look.ColourTemplate));
    look.XAxisShown = item.Flag("showHorizontalAxis"_L1, look.XAxisShown);
    look.XAxisTitle = item.FreeText("horizontalAxisTitle"_L1);
    look.YAxisShown = item.Flag("showVerticalAxis"_L1, look.YAxisShown);
    look.YAxisTitle = item.FreeText("verticalAxisTitle"_L1);
    // Kept as optionals, since a written bound of 0 differs from none. As texts they get 15
    // significant digits, which writes 0.1 as "0.1" and not as 0.10000000000000001.
    const std::optional<double> minimum = item.Number("axisMinimum"_L1, TNeed::Optional);
    const std::optional<double> maximum = item.Number("axisMaximum"_L1, TNeed::Optional);
    // Tested only when both bounds are given. Equal ones are refused too, as an axis from 5 to 5
    // has no length.
    if (minimum && maximum && !(*minimum < *maximum))
      Fail(item.At("axisMaximum"_L1), u"must be above axisMinimum"_s);
    // Bounds travel as numbers written with "." whatever the locale.
    if (minimum)
      look.AxisMinimum = QString::number(*minimum, 'g', 15);
    if (maximum)
      look.AxisMaximum = QString::number(*maximum, 'g', 15);
    look.GridLines = item.Flag("gridLines"_L1, look.GridLines);
    look.Decimals = int32_t(item.Integer("axisDecimals"_L1, TNeed::Optional, -1, 6).value_or(look.Decimals));
    look.DataLabels = item.Flag("dataLabels"_L1, look.DataLabels);
    look.LegendShown = item.Flag("showLegend"_L1, look.LegendShown);
    look.LegendPosition =
      item.Enum("legendPosition"_L1, LegendPositionNames, u"legend position"_s, std::optional(look.LegendPosition));
    return look;
  }

  // Turns the field's name into its kind and its index among the fields of that kind: the chart's
  // second measure gives IsMeasure true and Index 1. The name is the one the field has in the
  // chart, which need not be that of its column.
  static TWorkspaceChartSort ReadSort(const TObject& item, const std::map<QString, std::pair<bool, int32_t>>& fieldAt)
  {
    item.AllowOnly({"field"_L1, "order"_L1, "category"_L1});
    TWorkspaceChartSort sort;
    sort.Field = item.Text("field"_L1, TNeed::Required);
    const auto field = fieldAt.find(sort.Field);
    if (field == fieldAt.end())
      Fail(item.At("field"_L1), u"no field named "_s + QuotedName(sort.Field) + u" in this chart"_s);
    sort.IsMeasure = field->second.first;
    sort.Index = field->second.second;
    sort.Order = item.Enum("order"_L1, SortOrderNames, u"sort order"_s, std::optional(TSortOrder::Ascending));
    sort.Category =
      item.Enum("category"_L1, SortCategoryNames, u"sort category"_s, std::optional(TChartsSortCategory::Default));
    return sort;
  }

  // Reads one field of either list and checks it step by step: the shelf must suit the list, exist
  // for the chart's type and have room left; then come the aggregation and the name. onShelves and
  // fieldNames carry the counts and names from one field of the chart to the next.
  static TChartField ReadChartField(const TObject& item, const TChart& chart, bool dimension, TNames& fieldNames,
                                    std::map<TChartShelf, int>& onShelves)
  {
    // A range belongs to dimensions and a value operation to measures. The common code further
    // down reads both members; the one refused here is then absent and keeps its default.
    if (dimension)
      item.AllowOnly({"shelf"_L1, "name"_L1, "field"_L1, "aggregation"_L1, "range"_L1});
    else
      item.AllowOnly({"shelf"_L1, "name"_L1, "field"_L1, "aggregation"_L1, "valueOperation"_L1});
    TChartField field;
    field.Shelf = item.Enum("shelf"_L1, ShelfNames, u"shelf"_s, std::optional<TChartShelf>());
    const QString shelfName = QuotedName(NameOf(field.Shelf, ShelfNames));
    const QString typeName = QuotedName(NameOf(chart.Type, ChartTypeNames));
    // The shelf has to match the list the field stands in: "value" among the dimensions fails, and
    // so does "category" among the measures.
    if (IsDimensionShelf(field.Shelf) != dimension)
      Fail(item.At("shelf"_L1),
           shelfName + (dimension ? u" is a shelf of measures"_s : u" is a shelf of dimensions"_s));
    const std::vector<TChartShelfRule> rules = ChartShelfRules(chart.Type);
    const auto rule =
      std::find_if(rules.begin(), rules.end(), [&](const TChartShelfRule& r) { return r.Shelf == field.Shelf; });
    if (rule == rules.end())
      Fail(item.At("shelf"_L1), typeName + u" charts have no "_s + shelfName + u" shelf"_s);
    // Holds the number of fields on the shelf before this one, as the count goes up after it is
    // read. With a limit of 1 the first field sees 0 and passes, the second sees 1 and fails. A
    // limit of 0 means that there is none.
    const int onShelf = onShelves[field.Shelf]++;
    if (rule->Limit > 0 && onShelf >= rule->Limit)
      Fail(item.At(), u"the "_s + shelfName + u" shelf of "_s + typeName + u" charts takes at most "_s +
                        QString::number(rule->Limit) + (rule->Limit == 1 ? u" field"_s : u" fields"_s));

    field.Aggregation = item.Enum("aggregation"_L1, AggregateNames, u"aggregation"_s,
                                  std::optional(dimension ? TChartsAggregateType::None : TChartsAggregateType::Sum));
    const QString aggregationName = NameOf(field.Aggregation, AggregateNames);
    if (dimension && !IsDimensionAggregation(field.Aggregation))
      Fail(item.At("aggregation"_L1), QuotedName(aggregationName) + u" is not an aggregation of dimensions"_s);
    if (!dimension && !IsMeasureAggregation(field.Aggregation))
      Fail(item.At("aggregation"_L1), QuotedName(aggregationName) + u" is not an aggregation of measures"_s);
    // A count may go without a field: it counts the rows.
    const bool countsRows = field.Aggregation == TChartsAggregateType::Count;
    field.Field = item.Text("field"_L1, countsRows ? TNeed::Optional : TNeed::Required);
    field.Name = item.Text("name"_L1, TNeed::Optional);
    // A field without a name is called after what it shows: "price" for a plain dimension,
    // "sum(price)" for a sum, "count" for a count without a field.
    if (field.Name.isEmpty())
      field.Name = field.Aggregation == TChartsAggregateType::None ? field.Field
                   : field.Field.isEmpty()                         ? aggregationName
                                                                   : aggregationName + u'(' + field.Field + u')';
    // Names made up above must be unique as well, so a second sum of one column needs a name of
    // its own. The fault then points at 'field', since there is no 'name' to point at.
    fieldNames.Add(field.Name, item.At(item.Has("name"_L1) ? "name"_L1 : "field"_L1), item.At());
    field.ValueOperation = item.Enum("valueOperation"_L1, ValueOperationNames, u"value operation"_s,
                                     std::optional(TChartsValueOperation::None));
    if (item.Has("range"_L1))
      field.Range = ReadRange(TObject(item.Value("range"_L1, TNeed::Required), item.At("range"_L1)));
    return field;
  }

  static TChartFieldRange ReadRange(const TObject& item)
  {
    item.AllowOnly({"binSize"_L1, "customRanges"_L1});
    // Refuses both and neither, so after the first branch 'customRanges' is known to be there.
    if (item.Has("binSize"_L1) == item.Has("customRanges"_L1))
      Fail(item.At(), u"a range takes either binSize or customRanges"_s);
    TChartFieldRange range;
    if (item.Has("binSize"_L1)) {
      range.BinSize = *item.Number("binSize"_L1, TNeed::Required);
      if (range.BinSize <= 0)
        Fail(item.At("binSize"_L1), u"must be greater than 0"_s);
      return range;
    }
    const QJsonArray stops = item.Array("customRanges"_L1, TNeed::Required);
    if (stops.isEmpty())
      Fail(item.At("customRanges"_L1), u"must hold at least one value"_s);
    for (qsizetype i = 0; i < stops.size(); ++i) {
      const QString place = Element(item.At("customRanges"_L1), i);
      if (!stops[i].isDouble())
        Fail(place, u"expected a number"_s);
      // The stops must rise strictly, or a range between two of them would be empty: 10, 20
      // passes, 10, 10 and 20, 10 do not.
      if (!range.CustomRanges.empty() && stops[i].toDouble() <= range.CustomRanges.back())
        Fail(place, u"must be greater than the value before it"_s);
      range.CustomRanges.push_back(stops[i].toDouble());
    }
    return range;
  }

  // The filter as written; which list its field names is the caller's to check.
  TWorkspaceChartFilter ReadFilter(const TObject& item) const
  {
    item.AllowOnly({"field"_L1, "criteria"_L1, "value"_L1, "values"_L1, "parameter"_L1});
    TWorkspaceChartFilter filter;
    filter.Field = item.Text("field"_L1, TNeed::Required);
    filter.Criteria = item.Enum("criteria"_L1, CriteriaNames, u"criteria"_s, std::optional<TFilterCriteria>());
    const QString criteriaName = QuotedName(NameOf(filter.Criteria, CriteriaNames));
    const int count = CriteriaValueCount(filter.Criteria);
    // The member this criterion does not use. For "between" that is 'value', and a file that
    // writes it is told to use 'values'; for "equal" it is the other way round.
    const QLatin1StringView wrongMember = count == 1 ? "values"_L1 : "value"_L1;
    if (item.Has(wrongMember))
      Fail(item.At(wrongMember), criteriaName + (count == 1   ? u" takes one value in 'value'"_s
                                                 : count == 0 ? u" takes no value"_s
                                                              : u" takes its values in 'values'"_s));
    // A parameter stands for one value, so only criteria that take exactly one can use it.
    if (count != 1 && item.Has("parameter"_L1))
      Fail(item.At("parameter"_L1), criteriaName + u" takes no parameter"_s);
    // "isNull" and "isNotNull" end here with no values. 'value' was refused above as the wrong
    // member, so only 'values' is left to refuse.
    if (count == 0) {
      if (item.Has("values"_L1))
        Fail(item.At("values"_L1), criteriaName + u" takes no value"_s);
      return filter;
    }
    if (count == 1) {
      // With a parameter, Values stays empty and the filter carries only the parameter's name,
      // which must be one that this file defines.
      if (item.Has("parameter"_L1)) {
        if (item.Has("value"_L1))
          Fail(item.At("parameter"_L1), u"a filter takes a value or a parameter, not both"_s);
        filter.Parameter = item.Text("parameter"_L1, TNeed::Required);
        ParameterNames.Require(filter.Parameter, item.At("parameter"_L1));
      } else {
        filter.Values.push_back(Scalar(item.Value("value"_L1, TNeed::Required), item.At("value"_L1)));
      }
      return filter;
    }
    const QJsonArray values = item.Array("values"_L1, TNeed::Required);
    // The count is 2 or -1 at this point: "between" takes exactly two values, "in" and "notIn"
    // take one or more.
    if (count == 2 && values.size() != 2)
      Fail(item.At("values"_L1), criteriaName + u" takes 2 values"_s);
    if (values.isEmpty())
      Fail(item.At("values"_L1), criteriaName + u" takes at least one value"_s);
    for (qsizetype i = 0; i < values.size(); ++i)
      filter.Values.push_back(Scalar(values[i], Element(item.At("values"_L1), i)));
    return filter;
  }

  TDashboard ReadDashboard(const TObject& item)
  {
    item.AllowOnly(
      {"name"_L1, "remarks"_L1, "paperSize"_L1, "createTime"_L1, "modifyTime"_L1, "pages"_L1, "intervalRefresh"_L1});
    TDashboard dashboard;
    dashboard.Name = item.Text("name"_L1, TNeed::Required);
    DashboardNames.Add(dashboard.Name, item.At("name"_L1), item.At());
    dashboard.Remarks = item.FreeText("remarks"_L1);
    dashboard.PaperSize = item.Text("paperSize"_L1, TNeed::Optional);
    dashboard.CreateTime = item.Time("createTime"_L1);
    dashboard.ModifyTime = item.Time("modifyTime"_L1);
    ReadList(
      item, "pages"_L1, [&](const TObject& page) { dashboard.Pages.push_back(ReadPage(page)); }, TNeed::Required);
    if (dashboard.Pages.empty())
      Fail(item.At("pages"_L1), u"must hold at least one page"_s);
    if (item.Has("intervalRefresh"_L1))
      dashboard.IntervalRefresh =
        ReadIntervalRefresh(TObject(item.Value("intervalRefresh"_L1, TNeed::Required), item.At("intervalRefresh"_L1)));
    return dashboard;
  }

  // A required length or position in whole units. The upper limit of 1,000,000 keeps the sums in
  // ReadPage far within an int: they reach 2,000,000 at most.
  static int Extent(const TObject& item, QLatin1StringView key, int minimum)
  {
    return static_cast<int>(*item.Integer(key, TNeed::Required, minimum, 1'000'000));
  }

  TDashboardPage ReadPage(const TObject& item)
  {
    item.AllowOnly({"note"_L1, "width"_L1, "height"_L1, "items"_L1, "background"_L1});
    TDashboardPage page;
    page.Note = item.FreeText("note"_L1);
    page.Background = item.Colour("background"_L1);
    // The size is read before the items, which are measured against it.
    page.Width = Extent(item, "width"_L1, 1);
    page.Height = Extent(item, "height"_L1, 1);
    ReadList(item, "items"_L1, [&](const TObject& entry) {
      TDashboardItem dashboardItem;
      dashboardItem.Kind = entry.Enum("kind"_L1, ItemKindNames, u"item kind"_s, std::optional<TDashboardItemKind>());
      // The member that holds the content is called after the kind, so an "image" item has 'image'
      // and may not have 'chart' or 'text'.
      const QLatin1StringView content = dashboardItem.Kind == TDashboardItemKind::Chart   ? "chart"_L1
                                        : dashboardItem.Kind == TDashboardItemKind::Text  ? "text"_L1
                                        : dashboardItem.Kind == TDashboardItemKind::Image ? "image"_L1
                                                                                          : "shape"_L1;
      if (dashboardItem.Kind == TDashboardItemKind::Text)
        entry.AllowOnly({"kind"_L1, "x"_L1, "y"_L1, "width"_L1, "height"_L1, content, "font"_L1, "fontSize"_L1,
                         "colour"_L1, "alignment"_L1});
      else if (dashboardItem.Kind == TDashboardItemKind::Shape)
        entry.AllowOnly({"kind"_L1, "x"_L1, "y"_L1, "width"_L1, "height"_L1, content, "outline"_L1, "fill"_L1});
      else
        entry.AllowOnly({"kind"_L1, "x"_L1, "y"_L1, "width"_L1, "height"_L1, content});
      dashboardItem.X = Extent(entry, "x"_L1, 0);
      dashboardItem.Y = Extent(entry, "y"_L1, 0);
      dashboardItem.Width = Extent(entry, "width"_L1, 1);
      dashboardItem.Height = Extent(entry, "height"_L1, 1);
      // Touching the edge is allowed: on a page 800 wide, an item at 600 may be 200 wide (600 +
      // 200 = 800) but not 201. X and Y are at least 0, so the left and top edges need no test.
      if (dashboardItem.X + dashboardItem.Width > page.Width || dashboardItem.Y + dashboardItem.Height > page.Height)
        Fail(entry.At(), u"the item reaches beyond its page of "_s + QString::number(page.Width) + u" × "_s +
                           QString::number(page.Height));
      // A shape's content is one of the names in ShapeNames, which ReadShapeLook reads, so it
      // skips the reading of free content below. The return leaves the lambda for this item only.
      if (dashboardItem.Kind == TDashboardItemKind::Shape) {
        dashboardItem.ShapeLook = ReadShapeLook(entry);
        page.Items.push_back(dashboardItem);
        return;
      }
      const QString text = entry.Text(content, TNeed::Required);
      if (dashboardItem.Kind == TDashboardItemKind::Chart) {
        // A chart must be defined in the same file; this is why the charts are read before the
        // dashboards.
        ChartNames.Require(text, entry.At(content));
        dashboardItem.Chart = text;
      } else if (dashboardItem.Kind == TDashboardItemKind::Text) {
        dashboardItem.Text = text;
        dashboardItem.TextLook = ReadTextLook(entry);
      } else {
        dashboardItem.Image = text;
        // The path is only resolved. Whether the picture exists is not asked, so a missing one
        // does not keep the workspace from being read.
        dashboardItem.ImagePath = AbsolutePath(text);
      }
      page.Items.push_back(dashboardItem);
    });
    return page;
  }

  static TDashboardTextLook ReadTextLook(const TObject& item)
  {
    TDashboardTextLook look;
    look.FontFamily = item.Text("font"_L1, TNeed::Optional);
    // 0 stands for a size that is not given, as written sizes start at 1.
    look.FontSize = int32_t(item.Integer("fontSize"_L1, TNeed::Optional, 1, MaxDashboardFontSize).value_or(0));
    look.Colour = item.Colour("colour"_L1);
    look.Alignment = item.Enum("alignment"_L1, AlignmentNames, u"alignment"_s, std::optional<int32_t>(0));
    return look;
  }

  static TDashboardShapeLook ReadShapeLook(const TObject& item)
  {
    TDashboardShapeLook look;
    look.Shape = item.Enum("shape"_L1, ShapeNames, u"shape"_s, std::optional<TDashboardShape>());
    // Absent colours stay nullopt, which keeps "not given" apart from black.
    look.Outline = item.Colour("outline"_L1);
    look.Fill = item.Colour("fill"_L1);
    return look;
  }

  static TIntervalRefresh ReadIntervalRefresh(const TObject& item)
  {
    item.AllowOnly({"type"_L1, "customValue"_L1, "customUnit"_L1});
    TIntervalRefresh refresh;
    refresh.Type = item.Enum("type"_L1, RefreshTypeNames, u"refresh interval"_s, std::optional<TIntervalRefreshType>());
    const bool custom = refresh.Type == TIntervalRefreshType::Custom;
    // A value or unit beside a fixed interval such as "mins5" would have no effect, so it is a
    // fault.
    if (!custom && (item.Has("customValue"_L1) || item.Has("customUnit"_L1)))
      Fail(item.At(item.Has("customValue"_L1) ? "customValue"_L1 : "customUnit"_L1),
           u"only custom intervals take it"_s);
    refresh.CustomValue =
      item.Integer("customValue"_L1, custom ? TNeed::Required : TNeed::Optional, 1, std::numeric_limits<int32_t>::max())
        .value_or(0);
    // The unit may be left out even for a custom interval: a 'customValue' of 10 alone means ten
    // minutes.
    refresh.CustomUnit =
      item.Enum("customUnit"_L1, RefreshUnitNames, u"time unit"_s, std::optional(TIntervalRefreshTimeUnit::Minute));
    return refresh;
  }

  QDir Folder;
  TNames ConnectionNames{u"connection"_s};
  // The kinds by connection name, for CheckPipelineSource; a name that is missing here is a
  // connection the file does not define.
  std::map<QString, TWorkspaceConnectionKind> ConnectionKinds;
  TNames ParameterNames{u"parameter"_s};
  TNames DataSourceNames{u"data source"_s};
  TNames ChartNames{u"chart"_s};
  TNames DashboardNames{u"dashboard"_s};
  // Filled by ReadDataSource and read by ReadChart, with the data source's name as the key.
  std::map<QString, TSourceFields> FieldsOfSource;
};

QString TooLargeText()
{
  // The shift by 20 turns bytes into MiB: 8388608 would show as 8.
  return u": the file is larger than %1 MiB, the most a workspace file may hold"_s.arg(WorkspaceFileLimit >> 20);
}

// What a JSON fault means, in words a user can act on.
QString JsonFaultMeaning(QJsonParseError::ParseError error)
{
  switch (error) {
  case QJsonParseError::UnterminatedObject:
    return u"a ',' between two members, or the '}' that closes the object, is missing"_s;
  case QJsonParseError::MissingNameSeparator:
    return u"a ':' is missing after a member's name"_s;
  case QJsonParseError::UnterminatedArray:
    return u"a ',' between two values, or the ']' that closes the list, is missing"_s;
  case QJsonParseError::MissingValueSeparator:
    return u"a ',' is missing between two values"_s;
  case QJsonParseError::IllegalValue:
    return u"a value was expected: a number, a text in double quotes, true, false, null, an object or a list"_s;
  case QJsonParseError::TerminationByNumber:
  case QJsonParseError::IllegalNumber:
    return u"a number is not written as JSON writes numbers"_s;
  case QJsonParseError::IllegalEscapeSequence:
    return u"a backslash starts an escape that JSON does not know"_s;
  case QJsonParseError::IllegalUTF8String:
    return u"a text holds bytes that are no UTF-8 characters"_s;
  case QJsonParseError::UnterminatedString:
    return u"a text in double quotes is not closed"_s;
  case QJsonParseError::MissingObject:
    return u"an object was expected"_s;
  case QJsonParseError::DeepNesting:
    return u"objects and lists are nested too deeply"_s;
  case QJsonParseError::GarbageAtEnd:
    return u"more text follows the end of the document"_s;
  // Codes without a case of their own get this general text, including any that another Qt version
  // may add.
  default:
    return u"the text is no JSON"_s;
  }
}

// An object left unterminated where a member's name was due (after its '{' or a ','): the parser
// stopped just after the character it found instead of the name's opening quote.
bool MemberNameUnquoted(const QByteArray& contents, const QJsonParseError& fault)
{
  // The offset counts the bytes the parser has taken, so the character it stopped at is at offset
  // - 1 and the one before it at offset - 2. The two bounds keep both within the text.
  if (fault.error != QJsonParseError::UnterminatedObject || fault.offset < 2 || fault.offset > contents.size())
    return false;
  const char found = contents.at(fault.offset - 1);
  // A quote begins a proper name, and '}' or ',' are no letters of a name left unquoted, so these
  // keep the general message.
  if (found == '"' || found == '}' || found == ',')
    return false;
  // Steps back over blanks to what stands before the character found. In {name: 1} the parser
  // stops at offset 2: found is 'n', and before it stands '{', so the name lacks its quotes.
  qsizetype before = fault.offset - 2;
  while (before >= 0 && QChar::isSpace(uchar(contents.at(before))))
    --before;
  return before >= 0 && (contents.at(before) == '{' || contents.at(before) == ',');
}

// A file that is no JSON document: where it goes wrong (the line, and the column where the
// parser stopped, just after the fault) and why; a file that
// ends before its document does says so with its size, as a file cut short by a copy does.
QString JsonFaultText(const QByteArray& contents, const QJsonParseError& fault)
{
  // A fixed locale, so that large byte counts read 12,345 whatever the user's own settings are.
  const QLocale numbers(QLocale::English, QLocale::UnitedStates);
  // The parser reached the end of the text. The error code then tells what was still open, which
  // says more than a line and a column would.
  if (fault.offset >= contents.size()) {
    const QString what = fault.error == QJsonParseError::UnterminatedString    ? u"in the middle of a text"_s
                         : fault.error == QJsonParseError::TerminationByNumber ? u"in the middle of a number"_s
                         : fault.error == QJsonParseError::UnterminatedArray   ? u"inside a list"_s
                         : fault.error == QJsonParseError::UnterminatedObject  ? u"inside an object"_s
                                                                               : u"before its document does"_s;
    return u"the file ends %1 (byte %2 of %3): it may have been cut short"_s.arg(
      what, numbers.toString(qlonglong(fault.offset)), numbers.toString(qlonglong(contents.size())));
  }
  int line = 1;
  int column = 1;
  for (qsizetype i = 0; i < fault.offset; ++i) {
    if (contents.at(i) == '\n') {
      ++line;
      column = 1;
    } else if ((uchar(contents.at(i)) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return u"line %1, near column %2: %3"_s.arg(line).arg(column).arg(MemberNameUnquoted(contents, fault)
                                                                         ? u"a member's name is not in double quotes"_s
                                                                         : JsonFaultMeaning(fault.error));
}

} // namespace

// Relies on the order of TChartsFieldType: Int, UInt, Int64, UInt64, Double and Float have to stay
// together, with the integer types first so that IsIntegerType can end at UInt64.
bool IsNumberType(TChartsFieldType type) { return type >= TChartsFieldType::Int && type <= TChartsFieldType::Float; }

bool IsIntegerType(TChartsFieldType type) { return type >= TChartsFieldType::Int && type <= TChartsFieldType::UInt64; }

// Takes in the whole run from Year to Second and from ExtractYear to ExtractSecond. Unlike
// IsDimensionAggregation it says no to None, which groups by the value itself.
bool GroupsByDatePart(TChartsAggregateType type)
{
  return type >= TChartsAggregateType::Year && type <= TChartsAggregateType::ExtractSecond;
}

QString ParameterValueFault(const QVariant& value, TChartsFieldType type)
{
  if (IsNumberType(type)) {
    const double number = value.toDouble();
    // Judged by value, not by spelling: 3.0 counts as an integer, 3.5 does not.
    if (IsIntegerType(type) && std::floor(number) != number)
      return u"expected an integer"_s;
    if ((type == TChartsFieldType::UInt || type == TChartsFieldType::UInt64) && number < 0)
      return u"must not be negative"_s;
    return {};
  }
  const QString text = value.toString();
  // Only dates and times have a form to keep; for the other types, strings among them, each text
  // is valid.
  const bool valid = type == TChartsFieldType::Date       ? QDate::fromString(text, Qt::ISODate).isValid()
                     : type == TChartsFieldType::Time     ? QTime::fromString(text, Qt::ISODate).isValid()
                     : type == TChartsFieldType::DateTime ? QDateTime::fromString(text, Qt::ISODate).isValid()
                                                          : true;
  return valid ? QString()
               : u"not a valid "_s + NameOf(type, FieldTypeNames) + u" in ISO 8601 form: "_s + QuotedName(text);
}

// A number that sorts as the value does: the day number of a date, the milliseconds since midnight
// of a time, those since the epoch of a date-time. 00:01:00 gives 60000. Only keys of one type can
// be compared, and the value should have passed ParameterValueFault first.
double ParameterOrderKey(const QVariant& value, TChartsFieldType type)
{
  switch (type) {
  case TChartsFieldType::Date:
    return static_cast<double>(QDate::fromString(value.toString(), Qt::ISODate).toJulianDay());
  case TChartsFieldType::Time:
    return QTime::fromString(value.toString(), Qt::ISODate).msecsSinceStartOfDay();
  case TChartsFieldType::DateTime:
    return static_cast<double>(QDateTime::fromString(value.toString(), Qt::ISODate).toMSecsSinceEpoch());
  default:
    return value.toDouble();
  }
}

// The shelves a chart type has, each with the most fields it takes, where 0 sets no limit. A
// tornado chart, for example, takes one category and two values. ReadChartField refuses a shelf
// that is not in the list.
std::vector<TChartShelfRule> ChartShelfRules(TChartKind type)
{
  using S = TChartShelf;
  switch (type) {
  case ChartsChartVerticalBar:
  case ChartsChartVerticalStackedBar:
  case ChartsChartHorizontalBar:
  case ChartsChartHorizontalStackedBar:
  case ChartsChartLine:
  case ChartsChartArea:
  case ChartsChartStackedArea:
    return {{S::Category, 0}, {S::Series, 1}, {S::Value, 0}};
  case ChartsChartBarAndLine:
  case ChartsChartStackedBarAndLine:
    return {{S::Category, 0}, {S::Series, 1}, {S::Value, 0}, {S::LineValue, 0}};
  case ChartsChartWaterfall:
  case ChartsChartPie:
  case ChartsChartDonut:
  case ChartsChartTrend:
    return {{S::Category, 1}, {S::Value, 1}};
  case ChartsChartTornado:
    return {{S::Category, 1}, {S::Value, 2}};
  case ChartsChartScatter:
    return {{S::Category, 0}, {S::Series, 1}, {S::X, 1}, {S::Y, 1}, {S::Size, 1}};
  case ChartsChartHeatMap:
    return {{S::Category, 1}, {S::Columns, 1}, {S::Value, 1}};
  case ChartsChartTreeMap:
    return {{S::Category, 0}, {S::Value, 1}};
  // These show a single measure. They have no shelf for dimensions, so any dimension is refused.
  case ChartsChartValue:
  case ChartsChartKpi:
  case ChartsChartGauge:
    return {{S::Value, 1}};
  case ChartsChartTable:
    return {{S::Category, 0}, {S::Value, 0}};
  case ChartsChartPivotTable:
    return {{S::Category, 0}, {S::Columns, 0}, {S::Value, 0}};
  // The one type without a shelf for measures: it takes a single dimension.
  case ChartsChartControl:
    return {{S::Category, 1}};
  }
  // Reached by a kind that has no case above. Such a chart has no shelves, so each field put on it
  // is refused.
  return {};
}

// The remaining shelves take measures. A new shelf for dimensions has to be named here, or its
// fields are refused among the dimensions and accepted among the measures.
bool IsDimensionShelf(TChartShelf shelf)
{
  return shelf == TChartShelf::Category || shelf == TChartShelf::Series || shelf == TChartShelf::Columns;
}

// Works on contents that are already in memory and opens no file. The path supplies the name that
// begins each message, the folder for relative paths and the document's FilePath.
TWorkspaceReadResult ReadWorkspaceDocument(const QByteArray& contents, const QString& path)
{
  const QString fileName = QFileInfo(path).fileName();
  // ReadWorkspaceFile counts on this test for a file that grew while it was read.
  if (contents.size() > WorkspaceFileLimit)
    return {std::nullopt, fileName + TooLargeText()};
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(contents, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return {std::nullopt, fileName + u": "_s + JsonFaultText(contents, parseError)};
  if (!json.isObject())
    return {std::nullopt, fileName + u": the document is not a JSON object"_s};
  // Has to follow the two tests above, as RepeatedMember walks the text on the strength of them.
  if (const std::optional<QString> repeated = RepeatedMember(contents))
    return {std::nullopt, fileName + u": "_s + *repeated + u": repeated member"_s};
  // The one place that catches a TFault, so a faulty file ends in a message and no exception of
  // this kind reaches the caller. What was read up to the fault is dropped with the reader.
  try {
    TWorkspaceDocument document = TReader(path).Read(json.object());
    document.FilePath = QFileInfo(path).absoluteFilePath();
    return {std::move(document), QString()};
  } catch (const TFault& fault) {
    return {std::nullopt, fileName + u": "_s + fault.Place + u": "_s + fault.Message};
  }
}

// Takes at most limit + 1 bytes. A result longer than the limit tells the caller that there was
// too much, without the rest being read.
QByteArray ReadUpToPastLimit(QIODevice& device, qsizetype limit)
{
  // Asks for what the device says is left. The clamp turns a negative rest into 0 and holds a huge
  // one to limit + 1.
  QByteArray contents = device.read(std::clamp<qint64>(device.size() - device.pos(), 0, limit + 1));
  // Goes on for a device that holds more than it reported, in steps of at most 1 MiB, until
  // nothing comes or limit + 1 bytes are there. With a limit of 10 and 8 bytes read, it asks for 3
  // more.
  while (contents.size() <= limit) {
    const QByteArray more = device.read(std::min<qint64>(1 << 20, limit + 1 - contents.size()));
    if (more.isEmpty())
      break;
    contents += more;
  }
  return contents;
}

namespace {

// A workspace that is not where it was named: the user learns its name and the folder looked in,
// and whether that folder is gone too (moved or renamed above the file).
QString MissingFileText(const QString& path)
{
  const QFileInfo file(path);
  const QString folder = QDir::toNativeSeparators(file.absolutePath());
  // isDir is also false when something other than a folder stands at that path, for instance a
  // file.
  if (!QFileInfo(file.absolutePath()).isDir())
    return u"The workspace file \"%1\" cannot be found: its folder \"%2\" does not exist."_s.arg(file.fileName(),
                                                                                                  folder);
  return u"The workspace file \"%1\" cannot be found in the folder \"%2\". It may have been moved, renamed or "
         "deleted."_s.arg(file.fileName(), folder);
}

} // namespace

TWorkspaceReadResult ReadWorkspaceFile(const QString& path)
{
  const QString fileName = QFileInfo(path).fileName();
  // Opened without waiting and judged by what was opened, not by what the path named a moment
  // before: a pipe or a device would block the reader on open or read with no end, so only a
  // regular file (or a link to one) is a workspace.
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // errno must be read before another call can change it. ENOENT covers a missing folder as well
  // as a missing file, and MissingFileText tells the two apart.
  if (descriptor < 0 && errno == ENOENT)
    return {std::nullopt, MissingFileText(path)};
  if (descriptor < 0)
    return {std::nullopt, fileName + u": cannot be read ("_s + qt_error_string(errno) + u')'};
  QFile file;
  // With AutoCloseHandle the descriptor belongs to file once open succeeds, and each later return
  // closes it. When open fails it was not taken over, so it is closed by hand.
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return {std::nullopt, fileName + u": cannot be read ("_s + file.errorString() + u')'};
  }
  struct stat status {};
  // A folder can be opened for reading too, so this test turns it away along with pipes and
  // devices.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    return {std::nullopt, fileName + u": is not a regular file"_s};
  // Measured before anything is read, so a file that is far too large takes no memory.
  if (file.size() > WorkspaceFileLimit)
    return {std::nullopt, fileName + TooLargeText()};
  // What the file holds; one that grew since it was measured is read on up to one byte past the
  // limit, which the reader refuses.
  return ReadWorkspaceDocument(ReadUpToPastLimit(file, WorkspaceFileLimit), path);
}

// An empty result means that the kind is not one of these four, so it serves as a test as well as
// a name for messages.
QString ClientlessKindName(TWorkspaceConnectionKind kind)
{
  switch (kind) {
  case TWorkspaceConnectionKind::ORA:
    return u"Oracle"_s;
  case TWorkspaceConnectionKind::MSSQL:
    return u"SQL Server"_s;
  case TWorkspaceConnectionKind::DAMENG:
    return u"Dameng"_s;
  case TWorkspaceConnectionKind::SNOWFLAKE:
    return u"Snowflake"_s;
  default:
    return QString();
  }
}

} // namespace Engine
