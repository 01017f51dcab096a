// The charts-workspace service's diagrams: one per chart made on the first ask, its scene set
// when the chart's data arrives, the chart-type change (refusals, undo and redo) redrawing it;
// the right-click menu of a chart's colours (one colour action per name, the clicked one checked,
// each offering the colour it is drawn in) and a colour action recolouring the chart undoably.
#include "scene/EngineChartScene.h"
#include "services/EngineChartsFormService.h"
#include "scene/EngineChartsRightClick.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "services/EngineFormServices.h"
#include "store/EngineObjectStore.h"
#include "support/LocaleFixture.h"
#include "SampleChartsService.h"
#include "cc_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

class EngineChartsServiceDiagram : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    OpenChartsService(FContext, QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.qbi"_s),
                      FHandle, FService);
    if (HasFatalFailure())
      return;
    FChart = FService->Objects(ChartsProp::Charts).front();
  }
  void TearDown() override
  {
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
  }

  int SceneType(TDeverirHandle diagram) const
  {
    const auto state = ViewDiagramState(diagram);
    return state && state->Scene ? state->Scene->ChartType : -1;
  }
  // Waits (generous bound) until the diagram shows the chart's computed data.
  bool WaitForData(TDeverirHandle diagram)
  {
    return QTest::qWaitFor(
      [&] {
        const auto state = ViewDiagramState(diagram);
        return state && state->Scene && state->Scene->Drawable;
      },
      20000);
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TDeverirHandle FChart = 0;
};

TEST_F(EngineChartsServiceDiagram, EachChartHasOneDiagramWhoseSceneFollowsItsData)
{
  const TDeverirHandle diagram = FService->ChartDiagram(FChart);
  ASSERT_NE(diagram, 0u);
  EXPECT_EQ(FService->ChartDiagram(FChart), diagram);
  // Before any data: a scene that says there is nothing to draw.
  EXPECT_FALSE(ViewDiagramState(diagram)->Scene->Drawable);
  const TDeverirHandle other = FService->Objects(ChartsProp::Charts).back();
  EXPECT_NE(FService->ChartDiagram(other), diagram);
  // No diagram for what is no chart.
  EXPECT_EQ(FService->ChartDiagram(FService->Objects(ChartsProp::DataSources).front()), 0u);
  EXPECT_EQ(FService->ChartDiagram(0), 0u);

  ASSERT_TRUE(FService->OpenChartDesign(FChart));
  ASSERT_TRUE(WaitForData(diagram));
  EXPECT_EQ(DiagramSceneJson(diagram), ChartSceneJson(FHandle, FChart));
}

TEST_F(EngineChartsServiceDiagram, TheChartTypeChangesRedrawTheDiagramAlsoOnUndoAndRedo)
{
  const TDeverirHandle diagram = FService->ChartDiagram(FChart);
  ASSERT_TRUE(FService->OpenChartDesign(FChart));
  ASSERT_TRUE(WaitForData(diagram));
  const int original = SceneType(diagram);
  const int other = original == ChartsChartPie ? ChartsChartLine : ChartsChartPie;

  // Refused: a type that does not exist, a handle that is no chart.
  EXPECT_FALSE(FService->UpdateChartType(FChart, ChartsChartControl + 1));
  EXPECT_FALSE(FService->UpdateChartType(FService->Objects(ChartsProp::DataSources).front(), other));
  EXPECT_EQ(SceneType(diagram), original);

  ASSERT_TRUE(FService->UpdateChartType(FChart, other));
  EXPECT_EQ(SceneType(diagram), other);
  EXPECT_TRUE(ViewDiagramState(diagram)->Scene->Drawable);
  EXPECT_EQ(DiagramSceneJson(diagram), ChartSceneJson(FHandle, FChart));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(SceneType(diagram), original);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(SceneType(diagram), other);
  // The same type again changes nothing and records nothing.
  ASSERT_TRUE(FService->UpdateChartType(FChart, other));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(SceneType(diagram), original);
}

// A workspace of its own over the sample's database: fields with and without names, two
// measures on one column, and two charts that share their categories.
class EngineChartsServiceNames : public EngineChartsServiceDiagram {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    const QString database =
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.sqlite"_s);
    QFile file(FFolder.filePath(u"Names.qbi"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument::fromJson(R"({
      "format": "deverir-charts-workspace", "version": 1,
      "connections": [ { "name": "Sales", "kind": "sqlite", "database": "@DATABASE@" } ],
      "dataSources": [ { "name": "Orders", "connection": "Sales",
                         "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ],
      "charts": [
        { "name": "Amounts", "type": "table", "dataSource": "Orders",
          "dimensions": [ { "shelf": "category", "field": "region" } ],
          "measures": [ { "shelf": "value", "field": "amount", "aggregation": "sum" },
                        { "shelf": "value", "field": "amount", "aggregation": "average" } ] },
        { "name": "Average", "type": "kpi", "dataSource": "Orders",
          "measures": [ { "shelf": "value", "field": "amount", "aggregation": "average" } ] },
        { "name": "By Month", "type": "verticalBar", "dataSource": "Orders",
          "dimensions": [ { "shelf": "category", "field": "order_date", "aggregation": "month" } ],
          "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" } ] },
        { "name": "Share", "type": "pie", "dataSource": "Orders",
          "dimensions": [ { "shelf": "category", "field": "category" } ],
          "measures": [ { "shelf": "value", "field": "amount" } ] },
        { "name": "Heat", "type": "heatMap", "dataSource": "Orders",
          "dimensions": [ { "shelf": "columns", "name": "Product line", "field": "category" },
                          { "shelf": "category", "name": "Region", "field": "region" } ],
          "measures": [ { "shelf": "value", "field": "quantity" } ] },
        { "name": "Stacked", "type": "verticalStackedBar", "dataSource": "Orders",
          "dimensions": [ { "shelf": "category", "field": "region" }, { "shelf": "series", "field": "category" } ],
          "measures": [ { "shelf": "value", "field": "quantity" } ] } ] })"_ba.replace("@DATABASE@", database.toUtf8()))
                 .toJson());
    file.close();
    FContext = ContextCreate(0);
    OpenChartsService(FContext, file.fileName(), FHandle, FService);
  }
  // The scene of the chart named name, once its data has come.
  QJsonObject Scene(const QString& name)
  {
    for (const TDeverirHandle chart : FService->Objects(ChartsProp::Charts)) {
      const TDeverirHandle diagram = FService->ChartDiagram(chart);
      if (QJsonDocument::fromJson(DiagramSceneJson(diagram))[u"title"_s].toString() != name)
        continue;
      EXPECT_TRUE(FService->OpenChartDesign(chart));
      EXPECT_TRUE(WaitForData(diagram)) << name.toStdString();
      return QJsonDocument::fromJson(DiagramSceneJson(diagram)).object();
    }
    ADD_FAILURE() << "no chart " << name.toStdString();
    return {};
  }

  TLocaleScope FEnglish{QLocale(QLocale::English, QLocale::UnitedStates)};
  QTemporaryDir FFolder;
};

TEST_F(EngineChartsServiceNames, TitlesCaptionsAndHeadersAreTheFieldsNames)
{
  QStringList headers;
  for (const QJsonValue mark : Scene(u"Amounts"_s)[u"marks"_s].toArray())
    if (mark[u"row"_s].toInt() == 0)
      headers.append(mark[u"text"_s].toString());
  // A field named after its column shows the column as words.
  EXPECT_EQ(headers, (QStringList{u"Region"_s, u"sum(amount)"_s, u"average(amount)"_s}));

  const QJsonObject kpi = Scene(u"Average"_s);
  EXPECT_EQ(kpi[u"labels"_s][0][u"text"_s].toString(), u"average(amount)"_s);
  QSqlDatabase direct = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"names-direct"_s);
  direct.setDatabaseName(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.sqlite"_s));
  ASSERT_TRUE(direct.open());
  {
    QSqlQuery average(u"SELECT AVG(amount) FROM orders"_s, direct);
    ASSERT_TRUE(average.next());
    EXPECT_EQ(kpi[u"marks"_s][0][u"text"_s].toString(), QLocale().toString(average.value(0).toDouble(), 'f', 2));
  }
  direct.close();
  direct = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"names-direct"_s);

  const QJsonObject bars = Scene(u"By Month"_s);
  EXPECT_EQ(bars[u"xAxis"_s][u"title"_s].toString(), u"month(order_date)"_s);
  EXPECT_EQ(bars[u"yAxis"_s][u"title"_s].toString(), u"Amount"_s);

  // The dimension drawn across comes first in the file and last in the data.
  const QJsonObject heat = Scene(u"Heat"_s);
  EXPECT_EQ(heat[u"xAxis"_s][u"title"_s].toString(), u"Product line"_s);
  EXPECT_EQ(heat[u"yAxis"_s][u"title"_s].toString(), u"Region"_s);
  EXPECT_TRUE(heat[u"marks"_s][0][u"tip"_s].toString().endsWith(u"\nsum(quantity): "_s +
                                                                heat[u"marks"_s][0][u"text"_s].toString()));
}

TEST_F(EngineChartsServiceNames, AxisTitlesShowFieldsNamedAfterTheirColumnsAsWords)
{
  const QJsonObject stacked = Scene(u"Stacked"_s);
  EXPECT_EQ(stacked[u"xAxis"_s][u"title"_s].toString(), u"Region"_s);
  EXPECT_EQ(stacked[u"yAxis"_s][u"title"_s].toString(), u"sum(quantity)"_s);
}

TEST_F(EngineChartsServiceNames, ACategoryHasOneColourInEveryChart)
{
  const auto colours = [](const QJsonObject& scene) {
    QMap<QString, int> byText;
    for (const QJsonValue entry : scene[u"legend"_s].toArray())
      byText.insert(entry[u"text"_s].toString(), entry[u"colour"_s].toInt());
    return byText;
  };
  const auto share = colours(Scene(u"Share"_s));
  const auto stacked = colours(Scene(u"Stacked"_s));
  ASSERT_GE(share.size(), 3);
  EXPECT_EQ(share, stacked);
  EXPECT_EQ(QSet<int>(share.cbegin(), share.cend()).size(), share.size());
}

TEST_F(EngineChartsServiceNames, ACategoryHasTheSameColourAtEveryStartWhateverWasOpenedFirst)
{
  // The colour of each legend entry, and of the marks of a chart without a legend.
  const auto colours = [](const QJsonObject& scene) {
    QMap<QString, int> byText;
    for (const QJsonValue entry : scene[u"legend"_s].toArray())
      byText.insert(entry[u"text"_s].toString(), entry[u"colour"_s].toInt());
    if (byText.isEmpty())
      byText.insert(u"marks"_s, scene[u"marks"_s][0][u"colour"_s].toInt());
    return byText;
  };
  const QStringList charts{u"By Month"_s, u"Share"_s, u"Stacked"_s};
  QMap<QString, QMap<QString, int>> first;
  for (const QString& chart : charts)
    first.insert(chart, colours(Scene(chart)));
  ASSERT_GE(first.value(u"Share"_s).size(), 3);
  // A second start in a context of its own, the charts opened the other way round.
  const QString path = FFolder.filePath(u"Names.qbi"_s);
  FService.reset();
  DeleteFormService(FHandle);
  ContextRelease(FContext);
  FContext = ContextCreate(0);
  FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
  FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
  ASSERT_TRUE(FService);
  FService->Open();
  FService->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  for (auto chart = charts.crbegin(); chart != charts.crend(); ++chart)
    EXPECT_EQ(colours(Scene(*chart)), first.value(*chart)) << chart->toStdString();
}

// ---- The right-click menu of colours

struct TMenuEntry {
  QString Description;
  int32_t Indent = 0;
  bool Checked = false;
  int32_t Type = 0;
  TDeverirHandle Info = 0;
};

TMenuEntry EntryOf(TDeverirHandle action)
{
  return {
    ReadText(action, MenuActionProp::Description), ReadPlain<int32_t>(action, MenuActionProp::Indent).value_or(-1),
    ReadPlain<bool>(action, MenuActionProp::Checked).value_or(false),
    ReadPlain<int32_t>(action, MenuActionProp::ActionType).value_or(-1), ReadHandle(action, MenuActionProp::Info)};
}

QRgb InfoColour(TDeverirHandle info)
{
  return qRgb(ReadPlain<int32_t>(info, ActionColorInfoProp::R).value_or(-1),
              ReadPlain<int32_t>(info, ActionColorInfoProp::G).value_or(-1),
              ReadPlain<int32_t>(info, ActionColorInfoProp::B).value_or(-1));
}

void WriteInfoColour(TDeverirHandle info, QRgb colour)
{
  TObjectWriter writer(info);
  writer.Set(ActionColorInfoProp::R, int32_t(qRed(colour)));
  writer.Set(ActionColorInfoProp::G, int32_t(qGreen(colour)));
  writer.Set(ActionColorInfoProp::B, int32_t(qBlue(colour)));
}

TEST(EngineChartsRightClick, TheMenuOffersEveryNamesColourAndChecksTheClickedOne)
{
  TChartScene scene;
  scene.ColourNames = {u"East"_s, u"West"_s};
  scene.ColourIndexes = {3, 7};
  scene.Marks.resize(2);
  scene.Marks[0].ColourIndex = 3;
  scene.Marks[1].ColourIndex = 7;
  scene.CustomColours.insert(7, qRgb(1, 2, 3));

  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    const TDeverirHandle menu = BuildChartColourMenu(42, scene, 1, dark);
    ASSERT_NE(menu, 0u);
    const TObjectList actions = ReadChildren(menu, MenuContextProp::Actions);
    ASSERT_EQ(actions.size(), 3u);
    const TMenuEntry header = EntryOf(actions[0]);
    EXPECT_EQ(header.Description, u"Change Color"_s);
    EXPECT_EQ(header.Indent, 0);
    EXPECT_EQ(header.Type, MenuActionTypeDefault);
    EXPECT_FALSE(ColourChoiceOf(actions[0]));

    const TMenuEntry east = EntryOf(actions[1]);
    const TMenuEntry west = EntryOf(actions[2]);
    EXPECT_EQ(east.Description, u"East"_s);
    EXPECT_EQ(west.Description, u"West"_s);
    EXPECT_EQ(east.Indent, 1);
    EXPECT_EQ(west.Type, MenuActionTypeColor);
    EXPECT_FALSE(east.Checked);
    EXPECT_TRUE(west.Checked);
    // Each offers the colour it is drawn in: the theme's, or the one chosen before.
    EXPECT_EQ(InfoColour(east.Info), DiagramPainter::SeriesColour(3, dark).rgb());
    EXPECT_EQ(InfoColour(west.Info), qRgb(1, 2, 3));

    const auto unchanged = ColourChoiceOf(actions[2]);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->Diagram, 42u);
    EXPECT_EQ(unchanged->Name, u"West"_s);
    EXPECT_EQ(unchanged->Chosen, unchanged->Offered);
    WriteInfoColour(west.Info, qRgb(255, 0, 0));
    EXPECT_EQ(ColourChoiceOf(actions[2])->Chosen, qRgb(255, 0, 0));
    EXPECT_EQ(ColourChoiceOf(actions[2])->Offered, qRgb(1, 2, 3));

    FreeRightClickMenu(menu);
    EXPECT_FALSE(ObjectExists(actions[2]));
    EXPECT_FALSE(ColourChoiceOf(actions[2]));
  }
  // No mark there, or no names: no menu.
  EXPECT_EQ(BuildChartColourMenu(42, scene, 2, false), 0u);
  EXPECT_EQ(BuildChartColourMenu(42, scene, -1, false), 0u);
  EXPECT_EQ(BuildChartColourMenu(42, TChartScene(), 0, false), 0u);
}

// The first chart's diagram with its data drawn, and a right-click menu of it.
class EngineChartsRightClickService : public EngineChartsServiceDiagram {
protected:
  void SetUp() override
  {
    EngineChartsServiceDiagram::SetUp();
    if (HasFatalFailure())
      return;
    FDiagram = FService->ChartDiagram(FChart);
    ASSERT_TRUE(FService->OpenChartDesign(FChart));
    ASSERT_TRUE(WaitForData(FDiagram));
    ASSERT_FALSE(Scene()->ColourNames.isEmpty());
  }
  void TearDown() override
  {
    FreeRightClickMenu(FMenu);
    EngineChartsServiceDiagram::TearDown();
  }

  std::shared_ptr<const TChartScene> Scene() const { return ViewDiagramState(FDiagram)->Scene; }
  // The colour action of the first mark's name in a new menu of the diagram.
  TDeverirHandle FirstMarksAction()
  {
    FreeRightClickMenu(FMenu);
    FMenu = BuildChartColourMenu(FDiagram, *Scene(), 0, false);
    for (const TDeverirHandle action : ReadChildren(FMenu, MenuContextProp::Actions))
      if (EntryOf(action).Checked)
        return action;
    return 0;
  }
  // The colour the first mark is drawn in, at the middle of where it is drawn.
  QRgb FirstMarksPixel() const
  {
    const QRectF area(0, 0, 480, 320);
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    const auto scene = Scene();
    DiagramPainter::PaintScene(painter, area, *scene, DiagramPainter::PrintTheme());
    painter.end();
    return image.pixel(DiagramPainter::MarkBounds(*scene, area, 0).center().toPoint());
  }

  TDeverirHandle FDiagram = 0;
  TDeverirHandle FMenu = 0;
};

TEST_F(EngineChartsRightClickService, AColourActionRecoloursTheChartUndoably)
{
  const QRgb drawn = FirstMarksPixel();

  // The colour offered, unchanged: nothing happens and nothing is recorded.
  TDeverirHandle action = FirstMarksAction();
  ASSERT_NE(action, 0u);
  EXPECT_TRUE(FService->RunRightClickAction(action));
  EXPECT_TRUE(Scene()->CustomColours.isEmpty());
  EXPECT_FALSE(FService->Undo()) << "the workspace's history was empty";

  const QRgb chosen = qRgb(250, 10, 20);
  WriteInfoColour(EntryOf(action).Info, chosen);
  ASSERT_TRUE(FService->RunRightClickAction(action));
  EXPECT_EQ(Scene()->CustomColours.value(Scene()->Marks.at(0).ColourIndex), chosen);
  EXPECT_EQ(FirstMarksPixel(), chosen);
  EXPECT_TRUE(DiagramSceneJson(FDiagram).contains("customColours"));
  EXPECT_EQ(DiagramSceneJson(FDiagram), ChartSceneJson(FHandle, FChart));
  // The next menu offers the chosen colour.
  EXPECT_EQ(InfoColour(EntryOf(FirstMarksAction()).Info), chosen);

  ASSERT_TRUE(FService->Undo());
  EXPECT_TRUE(Scene()->CustomColours.isEmpty());
  EXPECT_EQ(FirstMarksPixel(), drawn);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(FirstMarksPixel(), chosen);
}

TEST_F(EngineChartsRightClickService, ActionsOfNoChartOfTheWorkspaceAreRefused)
{
  // A menu of a diagram the service did not make, the header entry, a stale action.
  const TDeverirHandle foreign = BuildChartColourMenu(FDiagram + 1000000, *Scene(), 0, false);
  const TObjectList foreignActions = ReadChildren(foreign, MenuContextProp::Actions);
  ASSERT_GE(foreignActions.size(), 2u);
  EXPECT_FALSE(FService->RunRightClickAction(foreignActions[1]));
  FreeRightClickMenu(foreign);
  const TDeverirHandle action = FirstMarksAction();
  EXPECT_FALSE(FService->RunRightClickAction(ReadChildren(FMenu, MenuContextProp::Actions).front()));
  FreeRightClickMenu(std::exchange(FMenu, 0));
  EXPECT_FALSE(FService->RunRightClickAction(action));
  EXPECT_FALSE(FService->RunRightClickAction(0));
}

// The library's entry runs an action of a chart's menu in the workspace of the context that shows
// the chart: the chosen colour is drawn. Given with a context that holds no such workspace, for a
// menu of a diagram no workspace shows, or nil, it changes nothing.
TEST_F(EngineChartsRightClickService, TheEntryRunsAnActionInTheWorkspaceThatShowsItsChart)
{
  const QRgb drawn = FirstMarksPixel();
  const QRgb chosen = qRgb(20, 200, 30);
  const TDeverirHandle action = FirstMarksAction();
  ASSERT_NE(action, 0u);
  WriteInfoColour(EntryOf(action).Info, chosen);
  const TDeverirHandle other = ContextCreate(0);
  ChartsRunRightClickAction(other, action);
  ContextRelease(other);
  EXPECT_EQ(FirstMarksPixel(), drawn) << "another context has no workspace showing the chart";

  const TDeverirHandle foreign = BuildChartColourMenu(FDiagram + 1000000, *Scene(), 0, false);
  const TObjectList foreignActions = ReadChildren(foreign, MenuContextProp::Actions);
  ASSERT_GE(foreignActions.size(), 2u);
  WriteInfoColour(EntryOf(foreignActions[1]).Info, qRgb(1, 2, 3));
  ChartsRunRightClickAction(FContext, foreignActions[1]);
  FreeRightClickMenu(foreign);
  ChartsRunRightClickAction(FContext, 0);
  EXPECT_EQ(FirstMarksPixel(), drawn);

  ChartsRunRightClickAction(FContext, action);
  EXPECT_EQ(FirstMarksPixel(), chosen);
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(FirstMarksPixel(), drawn);
}

} // namespace
} // namespace Engine
