// The charts workspace members of the facade: dashboards, presentations and parameters.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsDashboardsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ChartsDashboards).
#include "CCDeverirChartsDashboardsForwarders.inc"

  // The charts a dashboard's chart list shows, each with whether it is placed on the dashboard
  // (chartName left empty); empty when the core library's two answers disagree in length.
  QList<STChartListResult>
  chartsWorkspaceFormObtainDashboardChartList(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                              const STChartsDashboardChartListFilterInfo& filterInfo);
  QList<TCMChartsChartType> chartsWorkspaceFormObtainUsedChartType(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsDashboard);

  // Parameters. The list is nil when the core library gives none.
  std::optional<QList<TDeverirHandle>> chartsWorkspaceFormObtainParameters(TDeverirHandle hCMFormService,
                                                                           bool includeDataSourceRetrievalParameter,
                                                                           bool includeClientAttributeParameter);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
