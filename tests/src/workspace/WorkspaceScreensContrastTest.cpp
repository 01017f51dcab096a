// The workspace window's screens as a user reaches them on the sample, shot in both themes at one
// and two device pixels per logical pixel into test-output/mends: a chart tab with its axis
// titles, a dashboard page with its page thumbnails, the start page with a recent workspace
// selected, the File menu with its Open Recent list, the View menu of each kind of tab and a
// tab's menu. Every text found from the widgets' and the chart's geometry stands out from its
// background by 4.5:1, every mark by 3:1.
#include "chart/ChartsChartDesign.h"
#include "chart/CollectionPanel.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "shell/StartupScreenFrame.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ColorButton.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardPageContainer.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"

#include "../chart/ChartTabFixture.h"
#include "../pipeline/PipelineTestSupport.h"
#include "src/workspace/DashboardViewPoints.h"
#include "support/ChartContrastPlaces.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class WorkspaceScreens : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    // The hidden main form keeps the recent workspaces the start page lists.
    FMainForm = std::make_unique<TVexmoreMainForm>();
    OpenWorkspace(SamplePath());
    FWindow->resize(1400, 900);
    FWindow->show();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  }
  void TearDown() override
  {
    FMainForm.reset();
    TChartTabFixture::TearDown();
  }

  // Opens the object of that name as a user does: a click on its row of the object list showing
  // every kind, then Enter.
  void OpenFromList(const QString& name)
  {
    FWindow->findChild<QToolButton*>(u"FWorkspaceShowAllButton"_s)->click();
    const int row = RowOf(FWindow, name);
    ASSERT_GE(row, 0) << name.toStdString();
    QTreeView* list = FWindow->ListView();
    const QRect rowArea = list->visualRect(FWindow->ObjectListModel()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowArea.center());
    QTest::keyClick(list->viewport(), Qt::Key_Return);
  }

  // The menu that popped up last, once it shows.
  static QMenu* ShownPopup()
  {
    QMenu* shown = nullptr;
    WaitUntil([&shown] {
      shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return shown && shown->isVisible();
    });
    return shown;
  }

  std::unique_ptr<TVexmoreMainForm> FMainForm;
};

// An entry of a shown menu as the style was asked to draw it.
struct TMenuEntryShape {
  QString Caption;
  QRect Area;
  bool Separator = false;
  bool Enabled = true;
  bool Shortcut = false; // a shortcut shown right-aligned: an entry without a submenu
};

// The visible entries of the menu and whether any of them shows an icon.
std::pair<QList<TMenuEntryShape>, bool> MenuEntryShapes(const QMenu* menu)
{
  QList<TMenuEntryShape> shapes;
  bool icons = false;
  for (QAction* action : menu->actions()) {
    if (!action->isVisible())
      continue;
    icons = icons || !action->icon().isNull();
    const bool shortcut = !action->menu() && (!action->shortcut().isEmpty() || action->text().contains(u'\t'));
    shapes.append({action->text(), menu->actionGeometry(action), action->isSeparator(),
                   action->isEnabled() && (!action->menu() || action->menu()->isEnabled()), shortcut});
  }
  return {shapes, icons};
}

// A dark menu's entries in its 1x picture as the dark theme draws them: separators 9 pixels high,
// other entries at least 22; each caption 6 pixels after the column of icons and check marks (24
// wide, 26 beside icons), a shortcut ending 8 pixels before the right edge; a disabled caption in
// a colour of its own, apart from the enabled captions' (still a mark on the menu, which the
// contrast check holds it to).
void ExpectDarkMenuEntries(const QImage& picture, const QList<TMenuEntryShape>& shapes, bool icons)
{
  const int column = icons ? 26 : 24;
  std::optional<QColor> enabledInk;
  std::optional<QColor> disabledInk;
  for (const TMenuEntryShape& shape : shapes) {
    const std::string what = "entry \"" + shape.Caption.toStdString() + '"';
    if (shape.Separator) {
      EXPECT_EQ(shape.Area.height(), 9) << "a separator";
      continue;
    }
    EXPECT_GE(shape.Area.height(), 22) << what;
    const QColor face = DominantColor(picture, shape.Area);
    const QRect caption = shape.Area.adjusted(column, 0, 0, 0);
    const QRect ink = InkBox(picture, caption, face);
    ASSERT_FALSE(ink.isEmpty()) << what << ": no caption";
    EXPECT_GE(ink.left(), shape.Area.left() + column + 6) << what;
    EXPECT_LE(ink.left(), shape.Area.left() + column + 8) << what;
    if (shape.Shortcut) {
      EXPECT_LE(ink.right(), shape.Area.right() - 8) << what << ": its shortcut";
      EXPECT_GE(ink.right(), shape.Area.right() - 10) << what << ": its shortcut";
    }
    // The pixel of the caption that stands out most from the entry: its colour.
    QColor strongest = face;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      for (int x = ink.left(); x <= ink.right(); ++x)
        if (ContrastRatio(picture.pixelColor(x, y), face) > ContrastRatio(strongest, face))
          strongest = picture.pixelColor(x, y);
    (shape.Enabled ? enabledInk : disabledInk) = strongest;
  }
  if (enabledInk && disabledInk)
    EXPECT_GE(ContrastRatio(*enabledInk, *disabledInk), 1.5)
      << "disabled " << disabledInk->name().toStdString() << " beside enabled " << enabledInk->name().toStdString();
}

// Shoots a shown menu as ExpectContrastInShots does, then holds its 1x dark picture to the dark
// theme's geometry of entries. The menu's window settles first in each theme: a chart tab reads
// its chart again after a switch of theme, and its Refresh Data is off meanwhile.
void ExpectMenuInShots(QMenu* menu, const QString& name)
{
  const auto settle = [] {
    ASSERT_TRUE(QTest::qWaitFor([] {
      for (const QWidget* window : QApplication::topLevelWidgets())
        for (const TChartsChartDesignForm* chart : window->findChildren<TChartsChartDesignForm*>())
          if (chart->isVisible() && !chart->ControlsEnabled())
            return false;
      return true;
    }, 20000));
  };
  std::pair<QList<TMenuEntryShape>, bool> dark;
  const std::vector<TMendShot> shots = ExpectContrastInShots(
    menu, name, [menu] { return MenuEntryPlaces(menu); },
    [menu, &dark, &settle](bool isDark) {
      QCoreApplication::processEvents();
      settle();
      if (isDark)
        dark = MenuEntryShapes(menu);
    });
  ASSERT_FALSE(dark.first.isEmpty()) << name.toStdString() << ": no entries in the dark theme";
  for (const TMendShot& shot : shots)
    if (shot.Dark && shot.Ratio == 1.0) {
      SCOPED_TRACE(name.toStdString());
      ExpectDarkMenuEntries(shot.Image, dark.first, dark.second);
    }
}

// The chart tabs of "Amount by Region" (on a table) and "Shipped Amount by Category" (on the
// pipeline over a collection folder) with their axis titles, tick labels and bars.
TEST_F(WorkspaceScreens, AChartTabsTextsAndMarksStandOutInBothThemes)
{
  for (const auto& [name, shot] : {std::pair{u"Amount by Region"_s, u"chart-tab"_s},
                                   std::pair{u"Shipped Amount by Category"_s, u"chart-tab-pipeline"_s}}) {
    SCOPED_TRACE(name.toStdString());
    OpenFromList(name);
    TChartsChartDesignForm* chart = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      // The chart of the tab that is shown: the other tab's designer is hidden with its tab.
      chart = nullptr;
      for (TChartsChartDesignForm* each : FWindow->findChildren<TChartsChartDesignForm*>())
        if (each->isVisible())
          chart = each;
      const auto scene = chart && chart->IsOpened() ? SceneOf(chart->VFView()) : nullptr;
      return scene && scene->Drawable && !scene->Marks.isEmpty();
    }));
    ASSERT_FALSE(SceneOf(chart->VFView())->XAxis.Title.isEmpty());
    ExpectContrastInShots(chart, shot, [chart] {
      return LabelPlaces(chart, chart) + ChartPlaces(chart->VFView(), chart);
    });
  }
}

// "Amount by Region" drawn as chart types a user picks in the chart's type strip that came last
// to the program: bars with a line, running totals, mirrored bars, a value with its trend, a dial,
// a filter control and a tree map. Their texts and marks stand out like the bars'; a tree map's
// blocks carry their names readably and a border that parts each from its neighbour.
TEST_F(WorkspaceScreens, EveryChartTypeOfTheTypeStripStandsOutInBothThemes)
{
  OpenFromList(u"Amount by Region"_s);
  TChartsChartDesignForm* chart = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    chart = FWindow->findChild<TChartsChartDesignForm*>();
    return chart && chart->IsOpened();
  }));
  // The information pane reads what the chart uses and what uses it on a worker; until then it
  // shows a passing placeholder.
  ASSERT_TRUE(WaitUntil([&] {
    const QList<QLabel*> labels = chart->findChildren<QLabel*>();
    return std::none_of(labels.begin(), labels.end(), [](const QLabel* label) {
      return label->isVisible() && label->text().startsWith(u"No Us"_s);
    });
  }));
  for (const int type : {Engine::ChartsChartBarAndLine, Engine::ChartsChartStackedBarAndLine,
                         Engine::ChartsChartWaterfall, Engine::ChartsChartTornado, Engine::ChartsChartTrend,
                         Engine::ChartsChartGauge, Engine::ChartsChartControl, Engine::ChartsChartTreeMap}) {
    SCOPED_TRACE(type);
    TCollectionPanel* strip = chart->ChartTypePanel();
    int index = -1;
    for (int i = 0; i < strip->Count(); ++i)
      if (strip->Value(i) == type)
        index = i;
    ASSERT_NE(index, -1);
    strip->Item(index)->click();
    ASSERT_TRUE(WaitUntil([&] {
      const auto scene = SceneOf(chart->VFView());
      return chart->ControlsEnabled() && chart->CurrentChartType() == type && scene && scene->ChartType == type &&
             scene->Drawable && !scene->Marks.isEmpty();
    }));
    ExpectContrastInShots(chart, u"chart-type-%1"_s.arg(type), [chart] {
      return LabelPlaces(chart, chart) + ChartPlaces(chart->VFView(), chart);
    });
  }
}

// The first page of "Sales Overview": its heading, every chart on it, the page list's thumbnails
// with their numbers and the chart list beside it.
TEST_F(WorkspaceScreens, ADashboardPageStandsOutInBothThemes)
{
  StoreDashboardZoomFit(true);
  OpenFromList(u"Sales Overview"_s);
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    designer = FWindow->findChild<TChartsDashboardDesignForm*>();
    return designer && designer->DesignControlsEnabled() && designer->PageList()->count() == 2;
  }));
  designer->ShowChartList();
  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
  const auto places = [designer, view, page] {
    QList<TContrastPlace> found = LabelPlaces(designer, designer);
    const QPoint offset = view->mapTo(designer, QPoint(0, 0));
    // Held, as a loop over a member of the temporary state would read it after its end.
    const auto state = Engine::DVPageState(page);
    if (!state)
      return found;
    for (const Engine::TDVObject& object : state->Objects) {
      const QRect inView(ViewPoint(view, page, object.Rect.topLeft()), ViewPoint(view, page, object.Rect.bottomRight()));
      if (object.Kind == Engine::TDashboardItemKind::Text)
        found.append({"heading \"" + object.Text.toStdString() + '"', inView.translated(offset)});
      else if (object.Kind == Engine::TDashboardItemKind::Chart)
        found.append({"chart at " + std::to_string(object.Rect.x()) + "," + std::to_string(object.Rect.y()),
                      inView.translated(offset), MarkContrastMinimum});
    }
    // Each page's thumbnail draws its page, and its number below it reads as text.
    QListWidget* pages = designer->PageList();
    for (int row = 0; row < pages->count(); ++row) {
      const QRect item = pages->visualItemRect(pages->item(row));
      if (!pages->viewport()->rect().contains(item))
        continue;
      const QWidget* thumbnail = designer->PageContainers().value(row);
      if (thumbnail && thumbnail->isVisible())
        found.append({"page thumbnail " + std::to_string(row + 1),
                      QRect(thumbnail->mapTo(designer, QPoint(0, 0)), thumbnail->size()), MarkContrastMinimum});
      const int numberHeight = pages->fontMetrics().height() + 4;
      const QRect number(item.left(), item.bottom() - numberHeight, item.width(), numberHeight);
      found.append({"page number " + std::to_string(row + 1),
                    QRect(pages->viewport()->mapTo(designer, number.topLeft()), number.size())});
    }
    TDashboardChartListView* charts = designer->ChartList();
    for (int row = 0; row < charts->model()->rowCount(); ++row) {
      const QRect item = charts->visualRect(ChartListRow(charts, row));
      if (charts->viewport()->rect().contains(item))
        found.append({"chart list \"" + ChartListRow(charts, row).data().toString().toStdString() + '"',
                      QRect(charts->viewport()->mapTo(designer, item.topLeft()), item.size())});
    }
    return found;
  };
  ExpectContrastInShots(designer, u"dashboard-page"_s, places, [designer](bool) {
    ASSERT_TRUE(WaitUntil([designer] { return designer->DesignControlsEnabled(); }));
  });
}

// After Close Workspace the start page lists the sample among the recent workspaces; selected,
// its name reads whole and stands out from the selection.
TEST_F(WorkspaceScreens, TheStartPagesSelectedRecentWorkspaceStandsOutInBothThemes)
{
  FWindow->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return FWindow->IsStartPageShown(); }));
  auto* startPage = FWindow->findChild<TStartupScreenFrame*>();
  ASSERT_TRUE(startPage);
  QAbstractItemView* list = nullptr;
  QModelIndex sales;
  ASSERT_TRUE(WaitUntil([&] {
    list = qobject_cast<QAbstractItemView*>(startPage->VisibleListControl());
    if (!list)
      return false;
    const QModelIndexList found =
      list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, u"Sales"_s, 1, Qt::MatchExactly);
    sales = found.value(0);
    return sales.isValid();
  }));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sales).center());
  ASSERT_TRUE(list->selectionModel()->isSelected(sales));
  // Where the name is drawn in the list's viewport.
  const auto nameArea = [list, sales] {
    QRect name = list->visualRect(sales);
    const auto* cards = qobject_cast<QListView*>(list);
    if (cards && cards->viewMode() == QListView::IconMode)
      // A card's caption sits under its picture.
      name.setTop(name.bottom() - 2 * list->fontMetrics().height() - 4);
    else
      name.setLeft(name.left() + list->iconSize().width() + 6);
    return name;
  };
  const auto places = [startPage, list, nameArea] {
    const QRect name = nameArea();
    QList<TContrastPlace> found = LabelPlaces(startPage, startPage);
    found.append({"selected name", QRect(list->viewport()->mapTo(startPage, name.topLeft()), name.size())});
    return found;
  };
  ExpectContrastInShots(startPage, u"start-page"_s, places);

  // The name is drawn whole, not cut to a letter or two: in each theme, the columns of its place
  // that hold pixels of the text (standing out 3:1 from the selection) are at least half as many as
  // the whole name is wide in the list's font.
  const std::array<QImage, 2> pictures = DrawInBothThemes([list](bool) {
    QCoreApplication::processEvents();
    return list->viewport()->grab().toImage();
  });
  const int nameWidth = list->fontMetrics().horizontalAdvance(u"Sales"_s);
  for (const bool dark : {false, true}) {
    const QImage& picture = pictures[dark];
    const QRect area = DeviceArea(picture, nameArea()) & picture.rect();
    const QColor selection = DominantColor(picture, area);
    int textColumns = 0;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (ContrastRatio(picture.pixelColor(x, y), selection) >= MarkContrastMinimum) {
          ++textColumns;
          break;
        }
    EXPECT_GE(textColumns, nameWidth * picture.devicePixelRatio() / 2)
      << (dark ? "dark" : "light") << " theme: the selected name shows " << textColumns << " columns of text";
  }
}

// The View menu of each kind of tab (its entries differ per tab), opened from the menu bar as a
// user does, and the File menu with its Open Recent list.
TEST_F(WorkspaceScreens, TheMainMenusStandOutInBothThemes)
{
  QMenuBar* bar = FWindow->MainMenuBar();
  const auto openFromBar = [bar](const QString& caption) -> QMenu* {
    QAction* title = nullptr;
    for (QAction* action : bar->actions())
      if (action->text() == caption)
        title = action;
    if (!title)
      return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* menu = ShownPopup();
    return menu == title->menu() ? menu : nullptr;
  };
  const std::pair<std::function<void()>, QString> tabs[] = {
    {[] {}, u"view-menu-start-page"_s},
    {[this] { OpenFromList(u"Amount by Region"_s); }, u"view-menu"_s},
    {[this] { OpenFromList(u"Sales Overview"_s); }, u"view-menu-dashboard"_s},
    {[this] { FWindow->OpenDataSourceObject(DataSourceNamed(u"Orders"_s)); }, u"view-menu-data-source"_s},
  };
  for (const auto& [open, shot] : tabs) {
    SCOPED_TRACE(shot.toStdString());
    const int before = FWindow->Tabs()->Count();
    open();
    if (shot != u"view-menu-start-page"_s)
      ASSERT_TRUE(WaitUntil([&] { return FWindow->Tabs()->Count() == before + 1; }));
    QMenu* menu = openFromBar(u"&View"_s);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    ExpectMenuInShots(menu, shot);
    menu->close();
  }

  QMenu* file = openFromBar(u"&File"_s);
  ASSERT_TRUE(file);
  ExpectMenuInShots(file, u"file-menu"_s);
  QMenu* recent = FWindow->findChild<QMenu*>(u"OpenRecentMenu"_s);
  ASSERT_TRUE(recent);
  QTest::mouseMove(file, file->actionGeometry(recent->menuAction()).center());
  ASSERT_TRUE(WaitUntil([recent] { return recent->isVisible(); }));
  ASSERT_FALSE(recent->actions().isEmpty());
  ExpectMenuInShots(recent, u"open-recent-menu"_s);
  file->close();
}

// The menu of a chart's tab, opened with the right button on the tab.
TEST_F(WorkspaceScreens, ATabsMenuStandsOutInBothThemes)
{
  FWindow->OpenChartObject(Charts().first());
  TDeverirRkSmartTabs* strip = FWindow->Tabs();
  ASSERT_TRUE(WaitUntil([strip] { return strip->Count() == 2; }));
  const QPoint at = strip->Model().GetTabRect(1).center();
  QTest::mousePress(strip, Qt::RightButton, {}, at);
  QTest::mouseRelease(strip, Qt::RightButton, {}, at);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip->mapToGlobal(at));
  QApplication::sendEvent(strip, &event);
  QMenu* menu = ShownPopup();
  ASSERT_TRUE(menu);
  ASSERT_FALSE(menu->actions().isEmpty());
  ExpectMenuInShots(menu, u"tab-menu"_s);
  menu->close();
}

// A workspace just opened, before anything was changed, says in the window's status bar that
// this program keeps no change, and its tip says why; the note stands out in both themes.
TEST_F(WorkspaceScreens, TheStatusBarSaysChangesAreNotSavedBeforeTheFirstEdit)
{
  auto* bar = FWindow->findChild<QStatusBar*>(u"TntStatusBar1"_s);
  ASSERT_TRUE(bar);
  ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
  auto* note = bar->findChild<QLabel*>(u"laReadOnly"_s);
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), u"Read-only: changes are not saved"_s);
  EXPECT_EQ(note->toolTip(),
            u"This program cannot save the Workspace. What you change here lasts until the workspace is closed."_s);
  EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(note->text())) << "shown whole";
  ExpectContrastInShots(bar, u"read-only-note"_s, [bar, note] {
    return QList<TContrastPlace>{{"read-only note", QRect(note->mapTo(bar, QPoint(0, 0)), note->size())}};
  });
}

// A dashboard opened by a user who never chose a zoom shows its whole first page: the page, as
// the view draws it, lies inside the view, cut at no edge, at one and at two device pixels per
// logical pixel.
TEST_F(WorkspaceScreens, ADashboardOpensWithItsWholePageInsideTheView)
{
  StoreDashboardZoomFit(std::nullopt);
  const auto forget = qScopeGuard([] { StoreDashboardZoomFit(std::nullopt); });
  OpenFromList(u"Sales Overview"_s);
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    designer = FWindow->findChild<TChartsDashboardDesignForm*>();
    return designer && designer->VFView() && designer->VFView()->isVisible() && designer->CurrentPage();
  }));
  TVFView* view = designer->VFView();
  const TDeverirHandle page = designer->CurrentPage();
  const auto shownPage = [view, page] {
    const auto state = Engine::DVPageState(page);
    return state ? PageToView(view, page).mapRect(QRectF(QPointF(0, 0), state->Size)) : QRectF();
  };
  const QRectF room(QPointF(0, 0), QSizeF(view->ViewportSize()));
  EXPECT_TRUE(WaitUntil([&] {
    const QRectF shown = shownPage();
    return !shown.isEmpty() && room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown);
  })) << "the page at " << shownPage().x() << "," << shownPage().y() << " " << shownPage().width() << "x"
      << shownPage().height() << " in a view of " << room.width() << "x" << room.height() << " at a device pixel ratio of "
      << view->devicePixelRatioF();
  // Fitted, not merely small: the page fills the view's width or its height.
  const QRectF shown = shownPage();
  EXPECT_TRUE(shown.width() >= room.width() - 2 || shown.height() >= room.height() - 2)
    << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
}

// Each design tab offers "Present" where its pages put it and nowhere twice over: the chart's and
// the dashboard's tabs show it once in the status bar and once atop the properties pane, and the
// dashboard's page shows no tool strip of its own repeating it.
TEST_F(WorkspaceScreens, EachDesignTabShowsPresentOnceInItsStatusBarAndOnceInItsPropertiesPane)
{
  // Where a shown entry reads "Present": a button's caption, or an icon button's tip.
  const auto shownPresents = [this] {
    QStringList found;
    for (QWidget* widget : FWindow->findChildren<QWidget*>()) {
      if (!widget->isVisible())
        continue;
      QString caption;
      if (auto* button = qobject_cast<QAbstractButton*>(widget))
        caption = button->text().isEmpty() || button->text() == button->toolTip() ? button->toolTip() : button->text();
      else if (auto* colour = qobject_cast<TDeverirColorButton*>(widget))
        caption = colour->ButtonCaption().trimmed();
      if (caption.remove(u'&') == u"Present"_s)
        found.append(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                    : widget->objectName());
    }
    return found;
  };
  const QString tabs[] = {u"Amount by Region"_s, u"Sales Overview"_s};
  for (const QString& name : tabs) {
    SCOPED_TRACE(name.toStdString());
    const int before = FWindow->Tabs()->Count();
    OpenFromList(name);
    ASSERT_TRUE(WaitUntil([&] { return FWindow->Tabs()->Count() == before + 1; }));
    ASSERT_TRUE(WaitUntil([&] { return shownPresents().size() >= 2; })) << shownPresents().join(u", "_s).toStdString();
    QCoreApplication::processEvents();
    const QStringList found = shownPresents();
    EXPECT_EQ(found.size(), 2) << found.join(u", "_s).toStdString();
    EXPECT_TRUE(found.contains(u"btStatusBarPresent"_s)) << found.join(u", "_s).toStdString();
    EXPECT_EQ(found.count(u"TCustomPresentButton"_s), 1) << found.join(u", "_s).toStdString();
  }
}

// A chart's tab and a dashboard's tab, where edits are made, show the one note that changes are
// not saved in their status bar, whole, with its tip, standing out in both themes. It reads before
// the tab's own buttons, the bar's last item keeps the layout's margin from the window's right
// edge, and Qt finds nothing to complain of while the bar is filled.
TEST_F(WorkspaceScreens, TheChartAndDashboardTabsShowTheNoteThatChangesAreNotSaved)
{
  static QStringList barComplaints;
  static QtMessageHandler previous = nullptr;
  barComplaints.clear();
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(u"QStatusBar::"_s))
      barComplaints.append(message);
    else if (previous)
      previous(type, context, message);
  });
  const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
  const std::pair<std::function<void()>, QString> tabs[] = {
    {[this] { OpenFromList(u"Amount by Region"_s); }, u"read-only-note-chart"_s},
    {[this] { OpenFromList(u"Sales Overview"_s); }, u"read-only-note-dashboard"_s},
  };
  for (const auto& [open, shot] : tabs) {
    SCOPED_TRACE(shot.toStdString());
    const int before = FWindow->Tabs()->Count();
    open();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->Tabs()->Count() == before + 1; }));
    const auto shownNotes = [this] { return ShownReadOnlyNotes(FWindow); };
    ASSERT_TRUE(WaitUntil([&] { return !shownNotes().isEmpty(); }));
    const QList<QLabel*> notes = shownNotes();
    ASSERT_EQ(notes.size(), 1);
    QLabel* note = notes.first();
    EXPECT_EQ(note->text(), u"Read-only: changes are not saved"_s);
    EXPECT_EQ(note->toolTip(),
              u"This program cannot save the Workspace. What you change here lasts until the workspace is closed."_s);
    EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(note->text())) << "shown whole";
    QWidget* window = FWindow;
    auto* bar = qobject_cast<QStatusBar*>(note->parentWidget());
    ASSERT_TRUE(bar);
    auto* present = bar->findChild<QWidget*>(u"btStatusBarPresent"_s);
    ASSERT_TRUE(present);
    EXPECT_LT(note->geometry().right(), present->geometry().left()) << "the note reads before the tab's buttons";
    const int margin = bar->style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, bar);
    ASSERT_GT(margin, 0);
    for (QWidget* item : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (item->isVisible())
        EXPECT_LE(item->mapTo(window, QPoint(item->width(), 0)).x(), window->width() - margin)
          << item->objectName().toStdString() << " keeps the margin from the window's right edge";
    EXPECT_TRUE(barComplaints.isEmpty()) << barComplaints.join(u"; "_s).toStdString();
    ExpectContrastInShots(window, shot, [window, note] {
      return QList<TContrastPlace>{{"read-only note", QRect(note->mapTo(window, QPoint(0, 0)), note->size())}};
    });
  }
}

} // namespace
