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
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/ChartsWorkspaceServices.h"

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
  open->addAction(Action(TWindowAction::acOpenLocalWorkspace));
  open->addAction(Action(TWindowAction::acOpenCloudWorkspace));
  FFileMenu->addAction(Action(TWindowAction::acOpenURI));
  FOpenRecentMenu = FFileMenu->addMenu(Translate(u"Open Recent"_s));
  FOpenRecentMenu->setObjectName(u"OpenRecentMenu"_s);
  FFileMenu->addAction(Action(TWindowAction::acCloseWorkspace));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(TWindowAction::acClearAllPasswords));
  FPrinting->AddMenuEntries(FFileMenu);
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(TWindowAction::acOptions));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action(TWindowAction::acClose));

  // This program shows neither the Edit nor the Tools menu; their keys still work.
  QMenu* edit = ActionMainMenuBar->addMenu(Translate(u"&Edit"_s));
  edit->addAction(Action(TWindowAction::acUndo));
  edit->addAction(Action(TWindowAction::acRedo));
  edit->addSeparator();
  edit->addAction(Action(TWindowAction::acCopy));
  edit->addAction(Action(TWindowAction::acPaste));
  edit->menuAction()->setVisible(false);
  FViewMenu = ActionMainMenuBar->addMenu(Translate(u"&View"_s));
  FViewMenu->setObjectName(u"ViewMenu"_s);
  QMenu* tools = ActionMainMenuBar->addMenu(Translate(u"&Tools"_s));
  tools->addAction(Action(TWindowAction::acOptions));
  tools->menuAction()->setVisible(false);
  FWindowMenu = ActionMainMenuBar->addMenu(Translate(u"&Window"_s));
  FWindowMenu->setObjectName(u"WindowMenu"_s);
  QMenu* help = ActionMainMenuBar->addMenu(Translate(u"&Help"_s));
  help->addAction(Action(TWindowAction::acWhatsNew));
  help->addAction(Action(TWindowAction::acOpenSampleWorkspace));
  for (QMenu* menu : {FFileMenu, FViewMenu, FWindowMenu})
    connect(menu, &QMenu::aboutToShow, this, [this] { ActionMainMenuBarEnterMenuLoop(); });

  PopupMain = new QMenu(this);
  PopupMain->setObjectName(u"PopupMain"_s);
  connect(PopupMain, &QMenu::aboutToShow, this, [this] { PopupMainPopup(); });
}

void TChartsWorkspaceDesignForm::ConnectObjectListPopup()
{
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(FObjects->ListView()), static_cast<QAbstractItemView*>(FObjects->GridView())}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { PopupMain->popup(view->viewport()->mapToGlobal(at)); });
  }
}

void TChartsWorkspaceDesignForm::ActionMainMenuBarEnterMenuLoop()
{
  const bool workspace = !IsStartPageShown();
  for (TWindowAction id : {TWindowAction::acCloseWorkspace, TWindowAction::acClearAllPasswords})
    Action(id)->setEnabled(workspace);
  Action(TWindowAction::acPaste)->setEnabled(!FEditing->CopiedObjects().isEmpty());

  // Open Recent: the hidden main form's recent workspaces.
  FOpenRecentMenu->clear();
  const std::unique_ptr<QList<TCMBase*>> recents =
    VexmoreMainForm() ? VexmoreMainForm()->getRecentList() : std::make_unique<QList<TCMBase*>>();
  for (qsizetype i = 0; i < recents->size(); ++i) {
    const TDeverirHandle handle = recents->at(i)->CCHandle();
    QAction* entry = FOpenRecentMenu->addAction(QString::number(i + 1) + u". "_s + recents->at(i)->FName_Cache);
    connect(entry, &QAction::triggered, this, [this, handle] { FOpening->OpenRecent(handle); });
  }
  if (recents->isEmpty())
    FOpenRecentMenu->addAction(Translate(u"No Recent Workspaces"_s));
  FOpenRecentMenu->addSeparator();
  QAction* clear = Action(TWindowAction::acClearAllRecents);
  clear->setEnabled(!recents->isEmpty());
  FOpenRecentMenu->addAction(clear);

  // View: by the active tab.
  FViewMenu->clear();
  const int active = Tabs()->ActiveTab();
  FPrinting->UpdateEntries();
  if (!workspace || active <= 0) {
    if (workspace) {
      Action(TWindowAction::acListView)->setChecked(!FObjects->IsGridViewShown());
      Action(TWindowAction::acGridView)->setChecked(FObjects->IsGridViewShown());
      FViewMenu->addAction(Action(TWindowAction::acShowRightPanel));
    }
    FViewMenu->addSeparator();
    FViewMenu->addAction(Action(TWindowAction::acListView));
    FViewMenu->addAction(Action(TWindowAction::acGridView));
    FViewMenu->addSeparator();
    QMenu* sort = FViewMenu->addMenu(Translate(u"Sort"_s));
    sort->setEnabled(workspace);
    const TChartsListViewColumnTypeSet mask = FObjects->FilterMask();
    const QList<TChartsLvMainColumnItem>& columnItems = FObjects->ColumnItems();
    const TChartsListViewColumn sortColumn = FObjects->SortColumn();
    for (int value = 1; value <= 13; ++value) {
      const auto column = TChartsListViewColumn(value);
      const auto item =
        std::find_if(columnItems.begin(), columnItems.end(),
                     [column](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == column; });
      if (item == columnItems.end() || !(item->FLvMainColumnTypes & mask))
        continue;
      QAction* entry =
        sort->addAction(ObtainListColumnCaption(column), this, [this, column] { ColumnClicked(column); });
      entry->setCheckable(true);
      entry->setChecked(sortColumn == column);
    }
    sort->addSeparator();
    const auto sorted =
      std::find_if(columnItems.begin(), columnItems.end(),
                   [sortColumn](const TChartsLvMainColumnItem& entry) { return entry.FLvMainColumn == sortColumn; });
    const bool sorting = sortColumn != lcNone && sorted != columnItems.end() && sorted->FShow;
    for (const auto& [id, order] : {std::pair{TWindowAction::acSortAscending, sortOrderAscending},
                                    std::pair{TWindowAction::acSortDescending, sortOrderDescending}}) {
      QAction* action = Action(id);
      action->setCheckable(true);
      action->setChecked(sorting && FObjects->SortOrder() == order);
      if (sorting)
        sort->addAction(action);
      else
        sort->addAction(action->text())->setEnabled(false);
    }
  } else if (TChartsChartDesignForm* chart = ChartDesignOfTab(active)) {
    FViewMenu->addActions(chart->ObtainViewActionClients());
  }

  // Window: the open windows, with the start page first while a workspace shows.
  DrawWindowMenu(FWindowMenu, Action(TWindowAction::acNextWindow));
  if (workspace) {
    QAction* first = FWindowMenu->actions().value(0);
    FWindowMenu->insertAction(first, Action(TWindowAction::acStartupScreen));
    FWindowMenu->insertSeparator(first);
  }
}

void TChartsWorkspaceDesignForm::PopupMainPopup()
{
  PopupMain->clear();
  TCMChartsObject* object = FObjects->SingleSelectedObject();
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
