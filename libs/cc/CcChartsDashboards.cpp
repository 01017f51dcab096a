// Stand-in entries of the charts family (chartsdashboards.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Passes dashboard, presentation and parameter requests on to functions of the same name in
// Engine. Every body is a single call taking the context and the form service, and nothing is
// remembered from one call to the next. Work that spans several calls, such as a presentation or a
// parameter edit, therefore depends on the caller keeping the handles and repeating matching
// flags.
CC_EXPORT_chartsWorkspaceFormOpenDashboardDesign
{
  return Engine::ChartsWorkspaceFormOpenDashboardDesign(context, hCMFormService, hChartsDashboard);
}
CC_EXPORT_chartsWorkspaceFormObtainNumberOfDashboards
{
  return Engine::ChartsWorkspaceFormObtainNumberOfDashboards(context, hCMFormService);
}
// Has no data source argument, unlike the entry that adds a chart; the name is passed on without
// being tested for duplicates here.
CC_EXPORT_chartsWorkspaceFormAddDashboard
{
  return Engine::ChartsWorkspaceFormAddDashboard(context, hCMFormService, name, hChartsDashboard, hDiagram);
}
CC_EXPORT_chartsWorkspaceFormDuplicateDashboard
{
  return Engine::ChartsWorkspaceFormDuplicateDashboard(context, hCMFormService, hChartsDashboard, openAfterDuplicated);
}
CC_EXPORT_chartsWorkspaceFormObtainDashboard
{
  return Engine::ChartsWorkspaceFormObtainDashboard(context, hCMFormService, index);
}
CC_EXPORT_chartsWorkspaceFormObtainDashboardName
{
  Engine::ChartsWorkspaceFormObtainDashboardName(context, hCMFormService, hChartsDashboard, result);
}
CC_EXPORT_chartsWorkspaceFormObtainNewDashboardName
{
  Engine::ChartsWorkspaceFormObtainNewDashboardName(context, hCMFormService, result);
}
CC_EXPORT_chartsWorkspaceFormSetDashboardName
{
  return Engine::ChartsWorkspaceFormSetDashboardName(context, hCMFormService, hChartsDashboard, name);
}
// The whole list goes down in one call and one value comes back, so the entry itself cannot tell
// the caller which dashboard was refused.
CC_EXPORT_chartsWorkspaceFormDeleteDashboards
{
  return Engine::ChartsWorkspaceFormDeleteDashboards(context, hCMFormService, objectList);
}
CC_EXPORT_chartsWorkspaceFormRefreshDashboardPropertyControl
{
  Engine::ChartsWorkspaceFormRefreshDashboardPropertyControl(context, hCMFormService, hChartsDashboard);
}
// Takes both the designed dashboard and the presentation dashboard. Running the data pipeline and
// ending the presentation take just the latter, so the caller must keep that handle from begin to
// end.
CC_EXPORT_chartsWorkspaceFormBeginPresentation
{
  Engine::ChartsWorkspaceFormBeginPresentation(context, hCMFormService, hChartsDashboard, hChartsPresentationDashboard);
}
CC_EXPORT_chartsWorkspaceFormEndPresentation
{
  Engine::ChartsWorkspaceFormEndPresentation(context, hCMFormService, hChartsPresentationDashboard);
}
CC_EXPORT_chartsWorkspaceFormRunPresentationDataPipeline
{
  return Engine::ChartsWorkspaceFormRunPresentationDataPipeline(context, hCMFormService, hChartsPresentationDashboard);
}
// charts and usedFlags are separate arguments filled, if at all, within the same call; their
// lengths are not compared here.
CC_EXPORT_chartsWorkspaceFormObtainDashboardChartList
{
  Engine::ChartsWorkspaceFormObtainDashboardChartList(context, hCMFormService, hChartsDashboard, filterInfo, charts,
                                                      usedFlags);
}
CC_EXPORT_chartsWorkspaceFormObtainUsedChartType
{
  Engine::ChartsWorkspaceFormObtainUsedChartType(context, hCMFormService, hChartsDashboard, chartTypes);
}
CC_EXPORT_chartsWorkspaceFormValidateDashboard
{
  return Engine::ChartsWorkspaceFormValidateDashboard(context, hCMFormService, hChartsDashboard, forceSilence);
}
CC_EXPORT_chartsWorkspaceFormObtainParameterCollection
{
  return Engine::ChartsWorkspaceFormObtainParameterCollection(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormOpenParameterCollectionDesign
{
  return Engine::ChartsWorkspaceFormOpenParameterCollectionDesign(context, hCMFormService, parameterCollection);
}
// The two include flags are passed on independently, so neither implies the other at this level.
CC_EXPORT_chartsWorkspaceFormObtainParameters
{
  Engine::ChartsWorkspaceFormObtainParameters(context, hCMFormService, includeDataSourceRetrievalParameter,
                                              includeClientAttributeParameter, vector);
}
CC_EXPORT_chartsWorkspaceFormAddParameter { return Engine::ChartsWorkspaceFormAddParameter(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormEditParameter
{
  return Engine::ChartsWorkspaceFormEditParameter(context, hCMFormService, parameter);
}
// The caller supplies the edited and the original parameter as a pair, in that order. The update
// entry takes the same pair and the same forPresentation flag; since nothing is stored here, both
// calls must be given matching values.
CC_EXPORT_chartsWorkspaceFormObtainParameterControlService
{
  return Engine::ChartsWorkspaceFormObtainParameterControlService(context, hCMFormService, dirtyParameter,
                                                                  origParameter, forPresentation);
}
CC_EXPORT_chartsWorkspaceFormUpdateParameter
{
  return Engine::ChartsWorkspaceFormUpdateParameter(context, hCMFormService, dirtyParameter, origParameter,
                                                    forPresentation);
}
// Takes one parameter instead of the dirty and original pair and has no presentation flag.
CC_EXPORT_chartsWorkspaceFormCancelUpdateParameter
{
  return Engine::ChartsWorkspaceFormCancelUpdateParameter(context, hCMFormService, parameter);
}
CC_EXPORT_chartsWorkspaceFormDuplicateParameter
{
  return Engine::ChartsWorkspaceFormDuplicateParameter(context, hCMFormService, parameter);
}
CC_EXPORT_chartsWorkspaceFormSetParameterName
{
  return Engine::ChartsWorkspaceFormSetParameterName(context, hCMFormService, parameter, name);
}
// Works from a parameter name, not a handle, and answers through result. The next entry tests a
// string and returns its answer directly.
CC_EXPORT_chartsWorkspaceFormObtainParameterIdentifier
{
  Engine::ChartsWorkspaceFormObtainParameterIdentifier(context, hCMFormService, parameterName, result);
}
CC_EXPORT_chartsWorkspaceFormIsParameterIdentifier
{
  return Engine::ChartsWorkspaceFormIsParameterIdentifier(context, hCMFormService, str);
}
CC_EXPORT_chartsWorkspaceFormObtainParameterSupportLevelsDisplayName
{
  Engine::ChartsWorkspaceFormObtainParameterSupportLevelsDisplayName(context, hCMFormService, levels, result);
}
