// Control services and the chart's property pane inside the engine: counted uses, changes only
// from a service that uses the node, choices fetched by value; an edit of the pane changing the
// chart's scene through its undo history, refused values named and put back, appearance edits
// running no query while a new group limit reads the data again, and the control notifications
// posted from a thread of the engine's own; the data source's pane, whose new sampling reads the
// charts drawn from it again.
#include "services/EngineChartsFormService.h"
#include "sql/EngineConnections.h"
#include "store/EngineContext.h"
#include "store/EngineControls.h"
#include "scene/EngineDashboard.h"
#include "services/EngineDashboardPropertiesPane.h"
#include "services/EngineDataSourcePropertiesPane.h"
#include "store/EngineNotifications.h"
#include "cc_engine.h"
#include "dv_engine.h"

#include "support/SampleWorkspace.h"

#include "SampleChartsService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// One notification as the callback received it. The thread is kept so that a test can tell whether
// the engine posted from a thread of its own.
struct TControlNotice {
  std::string Name;
  TDeverirHandle Subject = 0;
  // Taken from the notification's user info; for a refresh it is the control node to show again,
  // while the subject is the pane's root.
  TDeverirHandle Node = 0;
  std::thread::id Thread;
};

// Filled on whichever thread posts and read on the test's thread, so every access to Items takes
// Lock.
struct TNoticeInbox {
  std::mutex Lock;
  std::vector<TControlNotice> Items;
};

// The callback is a plain function without a fixture to write to, so the inbox is one for the
// whole process. It outlives each test, which is why TearDown empties it.
TNoticeInbox& NoticeInbox()
{
  static TNoticeInbox inbox;
  return inbox;
}

// Handed to the notification centre in SetUp. It may run on a thread of the engine's, so it just
// records and leaves the checks to the test.
void ReceiveControlNotice(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo, void*)
{
  const std::lock_guard lock(NoticeInbox().Lock);
  // The user info is a handle carried in a pointer's place: it is turned back into a number and
  // not followed.
  NoticeInbox().Items.push_back(
    {name, subject, TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo)), std::this_thread::get_id()});
}

// The callback ControlFetch calls for a choice. The untyped list is the pointer the test gave to
// ControlFetch, so it must be a vector of exactly this pair type.
void AddChoice(void* list, const char* text, int64_t value)
{
  // Converting to a QString makes a copy of the text, so the choice stays usable after the
  // callback has returned.
  static_cast<std::vector<std::pair<QString, int64_t>>*>(list)->emplace_back(QString::fromUtf8(text), value);
}

class EngineControls : public testing::Test {
protected:
  // The centre and its observers come before the sample is opened, so notices posted while it
  // opens are caught as well. Tests that judge notices therefore clear the inbox first.
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FCenter = NotificationCenterCreate(FContext, ReceiveControlNotice);
    // The inbox gets these three names; a test that needs another notification has to add it here.
    for (const char* name : {"CMControlRefresh", "CMControlScroll", "ChartsObjectPropertyChanged"})
      NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    // Leaves SetUp when the sample does not open; the next line takes the first chart from the
    // service and needs it.
    ASSERT_NO_FATAL_FAILURE(OpenSampleChartsService(FContext, FHandle, FService));
    FChart = FService->Objects(ChartsProp::Charts).front();
    FControls = CreateControlService(FContext);
  }
  // Undoes SetUp from the inside out: the control service, the fixture's share of the form
  // service, the form service, the centre, and the context last, since the others were made with
  // it.
  void TearDown() override
  {
    DeleteControlService(FContext, FControls);
    FService.reset();
    DeleteFormService(FHandle);
    // Notices are posted from another thread, so the posted ones are let through before the centre
    // they go to is freed.
    WaitControlNotices(10000);
    NotificationCenterFree(FCenter);
    ContextRelease(FContext);
    const std::lock_guard lock(NoticeInbox().Lock);
    NoticeInbox().Items.clear();
  }

  // Opens the chart's design and waits (generous bound) for its data.
  bool OpenChart()
  {
    if (!FService->OpenChartDesign(FChart))
      return false;
    // The chart's data arrives in the background, and qWaitFor keeps Qt's events running
    // meanwhile. The second wait lets the notices of the opening arrive before the test begins its
    // own steps.
    return QTest::qWaitFor([&] { return FService->ChartScene(FChart).Drawable; }, 20000) && WaitControlNotices(10000);
  }
  // Reads the scene afresh at each call, so a result taken before an edit does not change with it.
  QJsonObject Scene() const { return QJsonDocument::fromJson(ChartSceneJson(FHandle, FChart)).object(); }
  // Gives 0 when the pane has no setting with that caption; tests use this to see whether a
  // setting is offered.
  TDeverirHandle Node(const QString& caption) const { return FService->ChartPane(FChart)->NodeOf(caption); }
  // What the program does for an edit: the value written in a bracket of its own, then the
  // change reported by a service that uses the node.
  void Edit(const QString& caption, const TValueMap& values) { EditNode(Node(caption), caption, values); }
  void EditNode(TDeverirHandle node, const QString& caption, const TValueMap& values)
  {
    // A failed assertion leaves this helper and not the test that called it, so the caption is
    // printed to tell which edit it was.
    ASSERT_NE(node, 0u) << caption.toStdString();
    // The use has to be open when the change is reported: ControlChanged from a service that does
    // not use the node is not heard. Writing the value alone leaves the chart as it was.
    ControlBeginUse(FContext, FControls, node);
    WriteControl(node, values);
    ControlChanged(FContext, FControls, node);
    ControlEndUse(FContext, FControls, node);
  }
  static std::vector<TControlNotice> Notices()
  {
    // Waits before taking the lock, because the callback needs the same lock to deliver what is
    // being waited for.
    WaitControlNotices(10000);
    const std::lock_guard lock(NoticeInbox().Lock);
    return NoticeInbox().Items;
  }
  static void ClearNotices()
  {
    // Lets earlier notices arrive first; one still on its way would otherwise land in the emptied
    // inbox and be taken for the next step's.
    WaitControlNotices(10000);
    const std::lock_guard lock(NoticeInbox().Lock);
    NoticeInbox().Items.clear();
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TDeverirHandle FChart = 0;
  TDeverirHandle FControls = 0;
};

TEST_F(EngineControls, UsesAreCountedPerServiceAndOnlyAUsedNodeReportsChanges)
{
  ASSERT_TRUE(OpenChart());
  const TDeverirHandle root = FService->ChartPropertiesPane(FChart);
  ASSERT_NE(root, 0u);
  EXPECT_EQ(ReadHandle(FChart, ChartProp::PropertiesScrollBox), root);
  EXPECT_EQ(ObjectTypeOf(root), ObjectTypeNumber::Control);
  EXPECT_EQ(ControlKindOf(root), TControlKind::ScrollBox);

  const TDeverirHandle other = CreateControlService(FContext);
  // Two uses by one service and one by the other: the counts must be 2 and 1, kept apart although
  // the node is the same.
  ControlBeginUse(FContext, FControls, root);
  ControlBeginUse(FContext, FControls, root);
  ControlBeginUse(FContext, other, root);
  EXPECT_EQ(ControlUseCount(FControls, root), 2);
  ControlEndUse(FContext, FControls, root);
  ControlEndUse(FContext, FControls, root);
  // An end without its begin, and uses of what is no control node, change nothing.
  ControlEndUse(FContext, FControls, root);
  ControlBeginUse(FContext, FControls, FChart);
  // Two begins and two ends make 0. The third end must not take the count to -1, and the chart,
  // which is no control, must not have been counted.
  EXPECT_EQ(ControlUseCount(FControls), 0);
  EXPECT_EQ(ControlUseCount(other, root), 1);
  // Deleted while its use of the root is still open, which must neither keep this service alive
  // nor touch the other one.
  DeleteControlService(FContext, other);
  EXPECT_FALSE(ControlServiceExists(other));
  EXPECT_TRUE(ControlServiceExists(FControls));
  // A handle that is no service is not deleted as one.
  DeleteControlService(FContext, root);
  EXPECT_TRUE(ObjectExists(root));

  // A change of a node the service does not use is not heard.
  const TDeverirHandle title = Node(u"Title text"_s);
  // Writes to the node without a ControlBeginUse for it, so the report that follows comes from a
  // service with no use of it.
  WriteControl(title, {{EditProp::Text, u"Unheard"_s}});
  ControlChanged(FContext, FControls, title);
  EXPECT_NE(Scene()[u"title"_s].toString(), u"Unheard"_s);
}

TEST_F(EngineControls, APaneAskedForWhileTheServiceEndsIsNotLeftRegistered)
{
  // A worker keeps asking for the chart's, a dashboard's and a data source's panes while the
  // service ends: every pane it got is released with the service, none stays registered.
  const TDeverirHandle dashboard = FService->Objects(ChartsProp::Dashboards).front();
  const TDeverirHandle source = FService->Objects(ChartsProp::DataSources).front();
  // A share of its own keeps the service object alive for the worker after DeleteFormService has
  // ended the service.
  const std::shared_ptr<TChartsWorkspaceService> service = FService;
  std::vector<std::shared_ptr<TSettingsPane>> got;
  std::atomic<bool> asked = false;
  std::thread worker([&] {
    while (true) {
      // Asks for all three kinds of pane in each round, since each has its own way to be made
      // while the service ends.
      const std::shared_ptr<TSettingsPane> panes[] = {service->ChartPane(FChart), service->DashboardPane(dashboard),
                                                      service->DataSourcePane(source)};
      asked = true;
      bool any = false;
      for (const std::shared_ptr<TSettingsPane>& pane : panes) {
        any = any || pane;
        // Repeated requests can give the same pane, so each is kept once. Holding them here keeps
        // the panes alive, and the final check then tests their registration and not their
        // lifetime.
        if (pane && std::find(got.begin(), got.end(), pane) == got.end())
          got.push_back(pane);
      }
      // The worker stops when the ended service gives none of the three panes; if one were still
      // handed out after the end, the join below would not return.
      if (!any)
        return;
    }
  });
  // The service is ended after the first round of requests, so the worker has a pane of each kind
  // and the end falls among further requests.
  while (!asked)
    std::this_thread::yield();
  DeleteFormService(FHandle);
  worker.join();
  // At least one pane of each of the three kinds, so that the loop below has something to prove.
  ASSERT_GE(got.size(), 3u);
  for (const std::shared_ptr<TSettingsPane>& pane : got)
    EXPECT_FALSE(ControlPaneOf(pane->Root())) << "a pane stayed registered";
}

TEST_F(EngineControls, AnEditChangesTheSceneThroughTheHistoryAndUndoShowsTheOldValue)
{
  ASSERT_TRUE(OpenChart());
  // The title the scene shows before the edit; undo has to bring back exactly this.
  const QString name = Scene()[u"title"_s].toString();
  const TDeverirHandle root = FService->ChartPropertiesPane(FChart);
  // Opening the chart and its pane may have posted notices of the same names; those found below
  // must come from the edit.
  ClearNotices();

  Edit(u"Title text"_s, {{EditProp::Text, u"Revenue by region"_s}});
  EXPECT_EQ(Scene()[u"title"_s].toString(), u"Revenue by region"_s);
  EXPECT_EQ(FService->ChartPane(FChart)->Message(), QString());
  const std::vector<TControlNotice> notices = Notices();
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(),
                          [](const TControlNotice& notice) { return notice.Name == "ChartsObjectPropertyChanged"; }));

  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(Scene()[u"title"_s].toString(), name);
  // The pane shows the old value again and asks the program to refresh that node, from a
  // thread that is not the one that asked.
  EXPECT_EQ(ReadText(Node(u"Title text"_s), EditProp::Text), QString());
  bool refreshed = false;
  // Looks at each notice instead of stopping at the first match, so every refresh of this node is
  // checked for its subject and its thread.
  for (const TControlNotice& notice : Notices())
    if (notice.Name == "CMControlRefresh" && notice.Node == Node(u"Title text"_s)) {
      refreshed = true;
      EXPECT_EQ(notice.Subject, root);
      EXPECT_NE(notice.Thread, std::this_thread::get_id());
    }
  EXPECT_TRUE(refreshed);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(ReadText(Node(u"Title text"_s), EditProp::Text), u"Revenue by region"_s);
}

TEST_F(EngineControls, EachSettingReachesTheScene)
{
  ASSERT_TRUE(OpenChart());
  // Values is what the edit writes into the node, and Shows tells from a freshly read scene
  // whether it arrived.
  struct TCase {
    QString Caption;
    TValueMap Values;
    std::function<bool(const QJsonObject&)> Shows;
  };
  // The edits add up on one chart and are not undone, so the order counts: the title's size and
  // alignment are set while the title is already hidden, and the scene must still carry them.
  const std::vector<TCase> cases = {
    {u"Show title"_s,
     {{CheckProp::Checked, false}},
     [](const QJsonObject& scene) { return scene[u"title"_s].toString().isEmpty(); }},
    {u"Title size"_s,
     {{SpinProp::Val, int32_t(20)}},
     [](const QJsonObject& scene) { return scene[u"titleSize"_s].toInt() == 20; }},
    {u"Title alignment"_s,
     {{ComboProp::IntValue, int64_t(2)}, {ComboProp::StringValue, u"Right"_s}},
     [](const QJsonObject& scene) { return scene[u"titleAlignment"_s].toInt() == 2; }},
    {u"Legend position"_s,
     {{ComboProp::IntValue, int64_t(2)}, {ComboProp::StringValue, u"Bottom"_s}},
     [](const QJsonObject& scene) { return scene[u"legendPosition"_s].toInt() == 2; }},
    {u"Show legend"_s,
     {{CheckProp::Checked, false}},
     [](const QJsonObject& scene) { return scene[u"legend"_s].toArray().isEmpty(); }},
    {u"Axis maximum"_s,
     {{EditProp::Text, u"1000000000"_s}},
     [](const QJsonObject& scene) {
       // Which axis carries the values depends on how the chart is drawn, so the maximum may be
       // found on either.
       return scene[u"yAxis"_s][u"maximum"_s].toDouble() == 1e9 || scene[u"xAxis"_s][u"maximum"_s].toDouble() == 1e9;
     }},
    {u"Grid lines"_s,
     {{CheckProp::Checked, false}},
     [](const QJsonObject& scene) { return !scene[u"gridLines"_s].toBool(); }},
    {u"Show data labels"_s,
     {{CheckProp::Checked, true}},
     [](const QJsonObject& scene) { return !scene[u"labels"_s].toArray().isEmpty(); }},
    {u"Colour template"_s,
     {{ComboProp::IntValue, int64_t(1)}, {ComboProp::StringValue, u"Bright"_s}},
     [](const QJsonObject& scene) {
       // The template's colour for the colour the bars are drawn in.
       return scene[u"customColours"_s].toObject().contains(QString::number(scene[u"marks"_s][0][u"colour"_s].toInt()));
     }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    Edit(test.Caption, test.Values);
    // An accepted edit leaves no message, which tells a refused value apart from one that is
    // merely slow to show.
    EXPECT_EQ(FService->ChartPane(FChart)->Message(), QString());
    // A setting that reads the chart's data again shows once the data is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test.Shows(Scene()); }, 10000))
      << ChartSceneJson(FHandle, FChart).toStdString();
  }
}

TEST_F(EngineControls, AWrongValueIsRefusedNamingTheSettingAndTheNodeShowsTheOldOne)
{
  ASSERT_TRUE(OpenChart());
  // Sets up one of the cases below: with a minimum of 10, a maximum of 5 is a sound number but
  // lies under the minimum and must be refused.
  Edit(u"Axis minimum"_s, {{EditProp::Text, u"10"_s}});
  // The whole scene is kept as bytes, so a refused edit that changes any other part of it is
  // noticed too.
  const QByteArray before = ChartSceneJson(FHandle, FChart);
  struct TCase {
    QString Caption;
    TValueMap Values;
    // The node's property to read back, and with Shown the value it must hold again after the
    // refusal.
    int32_t Property;
    TPropertyValue Shown;
  };
  // Each case fails for its own reason: out of range, not a number, in conflict with another
  // setting, or no such choice. A title size of 99 goes back to 0, and decimals of -2 go back to
  // -1.
  const std::vector<TCase> cases = {
    {u"Title size"_s, {{SpinProp::Val, int32_t(99)}}, SpinProp::Val, int32_t(0)},
    {u"Axis decimals"_s, {{SpinProp::Val, int32_t(-2)}}, SpinProp::Val, int32_t(-1)},
    {u"Axis maximum"_s, {{EditProp::Text, u"ten"_s}}, EditProp::Text, QString()},
    // Numbers are written with "." whatever the locale: "1,5" is no number.
    {u"Axis maximum"_s, {{EditProp::Text, u"1,5"_s}}, EditProp::Text, QString()},
    {u"Axis maximum"_s, {{EditProp::Text, u"5"_s}}, EditProp::Text, QString()},
    {u"Legend position"_s, {{ComboProp::IntValue, int64_t(7)}}, ComboProp::IntValue, int64_t(0)},
    {u"Group limit"_s, {{SpinProp::Val, int32_t(-3)}}, SpinProp::Val, int32_t(0)},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    Edit(test.Caption, test.Values);
    EXPECT_TRUE(FService->ChartPane(FChart)->Message().startsWith(test.Caption))
      << FService->ChartPane(FChart)->Message().toStdString();
    // The edit did write the wrong value into the node, so finding the old one here means that the
    // pane put it back.
    EXPECT_EQ(ReadControl(Node(test.Caption), test.Property), test.Shown);
    EXPECT_EQ(ChartSceneJson(FHandle, FChart), before);
  }
  // A sound edit clears the message.
  Edit(u"Title size"_s, {{SpinProp::Val, int32_t(16)}});
  EXPECT_EQ(FService->ChartPane(FChart)->Message(), QString());
}

TEST_F(EngineControls, AppearanceEditsRunNoQueryAndANewGroupLimitReadsTheDataAgain)
{
  ASSERT_TRUE(OpenChart());
  // The count belongs to the class and not to one executor, so the test needs no access to the
  // connection that would do the work.
  const int64_t before = TConnectionExecutor::WorkRun();
  Edit(u"Title text"_s, {{EditProp::Text, u"Quiet"_s}});
  Edit(u"Legend position"_s, {{ComboProp::IntValue, int64_t(1)}});
  Edit(u"Remarks"_s, {{MemoProp::Text, u"For the board"_s}});
  EXPECT_EQ(ReadText(FChart, ChartProp::Remarks), u"For the board"_s);
  // Gives whatever the edits set off time to happen; comparing at once could miss work that starts
  // late.
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(TConnectionExecutor::WorkRun(), before);

  // Counts distinct categories and not marks, because several series may each draw a mark for the
  // same category.
  const auto categories = [&] {
    QSet<QString> names;
    for (const QJsonValue mark : Scene()[u"marks"_s].toArray())
      names.insert(mark[u"category"_s].toString());
    return names.size();
  };
  // Without more than one category at the start, the wait for exactly one would succeed before the
  // limit had any effect.
  ASSERT_GT(categories(), 1);
  Edit(u"Group limit"_s, {{SpinProp::Val, int32_t(1)}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return categories() == 1; }, 20000));
  // The scene alone could have been cut down from data already held; the count shows that the data
  // was read again.
  EXPECT_GT(TConnectionExecutor::WorkRun(), before);
}

TEST_F(EngineControls, ChoicesComeByValueAndSeriesColoursFollowTheData)
{
  ASSERT_TRUE(OpenChart());
  std::vector<std::pair<QString, int64_t>> choices;
  ControlFetch(FContext, FControls, Node(u"Legend position"_s), &choices, AddChoice);
  // The comparison covers the order of the choices as well as their values: Bottom is 2 and stands
  // before Left, which is 3.
  const std::vector<std::pair<QString, int64_t>> expected{
    {u"Right"_s, 0}, {u"Top"_s, 1}, {u"Bottom"_s, 2}, {u"Left"_s, 3}};
  EXPECT_EQ(choices, expected);
  // Nothing for a nil list.
  ControlFetch(FContext, FControls, Node(u"Legend position"_s), nullptr, AddChoice);

  // The names come from the chart's data, so the settings for the series cannot be known in
  // advance and are looked up by these names.
  const QStringList names = FService->PaneState(FChart)->SeriesNames;
  ASSERT_FALSE(names.isEmpty());
  // The series' colour pickers are added when the pane takes in the data that named the series.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Node(names.first()) != 0; }, 20000));
  const TDeverirHandle picker = Node(names.first());
  EXPECT_EQ(ControlKindOf(picker), TControlKind::ColorPicker);
  Edit(names.first(), {{ColourProp::R, int32_t(255)}, {ColourProp::G, int32_t(0)}, {ColourProp::B, int32_t(0)}});
  EXPECT_EQ(FService->PaneState(FChart)->SeriesColours.first(), qRgb(255, 0, 0));
  // The scene names colours as text, so 255, 0, 0 is looked for as #ff0000. Just the values are
  // searched, whatever key the colour stands under.
  EXPECT_TRUE(Scene()[u"customColours"_s].toObject().toVariantMap().values().contains(QVariant(u"#ff0000"_s)));
  // Writes red alone, beyond the 255 a colour part can hold. The refusal must restore the 255 of
  // the edit before.
  Edit(names.first(), {{ColourProp::R, int32_t(300)}});
  EXPECT_TRUE(FService->ChartPane(FChart)->Message().contains(names.first()));
  EXPECT_EQ(ReadControl(picker, ColourProp::R), TPropertyValue(int32_t(255)));
}

// The dashboard's pane over the sample's dashboard, its first page shown.
class EngineDashboardControls : public EngineControls {
protected:
  // Adds to the base fixture, whose service and chart must exist before the dashboard can be asked
  // for.
  void SetUp() override
  {
    EngineControls::SetUp();
    FDashboard = FService->Objects(ChartsProp::Dashboards).front();
    // The dashboard has two handles: the service's, which the pane and the properties go by, and
    // this one, which leads to its pages and their objects.
    FDVDashboard = DVDashboardOf(FHandle, FDashboard);
    ASSERT_NE(FDVDashboard, 0u);
    FPage = DVDashboardState(FDVDashboard)->Pages.front();
  }
  std::shared_ptr<TDashboardPropertiesPane> Pane() const { return FService->DashboardPane(FDashboard); }
  void EditSetting(const QString& caption, const TValueMap& values)
  {
    EditNode(Pane()->NodeOf(caption), caption, values);
  }
  // Returns a copy of the page's state, so an earlier result can be compared with a later one;
  // call it again to see an edit.
  TDVPage Page() const { return *DVPageState(FPage); }
  // The one object of the page of that kind, selected alone.
  TDeverirHandle Select(TDashboardItemKind kind)
  {
    for (const TDVObject& object : Page().Objects)
      if (object.Kind == kind) {
        // The pane offers the settings of the selected item, so a test has to select before it
        // looks for Left, Font and the like.
        SelectDVObjects(FPage, {object.Handle});
        return object.Handle;
      }
    // No object of that kind: the selection stays as it was.
    return 0;
  }
  TDVObject Object(TDeverirHandle handle) const
  {
    for (const TDVObject& object : Page().Objects)
      if (object.Handle == handle)
        return object;
    // A handle that is not on the page gives a default object, so a check on its values is made
    // against defaults and not on an invalid reference.
    return {};
  }
  // The page drawn light at its own size.
  QImage Drawn() const
  {
    // The image has the page's own size, so a position on the page is also a pixel of the image.
    QImage image(Page().Size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; filling it makes two drawings of the same page compare
    // equal.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintDashboardPage(FPage, painter, QRectF(QPointF(0, 0), QSizeF(image.size())), DiagramPainter::PrintTheme());
    return image;
  }

  TDeverirHandle FDashboard = 0;
  TDeverirHandle FDVDashboard = 0;
  TDeverirHandle FPage = 0;
};

TEST_F(EngineDashboardControls, EachSettingReachesThePageAndUndoTakesItBack)
{
  const TDeverirHandle root = ReadHandle(FDashboard, DashboardProp::PropertiesScrollBox);
  ASSERT_NE(root, 0u);
  EXPECT_EQ(root, Pane()->Root());
  // The cases from Left onwards are settings of the selected text and have no node without this
  // selection.
  const TDeverirHandle text = Select(TDashboardItemKind::Text);
  ASSERT_NE(text, 0u);
  // The refresh interval is stored in an object of its own, so its case reads that object and not
  // the dashboard.
  const TDeverirHandle config = ReadHandle(FDashboard, DashboardProp::IntervalRefreshConfig);
  struct TCase {
    QString Caption;
    TValueMap Values;
    std::function<bool()> Shows;
  };
  // The cases share one page and stay applied after their redo. The font is written with blanks
  // around it and must be stored without them.
  const std::vector<TCase> cases = {
    {u"Page width"_s, {{SpinProp::Val, int32_t(1600)}}, [&] { return Page().Size.width() == 1600; }},
    {u"Page note"_s,
     {{EditProp::Text, u"Front page"_s}},
     [&] {
       // The note is held by the page and also listed by the dashboard; the page shown is the
       // first, so its note must head that list.
       const auto notes = ReadObjectProperty(FDashboard, DashboardProp::DiagramNotes);
       return Page().Note == u"Front page"_s && std::get<TTextList>(*notes).front() == u"Front page"_s;
     }},
    {u"Background colour"_s,
     {{ColourProp::R, int32_t(0)}, {ColourProp::G, int32_t(0)}, {ColourProp::B, int32_t(128)}},
     [&] {
       // Checks a pixel near the lower left corner of the drawn page as well as the stored colour,
       // so a background that is kept but not painted fails.
       return Page().Background == qRgb(0, 0, 128) && Drawn().pixel(2, Page().Size.height() - 2) == qRgb(0, 0, 128);
     }},
    {u"Interval refresh"_s,
     {{ComboProp::IntValue, int64_t(2)}},
     [&] { return ReadPlain<int32_t>(config, IntervalRefreshProp::IntervalType) == 2; }},
    {u"Left"_s, {{SpinProp::Val, int32_t(40)}}, [&] { return Object(text).Rect.x() == 40; }},
    {u"Height"_s, {{SpinProp::Val, int32_t(80)}}, [&] { return Object(text).Rect.height() == 80; }},
    {u"Text"_s, {{MemoProp::Text, u"Quarterly sales"_s}}, [&] { return Object(text).Text == u"Quarterly sales"_s; }},
    {u"Font"_s, {{EditProp::Text, u" Serif "_s}}, [&] { return Object(text).TextLook.FontFamily == u"Serif"_s; }},
    {u"Font size"_s, {{SpinProp::Val, int32_t(30)}}, [&] { return Object(text).TextLook.FontSize == 30; }},
    {u"Text colour"_s,
     {{ColourProp::R, int32_t(200)}, {ColourProp::G, int32_t(0)}, {ColourProp::B, int32_t(0)}},
     [&] { return Object(text).TextLook.Colour == qRgb(200, 0, 0); }},
    {u"Text alignment"_s, {{ComboProp::IntValue, int64_t(2)}}, [&] { return Object(text).TextLook.Alignment == 2; }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    ClearNotices();
    // Compared after the undo, so that the undo has to restore all that the page draws and not
    // just the one value.
    const QImage before = Drawn();
    EditSetting(test.Caption, test.Values);
    EXPECT_EQ(Pane()->Message(), QString());
    EXPECT_TRUE(test.Shows());
    const std::vector<TControlNotice> notices = Notices();
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(),
                            [](const TControlNotice& notice) { return notice.Name == "ChartsObjectPropertyChanged"; }));
    ASSERT_TRUE(FService->Undo());
    // The same test must now fail, which also shows that the value was not there before the edit.
    EXPECT_FALSE(test.Shows());
    EXPECT_EQ(Drawn(), before);
    // The pane shows the old value again.
    const TDeverirHandle node = Pane()->NodeOf(test.Caption);
    // One differing value is enough: a colour case writes three parts, and some of them, such as a
    // green of 0, may equal the old ones.
    EXPECT_TRUE(std::any_of(test.Values.begin(), test.Values.end(),
                            [&](const auto& value) { return ReadControl(node, value.first) != value.second; }));
    // Leaves the setting applied; the check for red text after the loop needs the size, colour and
    // alignment set here.
    ASSERT_TRUE(FService->Redo());
    EXPECT_TRUE(test.Shows());
  }
  // The text's new look is drawn: red where the right-aligned text stands.
  const QImage drawn = Drawn();
  const QRect box = Object(text).Rect;
  bool red = false;
  // Alignment 2 puts the text at the right, so the last 150 pixels of its box are searched. The
  // bounds leave room for smoothed edges, which mix the text's 200, 0, 0 with the background.
  for (int x = box.right() - 150; x < box.right() && !red; ++x)
    for (int y = box.top(); y < box.bottom() && !red; ++y)
      red = qRed(drawn.pixel(x, y)) > 150 && qGreen(drawn.pixel(x, y)) < 80;
  EXPECT_TRUE(red);
}

TEST_F(EngineDashboardControls, AWrongValueIsRefusedNamingTheSettingAndNothingChanges)
{
  // Width, Font size and the text settings below belong to an item, so one has to be selected.
  Select(TDashboardItemKind::Text);
  // Custom chosen with no period yet starts from one of the unit shown.
  EditSetting(u"Interval refresh"_s, {{ComboProp::IntValue, int64_t(6)}});
  ASSERT_EQ(Pane()->Message(), QString());
  const TDeverirHandle config = ReadHandle(FDashboard, DashboardProp::IntervalRefreshConfig);
  EXPECT_EQ(ReadPlain<int64_t>(config, IntervalRefreshProp::CustomIntervalValue), 1);
  // Leaves hours, unit 0, before the long interval is entered: 10000 is accepted in unit 1 but
  // would be refused in hours.
  EditSetting(u"Custom interval unit"_s, {{ComboProp::IntValue, int64_t(1)}});
  // Taken after the preparing edits, so that the cases are compared with a page that has just the
  // accepted values.
  const TDVPage before = Page();
  struct TCase {
    QString Caption;
    TValueMap Values;
    int32_t Property;
  };
  const std::vector<TCase> cases = {
    {u"Page width"_s, {{SpinProp::Val, int32_t(50)}}, SpinProp::Val},
    {u"Page height"_s, {{SpinProp::Val, int32_t(20000)}}, SpinProp::Val},
    {u"Width"_s, {{SpinProp::Val, int32_t(0)}}, SpinProp::Val},
    {u"Font size"_s, {{SpinProp::Val, int32_t(MaxDashboardFontSize + 1)}}, SpinProp::Val},
    {u"Text alignment"_s, {{ComboProp::IntValue, int64_t(7)}}, ComboProp::IntValue},
    {u"Text colour"_s, {{ColourProp::R, int32_t(300)}}, ColourProp::R},
    {u"Custom interval unit"_s, {{ComboProp::IntValue, int64_t(-1)}}, ComboProp::IntValue},
    // Ten thousand hours is longer than the timer waits.
    {u"Custom interval unit"_s, {{ComboProp::IntValue, int64_t(0)}}, ComboProp::IntValue},
  };
  // Makes the last case wrong: 10000 is sound with unit 1, and going back to unit 0 would turn it
  // into ten thousand hours.
  EditSetting(u"Custom interval"_s, {{SpinProp::Val, int32_t(10000)}});
  ASSERT_EQ(Pane()->Message(), QString());
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    // Read before the edit instead of written into the case, because the old value comes from the
    // sample or from the edits above.
    const TPropertyValue shown = *ReadControl(Pane()->NodeOf(test.Caption), test.Property);
    EditSetting(test.Caption, test.Values);
    EXPECT_TRUE(Pane()->Message().startsWith(test.Caption)) << Pane()->Message().toStdString();
    EXPECT_EQ(ReadControl(Pane()->NodeOf(test.Caption), test.Property), shown);
    EXPECT_EQ(Page().Size, before.Size);
    EXPECT_EQ(Page().Objects.front().TextLook, before.Objects.front().TextLook);
  }
  // Two cases tried to change the unit, to -1 and to 0; the stored one must still be 1, not just
  // the one the pane shows.
  EXPECT_EQ(ReadPlain<int32_t>(config, IntervalRefreshProp::CustomIntervalUnitType), 1);
  EditSetting(u"Page width"_s, {{SpinProp::Val, int32_t(1000)}});
  EXPECT_EQ(Pane()->Message(), QString());
}

TEST_F(EngineDashboardControls, TheItemSectionFollowsTheSelectionAndThePageShown)
{
  const int64_t before = TConnectionExecutor::WorkRun();
  // Nothing selected: no item settings.
  SelectDVObjects(FPage, {});
  EXPECT_EQ(Pane()->NodeOf(u"Left"_s), 0u);
  Select(TDashboardItemKind::Chart);
  const TDeverirHandle left = Pane()->NodeOf(u"Left"_s);
  EXPECT_NE(left, 0u);
  // A chart has a place and a size but no text look, so Left is there and Font is not.
  EXPECT_EQ(Pane()->NodeOf(u"Font"_s), 0u);
  const TDeverirHandle text = Select(TDashboardItemKind::Text);
  EXPECT_NE(Pane()->NodeOf(u"Font"_s), 0u);
  EXPECT_EQ(ReadControl(Pane()->NodeOf(u"Left"_s), SpinProp::Val), TPropertyValue(int32_t(Object(text).Rect.x())));
  // Two selected: none of them is shown.
  std::vector<TDeverirHandle> all;
  // Chart and text were both found above, so taking every object selects at least two.
  for (const TDVObject& object : Page().Objects)
    all.push_back(object.Handle);
  SelectDVObjects(FPage, all);
  EXPECT_EQ(Pane()->NodeOf(u"Left"_s), 0u);

  // Another page shown: its note.
  const TDeverirHandle second = DVDashboardState(FDVDashboard)->Pages.at(1);
  DvSwitchPageUpdateControlAndDiagram(FDVDashboard, 0, second);
  EXPECT_EQ(ReadText(Pane()->NodeOf(u"Page note"_s), EditProp::Text), DVPageState(second)->Note);
  EditSetting(u"Page note"_s, {{EditProp::Text, u"Second"_s}});
  EXPECT_EQ(DVPageState(second)->Note, u"Second"_s);
  // The edit belongs to the page now shown, so the first page must not have taken the note.
  EXPECT_NE(Page().Note, u"Second"_s);
  // The pane's edits run no query.
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(TConnectionExecutor::WorkRun(), before);
}

// A shape's settings are its place and size and its outline and fill colours, each drawn at once
// and undone; a text's settings are not offered for it, nor its colours for a text.
TEST_F(EngineDashboardControls, AShapesColoursAreSetInThePaneAndUndone)
{
  // Both colours are left unset, so the shape starts with the default look that the undos must
  // bring back.
  TDVObject shape;
  shape.Kind = TDashboardItemKind::Shape;
  shape.Rect = QRect(460, 610, 200, 120);
  const TDeverirHandle handle = AddDVObject(FPage, shape);
  ASSERT_NE(handle, 0u);
  // Selects the text before the shape to show that the shape's colours are missing for it.
  Select(TDashboardItemKind::Text);
  EXPECT_EQ(Pane()->NodeOf(u"Fill colour"_s), 0u);
  SelectDVObjects(FPage, {handle});
  EXPECT_EQ(Pane()->NodeOf(u"Font"_s), 0u);
  EXPECT_NE(Pane()->NodeOf(u"Left"_s), 0u);
  ASSERT_NE(Pane()->NodeOf(u"Outline colour"_s), 0u);
  // QRect's centre for x 460 to 659 and y 610 to 729 is 559, 669, well inside the shape, where the
  // fill and not the outline is drawn.
  const QPoint middle = shape.Rect.center();
  // A shape with no fill of its own is drawn in the first series colour of the light theme.
  EXPECT_EQ(Drawn().pixel(middle), DiagramPainter::SeriesColour(0, false).rgb());

  EditSetting(u"Fill colour"_s, {{ColourProp::R, int32_t(0)}, {ColourProp::G, int32_t(128)}, {ColourProp::B, int32_t(0)}});
  EXPECT_EQ(Pane()->Message(), QString());
  EXPECT_EQ(Object(handle).ShapeLook.Fill, qRgb(0, 128, 0));
  EXPECT_EQ(Drawn().pixel(middle), qRgb(0, 128, 0));
  EditSetting(u"Outline colour"_s,
              {{ColourProp::R, int32_t(200)}, {ColourProp::G, int32_t(0)}, {ColourProp::B, int32_t(0)}});
  EXPECT_EQ(Object(handle).ShapeLook.Outline, qRgb(200, 0, 0));
  // One pixel inside the left edge, at half height, lies on the outline. Smoothing may blend it
  // with its neighbours, so it is checked by bounds and not for the exact colour.
  const QRgb edge = Drawn().pixel(shape.Rect.left() + 1, middle.y());
  EXPECT_TRUE(qRed(edge) > 150 && qGreen(edge) < 60) << std::hex << edge;

  ASSERT_TRUE(FService->Undo());
  // Undo goes from the last edit back, so the outline comes first. It must be unset again and not
  // set to the default colour, or it would no longer count as having none.
  EXPECT_EQ(Object(handle).ShapeLook.Outline, std::nullopt);
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(Object(handle).ShapeLook.Fill, std::nullopt);
  EXPECT_EQ(Drawn().pixel(middle), DiagramPainter::SeriesColour(0, false).rgb());
}

TEST_F(EngineDashboardControls, TheListOfNotesFollowsPagesAddedDuplicatedAndRemoved)
{
  // A property that is absent or holds another type gives an empty list, so the comparison fails
  // instead of reading a wrong type.
  const auto notes = [&] {
    const auto value = ReadObjectProperty(FDashboard, DashboardProp::DiagramNotes);
    const TTextList* held = value ? std::get_if<TTextList>(&*value) : nullptr;
    return held ? *held : TTextList();
  };
  // A note of its own makes the first page recognisable when it is duplicated.
  UpdateDVPage(FPage, [](TDVPage& page) { page.Note = u"Front"_s; });
  // The expected list is gathered from the pages themselves and not from the property under test.
  const TTextList before = [&] {
    TTextList made;
    // Kept in a named variable because the loop runs over its Pages; reached through a temporary
    // optional, they could be gone before the first round.
    const std::optional<TDVDashboardState> state = DVDashboardState(FDVDashboard);
    for (const TDeverirHandle page : state->Pages)
      made.push_back(DVPageState(page)->Note);
    return made;
  }();
  ASSERT_GE(before.size(), 1u);
  // The new page goes to the front and has no note, so the list starts with an empty text.
  const TDeverirHandle added = AddDVPage(FDVDashboard, 0, 0);
  ASSERT_NE(added, 0u);
  TTextList expected = before;
  expected.insert(expected.begin(), QString());
  EXPECT_EQ(notes(), expected);
  ASSERT_TRUE(DuplicateDVPages(FDVDashboard, {FPage}));
  // The copy stands right behind its original: the list begins with the empty text at 0, Front at
  // 1 and the second Front at 2.
  expected.insert(expected.begin() + 2, u"Front"_s);
  EXPECT_EQ(notes(), expected);
  // Removes the page added first, by its handle; the list must lose its empty head and keep both
  // Front entries.
  ASSERT_TRUE(RemoveDVPages(FDVDashboard, {added}));
  expected.erase(expected.begin());
  EXPECT_EQ(notes(), expected);
}

// The pane of the sample's first data source, whose charts read all of its rows.
class EngineDataSourceControls : public EngineControls {
protected:
  void SetUp() override
  {
    EngineControls::SetUp();
    // Takes the source from the chart itself, so that a changed sampling is sure to concern the
    // chart whose scene is watched.
    FSource = ReadHandle(FChart, ChartProp::DataSource);
    ASSERT_NE(FSource, 0u);
    ASSERT_TRUE(FService->OpenDataSourceDesign(FSource));
    // The preview the design opened with has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FService->PreviewDataset(FSource) != 0; }, 20000));
  }
  std::shared_ptr<TDataSourcePropertiesPane> Pane() const { return FService->DataSourcePane(FSource); }
  void EditSetting(const QString& caption, const TValueMap& values)
  {
    EditNode(Pane()->NodeOf(caption), caption, values);
  }
  // Read anew from the service at each call: what is stored, while the pane's nodes tell what is
  // shown.
  TSampling Sampling() const { return FService->DataSourcePaneState(FSource)->Sampling; }
  // Serves as a measure of the rows read: fewer rows reach the chart, fewer marks are drawn.
  int64_t MarkCount() const { return Scene()[u"marks"_s].toArray().size(); }

  TDeverirHandle FSource = 0;
};

TEST_F(EngineDataSourceControls, ANewSamplingReadsTheChartsAgainAndUndoTakesItBack)
{
  const TDeverirHandle root = ReadHandle(FSource, DataSourceProp::PropertiesScrollBox);
  ASSERT_NE(root, 0u);
  EXPECT_EQ(root, Pane()->Root());
  ASSERT_TRUE(OpenChart());
  // The scene with every row read; the test comes back to it twice, once through a rate of 100
  // percent and once through undo.
  const QByteArray full = ChartSceneJson(FHandle, FChart);
  // With a single mark at the start, a sample of one row could not be told from the full data.
  ASSERT_GT(MarkCount(), 1);

  // New remarks run no query.
  int64_t before = TConnectionExecutor::WorkRun();
  EditSetting(u"Remarks"_s, {{MemoProp::Text, u"Nightly copy"_s}});
  EXPECT_EQ(ReadText(FSource, DataSourceProp::Remarks), u"Nightly copy"_s);
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(TConnectionExecutor::WorkRun(), before);

  // A size leaves the chart as it is while every row is taken.
  EditSetting(u"Sample size"_s, {{EditProp::Text, u" 1 "_s}});
  EXPECT_EQ(Pane()->Message(), QString());
  // Entered as 1 with blanks around it, and stored as the plain number.
  EXPECT_EQ(ReadPlain<int64_t>(FSource, DataSourceProp::SampleSize), 1);
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(ChartSceneJson(FHandle, FChart), full);

  // Counted anew from here, so the increase checked below belongs to the change of mode.
  before = TConnectionExecutor::WorkRun();
  // The size of 1 entered before now takes effect: one row is read, and one mark is left.
  EditSetting(u"Sampling mode"_s, {{ComboProp::IntValue, int64_t(TSamplingMode::First)}});
  EXPECT_EQ(Pane()->Message(), QString());
  EXPECT_EQ(ReadPlain<int32_t>(FSource, DataSourceProp::SampleMode), int32_t(TSamplingMode::First));
  EXPECT_TRUE(QTest::qWaitFor([&] { return MarkCount() == 1; }, 20000)) << MarkCount();
  EXPECT_GT(TConnectionExecutor::WorkRun(), before);

  // The rate counts once the unit is percent: all of the rows again.
  EditSetting(u"Sample rate"_s, {{EditProp::Text, u"100"_s}});
  // The rate is entered before this, because a sampled source counted in percent needs a usable
  // rate at the moment the unit changes.
  EditSetting(u"Sampling unit"_s, {{ComboProp::IntValue, int64_t(TSamplingUnit::Percent)}});
  // The fields are mode, unit, size and rate. The size of 1 is kept although the rate is now the
  // one that counts.
  EXPECT_EQ(Sampling(), (TSampling{TSamplingMode::First, TSamplingUnit::Percent, 1, 100}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChartSceneJson(FHandle, FChart) == full; }, 20000));

  // Undo walks back through the unit, the rate and the mode, and the pane shows each.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(FService->Undo());
  // Three undos do not reach the size, which was edited before the mode, so it stays 1. The rate
  // is back at 0, which the pane shows as an empty text.
  EXPECT_EQ(Sampling(), (TSampling{TSamplingMode::All, TSamplingUnit::Size, 1, 0}));
  // The pane's nodes are read after the posted notices have gone through.
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(ReadControl(Pane()->NodeOf(u"Sampling mode"_s), ComboProp::IntValue), TPropertyValue(int64_t(0)));
  EXPECT_EQ(ReadControl(Pane()->NodeOf(u"Sample rate"_s), EditProp::Text), TPropertyValue(QString()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChartSceneJson(FHandle, FChart) == full; }, 20000));
}

TEST_F(EngineDataSourceControls, AWrongSamplingIsRefusedNamingTheSettingAndTheOldValueStays)
{
  struct TCase {
    QString Caption;
    TValueMap Values;
    int32_t Property;
    // What the node showed before the edit: for this source mode 0, unit 0 and empty texts for
    // size and rate.
    TPropertyValue Shown;
  };
  // The cases cover unknown choices, texts that are no numbers, and numbers out of range. The size
  // of twenty nines does not fit 64 bits, which end near 9.2 times ten to the 18th, and a rate has
  // to lie above 0 and not above 100.
  const std::vector<TCase> cases = {
    // A sampled mode needs a size first.
    {u"Sampling mode"_s, {{ComboProp::IntValue, int64_t(TSamplingMode::Random)}}, ComboProp::IntValue, int64_t(0)},
    {u"Sampling mode"_s, {{ComboProp::IntValue, int64_t(4)}}, ComboProp::IntValue, int64_t(0)},
    {u"Sampling unit"_s, {{ComboProp::IntValue, int64_t(-1)}}, ComboProp::IntValue, int64_t(0)},
    {u"Sample size"_s, {{EditProp::Text, u"0"_s}}, EditProp::Text, QString()},
    {u"Sample size"_s, {{EditProp::Text, u"ten"_s}}, EditProp::Text, QString()},
    {u"Sample size"_s, {{EditProp::Text, u"99999999999999999999"_s}}, EditProp::Text, QString()},
    // Numbers are written with "." whatever the locale: "1,5" is no number.
    {u"Sample rate"_s, {{EditProp::Text, u"1,5"_s}}, EditProp::Text, QString()},
    {u"Sample rate"_s, {{EditProp::Text, u"150"_s}}, EditProp::Text, QString()},
    {u"Sample rate"_s, {{EditProp::Text, u"0"_s}}, EditProp::Text, QString()},
  };
  // One copy serves all cases, since none of them may change the stored sampling.
  const TSampling before = Sampling();
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    EditSetting(test.Caption, test.Values);
    EXPECT_TRUE(Pane()->Message().startsWith(test.Caption)) << Pane()->Message().toStdString();
    EXPECT_EQ(ReadControl(Pane()->NodeOf(test.Caption), test.Property), test.Shown);
    // The pane could show the old value while the source had taken the new one, so the stored
    // sampling is compared as well.
    EXPECT_EQ(Sampling(), before);
  }
  // Percent with a usable rate may sample; the message clears.
  EditSetting(u"Sample rate"_s, {{EditProp::Text, u"2.5"_s}});
  // The order counts: the unit turns to percent while every row is still taken, and then the mode
  // may change because the rate of 2.5 is there, although the size is still 0.
  EditSetting(u"Sampling unit"_s, {{ComboProp::IntValue, int64_t(TSamplingUnit::Percent)}});
  EditSetting(u"Sampling mode"_s, {{ComboProp::IntValue, int64_t(TSamplingMode::Last)}});
  EXPECT_EQ(Pane()->Message(), QString());
  EXPECT_EQ(Sampling(), (TSampling{TSamplingMode::Last, TSamplingUnit::Percent, 0, 2.5}));
  // A missing property reads as 0 and fails the comparison.
  EXPECT_DOUBLE_EQ(ReadPlain<double>(FSource, DataSourceProp::SampleRate).value_or(0), 2.5);
  // The host refuses a sampling the pane would not send.
  EXPECT_FALSE(FService->SetSampling(FSource, {TSamplingMode::First, TSamplingUnit::Size, 0, 0}));
  // The chart's handle names no data source, so even the default sampling is refused for it.
  EXPECT_FALSE(FService->SetSampling(FChart, {}));
}

} // namespace
} // namespace Engine
