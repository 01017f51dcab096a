// The charts workspace members of the facade: dashboards, presentations and parameters.
#include "engine/CCDeverirChartsDashboards.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormOpenDashboardDesign(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsDashboard)
{
  return LibCC::chartsWorkspaceFormOpenDashboardDesign(FCCHandle, hCMFormService, hChartsDashboard) != 0;
}

int32_t TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfDashboards(FCCHandle, hCMFormService);
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormAddDashboard(TDeverirHandle hCMFormService,
                                                                       const QString& name,
                                                                       TDeverirHandle& hChartsDashboard,
                                                                       TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddDashboard(FCCHandle, hCMFormService, TCCTextArg(name), &hChartsDashboard,
                                                &hDiagram) != 0;
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormDuplicateDashboard(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsDashboard,
                                                                             bool openAfterDuplicated)
{
  return LibCC::chartsWorkspaceFormDuplicateDashboard(FCCHandle, hCMFormService, hChartsDashboard,
                                                      openAfterDuplicated) != 0;
}

TDeverirHandle TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainDashboard(TDeverirHandle hCMFormService,
                                                                                    int32_t index)
{
  return LibCC::chartsWorkspaceFormObtainDashboard(FCCHandle, hCMFormService, index);
}

QString TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainDashboardName(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDashboard)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainDashboardName(FCCHandle, hCMFormService, hChartsDashboard, text.Out());
  return text.Text();
}

QString TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainNewDashboardName(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainNewDashboardName(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormSetDashboardName(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsDashboard,
                                                                           const QString& name)
{
  return LibCC::chartsWorkspaceFormSetDashboardName(FCCHandle, hCMFormService, hChartsDashboard, TCCTextArg(name)) != 0;
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormDeleteDashboards(TDeverirHandle hCMFormService,
                                                                           const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteDashboards(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

void TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormRefreshDashboardPropertyControl(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard)
{
  LibCC::chartsWorkspaceFormRefreshDashboardPropertyControl(FCCHandle, hCMFormService, hChartsDashboard);
}

void TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormBeginPresentation(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard, TDeverirHandle& hChartsPresentationDashboard)
{
  LibCC::chartsWorkspaceFormBeginPresentation(FCCHandle, hCMFormService, hChartsDashboard,
                                              &hChartsPresentationDashboard);
}

void TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormEndPresentation(TDeverirHandle hCMFormService,
                                                                          TDeverirHandle hChartsPresentationDashboard)
{
  LibCC::chartsWorkspaceFormEndPresentation(FCCHandle, hCMFormService, hChartsPresentationDashboard);
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormRunPresentationDataPipeline(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsPresentationDashboard)
{
  return LibCC::chartsWorkspaceFormRunPresentationDataPipeline(FCCHandle, hCMFormService,
                                                               hChartsPresentationDashboard) != 0;
}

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
  if (count != LibCC::intVectorCount(usedFlags.Handle()))
    return list;
  for (int64_t index = 0; index < count; ++index) {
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

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormValidateDashboard(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDashboard,
                                                                            bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateDashboard(FCCHandle, hCMFormService, hChartsDashboard, forceSilence) != 0;
}

TDeverirHandle
TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameterCollection(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainParameterCollection(FCCHandle, hCMFormService);
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormOpenParameterCollectionDesign(
  TDeverirHandle hCMFormService, TDeverirHandle parameterCollection)
{
  return LibCC::chartsWorkspaceFormOpenParameterCollectionDesign(FCCHandle, hCMFormService, parameterCollection) != 0;
}

std::optional<QList<TDeverirHandle>> TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameters(
  TDeverirHandle hCMFormService, bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter)
{
  TCCPtrVector parameters;
  LibCC::chartsWorkspaceFormObtainParameters(FCCHandle, hCMFormService, includeDataSourceRetrievalParameter,
                                             includeClientAttributeParameter, parameters.Out());
  if (parameters.Handle() == 0)
    return std::nullopt;
  QList<TDeverirHandle> list;
  PourPtrVector(parameters.Handle(), list, TCCNilHandle::Skip);
  return list;
}

TDeverirHandle TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormAddParameter(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormAddParameter(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormEditParameter(TDeverirHandle hCMFormService,
                                                                                  TDeverirHandle parameter)
{
  return LibCC::chartsWorkspaceFormEditParameter(FCCHandle, hCMFormService, parameter);
}

TDeverirHandle TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameterControlService(
  TDeverirHandle hCMFormService, TDeverirHandle dirtyParameter, TDeverirHandle origParameter, bool forPresentation)
{
  return LibCC::chartsWorkspaceFormObtainParameterControlService(FCCHandle, hCMFormService, dirtyParameter,
                                                                 origParameter, forPresentation);
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormUpdateParameter(TDeverirHandle hCMFormService,
                                                                          TDeverirHandle dirtyParameter,
                                                                          TDeverirHandle origParameter,
                                                                          bool forPresentation)
{
  return LibCC::chartsWorkspaceFormUpdateParameter(FCCHandle, hCMFormService, dirtyParameter, origParameter,
                                                   forPresentation) != 0;
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormCancelUpdateParameter(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle parameter)
{
  return LibCC::chartsWorkspaceFormCancelUpdateParameter(FCCHandle, hCMFormService, parameter) != 0;
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormDuplicateParameter(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle parameter)
{
  return LibCC::chartsWorkspaceFormDuplicateParameter(FCCHandle, hCMFormService, parameter) != 0;
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormSetParameterName(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle parameter,
                                                                           const QString& name)
{
  return LibCC::chartsWorkspaceFormSetParameterName(FCCHandle, hCMFormService, parameter, TCCTextArg(name)) != 0;
}

QString TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle hCMFormService,
                                                                                       const QString& parameterName)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainParameterIdentifier(FCCHandle, hCMFormService, TCCTextArg(parameterName), text.Out());
  return text.Text();
}

bool TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormIsParameterIdentifier(TDeverirHandle hCMFormService,
                                                                                const QString& str)
{
  return LibCC::chartsWorkspaceFormIsParameterIdentifier(FCCHandle, hCMFormService, TCCTextArg(str)) != 0;
}

QString TCCDeverirChartsDashboardsFamily::chartsWorkspaceFormObtainParameterSupportLevelsDisplayName(
  TDeverirHandle hCMFormService, int32_t levels)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainParameterSupportLevelsDisplayName(FCCHandle, hCMFormService, levels, text.Out());
  return text.Text();
}
