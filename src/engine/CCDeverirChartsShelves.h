// The charts workspace members of the facade: chart shelves, ranges and value operations.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsShelvesFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ChartsShelves).
#include "CCDeverirChartsShelvesForwarders.inc"

  // Chart shelves. A field is addressed by its shelf index and its position on the shelf (both
  // from 0), passed as given; the answers are the core library's.

  // Aggregation and acting as a group; the list keeps the core library's order.
  QList<TCMChartsAggregateType> chartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsChart,
                                                                                 int32_t metricIndex,
                                                                                 int32_t fieldIndex);
  bool chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex, bool& actedAsGroup);

  // Quick filters and sorts on a chip; criteria are the core library's codes.
  bool chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         TDeverirHandle hChartsChartField,
                                                         TCMTableColumnSortType& sortType);
  QList<TCMChartsSortCategory> chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
    TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex);

  // Ranges (bins). The range editor passes the chart in hChartsDataSource of
  // chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues.
  QStringList chartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle hCMFormService,
                                                                    TCMChartsFieldType fieldType,
                                                                    TCMChartsAggregateType aggregateType,
                                                                    const QString& minValueStr,
                                                                    const QString& maxValueStr);
  bool chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle hCMFormService,
                                                                   TCMChartsFieldType fieldType,
                                                                   TCMChartsAggregateType aggregateType,
                                                                   const QString& isoDateTime, QString& formattedValue);

  // Value operations.
  QList<TCMChartsValueOperation> chartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsChart,
                                                                                   int32_t metricIndex,
                                                                                   int32_t fieldIndex);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
