// Opens a dashboard's designer inside the workspace window's design tab of that dashboard. The
// dashboard library's workspace of the window's form service is made once and shared by every
// dashboard tab of that workspace; it belongs to the window.
// Main thread only.
#pragma once

#include "DeverirAbi.h"

class QWidget;
class TChartsDesignerHost;
class TChartsDashboardDesignForm;
class TChartsDesignTabForm;
class TDVWorkspace;

// The window's dashboard workspace of one form service, made on first use and shared by its
// dashboard tabs and presentations: a window that closes its workspace and opens another gets a
// new one. Nil when the core library has none to give.
TDVWorkspace* DVWorkspaceOf(QWidget* workspaceWindow, TDeverirHandle workspaceDesignFormHandle);

// The designer, or nil when the view or dashboard library is not loaded or the core library
// has no dashboard workspace to give (the tab then keeps showing the dashboard's name).
TChartsDashboardDesignForm* OpenDashboardDesignInTab(TChartsDesignTabForm* tab, QWidget* workspaceWindow,
                                                     TChartsDesignerHost& host,
                                                     TDeverirHandle workspaceDesignFormHandle,
                                                     TDeverirHandle dashboard);
