// The program-wide window list: the Window menu built from it, Ctrl+Tab switching through
// windows and the tabs of secondary windows, and bringing a window or a tab to the front.
#include "forms/Dock2Form.h"
#include "forms/WindowBaseForm.h"
#include "theme/ProgramTabStrip.h"

#include "FormsFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Has no tab strip, so Active() reports it by its caption.
class TTestWindow : public TWindowBaseForm {
public:
  explicit TTestWindow(const QString& caption, int iconIndex = 0)
  {
    setWindowTitle(caption);
    FIconIndex = iconIndex;
  }
};

// Serves both ways: docked as a tab by Secondary(), or standing alone as a window of its own.
class TListedTab : public TDockableBaseForm {
public:
  explicit TListedTab(const QString& caption) { setWindowTitle(caption); }
};

class WindowListTest : public FormsFixture {
protected:
  // A secondary window holding one tab per caption.
  TDock2Form* Secondary(const QString& caption, const QStringList& tabs)
  {
    auto* window = new TDock2Form();
    window->setWindowTitle(caption);
    for (const QString& name : tabs) {
      auto* tab = new TListedTab(name);
      window->DeverirRkSmartTabs->AddObject(name, tab, TSmartTabsModel::NoColor);
      tab->DockForm(window->PanelDockHost, false);
      // Keyed by caption, so a caption used twice in one test would leave just the later tab to be
      // found here.
      FTabs[name] = tab;
    }
    // The first tab is showing at the start, which is why the Ctrl+Tab walk enters this window at
    // t1.
    window->DeverirRkSmartTabs->SetActiveTab(0);
    // Set again after the docking and the tab change, so that the window ends up with the given
    // caption whatever those steps did to it.
    window->setWindowTitle(caption);
    FOwned.emplace_back(window);
    return window;
  }
  TTestWindow* Window(const QString& caption, int iconIndex = 0)
  {
    auto* window = new TTestWindow(caption, iconIndex);
    FOwned.emplace_back(window);
    return window;
  }
  static QStringList Items(QMenu& menu)
  {
    QStringList items;
    // A separator becomes "-" and a checked item gets " [x]" after its text, so one list
    // comparison covers order, captions and check marks.
    for (QAction* action : menu.actions())
      items << (action->isSeparator() ? u"-"_s : action->text()) + (action->isChecked() ? u" [x]"_s : QString());
    return items;
  }
  // The active window's caption, or for a window with a tab strip the tab it shows.
  static QString Active()
  {
    QWidget* active = QApplication::activeWindow();
    // An empty string means that no window of the program is active.
    if (!active)
      return {};
    if (TDeverirRkSmartTabs* tabs = GetWindowTabStrip(active))
      return u"tab "_s + tabs->GetTabName(tabs->ActiveTab());
    return active->windowTitle();
  }
  void Activate(QWidget* window)
  {
    window->activateWindow();
    // Activation arrives through the event loop, hence the wait. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_TRUE(WaitUntil([window] { return QApplication::activeWindow() == window; }));
  }

  // Deletes its windows along with the fixture, so a test must not delete a window made by
  // Window() or Secondary() itself.
  std::vector<std::unique_ptr<QWidget>> FOwned;
  QHash<QString, QPointer<TListedTab>> FTabs;
};

TEST_F(WindowListTest, TheWindowMenuListsWindowsAndSecondaryTabsByCaptionAndEndsWithNextWindow)
{
  TTestWindow* beta1 = Window(u"beta"_s, 5);
  Window(u"Alpha"_s, 6);
  Window(u"beta"_s, 7);
  Secondary(u"gamma"_s, {u"chart"_s, u"Dashboard"_s});
  QMenu menu;
  QAction nextWindow(u"Next Window"_s);
  beta1->DrawWindowMenu(&menu, &nextWindow);
  // The order ignores case: by character code "Dashboard" would come before "beta" and "chart".
  // The secondary window is listed as well as its tabs.
  EXPECT_EQ(Items(menu), (QStringList{u"Alpha"_s, u"beta [x]"_s, u"beta"_s, u"chart"_s, u"Dashboard"_s, u"gamma"_s,
                                      u"-"_s, u"Next Window"_s}));
  EXPECT_EQ(menu.actions()[1]->data().toUInt(), beta1->FormID()) << "equal captions keep their list order";
  EXPECT_TRUE(menu.actions()[1]->icon().isNull()) << "the calling window has no image";
  EXPECT_EQ(menu.actions().last(), &nextWindow);
  EXPECT_EQ(nextWindow.shortcut(), QKeySequence(u"Ctrl+Tab"_s));

  // Drawn again, the menu is rebuilt, not extended.
  beta1->DrawWindowMenu(&menu, &nextWindow);
  // Six windows and tabs, the separator and Next Window.
  EXPECT_EQ(menu.actions().size(), 8);
}

TEST_F(WindowListTest, AWindowAloneIsListedCheckedBeforeTheSeparator)
{
  QMenu menu;
  QAction nextWindow(u"Next Window"_s);
  TListedTab lone(u"lone"_s);
  lone.DrawWindowMenu(&menu, &nextWindow);
  EXPECT_EQ(Items(menu), (QStringList{u"lone [x]"_s, u"-"_s, u"Next Window"_s}));
}

TEST_F(WindowListTest, ChoosingAWindowItemBringsThatWindowToTheFront)
{
  TTestWindow* first = Window(u"first"_s);
  TTestWindow* second = Window(u"second"_s);
  first->show();
  second->show();
  Activate(first);
  QMenu menu;
  QAction nextWindow(u"Next Window"_s);
  first->DrawWindowMenu(&menu, &nextWindow);
  // Item 1 is "second", as "first" sorts before it.
  menu.actions()[1]->trigger();
  EXPECT_TRUE(WaitUntil([] { return Active() == u"second"_s; })) << Active().toStdString();
}

TEST_F(WindowListTest, CtrlTabWalksTheTabsOfASecondaryWindowBeforeMovingToTheNextWindowAndWraps)
{
  TTestWindow* first = Window(u"first"_s);
  TDock2Form* secondary = Secondary(u"secondary"_s, {u"t1"_s, u"t2"_s});
  TTestWindow* last = Window(u"last"_s);
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (QWidget* window : {static_cast<QWidget*>(first), static_cast<QWidget*>(secondary), static_cast<QWidget*>(last)})
    window->show();
  Activate(first);
  // The secondary window counts once here, although the walk below stops at each of its tabs.
  EXPECT_EQ(SwitchableWindowList(), (QList<TWindowBaseForm*>{first, secondary, last}));
  EXPECT_EQ(SwitchableWindowIndex(), 0);

  // Both calls go to first whichever window is active, so the move has to start from the active
  // window and not from the object called. Each step waits for its result, because the next one
  // starts from there.
  const auto step = [&](bool forward, const QString& expected) {
    if (forward)
      first->NextWindow();
    else
      first->PreviousWindow();
    EXPECT_TRUE(WaitUntil([&] { return Active() == expected; }))
      << Active().toStdString() << " instead of " << expected.toStdString();
  };
  step(true, u"tab t1"_s);
  step(true, u"tab t2"_s);
  step(true, u"last"_s);
  step(true, u"first"_s);
  step(false, u"last"_s);
  // Going back, the secondary window is entered at t2, both its last tab and the one it was left
  // on.
  step(false, u"tab t2"_s);
  step(false, u"tab t1"_s);
  step(false, u"first"_s);
}

TEST_F(WindowListTest, NothingSwitchesWhenTheWindowActivatedLastIsGone)
{
  // Not made by Window(): the test deletes it itself, and FOwned would delete it a second time.
  auto* gone = new TTestWindow(u"gone"_s);
  TTestWindow* other = Window(u"other"_s);
  gone->show();
  other->show();
  Activate(gone);
  delete gone;
  // With -1 there is no place to move on from, so NextWindow() must leave the other window
  // inactive.
  EXPECT_EQ(SwitchableWindowIndex(), -1);
  other->NextWindow();
  // Lets an activation requested by mistake take effect before the check.
  QApplication::processEvents();
  EXPECT_NE(Active(), u"other"_s);
}

TEST_F(WindowListTest, BringingATabFormToTheFrontActivatesItsTabAndRaisesItsWindow)
{
  TTestWindow* elsewhere = Window(u"elsewhere"_s);
  TDock2Form* secondary = Secondary(u"secondary"_s, {u"t1"_s, u"t2"_s, u"t3"_s});
  elsewhere->show();
  secondary->show();
  Activate(elsewhere);
  // The form passed is the docked tab, not its window; t3 was added third and so has index 2.
  TWindowBaseForm::BringWindowToFront(FTabs[u"t3"_s]);
  EXPECT_EQ(secondary->DeverirRkSmartTabs->ActiveTab(), 2);
  EXPECT_TRUE(WaitUntil([] { return Active() == u"tab t3"_s; })) << Active().toStdString();

  // A minimised window comes back normal.
  elsewhere->showMinimized();
  TWindowBaseForm::BringWindowToFront(elsewhere);
  EXPECT_FALSE(elsewhere->isMinimized());

  // A tab form outside a tab-strip window, or a plain widget, is left alone.
  TListedTab loose(u"loose"_s);
  QWidget holder;
  loose.setParent(&holder);
  TWindowBaseForm::BringWindowToFront(&loose);
  QWidget plain;
  TWindowBaseForm::BringWindowToFront(&plain);
  // It was never shown, so being visible would mean that the call had acted on it.
  EXPECT_FALSE(plain.isVisible());
  // holder is destroyed before loose and deletes its children; without this it would delete an
  // object that lives on the stack.
  loose.setParent(nullptr);
}

} // namespace
