/*
 * Sits as a proxy over a connection tree and changes what its rows show and allow: icons, check
 * boxes and which rows are enabled. The state is kept in sets and a map keyed by handle, and data
 * and flags look it up on each request, so the setters only store a value and signal the affected
 * rows. setData is the one place that changes the checks, and SetChecked goes through it too. Most
 * methods need a TConnectionTreeModel as the source and treat any other source as having no
 * matching rows.
 */
#include "shell/CheckableConnectionsModel.h"

#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/ConnectionTreeModel.h"

namespace {

// Icon for a row that has no object behind it in the tree.
constexpr int LocalProjectImageIndex = 128;

} // namespace

TCheckableConnectionsModel::TCheckableConnectionsModel(bool checkable, QObject* parent)
    : QIdentityProxyModel(parent), FCheckable(checkable)
{}

// Locking leaves FChecked alone, so a connection that is unlocked later shows the check it had
// before.
void TCheckableConnectionsModel::SetLocked(const std::set<TDeverirHandle>& handles)
{
  FLocked = handles;
  TellFlagsChanged({});
}

TDeverirHandle TCheckableConnectionsModel::HandleAt(const QModelIndex& index) const
{
  return index.data(TConnectionTreeModel::HandleRole).value<TDeverirHandle>();
}

bool TCheckableConnectionsModel::IsConnection(const QModelIndex& index) const
{
  const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
  return tree && dynamic_cast<TCMServer*>(tree->ObjectAt(mapToSource(index))) != nullptr;
}

QVariant TCheckableConnectionsModel::data(const QModelIndex& index, int role) const
{
  if (role == Qt::DecorationRole && index.isValid() && ImageCollection16x16) {
    const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
    TCMBase* object = tree ? tree->ObjectAt(mapToSource(index)) : nullptr;
    auto* server = dynamic_cast<TCMServer*>(object);
    // An opened-state icon for a server, the object's own for anything else, and the fallback for
    // a row without an object.
    int image = server ? server->ImageIndexOpened() : object ? object->GetImageIndex() : LocalProjectImageIndex;
    // A running spinner overrides the icon chosen above. Frame 0 is the first spinner image and
    // frame 5 the one five places after it. A row without an object takes end() and so never
    // matches.
    if (const auto loading = object ? FLoadingFrames.find(object->FCCHandle) : FLoadingFrames.end();
        loading != FLoadingFrames.end())
      image = ImageIndex16x16::OV_Loading_Indicator_01 + loading->second;
    if (image >= 0 && image < ImageCollection16x16->Count())
      return ImageCollection16x16->Icon(image, IsDarkTheme());
    return {};
  }
  if (role == OwnerNameRole) {
    const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
    auto* project = tree ? dynamic_cast<TCMProject*>(tree->ObjectAt(mapToSource(index))) : nullptr;
    return project && project->FCloudProjectIsSharedByOthers_Cache ? project->FCloudOwnerFullName_Cache : QVariant();
  }
  if (role == Qt::CheckStateRole && FCheckable && IsConnection(index)) {
    const TDeverirHandle handle = HandleAt(index);
    // A locked connection reads as checked even when it is not in FChecked.
    return FLocked.contains(handle) || FChecked.contains(handle) ? Qt::Checked : Qt::Unchecked;
  }
  return QIdentityProxyModel::data(index, role);
}

bool TCheckableConnectionsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::CheckStateRole || !FCheckable || !IsConnection(index))
    return QIdentityProxyModel::setData(index, value, role);
  const TDeverirHandle handle = HandleAt(index);
  // Refused without any signal: the check of a locked row is fixed, also for callers of
  // SetChecked.
  if (FLocked.contains(handle))
    return false;
  if (value.value<Qt::CheckState>() == Qt::Checked)
    FChecked.insert(handle);
  else
    FChecked.erase(handle);
  // Both signals go out even when the new state equals the old one, so a receiver of
  // CheckedChanged cannot take it as proof of a change.
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit CheckedChanged(handle);
  return true;
}

// A handle without a row in the tree is ignored, so a check cannot be stored ahead of its
// connection.
void TCheckableConnectionsModel::SetChecked(TDeverirHandle handle, bool checked)
{
  const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
  const QModelIndex at = tree ? mapFromSource(tree->IndexOf(handle)) : QModelIndex();
  if (at.isValid())
    setData(at, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QModelIndex TCheckableConnectionsModel::ProjectRow() const { return index(0, 0); }

QModelIndex TCheckableConnectionsModel::FlatRoot() const
{
  const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
  if (!tree || rowCount() != 1)
    return {};
  auto* project = dynamic_cast<TCMProject*>(tree->ObjectAt(mapToSource(index(0, 0))));
  return project && project->FProjectType_Cache == ProjectTypeLocal ? index(0, 0) : QModelIndex();
}

bool TCheckableConnectionsModel::HasNoConnections() const { return !AnyConnectionBelow({}); }

// Searches depth first and stops at the first connection, since these may lie at any depth below
// projects and other rows.
bool TCheckableConnectionsModel::AnyConnectionBelow(const QModelIndex& parent) const
{
  for (int row = 0; row < rowCount(parent); ++row) {
    const QModelIndex at = index(row, 0, parent);
    if (IsConnection(at) || AnyConnectionBelow(at))
      return true;
  }
  return false;
}

void TCheckableConnectionsModel::SetOnlyProject(TDeverirHandle project)
{
  if (project == FOnlyProject)
    return;
  FOnlyProject = project;
  TellFlagsChanged({});
}

void TCheckableConnectionsModel::SetLoadingFrame(TDeverirHandle handle, int frame)
{
  // Leaves early when nothing changes, which spares a repaint. The test also does the removal: for
  // -1, erase returns 0 if no frame was stored, and otherwise the entry is already gone when the
  // code goes on. For 3, it stops if frame 3 is already shown.
  if (frame < 0 ? FLoadingFrames.erase(handle) == 0 : LoadingFrame(handle) == frame)
    return;
  if (frame >= 0)
    FLoadingFrames[handle] = frame;
  const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
  if (const QModelIndex row = tree ? mapFromSource(tree->IndexOf(handle)) : QModelIndex(); row.isValid())
    emit dataChanged(row, row, {Qt::DecorationRole});
}

int TCheckableConnectionsModel::LoadingFrame(TDeverirHandle handle) const
{
  const auto found = FLoadingFrames.find(handle);
  return found == FLoadingFrames.end() ? -1 : found->second;
}

// dataChanged covers only rows under one parent, so each level is signalled separately, going down
// through all children. No roles are named, which tells views that anything may have changed.
void TCheckableConnectionsModel::TellFlagsChanged(const QModelIndex& parent)
{
  const int rows = rowCount(parent);
  if (rows == 0)
    return;
  emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent));
  for (int row = 0; row < rows; ++row)
    TellFlagsChanged(index(row, 0, parent));
}

bool TCheckableConnectionsModel::IsOutsideOnlyProject(const QModelIndex& index) const
{
  const auto* tree = qobject_cast<const TConnectionTreeModel*>(sourceModel());
  if (!FOnlyProject || !tree)
    return false;
  const QModelIndex source = mapToSource(index);
  // A cloud row lies above projects, so it is compared with the cloud of the chosen project. If
  // that project has no row in the tree, every cloud counts as outside.
  if (auto* cloud = dynamic_cast<TCMCloud*>(tree->ObjectAt(source))) {
    const QModelIndex project = tree->IndexOf(FOnlyProject);
    return !project.isValid() || tree->CloudOf(project) != cloud;
  }
  // Other rows are judged by the project they belong to; a row without one counts as outside.
  const TCMProject* project = tree->ProjectOf(source);
  return !project || project->FCCHandle != FOnlyProject;
}

// Starts from the source's flags, minus editing and dragging. The two reasons for disabling a row
// are independent: a locked connection stays disabled inside the chosen project, and a row outside
// it is disabled whether it is a connection or not.
Qt::ItemFlags TCheckableConnectionsModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags flags = QIdentityProxyModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
  if (FCheckable && IsConnection(index)) {
    flags |= Qt::ItemIsUserCheckable;
    if (FLocked.contains(HandleAt(index)))
      flags &= ~Qt::ItemIsEnabled;
  }
  if (IsOutsideOnlyProject(index))
    flags &= ~Qt::ItemIsEnabled;
  return flags;
}

QList<TDeverirHandle> TCheckableConnectionsModel::Checked() const
{
  QList<TDeverirHandle> handles;
  CollectChecked({}, handles);
  return handles;
}

// Visits a row before its children, which gives the order on screen. Asking data rather than
// FChecked includes locked connections and leaves out checked handles whose row is no longer in
// the tree.
void TCheckableConnectionsModel::CollectChecked(const QModelIndex& parent, QList<TDeverirHandle>& handles) const
{
  for (int row = 0; row < rowCount(parent); ++row) {
    const QModelIndex at = index(row, 0, parent);
    if (data(at, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
      handles.append(HandleAt(at));
    CollectChecked(at, handles);
  }
}
