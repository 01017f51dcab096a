// A filter control on a dashboard: ticking its values with the mouse narrows the dashboard's
// charts on the control's data source to those values' rows, checked against SQL on the sample.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/FormWorkerMarks.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "workspace/ChartsDashboardDesign.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardPageContainer.h"
#include "workspace/WorkspaceWindowActions.h"
#include "theme/ProgramTabStrip.h"
#include "support/OnScreen.h"
#include "support/Waiting.h"

#include "services/EngineChartsFormService.h"
#include "scene/EngineDiagramPainter.h"
#include "src/workspace/DashboardViewPoints.h"
#include "WorkspaceWindowFixture.h"

#include <QListWidget>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QJsonObject ChartItem(const QString& chart, const QRect& box)
{
  return {{u"kind"_s, u"chart"_s}, {u"x"_s, box.x()},          {u"y"_s, box.y()},
          {u"width"_s, box.width()}, {u"height"_s, box.height()}, {u"chart"_s, chart}};
}

class DashboardControls : public TWorkspaceWindowFixture {
protected:
  // An edit of the sample's document that adds a control chart of the data source's field and a
  // dashboard of its own whose one page of 1280 x 800 holds the items.
  static std::function<void(QJsonObject&)> AddControlDashboard(const QString& control, const QString& source,
                                                                const QString& field, const QString& dashboard,
                                                                const QJsonArray& items)
  {
    return [=](QJsonObject& document) {
      QJsonArray charts = document[u"charts"_s].toArray();
      charts.append(QJsonObject{
        {u"name"_s, control},
        {u"type"_s, u"control"_s},
        {u"dataSource"_s, source},
        {u"dimensions"_s, QJsonArray{QJsonObject{{u"shelf"_s, u"category"_s}, {u"field"_s, field}}}}});
      document[u"charts"_s] = charts;
      QJsonArray dashboards = document[u"dashboards"_s].toArray();
      dashboards.append(QJsonObject{
        {u"name"_s, dashboard},
        {u"pages"_s, QJsonArray{QJsonObject{{u"width"_s, 1280}, {u"height"_s, 800}, {u"items"_s, items}}}}});
      document[u"dashboards"_s] = dashboards;
    };
  }
  // The sample with a control of the orders' regions on a dashboard of its own, beside a bar
  // chart of the same data source and a donut of another one.
  QString WriteWorkspace()
  {
    return WriteSampleCopy(FFolder, u"Controls.qbi"_s,
                           AddControlDashboard(u"Region Filter"_s, u"Orders"_s, u"region"_s, u"Filtered"_s,
                                               {ChartItem(u"Region Filter"_s, {20, 20, 300, 500}),
                                                ChartItem(u"Amount by Region"_s, {340, 20, 600, 400}),
                                                ChartItem(u"Orders by Segment"_s, {340, 440, 600, 340})}),
                           true);
  }
  // The sample with a control of the products on a dashboard of its own, too low for their list,
  // beside the products' scatter chart of the same data source.
  QString WriteProductsWorkspace()
  {
    return WriteSampleCopy(FFolder, u"Products.qbi"_s,
                           AddControlDashboard(u"Product Filter"_s, u"Product Sales"_s, u"product"_s, u"Products"_s,
                                               {ChartItem(u"Product Filter"_s, {20, 20, 300, 220}),
                                                ChartItem(u"Quantity and Amount by Product"_s, {340, 20, 600, 400})}),
                           true);
  }
  // The sum of the orders' amounts per region, by hand-written SQL on the copy's database.
  // The workspace at path in a new window of 1600 x 1000, its dashboard with the control in its
  // designer, and the charts on its first page by name.
  struct TOpenedDashboard {
    TChartsWorkspaceDesignForm* Window = nullptr;
    TDeverirHandle FormService = 0;
    TDeverirHandle Dashboard = 0;
    TChartsDashboardDesignForm* Designer = nullptr;
    TVFView* View = nullptr;
    TDeverirHandle Page = 0;
    std::shared_ptr<Engine::TChartsWorkspaceService> Service;
    std::map<QString, TDeverirHandle> Charts;
  };
  void OpenDashboard(const QString& path, TOpenedDashboard& opened)
  {
    opened.Window = NewWindow();
    OpenAndWait(opened.Window, path);
    opened.Window->resize(1600, 1000);
    opened.Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.Window));
    opened.FormService = opened.Window->CSFormHandle();
    opened.Dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(opened.FormService, 1);
    opened.Window->OpenDashboardObject(opened.Dashboard);
    opened.Designer = opened.Window->findChild<TChartsDashboardDesignForm*>();
    ASSERT_TRUE(opened.Designer);
    opened.View = opened.Designer->VFView();
    opened.Page = LibDV::dv_obtainPageDiagramAtIndex(opened.Designer->DVDashboardHandle(), 0);
    opened.Service = Engine::FindChartsWorkspaceService(opened.FormService);
    ASSERT_TRUE(opened.Service);
    for (const Engine::TDVObject& object : Engine::DVPageObjects(opened.Page))
      opened.Charts[CCDeverir->chartsWorkspaceFormObtainChartName(opened.FormService, object.Chart)] = object.Chart;
  }

  std::map<QString, double> AmountsByRegion()
  {
    std::map<QString, double> amounts;
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"controls-check"_s);
      database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
      EXPECT_TRUE(database.open());
      QSqlQuery query(u"SELECT region, SUM(amount) FROM orders GROUP BY region"_s, database);
      while (query.next())
        amounts[query.value(0).toString()] = query.value(1).toDouble();
    }
    QSqlDatabase::removeDatabase(u"controls-check"_s);
    return amounts;
  }
  // The bars a chart shows on the dashboard: category to value.
  static std::map<QString, double> Bars(const Engine::TChartScene& scene)
  {
    std::map<QString, double> bars;
    for (const Engine::TSceneMark& mark : scene.Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Bar)
        bars[mark.Category] = mark.Value.toDouble();
    return bars;
  }
  static QStringList Ticked(const Engine::TChartScene& scene)
  {
    QStringList ticked;
    for (const Engine::TSceneMark& mark : scene.Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Option && mark.Ticked)
        ticked.append(mark.Category);
    return ticked;
  }

  // The view of the page list's thumbnail of a page.
  static QWidget* ThumbnailView(TChartsDashboardDesignForm* designer, int row)
  {
    QListWidget* pages = designer->PageList();
    QWidget* holder = pages->itemWidget(pages->item(row));
    auto* container = holder ? holder->findChild<TPageContainer*>() : nullptr;
    return container ? container->View() : nullptr;
  }

  QTemporaryDir FFolder;
};

// A dashboard's tab says "Preparing - " before its name while its designer prepares on a worker;
// a chart opened meanwhile stays the tab on show when the preparation ends.
TEST_F(DashboardControls, TheTabSaysPreparingUntilTheDesignerIsReadyAndLeavesTheTabOnShowAlone)
{
  LoadViewLibraries();
  ASSERT_TRUE(FFolder.isValid());
  TOpenedDashboard opened;
  ASSERT_NO_FATAL_FAILURE(OpenDashboard(WriteWorkspace(), opened));
  TDeverirRkSmartTabs* tabs = opened.Window->Tabs();
  ASSERT_EQ(tabs->Count(), 2);
  EXPECT_EQ(tabs->GetTabName(1), u"Preparing - Filtered"_s);
  ASSERT_TRUE(opened.Designer->IsPreparing());

  const TDeverirHandle chart = opened.Charts.at(u"Amount by Region"_s);
  opened.Window->OpenChartObject(chart);
  ASSERT_EQ(tabs->Count(), 3);
  ASSERT_EQ(tabs->ActiveTab(), 2);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !opened.Designer->IsPreparing(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(tabs->GetTabName(1), u"Filtered"_s);
  EXPECT_EQ(tabs->ActiveTab(), 2);
}

TEST_F(DashboardControls, TickingValuesNarrowsTheChartsOfTheSameDataSourceOnTheDashboard)
{
  LoadViewLibraries();
  ASSERT_TRUE(FFolder.isValid());
  const QString path = WriteWorkspace();
  const std::map<QString, double> amounts = AmountsByRegion();
  ASSERT_EQ(amounts.size(), 5u);
  TOpenedDashboard opened;
  ASSERT_NO_FATAL_FAILURE(OpenDashboard(path, opened));
  auto& [window, formService, dashboard, designer, view, page, service, charts] = opened;
  const TDeverirHandle control = charts.at(u"Region Filter"_s);
  const TDeverirHandle bars = charts.at(u"Amount by Region"_s);
  const TDeverirHandle donut = charts.at(u"Orders by Segment"_s);
  const auto shown = [&](TDeverirHandle chart) { return service->DashboardChartScene(dashboard, chart); };
  ASSERT_TRUE(WaitUntil([&] { return Bars(shown(bars)).size() == 5 && !shown(donut).Marks.isEmpty(); }));
  ASSERT_TRUE(WaitUntil([&] { return shown(control).Marks.size() == 6; })) << "the field's name and five regions";
  const int donutSlices = int(shown(donut).Marks.size());

  // A click on a region's box of the control, as the mouse lands on it on the page.
  const auto clickRegion = [&](const QString& region) {
    const Engine::TChartScene scene = shown(control);
    for (int index = 0; index < int(scene.Marks.size()); ++index)
      if (scene.Marks.at(index).Category == region) {
        const QRectF box = Engine::DiagramPainter::MarkBounds(scene, QRectF(20, 20, 300, 500), index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, box.center()));
        return;
      }
    ADD_FAILURE() << "no option " << region.toStdString();
  };
  const auto expectBars = [&](const QStringList& regions) {
    std::map<QString, double> expected;
    for (const QString& region : regions)
      expected[region] = amounts.at(region);
    EXPECT_TRUE(WaitUntil([&] { return Bars(shown(bars)).size() == expected.size(); })) << regions.join(u", "_s).toStdString();
    const std::map<QString, double> drawn = Bars(shown(bars));
    ASSERT_EQ(drawn.size(), expected.size());
    for (const auto& [region, amount] : expected)
      EXPECT_NEAR(drawn.at(region), amount, 0.005) << region.toStdString();
  };

  // The page list's thumbnail shows the narrowed charts as well, once their rows came.
  QWidget* thumbnail = ThumbnailView(designer, 0);
  ASSERT_TRUE(thumbnail && thumbnail->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return ShowsCurrentDrawing(thumbnail); }));
  const QImage unfiltered = OnScreen(thumbnail);
  clickRegion(u"Europe"_s);
  expectBars({u"Europe"_s});
  EXPECT_TRUE(WaitUntil([&] { return ShowsCurrentDrawing(thumbnail); })) << "the thumbnail shows the charts as they were";
  EXPECT_NE(OnScreen(thumbnail), unfiltered);
  EXPECT_EQ(Ticked(shown(control)), QStringList{u"Europe"_s});
  clickRegion(u"Asia Pacific"_s);
  expectBars({u"Europe"_s, u"Asia Pacific"_s});
  // The chart itself, its tab and the donut of another data source keep every row.
  EXPECT_EQ(Bars(service->ChartScene(bars)).size(), 5u);
  EXPECT_EQ(int(shown(donut).Marks.size()), donutSlices);
  // Taking the ticks off again shows every region.
  clickRegion(u"Europe"_s);
  expectBars({u"Asia Pacific"_s});
  clickRegion(u"Asia Pacific"_s);
  expectBars({u"Africa"_s, u"Asia Pacific"_s, u"Europe"_s, u"Latin America"_s, u"North America"_s});
  EXPECT_TRUE(Ticked(shown(control)).isEmpty());
}

// A control taken off the dashboard no longer filters its charts, though it keeps its ticks: Ctrl+Z
// brings it back ticked, and its charts filtered again. A chart put on the dashboard while a
// value is ticked shows only that value's rows.
TEST_F(DashboardControls, OnlyAControlOnTheDashboardFiltersItsCharts)
{
  LoadViewLibraries();
  ASSERT_TRUE(FFolder.isValid());
  const QString path = WriteWorkspace();
  TOpenedDashboard opened;
  ASSERT_NO_FATAL_FAILURE(OpenDashboard(path, opened));
  auto& [window, formService, dashboard, designer, view, page, service, charts] = opened;
  const TDeverirHandle control = charts.at(u"Region Filter"_s);
  const TDeverirHandle bars = charts.at(u"Amount by Region"_s);
  const auto shown = [&](TDeverirHandle chart) { return service->DashboardChartScene(dashboard, chart); };
  const auto regions = [&](TDeverirHandle chart) { return Bars(shown(chart)).size(); };
  ASSERT_TRUE(WaitUntil([&] { return regions(bars) == 5 && shown(control).Marks.size() == 6; }));
  const Engine::TChartScene options = shown(control);
  for (int index = 0; index < int(options.Marks.size()); ++index)
    if (options.Marks.at(index).Category == u"Europe"_s)
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                        ViewPoint(view, page, Engine::DiagramPainter::MarkBounds(options, QRectF(20, 20, 300, 500), index).center()));
  ASSERT_TRUE(WaitUntil([&] { return regions(bars) == 1; }));

  // Selected by its blank lower part and deleted.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {170, 510}));
  ASSERT_EQ(LibDV::dv_getRepresentedObjectFromSelectedDashboardObjectAtIndexFromDiagram(page, 0), control);
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(Engine::DVPageState(page)->Objects.size(), 2u);
  EXPECT_TRUE(WaitUntil([&] { return regions(bars) == 5; })) << "the deleted control still filters";

  ASSERT_TRUE(WaitUntil([window] {
    return window->Action(TWindowAction::acUndo)->isEnabled() && !IsCriticalThreadOpen(window);
  }));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return Engine::DVPageState(page)->Objects.size() == 3 && view->isEnabled(); }));
  EXPECT_TRUE(WaitUntil([&] { return regions(bars) == 1; })) << "the control came back without its filter";
  EXPECT_EQ(Ticked(shown(control)), QStringList{u"Europe"_s});

  // A chart of the control's data source added from the chart list shows Europe only. The
  // designer's tools are disabled while the undone control refreshes its charts, and a disabled
  // tool ignores a click, as it does for a user.
  ASSERT_TRUE(WaitUntil([&] { return designer->AddChartButton()->isEnabled(); }));
  designer->AddChartButton()->click();
  TDashboardChartListView* list = designer->ChartList();
  // The list is filled once the workspace's charts are read, which may come after the click.
  QModelIndex found;
  ASSERT_TRUE(WaitUntil([&] {
    found = ChartListRow(list, u"Amount by Region and Category"_s);
    return found.isValid();
  }))
    << "listed: " << ChartListNames(list).join(u", "_s).toStdString() << (list->isVisible() ? " (shown)" : " (hidden)");
  const TDeverirHandle stacked = ChartOfRow(found);
  list->scrollTo(found);
  const QRect item = list->visualRect(found);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
  ASSERT_TRUE(WaitUntil([&] { return Engine::DVPageState(page)->Objects.size() == 4; }));
  const auto categories = [&] {
    QSet<QString> seen;
    for (const Engine::TSceneMark& mark : shown(stacked).Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Bar)
        seen.insert(mark.Category);
    return seen;
  };
  EXPECT_TRUE(WaitUntil([&] { return categories() == QSet<QString>{u"Europe"_s}; }))
    << QStringList(categories().values()).join(u", "_s).toStdString();
}

// A control whose values do not all fit its box on the page scrolls them: the wheel over it and
// its scroll bar bring the last product into view, a click ticks it, and the scatter of the same
// data source beside it shows that product alone; the bar brings the first product back.
TEST_F(DashboardControls, AControlLongerThanItsBoxScrollsToItsLastValueWhichFiltersThePage)
{
  LoadViewLibraries();
  ASSERT_TRUE(FFolder.isValid());
  TOpenedDashboard opened;
  ASSERT_NO_FATAL_FAILURE(OpenDashboard(WriteProductsWorkspace(), opened));
  auto& [window, formService, dashboard, designer, view, page, service, charts] = opened;
  const TDeverirHandle control = charts.at(u"Product Filter"_s);
  const TDeverirHandle scatter = charts.at(u"Quantity and Amount by Product"_s);
  const QRectF box(20, 20, 300, 220);
  // The control as the page shows it, scrolled as the page keeps it.
  const auto list = [&] {
    Engine::TChartScene scene = service->DashboardChartScene(dashboard, control);
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Chart == control)
        scene.ListTop = object.ListTop;
    return scene;
  };
  const auto products = [&] {
    QSet<QString> seen;
    for (const Engine::TSceneMark& mark : service->DashboardChartScene(dashboard, scatter).Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Point)
        seen.insert(mark.Category);
    return seen;
  };
  ASSERT_TRUE(WaitUntil([&] { return list().Marks.size() > 2 && products().size() > 1; }));
  ASSERT_TRUE(WaitUntil([&] { return designer->DesignControlsEnabled(); }));
  const int productCount = int(products().size());
  ASSERT_EQ(int(list().Marks.size()), productCount + 1) << "the field's name and every product";
  const int first = 1;
  const int last = productCount;
  const auto visible = [&](int index) { return !Engine::DiagramPainter::MarkBounds(list(), box, index).isEmpty(); };
  const QRectF bar = Engine::DiagramPainter::ListScrollBar(list(), box);
  ASSERT_FALSE(bar.isEmpty()) << "the products fit the box: nothing to scroll";
  ASSERT_TRUE(visible(first));
  ASSERT_FALSE(visible(last));

  const QPoint onList = ViewPoint(view, page, Engine::DiagramPainter::MarkBounds(list(), box, first).center());
  const auto turn = [&](int delta) {
    QWheelEvent wheel(onList, view->viewport()->mapToGlobal(onList), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
  };
  turn(-120);
  ASSERT_TRUE(WaitUntil([&] { return !visible(first); })) << "the wheel did not scroll the list";
  for (int notch = 0; notch < productCount && !visible(last); ++notch)
    turn(-120);
  ASSERT_TRUE(visible(last));
  const QString lastProduct = list().Marks.at(last).Category;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    ViewPoint(view, page, Engine::DiagramPainter::MarkBounds(list(), box, last).center()));
  EXPECT_TRUE(WaitUntil([&] { return products() == QSet<QString>{lastProduct}; }))
    << QStringList(products().values()).join(u", "_s).toStdString();
  EXPECT_EQ(Ticked(list()), QStringList{lastProduct});
  EXPECT_TRUE(visible(last)) << "ticking scrolled the list back";

  // The thumb dragged to the bar's head shows the first product again; the drag ticks nothing
  // and moves no object.
  const auto objects = Engine::DVPageObjects(page);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {bar.center().x(), bar.bottom() - 3}));
  for (const double y : {bar.center().y(), bar.top() - 30}) {
    const QPoint at = ViewPoint(view, page, {bar.center().x(), y});
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
  }
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {bar.center().x(), bar.top() - 30}));
  ASSERT_TRUE(WaitUntil([&] { return visible(first) && !visible(last); }));
  EXPECT_EQ(Ticked(list()), QStringList{lastProduct});
  const auto after = Engine::DVPageObjects(page);
  ASSERT_EQ(after.size(), objects.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after.at(i).Rect, objects.at(i).Rect);
  // A press at the bar's foot jumps to the last product again.
  const QPoint foot = ViewPoint(view, page, {bar.center().x(), bar.bottom() - 1});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, foot);
  EXPECT_TRUE(WaitUntil([&] { return visible(last) && !visible(first); }));
}

} // namespace
