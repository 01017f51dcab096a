// The range editing of a chart field: an editable copy of the field's range settings that a
// range dialog fills and then commits or discards, and what such a dialog asks of the field's
// values (their span, a bin size that fits them, default stop values and a preview of custom
// ranges). The span and the count of distinct values are read from the chart's data source in one
// statement each and announced with "ChartsChartFieldMiscInfoUpdated" (subject the chart; user
// information 1 after a distinct count, 2 after a new span in the chart's FieldMinValue and
// FieldMaxValue). Stops and bin sizes cross as texts with "." as the decimal point.
#include "cc_engine.h"

#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr const char* MiscInfoUpdated = "ChartsChartFieldMiscInfoUpdated";
constexpr uintptr_t DistinctCountFetched = 1;
constexpr uintptr_t SpanUpdated = 2;
// The bins a calculated bin size aims at, unless the field has fewer distinct values.
constexpr int64_t TargetBinCount = 10;
// The stop values that default custom ranges aim at.
constexpr double TargetStopCount = 4;

// The copies being edited per chart field place of a service, oldest first. A dialog that closed
// without committing discards its copy after a newer dialog of the same place may have asked for
// one: a discard takes the oldest copy and a commit the newest.
using TCopyKey = std::tuple<TDeverirHandle, TDeverirHandle, int32_t, int32_t>;
std::mutex CopiesLock;
std::map<TCopyKey, std::deque<TDeverirHandle>>& Copies()
{
  static std::map<TCopyKey, std::deque<TDeverirHandle>> copies;
  return copies;
}

void AddCopy(const TCopyKey& key, TDeverirHandle copy)
{
  const std::lock_guard lock(CopiesLock);
  Copies()[key].push_back(copy);
}

TDeverirHandle NewestCopy(const TCopyKey& key)
{
  const std::lock_guard lock(CopiesLock);
  const auto found = Copies().find(key);
  return found == Copies().end() ? 0 : found->second.back();
}

// Takes the oldest copy of the place, or the given one; nil when there is none.
TDeverirHandle TakeCopy(const TCopyKey& key, TDeverirHandle copy = 0)
{
  const std::lock_guard lock(CopiesLock);
  const auto found = Copies().find(key);
  if (found == Copies().end())
    return 0;
  std::deque<TDeverirHandle>& copies = found->second;
  const auto at = copy ? std::find(copies.begin(), copies.end(), copy) : copies.begin();
  if (at == copies.end())
    return 0;
  const TDeverirHandle taken = *at;
  copies.erase(at);
  if (copies.empty())
    Copies().erase(found);
  return taken;
}

TDeverirHandle FieldAtPlace(TChartsWorkspaceService& service, TDeverirHandle chart, int32_t metric, int32_t position)
{
  const TObjectList fields = service.ShelfFields(chart, metric);
  return position >= 0 && size_t(position) < fields.size() ? fields[size_t(position)] : 0;
}

// A stop or bin size text as a number; nothing for any other text.
std::optional<double> NumberOf(const QString& text)
{
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The smallest of 1, 2 and 5 times a power of ten not below the step.
double RoundStep(double step)
{
  const double power = std::pow(10.0, std::floor(std::log10(step)));
  for (const double factor : {1.0, 2.0, 5.0})
    if (factor * power >= step * (1 - 1e-9))
      return factor * power;
  return 10 * power;
}

// The range settings a committed copy stands for, for a field whose values are of the kind, or
// why they cannot be taken. Date, date-time and time stops are checked where the range is set.
QString RangeOfCopy(TDeverirHandle copy, TRangeStopKind kind, TChartFieldRange& range)
{
  const bool customized = ReadPlain<bool>(copy, RangeInfoProp::IsFieldRangeCustomized).value_or(false);
  if (kind != TRangeStopKind::Number) {
    if (!customized)
      return LocaliseText(u"Bins of one size group numbers only: dates and times take custom ranges."_s);
    range.StopKind = kind;
    for (const QString& text : ReadPlain<TTextList>(copy, RangeInfoProp::CustomRanges).value_or(TTextList()))
      range.TemporalStops.push_back(text);
    return range.TemporalStops.empty() ? LocaliseText(u"Custom ranges need at least one stop value."_s) : QString();
  }
  if (customized) {
    for (const QString& text : ReadPlain<TTextList>(copy, RangeInfoProp::CustomRanges).value_or(TTextList())) {
      const std::optional<double> stop = NumberOf(text);
      if (!stop)
        return LocaliseText(u"The stop value %1 is not a number."_s).arg(QuotedName(text));
      range.CustomRanges.push_back(*stop);
    }
    return range.CustomRanges.empty() ? LocaliseText(u"Custom ranges need at least one stop value."_s) : QString();
  }
  const QString text = ReadText(copy, RangeInfoProp::BinSize);
  const std::optional<double> size = NumberOf(text);
  if (!size || *size <= 0)
    return LocaliseText(u"The bin size %1 is not a positive number."_s).arg(QuotedName(text));
  range.BinSize = *size;
  return {};
}

// The kind of stop a chart field's ranges take, by the type of the data source's field it shows
// (chart field objects are made without a type). A date, date-time or time field takes that type
// on the chart field too: the range dialog shows the stop list of its kind by it.
TRangeStopKind StopKindOfField(TChartsWorkspaceService& service, TDeverirHandle chart, TDeverirHandle field)
{
  const TChartsFieldType type = service.ChartFieldSourceType(chart, field);
  const TRangeStopKind kind = RangeStopKindOf(type);
  if (kind != TRangeStopKind::Number)
    WriteValue(field, ChartFieldProp::FieldType, int32_t(type));
  return kind;
}

// A bound of a field's values as the range calls read it: numbers shortest, dates, date-times and
// times in the form their stops are written in.
QString BoundText(const QVariant& value)
{
  switch (value.typeId()) {
  case QMetaType::QString:
    return value.toString();
  case QMetaType::QDate:
    return value.toDate().toString(u"yyyy-MM-dd"_s);
  case QMetaType::QTime:
    return value.toTime().toString(u"HH:mm:ss"_s);
  case QMetaType::QDateTime:
    return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  default:
    break;
  }
  bool number = false;
  const double read = value.toDouble(&number);
  return number ? RangeNumberText(read) : value.toString();
}

} // namespace

TDeverirHandle ChartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TDeverirHandle field = service ? FieldAtPlace(*service, hChartsChart, metricIndex, fieldIndex) : 0;
  if (!field)
    return 0;
  StopKindOfField(*service, hChartsChart, field);
  const TDeverirHandle copy = CreateObject(TObjectType(ChartsType::ChartFieldRangeInfo), 0);
  if (const TDeverirHandle held = ReadHandle(field, ChartFieldProp::FieldRangeInfo)) {
    TObjectWriter writer(copy);
    writer.Set(RangeInfoProp::IsFieldRangeCustomized,
               ReadPlain<bool>(held, RangeInfoProp::IsFieldRangeCustomized).value_or(false));
    writer.Set(RangeInfoProp::BinSize, ReadText(held, RangeInfoProp::BinSize));
    for (const QString& stop : ReadPlain<TTextList>(held, RangeInfoProp::CustomRanges).value_or(TTextList()))
      writer.Add(RangeInfoProp::CustomRanges, stop);
  }
  AddCopy({hCMFormService, hChartsChart, metricIndex, fieldIndex}, copy);
  return copy;
}

uint8_t ChartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex)
{
  if (!FindChartsWorkspaceService(context, hCMFormService))
    return 0;
  const TDeverirHandle copy = TakeCopy({hCMFormService, hChartsChart, metricIndex, fieldIndex});
  if (copy)
    DestroyObject(copy);
  return copy != 0;
}

uint8_t ChartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TCopyKey key{hCMFormService, hChartsChart, metricIndex, fieldIndex};
  const TDeverirHandle copy = NewestCopy(key);
  const TDeverirHandle field = service ? FieldAtPlace(*service, hChartsChart, metricIndex, fieldIndex) : 0;
  if (!service || !copy || !field)
    return 0;
  TChartFieldRange range;
  QString error = service->ChartFieldTakesRanges(hChartsChart, field)
                    ? RangeOfCopy(copy, StopKindOfField(*service, hChartsChart, field), range)
                    : LocaliseText(u"Only numbers, dates and times are grouped into ranges: the field \"%1\" holds none."_s)
                        .arg(ReadText(field, ChartFieldProp::FieldUUID));
  if (error.isEmpty())
    error = service->SetChartFieldRange(hChartsChart, metricIndex, fieldIndex, range);
  if (!error.isEmpty()) {
    // The copy stays: the dialog that edits it stays open.
    PopUpError(error);
    return 0;
  }
  if (TakeCopy(key, copy))
    DestroyObject(copy);
  return 1;
}

uint8_t ChartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsChart, int32_t metricIndex,
                                                           int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service)
    return 0;
  const QString error = service->SetChartFieldRange(hChartsChart, metricIndex, fieldIndex, std::nullopt);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

uint8_t ChartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             TDeverirHandle hChartsChartField)
{
  // The range dialog passes the chart whose field it edits.
  const TDeverirHandle chart = hChartsDataSource;
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service || !service->Holds(ChartsProp::Charts, chart) || ParentOf(hChartsChartField) != chart)
    return 0;
  QVariant minimum;
  QVariant maximum;
  const QString error = service->FieldBounds(chart, ReadText(hChartsChartField, ChartFieldProp::FieldUUID), minimum,
                                             maximum);
  // A span that cannot be read is announced empty, so that a dialog waiting for it goes on.
  WriteValue(chart, ChartProp::FieldMinValue, error.isEmpty() ? BoundText(minimum) : QString());
  WriteValue(chart, ChartProp::FieldMaxValue, error.isEmpty() ? BoundText(maximum) : QString());
  if (!error.isEmpty())
    PopUpError(error);
  NotificationPostToContext(context, MiscInfoUpdated, chart, reinterpret_cast<void*>(SpanUpdated));
  return error.isEmpty();
}

uint8_t ChartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart, int32_t metricIndex,
                                                        int32_t fieldIndex)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TDeverirHandle field = service ? FieldAtPlace(*service, hChartsChart, metricIndex, fieldIndex) : 0;
  if (!field)
    return 0;
  // The bin size is calculated from the count when asked for; the count is read there.
  NotificationPostToContext(context, MiscInfoUpdated, hChartsChart, reinterpret_cast<void*>(DistinctCountFetched));
  return 1;
}

void ChartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const TDeverirHandle field = service ? FieldAtPlace(*service, hChartsChart, metricIndex, fieldIndex) : 0;
  if (!field || !result)
    return;
  const QString name = ReadText(field, ChartFieldProp::FieldUUID);
  QVariant minimum;
  QVariant maximum;
  int64_t count = 0;
  QString error = service->FieldBounds(hChartsChart, name, minimum, maximum);
  if (error.isEmpty())
    error = service->FieldDistinctCount(hChartsChart, name, count);
  bool numbers = false;
  const double low = minimum.toDouble(&numbers);
  const double span = maximum.toDouble() - low;
  if (!error.isEmpty() || !numbers) {
    if (!error.isEmpty())
      PopUpError(error);
    return;
  }
  const int64_t bins = std::clamp<int64_t>(count - 1, 1, TargetBinCount);
  *result = DuplicateText(RangeNumberText(span > 0 ? RoundStep(span / double(bins)) : 1).toUtf8());
}

void ChartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           int32_t fieldType, int32_t, const char* minValueStr,
                                                           const char* maxValueStr, TDeverirHandle* vector)
{
  if (!vector || !FindChartsWorkspaceService(context, hCMFormService))
    return;
  *vector = StrVectorCreate();
  if (const TRangeStopKind kind = RangeStopKindOf(TChartsFieldType(fieldType)); kind != TRangeStopKind::Number) {
    for (const QString& stop :
         DefaultTemporalStops(kind, QString::fromUtf8(minValueStr), QString::fromUtf8(maxValueStr)))
      StrVectorAppend(*vector, stop.toUtf8().constData());
    return;
  }
  const std::optional<double> low = NumberOf(QString::fromUtf8(minValueStr));
  const std::optional<double> high = NumberOf(QString::fromUtf8(maxValueStr));
  if (!low || !high || *high <= *low)
    return;
  // Round stops strictly inside the span.
  const double step = RoundStep((*high - *low) / (TargetStopCount + 1));
  for (double stop = std::floor(*low / step + 1) * step; stop < *high; stop += step)
    StrVectorAppend(*vector, RangeNumberText(stop).toUtf8().constData());
}

uint8_t ChartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t, int32_t,
                                                                    const char* isoDateTime, char** formattedValue)
{
  if (!formattedValue || !FindChartsWorkspaceService(context, hCMFormService))
    return 0;
  // Numbers keep their text; so do date and time texts, which are ISO already.
  *formattedValue = DuplicateText(QByteArray(isoDateTime ? isoDateTime : ""));
  return 1;
}

// A stop of a year, quarter or month grouping travels as the first day of its period, in the
// field's own ISO form ("yyyy-mm-dd", with " 00:00:00" for date-times); years 0 to 9999.
uint8_t ChartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t,
                                                                    const char* isoDateTime,
                                                                    STChartsTimeStructure* timeStructure)
{
  static const QRegularExpression day(uR"(^(\d{1,4})-(\d{1,2})-(\d{1,2})(?:[ T].*)?$)"_s);
  if (!timeStructure || !FindChartsWorkspaceService(context, hCMFormService))
    return 0;
  const QRegularExpressionMatch match = day.match(QString::fromUtf8(isoDateTime ? isoDateTime : "").trimmed());
  const int month = match.hasMatch() ? match.captured(2).toInt() : 0;
  if (month < 1 || month > 12)
    return 0;
  timeStructure->year = match.captured(1).toInt();
  timeStructure->month = month;
  timeStructure->quarter = (month - 1) / 3 + 1;
  return 1;
}

void ChartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(TDeverirHandle context,
                                                                   TDeverirHandle hCMFormService, int32_t fieldType,
                                                                   int32_t aggregateType,
                                                                   STChartsTimeStructure* timeStructure, char** result)
{
  if (!result || !timeStructure || !FindChartsWorkspaceService(context, hCMFormService))
    return;
  const int year = timeStructure->year;
  int month = 1;
  if (aggregateType == int32_t(TChartsAggregateType::Quarter))
    month = (timeStructure->quarter - 1) * 3 + 1;
  else if (aggregateType == int32_t(TChartsAggregateType::Month))
    month = timeStructure->month;
  if (year < 0 || year > 9999 || month < 1 || month > 12)
    return;
  QString text = QString::number(year).rightJustified(4, u'0') + u'-' + QString::number(month).rightJustified(2, u'0') +
                 u"-01"_s;
  if (RangeStopKindOf(TChartsFieldType(fieldType)) == TRangeStopKind::DateTime)
    text += u" 00:00:00"_s;
  *result = DuplicateText(text.toUtf8());
}

void ChartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle, int32_t fieldType, int32_t,
                                                            TDeverirHandle hChartFieldRangeInfo, char** result)
{
  if (!result || !FindChartsWorkspaceService(context, hCMFormService) ||
      ObjectTypeOf(hChartFieldRangeInfo) != ChartsType::ChartFieldRangeInfo)
    return;
  const TTextList texts =
    ReadPlain<TTextList>(hChartFieldRangeInfo, RangeInfoProp::CustomRanges).value_or(TTextList());
  // Stops that are no value of the field's kind are left out, as for numbers.
  if (const TRangeStopKind kind = RangeStopKindOf(TChartsFieldType(fieldType)); kind != TRangeStopKind::Number) {
    std::map<qint64, QString> sorted;
    for (const QString& text : texts)
      if (const std::optional<TTemporalStop> stop = ReadTemporalStop(kind, text))
        sorted.emplace(stop->Key, stop->Text);
    QStringList stops;
    for (const auto& [key, text] : sorted)
      stops.append(text);
    *result = DuplicateText(CustomRangeNames(stops).join(u'\n').toUtf8());
    return;
  }
  QList<double> stops;
  for (const QString& text : texts)
    if (const std::optional<double> stop = NumberOf(text))
      stops.append(*stop);
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  *result = DuplicateText(CustomRangeNames(stops).join(u'\n').toUtf8());
}

} // namespace Engine
