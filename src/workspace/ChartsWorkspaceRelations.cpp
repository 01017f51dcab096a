// The workspace window: the dependency trees of the information pane (what the selected object
// uses and what uses it), filled from the relations the core library computes.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "engine/CCDeverir.h"
#include "forms/FormIdentities.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "startup/DeverirThreadCenter.h"
#include "startup/Localization.h"
#include "startup/TextRoutines.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "workspace/ChartsObjectImages.h"
#include "workspace/InfoPage.h"
#include "workspace/InfoPageControlFrame.h"

#include "icons/ImageCollections.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

// What a row shows of an object: its name, its kind for the order, and its image.
struct TRowInfo {
  QString Name;
  int Rank = 3; // data sources, charts, dashboards, then anything else
  int ImageIndex = -1;
};

TRowInfo RowInfoOf(TDeverirHandle handle, TDeverirHandle service)
{
  TRowInfo info;
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
  auto* object = dynamic_cast<TCMChartsObject*>(wrapper.get());
  if (!object)
    return info;
  {
    const TCMReadAccess access(*object);
    object->fetchProperties();
  }
  info.Name = object->FName_Cache;
  info.Rank = dynamic_cast<TCMChartsDataSource*>(object) ? 0
              : dynamic_cast<TCMChartsChart*>(object)    ? 1
              : dynamic_cast<TCMChartsDashboard*>(object) ? 2
                                                          : 3;
  info.ImageIndex = ObtainChartsObjectImageIndex(object, service);
  return info;
}

QStandardItem* NewRow(TDeverirHandle handle, const TRowInfo& info, bool dark)
{
  auto* item = new QStandardItem(info.Name);
  item->setEditable(false);
  item->setData(QVariant::fromValue<quint64>(handle), DependencyHandleRole);
  item->setData(info.Rank, DependencyRankRole);
  if (ImageCollection16x16 && info.ImageIndex >= 0)
    item->setIcon(ImageCollection16x16->Icon(info.ImageIndex, dark));
  return item;
}

// Data sources before charts before dashboards; one kind by name in natural order.
void SortRows(QStandardItem* parent)
{
  QList<QList<QStandardItem*>> rows;
  while (parent->rowCount() > 0)
    rows.append(parent->takeRow(0));
  std::stable_sort(rows.begin(), rows.end(), [](const QList<QStandardItem*>& a, const QList<QStandardItem*>& b) {
    const int rankA = a.first()->data(DependencyRankRole).toInt();
    const int rankB = b.first()->data(DependencyRankRole).toInt();
    if (rankA != rankB)
      return rankA < rankB && rankB < 3;
    return rankA < 3 && CompareTextNatural(a.first()->text(), b.first()->text()) < 0;
  });
  for (const QList<QStandardItem*>& row : std::as_const(rows)) {
    parent->appendRow(row);
    SortRows(row.first());
  }
}

} // namespace

void TChartsWorkspaceDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle,
                                                               void* ccUserInfo, void*)
{
  const auto relation = TDeverirHandle(reinterpret_cast<quintptr>(ccUserInfo));
  const TDeverirHandle service = FCSFormHandle;
  CCDeverir->chartsWorkspaceFormLockObjectRelations(service);
  const TDeverirHandle object = CCDeverir->chartsWorkspaceFormGetObjectRelationObject(relation);
  CCDeverir->chartsWorkspaceFormUnlockObjectRelations(service);
  QueueIfAlive([relation, object](TChartsWorkspaceDesignForm* form) { form->ObjectRelationFetched(relation, object); });
}

void TChartsWorkspaceDesignForm::ObjectRelationFetched(TDeverirHandle relation, TDeverirHandle object)
{
  for (TCMChartsObject* wrapper : std::as_const(FObjectList))
    if (wrapper->CCHandle() == object) {
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
      break;
    }
  if (!object || ObtainSelectedObjectHandle() != object)
    return;
  const TDeverirHandle service = FCSFormHandle;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID, service, relation, object] {
    auto [usingNode, usedByNode] = FetchObjectRelationTrees(service, relation);
    DeverirThreadCenter->Queue([this, formID, object, usingNode, usedByNode] {
      if (!IsFormIDAlive(formID) || lvMain->selectionModel()->selectedRows().size() > 1 ||
          ObtainSelectedObjectHandle() != object)
        return;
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

void TChartsWorkspaceDesignForm::RebuildObjectRelationTrees()
{
  if (!FObjectRelationUsingNode || !FObjectRelationUsedByNode)
    return;
  FillDependencyTree(FVTUsing, FVTUsingInfoPane, FObjectRelationUsingNode->usingList, true,
                     Translate(u"No Using available."_s));
  FillDependencyTree(FVTUsedBy, FVTUsedByInfoPane, FObjectRelationUsedByNode->usedByList, false,
                     Translate(u"No Used By available."_s));
}

void TChartsWorkspaceDesignForm::FillDependencyTree(QTreeView* tree, TInfoPage* page,
                                                    const std::vector<TChartsObjectRelationNode>& children, bool usingSide,
                                                    const QString& emptyText)
{
  auto* model = static_cast<QStandardItemModel*>(tree->model());
  model->clear();
  if (children.empty()) {
    plInfoPageControl->SetPageHeaderHidden(page, true);
    page->SetText(emptyText);
    page->SetControlVisible(false);
    return;
  }
  plInfoPageControl->SetPageHeaderHidden(page, false);
  QList<TDeverirHandle> added;
  const std::function<void(QStandardItem*, const std::vector<TChartsObjectRelationNode>&)> fill =
    [&](QStandardItem* parent, const std::vector<TChartsObjectRelationNode>& nodes) {
      for (const TChartsObjectRelationNode& node : nodes) {
        const std::vector<TChartsObjectRelationNode>& grandChildren = usingSide ? node.usingList : node.usedByList;
        QStandardItem* row = nullptr;
        if (!FIsFlattenTree) {
          row = NewRow(node.cmObject, RowInfoOf(node.cmObject, FCSFormHandle), IsDarkTheme());
          parent->appendRow(row);
        } else if (!added.contains(node.cmObject)) {
          added.append(node.cmObject);
          model->invisibleRootItem()->appendRow(NewRow(node.cmObject, RowInfoOf(node.cmObject, FCSFormHandle), IsDarkTheme()));
        }
        fill(FIsFlattenTree ? model->invisibleRootItem() : row, grandChildren);
      }
    };
  fill(model->invisibleRootItem(), children);
  SortRows(model->invisibleRootItem());
  tree->setRootIsDecorated(!FIsFlattenTree);
  page->SetControlVisible(true);
}

void TChartsWorkspaceDesignForm::DependencyTreePopup(QTreeView* tree)
{
  QMenu* menu = FDependencyTreeRightClickMenu;
  menu->clear();
  const QModelIndex current = tree->currentIndex();
  if (current.isValid()) {
    const auto handle = current.data(DependencyHandleRole).value<quint64>();
    const int rank = current.data(DependencyRankRole).toInt();
    if (rank == 1 || rank == 2) {
      menu->addAction(Translate(rank == 1 ? u"Design Chart"_s : u"Design Dashboard"_s), this,
                      [this, handle] { OpenDependencyRowObject(handle); });
      menu->addSeparator();
    }
  }
  menu->addAction(Translate(u"Expand All"_s), tree, &QTreeView::expandAll)->setEnabled(!FIsFlattenTree);
  menu->addAction(Translate(u"Collapse All"_s), tree, &QTreeView::collapseAll)->setEnabled(!FIsFlattenTree);
  QAction* flatten = menu->addAction(Translate(u"Flatten Object List"_s), this, [this] { SetIsFlattenTree(!FIsFlattenTree); });
  flatten->setCheckable(true);
  flatten->setChecked(FIsFlattenTree);
}

void TChartsWorkspaceDesignForm::OpenDependencyRowObject(TDeverirHandle handle)
{
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
  if (dynamic_cast<TCMChartsChart*>(wrapper.get()))
    OpenChartObject(handle);
  else if (dynamic_cast<TCMChartsDashboard*>(wrapper.get()))
    OpenDashboardObject(handle);
  if (DeverirRkSmartTabs->ActiveTab() > 0)
    plRight->hide();
}
