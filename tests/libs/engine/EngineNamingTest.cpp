// Names of kinds and versions, the colour series, and dynamic date expressions converted,
// validated, shown and turned into spans at a fixed moment.
#include "store/EngineNaming.h"
#include "sql/EngineServers.h"

#include "cc_engine.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Engine texts handed out through char**, taken and released.
template <class TCall>
std::optional<QString> TextOf(TCall call)
{
  // A call that leaves the pointer null gives nullopt, so a test can tell "no text" from an empty
  // text.
  char* text = nullptr;
  call(&text);
  if (text == nullptr)
    return std::nullopt;
  const QString result = QString::fromUtf8(text);
  Engine::FreeString(text);
  return result;
}

TEST(EngineNaming, VersionsByEachKindsNumbering)
{
  // Kinds 1 and 6 pack two digits each for minor and patch: 101106 is 10, 11, 6. Kind 4 packs
  // three: 3045001 is 3, 45, 1. Kind 2 depends on the major number: 90624 reads as 9.6.24, but
  // 160002 has only two parts, 16.2. A number of 0 gives an empty text.
  const std::tuple<int32_t, int32_t, QString> cases[] = {
    {1, 80035, u"8.0.35"_s}, {6, 101106, u"10.11.6"_s}, {2, 160002, u"16.2"_s},
    {2, 90624, u"9.6.24"_s}, {4, 3045001, u"3.45.1"_s}, {2, 0, QString()},
  };
  for (const auto& [kind, number, text] : cases)
    EXPECT_EQ(Engine::VersionText(kind, number), text) << kind << " " << number;

  EXPECT_EQ(TextOf([](char** t) { Engine::DbTypeNameFromCMConnType(0, 2, t); }), u"PostgreSQL"_s);
  EXPECT_EQ(TextOf([](char** t) { Engine::DbTypeNameFromCMConnType(0, 99, t); }), std::nullopt);
  EXPECT_EQ(TextOf([](char** t) { Engine::ServiceProviderVersionNumToProductVersionStr(0, 6, 0, 101106, t); }),
            u"MariaDB 10.11.6"_s);
  // The product text stops at the minor number, so 80035 shows as 8.0; with version 0 the name
  // stands alone.
  EXPECT_EQ(TextOf([](char** t) { Engine::ServiceProviderVersionNumToProductStr(0, 1, 0, 80035, t); }), u"MySQL 8.0"_s);
  EXPECT_EQ(TextOf([](char** t) { Engine::ServiceProviderVersionNumToProductStr(0, 4, 0, 0, t); }), u"SQLite"_s);
}

TEST(EngineNaming, ColourSeriesOfOurOwn)
{
  ASSERT_EQ(Engine::ObtainColorSeriesTemplateCount(0), 3u);
  TDeverirHandle values = 0;
  // The vector belongs to the caller and is released with IntVectorFree, the empty one below
  // included.
  Engine::ObtainColorSeriesValues(0, 0, 1, &values);
  ASSERT_EQ(Engine::IntVectorCount(values), 10);
  EXPECT_EQ(Engine::IntVectorItem(values, 0), 0x4E79A7);
  Engine::IntVectorFree(values);
  // With three templates, counted from 0, index 3 is the first one past the end.
  Engine::ObtainColorSeriesValues(0, 3, 0, &values);
  EXPECT_EQ(Engine::IntVectorCount(values), 0) << "an unknown template is an empty series, not none";
  Engine::IntVectorFree(values);
}

// Tuesday 15 December 2026, 13:45:10.
const QDateTime FixedNow(QDate(2026, 12, 15), QTime(13, 45, 10));

// Without a time it is midnight, the boundary at which calendar spans start and end.
QDateTime MomentAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The engine takes plain numbers; only the kinds used in these tests are named.
enum : int32_t { kMonthToDate = 0, kToday = 3, kThis = 5, kPast = 6, kLast = 7, kNext = 8, kComing = 9 };
enum : int32_t { uYear = 0, uQuarter = 1, uMonth = 2, uWeek = 3, uDay = 4, uHour = 5 };

TEST(EngineDynamicDates, SpansAtAFixedMoment)
{
  struct TCase {
    int32_t Kind;
    QString Value;
    int32_t Unit;
    QDateTime Start, End;
  };
  // The end is the first moment after a calendar span: today ends at midnight on the 16th. This,
  // Last and Next follow the calendar: the 15th is a Tuesday, so its week runs from Monday the
  // 14th to Monday the 21st, and the quarter before October is July to September. Past and Coming
  // count from the moment itself, so 24 hours back is 13:45:10 the day before. Month to date joins
  // both, from the 1st until now.
  const TCase cases[] = {
    {kMonthToDate, {}, uMonth, MomentAt(2026, 12, 1), FixedNow},
    {kToday, {}, uDay, MomentAt(2026, 12, 15), MomentAt(2026, 12, 16)},
    {kThis, {}, uWeek, MomentAt(2026, 12, 14), MomentAt(2026, 12, 21)},
    {kThis, {}, uQuarter, MomentAt(2026, 10, 1), MomentAt(2027, 1, 1)},
    {kLast, u"1"_s, uQuarter, MomentAt(2026, 7, 1), MomentAt(2026, 10, 1)},
    {kPast, u"24"_s, uHour, MomentAt(2026, 12, 14, 13, 45, 10), FixedNow},
    {kNext, u"2"_s, uMonth, MomentAt(2027, 1, 1), MomentAt(2027, 3, 1)},
    {kComing, u"7"_s, uDay, FixedNow, MomentAt(2026, 12, 22, 13, 45, 10)},
  };
  for (const TCase& c : cases) {
    const std::optional<Engine::TDynamicDateSpan> span = Engine::DynamicDateSpan(c.Kind, c.Value, c.Unit, FixedNow);
    ASSERT_TRUE(span) << c.Kind << " " << c.Unit;
    EXPECT_EQ(span->Start, c.Start) << c.Kind << " " << c.Unit;
    EXPECT_EQ(span->End, c.End) << c.Kind << " " << c.Unit;
  }
  // Expressions that do not hold: a count where none belongs, none or a bad one where it does,
  // kinds and units outside their ranges.
  const std::tuple<int32_t, QString, int32_t> refused[] = {
    {kToday, u"3"_s, uDay}, {kPast, QString(), uDay}, {kPast, u"0"_s, uDay}, {kLast, u"x"_s, uWeek},
    {kPast, u"1"_s, 8},     {10, QString(), uDay},    {-1, QString(), uDay},
  };
  // The span and the validation have to refuse the same expressions.
  for (const auto& [kind, value, unit] : refused) {
    EXPECT_FALSE(Engine::DynamicDateSpan(kind, value, unit, FixedNow)) << kind << " " << value.toStdString();
    EXPECT_FALSE(Engine::ValidateDynamicDateTime(0, kind, value.toUtf8().constData(), unit));
  }
  // One accepted expression shows that the validation does not simply refuse everything.
  EXPECT_TRUE(Engine::ValidateDynamicDateTime(0, kPast, "5", uDay));
}

TEST(EngineDynamicDates, FeaturedChoicesAndDisplays)
{
  // Both start at -1, so a call that sets nothing would show. The later calls reuse them, and the
  // check that the kind is still kPast depends on the first call having run.
  int32_t kind = -1, unit = -1;
  EXPECT_EQ(TextOf([&](char** t) { Engine::ConvertFeaturedDynamicDateTime(0, 14, &kind, t, &unit); }), u"5"_s);
  EXPECT_EQ(kind, kPast);
  EXPECT_EQ(unit, uDay);
  // Customize hands back no value and leaves the expression as it was.
  EXPECT_EQ(TextOf([&](char** t) { Engine::ConvertFeaturedDynamicDateTime(0, 19, &kind, t, &unit); }), std::nullopt);
  EXPECT_EQ(kind, kPast);
  // This choice has no count and so no value either, but unlike the one before it does set kind
  // and unit.
  EXPECT_EQ(TextOf([&](char** t) { Engine::ConvertFeaturedDynamicDateTime(0, 4, &kind, t, &unit); }), std::nullopt);
  EXPECT_EQ(kind, kThis);
  EXPECT_EQ(unit, uWeek);

  const auto display = [](int32_t k, const char* value, int32_t u) {
    return TextOf([&](char** t) { Engine::ObtainFilterDynamicDateTimeDisplay(0, k, value, u, t); });
  };
  EXPECT_EQ(display(kPast, "5", uDay), u"Past 5 Days"_s);
  // A count of 1 takes the unit in the singular, where 5 gives "Days".
  EXPECT_EQ(display(kLast, "1", uWeek), u"Last 1 Week"_s);
  EXPECT_EQ(display(kThis, "", uQuarter), u"This Quarter"_s);
  // This kind needs a count; without one there is no text at all, not a partial one.
  EXPECT_EQ(display(kPast, "", uDay), std::nullopt);

  const auto sample = [](int32_t fieldType) {
    return TextOf([&](char** t) { Engine::ObtainFilterDynamicDateTimeSampleValue(0, fieldType, kToday, "", uDay, t); });
  };
  // The sample call takes no moment, so the expected text is built from the current date instead
  // of FixedNow.
  const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
  // Both ends of the span are shown, and the end of today is tomorrow's date.
  EXPECT_EQ(sample(10), today + u" ~ "_s + QDate::currentDate().addDays(1).toString(u"yyyy-MM-dd"_s));
  EXPECT_EQ(sample(8), std::nullopt) << "a text field has no date sample";
}

TEST(EngineNaming, PropertiesOfAnObjectType)
{
  Engine::RegisterServerTypes();
  EXPECT_TRUE(Engine::ObtainPropertyIsSupported(0, 0, ObjectTypeNumber::Query, Engine::QueryProp::Path));
  // An unknown property of a known type and an unknown type both answer false.
  EXPECT_FALSE(Engine::ObtainPropertyIsSupported(0, 0, ObjectTypeNumber::Query, 99));
  EXPECT_FALSE(Engine::ObtainPropertyIsSupported(0, 0, 4321, 0));
}

} // namespace
