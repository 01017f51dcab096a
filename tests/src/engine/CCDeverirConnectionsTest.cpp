// What the facade hands the core library for connections at work, names and dynamic dates, and
// how it reads what comes back: one-item lists for single marks, error texts always assigned,
// colours with red moved to the low byte, texts that may be nil.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class CCDeverirConnections : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  TFacadeContext FContext;
};

// What the faked entries saw.
struct TSeenByEntries {
  static inline QList<TDeverirHandle> Servers;
  static inline const char* Error = nullptr;
};

uint8_t FakeMarkHidden(TDeverirHandle, TDeverirHandle list, uint8_t hidden, char** error)
{
  TSeenByEntries::Servers.clear();
  for (int64_t i = 0, n = LibCC::ptrVectorCount(list); i < n; ++i)
    TSeenByEntries::Servers.append(LibCC::ptrVectorItem(list, i));
  *error = TSeenByEntries::Error ? strdup(TSeenByEntries::Error) : nullptr;
  return hidden;
}

TEST_F(CCDeverirConnections, ASingleMarkIsAOneItemListAndTheErrorIsAlwaysAssigned)
{
  const TScopedEntry fake(LibCC::markServerAsHidden, &FakeMarkHidden);
  QString error = u"stale"_s;
  TSeenByEntries::Error = nullptr;
  EXPECT_TRUE(CCDeverir->markServerAsHidden(TDeverirHandle(42), true, error));
  EXPECT_EQ(TSeenByEntries::Servers, QList<TDeverirHandle>{42});
  EXPECT_TRUE(error.isEmpty());
  TSeenByEntries::Error = "not a connection";
  EXPECT_FALSE(CCDeverir->markServerAsHidden(QList<TDeverirHandle>{7, 8}, false, error));
  EXPECT_EQ(TSeenByEntries::Servers, (QList<TDeverirHandle>{7, 8}));
  EXPECT_EQ(error, u"not a connection"_s);
}

uint8_t FakeFlashback(TDeverirHandle, TDeverirHandle list)
{
  TSeenByEntries::Servers = {TDeverirHandle(list != 0 ? LibCC::ptrVectorCount(list) : -1)};
  return 1;
}

TEST_F(CCDeverirConnections, ANilRecycleBinListIsAnEmptyVector)
{
  const TScopedEntry fake(LibCC::flashbackMultipleRecycleBinObjects, &FakeFlashback);
  EXPECT_TRUE(CCDeverir->flashbackMultipleRecycleBinObjects(nullptr));
  EXPECT_EQ(TSeenByEntries::Servers, QList<TDeverirHandle>{0});
  // Without a client for recycle bins the engine answers that it cannot.
  EXPECT_FALSE(CCDeverir->purgeMultipleRecycleBinObjects(nullptr));
}

void FakeColours(TDeverirHandle, uint32_t index, uint8_t, TDeverirHandle* values)
{
  *values = LibCC::intVectorCreate();
  if (index == 0)
    LibCC::intVectorAppend(*values, int32_t(0xFF112233u));
}

TEST_F(CCDeverirConnections, ColoursComeBackWithRedInTheLowByte)
{
  const TScopedEntry fake(LibCC::obtainColorSeriesValues, &FakeColours);
  EXPECT_EQ(CCDeverir->obtainColorSeriesValues(0, false), QList<TColor>{TColor(0x00332211)});
  EXPECT_TRUE(CCDeverir->obtainColorSeriesValues(1, true).isEmpty());
}

void FakeConvert(TDeverirHandle, int32_t, int32_t* kind, char** value, int32_t* unit)
{
  *kind = DynamicDateTimePast;
  *unit = DynamicDateTimeUnitDay;
  *value = nullptr;
}

TEST_F(CCDeverirConnections, ANilValueTextLeavesTheValueEmpty)
{
  const TScopedEntry fake(LibCC::convertFeaturedDynamicDateTime, &FakeConvert);
  TCMFilterDynamicDateTime kind = DynamicDateTimeToday;
  TCMFilterDynamicDateTimeUnit unit = DynamicDateTimeUnitYear;
  QString value = u"7"_s;
  CCDeverir->convertFeaturedDynamicDateTime(FeaturedDynamicDateTimeCustomize, kind, value, unit);
  EXPECT_EQ(kind, DynamicDateTimePast);
  EXPECT_EQ(unit, DynamicDateTimeUnitDay);
  EXPECT_TRUE(value.isEmpty());

  // Through the real engine: a display for an expression that does not hold is empty.
  EXPECT_TRUE(
    CCDeverir->obtainFilterDynamicDateTimeDisplay(DynamicDateTimePast, QString(), DynamicDateTimeUnitDay).isEmpty());
  EXPECT_EQ(CCDeverir->obtainFilterDynamicDateTimeDisplay(DynamicDateTimePast, u"5"_s, DynamicDateTimeUnitDay),
            u"Past 5 Days"_s);
  EXPECT_EQ(CCDeverir->serviceProviderVersionNumToProductVersionStr(ccPGSQL, 0, 160002), u"PostgreSQL 16.2"_s);
}

void FakeUriServerLines(TDeverirHandle, TDeverirHandle, TDeverirHandle, void*, TDeverirHandle keys,
                        TDeverirHandle selected, TDeverirHandle uri)
{
  LibCC::strVectorAppend(keys, "Host");
  LibCC::strVectorAppend(keys, "Port");
  LibCC::strVectorAppend(selected, "db.example.org");
  LibCC::strVectorAppend(uri, "other.example.org");
  LibCC::strVectorAppend(uri, "5433");
}

uint8_t FakeHandleUri(TDeverirHandle, const char* uri, void*, const char* errorCode, const char* errorMessage, void*)
{
  TSeenByEntries::Servers = {TDeverirHandle(std::strlen(uri)), TDeverirHandle(std::strlen(errorCode)),
                             TDeverirHandle(std::strlen(errorMessage))};
  return 1;
}

// The compare lines are appended to what the lists hold, a missing value as an empty line; a URI
// and its error go over in their places; scheduled actions are not available here.
TEST_F(CCDeverirConnections, UriLinesAreAppendedAndScheduledActionsAreNotAvailable)
{
  {
    const TScopedEntry fake(LibCC::obtainURIServerDisplayProperties, &FakeUriServerLines);
    QStringList keys{u"kept"_s}, selected{u"kept"_s}, uri{u"kept"_s};
    CCDeverir->obtainURIServerDisplayProperties(1, 2, nullptr, keys, selected, uri);
    EXPECT_EQ(keys, (QStringList{u"kept"_s, u"Host"_s, u"Port"_s}));
    EXPECT_EQ(selected, (QStringList{u"kept"_s, u"db.example.org"_s, QString()}));
    EXPECT_EQ(uri, (QStringList{u"kept"_s, u"other.example.org"_s, u"5433"_s}));
  }
  {
    const TScopedEntry fake(LibCC::handleURI, &FakeHandleUri);
    EXPECT_TRUE(CCDeverir->handleURI(u"deverir://bi@x"_s, nullptr, u"denied"_s, u"No."_s, nullptr));
    EXPECT_EQ(TSeenByEntries::Servers, (QList<TDeverirHandle>{14, 6, 3}));
  }
  EXPECT_FALSE(CCDeverir->scheduleActionPrepareTask(1, nullptr));
  EXPECT_FALSE(CCDeverir->scheduleActionSetTask(1, nullptr, true));
  EXPECT_FALSE(CCDeverir->scheduleActionSetTaskSchedule(1));
  EXPECT_FALSE(CCDeverir->scheduleActionDeleteTaskSchedule(1));
}

} // namespace
