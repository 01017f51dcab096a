// A walk over every entry a user reaches in the sample workspace: the start page, a chart, a
// dashboard, a data source designer and the pipeline data source's designer, each with every
// visible entry of the menu bar, of the tab's tool bars and of the context menus of its views,
// triggered as a user would (a dialog an entry opens is cancelled, the entries that end the
// program or close the window are left out). The walk fails when an entry reached a library
// entry that has no behaviour in this port, unless that entry is one this port cannot have, and
// when an entry does not do what a user sees it promise (ExpectedEffects).
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "editor/EditorCallbacks.h"
#include "engine/CCDeverir.h"
#include "engine/LibEE.h"
#include "engine/LibQDrawing.h"
#include "engine/LibQParser.h"
#include "engine/VFView.h"
#include "forms/BaseForm.h"
#include "model/CONotificationCenter.h"
#include "model/NotificationHandlers.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsWorkspaceNotifications.h"
#include "workspace/ChartsWorkspaceTabs.h"

#include "../pipeline/PipelineTestSupport.h"
#include "WorkspaceWindowFixture.h"
#include "support/OpenedUrls.h"

#include "EngineUnavailableCalls.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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

// What an entry is seen to do: open a window (a dialog, a popup menu, a window of its own or
// what the desktop opens), change its check state, read its tab's data again, or change what
// the window holds or shows (ChangedAspects).
enum class TEffect { OpensWindow, TogglesCheck, RereadsData, ChangesState };

// What a plain entry may change, as the walk sees it before and after the entry.
enum TAspect : unsigned {
  aHistory = 1,     // the workspace's undo and redo counts
  aObjects = 2,     // the workspace's objects, by name
  aSelection = 4,   // what the window's lists have selected and current
  aVisibility = 8,  // which widgets of the window show
  aClipboard = 16,  // the clipboard's text and the objects copied within the window
  aCaption = 32,    // the window's caption (its changes mark) and active tab
  aWindow = 64,     // a window shows: a confirmation, a dialog, a page the desktop opens
  aView = 128,      // where the window's views are scrolled, what their edit boxes hold and select
  aAny = 255,
};

// What plain entries (neither checkable nor asking for more in a window) promise, by their
// captions, first match: the aspects of which at least one must change. An entry whose caption
// is in no row must change any one of them.
const struct {
  const char* Caption; // a wildcard pattern
  unsigned Aspects;
} PlainEffects[] = {
  {"Copy*", aClipboard},
  {"Select*", aSelection | aView},
  {"Hide*", aVisibility},
  {"Show*", aVisibility | aWindow},
  {"Undo*", aHistory},
  {"Redo*", aHistory},
  {"*", aAny},
};

// The effects entries promise by their captions: an ellipsis says the entry asks for more before
// it acts, in a window; "Refresh Data" reads the data again. Every checkable entry changes its
// check state besides (Trigger), whatever its caption.
const struct {
  const char* Caption; // a wildcard pattern
  TEffect Effect;
} ExpectedEffects[] = {
  {"*...", TEffect::OpensWindow},
  {"Refresh Data", TEffect::RereadsData},
};

// Entries whose effect is another than their caption or check mark promises, and why.
const struct {
  const char* Caption; // a wildcard pattern
  const char* Why;
} EffectsSeenOtherwise[] = {
  // It opens the sample in the window that shows it already.
  {"Sample Workspace...", "opens the sample workspace in this window"},
  // Checked entries of a choice among several (views, object kinds, workspaces): choosing the
  // chosen one keeps it.
  {"Detail", "the list's view already chosen"},
  {"All", "the object kinds already chosen"},
  {"Sales Overview", "the workspace already shown"},
  {"Workspace", "the workspace already shown"},
  {"Vertical Bar Chart", "the chart's type already chosen"},
  // Not seen by this walk after their first showing: the feature tour shows over the window
  // through its form's tour host, and the about box through the program's presenter.
  {"What's New in *", "the tour shows over the window"},
  {"About...", "the about box shows through its presenter"},
  // Plain entries whose effect needs a state the walk never sets up.
  {"Deverir Dravent", "activates the window that is active already"},
  {"Sales - Deverir Dravent", "activates the window that is active already"},
  {"Next Window", "the walk opens one window only"},
  {"Clear All Cached Passwords*", "the walk caches no password or file path"},
  {"Paste", "the walk puts nothing on the clipboard"},
  {"What's This?", "enters a mode of the pointer the walk does not see"},
  {"Zoom In", "changes the diagram's scale, drawn only"},
  {"Zoom Out", "changes the diagram's scale, drawn only"},
  {"Actual Size", "the diagram shows at its actual size already"},
  {"Clear All Cached Passwords/*", "the walk caches no password or file path"},
  // The scroll bars' and edit boxes' own menus: the walk's views have nothing to scroll and its
  // edit boxes are empty.
  {"Scroll *", "the view has nothing to scroll"},
  {"Page *", "the view has nothing to scroll"},
  {"Top", "the view has nothing to scroll"},
  {"Bottom", "the view has nothing to scroll"},
  {"Left edge", "the view has nothing to scroll"},
  {"Right edge", "the view has nothing to scroll"},
  {"Select All\tCtrl+A", "the edit box is empty"},
  // Effects this walk does not observe yet: a preview column hidden in its header, the preview
  // read again without its announcement.
  {"Hide Column", "hides a section of the preview's header, not a widget"},
  {"Refresh", "the preview reads again without announcing it"},
};

bool WildcardMatches(const char* pattern, const QString& caption)
{
  return QRegularExpression(QRegularExpression::wildcardToRegularExpression(QString::fromUtf8(pattern)))
    .match(QString(caption).remove(u'&'))
    .hasMatch();
}

QString EffectText(TEffect effect)
{
  switch (effect) {
  case TEffect::OpensWindow:
    return u"opened no window"_s;
  case TEffect::TogglesCheck:
    return u"left its check state as it was"_s;
  case TEffect::RereadsData:
    return u"read no data again"_s;
  case TEffect::ChangesState:
    return u"changed nothing it promises to change"_s;
  }
  return {};
}

std::vector<TEffect> EffectsPromised(const QString& caption)
{
  std::vector<TEffect> effects;
  for (const auto& other : EffectsSeenOtherwise)
    if (WildcardMatches(other.Caption, caption))
      return effects;
  for (const auto& expected : ExpectedEffects)
    if (WildcardMatches(expected.Caption, caption))
      effects.push_back(expected.Effect);
  return effects;
}

// Counts the data reads the tabs announce: a chart's data fetched, a data source's preview shown.
class TDataReads : public TNotificationTarget {
public:
  TDataReads()
  {
    for (const QString& name : {u"ChartsChartDataFetched"_s, u"ChartsShowPreviewDataset"_s})
      CONotificationCenter->addObserver(this, this, u"OnRead"_s, name, 0, nullptr);
  }
  ~TDataReads() override { CONotificationCenter->removeAllObserver(this); }
  const TNotificationHandlerTable& NotificationHandlers() const override { return Table(); }
  static const TNotificationHandlerTable& Table()
  {
    static const TNotificationHandlerTable table(
      &TNotificationTarget::HandlerTable(), {TNotificationHandlerTable::Entry<TDataReads, &TDataReads::OnRead>("OnRead")});
    return table;
  }
  void OnRead(void*, const QString&, TDeverirHandle, void*, void*) { ++Count; }
  std::atomic<int> Count{0};
};

bool MayBeUnavailable(const std::string& entry)
{
  static const std::set<std::string> allowed = [] {
    std::set<std::string> names;
    for (const char* name : CloudEntries)
      names.insert(name);
    for (const char* name : UpdaterEntries)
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
    FReads = std::make_unique<TDataReads>();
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
      if (QWidget* popup = QApplication::activePopupWidget(); popup && !FAwaitingPopup) {
        ++FWindowsOpened;
        popup->close();
      } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++FWindowsOpened;
        dialog->reject();
      } else if (QWidget* modal = QApplication::activeModalWidget()) {
        ++FWindowsOpened;
        modal->close();
      }
    });
    FCloser.start(20);
  }
  void TearDown() override
  {
    FCloser.stop();
    FReads.reset();
    TWorkspaceWindowFixture::TearDown();
    if (FOwnDrawing)
      UnloadLibQDrawing();
    if (FOwnParser)
      UnloadQParser();
    if (FOwnEditor)
      UnloadLibEE();
  }

  // Lets the entry's work and what it queued run, then closes the windows it opened besides the
  // workspace windows (a presentation, a dialog that is not modal). A window that goes when it is
  // closed is gone before the next entry, as the program's own loop would have deleted it.
  void Settle(const QSet<QWidget*>& before)
  {
    for (int round = 0; round < 5; ++round)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && !before.contains(widget) && !qobject_cast<TChartsWorkspaceDesignForm*>(widget) &&
          !qobject_cast<QMenu*>(widget)) {
        ++FWindowsOpened;
        widget->close();
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // What is seen before an entry runs, to tell afterwards what it did.
  // The state of the window a plain entry may change, aspect by aspect.
  struct TState {
    int32_t Undo = 0;
    int32_t Redo = 0;
    QStringList Objects;
    QList<QModelIndexList> Selections;
    QList<QPersistentModelIndex> Currents;
    QSet<QWidget*> Visible;
    QString Clipboard;
    QList<TDeverirHandle> Copied;
    QString Caption;
    int ActiveTab = -1;
    QList<int> Scrolled;
    QStringList Edits;

    // The aspects in which other differs from this state.
    unsigned Differences(const TState& other) const
    {
      unsigned changed = 0;
      if (Undo != other.Undo || Redo != other.Redo)
        changed |= aHistory;
      if (Objects != other.Objects)
        changed |= aObjects;
      if (Selections != other.Selections || Currents != other.Currents)
        changed |= aSelection;
      if (Visible != other.Visible)
        changed |= aVisibility;
      if (Clipboard != other.Clipboard || Copied != other.Copied)
        changed |= aClipboard;
      if (Caption != other.Caption || ActiveTab != other.ActiveTab)
        changed |= aCaption;
      if (Scrolled != other.Scrolled || Edits != other.Edits)
        changed |= aView;
      return changed;
    }
  };

  TState State() const
  {
    TState state;
    if (!FWindow)
      return state;
    state.Undo = FUndoCount;
    state.Redo = FRedoCount;
    const QAbstractItemModel* objects = FWindow->ObjectListModel();
    for (int row = 0; row < objects->rowCount(); ++row)
      state.Objects << objects->index(row, 0).data().toString();
    for (QAbstractItemView* view : FWindow->findChildren<QAbstractItemView*>())
      if (view->isVisible() && view->selectionModel()) {
        state.Selections << view->selectionModel()->selectedIndexes();
        state.Currents << view->currentIndex();
      }
    for (QWidget* widget : FWindow->findChildren<QWidget*>())
      if (widget->isVisible()) {
        state.Visible.insert(widget);
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
          state.Scrolled << slider->value();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
          state.Edits << edit->text() << edit->selectedText();
      }
    state.Clipboard = QGuiApplication::clipboard()->text();
    state.Copied = FWindow->CopiedObjects();
    state.Caption = FWindow->windowTitle();
    state.ActiveTab = FWindow->DesignTabs()->ActiveTab();
    return state;
  }

  struct TWatch {
    std::vector<TEffect> Promised;
    bool Checked = false;
    QSet<QWidget*> Forms;
    int Windows = 0;
    int Reads = 0;
    unsigned Aspects = 0;
    TState Before;
  };

  TWatch Watch(const QString& caption, bool checkable, bool checked, bool exclusive) const
  {
    const QSet<QWidget*> forms = FormsShown();
    TWatch watch{EffectsPromised(caption), checked, forms, WindowsSeen(forms), FReads->Count};
    // An entry of an exclusive group that is checked already stays so.
    const bool otherwise = std::any_of(std::begin(EffectsSeenOtherwise), std::end(EffectsSeenOtherwise),
                                       [&](const auto& other) { return WildcardMatches(other.Caption, caption); });
    if (checkable && !(exclusive && checked) && !otherwise)
      watch.Promised.push_back(TEffect::TogglesCheck);
    if (!checkable && !otherwise && watch.Promised.empty()) {
      watch.Promised.push_back(TEffect::ChangesState);
      watch.Aspects = std::find_if(std::begin(PlainEffects), std::end(PlainEffects), [&](const auto& plain) {
                        return WildcardMatches(plain.Caption, caption);
                      })->Aspects;
      watch.Before = State();
    }
    return watch;
  }

  // Whether the entry changed one of the aspects it promises to change.
  bool Changed(const TWatch& watch) const
  {
    unsigned changed = watch.Before.Differences(State());
    if (WindowsSeen(watch.Forms) > watch.Windows)
      changed |= aWindow;
    return (changed & watch.Aspects) != 0;
  }

  // Notes each effect the entry promised and did not have; checkedNow reads the entry's check
  // state as it is now (nothing when the entry is gone).
  void Verify(const QString& place, const TWatch& watch, const std::function<std::optional<bool>()>& checkedNow)
  {
    for (const TEffect effect : watch.Promised) {
      bool seen = true;
      switch (effect) {
      case TEffect::OpensWindow:
        // A window asked for on a worker shows once the worker hands back to the main thread.
        seen = QTest::qWaitFor([&] { return WindowsSeen(watch.Forms) > watch.Windows; }, 5000);
        break;
      case TEffect::TogglesCheck: {
        // A checkable tool may stand pressed only while the picker it opened shows.
        const std::optional<bool> now = checkedNow();
        seen = !now || *now != watch.Checked || WindowsSeen(watch.Forms) > watch.Windows;
        break;
      }
      case TEffect::RereadsData:
        // The read runs on a worker: its announcement is waited for.
        seen = QTest::qWaitFor([&] { return FReads->Count > watch.Reads; }, 10000);
        break;
      case TEffect::ChangesState:
        // What runs on a worker hands back when the worker is done, which on a loaded machine
        // may take seconds; only an entry that changes nothing waits the whole bound.
        seen = Changed(watch) || QTest::qWaitFor([&] { return Changed(watch); }, 10000);
        break;
      }
      if (!seen)
        FMissedEffects << place + u": "_s + EffectText(effect);
    }
  }

  // The windows that show; a window shown again after it was hidden counts as new.
  static QSet<QWidget*> TopLevels()
  {
    QSet<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible())
        shown.insert(widget);
    return shown;
  }

  // The forms that show over a window's own (a feature tour, a designer's tab).
  static QSet<QWidget*> FormsShown()
  {
    QSet<QWidget*> shown;
    for (QWidget* window : TopLevels())
      for (TBaseForm* form : window->findChildren<TBaseForm*>())
        if (form->isVisible())
          shown.insert(form);
    return shown;
  }

  // The windows, message boxes and forms over a window that showed, and the files and pages the
  // desktop was asked to open, so far.
  int WindowsSeen(const QSet<QWidget*>& formsBefore) const
  {
    return FWindowsOpened + int(FBoxes.size()) + int(FOpened.Urls.size()) + int((FormsShown() - formsBefore).size());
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
    const TWatch watch = Watch(action->text(), action->isCheckable(), action->isChecked(),
                               action->actionGroup() && action->actionGroup()->isExclusive());
    const QPointer<QAction> guard(action);
    action->trigger();
    Settle(before);
    Note(place, noted);
    Verify(place, watch, [guard]() -> std::optional<bool> {
      if (!guard)
        return std::nullopt;
      return guard->isChecked();
    });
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

  // The check state of the entry with the caption in the view's context menu; nothing when the
  // menu or the entry does not show.
  std::optional<bool> CheckedInContextMenu(const QPointer<QWidget>& target, const QString& caption)
  {
    std::optional<bool> checked;
    OnPopup([&checked, caption](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->text() == caption)
          checked = action->isChecked();
    });
    if (target)
      RightClick(target);
    WaitForPopupAct();
    return checked;
  }

  // A view's context menu: opened by a right click, its entries read, then each chosen from a
  // menu opened anew, as the menu may go with the click that closes it.
  void WalkContextMenu(const QPointer<QWidget>& target, const QString& where)
  {
    struct TEntry {
      QString Caption;
      bool Checkable = false;
      bool Checked = false;
      bool Exclusive = false;
    };
    QList<TEntry> entries;
    OnPopup([&entries](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
          entries << TEntry{action->text(), action->isCheckable(), action->isChecked(),
                            action->actionGroup() && action->actionGroup()->isExclusive()};
    });
    if (target)
      RightClick(target);
    WaitForPopupAct();
    for (const TEntry& entry : entries) {
      const QString& caption = entry.Caption;
      const QSet<QWidget*> before = TopLevels();
      const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
      const QString place = where + u" (context) > "_s + caption;
      const TWatch watch = Watch(caption, entry.Checkable, entry.Checked, entry.Exclusive);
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
      Verify(place, watch, [this, target, caption] { return CheckedInContextMenu(target, caption); });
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
      if (!button || !button->isVisible() || !button->isEnabled() || IsClearButtonOfEmptyEdit(button))
        continue;
      const QString caption = !button->text().isEmpty()         ? button->text()
                              : !button->objectName().isEmpty() ? button->objectName()
                                                                : button->toolTip();
      const QString name = where + u": "_s + caption;
      if (QAction* action = button->defaultAction()) {
        Trigger(action, name);
      } else if (button->menu()) {
        WalkMenu(button->menu(), name);
      } else {
        const QSet<QWidget*> before = TopLevels();
        const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
        const bool exclusive = button->autoExclusive() || (button->group() && button->group()->exclusive());
        const TWatch watch = Watch(caption, button->isCheckable(), button->isChecked(), exclusive);
        button->click();
        Settle(before);
        Note(name, noted);
        Verify(name, watch, [button]() -> std::optional<bool> {
          if (!button)
            return std::nullopt;
          return button->isChecked();
        });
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

  // An edit box's own clear button (not one of the box's actions) shows only while the box holds
  // text; with the box emptied it may still be fading out.
  static bool IsClearButtonOfEmptyEdit(const QToolButton* button)
  {
    const auto* edit = qobject_cast<const QLineEdit*>(button->parentWidget());
    return edit && edit->isClearButtonEnabled() && edit->text().isEmpty() && button->defaultAction() &&
           !edit->actions().contains(button->defaultAction());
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

  QPointer<TChartsWorkspaceDesignForm> FWindow;
  // The workspace's history as its window is told of it.
  int32_t FUndoCount = 0;
  int32_t FRedoCount = 0;
  QTimer FCloser;
  TOpenedUrls FOpened;
  std::unique_ptr<TDataReads> FReads;
  // The windows the entries opened, counted as they are closed.
  int FWindowsOpened = 0;
  QStringList FMissedEffects;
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

TEST_F(UnavailableEntryWalk, EveryEntryOfEveryTabKindReachesOnlyBuiltLibraryEntriesAndDoesWhatItShows)
{
  Engine::ForgetUnavailableCalls();
  TChartsWorkspaceDesignForm* window = NewWindow();
  FWindow = window;
  QObject::connect(window->Notifications(), &TChartsWorkspaceNotifications::UndoInfoChanged, window,
                   [this](int32_t undoCount, int32_t redoCount, bool) {
                     FUndoCount = undoCount;
                     FRedoCount = redoCount;
                   });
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
  EXPECT_TRUE(FMissedEffects.isEmpty()) << FMissedEffects.join(u"\n"_s).toStdString();
}

} // namespace
