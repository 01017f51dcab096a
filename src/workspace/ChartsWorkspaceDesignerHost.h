// The workspace window's side of its designers' host interface: it answers what a chart or
// dashboard designer in one of its tabs may ask (the window's actions, another object's designer,
// closing the designer's own tab).
//
// Main thread only.
#pragma once

#include "widgets/ChartsDesignerHost.h"
#include "widgets/HintPopover.h"

class TChartsWorkspaceDesignForm;

class TChartsWorkspaceDesignerHost final : public TChartsDesignerHost {
public:
  explicit TChartsWorkspaceDesignerHost(TChartsWorkspaceDesignForm& window) : FWindow(window) {}

  QAction* WindowAction(TWindowAction action) const override;
  // Charts and dashboards open in their tabs; the window has no data source designer to show, so
  // a designer's request for one opens nothing.
  void OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object) override;
  void CloseObjectDesigner(TDeverirHandle object) override;
  // The script editor, with the colours and completion of SQL.
  std::unique_ptr<TQueryTextEditor> CreateQueryTextEditor(QWidget* parent) override;
  // The parameter list, read again whenever the workspace changes, with its "New Parameter" button
  // while the workspace has none.
  QWidget* CreateParameterPane(QWidget* parent, TQueryTextEditor& editor) override;
  THintPopoverManager* HintPopoverManager() override { return &FHintPopoverManager; }
  // The information pane's choice, which its used-by tree follows too.
  bool IsFlattenTree() const override;
  void SetIsFlattenTree(bool value) override;
  // The window's dashboards in natural order of names.
  QList<QPair<QString, TDeverirHandle>> ObtainDashboardList() const override;
  // The window's add-data-source wizard (adding connections, or on the connection page editing
  // one), and the connection dialog saving a copy.
  bool AddDataSourceConnections(QWidget* owner, TDeverirHandle service, TDeverirHandle dataSource,
                                const QList<TDeverirHandle>& checkedServers) override;
  bool EditDuplicatedConnection(QWidget* owner, TDeverirHandle prepared) override;
  bool EditDataSourceConnection(QWidget* owner, TDeverirHandle dataSource, TDeverirHandle server,
                                const QList<TDeverirHandle>& checkedServers, bool& edited) override;
  // The picker of one connection, listing the workspace's connections and the saved ones.
  bool SelectAnotherConnection(QWidget* owner, TDeverirHandle service, TDeverirHandle server,
                               TDeverirHandle& chosen) override;
  // Each data source tab of the window shows the connection closed.
  void CloseConnectionInAllDataSourceForms(TDeverirHandle server) override;
  // The dashboard presentation window, over the window's dashboard workspace.
  QWidget* CreateChartPresentation(QWidget* owner, const TChartDashboardPresentation& presentation) override;
  // The window's memory of its editor windows.
  TChartsFormSessionInfoSaveLoadManager& ChartsFormSessionInfoSaveLoadManager() override;

private:
  TChartsWorkspaceDesignForm& FWindow;
  // The window's one-time hints.
  THintPopoverManager FHintPopoverManager;
};
