// The charts workspace's wrappers against the real stand-in: caches filled from the core
// library's property numbers, time and list texts, status and information lines, chart-type
// images and names, the shelf and join operations, and the object-type rows of the family.
#include "ChartsTestObjects.h"

#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsChartField.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsIntervalRefreshConfig.h"
#include "model/CMChartsJoin.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMChartsParameter.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMTimeTexts.h"
#include "model/ChartTypeNames.h"

#include "widgets/ChartsObjectImages.h"
#include "icons/ImageCollections.h"
#include "support/ScopedEntry.h"
#include "support/ImageCollectionsInUse.h"
#include "engine/LibCC.h"
#include "model/CMChartsObject.h"
#include "support/LocalTimeText.h"
#include "support/QtPrinters.h"
#include "support/LocaleFixture.h"

#include <QDateTime>
#include <QLocale>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ChartsTest;

namespace {

constexpr int64_t Created = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr int64_t Modified = 1710000000;

class CMChartsObjectsTest : public TChartsModelTest {};

TEST(CMTimeTexts, UnixTimesShowAsLocalTimeAndNoneAsEmpty)
{
  EXPECT_EQ(UnixTimeText(0), QString());
  EXPECT_EQ(UnixTimeText(Created), LocalText(Created));
  // Only 0 means "no time". A negative value is a real time before 1970, here one day before it.
  EXPECT_EQ(UnixTimeText(-86400), LocalText(-86400));
  EXPECT_EQ(ObjectTimeText(0), QString());
}

TEST_F(CMChartsObjectsTest, ADataSourceFetchesItsCachesByNumber)
{
  TCMChartsDataSource source;
  // The properties are written into a new core object and then fetched, so the checks that follow
  // compare caches with what was stored at each number.
  Fetch(source, Engine::ChartsType::DataSource, [](TCMObject& o) {
    o.writeString(TCMChartsDataSource::pnName, u"Orders"_s, -1);
    o.writeInt64(TCMChartsDataSource::pnCreateTime, Created, -1);
    o.writeBool(TCMChartsDataSource::pnIsArchiveMode, true, -1);
    o.insertString(TCMChartsDataSource::pnUsingObjects, u"Sales"_s, -1);
    o.insertString(TCMChartsDataSource::pnUsingObjects, u"Regions"_s, -1);
    o.writeString(TCMChartsDataSource::pnRemarks, u"one\ntwo\rthree\r\nfour"_s, -1);
  });
  EXPECT_EQ(source.FName_Cache, u"Orders"_s);
  EXPECT_TRUE(source.FIsArchiveMode_Cache);
  // The suffix is not stored anywhere; it is added from the archive flag, and the type text
  // follows the same flag.
  EXPECT_EQ(source.FDisplayName_Cache, u"Orders (Archive)"_s);
  EXPECT_EQ(source.GetObjectTypeString(), u"Data Source (Archive)"_s);
  // The stored list becomes one text joined by a comma and a space, and an empty list becomes an
  // empty text.
  EXPECT_EQ(source.FUsingObjects_Cache, u"Sales, Regions"_s);
  EXPECT_EQ(source.FUsedByObjects_Cache, QString());
  EXPECT_EQ(source.FCreateTime_Cache, LocalText(Created));
  EXPECT_EQ(source.FModifyTime_Cache, QString()); // 0 is no time, not 1970-01-01
  // All three kinds of line break end up as a carriage return and line feed. The pair that was
  // already there must not be doubled.
  EXPECT_EQ(source.FRemarks_Cache, u"one\r\ntwo\r\nthree\r\nfour"_s);
  EXPECT_FALSE(source.FIsUpdating);

  {
    const TCMReadWriteAccess access(source);
    // The getter returns the stored list item by item, where the cache above holds the joined
    // text.
    EXPECT_EQ(source.UsingObjects(), (QStringList{u"Sales"_s, u"Regions"_s}));
    source.SetIsArchiveMode(false);
    source.SetSampleMode(DatasetSamplingModeRandom);
    source.SetSampleUnit(DatasetSamplingUnitPercent);
    source.SetSampleRate(12.5);
    // Writing a property does not touch the caches; the name and type texts change to "Live" only
    // through this second fetch.
    source.fetchProperties();
    EXPECT_EQ(source.SampleMode(), DatasetSamplingModeRandom);
    EXPECT_EQ(source.SampleUnit(), DatasetSamplingUnitPercent);
    // 12.5 has an exact binary form, so a plain equality is enough.
    EXPECT_EQ(source.SampleRate(), 12.5);
  }
  EXPECT_EQ(source.FDisplayName_Cache, u"Orders (Live)"_s);
  EXPECT_EQ(source.GetObjectTypeString(), u"Data Source (Live)"_s);
}

TEST_F(CMChartsObjectsTest, AChartFetchesItsCachesAndEditsItsShelves)
{
  TCMChartsChart chart;
  Fetch(chart, Engine::ChartsType::Chart, [](TCMObject& o) {
    o.writeString(TCMChartsChart::pnName, u"Amount by region"_s, -1);
    // Type 11 is the pie chart, the same position as in the table of chart images further down,
    // and gives the type text below.
    o.writeInt(TCMChartsChart::pnChartType, 11, -1);
    o.writeInt64(TCMChartsChart::pnCreateTime, Created, -1);
    o.writeInt64(TCMChartsChart::pnModifyTime, Modified, -1);
    o.writeString(TCMChartsChart::pnRemarks, u"a\nb"_s, -1);
    o.insertString(TCMChartsChart::pnUsedByObjects, u"Board"_s, -1);
  });
  EXPECT_EQ(chart.FName_Cache, u"Amount by region"_s);
  EXPECT_EQ(chart.FDisplayName_Cache, u"Amount by region"_s);
  EXPECT_EQ(chart.FChartType_Cache, 11);
  EXPECT_EQ(chart.GetObjectTypeString(), u"Pie Chart"_s);
  EXPECT_EQ(chart.FCreateTime_Cache, LocalText(Created));
  EXPECT_EQ(chart.FModifyTime_Cache, LocalText(Modified));
  EXPECT_EQ(chart.FRemarks_Cache, u"a\r\nb"_s);
  EXPECT_EQ(chart.FUsedByObjects_Cache, u"Board"_s);

  // Adding, moving and removing fields changes the core object, so this scope stays open to the
  // end of the test.
  const TCMReadWriteAccess access(chart);
  const TDeverirHandle region = chart.addDimension(-1);
  // The shelf now reads month, region. Moving index 0 to 1 turns it into region, month, and
  // removing index 0 then leaves month alone.
  const TDeverirHandle month = chart.addDimension(0); // index 0 puts it first
  const TDeverirHandle amount = chart.addMeasure(-1);
  ASSERT_NE(region, 0u);
  // Adding to a shelf creates the field object and returns its handle; the caller does not bring
  // one along.
  EXPECT_EQ(Engine::ObjectTypeOf(region), int32_t(TCMObjectType::ChartsChartField));
  EXPECT_EQ(chart.DimensionsCount(), 2u);
  EXPECT_EQ(chart.GetDimension(0), month);
  chart.reorderDimension(0, 1);
  EXPECT_EQ(chart.GetDimension(0), region);
  EXPECT_EQ(chart.GetMeasure(0), amount);
  chart.removeDimensionAtIndex(0);
  EXPECT_EQ(chart.DimensionsCount(), 1u);
  EXPECT_EQ(chart.GetDimension(0), month);
  chart.removeAllMeasures();
  // Clearing the measures is checked after the dimensions were edited, as the two shelves are
  // separate lists.
  EXPECT_EQ(chart.MeasuresCount(), 0u);
}

TEST_F(CMChartsObjectsTest, ADashboardFetchesItsCachesAndLists)
{
  TCMChartsDashboard dashboard;
  Fetch(dashboard, Engine::ChartsType::Dashboard, [](TCMObject& o) {
    o.writeString(TCMChartsDashboard::pnName, u"Board"_s, -1);
    o.writeInt64(TCMChartsDashboard::pnCreateTime, Created, -1);
    o.writeString(TCMChartsDashboard::pnRemarks, u"x\r\ny"_s, -1);
    o.insertString(TCMChartsDashboard::pnUsingObjects, u"Pie"_s, -1);
    o.insertString(TCMChartsDashboard::pnUsingObjects, u"Bars"_s, -1);
    o.insertString(TCMChartsDashboard::pnDiagramNotes, u"first page"_s, -1);
    // An empty note still counts as a note and must keep its place in the list, as checked below.
    o.insertString(TCMChartsDashboard::pnDiagramNotes, QString(), -1);
  });
  EXPECT_EQ(dashboard.FDisplayName_Cache, u"Board"_s);
  EXPECT_EQ(dashboard.GetObjectTypeString(), u"Dashboard"_s);
  EXPECT_EQ(dashboard.FUsingObjects_Cache, u"Pie, Bars"_s);
  EXPECT_EQ(dashboard.FCreateTime_Cache, LocalText(Created));
  EXPECT_EQ(dashboard.FRemarks_Cache, u"x\r\ny"_s);

  const TCMReadWriteAccess access(dashboard);
  EXPECT_EQ(dashboard.DiagramNotes(), (QStringList{u"first page"_s, QString()}));
  EXPECT_EQ(dashboard.DataSourcesEarliestUpdateTimeStr(), QString());
  // This text is built from the stored time on each call, so it changes without another fetch.
  // Before the write the time is 0 and the text empty.
  dashboard.writeInt64(TCMChartsDashboard::pnDataSourcesEarliestUpdateTime, Modified, -1);
  EXPECT_EQ(dashboard.DataSourcesEarliestUpdateTimeStr(), LocalText(Modified));
  dashboard.SetCurrentDiagram(42);
  EXPECT_EQ(dashboard.CurrentDiagram(), 42);
}

TEST_F(CMChartsObjectsTest, ADashboardsIntervalRefreshIsReadOnItsHandle)
{
  // The refresh settings are an object of their own; the dashboard stores only the handle to it.
  const TDeverirHandle settings = NewObject(Engine::ChartsType::IntervalRefreshConfig);
  Write(settings, [](TCMObject& o) {
    o.writeInt(TCMChartsIntervalRefreshConfig::pnIntervalType, ChartsIntervalRefreshTypeCustom, -1);
    o.writeInt64(TCMChartsIntervalRefreshConfig::pnCustomIntervalValue, 90, -1);
    o.writeInt(TCMChartsIntervalRefreshConfig::pnCustomIntervalUnitType, ChartsIntervalRefreshTimeUnitSecond, -1);
  });
  TCMChartsDashboard dashboard;
  Fetch(dashboard, Engine::ChartsType::Dashboard,
        [settings](TCMObject& o) { o.writeObject(TCMChartsDashboard::pnIntervalRefreshConfig, settings, -1); });
  TCMChartsIntervalRefreshConfig config;
  {
    const TCMReadAccess access(dashboard);
    // The handle is read under the dashboard's scope and then kept, so that scope can close before
    // the settings are opened by their own.
    config.FCCHandle = dashboard.IntervalRefreshConfig();
  }
  const TCMReadAccess access(config);
  // The interval is kept as a value and a unit, here 90 and seconds, and neither is converted into
  // the other.
  EXPECT_EQ(config.IntervalType(), ChartsIntervalRefreshTypeCustom);
  EXPECT_EQ(config.CustomIntervalValue(), 90);
  EXPECT_EQ(config.CustomIntervalUnitType(), ChartsIntervalRefreshTimeUnitSecond);
}

TEST_F(CMChartsObjectsTest, AnUnknownObjectShowsItsKindAndOnlyItsIncompatibility)
{
  TCMChartsUnknownObject unknown;
  Fetch(unknown, Engine::ChartsType::UnknownObject, [](TCMObject& o) {
    o.writeString(TCMChartsUnknownObject::pnObjectName, u"Story 1"_s, -1);
    o.writeString(TCMChartsUnknownObject::pnObjectTypeDisplayName, u"Story"_s, -1);
  });
  EXPECT_EQ(unknown.FName_Cache, u"Story 1"_s);
  EXPECT_EQ(unknown.FDisplayName_Cache, u"Story 1"_s);
  // The kind shown is a text stored with the object itself, whereas a dashboard's kind is fixed by
  // its class.
  EXPECT_EQ(unknown.GetObjectTypeString(), u"Story"_s);
  unknown.FPending_Cache = u"pending"_s; // no status lines but the incompatibility
  TCMInfoLines lines;
  unknown.getObjectInfo(lines);
  // The line starts with 496, which is also the image index the test at the end expects for
  // unknown and fully incompatible objects. With no explaining text it shows "--", and the pending
  // text does not appear.
  EXPECT_EQ(Texts(lines), QStringList{u"496=--"_s});
}

struct TStatusCase {
  const char* Label;
  QString Pending;
  QString Error;
  TCMJsonForwardCompatibleState State;
  QString Incompatible;
  QStringList Lines;
};

// The model fixture is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CMChartsStatusLines : public TChartsModelTest, public testing::WithParamInterface<TStatusCase> {};

TEST_P(CMChartsStatusLines, PrecedeTheGeneralLinesInTheirOrder)
{
  const TStatusCase& c = GetParam();
  TCMChartsDashboard dashboard;
  Fetch(dashboard, Engine::ChartsType::Dashboard, [](TCMObject&) {});
  // The four status values are put straight into the caches. The lines are built from those, so no
  // core object in such a state is needed.
  dashboard.FPending_Cache = c.Pending;
  dashboard.FError_Cache = c.Error;
  dashboard.FCompatibleState_Cache = c.State;
  dashboard.FIncompatibleError_Cache = c.Incompatible;
  TCMInfoLines lines;
  dashboard.getObjectInfo(lines);
  // The general lines follow, the same whatever the status.
  const QStringList general{u"Created Date=--"_s, u"Modified Date=--"_s, u"Remarks=--"_s};
  // Comparing the whole list checks the order as well: pending, error, incompatibility, then the
  // general lines.
  EXPECT_EQ(Texts(lines), c.Lines + general);
}

// A compatible object ignores its incompatibility text, and so does the unknown state. A partly
// incompatible one shows the text under 229, while a fully incompatible one has its line under 496
// even without a text.
INSTANTIATE_TEST_SUITE_P(
  Cases, CMChartsStatusLines,
  testing::Values(
    TStatusCase{"None", {}, {}, JsonForwardCompatibleStateCompatible, u"ignored"_s, {}},
    TStatusCase{"All",
                u"unsaved"_s,
                u"no field"_s,
                JsonForwardCompatibleStatePartiallyIncompatible,
                u"newer"_s,
                {u"371=unsaved"_s, u"167=no field"_s, u"229=newer"_s}},
    TStatusCase{"FullyIncompatibleWithoutText", {}, {}, JsonForwardCompatibleStateFullyIncompatible, {}, {u"496=--"_s}},
    TStatusCase{"UnknownState", {}, u"bad"_s, JsonForwardCompatibleStateUnknown, u"why"_s, {u"167=bad"_s}}),
  [](const testing::TestParamInfo<TStatusCase>& info) { return std::string(info.param.Label); });

// Under the en_US locale, whatever the machine's.
class CMChartsInfoLines : public TChartsModelTest {
  // As a member the locale is set before SetUp runs and stays in force for the whole test.
  TLocaleScope FEnglish{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(CMChartsInfoLines, ADataSourceShowsItsCachedTimesAndRemarks)
{
  TCMChartsDataSource source;
  Fetch(source, itDataSource, [](TCMObject& o) {
    o.writeInt64(TCMChartsDataSource::pnCreateTime, Created, -1);
    o.writeString(TCMChartsDataSource::pnRemarks, u"kept"_s, -1);
  });
  // The refresh time is already a finished text in the cache and is shown as it stands. The create
  // time comes from the stored number, and the modify time was never written, hence "--".
  source.FDataRefreshTime_Cache = u"2024-01-02 03:04:05"_s;
  source.FError_Cache = u"broken"_s;
  TCMInfoLines lines;
  source.getObjectInfo(lines);
  EXPECT_EQ(Texts(lines), (QStringList{u"167=broken"_s, u"Create Time="_s + LocalText(Created), u"Modify Time=--"_s,
                                       u"Data Refresh Time=2024-01-02 03:04:05"_s, u"Remarks=kept"_s}));
}

TEST_F(CMChartsInfoLines, AParameterShowsItsTypesInWordsAndNoStatusLines)
{
  TCMChartsParameter parameter;
  Fetch(parameter, itParameter, [](TCMObject& o) {
    o.writeString(TCMChartsParameter::pnName, u"Region"_s, -1);
    // The level is stored as a number but shown by its separate display name. That name is not
    // written here, so the cache is empty and the line reads "Levels=--" despite the 3.
    o.writeInt(TCMChartsParameter::pnSupportLevels, 3, -1);
    o.writeInt(TCMChartsParameter::pnDataType, ChartsFieldTypeDateTime, -1);
    o.writeString(TCMChartsParameter::pnCurrentValue, u"2024"_s, -1);
    // The information line prefers this display value, "Year 2024", while the cache of the current
    // value keeps the raw "2024".
    o.writeString(TCMChartsParameter::pnDisplayCurrentValue, u"Year 2024"_s, -1);
    o.writeInt(TCMChartsParameter::pnAllowedValueType, ChartsParameterAllowedValueTypeList, -1);
    o.writeString(TCMChartsParameter::pnRemarks, u"as\nstored"_s, -1);
  });
  EXPECT_EQ(parameter.FName_Cache, u"Region"_s);
  EXPECT_EQ(parameter.FSupportLevels_Cache, 3);
  EXPECT_EQ(parameter.FSupportLevelsDisplayName_Cache, QString());
  EXPECT_EQ(parameter.FCurrentValue_Cache, u"2024"_s);
  EXPECT_EQ(parameter.FRemarks_Cache, u"as\nstored"_s); // line breaks as stored
  EXPECT_EQ(parameter.GetObjectTypeString(), u"Parameter"_s);
  EXPECT_EQ(parameter.GetImageIndex(), 368);
  EXPECT_EQ(parameter.GetImage64Str(), u"PARAMETERS_64"_s);
  // Unlike a data source or dashboard, a parameter leaves its error out of the lines, so this text
  // must not show up.
  parameter.FError_Cache = u"not shown"_s;
  TCMInfoLines lines;
  parameter.getObjectInfo(lines);
  EXPECT_EQ(Texts(lines), (QStringList{u"Levels=--"_s, u"Data Type=Date Time"_s, u"Current Value=Year 2024"_s,
                                       u"Allowed Values=List"_s, u"Remarks=as\nstored"_s}));
}

TEST(CMChartsParameterTexts, NameTheDataTypesAndAllowedValues)
{
  TCMChartsParameter parameter;
  // The texts depend on the cached type alone, so the loop sets the cache directly. The integer
  // type has no text of its own and gives an empty one; floating-point values are the ones called
  // "Number".
  const std::pair<TCMChartsFieldType, QString> dataTypes[] = {
    {ChartsFieldTypeDouble, u"Number"_s}, {ChartsFieldTypeString, u"String"_s},      {ChartsFieldTypeDate, u"Date"_s},
    {ChartsFieldTypeTime, u"Time"_s},     {ChartsFieldTypeDateTime, u"Date Time"_s}, {ChartsFieldTypeInt, QString()},
  };
  for (const auto& [type, text] : dataTypes) {
    parameter.FDataType_Cache = type;
    EXPECT_EQ(parameter.DataTypeStr_Cache(), text) << type;
  }
  // Plain integers are cast below so that 3, one past the last known value, can be tried; it gives
  // an empty text.
  const std::pair<int32_t, QString> allowed[] = {{0, u"Any"_s}, {1, u"List"_s}, {2, u"Range"_s}, {3, QString()}};
  for (const auto& [type, text] : allowed) {
    parameter.FAllowedValueType_Cache = TCMChartsParameterAllowedValueType(type);
    EXPECT_EQ(parameter.AllowedValueTypeStr_Cache(), text) << type;
  }
}

TEST(ChartTypeNames, GiveEachTypeItsImageAndName)
{
  // The position in this array is the chart type, 0 to 22, so the order matters and a new type
  // belongs at the end.
  const char* const images[] = {
    "CHARTS_BAR_VERTICAL_64",
    "CHARTS_BAR_VERTICAL_STACKED_64",
    "CHARTS_BAR_HORIZONTAL_64",
    "CHARTS_BAR_HORIZONTAL_STACKED_64",
    "CHARTS_LINE_64",
    "CHARTS_AREA_64",
    "CHARTS_AREA_STACKED_64",
    "CHARTS_LINEBAR_64",
    "CHARTS_LINEBAR_STACKED_64",
    "CHARTS_WATERFALL_64",
    "CHARTS_TORNADO_64",
    "CHARTS_PIE_64",
    "CHARTS_DONUT_64",
    "CHARTS_SCATTER_64",
    "CHARTS_HEATMAP_64",
    "CHARTS_TREEMAP_64",
    "CHARTS_VALUE_64",
    "CHARTS_TREND_64",
    "CHARTS_KPI_64",
    "CHARTS_GAUGE_64",
    "CHARTS_TABLE_64",
    "CHARTS_PIVOTTABLE_64",
    "CHARTS_CONTROL_64",
  };
  for (int32_t type = 0; type < int32_t(std::size(images)); ++type)
    EXPECT_EQ(GetChartTypeImageName(type), QString::fromLatin1(images[type])) << type;
  // 23 is the first number past the table and -1 lies below it. Both fall back to the vertical bar
  // image, whereas the display name of an unknown type is empty.
  for (const int32_t unknown : {23, -1})
    EXPECT_EQ(GetChartTypeImageName(unknown), u"CHARTS_BAR_VERTICAL_64"_s) << unknown;

  EXPECT_EQ(ObtainChartTypeDisplayName(0), u"Vertical Bar Chart"_s);
  EXPECT_EQ(ObtainChartTypeDisplayName(14), u"Heatmap"_s);
  EXPECT_EQ(ObtainChartTypeDisplayName(22), u"Control"_s);
  EXPECT_EQ(ObtainChartTypeDisplayName(23), QString());
  EXPECT_EQ(ObtainChartTypeDisplayName(-1), QString());
}

TEST_F(CMChartsObjectsTest, AJoinAddsAndRemovesItsConditions)
{
  TCMChartsDataSourceJoin join;
  join.FCCHandle = NewObject(Engine::ChartsType::DataSourceJoin);
  const TCMReadWriteAccess access(join);
  join.SetJoinType(ChartsDataSourceJoinTypeLeft);
  EXPECT_EQ(join.JoinType(), ChartsDataSourceJoinTypeLeft);
  const TDeverirHandle second = join.addJoinCondition(-1);
  // Index 0 puts the later condition in front, so the variables are named by their place in the
  // list and not by when they were added.
  const TDeverirHandle first = join.addJoinCondition(0);
  EXPECT_EQ(Engine::ObjectTypeOf(first), int32_t(TCMObjectType::ChartsDataSourceJoinCondition));
  EXPECT_EQ(join.GetJoinCondition(0), first);
  EXPECT_EQ(join.GetJoinCondition(1), second);
  join.removeJoinConditionAtIndex(0);
  EXPECT_EQ(join.JoinConditionsCount(), 1u);
  // The same index is removed twice: after the first removal the remaining condition has moved up
  // to 0.
  join.removeJoinConditionAtIndex(0);
  EXPECT_EQ(join.JoinConditionsCount(), 0u);

  TCMChartsDataSourceJoinCondition condition;
  // The condition is created by the join and then edited through its own wrapper and scope while
  // the join is still open.
  condition.FCCHandle = join.addJoinCondition(-1);
  const TCMReadWriteAccess conditionAccess(condition);
  condition.SetLeftFieldName(u"region_id"_s);
  condition.SetRightCustomCondition(u"id + 1"_s);
  EXPECT_EQ(condition.LeftFieldName(), u"region_id"_s);
  EXPECT_EQ(condition.RightCustomCondition(), u"id + 1"_s);
}

TEST_F(CMChartsObjectsTest, AChartFieldReadsItsNamesAndRanges)
{
  TCMChartsChartField field;
  Fetch(field, Engine::ChartsType::ChartField, [](TCMObject& o) {
    o.writeString(TCMChartsChartField::pnName, u"amount"_s, -1);
    o.writeString(TCMChartsChartField::pnDisplayName, u"SUM(amount)"_s, -1);
  });
  EXPECT_EQ(field.FName_Cache, u"amount"_s);
  // A field has a display name property of its own; a chart, in contrast, repeats its name.
  EXPECT_EQ(field.FDisplayName_Cache, u"SUM(amount)"_s);

  TCMChartsChartFieldRangeInfo range;
  range.FCCHandle = NewObject(Engine::ChartsType::ChartFieldRangeInfo);
  const TCMReadWriteAccess access(range);
  // The stops are stored as texts, and appending keeps them in the order given, so "50" ends up at
  // index 2.
  for (const QString& stop : {u"10"_s, u"20"_s, u"50"_s})
    range.addCustomRange(stop, -1);
  EXPECT_EQ(range.CustomRangesCount(), 3u);
  EXPECT_EQ(range.GetCustomRange(2), u"50"_s);
  range.removeAllCustomRanges();
  EXPECT_EQ(range.CustomRangesCount(), 0u);
}

class CMChartsObjectTypeRows : public TChartsModelTest {
protected:
  void SetUp() override
  {
    TChartsModelTest::SetUp();
    // The rows come after the base fixture's own set-up and are taken out again in TearDown, so
    // they hold only for the tests of this class.
    RegisterChartsObjectTypeRows();
  }
  void TearDown() override { UnregisterChartsObjectTypeRows(); }
};

// A dynamic_cast would also accept a class derived from T, so the exact class is compared. The
// null check has to come first, because typeid on a dereferenced null pointer throws.
template <class T>
bool IsExactly(TCMBase* wrapper)
{
  return wrapper != nullptr && typeid(*wrapper) == typeid(T);
}

TEST_F(CMChartsObjectTypeRows, MakeTheRightWrapperForEachChartsObject)
{
  using TCheck = bool (*)(TCMBase*);
  // Each row pairs a type number with a check for one class. Plain function pointers make it
  // possible to hold checks for different classes in one array and run them in one loop.
  const std::pair<int32_t, TCheck> rows[] = {
    {Engine::ChartsType::Chart, IsExactly<TCMChartsChart>},
    {Engine::ChartsType::DashboardChart, IsExactly<TCMChartsDashboardChart>},
    {Engine::ChartsType::ChartField, IsExactly<TCMChartsChartField>},
    {Engine::ChartsType::Dashboard, IsExactly<TCMChartsDashboard>},
    {Engine::ChartsType::DataSource, IsExactly<TCMChartsDataSource>},
    {Engine::ChartsType::DataSourceJoin, IsExactly<TCMChartsDataSourceJoin>},
    {Engine::ChartsType::DataSourceJoinCondition, IsExactly<TCMChartsDataSourceJoinCondition>},
    {Engine::ChartsType::DataSourceJoinTreeNode, IsExactly<TCMChartsDataSourceJoinTreeNode>},
    {Engine::ChartsType::Workspace, IsExactly<TCMChartsWorkspace>},
    {Engine::ChartsType::UnknownObject, IsExactly<TCMChartsUnknownObject>},
    {Engine::ChartsType::Parameter, IsExactly<TCMChartsParameter>},
  };
  for (const auto& [type, isRightClass] : rows) {
    // This wrapper is made outside the registry, so the test owns it and frees it at the end of
    // each round.
    const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(NewObject(type)));
    EXPECT_TRUE(isRightClass(wrapper.get())) << type;
  }
  // Made on a handle by their users, never from the table.
  for (const int32_t type : {Engine::ChartsType::ChartFieldRangeInfo, Engine::ChartsType::IntervalRefreshConfig})
    EXPECT_EQ(ObtainClassForObjectType(type), nullptr) << type;
}

TEST_F(CMChartsObjectTypeRows, ATreeNodeShowsItsDisplayName)
{
  const TDeverirHandle handle = NewObject(Engine::ChartsType::DataSourceJoinTreeNode);
  Write(handle, [](TCMObject& o) {
    o.writeString(TCMChartsDataSourceJoinTreeNode::pnDisplayName, u"orders (main)"_s, -1);
    o.writeInt(TCMChartsDataSourceJoinTreeNode::pnServerConnType, ccSQLITE, -1);
  });
  // This one comes from the registry, which keeps it; the test must not delete it.
  TCMBase* node = ObtainCMBase(handle, true);
  ASSERT_TRUE(IsExactly<TCMChartsDataSourceJoinTreeNode>(node));
  const TCMReadAccess access(*node);
  node->fetchProperties();
  EXPECT_EQ(node->FDisplayName_Cache, u"orders (main)"_s);
  // The static_cast relies on the exact class check above, and the connection type is read from
  // the core object while the scope is still open.
  EXPECT_EQ(static_cast<TCMChartsDataSourceJoinTreeNode*>(node)->ServerConnType(), ccSQLITE);
}

// The small image of a charts object follows its class, its chart type and its display status;
// a fully incompatible object and an unknown one show the unknown image whatever their status, and
// a parameter shows its own without a call to the core library.
struct TImageRuleCore {
  // The functions below stand in for entries of the core library and cannot capture anything, so
  // their answers and the call count are static. They ignore the handles, so each case sets the
  // answers just before it asks.
  static inline int32_t Status = 0;
  static inline int32_t State = 0;
  static inline int Calls = 0;
  static int32_t DisplayStatus(TDeverirHandle, TDeverirHandle, TDeverirHandle)
  {
    ++Calls;
    return Status;
  }
  static int32_t CompatibleState(TDeverirHandle, TDeverirHandle, TDeverirHandle)
  {
    ++Calls;
    return State;
  }
};

TEST_F(CMChartsObjectsTest, AnObjectsImageFollowsItsClassTypeStatusAndCompatibility)
{
  // The image collections must be in place before the first lookup by name, which already happens
  // while the cases are being built.
  const TImageCollectionsInUse images;
  const TScopedEntry status(LibCC::chartsWorkspaceFormObtainObjectDisplayStatus, &TImageRuleCore::DisplayStatus);
  const TScopedEntry state(LibCC::chartsWorkspaceFormObtainForwardCompatibleState, &TImageRuleCore::CompatibleState);
  const auto chartOf = [](int32_t type) {
    auto chart = std::make_shared<TCMChartsChart>();
    // The chart type has to be in the cache for the image to follow it, so charts are fetched; the
    // other objects below get only a handle.
    Fetch(*chart, Engine::ChartsType::Chart, [type](TCMObject& o) { o.writeInt(TCMChartsChart::pnChartType, type, -1); });
    return std::shared_ptr<TCMBase>(chart);
  };
  const auto wrapperOf = [](auto wrapper, int32_t type) {
    wrapper->FCCHandle = NewObject(type);
    return std::shared_ptr<TCMBase>(wrapper);
  };
  const auto line = chartOf(4);
  // Images are looked up by name, so the expected values follow the collection if its order
  // changes.
  const auto named = [](const QString& name) { return ImageCollection16x16->IndexOf(name); };
  const auto source = wrapperOf(std::make_shared<TCMChartsDataSource>(), Engine::ChartsType::DataSource);
  const auto dashboard = wrapperOf(std::make_shared<TCMChartsDashboard>(), Engine::ChartsType::Dashboard);
  // The handle belongs to a chart on purpose: the wrapper's class has to decide on the unknown
  // image, not the type of the object behind it.
  const auto unknown = wrapperOf(std::make_shared<TCMChartsUnknownObject>(), Engine::ChartsType::Chart);
  const auto parameter = wrapperOf(std::make_shared<TCMChartsParameter>(), Engine::ChartsType::Parameter);
  constexpr int32_t Partly = JsonForwardCompatibleStatePartiallyIncompatible;
  constexpr int32_t Fully = JsonForwardCompatibleStateFullyIncompatible;
  // Status 1 picks the error image, 2 the pending one, and 3 counts as normal. Partial
  // incompatibility changes nothing, but full incompatibility overrides the status with 496. Chart
  // types outside the table give -1 here, although their image name falls back to the bar chart.
  const struct {
    const char* What;
    std::shared_ptr<TCMBase> Object;
    int32_t Status;
    int32_t State;
    int Expected;
  } cases[] = {
    {"a line chart", line, 0, 0, named(u"OV_Charts_Line"_s)},
    {"a line chart in error", line, 1, 0, named(u"OV_Charts_Line_Error"_s)},
    {"a pending line chart", line, 2, 0, named(u"OV_Charts_Line_Pending"_s)},
    {"status 3 shows as normal", line, 3, 0, named(u"OV_Charts_Line"_s)},
    {"a partly incompatible chart", line, 1, Partly, named(u"OV_Charts_Line_Error"_s)},
    {"a fully incompatible chart", line, 2, Fully, 496},
    {"a chart of type 23", chartOf(23), 0, 0, -1},
    {"a chart of type -1", chartOf(-1), 0, 0, -1},
    {"a pending data source", source, 2, 0, named(u"OV_DataSource_Pending"_s)},
    {"a dashboard in error", dashboard, 1, 0, named(u"OV_Dashboard_Error"_s)},
    {"a fully incompatible dashboard", dashboard, 0, Fully, 496},
    {"an unknown object in error", unknown, 1, 0, 496},
    {"a pending unknown object", unknown, 2, 0, 496},
    {"a parameter", parameter, 1, Fully, 368},
  };
  for (const auto& test : cases) {
    // The trace adds the case's description to a failure, as all cases share the one expectation
    // below.
    SCOPED_TRACE(test.What);
    TImageRuleCore::Status = test.Status;
    TImageRuleCore::State = test.State;
    EXPECT_EQ(ObtainChartsObjectImageIndex(test.Object.get(), 1), test.Expected);
  }
  // The expected values come from the same lookup by name, so a missing image could be "not found"
  // on both sides and still compare equal. This rules that out for the pending line image.
  EXPECT_GE(named(u"OV_Charts_Line_Pending"_s), 0);
  // The cases above have already counted calls, so the counter starts again from zero for this
  // single question.
  TImageRuleCore::Calls = 0;
  ObtainChartsObjectImageIndex(parameter.get(), 1);
  EXPECT_EQ(TImageRuleCore::Calls, 0) << "a parameter asks the core library nothing";
}

} // namespace
