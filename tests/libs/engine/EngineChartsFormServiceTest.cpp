// The charts-workspace form service inside the engine: the sample workspace opened and built as
// objects, broken files refused with the reader's text, the notifications of a fetch and of
// edits, undo and redo, and chart data computed in the sample's database.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsArchive.h"
#include "services/EngineChartsFormService.h"
#include "services/EngineChartsUIResponses.h"
#include "services/EngineParameterEdits.h"
#include "store/EngineContext.h"
#include "model/EngineCustomFieldObjects.h"
#include "query/EngineJoinTree.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "store/EngineOptions.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSqlCipher.h"
#include "model/EngineRecents.h"
#include "cc_engine.h"

#include "support/EndlessDataSource.h"
#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"
#include "support/TestServers.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// One delivered notification, with its user information read as the handlers read it.
struct TDelivered {
  // Name and Subject are the callback's own arguments. Of the three records below at most one is
  // filled, chosen by Name, and the others stay zeroed, so a test has to read the record that
  // belongs to the name it looks for.
  std::string Name;
  TDeverirHandle Subject = 0;
  TChartsObjectInfo Object;
  TChartsUndoInfo Undo;
  TChartsRefreshingInfo Refreshing;
  // The raw user information of the delivery. Some notifications use it as a number or a handle
  // rather than an address: "ChartsChartDataFetched" carries a count of groups and
  // "ChartsShowPreviewDataset" a dataset's handle. Where it does point to a record, tests read the
  // copy above, because nothing here keeps that record alive once the callback has returned.
  void* Pointer = nullptr;
  QString Message; // what an error bar says
};

// What the callback hands over to the test. Deliveries come in while the test thread is blocked in
// WaitFor, so they come from other threads, and Items is read and changed under Lock. Arrived is
// signalled after an append so that a waiting test counts again.
struct TInbox {
  std::mutex Lock;
  std::condition_variable Arrived;
  std::vector<TDelivered> Items;
};

// One inbox for the whole process, because the callback is a plain function that cannot capture
// the fixture. It therefore outlives a test, and TearDown empties it so that the next test does
// not count old deliveries.
TInbox& Inbox()
{
  static TInbox inbox;
  return inbox;
}

// The notifications whose user information is a TChartsObjectInfo. The callback copies that many
// bytes for the names listed here, so a name belongs in this list only if its sender really passes
// such a record. One left out arrives with an empty Object.
const std::vector<std::string> ObjectNotifications = {
  "ChartsObjectAdded",           "ChartsObjectDeleted",         "ChartsObjectNameChanged",
  "ChartsObjectNewContentUpdated", "ChartsDataSourceJoinTreeChanged", "ChartsDataSourceObjectAdded",
  "ChartsDataSourceObjectDeleted", "ChartsDataSourceObjectNameChanged", "ChartsObjectClosed"};

// Runs on whichever thread posts the notification. It turns the user information into values first
// and files the result afterwards, so that a test can look at a delivery long after the sender has
// moved on.
void ReceiveServiceNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo,
                                void*)
{
  // The values follow the order of TDelivered's fields: name, subject, three empty records, then
  // the raw pointer. A field put in between has to be added here too. Message is not given and
  // stays empty unless the error bar branch below fills it.
  TDelivered delivered{name, subject, {}, {}, {}, userInfo};
  if (std::find(ObjectNotifications.begin(), ObjectNotifications.end(), delivered.Name) != ObjectNotifications.end())
    std::memcpy(&delivered.Object, userInfo, sizeof(TChartsObjectInfo));
  if (delivered.Name == "UndoInfoChanged")
    std::memcpy(&delivered.Undo, userInfo, sizeof(TChartsUndoInfo));
  if (delivered.Name == "ChartsObjectRefreshingStatusChanged")
    std::memcpy(&delivered.Refreshing, userInfo, sizeof(TChartsRefreshingInfo));
  // Here the pointer's bits are the handle of an object, not an address to copy from. Its text is
  // read at once, so Message is what the bar said at the moment of delivery, whatever becomes of
  // the object later.
  if (delivered.Name == "ChartsUIResponseRequired")
    delivered.Message = ReadText(TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo)), UIResponseProp::Message);
  // The lock is taken only now, so that reading the engine's object above does not happen while
  // the inbox is held.
  const std::lock_guard lock(Inbox().Lock);
  Inbox().Items.push_back(delivered);
  Inbox().Arrived.notify_all();
}

// The texts the engine handed to its PopError callback, oldest first. The list is shared by the
// process like the inbox, so a test that counts errors clears it right before the call it checks.
// SetUp clears it as well.
std::vector<QString> PoppedErrors;

void RecordError(void*, int32_t, const char* message) { PoppedErrors.push_back(QString::fromUtf8(message)); }

// Gives a test its own context, notification centre and opened workspace service, with the error
// callback replaced by a recorder. The usual course is to open a workspace, Clear the inbox, act,
// WaitFor a number of deliveries where the work runs in the background, and then look at Last or
// Names.
class EngineChartsFormService : public testing::Test {
protected:
  // The observers are in place before the service is created, so nothing it posts from its start
  // on is lost. When an ASSERT fails here, GoogleTest leaves out the test's body and still runs
  // TearDown.
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FCenter = NotificationCenterCreate(FContext, ReceiveServiceNotification);
    // Only the names observed here reach the inbox, and the tests that compare Names() exactly
    // depend on that. Opening the "Orders" design gives three deliveries with this list but four
    // once a test also observes "ChartsShowPreviewFirstRows". A name added here can therefore
    // change what several tests have to expect.
    for (const char* name :
         {"ChartsObjectListFetched", "ChartsObjectAdded", "ChartsObjectDeleted", "ChartsObjectNameChanged",
          "ChartsObjectNewContentUpdated", "UndoInfoChanged", "UndoBegin", "UndoEnd", "ChartsChartDataFetched",
          "ChartsObjectRefreshingStatusChanged", "ChartsShowPreviewDataset", "ChartsUIResponseRequired",
          "ChartsDataSourceJoinTreeChanged", "ChartsDataSourceModeChanged", "ChartsDataSourceObjectAdded",
          "ChartsDataSourceObjectDeleted", "ChartsDataSourceObjectNameChanged", "ChartsObjectClosed"})
      NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    // The callbacks in force are kept whole and a copy with PopError exchanged is registered, so
    // the other callbacks go on working as before and TearDown can put the kept set back.
    FSavedCallbacks = Callbacks();
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordError;
    RegisterCallbacks(&callbacks);
    PoppedErrors.clear();
    FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
    // FindFormService is asked by handle, and the cast shows that the form type created above
    // really yields a workspace service. The tests use the object for its methods and the handle
    // for the entry points that take one.
    FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
    ASSERT_TRUE(FService);
    FService->Open();
  }
  // Takes things down in the reverse order of their making: the service goes while its
  // notification centre and context still exist, then these two, then the recorder of errors. The
  // inbox is emptied last, so deliveries made during the shutdown go as well.
  void TearDown() override
  {
    DeleteFormService(FHandle);
    NotificationCenterFree(FCenter);
    ContextRelease(FContext);
    RegisterCallbacks(&FSavedCallbacks);
    const std::lock_guard lock(Inbox().Lock);
    Inbox().Items.clear();
  }

  // Fetching posts notifications of its own, a list fetched and an undo state. They are cleared
  // here so that a test's first comparison of Names() starts from an empty inbox.
  void OpenSample()
  {
    FService->PrepareExternalFileSource(SamplePath(), 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    Clear();
  }

  // Also sets the count that WaitFor looks at back to zero. Work started earlier should have ended
  // before this call, since a late delivery of it would be counted for the next step.
  static void Clear()
  {
    const std::lock_guard lock(Inbox().Lock);
    Inbox().Items.clear();
  }
  // Hands out a copy made under the lock, so a test can walk it at leisure while further
  // notifications are being filed.
  static std::vector<TDelivered> Delivered()
  {
    const std::lock_guard lock(Inbox().Lock);
    return Inbox().Items;
  }
  static std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    for (const TDelivered& item : Delivered())
      names.push_back(item.Name);
    return names;
  }
  // The newest delivery of the name, found by searching a copy from its end, or nothing if none
  // has come since the last Clear. Many tests dereference the result directly, which needs a
  // successful wait or a call that posts before it returns.
  static std::optional<TDelivered> Last(const std::string& name)
  {
    const std::vector<TDelivered> items = Delivered();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->Name == name)
        return *it;
    return std::nullopt;
  }

  // Waits (with a generous bound) until the count of deliveries of the name reaches count.
  static bool WaitFor(const std::string& name, size_t count)
  {
    // The condition is checked before the first wait, so deliveries that came before this call
    // count too, and count is the total since the last Clear rather than the number still to come.
    // After 60 seconds without enough of them the result is false.
    std::unique_lock lock(Inbox().Lock);
    return Inbox().Arrived.wait_for(lock, std::chrono::seconds(60), [&] {
      return size_t(std::count_if(Inbox().Items.begin(), Inbox().Items.end(),
                                  [&](const TDelivered& item) { return item.Name == name; })) >= count;
    });
  }

  // Finds an object of one of the workspace's lists by its exact name, capitals included, and
  // answers 0 if there is none. It reads property 0 as the name, which holds for the lists the
  // tests pass: data sources, charts, dashboards and parameters.
  TDeverirHandle Named(int32_t list, const QString& name)
  {
    for (const TDeverirHandle object : FService->Objects(list))
      if (ReadText(object, 0) == name)
        return object;
    return 0;
  }
  // Keeps the order of the service's list, so a test can also check where an object stands, as
  // after a deletion is taken back.
  QStringList NamesOf(int32_t list)
  {
    QStringList names;
    for (const TDeverirHandle object : FService->Objects(list))
      names << ReadText(object, 0);
    return names;
  }
  // A property that holds no list of texts reads as an empty list, so a test sees a failed
  // expectation instead of an access to an absent value.
  static QStringList Texts(TDeverirHandle object, int32_t property)
  {
    QStringList texts;
    for (const QString& text : ReadPlain<TTextList>(object, property).value_or(TTextList()))
      texts << text;
    return texts;
  }

  TCCCallbackSet FSavedCallbacks{};
  TDeverirHandle FContext = 0;
  TDeverirHandle FCenter = 0;
  // FHandle and FService stand for the same service. A test that starts the service anew has to
  // replace both, since TearDown deletes by FHandle.
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
};

// Reads what was built through the object store, property by property, and compares it with what
// the sample workspace contains. Renaming something in the sample, or adding a chart to it, has to
// be followed here and in the other tests that look things up by name or count 12 charts.
TEST_F(EngineChartsFormService, TheSampleOpensAsObjectsWithTheirProperties)
{
  OpenSample();
  const TDeverirHandle charts = FService->Charts();
  // The form object and the service must point to the same charts object, because notifications
  // about the workspace carry it as their subject and the tests compare against it.
  EXPECT_EQ(ReadHandle(FService->FormRef(), FormProp::Charts), charts);
  EXPECT_EQ(ObjectTypeOf(charts), ChartsType::Charts);
  EXPECT_EQ(NamesOf(ChartsProp::DataSources),
            (QStringList{u"Orders"_s, u"Orders with Customers"_s, u"Product Sales"_s, u"Sales Lines"_s}));
  EXPECT_EQ(FService->Objects(ChartsProp::Charts).size(), 12u);
  EXPECT_EQ(NamesOf(ChartsProp::Dashboards), (QStringList{u"Sales Overview"_s}));
  EXPECT_EQ(NamesOf(ChartsProp::Parameters), (QStringList{u"Minimum Amount"_s, u"Region"_s}));

  // The workspace object the window designs: the file, external, not a sample.
  const TDeverirHandle workspace = FService->DirtyObject();
  EXPECT_EQ(ObjectTypeOf(workspace), ChartsType::Workspace);
  EXPECT_EQ(ReadText(workspace, WorkspaceProp::Name), u"Sales"_s);
  EXPECT_EQ(ReadText(workspace, WorkspaceProp::Path), QFileInfo(SamplePath()).absoluteFilePath());
  EXPECT_EQ(ReadPlain<bool>(workspace, WorkspaceProp::IsExternalWorkspace), true);
  EXPECT_EQ(ReadPlain<bool>(workspace, WorkspaceProp::IsSample), false);
  EXPECT_EQ(ReadText(workspace, WorkspaceProp::WorkspaceVersionStr), u"1"_s);

  // A chart: its type, its data source, its fields on their shelves.
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  ASSERT_NE(chart, 0u);
  EXPECT_EQ(ObjectTypeOf(chart), ChartsType::Chart);
  EXPECT_EQ(ReadPlain<int32_t>(chart, ChartProp::ChartType), int32_t(ChartsChartVerticalBar));
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  // The chart refers to its data source by handle and lists it by name as well. The two are
  // checked apart because deleting or renaming a source has to keep both right.
  EXPECT_EQ(ReadHandle(chart, ChartProp::DataSource), orders);
  EXPECT_EQ(Texts(chart, ChartProp::UsingObjects), QStringList{u"Orders"_s});
  const TObjectList dimensions = ReadChildren(chart, ChartProp::Dimensions);
  const TObjectList measures = ReadChildren(chart, ChartProp::Measures);
  ASSERT_EQ(dimensions.size(), 1u);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(ObjectTypeOf(measures[0]), ChartsType::ChartField);
  EXPECT_EQ(ReadText(dimensions[0], ChartFieldProp::FieldUUID), u"region"_s);
  EXPECT_EQ(ReadText(measures[0], ChartFieldProp::FieldUUID), u"amount"_s);
  EXPECT_EQ(ReadPlain<int32_t>(measures[0], ChartFieldProp::AggregateType), int32_t(TChartsAggregateType::Sum));
  EXPECT_EQ(ReadPlain<int32_t>(dimensions[0], ChartFieldProp::DatasetType), 1); // a table
  // A field of a pipeline data source is typed as one, which gives its group the pipeline's icon.
  const TObjectList pipelineDimensions =
    ReadChildren(Named(ChartsProp::Charts, u"Shipped Amount by Category"_s), ChartProp::Dimensions);
  ASSERT_FALSE(pipelineDimensions.empty());
  EXPECT_EQ(ReadPlain<int32_t>(pipelineDimensions[0], ChartFieldProp::DatasetType), 6);

  // The data source: its nodes, and the charts that use it.
  EXPECT_EQ(ObjectTypeOf(orders), ChartsType::DataSource);
  EXPECT_EQ(ReadPlain<bool>(orders, DataSourceProp::IsArchiveMode), false);
  // The reverse direction of the chart's reference: the source lists the names of the charts that
  // read it.
  EXPECT_TRUE(Texts(orders, DataSourceProp::UsedByObjects).contains(u"Amount by Region"_s));
  const TObjectList nodes = ReadChildren(orders, DataSourceProp::Nodes);
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(ReadPlain<int32_t>(nodes[0], JoinTreeNodeProp::ServerConnType), int32_t(TWorkspaceConnectionKind::SQLITE));
  const TDeverirHandle joined = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  const TObjectList joins = ReadChildren(joined, DataSourceProp::Joins);
  ASSERT_FALSE(joins.empty());
  EXPECT_FALSE(ReadChildren(joins[0], JoinProp::JoinConditions).empty());

  // The dashboard: its charts point at the workspace's charts, its refresh settings are there.
  const TDeverirHandle dashboard = Named(ChartsProp::Dashboards, u"Sales Overview"_s);
  const TObjectList placed = ReadChildren(dashboard, DashboardProp::DashboardCharts);
  ASSERT_FALSE(placed.empty());
  // A dashboard holds its own item for a placed chart, and that item leads to the workspace's
  // chart. A reference that was not resolved would read as no object, whose type is not that of a
  // chart.
  for (const TDeverirHandle item : placed)
    EXPECT_EQ(ObjectTypeOf(ReadHandle(item, DashboardChartProp::SourceChart)), ChartsType::Chart);
  EXPECT_EQ(ObjectTypeOf(ReadHandle(dashboard, DashboardProp::IntervalRefreshConfig)),
            ChartsType::IntervalRefreshConfig);
  EXPECT_FALSE(Texts(dashboard, DashboardProp::UsingObjects).isEmpty());

  const TDeverirHandle parameter = Named(ChartsProp::Parameters, u"Region"_s);
  EXPECT_EQ(ReadPlain<int32_t>(parameter, ParameterProp::DataType), int32_t(TChartsFieldType::String));
}

// Goes through the two opening steps itself, since OpenSample clears the very notifications that
// are compared here.
TEST_F(EngineChartsFormService, AFetchAnnouncesTheListAndAnUntouchedHistory)
{
  FService->PrepareExternalFileSource(SamplePath(), 0);
  ASSERT_TRUE(FService->Fetch());
  // No wait is needed before this: Fetch has posted both by the time it returns, and in this
  // order. The comparison is exact, so any further observed notification of a fetch would fail it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ChartsObjectListFetched", "UndoInfoChanged"}));
  EXPECT_EQ(Last("ChartsObjectListFetched")->Subject, FService->Charts());
  // The pointer is null because the whole list is new. After an undo that brings an object back,
  // the same notification carries that object's handle instead.
  EXPECT_EQ(Last("ChartsObjectListFetched")->Pointer, nullptr);
  const TChartsUndoInfo undo = Last("UndoInfoChanged")->Undo;
  EXPECT_EQ(std::tuple(undo.UndoCount, undo.RedoCount, undo.Modified), std::tuple(0, 0, uint8_t(0)));
  // Both variables start with the opposite of the expected answer, so the test passes only if
  // PrepareClose writes them.
  bool needSave = true;
  bool canClose = false;
  FService->PrepareClose(needSave, canClose);
  EXPECT_FALSE(needSave);
  EXPECT_TRUE(canClose);
}

// Opens a broken file first and the sample second through the same service, which also shows that
// a failed fetch does not keep the service from opening the next file.
TEST_F(EngineChartsFormService, AnOpenedFileGoesInFrontOfTheRecentListAndABrokenOneDoesNot)
{
  QTemporaryDir folder;
  const QString broken = folder.filePath(u"Broken.qbi"_s);
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not json");
  // Closed before the fetch, so the service finds the contents on disk and not still in this
  // object's buffer.
  file.close();
  FService->PrepareExternalFileSource(broken, 0);
  ASSERT_FALSE(FService->Fetch());
  EXPECT_FALSE(ReadRecentWorkspacePaths().contains(broken));

  FService->PrepareExternalFileSource(SamplePath(), 0);
  ASSERT_TRUE(FService->Fetch());
  const QStringList recents = ReadRecentWorkspacePaths();
  ASSERT_FALSE(recents.isEmpty());
  EXPECT_EQ(recents.front(), QFileInfo(SamplePath()).absoluteFilePath());
}

TEST_F(EngineChartsFormService, ABrokenFileFailsTheFetchWithTheReadersText)
{
  struct TCase {
    const char* Contents;
    const char* Expected; // a part of the error text after the file's name
  };
  // The contents go wrong at different depths: text that is no JSON, a document of another format,
  // and a document whose only chart is refused. For the last one the error has to name the place
  // as list and position counted from zero, "charts[0]".
  const std::vector<TCase> cases = {
    {"not json", ""},
    {R"({"format":"something else","version":1})", "format"},
    {R"({"format":"deverir-charts-workspace","version":1,"connections":[{"name":"db","kind":"sqlite","database":"x.sqlite"}],)"
     R"("dataSources":[],"charts":[{"name":"c","type":"bar","dataSource":"Orders"}]})",
     "charts[0]"},
  };
  QTemporaryDir folder;
  for (const TCase& item : cases) {
    const QString path = folder.filePath(u"Broken.qbi"_s);
    QFile file(path);
    // The cases share one file name, so the contents of the case before have to be cut off.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(item.Contents);
    file.close();
    // Cleared for each case, so that the comparison below shows one message popped per failed
    // fetch and not a growing list.
    PoppedErrors.clear();
    FService->PrepareExternalFileSource(path, 0);
    EXPECT_FALSE(FService->Fetch()) << item.Contents;
    const QString error = FService->LastError();
    EXPECT_TRUE(error.startsWith(u"Broken.qbi"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(item.Expected))) << error.toStdString();
    // The text shown to the user and the one kept as the last error are the same, and it is shown
    // once.
    EXPECT_EQ(PoppedErrors, std::vector<QString>{error});
    // A refused file leaves no half-built charts behind.
    EXPECT_TRUE(FService->Objects(ChartsProp::Charts).empty());
  }
  // A missing file, too.
  FService->PrepareExternalFileSource(folder.filePath(u"Missing.qbi"_s), 0);
  EXPECT_FALSE(FService->Fetch());
  EXPECT_TRUE(FService->LastError().contains(u"Missing.qbi"_s));
}

// Follows one rename through refusal, success, undo and redo. The name must be free without regard
// to case and must not be blank, and a refused rename posts nothing at all, not even a new undo
// state.
TEST_F(EngineChartsFormService, RenamingIsAnnouncedRefusedWhenTakenAndTakenBack)
{
  OpenSample();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  EXPECT_FALSE(FService->Rename(chart, u"monthly amount"_s)); // taken, whatever the case
  EXPECT_FALSE(FService->Rename(chart, u"  "_s));
  EXPECT_TRUE(Delivered().empty());

  ASSERT_TRUE(FService->Rename(chart, u"Amount per Region"_s));
  EXPECT_EQ(ReadText(chart, ChartProp::Name), u"Amount per Region"_s);
  // The change of the object comes before the new undo state. Both are delivered inside the call,
  // so no wait is needed.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ChartsObjectNameChanged", "UndoInfoChanged"}));
  EXPECT_EQ(Last("ChartsObjectNameChanged")->Object.Object, chart);
  EXPECT_EQ(Last("ChartsObjectNameChanged")->Object.Kind, int32_t(TChartsObjectKind::Chart));
  EXPECT_EQ(Last("ChartsObjectNameChanged")->Subject, FService->Charts());
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.UndoCount, 1);
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.Modified, 1);
  // The data source keeps the names of the charts using it, so its list has to be brought up to
  // date by a rename of the chart, although the source itself was not edited.
  EXPECT_TRUE(
    Texts(Named(ChartsProp::DataSources, u"Orders"_s), DataSourceProp::UsedByObjects).contains(u"Amount per Region"_s));

  bool needSave = false;
  bool canClose = false;
  // Unsaved changes ask for saving but do not forbid closing, which is why the two answers are
  // separate.
  FService->PrepareClose(needSave, canClose);
  EXPECT_TRUE(needSave);
  EXPECT_TRUE(canClose);

  Clear();
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(ReadText(chart, ChartProp::Name), u"Amount by Region"_s);
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.UndoCount, 0);
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.RedoCount, 1);
  // Undoing the single edit returns to the state of the file, so the workspace no longer counts as
  // modified. Counts go from 1 undo and 0 redo to 0 and 1.
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.Modified, 0);
  FService->PrepareClose(needSave, canClose);
  EXPECT_FALSE(needSave);
  // With the history used up, Undo answers false and changes nothing further; Redo does the same
  // below after its one step.
  EXPECT_FALSE(FService->Undo());

  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(ReadText(chart, ChartProp::Name), u"Amount per Region"_s);
  EXPECT_FALSE(FService->Redo());
}

// Deletes a data source that charts still use. The charts stay, lose their reference and become
// invalid, and taking the deletion back must mend those references as well as bring the object
// back.
TEST_F(EngineChartsFormService, DeletingAndTakingItBackRestoresTheObjectAndItsReferences)
{
  OpenSample();
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  ASSERT_TRUE(FService->Delete({orders}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"ChartsObjectDeleted", "UndoInfoChanged"}));
  EXPECT_EQ(Last("ChartsObjectDeleted")->Object.Object, orders);
  EXPECT_EQ(Last("ChartsObjectDeleted")->Object.Kind, int32_t(TChartsObjectKind::DataSource));
  EXPECT_EQ(NamesOf(ChartsProp::DataSources),
            (QStringList{u"Orders with Customers"_s, u"Product Sales"_s, u"Sales Lines"_s}));
  // The reference becomes 0, so the chart does not go on holding a handle of a deleted object.
  EXPECT_EQ(ReadHandle(chart, ChartProp::DataSource), 0u);
  // InvalidObjectError has three answers: a text for an object that cannot be used, an empty text
  // for a sound one, and no value for a handle that is not an object of the workspace. This line
  // and the next show the first and the last, and the chart gives an empty text after the undo.
  EXPECT_FALSE(FService->InvalidObjectError(chart).value_or(QString()).isEmpty());
  EXPECT_FALSE(FService->InvalidObjectError(orders)); // no object of the workspace any more
  EXPECT_FALSE(FService->Delete({orders}));           // gone already

  Clear();
  // The session brackets what is undone with "UndoBegin" and "UndoEnd", so listeners can treat the
  // notifications in between as one change.
  FService->BeginUndoSession();
  ASSERT_TRUE(FService->Undo());
  FService->EndUndoSession();
  EXPECT_EQ(Names(), (std::vector<std::string>{"UndoBegin", "ChartsObjectAdded", "ChartsObjectListFetched",
                                               "UndoInfoChanged", "UndoEnd"}));
  // Looked up by name again, because the deletion was undone by building an object anew and the
  // old handle in orders need not be its handle.
  const TDeverirHandle restored = Named(ChartsProp::DataSources, u"Orders"_s);
  ASSERT_NE(restored, 0u);
  EXPECT_EQ(NamesOf(ChartsProp::DataSources).front(), u"Orders"_s); // where it stood
  EXPECT_EQ(Last("ChartsObjectAdded")->Object.Object, restored);
  EXPECT_EQ(Last("ChartsObjectListFetched")->Pointer, reinterpret_cast<void*>(restored));
  // The chart points to the rebuilt object, not to the handle it held before the deletion. Without
  // that its request for data, checked below, could not be made.
  EXPECT_EQ(ReadHandle(chart, ChartProp::DataSource), restored);
  EXPECT_EQ(FService->InvalidObjectError(chart), QString());
  EXPECT_FALSE(ReadChildren(restored, DataSourceProp::Nodes).empty());
  EXPECT_EQ(FService->ChartDataRequest(chart).Error, QString());

  // Made again, the rebuilt object goes; taken back once more, it returns.
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(Named(ChartsProp::DataSources, u"Orders"_s), 0u);
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(ReadHandle(chart, ChartProp::DataSource), Named(ChartsProp::DataSources, u"Orders"_s));
}

// The history holds a rename recorded for the first chart object and then that object's deletion.
// Undoing the deletion builds another object, so the older step has to be led to it. The two undos
// end at "Top Products", and one redo repeats the rename, giving "Best Products".
TEST_F(EngineChartsFormService, AnEditAfterADeletionTakenBackFollowsTheRebuiltObject)
{
  OpenSample();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Top Products"_s);
  ASSERT_TRUE(FService->Rename(chart, u"Best Products"_s));
  ASSERT_TRUE(FService->Delete({chart}));
  ASSERT_TRUE(FService->Undo()); // the deletion
  ASSERT_TRUE(FService->Undo()); // the rename, on the rebuilt chart
  EXPECT_TRUE(NamesOf(ChartsProp::Charts).contains(u"Top Products"_s));
  ASSERT_TRUE(FService->Redo());
  EXPECT_TRUE(NamesOf(ChartsProp::Charts).contains(u"Best Products"_s));
}

TEST_F(EngineChartsFormService, AddingAndDuplicatingMakeNewObjectsThatUndoRemoves)
{
  OpenSample();
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  // Answers the first free numbered name and reserves nothing: "Chart 1" until a chart of that
  // name exists, "Chart 2" afterwards.
  EXPECT_EQ(FService->NewName(ChartsProp::Charts), u"Chart 1"_s);
  const TDeverirHandle added = FService->AddChart(u"Chart 1"_s, orders);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(FService->NewName(ChartsProp::Charts), u"Chart 2"_s);
  EXPECT_EQ(ReadHandle(added, ChartProp::DataSource), orders);
  EXPECT_EQ(Last("ChartsObjectAdded")->Object.Object, added);
  // Refused because the name differs from "Chart 1" only in case. A refused addition makes no undo
  // step, which the counting at the end relies on.
  EXPECT_EQ(FService->AddChart(u"chart 1"_s, orders), 0u);

  const TDeverirHandle dashboard = FService->AddDashboard(FService->NewName(ChartsProp::Dashboards));
  EXPECT_EQ(ReadText(dashboard, DashboardProp::Name), u"Dashboard 1"_s);
  EXPECT_EQ(Last("ChartsObjectAdded")->Object.Kind, int32_t(TChartsObjectKind::Dashboard));

  const TDeverirHandle source = Named(ChartsProp::Charts, u"Amount by Region"_s);
  const TDeverirHandle copy = FService->Duplicate(source);
  ASSERT_NE(copy, 0u);
  // A copy takes the source's name with "Copy" added, and the next copy of the same source counts
  // on with "Copy 2". Its fields are copied while its data source stays the shared one.
  EXPECT_EQ(ReadText(copy, ChartProp::Name), u"Amount by Region Copy"_s);
  EXPECT_EQ(ReadChildren(copy, ChartProp::Measures).size(), ReadChildren(source, ChartProp::Measures).size());
  EXPECT_EQ(ReadHandle(copy, ChartProp::DataSource), orders);
  EXPECT_EQ(ReadText(FService->Duplicate(source), ChartProp::Name), u"Amount by Region Copy 2"_s);
  EXPECT_EQ(FService->ChartDataRequest(copy).Error, QString());

  // Four steps were made: a chart, a dashboard and two copies, so there are 12 + 1 + 2 = 15 charts
  // now. The first two undos take the copies away and leave 13, the next two take the dashboard
  // and the added chart and leave 12. The redo that follows brings back the step undone last,
  // "Chart 1".
  const size_t charts = FService->Objects(ChartsProp::Charts).size();
  ASSERT_TRUE(FService->Undo());
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(FService->Objects(ChartsProp::Charts).size(), charts - 2);
  ASSERT_TRUE(FService->Undo());
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(FService->Objects(ChartsProp::Charts).size(), 12u);
  EXPECT_TRUE(FService->Objects(ChartsProp::Dashboards).size() == 1);
  ASSERT_TRUE(FService->Redo());
  EXPECT_TRUE(NamesOf(ChartsProp::Charts).contains(u"Chart 1"_s));
}

// What the object list and the designers ask of single objects, and the picture a chart leaves
// once its data has been read, which the workspace's thumbnail shows too for its first chart.
// The library's entry behind the parameter dialog's new parameter: a copy named with a free name,
// which committed adds the parameter and cancelled adds nothing; a handle of no workspace
// service gets no copy, and a committed copy is not taken twice.
TEST_F(EngineChartsFormService, AddParameterHandsACopyThatCommittedBecomesAParameter)
{
  // Uses the library's entry points with context and handle instead of the service object, since
  // these are what the dialog calls. A copy stays outside the workspace's list of parameters until
  // it is committed.
  OpenSample();
  const QStringList before = NamesOf(ChartsProp::Parameters);
  const TDeverirHandle copy = ChartsWorkspaceFormAddParameter(FContext, FHandle);
  ASSERT_NE(copy, 0u);
  const QString name = ReadText(copy, ParameterProp::Name);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_FALSE(before.contains(name));
  EXPECT_EQ(NamesOf(ChartsProp::Parameters), before) << "nothing is added before the commit";
  ASSERT_EQ(ChartsWorkspaceFormUpdateParameter(FContext, FHandle, copy, 0, 0), 1);
  // Removing the new name once and comparing the rest with the list from before shows three things
  // together: it was added, it was added a single time, and the other parameters kept their order.
  QStringList added = NamesOf(ChartsProp::Parameters);
  EXPECT_TRUE(added.removeOne(name));
  EXPECT_EQ(added, before);
  EXPECT_EQ(ChartsWorkspaceFormUpdateParameter(FContext, FHandle, copy, 0, 0), 0) << "a copy is committed once";
  EXPECT_EQ(NamesOf(ChartsProp::Parameters).count(name), 1);

  const TDeverirHandle cancelled = ChartsWorkspaceFormAddParameter(FContext, FHandle);
  ASSERT_NE(cancelled, 0u);
  EXPECT_NE(ReadText(cancelled, ParameterProp::Name), name) << "the next copy takes the next free name";
  EXPECT_EQ(ChartsWorkspaceFormCancelUpdateParameter(FContext, FHandle, cancelled), 1);
  // One more than before: the committed copy counts, the cancelled one does not.
  EXPECT_EQ(NamesOf(ChartsProp::Parameters).size(), before.size() + 1);
  // Both copies have ended, one by commit and one by cancel, so no edit may remain open. The check
  // after the refused calls below shows that those opened none either.
  EXPECT_EQ(OpenParameterEdits(), 0u);

  EXPECT_EQ(ChartsWorkspaceFormAddParameter(FContext, 0), 0u);
  EXPECT_EQ(ChartsWorkspaceFormAddParameter(FContext, FService->Charts()), 0u);
  EXPECT_EQ(OpenParameterEdits(), 0u);
}

// A data source naming a connection the file lacks draws from a connection that is not found
// (ownership 1). Another connection takes its place only when it holds what the data source
// reads: one lacking the table, or one of collections, is refused with the reason and changes
// nothing, and the lost connection cannot become a workspace connection (nothing of it is known);
// the workspace's connection that holds the table is taken, and the data source reads from it.
TEST_F(EngineChartsFormService, ADataSourceWhoseConnectionIsNotFoundTakesAnotherThatHoldsItsTables)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    // The database object lives in this block so that it and its query are gone before
    // removeDatabase, which Qt requires for a connection to be removed while nothing uses it.
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lost-notes"_s);
    database.setDatabaseName(folder.filePath(u"Notes.sqlite"_s));
    ASSERT_TRUE(database.open());
    ASSERT_TRUE(QSqlQuery(database).exec(u"CREATE TABLE notes (id INTEGER)"_s));
  }
  QSqlDatabase::removeDatabase(u"lost-notes"_s);
  const QString sample = QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s);
  const QString path = folder.filePath(u"Lost.qbi"_s);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The "@" stands for the full path of the sample's database and occurs once in the text.
    // "Orders" names a connection that the list does not have, and each of the other three sources
    // uses one that it has.
    file.write(QByteArray(R"({"format": "deverir-charts-workspace", "version": 1,
      "connections": [ { "name": "Sales", "kind": "sqlite", "database": "@" },
                       { "name": "Notes", "kind": "sqlite", "database": "Notes.sqlite" },
                       { "name": "Documents", "kind": "mongodb", "folder": "documents" } ],
      "dataSources": [
        { "name": "Orders", "connection": "Lost", "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] },
        { "name": "Sales Orders", "connection": "Sales", "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] },
        { "name": "Notes", "connection": "Notes", "nodes": [ { "name": "notes", "type": "table", "object": "notes" } ] },
        { "name": "Lines", "connection": "Documents", "nodes": [ { "name": "l", "type": "pipeline", "collection": "lines" } ] } ]})")
                 .replace("@", sample.toUtf8()));
  }
  FService->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  // Answers the source's server only if it has exactly one, and 0 otherwise, so a source that drew
  // from two connections after a replacement would fail the comparisons below.
  const auto serverOf = [this](const QString& source) {
    const TObjectList servers = FService->SourceServers(Named(ChartsProp::DataSources, source));
    return servers.size() == 1 ? servers.front() : TDeverirHandle(0);
  };
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  const TDeverirHandle lost = serverOf(u"Orders"_s);
  // A connection that is not found still gets an object under the name the file gives, so it can
  // be shown to the user and handed to the calls that replace it.
  ASSERT_NE(lost, 0u);
  EXPECT_EQ(ReadText(lost, ServerProp::Name), u"Lost"_s);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServerOwnership(FContext, FHandle, orders, lost), 1);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServerOwnership(FContext, FHandle, Named(ChartsProp::DataSources, u"Notes"_s),
                                                           serverOf(u"Notes"_s)),
            2);

  const struct {
    QString Replacement;
    QString Refusal;
  } refused[] = {{u"Notes"_s, u"lacks the tables the data source reads: orders."_s},
                 {u"Lines"_s, u"The data source reads tables, which a MongoDB connection does not hold."_s}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Replacement.toStdString());
    PoppedErrors.clear();
    // A refusal answers 0, pops one message that gives the reason and leaves the source on its old
    // connection. All three are checked, because a replacement done halfway would show in just one
    // of them.
    EXPECT_EQ(ChartsWorkspaceFormReplaceSourceServer(FContext, FHandle, orders, lost, serverOf(c.Replacement)), 0);
    ASSERT_EQ(PoppedErrors.size(), 1u);
    EXPECT_TRUE(PoppedErrors.front().contains(c.Refusal)) << PoppedErrors.front().toStdString();
    EXPECT_EQ(serverOf(u"Orders"_s), lost);
  }
  PoppedErrors.clear();
  EXPECT_EQ(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, orders, lost), 0);
  ASSERT_EQ(PoppedErrors.size(), 1u);
  EXPECT_TRUE(PoppedErrors.front().contains(u"The connection Lost is not in this workspace"_s));

  const TDeverirHandle sales = serverOf(u"Sales Orders"_s);
  PoppedErrors.clear();
  // The replacement is accepted because this connection holds the table "orders" that the source
  // reads. From here on both sources share one connection object.
  ASSERT_EQ(ChartsWorkspaceFormReplaceSourceServer(FContext, FHandle, orders, lost, sales), 1);
  EXPECT_TRUE(PoppedErrors.empty());
  EXPECT_EQ(serverOf(u"Orders"_s), sales);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServerOwnership(FContext, FHandle, orders, sales), 2);
  EXPECT_EQ(ObjectTypeOf(lost), 0) << "the lost connection's object goes with its last data source";
  Clear();
  ASSERT_TRUE(FService->OpenDataSourceDesign(orders));
  // Two deliveries make up one read: the first says that refreshing has begun, the second that it
  // has ended. After the second, the preview or its error is in place. The other tests that wait
  // for 2 of this notification rely on the same pair.
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  EXPECT_NE(FService->PreviewDataset(orders), 0u) << "the preview reads the table from the connection taken";
  EXPECT_TRUE(PoppedErrors.empty());
  ASSERT_TRUE(FService->CloseObjectDesigns(orders));
}

// A data source naming a connection its workspace does not hold reads the user's saved one of
// that name: it belongs to the project (ownership 0) and the preview reads through it. Converted,
// it is the workspace's (2) under the same name, the data source still reads, and the saved
// connection stays among the saved ones.
TEST_F(EngineChartsFormService, ADataSourceReadsTheSavedConnectionItNamesUntilItIsConvertedIntoTheWorkspace)
{
  const TDeverirHandle project = ContextLocalProjectOf(FContext);
  QString error;
  ASSERT_TRUE(FetchLocalProject(FContext, project, error)) << error.toStdString();
  RegisterServerTypes();
  const TDeverirHandle saved = ConnectionFromJson(project, {{u"type"_s, ServerTypeOf(TServerKind::Sqlite)}});
  ASSERT_NE(saved, 0u);
  // Runs when the test ends, also when an ASSERT leaves it early. Without it the saved connection
  // would stay in the local project and in the stored file, where later tests would find it.
  const auto forget = qScopeGuard([project, saved, this] {
    const TDeverirHandle writer = BeginAccess(project, TAccessKind::ReadWrite);
    RemoveObject(FContext, writer, ProjectProp::Children, saved, false);
    EndAccess(writer);
    QFile::remove(ConnectionStoreFile());
  });
  // The name is what links the workspace to this connection: the file below says "Saved Sales" and
  // its own list of connections is empty.
  TObjectWriter(saved).Set(ServerProp::Name, u"Saved Sales"_s);
  TObjectWriter(ActiveSettingsOf(saved))
    .Set(SettingsProperty(TServerKind::Sqlite, SettingsKey::DatabaseFile),
         QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s));
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Linked.qbi"_s);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "deverir-charts-workspace", "version": 1, "connections": [],
      "dataSources": [
        { "name": "Orders", "connection": "Saved Sales", "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ]})");
  }
  FService->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  // Opens the source's design, waits for the start and end of its read, and answers whether a
  // dataset came without an error being popped. It closes the design again, so it can be run once
  // before and once after the conversion.
  const auto readsRows = [&] {
    Clear();
    PoppedErrors.clear();
    EXPECT_TRUE(FService->OpenDataSourceDesign(orders));
    EXPECT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
    const bool read = FService->PreviewDataset(orders) != 0 && PoppedErrors.empty();
    EXPECT_TRUE(FService->CloseObjectDesigns(orders));
    return read;
  };
  // The source draws from the saved object itself, not from a copy of it.
  ASSERT_EQ(FService->SourceServers(orders), TObjectList{saved});
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServerOwnership(FContext, FHandle, orders, saved), 0);
  EXPECT_TRUE(readsRows()) << "the preview reads the saved connection";

  ASSERT_EQ(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, orders, saved), 1);
  const TObjectList servers = FService->SourceServers(orders);
  ASSERT_EQ(servers.size(), 1u);
  // Converting makes a second connection object that belongs to the workspace. The saved one keeps
  // its parent, as the last line of the test shows, so other workspaces that name it are not
  // affected.
  EXPECT_NE(servers.front(), saved);
  EXPECT_EQ(ReadText(servers.front(), ServerProp::Name), u"Saved Sales"_s);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServerOwnership(FContext, FHandle, orders, servers.front()), 2);
  EXPECT_TRUE(readsRows()) << "the preview reads the workspace's copy";
  EXPECT_EQ(ParentOf(saved), project);
}

TEST_F(EngineChartsFormService, ObjectQuestionsAreAnsweredAndAReadChartLeavesItsPicture)
{
  OpenSample();
  // Added here because the fixture does not observe this name. The inbox could not show it
  // otherwise.
  NotificationAddObserver(FCenter, {this, this, "OnChartsFieldSortTypeChanged", "ChartsFieldSortTypeChanged", 0, nullptr});
  // The entry points return texts through an out pointer to memory that the caller has to give
  // back with FreeString. This helper copies the text first, so the expectations below can compare
  // plain strings.
  const auto text = [](const std::function<void(char**)>& entry) {
    char* out = nullptr;
    entry(&out);
    const QString result = QString::fromUtf8(out);
    FreeString(out);
    return result;
  };
  const TDeverirHandle chart = FService->Objects(ChartsProp::Charts).front();

  EXPECT_EQ(ChartsWorkspaceFormObtainParameterCollection(FContext, FHandle), FService->Charts());
  // The handle of a chart is valid but is not a form service, and the call must tell the two
  // apart.
  EXPECT_EQ(ChartsWorkspaceFormObtainParameterCollection(FContext, chart), 0u);
  // The name is set in braces and a closing brace inside it is doubled, while an opening one is
  // left alone. "Top {n}" becomes "{" + "Top {n}}" + "}". The doubling keeps a brace in the name
  // from being read as the end of the identifier.
  EXPECT_EQ(text([&](char** out) { ChartsWorkspaceFormObtainParameterIdentifier(FContext, FHandle, "Top {n}", out); }),
            u"{Top {n}}}"_s);
  // Only a parameter's identifier, exactly as written, is one; a plain name or a near miss is not.
  const struct {
    const char* Text;
    uint8_t Expected;
  } identifiers[] = {{"{Region}", 1}, {"{Minimum Amount}", 1}, {"Region", 0},      {"{region}", 0},
                     {"{Region} ", 0}, {"{Nowhere}", 0},        {"", 0},            {nullptr, 0}};
  // Goes through exact matches and near ones. Another case, a blank behind the brace, an unknown
  // name and a null text all answer 0.
  for (const auto& c : identifiers)
    EXPECT_EQ(ChartsWorkspaceFormIsParameterIdentifier(FContext, FHandle, c.Text), c.Expected)
      << (c.Text ? c.Text : "nil");
  EXPECT_EQ(ChartsWorkspaceFormIsParameterIdentifier(FContext, chart, "{Region}"), 0) << "not a form service";
  // A filter value that is a parameter's identifier is hinted with the parameter and its current
  // value, in a filter row and in the value picker alike; any other text has no hint.
  const TDeverirHandle source = FService->Objects(ChartsProp::DataSources).front();
  const struct {
    const char* Text;
    uint8_t InValueList;
    QString Expected;
  } hints[] = {{"{Region}", 0, u"Parameter \"Region\": Europe"_s},
               {"{Region}", 1, u"Parameter \"Region\": Europe"_s},
               {"{Minimum Amount}", 0, u"Parameter \"Minimum Amount\": 0"_s},
               {"Region", 0, QString()},
               {"{Nowhere}", 1, QString()},
               {"", 0, QString()},
               {nullptr, 0, QString()}};
  for (const auto& c : hints)
    EXPECT_EQ(text([&](char** out) {
                ChartsWorkspaceFormObtainFilterHint(FContext, FHandle, source, c.Text, c.InValueList, out);
              }),
              c.Expected)
      << (c.Text ? c.Text : "nil");
  EXPECT_EQ(ChartsWorkspaceFormObtainObjectDisplayStatus(FContext, FHandle, chart), 0);
  EXPECT_EQ(text([&](char** out) { ChartsWorkspaceFormObtainPendingObjectWarningMessage(FContext, FHandle, chart, out); }),
            QString());
  // The call passes no field, and the notification has the charts object as its subject, so it
  // speaks for the workspace as a whole.
  ChartsWorkspaceFormUpdatedFieldSortType(FContext, FHandle);
  const std::optional<TDelivered> sorted = Last("ChartsFieldSortTypeChanged");
  ASSERT_TRUE(sorted);
  EXPECT_EQ(sorted->Subject, FService->Charts());

  const QString picture =
    text([&](char** out) { ChartsWorkspaceFormObtainSnapshotPath(FContext, FHandle, chart, out); });
  EXPECT_TRUE(picture.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)))
    << picture.toStdString();
  const QString thumbnail =
    text([&](char** out) { ObtainSnapshotPath(FContext, FService->DirtyObject(), 1, out); });
  ASSERT_FALSE(thumbnail.isEmpty());
  // Pictures of an earlier run may lie at these paths. They are removed so that the files read
  // below must have been drawn by this test.
  QFile::remove(picture);
  QFile::remove(thumbnail);
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  // The pictures are opened right after this wait, so both have to be written before the
  // notification is delivered.
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  for (const QString& path : {picture, thumbnail}) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    // Drawn, not blank: marks in colours beside the page's white.
    QSet<QRgb> colours;
    // Looks at every fourth pixel in both directions, which is enough to meet the marks and much
    // quicker than reading the whole image.
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4)
        colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << path.toStdString();
  }
}

// A chart's picture shows the chart as it is: a type picked in a start that was never saved is
// drawn into the picture then, and the next start answers no picture for the chart until it has
// been drawn again as the file has it.
TEST_F(EngineChartsFormService, AChartsPictureShowsTheChartAsItIsNotAsAnUnsavedStartLeftIt)
{
  // Works on a copy of the workspace with its database beside it, and the file itself is never
  // saved. Opening the copy again therefore brings back the chart as the file has it.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString copy = folder.filePath(u"Sales.qbi"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), copy));
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales.sqlite"_s)));
  // Answers the path the service offers for the chart's picture, or an empty text when it offers
  // none. It goes through the member FHandle, so it asks the new service after the restart below.
  const auto picturePath = [this](TDeverirHandle chart) {
    char* out = nullptr;
    ChartsWorkspaceFormObtainSnapshotPath(FContext, FHandle, chart, &out);
    const QString path = QString::fromUtf8(out);
    FreeString(out);
    return path;
  };
  // Opens the copy in whatever service FService holds at the time and answers the chart's handle,
  // which has to be fetched anew because a new start builds new objects.
  const auto start = [&] {
    FService->PrepareExternalFileSource(copy, 0);
    EXPECT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    Clear();
    return Named(ChartsProp::Charts, u"Amount by Region"_s);
  };
  TDeverirHandle chart = start();
  ASSERT_TRUE(chart);
  const QString path = picturePath(chart);
  ASSERT_FALSE(path.isEmpty()) << "answered before a picture is drawn";
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  const QImage bars(path);
  ASSERT_FALSE(bars.isNull());

  // Another type, never saved: the picture shows it.
  ASSERT_TRUE(FService->UpdateChartType(chart, ChartsChartTable));
  // Polled for up to 20 seconds, until the service offers the path again and the image there
  // differs from the bars.
  ASSERT_TRUE(QTest::qWaitFor([&] { return picturePath(chart) == path && QImage(path) != bars; }, 20000));

  // The next start: the chart is a bar chart again and the table is not shown for it.
  DeleteFormService(FHandle);
  // Both members are replaced, so the helpers above and TearDown work on the second service.
  FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
  FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
  ASSERT_TRUE(FService);
  FService->Open();
  chart = start();
  ASSERT_TRUE(chart);
  // The file is still there, so the empty answer below comes from the service comparing the
  // picture with the chart and not from a lost file.
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_TRUE(picturePath(chart).isEmpty()) << "the picture of the unsaved table is offered";
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  EXPECT_EQ(picturePath(chart), path);
  // The redrawn picture equals the first one pixel for pixel, which shows that the unsaved type
  // has left no trace in it.
  EXPECT_EQ(QImage(path), bars);
}

TEST_F(EngineChartsFormService, ChartDataIsComputedInTheSampleDatabase)
{
  OpenSample();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  // Before the first read there is no data, so the scene is not drawable yet. Opening the design
  // starts that read.
  EXPECT_FALSE(FService->ChartScene(chart).Drawable);
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  const std::optional<TDelivered> fetched = Last("ChartsChartDataFetched");
  EXPECT_EQ(fetched->Subject, chart);

  // As many groups as the regions of the orders.
  const TChartDataRequest request = FService->ChartDataRequest(chart);
  // Counts the regions over a connection of the test's own, so the engine's number is compared
  // with one it did not compute. The path comes from the chart's request, which makes sure both
  // read the same file.
  QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"charts-form-service-check"_s);
  database.setDatabaseName(request.Connection.DatabasePath);
  ASSERT_TRUE(database.open());
  QSqlQuery query(database);
  ASSERT_TRUE(query.exec(u"SELECT COUNT(DISTINCT region) FROM orders"_s));
  ASSERT_TRUE(query.next());
  // The notification's pointer is the number of groups written as an integer, not an address.
  EXPECT_EQ(reinterpret_cast<intptr_t>(fetched->Pointer), query.value(0).toLongLong());
  EXPECT_GT(query.value(0).toLongLong(), 0);
  // The query and the database handle are let go before the connection is removed by name, since
  // Qt expects no user of it to be left.
  query = QSqlQuery();
  database.close();
  database = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"charts-form-service-check"_s);

  // A data source is not a chart, so opening a chart design on it is refused, and below it gets an
  // empty scene.
  EXPECT_FALSE(FService->OpenChartDesign(Named(ChartsProp::DataSources, u"Orders"_s)));

  // The scene of the data: one bar per region, under the chart's name.
  const QJsonObject scene = QJsonDocument::fromJson(ChartSceneJson(FHandle, chart)).object();
  EXPECT_TRUE(scene[u"drawable"_s].toBool());
  EXPECT_EQ(scene[u"title"_s].toString(), u"Amount by Region"_s);
  EXPECT_EQ(scene[u"marks"_s].toArray().size(), reinterpret_cast<intptr_t>(fetched->Pointer));
  EXPECT_TRUE(ChartSceneJson(FHandle, Named(ChartsProp::DataSources, u"Orders"_s)).isEmpty());
}

// With history logging on, the statement a chart runs lands in the log with its database; a
// diagnostic log that is off stays empty.
TEST_F(EngineChartsFormService, AChartsStatementLandsInTheHistoryLog)
{
  QTemporaryDir logs;
  const TDeverirHandle accessor = BeginAccess(ContextOptions(FContext), TAccessKind::ReadWrite);
  ASSERT_NE(accessor, 0u);
  // Written before the sample is opened, so the options hold when the chart's statement runs. The
  // log folder is a temporary one, so the history file read below can only come from this test.
  WriteValues(accessor, {{1, logs.path()}, {47, true}, {52, false}});
  EndAccess(accessor);
  OpenSample();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  QFile history(logs.path() + u"/history.log"_s);
  ASSERT_TRUE(history.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(history.readAll());
  EXPECT_TRUE(text.contains(u"SELECT"_s)) << text.toStdString();
  // The database is written in square brackets by its path. The path is taken from the chart's
  // request, so the check does not depend on where the sample lies.
  EXPECT_TRUE(text.contains(u"["_s + FService->ChartDataRequest(chart).Connection.DatabasePath + u"]"_s));
  EXPECT_FALSE(QFile::exists(logs.path() + u"/diagnostic.log"_s));
}

// A pipeline's preview pages through its output like a table's: each page says where it starts and
// whether documents follow it, so that Next Page goes on and stops at the last page.
TEST_F(EngineChartsFormService, APipelinesPreviewPageSaysWhetherAnotherFollows)
{
  OpenSample();
  const TDeverirHandle lines = Named(ChartsProp::DataSources, u"Sales Lines"_s);
  ASSERT_TRUE(FService->OpenDataSourceDesign(lines));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // The total over all pages, from which the last page and its length are worked out below. Asking
  // for more than 20 rows makes sure that there are at least three pages of ten.
  const int64_t rows = FService->CountPreviewRows(lines);
  ASSERT_GT(rows, 20);
  // Rounds up to whole pages: 25 rows give (25 + 9) / 10 = 3 pages, and 30 rows give 3 as well.
  const int64_t lastPage = (rows + 9) / 10;
  for (const auto& [page, more] : {std::pair<int64_t, bool>{1, true}, {lastPage - 1, true}, {lastPage, false}}) {
    Clear();
    ASSERT_TRUE(FService->UpdatePreview(lines, page, true, 10));
    ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
    const auto shown = Find<TPreviewDatasetItem>(FService->PreviewDataset(lines));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Dataset.FirstRow(), (page - 1) * 10) << page;
    // The last page holds what the pages before it leave over: 25 rows give 25 - 20 = 5. With 30
    // rows it is full with 10 and still has nothing after it, so a full page alone must not be
    // taken as a sign that more follow.
    EXPECT_EQ(shown->Dataset.RowCount(), more ? 10 : rows - (lastPage - 1) * 10) << page;
    EXPECT_EQ(shown->Dataset.HasMoreRows(), more) << page;
  }
}

// Opening a design tells the first rows of a page that holds more, as soon as they are read and
// before the page: they are the page's first rows, not the preview itself. A page read later, or
// one that holds no more rows than those, tells none.
TEST_F(EngineChartsFormService, OpeningADesignTellsThePagesFirstRowsBeforeThePage)
{
  OpenSample();
  // The fixture does not observe the first rows, so this test does. The exact lists of names below
  // count them in, unlike those of the other preview tests.
  NotificationAddObserver(FCenter,
                          {this, this, "OnChartsShowPreviewFirstRows", "ChartsShowPreviewFirstRows", 0, nullptr});
  // For these notifications the pointer holds a dataset's handle, and this turns it back into one.
  const auto handleIn = [](const TDelivered& delivered) {
    return TDeverirHandle(reinterpret_cast<uintptr_t>(delivered.Pointer));
  };
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  ASSERT_TRUE(FService->OpenDataSourceDesign(orders));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  ASSERT_EQ(Names(), (std::vector<std::string>{"ChartsObjectRefreshingStatusChanged", "ChartsShowPreviewFirstRows",
                                               "ChartsShowPreviewDataset", "ChartsObjectRefreshingStatusChanged"}));
  const std::vector<TDelivered> delivered = Delivered();
  EXPECT_EQ(delivered[1].Subject, orders);
  // The first rows and the page are two separate datasets, and both can still be found after the
  // read has ended. The service counts only the page as its preview, as the comparison with
  // PreviewDataset shows.
  const auto first = Find<TPreviewDatasetItem>(handleIn(delivered[1]));
  const auto page = Find<TPreviewDatasetItem>(handleIn(delivered[2]));
  ASSERT_TRUE(first);
  ASSERT_TRUE(page);
  EXPECT_EQ(FService->PreviewDataset(orders), handleIn(delivered[2]));
  ASSERT_EQ(first->Dataset.RowCount(), TChartsWorkspaceService::PreviewFirstRows);
  ASSERT_GT(page->Dataset.RowCount(), first->Dataset.RowCount());
  ASSERT_EQ(first->Dataset.ColumnCount(), page->Dataset.ColumnCount());
  // Columns, their types and the values have to agree cell by cell, since a window that shows the
  // first rows and then the page must not see anything jump.
  for (int32_t column = 0; column < page->Dataset.ColumnCount(); ++column) {
    EXPECT_EQ(first->Dataset.FieldName(column), page->Dataset.FieldName(column));
    EXPECT_EQ(first->Dataset.FieldType(column), page->Dataset.FieldType(column));
    for (int32_t row = 0; row < first->Dataset.RowCount(); ++row)
      ASSERT_EQ(first->Dataset.StringData(column, row), page->Dataset.StringData(column, row)) << column << " " << row;
  }

  // Runs through both ways of reading a page. With the last argument set to true the first rows
  // are told if the limit is above PreviewFirstRows, which makes four deliveries, and otherwise
  // three. The same page read without that argument gives three in either case.
  for (const auto& [pageNumber, limit] : {std::pair<int64_t, int64_t>{2, 1000}, {1, 100}}) {
    Clear();
    ASSERT_TRUE(FService->UpdatePreview(orders, pageNumber, true, limit, true));
    ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
    const bool more = limit > TChartsWorkspaceService::PreviewFirstRows;
    EXPECT_EQ(Names().size(), more ? 4u : 3u) << limit;
    Clear();
    ASSERT_TRUE(FService->UpdatePreview(orders, pageNumber, true, limit));
    ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ChartsObjectRefreshingStatusChanged", "ChartsShowPreviewDataset",
                                                 "ChartsObjectRefreshingStatusChanged"}))
      << limit;
  }
}

// Follows one source through several pages and a refresh of the whole workspace, checking what is
// announced, which rows a page holds and how long a page that was replaced can still be read.
TEST_F(EngineChartsFormService, ThePreviewShowsPagesOfTheDataSourcesRows)
{
  OpenSample();
  const TDeverirHandle orders = Named(ChartsProp::DataSources, u"Orders"_s);
  const TDeverirHandle previewInfo = ReadHandle(orders, DataSourceProp::PreviewInfo);
  EXPECT_NE(previewInfo, 0u);
  ASSERT_TRUE(FService->OpenDataSourceDesign(orders));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // The order matters to a window: refreshing has begun, the dataset is there, refreshing has
  // ended. All of them carry the source as their subject.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ChartsObjectRefreshingStatusChanged", "ChartsShowPreviewDataset",
                                               "ChartsObjectRefreshingStatusChanged"}));
  const std::vector<TDelivered> delivered = Delivered();
  EXPECT_EQ(delivered[0].Subject, orders);
  EXPECT_EQ(delivered[0].Refreshing.IsRefreshing, 1);
  EXPECT_EQ(delivered[0].Refreshing.PreviewInfo, previewInfo);
  EXPECT_EQ(delivered[2].Refreshing.IsRefreshing, 0);
  const auto first = Find<TPreviewDatasetItem>(TDeverirHandle(reinterpret_cast<uintptr_t>(delivered[1].Pointer)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Dataset.RowCount(), int32_t(DataSourceProp::DefaultPreviewLimit)); // the sample has more
  EXPECT_TRUE(first->Dataset.HasMoreRows());
  // The source's object tells how many rows were fetched, which is the length of the page shown
  // and not the size of the table.
  EXPECT_EQ(ReadPlain<uint64_t>(orders, DataSourceProp::DatasetFetchedRows), uint64_t(first->Dataset.RowCount()));

  // The third page of ten rows. The page shown before stays readable while the window, told on
  // its own thread, may still show it (a copy of its rows), and goes with the next page.
  const TDeverirHandle firstHandle = FService->PreviewDataset(orders);
  Clear();
  ASSERT_TRUE(FService->UpdatePreview(orders, 3, true, 10));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  const TDeverirHandle thirdHandle = FService->PreviewDataset(orders);
  const auto third = Find<TPreviewDatasetItem>(thirdHandle);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Dataset.RowCount(), 10);
  // Rows are counted from zero and pages from one, so page 3 of ten rows starts at (3 - 1) * 10 =
  // 20.
  EXPECT_EQ(third->Dataset.FirstRow(), 20);
  const auto stillShown = Find<TPreviewDatasetItem>(firstHandle);
  ASSERT_TRUE(stillShown);
  EXPECT_EQ(stillShown->Dataset.RowCount(), int32_t(DataSourceProp::DefaultPreviewLimit));
  Clear();
  ASSERT_TRUE(FService->UpdatePreview(orders, 2, true, 10));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // One page behind the current one is kept. With the first, the third and now the second page
  // read in turn, the first has gone and the third, shown just before, is still there.
  EXPECT_FALSE(Find<TPreviewDatasetItem>(firstHandle));
  EXPECT_TRUE(Find<TPreviewDatasetItem>(thirdHandle));
  Clear();
  ASSERT_TRUE(FService->UpdatePreview(orders, 3, true, 10));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  EXPECT_EQ(FService->PreviewState(orders).Page, 3);
  // Page 0 is refused because pages start at 1, and so is the handle of a chart, which has no
  // preview to page through.
  EXPECT_FALSE(FService->UpdatePreview(orders, 0, true, 10));
  EXPECT_FALSE(FService->UpdatePreview(Named(ChartsProp::Charts, u"Top Products"_s), 1, true, 10));

  // Refreshing the whole workspace reads every data source again: each says when its read starts
  // and when it ends.
  Clear();
  ASSERT_TRUE(FService->RefreshData(0));
  // A source posts two deliveries for its read, so the sample's four sources make eight. Their
  // order among each other is not fixed, and therefore the subjects are gathered in a set and
  // counted.
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2 * FService->Objects(ChartsProp::DataSources).size()));
  std::set<TDeverirHandle> refreshed;
  for (const TDelivered& item : Delivered())
    refreshed.insert(item.Subject);
  EXPECT_EQ(refreshed.size(), FService->Objects(ChartsProp::DataSources).size());
}

// A count of the preview's rows that nobody waits for any more stops: overtaken by a newer count
// of the same source, or when the source's design closes; with the design closed nothing is
// counted. A query without end never finishes counting by itself.
TEST_F(EngineChartsFormService, APreviewCountStopsWhenOvertakenOrWhenTheDesignCloses)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  // Makes the source's query endless, so a count that returns must have been stopped and cannot
  // have finished by chance.
  ASSERT_EQ(MakeDataSourceEndless(*FService, source), QString());
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  // Starts a count on a thread of its own, because the call blocks. The thread writes through
  // references to rows and done, so the variables passed in must live until it has been joined.
  const auto startCount = [&](std::atomic<int64_t>& rows, std::atomic<bool>& done) {
    return std::thread([&, source] {
      rows = FService->CountPreviewRows(source);
      done = true;
    });
  };
  // Starting at 0 makes the -1 of a stopped count recognisable as something the call has returned.
  std::atomic<int64_t> firstRows{0};
  std::atomic<int64_t> secondRows{0};
  std::atomic<bool> firstDone{false};
  std::atomic<bool> secondDone{false};
  std::thread first = startCount(firstRows, firstDone);
  // The second count may start only when the first one is running, or there would be nothing for
  // it to overtake.
  ASSERT_TRUE(PollUntil([&] { return FService->PreviewCountsRunning(source) == 1; }));
  std::thread second = startCount(secondRows, secondDone);
  EXPECT_TRUE(PollUntil([&] { return firstDone.load(); }));
  first.join();
  EXPECT_EQ(firstRows, -1);
  // Exactly one count is left, the second. Checking that it is not done shows that the overtaking
  // stopped the older count and not the newer one.
  ASSERT_TRUE(PollUntil([&] { return FService->PreviewCountsRunning(source) == 1; }));
  EXPECT_FALSE(secondDone);

  EXPECT_TRUE(FService->CloseObjectDesigns(source));
  EXPECT_TRUE(PollUntil([&] { return secondDone.load(); }));
  second.join();
  EXPECT_EQ(secondRows, -1);
  EXPECT_EQ(FService->PreviewCountsRunning(source), 0);
  // The design is closed, so this call returns -1 at once although the query has no end. It would
  // hang here if a count were begun.
  EXPECT_EQ(FService->CountPreviewRows(source), -1);
}

// The window ends a data source's design and begins the next one on different threads, so the end
// of a design closed a moment ago may arrive after its successor began. Designs are counted: that
// end ends only its own design, tells no one the source's design closed, and the preview's rows
// are still counted for the new one, until the source's last design ends. Reading the preview
// again opens no design.
TEST_F(EngineChartsFormService, ADesignsLateEndLeavesTheDesignOpenedSinceCounting)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  const int64_t rows = FService->CountPreviewRows(source);
  ASSERT_GT(rows, 0);

  // The second opening without a close between makes two open designs. The close that follows
  // brings the number to one, so counting still works and nothing is announced. The next close
  // brings it to none, and only then does "ChartsObjectClosed" come.
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  Clear();
  ASSERT_TRUE(FService->CloseObjectDesigns(source));
  EXPECT_EQ(FService->CountPreviewRows(source), rows);
  EXPECT_FALSE(Last("ChartsObjectClosed")) << "the late end closed the newer design's views";
  ASSERT_TRUE(FService->CloseObjectDesigns(source));
  EXPECT_EQ(FService->CountPreviewRows(source), -1);
  ASSERT_TRUE(Last("ChartsObjectClosed"));
  EXPECT_EQ(Last("ChartsObjectClosed")->Object.Object, source);
  // An end with no design open ends none that begins after it.
  ASSERT_TRUE(FService->CloseObjectDesigns(source));
  // The close before this one found no open design and was accepted without taking the number
  // below zero. This opening therefore makes one open design, and the rows are counted again.
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  EXPECT_EQ(FService->CountPreviewRows(source), rows);
  ASSERT_TRUE(FService->CloseObjectDesigns(source));

  Clear();
  ASSERT_TRUE(FService->RefreshData(source));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // Neither refreshing the source by itself nor refreshing the whole workspace counts as an opened
  // design, so the count below is still refused.
  ASSERT_TRUE(FService->RefreshData(0));
  EXPECT_EQ(FService->CountPreviewRows(source), -1);
}

// A count asked for a page of the preview reaches the engine from a worker, maybe only once
// another page is shown, even one of a design opened since: it is refused, so that it cancels
// none of that page's counts. The page shown is counted.
TEST_F(EngineChartsFormService, ACountForAPageNoLongerShownIsRefused)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  const TDeverirHandle first = FService->PreviewDataset(source);
  ASSERT_NE(first, 0u);
  // The last argument names the page for which the count is asked. While that page is the one
  // shown, the answer is the number of rows of the whole source.
  const int64_t rows = FService->CountPreviewRows(source, true, first);
  ASSERT_GT(rows, 0);

  Clear();
  ASSERT_TRUE(FService->UpdatePreview(source, 2, true, 10));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  const TDeverirHandle second = FService->PreviewDataset(source);
  EXPECT_EQ(FService->CountPreviewRows(source, true, first), -1);
  // The second page holds at most ten rows, yet the count is the same as before, since it covers
  // the source and not the page.
  EXPECT_EQ(FService->CountPreviewRows(source, true, second), rows);

  ASSERT_TRUE(FService->CloseObjectDesigns(source));
  Clear();
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // The page belongs to the design that was closed. Its handle is refused after a new design has
  // been opened, just as if another page had replaced it.
  EXPECT_EQ(FService->CountPreviewRows(source, true, second), -1);
  EXPECT_EQ(FService->CountPreviewRows(source, true, FService->PreviewDataset(source)), rows);
}

// The workspace names a table that cannot be read. Opening the file succeeds all the same, because
// the table is only looked for when the preview is read.
TEST_F(EngineChartsFormService, APreviewThatCannotReadShowsNoDatasetAndSaysWhy)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Missing.qbi"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format":"deverir-charts-workspace","version":1,
    "connections":[{"name":"db","kind":"sqlite","database":"Sales.sqlite"}],
    "dataSources":[{"name":"Gone","connection":"db","nodes":[{"name":"gone","type":"table","object":"no_such_table"}]}]})");
  file.close();
  FService->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle gone = Named(ChartsProp::DataSources, u"Gone"_s);
  Clear();
  ASSERT_TRUE(FService->OpenDataSourceDesign(gone));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  // A failed read still posts its start, a dataset and its end, with a null handle for the
  // dataset. A window waiting for the end is therefore not left hanging, and the reason stands in
  // the source's own property.
  EXPECT_EQ(Last("ChartsShowPreviewDataset")->Pointer, nullptr);
  EXPECT_FALSE(ReadText(gone, DataSourceProp::RefreshErrorMsg).isEmpty());
  EXPECT_EQ(FService->PreviewDataset(gone), 0u);
}

// A copy of the sample workspace in the folder, changed by edit; its connection keeps reading
// the sample's database unless the database is copied beside it.
QString SampleCopy(const QTemporaryDir& folder, const std::function<void(QJsonObject&)>& edit, bool ownDatabase = false)
{
  QFile sample(SamplePath());
  EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
  QJsonObject document = QJsonDocument::fromJson(sample.readAll()).object();
  const QString database = QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s);
  // Qt's JSON arrays and objects are values, so the connection taken out here is a copy. It has to
  // be put back into the array and the array back into the document, or the change would be lost.
  QJsonArray connections = document[u"connections"_s].toArray();
  QJsonObject connection = connections[0].toObject();
  // The copy of the workspace lies in another folder than the sample. Either the database is
  // copied beside it and the connection stays as written, or the connection is given the
  // database's full path.
  if (ownDatabase)
    EXPECT_TRUE(QFile::copy(database, folder.filePath(u"Sales.sqlite"_s)));
  else
    connection[u"database"_s] = database;
  connections[0] = connection;
  document[u"connections"_s] = connections;
  // Runs after the connection has been adjusted, so an edit that changes the connections finds the
  // final path and has the last word.
  edit(document);
  const QString path = folder.filePath(u"Sales.qbi"_s);
  QFile copy(path);
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
  copy.write(QJsonDocument(document).toJson());
  // The file is closed when the function returns and its object is destroyed, so the caller can
  // open the path at once.
  return path;
}

// Changes the chart of that name in a workspace document.
void EditChart(QJsonObject& document, const QString& name, const std::function<void(QJsonObject&)>& edit)
{
  QJsonArray charts = document[u"charts"_s].toArray();
  for (qsizetype i = 0; i < charts.size(); ++i) {
    QJsonObject chart = charts[i].toObject();
    // A name that no chart has leaves the document as it was and reports nothing, so a misspelt
    // name would show only in the test's later expectations.
    if (chart[u"name"_s].toString() != name)
      continue;
    edit(chart);
    charts[i] = chart;
  }
  document[u"charts"_s] = charts;
}

// Sets member of the first item of the chart's list.
std::function<void(QJsonObject&)> FirstOf(const QString& list, const QString& member, const QJsonValue& value)
{
  // Captures by value, because the function is kept and called after the arguments given here are
  // gone. The list has to hold at least one item when it is called.
  return [=](QJsonObject& chart) {
    QJsonArray items = chart[list].toArray();
    QJsonObject item = items[0].toObject();
    item[member] = value;
    items[0] = item;
    chart[list] = items;
  };
}

// The first value of a statement on the sample's database, read without the engine, as the number
// to compare with. It answers NaN if the statement cannot be run, while a SUM over no rows is NULL
// and reads as 0.
double SampleTotal(const QString& sql)
{
  QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"charts-form-service-total"_s);
  database.setDatabaseName(QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s));
  double total = std::nan("");
  if (database.open()) {
    QSqlQuery query(database);
    if (query.exec(sql) && query.next())
      total = query.value(0).toDouble();
  }
  // The query has ended with its block, and the handle is cleared here, so that nothing uses the
  // connection when it is removed by name.
  database = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"charts-form-service-total"_s);
  return total;
}

TEST_F(EngineChartsFormService, WhatAChartCannotReadShowsInItsErrorBarInsteadOfAWrongChart)
{
  struct TCase {
    const char* What;
    const char* Chart;
    std::function<void(QJsonObject&)> Edit;
    const char* Message;
  };
  // Each case breaks one member of a chart of the sample and gives the full text expected for it.
  // The columns are named together with the data source in which they were looked for.
  const TCase cases[] = {
    {"a misspelt column", "Amount by Country", FirstOf(u"dimensions"_s, u"field"_s, u"nation"_s),
     "no column 'nation' in data source 'Orders'"},
    {"a misspelt column of a filter", "Amount by Country", FirstOf(u"filters"_s, u"field"_s, u"regio"_s),
     "no column 'regio' in data source 'Orders'"},
    // Totals sort since the row and column totals came; a measure by its group value does not.
    {"a measure sorted by its group value", "Amount by Region", FirstOf(u"sorts"_s, u"category"_s, u"groupValue"_s),
     "sorting 'Amount' by group values is not available yet"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A new folder for each case, so a case starts from an unchanged copy of the sample.
    QTemporaryDir folder;
    const QString chartName = QString::fromUtf8(c.Chart);
    FService->PrepareExternalFileSource(
      SampleCopy(folder, [&](QJsonObject& document) { EditChart(document, chartName, c.Edit); }), 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    const TDeverirHandle chart = Named(ChartsProp::Charts, chartName);
    Clear();
    ASSERT_TRUE(FService->OpenChartDesign(chart));
    // The reason arrives as a notification of the error bar, after OpenChartDesign itself has
    // already answered true. The scene stays without a drawing, so no chart with wrong values is
    // shown beside the message.
    ASSERT_TRUE(WaitFor("ChartsUIResponseRequired", 1));
    EXPECT_EQ(Last("ChartsUIResponseRequired")->Message, QString::fromUtf8(c.Message));
    EXPECT_FALSE(FService->ChartScene(chart).Drawable);
  }
}

// A workspace whose connection is an ODBC driver draws its charts from the database behind it,
// and asks no password of a connection without a user.
TEST_F(EngineChartsFormService, AnOdbcConnectionDrawsTheSampleWithoutAskingAPassword)
{
  const QString driver = TestServerValues("DEVERIR_TEST_ODBC").value(u"sqlite"_s);
  if (driver.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  QTemporaryDir folder;
  const QString database = QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s);
  FService->PrepareExternalFileSource(SampleCopy(folder,
                                                 [&](QJsonObject& document) {
                                                   QJsonArray connections = document[u"connections"_s].toArray();
                                                   QJsonObject connection = connections[0].toObject();
                                                   // The connection is written anew and keeps nothing
                                                   // but its name, by which the data sources find it.
                                                   // No user is given, which is why no password may be
                                                   // asked for.
                                                   connection = {{u"name"_s, connection[u"name"_s]},
                                                                 {u"kind"_s, u"odbc"_s},
                                                                 {u"driver"_s, driver},
                                                                 {u"database"_s, database}};
                                                   connections[0] = connection;
                                                   document[u"connections"_s] = connections;
                                                 }),
                                      0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  Clear();
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  EXPECT_FALSE(Last("ChartsUIResponseRequired").has_value());
  // The same number of groups as the file itself gives when it is read directly, so the way
  // through the driver loses no rows.
  EXPECT_EQ(reinterpret_cast<intptr_t>(Last("ChartsChartDataFetched")->Pointer),
            qRound64(SampleTotal(u"SELECT COUNT(DISTINCT region) FROM orders"_s)));
  EXPECT_TRUE(FService->ChartScene(chart).Drawable);
}

// Exchanges the chart's dimension for the custom field "Order Size" and compares the bars with
// sums written by hand for the same bounds.
TEST_F(EngineChartsFormService, ACustomFieldGroupsAChartAsTheSqlAPersonWrites)
{
  QTemporaryDir folder;
  FService->PrepareExternalFileSource(SampleCopy(folder,
                                                 [](QJsonObject& document) {
                                                   EditChart(document, u"Amount by Region"_s,
                                                             FirstOf(u"dimensions"_s, u"field"_s, u"Order Size"_s));
                                                 }),
                                      0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  Clear();
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  const TChartScene scene = FService->ChartScene(chart);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  // The sample's mapped field: 1 to below 5 small, 5 to below 15 medium, the rest large.
  const struct {
    // The conditions repeat the field's rules in SQL. The lower bound belongs to a group and the
    // upper one does not: a quantity of 5 is "Medium", 15 is "Large", and so is 0, which none of
    // the rules covers.
    const char* Category;
    const char* Sql;
  } groups[] = {
    {"Small", "SELECT SUM(amount) FROM orders WHERE quantity >= 1 AND quantity < 5"},
    {"Medium", "SELECT SUM(amount) FROM orders WHERE quantity >= 5 AND quantity < 15"},
    {"Large", "SELECT SUM(amount) FROM orders WHERE NOT (quantity >= 1 AND quantity < 15)"},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(group.Category);
    const auto mark = std::find_if(scene.Marks.begin(), scene.Marks.end(), [&](const TSceneMark& candidate) {
      return candidate.Category == QString::fromUtf8(group.Category);
    });
    const double expected = SampleTotal(QString::fromUtf8(group.Sql));
    // A group without rows must have no mark at all, not one with the value zero. SampleTotal
    // gives 0 for such a group and NaN if it could not read.
    if (std::isnan(expected) || expected == 0) {
      EXPECT_EQ(mark, scene.Marks.end());
      continue;
    }
    ASSERT_NE(mark, scene.Marks.end());
    // The allowed difference grows with the value, one millionth of it, since sums of reals may
    // differ slightly with the order in which they are added.
    EXPECT_NEAR(mark->Value.toDouble(), expected, 1e-6 * std::abs(expected));
  }
}

// Adding up what the bars show would not be enough for every kind of value, so the expected number
// is the sum over all rows of the table, computed by the database.
TEST_F(EngineChartsFormService, ValueAndKpiOfAGroupedChartShowTheTotalOfAllRows)
{
  OpenSample();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  const double total = SampleTotal(u"SELECT SUM(amount) FROM orders"_s);
  for (const int32_t type : {ChartsChartValue, ChartsChartKpi}) {
    SCOPED_TRACE(type);
    // The bars drawn first; the new type alone brings the total.
    ASSERT_TRUE(FService->UpdateChartType(chart, ChartsChartVerticalBar));
    // Clears the deliveries up to now, so the wait below is for the bars. After a second Clear,
    // the next read can only come from the change of type.
    Clear();
    ASSERT_TRUE(FService->OpenChartDesign(chart));
    ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
    Clear();
    ASSERT_TRUE(FService->UpdateChartType(chart, type));
    ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
    const TChartScene scene = FService->ChartScene(chart);
    ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
    // The chart still has its dimension, but these two types draw a single mark instead of one for
    // each region.
    ASSERT_EQ(scene.Marks.size(), 1);
    EXPECT_DOUBLE_EQ(scene.Marks.first().Value.toDouble(), total);
  }
}

TEST_F(EngineChartsFormService, AChartAskedAgainWhileItIsReadIsReadOnceAndAChangedAskOnceMore)
{
  // The database is copied beside the workspace, because the test locks it and must not lock the
  // sample that others read.
  QTemporaryDir folder;
  FService->PrepareExternalFileSource(SampleCopy(
                                        folder, [](QJsonObject&) {}, true),
                                      0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Monthly Amount"_s);
  const TDeverirHandle minimum = Named(ChartsProp::Parameters, u"Minimum Amount"_s);
  // Holding the database keeps the first read from ending before the asks that follow it.
  QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"charts-form-service-holder"_s);
  holder.setDatabaseName(folder.filePath(u"Sales.sqlite"_s));
  ASSERT_TRUE(holder.open());
  QSqlQuery hold(holder);
  // SQLite lets no one else read while this transaction is open, so the first read cannot finish
  // until the commit below.
  ASSERT_TRUE(hold.exec(u"BEGIN EXCLUSIVE"_s));
  Clear();
  // Three equal asks fall into the time of one read and must be answered by it. Changing the
  // parameter makes the next ask a different one, so exactly one more read is due, which makes two
  // in all.
  for (int ask = 0; ask < 3; ++ask)
    ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(FService->SetParameterValue(minimum, u"900"_s));
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(hold.exec(u"COMMIT"_s));
  hold = QSqlQuery();
  holder = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"charts-form-service-holder"_s);

  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 2));
  // The last read answers the changed ask: only the months' orders from 900 on.
  const TChartScene scene = FService->ChartScene(chart);
  // Adds up the points of the line. The sum over the months must equal the sum of the orders that
  // pass the new minimum, and a chart still drawn with the old parameter would show a larger one
  // if smaller orders exist.
  double shown = 0;
  for (const TSceneMark& mark : scene.Marks)
    if (mark.Kind == TSceneMarkKind::Point)
      shown += mark.Value.toDouble();
  const double expected = SampleTotal(u"SELECT SUM(amount) FROM orders WHERE amount >= 900"_s);
  EXPECT_NEAR(shown, expected, expected * 1e-9);
  // Nothing more is read once the service's work is over.
  FService->Close();
  // The names are taken after Close, when no read is left that could still report, so the count of
  // two is final.
  const std::vector<std::string> names = Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ChartsChartDataFetched"), 2);
}

// A workspace whose one connection is a PostgreSQL server; nothing connects to it here.
const char ServerWorkspace[] = R"({"format":"deverir-charts-workspace","version":1,
  "connections":[{"name":"Warehouse","kind":"pgsql","database":"sales","host":"db.example","port":5433,"user":"viewer"}],
  "dataSources":[{"name":"Orders","connection":"Warehouse","nodes":[{"name":"orders","type":"table","object":"orders"}]}],
  "charts":[{"name":"Amount by Region","type":"verticalBar","dataSource":"Orders",
    "dimensions":[{"shelf":"category","field":"region"}],
    "measures":[{"shelf":"value","name":"Amount","field":"amount","aggregation":"sum"}]}]})";

// Writes the workspace text as Server.qbi in the folder and opens it in the service.
void OpenWorkspaceText(TChartsWorkspaceService& service, const QTemporaryDir& folder, const QByteArray& text)
{
  // Uses ASSERT, which works in a function without a result but leaves only this function. The
  // callers therefore wrap it in ASSERT_NO_FATAL_FAILURE, so that the test stops too.
  QFile file(folder.filePath(u"Server.qbi"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  service.PrepareExternalFileSource(file.fileName(), 0);
  ASSERT_TRUE(service.Fetch()) << service.LastError().toStdString();
}

// What the password callback saw and how it shall answer. The callback is a plain function without
// a place for a test's own data, so this is shared, and a test sets it back to its defaults before
// it installs the callback.
struct TAsked {
  int Count = 0;
  QString Host;
  QString User;
  // When false, the callback answers as if the user had pressed Cancel.
  bool Confirm = true;
};
TAsked Asked;

// Reads the dialog's records as the program's password dialog does, and types a password.
uint8_t AnswerPassword(TDeverirHandle generalInfo, TDeverirHandle passwordInfos)
{
  ++Asked.Count;
  // Reads the record as a row of pointers to text. With pointers of eight bytes, index 2 lies at
  // offset 16, index 4 at 32 and index 6 at 48, as noted below. A change of the record's layout
  // has to be followed in these three places.
  const auto* info = reinterpret_cast<const char* const*>(PtrVectorItem(passwordInfos, 0));
  // A record of another shape than expected is answered like Cancel. The question has been counted
  // by then, so a test can tell "asked and not answered" from "not asked".
  if (!generalInfo || PtrVectorCount(passwordInfos) != 1 || !info)
    return 0;
  Asked.Host = QString::fromUtf8(info[2]); // hostValue at offset 16
  Asked.User = QString::fromUtf8(info[4]); // usernameValue at offset 32
  if (!Asked.Confirm)
    return 0;
  // The typed text goes into the buffer that the record points to, where the engine picks it up
  // after the answer 1.
  std::strcpy(const_cast<char*>(info[6]), "s3cret"); // passwordValue at offset 48
  return 1;
}

// An encrypted SQLite file of a workspace asks its key, naming the file, once; the chart's request
// then opens the file through the cipher library in the named format.
TEST_F(EngineChartsFormService, AnEncryptedSqliteFileAsksItsKeyOnceAndTheRequestOpensIt)
{
  if (CipherSchemeNames().isEmpty())
    GTEST_SKIP() << "the cipher library is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"Vault.sqlite"_s);
  // These settings make and fill the file without the service. The workspace below states only
  // that the file is encrypted and by which scheme, so the key has to be asked for.
  TConnectionSettings made = SqliteConnection(path);
  made.Encrypted = true;
  made.Password = u"s3cret"_s;
  made.CipherName = CipherSchemeNames().last();
  ASSERT_EQ(CreateSqliteFile(made), QString());
  {
    // Run hands the open database to the function and passes on its text, where an empty one means
    // success. The executor ends with this block, so the file is closed before the workspace opens
    // it.
    TConnectionExecutor maker;
    ASSERT_EQ(maker.Open(made), QString());
    ASSERT_EQ(maker.Run([](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(u"CREATE TABLE orders (region TEXT, amount REAL)"_s) &&
                 query.exec(u"INSERT INTO orders VALUES ('North', 5)"_s)
               ? QString()
               : u"not made"_s;
    }),
              QString());
  }
  // The name of the cipher is put in for "%1". The database is given without a folder and is
  // looked for beside the workspace file, as the full path in the question shows.
  const QByteArray text = QStringLiteral(R"({"format":"deverir-charts-workspace","version":1,
    "connections":[{"name":"Vault","kind":"sqlite","database":"Vault.sqlite","encrypted":true,"cipher":"%1"}],
    "dataSources":[{"name":"Orders","connection":"Vault","nodes":[{"name":"orders","type":"table","object":"orders"}]}],
    "charts":[{"name":"Amount by Region","type":"verticalBar","dataSource":"Orders",
      "dimensions":[{"shelf":"category","field":"region"}],
      "measures":[{"shelf":"value","name":"Amount","field":"amount","aggregation":"sum"}]}]})")
                            .arg(made.CipherName)
                            .toUtf8();
  ASSERT_NO_FATAL_FAILURE(OpenWorkspaceText(*FService, folder, text));
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);
  Asked = {};
  FService->SetAskPasswordCallback(AnswerPassword);
  const TChartDataRequest request = FService->ChartDataRequest(chart);
  ASSERT_EQ(request.Error, QString());
  EXPECT_EQ(Asked.Count, 1);
  // A file has no host, so the dialog's host field names the file in the form native to the
  // system.
  EXPECT_EQ(Asked.Host, QDir::toNativeSeparators(path));
  EXPECT_TRUE(request.Connection.Encrypted);
  EXPECT_EQ(request.Connection.CipherName, made.CipherName);
  EXPECT_EQ(FService->ChartDataRequest(chart).Error, QString());
  EXPECT_EQ(Asked.Count, 1) << "the key is kept for the session";
  // Opens the file with nothing but the settings of the request. Reading back the row written
  // above shows that key and cipher have both come through.
  TConnectionExecutor reader;
  ASSERT_EQ(reader.Open(request.Connection), QString());
  QString region;
  EXPECT_EQ(reader.Run([&region](QSqlDatabase& database) {
    QSqlQuery query(database);
    if (!query.exec(u"SELECT region FROM orders"_s) || !query.next())
      return u"not read"_s;
    region = query.value(0).toString();
    return QString();
  }),
            QString());
  EXPECT_EQ(region, u"North"_s);
}

// Asks three times for the same request: cancelled, answered, and answered from memory. Nothing
// connects to the server, as a request is only the description of what would be read.
TEST_F(EngineChartsFormService, AServerPasswordIsAskedOnceAndKeptInMemory)
{
  QTemporaryDir folder;
  ASSERT_NO_FATAL_FAILURE(OpenWorkspaceText(*FService, folder, ServerWorkspace));
  const QString path = folder.filePath(u"Server.qbi"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Amount by Region"_s);

  // Cancelled: no request, and nothing kept.
  Asked = {};
  Asked.Confirm = false;
  FService->SetAskPasswordCallback(AnswerPassword);
  // A cancelled question gives a request with an error, not one with an empty password. Since
  // nothing was kept, the next request asks again and the count goes from 1 to 2.
  EXPECT_FALSE(FService->ChartDataRequest(chart).Error.isEmpty());
  EXPECT_EQ(Asked.Count, 1);

  Asked.Confirm = true;
  const TChartDataRequest request = FService->ChartDataRequest(chart);
  EXPECT_EQ(request.Error, QString());
  EXPECT_EQ(Asked.Count, 2);
  // Host and port are joined into one text for the dialog, and the user comes from the workspace
  // file.
  EXPECT_EQ(Asked.Host, u"db.example:5433"_s);
  EXPECT_EQ(Asked.User, u"viewer"_s);
  EXPECT_EQ(request.Connection.Kind, TConnectionKind::PostgreSql);
  EXPECT_EQ(request.Connection.Password, u"s3cret"_s);
  // The third request carries the password without a question, so the count stays at 2.
  EXPECT_EQ(FService->ChartDataRequest(chart).Connection.Password, u"s3cret"_s);
  EXPECT_EQ(Asked.Count, 2);

  // The file holds no password afterwards either: this build never writes it.
  QFile reread(path);
  ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
  EXPECT_FALSE(reread.readAll().contains("s3cret"));
}

// The first password question waits until the test lets it go; later ones are cancelled at once.
struct THeldQuestion {
  // Lock guards Count and Release, which the test thread and the threads of the edits share. Count
  // tells the test that the first question has been reached, and Release lets that question end.
  std::mutex Lock;
  std::condition_variable Released;
  bool Release = false;
  int Count = 0;
};
THeldQuestion HeldQuestion;

uint8_t HoldFirstPasswordQuestion(TDeverirHandle, TDeverirHandle)
{
  // The wait gives the lock up while it lasts. A second question can therefore come in, count
  // itself and be cancelled while the first is still held.
  std::unique_lock lock(HeldQuestion.Lock);
  if (++HeldQuestion.Count == 1)
    HeldQuestion.Released.wait(lock, [] { return HeldQuestion.Release; });
  return 0;
}

// While one edit of a data source waits for the user to answer its password question, another
// edit is not held up behind it: the question is asked before the edit takes its lock.
TEST_F(EngineChartsFormService, AnEditWaitingForItsPasswordHoldsUpNoOtherEdit)
{
  // The server workspace makes an edit of the join tree ask for a password, which gives the test a
  // point where an edit can be held.
  QTemporaryDir folder;
  ASSERT_NO_FATAL_FAILURE(OpenWorkspaceText(*FService, folder, ServerWorkspace));
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  FService->SetAskPasswordCallback(HoldFirstPasswordQuestion);

  // The first edit stays in this thread until its question is let go. Its result does not matter
  // here and is not looked at.
  std::thread waiting([&] {
    TDataSourceNode customers;
    customers.Object = u"customers"_s;
    FService->EditJoinTree(source, [&](TDataSource& edited) { return AddJoinTreeNode(edited, customers, {}); });
  });
  ASSERT_TRUE(PollUntil([] {
    const std::lock_guard lock(HeldQuestion.Lock);
    return HeldQuestion.Count == 1;
  }));
  std::atomic<bool> otherDone{false};
  std::thread other([&] {
    // The edit refuses itself by returning a text, and EditJoinTree hands that text back. This
    // shows that the function was really run and not turned away earlier.
    EXPECT_EQ(FService->EditJoinTree(source, [](TDataSource&) { return u"nothing to change"_s; }),
              u"nothing to change"_s);
    otherDone = true;
  });
  // The first question has not been released at this point, so the second edit can only end if it
  // did not have to wait for the first.
  EXPECT_TRUE(PollUntil([&] { return otherDone.load(); }));
  {
    // Release is set under the lock, so the waiting question cannot miss the change between
    // testing it and going to sleep.
    const std::lock_guard lock(HeldQuestion.Lock);
    HeldQuestion.Release = true;
  }
  HeldQuestion.Released.notify_all();
  // Both threads use variables of this test by reference and have to end before it does.
  waiting.join();
  other.join();
}

// A workspace may name a server this build has no client for: it opens, and its charts say which
// client is missing without asking for a password.
TEST_F(EngineChartsFormService, AServerWithoutAClientInThisBuildIsNamedInsteadOfRead)
{
  const std::pair<const char*, const char*> kinds[] = {
    {"oracle", "The Oracle client is not available in this build."},
    {"sqlserver", "The SQL Server client is not available in this build."},
    {"dameng", "The Dameng client is not available in this build."},
    {"snowflake", "The Snowflake client is not available in this build."},
  };
  for (const auto& [kind, message] : kinds) {
    SCOPED_TRACE(kind);
    QTemporaryDir folder;
    // Takes the server workspace and exchanges just the kind of its connection, so the cases
    // differ in nothing else.
    ASSERT_NO_FATAL_FAILURE(OpenWorkspaceText(
      *FService, folder, QByteArray(ServerWorkspace).replace("\"pgsql\"", '"' + QByteArray(kind) + '"')));
    Asked = {};
    FService->SetAskPasswordCallback(AnswerPassword);
    EXPECT_EQ(FService->ChartDataRequest(Named(ChartsProp::Charts, u"Amount by Region"_s)).Error,
              QString::fromLatin1(message));
    // Whether a client exists is settled before the password, so the user is not asked for one
    // that could not be used.
    EXPECT_EQ(Asked.Count, 0);
  }
}

} // namespace
} // namespace Engine

namespace Engine {
namespace {

// Waits until the service holds the dataset its last "ChartsShowPreviewDataset" announced: it
// lets the one before go only after the announcement.
bool WaitUntilPreviewHeld(TChartsWorkspaceService& service, TDeverirHandle source, TDeverirHandle announced)
{
  // The announcement is posted before the service puts the new dataset in place, so a test that
  // asks for the preview right after it could still get the one before.
  return PollUntil([&] { return service.PreviewDataset(source) == announced; });
}

// The columns of the preview shown last of the data source.
QStringList PreviewColumns(TChartsWorkspaceService& service, TDeverirHandle source)
{
  // Answers an empty list when the source has no preview. A test that expects a column to be
  // absent should therefore first wait until the preview is held.
  QStringList names;
  if (const auto item = Find<TPreviewDatasetItem>(service.PreviewDataset(source)))
    for (int32_t column = 0; column < item->Dataset.ColumnCount(); ++column)
      names << item->Dataset.FieldName(column);
  return names;
}

// Adds a node, removes it, takes the removal back and makes it again, with the source's design and
// a chart on it open. All four steps must bring the same three notifications and leave the objects
// matching the tree.
TEST_F(EngineChartsFormService, AJoinTreeEditIsAnnouncedRereadsThePreviewAndTheChartsAndIsTakenBack)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Orders by Segment"_s);
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsShowPreviewDataset", 1));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  ASSERT_FALSE(PreviewColumns(*FService, source).contains(u"countries.name"_s));

  // Each step: the tree's objects follow, the change is announced, the preview and the chart
  // are read again.
  size_t step = 1;
  const auto expectStep = [&](bool hasCountries, const char* what) {
    // Opening has already brought one preview and one read of the chart, but no change of the
    // tree. After the first edit step is 2, so one tree change and two of each read are due, and
    // after the fourth step it is 5, with four and five.
    ++step;
    ASSERT_TRUE(WaitFor("ChartsDataSourceJoinTreeChanged", step - 1)) << what;
    ASSERT_TRUE(WaitFor("ChartsShowPreviewDataset", step)) << what;
    ASSERT_TRUE(WaitFor("ChartsChartDataFetched", step)) << what;
    // The dataset announced last has to be the one held before its columns are read, or the check
    // might still look at the preview from before the step.
    ASSERT_TRUE(WaitUntilPreviewHeld(
      *FService, source, TDeverirHandle(reinterpret_cast<uintptr_t>(Last("ChartsShowPreviewDataset")->Pointer))))
      << what;
    EXPECT_EQ(Last("ChartsDataSourceJoinTreeChanged")->Object.Object, source) << what;
    EXPECT_EQ(PreviewColumns(*FService, source).contains(u"countries.name"_s), hasCountries) << what;
    // The source starts with two nodes joined once. With the countries there are three nodes and
    // two joins.
    EXPECT_EQ(ReadChildren(source, DataSourceProp::Nodes).size(), hasCountries ? 3u : 2u) << what;
    EXPECT_EQ(ReadChildren(source, DataSourceProp::Joins).size(), hasCountries ? 2u : 1u) << what;
  };
  // Only the table is given. The node goes by the table's name, as the column "countries.name" and
  // the later removal by "countries" show.
  TDataSourceNode countries;
  countries.Object = u"countries"_s;
  const TDataSourceJoin join{u"customers"_s, {}, TJoinType::Left, {{u"country_id"_s, u"="_s, u"id"_s}}};
  ASSERT_EQ(
    FService->EditJoinTree(source, [&](TDataSource& edited) { return AddJoinTreeNode(edited, countries, join); }),
    QString());
  expectStep(true, "added");
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.UndoCount, 1);
  ASSERT_EQ(
    FService->EditJoinTree(source, [](TDataSource& edited) { return RemoveJoinTreeNode(edited, u"countries"_s); }),
    QString());
  expectStep(false, "removed");
  ASSERT_TRUE(FService->Undo());
  expectStep(true, "removal taken back");
  ASSERT_TRUE(FService->Redo());
  expectStep(false, "removed again");
  // The undo and the redo cancel out, so the history holds the adding and the removal again.
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.UndoCount, 2);
}

// Chart fields name their column together with its node, so renaming the node has to rename them
// too, in the query and in the objects that the window shows.
TEST_F(EngineChartsFormService, RenamingANodeRenamesTheChartFieldsThatNameItAndUndoNamesThemBack)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Orders by Segment"_s);
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 1));
  const intptr_t groups = reinterpret_cast<intptr_t>(Last("ChartsChartDataFetched")->Pointer);
  // The node each field of the chart names: in its request and in its field objects.
  const auto namedNodes = [&] {
    // Collects the node names from both places: the part before the dot in the query's fields, as
    // "customers" in "customers.segment", and the table name of the field objects. If only one of
    // them followed a rename, the old name would still be in the list.
    QStringList nodes;
    const TChartQuery query = FService->ChartDataRequest(chart).Query;
    for (const auto& dimension : query.Dimensions)
      nodes << dimension.Field.section(u'.', 0, 0);
    for (const auto& measure : query.Measures)
      nodes << measure.Field.section(u'.', 0, 0);
    for (const int32_t list : {ChartProp::Dimensions, ChartProp::Measures})
      for (const TDeverirHandle field : ReadChildren(chart, list))
        if (!ReadText(field, ChartFieldProp::FieldUUID).isEmpty())
          nodes << ReadText(field, ChartFieldProp::TableName);
    // Empty entries, which come from fields without a column, are taken out, and the rest is made
    // unique and sorted so that it reads as a set.
    nodes.removeAll(QString());
    nodes.removeDuplicates();
    nodes.sort();
    return nodes;
  };
  ASSERT_TRUE(namedNodes().contains(u"customers"_s));

  ASSERT_EQ(FService->EditJoinTree(
              source, [](TDataSource& edited) { return RenameJoinTreeNode(edited, u"customers"_s, u"buyers"_s); }),
            QString());
  // Checked without waiting: the names have changed when the edit returns, and only the reading of
  // the data comes later.
  EXPECT_TRUE(namedNodes().contains(u"buyers"_s));
  EXPECT_FALSE(namedNodes().contains(u"customers"_s));
  // The chart reads the same groups under the new name.
  ASSERT_TRUE(WaitFor("ChartsChartDataFetched", 2));
  // The number of groups is that of the first read, so the new name leads to the same column.
  EXPECT_EQ(reinterpret_cast<intptr_t>(Last("ChartsChartDataFetched")->Pointer), groups);

  ASSERT_TRUE(FService->Undo());
  // One undo takes back the rename of the node together with that of the fields, so the two are a
  // single step.
  EXPECT_TRUE(namedNodes().contains(u"customers"_s));
  EXPECT_FALSE(namedNodes().contains(u"buyers"_s));
}

TEST_F(EngineChartsFormService, AJoinTreeEditTheDatabaseRefusesSaysWhyAndChangesNothing)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  const std::optional<TDataSource> before = FService->DataSourceDefinition(source);
  ASSERT_TRUE(before);
  const TObjectList nodes = ReadChildren(source, DataSourceProp::Nodes);
  // A node made of SQL with a misspelt keyword. The edit by itself would be a valid change of the
  // tree, so the refusal has to come from asking the database.
  TDataSourceNode query;
  query.Type = TJoinTreeNodeType::Query;
  query.Sql = u"SELEC id FROM orders"_s;
  const TDataSourceJoin join{u"orders"_s, {}, TJoinType::Inner, {{u"id"_s, u"="_s, u"id"_s}}};
  struct TCase {
    const char* What;
    std::function<QString(TDataSource&)> Edit;
    const char* Says;
  };
  // The refusals come from different places: the database's own message, the check of a
  // condition's columns, and the edit function that cannot find its node. The caller gets each as
  // the returned text.
  const TCase cases[] = {
    {"SQL the database cannot run", [&](TDataSource& edited) { return AddJoinTreeNode(edited, query, join); },
     "syntax error"},
    {"a condition on no column",
     [](TDataSource& edited) {
       return UpdateJoinTreeJoin(edited, u"customers"_s, TJoinType::Left, {{u"customer"_s, u"="_s, u"id"_s}});
     },
     "no column 'customer' in node 'orders'"},
    {"an unknown node", [](TDataSource& edited) { return RemoveJoinTreeNode(edited, u"nobody"_s); }, "nobody"},
  };
  for (const TCase& c : cases) {
    const QString error = FService->EditJoinTree(source, c.Edit);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Says))) << c.What << ": " << error.toStdString();
  }
  // Nothing was announced by any of the three, so listeners were not told of a change that did not
  // happen.
  EXPECT_EQ(Names(), std::vector<std::string>());
  // Compares handles, which shows that the node objects were left alone and not built again with
  // equal contents. The definition is compared separately, because it is kept beside the objects.
  EXPECT_EQ(ReadChildren(source, DataSourceProp::Nodes), nodes);
  const std::optional<TDataSource> after = FService->DataSourceDefinition(source);
  EXPECT_EQ(after->Nodes.size(), before->Nodes.size());
  EXPECT_EQ(after->Joins[0].Type, before->Joins[0].Type);
  EXPECT_EQ(after->Joins[0].Conditions[0].LeftField, before->Joins[0].Conditions[0].LeftField);
  EXPECT_FALSE(FService->Undo());
}

// The bytes of every file of the folder, by name.
std::map<QString, QByteArray> FolderBytes(const QString& path)
{
  std::map<QString, QByteArray> files;
  // Hidden files are included, so a file that a test does not expect cannot escape the comparison
  // by its name.
  for (const QFileInfo& info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(info.filePath());
    // A file that cannot be opened gets a text of its own, so that it is not taken for an empty
    // one.
    files[info.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
  }
  return files;
}

TEST_F(EngineChartsFormService, ArchiveModeReadsTheSnapshotUntilItIsTakenAgainAndNeverWritesTheWorkspace)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Sales.qbi"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), path));
  ASSERT_TRUE(
    QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales.sqlite"_s)));
  FService->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  // Holds the workspace file alone, as it is before archive mode is touched, for the comparison at
  // the end.
  const std::map<QString, QByteArray> workspaceFile{{u"Sales.qbi"_s, FolderBytes(folder.path())[u"Sales.qbi"_s]}};
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"archive-check"_s);
  database.setDatabaseName(folder.filePath(u"Sales.sqlite"_s));
  ASSERT_TRUE(database.open());
  // Counts the rows of the same join directly in the test's copy of the database, so it follows
  // the changes made to it below.
  const auto liveRows = [&] {
    QSqlQuery query(database);
    EXPECT_TRUE(query.exec(u"SELECT COUNT(*) FROM orders o JOIN customers c ON o.customer_id = c.id"_s));
    return query.next() ? query.value(0).toLongLong() : -1;
  };
  // Every row on one page; each step waits for the preview it brings.
  size_t previews = 0;
  // Runs a step and waits for the preview that it brings. The answer is the number of rows, -1 if
  // a preview without a dataset was announced, and -2 if none came. The previews are counted from
  // the one Clear below, so no step may clear the inbox in between and each must bring exactly
  // one.
  const auto previewRows = [&](const std::function<void()>& step) -> int64_t {
    step();
    if (!WaitFor("ChartsShowPreviewDataset", ++previews) ||
        !WaitUntilPreviewHeld(*FService, source,
                              TDeverirHandle(reinterpret_cast<uintptr_t>(Last("ChartsShowPreviewDataset")->Pointer))))
      return -2;
    const auto item = Find<TPreviewDatasetItem>(FService->PreviewDataset(source));
    return item ? item->Dataset.RowCount() : -1;
  };
  Clear();
  const int64_t before = liveRows();
  // The limit is switched off, so the page holds all rows and its length can be compared with the
  // count. The steps further down open or refresh the source and still get all rows on the page.
  EXPECT_EQ(previewRows([&] { FService->UpdatePreview(source, 1, false, 1); }), before);
  EXPECT_GT(FService->LastUpdateTime(source), 0);

  // Archive mode without a snapshot takes one and shows it.
  EXPECT_EQ(previewRows([&] { ASSERT_TRUE(FService->UpdateDataSourceMode(source, true)); }), before);
  EXPECT_EQ(Last("ChartsDataSourceModeChanged")->Subject, source);
  EXPECT_TRUE(FService->IsArchiveMode(source));
  EXPECT_TRUE(QFileInfo(FService->ArchiveFile()).isFile());
  EXPECT_TRUE(FService->ArchiveFile().startsWith(
    QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))));
  const std::optional<int64_t> taken = ArchiveRefreshTime(FService->ArchiveFile(), u"Orders with Customers"_s);
  ASSERT_TRUE(taken);
  // In archive mode the time shown for the source is that of the snapshot, as it is written in the
  // archive under the source's name.
  EXPECT_EQ(FService->LastUpdateTime(source), *taken);

  // The database changes: the archived rows stay until the snapshot is taken again.
  QSqlQuery(database).exec(u"DELETE FROM orders WHERE id % 2 = 0"_s);
  const int64_t after = liveRows();
  ASSERT_LT(after, before);
  // Opening the design only reads the archive and still shows the deleted rows. Refreshing takes
  // the snapshot again, so the next line gets the smaller number.
  EXPECT_EQ(previewRows([&] { FService->OpenDataSourceDesign(source); }), before);
  EXPECT_EQ(previewRows([&] { FService->RefreshData(source); }), after);

  // A snapshot that fails keeps the one there was and says why.
  const QByteArray archived = [&] {
    // The whole file is kept as bytes, so that the comparison after the failure notices even a
    // change that leaves the rows readable.
    QFile file(FService->ArchiveFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // The source's join names "customers", so after this its statement cannot be run against the
  // live database, while the archive does not need that table.
  QSqlQuery(database).exec(u"ALTER TABLE customers RENAME TO clients"_s);
  EXPECT_EQ(previewRows([&] { FService->RefreshData(source); }), -1);
  EXPECT_FALSE(ReadText(source, DataSourceProp::RefreshErrorMsg).isEmpty());
  QFile file(FService->ArchiveFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), archived);
  EXPECT_FALSE(QFile::exists(FService->ArchiveFile() + u".tmp"_s));
  // The archive still answers with the rows of the last good snapshot after the refresh has
  // failed.
  EXPECT_EQ(previewRows([&] { FService->OpenDataSourceDesign(source); }), after);

  // Back to live: the database as it is now.
  QSqlQuery(database).exec(u"ALTER TABLE clients RENAME TO customers"_s);
  EXPECT_EQ(previewRows([&] { ASSERT_TRUE(FService->UpdateDataSourceMode(source, false)); }), after);
  database.close();
  database = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"archive-check"_s);
  // Ends the service's work before the folder is looked at, so nothing can still be writing into
  // it.
  FService->Close();
  std::map<QString, QByteArray> now = FolderBytes(folder.path());
  EXPECT_EQ(now.size(), 2u); // the workspace and its database, nothing beside them
  // The test has changed the database itself, so it is left out. What remains must be the
  // workspace file with the bytes it had before.
  now.erase(u"Sales.sqlite"_s);
  EXPECT_EQ(now, workspaceFile);
  // The archive lies in the user's data location and not in the temporary folder, so it has to be
  // removed here.
  QFile::remove(FService->ArchiveFile());
}

// A custom field of a joined source that names a column by its own name ("[amount]" for
// "orders.amount") draws the groups of the SQL a person writes over the join, live and from the
// archive, whose one table keeps the joined columns' names; the field list types it as that column.
TEST_F(EngineChartsFormService, AJoinedSourcesFieldOverAPlainNameDrawsTheSameValuesLiveAndArchived)
{
  QTemporaryDir folder;
  FService->PrepareExternalFileSource(
    SampleCopy(folder,
               [](QJsonObject& document) {
                 // Adds the field to the joined source in the document and has the chart's first
                 // measure sum it. Array and object are copies, so the changed source is put back
                 // into the array and the array into the document.
                 QJsonArray sources = document[u"dataSources"_s].toArray();
                 for (qsizetype i = 0; i < sources.size(); ++i) {
                   QJsonObject source = sources[i].toObject();
                   if (source[u"name"_s].toString() != u"Orders with Customers"_s)
                     continue;
                   source[u"customFields"_s] = QJsonArray{QJsonObject{
                     {u"name"_s, u"Net"_s}, {u"kind"_s, u"calculated"_s}, {u"body"_s, u"ROUND([amount] * 0.9, 2)"_s}}};
                   sources[i] = source;
                 }
                 document[u"dataSources"_s] = sources;
                 EditChart(document, u"Orders by Segment"_s, [](QJsonObject& chart) {
                   FirstOf(u"measures"_s, u"field"_s, u"Net"_s)(chart);
                   FirstOf(u"measures"_s, u"aggregation"_s, u"sum"_s)(chart);
                 });
               }),
    0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders with Customers"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Orders by Segment"_s);
  std::map<QString, double> expected;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"joined-field-check"_s);
    database.setDatabaseName(QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    QSqlQuery query(database);
    // The rounding is done for each order before the sum, as the field's body is computed row by
    // row. Rounding the finished sum could give another number.
    ASSERT_TRUE(query.exec(u"SELECT c.segment, SUM(ROUND(o.amount * 0.9, 2)) FROM orders o "
                           "JOIN customers c ON o.customer_id = c.id GROUP BY c.segment"_s));
    while (query.next())
      expected[query.value(0).toString()] = query.value(1).toDouble();
  }
  QSqlDatabase::removeDatabase(u"joined-field-check"_s);
  // With a single segment the comparison could not show whether the values went to the right
  // groups.
  ASSERT_GT(expected.size(), 1u);
  // The donut's slices after the chart's next read, by segment.
  const auto drawn = [&](size_t reads) {
    // Waits for the read of that number since the last Clear, checks that no error bar came with
    // it, and gathers the slices. With 1 it gives the live chart and with 2 the one drawn from the
    // archive.
    std::map<QString, double> slices;
    EXPECT_TRUE(WaitFor("ChartsChartDataFetched", reads));
    const std::optional<TDelivered> response = Last("ChartsUIResponseRequired");
    EXPECT_EQ(response ? response->Message : QString(), QString());
    for (const TSceneMark& mark : FService->ChartScene(chart).Marks)
      if (mark.Kind == TSceneMarkKind::Slice)
        slices[mark.Category] = mark.Value.toDouble();
    return slices;
  };
  // Both maps are sorted by segment, so they can be walked side by side. The sizes are compared
  // first, because the walk goes by the length of the first map and needs the second to be as
  // long.
  const auto near = [](const std::map<QString, double>& slices, const std::map<QString, double>& values) {
    return slices.size() == values.size() &&
           std::equal(slices.begin(), slices.end(), values.begin(), [](const auto& slice, const auto& value) {
             return slice.first == value.first && std::abs(slice.second - value.second) < 1e-6;
           });
  };
  // The data source's field list gives the field the type of the column it reads.
  TObjectList fields;
  ASSERT_EQ(FService->DataSourceFields(source, 0, fields), QString());
  const auto net = std::find_if(fields.begin(), fields.end(),
                                [](TDeverirHandle field) { return ReadText(field, ChartFieldProp::Name) == u"Net"_s; });
  ASSERT_NE(net, fields.end());
  // The body reads "amount" through a calculation, and the field takes that column's type, so it
  // can be offered as a number.
  EXPECT_EQ(ReadPlain<int32_t>(*net, ChartFieldProp::FieldType), int32_t(TChartsFieldType::Double));
  Clear();
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  EXPECT_TRUE(near(drawn(1), expected));
  // The snapshot read again by the chart once it is taken.
  ASSERT_TRUE(FService->UpdateDataSourceMode(source, true));
  EXPECT_TRUE(near(drawn(2), expected));
  EXPECT_TRUE(FService->IsArchiveMode(source));
  EXPECT_TRUE(ArchiveRefreshTime(FService->ArchiveFile(), u"Orders with Customers"_s));
  FService->Close();
  QFile::remove(FService->ArchiveFile());
}

// A pipeline data source archives its output rows, read from its collection files with no
// database: its preview shows them and its chart draws the values it drew live.
TEST_F(EngineChartsFormService, APipelineSourceArchivesItsRowsAndItsChartDrawsTheLiveValues)
{
  QTemporaryDir folder;
  FService->PrepareExternalFileSource(SampleCopy(folder,
                                                 [](QJsonObject& document) {
                                                   QJsonArray connections = document[u"connections"_s].toArray();
                                                   // The collections are found through a folder that
                                                   // the sample gives relative to itself. The copy lies
                                                   // elsewhere, so the connection gets the full path.
                                                   // It is the second one in the list, the first being
                                                   // the database.
                                                   QJsonObject documents = connections[1].toObject();
                                                   documents[u"folder"_s] =
                                                     QFileInfo(SamplePath()).absoluteDir().filePath(u"documents"_s);
                                                   connections[1] = documents;
                                                   document[u"connections"_s] = connections;
                                                 }),
                                      0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Sales Lines"_s);
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Shipped Amount by Category"_s);
  // The bars after the chart's next read, by category.
  const auto drawn = [&](size_t reads) {
    // Works like the helper of the test before, but gathers bars: it waits for the given read,
    // expects no error text, and answers value by category.
    std::map<QString, double> bars;
    EXPECT_TRUE(WaitFor("ChartsChartDataFetched", reads));
    const std::optional<TDelivered> response = Last("ChartsUIResponseRequired");
    EXPECT_EQ(response ? response->Message : QString(), QString());
    for (const TSceneMark& mark : FService->ChartScene(chart).Marks)
      if (mark.Kind == TSceneMarkKind::Bar)
        bars[mark.Category] = mark.Value.toDouble();
    return bars;
  };
  Clear();
  ASSERT_TRUE(FService->OpenChartDesign(chart));
  const std::map<QString, double> live = drawn(1);
  ASSERT_GT(live.size(), 1u);
  // Taken while the source is still live, to be compared with the number of rows in the archive at
  // the end.
  const int64_t rows = FService->CountPreviewRows(source);
  ASSERT_GT(rows, 0);

  // Switching the mode takes the snapshot, and the open chart is then read again from it without
  // being asked, which is its second read.
  ASSERT_TRUE(FService->UpdateDataSourceMode(source, true));
  const std::map<QString, double> archived = drawn(2);
  EXPECT_EQ(ReadText(source, DataSourceProp::RefreshErrorMsg), QString());
  ASSERT_EQ(archived.size(), live.size());
  // The sizes are equal by now, and at() would throw if a category of the live chart were not in
  // the archived one.
  for (const auto& [category, amount] : live)
    EXPECT_NEAR(archived.at(category), amount, 1e-6) << category.toStdString();
  EXPECT_TRUE(ArchiveRefreshTime(FService->ArchiveFile(), u"Sales Lines"_s));
  // The preview's rows are the archived ones, all of them.
  Clear();
  ASSERT_TRUE(FService->OpenDataSourceDesign(source));
  ASSERT_TRUE(WaitFor("ChartsObjectRefreshingStatusChanged", 2));
  EXPECT_EQ(ReadText(source, DataSourceProp::RefreshErrorMsg), QString());
  EXPECT_EQ(FService->CountPreviewRows(source), rows);
  FService->Close();
  QFile::remove(FService->ArchiveFile());
}

} // namespace
} // namespace Engine

namespace Engine {
namespace {

// The rows of a statement on the sample's database, each row's first value as text.
QStringList SampleValues(const QString& sql)
{
  // Stays empty when the database cannot be opened or the statement fails. Callers that compare
  // with the result should therefore also make sure that it is not empty.
  QStringList values;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"charts-form-service-values"_s);
    database.setDatabaseName(QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s));
    if (database.open()) {
      QSqlQuery query(database);
      if (query.exec(sql))
        while (query.next())
          values << query.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase(u"charts-form-service-values"_s);
  return values;
}

QStringList CustomFieldNames(TDeverirHandle source)
{
  QStringList names;
  // The kinds of custom field keep their name under different property numbers, so the number is
  // looked up by the type of the object at hand.
  for (const TDeverirHandle field : ReadChildren(source, DataSourceProp::CustomFields))
    names << ReadText(field, CustomFieldBaseProps(ObjectTypeOf(field)).FieldDisplayName);
  return names;
}

// Builds the list of texts that the entry points take. The caller owns it and frees it with
// StrVectorFree after the call.
TDeverirHandle TextVector(std::initializer_list<const char*> texts)
{
  const TDeverirHandle vector = StrVectorCreate();
  for (const char* text : texts)
    StrVectorAppend(vector, text);
  return vector;
}

// Takes one new field through its whole life: made from a picked column, refused with a wrong
// body, corrected, committed, undone and redone. Until the commit it is a working field that the
// data source does not list.
TEST_F(EngineChartsFormService, ANewCustomFieldIsComputedTakenOnlyWhenItReadsAnnouncedAndTakenBack)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  // The picked column becomes the first body, "[amount]". The name "Order Size" in the call below
  // is the field after which the new one is placed.
  const TDeverirHandle picked = TextVector({"amount"});
  const TDeverirHandle working =
    ChartsWorkspaceFormAddCustomCalculatedField(FContext, FHandle, source, "Order Size", picked);
  StrVectorFree(picked);
  ASSERT_NE(working, 0u);
  using namespace CalculatedFieldProp;
  const TCustomFieldBaseProps base = CustomFieldBaseProps(CustomFieldType::Calculated);
  EXPECT_EQ(ReadText(working, base.FieldDisplayName), u"Calculated Field"_s);
  EXPECT_EQ(ReadText(working, Body), u"[amount]"_s);
  const QStringList before = CustomFieldNames(source);
  ASSERT_EQ(before.value(0), u"Order Size"_s);
  QStringList after = before;
  // The new field belongs right behind "Order Size", which is at position 0, and not at the end of
  // the list.
  after.insert(1, u"Double Amount"_s);

  // A body naming no column: the preview and the refused commit say why, the field stays open.
  WriteValue(working, Body, u"[amout] * 2"_s);
  ChartsWorkspaceFormVerifyCustomField(FContext, FHandle, source, working);
  EXPECT_TRUE(ReadText(working, ErrorForPreview).contains(u"amout"_s)) << ReadText(working, ErrorForPreview).toStdString();
  EXPECT_FALSE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, working));
  EXPECT_TRUE(ReadText(working, base.ErrorMsg).contains(u"amout"_s));
  // A refused commit does not end the working field, so what the user has typed can be corrected.
  // The same handle is used again below.
  EXPECT_EQ(FService->WorkingCustomFields(), 1u);
  EXPECT_EQ(CustomFieldNames(source), before);

  WriteValue(working, Body, u"[amount] * 2"_s);
  WriteValue(working, base.FieldDisplayName, u"Double Amount"_s);
  ChartsWorkspaceFormVerifyCustomField(FContext, FHandle, source, working);
  EXPECT_EQ(ReadText(working, ErrorForPreview), QString());
  // The preview shows the value of one row, and which row is not fixed. It is therefore compared
  // with the doubled amounts of all orders and has to be one of them.
  const QStringList doubled = SampleValues(u"SELECT DISTINCT amount * 2 FROM orders"_s);
  EXPECT_TRUE(std::any_of(doubled.begin(), doubled.end(), [&](const QString& value) {
    return std::abs(value.toDouble() - ReadText(working, Preview).toDouble()) < 1e-6;
  })) << ReadText(working, Preview).toStdString();

  Clear();
  ASSERT_TRUE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, working));
  EXPECT_EQ(FService->WorkingCustomFields(), 0u);
  EXPECT_EQ(CustomFieldNames(source), after);
  ASSERT_TRUE(Last("ChartsDataSourceObjectAdded"));
  EXPECT_EQ(Last("ChartsDataSourceObjectAdded")->Subject, source);
  // The announced object is the one now found under the name in the data source.
  EXPECT_EQ(Last("ChartsDataSourceObjectAdded")->Object.Object,
            ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Double Amount"));
  EXPECT_EQ(Last("UndoInfoChanged")->Undo.UndoCount, 1);
  // The definition from which statements are made has to have grown along with the objects,
  // otherwise the field would be shown but could not be read.
  ASSERT_EQ(FService->DataSourceDefinition(source)->CustomFields.size(), size_t(after.size()));

  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(CustomFieldNames(source), before);
  EXPECT_TRUE(Last("ChartsDataSourceObjectDeleted"));
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(CustomFieldNames(source), after);
}

// The editors' three endings: Cancel on a new field, a commit, and a refused commit then Cancel;
// then edits and removals: refused while another field reads the field, else undoable.
TEST_F(EngineChartsFormService, AWorkingFieldEndsInOneCommitOrOneCancelAndEditsAndRemovalsAreUndoable)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  const QStringList before = CustomFieldNames(source);
  const TDeverirHandle fresh = ChartsWorkspaceFormAddCustomMappedField(FContext, FHandle, source, "");
  ASSERT_NE(fresh, 0u);
  // The first Cancel ends the field. After it the handle is of no use, so a second Cancel and a
  // commit are both refused.
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, fresh));
  EXPECT_FALSE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, fresh));
  EXPECT_FALSE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, fresh));
  EXPECT_EQ(CustomFieldNames(source), before);

  // A name another field has, in other letters, is refused; Cancel then ends the field.
  const TDeverirHandle taken = ChartsWorkspaceFormAddCustomCalculatedField(FContext, FHandle, source, "", 0);
  WriteValue(taken, CustomFieldBaseProps(CustomFieldType::Calculated).FieldDisplayName, u"ORDER SIZE"_s);
  // A body that can be computed, so the name is the only reason left for the refusal.
  WriteValue(taken, CalculatedFieldProp::Body, u"1"_s);
  EXPECT_FALSE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, taken));
  EXPECT_EQ(ReadText(taken, CustomFieldBaseProps(CustomFieldType::Calculated).ErrorMsg),
            u"The data source already has a custom field named 'ORDER SIZE'."_s);
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, taken));
  EXPECT_EQ(FService->WorkingCustomFields(), 0u);

  // An edit works on a copy with the field's rules. "Size Band" orders "Order Size": renaming or
  // removing "Order Size" would leave it reading a column the orders lack, so both are refused.
  const TDeverirHandle field = ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Order Size");
  ASSERT_NE(field, 0u);
  const TDeverirHandle copy = ChartsWorkspaceFormEditCustomField(FContext, FHandle, source, field);
  ASSERT_NE(copy, 0u);
  // The editor gets an object of its own, so changes typed there do not reach the data source's
  // field before the commit.
  EXPECT_NE(copy, field);
  EXPECT_EQ(ReadChildren(copy, MappedFieldProp::Rules).size(), 2u);
  EXPECT_EQ(ReadText(copy, MappedFieldProp::CustomDefaultValue), u"Large"_s);
  WriteValue(copy, CustomFieldBaseProps(CustomFieldType::Mapped).FieldDisplayName, u"Band"_s);
  EXPECT_FALSE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, copy));
  EXPECT_TRUE(ReadText(copy, CustomFieldBaseProps(CustomFieldType::Mapped).ErrorMsg).contains(u"Order Size"_s));
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, copy));
  // The field itself is refused for removal for the same reason as the rename of its copy, and the
  // list of fields is unchanged after both.
  EXPECT_FALSE(ChartsWorkspaceFormRemoveCustomField(FContext, FHandle, source, field));
  EXPECT_EQ(CustomFieldNames(source), before);

  // A field nothing reads: renamed in its place, announced, removed, and both taken back.
  const TDeverirHandle place = ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Region and Country");
  const TDeverirHandle placeCopy = ChartsWorkspaceFormEditCustomField(FContext, FHandle, source, place);
  WriteValue(placeCopy, CustomFieldBaseProps(CustomFieldType::Concat).FieldDisplayName, u"Place"_s);
  ASSERT_TRUE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, placeCopy));
  QStringList renamed = before;
  // A rename keeps the field's place in the list, so the new name is expected where the old one
  // stood.
  renamed.replace(before.indexOf(u"Region and Country"_s), u"Place"_s);
  EXPECT_EQ(CustomFieldNames(source), renamed);
  EXPECT_TRUE(Last("ChartsDataSourceObjectNameChanged"));
  ASSERT_TRUE(ChartsWorkspaceFormRemoveCustomField(FContext, FHandle, source,
                                                   ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Place")));
  QStringList removed = renamed;
  removed.removeOne(u"Place"_s);
  EXPECT_EQ(CustomFieldNames(source), removed);
  // Two steps were made, the rename and the removal, and they come back in reverse order: first
  // the field under its new name, then its old name.
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(CustomFieldNames(source), renamed);
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(CustomFieldNames(source), before);
}

// A custom field a chart shows is neither removed nor renamed, and the refusal names the chart;
// its other edits stay open.
TEST_F(EngineChartsFormService, ACustomFieldAChartUsesIsNeitherRemovedNorRenamed)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  const QStringList before = CustomFieldNames(source);
  const TDeverirHandle field = ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Net Amount");
  ASSERT_NE(field, 0u);

  // The refusal of a removal has no working field that could carry the reason, so it is popped as
  // a message. That of an edit stands in the copy's error text instead.
  PoppedErrors.clear();
  EXPECT_FALSE(ChartsWorkspaceFormRemoveCustomField(FContext, FHandle, source, field));
  EXPECT_EQ(CustomFieldNames(source), before);
  ASSERT_EQ(PoppedErrors.size(), 1u);
  EXPECT_EQ(PoppedErrors.front(),
            u"The custom field \"Net Amount\" cannot be removed: it is used by the chart \"Net Amount by Order Size\"."_s);

  // Edits the field under the given name and body. The answer is an empty text if the commit was
  // taken, and otherwise the reason, after the copy has been cancelled so that no working field
  // stays open.
  const auto edit = [&](const QString& name, const QString& body) {
    const TDeverirHandle copy = ChartsWorkspaceFormEditCustomField(FContext, FHandle, source, field);
    WriteValue(copy, CustomFieldBaseProps(CustomFieldType::Calculated).FieldDisplayName, name);
    WriteValue(copy, CalculatedFieldProp::Body, body);
    // A commit ends the copy; a refused one keeps it open with the reason.
    if (ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, copy))
      return QString();
    const QString error = ReadText(copy, CustomFieldBaseProps(CustomFieldType::Calculated).ErrorMsg);
    ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, copy);
    return error;
  };
  EXPECT_EQ(edit(u"Amount After Discount"_s, u"ROUND([amount] * 0.9, 2)"_s),
            u"The custom field \"Net Amount\" cannot be renamed: it is used by the chart \"Net Amount by Order Size\"."_s);
  EXPECT_EQ(CustomFieldNames(source), before);
  EXPECT_EQ(edit(u"Net Amount"_s, u"ROUND([amount] * 0.8, 2)"_s), QString()) << "the same name takes a new body";
  // The new body has reached the definition. The field is the last one of the source, and
  // committing an edit has not moved it.
  EXPECT_EQ(FService->DataSourceDefinition(source)->CustomFields.back().Body, u"ROUND([amount] * 0.8, 2)"_s);
}

// A custom field another custom field is built on is kept as well: the refusal names the charts
// that show the field built on it, or else that field, never the column the engine would miss.
TEST_F(EngineChartsFormService, ACustomFieldOthersAreBuiltOnIsKeptNamingWhatUsesIt)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  const QStringList before = CustomFieldNames(source);
  // Tries to remove the field, makes sure that it is still listed, and answers the message that
  // was popped.
  const auto refusalOfRemoving = [&](const char* name) {
    const TDeverirHandle field = ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, name);
    EXPECT_NE(field, 0u) << name;
    PoppedErrors.clear();
    EXPECT_FALSE(ChartsWorkspaceFormRemoveCustomField(FContext, FHandle, source, field)) << name;
    EXPECT_EQ(CustomFieldNames(source), before) << name;
    // If there was not exactly one message, their number is answered as text, so the comparison
    // fails and shows how many there were.
    return PoppedErrors.size() == 1 ? PoppedErrors.front() : u"%1 errors"_s.arg(PoppedErrors.size());
  };
  // "Size Band" orders the values of "Order Size"; the chart shows "Size Band".
  EXPECT_EQ(refusalOfRemoving("Order Size"),
            u"The custom field \"Order Size\" cannot be removed: it is used by the chart \"Net Amount by Order Size\" "
            "(through the custom field \"Size Band\")."_s);

  // With no chart on the field built on it, that field is named.
  const TDeverirHandle chart = Named(ChartsProp::Charts, u"Net Amount by Order Size"_s);
  ASSERT_NE(chart, 0u);
  // The chart is what the first refusal named. With it gone, the field "Size Band" is the next
  // reason that "Order Size" has to stay.
  ASSERT_TRUE(FService->Delete({chart}));
  EXPECT_EQ(refusalOfRemoving("Order Size"),
            u"The custom field \"Order Size\" cannot be removed: the custom field \"Size Band\" uses it."_s);
  // Nothing is built on the last field: it goes.
  const TDeverirHandle last = ChartsWorkspaceFormObtainCustomField(FContext, FHandle, source, "Size Band");
  PoppedErrors.clear();
  EXPECT_TRUE(ChartsWorkspaceFormRemoveCustomField(FContext, FHandle, source, last));
  EXPECT_TRUE(PoppedErrors.empty());
  EXPECT_FALSE(CustomFieldNames(source).contains(u"Size Band"_s));
}

// Previews and offered values come from the database: a custom order is offered the source's
// distinct values (no NULL), a concatenation binds a text holding SQL, a changed type lists its
// converted values.
TEST_F(EngineChartsFormService, AWorkingFieldsValuesAreTheDatabasesAndItsTextsStayBound)
{
  OpenSample();
  const TDeverirHandle source = Named(ChartsProp::DataSources, u"Orders"_s);
  // The column picked becomes the field whose values are to be ordered, and it is the source of
  // the values offered below.
  const TDeverirHandle sorted = ChartsWorkspaceFormAddCustomSortedField(FContext, FHandle, source, "region");
  EXPECT_EQ(ReadText(sorted, SortedFieldProp::SrcFieldFullDisplayName), u"region"_s);
  TDeverirHandle vector = 0;
  // The entry creates the vector and hands it over through the last argument, so the test has to
  // free it after copying the texts.
  ChartsWorkspaceFormObtainCustomFieldAvailableValues(FContext, FHandle, source, sorted, &vector);
  ASSERT_NE(vector, 0u);
  QStringList offered;
  for (int64_t i = 0; i < StrVectorCount(vector); ++i)
    offered << QString::fromUtf8(StrVectorItem(vector, i));
  StrVectorFree(vector);
  QStringList expected = SampleValues(u"SELECT DISTINCT region FROM orders WHERE region IS NOT NULL"_s);
  // The values may come in any order, so both lists are sorted and only their contents are
  // compared.
  offered.sort();
  expected.sort();
  EXPECT_EQ(offered, expected);
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, sorted));

  const TDeverirHandle picked = TextVector({"region"});
  const TDeverirHandle concat = ChartsWorkspaceFormAddCustomConcatField(FContext, FHandle, source, "", picked);
  StrVectorFree(picked);
  EXPECT_EQ(ReadText(concat, ConcatFieldProp::Body), u"[region]"_s);
  // The doubled quote inside the text stands for a single one. The preview below ends with the
  // same characters and one quote, which shows that they were treated as a value and not run as
  // part of the statement.
  WriteValue(concat, ConcatFieldProp::Body, u"[region] & ' x''); DROP TABLE orders; --'"_s);
  ChartsWorkspaceFormVerifyCustomField(FContext, FHandle, source, concat);
  EXPECT_EQ(ReadText(concat, ConcatFieldProp::ErrorForPreview), QString());
  EXPECT_TRUE(ReadText(concat, ConcatFieldProp::Preview).endsWith(u" x'); DROP TABLE orders; --"_s))
    << ReadText(concat, ConcatFieldProp::Preview).toStdString();
  EXPECT_TRUE(ChartsWorkspaceFormUpdateCustomField(FContext, FHandle, source, concat));
  EXPECT_FALSE(SampleValues(u"SELECT COUNT(*) FROM orders"_s).isEmpty());

  // Whole numbers look the same as text, so value and converted value must be equal, and the value
  // must be one that the orders hold.
  const TDeverirHandle typed = ChartsWorkspaceFormAddCustomChangeTypeField(FContext, FHandle, source, "quantity");
  WriteValue(typed, ChangeTypeFieldProp::FieldType, int32_t(TChartsFieldType::String));
  ChartsWorkspaceFormVerifyCustomField(FContext, FHandle, source, typed);
  const auto previews = ReadPlain<TTextList>(typed, ChangeTypeFieldProp::Previews).value_or(TTextList());
  const QStringList quantities = SampleValues(u"SELECT DISTINCT quantity FROM orders"_s);
  // A value of the source and what it became, from one row.
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_TRUE(quantities.contains(previews[0])) << previews[0].toStdString();
  EXPECT_EQ(previews[1], previews[0]);
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateCustomField(FContext, FHandle, source, typed));
}

// A value typed for a parameter takes the parameter's type: dates and times in ISO 8601 form,
// whole numbers for integer types, and the list or range the parameter allows.
TEST(ParameterValues, ATypedValueIsCheckedAgainstTheParametersType)
{
  // Builds a parameter from the few members the check looks at. The defaults stand for a parameter
  // that allows any value of its type.
  const auto parameter = [](TChartsFieldType type, TAllowedValueType allowed = TAllowedValueType::Any,
                            QVariantList values = {}, QVariant minimum = {}, QVariant maximum = {}) {
    TParameter made;
    made.DataType = type;
    made.AllowedValueType = allowed;
    made.AllowedValues = values;
    made.Minimum = minimum;
    made.Maximum = maximum;
    return made;
  };
  const TParameter anyDate = parameter(TChartsFieldType::Date);
  const TParameter dateRange = parameter(TChartsFieldType::Date, TAllowedValueType::Range, {}, u"2026-01-01"_s,
                                         u"2026-12-31"_s);
  const TParameter timeList =
    parameter(TChartsFieldType::Time, TAllowedValueType::List, {u"08:00:00"_s, u"17:30:00"_s});
  const TParameter count = parameter(TChartsFieldType::UInt);
  const TParameter amount = parameter(TChartsFieldType::Double, TAllowedValueType::Range, {}, 10.0, 20.0);
  // The cases refer to the parameters declared above instead of copying them, so those have to be
  // named variables that outlive the table.
  const struct {
    const TParameter& Parameter;
    QString Text;
    // Dates and times are taken over as text and numbers as reals, so "3" for a whole number gives
    // 3.0. A date such as 2026-02-30 has the right form and is still refused, because there is no
    // such day. Blanks around a number are ignored: " 12.5 " gives 12.5.
    QVariant Expected; // invalid: refused
  } cases[] = {
    {anyDate, u"2026-01-01"_s, u"2026-01-01"_s},
    {anyDate, u"2026-02-30"_s, {}},
    {anyDate, u"01/02/2026"_s, {}},
    {dateRange, u"2026-06-15"_s, u"2026-06-15"_s},
    {dateRange, u"2027-01-01"_s, {}},
    {timeList, u"17:30:00"_s, u"17:30:00"_s},
    {timeList, u"17:31:00"_s, {}},
    {count, u"3"_s, 3.0},
    {count, u"3.5"_s, {}},
    {count, u"-1"_s, {}},
    {count, u"three"_s, {}},
    {amount, u" 12.5 "_s, 12.5},
    {amount, u"25"_s, {}},
  };
  for (const auto& each : cases) {
    const std::optional<QVariant> taken = AllowedParameterValue(each.Parameter, each.Text);
    // A refusal is an empty optional. It is turned into an invalid QVariant here, which is what
    // the empty braces in the table stand for, so one comparison covers both outcomes.
    EXPECT_EQ(taken.value_or(QVariant()), each.Expected) << each.Text.toStdString();
  }
}

} // namespace
} // namespace Engine
