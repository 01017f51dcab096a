// Tab forms moving between windows: floating out of a secondary tab window and docking back,
// focus mode, scaling deferred while a docked tab is hidden, wheel turns routed to the control
// under the pointer and grid column widths kept in the settings store.
#include "forms/Dock2Form.h"
#include "forms/DockableBaseForm.h"
#include "forms/FormPlacement.h"
#include "platform/DeverirRegistry.h"
#include "theme/ProgramTabStrip.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/ScreenScale.h"

#include "FormsFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Moves real tab forms between secondary windows and checks which window, owner control, strip
// order and bounds each move leaves behind. DockingTest builds the windows and keeps guarded
// pointers to tabs and windows, because closing either is often the outcome being tested. Focus
// mode steps and window deletions are queued, so a test first waits for the step or flushes
// deferred deletes and then looks at the result. Wheel tests send hand-made events straight to a
// form, and the column width tests save and load through a temporary registry at several screen
// scales and zoom ratios.
class TTestTab : public TDockableBaseForm {
public:
  explicit TTestTab(const QString& caption)
  {
    setWindowTitle(caption);
    Edit = new QLineEdit(this);
  }
  QLineEdit* Edit;
  QList<Qt::CursorShape> ScaledUnderCursor;

  void ScaleForPPI(int NewPPI) override
  {
    // Worked out before the inherited call, since that call may change the state. A form that has
    // an owner control but is not visible is expected to put the scaling off, so such a call
    // leaves no entry in the list.
    const bool applies = !(OwnerWinControl() && !isVisible());
    if (applies)
      ScaledUnderCursor << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    TDockableBaseForm::ScaleForPPI(NewPPI);
  }
};

// Qt does not run deferred deletes in a plain event pass outside the event loop, so they are sent
// by hand. The null receiver means the deletes of all objects, and without this a window closed
// through a deferred delete would still look alive to its QPointer.
void FlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class DockingTest : public FormsFixture {
protected:
  // A secondary window holding one tab per caption, shown, with the given tab active.
  QPointer<TDock2Form> WindowWithTabs(const QStringList& captions, int active, bool show = true)
  {
    auto* window = new TDock2Form();
    for (const QString& caption : captions) {
      auto* tab = new TTestTab(caption);
      // The strip entry carries the form itself as its object, which is how Captions later finds
      // the form again. The entry is added before the form is docked.
      window->DeverirRkSmartTabs->AddObject(caption, tab, TSmartTabsModel::NoColor);
      tab->DockForm(window->PanelDockHost, false);
      FTabs << tab;
    }
    // Activating comes after the loop because the index refers to a tab that must already be in
    // the strip. The bounds are set before showing, so tests can compare against a window that had
    // them from the start.
    window->DeverirRkSmartTabs->SetActiveTab(active);
    window->setGeometry(40, 50, 500, 400);
    window->setVisible(show);
    FWindows << window;
    return window;
  }
  static QStringList Captions(TDock2Form* window)
  {
    QStringList captions;
    // Reads the title from each form held by the strip, not from the strip's own text, so a
    // comparison checks both the order and which forms are there.
    for (int i = 0; i < window->DeverirRkSmartTabs->Count(); ++i)
      captions << qobject_cast<QWidget*>(window->DeverirRkSmartTabs->Model().TabObject(i))->windowTitle();
    return captions;
  }
  void TearDown() override
  {
    // The list holds guarded pointers, so a window that closed during the test reads as null here
    // and deleting it does nothing.
    for (const QPointer<TDock2Form>& window : FWindows)
      delete window.data();
    // Whatever the windows left queued is destroyed before the base fixture is torn down.
    FlushDeferredDeletes();
    FormsFixture::TearDown();
  }
  bool WaitForFocusModeStep(TTestTab* tab)
  {
    // True means that no step is pending; it says nothing about whether the form is now in focus
    // mode or out of it. Callers therefore check IsFocusMode or the window afterwards.
    return WaitUntil([tab] { return !tab->FocusModeInfo().focusModeHandling; });
  }

  QList<QPointer<TTestTab>> FTabs;
  QList<QPointer<TDock2Form>> FWindows;
};

TEST_F(DockingTest, ATabDraggedOutFloatsIntoAWindowOfItsOwnAndDocksBackAsTheSameForm)
{
  QPointer<TDock2Form> home = WindowWithTabs({u"one"_s, u"two"_s, u"three"_s}, 1);
  TTestTab* tab = FTabs[1];
  tab->Edit->setText(u"typed before floating"_s);
  const uint32_t id = tab->FormID();

  // The strip removes the tab, then asks for the new window at the drop point.
  TDeverirRkSmartTabs* strip = home->DeverirRkSmartTabs;
  strip->DeleteTab(1);
  // The strip's handlers are called directly in place of a mouse drag, so the test has to keep the
  // strip's own order: entry removed first, new window requested second.
  QWidget* floated = strip->OnFormFloat(tab, home, QPoint(70, 90));
  auto* secondary = qobject_cast<TDock2Form*>(floated);
  ASSERT_NE(secondary, nullptr);
  // Storing the pointer has two uses: teardown deletes the window if the test stops early, and the
  // guarded copy can be asked later whether the window has gone, which the raw pointer cannot.
  FWindows << secondary;
  EXPECT_NE(secondary, home.data());
  EXPECT_EQ(tab->window(), secondary);
  EXPECT_EQ(tab->OwnerWinControl(), secondary->PanelDockHost);
  EXPECT_EQ(Captions(secondary), QStringList{u"two"_s});
  // isVisibleTo asks whether the strip itself is hidden, whatever the state of the window around
  // it.
  EXPECT_FALSE(secondary->plTabs->isVisibleTo(secondary)) << "one tab: no strip";
  EXPECT_EQ(secondary->pos(), QPoint(70, 90));
  EXPECT_EQ(secondary->size(), home->size()) << "the new window takes the old window's bounds";
  EXPECT_TRUE(secondary->isVisible());
  EXPECT_TRUE(tab->isVisible());
  EXPECT_FALSE(tab->UnderDockingOrFloating());
  EXPECT_EQ(Captions(home), (QStringList{u"one"_s, u"three"_s}));

  // Dropped back on the first window's strip: the placeholder tab is already there.
  home->DeverirRkSmartTabs->AddObject(u"two"_s, tab, TSmartTabsModel::NoColor);
  // The form is docked into its first window before the second one is told to drop it. By the time
  // the emptied window closes, the form already belongs elsewhere and is not destroyed along with
  // it.
  home->DeverirRkSmartTabs->OnFormDock(tab, home->PanelDockHost);
  secondary->DeleteTabAndCheckClose(tab, true);
  FlushDeferredDeletes();
  EXPECT_TRUE(FWindows.last().isNull()) << "the emptied window closes";
  EXPECT_EQ(tab->window(), home.data());
  EXPECT_EQ(tab->OwnerWinControl(), home->PanelDockHost);
  EXPECT_EQ(tab->FormID(), id);
  EXPECT_TRUE(IsFormIDAlive(id));
  EXPECT_EQ(tab->Edit->text(), u"typed before floating"_s);
  // The strip entry was appended by hand, so the tab comes back last and not at its old index 1.
  EXPECT_EQ(Captions(home), (QStringList{u"one"_s, u"three"_s, u"two"_s}));
  EXPECT_TRUE(home->plTabs->isVisibleTo(home));
}

TEST_F(DockingTest, ADestroyedTabLeavesItsWindowAndTheLastOneClosesIt)
{
  QPointer<TDock2Form> window = WindowWithTabs({u"one"_s, u"two"_s}, 0);
  delete FTabs[0].data();
  EXPECT_EQ(Captions(window), QStringList{u"two"_s});
  EXPECT_FALSE(window->plTabs->isVisibleTo(window));
  delete FTabs[1].data();
  // The tab is deleted at once but its window goes through a deferred delete, so the null check
  // has to come after the flush.
  FlushDeferredDeletes();
  EXPECT_TRUE(window.isNull());
}

// Which neighbours of the middle tab are closed during focus mode, and the order after it.
struct TNeighbourCase {
  // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
  // digits or underscores.
  const char* Name;
  bool ClosePrevious;
  bool CloseNext;
  // Captions expected in the strip at the end. The place of "two" in this list is also the
  // expected active index.
  QStringList Order;
};

class FocusModeNeighbours : public DockingTest, public testing::WithParamInterface<TNeighbourCase> {};

TEST_P(FocusModeNeighbours, TheTabFloatsOverTheWholeMonitorAndComesBackBetweenItsNeighbours)
{
  const TNeighbourCase& c = GetParam();
  // The window stays hidden: shown, its deletion after the tab came back from the full-screen
  // window crashes now and then inside the offscreen platform's backing store.
  QPointer<TDock2Form> home = WindowWithTabs({u"one"_s, u"two"_s, u"three"_s, u"four"_s}, 1, false);
  QPointer<TTestTab> tab = FTabs[1];

  tab->FocusModeExecute();
  // The call just queues the step, so the mode must still be off here. An implementation that
  // switched at once would fail on this line.
  EXPECT_FALSE(tab->IsFocusMode()) << "the step runs after the current event";
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  ASSERT_TRUE(tab->IsFocusMode());
  QPointer<QWidget> focusWindow = tab->window();
  // Registered right away so that teardown removes the full-screen window even if a later
  // assertion ends the test.
  FWindows << qobject_cast<TDock2Form*>(focusWindow.data());
  EXPECT_NE(focusWindow.data(), home.data());
  EXPECT_TRUE(focusWindow->isFullScreen());
  EXPECT_EQ(focusWindow->geometry(), focusWindow->screen()->geometry());
  EXPECT_EQ(Captions(home), (QStringList{u"one"_s, u"three"_s, u"four"_s}));
  EXPECT_EQ(tab->FocusModeInfo().originalTopForm, home.data());
  EXPECT_EQ(tab->GetOriginalSmartTabControlBeforeFocus(), home->DeverirRkSmartTabs);

  // FTabs follows the order of creation and keeps its entries when a form dies, so index 2 still
  // means "three" after "one" has been deleted.
  if (c.ClosePrevious)
    delete FTabs[0].data();
  if (c.CloseNext)
    delete FTabs[2].data();
  tab->FocusModeExecute();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  FlushDeferredDeletes();
  EXPECT_FALSE(tab->IsFocusMode());
  EXPECT_TRUE(focusWindow.isNull()) << "the focus window closes";
  EXPECT_EQ(tab->window(), home.data());
  EXPECT_EQ(Captions(home), c.Order);
  // With "one" closed the order is two, three, four and the active index is 0; in the other cases
  // it is 1.
  EXPECT_EQ(home->DeverirRkSmartTabs->ActiveTab(), c.Order.indexOf(u"two"_s));
}

// A surviving neighbour fixes the place: after "one" if it is still there, otherwise before
// "three". With both gone, nothing marks the old position and "two" goes to the end, behind
// "four".
INSTANTIATE_TEST_SUITE_P(
  Docking, FocusModeNeighbours,
  testing::Values(TNeighbourCase{"BothKept", false, false, {u"one"_s, u"two"_s, u"three"_s, u"four"_s}},
                  TNeighbourCase{"PreviousClosed", true, false, {u"two"_s, u"three"_s, u"four"_s}},
                  TNeighbourCase{"NextClosed", false, true, {u"one"_s, u"two"_s, u"four"_s}},
                  TNeighbourCase{"BothClosed", true, true, {u"four"_s, u"two"_s}}),
  [](const testing::TestParamInfo<TNeighbourCase>& info) { return std::string(info.param.Name); });

TEST_F(DockingTest, WhenTheWindowTheTabCameFromIsGoneFocusModeEndsInTheFloatingWindow)
{
  QPointer<TDock2Form> home = WindowWithTabs({u"one"_s, u"two"_s}, 1);
  // Copied now, because the window will no longer exist when its bounds are compared at the end.
  const QRect homeBounds = home->geometry();
  TTestTab* tab = FTabs[1];
  tab->FocusModeExecute();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  QPointer<QWidget> focusWindow = tab->window();
  FWindows << qobject_cast<TDock2Form*>(focusWindow.data());
  // While "two" is in its focus window, "one" is the last tab at home, so deleting it closes the
  // home window and leaves no place to return to.
  delete FTabs[0].data();
  FlushDeferredDeletes();
  ASSERT_TRUE(home.isNull()) << "its last tab gone, the window closed";
  tab->FocusModeExecute();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  ASSERT_FALSE(focusWindow.isNull());
  // The focus window is kept and turned into a normal one. It leaves full screen and takes the
  // bounds the lost window had, 500 by 400 at (40, 50).
  EXPECT_EQ(tab->window(), focusWindow.data());
  EXPECT_FALSE(focusWindow->isFullScreen());
  EXPECT_EQ(focusWindow->geometry(), homeBounds);
}

TEST_F(DockingTest, FocusModeOnTheOnlyTabMakesItsOwnWindowFillTheMonitorAndRestoresItAfterwards)
{
  QPointer<TDock2Form> window = WindowWithTabs({u"only"_s}, 0);
  const QRect bounds = window->geometry();
  TTestTab* tab = FTabs[0];
  tab->FocusModeExecute();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  // With no other tab to leave behind, no second window is made: the form's own window goes full
  // screen and later gets its old bounds back.
  EXPECT_EQ(tab->window(), window.data());
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_EQ(window->geometry(), window->screen()->geometry());
  tab->FocusModeExecute();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  EXPECT_FALSE(tab->IsFocusMode());
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_EQ(window->geometry(), bounds);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(DockingTest, F11TogglesFocusModeOnATabFormButNotOnTheSecondaryWindowItself)
{
  QPointer<TDock2Form> window = WindowWithTabs({u"only"_s}, 0);
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QApplication::sendEvent(window, &f11);
  // sendEvent returns after the key has been handled, so a request would already show in this
  // flag. No waiting is needed to prove that nothing was started.
  EXPECT_FALSE(window->FocusModeInfo().focusModeHandling);
  QApplication::sendEvent(FTabs[0], &f11);
  ASSERT_TRUE(WaitForFocusModeStep(FTabs[0]));
  EXPECT_TRUE(FTabs[0]->IsFocusMode());
  EXPECT_FALSE(window->IsFocusMode());
}

TEST_F(DockingTest, AScaleChangeReachingAHiddenDockedTabWaitsUntilItIsShown)
{
  QPointer<TDock2Form> window = WindowWithTabs({u"one"_s, u"two"_s}, 0);
  TTestTab* hidden = FTabs[1];
  ASSERT_FALSE(hidden->isVisible());
  const int before = hidden->CurrentPPI();
  // If the tab starts at 96, the request is for 192: it is kept as pending while the current value
  // stays 96. Showing the tab applies it and resets the pending value to 0.
  hidden->ScaleForPPI(before * 2);
  EXPECT_EQ(hidden->PendingPPI(), before * 2);
  EXPECT_EQ(hidden->CurrentPPI(), before);
  EXPECT_TRUE(hidden->ScaledUnderCursor.isEmpty());

  window->DeverirRkSmartTabs->SetActiveTab(1);
  ASSERT_TRUE(hidden->isVisible());
  EXPECT_EQ(hidden->CurrentPPI(), before * 2);
  EXPECT_EQ(hidden->PendingPPI(), 0);
  // One entry proves the delayed scaling ran once, and its shape proves the wait cursor was
  // already set at that moment. The next check makes sure the cursor was taken off again.
  EXPECT_EQ(hidden->ScaledUnderCursor, QList<Qt::CursorShape>{Qt::WaitCursor});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A visible tab scales at once.
  hidden->ScaleForPPI(before);
  EXPECT_EQ(hidden->CurrentPPI(), before);
  EXPECT_EQ(hidden->PendingPPI(), 0);
}

class TToolBarTab : public TTestTab {
public:
  TToolBarTab() : TTestTab(u"tools"_s)
  {
    auto* layout = new QVBoxLayout(this);
    Bar = new QToolBar(this);
    Bar->addAction(u"Run"_s);
    layout->addWidget(Bar);
    layout->addWidget(Edit);
    Menu = new QMenuBar(this);
    SetMainMenuBar(Menu);
  }
  QToolBar* Bar;
  QMenuBar* Menu;
};

TEST_F(DockingTest, TheToolBarMovesIntoAPanelWithTheFocusModeButtonAtItsRight)
{
  auto* tab = new TToolBarTab();
  QPointer<TDock2Form> window = new TDock2Form();
  FWindows << window;
  window->DeverirRkSmartTabs->AddObject(u"tools"_s, tab, TSmartTabsModel::NoColor);
  tab->DockForm(window->PanelDockHost, false);
  EXPECT_TRUE(tab->Menu->isVisibleTo(tab)) << "outside a workspace window the tab shows its menu bar";
  tab->SetMainMenuBarVisible(false);
  EXPECT_FALSE(tab->Menu->isVisibleTo(tab));

  tab->AddFocusModeButtonIfToolBar();
  // Asking for the button before SetToolBar must do nothing, so the order of these calls is part
  // of the test.
  EXPECT_EQ(tab->BtFocusMode(), nullptr) << "no tool bar, no button";
  tab->SetToolBar(tab->Bar);
  EXPECT_EQ(tab->Bar->height(), tab->GetScaledValue(27));
  tab->AddFocusModeButtonIfToolBar();
  ASSERT_NE(tab->ToolBarPanel(), nullptr);
  ASSERT_NE(tab->BtFocusMode(), nullptr);
  EXPECT_EQ(tab->Bar->parentWidget(), tab->ToolBarPanel());
  EXPECT_EQ(tab->BtFocusModePanel()->parentWidget(), tab->ToolBarPanel());
  // The tool bar takes index 0 of the panel's layout, which puts the button's panel at 1.
  EXPECT_EQ(tab->ToolBarPanel()->layout()->indexOf(tab->BtFocusModePanel()), 1) << "right of the tool bar";
  EXPECT_EQ(tab->BtFocusMode()->toolTip(), u"Enter Focus Mode (F11)"_s);

  window->show();
  tab->BtFocusMode()->click();
  ASSERT_TRUE(WaitForFocusModeStep(tab));
  EXPECT_TRUE(tab->IsFocusMode());
  // Fetched again because entering focus mode replaces the button; a pointer kept from before the
  // click could be stale.
  ASSERT_NE(tab->BtFocusMode(), nullptr);
  EXPECT_EQ(tab->BtFocusMode()->toolTip(), u"Exit Focus Mode (F11)"_s);
  // The search goes through all nested children, so an old button left in the panel would raise
  // the count to 2.
  EXPECT_EQ(tab->ToolBarPanel()->findChildren<QToolButton*>(u"BtFocusMode"_s).size(), 1) << "the button is replaced";
}

class TWheelTarget : public QWidget {
public:
  using QWidget::QWidget;
  int Turns = 0;

protected:
  void wheelEvent(QWheelEvent* event) override
  {
    ++Turns;
    event->accept();
  }
};

TEST_F(DockingTest, AWheelTurnReachingTheFormGoesToTheEnabledControlUnderThePointer)
{
  TTestTab tab(u"wheel"_s);
  tab.setGeometry(0, 0, 300, 200);
  // Takes the edit out of the way, so that the panel and the target are the controls a position
  // can fall on.
  tab.Edit->hide();
  auto* panel = new QWidget(&tab);
  panel->setGeometry(0, 0, 150, 200);
  auto* target = new TWheelTarget(panel);
  // The target covers 10 to 109 in both directions, so (50, 50) hits it. The panel ends at x =
  // 149, so (250, 50) falls on the bare form.
  target->setGeometry(10, 10, 100, 100);
  tab.show();

  const auto turnAt = [&](QPoint local) {
    const QPointF global = tab.mapToGlobal(QPointF(local));
    QWheelEvent event(QPointF(local), global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // A new wheel event starts out accepted. Clearing that first means the returned value shows
    // what the form decided.
    event.ignore();
    QApplication::sendEvent(&tab, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(turnAt(QPoint(50, 50)));
  EXPECT_EQ(target->Turns, 1);
  EXPECT_TRUE(turnAt(QPoint(250, 50))) << "a turn over no control is swallowed";
  EXPECT_EQ(target->Turns, 1);
  // The same point now finds a disabled control: the turn is still accepted by the form, but the
  // count stays at 1.
  target->setEnabled(false);
  EXPECT_TRUE(turnAt(QPoint(50, 50)));
  EXPECT_EQ(target->Turns, 1) << "a disabled control gets nothing";
}

class TWheelForm : public TBaseForm {
public:
  int OwnTurns = 0;

protected:
  void wheelEvent(QWheelEvent* event) override
  {
    ++OwnTurns;
    event->accept();
  }
};

// Counts the turn but leaves it unaccepted, which tells a sub-form that merely saw the event from
// one that handled it.
class TIgnoringWidget : public QWidget {
public:
  int Turns = 0;

protected:
  void wheelEvent(QWheelEvent* event) override
  {
    ++Turns;
    event->ignore();
  }
};

TEST(ForwardMouseWheel, ATurnTheSubFormLeavesUnhandledReachesTheFormItself)
{
  TWheelForm form;
  TWheelTarget handling;
  TIgnoringWidget ignoring;
  const auto forward = [&](QWidget* subForm) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    form.ForwardMouseWheelToSubForm(subForm, &event);
  };
  forward(&handling);
  EXPECT_EQ(handling.Turns, 1);
  EXPECT_EQ(form.OwnTurns, 0);
  forward(&ignoring);
  EXPECT_EQ(ignoring.Turns, 1);
  EXPECT_EQ(form.OwnTurns, 1);
  // Without a sub-form the turn is dropped and does not fall back to the form, so the count stays
  // at 1.
  forward(nullptr);
  EXPECT_EQ(form.OwnTurns, 1);
}

class ColumnWidthsTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The header text matters: each column's width is stored under a key named after its caption.
    FModel.setHorizontalHeaderLabels({u"Name"_s, u"Age"_s});
    FGrid.setModel(&FModel);
  }
  static std::optional<uint32_t> StoredWidth(const QString& column)
  {
    TDeverirRegistry reg;
    // A column without a key of its own gives nullopt, which is how the tests recognise a width
    // that was never saved.
    return reg.OpenKeyReadOnly(Key + u"\\Columns\\"_s + column) ? reg.ReadDword(u"Width"_s) : std::nullopt;
  }

  static inline const QString Key = u"Software\\Ambervale\\DeverirOrvanta\\Servers\\local\\Table\\people"_s;
  TTemporaryRegistry FRegistry;
  TScreenScale FScale{1.0f};
  // Declared before the grid, so it is destroyed after the view that uses it.
  QStandardItemModel FModel;
  QTableView FGrid;
};

TEST_F(ColumnWidthsTest, WidthsAreStoredAtZoomOneAndNinetySixDpiAndComeBackScaled)
{
  {
    TTestTab tab(u"at 100 %"_s);
    TColumnWidthRecords recorded;
    FGrid.setColumnWidth(0, 100);
    FGrid.setColumnWidth(1, 70);
    // Nothing is stored yet, so this load records 100 and 70 as the starting widths. Saving
    // compares against them: 120 differs from 100 and is written, while 70 is unchanged and is
    // not.
    ASSERT_TRUE(tab.LoadColumnWidths(Key, &FGrid, recorded));
    EXPECT_FALSE(tab.LoadColumnWidths(Key, &FGrid, recorded)) << "a grid is recorded once";
    FGrid.setColumnWidth(0, 120);
    tab.SaveColumnWidths(Key, &FGrid, recorded);
  }
  EXPECT_EQ(StoredWidth(u"Name"_s), 120u);
  EXPECT_EQ(StoredWidth(u"Age"_s), std::nullopt) << "an unchanged column is not written";

  struct TCase {
    float Scale;
    double Zoom;
    int Width;
  };
  // The stored 120 is multiplied by scale and zoom: 120 x 1.5 = 180, 120 x 2 = 240, and 120 x 1.5
  // x 0.5 = 90.
  for (const TCase& c : {TCase{1.5f, 1.0, 180}, TCase{1.0f, 2.0, 240}, TCase{1.5f, 0.5, 90}}) {
    // Set before the tab is built, so the form starts out at this scale.
    FScale.Set(c.Scale);
    TTestTab tab(u"scaled"_s);
    FGrid.setProperty("ZoomRatio", c.Zoom);
    // New records for each round, since loading into records that already know the grid returns
    // false.
    TColumnWidthRecords recorded;
    ASSERT_TRUE(tab.LoadColumnWidths(Key, &FGrid, recorded));
    EXPECT_EQ(FGrid.columnWidth(0), c.Width) << c.Scale << " " << c.Zoom;
    // Saving again without a change writes the same normalised width.
    tab.SaveColumnWidths(Key, &FGrid, recorded);
    // Dividing the shown width by scale and zoom gives 120 in all three rounds, so repeated
    // loading and saving does not make the width drift.
    EXPECT_EQ(StoredWidth(u"Name"_s), 120u);
  }
}

TEST_F(ColumnWidthsTest, NothingIsSavedForAGridThatWasNeverLoaded)
{
  TTestTab tab(u"not loaded"_s);
  FGrid.setColumnWidth(0, 133);
  // Empty records hold no starting width for this grid, so even a width of 133 has nothing to be
  // compared with and is not written.
  tab.SaveColumnWidths(Key, &FGrid, {});
  EXPECT_EQ(StoredWidth(u"Name"_s), std::nullopt);
}

} // namespace
