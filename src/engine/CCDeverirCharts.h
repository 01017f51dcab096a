// The charts workspace members of the facade: charts, their field lists, colour series, filter
// values and time structures.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsFamily : protected TCCDeverirFamily {
public:
  // Charts, enumerated by index from 0.
  bool chartsWorkspaceFormOpenChartDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  int32_t chartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormAddChart(TDeverirHandle hCMFormService, const QString& name, TDeverirHandle hChartsDataSource,
                                   TDeverirHandle& hChartsChart, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateChart(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                         bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainChart(TDeverirHandle hCMFormService, int32_t index);
  QString chartsWorkspaceFormObtainChartName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QString chartsWorkspaceFormObtainNewChartName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetChartName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, const QString& name);
  TDeverirHandle chartsWorkspaceFormObtainChartDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormSetChartDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                             TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormSetChartsDataSource(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& hChartsCharts,
                                              TDeverirHandle hChartsDataSource);

  // Field handles are appended to the caller's list, nil ones skipped.
  bool chartsWorkspaceFormFetchDataSourceFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                TCMChartsFieldSortType fieldSortType, QList<TDeverirHandle>& fieldList);
  void chartsWorkspaceFormRefreshDataSourcePropertyControl(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource);

  // Field names, each with its TCMDatasetFieldType as the item's value (nil names left out).
  // The sort lists also replace fieldSubInfoList with the fields' sub-information texts, nil ones
  // left out.
  TStringItems chartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsChart);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart,
                                                               QStringList& fieldSubInfoList);
  TStringItems chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsChart,
                                                                        QStringList& fieldSubInfoList);

  // The hint a filter builder shows for the text of a filter row, of a data source or a chart.
  QString chartsWorkspaceFormObtainFilterHint(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                              const QString& str, bool obtainHintInValueList);

  // Chart types; the supported ones are nil when the core library gives no list.
  void chartsWorkspaceFormUpdateChartType(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                          TCMChartsChartType chartType);
  std::optional<QList<TCMChartsChartType>> chartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart);
  void chartsWorkspaceFormRefreshChartPropertyControl(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Colour series: templates by index from 0 to the count - 1; colours as TColor.
  uint32_t chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsChart);
  TCMChartsColorSeriesTemplate
  chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart, uint32_t index);
  void chartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TCMChartsColorSeriesTemplate tmplateEnum);
  void chartsWorkspaceFormResetChartsPropertiesColorSeriesValues(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart);
  uint32_t chartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle hCMFormService);
  QList<TColor> chartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle hCMFormService, uint32_t index);

  // Storing what the builders changed, and checks before deleting.
  void chartsWorkspaceFormChartSaveFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormChartSaveSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  bool chartsWorkspaceFormDeleteChartCheckInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  bool chartsWorkspaceFormDeleteChartDataSourceInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                     TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormValidateChart(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, bool forceSilence);

  // Quick filter values between the displayed and the stored form.
  QString chartsWorkspaceFormConvertToRawData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                              const QString& fieldFullDisplayName, const QString& displayData);
  QString chartsWorkspaceFormConvertToDisplayData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                  const QString& fieldFullDisplayName, const QString& rawData);
  bool chartsWorkspaceFormIsValidDisplayData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                             const QString& fieldFullDisplayName, const QString& displayData,
                                             bool isList);

  // Range bounds by year, quarter or month. The caller owns a time structure from its creation
  // until it frees it, on every path.
  STChartsTimeStructure* chartsWorkspaceFormObtainNewSTChartsTimeStructure();
  bool chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(TDeverirHandle hCMFormService,
                                                                    TCMChartsFieldType fieldType,
                                                                    const QString& isoDateTime,
                                                                    STChartsTimeStructure* timeStructure);
  QString chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(TDeverirHandle hCMFormService,
                                                                         TCMChartsFieldType fieldType,
                                                                         TCMChartsAggregateType aggregateType,
                                                                         STChartsTimeStructure* timeStructure);
  void chartsWorkspaceFormFreeSTChartsTimeStructure(STChartsTimeStructure* timeStructure);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
