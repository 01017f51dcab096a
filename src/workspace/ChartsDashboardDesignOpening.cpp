/*
 * Puts a dashboard designer into a design tab. OpenDashboardDesignInTab gets the window's
 * workspace from DVWorkspaceOf, which finds or makes it, then builds the form, prepares it with
 * that workspace and hands it to the tab. The workspace's callbacks are set once, when it is made,
 * and name no form: each editing call looks up the designer visible at that moment.
 */
#include "workspace/ChartsDashboardDesignOpening.h"

#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/DVWorkspace.h"

#include <QPointer>

namespace {

// The dashboard designer the user works in: the one on show among the window's tabs.
TChartsDashboardDesignForm* ActiveDesigner(QWidget* workspaceWindow)
{
  // The search goes through the whole tree of children, so a form nested inside a tab is found
  // too. With no form visible the result is nullptr, and the callbacks do nothing.
  for (auto* form : workspaceWindow->findChildren<TChartsDashboardDesignForm*>())
    if (form->isVisible())
      return form;
  return nullptr;
}

// The library's editing requests go to the active designer; links open in the browser.
void RouteWorkspaceEvents(TDVWorkspace* workspace, QWidget* workspaceWindow)
{
  // A guarded pointer, so a callback that arrives after the window is destroyed finds null.
  QPointer<QWidget> window(workspaceWindow);
  workspace->OnEditDiagramObjectProperty = [window](const TDVEditObjectPropertyInfo& info) {
    if (auto* form = window ? ActiveDesigner(window) : nullptr)
      form->ShowEditorCallback(info);
  };
  workspace->OnEndEditDiagramObjectProperty = [window] {
    if (auto* form = window ? ActiveDesigner(window) : nullptr)
      form->EndShowEditor();
  };
  workspace->OnDiagramModeEnd = [window](int32_t mode, void* point) {
    if (auto* form = window ? ActiveDesigner(window) : nullptr)
      form->DiagramModeEnd(mode, point);
  };
  workspace->OnOpenURL = [](const char* url) { OpenDashboardURL(url); };
}

} // namespace

TDVWorkspace* DVWorkspaceOf(QWidget* workspaceWindow, TDeverirHandle workspaceDesignFormHandle)
{
  // The handle is part of the object name, so handle 7 looks for "DVWorkspace7" and another handle
  // never matches it.
  const QString name = QStringLiteral("DVWorkspace%1").arg(workspaceDesignFormHandle);
  if (auto* existing = workspaceWindow->findChild<TDVWorkspace*>(name, Qt::FindDirectChildrenOnly))
    return existing;
  const TDeverirHandle context = CCDeverir->chartsWorkspaceObtainDVContext(workspaceDesignFormHandle);
  if (!context)
    return nullptr;
  auto* workspace = new TDVWorkspace(workspaceWindow, context);
  workspace->setObjectName(name);
  RouteWorkspaceEvents(workspace, workspaceWindow);
  return workspace;
}

TChartsDashboardDesignForm* OpenDashboardDesignInTab(TChartsDesignTabForm* tab, QWidget* workspaceWindow,
                                                     TChartsDesignerHost& host,
                                                     TDeverirHandle workspaceDesignFormHandle, TDeverirHandle dashboard)
{
  if (!tab || !workspaceWindow || LibVFLoadState() != lsLoaded || LibDVLoadState() != lsLoaded)
    return nullptr;
  TDVWorkspace* workspace = DVWorkspaceOf(workspaceWindow, workspaceDesignFormHandle);
  if (!workspace)
    return nullptr;
  // Made only after the checks above, so a nullptr result leaves the tab untouched.
  auto* form = new TChartsDashboardDesignForm(workspaceWindow, host);
  // The tab is captioned as the designer is: "Preparing - " while it prepares, and the
  // dashboard's name after a rename.
  QObject::connect(form, &QWidget::windowTitleChanged, tab, &QWidget::setWindowTitle);
  form->UpdateObjectListSortBy(host.DashboardObjectListSortBy());
  form->PrepareShow(workspace, workspaceDesignFormHandle, dashboard);
  tab->SetContent(form);
  return form;
}
