// The connection tree of the pickers with what the pickers add to it: each connection's icon, the
// owner of a project others share, and, when asked, a check box on each connection row. Checks and the rows locked in their state
// (connections a data source already uses: checked and disabled) are kept by handle, so they
// survive a refresh of the tree below. A row whose work runs shows a frame of the turning spinner
// in place of its icon.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QIdentityProxyModel>

#include <map>
#include <set>

class TCheckableConnectionsModel : public QIdentityProxyModel {
  Q_OBJECT
public:
  // A project row's owner's full name when another user shares the project; nothing otherwise.
  static constexpr int OwnerNameRole = Qt::UserRole + 2;

  explicit TCheckableConnectionsModel(bool checkable, QObject* parent = nullptr);

  // Connections shown checked and disabled.
  void SetLocked(const std::set<TDeverirHandle>& handles);
  // The handles of the checked connections, locked ones included, in row order.
  QList<TDeverirHandle> Checked() const;
  bool IsConnection(const QModelIndex& index) const;
  TDeverirHandle HandleAt(const QModelIndex& index) const;
  void SetChecked(TDeverirHandle handle, bool checked);
  // The tree's first top-level row (the project of a tree of one project); invalid when the tree
  // is empty.
  QModelIndex ProjectRow() const;
  // The row whose children a view shows as a flat list: the tree's only top-level row when that is
  // the local project; invalid (the whole tree) otherwise.
  QModelIndex FlatRoot() const;
  // Whether the tree shows no connection at all.
  bool HasNoConnections() const;
  // Only the rows of this project and of its cloud stay enabled (nil: every row); connections the
  // data source already uses stay disabled either way.
  void SetOnlyProject(TDeverirHandle project);
  // The spinner's frame (0 to 19) the row of the object shows in place of its icon; -1: its own
  // icon again.
  void SetLoadingFrame(TDeverirHandle handle, int frame);
  int LoadingFrame(TDeverirHandle handle) const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  void CheckedChanged(TDeverirHandle handle);

private:
  void CollectChecked(const QModelIndex& parent, QList<TDeverirHandle>& handles) const;
  bool AnyConnectionBelow(const QModelIndex& parent) const;
  // Whether the row stands outside the only project, or is a cloud other than its cloud.
  bool IsOutsideOnlyProject(const QModelIndex& index) const;
  void TellFlagsChanged(const QModelIndex& parent);

  const bool FCheckable;
  std::set<TDeverirHandle> FChecked;
  std::set<TDeverirHandle> FLocked;
  TDeverirHandle FOnlyProject = 0;
  std::map<TDeverirHandle, int> FLoadingFrames;
};
