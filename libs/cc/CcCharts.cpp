// Stand-in entries of the charts family (charts.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Forwards the chart half of the form service to functions of the same name in Engine, one call
// per entry. The CC_EXPORT macro supplies the whole signature, parameter names included, so a
// parameter renamed there must be renamed in the body here too. No state is kept between calls and
// no handle, index or pointer is checked first, so the facade alone decides what bad input does.
// Answers travel two ways: as the facade's return value passed straight back, or through arguments
// such as result and vector in entries that return nothing.
CC_EXPORT_chartsWorkspaceFormOpenChartDesign
{
  return Engine::ChartsWorkspaceFormOpenChartDesign(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainNumberOfCharts
{
  return Engine::ChartsWorkspaceFormObtainNumberOfCharts(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormAddChart
{
  return Engine::ChartsWorkspaceFormAddChart(context, hCMFormService, name, hChartsDataSource, hChartsChart, hDiagram);
}
CC_EXPORT_chartsWorkspaceFormDuplicateChart
{
  return Engine::ChartsWorkspaceFormDuplicateChart(context, hCMFormService, hChartsChart, openAfterDuplicated);
}
// The index is not compared with the number of charts before it goes down, so a caller that loops
// should take its limit from chartsWorkspaceFormObtainNumberOfCharts and ask again after adding or
// duplicating a chart.
CC_EXPORT_chartsWorkspaceFormObtainChart
{
  return Engine::ChartsWorkspaceFormObtainChart(context, hCMFormService, index);
}
// Nothing is returned, so the text can reach the caller only through result. The setter below
// differs: it returns the facade's answer, which the caller should look at before showing the new
// name.
CC_EXPORT_chartsWorkspaceFormObtainChartName
{
  Engine::ChartsWorkspaceFormObtainChartName(context, hCMFormService, hChartsChart, result);
}
CC_EXPORT_chartsWorkspaceFormObtainNewChartName
{
  Engine::ChartsWorkspaceFormObtainNewChartName(context, hCMFormService, result);
}
CC_EXPORT_chartsWorkspaceFormSetChartName
{
  return Engine::ChartsWorkspaceFormSetChartName(context, hCMFormService, hChartsChart, name);
}
CC_EXPORT_chartsWorkspaceFormObtainChartDataSource
{
  return Engine::ChartsWorkspaceFormObtainChartDataSource(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormSetChartDataSource
{
  Engine::ChartsWorkspaceFormSetChartDataSource(context, hCMFormService, hChartsChart, hChartsDataSource);
}
// Takes the charts as one argument and makes one call, with no loop here. Order and partial
// failure are therefore the facade's matter, and the caller gets no outcome back, just as with the
// single-chart entry above.
CC_EXPORT_chartsWorkspaceFormSetChartsDataSource
{
  Engine::ChartsWorkspaceFormSetChartsDataSource(context, hCMFormService, hChartsCharts, hChartsDataSource);
}
// Gives the caller two things to look at: the returned value and whatever the facade puts in
// fieldList. The entry does not reconcile them.
CC_EXPORT_chartsWorkspaceFormFetchDataSourceFields
{
  return Engine::ChartsWorkspaceFormFetchDataSourceFields(context, hCMFormService, hChartsDataSource, fieldSortType,
                                                          fieldList);
}
CC_EXPORT_chartsWorkspaceFormRefreshDataSourcePropertyControl
{
  Engine::ChartsWorkspaceFormRefreshDataSourcePropertyControl(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormObtainAllFieldsFromDataSource
{
  Engine::ChartsWorkspaceFormObtainAllFieldsFromDataSource(context, hCMFormService, hChartsDataSource, names, types);
}
CC_EXPORT_chartsWorkspaceFormObtainAllFieldsForChartFilters
{
  Engine::ChartsWorkspaceFormObtainAllFieldsForChartFilters(context, hCMFormService, hChartsChart, names, types);
}
CC_EXPORT_chartsWorkspaceFormObtainAllFieldsForChartHavingFilters
{
  Engine::ChartsWorkspaceFormObtainAllFieldsForChartHavingFilters(context, hCMFormService, hChartsChart, names, types);
}
// Carries subInfos besides names and types, which the filter and having-filter entries do not. The
// aggregate variant below has the same argument list, so the two are easily swapped without the
// compiler noticing.
CC_EXPORT_chartsWorkspaceFormObtainAllFieldsForChartSorts
{
  Engine::ChartsWorkspaceFormObtainAllFieldsForChartSorts(context, hCMFormService, hChartsChart, names, types,
                                                          subInfos);
}
CC_EXPORT_chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts
{
  Engine::ChartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(context, hCMFormService, hChartsChart, names, types,
                                                                   subInfos);
}
// Receives hChartsObject where the neighbouring entries receive a chart or data source handle. The
// kind of object is not tested here.
CC_EXPORT_chartsWorkspaceFormObtainFilterHint
{
  Engine::ChartsWorkspaceFormObtainFilterHint(context, hCMFormService, hChartsObject, str, obtainHintInValueList,
                                              result);
}
// No outcome comes back, so a caller that must know whether the type suits the chart has to
// consult chartsWorkspaceFormObtainSupportChartTypes beforehand.
CC_EXPORT_chartsWorkspaceFormUpdateChartType
{
  Engine::ChartsWorkspaceFormUpdateChartType(context, hCMFormService, hChartsChart, chartType);
}
CC_EXPORT_chartsWorkspaceFormObtainSupportChartTypes
{
  Engine::ChartsWorkspaceFormObtainSupportChartTypes(context, hCMFormService, hChartsChart, vector);
}
CC_EXPORT_chartsWorkspaceFormRefreshChartPropertyControl
{
  Engine::ChartsWorkspaceFormRefreshChartPropertyControl(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount
{
  return Engine::ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(context, hCMFormService,
                                                                                   hChartsChart);
}
// Turns a position into a template enum value. The apply entry below expects that enum value and
// not the index, so the loop is count, then enum by index, then apply with the value obtained.
CC_EXPORT_chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum
{
  return Engine::ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(context, hCMFormService, hChartsChart,
                                                                                  index);
}
CC_EXPORT_chartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate
{
  Engine::ChartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(context, hCMFormService, hChartsChart,
                                                                      tmplateEnum);
}
CC_EXPORT_chartsWorkspaceFormResetChartsPropertiesColorSeriesValues
{
  Engine::ChartsWorkspaceFormResetChartsPropertiesColorSeriesValues(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainColorSeriesTemplateCount
{
  return Engine::ChartsWorkspaceFormObtainColorSeriesTemplateCount(context, hCMFormService);
}
// Selects by index alone, without a chart, and pairs with the count entry above, which takes no
// chart either. An index from the per-chart template list belongs to a different pair of calls.
CC_EXPORT_chartsWorkspaceFormObtainColorSeriesValues
{
  Engine::ChartsWorkspaceFormObtainColorSeriesValues(context, hCMFormService, index, vector);
}
// Filters, having filters and sorts have separate save entries, and none of them calls another
// here. A caller that changed more than one kind must make a call for each.
CC_EXPORT_chartsWorkspaceFormChartSaveFilters
{
  Engine::ChartsWorkspaceFormChartSaveFilters(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormChartSaveHavingFilters
{
  Engine::ChartsWorkspaceFormChartSaveHavingFilters(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormChartSaveSorts
{
  Engine::ChartsWorkspaceFormChartSaveSorts(context, hCMFormService, hChartsChart);
}
// Returns the facade's answer and starts no deletion of its own; acting on the answer is left to
// the caller. The same goes for the data source check below.
CC_EXPORT_chartsWorkspaceFormDeleteChartCheckInUse
{
  return Engine::ChartsWorkspaceFormDeleteChartCheckInUse(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormDeleteChartDataSourceInUse
{
  return Engine::ChartsWorkspaceFormDeleteChartDataSourceInUse(context, hCMFormService, hChartsChart,
                                                               hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormValidateChart
{
  return Engine::ChartsWorkspaceFormValidateChart(context, hCMFormService, hChartsChart, forceSilence);
}
// Display text goes in and raw text comes out through result; the next entry runs the other way.
// Neither returns a status, so input that may be malformed should first go through
// chartsWorkspaceFormIsValidDisplayData.
CC_EXPORT_chartsWorkspaceFormConvertToRawData
{
  Engine::ChartsWorkspaceFormConvertToRawData(context, hCMFormService, hChartsChart, fieldFullDisplayName, displayData,
                                              result);
}
CC_EXPORT_chartsWorkspaceFormConvertToDisplayData
{
  Engine::ChartsWorkspaceFormConvertToDisplayData(context, hCMFormService, hChartsChart, fieldFullDisplayName, rawData,
                                                  result);
}
CC_EXPORT_chartsWorkspaceFormIsValidDisplayData
{
  return Engine::ChartsWorkspaceFormIsValidDisplayData(context, hCMFormService, hChartsChart, fieldFullDisplayName,
                                                       displayData, isList);
}
// Needs no form service. The entry keeps no record of the structure it returns, so the caller must
// hold it and pass it to chartsWorkspaceFormFreeSTChartsTimeStructure when finished.
CC_EXPORT_chartsWorkspaceFormObtainNewSTChartsTimeStructure
{
  return Engine::ChartsWorkspaceFormObtainNewSTChartsTimeStructure(context);
}
CC_EXPORT_chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure
{
  return Engine::ChartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(context, hCMFormService, fieldType,
                                                                              isoDateTime, timeStructure);
}
// The reverse conversion also needs aggregateType, and it returns nothing, whereas the conversion
// into the structure returns the facade's answer.
CC_EXPORT_chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure
{
  Engine::ChartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(context, hCMFormService, fieldType,
                                                                         aggregateType, timeStructure, result);
}
CC_EXPORT_chartsWorkspaceFormFreeSTChartsTimeStructure
{
  Engine::ChartsWorkspaceFormFreeSTChartsTimeStructure(context, timeStructure);
}
