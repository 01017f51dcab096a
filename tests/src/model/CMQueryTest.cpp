// Saved queries and profiles as object lists show them: icons and type texts by kind and cloud
// state, the query columns, their order, and the object-type rows.
#include "model/CMQuery.h"

#include "model/CMObjectTypeTable.h"
#include "model/CMServerObjectTypeRows.h"

#include "ModelTestObjects.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks what queries, profiles and pipeline files show in object lists, mostly by filling the
// cache fields of bare wrappers that have no stored object behind them. One table of cloud states
// drives the icon and type-text checks of queries, and a second one those of pipeline files. The
// column tests depend on US English number formatting, so they switch the default locale and put
// the earlier one back in their last step. The object-type tests work differently: their fixture
// registers the server rows around each test, and the profile there reads its text from a real
// table under a real server.
struct TQueryStateCase {
  bool Cloud;
  TCMCloudSyncStatus Status;
  int32_t Image;
  QString Type;
};

// A sync status counts only on a cloud object: the first row holds a conflict with the cloud flag
// off and still expects the plain icon 402 and the bare text. A ready cloud query gets its own
// icon, 408, but no suffix.
TEST(CMQueryStates, ChooseTheImageAndTypeText)
{
  const TQueryStateCase cases[] = {
    {false, CloudSyncStatusConflict, 402, u"Query"_s},
    {true, CloudSyncStatusConflict, 403, u"Query (Conflict)"_s},
    {true, CloudSyncStatusPending, 405, u"Query (Pending)"_s},
    {true, CloudSyncStatusReady, 408, u"Query"_s},
  };
  for (const TQueryStateCase& c : cases) {
    TCMQuery query;
    query.FIsCloudObject_Cache = c.Cloud;
    query.FCloudSyncStatus_Cache = c.Status;
    EXPECT_EQ(query.GetImageIndex(), c.Image) << c.Type.toStdString();
    EXPECT_EQ(query.GetObjectTypeString(), c.Type);
    EXPECT_EQ(query.GetImage64Str(), u"QUERY_64"_s);
  }
  // Without the features of the program's edition (no facade here): the plain icons.
  TCMTableProfile table;
  EXPECT_EQ(table.GetImageIndex(), 161);
  EXPECT_EQ(table.GetImage64Str(), u"TABLE_PROFILE_ENT_64"_s);
  // The cloud flag and a pending status together move the same table profile from icon 161 to 469,
  // so the icon is worked out from the fields at each call.
  table.FIsCloudObject_Cache = true;
  table.FCloudSyncStatus_Cache = CloudSyncStatusPending;
  EXPECT_EQ(table.GetImageIndex(), 469);
  TCMViewSchemaAnalysisProfile analysis;
  EXPECT_EQ(analysis.GetImageIndex(), 419);
  EXPECT_EQ(analysis.GetImage64Str(), u"SCHEMAANALYSIS_PROFILE_64_ENT"_s);
  EXPECT_EQ(analysis.GetObjectTypeString(), u"Schema Analysis Profile"_s);
}

TEST(CMQueryStates, ProfileKindsShowTheirIconAndType)
{
  const std::tuple<std::shared_ptr<TCMBase>, int32_t, QString, QString> cases[] = {
    {std::make_shared<TCMTableImportProfile>(), 227, u"IMPORT_64"_s, u"Import Profile"_s},
    {std::make_shared<TCMQueryExportProfile>(), 172, u"EXPORT_64"_s, u"Export Profile"_s},
    {std::make_shared<TCMDataPumpExportProfile>(), 145, u"DATA_PUMP_PROFILE_64"_s, u"Export Profile"_s},
    {std::make_shared<TCMBackupProfile>(), 37, u"BACKUP_PROFILE_64"_s, u"Backup Profile"_s},
    {std::make_shared<TCMRedisPubSubProfile>(), 399, u"PUBSUB_64"_s, u"Pub/Sub"_s},
  };
  // The calls go through a TCMBase pointer, so each row checks the answer of the concrete class
  // and not one fixed by the static type.
  for (const auto& [profile, image, image64, type] : cases) {
    EXPECT_EQ(profile->GetImageIndex(), image) << type.toStdString();
    EXPECT_EQ(profile->GetImage64Str(), image64);
    EXPECT_EQ(profile->GetObjectTypeString(), type);
    EXPECT_TRUE(profile->GetCanRename());
    // The file size column belongs to queries; a profile answers it with an empty text.
    EXPECT_TRUE(profile->getDetailViewValue(loQueryFileSize).isEmpty());
  }
}

TEST(CMQueryColumns, ShowTheFileAndCompareOnlyQueries)
{
  // A default-constructed QLocale takes the current default, so this copy has to be made before
  // setDefault replaces it.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  TCMQuery a2;
  TCMQuery a10;
  a2.FFileSize_Cache = 1500;
  // The column rounds up to whole kilobytes: 1500 / 1024 is 1.46, shown as 2 KB. The pane text
  // below keeps two decimals and adds the exact byte count.
  EXPECT_EQ(a2.getDetailViewValue(loQueryFileSize), u"2 KB"_s);
  EXPECT_EQ(a2.getDetailViewValue(loQueryUpdateTime), QString()) << "a time of 0 shows nothing";
  EXPECT_EQ(a2.getDetailViewValue(loChartsFileSize), QString());
  QString pane;
  ASSERT_TRUE(a2.formatToStringHandle(TCMFile::FileSizeInfoKey, &a2.FFileSize_Cache, pane));
  EXPECT_EQ(pane, u"1.46 KB (1,500)"_s);

  a2.FIsCloudObject_Cache = a10.FIsCloudObject_Cache = true;
  a2.FCloudCreatedUser_Cache = u"a2"_s;
  a10.FCloudCreatedUser_Cache = u"a10"_s;
  EXPECT_EQ(a2.getDetailViewValue(loQueryCreatedUser), u"a2"_s);
  // Digits compare as numbers, so a2 comes before a10; a plain text comparison would put a10 first
  // because '1' sorts before '2'.
  EXPECT_LT(a2.compareWith(&a10, loQueryCreatedUser), 0);
  // Only a2 was given a size, so its 1500 ranks above the value a10 starts with.
  EXPECT_GT(a2.compareWith(&a10, loQueryFileSize), 0);
  TCMTableExportProfile profile;
  // An object of another class compares as equal, whatever size this query has.
  EXPECT_EQ(a2.compareWith(&profile, loQueryFileSize), 0);
  QLocale::setDefault(saved);
}

TEST(CMPipelineFileStates, ChooseTheImageAndTypeTextAndKeepTheCloudNumbers)
{
  const TQueryStateCase cases[] = {
    {false, CloudSyncStatusConflict, 1, u"Aggregation Pipeline"_s},
    {true, CloudSyncStatusConflict, 2, u"Aggregation Pipeline (Conflict)"_s},
    {true, CloudSyncStatusPending, 5, u"Aggregation Pipeline (Pending)"_s},
    {true, CloudSyncStatusReady, 6, u"Aggregation Pipeline"_s},
  };
  for (const TQueryStateCase& c : cases) {
    TCMAggregationPipelineFile_MONGODB file;
    file.FIsCloudObject_Cache = c.Cloud;
    file.FCloudSyncStatus_Cache = c.Status;
    EXPECT_EQ(file.GetImageIndex(), c.Image) << c.Type.toStdString();
    EXPECT_EQ(file.GetObjectTypeString(), c.Type);
    EXPECT_EQ(file.GetImage64Str(), u"AGGREGATION_PIPELINE_64"_s);
    EXPECT_TRUE(file.GetCanRename());
  }
  // Unlike a plain profile, a pipeline file reads its cloud state as a query does.
  TCMAggregationPipelineFile_MONGODB file;
  TCMQuery query;
  TCMTableExportProfile plain;
  EXPECT_EQ(file.FIsCloudObjectPropertyIndex, query.FIsCloudObjectPropertyIndex);
  EXPECT_EQ(file.FCloudSyncStatusPropertyIndex, query.FCloudSyncStatusPropertyIndex);
  EXPECT_EQ(file.FVirtualGroupPropertyIndex, query.FVirtualGroupPropertyIndex);
  // The equalities above would also hold if both sides were -1, the index of a property that does
  // not exist, so this line proves that the shared index is a real one.
  EXPECT_GE(file.FIsCloudObjectPropertyIndex, 0);
  EXPECT_EQ(plain.FIsCloudObjectPropertyIndex, -1);
}

TEST(CMPipelineFileColumns, ShowTheirOwnColumnsAndCompareOnlyPipelineFiles)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  TCMAggregationPipelineFile_MONGODB small;
  TCMAggregationPipelineFile_MONGODB large;
  small.FFileSize_Cache = 1024;
  large.FFileSize_Cache = 1025;
  // Times are counted in days from 1899-12-30: 45000 is 2023-03-15 and the half day is noon. Both
  // files share the value, so the modify time column has to give order 0.
  small.FModifyTime_Cache = large.FModifyTime_Cache = 45000.5;
  // The access times differ on purpose: order 0 in that column then means it is not compared at
  // all, not that two equal values met.
  small.FAccessTime_Cache = 1;
  large.FAccessTime_Cache = 2;
  // Each row holds a column, the text of the small file and the order of small against large. The
  // query's size column is listed too, to show that a pipeline file leaves it empty although its
  // own size is set.
  const std::tuple<TLvMainColumn, QString, int32_t> cases[] = {
    {loAggregationPipelineFileSizeMONGODB, u"1 KB"_s, -1},
    {loAggregationPipelineModifyTimeMONGODB, u"2023-03-15 12:00:00"_s, 0},
    {loAggregationPipelineCreateTimeMONGODB, QString(), 0},
    {loAggregationPipelineAccessTimeMONGODB, QString(), 0},
    {loAggregationPipelinePathMONGODB, QString(), 0},
    {loQueryFileSize, QString(), 0},
    {loNone, QString(), 0},
  };
  for (const auto& [column, text, order] : cases) {
    EXPECT_EQ(small.getDetailViewValue(column), text) << column;
    EXPECT_EQ(small.compareWith(&large, column), order) << column;
    // Swapping the two sides must flip the sign, so -1 for the size becomes 1 and an order of 0
    // stays 0.
    EXPECT_EQ(large.compareWith(&small, column), -order) << column;
  }
  // One byte over a full kilobyte is enough to round up: 1024 shows as 1 KB, 1025 as 2 KB.
  EXPECT_EQ(large.getDetailViewValue(loAggregationPipelineFileSizeMONGODB), u"2 KB"_s);
  small.FIsCloudObject_Cache = large.FIsCloudObject_Cache = true;
  small.FCloudModifiedUser_Cache = u"a2"_s;
  large.FCloudModifiedUser_Cache = u"a10"_s;
  EXPECT_EQ(small.getDetailViewValue(loAggregationPipelineModifiedUser), u"a2"_s);
  EXPECT_LT(small.compareWith(&large, loAggregationPipelineModifiedUser), 0);
  TCMQuery query;
  // The sizes 1 and 1024 would give an order if they were compared; the 0 below shows that a query
  // is not taken for a pipeline file.
  query.FFileSize_Cache = 1;
  EXPECT_EQ(small.compareWith(&query, loAggregationPipelineFileSizeMONGODB), 0);
  QString pane;
  ASSERT_TRUE(small.formatToStringHandle(TCMFile::FileSizeInfoKey, &small.FFileSize_Cache, pane));
  EXPECT_EQ(pane, u"1.00 KB (1,024)"_s);
  QLocale::setDefault(saved);
}

class CMQueryRows : public ModelTest::TModelTest {
protected:
  void SetUp() override
  {
    TModelTest::SetUp();
    RegisterServerObjectTypeRows();
  }
  void TearDown() override
  {
    // The rows go before the base fixture is torn down, the reverse of the order in SetUp.
    UnregisterServerObjectTypeRows();
    TModelTest::TearDown();
  }
};

TEST_F(CMQueryRows, NameTheClassOfEachTypeAndAMongoTableProfileIsACollections)
{
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::Query)), TCMBaseClass::Of<TCMQuery>());
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::AggregationPipelineFile_MONGODB)),
            TCMBaseClass::Of<TCMAggregationPipelineFile_MONGODB>());
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::ProfileTableDefault)), TCMBaseClass::Of<TCMTableProfile>());
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::ProfileViewSchemaAnalysis)),
            TCMBaseClass::Of<TCMViewSchemaAnalysisProfile>());

  const TDeverirHandle server = NewObject(ModelTest::ttServer);
  Write(server, [](TCMObject& o) { o.writeInt(ModelTest::tpInt, ccMONGODB, -1); });
  TCMTableProfile profile;
  // The profile points at a table created under the server, and the connection type it needs is
  // stored on that server.
  profile.setCCHandle(NewObject(ModelTest::ttTable, server));
  EXPECT_EQ(profile.GetObjectTypeString(), u"Collection Profile"_s);
  // Only the stored connection type changes here, while the profile object stays the same. The new
  // text shows that it looks the type up at each call and does not keep its first answer.
  Write(server, [](TCMObject& o) { o.writeInt(ModelTest::tpInt, ccPGSQL, -1); });
  EXPECT_EQ(profile.GetObjectTypeString(), u"Table Profile"_s);
}

} // namespace
