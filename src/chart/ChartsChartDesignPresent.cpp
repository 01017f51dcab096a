// The chart designer's presentation: the chart, full screen, on the dashboard that presents it.
#include "chart/ChartsChartDesign.h"

#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "widgets/ChartsDesignerHost.h"
#include "widgets/PresentationWindow.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <exception>

// A presentation window that is already shown comes to the front and nothing new is made.
// Otherwise the chart's presenting dashboard is laid out, its handles are read, and the host
// builds the window from them.
void TChartsChartDesignForm::PresentChartDashboard()
{
  if (!FVFView)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on each way out of the method, early returns included.
  const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
  if (QWidget* shown = ShownPresentationWindow()) {
    shown->raise();
    shown->activateWindow();
    if (QWidget* view = shown->focusProxy() ? shown->focusProxy() : shown->focusWidget())
      view->setFocus();
    return;
  }
  TChartDashboardPresentation presentation;
  presentation.Chart = FChartHandle;
  presentation.WorkspaceDesignFormHandle = FWorkspaceDesignFormHandle;
  presentation.CloseQuery = [this](bool& CanClose) { PresentFormCloseQuery(CanClose); };
  {
    TCMChartsChart chart;
    chart.setCCHandle(FChartHandle);
    const TCMReadAccess access(chart);
    presentation.Dashboard = chart.DashboardForPresent();
  }
  if (!presentation.Dashboard)
    return;
  // The dashboard library lays out the presenting dashboard's page on the first ask.
  CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, presentation.Dashboard);
  {
    // Read only after the diagram was asked for above, since the current diagram comes from that
    // layout.
    TCMChartsDashboard dashboard;
    dashboard.setCCHandle(presentation.Dashboard);
    const TCMReadAccess access(dashboard);
    presentation.Diagram = TDeverirHandle(dashboard.CurrentDiagram());
    presentation.DVDashboard = TDeverirHandle(dashboard.DVDashboard());
  }
  QWidget* present = FHost ? FHost->CreateChartPresentation(this, presentation) : nullptr;
  if (!present)
    return;
  try {
    // Task bars and window lists name the presentation after what it shows.
    present->setWindowTitle(CCDeverir->chartsWorkspaceFormObtainChartName(FWorkspaceDesignFormHandle, FChartHandle));
    ShowPresentationWindow(present, screen());
  } catch (const std::exception&) {
    // The window could not be shown, so it is deleted here and the exception goes no further.
    delete present;
  }
}

// Closing is always allowed. The focus first goes back to the chart view, unless the view is
// hidden or has it already.
void TChartsChartDesignForm::PresentFormCloseQuery(bool& CanClose)
{
  if (FVFView && !FVFView->hasFocus() && FVFView->isVisible())
    FVFView->setFocus();
  CanClose = true;
}

void TChartsChartDesignForm::ClosePresentation()
{
  QWidget* shown = ShownPresentationWindow();
  // The window shown may belong to another form; only one whose parent is this form is deleted.
  if (shown && shown->parent() == this)
    delete shown;
}
