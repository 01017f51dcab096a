// The workspace window: the dependency trees of the information pane (what the selected object
// uses and what uses it), filled from the relations the core library computes.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMObjectType.h"
#include "theme/ProgramTabStrip.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

// The relation's handle arrives in the user-info pointer. The relations lock is held just while
// the object's handle is read and is released before the rest is queued, so the queued step does
// not run under it.
void TChartsWorkspaceDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                               void*)
{
  const auto relation = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormLockObjectRelations(service);
  const TDeverirHandle object = CCDeverir->chartsWorkspaceFormGetObjectRelationObject(relation);
  CCDeverir->chartsWorkspaceFormUnlockObjectRelations(service);
  QueueIfAlive([relation, object](TChartsWorkspaceDesignForm* form) { form->ObjectRelationFetched(relation, object); });
}

// Refreshes the object's wrapper in any case, but goes on to fetch the trees only when the object
// is still the selected one.
void TChartsWorkspaceDesignForm::ObjectRelationFetched(TDeverirHandle relation, TDeverirHandle object)
{
  for (TCMChartsObject* wrapper : std::as_const(FObjectList))
    if (wrapper->CCHandle() == object) {
      // The read access lasts to the end of this block and so covers the whole fetch of the
      // properties.
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
      break;
    }
  if (!object || ObtainSelectedObjectHandle() != object)
    return;
  const TDeverirHandle service = FCSFormHandle;
  const uint32_t formID = FormID();
  // The trees are fetched on a worker, since they may take a while; the result goes back to the
  // main thread, where the views may be changed.
  DeverirThreadCenter->StartThread([this, formID, service, relation, object] {
    auto [usingNode, usedByNode] = FetchObjectRelationTrees(service, relation);
    DeverirThreadCenter->Queue([this, formID, object, usingNode, usedByNode] {
      // The form id comes first because the window may be gone, and then no member may be read.
      // The selection is tested again because the user can have moved on during the fetch; late
      // trees are dropped.
      if (!IsFormIDAlive(formID) || lvMain->selectionModel()->selectedRows().size() > 1 ||
          ObtainSelectedObjectHandle() != object)
        return;
      // The trees are kept so that switching between flat and nested view can rebuild them without
      // another fetch.
      FObjectRelationUsingNode = usingNode;
      FObjectRelationUsedByNode = usedByNode;
      RebuildObjectRelationTrees();
    });
  });
}

void TChartsWorkspaceDesignForm::SetIsFlattenTree(bool value)
{
  if (FIsFlattenTree == value)
    return;
  FIsFlattenTree = value;
  RebuildObjectRelationTrees();
}

// Does nothing until a fetch has delivered both trees, so the flatten setting can change before
// that.
void TChartsWorkspaceDesignForm::RebuildObjectRelationTrees()
{
  if (!FObjectRelationUsingNode || !FObjectRelationUsedByNode)
    return;
  FillDependencyTree(FVTUsing, FVTUsingInfoPane, *FObjectRelationUsingNode, true, Translate(u"No Using available."_s));
  FillDependencyTree(FVTUsedBy, FVTUsedByInfoPane, *FObjectRelationUsedByNode, false,
                     Translate(u"No Used By available."_s));
}

void TChartsWorkspaceDesignForm::FillDependencyTree(QTreeView* tree, TInfoPage* page,
                                                    const TChartsObjectRelationNode& root, bool usingSide,
                                                    const QString& emptyText)
{
  auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  // Cleared before the test for an empty list, so rows of the previous object do not remain behind
  // the empty text.
  model->Clear();
  if ((usingSide ? root.usingList : root.usedByList).empty()) {
    plInfoPageControl->SetPageHeaderHidden(page, true);
    page->SetText(emptyText);
    page->SetControlVisible(false);
    return;
  }
  plInfoPageControl->SetPageHeaderHidden(page, false);
  model->SetRoot(root, usingSide, FCSFormHandle, FIsFlattenTree);
  // A flat list has no levels to open, so it goes without the expand marks at its top level.
  tree->setRootIsDecorated(!FIsFlattenTree);
  page->SetControlVisible(true);
}

// Fills the shared menu afresh for the given tree; showing it is left to the caller. Without a
// current row it holds just the general entries.
void TChartsWorkspaceDesignForm::DependencyTreePopup(QTreeView* tree)
{
  QMenu* menu = FDependencyTreeRightClickMenu;
  menu->clear();
  const auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  if (const TChartsObjectRelationInfo* info = model->Info(tree->currentIndex())) {
    const bool chart = info->FObjectType == int32_t(TCMObjectType::ChartsChart);
    if (chart || info->FObjectType == int32_t(TCMObjectType::ChartsDashboard)) {
      // The handle is copied into the action, so it stays usable if the model drops the row while
      // the menu is open.
      menu->addAction(Translate(chart ? u"Design Chart"_s : u"Design Dashboard"_s), this,
                      [this, handle = info->FCMBase] { OpenDependencyRowObject(handle); });
      menu->addSeparator();
    }
  }
  menu->addAction(Translate(u"Expand All"_s), tree, &QTreeView::expandAll)->setEnabled(!FIsFlattenTree);
  menu->addAction(Translate(u"Collapse All"_s), tree, &QTreeView::collapseAll)->setEnabled(!FIsFlattenTree);
  QAction* flatten =
    menu->addAction(Translate(u"Flatten Object List"_s), this, [this] { SetIsFlattenTree(!FIsFlattenTree); });
  flatten->setCheckable(true);
  // Setting the check mark does not emit triggered, so this shows the state without toggling it.
  flatten->setChecked(FIsFlattenTree);
}

// The wrapper serves to find out the object's type and is freed on return; the opening itself
// works with the handle.
void TChartsWorkspaceDesignForm::OpenDependencyRowObject(TDeverirHandle handle)
{
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
  if (dynamic_cast<TCMChartsChart*>(wrapper.get()))
    OpenChartObject(handle);
  else if (dynamic_cast<TCMChartsDashboard*>(wrapper.get()))
    OpenDashboardObject(handle);
  // The pane is hidden when a tab after the first is active; with tab 0 active it stays as it is.
  if (DeverirRkSmartTabs->ActiveTab() > 0)
    plRight->hide();
}
