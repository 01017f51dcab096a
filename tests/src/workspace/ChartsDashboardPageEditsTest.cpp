// Edits of a dashboard's page as a user makes them with the mouse, the chart list and the keys,
// each a step of the workspace's history that Ctrl+Z takes back and Ctrl+Y makes again.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/DeverirOptions.h"
#include "core/FormWorkerMarks.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "workspace/ChartsDashboardDesign.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardSelectItemForm.h"
#include "workspace/ChartsDashboardPageContainer.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/WorkspaceWindowActions.h"

#include "services/EngineChartsFormService.h"
#include "scene/EngineDiagramPainter.h"
#include "src/workspace/DashboardViewPoints.h"
#include "WorkspaceWindowFixture.h"
#include "support/MenuItems.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"
#include "workspace/ChartsUpdateThemeForm.h"
#include "icons/ImageControl.h"
#include "icons/ImageCollections.h"
#include "chart/ChartsChartDesign.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class DashboardPageEdits : public TWorkspaceWindowFixture {
protected:
  // What the page shows: each object's kind, box and text, back to front.
  using TLayout = std::vector<std::tuple<int, QRect, QString>>;
  static TLayout Layout(TDeverirHandle page)
  {
    TLayout layout;
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      layout.emplace_back(int(object.Kind), object.Rect, object.Text);
    return layout;
  }
  // The box of the object that shows chart on the page.
  static QRect BoxOfChart(TDeverirHandle page, TDeverirHandle chart)
  {
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Chart == chart)
        return object.Rect;
    return {};
  }
  // A drag with the left button from one point of the page to another, as the mouse makes it.
  static void Drag(TVFView* view, TDeverirHandle page, const QPointF& from, const QPointF& to)
  {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, from));
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, (from + to) / 2));
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, to));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, to));
  }
  // How far a drag between two points of the page moves what it drags: the mouse lands on whole
  // pixels of the view, so the page's units it covers are those of the view's points.
  static QPoint PageDelta(TVFView* view, TDeverirHandle page, const QPointF& from, const QPointF& to)
  {
    const auto state = Engine::DVPageState(page);
    const QTransform toPage = PageToView(view, page).inverted();
    return (toPage.map(QPointF(ViewPoint(view, page, to))) - toPage.map(QPointF(ViewPoint(view, page, from)))).toPoint();
  }
  // Undo and Redo take the next key once the history answered and no undo runs.
  static bool Settled(TChartsWorkspaceDesignForm* window, TWindowAction action)
  {
    return WaitUntil([window, action] { return window->Action(action)->isEnabled() && !IsCriticalThreadOpen(window); });
  }
  // The chart of the page's chart item that shows name; nil when none does.
  static TDeverirHandle ChartOnPage(TChartsWorkspaceDesignForm* window, TDeverirHandle page, const QString& name)
  {
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Chart && CCDeverir->chartsWorkspaceFormObtainChartName(window->CSFormHandle(), object.Chart) == name)
        return object.Chart;
    return 0;
  }
  // The box of a page's area in the view's pixels.
  static QRect ViewBox(TVFView* view, TDeverirHandle page, const QRect& box)
  {
    return PageToView(view, page).mapRect(QRectF(box)).toAlignedRect();
  }
  static QImage Shown(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static int Distance(QRgb a, QRgb b)
  {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
  }
  // How much of what a picture showed inside region, apart from its background, another picture
  // of the same view still shows there: about 1 where it lies on top, near 0 where it is covered.
  static double StillShown(const QImage& then, const QImage& now, const QRect& region, QRgb background)
  {
    int marks = 0, same = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x) {
        if (Distance(then.pixel(x, y), background) < 60)
          continue;
        ++marks;
        same += Distance(then.pixel(x, y), now.pixel(x, y)) < 24 ? 1 : 0;
      }
    EXPECT_GT(marks, 50) << "the region shows hardly anything";
    return marks ? double(same) / marks : 1;
  }
  // Shows the window's tab at index with a click on it, as the user does.
  static bool ShowTab(TChartsWorkspaceDesignForm* window, int index)
  {
    TDeverirRkSmartTabs* tabs = window->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Model().GetTabRect(index).center());
    return tabs->ActiveTab() == index;
  }
  // The boxes of the page's selected objects, back to front.
  static std::vector<QRect> SelectedBoxes(TDeverirHandle page)
  {
    std::vector<QRect> boxes;
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Selected)
        boxes.push_back(object.Rect);
    return boxes;
  }
  // The smallest box around the pixels of region that stand out from the background.
  static QRect InkBox(const QImage& image, const QRect& region, QRgb background)
  {
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x)
        if (Distance(image.pixel(x, y), background) > 120)
          ink |= QRect(x, y, 1, 1);
    return ink;
  }
  // Waits until every chart of the page shows its data.
  static bool ChartsDrawn(TDeverirHandle formService, TDeverirHandle dashboard, TDeverirHandle page)
  {
    const auto service = Engine::FindChartsWorkspaceService(formService);
    return service && WaitUntil([&] {
             for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
               if (object.Chart && service->DashboardChartScene(dashboard, object.Chart).Marks.isEmpty())
                 return false;
             return true;
           });
  }
  // Copies the page's selection with Ctrl+C and waits until the clipboard holds it.
  static void CopyWithKeys(TVFView* view)
  {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([] {
      const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
      return copied && copied->hasFormat(u"deverir_dashboard"_s);
    }));
  }
  // The window with the sample dashboard open in its designer, the designer's view and the
  // dashboard's first page.
  struct TOpenedPage {
    TChartsWorkspaceDesignForm* Window = nullptr;
    TChartsDashboardDesignForm* Designer = nullptr;
    TVFView* View = nullptr;
    TDeverirHandle Page = 0;
  };
  enum class TCharts { AsOpened, Drawn };
  // Opens the sample dashboard and takes its view and first page; with TCharts::Drawn it also
  // waits until the page's charts show their data.
  void OpenFirstPage(TOpenedPage& opened, TCharts charts)
  {
    ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(opened.Window, opened.Designer));
    opened.View = opened.Designer->VFView();
    opened.Page = LibDV::dv_obtainPageDiagramAtIndex(opened.Designer->DVDashboardHandle(), 0);
    if (charts == TCharts::Drawn) {
      ASSERT_TRUE(ChartsDrawn(opened.Window->CSFormHandle(), opened.Designer->DashboardHandle(), opened.Page));
    }
    // The cases move charts by the pointer's way: the snap to the grid, on from the start, is
    // taken off as the user does (the snap has its own case).
    ASSERT_NO_FATAL_FAILURE(SetSnapToGrid(opened.Designer, false));
  }
  // Picks a shape as the user does: the tool strip's Shape tool, then the shape's button in the
  // picker it opens; true once the tool is armed.
  static bool PickShape(TChartsDashboardDesignForm* designer, const QString& caption)
  {
    // The tools wait while an edit of the workspace (an undo) runs.
    if (!WaitUntil([designer] { return designer->AddShapeButton()->isEnabled(); }))
      return false;
    QTest::mouseClick(designer->AddShapeButton(), Qt::LeftButton);
    for (TSelectItemForm* picker : designer->findChildren<TSelectItemForm*>())
      for (QToolButton* item : picker->isVisible() ? picker->Items() : QList<QToolButton*>())
        if (item->toolTip() == caption) {
          QTest::mouseClick(item, Qt::LeftButton);
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          // The window is active again, as a click on its page makes it under a window manager.
          designer->window()->activateWindow();
          return QTest::qWaitForWindowActive(designer->window()) && designer->AddShapeButton()->isChecked();
        }
    return false;
  }
  // The colour of a picture of a widget at a point of the widget.
  static QRgb PixelAt(const QImage& shown, const QPointF& at)
  {
    return shown.pixel((at * shown.devicePixelRatio()).toPoint());
  }
  static void SetSnapToGrid(TChartsDashboardDesignForm* designer, bool on)
  {
    QAction* snap = designer->ViewSettingAction(u"SnapToGrid"_s);
    ASSERT_TRUE(snap);
    if (snap->isChecked() != on)
      snap->trigger();
    ASSERT_EQ(snap->isChecked(), on);
  }
};

TEST_F(DashboardPageEdits, MovingResizingAddingAndPastingAreEachUndoneAndRedone)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
  ASSERT_EQ(BoxOfChart(page, chart), QRect(20, 70, 600, 340)) << "the sample's first chart moved";
  ASSERT_TRUE(window->CanClose());
  std::vector<TLayout> layouts{Layout(page)};

  // Dragging the chart moves it by as much as the mouse moved; dragging its grip then resizes it.
  Drag(view, page, {300, 200}, {340, 230});
  const QPoint moved = PageDelta(view, page, {300, 200}, {340, 230});
  const QRect box = QRect(20, 70, 600, 340).translated(moved);
  EXPECT_EQ(BoxOfChart(page, chart), box);
  layouts.push_back(Layout(page));
  const QPointF grip = QPointF(box.bottomRight()) - QPointF(1, 1);
  Drag(view, page, grip, grip + QPointF(40, 20));
  const QPoint grown = PageDelta(view, page, grip, grip + QPointF(40, 20));
  EXPECT_EQ(BoxOfChart(page, chart), QRect(box.topLeft(), box.size() + QSize(grown.x(), grown.y())));
  layouts.push_back(Layout(page));
  ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
  EXPECT_FALSE(window->CanClose()) << "the moved chart leaves the workspace unchanged";

  // A chart the page lacks, added from the chart list with a double click.
  designer->AddChartButton()->click();
  const QModelIndex found = ChartListRow(designer->ChartList(), u"Quantity by Quarter"_s);
  ASSERT_TRUE(found.isValid());
  designer->ChartList()->scrollTo(found);
  ASSERT_TRUE(WaitUntil([&] { return designer->ChartList()->isVisible(); }));
  const QRect item = designer->ChartList()->visualRect(found);
  ASSERT_TRUE(designer->ChartList()->viewport()->rect().contains(item.center()))
    << item.x() << "," << item.y() << " " << designer->ChartList()->viewport()->width() << "x"
    << designer->ChartList()->viewport()->height();
  QTest::mouseClick(designer->ChartList()->viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseDClick(designer->ChartList()->viewport(), Qt::LeftButton, {}, item.center());
  ASSERT_TRUE(WaitUntil([&] { return Layout(page).size() == layouts.back().size() + 1; }));
  layouts.push_back(Layout(page));

  // The title text, selected with a click, copied with Ctrl+C and pasted with Ctrl+V: a second one
  // a little below and right of it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {500, 35}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
  ASSERT_NO_FATAL_FAILURE(CopyWithKeys(view));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Sales 2023 to 2025"_s);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Layout(page).size(), layouts.back().size() + 1);
  EXPECT_EQ(Layout(page).back(), std::tuple(int(Engine::TDashboardItemKind::Text), QRect(44, 34, 1100, 50),
                                            u"Sales 2023 to 2025"_s));
  layouts.push_back(Layout(page));

  // Ctrl+Z takes the edits back one by one, each to the exact layout before it, until the
  // workspace is as it was opened; Ctrl+Y makes them again.
  for (size_t step = layouts.size() - 1; step > 0; --step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo)) << step;
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return Layout(page) == layouts[step - 1]; })) << "undo of edit " << step;
  }
  EXPECT_TRUE(WaitUntil([window] { return window->CanClose(); })) << "everything undone leaves no change";
  for (size_t step = 1; step < layouts.size(); ++step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acRedo)) << step;
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return Layout(page) == layouts[step]; })) << "redo of edit " << step;
  }
  EXPECT_FALSE(window->CanClose());
}


// With Snap to Grid on, a chart moved or resized with the mouse lands its top left corner, or the
// bottom right corner it was resized by, on the nearest line of the page's grid (every 10 page
// units); with it off it lands where the pointer let it go. At 100 % and 200 %, the point dragged
// scrolled into view first.
TEST_F(DashboardPageEdits, SnapToGridLandsMovedAndResizedChartsOnTheGrid)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
  auto* zoomButton = designer->findChild<QToolButton*>(u"btZoom"_s);
  ASSERT_TRUE(zoomButton && BoxOfChart(page, chart).isValid());
  const auto zoom = [&](const QString& caption) {
    zoomButton->menu()->popup(zoomButton->mapToGlobal(QPoint(0, 0)));
    MenuItem(*zoomButton->menu(), caption)->trigger();
    zoomButton->menu()->close();
    QCoreApplication::processEvents();
  };
  // Scrolls the view so that a point of the page lies in the middle of the viewport.
  const auto reveal = [&](const QPointF& onPage) {
    const QPoint off = ViewPoint(view, page, onPage) - view->viewport()->rect().center();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + off.x());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + off.y());
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->viewport()->rect().adjusted(40, 40, -40, -40).contains(ViewPoint(view, page, onPage)));
  };
  const auto nearestLine = [](const QPoint& point) {
    return QPoint(int(std::lround(point.x() / 10.0)) * 10, int(std::lround(point.y() / 10.0)) * 10);
  };

  struct TCase {
    const char* Zoom;
    bool Snap;
    bool Resize;
  };
  const TCase cases[] = {{"100%", true, false}, {"100%", true, true},  {"100%", false, false}, {"100%", false, true},
                         {"200%", true, false}, {"200%", true, true},  {"200%", false, false}, {"200%", false, true}};
  // Neither move nor resize of 33 by 17 page units ends on the grid unless snapped.
  const QPointF way(33, 17);
  for (const TCase& each : cases) {
    SCOPED_TRACE(std::string(each.Zoom) + (each.Snap ? " snap on" : " snap off") +
                 (each.Resize ? " resize" : " move"));
    zoom(QString::fromLatin1(each.Zoom));
    ASSERT_NO_FATAL_FAILURE(SetSnapToGrid(designer, each.Snap));
    const QRect box = BoxOfChart(page, chart);
    const QPointF from = each.Resize ? QPointF(box.bottomRight()) - QPointF(1, 1) : QPointF(box.topLeft()) + QPointF(30, 30);
    ASSERT_NO_FATAL_FAILURE(reveal(from));
    // A click selects the chart, so that its grip is there to drag.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, from - QPointF(10, 10)));
    ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
    Drag(view, page, from, from + way);
    const QPoint by = PageDelta(view, page, from, from + way);
    ASSERT_EQ(by, way.toPoint()) << "the pointer covers whole page units at this zoom";
    const QPoint corner = box.topLeft() + QPoint(box.width(), box.height()) + by;
    const QPoint size = (each.Snap ? nearestLine(corner) : corner) - box.topLeft();
    const QRect expected = each.Resize ? QRect(box.topLeft(), QSize(size.x(), size.y()))
                                       : QRect(each.Snap ? nearestLine(box.topLeft() + by) : box.topLeft() + by, box.size());
    EXPECT_EQ(BoxOfChart(page, chart), expected);
  }
}

// New, Duplicate and Delete Page from the page list's menu are each a step of the history: Ctrl+Z
// brings back the pages as they were, each with its objects at its place, on the page shown then.
TEST_F(DashboardPageEdits, AddingDuplicatingAndDeletingPagesAreUndoneAndRedone)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  designer->ConfirmDeletePages = [](QWidget*, int) { return true; };
  const TDeverirHandle dashboard = designer->DVDashboardHandle();
  // Each page's objects in order, and the page the designer shows.
  using TPages = std::pair<std::vector<TLayout>, int>;
  const auto pages = [&] {
    TPages now{{}, designer->CurrentPageIndex()};
    for (int32_t index = 0; index < LibDV::dv_obtainPageDiagramsCount(dashboard); ++index)
      now.first.push_back(Layout(LibDV::dv_obtainPageDiagramAtIndex(dashboard, index)));
    return now;
  };
  const auto run = [&](int row, const QString& entry) {
    for (QAction* action : designer->PageListMenu(row)->actions())
      if (action->text() == entry)
        return action->trigger();
    ADD_FAILURE() << "no entry " << entry.toStdString();
  };
  ASSERT_GE(pages().first.size(), 2u);
  designer->SetCurrentPage(1);
  std::vector<TPages> states{pages()};
  run(1, u"Duplicate Page"_s);
  states.push_back(pages());
  EXPECT_EQ(states.back().first.size(), states.front().first.size() + 1);
  run(0, u"Delete Page"_s);
  states.push_back(pages());
  run(-1, u"New Page"_s);
  states.push_back(pages());
  EXPECT_EQ(states.back().first.size(), states.front().first.size() + 1);

  TVFView* view = designer->VFView();
  for (size_t step = states.size() - 1; step > 0; --step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo)) << step;
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] {
      return pages() == states[step - 1] && designer->PageList()->count() == int(states[step - 1].first.size());
    })) << "undo of page edit " << step;
  }
  EXPECT_TRUE(WaitUntil([window] { return window->CanClose(); })) << "everything undone leaves no change";
  for (size_t step = 1; step < states.size(); ++step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acRedo)) << step;
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return pages().first == states[step].first; })) << "redo of page edit " << step;
  }
}

// A dragged chart is drawn above the charts it passes over while it is dragged, and stays above
// the one it is dropped on (one step of the history with its move); a drag into free space keeps
// the page's order. Read from the view's pixels over the neighbour the chart covers.
TEST_F(DashboardPageEdits, ADraggedItemIsDrawnAboveItsNeighbours)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  const TDeverirHandle bars = ChartOnPage(window, page, u"Amount by Region"_s);
  const TDeverirHandle line = ChartOnPage(window, page, u"Monthly Amount"_s);
  const QRect neighbour = BoxOfChart(page, line);
  ASSERT_EQ(BoxOfChart(page, bars), QRect(20, 70, 600, 340)) << "the sample's first chart moved";
  ASSERT_EQ(neighbour, QRect(640, 70, 620, 340));
  const TLayout opened = Layout(page);
  // The designer's panes may still be laid out after the charts are drawn, refitting the page to
  // a wider view: the picture compared against is taken once the view keeps its size.
  QSize laidOut;
  ASSERT_TRUE(WaitUntil([&] {
    const QSize last = laidOut;
    QCoreApplication::sendPostedEvents();
    laidOut = view->viewport()->size();
    return laidOut == last;
  }));
  const QImage before = Shown(view);
  const QRgb background = before.pixel(ViewPoint(view, page, {630, 65}));
  const auto chartOnTop = [&](TDeverirHandle chart) { return Engine::DVPageState(page)->Objects.back().Chart == chart; };

  struct TCase {
    const char* What;
    QPointF From, To;
  };
  const TCase cases[] = {{"a move onto the neighbour", {300, 200}, {600, 230}},
                         {"a resize over the neighbour", {618, 408}, {818, 428}}};
  for (const TCase& drag : cases) {
    SCOPED_TRACE(drag.What);
    // A click selects the chart, so that its grip is there to drag.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, drag.From));
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, (drag.From + drag.To) / 2));
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, drag.To));
    const QRect overlap = ViewBox(view, page, BoxOfChart(page, bars).intersected(neighbour)).adjusted(3, 3, -3, -3);
    ASSERT_FALSE(overlap.isEmpty());
    EXPECT_LT(StillShown(before, Shown(view), overlap, background), 0.3) << "the neighbour is drawn over the dragged chart";
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, drag.To));
    EXPECT_TRUE(chartOnTop(bars));
    EXPECT_LT(StillShown(before, Shown(view), overlap, background), 0.3) << "the dropped chart went under the neighbour";
    // Ctrl+Z puts back its box and its place in the page's order.
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Layout(page) == opened && view->isEnabled(); }));
    EXPECT_GT(StillShown(before, Shown(view), overlap, background), 0.95);
  }

  // Into free space: the page's order stays as it was.
  const TDeverirHandle kpi = ChartOnPage(window, page, u"Revenue in Region"_s);
  ASSERT_EQ(BoxOfChart(page, kpi), QRect(440, 430, 300, 160));
  Drag(view, page, {590, 500}, {590, 560});
  EXPECT_EQ(BoxOfChart(page, kpi), QRect(440, 430, 300, 160).translated(PageDelta(view, page, {590, 500}, {590, 560})));
  EXPECT_FALSE(chartOnTop(kpi));
}

// With a shape picked from the tool strip's Shape menu, a drag that starts on an item of the page
// (the title) and ends on a chart places the shape over them and moves nothing: the armed tool
// keeps the press from grabbing what lies under it, and only the new shape is selected.
TEST_F(DashboardPageEdits, AnArmedShapeToolDoesNotMoveTheItemsItIsDraggedOver)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  const TLayout opened = Layout(page);
  QRect title;
  for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
    if (object.Kind == Engine::TDashboardItemKind::Text && title.isNull())
      title = object.Rect;
  ASSERT_FALSE(title.isNull()) << "the sample page has no title";
  QTest::mouseClick(designer->AddShapeButton(), Qt::LeftButton);
  auto* picker = designer->findChild<TSelectItemForm*>();
  ASSERT_TRUE(picker);
  QToolButton* rectangle = nullptr;
  for (QToolButton* item : picker->Items())
    if (item->toolTip() == u"New Rectangle"_s)
      rectangle = item;
  ASSERT_TRUE(rectangle);
  QTest::mouseClick(rectangle, Qt::LeftButton);
  ASSERT_TRUE(designer->AddShapeButton()->isChecked());
  Drag(view, page, QPointF(title.center()), {300, 200});
  TLayout now = Layout(page);
  ASSERT_EQ(now.size(), opened.size() + 1);
  EXPECT_EQ(std::get<0>(now.back()), int(Engine::TDashboardItemKind::Shape));
  now.pop_back();
  EXPECT_EQ(now, opened);
  for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
    EXPECT_EQ(object.Selected, object.Kind == Engine::TDashboardItemKind::Shape)
      << "an item was selected by the armed tool's press";
}

// A shape picked from the Shape tool's picker lands where the page is clicked, in a box of its own
// size, or spans the box a drag draws; it is then the only item selected and the tool is back to
// selecting. In the theme's colours it stands out from the page in both themes: filled in the
// theme's first series colour, outlined in a third colour. Ctrl+Z takes each placing back.
TEST_F(DashboardPageEdits, APickedShapeIsPlacedByAClickOrADragInBothThemesAndUndone)
{
  const TRunningThemeKept runningTheme;
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  const TLayout opened = Layout(page);
  // The page's point under the view's pixel that the mouse lands on for onPage.
  const auto landed = [&](const QPointF& onPage) {
    return PageToView(view, page).inverted().map(QPointF(ViewPoint(view, page, onPage)));
  };
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    UseTheme(theme == themeDark);
    QCoreApplication::processEvents();
    const std::string name = theme == themeDark ? "dark" : "light";

    ASSERT_TRUE(PickShape(designer, u"New Rectangle"_s)) << name;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {470, 615}));
    const QRect clicked(landed({470, 615}).toPoint(), QSize(160, 100));
    ASSERT_EQ(Layout(page).size(), opened.size() + 1) << name;
    const Engine::TDVObject rectangle = Engine::DVPageObjects(page).back();
    EXPECT_EQ(rectangle.Kind, Engine::TDashboardItemKind::Shape) << name;
    EXPECT_EQ(rectangle.ShapeLook.Shape, Engine::TDashboardShape::Rectangle) << name;
    EXPECT_EQ(rectangle.Rect, clicked) << name;
    EXPECT_EQ(SelectedBoxes(page), std::vector<QRect>{clicked}) << name;
    EXPECT_FALSE(designer->AddShapeButton()->isChecked()) << name << ": the tool stays armed";
    EXPECT_EQ(Engine::DVPageState(page)->Mode, 0) << name;

    // The fill at the middle, the page's ground left of the shape, the outline on its left edge.
    QImage shown = Shown(view->viewport());
    const QRgb fill = Engine::DiagramPainter::SeriesColour(0, theme == themeDark).rgb();
    const QRgb ground = PixelAt(shown, PageToView(view, page).map(QPointF(450, 665)));
    EXPECT_LT(Distance(PixelAt(shown, ViewBox(view, page, clicked).center()), fill), 12) << name;
    EXPECT_GT(Distance(fill, ground), 60) << name << ": the fill does not stand out from the page";
    int outline = 0;
    const QRect edge = ViewBox(view, page, QRect(clicked.left() - 4, clicked.center().y(), 8, 1));
    for (int x = edge.left(); x <= edge.right(); ++x) {
      const QRgb seen = PixelAt(shown, QPointF(x, edge.top()));
      outline += Distance(seen, ground) > 100 && Distance(seen, fill) > 60 ? 1 : 0;
    }
    EXPECT_GT(outline, 0) << name << ": no outline apart from the fill and the page";

    // A drag spans the box it draws.
    ASSERT_TRUE(PickShape(designer, u"New Ellipse"_s)) << name;
    Drag(view, page, {450, 600}, {730, 775});
    const QRect drawn = QRectF(landed({450, 600}), landed({730, 775})).normalized().toRect();
    ASSERT_EQ(Layout(page).size(), opened.size() + 2) << name;
    const Engine::TDVObject ellipse = Engine::DVPageObjects(page).back();
    EXPECT_EQ(ellipse.ShapeLook.Shape, Engine::TDashboardShape::Ellipse) << name;
    EXPECT_EQ(ellipse.Rect, drawn) << name;
    EXPECT_EQ(SelectedBoxes(page), std::vector<QRect>{drawn}) << name;
    shown = Shown(view->viewport());
    EXPECT_LT(Distance(PixelAt(shown, ViewBox(view, page, drawn).center()), fill), 12) << name;

    for (const size_t left : {opened.size() + 1, opened.size()}) {
      ASSERT_TRUE(Settled(window, TWindowAction::acUndo)) << name;
      QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(WaitUntil([&] { return Layout(page).size() == left; })) << name;
    }
    EXPECT_EQ(Layout(page), opened) << name;
  }
}

// Each shape of the picker places its own figure, which the page then shows in the shape's box;
// Delete takes the selected shape off again.
TEST_F(DashboardPageEdits, EveryShapeOfThePickerPlacesItsFigure)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  const TLayout opened = Layout(page);
  using Engine::TDashboardShape;
  const std::pair<QString, TDashboardShape> shapes[] = {
    {u"New Line"_s, TDashboardShape::Line},          {u"New Arrow"_s, TDashboardShape::Arrow},
    {u"New Rectangle"_s, TDashboardShape::Rectangle}, {u"New Ellipse"_s, TDashboardShape::Ellipse},
    {u"Triangle"_s, TDashboardShape::Triangle},       {u"Right Triangle"_s, TDashboardShape::RightTriangle},
    {u"Right Arrow"_s, TDashboardShape::RightArrow},  {u"New Database"_s, TDashboardShape::Database},
    {u"New Cloud"_s, TDashboardShape::Cloud},         {u"New Trigger"_s, TDashboardShape::Trigger},
    {u"New Server"_s, TDashboardShape::Server},       {u"New Desktop"_s, TDashboardShape::Desktop},
    {u"New Laptop"_s, TDashboardShape::Laptop},       {u"New Mobile"_s, TDashboardShape::Mobile},
    {u"New User"_s, TDashboardShape::User},           {u"New Man"_s, TDashboardShape::Man},
    {u"New Woman"_s, TDashboardShape::Woman}};
  const QImage before = Shown(view->viewport());
  for (const auto& [caption, shape] : shapes) {
    const std::string name = caption.toStdString();
    ASSERT_TRUE(PickShape(designer, caption)) << name;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {470, 615}));
    ASSERT_EQ(Layout(page).size(), opened.size() + 1) << name;
    const Engine::TDVObject placed = Engine::DVPageObjects(page).back();
    EXPECT_EQ(placed.ShapeLook.Shape, shape) << name;
    // The figure: pixels of the box that differ from the page as it was, apart from the frame of
    // the selection along the box's edges and its grip at the bottom right corner.
    const QImage shown = Shown(view->viewport());
    QRect inside = ViewBox(view, page, placed.Rect).adjusted(3, 3, -3, -3);
    inside.setWidth(inside.width() * 3 / 4);
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        changed += Distance(PixelAt(shown, QPointF(x, y)), PixelAt(before, QPointF(x, y))) > 60 ? 1 : 0;
    EXPECT_GT(changed, 60) << name << ": the box shows no figure";
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Layout(page), opened) << name;
  }
}

// A shape item of the workspace file is read with its figure and colours: the page, its
// thumbnail and the presentation show it filled in its colour; copied and pasted, the copy keeps
// its figure and colours.
TEST_F(DashboardPageEdits, AShapeOfTheWorkspaceFileShowsInItsColoursEverywhereAndCopiesWithThem)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(
    folder, u"Shapes.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray dashboards = document[u"dashboards"_s].toArray();
      QJsonObject dashboard = dashboards[0].toObject();
      QJsonArray pages = dashboard[u"pages"_s].toArray();
      QJsonObject first = pages[0].toObject();
      QJsonArray items = first[u"items"_s].toArray();
      items.append(QJsonObject{{u"kind"_s, u"shape"_s}, {u"x"_s, 460}, {u"y"_s, 610}, {u"width"_s, 260},
                               {u"height"_s, 160}, {u"shape"_s, u"ellipse"_s}, {u"outline"_s, u"#102030"_s},
                               {u"fill"_s, u"#e08020"_s}});
      first[u"items"_s] = items;
      pages[0] = first;
      dashboard[u"pages"_s] = pages;
      dashboards[0] = dashboard;
      document[u"dashboards"_s] = dashboards;
    },
    true);
  ASSERT_FALSE(path.isEmpty());
  StoreDashboardZoomFit(true);
  LoadViewLibraries();
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, path));
  window->resize(1600, 1000);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
  const Engine::TDashboardShapeLook look{Engine::TDashboardShape::Ellipse, qRgb(0x10, 0x20, 0x30),
                                         qRgb(0xE0, 0x80, 0x20)};
  const QRect box(460, 610, 260, 160);
  const Engine::TDVObject read = Engine::DVPageObjects(page).back();
  EXPECT_EQ(read.Kind, Engine::TDashboardItemKind::Shape);
  EXPECT_EQ(read.Rect, box);
  EXPECT_EQ(read.ShapeLook, look);

  // The page and its thumbnail.
  EXPECT_LT(Distance(PixelAt(Shown(view->viewport()), ViewBox(view, page, box).center()), *look.Fill), 12);
  const QList<TPageContainer*> thumbnails = designer->PageContainers();
  ASSERT_FALSE(thumbnails.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return thumbnails.first()->View() && thumbnails.first()->View()->isVisible(); }));
  TVFView* thumbnail = thumbnails.first()->View();
  EXPECT_LT(Distance(PixelAt(Shown(thumbnail->viewport()), ViewBox(thumbnail, page, box).center()), *look.Fill), 12);

  // The presentation, started with F5.
  QTest::keyClick(designer, Qt::Key_F5);
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present);
  ASSERT_TRUE(WaitUntil([present] { return present->VFView() != nullptr; }));
  present->resize(1280, 800);
  QCoreApplication::processEvents();
  TVFView* shownView = present->VFView();
  EXPECT_LT(Distance(PixelAt(Shown(shownView->viewport()), ViewBox(shownView, page, box).center()), *look.Fill), 12);
  delete present;
  ASSERT_TRUE(WaitUntil([] { return Engine::PresentationCopies() == 0; }));
  ASSERT_NO_FATAL_FAILURE(Activate(window));

  // Copied and pasted with the keys.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, QPointF(box.center())));
  ASSERT_EQ(SelectedBoxes(page), std::vector<QRect>{box});
  ASSERT_NO_FATAL_FAILURE(CopyWithKeys(view));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  const Engine::TDVObject pasted = Engine::DVPageObjects(page).back();
  EXPECT_NE(pasted.Handle, read.Handle);
  EXPECT_EQ(pasted.Kind, Engine::TDashboardItemKind::Shape);
  EXPECT_EQ(pasted.ShapeLook, look);
}

// The ticks of the chart list: ticking a chart the dashboard lacks puts it on the page shown,
// taking the tick off a chart takes it off the dashboard's pages; each a step of the history that
// Ctrl+Z takes back and Ctrl+Y makes again, the ticks following.
TEST_F(DashboardPageEdits, TickingAChartInTheChartListPutsItOnThePageAndUntickingTakesItOff)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  const TDeverirHandle dashboard = designer->DVDashboardHandle();
  const TDeverirHandle first = LibDV::dv_obtainPageDiagramAtIndex(dashboard, 0);
  const TDeverirHandle second = LibDV::dv_obtainPageDiagramAtIndex(dashboard, 1);
  designer->AddChartButton()->click();
  TDashboardChartListView* list = designer->ChartList();
  ASSERT_TRUE(WaitUntil([list] { return list->isVisible() && list->model()->rowCount() > 0; }));
  const auto ticked = [&](const QString& name) { return TickedRow(ChartListRow(list, name)); };
  const auto chartOf = [&](const QString& name) { return ChartOfRow(ChartListRow(list, name)); };
  // A click on the tick of the chart's thumbnail, in its top left corner.
  const auto clickTick = [&](const QString& name) {
    const QModelIndex entry = ChartListRow(list, name);
    ASSERT_TRUE(entry.isValid());
    list->scrollTo(entry);
    const QRect box = TDashboardChartListDelegate::TickRect(list->visualRect(entry));
    ASSERT_TRUE(list->viewport()->rect().contains(box.center()));
    QTest::mouseMove(list->viewport(), box.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  };
  const auto charts = [](TDeverirHandle page) {
    std::vector<TDeverirHandle> shown;
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      shown.push_back(object.Chart);
    return shown;
  };
  using TState = std::tuple<TLayout, TLayout, bool, bool>;
  const auto state = [&] {
    return TState{Layout(first), Layout(second), ticked(u"Quantity by Quarter"_s), ticked(u"Orders by Segment"_s)};
  };
  ASSERT_FALSE(ticked(u"Quantity by Quarter"_s));
  ASSERT_TRUE(ticked(u"Orders by Segment"_s)) << "the chart of the second page";
  std::vector<TState> states{state()};

  // Ticked: the chart comes onto the page shown, the first.
  const TDeverirHandle quarters = chartOf(u"Quantity by Quarter"_s);
  clickTick(u"Quantity by Quarter"_s);
  ASSERT_TRUE(WaitUntil([&] { return charts(first).size() == std::get<0>(states.back()).size() + 1; }));
  EXPECT_EQ(charts(first).back(), quarters);
  EXPECT_TRUE(WaitUntil([&] { return ticked(u"Quantity by Quarter"_s); }));
  states.push_back(state());

  // Unticked: the chart of the second page leaves it, though the first page is shown.
  const TDeverirHandle segments = chartOf(u"Orders by Segment"_s);
  clickTick(u"Orders by Segment"_s);
  ASSERT_TRUE(WaitUntil([&] { return !ticked(u"Orders by Segment"_s); }));
  const std::vector<TDeverirHandle> left = charts(second);
  EXPECT_EQ(std::count(left.begin(), left.end(), segments), 0);
  EXPECT_EQ(left.size(), std::get<1>(states.back()).size() - 1);
  EXPECT_EQ(Layout(first), std::get<0>(states.back()));
  states.push_back(state());

  TVFView* view = designer->VFView();
  for (size_t step = states.size() - 1; step > 0; --step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo)) << step;
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return state() == states[step - 1]; })) << "undo of tick " << step;
  }
  for (size_t step = 1; step < states.size(); ++step) {
    ASSERT_TRUE(Settled(window, TWindowAction::acRedo)) << step;
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return state() == states[step]; })) << "redo of tick " << step;
  }
}

// A page's thumbnail shows the page without its selection: with an item selected, after the page
// was duplicated and after the duplicate was undone.
TEST_F(DashboardPageEdits, PageThumbnailsNeverShowTheSelection)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  const auto thumbnail = [designer](int row) {
    const QList<TPageContainer*> containers = designer->PageContainers();
    return row < containers.size() && containers[row]->View() ? Shown(containers[row]->View()) : QImage();
  };
  const int pages = designer->PageList()->count();
  // Nothing selected: a click on the page between its items.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {630, 65}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 0);
  const QImage plain = thumbnail(0);
  ASSERT_FALSE(plain.isNull());

  // The title and a chart selected.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {500, 35}));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, ViewPoint(view, page, {300, 200}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 2);
  EXPECT_EQ(thumbnail(0), plain);

  designer->SetCurrentPage(0);
  for (QAction* action : designer->PageListMenu(0)->actions())
    if (action->text() == u"Duplicate Page"_s)
      action->trigger();
  ASSERT_EQ(designer->PageList()->count(), pages + 1);
  EXPECT_EQ(thumbnail(0), plain);
  EXPECT_EQ(thumbnail(1), plain) << "the copy shows the selection it was copied with";

  ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return designer->PageList()->count() == pages && view->isEnabled(); }));
  EXPECT_EQ(thumbnail(0), plain) << "after the duplicate was undone";
}

// An item deleted from the page with the Delete key leaves the page's thumbnail too, in both
// themes: where it stood the thumbnail shows the page's background.
TEST_F(DashboardPageEdits, AnItemDeletedFromThePageLeavesItsThumbnail)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  const TRunningThemeKept theme;
  const QList<TPageContainer*> containers = designer->PageContainers();
  ASSERT_FALSE(containers.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return containers.first()->View() && containers.first()->View()->isVisible(); }));
  TVFView* thumbnail = containers.first()->View();
  struct TCase {
    const char* Name;
    bool Dark;
    bool ChartList;
    QString Chart; // the page's first chart when empty
  };
  const TCase cases[] = {
    {"light", false, false, {}},
    {"dark", true, false, {}},
    {"dark, the KPI with the chart list open", true, true, u"Revenue in Region"_s},
  };
  for (const TCase& deletion : cases) {
    SCOPED_TRACE(deletion.Name);
    UseTheme(deletion.Dark);
    if (deletion.ChartList)
      designer->ShowChartList();
    QCoreApplication::processEvents();
    TDeverirHandle chart = deletion.Chart.isEmpty() ? 0 : ChartOnPage(window, page, deletion.Chart);
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Chart && !chart)
        chart = object.Chart;
    ASSERT_TRUE(chart);
    const QRect box = BoxOfChart(page, chart);
    const QImage before = Shown(thumbnail->viewport());
    // The page between its items, where nothing stands.
    const QRgb background = PixelAt(before, ViewBox(thumbnail, page, QRect(630, 65, 1, 1)).center());
    const QRect region = ViewBox(thumbnail, page, box).adjusted(2, 2, -2, -2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, QPointF(box.center())));
    ASSERT_EQ(SelectedBoxes(page), std::vector<QRect>{box});
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(BoxOfChart(page, chart), QRect());
    EXPECT_TRUE(WaitUntil([&] { return StillShown(before, Shown(thumbnail->viewport()), region, background) < 0.1; }))
      << "the thumbnail still shows the deleted chart";
  }
}

// File > Exit ends the window from a dashboard's tab with the chart list shown, after a menu of
// the tab (the zoom menu) was opened and closed with Escape: File opened with the mouse and Exit
// clicked, or File opened with Alt+F and Exit chosen with the keys; the question whether to
// discard the changes, should it come, is answered Discard.
TEST_F(DashboardPageEdits, FileExitEndsTheWindowFromADashboardTabWithTheChartListShown)
{
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "with the keys" : "with the mouse");
    TChartsWorkspaceDesignForm* opened = nullptr;
    TChartsDashboardDesignForm* designer = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(opened, designer));
    const QPointer<TChartsWorkspaceDesignForm> window = opened;
    designer->ShowChartList();
    ASSERT_TRUE(WaitUntil([designer] { return designer->ChartListVisible(); }));
    auto* zoom = designer->findChild<QToolButton*>(u"btZoom"_s);
    ASSERT_TRUE(zoom && zoom->isVisible() && zoom->menu());
    zoom->menu()->popup(zoom->mapToGlobal(QPoint(0, zoom->height())));
    ASSERT_TRUE(WaitUntil([zoom] { return zoom->menu()->isVisible(); }));
    QTest::keyClick(zoom->menu(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([zoom] { return !zoom->menu()->isVisible(); }));

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (box && box->isActiveWindow() && box->isVisible())
        if (auto* discard = box->findChild<QPushButton*>(u"btOK"_s))
          discard->click();
    });
    answer.start(50);
    QMenuBar* bar = window->MainMenuBar();
    QAction* fileEntry = nullptr;
    for (QAction* action : bar->actions())
      if (action->menu() && action->menu()->objectName() == u"FileMenu"_s)
        fileEntry = action;
    ASSERT_TRUE(fileEntry);
    QMenu* file = fileEntry->menu();
    if (keys)
      QTest::keyClick(window.data(), Qt::Key_F, Qt::AltModifier);
    else
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                        bar->mapTo(window.data(), bar->actionGeometry(fileEntry).center()));
    ASSERT_TRUE(WaitUntil([file] { return file->isVisible(); })) << "File opened no menu";
    QAction* exit = MenuItem(*file, u"Exit"_s);
    ASSERT_TRUE(exit);
    if (keys) {
      QTest::keyClick(file, Qt::Key_Up);
      ASSERT_EQ(file->activeAction(), exit) << "Exit is not the File menu's last entry";
      QTest::keyClick(file, Qt::Key_Return);
    } else {
      QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(exit).center());
    }
    EXPECT_TRUE(WaitUntil([&window] { return window.isNull(); })) << "the window stayed open";
  }
}

// Ctrl+V puts copied items a step below and right of where they were copied, a step further for
// each paste repeated on the page, always on the page, and selects them: Delete then takes the
// pasted copies off, not what they were copied from. Another page takes them the same way.
TEST_F(DashboardPageEdits, PastedItemsAreSelectedLandApartFromEarlierCopiesAndStayOnThePage)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  TVFView* view = designer->VFView();
  const TDeverirHandle dashboard = designer->DVDashboardHandle();
  const TDeverirHandle first = LibDV::dv_obtainPageDiagramAtIndex(dashboard, 0);
  const TDeverirHandle second = LibDV::dv_obtainPageDiagramAtIndex(dashboard, 1);
  const auto selected = [](TDeverirHandle page) {
    TLayout chosen;
    for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
      if (object.Selected)
        chosen.emplace_back(int(object.Kind), object.Rect, object.Text);
    return chosen;
  };
  // The title and the logo at the right edge of the page, copied.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, first, {500, 35}));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, ViewPoint(view, first, {1200, 30}));
  const TLayout copied = selected(first);
  ASSERT_NO_FATAL_FAILURE(CopyWithKeys(view));
  // The copies moved by, the logo kept on the page at its right edge.
  const auto at = [](int by) {
    return TLayout{{int(Engine::TDashboardItemKind::Text), QRect(20 + by, 10 + by, 1100, 50), u"Sales 2023 to 2025"_s},
                   {int(Engine::TDashboardItemKind::Image), QRect(1184, 10 + by, 96, 48), QString()}};
  };
  ASSERT_EQ(copied, (TLayout{{int(Engine::TDashboardItemKind::Text), QRect(20, 10, 1100, 50), u"Sales 2023 to 2025"_s},
                             {int(Engine::TDashboardItemKind::Image), QRect(1164, 10, 96, 48), QString()}}));
  const TLayout opened = Layout(first);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(selected(first), at(24));
  const TLayout once = Layout(first);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(selected(first), at(48)) << "a second paste covers the first";
  EXPECT_EQ(Layout(first).size(), opened.size() + 4);
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Layout(first), once) << "Delete takes off the last pasted copies";

  // On the second page, reached by its thumbnail.
  QListWidget* pages = designer->PageList();
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
  ASSERT_TRUE(WaitUntil([&] { return designer->CurrentPageIndex() == 1; }));
  const TLayout other = Layout(second);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(selected(second), at(24));
  ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return Layout(second) == other; }));
  EXPECT_EQ(Layout(first), once);
}

// Ctrl+C and Ctrl+V on an item of the page work whatever the window's menus showed before: a menu
// opened on the list's tab, where nothing was copied, leaves the keys working on the dashboard's.
TEST_F(DashboardPageEdits, CopyAndPasteKeysWorkAfterAMenuWasOpenedOnTheListsTab)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  ASSERT_TRUE(ShowTab(window, 0));
  QMenuBar* bar = window->MainMenuBar();
  auto* file = window->findChild<QMenu*>(u"FileMenu"_s);
  ASSERT_TRUE(file);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
  ASSERT_TRUE(WaitUntil([file] { return file->isVisible(); }));
  QTest::keyClick(file, Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([file] { return !file->isVisible(); }));
  // The window is the active one again, as the window system makes it once the menu is gone.
  ASSERT_NO_FATAL_FAILURE(Activate(window));
  ASSERT_TRUE(ShowTab(window, 1));

  const TLayout opened = Layout(page);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  ASSERT_NO_FATAL_FAILURE(CopyWithKeys(view));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Layout(page).size(), opened.size() + 1);
  EXPECT_EQ(SelectedBoxes(page), std::vector<QRect>{QRect(44, 94, 600, 340)}) << "the pasted copy of the chart";
}

// A right click selects what it lands on before the page's menu opens: an item outside the
// selection becomes the only one selected, an item of the selection keeps the selection whole,
// free space leaves nothing selected. The menu's commands act on that selection, and its Paste
// pastes the clipboard onto the page.
TEST_F(DashboardPageEdits, ARightClickSelectsWhatItLandsOnBeforeThePagesMenuOpens)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  QMenu* menu = designer->PopupMenuObject;
  const auto rightClick = [&](const QPointF& at) {
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, at));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, at));
    const bool shown = WaitUntil([menu] { return menu->isVisible(); });
    menu->close();
    return shown;
  };
  const QRect title(20, 10, 1100, 50), bars(20, 70, 600, 340), line(640, 70, 620, 340);

  struct TCase {
    const char* What;
    std::vector<QPointF> Clicked; // left clicks before, Ctrl held from the second on
    QPointF RightClicked;
    std::vector<QRect> Selected;
  };
  const TCase cases[] = {
    {"an item outside the selection", {{500, 35}}, {300, 200}, {bars}},
    {"an item of the selection", {{300, 200}, {900, 200}}, {300, 200}, {bars, line}},
    {"free space", {{300, 200}}, {630, 420}, {}},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.What);
    for (size_t index = 0; index < item.Clicked.size(); ++index)
      QTest::mouseClick(view->viewport(), Qt::LeftButton, index ? Qt::ControlModifier : Qt::KeyboardModifiers(),
                        ViewPoint(view, page, item.Clicked[index]));
    ASSERT_TRUE(rightClick(item.RightClicked));
    EXPECT_THAT(SelectedBoxes(page), testing::UnorderedElementsAreArray(item.Selected));
    QAction* remove = MenuItem(*menu, u"Delete Selected"_s);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->isEnabled(), !item.Selected.empty());
  }

  // The title, right-clicked with the bar chart selected: Delete Selected takes off the title only.
  const TLayout opened = Layout(page);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  ASSERT_TRUE(rightClick({500, 35}));
  MenuItem(*menu, u"Delete Selected"_s)->trigger();
  TLayout left = opened;
  std::erase_if(left, [&title](const auto& object) { return std::get<1>(object) == title; });
  EXPECT_EQ(Layout(page), left);

  // Paste puts what the clipboard holds on the page: copied with Ctrl+C, pasted from the menu.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  ASSERT_NO_FATAL_FAILURE(CopyWithKeys(view));
  ASSERT_TRUE(rightClick({630, 420}));
  QAction* paste = MenuItem(*menu, u"Paste"_s);
  ASSERT_TRUE(paste && paste->isEnabled());
  paste->trigger();
  EXPECT_TRUE(WaitUntil([&] { return Layout(page).size() == left.size() + 1; }));
  EXPECT_EQ(SelectedBoxes(page), std::vector<QRect>{bars.translated(24, 24)});
}

// The page menu's Cut and Copy are offered while something is selected and put it on the clipboard
// (Cut also takes it off the page); its Paste is offered only while the clipboard holds something
// a page takes, and pastes it.
TEST_F(DashboardPageEdits, ThePagesMenuCutsCopiesAndPastesAndOffersEachOnlyWhenItCanAct)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  QMenu* menu = designer->PopupMenuObject;
  const auto openMenu = [&](const QPointF& at) {
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, at));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, at));
    return WaitUntil([menu] { return menu->isVisible(); });
  };
  const auto choose = [menu](const QString& caption) {
    QAction* action = MenuItem(*menu, caption);
    const bool enabled = action && action->isEnabled();
    if (enabled)
      action->trigger();
    menu->close();
    return enabled;
  };
  const auto offered = [&] {
    std::map<QString, bool> states;
    for (const QString& caption : {u"Cut"_s, u"Copy"_s, u"Paste"_s}) {
      const QAction* action = MenuItem(*menu, caption);
      states[caption] = action && action->isEnabled();
    }
    return states;
  };
  const auto copied = [] {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(u"deverir_dashboard"_s);
  };
  const QRect bars(20, 70, 600, 340);
  const QPointF onBars(300, 200), freeSpace(630, 420);
  const TLayout opened = Layout(page);

  struct TCase {
    const char* What;
    std::function<void()> Clipboard; // what the clipboard holds before the right click
    QPointF RightClicked;
    bool Cut, Copy, Paste;
  };
  const TCase cases[] = {
    {"free space, empty clipboard", [] { QGuiApplication::clipboard()->clear(); }, freeSpace, false, false, false},
    {"an item, empty clipboard", [] { QGuiApplication::clipboard()->clear(); }, onBars, true, true, false},
    {"free space, a text on the clipboard", [] { QGuiApplication::clipboard()->setText(u"Note"_s); }, freeSpace,
     false, false, true},
    {"free space, an empty text on the clipboard", [] { QGuiApplication::clipboard()->setText(QString()); },
     freeSpace, false, false, false},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.What);
    item.Clipboard();
    ASSERT_TRUE(openMenu(item.RightClicked));
    EXPECT_EQ(offered(), (std::map<QString, bool>{{u"Cut"_s, item.Cut}, {u"Copy"_s, item.Copy}, {u"Paste"_s, item.Paste}}));
    menu->close();
  }

  // Copy from the menu, then Paste from the menu on free space: a second bar chart, the page kept.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(openMenu(onBars));
  ASSERT_TRUE(choose(u"Copy"_s));
  ASSERT_TRUE(WaitUntil(copied));
  EXPECT_EQ(Layout(page), opened);
  ASSERT_TRUE(openMenu(freeSpace));
  ASSERT_TRUE(choose(u"Paste"_s));
  ASSERT_TRUE(WaitUntil([&] { return Layout(page).size() == opened.size() + 1; }));
  EXPECT_EQ(SelectedBoxes(page), std::vector<QRect>{bars.translated(24, 24)});

  // Cut from the menu takes the pasted copy off the page and leaves it on the clipboard.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(openMenu(QPointF(bars.translated(24, 24).center())));
  ASSERT_TRUE(choose(u"Cut"_s));
  ASSERT_TRUE(WaitUntil(copied));
  EXPECT_EQ(Layout(page), opened);
}

// The page menu's arrangements act on the items a right click on one of them keeps selected, also
// after an arrangement was taken back with Ctrl+Z: each lines three items of the sample's first
// page up as its caption says, and Ctrl+Z puts them back.
TEST_F(DashboardPageEdits, EachArrangementOfThePagesMenuLinesTheSelectedItemsUpAlsoAfterAnUndo)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  QMenu* menu = designer->PopupMenuObject;
  const TLayout opened = Layout(page);
  // The title, the bar chart and the line chart, selected with a click and Ctrl+clicks.
  for (const QPointF at : {QPointF(500, 35), QPointF(300, 200), QPointF(900, 200)})
    QTest::mouseClick(view->viewport(), Qt::LeftButton, at.x() == 500 ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                      ViewPoint(view, page, at));
  ASSERT_EQ(SelectedBoxes(page).size(), size_t(3));
  // Chooses the entry of the menu a right click on the bar chart opens.
  const auto arrange = [&](const QString& caption) {
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, {300, 200}));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, {300, 200}));
    if (!WaitUntil([menu] { return menu->isVisible(); }))
      return false;
    QAction* entry = MenuItem(*menu, caption);
    const bool enabled = entry && entry->isEnabled();
    if (enabled)
      entry->trigger();
    menu->close();
    return enabled;
  };
  const auto undo = [&] {
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Layout(page) == opened; }));
  };
  ASSERT_TRUE(arrange(u"Align Left"_s));
  ASSERT_NE(Layout(page), opened);
  ASSERT_NO_FATAL_FAILURE(undo());

  // What each arrangement makes the same for every item: a coordinate of its box, or for the
  // vertical distribution the gap between items one above another.
  using TSame = std::function<int(const QRect&)>;
  const struct {
    const char* Caption;
    TSame Same;
  } cases[] = {
    {"Align Left", [](const QRect& box) { return box.left(); }},
    {"Align Center", [](const QRect& box) { return box.center().y(); }},
    {"Align Right", [](const QRect& box) { return box.right(); }},
    {"Align Top", [](const QRect& box) { return box.top(); }},
    {"Align Middle", [](const QRect& box) { return box.center().x(); }},
    {"Align Bottom", [](const QRect& box) { return box.bottom(); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Caption);
    ASSERT_TRUE(arrange(QString::fromUtf8(each.Caption)));
    EXPECT_NE(Layout(page), opened) << "the items moved";
    std::set<int> values;
    for (const QRect& box : SelectedBoxes(page))
      values.insert(each.Same(box));
    EXPECT_EQ(values.size(), size_t(1));
    ASSERT_NO_FATAL_FAILURE(undo());
  }

  SCOPED_TRACE("Distribute Vertically");
  ASSERT_TRUE(arrange(u"Distribute Vertically"_s));
  EXPECT_NE(Layout(page), opened) << "the items moved";
  // The items keep the title first, as it was the topmost, and follow one another with the same
  // gap (the charts, level before, in either order).
  std::vector<QRect> boxes = SelectedBoxes(page);
  ASSERT_EQ(boxes.size(), size_t(3));
  std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.height() < b.height(); });
  ASSERT_EQ(boxes.front().height(), 50) << "the title";
  const auto gap = [](const QRect& above, const QRect& below) { return below.top() - (above.bottom() + 1); };
  bool evenly = false;
  do
    evenly = evenly || std::abs(gap(boxes[0], boxes[1]) - gap(boxes[1], boxes[2])) <= 1;
  while (std::next_permutation(boxes.begin() + 1, boxes.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); }));
  EXPECT_TRUE(evenly);
  ASSERT_NO_FATAL_FAILURE(undo());
}

// Below a dashboard's page stands the dashboard's own status bar, not the list's count of its
// selected rows: no such count shows there while the page's items are selected, deleted and
// brought back; it shows again on the list's tab.
TEST_F(DashboardPageEdits, BelowAPageNoCountOfTheListsSelectionShows)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::AsOpened));
  const auto [window, designer, view, page] = sample;
  // The list's row of the dashboard selected, as when the dashboard is opened from the list.
  SelectRows(window, {u"Sales Overview"_s});
  const auto statusTexts = [window] {
    QStringList texts;
    for (const QStatusBar* bar : window->findChildren<QStatusBar*>())
      if (bar->isVisible())
        for (const QLabel* label : bar->findChildren<QLabel*>())
          if (label->isVisible() && !label->text().trimmed().isEmpty())
            texts << label->text().trimmed();
    return texts;
  };
  // What the status bars show below the page: the page's place, and no count of list rows.
  const auto belowThePage = [&](const char* when) {
    const QStringList texts = statusTexts();
    EXPECT_TRUE(texts.contains(u"Page 1 of 2"_s)) << when << ": " << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(u"1 item selected"_s)) << when;
  };
  const TLayout opened = Layout(page);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  belowThePage("an item selected");
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(Layout(page).size(), opened.size() - 1);
  belowThePage("after Delete");
  ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return Layout(page) == opened && view->isEnabled(); }));
  belowThePage("after the undo");

  ASSERT_TRUE(ShowTab(window, 0));
  EXPECT_TRUE(statusTexts().contains(u"1 item selected"_s));
  EXPECT_FALSE(statusTexts().contains(u"Page 1 of 2"_s));
  ASSERT_TRUE(ShowTab(window, 1));
  belowThePage("back on the dashboard's tab");
}

// The page is drawn with the screen's device pixels: at twice the density (the CTest test
// HighDensityPictures runs this case with Qt's scale factor 2) the view's picture has two device
// pixels per logical pixel, and the title's text and the grip of the selected title lie where the
// library puts them in a picture of one device pixel per logical pixel, as many times as far.
TEST_F(DashboardPageEdits, ThePageIsDrawnWithTheScreensDevicePixels)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {500, 35}));
  ASSERT_EQ(SelectedBoxes(page), std::vector<QRect>{QRect(20, 10, 1100, 50)});

  const qreal ratio = view->devicePixelRatioF();
  EXPECT_EQ(ratio, qApp->devicePixelRatio());
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), view->size() * ratio);
  const QRgb background = view->palette().color(QPalette::Base).rgb();
  QImage plain(view->size(), QImage::Format_RGB32);
  plain.fill(background);
  {
    QPainter painter(&plain);
    Engine::DiagramPainter::TTheme theme;
    theme.Background = view->palette().color(QPalette::Base);
    theme.Foreground = view->palette().color(QPalette::Text);
    ASSERT_TRUE(Engine::PaintDashboardPage(page, painter, Engine::ControlDiagramArea(view->VFControlHandle()), theme));
  }
  const QRect title = ViewBox(view, page, QRect(20, 10, 1100, 50));
  const QRect grip = QRect(title.bottomRight() - QPoint(12, 12), QSize(14, 14));
  const QTransform toDevice = QTransform::fromScale(ratio, ratio);
  for (const auto& [what, region] : {std::pair{"title", title.adjusted(2, 2, -40, -2)}, std::pair{"grip", grip}}) {
    const QRect logical = InkBox(plain, region, background);
    const QRect device = InkBox(shown, toDevice.mapRect(region), background);
    ASSERT_FALSE(logical.isEmpty()) << what;
    const QRect expected = toDevice.mapRect(logical);
    EXPECT_LE((device.topLeft() - expected.topLeft()).manhattanLength(), 4 * ratio) << what;
    EXPECT_LE((device.bottomRight() - expected.bottomRight()).manhattanLength(), 4 * ratio) << what;
  }
}

} // namespace

// Ctrl+Z takes back what a dialog opened from the tab did as soon as the dialog is gone: the keys
// reach the window's Undo without a click on the tab first.
TEST_F(DashboardPageEdits, CtrlZUndoesRightAfterADialogOfTheTabCloses)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
  QTest::mouseClick(view, Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  const size_t before = Engine::DVPageState(page)->Objects.size();
  QTemporaryDir folder;
  const QString image = folder.filePath(u"logo.png"_s);
  QImage logo(40, 30, QImage::Format_RGB32);
  logo.fill(Qt::darkCyan);
  ASSERT_TRUE(logo.save(image));
  // The file chooser stands in as a modal dialog of the tab that the user closes with a choice.
  designer->AskImageFiles = [&image](QWidget* parent) {
    QDialog chooser(parent);
    QTimer::singleShot(0, &chooser, [&chooser] {
      EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &chooser; }, 20000));
      chooser.accept();
    });
    chooser.exec();
    return QStringList{image};
  };
  designer->AddImageButton()->click();
  ASSERT_EQ(Engine::DVPageState(page)->Objects.size(), before + 1);
  ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
  // The keys go where the window system sends them: to the widget that has the focus.
  ASSERT_TRUE(WaitUntil([window] { return QApplication::activeWindow() == window && QApplication::focusWidget(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([page, before] { return Engine::DVPageState(page)->Objects.size() == before; }));
}

namespace {

// A case of Switch Theme: the program's theme, the dialog's answer and the charts' theme after it.
struct TSwitchThemeCase {
  const char* Label;
  bool ProgramDark;
  bool ChooseDark;
  bool Accept;
  bool ChartsDark;
};

// Answers the Switch Theme dialog that opens next: the dark or the light preview clicked, then OK
// or Cancel.
void AnswerSwitchTheme(bool chooseDark, bool accept)
{
  OnModalDialog<TChartsUpdateThemeForm>([chooseDark, accept](TChartsUpdateThemeForm& form) {
    QTest::mouseClick(chooseDark ? form.imgDarkTheme : form.imgLightTheme, Qt::LeftButton, {}, QPoint(4, 4));
    (accept ? form.btOK : form.btCancel)->click();
  });
}

// A plot drawn in the dark theme is dark, one in the light theme light.
void ExpectPlotOfTheme(const QColor& plot, bool dark)
{
  if (dark)
    EXPECT_LT(plot.lightness(), 70) << plot.name().toStdString();
  else
    EXPECT_GT(plot.lightness(), 200) << plot.name().toStdString();
}

} // namespace

// A chart's own designer draws the chart in the workspace's chart theme that Switch Theme sets,
// whatever the program's theme, with its texts readable on it; the action shows the collection's
// Switch Theme picture, as Save shows the Save picture.
TEST_F(DashboardPageEdits, SwitchThemeDrawsTheChartDesignersViewInTheChosenTheme)
{
  StoreDashboardZoomFit(true);
  LoadViewLibraries();
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, SamplePath()));
  window->resize(1200, 800);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  QAction* switchTheme = window->Action(TWindowAction::acSwitchTheme);
  ASSERT_TRUE(switchTheme);
  for (const auto& [id, name] : {std::pair{TWindowAction::acSwitchTheme, u"TB_Switch_Theme"_s},
                                std::pair{TWindowAction::acSave, u"TB_Save"_s}}) {
    const QIcon icon = window->Action(id)->icon();
    ASSERT_FALSE(icon.isNull()) << name.toStdString();
    const QImage expected =
      ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(name), IsDarkTheme()).pixmap(16).toImage();
    EXPECT_EQ(icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32))
      << name.toStdString();
  }
  window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0));
  auto* designer = window->findChild<TChartsChartDesignForm*>();
  ASSERT_TRUE(designer);
  TVFView* view = designer->VFView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(WaitUntil([view] { return view->isVisible() && view->width() > 200 && view->height() > 200; }));
  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  const TSwitchThemeCase cases[] = {
    {"light program, dark chart", false, true, true, true},
    {"light program, light chosen and cancelled", false, false, false, true},
    {"dark program, light chart", true, false, true, false},
    {"dark program, dark chart", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    UseTheme(c.ProgramDark);
    AnswerSwitchTheme(c.ChooseDark, c.Accept);
    QCoreApplication::processEvents();
    EXPECT_EQ(switchTheme->icon().pixmap(16).toImage(),
              ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(u"TB_Switch_Theme"_s), c.ProgramDark)
                .pixmap(16)
                .toImage())
      << "the picture follows the program's theme";
    switchTheme->trigger();
    QCoreApplication::processEvents();
    const QImage shown = Shown(view);
    const QColor plot = DominantColor(shown, shown.rect());
    ExpectPlotOfTheme(plot, c.ChartsDark);
    EXPECT_GE(InkContrast(shown, shown.rect(), plot), TextContrastMinimum);
    if (c.Accept) {
      EXPECT_TRUE(shown.save(folder + u"/switch-theme-chart-designer-program-%1-chart-%2.png"_s.arg(
                                        c.ProgramDark ? u"dark"_s : u"light"_s, c.ChartsDark ? u"dark"_s : u"light"_s)));
    }
  }
}

// Switch Theme, which no menu of this program offers, draws the workspace's dashboards in the theme
// chosen in its dialog, whatever the program's own theme: the page and its charts turn dark or
// light, their texts still read on them, and Cancel leaves them as they were.
TEST_F(DashboardPageEdits, SwitchThemeDrawsTheWorkspacesChartsInTheChosenThemeAndNoMenuOffersIt)
{
  TOpenedPage sample;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(sample, TCharts::Drawn));
  const auto [window, designer, view, page] = sample;
  QAction* switchTheme = window->Action(TWindowAction::acSwitchTheme);
  ASSERT_TRUE(switchTheme);
  EXPECT_TRUE(switchTheme->isEnabled());
  EXPECT_EQ(switchTheme->text(), u"Switch Theme"_s);
  EXPECT_FALSE(window->MainMenuBar()->actions().contains(switchTheme));
  for (const QMenu* menu : window->MainMenuBar()->findChildren<QMenu*>())
    EXPECT_FALSE(menu->actions().contains(switchTheme)) << menu->title().toStdString();
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
  const QRect chartBox = ViewBox(view, page, BoxOfChart(page, chart));
  ASSERT_FALSE(chartBox.isEmpty());
  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  const TSwitchThemeCase cases[] = {
    {"light program, dark charts", false, true, true, true},
    {"light program, light chosen and cancelled", false, false, false, true},
    {"light program, light charts", false, false, true, false},
    {"dark program, dark chosen and cancelled", true, true, false, false},
    {"dark program, dark charts", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    UseTheme(c.ProgramDark);
    AnswerSwitchTheme(c.ChooseDark, c.Accept);
    switchTheme->trigger();
    const QImage shown = Shown(view);
    const QColor plot = DominantColor(shown, chartBox);
    ExpectPlotOfTheme(plot, c.ChartsDark);
    // The chart's title and axis texts stand out from its plot.
    EXPECT_GE(InkContrast(shown, chartBox, plot), TextContrastMinimum);
    if (c.Accept)
      EXPECT_TRUE(shown.save(folder + u"/switch-theme-program-%1-charts-%2.png"_s.arg(
                                        c.ProgramDark ? u"dark"_s : u"light"_s, c.ChartsDark ? u"dark"_s : u"light"_s)));
  }
}

namespace {

// The workspace keeps one history for all its tabs: Ctrl+Z on a dashboard that takes back a
// change of a chart that is not on it shows that chart's tab, opening it when it is closed, so
// that the user sees what was undone; the dashboard's own page stays as it was.
TEST_F(DashboardPageEdits, CtrlZOnADashboardShowsTheTabOfTheChartItUndidElsewhere)
{
  TOpenedPage opened;
  ASSERT_NO_FATAL_FAILURE(OpenFirstPage(opened, TCharts::AsOpened));
  TChartsWorkspaceDesignForm* window = opened.Window;
  const TDeverirHandle formService = window->CSFormHandle();
  const auto service = Engine::FindChartsWorkspaceService(formService);
  ASSERT_TRUE(service);
  TDeverirHandle chart = 0;
  for (int32_t index = 0; const TDeverirHandle each = CCDeverir->chartsWorkspaceFormObtainChart(formService, index);
       ++index)
    if (!BoxOfChart(opened.Page, each).isValid())
      chart = each;
  ASSERT_TRUE(chart) << "the sample has a chart that is not on its dashboard's first page";
  const int dashboardTab = window->FindTabIndexOfObject(opened.Designer->DashboardHandle());
  ASSERT_GT(dashboardTab, 0);
  ASSERT_EQ(window->FindTabIndexOfObject(chart), -1);

  // First with the chart's tab closed, then with the tab the first undo opened.
  for (const char* step : {"chart tab closed", "chart tab open"}) {
    SCOPED_TRACE(step);
    const int32_t before = service->ChartScene(chart).ChartType;
    const auto& supported = Engine::TChartsWorkspaceService::SupportedChartTypes();
    const auto other = std::find_if(supported.begin(), supported.end(), [before](int32_t t) { return t != before; });
    ASSERT_NE(other, supported.end());
    ASSERT_TRUE(service->UpdateChartType(chart, *other));
    ASSERT_EQ(service->ChartScene(chart).ChartType, *other);
    // The tab strip takes clicks again once the previous undo has ended.
    ASSERT_TRUE(WaitUntil([window] { return window->Tabs()->isEnabled() && !IsCriticalThreadOpen(window); }));
    ASSERT_TRUE(ShowTab(window, dashboardTab));
    const TLayout layout = Layout(opened.Page);
    ASSERT_TRUE(Settled(window, TWindowAction::acUndo));
    QTest::keyClick(opened.View, Qt::Key_Z, Qt::ControlModifier);

    ASSERT_TRUE(WaitUntil([&] { return service->ChartScene(chart).ChartType == before; }));
    ASSERT_TRUE(WaitUntil([&] {
      const int tab = window->FindTabIndexOfObject(chart);
      return tab > 0 && window->Tabs()->ActiveTab() == tab;
    })) << "the undone chart's tab is shown";
    EXPECT_TRUE(WaitUntil([window, chart] {
      for (const TChartsChartDesignForm* design : window->findChildren<TChartsChartDesignForm*>())
        if (design->ChartHandle() == chart && design->isVisible())
          return true;
      return false;
    }));
    EXPECT_FALSE(opened.Designer->isVisible());
    EXPECT_EQ(Layout(opened.Page), layout);
  }
}

} // namespace
