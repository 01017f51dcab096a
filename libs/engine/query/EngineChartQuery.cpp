#include "query/EngineChartQuery.h"

#include "store/EngineTexts.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

QString RangeNumberText(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

QStringList CustomRangeNames(const QList<double>& stops)
{
  QStringList texts;
  for (const double stop : stops)
    texts.append(RangeNumberText(stop));
  return CustomRangeNames(texts);
}

QStringList CustomRangeNames(const QStringList& stops)
{
  if (stops.isEmpty())
    return {};
  QStringList names{u"< "_s + stops.first()};
  for (qsizetype i = 1; i < stops.size(); ++i)
    names.append(stops.at(i - 1) + u" \u2013 "_s + stops.at(i));
  names.append(u"\u2265 "_s + stops.last());
  return names;
}

namespace {

constexpr qint64 MicrosPerSecond = 1000000;
constexpr qint64 MicrosPerDay = 86400 * MicrosPerSecond;

qint64 FloorDivide(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// "HH:mm:ss" of a clock's microseconds, with the fraction's digits when it has one.
QString ClockText(qint64 micros, int hourDigits)
{
  const qint64 seconds = micros / MicrosPerSecond;
  QString text = u"%1:%2:%3"_s.arg(seconds / 3600, hourDigits, 10, QChar(u'0'))
                   .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                   .arg(seconds % 60, 2, 10, QChar(u'0'));
  if (const qint64 fraction = micros % MicrosPerSecond) {
    QString digits = u"%1"_s.arg(fraction, 6, 10, QChar(u'0'));
    while (digits.endsWith(u'0'))
      digits.chop(1);
    text += u'.' + digits;
  }
  return text;
}

// The written form of a place in time order.
QString TemporalText(TRangeStopKind kind, qint64 key)
{
  if (kind == TRangeStopKind::Time)
    return (key < 0 ? u"-"_s : QString()) + ClockText(std::abs(key), 2);
  const QString date = QDate::fromJulianDay(FloorDivide(key, MicrosPerDay)).toString(u"yyyy-MM-dd"_s);
  return kind == TRangeStopKind::Date ? date : date + u' ' + ClockText(key - FloorDivide(key, MicrosPerDay) * MicrosPerDay, 2);
}

// The microseconds of a clock's captured hours, minutes, seconds and fraction; nothing when a
// part is out of its range.
std::optional<qint64> ClockMicros(const QRegularExpressionMatch& match, int first, int maxHour)
{
  const int hour = match.captured(first).toInt();
  const int minute = match.captured(first + 1).toInt();
  const int second = match.captured(first + 2).toInt();
  if (hour > maxHour || minute > 59 || second > 59)
    return std::nullopt;
  const qint64 fraction = match.captured(first + 3).leftJustified(6, u'0').toLongLong();
  return (hour * 3600 + minute * 60 + second) * MicrosPerSecond + fraction;
}

} // namespace

std::optional<TTemporalStop> ReadTemporalStop(TRangeStopKind kind, const QString& text)
{
  static const QRegularExpression date(uR"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"_s);
  static const QRegularExpression dateTime(
    uR"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?)?$)"_s);
  // MySQL's times reach 838 hours either way.
  static const QRegularExpression time(uR"(^(-)?(\d{1,3}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?$)"_s);
  const QString trimmed = text.trimmed();
  std::optional<qint64> key;
  if (kind == TRangeStopKind::Time) {
    if (const QRegularExpressionMatch match = time.match(trimmed); match.hasMatch())
      if (const std::optional<qint64> micros = ClockMicros(match, 2, 838))
        key = match.capturedLength(1) ? -*micros : *micros;
  } else if (kind == TRangeStopKind::Date || kind == TRangeStopKind::DateTime) {
    const QRegularExpressionMatch match = (kind == TRangeStopKind::Date ? date : dateTime).match(trimmed);
    const QDate day = match.hasMatch() ? QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                                               match.captured(3).toInt())
                                       : QDate();
    const std::optional<qint64> clock = kind == TRangeStopKind::Date ? std::optional<qint64>(0) : ClockMicros(match, 4, 23);
    if (day.isValid() && clock)
      key = day.toJulianDay() * MicrosPerDay + *clock;
  }
  if (!key)
    return std::nullopt;
  return TTemporalStop{TemporalText(kind, *key), *key};
}

QString RangeGroupingError(const TChartDimension& dimension)
{
  const QString field = MessageName(dimension.Field);
  if (!dimension.TemporalStops.isEmpty()) {
    if (dimension.BinSize > 0 || !dimension.Stops.isEmpty() || dimension.DatePart != ChartsAggregateTypeNone)
      return u"The field \"%1\" cannot be grouped both by custom ranges and otherwise."_s.arg(field);
    std::optional<qint64> last;
    for (const QString& text : dimension.TemporalStops) {
      const std::optional<TTemporalStop> stop = ReadTemporalStop(dimension.StopKind, text);
      if (!stop)
        return u"The stop %1 of the field \"%2\" is no value of its type."_s.arg(QuotedName(text), field);
      if (last && stop->Key <= *last)
        return u"The stops of custom ranges must rise from one to the next."_s;
      last = stop->Key;
    }
    return {};
  }
  if (dimension.BinSize > 0 && !dimension.Stops.isEmpty())
    return u"The field \"%1\" has both a bin size and custom ranges."_s.arg(field);
  if ((dimension.BinSize > 0 || !dimension.Stops.isEmpty()) && dimension.DatePart != ChartsAggregateTypeNone)
    return u"The field \"%1\" cannot be grouped both by date and by ranges."_s.arg(field);
  for (qsizetype i = 1; i < dimension.Stops.size(); ++i)
    if (dimension.Stops.at(i) <= dimension.Stops.at(i - 1))
      return u"The stops of custom ranges must rise from one to the next."_s;
  return {};
}

QList<QStringList> DimensionBandNames(const QList<TChartDimension>& dimensions)
{
  QList<QStringList> bands;
  for (const TChartDimension& dimension : dimensions) {
    // Temporal stops in their one written form.
    QStringList texts;
    for (const QString& text : dimension.TemporalStops) {
      const std::optional<TTemporalStop> stop = ReadTemporalStop(dimension.StopKind, text);
      texts.append(stop ? stop->Text : text);
    }
    bands.append(texts.isEmpty() ? CustomRangeNames(dimension.Stops) : CustomRangeNames(texts));
  }
  return bands;
}

TRangeStopKind RangeStopKindOf(TChartsFieldType type)
{
  switch (type) {
  case TChartsFieldType::Date:
    return TRangeStopKind::Date;
  case TChartsFieldType::DateTime:
  case TChartsFieldType::DateTimeWithTimeZone:
    return TRangeStopKind::DateTime;
  case TChartsFieldType::Time:
  case TChartsFieldType::TimeWithTimeZone:
    return TRangeStopKind::Time;
  default:
    return TRangeStopKind::Number;
  }
}

QStringList DefaultTemporalStops(TRangeStopKind kind, const QString& minimum, const QString& maximum)
{
  const std::optional<TTemporalStop> low = ReadTemporalStop(kind, minimum);
  const std::optional<TTemporalStop> high = ReadTemporalStop(kind, maximum);
  if (!low || !high || high->Key <= low->Key)
    return {};
  // A step is a number of microseconds or, above zero in Months, of calendar months. The first
  // that gives at most four stops is taken; multiples of it lie on round days and clock times.
  struct TStep {
    qint64 Micros = 0;
    int Months = 0;
  };
  constexpr qint64 Minute = 60 * MicrosPerSecond;
  constexpr qint64 Hour = 60 * Minute;
  std::vector<TStep> steps;
  if (kind != TRangeStopKind::Date)
    for (const qint64 micros : {MicrosPerSecond, 5 * MicrosPerSecond, 15 * MicrosPerSecond, 30 * MicrosPerSecond,
                                Minute, 5 * Minute, 15 * Minute, 30 * Minute, Hour, 2 * Hour, 3 * Hour, 6 * Hour,
                                12 * Hour})
      steps.push_back({micros, 0});
  if (kind == TRangeStopKind::Time) {
    for (const qint64 hours : {24, 48, 120, 240})
      steps.push_back({hours * Hour, 0});
  } else {
    for (const qint64 days : {1, 2, 7})
      steps.push_back({days * MicrosPerDay, 0});
    for (const int months : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200, 2400, 6000})
      steps.push_back({0, months});
  }
  constexpr qsizetype MostStops = 4;
  for (const TStep& step : steps) {
    QStringList stops;
    if (step.Micros > 0) {
      for (qint64 key = (FloorDivide(low->Key, step.Micros) + 1) * step.Micros; key < high->Key && stops.size() <= MostStops;
           key += step.Micros)
        stops.append(TemporalText(kind, key));
    } else {
      const QDate from = QDate::fromJulianDay(FloorDivide(low->Key, MicrosPerDay));
      const int firstMonth = from.year() * 12 + from.month() - 1;
      for (int month = (firstMonth / step.Months + 1) * step.Months; stops.size() <= MostStops; month += step.Months) {
        const qint64 key = QDate(month / 12, month % 12 + 1, 1).toJulianDay() * MicrosPerDay;
        if (key >= high->Key)
          break;
        stops.append(TemporalText(kind, key));
      }
    }
    if (stops.size() <= MostStops)
      return stops;
  }
  return {};
}

namespace {

// The pieces of a statement as they are written, with the values to bind in text order.
struct TStatementWriter {
  TConnectionKind Kind;
  const TChartSource& Source;
  QVariantList Bindings;
  QString Error;
  // With sampling or custom fields: the fields of the rows read, the column "f<n>" holding the
  // n-th.
  QStringList SampledFields;
  // The source's custom fields for the kind.
  QList<TCompiledCustomField> CustomFields{};
  // Per dimension: the custom-sorted field whose order it takes, or nullptr; read as the column
  // "o<n>" of the rows, and used where the statement groups directly over them.
  std::vector<const TCompiledCustomField*> DimensionOrders{};
  bool OrderByRank = false;

  QString Placeholder(const QVariant& value)
  {
    Bindings.append(value);
    return u"?"_s;
  }

  bool Fail(const QString& error)
  {
    if (Error.isEmpty())
      Error = error;
    return false;
  }

  QString Quote(const QString& name) const { return QuoteIdentifier(name, Kind); }

  // A field of the source as the statement reads it.
  QString Field(const QString& field) const
  {
    const qsizetype sampled = SampledFields.indexOf(field);
    return sampled >= 0 ? Quote(u"f%1"_s.arg(sampled)) : FieldReference(field, Source, Kind);
  }
};

// The author's query as a subquery: a trailing ";" would end the outer statement.
QString SourceSql(const QString& sql)
{
  QString text = sql.trimmed();
  while (text.endsWith(u';'))
    text = text.chopped(1).trimmed();
  return text;
}

} // namespace

TChartNode SourceRoot(const TChartSource& source)
{
  return {source.Name, source.Kind,   source.Schema,      source.Table,
          source.Sql,  source.Fields, source.KnownFields, source.Filters};
}

namespace {

// The WHERE condition of a table node's own filter, naming only the columns the node lists.
TStatementPart NodeFilterClause(const TChartNode& node, TConnectionKind kind)
{
  if (node.Kind != TChartNodeKind::Table || node.Filters.isEmpty())
    return {};
  TFilterContext context{kind, node.KnownFields};
  return FilterWhereClause(node.Filters, context);
}

} // namespace

QString NodeClause(const TChartNode& node, TConnectionKind kind, QVariantList& bindings)
{
  const QString alias = QuoteIdentifier(node.Name, kind);
  if (node.Kind == TChartNodeKind::Query)
    // On lines of its own: a comment at the end of the author's query must not swallow the ")".
    return u"(\n%1\n) AS %2"_s.arg(SourceSql(node.Sql), alias);
  QString table = QuoteIdentifier(node.Table, kind);
  if (!node.Schema.isEmpty())
    table = QuoteIdentifier(node.Schema, kind) + u'.' + table;
  const TStatementPart where = NodeFilterClause(node, kind);
  if (node.Fields.isEmpty() && where.Sql.isEmpty())
    return u"%1 AS %2"_s.arg(table, alias);
  QStringList columns;
  for (const QString& field : node.Fields)
    columns.append(QuoteIdentifier(field, kind));
  QString sql = u"SELECT "_s + (columns.isEmpty() ? u"*"_s : columns.join(u", "_s)) + u" FROM "_s + table;
  if (!where.Sql.isEmpty()) {
    sql += u" WHERE "_s + where.Sql;
    bindings += where.Bindings;
  }
  return u"(%1) AS %2"_s.arg(sql, alias);
}

QStringList SourceNodeNames(const TChartSource& source)
{
  QStringList names{source.Name};
  for (const TChartJoin& join : source.Joins)
    names.append(join.Right.Name);
  return names;
}

QString SourceError(const TChartSource& source, TConnectionKind kind)
{
  const auto empty = [](const TChartNode& node) {
    return node.Kind == TChartNodeKind::Table ? node.Table.isEmpty() : SourceSql(node.Sql).isEmpty();
  };
  if (empty(SourceRoot(source)))
    return u"The chart's data source has no table and no query."_s;
  const auto filterError = [kind](const TChartNode& node) {
    const QString error = NodeFilterClause(node, kind).Error;
    return error.isEmpty() ? error : u"The filter of the node \"%1\": %2"_s.arg(node.Name, error);
  };
  if (QString error = filterError(SourceRoot(source)); !error.isEmpty())
    return error;
  if (!source.Joins.isEmpty() && source.Name.isEmpty())
    return u"The first node of a join has no name."_s;
  static const QStringList Comparisons{u"="_s, u"<>"_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
  QStringList joined{source.Name};
  for (const TChartJoin& join : source.Joins) {
    if (empty(join.Right))
      return u"The node \"%1\" has no table and no query."_s.arg(join.Right.Name);
    if (QString error = filterError(join.Right); !error.isEmpty())
      return error;
    if (!joined.contains(join.Left))
      return u"The node \"%1\" is not joined yet."_s.arg(join.Left);
    if (join.Right.Name.isEmpty() || joined.contains(join.Right.Name))
      return u"The node \"%1\" is already joined."_s.arg(join.Right.Name);
    if (join.Conditions.isEmpty())
      return u"The join of \"%1\" has no condition."_s.arg(join.Right.Name);
    for (const TChartJoinCondition& condition : join.Conditions) {
      if (!Comparisons.contains(condition.Operator))
        return u"A join has the unknown comparison \"%1\"."_s.arg(condition.Operator);
    }
    if (join.Type < ChartsDataSourceJoinTypeInner || join.Type > ChartsDataSourceJoinTypeFull)
      return u"The join of \"%1\" has no join type."_s.arg(join.Right.Name);
    if (join.Type == ChartsDataSourceJoinTypeFull && kind == TConnectionKind::MySql)
      return u"MySQL and MariaDB have no full join: choose an inner, left or right join."_s;
    joined.append(join.Right.Name);
  }
  return {};
}

QString SourceClause(const TChartSource& source, TConnectionKind kind, QVariantList& bindings)
{
  if (source.Joins.isEmpty()) {
    TChartNode root = SourceRoot(source);
    root.Name = u"src"_s;
    return NodeClause(root, kind, bindings);
  }
  static const char* const JoinWords[] = {"", "INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN"};
  QString clause = NodeClause(SourceRoot(source), kind, bindings);
  for (const TChartJoin& join : source.Joins) {
    QStringList conditions;
    for (const TChartJoinCondition& condition : join.Conditions)
      conditions.append(QuoteIdentifier(join.Left, kind) + u'.' + QuoteIdentifier(condition.LeftField, kind) + u' ' +
                        condition.Operator + u' ' + QuoteIdentifier(join.Right.Name, kind) + u'.' +
                        QuoteIdentifier(condition.RightField, kind));
    clause += u' ' + QLatin1StringView(JoinWords[join.Type]) + u' ' + NodeClause(join.Right, kind, bindings) +
              u" ON "_s + conditions.join(u" AND "_s);
  }
  return clause;
}

namespace {

// The node of a joined source whose "node.column" names the field: the longest node name it
// begins with; empty for none.
QString NodeOfField(const QString& field, const TChartSource& source)
{
  QString node;
  for (const QString& name : SourceNodeNames(source)) {
    if (field.startsWith(name + u'.') && name.size() > node.size())
      node = name;
  }
  return node;
}

QString RandomCall(TConnectionKind kind) { return kind == TConnectionKind::MySql ? u"RAND()"_s : u"RANDOM()"_s; }

// The rows of a FROM clause numbered in the order it gives them: ROW_NUMBER() OVER () where such
// a window keeps that order. MySQL and MariaDB sort the rows for any window, so there a user
// variable counts them as they come, set to 0 by a one-row table joined before them.
struct TScanNumbering {
  QString Expression;
  QString Join; // what follows the FROM clause
};

TScanNumbering ScanNumbering(TConnectionKind kind, const QString& variable)
{
  if (kind != TConnectionKind::MySql)
    return {u"ROW_NUMBER() OVER ()"_s, {}};
  return {u"(@%1 := @%1 + 1)"_s.arg(variable),
          u" CROSS JOIN (SELECT @%1 := 0) AS %2"_s.arg(variable, QuoteIdentifier(variable + u"_start"_s, kind))};
}

} // namespace

QString FieldReference(const QString& field, const TChartSource& source, TConnectionKind kind)
{
  if (source.Joins.isEmpty())
    return QuoteIdentifier(field, kind);
  const QString node = NodeOfField(field, source);
  if (node.isEmpty())
    return QuoteIdentifier(field, kind);
  return QuoteIdentifier(node, kind) + u'.' + QuoteIdentifier(field.mid(node.size() + 1), kind);
}

bool IsSampled(const TChartSampling& sampling)
{
  return sampling.Mode != TChartSampling::TMode::All && !(sampling.Percent && sampling.Rate >= 100);
}

QString SamplingError(const TChartSampling& sampling)
{
  if (sampling.Mode == TChartSampling::TMode::All)
    return {};
  if (sampling.Percent && !(sampling.Rate > 0 && sampling.Rate <= 100))
    return u"A sample takes more than 0 and at most 100 percent of the rows."_s;
  if (!sampling.Percent && sampling.Size < 1)
    return u"A sample takes at least one row."_s;
  return {};
}

QString SampledSourceClause(const TChartSource& source, TConnectionKind kind, const QList<TSelectItem>& items,
                            QVariantList& bindings)
{
  const TChartSampling& sampling = source.Sampling;
  const bool computed = std::any_of(items.begin(), items.end(), [](const TSelectItem& item) { return item.Computed; });
  if (!IsSampled(sampling) && !computed)
    return SourceClause(source, kind, bindings);
  const auto quote = [kind](const QString& name) { return QuoteIdentifier(name, kind); };
  QStringList selected;
  QStringList names;
  // Every shape below writes the items first, then the source.
  for (const TSelectItem& item : items) {
    selected.append(item.Expression + u" AS "_s + quote(item.Name));
    names.append(quote(item.Name));
    bindings += item.Bindings;
  }
  const QString from = SourceClause(source, kind, bindings);
  if (!IsSampled(sampling))
    return u"(SELECT %1 FROM %2) AS %3"_s.arg(selected.join(u", "_s), from, quote(u"sample"_s));
  if (selected.isEmpty()) {
    // Counting rows names no field; the sample still needs a column.
    selected.append(u"1 AS "_s + quote(u"row"_s));
    names.append(quote(u"row"_s));
  }
  const QString sample = quote(u"sample"_s);
  const bool random = sampling.Mode == TChartSampling::TMode::Random;
  const QString randomOrder = random ? u"ORDER BY "_s + RandomCall(kind) : QString();
  // The first rows, or rows in a random order: the database can stop after them.
  if (!sampling.Percent && sampling.Mode != TChartSampling::TMode::Last) {
    bindings.append(QVariant::fromValue<qlonglong>(sampling.Size));
    return u"(SELECT %1 FROM %2 %3 LIMIT ?) AS %4"_s.arg(selected.join(u", "_s), from, randomOrder, sample);
  }
  // Otherwise each row is numbered in the source's order (or at random), then given the number
  // of rows. A share keeps the rows whose number lies within it, rounded up; "* 1.0" makes the
  // product one of decimals, so that no database types the share as an integer.
  const QString n = quote(u"n"_s);
  const QString c = quote(u"c"_s);
  const TScanNumbering scan = random ? TScanNumbering{u"ROW_NUMBER() OVER ("_s + randomOrder + u')', {}}
                                     : ScanNumbering(kind, u"deverir_sample_row"_s);
  QString keep;
  if (!sampling.Percent) {
    keep = u"%1 > %2 - ?"_s.arg(n, c);
    bindings.append(QVariant::fromValue<qlonglong>(sampling.Size));
  } else {
    keep = sampling.Mode == TChartSampling::TMode::Last ? u"(%2 - %1) * 100 < %2 * 1.0 * ?"_s.arg(n, c)
                                                        : u"(%1 - 1) * 100 < %2 * 1.0 * ?"_s.arg(n, c);
    bindings.append(sampling.Rate);
  }
  const QString numbered =
    u"SELECT %1, %2 AS %3 FROM %4%5"_s.arg(selected.join(u", "_s), scan.Expression, n, from, scan.Join);
  const QString counted = u"SELECT %1, %2, COUNT(*) OVER () AS %3 FROM (%4) AS %5"_s.arg(
    names.join(u", "_s), n, c, numbered, quote(u"numbered"_s));
  return u"(SELECT %1 FROM (%2) AS %3 WHERE %4) AS %5"_s.arg(names.join(u", "_s), counted, quote(u"counted"_s), keep,
                                                             sample);
}

QString ReadNodeColumns(QSqlDatabase& database, const TChartNode& node, TConnectionKind kind, QStringList& columns)
{
  if (!database.isOpen())
    return u"The connection is not open."_s;
  QSqlQuery query(database);
  query.setForwardOnly(true);
  // A node without a name (a source of one node) still needs an alias.
  TChartNode named = node;
  if (named.Name.isEmpty())
    named.Name = u"src"_s;
  QVariantList bindings;
  const QString sql = u"SELECT * FROM "_s + NodeClause(named, kind, bindings) + u" LIMIT 0"_s;
  if (!query.prepare(sql))
    return DatabaseMessage(query.lastError());
  for (const QVariant& value : bindings)
    query.addBindValue(value);
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i)
    columns.append(record.fieldName(i));
  return {};
}

namespace {

QString SqliteDatePart(TCMChartsAggregateType part, const QString& x)
{
  const QString month = u"CAST(strftime('%m', %1) AS INTEGER)"_s.arg(x);
  switch (part) {
  case ChartsAggregateTypeYear:
    return u"strftime('%Y', %1)"_s.arg(x);
  case ChartsAggregateTypeQuarter:
    return u"(strftime('%Y', %1) || '-Q' || ((%2 + 2) / 3))"_s.arg(x, month);
  case ChartsAggregateTypeMonth:
    return u"strftime('%Y-%m', %1)"_s.arg(x);
  case ChartsAggregateTypeWeek:
    return u"date(%1, '-' || ((CAST(strftime('%w', %1) AS INTEGER) + 6) % 7) || ' days')"_s.arg(x);
  case ChartsAggregateTypeDay:
    return u"date(%1)"_s.arg(x);
  case ChartsAggregateTypeHour:
    return u"strftime('%Y-%m-%d %H:00', %1)"_s.arg(x);
  case ChartsAggregateTypeMinute:
    return u"strftime('%Y-%m-%d %H:%M', %1)"_s.arg(x);
  case ChartsAggregateTypeSecond:
    return u"strftime('%Y-%m-%d %H:%M:%S', %1)"_s.arg(x);
  case ChartsAggregateTypeExtractYear:
    return u"CAST(strftime('%Y', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractQuarter:
    return u"((%1 + 2) / 3)"_s.arg(month);
  case ChartsAggregateTypeExtractMonth:
    return month;
  case ChartsAggregateTypeExtractWeek:
    return u"CAST(strftime('%W', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractDaysOfTheWeek:
    return u"CAST(strftime('%w', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractDay:
    return u"CAST(strftime('%d', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractHour:
    return u"CAST(strftime('%H', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractMinute:
    return u"CAST(strftime('%M', %1) AS INTEGER)"_s.arg(x);
  case ChartsAggregateTypeExtractSecond:
    return u"CAST(strftime('%S', %1) AS INTEGER)"_s.arg(x);
  default:
    return {};
  }
}

QString PostgreSqlDatePart(TCMChartsAggregateType part, const QString& field)
{
  const QString x = u"CAST(%1 AS TIMESTAMP)"_s.arg(field);
  const auto extract = [&](const char* what) {
    return u"CAST(EXTRACT(%1 FROM %2) AS INTEGER)"_s.arg(QLatin1StringView(what), x);
  };
  switch (part) {
  case ChartsAggregateTypeYear:
    return u"to_char(%1, 'YYYY')"_s.arg(x);
  case ChartsAggregateTypeQuarter:
    return u"(to_char(%1, 'YYYY') || '-Q' || to_char(%1, 'Q'))"_s.arg(x);
  case ChartsAggregateTypeMonth:
    return u"to_char(%1, 'YYYY-MM')"_s.arg(x);
  case ChartsAggregateTypeWeek:
    return u"to_char(date_trunc('week', %1), 'YYYY-MM-DD')"_s.arg(x);
  case ChartsAggregateTypeDay:
    return u"to_char(%1, 'YYYY-MM-DD')"_s.arg(x);
  case ChartsAggregateTypeHour:
    return u"to_char(%1, 'YYYY-MM-DD HH24') || ':00'"_s.arg(x);
  case ChartsAggregateTypeMinute:
    return u"to_char(%1, 'YYYY-MM-DD HH24:MI')"_s.arg(x);
  case ChartsAggregateTypeSecond:
    return u"to_char(%1, 'YYYY-MM-DD HH24:MI:SS')"_s.arg(x);
  case ChartsAggregateTypeExtractYear:
    return extract("YEAR");
  case ChartsAggregateTypeExtractQuarter:
    return extract("QUARTER");
  case ChartsAggregateTypeExtractMonth:
    return extract("MONTH");
  case ChartsAggregateTypeExtractWeek:
    // Weeks counted from the year's first Monday, as SQLite's "%W" counts them.
    return u"CAST(FLOOR((EXTRACT(DOY FROM %1) + 6 - MOD(CAST(EXTRACT(DOW FROM %1) AS INTEGER) + 6, 7)) / 7) AS INTEGER)"_s
      .arg(x);
  case ChartsAggregateTypeExtractDaysOfTheWeek:
    return extract("DOW");
  case ChartsAggregateTypeExtractDay:
    return extract("DAY");
  case ChartsAggregateTypeExtractHour:
    return extract("HOUR");
  case ChartsAggregateTypeExtractMinute:
    return extract("MINUTE");
  case ChartsAggregateTypeExtractSecond:
    return u"CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS INTEGER)"_s.arg(x);
  default:
    return {};
  }
}

QString MySqlDatePart(TCMChartsAggregateType part, const QString& x)
{
  switch (part) {
  case ChartsAggregateTypeYear:
    return u"DATE_FORMAT(%1, '%Y')"_s.arg(x);
  case ChartsAggregateTypeQuarter:
    return u"CONCAT(YEAR(%1), '-Q', QUARTER(%1))"_s.arg(x);
  case ChartsAggregateTypeMonth:
    return u"DATE_FORMAT(%1, '%Y-%m')"_s.arg(x);
  case ChartsAggregateTypeWeek:
    return u"DATE_FORMAT(DATE_SUB(DATE(%1), INTERVAL WEEKDAY(%1) DAY), '%Y-%m-%d')"_s.arg(x);
  case ChartsAggregateTypeDay:
    return u"DATE_FORMAT(%1, '%Y-%m-%d')"_s.arg(x);
  case ChartsAggregateTypeHour:
    return u"DATE_FORMAT(%1, '%Y-%m-%d %H:00')"_s.arg(x);
  case ChartsAggregateTypeMinute:
    return u"DATE_FORMAT(%1, '%Y-%m-%d %H:%i')"_s.arg(x);
  case ChartsAggregateTypeSecond:
    return u"DATE_FORMAT(%1, '%Y-%m-%d %H:%i:%s')"_s.arg(x);
  case ChartsAggregateTypeExtractYear:
    return u"YEAR(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractQuarter:
    return u"QUARTER(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractMonth:
    return u"MONTH(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractWeek:
    return u"WEEK(%1, 5)"_s.arg(x);
  case ChartsAggregateTypeExtractDaysOfTheWeek:
    return u"(DAYOFWEEK(%1) - 1)"_s.arg(x);
  case ChartsAggregateTypeExtractDay:
    return u"DAY(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractHour:
    return u"HOUR(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractMinute:
    return u"MINUTE(%1)"_s.arg(x);
  case ChartsAggregateTypeExtractSecond:
    return u"SECOND(%1)"_s.arg(x);
  default:
    return {};
  }
}

// The place of a number among the bands between stops: 0 below the first stop, n from the n-th
// stop up to the next; null stays null. "* 1.0" keeps PostgreSQL from typing a stop after an
// integer column.
QString BandExpression(const QString& x, const QList<double>& stops, TStatementWriter& writer)
{
  QString expression = u"CASE WHEN %1 IS NULL THEN NULL"_s.arg(x);
  for (qsizetype i = 0; i < stops.size(); ++i) {
    expression += u" WHEN %1 * 1.0 < %2 THEN %3"_s.arg(x, writer.Placeholder(stops.at(i)), QString::number(i));
  }
  return expression + u" ELSE %1 END"_s.arg(stops.size());
}

// The place of a date, date-time or time among the bands between stops, as BandExpression's for
// numbers, each stop bound as its text: the databases read it as a value of the column's type.
// SQLite keeps these values as texts, which julianday compares as points in time whatever their
// form; a text it cannot read stays out of every band, as a null does.
QString TemporalBandExpression(const QString& x, const TChartDimension& dimension, TStatementWriter& writer)
{
  const bool sqlite = writer.Kind == TConnectionKind::Sqlite;
  const QString value = sqlite ? u"julianday(%1)"_s.arg(x) : x;
  QString expression = u"CASE WHEN %1 IS NULL THEN NULL"_s.arg(value);
  for (qsizetype i = 0; i < dimension.TemporalStops.size(); ++i) {
    const QString placeholder =
      writer.Placeholder(ReadTemporalStop(dimension.StopKind, dimension.TemporalStops.at(i))->Text);
    expression += u" WHEN %1 < %2 THEN %3"_s.arg(value, sqlite ? u"julianday(%1)"_s.arg(placeholder) : placeholder,
                                                 QString::number(i));
  }
  return expression + u" ELSE %1 END"_s.arg(dimension.TemporalStops.size());
}

QString DimensionExpression(const TChartDimension& dimension, TStatementWriter& writer)
{
  const QString x = writer.Field(dimension.Field);
  if (const QString error = RangeGroupingError(dimension); !error.isEmpty()) {
    writer.Fail(error);
    return {};
  }
  if (!dimension.TemporalStops.isEmpty())
    return TemporalBandExpression(x, dimension, writer);
  if (!dimension.Stops.isEmpty())
    return BandExpression(x, dimension.Stops, writer);
  if (dimension.BinSize > 0) {
    // "* 1.0" makes the division one of decimals: PostgreSQL would type the placeholder after an
    // integer column and refuse a width of 2.5.
    const QString size = writer.Placeholder(dimension.BinSize);
    return u"(FLOOR(%1 * 1.0 / %2) * %3)"_s.arg(x, size, writer.Placeholder(dimension.BinSize));
  }
  if (dimension.DatePart == ChartsAggregateTypeNone)
    return x;
  QString expression;
  switch (writer.Kind) {
  case TConnectionKind::Sqlite:
    expression = SqliteDatePart(dimension.DatePart, x);
    break;
  case TConnectionKind::PostgreSql:
    expression = PostgreSqlDatePart(dimension.DatePart, x);
    break;
  case TConnectionKind::MySql:
    expression = MySqlDatePart(dimension.DatePart, x);
    break;
  case TConnectionKind::Odbc:
    break;
  }
  if (expression.isEmpty())
    writer.Fail(u"The field \"%1\" has no grouping of kind %2."_s.arg(MessageName(dimension.Field),
                                                                      QString::number(dimension.DatePart)));
  return expression;
}

// Whether an aggregate reads the rows of its group in an order, which windows below the
// grouping give it: first and last by the source's order, the median by value where the
// database has no aggregate of its own.
bool NeedsRanking(const TChartMeasure& measure, TConnectionKind kind)
{
  return measure.Aggregate == ChartsAggregateTypeFirst || measure.Aggregate == ChartsAggregateTypeLast ||
         (measure.Aggregate == ChartsAggregateTypeMedian && kind != TConnectionKind::PostgreSql);
}

// The aggregate of a measure. Ranked, its values are the column "v<index>" of rows numbered as
// RankedGroupedStatement numbers them.
QString MeasureExpression(const TChartMeasure& measure, qsizetype index, bool ranked, TStatementWriter& writer)
{
  const bool counting =
    measure.Aggregate == ChartsAggregateTypeCount || measure.Aggregate == ChartsAggregateTypeCountDistinct;
  if (measure.Field.isEmpty() && !counting) {
    writer.Fail(u"A measure without a field can only count rows."_s);
    return {};
  }
  const QString x = measure.Field.isEmpty() ? u"*"_s
                    : ranked                ? writer.Quote(u"v%1"_s.arg(index))
                                            : writer.Field(measure.Field);
  // Whole-number halves: SQLite and PostgreSQL divide integers without a fraction, MySQL not.
  const auto half = [&](const QString& n) {
    return writer.Kind == TConnectionKind::MySql ? u"(%1) DIV 2"_s.arg(n) : u"(%1) / 2"_s.arg(n);
  };
  switch (measure.Aggregate) {
  case ChartsAggregateTypeNone:
    // A measure acting as a group: its value is one of the grouping's (GroupingMeasures).
    return u"MIN(%1)"_s.arg(x);
  case ChartsAggregateTypeSum:
    return u"SUM(%1)"_s.arg(x);
  case ChartsAggregateTypeAverage:
    return u"AVG(%1)"_s.arg(x);
  case ChartsAggregateTypeCount:
    return u"COUNT(%1)"_s.arg(x);
  case ChartsAggregateTypeCountDistinct:
    return measure.Field.isEmpty() ? u"COUNT(*)"_s : u"COUNT(DISTINCT %1)"_s.arg(x);
  case ChartsAggregateTypeMin:
    return u"MIN(%1)"_s.arg(x);
  case ChartsAggregateTypeMax:
    return u"MAX(%1)"_s.arg(x);
  case ChartsAggregateTypeFirst:
  case ChartsAggregateTypeLast:
    // Exactly one row of the group is numbered 1.
    return u"MAX(CASE WHEN %1 = 1 THEN %2 END)"_s.arg(
      writer.Quote(measure.Aggregate == ChartsAggregateTypeFirst ? u"f"_s : u"l"_s), x);
  case ChartsAggregateTypeMedian: {
    if (writer.Kind == TConnectionKind::PostgreSql)
      return u"percentile_cont(0.5) WITHIN GROUP (ORDER BY %1)"_s.arg(x);
    // The middle value of the group's values by rank, or the mean of the two middle ones.
    const QString rank = writer.Quote(u"r%1"_s.arg(index));
    const QString count = writer.Quote(u"c%1"_s.arg(index));
    return u"AVG(CASE WHEN %1 IN (%2, %3 + 1) THEN %4 END)"_s.arg(rank, half(count + u" + 1"_s), half(count), x);
  }
  default:
    writer.Fail(u"The field \"%1\" has no aggregation of kind %2."_s.arg(MessageName(measure.Field),
                                                                         QString::number(measure.Aggregate)));
    return {};
  }
}

// The statement with value operations: the grouped statement becomes a subquery "g" and each
// measure with an operation becomes a window over the groups in the order of the dimensions.
// The window reads the grouped columns by name, so it never repeats an expression (or its
// placeholders) that the database would then have to match against the grouping.
QString WithValueOperations(const QString& grouped, const TChartQuery& query, TStatementWriter& writer)
{
  const TConnectionKind kind = writer.Kind;
  QStringList order;
  QStringList columns;
  for (int i = 0; i < query.Dimensions.size(); ++i) {
    order.append(QuoteIdentifier(u"d%1"_s.arg(i), kind));
    columns.append(order.last());
  }
  const QString window = order.isEmpty() ? u"OVER ()"_s : u"OVER (ORDER BY "_s + order.join(u", "_s) + u')';
  for (int i = 0; i < query.Measures.size(); ++i) {
    const QString measure = QuoteIdentifier(u"m%1"_s.arg(i), kind);
    switch (query.Measures.at(i).ValueOperation) {
    case ChartsValueOperationNone:
      columns.append(measure);
      break;
    case ChartsValueOperationSubtract:
      columns.append(u"(%1 - LAG(%1) %2) AS %1"_s.arg(measure, window));
      break;
    case ChartsValueOperationCumulative:
      columns.append(u"SUM(%1) %2 AS %1"_s.arg(measure, window));
      break;
    case ChartsValueOperationSubtractAndCumulative:
      writer.Fail(u"The value operation \"subtract and cumulative\" is not available."_s);
      break;
    default:
      writer.Fail(u"The value operation %1 is not available."_s.arg(query.Measures.at(i).ValueOperation));
    }
  }
  return u"SELECT "_s + columns.join(u", "_s) + u" FROM ("_s + grouped + u") AS "_s + QuoteIdentifier(u"g"_s, kind);
}

// The fields the conditions of a bar name, their groups' included, once each.
QStringList BarFilterFields(const QList<TFilterCondition>& filters)
{
  QStringList fields;
  for (const TFilterCondition& filter : filters) {
    if (!filter.FieldName.isEmpty() && !fields.contains(filter.FieldName))
      fields.append(filter.FieldName);
    for (const QString& child : BarFilterFields(filter.Children))
      if (!fields.contains(child))
        fields.append(child);
  }
  return fields;
}

// A bar's conditions or orders as statement text, each column written by reference; the
// values go to the writer's bindings, whose place is where the text is appended.
TStatementPart BarPart(const TStatementPart& part, TStatementWriter& writer)
{
  if (!part.Error.isEmpty()) {
    writer.Fail(part.Error);
    return {};
  }
  writer.Bindings += part.Bindings;
  return part;
}

TFilterContext BarContext(const TStatementWriter& writer, const QStringList& columns,
                          std::function<QString(const QString&)> reference)
{
  TFilterContext context;
  context.Kind = writer.Kind;
  context.Columns = columns;
  context.Parameters = writer.Source.Parameters;
  context.Reference = std::move(reference);
  return context;
}

// The result's column of a chart field named by a bar: "d<n>" or "m<n>".
QString ResultColumn(const TChartQuery& query, const QString& name, const TStatementWriter& writer)
{
  const qsizetype at = query.FieldNames.indexOf(name);
  return at < query.Dimensions.size() ? writer.Quote(u"d%1"_s.arg(at))
                                      : writer.Quote(u"m%1"_s.arg(at - query.Dimensions.size()));
}

// The statement with the totals that sorts order by: the statement becomes a subquery "r",
// beside whose columns each sort by a total gets its window "t<sort>", and the columns of the
// statement are selected from that again, so that the result keeps its own columns only.
QString WithTotals(const QString& statement, const TChartQuery& query, TStatementWriter& writer)
{
  QStringList columns;
  for (int i = 0; i < query.Dimensions.size(); ++i)
    columns.append(writer.Quote(u"d%1"_s.arg(i)));
  for (int i = 0; i < query.Measures.size(); ++i)
    columns.append(writer.Quote(u"m%1"_s.arg(i)));
  QStringList totals{writer.Quote(u"r"_s) + u".*"_s};
  for (qsizetype k = 0; k < query.Sorts.size(); ++k) {
    const TChartSort& sort = query.Sorts.at(k);
    if (sort.TotalOver < 0)
      continue;
    if (sort.TotalOver >= query.Dimensions.size() || sort.TotalMeasure < 0 ||
        sort.TotalMeasure >= query.Measures.size()) {
      writer.Fail(u"A sort by a total names a field the chart does not have."_s);
      return {};
    }
    totals.append(u"SUM(%1) OVER (PARTITION BY %2) AS %3"_s.arg(writer.Quote(u"m%1"_s.arg(sort.TotalMeasure)),
                                                               writer.Quote(u"d%1"_s.arg(sort.TotalOver)),
                                                               writer.Quote(u"t%1"_s.arg(k))));
  }
  return u"SELECT %1 FROM (SELECT %2 FROM (%3) AS %4) AS %5"_s.arg(columns.join(u", "_s), totals.join(u", "_s),
                                                                  statement, writer.Quote(u"r"_s),
                                                                  writer.Quote(u"totals"_s));
}

// The statement as the subquery "shown", of whose groups only those the display filter keeps
// (its values are the ones the result shows, after any value operation).
QString WithResultFilters(const QString& statement, const TChartQuery& query, TStatementWriter& writer)
{
  const TFilterContext context = BarContext(
    writer, query.FieldNames, [&query, &writer](const QString& name) { return ResultColumn(query, name, writer); });
  const TStatementPart part = BarPart(FilterWhereClause(query.Bars.ResultFilters, context), writer);
  if (part.Sql.isEmpty())
    return statement;
  return u"SELECT * FROM (%1) AS %2 WHERE %3"_s.arg(statement, writer.Quote(u"shown"_s), part.Sql);
}

// The number of values each operator takes; -1 for one or more.
int OperatorArity(TChartFilterOperator op)
{
  switch (op) {
  case TChartFilterOperator::Between:
    return 2;
  case TChartFilterOperator::In:
  case TChartFilterOperator::NotIn:
    return -1;
  case TChartFilterOperator::IsNull:
  case TChartFilterOperator::IsNotNull:
    return 0;
  default:
    return 1;
  }
}

// A LIKE pattern matching the value as plain text: "!" escapes the wildcards and itself (a
// backslash would mean something else again inside MySQL's string literals).
QString LikePattern(const QString& value, const QString& before, const QString& after)
{
  QString escaped = value;
  escaped.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
  return before + escaped + after;
}

QString AsText(const QString& x, TConnectionKind kind)
{
  return kind == TConnectionKind::MySql ? u"CAST(%1 AS CHAR)"_s.arg(x) : u"CAST(%1 AS TEXT)"_s.arg(x);
}

QString Condition(const QString& x, TChartFilterOperator op, const QVariantList& values, TStatementWriter& writer)
{
  const int arity = OperatorArity(op);
  if ((arity >= 0 && values.size() != arity) || (arity < 0 && values.isEmpty())) {
    writer.Fail(u"A filter has %1 values where its criterion takes %2."_s.arg(values.size())
                  .arg(arity < 0 ? u"one or more"_s : QString::number(arity)));
    return {};
  }
  const auto compare = [&](const char* sign) {
    return u"%1 %2 %3"_s.arg(x, QLatin1StringView(sign), writer.Placeholder(values.first()));
  };
  const auto like = [&](bool negated, const QString& before, const QString& after) {
    const QString pattern = LikePattern(values.first().toString(), before, after);
    return u"%1 %2LIKE %3 ESCAPE '!'"_s.arg(AsText(x, writer.Kind), negated ? u"NOT "_s : QString(),
                                            writer.Placeholder(pattern));
  };
  switch (op) {
  case TChartFilterOperator::Equal:
    return compare("=");
  case TChartFilterOperator::NotEqual:
    return compare("<>");
  case TChartFilterOperator::Less:
    return compare("<");
  case TChartFilterOperator::LessOrEqual:
    return compare("<=");
  case TChartFilterOperator::Greater:
    return compare(">");
  case TChartFilterOperator::GreaterOrEqual:
    return compare(">=");
  case TChartFilterOperator::Between: {
    const QString low = writer.Placeholder(values.at(0));
    return u"%1 BETWEEN %2 AND %3"_s.arg(x, low, writer.Placeholder(values.at(1)));
  }
  case TChartFilterOperator::In:
  case TChartFilterOperator::NotIn: {
    QStringList marks;
    for (const QVariant& value : values)
      marks.append(writer.Placeholder(value));
    return u"%1 %2IN (%3)"_s.arg(x, op == TChartFilterOperator::NotIn ? u"NOT "_s : QString(), marks.join(u", "_s));
  }
  case TChartFilterOperator::Contains:
    return like(false, u"%"_s, u"%"_s);
  case TChartFilterOperator::NotContains:
    return like(true, u"%"_s, u"%"_s);
  case TChartFilterOperator::BeginsWith:
    return like(false, QString(), u"%"_s);
  case TChartFilterOperator::EndsWith:
    return like(false, u"%"_s, QString());
  case TChartFilterOperator::IsNull:
    return u"%1 IS NULL"_s.arg(x);
  case TChartFilterOperator::IsNotNull:
    return u"%1 IS NOT NULL"_s.arg(x);
  }
  writer.Fail(u"A filter has an unknown criterion."_s);
  return {};
}

QString OrderClause(const TChartQuery& query, TStatementWriter& writer)
{
  const auto count = static_cast<int32_t>(query.Dimensions.size());
  // A dimension of a custom-sorted field orders its groups by the place of their values.
  const auto dimensionTerm = [&](int32_t index) {
    const bool ranked =
      writer.OrderByRank && size_t(index) < writer.DimensionOrders.size() && writer.DimensionOrders[size_t(index)];
    return ranked ? u"MIN(%1)"_s.arg(writer.Quote(u"o%1"_s.arg(index))) : QString::number(index + 1);
  };
  QStringList terms;
  if (!query.Bars.ResultSorts.isEmpty()) {
    // Output positions, as below.
    const TFilterContext context = BarContext(writer, query.FieldNames, [&query](const QString& name) {
      return QString::number(query.FieldNames.indexOf(name) + 1);
    });
    const TStatementPart part = BarPart(SortOrderByClause(query.Bars.ResultSorts, context), writer);
    if (!part.Sql.isEmpty())
      terms.append(part.Sql);
  }
  if (query.Sorts.isEmpty() && terms.isEmpty()) {
    for (int32_t i = 0; i < count; ++i)
      terms.append(dimensionTerm(i));
  }
  for (const TChartSort& sort : query.Sorts) {
    const bool onDimension = sort.Target == TChartSort::TTarget::Dimension;
    const auto size = onDimension ? count : static_cast<int32_t>(query.Measures.size());
    if (sort.Index < 0 || sort.Index >= size) {
      writer.Fail(u"A sort names a field the chart does not have."_s);
      return {};
    }
    const QString direction = sort.Direction == cstDescending ? u" DESC"_s : u" ASC"_s;
    if (sort.TotalOver >= 0) {
      // The totals' column of WithTotals, then the groups of one total together.
      terms.append(writer.Quote(u"t%1"_s.arg(&sort - query.Sorts.data())) + direction);
      terms.append(QString::number(sort.TotalOver + 1));
      continue;
    }
    // Output positions: the statement's own columns, so no name of the source can shadow them.
    const QString term = onDimension ? dimensionTerm(sort.Index) : QString::number(count + sort.Index + 1);
    terms.append(term + direction);
  }
  return terms.isEmpty() ? QString() : u" ORDER BY "_s + terms.join(u", "_s);
}

} // namespace

namespace {

// Every field the request names, once each, in the order it first appears.
QStringList RequestFields(const TChartQuery& query)
{
  QStringList fields;
  const auto add = [&](const QString& field) {
    if (!field.isEmpty() && !fields.contains(field))
      fields.append(field);
  };
  for (const TChartDimension& dimension : query.Dimensions)
    add(dimension.Field);
  for (const TChartMeasure& measure : query.Measures)
    add(measure.Field);
  for (const TChartFilter& filter : query.Filters)
    add(filter.Field);
  for (const QString& field : BarFilterFields(query.Bars.RowFilters))
    add(field);
  return fields;
}

// The source's rows as the statement reads them: the source itself, or the rows its sampling
// keeps with the request's fields as the columns "f<n>".
QString SourceFrom(TStatementWriter& writer)
{
  QList<TSelectItem> items;
  for (qsizetype i = 0; i < writer.SampledFields.size(); ++i) {
    const QString& field = writer.SampledFields.at(i);
    const QString name = u"f%1"_s.arg(i);
    if (const TCompiledCustomField* custom = FindCompiledField(writer.CustomFields, field))
      items.append({custom->Sql, name, custom->Bindings, true});
    else
      items.append({FieldReference(field, writer.Source, writer.Kind), name});
  }
  for (size_t i = 0; i < writer.DimensionOrders.size(); ++i)
    if (const TCompiledCustomField* sorted = writer.DimensionOrders[i]; sorted && writer.OrderByRank)
      items.append({sorted->OrderSql, u"o%1"_s.arg(i), sorted->OrderBindings, true});
  return SampledSourceClause(writer.Source, writer.Kind, items, writer.Bindings);
}

QString WhereClause(const TChartQuery& query, TStatementWriter& writer)
{
  QStringList conditions;
  for (const TChartFilter& filter : query.Filters)
    conditions.append(Condition(writer.Field(filter.Field), filter.Operator, filter.Values, writer));
  if (!query.Bars.RowFilters.isEmpty()) {
    const TFilterContext context = BarContext(writer, BarFilterFields(query.Bars.RowFilters),
                                              [&writer](const QString& field) { return writer.Field(field); });
    const TStatementPart part = BarPart(FilterWhereClause(query.Bars.RowFilters, context), writer);
    if (!part.Sql.isEmpty())
      conditions.append(u'(' + part.Sql + u')');
  }
  return conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
}

// The values of the measures that act as groups (no aggregate) as the rows below name them:
// the field itself, or ranked its column "v<n>".
QStringList GroupingMeasures(const TChartQuery& query, bool ranked, TStatementWriter& writer)
{
  QStringList terms;
  for (int i = 0; i < query.Measures.size(); ++i)
    if (query.Measures.at(i).Aggregate == ChartsAggregateTypeNone && !query.Measures.at(i).Field.isEmpty())
      terms.append(ranked ? writer.Quote(u"v%1"_s.arg(i)) : writer.Field(query.Measures.at(i).Field));
  return terms;
}

// GROUP BY the dimensions' output positions and the grouping measures' values, and HAVING over
// the measures' aggregates.
QString GroupClauses(const TChartQuery& query, const QStringList& aggregates, const QStringList& groupingMeasures,
                     TStatementWriter& writer)
{
  QString sql;
  QStringList positions;
  for (int i = 0; i < query.Dimensions.size(); ++i)
    positions.append(QString::number(i + 1));
  positions += groupingMeasures;
  if (!positions.isEmpty())
    sql += u" GROUP BY "_s + positions.join(u", "_s);
  QStringList having;
  for (const TChartHavingFilter& filter : query.HavingFilters) {
    if (filter.Measure < 0 || filter.Measure >= aggregates.size()) {
      writer.Fail(u"A filter names a measure the chart does not have."_s);
      break;
    }
    having.append(Condition(aggregates.at(filter.Measure), filter.Operator, filter.Values, writer));
  }
  if (!having.isEmpty())
    sql += u" HAVING "_s + having.join(u" AND "_s);
  return sql;
}

QString GroupedStatement(const TChartQuery& query, TStatementWriter& writer)
{
  QStringList columns;
  for (int i = 0; i < query.Dimensions.size(); ++i)
    columns.append(DimensionExpression(query.Dimensions.at(i), writer) + u" AS "_s + writer.Quote(u"d%1"_s.arg(i)));
  QStringList aggregates;
  for (int i = 0; i < query.Measures.size(); ++i) {
    aggregates.append(MeasureExpression(query.Measures.at(i), i, false, writer));
    columns.append(aggregates.last() + u" AS "_s + writer.Quote(u"m%1"_s.arg(i)));
  }
  QString sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + SourceFrom(writer);
  sql += WhereClause(query, writer);
  return sql + GroupClauses(query, aggregates, GroupingMeasures(query, false, writer), writer);
}

// The grouped statement over numbered rows. The rows below take the group's keys "k<n>", the
// measures' values "v<n>" and their place "n" in the source's order; the windows above number
// each group's rows from the first ("f") and from the last ("l"), and for a median the rows by
// value ("r<n>", nulls last) beside the count of its values ("c<n>").
QString RankedGroupedStatement(const TChartQuery& query, TStatementWriter& writer)
{
  QStringList rowColumns;
  QStringList keys;
  for (int i = 0; i < query.Dimensions.size(); ++i) {
    keys.append(writer.Quote(u"k%1"_s.arg(i)));
    rowColumns.append(DimensionExpression(query.Dimensions.at(i), writer) + u" AS "_s + keys.last());
  }
  QStringList rankedColumns = keys;
  for (int i = 0; i < query.Measures.size(); ++i) {
    if (query.Measures.at(i).Field.isEmpty())
      continue;
    const QString value = writer.Quote(u"v%1"_s.arg(i));
    rowColumns.append(writer.Field(query.Measures.at(i).Field) + u" AS "_s + value);
    rankedColumns.append(value);
  }
  const QString order = writer.Quote(u"n"_s);
  const TScanNumbering scan = ScanNumbering(writer.Kind, u"deverir_row"_s);
  rowColumns.append(scan.Expression + u" AS "_s + order);
  const QStringList groups = keys + GroupingMeasures(query, true, writer);
  const QString partition = groups.isEmpty() ? QString() : u"PARTITION BY "_s + groups.join(u", "_s) + u' ';
  const auto has = [&](TCMChartsAggregateType aggregate) {
    return std::any_of(query.Measures.cbegin(), query.Measures.cend(),
                       [&](const TChartMeasure& measure) { return measure.Aggregate == aggregate; });
  };
  if (has(ChartsAggregateTypeFirst))
    rankedColumns.append(u"ROW_NUMBER() OVER (%1ORDER BY %2) AS %3"_s.arg(partition, order, writer.Quote(u"f"_s)));
  if (has(ChartsAggregateTypeLast))
    rankedColumns.append(u"ROW_NUMBER() OVER (%1ORDER BY %2 DESC) AS %3"_s.arg(partition, order, writer.Quote(u"l"_s)));
  for (int i = 0; i < query.Measures.size(); ++i) {
    const TChartMeasure& measure = query.Measures.at(i);
    if (measure.Aggregate != ChartsAggregateTypeMedian || !NeedsRanking(measure, writer.Kind) ||
        measure.Field.isEmpty())
      continue;
    const QString value = writer.Quote(u"v%1"_s.arg(i));
    rankedColumns.append(u"ROW_NUMBER() OVER (%1ORDER BY CASE WHEN %2 IS NULL THEN 1 ELSE 0 END, %2) AS %3"_s.arg(
      partition, value, writer.Quote(u"r%1"_s.arg(i))));
    rankedColumns.append(u"COUNT(%1) OVER (%2) AS %3"_s.arg(value, partition.trimmed(), writer.Quote(u"c%1"_s.arg(i))));
  }
  QString rows = u"SELECT "_s + rowColumns.join(u", "_s) + u" FROM "_s + SourceFrom(writer) + scan.Join;
  rows += WhereClause(query, writer);

  QStringList columns;
  for (int i = 0; i < keys.size(); ++i)
    columns.append(keys.at(i) + u" AS "_s + writer.Quote(u"d%1"_s.arg(i)));
  QStringList aggregates;
  for (int i = 0; i < query.Measures.size(); ++i) {
    aggregates.append(MeasureExpression(query.Measures.at(i), i, true, writer));
    columns.append(aggregates.last() + u" AS "_s + writer.Quote(u"m%1"_s.arg(i)));
  }
  const QString sql = u"SELECT %1 FROM (SELECT %2 FROM (%3) AS %4) AS %5"_s.arg(
    columns.join(u", "_s), rankedColumns.join(u", "_s), rows, writer.Quote(u"rows"_s), writer.Quote(u"ranked"_s));
  return sql + GroupClauses(query, aggregates, GroupingMeasures(query, true, writer), writer);
}

} // namespace

// Any name, as the statement names it; the check of the columns before the statement runs refuses
// a name that is none.
TExpressionScope SourceFieldScope(const TChartSource& source, TConnectionKind kind)
{
  TExpressionScope scope;
  scope.Parameters = source.Parameters;
  scope.OtherField = [&source, kind](const QString& name) -> std::optional<TExpressionField> {
    return TExpressionField{name, TExpressionType::Any, FieldReference(name, source, kind)};
  };
  return scope;
}

QStringList SourceColumnsNamed(const TChartSource& source, TConnectionKind kind, const QStringList& columns,
                               const QString& name)
{
  const Qt::CaseSensitivity sensitivity = kind == TConnectionKind::PostgreSql ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (const QString& column : columns)
    if (column.compare(name, sensitivity) == 0)
      return {column};
  const QStringList nodes = source.Joins.isEmpty() ? source.ArchivedNodes : SourceNodeNames(source);
  QStringList found;
  for (const QString& node : nodes)
    for (const QString& column : columns)
      if (column.startsWith(node + u'.') && QStringView(column).mid(node.size() + 1).compare(name, sensitivity) == 0)
        found << column;
  return found;
}

TExpressionScope SourceColumnScope(const TChartSource& source, TConnectionKind kind, const QStringList& columns,
                                   TUnmatchedName unmatched)
{
  TExpressionScope scope = SourceFieldScope(source, kind);
  scope.OtherField = [&source, kind, columns, unmatched](const QString& name) -> std::optional<TExpressionField> {
    const QStringList found = SourceColumnsNamed(source, kind, columns, name);
    if (found.size() == 1)
      return TExpressionField{found.first(), TExpressionType::Any, FieldReference(found.first(), source, kind)};
    if (found.isEmpty() && unmatched == TUnmatchedName::AsWritten)
      return TExpressionField{name, TExpressionType::Any, FieldReference(name, source, kind)};
    return std::nullopt;
  };
  scope.NoFieldReason = [&source, kind, columns](const QString& name) {
    const QStringList found = SourceColumnsNamed(source, kind, columns, name);
    if (found.size() < 2)
      return QString();
    QStringList written;
    for (const QString& column : found)
      written << FieldIdentifierText(column);
    return u"the field '%1' is ambiguous: name one of %2"_s.arg(name, written.join(u", "_s));
  };
  return scope;
}

namespace {

TChartStatement StatementOver(const TChartQuery& query, TConnectionKind kind, const TExpressionScope& scope)
{
  TStatementWriter writer{kind, query.Source, {}, {}, {}};
  if (query.Dimensions.isEmpty() && query.Measures.isEmpty())
    writer.Fail(u"The chart has no fields."_s);
  const QString sourceError = SourceError(query.Source, kind);
  if (!sourceError.isEmpty())
    writer.Fail(sourceError);
  const QString samplingError = SamplingError(query.Source.Sampling);
  if (!samplingError.isEmpty())
    writer.Fail(samplingError);
  writer.CustomFields = CompileCustomFields(query.Source.CustomFields, scope, kind);
  QStringList sourceFields;
  bool custom = false;
  for (const QString& field : RequestFields(query)) {
    const TCompiledCustomField* compiled = FindCompiledField(writer.CustomFields, field);
    if (!compiled) {
      if (!sourceFields.contains(field))
        sourceFields.append(field);
      continue;
    }
    custom = true;
    if (!compiled->Error.isEmpty())
      writer.Fail(u"The custom field %1 cannot be computed: %2"_s.arg(QuotedName(field), compiled->Error));
    for (const QString& read : compiled->Reads)
      if (!sourceFields.contains(read))
        sourceFields.append(read);
  }
  if (IsSampled(query.Source.Sampling) || custom)
    writer.SampledFields = RequestFields(query);
  for (const TChartDimension& dimension : query.Dimensions) {
    const TCompiledCustomField* compiled = FindCompiledField(writer.CustomFields, dimension.Field);
    const bool plain =
      dimension.DatePart == ChartsAggregateTypeNone && dimension.BinSize <= 0 && dimension.Stops.isEmpty() &&
      dimension.TemporalStops.isEmpty();
    writer.DimensionOrders.push_back(compiled && plain && !compiled->OrderSql.isEmpty() ? compiled : nullptr);
  }

  const bool ranked = std::any_of(query.Measures.cbegin(), query.Measures.cend(),
                                  [kind](const TChartMeasure& measure) { return NeedsRanking(measure, kind); });
  const bool operated = std::any_of(query.Measures.cbegin(), query.Measures.cend(), [](const TChartMeasure& measure) {
    return measure.ValueOperation != ChartsValueOperationNone;
  });
  const bool totalled = std::any_of(query.Sorts.cbegin(), query.Sorts.cend(),
                                    [](const TChartSort& sort) { return sort.TotalOver >= 0; });
  // Only the plain grouped statement reads the rows' order columns in its ORDER BY.
  // A display filter reads the grouped statement as a subquery, so it is ordered by its columns.
  writer.OrderByRank = !ranked && !operated && !totalled && query.Bars.ResultFilters.isEmpty();
  QString sql = ranked ? RankedGroupedStatement(query, writer) : GroupedStatement(query, writer);
  if (operated)
    sql = WithValueOperations(sql, query, writer);
  if (!query.Bars.ResultFilters.isEmpty())
    sql = WithResultFilters(sql, query, writer);
  if (totalled)
    sql = WithTotals(sql, query, writer);
  sql += OrderClause(query, writer);
  if (query.Limit > 0)
    sql += u" LIMIT "_s + writer.Placeholder(QVariant::fromValue<qlonglong>(query.Limit));

  if (!writer.Error.isEmpty())
    return {{}, {}, writer.Error, {}};
  return {sql, writer.Bindings, {}, DimensionBandNames(query.Dimensions), sourceFields};
}

} // namespace

TChartStatement BuildChartStatement(const TChartQuery& query, TConnectionKind kind)
{
  return StatementOver(query, kind, SourceFieldScope(query.Source, kind));
}

TChartStatement BuildChartStatement(const TChartQuery& query, TConnectionKind kind, const QStringList& columns)
{
  return StatementOver(query, kind, SourceColumnScope(query.Source, kind, columns, TUnmatchedName::AsWritten));
}

namespace {

QString FieldName(const QString& field, TCMChartsAggregateType aggregate)
{
  return field.isEmpty() && aggregate == ChartsAggregateTypeCount ? u"Count"_s : field;
}

// The columns the database gives each node of the source, by the node's name.
using TNodeColumns = std::map<QString, QStringList>;

QString ReadSourceColumns(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind,
                          TNodeColumns& columns)
{
  QList<TChartNode> nodes{SourceRoot(source)};
  for (const TChartJoin& join : source.Joins)
    nodes.append(join.Right);
  for (const TChartNode& node : nodes)
    if (const QString error = ReadNodeColumns(database, node, kind, columns[node.Name]); !error.isEmpty())
      return error;
  return {};
}

// The source's columns named as its rows name them: "node.column" with joins.
QStringList ColumnNames(const TChartSource& source, const TNodeColumns& columns)
{
  QStringList names;
  for (const QString& node : SourceNodeNames(source))
    if (const auto read = columns.find(node); read != columns.end())
      for (const QString& column : read->second)
        names << (source.Joins.isEmpty() ? column : node + u'.' + column);
  return names;
}

// Every field of the request and every column of its joins among the columns the database gives
// the source's nodes: a name SQL would otherwise take for something else (SQLite a string) is
// refused here by name. PostgreSQL compares quoted names exactly, the others regardless of case.
QString CheckFields(const TNodeColumns& columns, const TChartQuery& query, const QStringList& fields,
                    TConnectionKind kind)
{
  const TChartSource& source = query.Source;
  const Qt::CaseSensitivity sensitivity = kind == TConnectionKind::PostgreSql ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Qt's SQLite driver gives column names without their double quotes; SQLite itself still
  // refuses a quoted name that is no column.
  const auto comparable = [kind](QString name) { return kind == TConnectionKind::Sqlite ? name.remove(u'"') : name; };
  const auto holds = [&](const QString& node, const QString& column) {
    const auto it = columns.find(node);
    return it != columns.end() && it->second.contains(comparable(column), sensitivity);
  };
  const auto unknown = [&](const QString& field) {
    return source.DataSource.isEmpty()
             ? u"no column %1 in the data source"_s.arg(QuotedName(field))
             : u"no column %1 in data source %2"_s.arg(QuotedName(field), QuotedName(source.DataSource));
  };
  for (const QString& field : fields) {
    if (source.Joins.isEmpty()) {
      if (!holds(source.Name, field))
        return unknown(field);
      continue;
    }
    const QString node = NodeOfField(field, source);
    if (node.isEmpty() || !holds(node, field.mid(node.size() + 1)))
      return unknown(field);
  }
  for (const TChartJoin& join : source.Joins) {
    for (const TChartJoinCondition& condition : join.Conditions) {
      if (!holds(join.Left, condition.LeftField))
        return unknown(join.Left + u'.' + condition.LeftField);
      if (!holds(join.Right.Name, condition.RightField))
        return unknown(join.Right.Name + u'.' + condition.RightField);
    }
  }
  return {};
}

} // namespace

void NameBands(const QList<QStringList>& bands, QList<QVariantList>& rows)
{
  for (qsizetype d = 0; d < bands.size(); ++d) {
    if (bands.at(d).isEmpty())
      continue;
    for (QVariantList& row : rows) {
      QVariant& value = row[d];
      if (!value.isNull())
        value = bands.at(d).value(value.toInt());
    }
  }
}

namespace {

QString RunStatement(QSqlDatabase& database, const TChartStatement& statement, TChartData& data)
{
  if (!database.isOpen())
    return u"The connection is not open."_s;
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.prepare(statement.Sql))
    return DatabaseMessage(query.lastError());
  for (const QVariant& value : statement.Bindings)
    query.addBindValue(value);
  if (!query.exec())
    return DatabaseMessage(query.lastError());
  const int columns = query.record().count();
  while (query.next()) {
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
      row.append(query.value(i));
    data.Rows.append(std::move(row));
  }
  // A statement interrupted while stepping ends the rows with an error rather than failing exec.
  if (query.lastError().isValid())
    return DatabaseMessage(query.lastError());
  NameBands(statement.Bands, data.Rows);
  return {};
}

// The request's statement over the source's columns, its fields checked against them, then run.
QString RunOverColumns(QSqlDatabase& database, const TChartQuery& query, TConnectionKind kind,
                       const TNodeColumns& columns, TChartData& data)
{
  const TChartStatement statement = BuildChartStatement(query, kind, ColumnNames(query.Source, columns));
  data.Statement = statement.Sql;
  if (!statement.Error.isEmpty())
    return statement.Error;
  if (QString error = CheckFields(columns, query, statement.SourceFields, kind); !error.isEmpty())
    return error;
  return RunStatement(database, statement, data);
}

} // namespace

TExecutorJob ComputeChartDataJob(TConnectionExecutor& executor, const TChartQuery& query,
                                 std::shared_ptr<TChartData> data)
{
  for (const TChartDimension& dimension : query.Dimensions) {
    data->DimensionNames.append(dimension.Field);
    data->AcrossDimensions += dimension.Across ? 1 : 0;
  }
  for (const TChartMeasure& measure : query.Measures)
    data->MeasureNames.append(FieldName(measure.Field, measure.Aggregate));
  const TConnectionKind kind = executor.Kind();
  // What is wrong with the request itself is said before the database is asked anything.
  const QString requestError = BuildChartStatement(query, kind).Error;
  return executor.Post([requestError, query, kind, data](QSqlDatabase& database) {
    if (!requestError.isEmpty())
      return data->Error = requestError;
    TNodeColumns columns;
    data->Error = ReadSourceColumns(database, query.Source, kind, columns);
    if (data->Error.isEmpty())
      data->Error = RunOverColumns(database, query, kind, columns, *data);
    if (!data->Error.isEmpty())
      data->Rows.clear();
    return data->Error;
  });
}

TChartData ComputeChartData(TConnectionExecutor& executor, const TChartQuery& query)
{
  auto data = std::make_shared<TChartData>();
  TExecutorJob job = ComputeChartDataJob(executor, query, data);
  job.Wait();
  TChartData result = *data;
  result.Error = job.Error();
  return result;
}

} // namespace Engine
