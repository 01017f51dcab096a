// File objects and the top of the object tree against the real stand-in: the BI workspace file,
// virtual groups, snippets, projects and the context, with their icons and type texts by cloud
// state, list columns, information lines and object-type rows.
#include "ChartsTestObjects.h"

#include "model/CMBaseCreation.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMSnippet.h"
#include "model/CMTimeTexts.h"
#include "model/CMVirtualGroup.h"

#include "support/LocalTimeText.h"
#include "support/QtPrinters.h"
#include "support/LocaleFixture.h"

#include <QDateTime>
#include <QLocale>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ChartsTest;

namespace {

// Unix seconds, 2024-03-09 16:00:00 UTC. Expected texts for it are built with LocalText instead of
// being spelled out, so the tests hold in any time zone.
constexpr int64_t CloudModified = 1710000000;

// Under the en_US locale, whatever the machine's.
class CMFileObjectsTest : public TChartsModelTest {
  // Built before each test body runs and undone with the fixture. Expected texts such as "1.46 KB
  // (1,500)" depend on the English decimal point and thousands separator. Tests that don't use
  // this fixture run without it.
  TLocaleScope FEnglish{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// One row of the cloud-state table: Cloud and Status go into the caches of both objects, and the
// remaining fields after Label are the answers expected from them.
struct TCloudCase {
  const char* Label;
  bool Cloud;
  TCMCloudSyncStatus Status;
  int32_t WorkspaceImage;
  QString WorkspaceType;
  int32_t GroupImage; // a query group, which can sync
};

class CMFileCloudStates : public testing::TestWithParam<TCloudCase> {};

// The cache fields are set by hand and nothing is fetched, so the answers come from cached state
// alone and the suite needs no model fixture.
TEST_P(CMFileCloudStates, ChooseTheImageAndTypeText)
{
  const TCloudCase& c = GetParam();
  TCMChartsWorkspace workspace;
  workspace.FIsCloudObject_Cache = c.Cloud;
  workspace.FCloudSyncStatus_Cache = c.Status;
  EXPECT_EQ(workspace.GetImageIndex(), c.WorkspaceImage);
  EXPECT_EQ(workspace.GetObjectTypeString(), c.WorkspaceType);
  // The large image is the same in every row; the cloud state must not leak into it.
  EXPECT_EQ(workspace.GetImage64Str(), u"CHARTS_64"_s);

  TCMVirtualGroup group;
  group.FVirtualGroupType_Cache = VirtualGroupQuery;
  group.FIsCloudObject_Cache = c.Cloud;
  group.FCloudSyncStatus_Cache = c.Status;
  EXPECT_EQ(group.GetImageIndex(), c.GroupImage);
  // The qualified call skips any override in the workspace class and asks the base directly. Both
  // objects hold the same cloud flag and status, so a query group has to give the base's answer.
  EXPECT_EQ(group.GetImage64OverlayStr(), workspace.TCMBase::GetImage64OverlayStr());
  // A report group stays local whatever its state.
  group.FVirtualGroupType_Cache = VirtualGroupReport;
  EXPECT_EQ(group.GetImageIndex(), 313);
  // The cloud flag and status set above are still in place, so in the four cloud rows the empty
  // overlay can only come from the group's kind.
  EXPECT_EQ(group.GetImage64OverlayStr(), QString());
}

// The Local row carries a conflict status on purpose: with Cloud false the status must be ignored,
// giving 42 and not 61. Outdated expects the same answers as Ready. Each Label becomes part of a
// test name, so labels must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
  Cases, CMFileCloudStates,
  testing::Values(TCloudCase{"Local", false, CloudSyncStatusConflict, 42, u"BI Workspace"_s, 313},
                  TCloudCase{"Conflict", true, CloudSyncStatusConflict, 61, u"BI Workspace (Conflict)"_s, 314},
                  TCloudCase{"Pending", true, CloudSyncStatusPending, 87, u"BI Workspace (Pending)"_s, 315},
                  TCloudCase{"Ready", true, CloudSyncStatusReady, 94, u"BI Workspace"_s, 316},
                  TCloudCase{"Outdated", true, CloudSyncStatusOutdated, 94, u"BI Workspace"_s, 316}),
  [](const testing::TestParamInfo<TCloudCase>& info) { return std::string(info.param.Label); });

TEST_F(CMFileObjectsTest, AWorkspaceFileFetchesAndShowsItsInformation)
{
  TCMChartsWorkspace workspace;
  Fetch(workspace, itWorkspace, [](TCMObject& o) {
    o.writeString(TCMChartsWorkspace::pnName, u"Sales"_s, -1);
    o.writeString(TCMChartsWorkspace::pnDisplayName, u"Sales 2024"_s, -1);
    o.writeString(TCMChartsWorkspace::pnPath, u"/data/Sales.qbi"_s, -1);
    o.writeInt64(TCMChartsWorkspace::pnFileSize, 1500, -1);
    o.writeString(TCMChartsWorkspace::pnModifyTime, u"2024-02-03 04:05:06"_s, -1);
    o.writeString(TCMChartsWorkspace::pnWorkspaceVersionStr, u"1.0"_s, -1);
    o.writeBool(TCMChartsWorkspace::pnIsSample, true, -1);
  });
  EXPECT_EQ(workspace.FName_Cache, u"Sales"_s);
  EXPECT_EQ(workspace.FDisplayName_Cache, u"Sales 2024"_s);
  EXPECT_EQ(workspace.FWorkspaceVersionStr_Cache, u"1.0"_s);
  // No creation time was written, so the cache holds 0. The list column shows that as an empty
  // text, while the information lines further down show "--".
  EXPECT_EQ(workspace.FCreateTime_Cache, 0);
  EXPECT_EQ(workspace.getDetailViewValue(loChartsUpdateTime), u"2024-02-03 04:05:06"_s);
  EXPECT_EQ(workspace.getDetailViewValue(loChartsCreateTime), QString());
  // 1500 / 1024 is about 1.46. The list column rounds up to whole kilobytes, giving 2 KB, while
  // the information line keeps two decimals and adds the exact byte count.
  EXPECT_EQ(workspace.getDetailViewValue(loChartsFileSize), u"2 KB"_s);
  EXPECT_EQ(workspace.getDetailViewValue(loChartsModifiedUser), QString()); // not a cloud object

  // A fully incompatible file gets one extra line ahead of the version; the compatible state below
  // drops it, which moves the version to index 0.
  workspace.FCompatibleState_Cache = JsonForwardCompatibleStateFullyIncompatible;
  TCMInfoLines lines;
  workspace.getObjectInfo(lines);
  EXPECT_EQ(Texts(lines),
            (QStringList{u"496=--"_s, u"Version=1.0"_s, u"Location=/data/Sales.qbi"_s, u"File Size=1.46 KB (1,500)"_s,
                         u"Created=--"_s, u"Modified=2024-02-03 04:05:06"_s}));
  workspace.FCompatibleState_Cache = JsonForwardCompatibleStateCompatible;
  // Emptied so that the line checked next can only come from the second call.
  lines.clear();
  workspace.getObjectInfo(lines);
  // value(0) yields a default line when the list is empty, so a missing line fails the comparison
  // instead of reading out of range.
  EXPECT_EQ(lines.value(0).Text, u"Version=1.0"_s);

  // The bracket stays open until the end of the test and closes before the workspace is destroyed,
  // as it is declared later.
  const TCMReadAccess access(workspace);
  EXPECT_TRUE(workspace.IsSample());
  EXPECT_EQ(workspace.UnknownChildObjectsCount(), 0u);
}

// Walks one workspace through three states: a cloud time that wins, a pending state that brings
// back the local time, and a cloud time of 0 that also falls back to it.
TEST_F(CMFileObjectsTest, ACloudWorkspaceShowsTheCloudTimeUnlessPending)
{
  TCMChartsWorkspace workspace;
  workspace.FIsCloudObject_Cache = true;
  workspace.FModifyTime_Cache = QDateTimeToDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  workspace.FCloudModifiedUnixTimestamp_Cache = CloudModified;
  workspace.FCloudModifiedUser_Cache = u"ann"_s;
  EXPECT_EQ(workspace.getDetailViewValue(loChartsUpdateTime), LocalText(CloudModified));
  EXPECT_EQ(workspace.getDetailViewValue(loChartsModifiedUser), u"ann"_s);
  workspace.FCloudSyncStatus_Cache = CloudSyncStatusPending;
  EXPECT_EQ(workspace.getDetailViewValue(loChartsUpdateTime), u"2024-01-01 08:00:00"_s);
  // Zero means no cloud time. The status goes back to ready in the next step, so the local time
  // shown can't be due to the pending state.
  workspace.FCloudModifiedUnixTimestamp_Cache = 0;
  workspace.FCloudSyncStatus_Cache = CloudSyncStatusReady;
  EXPECT_EQ(workspace.getDetailViewValue(loChartsUpdateTime), u"2024-01-01 08:00:00"_s);
}

TEST(CMChartsWorkspaceOrder, ComparesOnlyWorkspacesByTheColumn)
{
  TCMChartsWorkspace a2;
  TCMChartsWorkspace a10;
  a2.FIsCloudObject_Cache = a10.FIsCloudObject_Cache = true;
  // By plain text "a10" sorts before "a2"; natural order compares the numbers, 2 < 10, so a2 comes
  // first.
  a2.FCloudCreatedUser_Cache = u"a2"_s;
  a10.FCloudCreatedUser_Cache = u"a10"_s;
  // The sizes run opposite to the user names, so a comparison that ignored the column would fail
  // one of the two checks.
  a2.FFileSize_Cache = 300;
  a10.FFileSize_Cache = 200;
  EXPECT_LT(a2.compareWith(&a10, loChartsCreatedUser), 0); // natural order
  EXPECT_GT(a2.compareWith(&a10, loChartsFileSize), 0);
  // Neither workspace has a name, so this column ties although users and sizes differ.
  EXPECT_EQ(a2.compareWith(&a10, loName), 0);
  TCMVirtualGroup group;
  // An object of another class compares as equal, even on a column where the workspace has a
  // value.
  EXPECT_EQ(a2.compareWith(&group, loChartsFileSize), 0);
}

TEST_F(CMFileObjectsTest, AVirtualGroupCountsItsObjectsAndShowsItsTimes)
{
  TCMVirtualGroup group;
  // This one handle is inserted three times below; the count goes by entries, not by distinct
  // objects, so it becomes 3.
  const TDeverirHandle member = NewObject(itSnippet);
  Fetch(group, itVirtualGroup, [member](TCMObject& o) {
    o.writeString(TCMVirtualGroup::pnName, u"Reports"_s, -1);
    o.writeInt(TCMVirtualGroup::pnVirtualGroupType, VirtualGroupQuery, -1);
    for (int i = 0; i < 3; ++i)
      o.insertObject(TCMVirtualGroup::pnObjects, member, -1);
    o.writeBool(TCMVirtualGroup::pnIsCloudObject, true, -1);
    o.writeInt(TCMVirtualGroup::pnCloudSyncStatus, CloudSyncStatusPending, -1);
    o.writeInt64(TCMVirtualGroup::pnCloudModifiedUnixTimestamp, CloudModified, -1);
    o.writeString(TCMVirtualGroup::pnCloudObjectUUID, u"u-1"_s, -1);
  });
  EXPECT_EQ(group.FObjectsCount_Cache, 3);
  EXPECT_EQ(group.GetObjectTypeString(), u"Virtual Group (3 Objects)"_s);
  EXPECT_EQ(group.GetImageIndex(), 315);
  EXPECT_EQ(group.GetImage64OverlayStr(), u"PENDING_64"_s);
  TCMInfoLines lines;
  group.getObjectInfo(lines);
  // A pending group shows its local modification time (none here), not the cloud's.
  EXPECT_EQ(Texts(lines), (QStringList{u"Created=--"_s, u"Modified=--"_s, u"Cloud UUID=u-1"_s}));

  // Whether a group can sync depends on its kind. The loop changes only the kind, and a failure
  // prints which one it was.
  const std::pair<TCMVirtualGroupType, bool> kinds[] = {
    {VirtualGroupSQLServerBackup, false}, {VirtualGroupReport, false},         {VirtualGroupBackup, false},
    {VirtualGroupSchedule, false},        {VirtualGroupMapReduce, false},      {VirtualGroupRedisPubSub, false},
    {VirtualGroupServer, true},           {VirtualGroupChartsWorkspace, true},
  };
  for (const auto& [kind, canSync] : kinds) {
    group.FVirtualGroupType_Cache = kind;
    EXPECT_EQ(group.GetCanSyncToCloud(), canSync) << kind;
  }
}

TEST_F(CMFileObjectsTest, ASnippetRefetchesItsPlaceholders)
{
  TCMSnippet snippet;
  Fetch(snippet, itSnippet, [](TCMObject& o) {
    o.writeString(TCMSnippet::pnName, u"Top 10"_s, -1);
    o.writeInt(TCMSnippet::pnSnippetConnType, ccSQLITE, -1);
    o.writeString(TCMSnippet::pnText, u"SELECT * FROM t LIMIT 10"_s, -1);
    // An impossible date is not moved on to 1 March; the cached time stays 0.
    o.writeString(TCMSnippet::pnCreateTime, u"2024-02-30 10:00:00"_s, -1); // no such day
    for (int i = 0; i < 3; ++i)
      o.insertNewObject(TCMSnippet::pnPlaceholders, TCMObjectType(itSnippet), -1);
  });
  EXPECT_EQ(snippet.FName_Cache, u"Top 10"_s);
  EXPECT_EQ(snippet.FDisplayName_Cache, QString()); // not fetched for snippets
  EXPECT_EQ(snippet.FSnippetConnType_Cache, ccSQLITE);
  EXPECT_EQ(snippet.FText_Cache, u"SELECT * FROM t LIMIT 10"_s);
  EXPECT_EQ(snippet.FCreateTime_Cache, 0);
  EXPECT_EQ(snippet.FPlaceholders_Cache.size(), 3);

  // Removing placeholders needs a read-write bracket, and the refetch below runs inside the same
  // one.
  const TCMReadWriteAccess access(snippet);
  // Removing index 0 twice leaves the last of the three placeholders, now at index 0.
  snippet.removeObjectAtIndex(TCMSnippet::pnPlaceholders, 0, false);
  snippet.removeObjectAtIndex(TCMSnippet::pnPlaceholders, 0, false);
  // The refetch must replace the cached list. Appending would leave 3 + 1 = 4 entries instead of
  // the single remaining handle.
  snippet.fetchProperties();
  EXPECT_EQ(snippet.FPlaceholders_Cache, QList<TDeverirHandle>{snippet.getPlaceholderAtIndex(0)});
  // A kind without a number for it: the file counts as present on the server.
  snippet.FCloudExistInServerPropertyIndex = -1;
  EXPECT_TRUE(snippet.CloudExistInServer());
}

TEST_F(CMFileObjectsTest, ProjectsShowTheirKindOwnerAndOrder)
{
  TCMProject local;
  // No project type is written, and the stored name "whatever" is ignored: such a project shows
  // the fixed name for both its name and display name.
  Fetch(local, itProject, [](TCMObject& o) { o.writeString(TCMProject::pnName, u"whatever"_s, -1); });
  EXPECT_EQ(local.FName_Cache, u"My Connections"_s);
  EXPECT_EQ(local.FDisplayName_Cache, u"My Connections"_s);
  EXPECT_EQ(local.GetImageIndex(), 128);
  EXPECT_EQ(local.GetImage64Str(), u"CONNECTION_64"_s);
  EXPECT_EQ(local.GetObjectTypeString(), QString());
  EXPECT_EQ(local.GetStatus(), ssOpened);

  TCMProject shared;
  Fetch(shared, itProject, [](TCMObject& o) {
    o.writeInt(TCMProject::pnProjectType, ProjectTypeCloud, -1);
    o.writeString(TCMProject::pnName, u"Team"_s, -1);
    o.writeString(TCMProject::pnDisplayName, u"Team Project"_s, -1);
    o.writeString(TCMProject::pnCloudOwnerUserID, u"ann"_s, -1);
    o.writeString(TCMProject::pnCloudOwnerFullName, u"Ann Lee"_s, -1);
    o.writeBool(TCMProject::pnCloudProjectIsSharedByOthers, true, -1);
    o.writeInt(TCMProject::pnCloudProjectMembersCount, 3, -1);
    o.writeInt64(TCMProject::pnCloudCreatedUnixTimestamp, CloudModified, -1);
  });
  EXPECT_EQ(shared.FDisplayName_Cache, u"Team Project"_s);
  EXPECT_EQ(shared.GetImageIndex(), 397);
  EXPECT_EQ(shared.GetImage64Str(), u"PROJECT_COLLABORATE_64"_s);
  EXPECT_EQ(shared.GetImagePaneStr(), u"INFO_PANE_PROJECT"_s);
  EXPECT_EQ(shared.GetObjectTypeString(), u"Project"_s);
  TCMInfoLines lines;
  shared.getObjectInfoGeneral(lines);
  EXPECT_EQ(Texts(lines), (QStringList{u"Owner=Ann Lee (ann)"_s, u"Created="_s + LocalText(CloudModified)}));

  // With 3 members the project had the collaboration images; with 1 it gets the plain ones. The
  // shared-by-others flag is still set, so the member count decides.
  shared.FCloudProjectMembersCount_Cache = 1;
  EXPECT_EQ(shared.GetImageIndex(), 396);
  EXPECT_EQ(shared.GetImage64Str(), u"PROJECT_64"_s);

  TCMProject own;
  // "zed" sorts after "ann", so owner order can't be what puts this project first. Only the other
  // one is marked as shared by others.
  own.FCloudOwnerUserID_Cache = u"zed"_s;
  EXPECT_LT(own.compareWith(&shared, loName), 0); // own projects first
  EXPECT_GT(shared.compareWith(&own, loName), 0);
  TCMProject own2;
  own2.FCloudOwnerUserID_Cache = u"zed"_s;
  // With equal owners the display names decide, in natural order: 10 > 9, although "p10" precedes
  // "p9" as plain text.
  own.FDisplayName_Cache = u"p10"_s;
  own2.FDisplayName_Cache = u"p9"_s;
  EXPECT_GT(own.compareWith(&own2, loName), 0);
  TCMVirtualGroup group;
  EXPECT_EQ(own.compareWith(&group, loName), 0);
}

TEST_F(CMFileObjectsTest, TheContextCachesOnlyItsLocalProject)
{
  const TDeverirHandle project = NewObject(itProject);
  const TDeverirHandle handle = NewObject(itDataSource); // any object with a handle at number 3
  // Registered before Fetch uses the number. The type has just these two properties.
  Engine::RegisterObjectType(1106, {{TCMContext::pnLocalProject, {Engine::TPropertyKind::Handle}},
                                    {TCMContext::pnRecents, {Engine::TPropertyKind::HandleList}}});
  TCMContext context;
  Fetch(context, 1106, [project, handle](TCMObject& o) {
    o.writeObject(TCMContext::pnLocalProject, project, -1);
    o.insertObject(TCMContext::pnRecents, handle, -1);
  });
  EXPECT_EQ(context.FLocalProjectHandle_Cache, project);
  EXPECT_EQ(context.FName_Cache, QString());
  EXPECT_EQ(context.GetStatus(), ssOpened);
  // Recent entries are read from the object inside this bracket, whereas the local project above
  // came from the cache.
  const TCMReadAccess access(context);
  EXPECT_EQ(context.RecentsCount(), 1u);
  EXPECT_EQ(context.GetRecent(0), handle);
  EXPECT_EQ(context.CloudsCount(), 0u);
}

TEST(CMProjectObjectTypeRows, NameTheClassOfEachType)
{
  // The rows are shared state outside this test, so they are removed again at the end. The checks
  // in the loop are EXPECTs, which let the test go on to that removal after a mismatch.
  RegisterProjectObjectTypeRows();
  const std::pair<TCMObjectType, const TCMBaseClass*> rows[] = {
    {TCMObjectType::Context, TCMBaseClass::Of<TCMContext>()},
    {TCMObjectType::Project, TCMBaseClass::Of<TCMProject>()},
    {TCMObjectType::Snippet, TCMBaseClass::Of<TCMSnippet>()},
    {TCMObjectType::VirtualGroup, TCMBaseClass::Of<TCMVirtualGroup>()},
  };
  for (const auto& [type, expected] : rows) {
    // The caller owns the new wrapper, so it is freed at the end of each round.
    const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForObjectType(type));
    EXPECT_TRUE(expected->IsClassOf(wrapper.get())) << int32_t(type);
  }
  UnregisterProjectObjectTypeRows();
  // Once the rows are gone, looking up a type gives null and not a stale class.
  EXPECT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::Project)), nullptr);
}

} // namespace
