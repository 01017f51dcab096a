#include "query/EnginePipelineCharts.h"

#include "documents/EnginePipeline.h"
#include "documents/EnginePipelineExpressions.h"
#include "query/EngineDocumentsDataset.h"
#include "query/EnginePipelineBuilders.h"
#include "query/EnginePipelineJoins.h"
#include "query/EngineMatchCriteria.h"
#include "store/EngineNaming.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <optional>

#include "documents/EngineBson.h"

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

using namespace Docs;

TValue Stage(const char* name, TValue spec) {
  TDocument stage;
  stage.Set(name, std::move(spec));
  return TValue::Doc(std::move(stage));
}

TValue Op(const char* name, TValue argument) { return Stage(name, std::move(argument)); }

TValue FieldRef(const QString& field) { return TValue::String("$" + field.toStdString()); }

TValue ValueOf(const QVariant& value) {
  switch (value.metaType().id()) {
  case QMetaType::Bool:
    return TValue::Bool(value.toBool());
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return TValue::Int64(value.toLongLong());
  case QMetaType::Double:
  case QMetaType::Float:
    return TValue::Double(value.toDouble());
  case QMetaType::QDateTime:
    return TValue::DateTime(value.toDateTime().toMSecsSinceEpoch());
  case QMetaType::QDate:
    return TValue::DateTime(value.toDate().startOfDay(QTimeZone::utc()).toMSecsSinceEpoch());
  default:
    return value.isNull() ? TValue::Null() : TValue::String(value.toString().toStdString());
  }
}

// A date or date-time written as text ("2008-01-01", "2008-01-01 10:30:00", ISO 8601 with "T",
// a fraction and an offset); a time without an offset is UTC, as the evaluator's dates are.
std::optional<TValue> DateOfText(const QString& text) {
  static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?(Z|[+-]\\d{2}:?\\d{2})?$"_s);
  if (!shape.match(text).hasMatch())
    return std::nullopt;
  QString iso = text;
  if (iso.size() > 10)
    iso[10] = u'T';
  QDateTime read = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!read.isValid())
    return std::nullopt;
  if (read.timeSpec() == Qt::LocalTime)
    read = QDateTime(read.date(), read.time(), QTimeZone::utc());
  return TValue::DateTime(read.toMSecsSinceEpoch());
}

// A number written as text ("5", "-2.5", "1e3").
std::optional<TValue> NumberOfText(const QString& text) {
  static const QRegularExpression shape(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok || !shape.match(text).hasMatch())
    return std::nullopt;
  return TValue::Double(number);
}

// An object id written as its 24 hex digits, as the charts and the previews show one.
std::optional<TValue> ObjectIdOfText(const QString& text) {
  static const QRegularExpression shape(u"^[0-9a-fA-F]{24}$"_s);
  if (!shape.match(text).hasMatch())
    return std::nullopt;
  return TValue::Raw(TBsonType::ObjectId, QByteArray::fromHex(text.toLatin1()).toStdString());
}

// The values a filter's operand stands for. A database compares a text operand with a date or
// number column as a date or number; a document field has no declared type, so a text that
// reads as a date, a number or an object id stands for that value too, and the field's own type
// decides which of them it can equal (comparisons stay within a type).
std::vector<TValue> Operands(const QVariant& value) {
  std::vector<TValue> operands{ValueOf(value)};
  if (!operands.front().IsString())
    return operands;
  const QString text = value.toString();
  for (const std::optional<TValue>& typed : {DateOfText(text), NumberOfText(text), ObjectIdOfText(text)})
    if (typed)
      operands.push_back(*typed);
  return operands;
}

TValue Regex(const QString& pattern) {
  TDocument regex;
  regex.Set("$regex", TValue::String(pattern.toStdString()));
  regex.Set("$options", TValue::String("i"));
  return TValue::Doc(std::move(regex));
}

TValue Clause(const std::string& path, TValue condition) {
  TDocument clause;
  clause.Set(path, std::move(condition));
  return TValue::Doc(std::move(clause));
}

// Either of the clauses; one clause stands alone.
TValue AnyOf(TArray clauses) {
  if (clauses.size() == 1)
    return std::move(clauses.front());
  return Op("$or", TValue::Array(std::move(clauses)));
}

// The operands of all the values, for $in and $nin.
TValue AllOperands(const QVariantList& values) {
  TArray items;
  for (const QVariant& value : values)
    for (TValue& operand : Operands(value))
      items.push_back(std::move(operand));
  return TValue::Array(std::move(items));
}

// The values between two bounds, each bound held or not as its operator says; both bounds of one
// type: a text range, a date range, a number range.
TValue Range(const std::string& path, const char* lowOp, const QVariant& low, const char* highOp, const QVariant& high) {
  const std::vector<TValue> lows = Operands(low), highs = Operands(high);
  TArray clauses;
  for (const TValue& from : lows)
    for (const TValue& to : highs)
      if (TypeBracket(from.Type()) == TypeBracket(to.Type())) {
        TDocument range;
        range.Set(lowOp, from);
        range.Set(highOp, to);
        clauses.push_back(Clause(path, TValue::Doc(std::move(range))));
      }
  return clauses.empty() ? Clause(path, Op("$in", TValue::Array({}))) : AnyOf(std::move(clauses));
}

// The $match clause of a filter on the field at path: one comparison per operand the value
// stands for, any of which may hold.
TValue Condition(const std::string& path, TChartFilterOperator op, const QVariantList& values) {
  const auto compare = [&](const char* name) {
    TArray clauses;
    for (TValue& operand : Operands(values.value(0)))
      clauses.push_back(Clause(path, Op(name, std::move(operand))));
    return AnyOf(std::move(clauses));
  };
  const QString text = QRegularExpression::escape(values.value(0).toString());
  switch (op) {
  case TChartFilterOperator::Equal: return Clause(path, Op("$in", AllOperands(values.mid(0, 1))));
  case TChartFilterOperator::NotEqual: return Clause(path, Op("$nin", AllOperands(values.mid(0, 1))));
  case TChartFilterOperator::Less: return compare("$lt");
  case TChartFilterOperator::LessOrEqual: return compare("$lte");
  case TChartFilterOperator::Greater: return compare("$gt");
  case TChartFilterOperator::GreaterOrEqual: return compare("$gte");
  case TChartFilterOperator::Between: return Range(path, "$gte", values.value(0), "$lte", values.value(1));
  case TChartFilterOperator::In: return Clause(path, Op("$in", AllOperands(values)));
  case TChartFilterOperator::NotIn: return Clause(path, Op("$nin", AllOperands(values)));
  case TChartFilterOperator::Contains: return Clause(path, Regex(text));
  case TChartFilterOperator::NotContains: return Clause(path, Op("$not", Regex(text)));
  case TChartFilterOperator::BeginsWith: return Clause(path, Regex(u'^' + text));
  case TChartFilterOperator::EndsWith: return Clause(path, Regex(text + u'$'));
  case TChartFilterOperator::IsNull: return Clause(path, Op("$eq", TValue::Null()));
  case TChartFilterOperator::IsNotNull: return Clause(path, Op("$ne", TValue::Null()));
  }
  return Clause(path, TValue::Null());
}

// ---- The filter and sort bars ----

class TBarQueryWriter {
public:
  TBarQueryWriter(const TDocumentPath& path, const QList<TExpressionParameter>& parameters)
      : FPath(path), FParameters(parameters)
  {}

  // The enabled conditions of one level: runs joined by AND, the runs joined by OR; a NOT join
  // denies the condition after it. Missing when none is enabled.
  TValue Sequence(const QList<TFilterCondition>& conditions) {
    std::optional<std::vector<TArray>> runs = MatchRuns(conditions, [this](const TFilterCondition& condition) {
      TValue term = Term(condition);
      return Error.isEmpty() ? std::optional<TValue>(std::move(term)) : std::nullopt;
    });
    if (!runs || runs->front().empty())
      return {};
    TArray alternatives;
    for (TArray& run : *runs)
      alternatives.push_back(run.size() == 1 ? std::move(run.front()) : Op("$and", TValue::Array(std::move(run))));
    return AnyOf(std::move(alternatives));
  }

  QString Error;

private:
  QString Substituted(const QString& text) const { return ParameterSubstitutedText(text, FParameters); }

  TValue Term(const TFilterCondition& condition) {
    TValue term = condition.Criteria == FilterCriteria::Group ? Sequence(condition.Children) : Comparison(condition);
    return condition.Negate && !term.IsMissing() ? NorOf(std::move(term)) : term;
  }

  TValue Comparison(const TFilterCondition& condition) {
    const int32_t code = condition.Criteria;
    if (code == FilterCriteria::EveryRow)
      return TValue::Doc({});
    if (code == FilterCriteria::NoRow)
      return Op("$nor", TValue::Array({TValue::Doc({})}));
    if (code == FilterCriteria::CustomExpression) {
      Error = u"Custom expressions cannot filter the rows of a pipeline data source."_s;
      return {};
    }
    const std::string path = FPath ? FPath(condition.FieldName) : condition.FieldName.toStdString();
    if (path.empty()) {
      Error = u"There is no column \"%1\" to filter on."_s.arg(condition.FieldName);
      return {};
    }
    if (condition.Value1 != Substituted(condition.Value1) || condition.Value2 != Substituted(condition.Value2)) {
      TFilterCondition valued = condition;
      valued.Value1 = Substituted(condition.Value1);
      valued.Value2 = Substituted(condition.Value2);
      return Comparison(valued);
    }
    if (code == FilterCriteria::DynamicDateTime)
      return DynamicDate(path, condition);
    const TMatchCriterion* row = FindMatchCriterion(code);
    if (!row) {
      Error = u"The filter criterion %1 is unknown."_s.arg(code);
      return {};
    }
    if (row->ChartOperator) {
      QVariantList values;
      for (const QString& value : row->Shape == TMatchShape::List ? SplitFilterValueList(condition.Value1)
                                                                  : QStringList{condition.Value1, condition.Value2})
        values.append(Substituted(value));
      return Condition(path, *row->ChartOperator, values);
    }
    if (row->Denies >= 0) {
      TFilterCondition plain = condition;
      plain.Criteria = row->Denies;
      return NorOf(Comparison(plain));
    }
    switch (row->Shape) {
    case TMatchShape::Range: return Range(path, row->Operator, condition.Value1, row->Upper, condition.Value2);
    case TMatchShape::Like: return Clause(path, Regex(LikeRegex(condition.Value1)));
    case TMatchShape::Empty: return Clause(path, Op(row->Operator, TValue::Array({TValue::Null(), TValue::String({})})));
    case TMatchShape::Bool: return Clause(path, Op("$eq", TValue::Bool(code == FilterCriteria::IsTrue)));
    case TMatchShape::Type: return Clause(path, Op("$type", TValue::String(condition.Value1.trimmed().toStdString())));
    default: break;
    }
    Error = u"The filter criterion %1 is unknown."_s.arg(code);
    return {};
  }

  // The span's days and times as the documents hold dates: in UTC.
  TValue DynamicDate(const std::string& path, const TFilterCondition& condition) {
    const std::optional<TDynamicDateSpan> span = DynamicDateSpan(condition.DynamicDateTime, condition.Value1,
                                                                 condition.DynamicDateTimeUnit, FNow);
    if (!span) {
      Error = u"The date range of the field \"%1\" is not valid."_s.arg(condition.FieldName);
      return {};
    }
    const auto utc = [](const QDateTime& moment) {
      return TValue::DateTime(QDateTime(moment.date(), moment.time(), QTimeZone::utc()).toMSecsSinceEpoch());
    };
    TDocument range;
    range.Set("$gte", utc(span->Start));
    range.Set("$lt", utc(span->End));
    return Clause(path, TValue::Doc(std::move(range)));
  }

  const TDocumentPath& FPath;
  const QList<TExpressionParameter>& FParameters;
  const QDateTime FNow = QDateTime::currentDateTime();
};

TValue DateText(const char* format, TValue date) {
  TDocument spec;
  spec.Set("format", TValue::String(format));
  spec.Set("date", std::move(date));
  return Op("$dateToString", TValue::Doc(std::move(spec)));
}

TValue WholeNumber(TValue number) { return Op("$toInt", Op("$floor", std::move(number))); }

// The day of the week counted from 0 for Monday.
TValue DaysSinceMonday(const TValue& date) {
  return Op("$mod", TValue::Array({Op("$add", TValue::Array({Op("$dayOfWeek", date), TValue::Int32(5)})), TValue::Int32(7)}));
}

// The quarter of the year, 1 to 4.
TValue QuarterOf(const TValue& date) {
  return WholeNumber(Op("$divide", TValue::Array({Op("$add", TValue::Array({Op("$month", date), TValue::Int32(2)})), TValue::Int32(3)})));
}

// The period a date falls in, named as the SQL path names it: "2008", "2008-Q2", "2008-04", the
// Monday of its week "2008-04-07", "2008-04-09", "2008-04-09 10:00", "2008-04-09 10:30",
// "2008-04-09 10:30:15"; and its extracted parts as numbers, the week counted from the year's
// first Monday (days before it in week 0) and the day of the week from 0 for Sunday.
TValue DatePartExpression(TCMChartsAggregateType part, const TValue& date) {
  constexpr int32_t MsecsPerDay = 86400000;
  switch (part) {
  case ChartsAggregateTypeYear: return DateText("%Y", date);
  case ChartsAggregateTypeQuarter:
    return Op("$concat", TValue::Array({DateText("%Y", date), TValue::String("-Q"), Op("$toString", QuarterOf(date))}));
  case ChartsAggregateTypeMonth: return DateText("%Y-%m", date);
  case ChartsAggregateTypeWeek:
    return DateText("%Y-%m-%d", Op("$subtract", TValue::Array({date, Op("$multiply", TValue::Array({DaysSinceMonday(date),
                                                                                                    TValue::Int32(MsecsPerDay)}))})));
  case ChartsAggregateTypeDay: return DateText("%Y-%m-%d", date);
  case ChartsAggregateTypeHour: return DateText("%Y-%m-%d %H:00", date);
  case ChartsAggregateTypeMinute: return DateText("%Y-%m-%d %H:%M", date);
  case ChartsAggregateTypeSecond: return DateText("%Y-%m-%d %H:%M:%S", date);
  case ChartsAggregateTypeExtractYear: return Op("$year", date);
  case ChartsAggregateTypeExtractQuarter: return QuarterOf(date);
  case ChartsAggregateTypeExtractMonth: return Op("$month", date);
  case ChartsAggregateTypeExtractWeek:
    return WholeNumber(Op("$divide", TValue::Array({Op("$subtract", TValue::Array({Op("$add", TValue::Array({Op("$dayOfYear", date), TValue::Int32(6)})),
                                                                                 DaysSinceMonday(date)})),
                                                   TValue::Int32(7)})));
  case ChartsAggregateTypeExtractDaysOfTheWeek:
    return Op("$subtract", TValue::Array({Op("$dayOfWeek", date), TValue::Int32(1)}));
  case ChartsAggregateTypeExtractDay: return Op("$dayOfMonth", date);
  case ChartsAggregateTypeExtractHour: return Op("$hour", date);
  case ChartsAggregateTypeExtractMinute: return Op("$minute", date);
  case ChartsAggregateTypeExtractSecond: return Op("$second", date);
  default: return {};
  }
}

// The place of a value among the bands between rising stops, as the SQL path numbers them: 0
// below the first stop, n from the n-th stop up to the next; null stays null.
TValue BandExpression(const TValue& field, const std::vector<TValue>& stops) {
  const auto branch = [](TValue test, TValue then) {
    TDocument b;
    b.Set("case", std::move(test));
    b.Set("then", std::move(then));
    return TValue::Doc(std::move(b));
  };
  TArray branches{branch(Op("$eq", TValue::Array({Op("$ifNull", TValue::Array({field, TValue::Null()})), TValue::Null()})),
                         TValue::Null())};
  for (size_t i = 0; i < stops.size(); ++i)
    branches.push_back(branch(Op("$lt", TValue::Array({field, stops[i]})), TValue::Int32(int32_t(i))));
  TDocument spec;
  spec.Set("branches", TValue::Array(std::move(branches)));
  spec.Set("default", TValue::Int32(int32_t(stops.size())));
  return Op("$switch", TValue::Doc(std::move(spec)));
}

// A date or date-time stop as the documents' dates are: a moment in UTC.
TValue DateStop(const TChartDimension& dimension, const QString& text) {
  constexpr qint64 MicrosPerDay = 86400000000LL;
  const qint64 epochDay = QDate(1970, 1, 1).toJulianDay();
  return TValue::DateTime((ReadTemporalStop(dimension.StopKind, text)->Key - epochDay * MicrosPerDay) / 1000);
}

// What a dimension groups by; missing when the evaluator has no such grouping (times have no
// type of their own in documents).
TValue DimensionExpression(const TChartDimension& dimension) {
  const TValue field = FieldRef(dimension.Field);
  if (!dimension.TemporalStops.isEmpty()) {
    if (dimension.StopKind == TRangeStopKind::Time)
      return {};
    std::vector<TValue> stops;
    for (const QString& text : dimension.TemporalStops)
      stops.push_back(DateStop(dimension, text));
    return BandExpression(field, stops);
  }
  if (!dimension.Stops.isEmpty()) {
    std::vector<TValue> stops;
    for (const double stop : dimension.Stops)
      stops.push_back(TValue::Double(stop));
    return BandExpression(field, stops);
  }
  if (dimension.BinSize > 0) {
    const TValue size = TValue::Double(dimension.BinSize);
    return Op("$multiply", TValue::Array({Op("$floor", Op("$divide", TValue::Array({field, size}))), size}));
  }
  return dimension.DatePart == ChartsAggregateTypeNone ? field : DatePartExpression(dimension.DatePart, field);
}

// A measure's accumulator; missing when the evaluator has none for it. The median collects the
// values that are there and not null, for MedianOf.
TValue Accumulator(const TChartMeasure& measure) {
  const TValue field = FieldRef(measure.Field);
  const TValue present = Op("$ifNull", TValue::Array({field, TValue::String("$$REMOVE")}));
  switch (measure.Aggregate) {
  case ChartsAggregateTypeSum: return Op("$sum", field);
  case ChartsAggregateTypeAverage: return Op("$avg", field);
  case ChartsAggregateTypeMin: return Op("$min", field);
  case ChartsAggregateTypeMax: return Op("$max", field);
  case ChartsAggregateTypeFirst: return Op("$first", field);
  case ChartsAggregateTypeLast: return Op("$last", field);
  case ChartsAggregateTypeMedian: return measure.Field.isEmpty() ? TValue() : Op("$push", present);
  case ChartsAggregateTypeCountDistinct:
    if (measure.Field.isEmpty())
      return Op("$sum", TValue::Int32(1));
    // The distinct values that are there and not null, as SQL counts them.
    return Op("$addToSet", present);
  case ChartsAggregateTypeCount:
    if (measure.Field.isEmpty())
      return Op("$sum", TValue::Int32(1));
    // The rows whose value is there and not null.
    return Op("$sum", Op("$cond", TValue::Array({Op("$eq", TValue::Array({Op("$ifNull", TValue::Array({field, TValue::Null()})),
                                                                            TValue::Null()})),
                                                  TValue::Int32(0), TValue::Int32(1)})));
  default: return {};
  }
}

// The middle value of the collected values in their order, or the mean of the two middle ones,
// as the SQL path computes a median; null for none.
TValue MedianOf(const std::string& values) {
  TDocument sort;
  sort.Set("input", TValue::String("$" + values));
  sort.Set("sortBy", TValue::Int32(1));
  const TValue sorted = Op("$sortArray", TValue::Doc(std::move(sort)));
  const TValue count = Op("$size", TValue::String("$" + values));
  const auto at = [&](TValue place) {
    return Op("$arrayElemAt", TValue::Array({sorted, Op("$floor", Op("$divide", TValue::Array({std::move(place), TValue::Int32(2)})))}));
  };
  return Op("$avg", TValue::Array({at(Op("$subtract", TValue::Array({count, TValue::Int32(1)}))), at(count)}));
}

std::string Key(char kind, qsizetype index) { return std::string(1, kind) + std::to_string(index); }

// Where a chart field that a bar names is in the grouped documents; empty for a name the chart
// does not have.
TDocumentPath ResultPath(const TChartQuery& query) {
  return [&query](const QString& name) -> std::string {
    const qsizetype at = query.FieldNames.indexOf(name);
    if (at < 0)
      return {};
    return at < query.Dimensions.size() ? "_id." + Key('d', at) : Key('m', at - query.Dimensions.size());
  };
}

// The stages up to the groups: the filters and the filter bar's conditions on the rows, the
// grouping with its measures, and the having filters; an error names what the evaluator lacks.
QString GroupStages(const TChartQuery& query, TArray& stages) {
  TArray match;
  for (const TChartFilter& filter : query.Filters)
    match.push_back(Condition(filter.Field.toStdString(), filter.Operator, filter.Values));
  TDocument rowQuery;
  if (QString error = FilterBarQuery(query.Bars.RowFilters, rowQuery, {}, query.Source.Parameters); !error.isEmpty())
    return error;
  if (!rowQuery.Fields.empty())
    match.push_back(TValue::Doc(std::move(rowQuery)));
  if (!match.empty())
    stages.push_back(Stage("$match", Op("$and", TValue::Array(std::move(match)))));

  TDocument id, group;
  for (qsizetype i = 0; i < query.Dimensions.size(); ++i) {
    if (QString error = RangeGroupingError(query.Dimensions[i]); !error.isEmpty())
      return error;
    TValue e = DimensionExpression(query.Dimensions[i]);
    if (e.IsMissing())
      return u"The grouping of '%1' is not available for pipeline data sources."_s.arg(query.Dimensions[i].Field);
    id.Set(Key('d', i), std::move(e));
  }
  group.Set("_id", TValue::Doc(std::move(id)));
  TDocument collected;
  for (qsizetype i = 0; i < query.Measures.size(); ++i) {
    const TChartMeasure& measure = query.Measures[i];
    TValue a = Accumulator(measure);
    if (a.IsMissing())
      return u"The aggregation of '%1' is not available for pipeline data sources."_s.arg(measure.Field);
    group.Set(Key('m', i), std::move(a));
    if (measure.Aggregate == ChartsAggregateTypeCountDistinct && !measure.Field.isEmpty())
      collected.Set(Key('m', i), Op("$size", TValue::String("$" + Key('m', i))));
    if (measure.Aggregate == ChartsAggregateTypeMedian)
      collected.Set(Key('m', i), MedianOf(Key('m', i)));
  }
  stages.push_back(Stage("$group", TValue::Doc(std::move(group))));
  if (!collected.Fields.empty())
    stages.push_back(Stage("$set", TValue::Doc(std::move(collected))));

  TArray having;
  for (const TChartHavingFilter& filter : query.HavingFilters)
    having.push_back(Condition(Key('m', filter.Measure), filter.Operator, filter.Values));
  if (!having.empty())
    stages.push_back(Stage("$match", Op("$and", TValue::Array(std::move(having)))));
  return {};
}

// Per sort by a total: the groups given the total "t<sort>", the sum of a measure over every
// group with the same value of a dimension (a row's or a column's grand total).
QString TotalStages(const TChartQuery& query, TArray& stages) {
  std::vector<std::string> totals;
  for (qsizetype k = 0; k < query.Sorts.size(); ++k) {
    const TChartSort& sort = query.Sorts[k];
    if (sort.TotalOver < 0)
      continue;
    if (sort.TotalOver >= query.Dimensions.size() || sort.TotalMeasure < 0 || sort.TotalMeasure >= query.Measures.size())
      return u"A sort by a total names a field the chart does not have."_s;
    TDocument group;
    group.Set("_id", TValue::String("$_id." + Key('d', sort.TotalOver)));
    group.Set("r", Op("$push", TValue::String("$$ROOT")));
    group.Set("t", Op("$sum", TValue::String("$" + Key('m', sort.TotalMeasure))));
    stages.push_back(Stage("$group", TValue::Doc(std::move(group))));
    stages.push_back(Stage("$unwind", TValue::String("$r")));
    TDocument root;
    root.Set("_id", TValue::String("$r._id"));
    for (qsizetype i = 0; i < query.Measures.size(); ++i)
      root.Set(Key('m', i), TValue::String("$r." + Key('m', i)));
    for (const std::string& total : totals)
      root.Set(total, TValue::String("$r." + total));
    totals.push_back(Key('t', k));
    root.Set(totals.back(), TValue::String("$t"));
    TDocument replace;
    replace.Set("newRoot", TValue::Doc(std::move(root)));
    stages.push_back(Stage("$replaceRoot", TValue::Doc(std::move(replace))));
  }
  return {};
}

// The order of the groups: the sort bar's, then the chart's sorts (by a total, then by its
// dimension), or else by the dimensions.
QString SortStage(const TChartQuery& query, TArray& stages) {
  TDocument sort;
  if (QString error = SortBarOrder(query.Bars.ResultSorts, sort, ResultPath(query)); !error.isEmpty())
    return error;
  const bool barSorts = !sort.Fields.empty();
  for (qsizetype k = 0; k < query.Sorts.size(); ++k) {
    const TChartSort& s = query.Sorts[k];
    const int32_t direction = s.Direction == cstDescending ? -1 : 1;
    if (s.TotalOver >= 0) {
      sort.Set(Key('t', k), TValue::Int32(direction));
      sort.Set("_id." + Key('d', s.TotalOver), TValue::Int32(1));
      continue;
    }
    const bool onDimension = s.Target == TChartSort::TTarget::Dimension;
    if (s.Index < 0 || s.Index >= (onDimension ? query.Dimensions.size() : query.Measures.size()))
      return u"A sort names a field the chart does not have."_s;
    sort.Set(onDimension ? "_id." + Key('d', s.Index) : Key('m', s.Index), TValue::Int32(direction));
  }
  if (query.Sorts.isEmpty() && !barSorts)
    for (qsizetype i = 0; i < query.Dimensions.size(); ++i)
      sort.Set("_id." + Key('d', i), TValue::Int32(1));
  if (!sort.Fields.empty())
    stages.push_back(Stage("$sort", TValue::Doc(std::move(sort))));
  return {};
}

// The stages after the groups' values are final: the display filter's conditions on them, the
// totals, the order and the limit.
QString ResultStages(const TChartQuery& query, TArray& stages) {
  TDocument shown;
  if (QString error = FilterBarQuery(query.Bars.ResultFilters, shown, ResultPath(query), query.Source.Parameters);
      !error.isEmpty())
    return error;
  if (!shown.Fields.empty())
    stages.push_back(Stage("$match", TValue::Doc(std::move(shown))));
  if (QString error = TotalStages(query, stages); !error.isEmpty())
    return error;
  if (QString error = SortStage(query, stages); !error.isEmpty())
    return error;
  if (query.Limit > 0)
    stages.push_back(Stage("$limit", TValue::Int64(query.Limit)));
  return {};
}

bool HasValueOperations(const TChartQuery& query) {
  return std::any_of(query.Measures.cbegin(), query.Measures.cend(),
                     [](const TChartMeasure& measure) { return measure.ValueOperation != ChartsValueOperationNone; });
}

// The measures' value operations over the groups in the order of the dimensions, as the SQL
// path's windows compute them: a group's value less the one before it (null for the first), or
// the running sum of the values so far (nulls left out, null before the first value).
QString ApplyValueOperations(const TChartQuery& query, std::vector<TDocument>& groups) {
  for (qsizetype i = 0; i < query.Measures.size(); ++i) {
    const TCMChartsValueOperation operation = query.Measures[i].ValueOperation;
    if (operation == ChartsValueOperationNone)
      continue;
    if (operation == ChartsValueOperationSubtractAndCumulative)
      return u"The value operation \"subtract and cumulative\" is not available."_s;
    if (operation != ChartsValueOperationSubtract && operation != ChartsValueOperationCumulative)
      return u"The value operation %1 is not available."_s.arg(operation);
    const std::string key = Key('m', i);
    TValue before, total = TValue::Null();
    try {
      for (TDocument& group : groups) {
        const TValue* found = group.Find(key);
        const TValue value = found ? *found : TValue::Null();
        if (operation == ChartsValueOperationSubtract) {
          group.Set(key, before.IsMissing() ? TValue::Null() : Difference(value, before));
          before = value;
        } else {
          if (value.IsNumber())
            total = total.IsNullish() ? value : Add(total, value);
          group.Set(key, total);
        }
      }
    } catch (const TPipelineError& error) {
      return QString::fromStdString(error.Message);
    }
  }
  return {};
}

} // namespace

QString FilterBarQuery(const QList<TFilterCondition>& filters, TDocument& query, const TDocumentPath& path,
                       const QList<TExpressionParameter>& parameters) {
  TBarQueryWriter writer(path, parameters);
  const TValue written = writer.Sequence(filters);
  if (!writer.Error.isEmpty())
    return writer.Error;
  // A lone condition is a document of its own; runs joined by OR are one $or.
  query = written.IsMissing() ? TDocument() : written.DocValue();
  return {};
}

QString SortBarOrder(const QList<TSortItem>& sorts, TDocument& order, const TDocumentPath& path) {
  TDocument written;
  for (const TSortItem& sort : sorts) {
    if (!sort.Enable)
      continue;
    if (sort.IsCustom)
      return u"Custom sorts of \"%1\" are not available."_s.arg(sort.FieldName);
    const std::string key = path ? path(sort.FieldName) : sort.FieldName.toStdString();
    if (key.empty())
      return u"There is no column \"%1\" to sort on."_s.arg(sort.FieldName);
    written.Set(key, TValue::Int32(sort.SortType == cstDescending ? -1 : 1));
  }
  order = std::move(written);
  return {};
}

QString PageCriteriaStages(const TPageCriteria& criteria, TArray& stages, const QList<TExpressionParameter>& parameters) {
  TDocument query, order;
  if (QString error = FilterBarQuery(criteria.Filters, query, {}, parameters); !error.isEmpty())
    return error;
  if (QString error = SortBarOrder(criteria.Sorts, order); !error.isEmpty())
    return error;
  if (!query.Fields.empty())
    stages.push_back(Stage("$match", TValue::Doc(std::move(query))));
  if (!order.Fields.empty())
    stages.push_back(Stage("$sort", TValue::Doc(std::move(order))));
  return {};
}

TChartData ComputePipelineChartData(const TChartQuery& query, const QString& folder, const std::atomic<bool>* cancel) {
  TChartData data;
  for (const TChartDimension& dimension : query.Dimensions) {
    data.DimensionNames.append(dimension.Field);
    data.AcrossDimensions += dimension.Across ? 1 : 0;
  }
  for (const TChartMeasure& measure : query.Measures)
    data.MeasureNames.append(measure.Field.isEmpty() && measure.Aggregate == ChartsAggregateTypeCount ? u"Count"_s
                                                                                                       : measure.Field);
  QString error;
  bson_t* own = StagesFromJson(query.Source.Stages, error);
  if (!own) {
    data.Error = u"The stages of data source '%1' cannot be read: %2"_s.arg(query.Source.DataSource, error);
    return data;
  }
  // Where the tree joins several nodes their own stages run before the join and name their
  // node when they fail; a single node's stages run in one stream with the chart's.
  const qsizetype ownCount = query.Source.Joins.isEmpty() ? qsizetype(ArrayFromBson(own).ArrayValue().size()) : 0;
  Bson().Destroy(own);
  // Value operations read the groups in the order of the dimensions, and the stages after them
  // run over what they give.
  const bool operated = HasValueOperations(query);
  TValue stages = TValue::Array({}), after = TValue::Array({});
  data.Error = GroupStages(query, stages.MutableArray());
  if (data.Error.isEmpty())
    data.Error = ResultStages(query, (operated ? after : stages).MutableArray());
  if (!data.Error.isEmpty())
    return data;
  if (operated && !query.Dimensions.isEmpty()) {
    TDocument order;
    for (qsizetype i = 0; i < query.Dimensions.size(); ++i)
      order.Set("_id." + Key('d', i), TValue::Int32(1));
    stages.MutableArray().push_back(Stage("$sort", TValue::Doc(std::move(order))));
  }

  TPipelineOptions options;
  options.Cancel = cancel;
  TPipelineResult result = RunPipelineSource(query.Source, folder, stages, options);
  if (!result.Error.isEmpty()) {
    data.Error = result.FailedStage < 0 ? result.Error
               : result.FailedStage < ownCount
                 ? u"Stage %1 of data source '%2': %3"_s.arg(result.FailedStage + 1).arg(query.Source.DataSource, result.Error)
                 : result.Error;
    return data;
  }
  if (operated && !result.Cancelled) {
    std::vector<TDocument> groups = std::move(result.Documents);
    data.Error = ApplyValueOperations(query, groups);
    if (!data.Error.isEmpty())
      return data;
    size_t next = 0;
    result = RunPipeline(
      [&groups, &next](TDocument& doc, QString&) {
        if (next == groups.size())
          return false;
        doc = std::move(groups[next++]);
        return true;
      },
      after, options);
    data.Error = result.Error;
  }
  if (result.Cancelled) {
    data.Error = u"The chart's data was not read: the read was stopped."_s;
    return data;
  }
  if (!data.Error.isEmpty())
    return data;
  for (const TDocument& doc : result.Documents) {
    QVariantList row;
    const TValue* id = doc.Find("_id");
    for (qsizetype i = 0; i < query.Dimensions.size(); ++i) {
      const TValue* v = id && id->IsDoc() ? id->DocValue().Find(Key('d', i)) : nullptr;
      row.append(v ? CellOf(*v) : QVariant());
    }
    for (qsizetype i = 0; i < query.Measures.size(); ++i) {
      const TValue* v = doc.Find(Key('m', i));
      row.append(v ? CellOf(*v) : QVariant());
    }
    data.Rows.append(std::move(row));
  }
  NameBands(DimensionBandNames(query.Dimensions), data.Rows);
  return data;
}

} // namespace Engine
