// The charts workspace members of the facade: chart shelves, ranges and value operations.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsShelvesFamily : protected TCCDeverirFamily {
public:
  // Chart shelves. A field is addressed by its shelf index and its position on the shelf (both
  // from 0), passed as given; the answers are the core library's.
  int32_t chartsWorkspaceFormObtainMetricsSize(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QString chartsWorkspaceFormObtainMetricName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                              int32_t metricIndex);
  QString chartsWorkspaceFormObtainMetricTooltip(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex);
  int32_t chartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         int32_t metricIndex);
  int32_t chartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex);
  TDeverirHandle chartsWorkspaceFormObtainMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex);
  QString chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TDeverirHandle chartField);
  bool chartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                        TDeverirHandle sourceChartField, int32_t targetMetricIndex,
                                                        int32_t targetFieldIndex);
  bool chartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         TDeverirHandle sourceChartField, int32_t targetMetricIndex,
                                                         int32_t targetFieldIndex);
  bool chartsWorkspaceFormMoveMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                               int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                               int32_t targetMetricIndex, int32_t targetFieldIndex);
  bool chartsWorkspaceFormSwapMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                               int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                               int32_t targetMetricIndex, int32_t targetFieldIndex);
  bool chartsWorkspaceFormDeleteMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                  const QList<TDeverirHandle>& objectList);
  bool chartsWorkspaceFormClearMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex);
  bool chartsWorkspaceFormRenameMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex, int32_t fieldIndex, const QString& newName);

  // Aggregation and acting as a group; the list keeps the core library's order.
  QList<TCMChartsAggregateType> chartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsChart,
                                                                                 int32_t metricIndex,
                                                                                 int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, int32_t metricIndex,
                                                              int32_t fieldIndex,
                                                              TCMChartsAggregateType newAggregateType);
  bool chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex, bool& actedAsGroup);
  bool chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex);

  // Quick filters and sorts on a chip; criteria are the core library's codes.
  bool chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         TDeverirHandle hChartsChartField,
                                                         TCMTableColumnSortType& sortType);
  bool chartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           TDeverirHandle hChartsChartField);
  void chartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                      int32_t metricIndex, int32_t fieldIndex, int32_t criteria,
                                                      const QString& value);
  void chartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                       int32_t metricIndex, int32_t fieldIndex);
  void chartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QList<TCMChartsSortCategory> chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
    TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex);
  void chartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                    int32_t metricIndex, int32_t fieldIndex, bool sortAsc,
                                                    TCMChartsSortCategory sortCategory);
  void chartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Ranges (bins). The range editor passes the chart in hChartsDataSource of
  // chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues.
  bool chartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                            int32_t metricIndex, int32_t fieldIndex);
  TDeverirHandle chartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, int32_t metricIndex,
                                                              int32_t fieldIndex);
  bool chartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                            int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                      int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex, int32_t fieldIndex);
  QStringList chartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle hCMFormService,
                                                                    TCMChartsFieldType fieldType,
                                                                    TCMChartsAggregateType aggregateType,
                                                                    const QString& minValueStr,
                                                                    const QString& maxValueStr);
  bool chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle hCMFormService,
                                                                   TCMChartsFieldType fieldType,
                                                                   TCMChartsAggregateType aggregateType,
                                                                   const QString& isoDateTime, QString& formattedValue);
  QString chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart,
                                                                 TCMChartsFieldType fieldType,
                                                                 TCMChartsAggregateType aggregateType,
                                                                 TDeverirHandle hChartFieldRangeInfo);
  QString chartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                       int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource,
                                                            TDeverirHandle hChartsChartField);

  // Value operations.
  QList<TCMChartsValueOperation> chartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsChart,
                                                                                   int32_t metricIndex,
                                                                                   int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, int32_t metricIndex,
                                                               int32_t fieldIndex,
                                                               TCMChartsValueOperation newValueOperation);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
