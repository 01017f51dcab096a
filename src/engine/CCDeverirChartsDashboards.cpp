// The charts workspace members of the facade: dashboards, presentations and parameters.
#include "engine/CCDeverirChartsDashboards.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

// Turns vectors of the core library into Qt lists for a dashboard's charts, its used chart types
// and the workspace's parameters. For the first two the vectors are created here and their handles
// passed in to be filled; for the parameters the entry hands a vector back through Out(). In both
// cases the copying starts only after the entry has returned.
QList<STChartListResult> TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainDashboardChartList(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
  const STChartsDashboardChartListFilterInfo& filterInfo)
{
  STChartsDashboardChartListFilterInfo filter = filterInfo;
  QList<STChartListResult> list;
  const TCCPtrVector charts = TCCPtrVector::Create();
  const TCCIntVector usedFlags = TCCIntVector::Create();
  LibCC::chartsWorkspaceFormObtainDashboardChartList(FCCHandle, hCMFormService, hChartsDashboard, &filter,
                                                     charts.Handle(), usedFlags.Handle());
  // Vectors that disagree in length are not partly right: the list stays empty.
  const int64_t count = LibCC::ptrVectorCount(charts.Handle());
  // Equal counts are what let one index read both vectors in the loop below.
  if (count != LibCC::intVectorCount(usedFlags.Handle()))
    return list;
  for (int64_t index = 0; index < count; ++index) {
    // Only the low byte of the flag item counts: 0x101 gives true, while 0x100 gives false
    // although the whole integer is not zero.
    const bool used = (LibCC::intVectorItem(usedFlags.Handle(), index) & 0xFF) != 0;
    list.append({LibCC::ptrVectorItem(charts.Handle(), index), QString(), used});
  }
  return list;
}

QList<TCMChartsChartType>
TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainUsedChartType(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsDashboard)
{
  const TCCIntVector chartTypes = TCCIntVector::Create();
  LibCC::chartsWorkspaceFormObtainUsedChartType(FCCHandle, hCMFormService, hChartsDashboard, chartTypes.Handle());
  return IntVectorItemsAs<TCMChartsChartType>(chartTypes.Handle());
}

std::optional<QList<TDeverirHandle>> TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameters(
  TDeverirHandle hCMFormService, bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter)
{
  TCCPtrVector parameters;
  LibCC::chartsWorkspaceFormObtainParameters(FCCHandle, hCMFormService, includeDataSourceRetrievalParameter,
                                             includeClientAttributeParameter, parameters.Out());
  // Tested before the copying, because a nil vector must reach the caller as nullopt, while a
  // vector without items gives a list that is present but empty.
  if (parameters.Handle() == 0)
    return std::nullopt;
  QList<TDeverirHandle> list;
  PourPtrVector(parameters.Handle(), list, TCCNilHandle::Skip);
  return list;
}
