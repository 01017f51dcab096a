/*
 * Builds the workspace window's menu bar and the object list's context menu, and carries out
 * several of their commands. The constructor creates actions first, because the menus look them up
 * by id on the window. The visible menus run EnterMenuLoop just before they open; it sets enabled
 * states and refills the recent, view and window entries from the parts held in FParts. The
 * commands that clear passwords confirm first, call the core library on a worker, then return
 * through Synchronize. A saved form id tells them there whether the window, and with it this
 * object, may still be used.
 */
#include "workspace/ChartsWorkspaceMenus.h"

#include "workspace/ChartsWorkspaceHelp.h"

#include "chart/ChartsChartDesign.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "forms/WindowBaseForm.h"
#include "model/CMBase.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMProject.h"
#include "model/GroupObjectLists.h"
#include "model/CMFile.h"
#include "model/SignedInClouds.h"
#include "shell/ConnectionDialogs.h"
#include "shell/ManageConnectionsForm.h"
#include "shell/OptionForm.h"
#include "shell/ProgramManageConnectionsHost.h"
#include "shell/StartupScreenFrame.h"
#include "forms/URIDialog.h"
#include "shell/VexmoreMainForm.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceEditing.h"
#include "workspace/ChartsWorkspaceObjectList.h"
#include "workspace/ChartsWorkspaceOpening.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/ChartsWorkspaceServices.h"
#include "workspace/ChartsWorkspaceTabs.h"
#include "workspace/WorkspaceWindowActions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "Name", "Category", ... for the list columns 1 to 13; empty otherwise.
QString ObtainListColumnCaption(TChartsListViewColumn column)
{
  // The position in this table follows the enumeration: column 1 is captions[0], "Name", and
  // column 13 is captions[12], "Remarks". The texts are stored untranslated and translated on each
  // call. A new column needs its caption at the matching place and a higher limit both below and
  // in FillSortMenu's loop.
  static const char* const captions[] = {"Name",    "Category",     "Chart Type",    "Using",
                                         "Used By", "Created Date", "Modified Date", "Data Refresh Time",
                                         "Scope",   "Data Type",    "Current value", "Allowed Value Type",
                                         "Remarks"};
  const int value = int(column);
  return value >= 1 && value <= 13 ? Translate(QString::fromLatin1(captions[value - 1])) : QString();
}

// Any cloud account of the program's context is signed in.
// The cloud whose project lists the workspace among its charts workspaces, of the wrappers the
// program holds; nil for a local workspace. Each list is copied before the next one is locked.
TCMBase* CloudOfWorkspace(TCMContext* context, TDeverirHandle workspace)
{
  // A null list gives an empty one, so a cloud without a project list is simply passed over.
  // Working on the copy also means that no list stays locked while the loops below look up other
  // objects.
  const auto handlesOf = [](TCMHandleList* list) {
    return list ? QList<TDeverirHandle>(list->LockList().Items()) : QList<TDeverirHandle>();
  };
  for (const TDeverirHandle cloudHandle : handlesOf(&context->CloudList())) {
    // A handle for which no wrapper is found yields null; such a cloud is skipped together with
    // its projects.
    TCMBase* cloud = ObtainCMBase(cloudHandle, false);
    if (!cloud)
      continue;
    for (const TDeverirHandle projectHandle : handlesOf(GetGroupObjectList(cloud, gnProject)))
      if (auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(projectHandle, false));
          project && handlesOf(&project->ChartsWorkspaceList()).contains(workspace))
        return cloud;
  }
  return nullptr;
}

bool AnyCloudSignedIn()
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  // Without a main form there is no context to ask, which counts as not signed in.
  return mainForm && HasActiveCloudSignIn(mainForm->CMContext());
}

} // namespace

// The order matters: CreateMenuBar looks up the actions that CreateActions registers on the
// window. It also looks up some this class does not create, such as acOpenLocalWorkspace and
// acCopy, so those are expected on the window before this object is constructed.
TChartsWorkspaceMenus::TChartsWorkspaceMenus(TWindowBaseForm* window, TChartsWorkspaceMenuParts parts)
    : QObject(window), FWindow(window), FParts(std::move(parts))
{
  CreateActions();
  CreateMenuBar();
  ConnectListViews();
}

void TChartsWorkspaceMenus::CreateActions()
{
  NewWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace, Translate(u"Cloud Workspace"_s) + u"..."_s, {}, this,
                  [this] { OpenCloudWorkspace(); });
  NewWindowAction(FWindow, TWindowAction::acOpenURI, Translate(u"Open with Deverir URI"_s) + u"..."_s, {}, this,
                  [this] { OpenURI(); });
  NewWindowAction(FWindow, TWindowAction::acClearAllPasswords,
                  Translate(u"Clear All Cached Passwords/File Connection Paths for This Workspace"_s), {}, this,
                  [this] { ClearAllPasswords(); });
  NewWindowAction(FWindow, TWindowAction::acOptions, Translate(u"Options"_s) + u"..."_s, {}, this,
                  [this] { ShowOptionForm(FWindow); });
  // Kept out of sight in this program, as the window's set-up of unsupported controls has it.
  QAction* cloudConnections =
    NewWindowAction(FWindow, TWindowAction::acManageCloudConnections,
                    Translate(u"Manage Cloud Connections"_s) + u"..."_s, {}, this, [this] {
                      // The sign-in is tested again when the command runs, because the enabled
                      // state is refreshed only at creation and when the Tools menu opens, and may
                      // be out of date by then.
                      if (AnyCloudSignedIn())
                        ShowManageCloudConnections(FWindow);
                    });
  cloudConnections->setVisible(false);
  cloudConnections->setEnabled(AnyCloudSignedIn());
  // Makes a checkable entry that asks for the start page at the moment it is picked, not now, and
  // does nothing when there is none. The Detail and Icon entries ignore the checked flag, since
  // picking either one means switching to that view; FillStartPageViewEntries corrects the check
  // marks at the next opening.
  const auto startPageEntry = [this](const QString& caption, std::function<void(TStartupScreenFrame&, bool)> act) {
    // The entry belongs to this object and not to a menu. QMenu::clear deletes only actions the
    // menu owns, so the same four entries survive each refill of the View menu.
    auto* entry = new QAction(caption, this);
    entry->setCheckable(true);
    connect(entry, &QAction::triggered, this, [this, act = std::move(act)](bool checked) {
      if (TStartupScreenFrame* page = FParts.StartPage())
        act(*page, checked);
    });
    return entry;
  };
  FShowViewTarget = startPageEntry(Translate(u"Show Navigation Pane"_s),
                                   [](TStartupScreenFrame& page, bool on) { page.showViewTarget(on); });
  FShowInfoPane = startPageEntry(Translate(u"Show Information Pane"_s),
                                 [](TStartupScreenFrame& page, bool on) { page.showInfoPane(on); });
  FStartListView = startPageEntry(Translate(u"Detail"_s), [](TStartupScreenFrame& page, bool) { page.showListView(); });
  FStartGridView = startPageEntry(Translate(u"Icon"_s), [](TStartupScreenFrame& page, bool) { page.showGridView(); });
}

void TChartsWorkspaceMenus::CreateMenuBar()
{
  const auto action = [this](TWindowAction id) { return FindWindowAction(FWindow, id); };
  FMenuBar = new QMenuBar(FWindow);
  FMenuBar->setObjectName(u"ActionMainMenuBar"_s);
  FFileMenu = FMenuBar->addMenu(Translate(u"&File"_s));
  FFileMenu->setObjectName(u"FileMenu"_s);
  QMenu* open = FFileMenu->addMenu(Translate(u"Open"_s));
  open->addAction(action(TWindowAction::acOpenLocalWorkspace));
  open->addAction(action(TWindowAction::acOpenCloudWorkspace));
  FFileMenu->addAction(action(TWindowAction::acOpenURI));
  // Stays empty here; FillOpenRecentMenu fills it before the File menu opens, so the submenu is
  // ready when the user reaches it.
  FOpenRecentMenu = FFileMenu->addMenu(Translate(u"Open Recent"_s));
  FOpenRecentMenu->setObjectName(u"OpenRecentMenu"_s);
  FFileMenu->addAction(action(TWindowAction::acCloseWorkspace));
  FFileMenu->addSeparator();
  FFileMenu->addAction(action(TWindowAction::acClearAllPasswords));
  FParts.Printing.AddMenuEntries(FFileMenu);
  FFileMenu->addSeparator();
  FFileMenu->addAction(action(TWindowAction::acOptions));
  FFileMenu->addSeparator();
  FFileMenu->addAction(action(TWindowAction::acClose));

  // This program shows neither the Edit nor the Tools menu; their keys still work.
  QMenu* edit = FMenuBar->addMenu(Translate(u"&Edit"_s));
  edit->addAction(action(TWindowAction::acUndo));
  edit->addAction(action(TWindowAction::acRedo));
  edit->addSeparator();
  edit->addAction(action(TWindowAction::acCopy));
  edit->addAction(action(TWindowAction::acPaste));
  edit->menuAction()->setVisible(false);
  FViewMenu = FMenuBar->addMenu(Translate(u"&View"_s));
  FViewMenu->setObjectName(u"ViewMenu"_s);
  QMenu* tools = FMenuBar->addMenu(Translate(u"&Tools"_s));
  tools->addAction(action(TWindowAction::acManageCloudConnections));
  // The Tools menu is not among the menus that run EnterMenuLoop below, so it refreshes its
  // sign-in dependent entry itself.
  connect(tools, &QMenu::aboutToShow, this, [this] {
    FindWindowAction(FWindow, TWindowAction::acManageCloudConnections)->setEnabled(AnyCloudSignedIn());
  });
  tools->addAction(action(TWindowAction::acOptions));
  tools->menuAction()->setVisible(false);
  FWindowMenu = FMenuBar->addMenu(Translate(u"&Window"_s));
  FWindowMenu->setObjectName(u"WindowMenu"_s);
  QMenu* help = FMenuBar->addMenu(Translate(u"&Help"_s));
  help->setObjectName(u"HelpMenu"_s);
  FParts.Help.AddMenuEntries(help);
  // Each of these menus refreshes the whole bar, because the user may open any of them first. A
  // menu added to the bar needs a place in this list if its entries depend on the window's state.
  for (QMenu* menu : {FFileMenu, FViewMenu, FWindowMenu, help})
    connect(menu, &QMenu::aboutToShow, this, [this] { EnterMenuLoop(); });

  PopupMain = new QMenu(FWindow);
  PopupMain->setObjectName(u"PopupMain"_s);
  // The context menu is filled from the selection as it is at opening time, separately from the
  // menu bar's refresh.
  connect(PopupMain, &QMenu::aboutToShow, this, [this] { FillListMenu(); });
}

// The object list's context menu, on either view.
void TChartsWorkspaceMenus::ConnectListViews()
{
  // The casts give both views one common type, which the braced list needs for its elements.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FParts.Objects.ListView()),
                                  static_cast<QAbstractItemView*>(FParts.Objects.GridView())}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the list's empty space leaves no row selected, as a left click there does:
    // the menu then offers nothing for a row the user did not point at.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
      // This has to come before popup, because popup triggers FillListMenu, which reads the
      // selection.
      if (!view->indexAt(at).isValid())
        view->clearSelection();
      PopupMain->popup(view->viewport()->mapToGlobal(at));
    });
  }
}

// Brings the actions and the changing menus up to date with what the window shows now. The enabled
// states set here belong to the window's shared actions, so they last after the menu closes, until
// the next refresh.
void TChartsWorkspaceMenus::EnterMenuLoop()
{
  // The start page and an open workspace exclude each other here: closing a workspace and clearing
  // its passwords are enabled only when the start page is not shown.
  const bool workspace = !FParts.IsStartPageShown();
  for (TWindowAction id : {TWindowAction::acCloseWorkspace, TWindowAction::acClearAllPasswords})
    FindWindowAction(FWindow, id)->setEnabled(workspace);
  FParts.Editing.UpdatePasteAction();
  FillOpenRecentMenu();
  FillViewMenu(workspace);
  FParts.Help.EnterMenuLoop();

  // Window: the open windows, with the start page first while a workspace shows.
  FWindow->DrawWindowMenu(FWindowMenu, FindWindowAction(FWindow, TWindowAction::acNextWindow));
  if (workspace) {
    // This needs the menu as DrawWindowMenu left it, since its first entry marks the place. Both
    // insertions go before that same entry, so windows A and B become start page, separator, A, B.
    // For an empty menu first is null, and Qt then appends instead.
    QAction* first = FWindowMenu->actions().value(0);
    FWindowMenu->insertAction(first, FindWindowAction(FWindow, TWindowAction::acStartupScreen));
    FWindowMenu->insertSeparator(first);
  }
}

// The hidden main form's recent workspaces.
void TChartsWorkspaceMenus::FillOpenRecentMenu()
{
  // Deletes the entries of the last opening, which the menu owns. The action that clears the
  // recents is the window's own and is added again at the end.
  FOpenRecentMenu->clear();
  // The pointer owns only the list; deleting it does not delete the objects it points to. An empty
  // list stands in when there is no main form, so the code below needs no separate branch for
  // that.
  const std::unique_ptr<QList<TCMBase*>> recents =
    VexmoreMainForm() ? VexmoreMainForm()->getRecentList() : std::make_unique<QList<TCMBase*>>();
  // Files of the same name are told apart by their folders; every entry's tip gives its path.
  QStringList names;
  // All names are collected before any entry is made, because a name has to be counted over the
  // whole list to know whether it needs its folder.
  for (const TCMBase* recent : *recents)
    names.append(recent->FName_Cache);
  FOpenRecentMenu->setToolTipsVisible(true);
  for (qsizetype i = 0; i < recents->size(); ++i) {
    auto* file = dynamic_cast<TCMFile*>(recents->at(i));
    const QString path = file ? file->FPath_Cache : QString();
    // Numbers start at 1. With the names Sales, Stock and Sales, the third lying in /data/b, the
    // captions are "2. Stock" for the second and "3. Sales (/data/b)" for the third; the first
    // Sales gets its own folder too.
    QString caption = QString::number(i + 1) + u". "_s + names[i];
    if (names.count(names[i]) > 1 && !path.isEmpty())
      caption += u" ("_s + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + u')';
    // An entry without a path is not reported as missing, since there is nothing to look for. A
    // missing file is only marked in the caption; its entry stays enabled and still hands its path
    // to OpenRecent.
    const bool missing = !path.isEmpty() && !QFileInfo(path).isFile();
    if (missing)
      caption += u" - "_s + Translate(u"not found"_s);
    QAction* entry = FOpenRecentMenu->addAction(caption);
    entry->setToolTip(QDir::toNativeSeparators(path));
    // The path is captured by value because the list of recents is gone once this method returns,
    // long before an entry can be picked.
    connect(entry, &QAction::triggered, this, [this, path] { FParts.Opening.OpenRecent(path); });
  }
  // The placeholder of an empty list says so; nobody can pick it.
  if (recents->isEmpty())
    FOpenRecentMenu->addAction(Translate(u"No Recent Workspaces"_s))->setEnabled(false);
  FOpenRecentMenu->addSeparator();
  QAction* clear = FindWindowAction(FWindow, TWindowAction::acClearAllRecents);
  clear->setEnabled(!recents->isEmpty());
  FOpenRecentMenu->addAction(clear);
}

// By the active tab: a designer's own entries, the object list's views and sort, or the start
// page's panes, views and sort.
void TChartsWorkspaceMenus::FillViewMenu(bool workspace)
{
  FViewMenu->clear();
  const int active = FParts.Tabs.ActiveTab();
  // Done before the early return below, so the printing entries are brought up to date whichever
  // kind of tab is active.
  FParts.Printing.UpdateEntries();
  // Tab 0 is the object list and higher tabs hold designers. The three lookups are tried in turn
  // and the first that finds its kind of designer supplies the entries; if none does, the menu
  // stays empty.
  if (workspace && active > 0) {
    if (TChartsChartDesignForm* chart = FParts.Tabs.ChartDesignOfTab(active))
      FViewMenu->addActions(chart->ObtainViewActionClients());
    else if (TChartsDashboardDesignForm* dashboard = FParts.Tabs.DashboardDesignOfTab(active))
      FViewMenu->addActions(dashboard->ObtainViewActionClients());
    else if (TChartsDataSourceDesignForm* source = FParts.Tabs.DataSourceDesignOfTab(active))
      FViewMenu->addActions(source->ObtainViewActionClients());
    return;
  }
  if (workspace)
    FillListViewEntries();
  else if (TStartupScreenFrame* page = FParts.StartPage())
    FillStartPageViewEntries(*page);
}

void TChartsWorkspaceMenus::FillListViewEntries()
{
  QAction* listView = FindWindowAction(FWindow, TWindowAction::acListView);
  QAction* gridView = FindWindowAction(FWindow, TWindowAction::acGridView);
  // Both check marks come from the same question to the object list, so exactly one of the two is
  // set.
  listView->setChecked(!FParts.Objects.IsGridViewShown());
  gridView->setChecked(FParts.Objects.IsGridViewShown());
  FViewMenu->addAction(FindWindowAction(FWindow, TWindowAction::acShowRightPanel));
  FViewMenu->addSeparator();
  FViewMenu->addAction(listView);
  FViewMenu->addAction(gridView);
  FViewMenu->addSeparator();
  FillSortMenu(FViewMenu->addMenu(Translate(u"Sort"_s)));
}

void TChartsWorkspaceMenus::FillStartPageViewEntries(TStartupScreenFrame& page)
{
  // The states are read back from the page at each opening, so a pane or view changed by other
  // means than this menu is shown correctly.
  FShowViewTarget->setChecked(page.getShowViewTarget());
  FShowInfoPane->setChecked(page.getShowInfoPane());
  FStartListView->setChecked(page.getShowListView());
  FStartGridView->setChecked(page.getShowGridView());
  FViewMenu->addActions({FShowViewTarget, FShowInfoPane});
  FViewMenu->addSeparator();
  FViewMenu->addActions({FStartListView, FStartGridView});
  FViewMenu->addSeparator();
  FillStartPageSortMenu(FViewMenu->addMenu(Translate(u"Sort"_s)), page);
}

// The first part offers the columns to sort by, the second the direction. Picking a column acts
// like a click on its header, through ColumnClicked.
void TChartsWorkspaceMenus::FillSortMenu(QMenu* sort)
{
  TChartsWorkspaceObjectList& objects = FParts.Objects;
  const TChartsListViewColumnTypeSet mask = objects.FilterMask();
  const QList<TChartsLvMainColumnItem>& columnItems = objects.ColumnItems();
  const TChartsListViewColumn sortColumn = objects.SortColumn();
  // Runs through the same 1 to 13 as ObtainListColumnCaption, so the entries follow the
  // enumeration's order and not the order of columnItems.
  for (int value = 1; value <= 13; ++value) {
    const auto column = TChartsListViewColumn(value);
    const auto item =
      std::find_if(columnItems.begin(), columnItems.end(),
                   [column](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == column; });
    // A column is offered only if the list has an item for it and its type set shares at least one
    // bit with the filter mask: types 3 with mask 2 give 2 and stay, types 3 with mask 4 give 0
    // and are skipped. The test against end() must come first, as the item is dereferenced after
    // it.
    if (item == columnItems.end() || !(item->FLvMainColumnTypes & mask))
      continue;
    // The reference capture refers to the object list itself and not to this method's local name,
    // so it stays valid after the return for as long as the object list lives.
    QAction* entry =
      sort->addAction(ObtainListColumnCaption(column), this, [&objects, column] { objects.ColumnClicked(column); });
    entry->setCheckable(true);
    entry->setChecked(sortColumn == column);
  }
  sort->addSeparator();
  const auto sorted =
    std::find_if(columnItems.begin(), columnItems.end(),
                 [sortColumn](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == sortColumn; });
  // A direction makes sense only while the list is sorted by a column that it has and shows. With
  // the sort column hidden or lcNone, neither direction is checked and both entries are greyed.
  const bool sorting = sortColumn != lcNone && sorted != columnItems.end() && sorted->FShow;
  for (const auto& [id, order] : {std::pair{TWindowAction::acSortAscending, sortOrderAscending},
                                  std::pair{TWindowAction::acSortDescending, sortOrderDescending}}) {
    // The window's shared actions go into the menu only while a sort is active. Otherwise a
    // disabled entry with the same text takes their place, so the shared actions themselves are
    // not disabled for their other uses.
    QAction* action = FindWindowAction(FWindow, id);
    action->setCheckable(true);
    action->setChecked(sorting && objects.SortOrder() == order);
    if (sorting)
      sort->addAction(action);
    else
      sort->addAction(action->text())->setEnabled(false);
  }
}

// The columns of the list the start page shows; they sort it when that list sorts at all.
void TChartsWorkspaceMenus::FillStartPageSortMenu(QMenu* sort, TStartupScreenFrame& page)
{
  // This governs the column entries only; the direction entries further down depend on whether a
  // sort column is set.
  const bool sortable = page.getCurrentObjectListSupportSort();
  const int sortColumn = page.getCurrentSortColumn();
  const QList<TListColumn> columns = page.getCurrentObjectListColumns();
  for (qsizetype index = 0; index < columns.size(); ++index) {
    // Two numbers are in play: the check mark compares the column's position in the list with the
    // sort column, while a click passes on the column's Tag.
    const int tag = columns[index].Tag;
    QAction* entry = sort->addAction(columns[index].Caption);
    entry->setCheckable(true);
    entry->setChecked(index == sortColumn);
    entry->setEnabled(sortable);
    // The tag is captured by value and the page is asked for again at the click, since the page
    // passed in is only known to exist while the menu is being filled.
    connect(entry, &QAction::triggered, this, [this, tag] {
      if (TStartupScreenFrame* shown = FParts.StartPage())
        shown->flipCurrentSortColumn(tag);
    });
  }
  sort->addSeparator();
  const TSortOrder current = page.getCurrentSortOrder();
  for (const auto& [caption, order] : {std::pair{Translate(u"Ascending"_s), sortOrderAscending},
                                       std::pair{Translate(u"Descending"_s), sortOrderDescending}}) {
    QAction* entry = sort->addAction(caption);
    entry->setCheckable(true);
    // A negative sort column means that nothing is sorted: both directions are then unchecked and
    // disabled, whatever order the page reports.
    entry->setChecked(sortColumn >= 0 && current == order);
    entry->setEnabled(sortColumn >= 0);
    connect(entry, &QAction::triggered, this, [this, order] {
      if (TStartupScreenFrame* shown = FParts.StartPage())
        shown->flipCurrentSortOrder(order);
    });
  }
}

void TChartsWorkspaceMenus::FillListMenu()
{
  PopupMain->clear();
  // A null object, when there is no single selected one, fails both casts below just as an object
  // of another class does. The method then returns with the menu cleared and no entries in it.
  TCMChartsObject* object = FParts.Objects.SingleSelectedObject();
  QString caption;
  if (dynamic_cast<TCMChartsChart*>(object))
    caption = Translate(u"Design Chart"_s);
  else if (dynamic_cast<TCMChartsDashboard*>(object))
    caption = Translate(u"Design Dashboard"_s);
  else
    return;
  PopupMain->addAction(caption, this, [this] { FParts.Objects.OpenSelectedObject(); });
  PopupMain->addSeparator();
  PopupMain->addAction(Translate(u"Clear All Passwords"_s), this, [this] { ClearPasswords(); });
}

// --- Commands --------------------------------------------------------------------------------

// Without a signed-in cloud account the cloud manager opens to sign in; else the start page's
// cloud view lists the clouds' projects and their workspaces: in this window while it shows the
// start page, else in a new start window at the cloud of the workspace this window shows.
void TChartsWorkspaceMenus::OpenCloudWorkspace()
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  // The missing main form is tested first because the context is reached through it; both cases
  // end at the cloud manager.
  if (!mainForm || mainForm->CMContext()->getCloudLoggedInCount() == 0) {
    TStartupScreenFrame* startPage = FParts.StartPage();
    // The current target of the start page is handed along if there is such a page, and null
    // otherwise.
    ShowCloudManager(FWindow, startPage ? startPage->CurrentViewTarget() : nullptr);
    return;
  }
  if (FParts.IsStartPageShown()) {
    if (TStartupScreenFrame* page = FParts.StartPage())
      page->SelectCloud();
    return;
  }
  TCMChartsWorkspace* workspace = FParts.OpenWorkspace();
  // The cloud is worked out from the workspace of this window before the new one opens. With no
  // open workspace there is nothing to search for and the result is null.
  TCMBase* cloud = workspace ? CloudOfWorkspace(mainForm->CMContext(), workspace->CCHandle()) : nullptr;
  TChartsWorkspaceDesignForm* window = OpenStartupWorkspaceForm();
  // The new window may be missing or have no start page; the command then ends without choosing a
  // cloud.
  TStartupScreenFrame* page = window ? window->StartPage() : nullptr;
  if (!page)
    return;
  // A workspace of no cloud the program lists opens the cloud view at the first cloud.
  if (cloud)
    page->SetCurrentViewTarget(cloud);
  else
    page->SelectCloud();
}

void TChartsWorkspaceMenus::OpenURI()
{
  // Keeps a second dialog from opening while the first is still up, for example when the command
  // is triggered again in the meantime.
  if (FIsOpeningURIDialog)
    return;
  FIsOpeningURIDialog = true;
  // The id is copied into a local because the window, and this object as its child, can be
  // destroyed while the dialog runs. After it, only the local may be read until IsFormIDAlive has
  // confirmed that the members still exist.
  const uint32_t formID = FWindow->FormID();
  try {
    ShowURIDialog(FWindow, Translate(u"Open with Deverir URI"_s),
                  Translate(u"Deverir URI helps to locate connections and objects."_s) + u"\r\n"_s +
                    Translate(u"Paste the shared Deverir URI here:"_s),
                  {}, QString());
  } catch (...) {
    // The flag must be reset on this path too, or the command would stay blocked for the rest of
    // the window's life. The exception then goes on to the caller.
    if (IsFormIDAlive(formID))
      FIsOpeningURIDialog = false;
    throw;
  }
  if (IsFormIDAlive(formID))
    FIsOpeningURIDialog = false;
}

// Asks first, then lets a worker do the clearing so that the window keeps responding. The result
// comes back through Synchronize for the steps that touch widgets.
void TChartsWorkspaceMenus::ClearAllPasswords()
{
  if (WConfirmWarning(Translate(u"Confirm"_s), Translate(u"Clear"_s),
                      Translate(u"Are your sure you want to clear all cached passwords/file connection paths?"_s),
                      true) != mrOk)
    return;
  // The service handle and form id are read here, before the thread starts, so the worker does not
  // have to reach through FWindow, which may be gone by then.
  const TDeverirHandle service = FWindow->CSFormHandle();
  const uint32_t formID = FWindow->FormID();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeverirThreadCenter->StartThread([this, service, formID] {
    CCDeverir->chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(service);
    DeverirThreadCenter->Synchronize([this, formID] {
      // The override cursor belongs to the whole application, and Qt stacks these calls, so each
      // one needs its restore. It therefore comes before the test of the form id: a window closed
      // in the meantime must not leave the wait cursor behind.
      QApplication::restoreOverrideCursor();
      if (!IsFormIDAlive(formID))
        return;
      // The trees are asked to reread before the message is shown, so the refresh does not wait
      // for the user to dismiss it.
      RereadSourceTrees();
      WShowMessage(Translate(u"The cached passwords and file connection paths of this workspace were cleared. "
                             "The next read of the data asks for them again."_s),
                   StockIconInformation);
    });
  });
}

// Clearing passwords closes the connections that used them, and a closed connection's row in a
// source tree loses its tables: the trees read their connections again, asking for what was
// forgotten, since only the passwords and file paths were to go.
void TChartsWorkspaceMenus::RereadSourceTrees()
{
  for (TChartsDataSourceDesignForm* designer : FParts.Tabs.DataSourceDesigns())
    designer->RefreshSourceTree();
}

void TChartsWorkspaceMenus::ClearPasswords()
{
  const QList<TCMChartsObject*> selected = FParts.Objects.SelectedObjects();
  // Takes the first selected object; value(0) gives null for an empty selection, and null fails
  // both casts. Anything but a chart or a dashboard ends the command before the question is asked.
  TCMChartsObject* object = selected.value(0);
  if (!dynamic_cast<TCMChartsChart*>(object) && !dynamic_cast<TCMChartsDashboard*>(object))
    return;
  if (WConfirmWarning(Translate(u"Confirm"_s), Translate(u"Clear"_s),
                      Translate(u"Are you sure you want to clear all passwords?"_s), true) != mrOk)
    return;
  const TDeverirHandle service = FWindow->CSFormHandle();
  // Handle and name are copied because the object may be deleted while the worker runs; the
  // closing message uses the name as it was when the command started.
  const TDeverirHandle handle = object->CCHandle();
  const QString name = object->FName_Cache;
  const uint32_t formID = FWindow->FormID();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeverirThreadCenter->StartThread([this, service, handle, name, formID] {
    CCDeverir->chartsWorkspaceFormResetServerPasswords(service, handle);
    DeverirThreadCenter->Synchronize([this, name, formID] {
      // As in ClearAllPasswords, the cursor is restored before the window is checked, so it is
      // undone even when the window has closed.
      QApplication::restoreOverrideCursor();
      if (!IsFormIDAlive(formID))
        return;
      // The source trees of all open data source designers are reread, not only those connected
      // with this chart or dashboard.
      RereadSourceTrees();
      WShowMessage(Translate(u"The cached passwords of the connections that \"%1\" reads were cleared. "
                             "The next read of its data asks for them again."_s)
                     .arg(name),
                   StockIconInformation);
    });
  });
}
