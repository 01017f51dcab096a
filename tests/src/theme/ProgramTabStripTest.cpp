// The program's tab strip: the forms under its tabs, middle-click closing, tabs dragged out
// into a window of their own and windows dragged in.
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "support/MouseEvents.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The strip is 30 pixels high, so 15 is the middle of its band. Mouse positions with this y are on
// the tabs; the tests use y 120, 150 or 200 for points below the strip.
constexpr int TabMiddleY = 15;

// Each test gets a fresh window, strip and three tabs. The callbacks capture the fixture and read
// its members when they are called, so a test may fill incoming or replace a callback after SetUp
// and the strip follows the new state.
class ProgramTabStrip : public testing::Test {
protected:
  // A window with the strip on top and three pages "Form 0" .. "Form 2" under it; every page
  // counts as a form that may float.
  void SetUp() override
  {
    window.resize(600, 300);
    strip = new TDeverirRkSmartTabs(&window);
    strip->setGeometry(0, 0, 600, 30);
    // The answer is looked up at call time: the pages known so far, then incoming, which a test
    // creates later. A form that is in neither place does not count as one that may float.
    strip->IsForm = [this](QObject* object) {
      for (const auto& page : pages)
        if (page.get() == object)
          return true;
      return object == incoming.get();
    };
    for (int i = 0; i < 3; ++i) {
      pages.push_back(std::make_unique<QWidget>(&window));
      pages.back()->setWindowTitle(u"Form %1"_s.arg(i));
      strip->AddObject(pages.back()->windowTitle(), pages.back().get(), TSmartTabsModel::NoColor);
    }
    // Agrees to every close and keeps the index as it was before the tab went, so a test can tell
    // which tab was asked for and whether the callback ran at all.
    strip->OnCloseTab = [this](int index, bool& close) {
      closed.push_back(index);
      close = true;
    };
    window.show();
  }

  // isVisibleTo looks only at the hidden flags between the page and the window, so the answer does
  // not depend on whether the window itself is already on the screen.
  bool Shown(int page) const { return pages[page]->isVisibleTo(&window); }

  // The window must stay declared before pages. Members are destroyed in reverse order, so the
  // pages go first and take themselves out of the window's children; the other way round the
  // window would delete them and the unique_ptrs would delete them again.
  QWidget window;
  // Owned by the window as its child, so there is no delete here.
  TDeverirRkSmartTabs* strip = nullptr;
  std::vector<std::unique_ptr<QWidget>> pages;
  std::unique_ptr<QWidget> incoming;
  std::vector<int> closed;
};

TEST_F(ProgramTabStrip, TheActiveTabShowsItsFormAndColoursTheBar)
{
  QWidget bar(&window);
  strip->TabsColorBottomPanel = &bar;
  // The number holds red in its lowest byte: 0x0000FF is the QColor (255, 0, 0) expected from the
  // bar below.
  strip->Model().SetTabColor(0, 0x0000FF, false);
  strip->SetActiveTab(0);
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(Shown(2));
  EXPECT_EQ(bar.palette().color(QPalette::Window), QColor(255, 0, 0));
  strip->SetActiveTab(2);
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(2));
}

TEST_F(ProgramTabStrip, TheMarkerKeepsANewTabsFormHidden)
{
  QWidget extra(&window);
  extra.hide();
  // KeepHidden stops the form of the new tab from being shown. Form 2, which was added last in
  // SetUp, is checked as well: it must not be the visible one afterwards either.
  strip->AddObject(u"Extra"_s, &extra, TSmartTabsModel::NoColor, TTabChangeSender::KeepHidden);
  EXPECT_FALSE(extra.isVisibleTo(&window));
  EXPECT_FALSE(Shown(2));
}

TEST_F(ProgramTabStrip, DeletingCanSwitchBackToTheFirstTab)
{
  strip->SetActiveTab(1);
  // The flag serves one deletion: DeleteTab goes to tab 0 and clears it. The second DeleteTab(1)
  // removes Form 2, which has moved up to index 1, and tab 0 stays active without the flag.
  strip->SwitchBackToObjectsTab = true;
  strip->DeleteTab(1);
  EXPECT_EQ(strip->ActiveTab(), 0);
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(strip->SwitchBackToObjectsTab) << "once";
  strip->DeleteTab(1);
  EXPECT_EQ(strip->ActiveTab(), 0);
}

TEST_F(ProgramTabStrip, MiddleClickClosesUnpinnedTabsOnly)
{
  // Tab 0 is pinned, and x 20 falls on it, so the click there must not even ask OnCloseTab. The
  // click at x 200 falls on tab 1.
  strip->PinTab(0);
  QTest::mouseClick(strip, Qt::MiddleButton, {}, QPoint(20, TabMiddleY));
  EXPECT_TRUE(closed.empty());
  QTest::mouseClick(strip, Qt::MiddleButton, {}, QPoint(200, TabMiddleY));
  EXPECT_EQ(closed, std::vector<int>{1});
  EXPECT_EQ(strip->Count(), 2);

  // With the switch off, the same click that closed a tab before leaves the list at one entry: the
  // callback is not called.
  strip->CanMouseMiddleClick = false;
  QTest::mouseClick(strip, Qt::MiddleButton, {}, QPoint(200, TabMiddleY));
  EXPECT_EQ(closed.size(), 1u);
}

TEST_F(ProgramTabStrip, ATabDraggedOutFloatsItsForm)
{
  strip->AllowTabDrag = true;
  std::vector<QWidget*> floated;
  strip->OnFormFloat = [&](QWidget* form, QWidget* oldWindow, QPoint) {
    floated.push_back(form);
    EXPECT_EQ(oldWindow, &window);
    return nullptr;
  };
  // The press is on the second of three tabs. The first move stays on the strip, five pixels to
  // the right; the second goes to y 120, far below the 30 pixels of the strip, and that is what
  // takes the tab out.
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(250, TabMiddleY));
  SendMouseMove(*strip, QPoint(255, TabMiddleY), Qt::LeftButton);
  SendMouseMove(*strip, QPoint(255, 120), Qt::LeftButton);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(255, 120));
  // One gesture floats one form, and the tab leaves the strip with it: three tabs become two.
  ASSERT_EQ(floated.size(), 1u);
  EXPECT_EQ(floated[0], pages[1].get());
  EXPECT_EQ(strip->Count(), 2);
}

TEST_F(ProgramTabStrip, NoUndockingOfTheLastTabOrOfAPanel)
{
  strip->AllowTabDrag = true;
  int floats = 0;
  strip->OnFormFloat = [&](QWidget*, QWidget*, QPoint) {
    ++floats;
    return nullptr;
  };
  // The gesture is the one that floats a form in the test above; only the answer of IsForm
  // differs, so a count of 0 shows that this answer blocks it.
  strip->IsForm = [](QObject*) { return false; };
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(250, TabMiddleY));
  SendMouseMove(*strip, QPoint(255, TabMiddleY), Qt::LeftButton);
  SendMouseMove(*strip, QPoint(255, 120), Qt::LeftButton);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(255, 120));
  EXPECT_EQ(floats, 0);

  // Every object counts as a form again, so now only the number of tabs can prevent the float. The
  // higher index is deleted first because deleting tab 1 would move tab 2 down.
  strip->IsForm = [](QObject*) { return true; };
  strip->DeleteTab(2);
  strip->DeleteTab(1);
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, TabMiddleY));
  SendMouseMove(*strip, QPoint(55, TabMiddleY), Qt::LeftButton);
  SendMouseMove(*strip, QPoint(55, 120), Qt::LeftButton);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(55, 120));
  EXPECT_EQ(floats, 0);
  EXPECT_EQ(strip->Count(), 1);
}

TEST_F(ProgramTabStrip, AWindowDraggedOverGetsAPlaceholderTabAndLeavesIt)
{
  strip->SetActiveTab(0);
  incoming = std::make_unique<QWidget>();
  incoming->setWindowTitle(u"Chart"_s);
  // The strip must know the dragged window before TabDragOver is called, since the placeholder
  // takes its title and its object from it.
  strip->DraggingDeverirForm = incoming.get();
  const QPoint overSecondTab = strip->mapToGlobal(QPoint(250, TabMiddleY));
  // x 250 lies on the second tab, so the placeholder goes in at index 1 and the old second tab
  // moves to index 2. A repeated call at the same point must find the placeholder and not add
  // another.
  strip->TabDragOver(0, overSecondTab.x() - 40, overSecondTab);
  ASSERT_EQ(strip->Count(), 4);
  EXPECT_EQ(strip->GetTabName(1), u"Chart"_s);
  EXPECT_EQ(strip->Model().TabObject(1), incoming.get());
  EXPECT_TRUE(Shown(0)) << "nothing is shown or hidden while a window hovers";
  strip->TabDragOver(0, overSecondTab.x() - 40, overSecondTab);
  EXPECT_EQ(strip->Count(), 4) << "one placeholder only";

  // Leaving undoes the hover completely: the placeholder goes, tab 0 is still active and the strip
  // forgets the window.
  strip->TabDragLeave();
  EXPECT_EQ(strip->Count(), 3);
  EXPECT_EQ(strip->ActiveTab(), 0);
  EXPECT_EQ(strip->DraggingDeverirForm, nullptr);
}

TEST_F(ProgramTabStrip, AWindowDroppedRightOfTheTabsDocksThere)
{
  QWidget dockSite(&window);
  strip->DockSiteControl = &dockSite;
  std::vector<std::pair<QWidget*, QWidget*>> docked;
  strip->OnFormDock = [&](QWidget* form, QWidget* site) { docked.emplace_back(form, site); };
  incoming = std::make_unique<QWidget>();
  incoming->setWindowTitle(u"Dashboard"_s);
  strip->DraggingDeverirForm = incoming.get();
  strip->resize(600, 30);
  strip->DeleteTab(2); // two tabs of 282: room right of them
  // This point is beyond the middle of the last tab, so the placeholder is appended at index 2 and
  // not inserted between the tabs.
  const QPoint rightOfTabs = strip->mapToGlobal(QPoint(560, TabMiddleY));
  strip->TabDragOver(0, rightOfTabs.x(), rightOfTabs);
  ASSERT_EQ(strip->Count(), 3);
  EXPECT_EQ(strip->GetTabName(2), u"Dashboard"_s);
  // The drop reports the form together with DockSiteControl once, then clears DraggingDeverirForm
  // so that a later hover starts anew.
  strip->TabDrop();
  ASSERT_EQ(docked.size(), 1u);
  EXPECT_EQ(docked[0].first, incoming.get());
  EXPECT_EQ(docked[0].second, &dockSite);
  EXPECT_EQ(strip->DraggingDeverirForm, nullptr);
}

TEST_F(ProgramTabStrip, AMovingWindowIsOverTheStripOnlyOverItsBand)
{
  QWidget moving;
  // The moving window starts at x 700, a hundred pixels right of the 600 pixel wide window, so it
  // never overlaps the strip. The results below therefore come from the point passed in, not from
  // the window's rectangle.
  moving.setGeometry(QRect(window.mapToGlobal(QPoint(700, 0)), QSize(100, 100)));
  const QPoint overBand = strip->mapToGlobal(QPoint(100, TabMiddleY));
  const QPoint belowStrip = strip->mapToGlobal(QPoint(100, 200));
  EXPECT_FALSE(strip->IsControlOver(&moving, false, belowStrip));
  EXPECT_FALSE(strip->ShowFormTimerActive());
  EXPECT_TRUE(strip->IsControlOver(&moving, false, overBand));
  // A window that is already active need not come forward, and whether it is active depends on the
  // platform the tests run on, so the timer is checked only when it is not.
  if (!window.isActiveWindow()) {
    // The strip's window comes forward after a second over it.
    EXPECT_TRUE(strip->ShowFormTimerActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->ShowFormTimerActive(); }, 20000));
  }
  EXPECT_FALSE(strip->IsControlOver(&moving, true, belowStrip));
  EXPECT_FALSE(strip->ShowFormTimerActive());
}

TEST_F(ProgramTabStrip, TheWheelElsewhereReachesTheActiveForm)
{
  // Counts the wheel events that arrive, and accepts them so that they do not travel on to the
  // parent.
  struct TWheelRecorder : QWidget {
    using QWidget::QWidget;
    int wheels = 0;
    void wheelEvent(QWheelEvent* event) override
    {
      ++wheels;
      event->accept();
    }
  };
  auto* form = new TWheelRecorder(&window);
  strip->AddObject(u"Form 3"_s, form, TSmartTabsModel::NoColor);
  auto wheel = [this](QPoint at) {
    // The event is sent straight to the strip even when the point is below it. The strip itself
    // has to see that y 150 is outside its 30 pixels and pass the event to the form of the active
    // tab.
    QWheelEvent event(at, strip->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &event);
  };
  wheel(QPoint(100, TabMiddleY));
  EXPECT_EQ(form->wheels, 0) << "over the strip the wheel scrolls the strip";
  wheel(QPoint(100, 150));
  EXPECT_EQ(form->wheels, 1);
}

TEST_F(ProgramTabStrip, TheContextMenuListsHostItemsThenTabs)
{
  strip->OnCustomPopupMenuItems = [](QMenu& menu, bool& includeTabs) {
    menu.addAction(u"Close All"_s);
    includeTabs = true;
  };
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), strip->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(strip, &event);
  // The menu can be looked up here because the strip opens it without waiting: sendEvent has
  // returned while the menu still exists as the strip's child.
  auto* menu = strip->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* action : menu->actions())
    captions << (action->isSeparator() ? u"-"_s : action->text());
  EXPECT_EQ(captions, QStringList({u"Close All"_s, u"-"_s, u"Form 0"_s, u"Form 1"_s, u"Form 2"_s}));
  // Index 3 counts the separator: 0 is the host's item, 1 the separator, 2 Form 0 and 3 Form 1,
  // which is tab 1.
  menu->actions()[3]->trigger();
  EXPECT_EQ(strip->ActiveTab(), 1);
  menu->close();
}

} // namespace

namespace {

TEST(ProgramTabStripTheme, TakesTheDarkAndLightColours)
{
  TDeverirRkSmartTabs strip;
  // The light colours are there before any ApplyTheme call.
  EXPECT_EQ(strip.Model().ColorTabActive(), 0xEFEFEFu);
  EXPECT_EQ(strip.ColorBrdActive, 0x808080u);
  strip.ApplyTheme(true);
  EXPECT_TRUE(strip.DarkTheme);
  EXPECT_EQ(strip.Model().ColorTabActive(), 0x404040u);
  EXPECT_EQ(strip.ColorBackground, 0x282828u);
  EXPECT_EQ(strip.ColorTabHot, 0x585858u);
  EXPECT_EQ(strip.ColorBrdInActive, 0x505050u);
  // The tab is added after the dark theme was applied, so its colour must come from the current
  // theme colours and not from those the strip started with.
  strip.AddTab(u"Start"_s);
  EXPECT_EQ(strip.Model().TabColor(0), 0x404040u) << "new tabs take the theme's tab colour";
  strip.ApplyTheme(false);
  EXPECT_FALSE(strip.DarkTheme);
  EXPECT_EQ(strip.ColorBackground, clBtnFace);
}

} // namespace
