// A walk over every entry a user reaches in a copy of the sample workspace, one tab kind at a
// time: the start page, a chart, a dashboard, a data source designer, the pipeline data source's
// designer and the pipeline designer it opens for its pipeline node, the object list and the tab
// strip's menu. Each takes every visible entry of the menu bar, of the tab's tool bars and of the
// context menus of its widgets, right-clicked on each item their own geometry gives (a list's
// rows, a header's sections, a diagram's nodes and joins, a page's items, a chart's marks) and on
// their empty space. The entries are triggered as a user would; the buttons of a dialog of the
// program's own that an entry opens are pressed in turn, those that keep the dialog open first;
// a file dialog that saves is told a file in the walk's own folder, which is then read.
// The walk fails when an entry or a dialog's button reached a library entry that has no behaviour
// in this port, unless that entry is one this port cannot have; when an entry does not do what
// its row says (a stated effect: a tab opened or hidden, a zoom, a clipboard's text, a file
// written, a window of a title; else what the entry may change, one of which must change); when
// an entry has no row; when a dialog's button changes nothing the dialog shows and opens no
// window; and when a widget whose items offer a menu opened none.
#pragma once

#include "workspace/ChartsWorkspaceDesignForm.h"

#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/ChartsDataSourceQueryForm.h"
#include "datasource/JoinDiagramView.h"
#include "pipeline/PipelineSourceEditor.h"
#include "editor/EditorCallbacks.h"
#include "core/DeverirOptions.h"
#include "engine/CCDeverir.h"
#include "dataeditor/DataEditFrame.h"
#include "grid/DeverirGrid.h"
#include "engine/LibEE.h"
#include "engine/LibQDrawing.h"
#include "engine/LibQParser.h"
#include "engine/VFView.h"
#include "forms/BaseForm.h"
#include "forms/ShortCutOverlay.h"
#include "model/CONotificationCenter.h"
#include "model/NotificationHandlers.h"
#include "startup/AboutForm.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsWorkspaceHelp.h"
#include "workspace/ChartsWorkspaceNotifications.h"
#include "workspace/ChartsWorkspaceTabs.h"

#include "../pipeline/PipelineTestSupport.h"
#include "WorkspaceWindowFixture.h"
#include "shell/VexmoreMainForm.h"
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
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QListView>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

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
#undef DEVERIR_ENTRY
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_UNAVAILABLE_ENTRY
#undef DEVERIR_OWN_UNAVAILABLE_ENTRY
#define DEVERIR_ENTRY(ordinal, name, ret, params, ...)
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params, ...) "cc:" #name,
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_UNAVAILABLE_ENTRY
// The cloud calls that have no behaviour yet (none, as it stands).
const std::vector<const char*> CloudEntries = {
#include "cc/cloud.tbl"
#include "cc/shellcloud.tbl"
};
#undef DEVERIR_UNAVAILABLE_ENTRY
// The updater: there is no update server to ask.
#define DEVERIR_UNAVAILABLE_ENTRY(ordinal, name, ret, params, ...) "updater:" #name,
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
enum class TEffect { OpensWindow, TogglesCheck, RereadsData, ChangesState, DoesWhatItStates, KeepsChoiceOrChanges };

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
                    // select
  aEnabled = 256,   // which widgets of the window are enabled: an entry that ends work gives back
                    // the controls the work held
  // What the window shows, whichever way: a checkable entry's mark stands for one of these.
  aShown = aObjects | aSelection | aVisibility | aCaption | aWindow | aView,
};

// What plain entries (neither checkable nor asking for more in a window) promise, by their
// captions, first match: the aspects of which at least one must change. A plain entry whose
// caption is in no row fails the walk: each has its effect listed here.
const struct {
  const char* Caption; // a wildcard pattern
  unsigned Aspects;
} PlainEffects[] = {
  {"Select*", aSelection | aView},
  {"Hide*", aVisibility},
  {"Show*", aVisibility | aWindow},
  // It ends the running preview: the controls the preview held are given back.
  {"Stop", aEnabled},
  // It asks first whether to forget the object's passwords.
  {"Clear All Passwords", aWindow},
  // The presentation shows in a window of its own.
  {"Present", aWindow},
  // A dashboard page's items the right click selected: deleted, cut, stacked or arranged anew; a chart's
  // colour asked for; a pipeline's stage deleted.
  {"Delete Selected", aHistory | aView},
  {"Cut", aHistory | aView | aClipboard},
  {"Bring to Front", aHistory | aView},
  {"Send to Back", aHistory | aView},
  {"Align *", aHistory | aView},
  {"Distribute *", aHistory | aView},
  {"Change Color", aWindow},
  {"Delete", aHistory | aVisibility | aView | aWindow},
  // A dashboard's pages, in its page list.
  {"New Page", aHistory | aVisibility},
  {"Duplicate Page", aHistory | aVisibility},
  {"Delete Page", aHistory | aVisibility | aWindow},
  // A scroll bar's own menu moves its view.
  {"Scroll *", aView},
  {"Page *", aView},
  {"Top", aView},
  {"Bottom", aView},
  {"Left edge", aView},
  {"Right edge", aView},
  // A grid's own menu: the columns fitted, the values spotlighted, the zoom asked for.
  {"Size Column to Fit", aView},
  {"Size All Columns to Fit", aView},
  {"*Spotlight*", aView},
  {"Zoom", aWindow | aView | aVisibility},
  // A data source designer: rows and nodes added or cleared, the source tree's objects added,
  // shown or their connection removed, a pane maximized, the pipeline's stages added.
  {"Add", aHistory | aVisibility},
  {"Clear All", aHistory | aVisibility},
  {"Add to Data Source", aHistory | aVisibility | aWindow},
  {"Preview Data", aWindow | aVisibility},
  {"Remove File Connection", aWindow | aObjects | aVisibility},
  {"Remove Connection", aWindow | aObjects | aVisibility},
  {"btMaximize", aVisibility},
  {"+", aWindow | aHistory | aVisibility},
  {"Limit Record Setting", aWindow | aVisibility},
  {"Exit Profiling", aVisibility},
  {"Start", aEnabled | aVisibility},
  // A tree's rows, all shown or folded.
  {"Expand All", aView},
  {"Collapse All", aView},
  // The object list's search box, opened by its button and closed by its own.
  {"btSearch", aVisibility},
  {"Close", aVisibility},
};

// The effects entries promise by their captions, first match: an ellipsis says the entry asks
// for more before it acts, in a window; "Refresh Data" and "Refresh" read the data again. Every
// checkable entry changes its check state besides (Trigger), whatever its caption.
const struct {
  const char* Caption; // a wildcard pattern
  TEffect Effect;
} ExpectedEffects[] = {
  {"*...", TEffect::OpensWindow},
  {"Refresh Data", TEffect::RereadsData},
  {"Refresh", TEffect::RereadsData},
  {"Next Page", TEffect::RereadsData},
  {"Last Page", TEffect::RereadsData},
  {"Preview All", TEffect::RereadsData},
};

// What an entry is seen to have done, for the entries whose effect is plain to state.
enum class TStated {
  ZoomsIn,           // a diagram of the window shows larger
  ZoomsOut,          // a diagram of the window shows smaller
  ZoomsTo,           // a diagram, or the grid the menu is for, shows at the percentage the caption (or the
                     // argument) says
  CopiesText,        // the clipboard holds text or copied dashboard items, or the window holds the
                     // objects it copied
  CopiesSeparated,   // the clipboard holds text whose values the argument separates
  CopiesJson,        // the clipboard holds a JSON document
  OpensTab,          // a tab other than the one walked is active: the object's designer
  HidesTabs,         // the tab strip holds fewer tabs
  ShowsStartPage,    // the window shows its start page
  OpensStartWindow,  // a workspace window that shows its start page shows besides the walked one
  ShowsDialog,       // a window titled as the argument (a wildcard), or of its class, shows
  AsksForFileToOpen, // a file dialog shows that picks files to open
  WritesFile,        // a save dialog asks for a file of the argument's kind, and the file it is told is
                     // whole once the walk is done
  OpensWebPage,      // the desktop is asked to open a web page
  OpensManual,       // the desktop is asked to open the manual, or a box says where it lies
  ShowsShortcuts,    // the tab's sheet of shortcuts shows over it
  UndoesStep,        // the workspace's history holds one step fewer to undo
  RedoesStep,        // and one fewer to redo
  ShowsListView,     // the object list shows as its detail list
  ShowsGridView,     // the object list shows as its icons
  SortsBy,           // the object list is sorted by the column the caption names
  ShowsCaption,      // a button or label of the window shows the entry's caption: a choice it names
  EntersInsertMode,  // the dashboard page takes the mode of the tool: the next click on it inserts
  ChangesChartType,  // the chart is drawn as another type (which may look alike: a stacked chart of one
                     // series)
};

// The entries whose effect is stated, by their captions, first match; they are held to that
// effect, not to a change of what the window shows in general.
const struct {
  const char* Caption; // a wildcard pattern
  TStated Effect;
  const char* Argument;
  const char* Where = ""; // a part of the entry's place, for a caption that means this there only
} StatedEffects[] = {
  {"*", TStated::SortsBy, "", "View > Sort > "},
  // A chart's series, listed under Change Color when the right click found several: its colour
  // is asked for in the picker.
  {"*", TStated::ShowsDialog, "TColorPickerForm", "> Change Color > "},
  {"Zoom In", TStated::ZoomsIn, ""},
  {"Zoom Out", TStated::ZoomsOut, ""},
  {"Actual Size", TStated::ZoomsTo, "100%"},
  {"*[0-9]%", TStated::ZoomsTo, ""},
  {"Comma Separated Values*", TStated::CopiesSeparated, ","},
  {"Tab Separated Values*", TStated::CopiesSeparated, "\t"},
  {"JSON", TStated::CopiesJson, ""},
  {"Copy*", TStated::CopiesText, ""},
  {"Design Chart", TStated::OpensTab, ""},
  {"Design Dashboard", TStated::OpensTab, ""},
  {"Hide", TStated::HidesTabs, ""},
  {"Hide Other Tabs", TStated::HidesTabs, ""},
  {"Hide Tabs to the Right", TStated::HidesTabs, ""},
  {"Hide All", TStated::HidesTabs, ""},
  {"Close Workspace", TStated::ShowsStartPage, ""},
  // The Window menu's first entry, while a workspace shows: the start page, in a window of its own.
  {"Deverir Dravent", TStated::OpensStartWindow, ""},
  {"Options...", TStated::ShowsDialog, "Options"},
  {"Open with Deverir URI...", TStated::ShowsDialog, "Open with Deverir URI"},
  {"About...", TStated::ShowsDialog, "TAboutForm"},
  {"Clear All Cached Passwords/*", TStated::ShowsDialog, "Confirm"},
  {"Set Column Width...", TStated::ShowsDialog, "Set Column Width"},
  {"*Type-Changed Field...", TStated::ShowsDialog, "New Type-Changed Field"},
  // These two take their titles once their field opened, which a walked kind's is not given time for.
  {"*Concatenated Field...", TStated::ShowsDialog, "TChartsDataSourceCustomConcatFieldForm"},
  {"*Custom-Sorted Field...", TStated::ShowsDialog, "New Custom-Sorted Field"},
  {"*Calculated Field...", TStated::ShowsDialog, "TChartsDataSourceCustomCalculatedFieldForm"},
  {"Workspace...", TStated::AsksForFileToOpen, ""},
  {"Image", TStated::AsksForFileToOpen, ""},
  {"Import Query", TStated::AsksForFileToOpen, ""},
  {"PDF...", TStated::WritesFile, "pdf"},
  {"JPG*", TStated::WritesFile, "jpg"},
  {"PNG*", TStated::WritesFile, "png"},
  {"SVG*", TStated::WritesFile, "svg"},
  {"Deverir Customer Center...", TStated::OpensWebPage, ""},
  {"Provide Deverir Feedback...", TStated::OpensWebPage, ""},
  {"Deverir Dravent Help", TStated::OpensManual, ""},
  {"Keyboard Shortcuts", TStated::ShowsShortcuts, ""},
  {"Undo*", TStated::UndoesStep, ""},
  {"Redo*", TStated::RedoesStep, ""},
  {"Every *", TStated::ShowsCaption, "", "Refresh Data > "},
  {"*Stacked*", TStated::ChangesChartType, "", "chart: "},
  {"Text", TStated::EntersInsertMode, "", "dashboard: "},
  {"Tile Layer", TStated::EntersInsertMode, "", "dashboard: "},
  {"Detail", TStated::ShowsListView, ""},
  {"Icon", TStated::ShowsGridView, ""},
};

// The widgets whose items offer a context menu, by the walk's tab and the widget's name
// (wildcards): a walk that opened none over them did not reach their entries.
const struct {
  const char* Tab;
  const char* Widget;
} MenusExpected[] = {
  {"object list", "FGridView"},
  {"object list", "lvMain"},
  {"chart", "plDiagram"},
  {"dashboard", "plDiagram"},
  {"dashboard", "PageList"},
  {"*data source", "NGrid"},
  {"*data source", "vtSource"},
  {"pipeline designer", "DiagramView"},
};

// When an entry has nothing to change in the state the walk has brought the window to.
enum class TWhen {
  Always,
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
  AllExpanded,     // every row of the tree the menu is for that has rows under it is expanded
  NoneExpanded,    // no row of the tree the menu is for is expanded
  NoSpotlight,     // no value is spotlighted in the grid the menu is for
  NoOtherDashboard, // no dashboard tab is active, or the workspace has no other dashboard to switch it to
  NothingNested,    // no row of the tree the menu is for has rows under it
  NoCloudList,      // no hidden main form keeps the program's list of clouds
};

// Entries that have no effect to see while the window is in the state When names, and why; in
// any other state they are held to what they promise.
const struct {
  const char* Caption; // a wildcard pattern
  TWhen When;
  const char* Why;
} EffectsSeenOtherwise[] = {
  // The checked entry of a group of choices: choosing the chosen one keeps it. A checked entry of
  // no group is either a choice kept (it stays checked: views, object kinds, tabs, chart types) or
  // a mark taken off, and then held to what the mark stands for.
  {"*", TWhen::CheckedAlready, "chooses what is chosen already"},
  // The Window menu's entry for the walk's window, which the menu builds anew each time.
  {"*Sales - Deverir Dravent", TWhen::Always, "activates the window that is active already"},
  {"Next Window", TWhen::NoOtherDashboard, "it moves a dashboard tab to the next dashboard, and there is none"},
  {"Paste", TWhen::NothingToPaste, "there is nothing to paste"},
  {"Cloud Workspace...", TWhen::NoCloudList, "the cloud manager it opens lists the hidden main form's clouds"},
  {"Paste\t*", TWhen::NothingToPaste, "there is nothing to paste"},
  {"Size Column to Fit", TWhen::ColumnsFit, "the columns have their fitted widths already"},
  {"Size All Columns to Fit", TWhen::ColumnsFit, "the columns have their fitted widths already"},
  {"Actual Size", TWhen::AtActualSize, "the diagram shows at its actual size already"},
  {"Expand All", TWhen::AllExpanded, "the tree shows every row already"},
  {"Collapse All", TWhen::NoneExpanded, "the tree shows its top rows only already"},
  // The scroll bars' and edit boxes' own menus.
  {"Scroll *", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Page *", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Top", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Bottom", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Left edge", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Right edge", TWhen::NothingToScroll, "the view has nothing to scroll"},
  {"Select All\tCtrl+A", TWhen::EmptyEditBox, "the edit box is empty"},
  // Remove Spotlight may take back the only value spotlighted, leaving the two after it nothing.
  {"Flatten Object List", TWhen::NothingNested, "a list that nests no rows shows the same flat"},
  {"Remove Spotlight", TWhen::NoSpotlight, "no value is spotlighted to take back"},
  {"Remove All Spotlights", TWhen::NoSpotlight, "no value is spotlighted to take back"},
  {"Invert Spotlights", TWhen::NoSpotlight, "no value is spotlighted to invert"},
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
  case TEffect::DoesWhatItStates:
    return u"did not do what it states"_s;
  case TEffect::KeepsChoiceOrChanges:
    return u"took its check mark off and changed nothing the mark stands for"_s;
  }
  return {};
}

// What the clipboard holds as the walk compares it: its text, and for copied dashboard items,
// which carry no text when none is a text, their own format's data.
inline QString ClipboardContent()
{
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime)
    return {};
  return mime->text() + QString::fromLatin1(mime->data(u"deverir_dashboard"_s).toBase64());
}

// What the walk saw missing when an entry did not do what it states.
QString StatedText(TStated effect)
{
  switch (effect) {
  case TStated::ZoomsIn:
    return u"no diagram shows larger"_s;
  case TStated::ZoomsOut:
    return u"no diagram shows smaller"_s;
  case TStated::ZoomsTo:
    return u"nothing shows at the zoom it names"_s;
  case TStated::CopiesText:
    return u"the clipboard holds no text"_s;
  case TStated::CopiesSeparated:
    return u"the clipboard holds no table of values separated by"_s;
  case TStated::CopiesJson:
    return u"the clipboard holds no JSON"_s;
  case TStated::OpensTab:
    return u"no other tab is active"_s;
  case TStated::HidesTabs:
    return u"no tab was hidden"_s;
  case TStated::ShowsStartPage:
    return u"the window does not show its start page"_s;
  case TStated::OpensStartWindow:
    return u"no window shows the start page"_s;
  case TStated::ShowsDialog:
    return u"no window showed titled, or of the class,"_s;
  case TStated::AsksForFileToOpen:
    return u"no file was asked for"_s;
  case TStated::WritesFile:
    return u"no save dialog asked for a file of the kind"_s;
  case TStated::OpensWebPage:
    return u"no web page was opened"_s;
  case TStated::OpensManual:
    return u"the manual was not opened, nor its place said"_s;
  case TStated::ShowsShortcuts:
    return u"no sheet of shortcuts shows"_s;
  case TStated::UndoesStep:
    return u"no step was undone"_s;
  case TStated::RedoesStep:
    return u"no step was redone"_s;
  case TStated::ShowsListView:
    return u"the detail list does not show"_s;
  case TStated::ShowsGridView:
    return u"the icons do not show"_s;
  case TStated::SortsBy:
    return u"the list is not sorted by the column"_s;
  case TStated::ShowsCaption:
    return u"no button or label shows the choice"_s;
  case TStated::EntersInsertMode:
    return u"the page is in no mode that inserts"_s;
  case TStated::ChangesChartType:
    return u"the chart is drawn as the type it was"_s;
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

// The entries allowed to answer "not available", as "<lib>:<entry>".
const std::set<std::string>& EntriesMayBeUnavailable()
{
  static const std::set<std::string> allowed = [] {
    std::set<std::string> names;
    for (const char* name : CloudEntries)
      names.insert(name);
    for (const char* name : UpdaterEntries)
      names.insert(name);
    return names;
  }();
  return allowed;
}

bool MayBeUnavailable(const std::string& entry)
{
  return EntriesMayBeUnavailable().contains(entry);
}

// The window's entries the walk never triggers, and why; every other entry is walked.
const std::pair<TWindowAction, const char*> EntriesLeftAlone[] = {
  {TWindowAction::acClose, "Exit ends the program"},
  {TWindowAction::acCloseWorkspace, "closes the workspace being walked; the object list's walk ends with it"},
  {TWindowAction::acOpenSampleWorkspace, "opens the build's own sample, which the walk never touches"},
  // The tab strip's walk takes these, with the tabs they hide opened again before each.
  {TWindowAction::acCloseActiveTab, "hides the tab being walked"},
  {TWindowAction::acCloseAllTabs, "hides the tab being walked"},
  {TWindowAction::acCloseTab, "hides the tab being walked"},
  {TWindowAction::acCloseOtherTabs, "hides the tab being walked"},
  {TWindowAction::acCloseRightTabs, "hides the tab being walked"},
};

// Buttons of a dialog that have nothing to change in the state the walk opens the dialog in, and
// why.
const struct {
  const char* Caption; // a wildcard pattern
  const char* Why;
} ButtonsSeenOtherwise[] = {
  {"Restore Defaults", "the walk's settings of its own hold the defaults already"},
};

bool ButtonSeenOtherwise(const QString& caption)
{
  return std::any_of(std::begin(ButtonsSeenOtherwise), std::end(ButtonsSeenOtherwise),
                     [&](const auto& button) { return WildcardMatches(button.Caption, caption); });
}

// Buttons of a dialog that end the program: never pressed.
bool EndsProgram(const QAbstractButton* button)
{
  const QString caption = QString(button->text()).remove(u'&');
  return caption.startsWith(u"Exit"_s) || caption.startsWith(u"Quit"_s) || caption.startsWith(u"Restart"_s);
}

// A dialog of the program's own: Qt's file, print, colour and font dialogs have Qt's buttons, and
// their accepting ones would write outside the walk's copy.
bool IsOwnDialog(const QDialog* dialog)
{
  return !QString::fromUtf8(dialog->metaObject()->className()).startsWith(u'Q');
}

// A kind of dialog: its class, its title and what its labels say (one confirmation box asks
// many questions).
QString DialogKind(const QDialog& dialog)
{
  QStringList texts{QString::fromUtf8(dialog.metaObject()->className()), dialog.windowTitle()};
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    texts << label->text();
  return texts.join(u'\n');
}

// Where a button stands in the order a dialog's buttons are pressed in: those that keep the
// dialog open first, then the one that accepts it, then the one that cancels it (reached when the
// dialog refused to be accepted).
int PressOrder(const QPushButton* button)
{
  static const QStringList accepting{u"OK"_s, u"Yes"_s, u"Open"_s, u"Save"_s, u"Done"_s, u"Finish"_s};
  static const QStringList cancelling{u"Cancel"_s, u"Close"_s, u"No"_s};
  if (const auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget())) {
    switch (box->buttonRole(const_cast<QPushButton*>(button))) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
    case QDialogButtonBox::DestructiveRole:
      return 1;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::NoRole:
      return 2;
    default:
      return 0;
    }
  }
  const QString caption = QString(button->text()).remove(u'&');
  if (cancelling.contains(caption))
    return 2;
  return accepting.contains(caption) || button->isDefault() ? 1 : 0;
}

class TEntryWalk : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    ASSERT_TRUE(CopySample());
    LoadViewLibraries();
    // The about box shows as the program shows it.
    InstallAboutBox();
    // The customer centre's address, as a user sets it: the help entries open its pages.
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    registry.WriteString(u"CustomerCenterURL"_s, u"https://example.com"_s);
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
    // Whatever an entry opens on top is answered at once: a popup is closed, the first dialog of
    // a kind of the program's own has its buttons pressed, any other dialog is cancelled.
    QObject::connect(&FCloser, &QTimer::timeout, [this] {
      if (QWidget* popup = QApplication::activePopupWidget(); popup && !FAwaitingPopup) {
        ++FWindowsOpened;
        popup->close();
      } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (FWalkingDialog && dialog == FWalkedDialog)
          return;
        ++FWindowsOpened;
        FTitles << dialog->windowTitle() << QString::fromUtf8(dialog->metaObject()->className());
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
          AnswerFileDialog(*files);
          return;
        }
        const QString kind = DialogKind(*dialog);
        if (FWalkingDialog || !IsOwnDialog(dialog) || FDialogsWalked.contains(kind)) {
          dialog->reject();
          return;
        }
        FDialogsWalked.insert(kind);
        FWalkingDialog = true;
        FWalkedDialog = dialog;
        // Pressed from a loop of its own: a dialog a button opens is answered by this timer.
        QTimer::singleShot(0, &FCloser, [this] {
          PressDialogButtons(FWalkedDialog);
          FWalkingDialog = false;
        });
      } else if (QWidget* modal = QApplication::activeModalWidget()) {
        ++FWindowsOpened;
        FTitles << modal->windowTitle() << QString::fromUtf8(modal->metaObject()->className());
        modal->close();
      }
    });
    FCloser.start(20);
  }
  void TearDown() override
  {
    FCloser.stop();
    FReads.reset();
    SetAboutBoxPresenter({});
    TWorkspaceWindowFixture::TearDown();
    if (FOwnDrawing)
      UnloadLibQDrawing();
    if (FOwnParser)
      UnloadQParser();
    if (FOwnEditor)
      UnloadLibEE();
  }

  // The sample's workspace, its database, picture and document collection, copied into a folder
  // of the test's own: the walk's entries never touch the build's sample.
  bool CopySample()
  {
    if (!FCopy.isValid())
      return false;
    const QDir from = QFileInfo(SamplePath()).dir();
    const std::function<bool(const QDir&, const QDir&)> copy = [&copy](const QDir& source, const QDir& target) {
      for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString to = target.filePath(entry.fileName());
        if (entry.isDir() ? !(target.mkpath(entry.fileName()) && copy(QDir(entry.filePath()), QDir(to)))
                          : !QFile::copy(entry.filePath(), to))
          return false;
      }
      return true;
    };
    FCopyPath = QDir::cleanPath(FCopy.filePath(QFileInfo(SamplePath()).fileName()));
    return copy(from, QDir(FCopy.path())) && QFile::exists(FCopyPath);
  }

  // A file dialog that saves is told a new file in the walk's own folder and accepted: what the
  // entry writes is read there. One that opens has nothing to pick and is cancelled.
  void AnswerFileDialog(QFileDialog& dialog)
  {
    if (dialog.acceptMode() != QFileDialog::AcceptSave) {
      ++FOpenDialogs;
      dialog.reject();
      return;
    }
    QString suffix = dialog.defaultSuffix();
    static const QRegularExpression pattern(u"\\*\\.(\\w+)"_s);
    const QRegularExpressionMatch match = pattern.match(dialog.selectedNameFilter());
    if (suffix.isEmpty() && match.hasMatch())
      suffix = match.captured(1);
    const QDir folder(FCopy.path());
    folder.mkpath(u"saved"_s);
    const QString path = folder.filePath(u"saved/file-"_s + QString::number(FSaved.size()) +
                                         (suffix.isEmpty() ? QString() : u"."_s + suffix));
    dialog.setDirectory(QFileInfo(path).path());
    // Typed into the name box, as a user does: selectFile leaves the proposed name in place while
    // the box has the focus, which on a busy machine it may already have.
    if (auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s))
      name->setText(QFileInfo(path).fileName());
    else
      dialog.selectFile(QFileInfo(path).fileName());
    // What the entry is told is the file its export ends with.
    FSaved << dialog.selectedFiles().value(0, path);
    static_cast<QDialog&>(dialog).accept();
  }

  // Presses the dialog's buttons in turn (PressOrder) while it shows, each but those that end the
  // program, and notes what library entries each reached; a dialog still showing is cancelled.
  void PressDialogButtons(const QPointer<QDialog>& dialog)
  {
    if (!dialog)
      return;
    QList<QPointer<QPushButton>> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      buttons << button;
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const QPointer<QPushButton>& a, const QPointer<QPushButton>& b) { return PressOrder(a) < PressOrder(b); });
    const QString title = dialog->windowTitle();
    for (const QPointer<QPushButton>& button : buttons) {
      if (!dialog || !dialog->isVisible())
        break;
      if (!button || !button->isVisible() || !button->isEnabled() || EndsProgram(button))
        continue;
      const QString place = FPlace + u" > dialog \""_s + title + u"\" > "_s + QString(button->text()).remove(u'&');
      const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
      const QString caption = button->text();
      const QStringList looks = DialogLooks(*dialog);
      const QSet<QWidget*> forms = FormsShown();
      const int windows = WindowsSeen(forms);
      button->click();
      for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // A button closes its dialog, opens a window, or changes what the dialog shows.
      const auto acted = [&] {
        return !dialog || !dialog->isVisible() || WindowsSeen(forms) > windows || DialogLooks(*dialog) != looks;
      };
      if (!ButtonSeenOtherwise(caption) && !acted() && !QTest::qWaitFor(acted, 5000))
        FMissedEffects << place + u": changed nothing the dialog shows"_s;
      Note(place, noted);
      FButtonsPressed << place;
    }
    if (dialog && dialog->isVisible())
      dialog->reject();
  }

  // What a dialog shows a user: each widget shown, whether it is enabled, its text, check mark or
  // choice, and a list's rows and selection.
  static QStringList DialogLooks(const QDialog& dialog)
  {
    QStringList looks{dialog.windowTitle()};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
      if (!widget->isVisible())
        continue;
      QString look = QString::number(quintptr(widget), 16) + (widget->isEnabled() ? u'+' : u'-');
      if (const auto* label = qobject_cast<const QLabel*>(widget))
        look += label->text();
      else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        look += edit->text();
      else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        look += button->text() + (button->isChecked() ? u"*"_s : QString());
      else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        look += combo->currentText();
      else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        look += spin->text();
      else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        look += text->toPlainText();
      else if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        look += rich->toPlainText();
      else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model())
        look += QString::number(view->model()->rowCount()) + u'/' +
                QString::number(view->selectionModel() ? view->selectionModel()->selectedIndexes().size() : 0);
      looks << look;
    }
    return looks;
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
    for (int round = 0; round < 5; ++round)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Another workspace window (the start page's) goes as the window's own close takes it.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && !before.contains(widget) && widget != FWindow && !qobject_cast<QMenu*>(widget)) {
        ++FWindowsOpened;
        const auto* workspace = qobject_cast<TChartsWorkspaceDesignForm*>(widget);
        if (workspace && workspace->IsStartPageShown())
          ++FStartWindows;
        FTitles << widget->windowTitle() << QString::fromUtf8(widget->metaObject()->className());
        widget->close();
      }
    CloseSourceEditors();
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
    QSet<QWidget*> Enabled;
    QString Clipboard;
    QList<TDeverirHandle> Copied;
    QString Caption;
    int ActiveTab = -1;
    QList<int> Scrolled;
    // The rows each tree shows expanded.
    QList<int> Expanded;
    // The nodes each join diagram shows, and what each grid and diagram shows (a grid's spotlights,
    // a chart's marks, a page's items).
    QList<int> Nodes;
    QList<QImage> Grids;
    QStringList Edits;
    QStringList Tabs;
    QList<QList<int>> HiddenColumns;
    QList<QList<int>> ColumnWidths;
    QList<double> Zooms;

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
      if (Visible != other.Visible || Tabs != other.Tabs || HiddenColumns != other.HiddenColumns || Nodes != other.Nodes)
        changed |= aVisibility;
      if (Clipboard != other.Clipboard || Copied != other.Copied)
        changed |= aClipboard;
      if (Caption != other.Caption || ActiveTab != other.ActiveTab)
        changed |= aCaption;
      if (Enabled != other.Enabled)
        changed |= aEnabled;
      if (Scrolled != other.Scrolled || Expanded != other.Expanded || Grids != other.Grids || Edits != other.Edits || Zooms != other.Zooms || ColumnWidths != other.ColumnWidths)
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
        else if (auto* tree = qobject_cast<QTreeView*>(widget))
          state.Expanded << ExpandedRows(*tree);
        else if (auto* diagram = qobject_cast<TJoinDiagramView*>(widget))
          state.Nodes << int(diagram->Nodes().size());
        if (auto* grid = qobject_cast<TDeverirGrid*>(widget))
          state.Grids << grid->viewport()->grab().toImage();
        else if (auto* diagram = dynamic_cast<TVFView*>(widget))
          state.Grids << diagram->viewport()->grab().toImage();
      }
    for (int tab = 0; tab < FWindow->Tabs()->Count(); ++tab)
      state.Tabs << FWindow->Tabs()->GetTabName(tab);
    state.Clipboard = ClipboardContent();
    state.Copied = FWindow->CopiedObjects();
    state.Caption = FWindow->windowTitle();
    state.ActiveTab = FWindow->DesignTabs()->ActiveTab();
    return state;
  }

  // The rows the tree shows expanded. A row with no rows under it shows nothing expanded, whatever
  // mark the view keeps for it (a tree expanded whole marks its leaves too).
  static int ExpandedRows(const QTreeView& tree)
  {
    const QAbstractItemModel* model = tree.model();
    if (!model)
      return 0;
    int expanded = 0;
    const std::function<void(const QModelIndex&)> count = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent); ++row)
        if (const QModelIndex index = model->index(row, 0, parent); tree.isExpanded(index) && model->hasChildren(index)) {
          ++expanded;
          count(index);
        }
    };
    count(tree.rootIndex());
    return expanded;
  }

  // What the stated effects are read against: the window as it was before the entry.
  struct TMarks {
    int Tabs = 0;
    int ActiveTab = -1;
    QList<double> Zooms;
    int Urls = 0;
    int Boxes = 0;
    int Titles = 0;
    int OpenDialogs = 0;
    QList<int32_t> ChartTypes;
    int StartWindows = 0;
    int Saved = 0;
    int32_t Undo = 0;
    int32_t Redo = 0;
  };

  struct TWatch {
    std::vector<TEffect> Promised;
    std::optional<TStated> Stated;
    QString Argument;
    QString Caption;
    QPointer<QWidget> Target;
    TMarks Marks;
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
    // An entry that copies copies anew: what an earlier one copied is not what it copies.
    const QString place = QString(FPlace).remove(u'&');
    const auto stated = std::find_if(std::begin(StatedEffects), std::end(StatedEffects), [&](const auto& row) {
      return WildcardMatches(row.Caption, caption) && place.contains(QString::fromUtf8(row.Where));
    });
    const bool copies = stated != std::end(StatedEffects) &&
                        (stated->Effect == TStated::CopiesText || stated->Effect == TStated::CopiesSeparated ||
                         stated->Effect == TStated::CopiesJson);
    if (WildcardMatches("*Paste*", caption) || copies || (PlainAspects(caption) & aClipboard))
      QGuiApplication::clipboard()->clear();
    const QSet<QWidget*> forms = FormsShown();
    TWatch watch;
    watch.Checked = checked;
    watch.Forms = forms;
    watch.Windows = WindowsSeen(forms);
    watch.Reads = FReads->Count;
    watch.Before.Undo = FUndoCount;
    if (SeenOtherwise(caption, checked, exclusive, target))
      return watch;
    const std::optional<TEffect> promised = EffectPromised(caption);
    if (stated != std::end(StatedEffects)) {
      watch.Promised.push_back(TEffect::DoesWhatItStates);
      watch.Stated = stated->Effect;
      watch.Argument = QString::fromUtf8(stated->Argument).replace(u"\\t"_s, u"\t"_s);
      watch.Caption = QString(caption).remove(u'&');
      watch.Target = target;
      watch.Marks = Marks();
    } else if (promised) {
      watch.Promised.push_back(*promised);
    }
    if (!watch.Stated && checkable && checked && !exclusive) {
      watch.Promised = {TEffect::KeepsChoiceOrChanges};
      watch.Aspects = PlainAspects(caption) ? PlainAspects(caption) : aShown;
      watch.Before = State();
      return watch;
    }
    // A checked entry may stay so, as a choice kept.
    if (checkable && !checked)
      watch.Promised.push_back(TEffect::TogglesCheck);
    if (promised == TEffect::RereadsData)
      CountRefills(watch);
    // A checkable entry is held to what its check mark stands for besides the mark itself: a pane,
    // a view or a mode the window shows.
    if (!watch.Stated && (checkable || !promised)) {
      watch.Promised.push_back(TEffect::ChangesState);
      watch.Aspects = PlainAspects(caption) ? PlainAspects(caption) : checkable ? unsigned(aShown) : 0u;
      watch.Before = State();
    }
    return watch;
  }

  TMarks Marks() const
  {
    TMarks marks;
    if (FWindow) {
      marks.Tabs = FWindow->Tabs()->Count();
      marks.ActiveTab = FWindow->Tabs()->ActiveTab();
    }
    marks.Zooms = DiagramZooms();
    marks.ChartTypes = ChartTypes();
    marks.Urls = int(FOpened.Urls.size());
    marks.Boxes = int(FBoxes.size());
    marks.Titles = int(FTitles.size());
    marks.OpenDialogs = FOpenDialogs;
    marks.StartWindows = FStartWindows;
    marks.Saved = int(FSaved.size());
    marks.Undo = FUndoCount;
    marks.Redo = FRedoCount;
    return marks;
  }

  // The zoom ratios of the diagrams the window shows.
  QList<double> DiagramZooms() const
  {
    QList<double> zooms;
    if (FWindow)
      for (QWidget* widget : FWindow->findChildren<QWidget*>())
        if (auto* diagram = dynamic_cast<TVFView*>(widget); diagram && diagram->isVisible())
          zooms << diagram->GetZoomRatio();
    return zooms;
  }

  // What the walk saw where it looked for the stated effect: the windows that showed, the files
  // written.
  QString SeenInstead(const TWatch& watch) const
  {
    QStringList seen;
    if (*watch.Stated == TStated::ShowsDialog)
      seen = FTitles.mid(watch.Marks.Titles);
    if (*watch.Stated == TStated::WritesFile) {
      for (const QString& path : FSaved.mid(watch.Marks.Saved))
        seen << QFileInfo(path).fileName() + (QFileInfo::exists(path) ? u" written"_s : u" not written"_s);
      seen << FBoxes.mid(watch.Marks.Boxes);
    }
    return seen.isEmpty() ? QString() : u" (seen: "_s + seen.join(u", "_s) + u")"_s;
  }

  // The types the charts the window shows are drawn as.
  QList<int32_t> ChartTypes() const
  {
    QList<int32_t> types;
    if (FWindow)
      for (QWidget* widget : FWindow->findChildren<QWidget*>())
        if (auto* diagram = dynamic_cast<TVFView*>(widget); diagram && diagram->isVisible())
          if (const auto control = Engine::ViewControlState(diagram->VFControlHandle()))
            if (const auto state = Engine::ViewDiagramState(control->Diagram); state && state->Scene)
              types << state->Scene->ChartType;
    return types;
  }

  // Whether the entry did what its row of StatedEffects says.
  bool DoesWhatItStates(const TWatch& watch) const
  {
    const TMarks& before = watch.Marks;
    const QString clipboard = ClipboardContent();
    const QList<double> zooms = DiagramZooms();
    const auto zoomed = [&](auto compare) {
      if (zooms.size() != before.Zooms.size())
        return false;
      for (qsizetype each = 0; each < zooms.size(); ++each)
        if (compare(zooms[each], before.Zooms[each]))
          return true;
      return false;
    };
    switch (*watch.Stated) {
    case TStated::ZoomsIn:
      return zoomed([](double now, double was) { return now > was + 1e-6; });
    case TStated::ZoomsOut:
      return zoomed([](double now, double was) { return now < was - 1e-6; });
    case TStated::ZoomsTo: {
      const QString percent = watch.Argument.isEmpty() ? watch.Caption : watch.Argument;
      const double ratio = QString(percent).remove(u'%').toDouble() / 100;
      const auto at = [ratio](double zoom) { return std::abs(zoom - ratio) < 0.005; };
      const TDataEditFrame* frame = nullptr;
      for (QWidget* widget = watch.Target; widget && !frame; widget = widget->parentWidget())
        frame = qobject_cast<TDataEditFrame*>(widget);
      return frame ? at(frame->GridZoomRatio()) : std::any_of(zooms.begin(), zooms.end(), at);
    }
    case TStated::CopiesText:
      return !clipboard.isEmpty() || (FWindow && !FWindow->CopiedObjects().isEmpty());
    case TStated::CopiesSeparated: {
      // A table: each line holds as many values as the first.
      const QStringList lines = clipboard.split(u'\n', Qt::SkipEmptyParts);
      return !lines.isEmpty() && std::ranges::all_of(lines, [&](const QString& line) {
        return line.count(watch.Argument) == lines.first().count(watch.Argument);
      });
    }
    case TStated::CopiesJson: {
      QJsonParseError error;
      return !QJsonDocument::fromJson(clipboard.toUtf8(), &error).isNull() && error.error == QJsonParseError::NoError;
    }
    case TStated::OpensTab:
      return FWindow && FWindow->Tabs()->ActiveTab() != before.ActiveTab &&
             FWindow->Tabs()->Count() >= before.Tabs;
    case TStated::HidesTabs:
      return FWindow && FWindow->Tabs()->Count() < before.Tabs;
    case TStated::ShowsStartPage:
      return FWindow && FWindow->IsStartPageShown();
    case TStated::OpensStartWindow:
      // Closed as the entry settled.
      return FStartWindows > before.StartWindows;
    case TStated::ShowsDialog:
      return std::any_of(FTitles.begin() + before.Titles, FTitles.end(),
                         [&](const QString& title) {
                           return WildcardMatches(watch.Argument.toUtf8().constData(), title);
                         });
    case TStated::AsksForFileToOpen:
      return FOpenDialogs > before.OpenDialogs;
    case TStated::WritesFile:
      // The save dialog was told a file of the kind; the files written are read whole once the walk
      // is done.
      return std::any_of(FSaved.begin() + before.Saved, FSaved.end(), [&](const QString& path) {
        return QFileInfo(path).suffix().startsWith(watch.Argument, Qt::CaseInsensitive);
      });
    case TStated::OpensWebPage:
      return std::any_of(FOpened.Urls.begin() + before.Urls, FOpened.Urls.end(),
                         [](const QUrl& url) { return url.scheme().startsWith(u"http"_s); });
    case TStated::OpensManual:
      return FOpened.Urls.size() > before.Urls || FBoxes.size() > before.Boxes;
    case TStated::ShowsShortcuts:
      return FWindow && std::ranges::any_of(FWindow->findChildren<TShortCutOverlay*>(),
                                            [](const TShortCutOverlay* sheet) { return sheet->isVisible(); });
    case TStated::UndoesStep:
      return FUndoCount < before.Undo;
    case TStated::RedoesStep:
      return FRedoCount < before.Redo;
    case TStated::ShowsListView:
      return FWindow && FWindow->ListView()->isVisible();
    case TStated::SortsBy: {
      const QHeaderView* header = FWindow ? FWindow->ListView()->header() : nullptr;
      return header && header->isSortIndicatorShown() &&
             header->model()->headerData(header->sortIndicatorSection(), Qt::Horizontal).toString() == watch.Caption;
    }
    case TStated::ShowsCaption:
      return FWindow && std::ranges::any_of(FWindow->findChildren<QWidget*>(), [&](const QWidget* widget) {
               const auto* button = qobject_cast<const QAbstractButton*>(widget);
               const auto* label = qobject_cast<const QLabel*>(widget);
               return widget->isVisible() && ((button && button->text().contains(watch.Caption)) ||
                                              (label && label->text().contains(watch.Caption)));
             });
    case TStated::ChangesChartType:
      return ChartTypes() != before.ChartTypes;
    case TStated::EntersInsertMode:
      return FWindow && std::ranges::any_of(FWindow->findChildren<TChartsDashboardDesignForm*>(),
                                            [](const TChartsDashboardDesignForm* designer) {
                                              return designer->isVisible() && designer->LastMode() != 0;
                                            });
    case TStated::ShowsGridView: {
      const auto* icons = FWindow ? FWindow->findChild<QListView*>(u"FGridView"_s) : nullptr;
      return icons && icons->isVisible();
    }
    }
    return false;
  }

  // Whether the file holds what a whole file of that kind holds: a picture that loads, a document
  // that starts and ends as its kind does.
  static bool IsFileOfKind(const QString& path, const QString& suffix)
  {
    QFile file(path);
    if (!QFileInfo(path).suffix().startsWith(suffix, Qt::CaseInsensitive) || !file.open(QIODevice::ReadOnly))
      return false;
    const QByteArray content = file.readAll();
    if (suffix == u"pdf"_s)
      return content.startsWith("%PDF") && content.trimmed().endsWith("%%EOF");
    if (suffix == u"svg"_s)
      return content.contains("<svg") && content.trimmed().endsWith("</svg>");
    return !QImage::fromData(content).isNull();
  }

  // The aspects the plain entry promises to change; none when its caption is in no row.
  static unsigned PlainAspects(const QString& caption)
  {
    const auto plain = std::find_if(std::begin(PlainEffects), std::end(PlainEffects),
                                    [&](const auto& row) { return WildcardMatches(row.Caption, caption); });
    return plain == std::end(PlainEffects) ? 0 : plain->Aspects;
  }

  bool SeenOtherwise(const QString& caption, bool checked, bool exclusive, QWidget* target) const
  {
    return std::any_of(std::begin(EffectsSeenOtherwise), std::end(EffectsSeenOtherwise), [&](const auto& other) {
      return WildcardMatches(other.Caption, caption) && Holds(other.When, checked, exclusive, target);
    });
  }

  bool Holds(TWhen when, bool checked, bool exclusive, QWidget* target) const
  {
    switch (when) {
    case TWhen::Always:
      return true;
    case TWhen::CheckedAlready:
      return checked && exclusive;
    case TWhen::NothingToPaste:
      return QGuiApplication::clipboard()->text().isEmpty() && (!FWindow || FWindow->CopiedObjects().isEmpty());
    case TWhen::NoCloudList:
      return VexmoreMainForm() == nullptr;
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
    case TWhen::NoSpotlight: {
      const TDataEditFrame* frame = nullptr;
      for (QWidget* widget = target; widget && !frame; widget = widget->parentWidget())
        frame = qobject_cast<TDataEditFrame*>(widget);
      return frame && !frame->SpotlightOn;
    }
    case TWhen::NothingNested: {
      const auto* tree = target ? qobject_cast<const QTreeView*>(target->parentWidget()) : nullptr;
      const QAbstractItemModel* model = tree ? tree->model() : nullptr;
      if (!model)
        return false;
      for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
        if (model->hasChildren(model->index(row, 0, tree->rootIndex())))
          return false;
      return true;
    }
    case TWhen::AllExpanded:
    case TWhen::NoneExpanded: {
      const auto* tree = target ? qobject_cast<const QTreeView*>(target->parentWidget()) : nullptr;
      if (!tree || !tree->model())
        return false;
      int parents = 0;
      const std::function<void(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        for (int row = 0; row < tree->model()->rowCount(parent); ++row)
          if (const QModelIndex index = tree->model()->index(row, 0, parent); tree->model()->hasChildren(index)) {
            ++parents;
            count(index);
          }
      };
      count(tree->rootIndex());
      const int expanded = ExpandedRows(*tree);
      return when == TWhen::AllExpanded ? expanded == parents : expanded == 0;
    }
    case TWhen::NoOtherDashboard: {
      QObject* tab = FWindow ? FWindow->DesignTabs()->ActiveDesignTab() : nullptr;
      const bool dashboard = tab && (qobject_cast<TChartsDashboardDesignForm*>(tab) ||
                                     tab->findChild<TChartsDashboardDesignForm*>());
      return !dashboard || FWindow->ObtainDashboardList().size() < 2;
    }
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
      case TEffect::KeepsChoiceOrChanges: {
        if (const std::optional<bool> now = checkedNow(); now && *now)
          break;
        seen = Changed(watch) || QTest::qWaitFor([&] { return Changed(watch); }, 10000);
        break;
      }
      case TEffect::TogglesCheck: {
        // A checkable tool may stand pressed only while the picker it opened shows.
        const std::optional<bool> now = checkedNow();
        seen = !now || *now != watch.Checked || WindowsSeen(watch.Forms) > watch.Windows;
        break;
      }
      case TEffect::DoesWhatItStates:
        // Copies of a grid's rows are gathered on workers, which on a loaded machine may be far
        // behind the walk.
        seen = DoesWhatItStates(watch) || QTest::qWaitFor([&] { return DoesWhatItStates(watch); }, 60000);
        if (!seen) {
          FMissedEffects << place + u": "_s + StatedText(*watch.Stated) + u" "_s + watch.Argument +
                              SeenInstead(watch);
          continue;
        }
        break;
      case TEffect::RereadsData:
        // The read runs on a worker: its announcement, or the lists it fills, are waited for.
        seen = QTest::qWaitFor(
          [&] { return FReads->Count > watch.Reads || (watch.Refills && *watch.Refills > 0); }, 10000);
        break;
      case TEffect::ChangesState:
        if (!watch.Aspects) {
          FMissedEffects << place + u": has no effect listed for it"_s;
          continue;
        }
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
    BeginEntry(place);
    const QSet<QWidget*> before = TopLevels();
    const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
    // An edit box's own button has no caption: its tip names it.
    const QString caption = action->text().isEmpty() ? action->toolTip() : action->text();
    const TWatch watch = Watch(caption, action->isCheckable(), action->isChecked(),
                               action->actionGroup() && action->actionGroup()->isExclusive(), FMenuTarget);
    const QPointer<QAction> guard(action);
    action->trigger();
    Settle(before);
    Note(place, noted);
    Verify(place, watch, [this, guard]() -> std::optional<bool> {
      // As the menu shows it when it opens again.
      if (FWindow)
        FWindow->ActionMainMenuBarEnterMenuLoop();
      if (!guard)
        return std::nullopt;
      return guard->isChecked();
    });
    BackToWalkedTab();
  }

  // The entry about to run, with the window active as a user clicking in it has it (a dialog
  // closed before may have left no window active).
  void BeginEntry(const QString& place)
  {
    FPlace = place;
    ++FEntriesWalked;
    // A chart an entry had read again (its passwords forgotten, its data refreshed) is waited for
    // until it shows again, as a user waits before the next entry.
    if (FWaitForChart && FWindow)
      std::ignore = QTest::qWaitFor([this] { return ChartDrawn(); }, 20000);
    if (FWindow && QApplication::activeWindow() != FWindow) {
      FWindow->activateWindow();
      std::ignore = QTest::qWaitForWindowActive(FWindow, 1000);
    }
  }

  // A dialog's button may have opened another tab (a new chart's designer): the walk goes on in
  // the tab it walks.
  void BackToWalkedTab()
  {
    if (FWindow && FWalkedTab >= 0 && FWalkedTab < FWindow->Tabs()->Count() &&
        FWindow->Tabs()->ActiveTab() != FWalkedTab)
      FWindow->Tabs()->SetActiveTab(FWalkedTab);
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
  // A menu known to open (one whose entries were read) is waited for longer than one that may not.
  void OnPopup(std::function<void(QMenu&)> act, int maxTries = 20)
  {
    FAwaitingPopup = true;
    const int generation = ++FPopupGeneration;
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, act = std::move(act), tries, limit = maxTries, generation, weak = std::weak_ptr(poll)] {
      if (generation != FPopupGeneration)
        return;
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu && ++*tries < limit) {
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
    if (auto* view = dynamic_cast<TVFView*>(target)) {
      // The view takes the mouse on its viewport, as a scroll area does.
      QWidget* viewport = view->viewport();
      const QPoint onViewport = viewport->mapFrom(target, at);
      QTest::mouseMove(viewport, QPoint(1, 1));
      QTest::mouseMove(viewport, onViewport);
      QTest::mousePress(viewport, Qt::RightButton, {}, onViewport);
      QTest::mouseRelease(viewport, Qt::RightButton, {}, onViewport);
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
  void WaitForPopupAct(int timeout = 1000)
  {
    std::ignore = QTest::qWaitFor([this] { return !FAwaitingPopup; }, timeout);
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
    WaitForPreviews();
    RightClick(target, at);
    WaitForPopupAct();
    QStringList captions{kind};
    for (const TEntry& entry : entries)
      captions << entry.Caption;
    if (entries.isEmpty())
      return;
    FMenusOffered.insert(where);
    if (FMenusWalked.contains(captions.join(u'\n')))
      return;
    FMenusWalked.insert(captions.join(u'\n'));
    // The entries of a submenu are held to their effects as the menu bar's are, knowing the
    // widget the menu is for.
    FMenuTarget = target;
    // A list re-read by an earlier entry may still be filling on a loaded machine: an entry of a
    // menu opened on an item waits for an item there again, as a user waits for the rows.
    const bool onItem = ItemAt(target, at);
    for (const TEntry& entry : entries) {
      if (prepare)
        prepare();
      WaitForPreviews();
      if (onItem)
        std::ignore = QTest::qWaitFor([&] { return ItemAt(target, at); }, 10000);
      const QString& caption = entry.Caption;
      const QSet<QWidget*> before = TopLevels();
      const std::vector<std::string> noted = Engine::UnavailableCallsNoted();
      const QString place = where + u" (context at "_s + QString::number(at.x()) + u","_s + QString::number(at.y()) +
                            u") > "_s + caption;
      BeginEntry(place);
      const TWatch watch = Watch(caption, entry.Checkable, entry.Checked, entry.Exclusive, target);
      // On a loaded machine the menu may open late: a menu that did not open is asked for again.
      bool chosen = false;
      bool submenu = false;
      for (int attempt = 0; attempt < 3 && !chosen && target; ++attempt) {
        OnPopup([this, caption, place, &chosen, &submenu](QMenu& menu) {
          for (QAction* action : menu.actions())
            if (action->text() == caption && !FSkipped.contains(action)) {
              chosen = true;
              submenu = action->menu();
              if (submenu)
                WalkMenu(action->menu(), place);
              else
                Choose(menu, action);
              return;
            }
        }, 400);
        RightClick(target, at);
        WaitForPopupAct(3000);
      }
      if (!chosen)
        FMissedEffects << place + u": its menu did not offer it again"_s;
      Settle(before);
      Note(place, noted);
      // A submenu's own entries were held to theirs.
      if (!submenu)
        Verify(place, watch, [this, target, at, caption] { return CheckedInContextMenu(target, at, caption); });
      UndoSince(watch.Before.Undo);
      BackToWalkedTab();
    }
    FMenuTarget = nullptr;
  }

  // A user waits while a designer's preview is read again (its loading cover shows), as the read
  // replaces the rows and with them what was selected; an entry undone may have started one.
  void WaitForPreviews() const
  {
    if (!FWindow)
      return;
    std::ignore = QTest::qWaitFor([this] {
      const QList<TChartsDataSourceDesignForm*> designers = FWindow->findChildren<TChartsDataSourceDesignForm*>();
      return std::none_of(designers.begin(), designers.end(),
                          [](const TChartsDataSourceDesignForm* designer) { return designer->IsRefreshing(); });
    }, 15000);
  }

  // Whether the target is a list's viewport with an item at the point.
  static bool ItemAt(const QPointer<QWidget>& target, const QPoint& at)
  {
    const auto* view = target ? qobject_cast<const QAbstractItemView*>(target->parentWidget()) : nullptr;
    return view && view->viewport() == target && view->indexAt(at).isValid();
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
    FTabsWalked << where;
    FMenusWalked.clear();
    FWalkedTab = window->Tabs()->ActiveTab();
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
        BeginEntry(name);
        const TWatch watch = Watch(caption, button->isCheckable(), button->isChecked(), exclusive);
        button->click();
        Settle(before);
        Note(name, noted);
        Verify(name, watch, [button]() -> std::optional<bool> {
          if (!button)
            return std::nullopt;
          return button->isChecked();
        });
        BackToWalkedTab();
      }
    }
    // Every widget of the page that shows, a list's viewport standing for its list, at each item
    // and on its free space.
    QList<QPointer<QWidget>> targets;
    // The tab strip's menu is walked last, with the tabs it hides open.
    for (QWidget* widget : page->findChildren<QWidget*>())
      if (!widget->isWindow() && !qobject_cast<TDeverirRkSmartTabs*>(widget))
        targets << widget;
    for (const QPointer<QWidget>& target : targets)
      WalkMenusOf(target, where);
  }

  // The widget's context menus, at each of its items and on its free space.
  void WalkMenusOf(const QPointer<QWidget>& target, const QString& where)
  {
    if (!target || !target->isVisible())
      return;
    const QString name = where + u": "_s + Named(target);
    for (const QPoint& at : MenuPoints(target))
      if (target && target->isVisible())
        WalkContextMenu(target, at, name);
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

  // A new window, its start page showing, with the entries the walk leaves alone set aside.
  TChartsWorkspaceDesignForm* OpenWindow()
  {
    Engine::ForgetUnavailableCalls();
    TChartsWorkspaceDesignForm* window = NewWindow();
    FWindow = window;
    // On a screen and active, as a user has it: a tour shows only over the active window.
    window->resize(1600, 1000);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QObject::connect(window->Notifications(), &TChartsWorkspaceNotifications::UndoInfoChanged, window,
                     [this](int32_t undoCount, int32_t redoCount, bool) {
                       FUndoCount = undoCount;
                       FRedoCount = redoCount;
                     });
    for (const auto& entry : EntriesLeftAlone)
      FSkipped.insert(window->Action(entry.first));
    return window;
  }

  // A new window showing the walk's copy of the sample.
  TChartsWorkspaceDesignForm* OpenCopy()
  {
    TChartsWorkspaceDesignForm* window = OpenWindow();
    window->OpenWorkspaceFile(FCopyPath, 0, false);
    EXPECT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
    EXPECT_FALSE(window->IsStartPageShown());
    return window;
  }

  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  // The sample's first chart in its designer, drawn from its data as a user waits for it.
  void OpenChart()
  {
    FWindow->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(Service(), 0));
    EXPECT_TRUE(QTest::qWaitFor([this] { return ChartDrawn(); }, 20000));
  }
  bool ChartDrawn() const
  {
    return std::ranges::any_of(FWindow->findChildren<QWidget*>(), [](QWidget* widget) {
      auto* diagram = dynamic_cast<TVFView*>(widget);
      const auto control = diagram && diagram->isVisible() ? Engine::ViewControlState(diagram->VFControlHandle())
                                                           : std::nullopt;
      const auto state = control ? Engine::ViewDiagramState(control->Diagram) : std::nullopt;
      return state && state->Scene && state->Scene->Drawable;
    });
  }
  void OpenDashboard()
  {
    FWindow->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), 0));
    EXPECT_TRUE(DashboardsPrepared(FWindow));
  }
  void OpenDataSource()
  {
    FWindow->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), 0, false));
  }

  // The sample's pipeline data source in its designer.
  TChartsDataSourceDesignForm* OpenPipelineDataSource()
  {
    const TDeverirHandle pipeline = DataSourceNamed(Service(), u"Sales Lines"_s);
    EXPECT_NE(pipeline, 0u);
    FWindow->OpenDataSourceObject(pipeline);
    QObject* tab = FWindow->DesignTabs()->ActiveDesignTab();
    return tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  }

  // The pipeline designer, opened as a user opens it: a double click on the pipeline's node.
  static bool OpenPipelineDesigner(TChartsDataSourceDesignForm* source)
  {
    auto* diagram = source->findChild<TJoinDiagramView*>();
    if (!diagram)
      return false;
    const auto node = std::find_if(diagram->Nodes().begin(), diagram->Nodes().end(),
                                   [](const TJoinDiagramView::TNode& each) { return each.IsPipeline; });
    if (node == diagram->Nodes().end())
      return false;
    if (!source->PipelineEditor())
      QTest::mouseDClick(diagram, Qt::LeftButton, {}, node->Box.center().toPoint());
    return QTest::qWaitFor([source] { return source->PipelineEditor() && source->PipelineEditor()->isVisible(); });
  }

  // What work the entries left running reached after the last of them, and what the walk found.
  void Finish()
  {
    Settle(TopLevels());
    Note(u"work still running after the walk"_s, {});
    // Every export the walk named a file for ends whole (a picture that loads, a document to its
    // end) or with a message naming the file. They are written on workers, which on a loaded
    // machine may be far behind the walk; a save dialog that shows only while these waits serve
    // the events adds its file to those checked.
    static const QStringList exported{u"pdf"_s, u"jpg"_s, u"png"_s, u"svg"_s};
    for (qsizetype each = 0; each < FSaved.size(); ++each)
      if (const QString path = FSaved.at(each), kind = QFileInfo(path).suffix(); exported.contains(kind)) {
        const auto ended = [&] {
          return IsFileOfKind(path, kind) || std::ranges::any_of(FBoxes, [&](const QString& box) {
                   return box.contains(QDir::toNativeSeparators(path));
                 });
        };
        EXPECT_TRUE(ended() || QTest::qWaitFor(ended, 60000))
          << QFileInfo(path).fileName().toStdString() << " of " << QFileInfo(path).size() << " bytes";
      }
    // A walk that reached no entry, or no dialog's button, proves nothing.
    EXPECT_GT(FEntriesWalked, 0);
    EXPECT_FALSE(FButtonsPressed.isEmpty());
    EXPECT_TRUE(FReached.isEmpty()) << FReached.join(u"\n"_s).toStdString();
    EXPECT_TRUE(FMissedEffects.isEmpty()) << FMissedEffects.join(u"\n"_s).toStdString();
    QStringList unreached;
    for (const auto& expected : MenusExpected)
      for (const QString& tab : std::as_const(FTabsWalked))
        if (WildcardMatches(expected.Tab, tab) &&
            std::ranges::none_of(FMenusOffered, [&](const QString& offered) {
              return offered.startsWith(tab + u": "_s) &&
                     WildcardMatches(expected.Widget, offered.mid(tab.size() + 2).section(u" / "_s, 0, 0));
            }))
          unreached << tab + u": "_s + QString::fromUtf8(expected.Widget);
    EXPECT_TRUE(unreached.isEmpty()) << "no context menu opened over: " << unreached.join(u", "_s).toStdString();
  }

  QPointer<TChartsWorkspaceDesignForm> FWindow;
  QTemporaryDir FCopy;
  QString FCopyPath;
  // The entry being walked, as the walk names it.
  QString FPlace;
  // A dialog whose buttons are being pressed; the kinds of dialog (class and title) walked so far.
  bool FWalkingDialog = false;
  QPointer<QDialog> FWalkedDialog;
  QSet<QString> FDialogsWalked;
  // The dialogs' buttons pressed, by place, and the entries triggered.
  QStringList FButtonsPressed;
  int FEntriesWalked = 0;
  // The tab being walked; none while the tab strip's menu is.
  int FWalkedTab = -1;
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
  bool FInPipelineDesigner = false;
  // The titles of the windows the entries opened, the file dialogs that would open files, and the
  // files the save dialogs were told.
  QStringList FTitles;
  int FOpenDialogs = 0;
  int FStartWindows = 0;
  // Whether the walk is in a chart's tab, whose chart a user waits for between entries.
  bool FWaitForChart = false;
  QStringList FSaved;
  // The widget whose context menu is being walked; the widgets, by place, whose menus offered
  // entries.
  QPointer<QWidget> FMenuTarget;
  QSet<QString> FMenusOffered;
  QStringList FTabsWalked;
  QStringList FReached;
  std::set<std::string> FAttributed;
};

} // namespace
