// "Import Connection Settings from Project": a small dialog that lets the user pick one saved
// connection of a kind and provider, whose settings the caller copies into the connection it is
// making: the connections of the local project and of every project of the signed-in clouds,
// without the projects and clouds that hold none; with local connections only, they show as a flat
// list. "Select Another Connection" uses it too, with the connections the workspace's data sources
// use listed above the project's saved ones.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"
#include "engine/CCConnType.h"

#include <vector>

class QLabel;
class QModelIndex;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class QTreeWidget;
class TCheckableConnectionsModel;
class TCMContext;
class TCMServer;
class TConnectionTreeModel;

// The connections the data sources of the workspace's form service use, each once, their
// properties fetched, in the order of the connection trees; a connection the workspace does not
// hold (one a data source names but the workspace lacks) is left out.
std::vector<TCMServer*> WorkspaceServersInUse(TDeverirHandle service);

class TChartsListConnectionsForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsListConnectionsForm(QWidget* owner = nullptr);

  // The context whose local project and signed-in clouds the list shows.
  void SetCMContext(TCMContext* context) { FCMContext = context; }
  // Lists the context's connections of the kind and provider (ccUnknown and -1: any) and disables
  // OK until a connection is selected.
  void PrepareShow(TCCConnType type, int32_t provider);
  // "Select Another Connection": the connections the workspace's data sources use (but the one to
  // replace) above the project's saved connections of every kind.
  void PrepareShowForReplacing(TDeverirHandle service, TDeverirHandle project, TDeverirHandle replaced);
  // The selected connection; nil when none or the row is no connection.
  TDeverirHandle ObtainSelectedConnection() const;

  QTreeView* vtConnections;
  QTreeWidget* vtWorkspaceConnections;
  QLabel* laWorkspaceConnections;
  QLabel* laSavedConnections;
  QLineEdit* edFilter;
  QLabel* laEmpty;
  QPushButton* btOK;
  QPushButton* btCancel;
  TCheckableConnectionsModel* Model() const { return FRows; }

private:
  void SetTexts();
  // Shows the tree as filled, the children of flatRoot (when valid) as a flat list.
  void ShowFilledTree(const QModelIndex& flatRoot);
  void FilterWorkspaceConnections(const QString& text);

  TCMContext* FCMContext = nullptr;
  TConnectionTreeModel* FTree;
  TCheckableConnectionsModel* FRows;
  QSortFilterProxyModel* FFilter;
};
