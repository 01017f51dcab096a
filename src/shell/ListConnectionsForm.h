// "Import Connection Settings from Project": a small dialog that lets the user pick one saved
// connection of a kind and provider, whose settings the caller copies into the connection it is
// making. A project of local connections only shows them as a flat list.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"
#include "engine/CCConnType.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class TCheckableConnectionsModel;
class TConnectionTreeModel;

class TChartsListConnectionsForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsListConnectionsForm(QWidget* owner = nullptr);

  // Lists the project's connections of the kind and provider (ccUnknown and -1: any) and
  // disables OK until a connection is selected.
  void PrepareShow(TDeverirHandle project, TCCConnType type, int32_t provider);
  // The selected connection; nil when none or the row is no connection.
  TDeverirHandle ObtainSelectedConnection() const;

  QTreeView* vtConnections;
  QLineEdit* edFilter;
  QLabel* laEmpty;
  QPushButton* btOK;
  QPushButton* btCancel;
  TCheckableConnectionsModel* Model() const { return FRows; }

private:
  TConnectionTreeModel* FTree;
  TCheckableConnectionsModel* FRows;
  QSortFilterProxyModel* FFilter;
};
