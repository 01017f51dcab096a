/*
 * Shows what the chart uses and what uses it as two expanded trees, and turns a double click or a
 * menu choice on a row into a request for that object's designer. Create must run first, since the
 * other methods work on the widgets and models it makes. SetRelations stores both relation roots
 * and calls Refresh, which can also run alone to redraw from them. The menu and the double click
 * meet in DesignSelected, which works on the tree's current row.
 */
#include "chart/ChartsChartDependencyTrees.h"

#include "core/Localization.h"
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
  // indexBelow steps through the rows as displayed, so children of a collapsed row are not counted
  // and the tree has to be expanded first. Five rows of 20 pixels with no frame give 100; an empty
  // model gives only the frame.
  int height = 2 * tree->frameWidth();
  for (QModelIndex row = tree->model()->index(0, 0); row.isValid(); row = tree->indexBelow(row))
    height += tree->sizeHintForIndex(row).height();
  return height;
}

} // namespace

TChartsChartDependencyTrees::TChartsChartDependencyTrees(TChartsChartDependencyTreesHost& host, QObject* parent)
    : QObject(parent), FHost(host)
{}

void TChartsChartDependencyTrees::Create(QWidget* page)
{
  // The cast is unchecked: the page must already have a QVBoxLayout when it is passed in.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  FRightClickMenu = new QMenu(page);
  FVTUsingModel = new TChartsRelationTreeModel(this);
  FVTUsedByModel = new TChartsRelationTreeModel(this);
  laUsing = new QLabel(page);
  laUsing->setObjectName(u"laUsing"_s);
  laUsedBy = new QLabel(page);
  laUsedBy->setObjectName(u"laUsedBy"_s);
  // The headers line up with the captions of the information rows above them, which start 16
  // pixels in.
  for (QLabel* header : {laUsing, laUsedBy})
    header->setContentsMargins(ScaleValue(page, 16), 0, 0, 0);
  FVTUsing = NewDependencyTree(page, u"FVTUsing"_s, FVTUsingModel);
  FVTUsedBy = NewDependencyTree(page, u"FVTUsedBy"_s, FVTUsedByModel);
  for (QTreeView* tree : {FVTUsing, FVTUsedBy}) {
    connect(tree, &QTreeView::customContextMenuRequested, this,
            [this, tree](const QPoint& point) { RightClickMenuPopup(tree, point); });
    connect(tree, &QTreeView::doubleClicked, this, [this, tree] { DesignSelected(tree); });
  }
  layout->addWidget(laUsing);
  layout->addWidget(FVTUsing);
  layout->addWidget(laUsedBy);
  layout->addWidget(FVTUsedBy);
}

void TChartsChartDependencyTrees::SetRelations(
    const std::pair<TChartsObjectRelationNode, TChartsObjectRelationNode>& trees)
{
  FUsingNode = trees.first;
  FUsedByNode = trees.second;
  Refresh();
}

void TChartsChartDependencyTrees::Refresh()
{
  // A side with relations shows its header and tree; one without says so in place of the tree.
  const TDeverirHandle formService = FHost.DependencyFormService();
  const auto refresh = [formService](QTreeView* tree, TChartsRelationTreeModel* model, QLabel* header,
                                     const TChartsObjectRelationNode& root, bool usingDirection) {
    const auto& list = usingDirection ? root.usingList : root.usedByList;
    // Cleared before the empty test, so a side that lost its relations does not keep the old rows
    // in its hidden tree.
    model->Clear();
    if (list.empty()) {
      header->setText(usingDirection ? Translate(u"No Using available."_s) : Translate(u"No Used By available."_s));
      tree->hide();
      return;
    }
    header->setText(usingDirection ? Translate(u"Using"_s) : Translate(u"Used By"_s));
    model->SetRoot(root, usingDirection, formService);
    // The order matters: the height is measured from the rows of the new root once they are
    // expanded.
    tree->expandAll();
    tree->setFixedHeight(DependencyTreeRowsHeight(tree));
    tree->show();
  };
  refresh(FVTUsing, FVTUsingModel, laUsing, FUsingNode, true);
  refresh(FVTUsedBy, FVTUsedByModel, laUsedBy, FUsedByNode, false);
}

void TChartsChartDependencyTrees::RightClickMenuPopup(QTreeView* tree, const QPoint& point)
{
  FRightClickMenu->clear();
  const auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  const TChartsObjectRelationInfo* info = model->Info(tree->indexAt(point));
  if (!info)
    return;
  // DesignSelected reads the current row, not the click position, so the clicked row has to become
  // current before the menu entry can run.
  tree->setCurrentIndex(tree->indexAt(point));
  QString caption;
  if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDataSource)
    caption = Translate(u"Design Data Source"_s);
  else if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDashboard)
    caption = Translate(u"Design Dashboard"_s);
  // Objects other than data sources and dashboards get no menu.
  if (caption.isEmpty())
    return;
  FRightClickMenu->addAction(caption, this, [this, tree] { DesignSelected(tree); });
  // popup returns at once, so DesignSelected runs later, from the action; point is relative to the
  // viewport, hence the mapping.
  FRightClickMenu->popup(tree->viewport()->mapToGlobal(point));
}

void TChartsChartDependencyTrees::DesignSelected(QTreeView* tree)
{
  const auto* model = static_cast<TChartsRelationTreeModel*>(tree->model());
  const TChartsObjectRelationInfo* info = model->Info(tree->currentIndex());
  if (!info)
    return;
  // The type is tested again because a double click arrives here without passing the menu's own
  // test; other types emit nothing.
  if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDataSource)
    emit DesignRequested(TChartsDesignKind::DataSource, info->FCMBase);
  else if (TCMObjectType(info->FObjectType) == TCMObjectType::ChartsDashboard)
    emit DesignRequested(TChartsDesignKind::Dashboard, info->FCMBase);
}
