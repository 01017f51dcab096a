// Edits of a dashboard's page as a user makes them with the mouse, the chart list and the keys,
// each a step of the workspace's history that Ctrl+Z takes back and Ctrl+Y makes again.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/FormWorkerMarks.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/WorkspaceWindowActions.h"

#include "src/workspace/DashboardViewPoints.h"
#include "WorkspaceWindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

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
    for (const Engine::TDVObject& object : Engine::DVPageState(page)->Objects)
      layout.emplace_back(int(object.Kind), object.Rect, object.Text);
    return layout;
  }
  // The box of the object that shows chart on the page.
  static QRect BoxOfChart(TDeverirHandle page, TDeverirHandle chart)
  {
    for (const Engine::TDVObject& object : Engine::DVPageState(page)->Objects)
      if (object.Chart == chart)
        return object.Rect;
    return {};
  }
  // A drag with the left button from one point of the page to another, as the mouse makes it.
  static void Drag(TVFView* view, TDeverirHandle page, const QPointF& from, const QPointF& to)
  {
    QTest::mousePress(view, Qt::LeftButton, {}, ViewPoint(view, page, from));
    QTest::mouseMove(view, ViewPoint(view, page, (from + to) / 2));
    QTest::mouseMove(view, ViewPoint(view, page, to));
    QTest::mouseRelease(view, Qt::LeftButton, {}, ViewPoint(view, page, to));
  }
  // How far a drag between two points of the page moves what it drags: the mouse lands on whole
  // pixels of the view, so the page's units it covers are those of the view's points.
  static QPoint PageDelta(TVFView* view, TDeverirHandle page, const QPointF& from, const QPointF& to)
  {
    const auto state = Engine::DVPageState(page);
    const QTransform toPage =
      Engine::PageTransform(state->Size, QRectF(QPointF(0, 0), QSizeF(view->size()))).inverted();
    return (toPage.map(QPointF(ViewPoint(view, page, to))) - toPage.map(QPointF(ViewPoint(view, page, from)))).toPoint();
  }
  // Undo and Redo take the next key once the history answered and no undo runs.
  static bool Settled(TChartsWorkspaceDesignForm* window, TWindowAction action)
  {
    return WaitUntil([window, action] { return window->Action(action)->isEnabled() && !IsCriticalThreadOpen(window); });
  }
};

TEST_F(DashboardPageEdits, MovingResizingAddingAndPastingAreEachUndoneAndRedone)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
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
  const QList<QListWidgetItem*> found = designer->ChartList()->findItems(u"Quantity by Quarter"_s, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  designer->ChartList()->scrollToItem(found.first());
  ASSERT_TRUE(WaitUntil([&] { return designer->ChartList()->isVisible(); }));
  const QRect item = designer->ChartList()->visualItemRect(found.first());
  ASSERT_TRUE(designer->ChartList()->viewport()->rect().contains(item.center()))
    << item.x() << "," << item.y() << " " << designer->ChartList()->viewport()->width() << "x"
    << designer->ChartList()->viewport()->height();
  QTest::mouseClick(designer->ChartList()->viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseDClick(designer->ChartList()->viewport(), Qt::LeftButton, {}, item.center());
  ASSERT_TRUE(WaitUntil([&] { return Layout(page).size() == layouts.back().size() + 1; }));
  layouts.push_back(Layout(page));

  // The title text, selected with a click, copied with Ctrl+C and pasted with Ctrl+V: a second one
  // a little below and right of it.
  QTest::mouseClick(view, Qt::LeftButton, {}, ViewPoint(view, page, {500, 35}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([] {
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    return copied && copied->hasFormat(u"deverir_dashboard"_s);
  }));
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

  QWidget* view = designer->VFView();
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

} // namespace
