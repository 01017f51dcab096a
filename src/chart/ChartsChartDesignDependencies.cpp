// The chart designer's Using and Used By trees in the info pane: the relations of the chart that
// the core library reported last, with a menu and a double click that open the designer of a
// related data source or dashboard.
#include "chart/ChartsChartDesign.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMObjectType.h"
#include "theme/ThemePalette.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTreeView* NewDependencyTree(QWidget* parent, const QString& name, TChartsRelationTreeModel* model)
{
  auto* tree = new QTreeView(parent);
  tree->setObjectName(name);
  tree->setModel(model);
  tree->setHeaderHidden(true);
  tree->setFrameShape(QFrame::NoFrame);
  tree->setRootIsDecorated(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}

// The height that shows every row of the expanded tree, so that the page, not the tree, scrolls.
int DependencyTreeRowsHeight(const QTreeView* tree)
{
  int height = 2 * tree->frameWidth();
  for (QModelIndex row = tree->model()->index(0, 0); row.isValid(); row = tree->indexBelow(row))
    height += tree->sizeHintForIndex(row).height();
  return height;
}

} // namespace

void TChartsChartDesignForm::CreateDependencyTrees(QWidget* parent)
{
  auto* layout = static_cast<QVBoxLayout*>(parent->layout());
  FDependencyTreeRightClickMenu = new QMenu(this);
  FVTUsingModel = new TChartsRelationTreeModel(this);
  FVTUsedByModel = new TChartsRelationTreeModel(this);
  laUsing = new QLabel(parent);
  laUsing->setObjectName(u"laUsing"_s);
  laUsedBy = new QLabel(parent);
  laUsedBy->setObjectName(u"laUsedBy"_s);
  // The headers line up with the captions of the information rows above them, which start 16
  // pixels in.
  for (QLabel* header : {laUsing, laUsedBy})
    header->setContentsMargins(ScaleValue(this, 16), 0, 0, 0);
  FVTUsing = NewDependencyTree(parent, u"FVTUsing"_s, FVTUsingModel);
  FVTUsedBy = NewDependencyTree(parent, u"FVTUsedBy"_s, FVTUsedByModel);
  for (QTreeView* tree : {FVTUsing, FVTUsedBy}) {
    connect(tree, &QTreeView::customContextMenuRequested, this,
            [this, tree](const QPoint& point) { DependencyTreeRightClickMenuPopup(tree, point); });
    connect(tree, &QTreeView::doubleClicked, this, [this, tree] { DesignSelectedDependency(tree); });
  }
  layout->addWidget(laUsing);
  layout->addWidget(FVTUsing);
  layout->addWidget(laUsedBy);
  layout->addWidget(FVTUsedBy);
}

void TChartsChartDesignForm::RefreshDependencyTrees()
{
  // A side with relations shows its header and tree; one without says so in place of the tree.
  const auto refresh = [this](QTreeView* tree, TChartsRelationTreeModel* model, QLabel* header,
                              const TChartsObjectRelationNode& root, bool usingDirection) {
    const auto& list = usingDirection ? root.usingList : root.usedByList;
    model->Clear();
    if (list.empty()) {
      header->setText(usingDirection ? Translate(u"No Using available."_s) : Translate(u"No Used By available."_s));
      tree->hide();
      return;
    }
    header->setText(usingDirection ? Translate(u"Using"_s) : Translate(u"Used By"_s));
    model->SetRoot(root, usingDirection, FWorkspaceDesignFormHandle);
    tree->expandAll();
    tree->setFixedHeight(DependencyTreeRowsHeight(tree));
    tree->show();
  };
  refresh(FVTUsing, FVTUsingModel, laUsing, FObjectRelationUsingNode, true);
  refresh(FVTUsedBy, FVTUsedByModel, laUsedBy, FObjectRelationUsedByNode, false);
}

void TChartsChartDesignForm::DependencyTreeRightClickMenuPopup(QTreeView* tree, const QPoint& point)
{
  FDependencyTreeRightClickMenu->clear();
  const auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  const TChartsObjectRelationInfo* info = model->Info(tree->indexAt(point));
  if (!info)
    return;
  tree->setCurrentIndex(tree->indexAt(point));
  QString caption;
  if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDataSource)
    caption = Translate(u"Design Data Source"_s);
  else if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDashboard)
    caption = Translate(u"Design Dashboard"_s);
  if (caption.isEmpty())
    return;
  FDependencyTreeRightClickMenu->addAction(caption, this, [this, tree] { DesignSelectedDependency(tree); });
  FDependencyTreeRightClickMenu->popup(tree->viewport()->mapToGlobal(point));
}

void TChartsChartDesignForm::DesignSelectedDependency(QTreeView* tree)
{
  const auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  const TChartsObjectRelationInfo* info = model->Info(tree->currentIndex());
  if (!info)
    return;
  if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDataSource)
    FHost->OpenObjectDesigner(TChartsDesignKind::DataSource, info->FCMBase);
  else if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDashboard)
    FHost->OpenObjectDesigner(TChartsDesignKind::Dashboard, info->FCMBase);
}

void TChartsChartDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  const auto root = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!root)
    return;
  auto trees = FetchObjectRelationTrees(FWorkspaceDesignFormHandle, root);
  QueueWhileAlive([trees = std::move(trees)](TChartsChartDesignForm* form) {
    form->FObjectRelationUsingNode = trees.first;
    form->FObjectRelationUsedByNode = trees.second;
    form->RefreshDependencyTrees();
  });
}
