// The chart list of a dashboard: the workspace's charts, each with whether one of the
// dashboard's pages shows it, filtered by use, data source and chart type, and sorted.
//
// Main thread (the dashboard library's state is read).
#pragma once

#include "cc.h"

#include <set>
#include <utility>
#include <vector>

namespace Engine {

// The charts that some page of the dashboard shows.
std::set<TDeverirHandle> ChartsOnDashboard(TDeverirHandle formService, TDeverirHandle coreDashboard);
// The chart types of the charts on the dashboard's pages, each once, in the types' order.
std::vector<int32_t> UsedChartTypes(TDeverirHandle formService, TDeverirHandle coreDashboard);

// (chart, used) pairs; empty for a dashboard or service that is not one of the workspace's.
std::vector<std::pair<TDeverirHandle, bool>> DashboardChartList(TDeverirHandle formService,
                                                                TDeverirHandle coreDashboard,
                                                                const STChartsDashboardChartListFilterInfo& filter);

} // namespace Engine
