// A walk over every entry a user reaches in the sample workspace: the start page, a chart, a
// dashboard, a data source designer and the pipeline data source's designer, each with every
// visible entry of the menu bar, of the tab's tool bars and of the context menus of its views,
// triggered as a user would (a dialog an entry opens is cancelled, the entries that end the
// program or close the window are left out). The walk fails when an entry reached a library
// entry that has no behaviour in this port, unless that entry is one this port cannot have.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "editor/EditorCallbacks.h"
#include "engine/CCDeverir.h"
#include "engine/LibEE.h"
#include "engine/LibQDrawing.h"
#include "engine/LibQParser.h"
#include "engine/VFView.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsWorkspaceTabs.h"

#include "../pipeline/PipelineTestSupport.h"
#include "WorkspaceWindowFixture.h"
#include "support/OpenedUrls.h"

#include "EngineUnavailableCalls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Entries this port cannot give a behaviour, whichever entry of the program reaches them.
#define DEVERIR_ENTRY(ordinal, name, ret, params)
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params) "cc:" #name,
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_UNAVAILABLE_ENTRY
// The cloud accounts and their projects are not built yet.
const char* const CloudEntries[] = {
#include "cc/cloud.tbl"
#include "cc/shellcloud.tbl"
};
#undef DEVERIR_UNAVAILABLE_ENTRY
// The updater: there is no update server to ask.
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params) "updater:" #name,
const char* const UpdaterEntries[] = {
#include "updater.tbl"
};
#undef DEVERIR_ENTRY
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_UNAVAILABLE_ENTRY
#undef DEVERIR_OWN_UNAVAILABLE_ENTRY

// Not built yet: the profiling diagrams hand the drawing library a callback for their drawing
// defaults, and the library keeps its own defaults instead; nothing a user sees changes.
const char* const EntriesNotBuiltYet[] = {
  "qdrawing:QDPSetContextCallback",
};

bool MayBeUnavailable(const std::string& entry)
{
  static const std::set<std::string> allowed = [] {
    std::set<std::string> names;
    for (const char* name : CloudEntries)
      names.insert(name);
    for (const char* name : UpdaterEntries)
      names.insert(name);
    for (const char* name : EntriesNotBuiltYet)
      names.insert(name);
    return names;
  }();
  return allowed.contains(entry);
}

class UnavailableEntryWalk : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    LoadViewLibraries();
    // The libraries the program loads on their first use, as it does.
    FOwnDrawing = LibQDrawingLoadState() != lsLoaded;
    if (FOwnDrawing)
      LoadLibQDrawingOnFirstUse();
    FOwnParser = QParserLoadState() != lsLoaded;
    if (FOwnParser)
      LoadQParserOnFirstUse();
    FOwnEditor = LibEELoadState() != lsLoaded;
    if (FOwnEditor)
      LoadLibEEOnFirstUse(RegisterEECallbacks);
    // Whatever an entry opens on top is answered at once: a dialog is cancelled, a popup closed.
    QObject::connect(&FCloser, &QTimer::timeout, [this] {
      if (QWidget* popup = QApplication::activePopupWidget(); popup && !FAwaitingPopup)
        popup->close();
      else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
      else if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    });
    FCloser.start(20);
  }
  void TearDown() override
  {
    FCloser.stop();
    TWorkspaceWindowFixture::TearDown();
    if (FOwnDrawing)
      UnloadLibQDrawing();
    if (FOwnParser)
      UnloadQParser();
    if (FOwnEditor)
      UnloadLibEE();
  }

  // Lets the entry's work and what it queued run, then closes the windows it opened besides the
  // workspace windows (a presentation, a dialog that is not modal).
  void Settle(const QSet<QWidget*>& before)
  {
    for (int round = 0; round < 5; ++round)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && !before.contains(widget) && !qobject_cast<TChartsWorkspaceDesignForm*>(widget) &&
          !qobject_cast<QMenu*>(widget))
        widget->close();
  }

  static QSet<QWidget*> TopLevels()
  {
    const QList<QWidget*> widgets = QApplication::topLevelWidgets();
    return QSet<QWidget*>(widgets.begin(), widgets.end());
  }

  void Trigger(QAction* action, const QString& where)
  {
    if (!action || action->isSeparator() || !action->isVisible() || !action->isEnabled() || FSkipped.contains(action))
      return;
    if (QMenu* menu = action->menu()) {
      WalkMenu(menu, where + u" > "_s + action->text());
      return;
    }
    // The entry's menu may be built anew while the entry runs, the entry with it: its place is
    // named before.
    const QString place = where + u" > "_s + action->text();
    const QSet<QWidget*> before = TopLevels();
    const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
    action->trigger();
    Settle(before);
    Note(place, noted);
  }

  // The menu as it is when it opens (menus fill themselves then), every entry in turn.
  void WalkMenu(QMenu* menu, const QString& where)
  {
    emit menu->aboutToShow();
    QList<QPointer<QAction>> actions;
    for (QAction* action : menu->actions())
      actions << action;
    for (const QPointer<QAction>& action : actions)
      Trigger(action, where);
  }

  // Runs act on the popup menu that the next events open, then closes it; the menu may run a
  // loop of its own, so act runs from inside whatever loop is running once the menu is up. A
  // wait that WaitForPopupAct gave up on runs nothing any more.
  void OnPopup(std::function<void(QMenu&)> act)
  {
    FAwaitingPopup = true;
    const int generation = ++FPopupGeneration;
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, act = std::move(act), tries, generation, weak = std::weak_ptr(poll)] {
      if (generation != FPopupGeneration)
        return;
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu && ++*tries < 20) {
        if (const auto again = weak.lock())
          QTimer::singleShot(5, [again] { (*again)(); });
        return;
      }
      FAwaitingPopup = false;
      if (!menu)
        return;
      const QPointer<QMenu> guard(menu);
      act(*menu);
      if (guard)
        guard->close();
    };
    FPolls.push_back(poll);
    QTimer::singleShot(0, [poll] { (*poll)(); });
  }

  static void RightClick(QWidget* target)
  {
    const QPoint at = target->rect().center();
    if (dynamic_cast<TVFView*>(target)) {
      QTest::mousePress(target, Qt::RightButton, {}, at);
      QTest::mouseRelease(target, Qt::RightButton, {}, at);
    } else {
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &event);
    }
  }

  // Lets the timers of OnPopup run until it is done; one that is not done by then is dropped.
  void WaitForPopupAct()
  {
    QTest::qWaitFor([this] { return !FAwaitingPopup; }, 1000);
    FAwaitingPopup = false;
    ++FPopupGeneration;
    FPolls.clear();
  }

  // A view's context menu: opened by a right click, its entries read, then each chosen from a
  // menu opened anew, as the menu may go with the click that closes it.
  void WalkContextMenu(const QPointer<QWidget>& target, const QString& where)
  {
    QStringList captions;
    OnPopup([&captions](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
          captions << action->text();
    });
    if (target)
      RightClick(target);
    WaitForPopupAct();
    for (const QString& caption : captions) {
      const QSet<QWidget*> before = TopLevels();
      const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
      const QString place = where + u" (context) > "_s + caption;
      OnPopup([this, caption, place](QMenu& menu) {
        for (QAction* action : menu.actions())
          if (action->text() == caption && !FSkipped.contains(action)) {
            if (action->menu())
              WalkMenu(action->menu(), place);
            else
              action->trigger();
            return;
          }
      });
      if (target)
        RightClick(target);
      WaitForPopupAct();
      Settle(before);
      Note(place, noted);
    }
  }

  // Everything the active tab offers: the menu bar as it stands for the tab, the tool buttons of
  // the tab's page and the context menus of its views.
  void WalkTab(TChartsWorkspaceDesignForm* window, const QString& where)
  {
    window->ActionMainMenuBarEnterMenuLoop();
    for (QAction* action : window->MainMenuBar()->actions())
      if (action->menu() && action->isVisible())
        WalkMenu(action->menu(), where + u": "_s + action->text());
    // A design tab's page, else the window (its start page or its object list, whichever shows).
    QWidget* page = qobject_cast<QWidget*>(window->DesignTabs()->ActiveDesignTab());
    if (!page)
      page = window;
    for (const QPointer<QToolButton>& button : Buttons(page)) {
      if (!button || !button->isVisible() || !button->isEnabled())
        continue;
      const QString name = where + u": "_s + (button->text().isEmpty() ? button->objectName() : button->text());
      if (QAction* action = button->defaultAction()) {
        Trigger(action, name);
      } else if (button->menu()) {
        WalkMenu(button->menu(), name);
      } else {
        const QSet<QWidget*> before = TopLevels();
        const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
        button->click();
        Settle(before);
        Note(name, noted);
      }
    }
    QList<QPointer<QWidget>> views;
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>())
      views << view->viewport();
    for (TVFView* view : page->findChildren<TVFView*>())
      views << view;
    for (const QPointer<QWidget>& view : views)
      if (view && view->isVisible())
        WalkContextMenu(view, where + u": "_s + view->parentWidget()->objectName());
  }

  static QList<QPointer<QToolButton>> Buttons(QWidget* page)
  {
    QList<QPointer<QToolButton>> buttons;
    for (QToolButton* button : page->findChildren<QToolButton*>())
      buttons << button;
    return buttons;
  }

  // The entries the action reached that were not reached before it.
  void Note(const QString& where, const std::vector<std::string>& before)
  {
    for (const std::string& entry : Engine::UnavailableCallsNoted())
      if (!MayBeUnavailable(entry) && std::find(before.begin(), before.end(), entry) == before.end() &&
          FAttributed.insert(entry).second)
        FReached << QString::fromStdString(entry) + u" from "_s + where;
  }

  QTimer FCloser;
  bool FAwaitingPopup = false;
  int FPopupGeneration = 0;
  std::vector<std::shared_ptr<std::function<void()>>> FPolls;
  bool FOwnDrawing = false;
  bool FOwnParser = false;
  bool FOwnEditor = false;
  QSet<QAction*> FSkipped;
  QStringList FReached;
  std::set<std::string> FAttributed;
};

TEST_F(UnavailableEntryWalk, EveryEntryOfEveryTabKindReachesOnlyBuiltLibraryEntries)
{
  TOpenedUrls opened;
  Engine::ForgetUnavailableCalls();
  TChartsWorkspaceDesignForm* window = NewWindow();
  // What ends the program, closes the workspace or hides the tab being walked.
  for (const TWindowAction id : {TWindowAction::acClose, TWindowAction::acCloseWorkspace,
                                 TWindowAction::acCloseActiveTab, TWindowAction::acCloseAllTabs,
                                 TWindowAction::acCloseTab, TWindowAction::acCloseOtherTabs,
                                 TWindowAction::acCloseRightTabs})
    FSkipped.insert(window->Action(id));
  WalkTab(window, u"start page"_s);

  OpenAndWait(window, SamplePath());
  const TDeverirHandle service = window->CSFormHandle();
  window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, 0));
  WalkTab(window, u"chart"_s);
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0));
  WalkTab(window, u"dashboard"_s);
  window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, false));
  WalkTab(window, u"data source"_s);
  const TDeverirHandle pipeline = DataSourceNamed(service, u"Sales Lines"_s);
  ASSERT_NE(pipeline, 0u);
  window->OpenDataSourceObject(pipeline);
  WalkTab(window, u"pipeline data source"_s);
  // The object list last: its entries may remove the objects the other tabs show.
  window->Tabs()->SetActiveTab(0);
  SelectRows(window, {u"Monthly Amount"_s});
  WalkTab(window, u"object list"_s);
  // What work the entries left running reached after the last of them.
  Settle(TopLevels());
  Note(u"work still running after the walk"_s, {});

  EXPECT_TRUE(FReached.isEmpty()) << FReached.join(u"\n"_s).toStdString();
}

} // namespace
