// The secondary tab window: tab forms floated into it and docked back keep their form and state,
// its caption and tab bar follow its tabs, closing asks every form and stops at a refusal, a
// destroyed last form closes it, its tab menu's states, and merging one window into another by
// dragging it over the other's tab strip; closing the program's last window with "Continue where
// you left off" chosen records the objects its saved designers and data viewers show.
#include "forms/Dock2Form.h"

#include "core/DeverirOptions.h"
#include "forms/DataDockableBaseForm.h"
#include "forms/DesignDockableBaseForm.h"
#include "forms/DockableBaseForm.h"
#include "model/CMBase.h"
#include "theme/ProgramTabStrip.h"

#include "model/EngineContinues.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include "support/FacadeContext.h"

#include "../forms/FormsFixture.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A tab form with some state of its own and a close question that can say no.
class TTestTabForm : public TDockableBaseForm {
public:
  explicit TTestTabForm(const QString& caption, QWidget* owner = nullptr) : TDockableBaseForm(owner)
  {
    setWindowTitle(caption);
    Edit = new QLineEdit(this);
    // The text is derived from the caption, for example "Sales text", so a form can be recognised
    // by its content and a test can replace it with state of its own.
    Edit->setText(caption + u" text"_s);
  }
  QLineEdit* Edit;
  bool Refuse = false;

protected:
  // Refuse can be switched during a test, so the same form can first stop a close and then allow
  // it.
  bool CloseQuery() override { return !Refuse; }
};

// A designer of an object: saved, or a new design.
class TContinuedDesigner : public TDesignDockableBaseForm {
public:
  // The object handle goes into the dirty object's wrapper, so that the form counts as showing
  // that object without a form service or a preparation.
  TContinuedDesigner(const QString& caption, TDeverirHandle object, bool isNew) : FIsNew(isNew)
  {
    setWindowTitle(caption);
    FDirtyObject = std::make_unique<TCMBase>();
    SetDirtyObjectHandle(object);
  }
  // The tests pass the context's own project as the object, so the handle is let go before the
  // base class destructor runs.
  ~TContinuedDesigner() override { SetDirtyObjectHandle(0); }
  bool GetIsNewDesignForm() override { return FIsNew; }
  bool Refuse = false;

protected:
  bool CloseQuery() override { return !Refuse; }

private:
  bool FIsNew;
};

// A data viewer of an object.
class TContinuedViewer : public TDataDockableBaseForm {
public:
  TContinuedViewer(const QString& caption, TDeverirHandle object)
  {
    setWindowTitle(caption);
    // The viewer hands its object over as the context object, where the designer above uses the
    // dirty object.
    FObject.setCCHandle(object);
    SetContextObject(&FObject);
  }

private:
  TCMBase FObject;
};

class Dock2FormTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    FSavedQuit = QGuiApplication::quitOnLastWindowClosed();
    // These tests close the last visible window on purpose, and Qt would otherwise take that as
    // the end of the program. The old setting is restored in TearDown.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A host window with a strip and a dock site, as a workspace window has.
    FHost = new QWidget;
    FHost->resize(500, 400);
    FHostStrip = new TDeverirRkSmartTabs(FHost);
    // The strip takes the top 30 of the host's 400 pixels and the dock site the remaining 370.
    FHostStrip->setGeometry(0, 0, 500, 30);
    FHostSite = new QWidget(FHost);
    FHostSite->setGeometry(0, 30, 500, 370);
    new QGridLayout(FHostSite);
    FHostStrip->DockSiteControl = FHostSite;
    FHost->show();
  }
  void TearDown() override
  {
    // The windows are collected before the first is deleted, and as guarded pointers: should
    // deleting one take another along, its pointer becomes null and deleting null does nothing.
    QList<QPointer<TDock2Form>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<TDock2Form*>(widget))
        windows.append(window);
    for (const QPointer<TDock2Form>& window : windows)
      delete window.data();
    delete FHost.data();
    // Objects handed to deleteLater() are freed now and not during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::setQuitOnLastWindowClosed(FSavedQuit);
    FormsFixture::TearDown();
  }

  // A form docked as a tab of the host.
  TTestTabForm* HostTab(const QString& caption)
  {
    auto* form = new TTestTabForm(caption);
    form->DockForm(FHostSite, false);
    FHostStrip->AddObject(caption, form, TSmartTabsModel::NoColor);
    // The new tab is the last one, so its index is the count less one. The most recently added
    // form is thus the active one.
    FHostStrip->SetActiveTab(FHostStrip->Count() - 1);
    return form;
  }

  // A secondary window holding forms with these captions, at a place of its own.
  static TDock2Form* WindowWith(const QStringList& captions, QPoint at)
  {
    TDock2Form* window = nullptr;
    for (const QString& caption : captions) {
      auto* form = new TTestTabForm(caption);
      if (!window) {
        // The form gets a passing parent to be floated out of. The holder is deleted after
        // FloatForm has moved the form into its new window; deleted earlier, it would take the
        // form along as its child.
        auto* holder = new QWidget;
        form->setParent(holder);
        form->FloatForm(nullptr, at);
        window = Dock2FormOf(form);
        delete holder;
      } else {
        // Further captions join the window that the first one created, in the order given.
        window->DeverirRkSmartTabs->AddObject(caption, form, TSmartTabsModel::NoColor);
        form->DockForm(window->PanelDockHost, false);
        // Leaves the last caption active, which the tests rely on: the window with D1 and D2
        // starts out with D2 in front.
        window->DeverirRkSmartTabs->SetActiveTab(window->DeverirRkSmartTabs->Count() - 1);
      }
    }
    window->resize(400, 300);
    return window;
  }

  static QStringList Captions(TDeverirRkSmartTabs* strip)
  {
    QStringList captions;
    for (int index = 0; index < strip->Count(); ++index)
      captions.append(strip->GetTabName(index));
    return captions;
  }

  QPointer<QWidget> FHost;
  TDeverirRkSmartTabs* FHostStrip = nullptr;
  QWidget* FHostSite = nullptr;
  bool FSavedQuit = true;
};

TEST_F(Dock2FormTest, AFormFloatedOutAndDockedBackKeepsItsFormAndState)
{
  HostTab(u"Objects"_s);
  QPointer<TTestTabForm> form = HostTab(u"Sales"_s);
  form->Edit->setText(u"typed by the user"_s);
  // Index 1 is "Sales", the second tab added. This takes away the tab and leaves the form alive,
  // to be floated next.
  FHostStrip->DeleteTab(1);

  form->FloatForm(FHost, std::nullopt);
  QPointer<TDock2Form> window = Dock2FormOf(form);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  // No position was given to FloatForm, so the window opens 20 scaled pixels right of and below
  // the host's normal top left corner.
  EXPECT_EQ(window->pos(),
            FHost->normalGeometry().topLeft() + QPoint(window->GetScaledValue(20), window->GetScaledValue(20)));
  EXPECT_EQ(Dock2FormOf(form), window.data());
  EXPECT_EQ(window->windowTitle(), u"Sales"_s);
  EXPECT_EQ(window->GetActiveTabForm(), form.data());
  EXPECT_FALSE(window->plTabs->isVisible()) << "one tab shows no tab bar";
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(SecondaryWindowList().contains(window.data()));
  EXPECT_TRUE(SecondaryTabStrips().contains(window->DeverirRkSmartTabs));

  // Back into the host's strip: the secondary window, left without a tab, goes.
  form->DockForm(FHostSite, false);
  FHostStrip->AddObject(form->windowTitle(), form, TSmartTabsModel::NoColor);
  // The emptied window goes a little later and not within the call, so its end is waited for
  // through the guarded pointer.
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->window(), FHost.data());
  EXPECT_EQ(form->Edit->text(), u"typed by the user"_s);
  EXPECT_EQ(Captions(FHostStrip), (QStringList{u"Objects"_s, u"Sales"_s}));
}

TEST_F(Dock2FormTest, TheTabBarShowsWithTwoTabsAndTheCaptionFollowsTheActiveTab)
{
  QPointer<TDock2Form> window = WindowWith({u"One"_s}, QPoint(10, 10));
  EXPECT_FALSE(window->plTabs->isVisible());
  QPointer<TDock2Form> second = WindowWith({u"Two"_s}, QPoint(600, 10));
  // Moving the second window's tab into the first one's strip.
  auto* form = dynamic_cast<TTestTabForm*>(second->GetActiveTabForm());
  // The form is fetched before its tab is deleted, because the strip can no longer name it
  // afterwards.
  second->DeverirRkSmartTabs->DeleteTab(0);
  window->DeverirRkSmartTabs->AddObject(u"Two"_s, form, TSmartTabsModel::NoColor);
  form->DockForm(window->PanelDockHost, false);
  window->DeverirRkSmartTabs->SetActiveTab(1);
  EXPECT_TRUE(window->plTabs->isVisible());
  EXPECT_EQ(window->windowTitle(), u"Two"_s);
  window->DeverirRkSmartTabs->SetActiveTab(0);
  EXPECT_EQ(window->windowTitle(), u"One"_s);
  // The second window lost its one tab above and has to close by itself.
  ASSERT_TRUE(WaitUntil([&second] { return second.isNull(); }));

  // Closing back to one tab hides the bar.
  window->DeverirRkSmartTabs->SetActiveTab(1);
  // The action closes the active tab, which is why "Two" was made active just before.
  window->acCloseTab->trigger();
  EXPECT_EQ(Captions(window->DeverirRkSmartTabs), QStringList{u"One"_s});
  EXPECT_FALSE(window->plTabs->isVisible());
}

TEST_F(Dock2FormTest, ClosingTheWindowStopsAtAFormThatRefusesAndClosesWhenAllAgree)
{
  QPointer<TDock2Form> window = WindowWith({u"A"_s, u"B"_s, u"C"_s}, QPoint(10, 10));
  auto* b = dynamic_cast<TTestTabForm*>(window->DeverirRkSmartTabs->Model().TabObject(1));
  // Guarded, because this form is expected to be destroyed; b refuses and stays, so a plain
  // pointer does for it.
  QPointer<QObject> c = window->DeverirRkSmartTabs->Model().TabObject(2);
  b->Refuse = true;
  EXPECT_FALSE(window->close());
  // C, the last tab, is already closed when B refuses, while A and B are left. A refusal stops the
  // closing but does not bring back what was closed before it.
  EXPECT_EQ(Captions(window->DeverirRkSmartTabs), (QStringList{u"A"_s, u"B"_s}));
  EXPECT_TRUE(window->isVisible());
  // A closed form is deleted by a deferred delete event, which is delivered here so that its end
  // can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(c.isNull()) << "a closed tab form goes";

  b->Refuse = false;
  EXPECT_TRUE(window->close());
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
}

TEST_F(Dock2FormTest, DeletingATabAsksItsFormUnlessItIsNotClosingAndTheLastOneClosesTheWindow)
{
  QPointer<TDock2Form> window = WindowWith({u"A"_s, u"B"_s}, QPoint(10, 10));
  auto* a = dynamic_cast<TTestTabForm*>(window->DeverirRkSmartTabs->Model().TabObject(0));
  auto* b = dynamic_cast<TTestTabForm*>(window->DeverirRkSmartTabs->Model().TabObject(1));
  a->Refuse = true;
  // With false the form is asked and its refusal keeps the tab. With true, below, the same form
  // loses its tab although Refuse is still set.
  EXPECT_FALSE(window->DeleteTabAndCheckClose(a, false));
  EXPECT_EQ(window->DeverirRkSmartTabs->Count(), 2);
  EXPECT_TRUE(window->DeleteTabAndCheckClose(a, true));
  EXPECT_EQ(Captions(window->DeverirRkSmartTabs), QStringList{u"B"_s});
  EXPECT_FALSE(window->plTabs->isVisible());
  // B agrees and is the last tab, so the window goes with it.
  EXPECT_TRUE(window->DeleteTabAndCheckClose(b, false));
  EXPECT_TRUE(WaitUntil([&window] { return window.isNull(); }));
}

TEST_F(Dock2FormTest, DestroyingTheLastTabFormClosesTheWindow)
{
  QPointer<TDock2Form> window = WindowWith({u"A"_s, u"B"_s}, QPoint(10, 10));
  // Deletes the form directly, with no close question, so the window has to notice the destruction
  // by itself.
  delete window->DeverirRkSmartTabs->Model().TabObject(0);
  // The window is tested for null first, so a window that closed too early makes the wait fail and
  // not crash.
  ASSERT_TRUE(WaitUntil([&window] { return window && window->DeverirRkSmartTabs->Count() == 1; }));
  EXPECT_FALSE(window->plTabs->isVisible());
  // Index 0 is now B, which moved up when A was destroyed.
  delete window->DeverirRkSmartTabs->Model().TabObject(0);
  EXPECT_TRUE(WaitUntil([&window] { return window.isNull(); }));
}

TEST_F(Dock2FormTest, TheTabMenuEnablesItsItemsForTheRightClickedTab)
{
  QPointer<TDock2Form> window = WindowWith({u"A"_s, u"B"_s, u"C"_s}, QPoint(10, 10));
  struct TCase {
    // Index of the tab under the right click, with -1 for a click beside the tabs.
    int PopUpTab;
    bool Close;
    bool Right;
  };
  // Of three tabs, index 0 has others to its right and index 2 has none. For -1 no item is
  // enabled.
  for (const TCase& c : {TCase{-1, false, false}, TCase{0, true, true}, TCase{2, true, false}}) {
    QMenu menu;
    bool includeTabs = false;
    window->BuildPopupMenuItems(menu, includeTabs, c.PopUpTab);
    EXPECT_TRUE(includeTabs);
    QStringList enabled;
    for (QAction* action : menu.actions())
      if (!action->isSeparator() && action->isEnabled())
        enabled.append(action->text());
    // Built in menu order, because the lists are compared as a whole. For tab 0 "Close Tabs to the
    // Right" stands between "Close Other Tabs" and "Close All"; for tab 2 it is missing.
    QStringList expected;
    if (c.Close)
      expected = {u"Close"_s, u"Close Other Tabs"_s};
    if (c.Right)
      expected.append(u"Close Tabs to the Right"_s);
    if (c.Close)
      expected += QStringList{u"Close All"_s, u"Move Tab to New Window"_s, u"Add to Favorites"_s};
    EXPECT_EQ(enabled, expected) << "right click on tab " << c.PopUpTab;
  }
}

TEST_F(Dock2FormTest, DroppingAWindowOnAnotherStripMergesItsTabsInPlaceOfTheProvisionalTab)
{
  // No other window of the program covers the target's strip.
  FHost->move(3000, 3000);
  QPointer<TDock2Form> target = WindowWith({u"T1"_s}, QPoint(0, 0));
  QPointer<TDock2Form> dragged = WindowWith({u"D1"_s, u"D2"_s}, QPoint(700, 400));
  // D2 is active because WindowWith activates the form it adds last; the guarded pointer follows
  // it into the other window.
  QPointer<QObject> d2 = dragged->GetActiveTabForm();
  // While another window is dragged over it, the target shows its bar even with one tab.
  target->ShowTabsForDrag(true);
  // The tab's rectangle and screen position are read next, so the strip must be visible and laid
  // out first.
  ASSERT_TRUE(WaitUntil(
    [&target] { return target->DeverirRkSmartTabs->isVisible() && target->DeverirRkSmartTabs->width() > 100; }));
  const QRect tab = target->DeverirRkSmartTabs->GetTabRect(0);
  const QPoint cursor = target->DeverirRkSmartTabs->mapToGlobal(tab.center());

  dragged->SetDeverirFormDragging(true);
  dragged->DragOver(cursor, cursor.x() - 20);
  EXPECT_FALSE(dragged->DeverirFormShow()) << "translucent over a strip";
  EXPECT_EQ(target->DeverirRkSmartTabs->Count(), 2) << "a provisional tab";

  dragged->Drop(cursor, false);
  EXPECT_EQ(Captions(target->DeverirRkSmartTabs), (QStringList{u"D1"_s, u"D2"_s, u"T1"_s}));
  EXPECT_EQ(target->GetActiveTabForm(), d2.data()) << "the dragged window's active tab stays active";
  EXPECT_EQ(Dock2FormOf(qobject_cast<QWidget*>(d2.data())), target.data());
  EXPECT_TRUE(WaitUntil([&dragged] { return dragged.isNull(); }));
}

TEST_F(Dock2FormTest, EscapeAtTheDropLeavesBothWindowsAsTheyWere)
{
  // No other window of the program covers the target's strip.
  FHost->move(3000, 3000);
  QPointer<TDock2Form> target = WindowWith({u"T1"_s}, QPoint(0, 0));
  QPointer<TDock2Form> dragged = WindowWith({u"D1"_s, u"D2"_s}, QPoint(700, 400));
  target->ShowTabsForDrag(true);
  ASSERT_TRUE(WaitUntil(
    [&target] { return target->DeverirRkSmartTabs->isVisible() && target->DeverirRkSmartTabs->width() > 100; }));
  const QPoint cursor = target->DeverirRkSmartTabs->mapToGlobal(target->DeverirRkSmartTabs->GetTabRect(0).center());

  dragged->SetDeverirFormDragging(true);
  dragged->DragOver(cursor, cursor.x() - 20);
  // The second argument is true here and false in the merge above: the drop is called off and the
  // provisional tab disappears again.
  dragged->Drop(cursor, true);
  EXPECT_EQ(Captions(target->DeverirRkSmartTabs), QStringList{u"T1"_s});
  EXPECT_EQ(Captions(dragged->DeverirRkSmartTabs), (QStringList{u"D1"_s, u"D2"_s}));
  EXPECT_TRUE(dragged->DeverirFormShow());

  // Over no strip the dragged window stays opaque.
  dragged->SetDeverirFormDragging(true);
  // Far from both windows, so no strip is under the cursor and the target gets no provisional tab.
  dragged->DragOver(QPoint(5000, 5000), 4980);
  EXPECT_TRUE(dragged->DeverirFormShow());
  EXPECT_EQ(target->DeverirRkSmartTabs->Count(), 1);
}

// The continue list of the context and the file it was saved to.
class Dock2FormContinueTest : public Dock2FormTest {
protected:
  void SetUp() override
  {
    Dock2FormTest::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    // 1 is the choice to continue where the user left off; the last test below tries 0 and 2 as
    // the other choices.
    FSavedOption = std::exchange(DeverirOptions.StartupOption, 1);
    // A file left from an earlier run could make a test pass or fail wrongly, so it is removed
    // both before and after.
    QFile::remove(Engine::ContinuesFile());
    FProject = Engine::ContextLocalProjectOf(FContext.Handle());
    // The workspace window has hidden itself: the secondary window is the last one open.
    FHost->hide();
  }
  void TearDown() override
  {
    DeverirOptions.StartupOption = FSavedOption;
    QFile::remove(Engine::ContinuesFile());
    Dock2FormTest::TearDown();
  }

  // A secondary window holding a saved design, a new design, a plain tab and a data viewer.
  TDock2Form* MixedWindow(TContinuedDesigner*& saved)
  {
    TDock2Form* window = WindowWith({u"Plain"_s}, QPoint(10, 10));
    // Given back through the parameter, so that a test can make this form refuse the close.
    saved = new TContinuedDesigner(u"Saved"_s, FProject, false);
    AddTab(window, saved);
    // Shows the same object as the saved design, so it is the new-design flag alone that can keep
    // it out of the list.
    AddTab(window, new TContinuedDesigner(u"New"_s, FProject, true));
    AddTab(window, new TContinuedViewer(u"Viewer"_s, FProject));
    return window;
  }
  static void AddTab(TDock2Form* window, TDockableBaseForm* form)
  {
    window->DeverirRkSmartTabs->AddObject(form->windowTitle(), form, TSmartTabsModel::NoColor);
    form->DockForm(window->PanelDockHost, false);
  }
  // Counts the records held in the context itself, while SavedTabs reads the file; the two are
  // checked separately.
  size_t RecordedCount() const
  {
    return Engine::ReadChildren(Engine::ContextObject(FContext.Handle()), Engine::ContextProp::Continues).size();
  }
  // Gives an empty array when the file cannot be opened or holds no tabs.
  static QJsonArray SavedTabs()
  {
    QFile file(Engine::ContinuesFile());
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"tabs"_s).toArray();
  }

  TFacadeContext FContext;
  TDeverirHandle FProject = 0;
  int32_t FSavedOption = 0;
};

TEST_F(Dock2FormContinueTest, ClosingTheLastWindowSavesItsSavedDesignsAndDataViewersInTabOrder)
{
  TContinuedDesigner* saved = nullptr;
  QPointer<TDock2Form> window = MixedWindow(saved);
  EXPECT_TRUE(window->close());
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));

  const QJsonArray tabs = SavedTabs();
  ASSERT_EQ(tabs.size(), 2) << "the new design and the plain tab are left out";
  // The saved design stands before the viewer in the window, so it must come first in the file as
  // well.
  EXPECT_EQ(tabs[0][u"formType"_s].toInt(), FormTypeDesignForm);
  EXPECT_EQ(tabs[1][u"formType"_s].toInt(), 0) << "a data viewer";
  for (const QJsonValue& tab : tabs) {
    // Both tabs show the same local project, so path, level and the empty name are the same for
    // the two.
    EXPECT_EQ(tab[u"path"_s].toString(), u"My Connections"_s);
    EXPECT_EQ(tab[u"formLevel"_s].toInt(), 1);
    EXPECT_EQ(tab[u"name"_s].toString(), QString());
  }

  // A later last window saves its own tabs only.
  QPointer<TDock2Form> later = WindowWith({u"Plain"_s}, QPoint(10, 10));
  AddTab(later, new TContinuedViewer(u"Viewer"_s, FProject));
  EXPECT_TRUE(later->close());
  ASSERT_TRUE(WaitUntil([&later] { return later.isNull(); }));
  // The earlier list is replaced and not added to: one entry, where appending to the two already
  // saved would give three.
  EXPECT_EQ(SavedTabs().size(), 1);
  EXPECT_EQ(RecordedCount(), 1u);
}

TEST_F(Dock2FormContinueTest, ARefusedCloseDropsTheRecordsAndSavesNothing)
{
  TContinuedDesigner* saved = nullptr;
  QPointer<TDock2Form> window = MixedWindow(saved);
  // The saved design is the second of four tabs, so the new design and the viewer behind it are
  // closed before it refuses.
  saved->Refuse = true;
  EXPECT_FALSE(window->close());
  EXPECT_EQ(Captions(window->DeverirRkSmartTabs), (QStringList{u"Plain"_s, u"Saved"_s}));
  // Nothing may stay recorded after the refusal, not even for the viewer that was closed on the
  // way.
  EXPECT_EQ(RecordedCount(), 0u);
  EXPECT_FALSE(QFile::exists(Engine::ContinuesFile()));

  // The next close, agreed by all, records the tabs left, once.
  saved->Refuse = false;
  EXPECT_TRUE(window->close());
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  // The viewer went with the first attempt, so the saved design is the one recordable tab left.
  // Two entries would mean that something of the refused close had survived.
  EXPECT_EQ(SavedTabs().size(), 1);
}

TEST_F(Dock2FormContinueTest, NothingIsRecordedUnlessTheUserChoseToContinueAndNoOtherWindowIsOpen)
{
  // A row misses one condition and meets the other: the first two have no other window open but
  // another startup choice, the third has the right choice but leaves the host visible.
  const struct {
    const char* Case;
    int32_t StartupOption;
    bool OtherWindowOpen;
  } cases[] = {
    {"main window only", 0, false},
    {"open specific tabs", 2, false},
    {"another window stays open", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    DeverirOptions.StartupOption = c.StartupOption;
    FHost->setVisible(c.OtherWindowOpen);
    TContinuedDesigner* saved = nullptr;
    QPointer<TDock2Form> window = MixedWindow(saved);
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
    EXPECT_EQ(RecordedCount(), 0u);
    // SetUp removed the file and no round may create it, so a file found here was written by this
    // round or one before it.
    EXPECT_FALSE(QFile::exists(Engine::ContinuesFile()));
  }
}

} // namespace
