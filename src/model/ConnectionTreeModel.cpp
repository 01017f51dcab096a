/*
 * Gathers clouds, projects, virtual groups and connections into a plain tree of TWanted rows,
 * sorts it, then edits the live node tree until it matches. The Refresh variants end in SyncTree,
 * which records the wanted objects and lets SyncLevel and SyncChildren insert, move and remove
 * nodes between Qt's begin and end calls. A model index carries its node's pointer, so display,
 * drag and drop and renaming go from index to node to wrapper object. Edits leave as signals and
 * become visible with a later Refresh. The RemoveEmpty methods prune the finished tree, so they
 * belong after a Refresh.
 */
#include "model/ConnectionTreeModel.h"

#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "model/CMVirtualGroup.h"
#include "model/SignedInClouds.h"

#include "core/TextRoutines.h"

#include <QMimeData>

#include <algorithm>
#include <functional>

// A node owns its children, so erasing it destroys its whole subtree; Parent only points back. The
// root has neither Object nor Parent.
struct TConnectionTreeModel::TNode {
  TCMBase* Object = nullptr;
  TNode* Parent = nullptr;
  std::vector<std::unique_ptr<TNode>> Children;

  // Searches the parent's children on each call, so the result stays right after insertions and
  // moves. It must not be called on the root, whose Parent is null.
  int Row() const
  {
    const auto& siblings = Parent->Children;
    const auto at = std::ranges::find_if(siblings, [this](const auto& node) { return node.get() == this; });
    return int(at - siblings.begin());
  }
};

namespace {

// Both conditions must hold: a filter with a type and provider -1 lets through every provider of
// that type.
bool PassesFilter(TCMServer& server, const TConnectionTreeModel::TFilter& filter)
{
  return (filter.ConnType == ccUnknown || filter.ConnType == server.GetConnType()) &&
         (filter.ServiceProvider == -1 || filter.ServiceProvider == server.FServiceProvider_Cache);
}

void SortWanted(std::vector<TConnectionTreeModel::TWanted>& rows)
{
  // The sort is stable because the comparison gives 0 for equal names and unranked pairs; those
  // keep the order in which they were gathered, so their rows do not jump between refreshes.
  std::ranges::stable_sort(rows, [](const auto& a, const auto& b) { return CompareConnectionTreeObjects(a.Object, b.Object) < 0; });
}

bool IsLocalProject(TCMBase* object)
{
  auto* project = dynamic_cast<TCMProject*>(object);
  return project && project->FProjectType_Cache == ProjectTypeLocal;
}

int CompareNames(TCMBase* first, TCMBase* second) { return CompareTextNatural(first->FName_Cache, second->FName_Cache); }

// Projects shared by others after the user's own, those by owner; then by name.
int CompareProjects(TCMProject& first, TCMProject& second)
{
  // Sharing outranks the name: the user's own "Z" comes before a shared "A". Equal owners fall
  // through to the names.
  const bool firstShared = first.FCloudProjectIsSharedByOthers_Cache;
  const bool secondShared = second.FCloudProjectIsSharedByOthers_Cache;
  if (firstShared != secondShared)
    return firstShared ? 1 : -1;
  if (firstShared)
    if (const int owners = CompareTextNatural(first.FCloudOwnerFullName_Cache, second.FCloudOwnerFullName_Cache))
      return owners;
  return CompareNames(&first, &second);
}

// The public cloud before the private ones, those by name.
int CompareClouds(TCMCloud& first, TCMCloud& second)
{
  const bool firstPublic = dynamic_cast<TCMPublicCloud*>(&first) != nullptr;
  const bool secondPublic = dynamic_cast<TCMPublicCloud*>(&second) != nullptr;
  if (firstPublic != secondPublic)
    return firstPublic ? -1 : 1;
  return CompareNames(&first, &second);
}

// The caller tests both pointers, so a pair of mixed kinds fails the test and goes on to the next
// one.
template <class T>
std::pair<T*, T*> BothAre(TCMBase* first, TCMBase* second)
{
  return {dynamic_cast<T*>(first), dynamic_cast<T*>(second)};
}

} // namespace

int CompareConnectionTreeObjects(TCMBase* first, TCMBase* second)
{
  if (!first || !second)
    return 0;
  // Pairs of one kind are settled first, so the ranking of mixed kinds below never sees two groups
  // or two projects.
  if (auto [a, b] = BothAre<TCMServer>(first, second); a && b)
    return a->compareWith(b, loNone);
  if (auto [a, b] = BothAre<TCMVirtualGroup>(first, second); a && b)
    return CompareNames(a, b);
  if (auto [a, b] = BothAre<TCMProject>(first, second); a && b)
    return CompareProjects(*a, *b);
  if (auto [a, b] = BothAre<TCMCloud>(first, second); a && b)
    return CompareClouds(*a, *b);
  if (dynamic_cast<TCMVirtualGroup*>(first))
    return -1;
  if (dynamic_cast<TCMVirtualGroup*>(second))
    return 1;
  if (IsLocalProject(first))
    return -1;
  return IsLocalProject(second) ? 1 : 0;
}


TConnectionTreeModel::TConnectionTreeModel(QObject* parent)
    : QAbstractItemModel(parent), FRoot(std::make_unique<TNode>())
{}

// Defined here because destroying the unique_ptr to TNode needs the complete type, which the
// header only declares.
TConnectionTreeModel::~TConnectionTreeModel() = default;

void TConnectionTreeModel::Refresh(TDeverirHandle project, const TFilter& filter)
{
  TCMProject* wrapper = project ? FetchedWrapper<TCMProject>(project) : nullptr;
  std::vector<TWanted> rows;
  // Without a wrapper the rows stay empty, and syncing to them clears the tree.
  if (wrapper)
    rows.push_back({wrapper, ProjectRows(*wrapper, filter)});
  SyncTree(rows);
}

void TConnectionTreeModel::RefreshUnderCloud(TDeverirHandle project, const TFilter& filter)
{
  TCMProject* wrapper = project ? FetchedWrapper<TCMProject>(project) : nullptr;
  // A local project is not asked for a cloud; handle 0 then leads to the plain Refresh below, with
  // the project at the top.
  const TDeverirHandle cloudHandle = wrapper && wrapper->FProjectType_Cache != ProjectTypeLocal ? wrapper->GetCCCloud() : 0;
  TCMCloud* cloud = cloudHandle ? FetchedWrapper<TCMCloud>(cloudHandle) : nullptr;
  if (!cloud) {
    Refresh(project, filter);
    return;
  }
  SyncTree({{cloud, {{wrapper, ProjectRows(*wrapper, filter)}}}});
}

void TConnectionTreeModel::Refresh(TCMContext& context, bool includeLocal, const TFilter& filter)
{
  std::vector<TWanted> rows;
  if (includeLocal) {
    TDeverirHandle local = 0;
    {
      // The handle is copied out and the bracket closed before the wrapper is fetched, so the
      // context's bracket is not held meanwhile.
      const TCMReadAccess access(context);
      local = context.LocalProject();
    }
    if (TCMProject* project = local ? FetchedWrapper<TCMProject>(local) : nullptr)
      rows.push_back({project, ProjectRows(*project, filter)});
  }
  for (const TSignedInCloud& signedIn : SignedInClouds(&context)) {
    TCMCloud* cloud = FetchedWrapper<TCMCloud>(signedIn.Handle);
    if (!cloud)
      continue;
    std::vector<TDeverirHandle> projects;
    {
      // Only handles are collected under the cloud's bracket; the projects are fetched and read
      // after it ends.
      const TCMReadAccess access(*cloud);
      for (uint32_t i = 0; i < cloud->getChildrenCount(); ++i)
        projects.push_back(cloud->getChildAtIndex(i));
    }
    TWanted cloudRow{cloud, {}};
    for (const TDeverirHandle projectHandle : projects)
      if (TCMProject* project = FetchedWrapper<TCMProject>(projectHandle))
        cloudRow.Children.push_back({project, ProjectRows(*project, filter)});
    SortWanted(cloudRow.Children);
    rows.push_back(std::move(cloudRow));
  }
  // Puts the local project ahead of the clouds and orders the clouds among themselves.
  SortWanted(rows);
  SyncTree(rows);
}

// Reads the handles under the project's bracket, makes a row for each group, then files each
// connection that passes the filter under its group or directly under the project. The filter
// tests connections only, so a group stays as an empty row when none of its connections match.
std::vector<TConnectionTreeModel::TWanted> TConnectionTreeModel::ProjectRows(TCMProject& wrapper, const TFilter& filter)
{
  std::vector<TDeverirHandle> serverHandles, groupHandles;
  {
    const TCMReadAccess access(wrapper);
    for (uint32_t i = 0; i < wrapper.getChildrenCount(); ++i)
      serverHandles.push_back(wrapper.getChildAtIndex(i));
    const uint32_t groups = wrapper.readListCount(TCMProject::pnServerVGroups);
    for (uint32_t i = 0; i < groups; ++i)
      groupHandles.push_back(wrapper.readObject(TCMProject::pnServerVGroups, i));
  }
  std::vector<TWanted> rows;
  if (filter.ShowVirtualGroups)
    for (const TDeverirHandle handle : groupHandles)
      if (TCMVirtualGroup* group = FetchedWrapper<TCMVirtualGroup>(handle))
        rows.push_back({group, {}});
  // The first groupCount rows are the groups and connections are appended behind them, so the
  // search below must stop there. With groups G1 and G2, a connection of G2 lands in
  // rows[1].Children, while one without a group becomes rows[2]. With groups hidden the count is 0
  // and every connection goes directly under the project.
  const size_t groupCount = rows.size();
  for (const TDeverirHandle handle : serverHandles) {
    TCMServer* server = FetchedWrapper<TCMServer>(handle);
    if (!server || !PassesFilter(*server, filter))
      continue;
    const auto group = std::find_if(rows.begin(), rows.begin() + std::ptrdiff_t(groupCount), [server](const TWanted& row) {
      return row.Object->FCCHandle == server->FVirtualGroupHandle_Cache;
    });
    if (group != rows.begin() + std::ptrdiff_t(groupCount))
      group->Children.push_back({server, {}});
    else
      rows.push_back({server, {}});
  }
  // Runs before the rows themselves are sorted, while the group rows still occupy the first
  // groupCount places by construction.
  for (size_t i = 0; i < groupCount; ++i)
    SortWanted(rows[i].Children);
  SortWanted(rows);
  return rows;
}

void TConnectionTreeModel::SyncTree(const std::vector<TWanted>& rows)
{
  // The set must be complete, over all levels, before the first node is touched: SyncChildren uses
  // it to tell a node that goes for good from one that another parent will still take.
  FWanted.clear();
  const std::function<void(const std::vector<TWanted>&)> collect = [&](const std::vector<TWanted>& level) {
    for (const TWanted& row : level) {
      FWanted.insert(row.Object);
      collect(row.Children);
    }
  };
  collect(rows);
  SyncLevel(*FRoot, rows);
}

void TConnectionTreeModel::SyncLevel(TNode& node, const std::vector<TWanted>& rows)
{
  std::vector<TCMBase*> objects;
  for (const TWanted& row : rows)
    objects.push_back(row.Object);
  // A level's rows first, then each row's own, and only then what the level no longer shows: a
  // node that goes may still hold nodes that another place of the tree takes.
  SyncChildren(node, objects, false);
  // The first pass put the wanted rows in front in order, so Children[i] is the node of rows[i].
  // Nodes taken from this level by deeper ones stand behind them and do not shift these positions.
  for (size_t i = 0; i < rows.size(); ++i)
    SyncLevel(*node.Children[i], rows[i].Children);
  // The wanted rows already match here, so this pass only removes leftovers.
  SyncChildren(node, objects);
}

void TConnectionTreeModel::RemoveChildrenIf(TNode& parent, const std::function<bool(const TNode&)>& remove)
{
  const QModelIndex parentIndex = IndexOfNode(&parent);
  // Goes from the last row to the first, so an erased row does not shift those still to be
  // checked.
  for (int row = int(parent.Children.size()) - 1; row >= 0; --row) {
    if (!remove(*parent.Children[size_t(row)]))
      continue;
    beginRemoveRows(parentIndex, row, row);
    parent.Children.erase(parent.Children.begin() + row);
    endRemoveRows();
  }
}

void TConnectionTreeModel::RemoveEmptyCloudNodes()
{
  RemoveChildrenIf(*FRoot, [](const TNode& node) {
    return dynamic_cast<TCMCloud*>(node.Object) && node.Children.empty();
  });
}

// A project with a group but no connections counts as filled and stays. A cloud that loses its
// last project here remains until RemoveEmptyCloudNodes runs, so call that one second to drop
// both.
void TConnectionTreeModel::RemoveEmptyProjectNodes()
{
  for (const auto& top : FRoot->Children)
    if (dynamic_cast<TCMCloud*>(top->Object))
      RemoveChildrenIf(*top, [](const TNode& node) { return node.Children.empty(); });
  RemoveChildrenIf(*FRoot, [](const TNode& node) {
    return dynamic_cast<TCMProject*>(node.Object) && node.Children.empty();
  });
}

// Searches depth first and compares wrapper pointers, so a node is reused only when the refresh
// delivers the same wrapper object again.
TConnectionTreeModel::TNode* TConnectionTreeModel::FindNode(TNode& from, const TCMBase* object) const
{
  for (const auto& child : from.Children) {
    if (child->Object == object)
      return child.get();
    if (TNode* found = FindNode(*child, object))
      return found;
  }
  return nullptr;
}

void TConnectionTreeModel::SyncChildren(TNode& parent, const std::vector<TCMBase*>& wanted, bool removeLeftovers)
{
  const QModelIndex parentIndex = IndexOfNode(&parent);
  // After each step the children up to position equal the wanted ones. From A, B, C to C, A, the
  // first step moves C to the front, giving C, A, B; the second finds A in place, and B is left
  // over.
  for (size_t position = 0; position < wanted.size(); ++position) {
    TCMBase* object = wanted[position];
    const int row = int(position);
    if (position < parent.Children.size() && parent.Children[position]->Object == object)
      continue;
    // Searches the whole tree, not just this parent, so a connection that changed groups is moved
    // with its node instead of being created anew.
    TNode* existing = FindNode(*FRoot, object);
    if (!existing) {
      beginInsertRows(parentIndex, row, row);
      auto node = std::make_unique<TNode>();
      node->Object = object;
      node->Parent = &parent;
      parent.Children.insert(parent.Children.begin() + row, std::move(node));
      endInsertRows();
      continue;
    }
    // A node that stays, from another row or from under another parent.
    TNode* oldParent = existing->Parent;
    const int from = existing->Row();
    // Qt counts the destination before the row is taken out, so a move down within one parent
    // needs one more: to end at row 3 from row 1, the destination is 4. The insertion below
    // happens after the erase and uses row itself.
    beginMoveRows(IndexOfNode(oldParent), from, from, parentIndex, oldParent == &parent && from < row ? row + 1 : row);
    std::unique_ptr<TNode> node = std::move(oldParent->Children[size_t(from)]);
    oldParent->Children.erase(oldParent->Children.begin() + from);
    node->Parent = &parent;
    parent.Children.insert(parent.Children.begin() + row, std::move(node));
    endMoveRows();
  }
  // What is left after the wanted rows goes, unless another parent of the new tree wants it
  // (it moves there when that parent's turn comes).
  if (!removeLeftovers)
    return;
  for (int row = int(parent.Children.size()) - 1; row >= int(wanted.size()); --row) {
    // When a connection goes from group A to a later group B, A is finished first; its node must
    // survive here so that B can pick it up.
    if (FWanted.contains(parent.Children[size_t(row)]->Object))
      continue;
    beginRemoveRows(parentIndex, row, row);
    parent.Children.erase(parent.Children.begin() + row);
    endRemoveRows();
  }
}

TCMBase* TConnectionTreeModel::ObjectAt(const QModelIndex& index) const
{
  if (!index.isValid() || index.model() != this)
    return nullptr;
  // The model check above must come first, since another model's internal pointer need not be a
  // TNode.
  return static_cast<TNode*>(index.internalPointer())->Object;
}

QModelIndex TConnectionTreeModel::IndexOf(TDeverirHandle handle) const
{
  // Matches by handle, unlike FindNode, and returns the first hit depth first.
  const std::function<const TNode*(const TNode&)> find = [&](const TNode& from) -> const TNode* {
    for (const auto& child : from.Children) {
      if (child->Object->FCCHandle == handle)
        return child.get();
      if (const TNode* found = find(*child))
        return found;
    }
    return nullptr;
  };
  const TNode* node = find(*FRoot);
  return node ? IndexOfNode(node) : QModelIndex();
}

QModelIndex TConnectionTreeModel::IndexOfNode(const TNode* node) const
{
  // The root is represented by an invalid index, as Qt expects, which also keeps Row from being
  // called on it.
  if (!node || node == FRoot.get())
    return {};
  return createIndex(node->Row(), 0, const_cast<TNode*>(node));
}

QModelIndex TConnectionTreeModel::index(int row, int column, const QModelIndex& parent) const
{
  // hasIndex checks the row and column against rowCount and columnCount, so the child access below
  // stays in range.
  if (!hasIndex(row, column, parent))
    return {};
  const TNode* node = parent.isValid() ? static_cast<TNode*>(parent.internalPointer()) : FRoot.get();
  return createIndex(row, column, node->Children[size_t(row)].get());
}

QModelIndex TConnectionTreeModel::parent(const QModelIndex& child) const
{
  if (!child.isValid())
    return {};
  return IndexOfNode(static_cast<TNode*>(child.internalPointer())->Parent);
}

int TConnectionTreeModel::rowCount(const QModelIndex& parent) const
{
  // By Qt's convention only column 0 has children.
  if (parent.column() > 0)
    return 0;
  const TNode* node = parent.isValid() ? static_cast<TNode*>(parent.internalPointer()) : FRoot.get();
  return int(node->Children.size());
}

int TConnectionTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TConnectionTreeModel::data(const QModelIndex& index, int role) const
{
  const TCMBase* object = ObjectAt(index);
  if (!object)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return ShownName(*object);
  case Qt::EditRole:
    // An editor starts from the cached name rather than the shown one; setData compares with the
    // same field.
    return object->FName_Cache;
  case HandleRole:
    return QVariant::fromValue(object->FCCHandle);
  default:
    return {};
  }
}

Qt::ItemFlags TConnectionTreeModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags result = QAbstractItemModel::flags(index);
  TCMBase* object = ObjectAt(index);
  if (!FOrganizable || !object)
    return result;
  // A connection accepts drops although it takes no children: DropPlace climbs from it to its
  // group or project. A cloud row gets the drop flag too, but DropPlace finds no place there and
  // the drop is refused.
  if (dynamic_cast<TCMServer*>(object))
    return result | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (dynamic_cast<TCMVirtualGroup*>(object))
    result |= Qt::ItemIsEditable;
  return result | Qt::ItemIsDropEnabled;
}

bool TConnectionTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  auto* group = dynamic_cast<TCMVirtualGroup*>(ObjectAt(index));
  const QString name = value.toString().trimmed();
  // The group is tested before its name is read. Blank or unchanged names, compared after
  // trimming, send no signal.
  if (!FOrganizable || role != Qt::EditRole || !group || name.isEmpty() || name == group->FName_Cache)
    return false;
  emit RenameRequested(group->FCCHandle, name);
  return true;
}

QStringList TConnectionTreeModel::mimeTypes() const { return {QString::fromLatin1(ConnectionMimeType)}; }

QMimeData* TConnectionTreeModel::mimeData(const QModelIndexList& indexes) const
{
  QStringList handles;
  for (const QModelIndex& index : indexes)
    if (auto* server = dynamic_cast<TCMServer*>(ObjectAt(index)))
      handles.append(QString::number(server->FCCHandle));
  // Groups, projects and clouds are skipped; without a connection the null result makes Qt's views
  // start no drag.
  if (handles.isEmpty())
    return nullptr;
  auto* data = new QMimeData;
  // Handles 12 and 15 travel as "12", a line break and "15". The caller takes ownership of the
  // returned data.
  data->setData(QString::fromLatin1(ConnectionMimeType), handles.join(u'\n').toLatin1());
  return data;
}

std::vector<TDeverirHandle> TConnectionTreeModel::DraggedConnections(const QMimeData* data) const
{
  std::vector<TDeverirHandle> servers;
  if (!data)
    return servers;
  // Missing data yields a single empty line, which fails the number conversion and is skipped.
  for (const QByteArray& line : data->data(QString::fromLatin1(ConnectionMimeType)).split('\n')) {
    bool ok = false;
    const auto handle = TDeverirHandle(line.toULongLong(&ok));
    // Only a connection this tree shows: the data may come from anywhere.
    if (ok && dynamic_cast<TCMServer*>(ObjectAt(IndexOf(handle))))
      servers.push_back(handle);
  }
  return servers;
}

TCMProject* TConnectionTreeModel::ProjectOf(const QModelIndex& index) const
{
  // Starts at the row itself, so a project's own index gives that project.
  for (QModelIndex at = index; at.isValid(); at = at.parent())
    if (auto* project = dynamic_cast<TCMProject*>(ObjectAt(at)))
      return project;
  return nullptr;
}

TCMCloud* TConnectionTreeModel::CloudOf(const QModelIndex& index) const
{
  for (QModelIndex at = index; at.isValid(); at = at.parent())
    if (auto* cloud = dynamic_cast<TCMCloud*>(ObjectAt(at)))
      return cloud;
  return nullptr;
}

TDeverirHandle TConnectionTreeModel::DropPlace(TDeverirHandle server, const QModelIndex& parent) const
{
  const QModelIndex source = IndexOf(server);
  auto* connection = dynamic_cast<TCMServer*>(ObjectAt(source));
  if (!connection)
    return 0;
  TCMProject* own = ProjectOf(source);
  // Climbs from the drop row to the first group or project. For a connection in group 7 of project
  // 3, a drop on group 8 gives 8, on group 7 gives 0, and on an ungrouped connection of project 3
  // gives 3.
  for (QModelIndex at = parent; at.isValid(); at = at.parent()) {
    TCMBase* object = ObjectAt(at);
    const bool place = dynamic_cast<TCMVirtualGroup*>(object) || dynamic_cast<TCMProject*>(object);
    // Must precede the group checks below, which compare with the connection's present group and
    // make sense only within its own project.
    if (place && ProjectOf(at) != own)
      return object->FCCHandle;
    if (dynamic_cast<TCMVirtualGroup*>(object))
      return object->FCCHandle != connection->FVirtualGroupHandle_Cache ? object->FCCHandle : 0;
    if (dynamic_cast<TCMProject*>(object))
      return connection->FVirtualGroupHandle_Cache ? object->FCCHandle : 0;
  }
  return 0;
}

bool TConnectionTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                           const QModelIndex& parent) const
{
  if (!FOrganizable || action != Qt::MoveAction)
    return false;
  const std::vector<TDeverirHandle> servers = DraggedConnections(data);
  // Exactly one connection can be dropped at a time. The row and column are ignored, because the
  // sort order, not the drop position, decides where a connection stands.
  return servers.size() == 1 && DropPlace(servers.front(), parent) != 0;
}

bool TConnectionTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
  // Repeating the check guarantees that the list read below has an element and that the place is
  // not 0.
  if (!canDropMimeData(data, action, row, column, parent))
    return false;
  const TDeverirHandle server = DraggedConnections(data).front();
  emit MoveRequested(server, DropPlace(server, parent));
  // The rows move when the store's change is refreshed, not by the view's removal of the source.
  return false;
}
