// Opens a chart's designer inside the workspace window's design tab of that chart: the chart's
// diagram is obtained from the core library, the designer made with the window's designer host,
// prepared and placed in the tab.
// Main thread only.
#pragma once

#include "DeverirAbi.h"

class QWidget;
class TChartsDesignerHost;
class TChartsChartDesignForm;
class TChartsDesignTabForm;

// The designer, or nil when the view library is not loaded or the preparation failed (its
// message was then shown in an error box).
TChartsChartDesignForm* OpenChartDesignInTab(TChartsDesignTabForm* tab, QWidget* workspaceWindow,
                                             TChartsDesignerHost& host, TDeverirHandle workspaceDesignFormHandle,
                                             TDeverirHandle chart);
