/*
 * Turns the program's numbers for connection kinds, server versions, colour series and relative
 * dates into texts and values. Plain C++ functions do the work, and the entries that take a
 * context wrap them, mostly passing text back through char** results. A relative date is a kind, a
 * count and a unit: DynamicDateSpan checks the three and computes the span, and validation,
 * display and sample text go through it, so they agree on what is valid. The enums, name tables
 * and featured choices are tied by position and must change together.
 */
#include "store/EngineNaming.h"

#include "store/EngineCallbacks.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineTexts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The program's connection kinds (TCCConnType) by number.
const std::array<const char*, 14> ConnTypeNames = {
  "",     "MySQL",   "PostgreSQL", "Oracle",  "SQLite", "SQL Server", "MariaDB",
  "ODBC", "MongoDB", "Conceptual", "Logical", "Redis",  "Snowflake",  "Dameng",
};

// The kinds whose version numbers are not MySQL's major * 10000 + minor * 100 + patch.
enum TConnTypeNumber : int32_t { ctPgSql = 2, ctSqlite = 4 };

QString ConnTypeName(int32_t connType)
{
  // The number is the index into the table; one outside it gives an empty name instead of a read
  // past the end.
  return connType >= 0 && size_t(connType) < ConnTypeNames.size() ? QString::fromLatin1(ConnTypeNames[connType])
                                                                  : QString();
}

void GiveText(const QString& text, char** result)
{
  // An empty text is passed back as null, not as an empty string.
  if (result)
    *result = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// "MySQL 8.0.35", or the brand alone without a version.
QString ProductText(int32_t connType, const QString& version)
{
  const QString brand = ConnTypeName(connType);
  return version.isEmpty() ? brand : brand + u' ' + version;
}

// Colour series of ours, as 0x00RRGGBB: a bright, a soft and a deep one.
constexpr std::array<std::array<int32_t, 10>, 3> ColorSeriesTemplates = {{
  {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC},
  {0xA6CEE3, 0xB2DF8A, 0xFB9A99, 0xFDBF6F, 0xCAB2D6, 0xFFFF99, 0x8DD3C7, 0xBEBADA, 0xFB8072, 0x80B1D3},
  {0x1F3A5F, 0x7F2704, 0x00441B, 0x3F007D, 0x67000D, 0x08306B, 0x4D004B, 0x252525, 0x8C510A, 0x01665E},
}};

// The numbers go out as the values of the choices and index the name tables. The four kinds with a
// count must stay together from dkPast on, because DynamicDisplay looks up their names by kind -
// dkPast.
enum TDynamicKind : int32_t {
  dkMonthToDate,
  dkQuarterToDate,
  dkYearToDate,
  dkToday,
  dkYesterday,
  dkThis,
  dkPast,
  dkLast,
  dkNext,
  dkComing,
  dkKindCount
};
enum TDynamicUnit : int32_t { duYear, duQuarter, duMonth, duWeek, duDay, duHour, duMinute, duSecond, duUnitCount };

bool TakesCount(int32_t kind) { return kind == dkPast || kind == dkLast || kind == dkNext || kind == dkComing; }

// A whole count from 1 to 9999; nothing otherwise.
std::optional<int> DynamicCount(const QString& value)
{
  // Blanks around the number are allowed: " 5 " gives 5, while an empty text, "0" and "10000" give
  // nothing.
  bool ok = false;
  const int count = value.trimmed().toInt(&ok);
  return ok && count >= 1 && count <= 9999 ? std::optional<int>(count) : std::nullopt;
}

QDateTime StartOfUnit(const QDateTime& at, int32_t unit)
{
  const QDate day = at.date();
  const QTime time = at.time();
  switch (unit) {
  case duYear:
    return QDateTime(QDate(day.year(), 1, 1), QTime(0, 0));
  case duQuarter:
    // Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so its quarter
    // starts in July.
    return QDateTime(QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
  case duMonth:
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
  case duWeek:
    // Qt counts Monday as day 1, so weeks start there: a Wednesday is day 3 and goes back two
    // days.
    return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(0, 0));
  case duDay:
    return QDateTime(day, QTime(0, 0));
  case duHour:
    return QDateTime(day, QTime(time.hour(), 0));
  case duMinute:
    return QDateTime(day, QTime(time.hour(), time.minute()));
  default:
    return QDateTime(day, QTime(time.hour(), time.minute(), time.second()));
  }
}

// Negative counts step back. Months, quarters and years follow the calendar, and Qt falls back to
// the last day of the month when the day does not exist: 31 January plus one month is the end of
// February.
QDateTime AddUnits(const QDateTime& at, int32_t unit, int count)
{
  switch (unit) {
  case duYear:
    return at.addYears(count);
  case duQuarter:
    return at.addMonths(3 * count);
  case duMonth:
    return at.addMonths(count);
  case duWeek:
    return at.addDays(7 * qint64(count));
  case duDay:
    return at.addDays(count);
  case duHour:
    return at.addSecs(3600 * qint64(count));
  case duMinute:
    return at.addSecs(60 * qint64(count));
  default:
    return at.addSecs(count);
  }
}

const std::array<const char*, duUnitCount> UnitNames = {"Year", "Quarter", "Month",  "Week",
                                                        "Day",  "Hour",    "Minute", "Second"};

// Expects a kind and a unit already in range, as both index tables without a check. The callers
// pass either the featured choices or values that DynamicDateSpan has accepted.
QString DynamicDisplay(int32_t kind, const QString& value, int32_t unit)
{
  switch (kind) {
  case dkMonthToDate:
    return LocaliseText(u"Month to Date"_s);
  case dkQuarterToDate:
    return LocaliseText(u"Quarter to Date"_s);
  case dkYearToDate:
    return LocaliseText(u"Year to Date"_s);
  case dkToday:
    return LocaliseText(u"Today"_s);
  case dkYesterday:
    return LocaliseText(u"Yesterday"_s);
  case dkThis:
    return LocaliseText(u"This %1"_s).arg(LocaliseText(QString::fromLatin1(UnitNames[unit])));
  default:
    break;
  }
  static const char* const Kinds[] = {"Past", "Last", "Next", "Coming"};
  const int count = DynamicCount(value).value_or(0);
  // The plural is formed before localisation, so "Week" and "Weeks" are separate texts to
  // translate. A count of 24 with duHour reads "Past 24 Hours", a count of 1 with duWeek "Last 1
  // Week".
  const QString unitName = QString::fromLatin1(UnitNames[unit]) + (count == 1 ? QString() : u"s"_s);
  return LocaliseText(u"%1 %2 %3"_s)
    .arg(LocaliseText(QString::fromLatin1(Kinds[kind - dkPast])), QString::number(count), LocaliseText(unitName));
}

// Value is the count as text and stays empty for the kinds that take none, as DynamicDateSpan
// demands.
struct TFeatured {
  int32_t Kind;
  const char* Value;
  int32_t Unit;
};
// In the order of the featured choices; the last (Customize) leaves the expression as it is.
const TFeatured FeaturedChoices[] = {
  {dkMonthToDate, "", duMonth}, {dkQuarterToDate, "", duQuarter},
  {dkYearToDate, "", duYear},   {dkToday, "", duDay},
  {dkThis, "", duWeek},         {dkThis, "", duMonth},
  {dkThis, "", duQuarter},      {dkThis, "", duYear},
  {dkYesterday, "", duDay},     {dkLast, "1", duWeek},
  {dkLast, "1", duMonth},       {dkLast, "1", duQuarter},
  {dkLast, "1", duYear},        {dkPast, "24", duHour},
  {dkPast, "5", duDay},         {dkPast, "1", duWeek},
  {dkPast, "1", duMonth},       {dkPast, "1", duYear},
  {dkPast, "3", duYear},
};

} // namespace

// Splits a packed version number by the scheme of its kind; kinds without a case use MySQL's,
// where 80035 gives 8.0.35. Zero and negative numbers give an empty text.
QString VersionText(int32_t connType, int32_t versionNum)
{
  if (versionNum <= 0)
    return {};
  switch (connType) {
  // 150004 gives 15.4 and 90624 gives 9.6.24.
  case ctPgSql:
    // From 10 on: major * 10000 + minor; before: major * 10000 + minor * 100 + patch.
    return versionNum >= 100000
             ? u"%1.%2"_s.arg(versionNum / 10000).arg(versionNum % 10000)
             : u"%1.%2.%3"_s.arg(versionNum / 10000).arg(versionNum / 100 % 100).arg(versionNum % 100);
  case ctSqlite:
    // Minor and patch take three digits each: 3045001 gives 3.45.1.
    return u"%1.%2.%3"_s.arg(versionNum / 1000000).arg(versionNum / 1000 % 1000).arg(versionNum % 1000);
  default:
    return u"%1.%2.%3"_s.arg(versionNum / 10000).arg(versionNum / 100 % 100).arg(versionNum % 100);
  }
}

// Each choice carries the number that the other functions take back: a kind, a unit, or the
// position of a featured choice.
std::vector<std::pair<QString, int64_t>> DynamicDateChoices(TDynamicDateList list)
{
  static const char* const KindNames[] = {
    "Month to Date", "Quarter to Date", "Year to Date", "Today", "Yesterday", "This", "Past", "Last", "Next", "Coming"};
  std::vector<std::pair<QString, int64_t>> choices;
  switch (list) {
  case TDynamicDateList::Kinds:
    for (int32_t kind = 0; kind < dkKindCount; ++kind)
      choices.emplace_back(LocaliseText(QString::fromLatin1(KindNames[kind])), kind);
    break;
  case TDynamicDateList::Units:
    for (int32_t unit = 0; unit < duUnitCount; ++unit)
      choices.emplace_back(LocaliseText(QString::fromLatin1(UnitNames[unit])), unit);
    break;
  case TDynamicDateList::Featured:
    // The size is read before the entry is added, so the first choice gets 0 and each number
    // matches its index in FeaturedChoices.
    for (const TFeatured& choice : FeaturedChoices)
      choices.emplace_back(DynamicDisplay(choice.Kind, QString::fromLatin1(choice.Value), choice.Unit),
                           int64_t(choices.size()));
    // Customize gets the number after the last table entry, which ConvertFeaturedDynamicDateTime
    // treats as out of range.
    choices.emplace_back(LocaliseText(u"Customize"_s), int64_t(choices.size()));
    break;
  }
  return choices;
}

std::optional<TDynamicDateSpan> DynamicDateSpan(int32_t kind, const QString& value, int32_t unit, const QDateTime& now)
{
  if (kind < 0 || kind >= dkKindCount || unit < 0 || unit >= duUnitCount)
    return std::nullopt;
  const std::optional<int> count = DynamicCount(value);
  // A kind with a count needs one, and the others must not have one: Last with "" is refused, and
  // so is Today with "5".
  if (TakesCount(kind) != count.has_value())
    return std::nullopt;
  const QDateTime today = StartOfUnit(now, duDay);
  switch (kind) {
  case dkMonthToDate:
    return TDynamicDateSpan{StartOfUnit(now, duMonth), now};
  case dkQuarterToDate:
    return TDynamicDateSpan{StartOfUnit(now, duQuarter), now};
  case dkYearToDate:
    return TDynamicDateSpan{StartOfUnit(now, duYear), now};
  case dkToday:
    // The end is the start of the following day, not the last second of this one; This ends in the
    // same way at the start of the next unit.
    return TDynamicDateSpan{today, today.addDays(1)};
  case dkYesterday:
    return TDynamicDateSpan{today.addDays(-1), today};
  case dkThis:
    return TDynamicDateSpan{StartOfUnit(now, unit), AddUnits(StartOfUnit(now, unit), unit, 1)};
  // Past and Coming are measured from the exact moment, Last and Next in whole units without the
  // current one. On a Wednesday at 10:30, Past 1 day starts on Tuesday at 10:30, while Last 1 day
  // is the whole of Tuesday.
  case dkPast:
    return TDynamicDateSpan{AddUnits(now, unit, -*count), now};
  case dkLast:
    // The moment is cut to the start of its unit before stepping back, so month steps begin on day
    // 1, which every month has. In May, Last 2 months runs from the start of March to the start of
    // May.
    return TDynamicDateSpan{AddUnits(StartOfUnit(now, unit), unit, -*count), StartOfUnit(now, unit)};
  case dkNext: {
    const QDateTime next = AddUnits(StartOfUnit(now, unit), unit, 1);
    return TDynamicDateSpan{next, AddUnits(next, unit, *count)};
  }
  default:
    return TDynamicDateSpan{now, AddUnits(now, unit, *count)};
  }
}

void DbTypeNameFromCMConnType(TDeverirHandle /*context*/, int32_t connType, char** result)
{
  GiveText(ConnTypeName(connType), result);
}

// Every provider of a kind carries the kind's brand: the engine knows no provider of its own.
void DatabaseBrandNameFromEnum(TDeverirHandle /*context*/, int32_t connType, int32_t /*serviceProvider*/, char** result)
{
  GiveText(ConnTypeName(connType), result);
}

void VersionNumToProductVersionStr(TDeverirHandle /*context*/, int32_t connType, int32_t versionNum, char** result)
{
  GiveText(VersionText(connType, versionNum), result);
}

void VersionNumToProductVersionStrEdition(TDeverirHandle /*context*/, int32_t connType, int32_t versionNum,
                                          char** result)
{
  GiveText(VersionText(connType, versionNum), result);
}

void ServiceProviderVersionNumToProductVersionStr(TDeverirHandle /*context*/, int32_t connType,
                                                  int32_t /*serviceProvider*/, int32_t versionNum, char** result)
{
  GiveText(ProductText(connType, VersionText(connType, versionNum)), result);
}

void ServiceProviderVersionNumToProductStr(TDeverirHandle /*context*/, int32_t connType, int32_t /*serviceProvider*/,
                                           int32_t versionNum, char** result)
{
  // 80035 for MySQL gives "MySQL 8.0". An empty version splits into a single empty part, so the
  // size test then leaves the brand alone.
  const QStringList parts = VersionText(connType, versionNum).split(u'.');
  GiveText(ProductText(connType, parts.size() >= 2 ? parts[0] + u'.' + parts[1] : QString()), result);
}

void ServiceProviderVersionNumToVersionStr(TDeverirHandle /*context*/, int32_t connType, int32_t /*serviceProvider*/,
                                           int32_t versionNum, char** result)
{
  GiveText(VersionText(connType, versionNum), result);
}

uint32_t ColourSeriesTemplateCount() { return uint32_t(ColorSeriesTemplates.size()); }

std::vector<QRgb> ColourSeriesTemplate(uint32_t index)
{
  if (index >= ColorSeriesTemplates.size())
    return {};
  return {ColorSeriesTemplates[index].begin(), ColorSeriesTemplates[index].end()};
}

uint32_t ObtainColorSeriesTemplateCount(TDeverirHandle /*context*/) { return ColourSeriesTemplateCount(); }

// The series have no transparent entry of their own: a panel that offers one adds it.
void ObtainColorSeriesValues(TDeverirHandle /*context*/, uint32_t index, uint8_t /*haveTransparent*/,
                             TDeverirHandle* values)
{
  if (!values)
    return;
  *values = IntVectorCreate();
  // The vector is created before this test, so an index past the end gives one without entries.
  if (index < ColorSeriesTemplates.size())
    for (const int32_t colour : ColorSeriesTemplates[index])
      IntVectorAppend(*values, colour);
}

void ConvertFeaturedDynamicDateTime(TDeverirHandle /*context*/, int32_t featured, int32_t* dynamicDateTime,
                                    char** dynamicDateTimeValue, int32_t* dynamicDateTimeUnit)
{
  // Cleared before the range check, so the value is set on every path, while kind and unit are
  // written only for a choice in the table.
  if (dynamicDateTimeValue)
    *dynamicDateTimeValue = nullptr;
  if (featured < 0 || size_t(featured) >= std::size(FeaturedChoices))
    return;
  const TFeatured& choice = FeaturedChoices[featured];
  if (dynamicDateTime)
    *dynamicDateTime = choice.Kind;
  if (dynamicDateTimeUnit)
    *dynamicDateTimeUnit = choice.Unit;
  if (dynamicDateTimeValue && *choice.Value)
    *dynamicDateTimeValue = DuplicateText(choice.Value);
}

uint8_t ValidateDynamicDateTime(TDeverirHandle /*context*/, int32_t dynamicDateTime, const char* value, int32_t unit)
{
  // The span itself is dropped; only whether there is one counts, and that depends on kind, value
  // and unit, not on the current time.
  return DynamicDateSpan(dynamicDateTime, QString::fromUtf8(value ? value : ""), unit, QDateTime::currentDateTime())
           ? 1
           : 0;
}

void ObtainFilterDynamicDateTimeDisplay(TDeverirHandle /*context*/, int32_t dynamicDateTime, const char* value,
                                        int32_t unit, char** result)
{
  const QString text = QString::fromUtf8(value ? value : "");
  const bool holds = DynamicDateSpan(dynamicDateTime, text, unit, QDateTime::currentDateTime()).has_value();
  GiveText(holds ? DynamicDisplay(dynamicDateTime, text, unit) : QString(), result);
}

// The span at this moment, "start ~ end" in the field's form; empty for a field that holds no
// date or time.
void ObtainFilterDynamicDateTimeSampleValue(TDeverirHandle /*context*/, int32_t fieldType, int32_t dynamicDateTime,
                                            const char* value, int32_t unit, char** result)
{
  constexpr int32_t Date = 10, Time = 11, TimeWithTimeZone = 12, DateTime = 13, DateTimeWithTimeZone = 14;
  QString format;
  if (fieldType == Date)
    format = u"yyyy-MM-dd"_s;
  else if (fieldType == Time || fieldType == TimeWithTimeZone)
    format = u"HH:mm:ss"_s;
  else if (fieldType == DateTime || fieldType == DateTimeWithTimeZone)
    format = u"yyyy-MM-dd HH:mm:ss"_s;
  const std::optional<TDynamicDateSpan> span =
    DynamicDateSpan(dynamicDateTime, QString::fromUtf8(value ? value : ""), unit, QDateTime::currentDateTime());
  // A time field drops the date, so Today shows as 00:00:00 ~ 00:00:00.
  GiveText(span && !format.isEmpty() ? span->Start.toString(format) + u" ~ "_s + span->End.toString(format) : QString(),
           result);
}

uint8_t ObtainPropertyIsSupported(TDeverirHandle /*context*/, TDeverirHandle /*hCMBase*/, int32_t objectType,
                                  int32_t propertyEnum)
{
  const TPropertyDefs* properties = PropertiesOf(objectType);
  // An object type without property definitions supports nothing.
  return properties && properties->contains(propertyEnum) ? 1 : 0;
}

} // namespace Engine
