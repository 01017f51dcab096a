#include "workspace/ChartsWorkspaceDesignerHost.h"

#include "editor/ScriptQueryTextEditor.h"
#include "shell/ConnectionDialogs.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include <QTimer>

QAction* TChartsWorkspaceDesignerHost::WindowAction(TWindowAction action) const { return FWindow.Action(action); }

void TChartsWorkspaceDesignerHost::OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object)
{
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

void TChartsWorkspaceDesignerHost::CloseObjectDesigner(TDeverirHandle object)
{
  TChartsWorkspaceDesignForm* window = &FWindow;
  QTimer::singleShot(0, window, [window, object] {
    const int index = window->FindTabIndexOfObject(object);
    if (index > 0)
      window->CloseForm(index);
  });
}

std::unique_ptr<TQueryTextEditor> TChartsWorkspaceDesignerHost::CreateQueryTextEditor(QWidget* parent)
{
  return CreateScriptQueryTextEditor(parent);
}

bool TChartsWorkspaceDesignerHost::AddDataSourceConnections(QWidget* owner, TDeverirHandle /*service: the window's own*/,
                                                           TDeverirHandle dataSource,
                                                           const QList<TDeverirHandle>& checkedServers)
{
  return FWindow.AddConnectionsToDataSource(owner, dataSource, checkedServers);
}

bool TChartsWorkspaceDesignerHost::EditDuplicatedConnection(QWidget* owner, TDeverirHandle prepared)
{
  ExecConnectionDialog(owner, ConnectionDialogRequestOf(prepared, TConnectionDialogMode::Duplicate));
  return true;
}

bool TChartsWorkspaceDesignerHost::EditSourceConnection(QWidget* owner, TDeverirHandle prepared, bool& saved)
{
  saved = ExecConnectionDialog(owner, ConnectionDialogRequestOf(prepared, TConnectionDialogMode::Edit)) != 0;
  return true;
}
