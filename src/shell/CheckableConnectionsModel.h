// The connection tree of the pickers with what the pickers add to it: each connection's icon,
// and, when asked, a check box on each connection row. Checks and the rows locked in their state
// (connections a data source already uses: checked and disabled) are kept by handle, so they
// survive a refresh of the tree below.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QIdentityProxyModel>

#include <set>

class TCheckableConnectionsModel : public QIdentityProxyModel {
  Q_OBJECT
public:
  explicit TCheckableConnectionsModel(bool checkable, QObject* parent = nullptr);

  // Connections shown checked and disabled.
  void SetLocked(const std::set<TDeverirHandle>& handles);
  // The handles of the checked connections, locked ones included, in row order.
  QList<TDeverirHandle> Checked() const;
  bool IsConnection(const QModelIndex& index) const;
  TDeverirHandle HandleAt(const QModelIndex& index) const;
  void SetChecked(TDeverirHandle handle, bool checked);
  // The row of the project the connections stand under (the tree's only top-level row); a view
  // shows its children as a flat list. Invalid when the tree is empty.
  QModelIndex ProjectRow() const;
  // Whether the project holds no connection the tree shows.
  bool HasNoConnections() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  void CheckedChanged(TDeverirHandle handle);

private:
  void CollectChecked(const QModelIndex& parent, QList<TDeverirHandle>& handles) const;

  const bool FCheckable;
  std::set<TDeverirHandle> FChecked;
  std::set<TDeverirHandle> FLocked;
};
