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

struct TQueryStateCase {
  bool Cloud;
  TCMCloudSyncStatus Status;
  int32_t Image;
  QString Type;
};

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
  for (const auto& [profile, image, image64, type] : cases) {
    EXPECT_EQ(profile->GetImageIndex(), image) << type.toStdString();
    EXPECT_EQ(profile->GetImage64Str(), image64);
    EXPECT_EQ(profile->GetObjectTypeString(), type);
    EXPECT_TRUE(profile->GetCanRename());
    EXPECT_TRUE(profile->getDetailViewValue(loQueryFileSize).isEmpty());
  }
}

TEST(CMQueryColumns, ShowTheFileAndCompareOnlyQueries)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  TCMQuery a2;
  TCMQuery a10;
  a2.FFileSize_Cache = 1500;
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
  EXPECT_LT(a2.compareWith(&a10, loQueryCreatedUser), 0);
  EXPECT_GT(a2.compareWith(&a10, loQueryFileSize), 0);
  TCMTableExportProfile profile;
  EXPECT_EQ(a2.compareWith(&profile, loQueryFileSize), 0);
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
    UnregisterServerObjectTypeRows();
    TModelTest::TearDown();
  }
};

TEST_F(CMQueryRows, NameTheClassOfEachTypeAndAMongoTableProfileIsACollections)
{
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::Query)), TCMBaseClass::Of<TCMQuery>());
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::ProfileTableDefault)), TCMBaseClass::Of<TCMTableProfile>());
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::ProfileViewSchemaAnalysis)),
            TCMBaseClass::Of<TCMViewSchemaAnalysisProfile>());

  const TDeverirHandle server = NewObject(ModelTest::ttServer);
  Write(server, [](TCMObject& o) { o.writeInt(ModelTest::tpInt, ccMONGODB, -1); });
  TCMTableProfile profile;
  profile.setCCHandle(NewObject(ModelTest::ttTable, server));
  EXPECT_EQ(profile.GetObjectTypeString(), u"Collection Profile"_s);
  Write(server, [](TCMObject& o) { o.writeInt(ModelTest::tpInt, ccPGSQL, -1); });
  EXPECT_EQ(profile.GetObjectTypeString(), u"Table Profile"_s);
}

} // namespace
