// The workspace window: the menu bar, computed each time the user enters a menu, the object list's
// context menu, and turning the pages of a dashboard tab.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "chart/ChartsChartDesign.h"
#include "core/Localization.h"
#include "model/CMBase.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceServices.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

// "Name", "Category", ... for the list columns 1 to 13; empty otherwise.
QString ObtainListColumnCaption(TChartsListViewColumn column)
{
  static const char* const captions[] = {"Name",    "Category",     "Chart Type",    "Using",
                                         "Used By", "Created Date", "Modified Date", "Data Refresh Time",
                                         "Scope",   "Data Type",    "Current value", "Allowed Value Type",
                                         "Remarks"};
  const int value = int(column);
  return value >= 1 && value <= 13 ? Translate(QString::fromLatin1(captions[value - 1])) : QString();
}

} // namespace

void TChartsWorkspaceDesignForm::CreateMenus()
{
  CreateMenuActions();
  ActionMainMenuBar = new QMenuBar(this);
  ActionMainMenuBar->setObjectName(u"ActionMainMenuBar"_s);
  FFileMenu = ActionMainMenuBar->addMenu(Translate(u"&File"_s));
  FFileMenu->setObjectName(u"FileMenu"_s);
  QMenu* open = FFileMenu->addMenu(Translate(u"Open"_s));
  open->addAction(Action(u"acOpenLocalWorkspace"_s));
  open->addAction(Action(u"acOpenCloudWorkspace"_s));
  FFileMenu->addAction(Action(u"acOpenURI"_s));
  FOpenRecentMenu = FFileMenu->addMenu(Translate(u"Open Recent"_s));
  FOpenRecentMenu->setObjectName(u"OpenRecentMenu"_s);
  FFileMenu->addAction(Action(u"acCloseWorkspace"_s));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(u"acClearAllPasswords"_s));
  FPrintSeparator = FFileMenu->addSeparator();
  FFileMenu->addAction(Action(u"acPrint"_s));
  QMenu* printAs = FFileMenu->addMenu(Translate(u"Export To"_s));
  printAs->setObjectName(u"PrintAsMenu"_s);
  for (const QString& name : {u"acPrintPDF"_s, u"acPrintJPG"_s, u"acPrintPNG"_s, u"acPrintSVG"_s})
    printAs->addAction(Action(name));
  FPrintAsItem = printAs->menuAction();
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(u"acOptions"_s));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(u"acClose"_s));

  // This program shows neither the Edit nor the Tools menu; their keys still work.
  QMenu* edit = ActionMainMenuBar->addMenu(Translate(u"&Edit"_s));
  edit->addAction(Action(u"acUndo"_s));
  edit->addAction(Action(u"acRedo"_s));
  edit->addSeparator();
  edit->addAction(Action(u"acCopy"_s));
  edit->addAction(Action(u"acPaste"_s));
  edit->menuAction()->setVisible(false);
  FViewMenu = ActionMainMenuBar->addMenu(Translate(u"&View"_s));
  FViewMenu->setObjectName(u"ViewMenu"_s);
  QMenu* tools = ActionMainMenuBar->addMenu(Translate(u"&Tools"_s));
  tools->addAction(Action(u"acOptions"_s));
  tools->menuAction()->setVisible(false);
  FWindowMenu = ActionMainMenuBar->addMenu(Translate(u"&Window"_s));
  FWindowMenu->setObjectName(u"WindowMenu"_s);
  QMenu* help = ActionMainMenuBar->addMenu(Translate(u"&Help"_s));
  help->addAction(Action(u"acWhatsNew"_s));
  help->addAction(Action(u"acOpenSampleWorkspace"_s));
  for (QMenu* menu : {FFileMenu, FViewMenu, FWindowMenu})
    connect(menu, &QMenu::aboutToShow, this, [this] { ActionMainMenuBarEnterMenuLoop(); });

  PopupMain = new QMenu(this);
  PopupMain->setObjectName(u"PopupMain"_s);
  connect(PopupMain, &QMenu::aboutToShow, this, [this] { PopupMainPopup(); });
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvMain), static_cast<QAbstractItemView*>(FGridView)})
    if (view) {
      view->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(view, &QWidget::customContextMenuRequested, this,
              [this, view](const QPoint& at) { PopupMain->popup(view->viewport()->mapToGlobal(at)); });
    }
}

void TChartsWorkspaceDesignForm::ActionMainMenuBarEnterMenuLoop()
{
  const bool workspace = !IsStartPageShown();
  for (const QString& name : {u"acCloseWorkspace"_s, u"acClearAllPasswords"_s})
    Action(name)->setEnabled(workspace);
  Action(u"acPaste"_s)->setEnabled(!FCopiedObjects.isEmpty());

  // Open Recent: the hidden main form's recent workspaces.
  FOpenRecentMenu->clear();
  const std::unique_ptr<QList<TCMBase*>> recents =
    VexmoreMainForm() ? VexmoreMainForm()->getRecentList() : std::make_unique<QList<TCMBase*>>();
  for (qsizetype i = 0; i < recents->size(); ++i) {
    const TDeverirHandle handle = recents->at(i)->CCHandle();
    QAction* entry = FOpenRecentMenu->addAction(QString::number(i + 1) + u". "_s + recents->at(i)->FName_Cache);
    connect(entry, &QAction::triggered, this, [this, handle] { acOpenRecentExecute(handle); });
  }
  if (recents->isEmpty())
    FOpenRecentMenu->addAction(Translate(u"No Recent Workspaces"_s));
  FOpenRecentMenu->addSeparator();
  QAction* clear = Action(u"acClearAllRecents"_s);
  clear->setEnabled(!recents->isEmpty());
  FOpenRecentMenu->addAction(clear);

  // View: by the active tab.
  FViewMenu->clear();
  const int active = DeverirRkSmartTabs->ActiveTab();
  UpdatePrintEntries(active);
  if (!workspace || active <= 0) {
    if (workspace) {
      Action(u"acListView"_s)->setChecked(!lvMain->isHidden());
      Action(u"acGridView"_s)->setChecked(!FGridView->isHidden());
      FViewMenu->addAction(Action(u"acShowRightPanel"_s));
    }
    FViewMenu->addSeparator();
    FViewMenu->addAction(Action(u"acListView"_s));
    FViewMenu->addAction(Action(u"acGridView"_s));
    FViewMenu->addSeparator();
    QMenu* sort = FViewMenu->addMenu(Translate(u"Sort"_s));
    sort->setEnabled(workspace);
    const TChartsListViewColumnTypeSet mask = ObtainWorkspaceViewFilterMask();
    for (int value = 1; value <= 13; ++value) {
      const auto column = TChartsListViewColumn(value);
      const auto item =
        std::find_if(FLvMainColumnItems.begin(), FLvMainColumnItems.end(),
                     [column](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == column; });
      if (item == FLvMainColumnItems.end() || !(item->FLvMainColumnTypes & mask))
        continue;
      QAction* entry =
        sort->addAction(ObtainListColumnCaption(column), this, [this, column] { ColumnClicked(column); });
      entry->setCheckable(true);
      entry->setChecked(FColumnSort == column);
    }
    sort->addSeparator();
    const auto sorted =
      std::find_if(FLvMainColumnItems.begin(), FLvMainColumnItems.end(),
                   [this](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == FColumnSort; });
    const bool sorting = FColumnSort != lcNone && sorted != FLvMainColumnItems.end() && sorted->FShow;
    for (const auto& [name, order] :
         {std::pair{u"acSortAscending"_s, sortOrderAscending}, std::pair{u"acSortDescending"_s, sortOrderDescending}}) {
      QAction* action = Action(name);
      action->setCheckable(true);
      action->setChecked(sorting && FColumnSortOrder == order);
      if (sorting)
        sort->addAction(action);
      else
        sort->addAction(action->text())->setEnabled(false);
    }
  } else if (TChartsChartDesignForm* chart = ChartDesignOfTab(active)) {
    FViewMenu->addActions(chart->ObtainViewActionClients());
  }

  // Window: the open windows, with the start page first while a workspace shows.
  DrawWindowMenu(FWindowMenu, Action(u"acNextWindow"_s));
  if (workspace) {
    QAction* first = FWindowMenu->actions().value(0);
    FWindowMenu->insertAction(first, Action(u"acStartupScreen"_s));
    FWindowMenu->insertSeparator(first);
  }
}

void TChartsWorkspaceDesignForm::PopupMainPopup()
{
  PopupMain->clear();
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  if (rows.size() != 1)
    return;
  TCMChartsObject* object = FListModel->Rows().value(rows.first().row()).Object;
  QString caption;
  if (dynamic_cast<TCMChartsChart*>(object))
    caption = Translate(u"Design Chart"_s);
  else if (dynamic_cast<TCMChartsDashboard*>(object))
    caption = Translate(u"Design Dashboard"_s);
  else
    return;
  PopupMain->addAction(caption, this, [this] { OpenSelectedObject(); });
  PopupMain->addSeparator();
  PopupMain->addAction(Translate(u"Clear All Passwords"_s), this, [this] { acClearPasswordsExecute(); });
}

void TChartsWorkspaceDesignForm::NextDashboardPage() { SwitchDashboardBy(this, 1); }

void TChartsWorkspaceDesignForm::PreviousDashboardPage() { SwitchDashboardBy(this, -1); }

// Print and Export To show only while a chart or dashboard tab is active; a dashboard exports its
// current page as a picture.
void TChartsWorkspaceDesignForm::UpdatePrintEntries(int activeTab)
{
  auto* tab =
    activeTab >= 1 ? qobject_cast<TChartsDesignTabForm*>(DeverirRkSmartTabs->Model().TabObject(activeTab)) : nullptr;
  const bool chart = tab && tab->Kind() == TChartsDesignKind::Chart;
  const bool dashboard = tab && tab->Kind() == TChartsDesignKind::Dashboard;
  for (QAction* entry : {FPrintSeparator, Action(u"acPrint"_s), FPrintAsItem})
    entry->setVisible(chart || dashboard);
  for (const QString& format : {u"JPG"_s, u"PNG"_s, u"SVG"_s})
    Action(u"acPrint"_s + format)
      ->setText(dashboard ? format + u" ("_s + Translate(u"Curr&ent Page"_s) + u")..."_s : format + u"..."_s);
}
