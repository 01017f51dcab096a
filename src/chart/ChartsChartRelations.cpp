/*
 * Copies the core library's relation tree into nodes, turns one direction of the nodes into rows,
 * and serves the rows as a one-column Qt model. FetchObjectRelationTrees does the copying under
 * the relations lock; SetRoot works from the copy and needs no relation handles, though it still
 * asks the core library about the objects themselves. Rows are owned by their parent's Children
 * or, at the top level, by FRows, while model indexes hold plain pointers to them, so the rows are
 * replaced inside a model reset. FillRelationTreeMenu reads the current row through the same
 * pointers.
 */
#include "chart/ChartsChartRelations.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "icons/ImageCollections.h"
#include "model/CMBaseCreation.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsObjectImages.h"

#include <QCollator>
#include <QIcon>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Copies the relation and, depth first, all below it in one direction; the list of the other
// direction stays empty in these nodes. Nothing is merged here: an object met on two paths gets a
// node on each.
TChartsObjectRelationNode FetchNode(TDeverirHandle relation, bool usingDirection)
{
  TChartsObjectRelationNode node;
  node.cmObject = CCDeverir->chartsWorkspaceFormGetObjectRelationObject(relation);
  QList<TDeverirHandle> children;
  PourPtrVector(usingDirection ? CCDeverir->chartsWorkspaceFormGetObjectRelationUsingList(relation)
                               : CCDeverir->chartsWorkspaceFormGetObjectRelationUsedByList(relation),
                children, TCCNilHandle::Skip);
  auto& list = usingDirection ? node.usingList : node.usedByList;
  for (const TDeverirHandle child : children)
    list.push_back(FetchNode(child, usingDirection));
  return node;
}

// Data sources, then charts, then dashboards; other kinds last.
int KindRank(int32_t objectType)
{
  switch (TCMObjectType(objectType)) {
  case TCMObjectType::ChartsDataSource:
    return 0;
  case TCMObjectType::ChartsChart:
    return 1;
  case TCMObjectType::ChartsDashboard:
    return 2;
  default:
    return 3;
  }
}

const std::vector<TChartsObjectRelationNode>& ListOf(const TChartsObjectRelationNode& node, bool usingDirection)
{
  return usingDirection ? node.usingList : node.usedByList;
}

std::unique_ptr<TChartsObjectRelationInfo> MakeRow(TDeverirHandle object, TDeverirHandle formService,
                                                   TChartsObjectRelationInfo* parent)
{
  auto row = std::make_unique<TChartsObjectRelationInfo>();
  row->FCMBase = object;
  row->Parent = parent;
  // Without a wrapper the row keeps its defaults besides the handle and parent: an empty name,
  // type 0 and image index -1, which data shows without an icon.
  if (std::unique_ptr<TCMBase> wrapper{CreateCMBaseForHandle(object)}) {
    row->FObjectType = int32_t(wrapper->GetObjectType());
    row->FImageIndex = ObtainChartsObjectImageIndex(wrapper.get(), formService);
    const TCMReadAccess access(*wrapper);
    row->FName = wrapper->GetDisplayName();
  }
  return row;
}

// Children point back to the row by its address, which stays the same when the unique_ptr is moved
// into a list or sorted.
std::unique_ptr<TChartsObjectRelationInfo> MakeTreeRow(const TChartsObjectRelationNode& node, bool usingDirection,
                                                       TDeverirHandle formService, TChartsObjectRelationInfo* parent)
{
  auto row = MakeRow(node.cmObject, formService, parent);
  for (const TChartsObjectRelationNode& child : ListOf(node, usingDirection))
    row->Children.push_back(MakeTreeRow(child, usingDirection, formService, row.get()));
  return row;
}

// Every object below the list once, in the order a depth-first walk meets it.
void CollectObjects(const std::vector<TChartsObjectRelationNode>& list, bool usingDirection,
                    std::vector<TDeverirHandle>& objects)
{
  for (const TChartsObjectRelationNode& node : list) {
    // A repeated object is not added again, but its list is still walked. A holding C, followed by
    // B holding C, gives A, C, B.
    if (std::find(objects.begin(), objects.end(), node.cmObject) == objects.end())
      objects.push_back(node.cmObject);
    CollectObjects(ListOf(node, usingDirection), usingDirection, objects);
  }
}

void SortRows(std::vector<std::unique_ptr<TChartsObjectRelationInfo>>& rows, const QCollator& natural)
{
  std::stable_sort(rows.begin(), rows.end(), [&natural](const auto& a, const auto& b) {
    const int rankA = KindRank(a->FObjectType), rankB = KindRank(b->FObjectType);
    if (rankA != rankB)
      return rankA < rankB;
    // Rows of rank 3 compare as equal whatever their names, and the stable sort leaves them in the
    // order they came.
    return rankA < 3 && natural.compare(a->FName, b->FName) < 0;
  });
  for (auto& row : rows)
    SortRows(row->Children, natural);
}

} // namespace

std::optional<std::pair<TChartsObjectRelationNode, TChartsObjectRelationNode>>
FetchObjectRelationTrees(TDeverirHandle formService, TDeverirHandle rootRelation, TDeverirHandle object)
{
  CCDeverir->chartsWorkspaceFormLockObjectRelations(formService);
  std::optional<std::pair<TChartsObjectRelationNode, TChartsObjectRelationNode>> trees;
  // The relation may belong to another object; the result is then empty, and the lock is released
  // on that path too.
  if (CCDeverir->chartsWorkspaceFormGetObjectRelationObject(rootRelation) == object)
    trees.emplace(FetchNode(rootRelation, true), FetchNode(rootRelation, false));
  CCDeverir->chartsWorkspaceFormUnlockObjectRelations(formService);
  return trees;
}

void TChartsRelationTreeModel::SetRoot(const TChartsObjectRelationNode& root, bool usingDirection,
                                       TDeverirHandle formService, bool flat)
{
  // Clearing the rows frees what existing indexes point to, so it must happen within the reset,
  // which makes views drop them.
  beginResetModel();
  FRows.clear();
  if (flat) {
    std::vector<TDeverirHandle> objects;
    CollectObjects(ListOf(root, usingDirection), usingDirection, objects);
    for (const TDeverirHandle object : objects)
      FRows.push_back(MakeRow(object, formService, nullptr));
  } else {
    // The root itself gets no row; the top level is its list.
    for (const TChartsObjectRelationNode& node : ListOf(root, usingDirection))
      FRows.push_back(MakeTreeRow(node, usingDirection, formService, nullptr));
  }
  QCollator natural;
  // Numeric mode compares digits as numbers: "Chart 2" comes before "Chart 10".
  natural.setNumericMode(true);
  natural.setCaseSensitivity(Qt::CaseInsensitive);
  SortRows(FRows, natural);
  endResetModel();
}

void FillRelationTreeMenu(QMenu* menu, QTreeView* tree, bool flat,
                          const std::function<void(TDeverirHandle object, int32_t objectType)>& design,
                          const std::function<void()>& toggleFlat, std::initializer_list<TCMObjectType> designable)
{
  menu->clear();
  // The cast is unchecked: the tree must have this model set directly, not through a proxy.
  const auto* model = static_cast<const TChartsRelationTreeModel*>(tree->model());
  const TChartsObjectRelationInfo* info = model->Info(tree->currentIndex());
  const auto type = TCMObjectType(info ? info->FObjectType : -1);
  if (info && std::find(designable.begin(), designable.end(), type) != designable.end()) {
    const QString caption = type == TCMObjectType::ChartsDataSource ? u"Design Data Source"_s
                            : type == TCMObjectType::ChartsChart    ? u"Design Chart"_s
                                                                    : u"Design Dashboard"_s;
    // The handle and type are captured by value, so the action does not depend on the row
    // outliving a model reset.
    menu->addAction(Translate(caption), menu,
                    [design, object = info->FCMBase, objectType = info->FObjectType] { design(object, objectType); });
    menu->addSeparator();
  }
  menu->addAction(Translate(u"Expand All"_s), tree, &QTreeView::expandAll)->setEnabled(!flat);
  menu->addAction(Translate(u"Collapse All"_s), tree, &QTreeView::collapseAll)->setEnabled(!flat);
  QAction* flatten = menu->addAction(Translate(u"Flatten Object List"_s), menu, toggleFlat);
  flatten->setCheckable(true);
  // setChecked does not emit triggered, so filling the menu does not call toggleFlat.
  flatten->setChecked(flat);
}

void TChartsRelationTreeModel::Clear()
{
  beginResetModel();
  FRows.clear();
  endResetModel();
}

const TChartsObjectRelationInfo* TChartsRelationTreeModel::Info(const QModelIndex& index) const
{
  // An invalid index stands for the invisible root and gives nil, as it does for a tree with no
  // current row.
  return index.isValid() ? static_cast<const TChartsObjectRelationInfo*>(index.internalPointer()) : nullptr;
}

QModelIndex TChartsRelationTreeModel::index(int row, int column, const QModelIndex& parent) const
{
  if (column != 0 || row < 0)
    return {};
  const auto& rows = parent.isValid() ? Info(parent)->Children : FRows;
  // The index carries the row's address, which Info and parent read back.
  return size_t(row) < rows.size() ? createIndex(row, 0, rows[size_t(row)].get()) : QModelIndex();
}

QModelIndex TChartsRelationTreeModel::parent(const QModelIndex& child) const
{
  const TChartsObjectRelationInfo* info = Info(child);
  const TChartsObjectRelationInfo* parent = info ? info->Parent : nullptr;
  if (!parent)
    return {};
  // Qt wants the parent's own position, and rows do not store theirs, so it is looked up in the
  // list that holds the parent: the grandparent's Children, or FRows at the top level.
  const auto& siblings = parent->Parent ? parent->Parent->Children : FRows;
  const auto it =
    std::find_if(siblings.begin(), siblings.end(), [parent](const auto& row) { return row.get() == parent; });
  return createIndex(int(it - siblings.begin()), 0, parent);
}

int TChartsRelationTreeModel::rowCount(const QModelIndex& parent) const
{
  // By Qt's convention children hang under column 0 alone.
  if (parent.column() > 0)
    return 0;
  return int(parent.isValid() ? Info(parent)->Children.size() : FRows.size());
}

int TChartsRelationTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TChartsRelationTreeModel::data(const QModelIndex& index, int role) const
{
  const TChartsObjectRelationInfo* info = Info(index);
  if (!info)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return info->FName;
  case Qt::DecorationRole:
    return info->FImageIndex >= 0 && ImageCollection16x16
             ? QVariant(ImageCollection16x16->Icon(info->FImageIndex, IsDarkTheme()))
             : QVariant();
  default:
    return {};
  }
}
