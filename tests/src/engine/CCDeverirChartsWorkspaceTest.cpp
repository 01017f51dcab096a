// The charts workspace through the facade against the real core-library stand-in: the sample
// workspace opened as the workspace window opens it, its objects read through the access
// protocol and the charts calls, edits announced to the window's notification center, taken
// back, and reported by PrepareClose.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// These numbers go straight into LibCC's read calls, which take a plain int32_t, so the compiler
// cannot catch a wrong one. A property number means something only on its own object type: 8, 21
// and 22 are read on the workspace object, 7 on a chart and 20 on a data source.
constexpr int32_t ChartsWorkspaceType = 174;
constexpr int32_t FormCharts = 0;    // TCMChartsWorkspaceForm.Charts
constexpr int32_t WorkspacePath = 8; // TCMChartsWorkspace's path
constexpr int32_t WorkspaceIsExternal = 21;
constexpr int32_t WorkspaceIsSample = 22;
constexpr int32_t ChartTypeProperty = 7; // TCMChartsChart's chart type
constexpr int32_t DataSourceSampleMode = 20;

// The name is copied into a std::string, so a notice stays readable after the callback returned.
// The zero defaults let an empty notice stand for "none arrived".
struct TNotice {
  std::string Name;
  TDeverirHandle Subject = 0;
  TDeverirHandle Object = 0; // the first pointer of the user information's record, where it has one
};

// Guards Notices, which the dispatch callback fills and the fixture's static helpers read and
// clear. The list outlives a single test, which is why SetUp empties it.
std::mutex NoticesLock;
std::vector<TNotice> Notices;

void DispatchWorkspaceNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo,
                                   void*)
{
  TNotice notice{name, subject, 0};
  // For the names that pass this test, userInfo is read as a pointer to a record that begins with
  // a handle. The two names listed here keep Object at 0 and their pointer is not followed. A
  // further notification added to the loop in Open has to fit the first form or be excluded here.
  if (notice.Name != "UndoInfoChanged" && notice.Name != "ChartsObjectListFetched" && userInfo)
    notice.Object = *static_cast<const TDeverirHandle*>(userInfo);
  const std::lock_guard lock(NoticesLock);
  Notices.push_back(notice);
}

class CCDeverirChartsWorkspace : public testing::Test {
protected:
  // A failed ASSERT here skips the test body, but GoogleTest still runs TearDown. The notices are
  // cleared last, so a test starts without those of the one before it.
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FCenter = LibCC::notificationCenterCreate(FContext.Handle(), DispatchWorkspaceNotification);
    ASSERT_NE(FCenter, 0u);
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    ASSERT_NE(FService, 0u);
    const std::lock_guard lock(NoticesLock);
    Notices.clear();
  }
  // The service goes before the notification center, the reverse of their creation, so the center
  // still exists while the service is being deleted.
  void TearDown() override
  {
    CCDeverir->deleteFormService(FService);
    LibCC::notificationCenterFree(FCenter);
  }

  // As the workspace window: prepare on the file, read the charts handle, open and fetch.
  bool Open(const QString& path)
  {
    CCDeverir->designFormPrepareExternalFileSource(FService, path, 0);
    const TDeverirHandle reader = CCDeverir->beginReadAccess(CCDeverir->obtainFormServiceCMFormRef(FService));
    // Read before the service is opened. The handle is the object the observers below are
    // registered for, and the edit test expects it as the subject of the notices.
    FCharts = LibCC::readObject(reader, FormCharts, -1);
    CCDeverir->endAccess(reader);
    CCDeverir->openFormService(FService);
    // The result is kept instead of returned at once, because the observers are registered after a
    // failed fetch too. Since they come after the fetch, its own announcements are not recorded,
    // and a test can compare the notices of an edit as an exact list.
    const bool fetched = CCDeverir->designFormFetch(FService);
    // The window registers its observers once the fetch is over.
    for (const char* name : {"ChartsObjectAdded", "ChartsObjectDeleted", "ChartsObjectNameChanged",
                             "ChartsObjectListFetched", "UndoInfoChanged"})
      LibCC::notificationCenterAddObserver(FCenter, this, this, (std::string("On") + name).c_str(), name, FCharts,
                                           nullptr);
    return fetched;
  }

  // Walks the charts by index and returns the first whose name matches exactly, or 0 when there is
  // none. The search asks the service anew each time, so after a rename a chart is found under its
  // new name only.
  TDeverirHandle Chart(const QString& name)
  {
    for (int32_t index = 0; index < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService); ++index) {
      const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(FService, index);
      if (CCDeverir->chartsWorkspaceFormObtainChartName(FService, chart) == name)
        return chart;
    }
    return 0;
  }

  // Copies the names under the lock in order of arrival, so that a comparison checks the order of
  // the notices as well as their number.
  static std::vector<std::string> NoticeNames()
  {
    const std::lock_guard lock(NoticesLock);
    std::vector<std::string> names;
    for (const TNotice& notice : Notices)
      names.push_back(notice.Name);
    return names;
  }
  // Gives a copy, and a notice with zero handles when nothing arrived: the expectation then fails
  // normally, where front() on an empty vector would be undefined behaviour.
  static TNotice FirstNotice()
  {
    const std::lock_guard lock(NoticesLock);
    return Notices.empty() ? TNotice() : Notices.front();
  }
  // Called between two edits, so that FirstNotice and NoticeNames speak of the second edit alone.
  static void ClearNotices()
  {
    const std::lock_guard lock(NoticesLock);
    Notices.clear();
  }

  // The handles below are plain numbers that release nothing by themselves. TearDown gives back
  // the center and the service, and it runs before FContext is destroyed.
  TFacadeContext FContext;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FService = 0;
  TDeverirHandle FCharts = 0;
};

TEST_F(CCDeverirChartsWorkspace, TheSampleOpensWithItsObjectsAndProperties)
{
  ASSERT_TRUE(Open(SamplePath()));
  EXPECT_NE(FCharts, 0u);
  // The counts and the index order used below are those of the sample workspace; a change to that
  // file has to be followed here.
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(FService, true), 4);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService), 12);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(FService), 1);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDashboardName(
              FService, CCDeverir->chartsWorkspaceFormObtainDashboard(FService, 0)),
            u"Sales Overview"_s);
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, true);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSourceName(FService, orders), u"Orders"_s);
  // With four data sources the valid indexes are 0 to 3, so 4 is the first one past the end; it
  // yields the handle 0.
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 4, true), 0u);

  const TDeverirHandle chart = Chart(u"Orders by Segment"_s);
  ASSERT_NE(chart, 0u);
  // Compares handles, not names: the chart must refer to the very object that the list returns at
  // index 1.
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartDataSource(FService, chart),
            CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 1, true));
  const TDeverirHandle reader = CCDeverir->beginReadAccess(chart);
  ASSERT_NE(reader, 0u);
  EXPECT_EQ(LibCC::readInt(reader, ChartTypeProperty, -1), 12); // a donut
  CCDeverir->endAccess(reader);
  const TDeverirHandle sourceReader = CCDeverir->beginReadAccess(orders);
  EXPECT_EQ(LibCC::readInt(sourceReader, DataSourceSampleMode, -1), 0);
  CCDeverir->endAccess(sourceReader);

  // The workspace object: the file it was read from.
  const TDeverirHandle workspace = CCDeverir->designFormGetDirtyObjectRef(FService);
  const TDeverirHandle workspaceReader = CCDeverir->beginReadAccess(workspace);
  char* path = nullptr;
  LibCC::readString(workspaceReader, WorkspacePath, -1, &path);
  EXPECT_EQ(QString::fromUtf8(path), QFileInfo(SamplePath()).absoluteFilePath());
  // The string read belongs to the caller. QString::fromUtf8 has copied it by now, so it can be
  // freed before the access ends.
  LibCC::freeString(path);
  CCDeverir->endAccess(workspaceReader);
  EXPECT_EQ(LibCC::getObjectType(workspace), ChartsWorkspaceType);

  // Both flags start with the opposite of what is expected, so the checks also prove that the call
  // wrote them.
  bool needSave = true;
  bool canClose = false;
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  EXPECT_FALSE(needSave);
  EXPECT_TRUE(canClose);
}

TEST_F(CCDeverirChartsWorkspace, TheBundledSampleOpensFromBesideTheLibraryFolder)
{
  // No path is given here, and Open is not used, so this test has no observers and FCharts stays
  // 0.
  CCDeverir->chartsWorkspaceFormPrepareSampleFileSource(FService);
  CCDeverir->openFormService(FService);
  ASSERT_TRUE(CCDeverir->designFormFetch(FService));
  EXPECT_FALSE(CCDeverir->designFormIsUsingExternalFileSource(FService));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService), 12);
  const TDeverirHandle reader = CCDeverir->beginReadAccess(CCDeverir->designFormGetDirtyObjectRef(FService));
  EXPECT_TRUE(LibCC::readBool(reader, WorkspaceIsSample, -1));
  EXPECT_FALSE(LibCC::readBool(reader, WorkspaceIsExternal, -1));
  CCDeverir->endAccess(reader);
}

TEST_F(CCDeverirChartsWorkspace, EditsAreAnnouncedTakenBackAndReportedAtClose)
{
  ASSERT_TRUE(Open(SamplePath()));
  const TDeverirHandle chart = Chart(u"Monthly Amount"_s);
  // The dash and the Japanese character lie outside ASCII, so a name damaged on its way through
  // the library's encoding would show in the next line.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(FService, chart, u"Amount per Month – 月"_s));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartName(FService, chart), u"Amount per Month – 月"_s);
  // One edit makes two notices, first the change of the object and then the new undo state.
  EXPECT_EQ(NoticeNames(), (std::vector<std::string>{"ChartsObjectNameChanged", "UndoInfoChanged"}));
  EXPECT_EQ(FirstNotice().Subject, FCharts);
  EXPECT_EQ(FirstNotice().Object, chart);
  bool needSave = false;
  bool canClose = false;
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  EXPECT_TRUE(needSave);

  ClearNotices();
  const TDeverirHandle other = Chart(u"Top Products"_s);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDeleteChartsObjects(FService, {other}, {other}));
  EXPECT_EQ(NoticeNames(), (std::vector<std::string>{"ChartsObjectDeleted", "UndoInfoChanged"}));
  EXPECT_EQ(FirstNotice().Object, other);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService), 11);

  // Undo works backwards: the first step restores the deleted chart, which brings the count from
  // 11 to 12, and the second restores the old name.
  CCDeverir->chartsWorkspaceFormBeginUndoSession(FService);
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormUndo(FService));
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormUndo(FService));
  CCDeverir->chartsWorkspaceFormEndUndoSession(FService);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService), 12);
  // Finding the chart under its first name shows that the rename was undone, which the count alone
  // could not tell.
  EXPECT_NE(Chart(u"Monthly Amount"_s), 0u);
  EXPECT_NE(Chart(u"Top Products"_s), 0u);
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  // With both edits taken back there is nothing to save, so the answer follows the undo position
  // and not the mere fact that edits were made. A single redo below is enough to turn it to true
  // again.
  EXPECT_FALSE(needSave);
  EXPECT_TRUE(CCDeverir->chartsWorkspaceFormRedo(FService));
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  EXPECT_TRUE(needSave);
  // A workspace with unsaved changes may still close: needSave and canClose are separate answers.
  EXPECT_TRUE(canClose);
}

TEST_F(CCDeverirChartsWorkspace, AMalformedWorkspaceFailsTheFetchWithoutObjects)
{
  struct TCase {
    const char* Contents;
  };
  // The cases break at different depths: text that is not complete JSON, a version of 99 where the
  // others have 1, a connection that carries a password member, and a data source naming a
  // connection the file does not define.
  const std::vector<TCase> cases = {
    {"{"},
    {R"({"format":"deverir-charts-workspace","version":99})"},
    {R"({"format":"deverir-charts-workspace","version":1,"connections":[{"name":"db","kind":"sqlite","database":"x.sqlite","password":"p"}]})"},
    {R"({"format":"deverir-charts-workspace","version":1,"dataSources":[{"name":"Orders","connection":"none","nodes":[]}]})"},
  };
  QTemporaryDir folder;
  int number = 0;
  for (const TCase& item : cases) {
    // Each case gets its own file, Broken1.qbi to Broken4.qbi, and below its own service, so
    // nothing left from one case can influence the next.
    const QString path = folder.filePath(u"Broken%1.qbi"_s.arg(++number));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(item.Contents);
    // Closing writes out the buffered contents before the service opens the file by its path.
    file.close();
    const TDeverirHandle service = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(service, path, 0);
    CCDeverir->openFormService(service);
    // EXPECT and not ASSERT: a failing case must still reach deleteFormService, and the remaining
    // cases should run.
    EXPECT_FALSE(CCDeverir->designFormFetch(service)) << item.Contents;
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service), 0);
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, true), 0);
    CCDeverir->deleteFormService(service);
  }
}

} // namespace
