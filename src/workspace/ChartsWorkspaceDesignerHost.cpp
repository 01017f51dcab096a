/*
 * Carries out what a designer in one of the window's tabs asks for, mostly by passing the call on
 * to the window, which it holds by reference. The rest is put together here: a sorted list of
 * dashboards, a parameter pane wired to the window's notifications, and a presentation form over a
 * dashboard workspace. Closing a tab waits for the event loop, because the request can come from
 * the very designer that is to close. Widgets made here go back to the caller under the parent or
 * owner it passed in.
 */
#include "workspace/ChartsWorkspaceDesignerHost.h"

#include "datasource/ChartsDataSourceDesign.h"
#include "editor/ScriptQueryTextEditor.h"
#include "engine/LibDV.h"
#include "model/CMChartsDashboard.h"
#include "shell/ConnectionDialogs.h"
#include "workspace/ChartsDashboardDesignOpening.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsParameterPane.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceNotifications.h"
#include "workspace/ChartsWorkspaceTabs.h"
#include "workspace/DVWorkspace.h"

#include <QCollator>
#include <QTimer>

#include <algorithm>

QAction* TChartsWorkspaceDesignerHost::WindowAction(TWindowAction action) const { return FWindow.Action(action); }

void TChartsWorkspaceDesignerHost::OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object)
{
  // There is no default case: a kind added to the enumeration opens nothing until it gets a case
  // here.
  switch (kind) {
  case TChartsDesignKind::Chart:
    FWindow.OpenChartObject(object);
    break;
  case TChartsDesignKind::Dashboard:
    FWindow.OpenDashboardObject(object);
    break;
  case TChartsDesignKind::DataSource:
    FWindow.OpenDataSourceObject(object);
    break;
  }
}

bool TChartsWorkspaceDesignerHost::IsFlattenTree() const { return FWindow.IsFlattenTree(); }

void TChartsWorkspaceDesignerHost::SetIsFlattenTree(bool value) { FWindow.SetIsFlattenTree(value); }

QList<QPair<QString, TDeverirHandle>> TChartsWorkspaceDesignerHost::ObtainDashboardList() const
{
  QList<QPair<QString, TDeverirHandle>> dashboards;
  // The cast picks the dashboards out of a list that holds other objects too; names come from the
  // objects' cached copy.
  for (TCMChartsObject* object : FWindow.ObjectList())
    if (dynamic_cast<TCMChartsDashboard*>(object))
      dashboards.append({object->FName_Cache, object->CCHandle()});
  QCollator natural;
  // Digits compare as numbers, so "Page 2" comes before "Page 10"; compared as plain text, "Page
  // 10" would come first.
  natural.setNumericMode(true);
  natural.setCaseSensitivity(Qt::CaseInsensitive);
  // Names that differ only in case compare equal, and the stable sort keeps those in the order of
  // the window's list.
  std::stable_sort(dashboards.begin(), dashboards.end(),
                   [&natural](const auto& a, const auto& b) { return natural.compare(a.first, b.first) < 0; });
  return dashboards;
}

TChartsFormSessionInfoSaveLoadManager& TChartsWorkspaceDesignerHost::ChartsFormSessionInfoSaveLoadManager()
{
  return FWindow.ChartsFormSessionInfoSaveLoadManager();
}

void TChartsWorkspaceDesignerHost::CloseObjectDesigner(TDeverirHandle object)
{
  TChartsWorkspaceDesignForm* window = &FWindow;
  // The lambda holds the window and not this host, and the window is also the timer's context, so
  // the call is dropped if the window goes first.
  QTimer::singleShot(0, window, [window, object] {
    // Looked up only when the timer fires, since tabs may have moved or closed since the request.
    // An index of 0 or below closes nothing.
    const int index = window->FindTabIndexOfObject(object);
    if (index > 0)
      window->CloseForm(index);
  });
}

std::unique_ptr<TQueryTextEditor> TChartsWorkspaceDesignerHost::CreateQueryTextEditor(QWidget* parent)
{
  return CreateScriptQueryTextEditor(parent);
}

QWidget* TChartsWorkspaceDesignerHost::CreateParameterPane(QWidget* parent, TQueryTextEditor& editor)
{
  auto* pane = new TChartsParameterPane(parent, &FWindow, FWindow.CSFormHandle(), editor);
  // The manager is a member of this host and the pane gets only its address, so the host has to
  // outlive the pane's use of it.
  pane->SetHintPopoverManager(&FHintPopoverManager);
  // Parameters come and go with the workspace's edits, their undo and redo, and a new listing.
  TChartsWorkspaceNotifications* notifications = FWindow.Notifications();
  // The pane is the receiver, so both connections end by themselves when it is destroyed.
  QObject::connect(notifications, &TChartsWorkspaceNotifications::UndoInfoChanged, pane,
                   &TChartsParameterPane::Refresh);
  QObject::connect(notifications, &TChartsWorkspaceNotifications::ObjectListFetched, pane,
                   &TChartsParameterPane::Refresh);
  return pane;
}

bool TChartsWorkspaceDesignerHost::AddDataSourceConnections(QWidget* owner, TDeverirHandle /*service: the window's own*/,
                                                           TDeverirHandle dataSource,
                                                           const QList<TDeverirHandle>& checkedServers)
{
  return FWindow.AddConnectionsToDataSource(owner, dataSource, checkedServers);
}

bool TChartsWorkspaceDesignerHost::EditDuplicatedConnection(QWidget* owner, TDeverirHandle prepared)
{
  // The dialog's outcome is not passed on: true comes back either way, so a caller can't tell from
  // it whether a copy was saved.
  ExecConnectionDialog(owner, ConnectionDialogRequestOf(prepared, TConnectionDialogMode::Duplicate));
  return true;
}

bool TChartsWorkspaceDesignerHost::EditDataSourceConnection(QWidget* owner, TDeverirHandle dataSource,
                                                            TDeverirHandle server,
                                                            const QList<TDeverirHandle>& checkedServers, bool& edited)
{
  return FWindow.EditDataSourceConnection(owner, dataSource, server, checkedServers, edited);
}

bool TChartsWorkspaceDesignerHost::SelectAnotherConnection(QWidget* owner, TDeverirHandle /*service: the window's own*/,
                                                           TDeverirHandle server, TDeverirHandle& chosen)
{
  return FWindow.PickAnotherConnection(owner, server, chosen);
}

void TChartsWorkspaceDesignerHost::CloseConnectionInAllDataSourceForms(TDeverirHandle server)
{
  for (TChartsDataSourceDesignForm* designer : FWindow.DesignTabs()->DataSourceDesigns())
    designer->CloseConnection(server);
}

// The view shows the presenting dashboard's page in the window's dashboard workspace, where the
// dashboard library lays out its pages.
QWidget* TChartsWorkspaceDesignerHost::CreateChartPresentation(QWidget* owner,
                                                               const TChartDashboardPresentation& presentation)
{
  // A null result means that nothing can be presented, so callers have to check for it. Both this
  // test and the workspace lookup come before the form is created, which leaves nothing to clean
  // up on those paths.
  if (LibDVLoadState() != lsLoaded || !presentation.DVDashboard)
    return nullptr;
  TDVWorkspace* workspace = DVWorkspaceOf(&FWindow, presentation.WorkspaceDesignFormHandle);
  if (!workspace)
    return nullptr;
  auto* present = new TChartsDashboardPresentForm(owner);
  present->PrepareShow(workspace, presentation.Diagram, presentation.DVDashboard,
                       presentation.WorkspaceDesignFormHandle, presentation.Chart, presentation.Dashboard, nullptr);
  // The close query is handed over once the form is prepared; showing the form is left to the
  // caller.
  present->OnCloseQuery = presentation.CloseQuery;
  return present;
}
