// The charts workspace members of the facade: charts, their field lists, colour series, filter
// values and time structures.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Charts).
#include "CCDeverirChartsForwarders.inc"

  // Field handles are appended to the caller's list, nil ones skipped.
  bool chartsWorkspaceFormFetchDataSourceFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                TCMChartsFieldSortType fieldSortType, QList<TDeverirHandle>& fieldList);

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

  // Chart types; the supported ones are nil when the core library gives no list.
  std::optional<QList<TCMChartsChartType>> chartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart);

  // Colour series: templates by index from 0 to the count - 1; colours as TColor.
  QList<TColor> chartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle hCMFormService, uint32_t index);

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
