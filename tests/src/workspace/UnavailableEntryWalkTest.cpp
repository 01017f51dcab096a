// A walk over every entry a user reaches in the sample workspace: the start page, a chart, a
// dashboard, a data source designer, the pipeline data source's designer and the pipeline
// designer it opens for its pipeline node, each with every visible entry of the menu bar, of the
// tab's tool bars and of the context menus of its widgets, right-clicked on each item their own
// geometry gives (a list's rows, a header's sections, a diagram's nodes and joins, a page's items,
// a chart's marks) and on their empty space; and last the tab strip's menu over its tabs. The
// entries are triggered as a user would (a dialog an entry opens is cancelled, the entries that
// end the program or close the window are left out until the tab strip's). The walk fails when an
// entry reached a library entry that has no behaviour in this port, unless that entry is one this
// port cannot have, and when an entry does not do what a user sees it promise (ExpectedEffects).
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/ChartsDataSourceQueryForm.h"
#include "datasource/JoinDiagramView.h"
#include "pipeline/PipelineSourceEditor.h"
#include "editor/EditorCallbacks.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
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
#include "src/workspace/DashboardViewPoints.h"
#include "support/OpenedUrls.h"
#include "support/Waiting.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EnginePipelineDiagram.h"
#include "store/EngineUnavailableCalls.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Entries this port cannot give a behaviour, whichever entry of the program reaches them.
#define DEVERIR_ENTRY(ordinal, name, ret, params)
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params) "cc:" #name,
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_UNAVAILABLE_ENTRY
// The cloud accounts and their projects are not built yet: their own tables, and the fetches of a
// signed-in account's projects and of a cloud project's workspaces.
const char* const CloudEntries[] = {
#include "cc/cloud.tbl"
#include "cc/shellcloud.tbl"
  "cc:fetchCloudChildren",
  "cc:fetchChartWorkspaces",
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
  aVisibility = 8,  // which widgets, tabs and list columns of the window show
  aClipboard = 16,  // the clipboard's text and the objects copied within the window
  aCaption = 32,    // the window's caption (its changes mark) and active tab
  aWindow = 64,     // a window shows: a confirmation, a dialog, a page the desktop opens
  aView = 128,      // where the window's views are scrolled and zoomed, what their edit boxes hold and
                    // select, the pointer's mode
  aAny = 255,
  aEnabled = 256,   // which widgets of the window are enabled: an entry that ends work gives back
                    // the controls the work held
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
  // It ends the running preview: the controls the preview held are given back.
  {"Stop", aEnabled},
  {"*", aAny},
};

// The effects entries promise by their captions, first match: an ellipsis says the entry asks
// for more before it acts, in a window; "Refresh Data" and "Refresh" read the data again. Every
// checkable entry changes its check state besides (Trigger), whatever its caption.
const struct {
  const char* Caption; // a wildcard pattern
  TEffect Effect;
} ExpectedEffects[] = {
  // It opens the sample in the window, not a window of its own.
  {"Sample Workspace...", TEffect::ChangesState},
  {"*...", TEffect::OpensWindow},
  {"Refresh Data", TEffect::RereadsData},
  {"Refresh", TEffect::RereadsData},
};

// When an entry has nothing to change in the state the walk has brought the window to.
enum class TWhen {
  Always,
  ShowsSample,     // the window shows the sample already
  CheckedAlready,  // the entry is checked: a choice among several that is chosen already
  NothingToPaste,  // the clipboard holds no text and the window no copied objects
  AtActualSize,    // every diagram shows at its actual size
  NothingToScroll, // the scroll bar the menu is for has nothing to scroll
  EmptyEditBox,    // the edit box the menu is for holds no text
  OneSelected,     // the page the menu is for has fewer than two items selected
  TwoSelected,     // the page the menu is for has fewer than three items selected
  AtBack,          // the page's selected items are its backmost already
  AtFront,         // the page's selected items are its frontmost already
  ColumnsFit,      // every shown column of the grid the menu is for has its fitted width already
};

// Entries that have no effect to see while the window is in the state When names, and why; in
// any other state they are held to what they promise.
const struct {
  const char* Caption; // a wildcard pattern
  TWhen When;
  const char* Why;
} EffectsSeenOtherwise[] = {
  {"Sample Workspace...", TWhen::ShowsSample, "opens the sample in the window that shows it"},
  // Not seen by this walk: the feature tour shows over the window through its form's tour host,
  // the about box through the program's presenter, and the confirmation of clearing the cached
  // passwords is answered before the walk sees it.
  {"What's New in *", TWhen::Always, "the tour shows over the window"},
  {"About...", TWhen::Always, "the about box shows through its presenter"},
  {"Clear All Cached Passwords*", TWhen::Always, "its confirmation is not seen by the walk"},
  {"Clear All Cached Passwords/*", TWhen::Always, "its confirmation is not seen by the walk"},
  {"What's This?", TWhen::Always, "the pointer's What's This mode is not seen by the walk"},
  // Checked entries of a choice among several (views, object kinds, workspaces, tabs, chart
  // types) that the program does not group: choosing the chosen one keeps it.
  {"*", TWhen::CheckedAlready, "chooses what is chosen already"},
  // The Window menu's entries for the walk's window and the program's own: activating the window
  // that is active.
  {"Deverir Dravent", TWhen::Always, "activates the window that is active already"},
  {"Sales - Deverir Dravent", TWhen::Always, "activates the window that is active already"},
  {"Next Window", TWhen::Always, "activating another window is not seen in a headless run"},
  {"Paste", TWhen::NothingToPaste, "there is nothing to paste"},
  {"Paste\t*", TWhen::NothingToPaste, "there is nothing to paste"},
  {"Size Column to Fit", TWhen::ColumnsFit, "the columns have their fitted widths already"},
  {"Size All Columns to Fit", TWhen::ColumnsFit, "the columns have their fitted widths already"},
  {"Actual Size", TWhen::AtActualSize, "the diagram shows at its actual size already"},
  // The scroll bars' and edit boxes' own menus.
  {"Scroll *", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Page *", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Top", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Bottom", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Left edge", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Right edge", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Select All\tCtrl+A", TWhen::EmptyEditBox, "the edit box is empty"},
  // A dashboard page's arrangements of the items a right click selected.
  {"Align *", TWhen::OneSelected, "one item aligns with itself"},
  {"Distribute *", TWhen::TwoSelected, "two items have no space between others to share"},
  {"Send to Back", TWhen::AtBack, "the items are at the back already"},
  {"Bring to Front", TWhen::AtFront, "the items are at the front already"},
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

std::optional<TEffect> EffectPromised(const QString& caption)
{
  for (const auto& expected : ExpectedEffects)
    if (WildcardMatches(expected.Caption, caption))
      return expected.Effect;
  return std::nullopt;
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
  // The window's dashboard designers have prepared: their tabs no longer change caption.
  static bool DashboardsPrepared(QWidget* window)
  {
    return ServeMainThreadUntil([window] {
      const QList<TChartsDashboardDesignForm*> designers = window->findChildren<TChartsDashboardDesignForm*>();
      return std::none_of(designers.begin(), designers.end(),
                          [](const TChartsDashboardDesignForm* designer) { return designer->IsPreparing(); });
    });
  }

  void Settle(const QSet<QWidget*>& before)
  {
    NotePointerMode();
    for (int round = 0; round < 5; ++round)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    NotePointerMode();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && !before.contains(widget) && !qobject_cast<TChartsWorkspaceDesignForm*>(widget) &&
          !qobject_cast<QMenu*>(widget)) {
        ++FWindowsOpened;
        widget->close();
      }
    CloseSourceEditors();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A mode of the pointer an entry entered is counted and left, as a click would leave it.
  void NotePointerMode()
  {
    if (!QWhatsThis::inWhatsThisMode())
      return;
    ++FPointerModes;
    QWhatsThis::leaveWhatsThisMode();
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
    QSet<QWidget*> Enabled;
    QString Clipboard;
    QList<TDeverirHandle> Copied;
    QString Caption;
    int ActiveTab = -1;
    QList<int> Scrolled;
    QStringList Edits;
    QStringList Tabs;
    QList<QList<int>> HiddenColumns;
    QList<QList<int>> ColumnWidths;
    QList<double> Zooms;
    int PointerModes = 0;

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
      if (Visible != other.Visible || Tabs != other.Tabs || HiddenColumns != other.HiddenColumns)
        changed |= aVisibility;
      if (Clipboard != other.Clipboard || Copied != other.Copied)
        changed |= aClipboard;
      if (Caption != other.Caption || ActiveTab != other.ActiveTab)
        changed |= aCaption;
      if (Enabled != other.Enabled)
        changed |= aEnabled;
      if (Scrolled != other.Scrolled || Edits != other.Edits || Zooms != other.Zooms || ColumnWidths != other.ColumnWidths ||
          PointerModes != other.PointerModes)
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
        if (widget->isEnabled())
          state.Enabled.insert(widget);
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
          state.Scrolled << slider->value();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
          state.Edits << edit->text() << edit->selectedText();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
          state.Edits << text->toPlainText() << text->textCursor().selectedText();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
          state.Edits << rich->toPlainText() << rich->textCursor().selectedText();
        else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
          QList<int> hidden;
          QList<int> widths;
          for (int section = 0; section < header->count(); ++section)
            widths << header->sectionSize(section);
          state.ColumnWidths << widths;
          for (int section = 0; section < header->count(); ++section)
            if (header->isSectionHidden(section))
              hidden << section;
          state.HiddenColumns << hidden;
        } else if (auto* diagram = dynamic_cast<TVFView*>(widget))
          state.Zooms << diagram->GetZoomRatio();
      }
    for (int tab = 0; tab < FWindow->Tabs()->Count(); ++tab)
      state.Tabs << FWindow->Tabs()->GetTabName(tab);
    state.PointerModes = FPointerModes;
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
    // The lists of the window filled again since the entry ran, and the connections that count
    // them (an entry that reads again).
    std::shared_ptr<int> Refills;
    QList<QMetaObject::Connection> Counting;
  };

  // target: the widget whose context menu holds the entry; nil for the menu bar's and tool bars'.
  TWatch Watch(const QString& caption, bool checkable, bool checked, bool exclusive, QWidget* target = nullptr) const
  {
    // The walk pastes nothing: what an earlier entry copied is no text the target need take (a
    // page number box, a builder refuse text of another kind).
    if (WildcardMatches("*Paste*", caption))
      QGuiApplication::clipboard()->clear();
    const QSet<QWidget*> forms = FormsShown();
    TWatch watch{{}, checked, forms, WindowsSeen(forms), FReads->Count};
    watch.Before.Undo = FUndoCount;
    if (SeenOtherwise(caption, checked, target))
      return watch;
    const std::optional<TEffect> promised = EffectPromised(caption);
    if (promised)
      watch.Promised.push_back(*promised);
    // An entry of an exclusive group that is checked already stays so.
    if (checkable && !(exclusive && checked))
      watch.Promised.push_back(TEffect::TogglesCheck);
    if (promised == TEffect::RereadsData)
      CountRefills(watch);
    if (promised == TEffect::ChangesState || (!checkable && !promised)) {
      if (!promised)
        watch.Promised.push_back(TEffect::ChangesState);
      watch.Aspects = std::find_if(std::begin(PlainEffects), std::end(PlainEffects), [&](const auto& plain) {
                        return WildcardMatches(plain.Caption, caption);
                      })->Aspects;
      watch.Before = State();
    }
    return watch;
  }

  bool SeenOtherwise(const QString& caption, bool checked, QWidget* target) const
  {
    return std::any_of(std::begin(EffectsSeenOtherwise), std::end(EffectsSeenOtherwise), [&](const auto& other) {
      return WildcardMatches(other.Caption, caption) && Holds(other.When, checked, target);
    });
  }

  bool Holds(TWhen when, bool checked, QWidget* target) const
  {
    switch (when) {
    case TWhen::Always:
      return true;
    case TWhen::ShowsSample:
      // The sample is the one workspace the walk opens.
      return FWindow && !FWindow->IsStartPageShown();
    case TWhen::CheckedAlready:
      return checked;
    case TWhen::NothingToPaste:
      return QGuiApplication::clipboard()->text().isEmpty() && (!FWindow || FWindow->CopiedObjects().isEmpty());
    case TWhen::AtActualSize:
      return FWindow && std::ranges::all_of(FWindow->findChildren<QWidget*>(), [](QWidget* widget) {
               const auto* diagram = dynamic_cast<TVFView*>(widget);
               return !diagram || !diagram->isVisible() || qFuzzyCompare(diagram->GetZoomRatio(), 1.0);
             });
    case TWhen::NothingToScroll: {
      const auto* slider = qobject_cast<QAbstractSlider*>(target);
      return slider && slider->minimum() == slider->maximum();
    }
    case TWhen::ColumnsFit: {
      const TDeverirGrid* grid = nullptr;
      for (QWidget* widget = target; widget && !grid; widget = widget->parentWidget())
        grid = qobject_cast<TDeverirGrid*>(widget);
      if (!grid || !grid->model())
        return false;
      for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (!grid->isColumnHidden(column) && grid->CalcColWidth(column) > 0 &&
            grid->CalcColWidth(column) != grid->columnWidth(column))
          return false;
      return true;
    }
    case TWhen::OneSelected:
    case TWhen::TwoSelected:
    case TWhen::AtBack:
    case TWhen::AtFront:
      return HoldsOnPage(when, target);
    case TWhen::EmptyEditBox:
      for (QWidget* box = target; box; box = box->parentWidget()) {
        if (const auto* edit = qobject_cast<QLineEdit*>(box))
          return edit->text().isEmpty();
        if (const auto* text = qobject_cast<QPlainTextEdit*>(box))
          return text->toPlainText().isEmpty();
        if (const auto* rich = qobject_cast<QTextEdit*>(box))
          return rich->toPlainText().isEmpty();
      }
      return false;
    }
    return false;
  }

  // The arrangement conditions on the dashboard page the view shows.
  static bool HoldsOnPage(TWhen when, QWidget* target)
  {
    auto* view = dynamic_cast<TVFView*>(target);
    const auto control = view ? Engine::ViewControlState(view->VFControlHandle()) : std::nullopt;
    const auto page = control ? Engine::DVPageState(control->Diagram) : std::nullopt;
    if (!page)
      return false;
    const std::vector<Engine::TDVObject>& objects = page->Objects;
    const auto selected = std::count_if(objects.begin(), objects.end(), [](const auto& object) { return object.Selected; });
    const auto selectedFirst = [](auto begin, auto end) {
      return std::is_partitioned(begin, end, [](const auto& object) { return object.Selected; });
    };
    switch (when) {
    case TWhen::OneSelected:
      return selected < 2;
    case TWhen::TwoSelected:
      return selected < 3;
    case TWhen::AtBack:
      return selectedFirst(objects.begin(), objects.end());
    case TWhen::AtFront:
      return selectedFirst(objects.rbegin(), objects.rend());
    default:
      return false;
    }
  }

  // Counts the lists of the window that are filled again (reset, rows inserted or removed, laid
  // out anew): a read that is not announced shows there.
  void CountRefills(TWatch& watch) const
  {
    watch.Refills = std::make_shared<int>(0);
    QSet<QAbstractItemModel*> models;
    for (QAbstractItemView* view : FWindow->findChildren<QAbstractItemView*>())
      if (view->model())
        models.insert(view->model());
    for (QAbstractItemModel* model : models) {
      const auto count = [refills = watch.Refills] { ++*refills; };
      watch.Counting << QObject::connect(model, &QAbstractItemModel::modelReset, count)
                     << QObject::connect(model, &QAbstractItemModel::rowsInserted, count)
                     << QObject::connect(model, &QAbstractItemModel::rowsRemoved, count)
                     << QObject::connect(model, &QAbstractItemModel::layoutChanged, count);
    }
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
        // The read runs on a worker: its announcement, or the lists it fills, are waited for.
        seen = QTest::qWaitFor(
          [&] { return FReads->Count > watch.Reads || (watch.Refills && *watch.Refills > 0); }, 10000);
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
    for (const QMetaObject::Connection& counting : watch.Counting)
      QObject::disconnect(counting);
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

  // The forms that show over a window's own (a feature tour, a designer's tab, a data source
  // designer's query or pipeline editor).
  static QSet<QWidget*> FormsShown()
  {
    QSet<QWidget*> shown;
    for (QWidget* window : TopLevels())
      for (QWidget* form : window->findChildren<QWidget*>())
        if (form->isVisible() && (qobject_cast<TBaseForm*>(form) || qobject_cast<TChartsDataSourceQueryForm*>(form) ||
                                  qobject_cast<TChartsDataSourceAggregationPipelineMONGODBForm*>(form)))
          shown.insert(form);
    return shown;
  }

  // The query and pipeline editors an entry opened in a data source designer go back as their
  // Cancel button takes them, unless the walk is in the pipeline designer itself.
  void CloseSourceEditors()
  {
    if (!FWindow || FInPipelineDesigner)
      return;
    for (TChartsDataSourceDesignForm* designer : FWindow->findChildren<TChartsDataSourceDesignForm*>()) {
      if (TChartsDataSourceQueryForm* query = designer->QueryForm(); query && query->isVisible()) {
        ++FWindowsOpened;
        query->CancelButton()->click();
      }
      if (auto* pipeline = designer->PipelineEditor(); pipeline && pipeline->isVisible()) {
        ++FWindowsOpened;
        pipeline->CancelButton()->click();
      }
    }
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

  // A right click at the point. The view library's views take the button itself, after the mouse
  // came onto the point (their menus act on what lies under it); lists, diagrams and the tab strip
  // are pressed first (a list selects the row under the button) and then, unless a menu opened
  // already, asked for their menu as the window system asks; any other widget is asked only.
  void RightClick(QWidget* target, const QPoint& at)
  {
    if (dynamic_cast<TVFView*>(target)) {
      QTest::mouseMove(target, QPoint(1, 1));
      QTest::mouseMove(target, at);
      QTest::mousePress(target, Qt::RightButton, {}, at);
      QTest::mouseRelease(target, Qt::RightButton, {}, at);
      return;
    }
    const QPointer<QWidget> guard(target);
    if (qobject_cast<QAbstractItemView*>(target->parentWidget()) || qobject_cast<TJoinDiagramView*>(target) ||
        qobject_cast<TDeverirRkSmartTabs*>(target)) {
      QTest::mousePress(target, Qt::RightButton, {}, at);
      QTest::mouseRelease(target, Qt::RightButton, {}, at);
    }
    if (!guard || !guard->isVisible() || QApplication::activePopupWidget() || !FAwaitingPopup)
      return;
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
  }

  // Where a user right-clicks the widget: on each item its own geometry gives and on its free
  // space; a widget without items at its centre.
  static QList<QPoint> MenuPoints(QWidget* target)
  {
    const QRect area = target->rect();
    QList<QRectF> items;
    if (auto* header = qobject_cast<QHeaderView*>(target->parentWidget()); header && header->viewport() == target)
      items = SectionRects(header);
    else if (auto* view = qobject_cast<QAbstractItemView*>(target->parentWidget()); view && view->viewport() == target)
      items = RowRects(view);
    else if (auto* diagram = qobject_cast<TJoinDiagramView*>(target)) {
      for (const TJoinDiagramView::TNode& node : diagram->Nodes())
        items << node.Box;
      for (const TJoinDiagramView::TJoin& join : diagram->Joins())
        items << join.LabelBox;
    } else if (auto* view = dynamic_cast<TVFView*>(target))
      items = DiagramItemRects(view);
    else if (auto* strip = qobject_cast<TDeverirRkSmartTabs*>(target)) {
      for (int tab = 0; tab < strip->Count(); ++tab)
        items << QRectF(strip->GetTabRect(tab));
    } else
      return {area.center()};
    QList<QPoint> points;
    for (const QRectF& item : items)
      if (const QRect shown = item.toAlignedRect() & area; !shown.isEmpty())
        points << shown.center();
    if (const std::optional<QPoint> free = FreePoint(area, items))
      points << *free;
    return points;
  }

  static QList<QRectF> SectionRects(const QHeaderView* header)
  {
    QList<QRectF> sections;
    const QRect area = header->viewport()->rect();
    for (int section = 0; section < header->count(); ++section)
      if (!header->isSectionHidden(section)) {
        const int at = header->sectionViewportPosition(section);
        const int size = header->sectionSize(section);
        sections << (header->orientation() == Qt::Horizontal ? QRectF(at, 0, size, area.height())
                                                              : QRectF(0, at, area.width(), size));
      }
    return sections;
  }

  // The rows a list shows (a tree's expanded ones among them) and, in a table, each cell of its
  // first row shown: a column may have a menu of its own.
  static QList<QRectF> RowRects(const QAbstractItemView* view)
  {
    QList<QRectF> rows;
    const QAbstractItemModel* model = view->model();
    if (!model)
      return rows;
    const QRect shown = view->viewport()->rect();
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const std::function<void(const QModelIndex&)> add = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (const QRect rect = view->visualRect(index); rect.intersects(shown))
          rows << rect;
        if (tree && tree->isExpanded(index))
          add(index);
      }
    };
    add(view->rootIndex());
    if (qobject_cast<const QTableView*>(view))
      if (const QModelIndex first = view->indexAt(shown.topLeft() + QPoint(1, 1)); first.isValid())
        for (int column = 1; column < model->columnCount(first.parent()); ++column)
          if (const QRect rect = view->visualRect(first.siblingAtColumn(column)); rect.intersects(shown))
            rows << rect;
    return rows;
  }

  // What a view of the view library shows, in the view's pixels: a pipeline's nodes and "+"
  // buttons, a dashboard page's items, a chart's marks.
  static QList<QRectF> DiagramItemRects(TVFView* view)
  {
    QList<QRectF> items;
    const auto control = Engine::ViewControlState(view->VFControlHandle());
    if (!control || !control->Diagram)
      return items;
    const TDeverirHandle diagram = control->Diagram;
    const QRectF area(view->rect());
    if (const auto form = Engine::PipelineDiagramForm(diagram)) {
      const Engine::TPipelineDiagramLayout layout = Engine::PipelineDiagramLayout(*form);
      const QTransform toView = Engine::PipelineDiagramTransform(layout, area);
      for (const Engine::TPipelineDiagramNode& node : layout.Nodes)
        items << toView.mapRect(node.Box);
      for (const QRectF& plus : layout.Plus)
        items << toView.mapRect(plus);
    } else if (const auto page = Engine::DVPageState(diagram)) {
      const QTransform toView = PageToView(view, diagram);
      for (const Engine::TDVObject& object : page->Objects)
        items << toView.mapRect(QRectF(object.Rect));
    } else if (const auto state = Engine::ViewDiagramState(diagram); state && state->Scene) {
      for (int mark = 0; mark < int(state->Scene->Marks.size()); ++mark)
        items << Engine::DiagramPainter::MarkBounds(*state->Scene, area, mark);
    }
    return items;
  }

  // A point of the area, a little inside its edges, that lies on none of the items.
  static std::optional<QPoint> FreePoint(const QRect& area, const QList<QRectF>& items)
  {
    const QRect inside = area.adjusted(4, 4, -4, -4);
    if (!inside.isValid())
      return std::nullopt;
    const QPoint centre = inside.center();
    for (const QPoint at : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(),
                            QPoint(centre.x(), inside.top()), QPoint(centre.x(), inside.bottom()),
                            QPoint(inside.left(), centre.y()), QPoint(inside.right(), centre.y()), centre})
      if (std::none_of(items.begin(), items.end(), [at](const QRectF& item) { return item.contains(at); }))
        return at;
    return std::nullopt;
  }

  // Chooses the entry as a user does, with a click on it: a menu that acts on the entry its run
  // returns (a scroll bar's) sees only an entry chosen so.
  static void Choose(QMenu& menu, QAction* action)
  {
    const QRect place = menu.actionGeometry(action);
    if (menu.isVisible() && place.isValid())
      QTest::mouseClick(&menu, Qt::LeftButton, {}, place.center());
    else
      action->trigger();
  }

  // Lets the timers of OnPopup run until it is done; one that is not done by then is dropped.
  void WaitForPopupAct()
  {
    std::ignore = QTest::qWaitFor([this] { return !FAwaitingPopup; }, 1000);
    FAwaitingPopup = false;
    ++FPopupGeneration;
    FPolls.clear();
  }

  // The check state of the entry with the caption in the view's context menu; nothing when the
  // menu or the entry does not show.
  std::optional<bool> CheckedInContextMenu(const QPointer<QWidget>& target, const QPoint& at, const QString& caption)
  {
    std::optional<bool> checked;
    OnPopup([&checked, caption](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->text() == caption)
          checked = action->isChecked();
    });
    if (target)
      RightClick(target, at);
    WaitForPopupAct();
    return checked;
  }

  // A widget's context menu at a point: opened by a right click, its entries read, then each
  // chosen from a menu opened anew, as the menu may go with the click that closes it. A menu the
  // same kind of widget showed with the same entries in this tab is walked once. prepare runs
  // before the menu is first opened and before each entry.
  void WalkContextMenu(const QPointer<QWidget>& target, const QPoint& at, const QString& where,
                       const std::function<void()>& prepare = {})
  {
    struct TEntry {
      QString Caption;
      bool Checkable = false;
      bool Checked = false;
      bool Exclusive = false;
    };
    QList<TEntry> entries;
    if (prepare)
      prepare();
    if (!target || !target->isVisible())
      return;
    OnPopup([this, &entries](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled() && !FSkipped.contains(action))
          entries << TEntry{action->text(), action->isCheckable(), action->isChecked(),
                            action->actionGroup() && action->actionGroup()->isExclusive()};
    });
    const QString kind = QString::fromUtf8(target->metaObject()->className());
    RightClick(target, at);
    WaitForPopupAct();
    QStringList captions{kind};
    for (const TEntry& entry : entries)
      captions << entry.Caption;
    if (entries.isEmpty() || FMenusWalked.contains(captions.join(u'\n')))
      return;
    FMenusWalked.insert(captions.join(u'\n'));
    for (const TEntry& entry : entries) {
      if (prepare)
        prepare();
      const QString& caption = entry.Caption;
      const QSet<QWidget*> before = TopLevels();
      const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
      const QString place = where + u" (context at "_s + QString::number(at.x()) + u","_s + QString::number(at.y()) +
                            u") > "_s + caption;
      const TWatch watch = Watch(caption, entry.Checkable, entry.Checked, entry.Exclusive, target);
      OnPopup([this, caption, place](QMenu& menu) {
        for (QAction* action : menu.actions())
          if (action->text() == caption && !FSkipped.contains(action)) {
            if (action->menu())
              WalkMenu(action->menu(), place);
            else
              Choose(menu, action);
            NotePointerMode();
            return;
          }
      });
      if (target)
        RightClick(target, at);
      WaitForPopupAct();
      Settle(before);
      Note(place, noted);
      Verify(place, watch, [this, target, at, caption] { return CheckedInContextMenu(target, at, caption); });
      UndoSince(watch.Before.Undo);
    }
  }

  // Takes back, with the window's Undo, what entries recorded in the workspace's history since it
  // held that many steps: each entry of an item's menu finds the item as the menu was opened on.
  void UndoSince(int32_t undoCount)
  {
    QAction* undo = FWindow ? FWindow->Action(TWindowAction::acUndo) : nullptr;
    while (undo && FUndoCount > undoCount && undo->isEnabled()) {
      const int32_t before = FUndoCount;
      undo->trigger();
      if (!QTest::qWaitFor([this, before] { return FUndoCount < before; }, 10000))
        break;
      Settle(TopLevels());
    }
  }

  // Everything the active tab offers: the menu bar as it stands for the tab, the tool buttons of
  // the tab's page and the context menus of its widgets.
  void WalkTab(TChartsWorkspaceDesignForm* window, const QString& where)
  {
    FMenusWalked.clear();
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
    // Every widget of the page that shows, a list's viewport standing for its list, at each item
    // and on its free space.
    QList<QPointer<QWidget>> targets;
    // The tab strip's menu is walked last, with the tabs it hides open.
    for (QWidget* widget : page->findChildren<QWidget*>())
      if (!widget->isWindow() && !qobject_cast<TDeverirRkSmartTabs*>(widget))
        targets << widget;
    for (const QPointer<QWidget>& target : targets) {
      if (!target || !target->isVisible())
        continue;
      const QString name = where + u": "_s + Named(target);
      for (const QPoint& at : MenuPoints(target))
        if (target && target->isVisible())
          WalkContextMenu(target, at, name);
    }
  }

  // The widget's name, else its list's or its parent's, else its class's.
  static QString Named(const QWidget* widget)
  {
    for (const QWidget* named = widget; named; named = named->parentWidget())
      if (!named->objectName().isEmpty() && !named->objectName().startsWith(u"qt_"_s))
        return named->objectName() +
               (named == widget ? QString() : u" / "_s + QString::fromUtf8(widget->metaObject()->className()));
    return QString::fromUtf8(widget->metaObject()->className());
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
  // The menus walked in the current tab, as the kind of widget and the entries they showed.
  QSet<QString> FMenusWalked;
  // The times an entry left the pointer in a mode of its own (What's This?).
  int FPointerModes = 0;
  bool FInPipelineDesigner = false;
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
  ASSERT_TRUE(DashboardsPrepared(window));
  WalkTab(window, u"dashboard"_s);
  window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, false));
  WalkTab(window, u"data source"_s);
  const TDeverirHandle pipeline = DataSourceNamed(service, u"Sales Lines"_s);
  ASSERT_NE(pipeline, 0u);
  window->OpenDataSourceObject(pipeline);
  WalkTab(window, u"pipeline data source"_s);
  // The pipeline designer, opened as a user opens it: a double click on the pipeline's node.
  QObject* tab = window->DesignTabs()->ActiveDesignTab();
  auto* source = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  ASSERT_TRUE(source);
  auto* diagram = source->findChild<TJoinDiagramView*>();
  ASSERT_TRUE(diagram);
  const auto node = std::find_if(diagram->Nodes().begin(), diagram->Nodes().end(),
                                 [](const TJoinDiagramView::TNode& each) { return each.IsPipeline; });
  ASSERT_NE(node, diagram->Nodes().end());
  if (!source->PipelineEditor())
    QTest::mouseDClick(diagram, Qt::LeftButton, {}, node->Box.center().toPoint());
  FInPipelineDesigner = true;
  ASSERT_TRUE(QTest::qWaitFor([source] { return source->PipelineEditor() && source->PipelineEditor()->isVisible(); }));
  WalkTab(window, u"pipeline designer"_s);
  FInPipelineDesigner = false;
  // The object list last: its entries may remove the objects the other tabs show.
  window->Tabs()->SetActiveTab(0);
  SelectRows(window, {u"Monthly Amount"_s});
  WalkTab(window, u"object list"_s);
  // The tab strip's menu over a design tab and over the workspace's own tab, with the entries that
  // hide tabs; the tabs they hid are opened again before each entry.
  for (const TWindowAction id : {TWindowAction::acCloseTab, TWindowAction::acCloseOtherTabs,
                                 TWindowAction::acCloseRightTabs, TWindowAction::acCloseAllTabs})
    FSkipped.remove(window->Action(id));
  const auto openTabs = [window, service] {
    window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, 0));
    window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0));
    EXPECT_TRUE(DashboardsPrepared(window));
    window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, false));
  };
  FMenusWalked.clear();
  TDeverirRkSmartTabs* strip = window->Tabs();
  for (const int tab : {1, 0}) {
    openTabs();
    ASSERT_GE(strip->Count(), 4);
    WalkContextMenu(strip, strip->GetTabRect(tab).center(), u"tab strip over "_s + strip->GetTabName(tab), openTabs);
  }
  // What work the entries left running reached after the last of them.
  Settle(TopLevels());
  Note(u"work still running after the walk"_s, {});

  EXPECT_TRUE(FReached.isEmpty()) << FReached.join(u"\n"_s).toStdString();
  EXPECT_TRUE(FMissedEffects.isEmpty()) << FMissedEffects.join(u"\n"_s).toStdString();
}

} // namespace
