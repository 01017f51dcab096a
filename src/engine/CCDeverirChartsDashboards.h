// The charts workspace members of the facade: dashboards, presentations and parameters.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsDashboardsFamily : protected TCCDeverirFamily {
public:
  // Dashboards, enumerated by index from 0, and their presentations.
  bool chartsWorkspaceFormOpenDashboardDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard);
  int32_t chartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormAddDashboard(TDeverirHandle hCMFormService, const QString& name,
                                       TDeverirHandle& hChartsDashboard, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateDashboard(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                             bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainDashboard(TDeverirHandle hCMFormService, int32_t index);
  QString chartsWorkspaceFormObtainDashboardName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard);
  QString chartsWorkspaceFormObtainNewDashboardName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetDashboardName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                           const QString& name);
  bool chartsWorkspaceFormDeleteDashboards(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormRefreshDashboardPropertyControl(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDashboard);
  void chartsWorkspaceFormBeginPresentation(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                            TDeverirHandle& hChartsPresentationDashboard);
  void chartsWorkspaceFormEndPresentation(TDeverirHandle hCMFormService, TDeverirHandle hChartsPresentationDashboard);
  bool chartsWorkspaceFormRunPresentationDataPipeline(TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsPresentationDashboard);

  // The charts a dashboard's chart list shows, each with whether it is placed on the dashboard
  // (chartName left empty); empty when the core library's two answers disagree in length.
  QList<STChartListResult>
  chartsWorkspaceFormObtainDashboardChartList(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                              const STChartsDashboardChartListFilterInfo& filterInfo);
  QList<TCMChartsChartType> chartsWorkspaceFormObtainUsedChartType(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsDashboard);
  bool chartsWorkspaceFormValidateDashboard(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                            bool forceSilence);

  // Parameters. The list is nil when the core library gives none.
  TDeverirHandle chartsWorkspaceFormObtainParameterCollection(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormOpenParameterCollectionDesign(TDeverirHandle hCMFormService,
                                                        TDeverirHandle parameterCollection);
  std::optional<QList<TDeverirHandle>> chartsWorkspaceFormObtainParameters(TDeverirHandle hCMFormService,
                                                                           bool includeDataSourceRetrievalParameter,
                                                                           bool includeClientAttributeParameter);
  TDeverirHandle chartsWorkspaceFormAddParameter(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormEditParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  TDeverirHandle chartsWorkspaceFormObtainParameterControlService(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle dirtyParameter,
                                                                  TDeverirHandle origParameter, bool forPresentation);
  bool chartsWorkspaceFormUpdateParameter(TDeverirHandle hCMFormService, TDeverirHandle dirtyParameter,
                                          TDeverirHandle origParameter, bool forPresentation);
  bool chartsWorkspaceFormCancelUpdateParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  bool chartsWorkspaceFormDuplicateParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  bool chartsWorkspaceFormSetParameterName(TDeverirHandle hCMFormService, TDeverirHandle parameter,
                                           const QString& name);
  QString chartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle hCMFormService, const QString& parameterName);
  bool chartsWorkspaceFormIsParameterIdentifier(TDeverirHandle hCMFormService, const QString& str);
  QString chartsWorkspaceFormObtainParameterSupportLevelsDisplayName(TDeverirHandle hCMFormService, int32_t levels);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
