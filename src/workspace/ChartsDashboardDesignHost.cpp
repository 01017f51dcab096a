/*
 * Opens a dashboard in a new designer form and makes that form the content of a tab.
 * OpenDashboardDesignInTab goes on only when both engine libraries are loaded; it gets the
 * window's workspace from DVWorkspaceOf, prepares the form with it and then hands the form to the
 * tab. Dashboards opened in one window for the same form service share that workspace. A null
 * result means that no form was made and the tab was left as it was.
 */
#include "workspace/ChartsDashboardDesignHost.h"

#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/DVWorkspace.h"

namespace {

// The window's dashboard workspace of one form service: a window that closes its workspace and
// opens another gets a new one.
TDVWorkspace* DVWorkspaceOf(QWidget* workspaceWindow, TDeverirHandle workspaceDesignFormHandle)
{
  // The handle is part of the object name: handle 12 gives "DVWorkspace12", which later calls look
  // up among the window's direct children.
  const QString name = QStringLiteral("DVWorkspace%1").arg(workspaceDesignFormHandle);
  if (auto* existing = workspaceWindow->findChild<TDVWorkspace*>(name, Qt::FindDirectChildrenOnly))
    return existing;
  const TDeverirHandle context = CCDeverir->chartsWorkspaceObtainDVContext(workspaceDesignFormHandle);
  if (!context)
    return nullptr;
  auto* workspace = new TDVWorkspace(workspaceWindow, context);
  workspace->setObjectName(name);
  return workspace;
}

} // namespace

TChartsDashboardDesignForm* OpenDashboardDesignInTab(TChartsDesignTabForm* tab, QWidget* workspaceWindow,
                                                     TDeverirHandle workspaceDesignFormHandle,
                                                     TDeverirHandle dashboard)
{
  if (!tab || !workspaceWindow || LibVFLoadState() != lsLoaded || LibDVLoadState() != lsLoaded)
    return nullptr;
  TDVWorkspace* workspace = DVWorkspaceOf(workspaceWindow, workspaceDesignFormHandle);
  if (!workspace)
    return nullptr;
  auto* form = new TChartsDashboardDesignForm(workspaceWindow);
  form->PrepareShow(workspace, workspaceDesignFormHandle, dashboard);
  tab->SetContent(form);
  return form;
}
