// Control services and the chart's property pane inside the engine: counted uses, changes only
// from a service that uses the node, choices fetched by value; an edit of the pane changing the
// chart's scene through its undo history, refused values named and put back, appearance edits
// running no query while a new group limit reads the data again, and the control notifications
// posted from a thread of the engine's own.
#include "EngineChartsFormService.h"
#include "EngineConnections.h"
#include "EngineContext.h"
#include "EngineControls.h"
#include "EngineNotifications.h"
#include "cc_engine.h"

#include "support/SampleWorkspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

struct TControlNotice {
  std::string Name;
  TDeverirHandle Subject = 0;
  TDeverirHandle Node = 0;
  std::thread::id Thread;
};

struct TNoticeInbox {
  std::mutex Lock;
  std::vector<TControlNotice> Items;
};

TNoticeInbox& NoticeInbox()
{
  static TNoticeInbox inbox;
  return inbox;
}

void ReceiveControlNotice(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo, void*)
{
  const std::lock_guard lock(NoticeInbox().Lock);
  NoticeInbox().Items.push_back(
    {name, subject, TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo)), std::this_thread::get_id()});
}

void AddChoice(void* list, const char* text, int64_t value)
{
  static_cast<std::vector<std::pair<QString, int64_t>>*>(list)->emplace_back(QString::fromUtf8(text), value);
}

class EngineControls : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FCenter = NotificationCenterCreate(FContext, ReceiveControlNotice);
    for (const char* name : {"CMControlRefresh", "CMControlScroll", "ChartsObjectPropertyChanged"})
      NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
    FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
    ASSERT_TRUE(FService);
    FService->Open();
    FService->PrepareExternalFileSource(SamplePath(), 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    FChart = FService->Objects(ChartsProp::Charts).front();
    FControls = CreateControlService(FContext);
  }
  void TearDown() override
  {
    DeleteControlService(FContext, FControls);
    FService.reset();
    DeleteFormService(FHandle);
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
    return QTest::qWaitFor([&] { return FService->ChartScene(FChart).Drawable; }, 20000) && WaitControlNotices(10000);
  }
  QJsonObject Scene() const { return QJsonDocument::fromJson(ChartSceneJson(FHandle, FChart)).object(); }
  TDeverirHandle Node(const QString& caption) const { return FService->ChartPane(FChart)->NodeOf(caption); }
  // What the program does for an edit: the value written in a bracket of its own, then the
  // change reported by a service that uses the node.
  void Edit(const QString& caption, const TValueMap& values)
  {
    const TDeverirHandle node = Node(caption);
    ASSERT_NE(node, 0u) << caption.toStdString();
    ControlBeginUse(FContext, FControls, node);
    WriteControl(node, values);
    ControlChanged(FContext, FControls, node);
    ControlEndUse(FContext, FControls, node);
  }
  static std::vector<TControlNotice> Notices()
  {
    WaitControlNotices(10000);
    const std::lock_guard lock(NoticeInbox().Lock);
    return NoticeInbox().Items;
  }
  static void ClearNotices()
  {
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
  EXPECT_EQ(ObjectTypeOf(root), ControlType::Control);
  EXPECT_EQ(ControlKindOf(root), TControlKind::ScrollBox);

  const TDeverirHandle other = CreateControlService(FContext);
  ControlBeginUse(FContext, FControls, root);
  ControlBeginUse(FContext, FControls, root);
  ControlBeginUse(FContext, other, root);
  EXPECT_EQ(ControlUseCount(FControls, root), 2);
  ControlEndUse(FContext, FControls, root);
  ControlEndUse(FContext, FControls, root);
  // An end without its begin, and uses of what is no control node, change nothing.
  ControlEndUse(FContext, FControls, root);
  ControlBeginUse(FContext, FControls, FChart);
  EXPECT_EQ(ControlUseCount(FControls), 0);
  EXPECT_EQ(ControlUseCount(other, root), 1);
  DeleteControlService(FContext, other);
  EXPECT_FALSE(ControlServiceExists(other));
  EXPECT_TRUE(ControlServiceExists(FControls));
  // A handle that is no service is not deleted as one.
  DeleteControlService(FContext, root);
  EXPECT_TRUE(ObjectExists(root));

  // A change of a node the service does not use is not heard.
  const TDeverirHandle title = Node(u"Title text"_s);
  WriteControl(title, {{EditProp::Text, u"Unheard"_s}});
  ControlChanged(FContext, FControls, title);
  EXPECT_NE(Scene()[u"title"_s].toString(), u"Unheard"_s);
}

TEST_F(EngineControls, AnEditChangesTheSceneThroughTheHistoryAndUndoShowsTheOldValue)
{
  ASSERT_TRUE(OpenChart());
  const QString name = Scene()[u"title"_s].toString();
  const TDeverirHandle root = FService->ChartPropertiesPane(FChart);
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
  struct TCase {
    QString Caption;
    TValueMap Values;
    std::function<bool(const QJsonObject&)> Shows;
  };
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
     [](const QJsonObject& scene) { return scene[u"customColours"_s].toObject().contains(u"0"_s); }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Caption.toStdString());
    Edit(test.Caption, test.Values);
    EXPECT_EQ(FService->ChartPane(FChart)->Message(), QString());
    EXPECT_TRUE(test.Shows(Scene())) << ChartSceneJson(FHandle, FChart).toStdString();
  }
}

TEST_F(EngineControls, AWrongValueIsRefusedNamingTheSettingAndTheNodeShowsTheOldOne)
{
  ASSERT_TRUE(OpenChart());
  Edit(u"Axis minimum"_s, {{EditProp::Text, u"10"_s}});
  const QByteArray before = ChartSceneJson(FHandle, FChart);
  struct TCase {
    QString Caption;
    TValueMap Values;
    int32_t Property;
    TPropertyValue Shown;
  };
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
  const int64_t before = TConnectionExecutor::WorkRun();
  Edit(u"Title text"_s, {{EditProp::Text, u"Quiet"_s}});
  Edit(u"Legend position"_s, {{ComboProp::IntValue, int64_t(1)}});
  Edit(u"Remarks"_s, {{MemoProp::Text, u"For the board"_s}});
  EXPECT_EQ(ReadText(FChart, ChartProp::Remarks), u"For the board"_s);
  ASSERT_TRUE(WaitControlNotices(10000));
  EXPECT_EQ(TConnectionExecutor::WorkRun(), before);

  const auto categories = [&] {
    QSet<QString> names;
    for (const QJsonValue mark : Scene()[u"marks"_s].toArray())
      names.insert(mark[u"category"_s].toString());
    return names.size();
  };
  ASSERT_GT(categories(), 1);
  Edit(u"Group limit"_s, {{SpinProp::Val, int32_t(1)}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return categories() == 1; }, 20000));
  EXPECT_GT(TConnectionExecutor::WorkRun(), before);
}

TEST_F(EngineControls, ChoicesComeByValueAndSeriesColoursFollowTheData)
{
  ASSERT_TRUE(OpenChart());
  std::vector<std::pair<QString, int64_t>> choices;
  ControlFetch(FContext, FControls, Node(u"Legend position"_s), &choices, AddChoice);
  const std::vector<std::pair<QString, int64_t>> expected{
    {u"Right"_s, 0}, {u"Top"_s, 1}, {u"Bottom"_s, 2}, {u"Left"_s, 3}};
  EXPECT_EQ(choices, expected);
  // Nothing for a nil list.
  ControlFetch(FContext, FControls, Node(u"Legend position"_s), nullptr, AddChoice);

  const QStringList names = FService->PaneState(FChart)->SeriesNames;
  ASSERT_FALSE(names.isEmpty());
  const TDeverirHandle picker = Node(names.first());
  ASSERT_NE(picker, 0u);
  EXPECT_EQ(ControlKindOf(picker), TControlKind::ColorPicker);
  Edit(names.first(), {{ColourProp::R, int32_t(255)}, {ColourProp::G, int32_t(0)}, {ColourProp::B, int32_t(0)}});
  EXPECT_EQ(FService->PaneState(FChart)->SeriesColours.first(), qRgb(255, 0, 0));
  EXPECT_TRUE(Scene()[u"customColours"_s].toObject().toVariantMap().values().contains(QVariant(u"#ff0000"_s)));
  Edit(names.first(), {{ColourProp::R, int32_t(300)}});
  EXPECT_TRUE(FService->ChartPane(FChart)->Message().contains(names.first()));
  EXPECT_EQ(ReadControl(picker, ColourProp::R), TPropertyValue(int32_t(255)));
}

} // namespace
} // namespace Engine
