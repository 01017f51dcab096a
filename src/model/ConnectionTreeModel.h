// The user's connections as one tree for the connection pickers and the connection manager: the
// signed-in clouds with their projects, and the local project (when asked for), each project with
// its virtual groups of connections (when shown) and the connections, optionally only those of one
// connection type and one service provider.
//
// Refresh brings the tree up to date in place: a node whose object is still there keeps its row
// object (so views keep what was expanded and selected), nodes of objects that went away are
// removed, new objects get nodes, and a connection whose group changed moves to its group's node.
// Every change is relayed as removed, inserted or moved rows. Siblings sort as
// CompareConnectionTreeObjects says.
//
// A model that organizes (SetOrganizable) lets groups be renamed in place and connections be
// dragged into a group or out of it; it changes nothing itself but asks through its signals, and
// the next Refresh shows what the store made of it.
//
// Threads: the main thread; Refresh reads the clouds, projects and connections under their
// brackets, one list at a time.
#pragma once

#include "model/CMBase.h"

#include "engine/CCConnType.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TCMCloud;
class TCMContext;
class TCMProject;

class TConnectionTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // The handle of a node's object.
  static constexpr int HandleRole = Qt::UserRole + 1;

  struct TFilter {
    bool ShowVirtualGroups = true;
    TCCConnType ConnType = ccUnknown; // ccUnknown: every type
    int32_t ServiceProvider = -1;     // -1: every provider
  };

  // The type of the dragged connections: their handles as decimal text, one a line.
  static constexpr const char* ConnectionMimeType = "application/x-deverir-connections";

  explicit TConnectionTreeModel(QObject* parent = nullptr);
  ~TConnectionTreeModel() override;

  void SetOrganizable(bool value) { FOrganizable = value; }
  // Where a connection of this tree goes when it is dropped on the row parent or among its
  // children: the first group or project at or above it, when that is of another project (a copy
  // goes there) or changes the connection's group (into another group, or out of its group onto
  // its project); nil when the drop does nothing.
  TDeverirHandle DropPlace(TDeverirHandle server, const QModelIndex& parent) const;

  // Shows the project (nil: nothing) with its groups and connections as they are now.
  void Refresh(TDeverirHandle project, const TFilter& filter);
  // The same, a cloud project under its cloud's row.
  void RefreshUnderCloud(TDeverirHandle project, const TFilter& filter);
  // Shows the context's signed-in clouds with their projects, and its local project first when
  // includeLocal; a cloud that is no longer signed in goes with its projects.
  void Refresh(TCMContext& context, bool includeLocal, const TFilter& filter);
  // Remove the cloud rows without projects; the project rows (under a cloud, or at the top)
  // without connections or groups.
  void RemoveEmptyCloudNodes();
  void RemoveEmptyProjectNodes();

  // A row of the tree as a refresh wants it.
  struct TWanted {
    TCMBase* Object = nullptr;
    std::vector<TWanted> Children;
  };

  // The object of a row; nil for the invisible root or an index of another model.
  TCMBase* ObjectAt(const QModelIndex& index) const;
  // The row of an object's node; invalid when the tree has none.
  QModelIndex IndexOf(TDeverirHandle handle) const;
  // The project a row is or stands in, and the cloud above it; nil when none.
  TCMProject* ProjectOf(const QModelIndex& index) const;
  TCMCloud* CloudOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A group's new name goes out as RenameRequested; the row shows what the next Refresh reads.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  // A drop that moves the connection goes out as MoveRequested.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

signals:
  void RenameRequested(TDeverirHandle object, const QString& name);
  // place: the group the connection moves into, or its project to leave its group.
  void MoveRequested(TDeverirHandle server, TDeverirHandle place);

private:
  // The connections of the tree that the data names; others are ignored.
  std::vector<TDeverirHandle> DraggedConnections(const QMimeData* data) const;

  struct TNode;

  static std::vector<TWanted> ProjectRows(TCMProject& project, const TFilter& filter);
  // Makes the tree the rows, keeping the nodes of the objects that stay.
  void SyncTree(const std::vector<TWanted>& rows);
  void SyncLevel(TNode& node, const std::vector<TWanted>& rows);
  void RemoveChildrenIf(TNode& parent, const std::function<bool(const TNode&)>& remove);
  QModelIndex IndexOfNode(const TNode* node) const;
  // Makes parent's first children wanted, in that order, keeping the nodes of objects that stay
  // and moving in those that stand under another parent now; then, when asked, removes the
  // children after them that the new tree wants nowhere else.
  void SyncChildren(TNode& parent, const std::vector<TCMBase*>& wanted, bool removeLeftovers = true);
  TNode* FindNode(TNode& from, const TCMBase* object) const;

  std::unique_ptr<TNode> FRoot;
  // Every object of the tree that the running Refresh builds.
  std::set<TCMBase*> FWanted;
  bool FOrganizable = false;
};

// The order of two objects of the tree: connections as they compare themselves; groups by name;
// projects shared by others after the user's own, those by owner and then by name, the others by
// name; the public cloud before the private ones, those by name; of mixed kinds a group first, then
// the local project; 0 for anything else.
int CompareConnectionTreeObjects(TCMBase* first, TCMBase* second);

