// Stand-in entries of the charts family (chartsshelves.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Every entry in this group is a single call that passes work on a chart's metrics and fields to
// the facade. The macro in front of each body supplies the whole function header, so names such as
// context and metricIndex are parameters declared there, and renaming one in the macro stops its
// body compiling. A field is usually addressed by chart handle, metric index and field index. Some
// entries return the facade's answer directly, while others pass along a parameter such as result
// or vector and return nothing. No state, range check or null check sits here, so bad indexes and
// handles reach the facade as they came.
CC_EXPORT_chartsWorkspaceFormObtainMetricsSize
{
  return Engine::ChartsWorkspaceFormObtainMetricsSize(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricName
{
  Engine::ChartsWorkspaceFormObtainMetricName(context, hCMFormService, hChartsChart, metricIndex, result);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricTooltip
{
  Engine::ChartsWorkspaceFormObtainMetricTooltip(context, hCMFormService, hChartsChart, metricIndex, result);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldsSize
{
  return Engine::ChartsWorkspaceFormObtainMetricChartFieldsSize(context, hCMFormService, hChartsChart, metricIndex);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldsLimit
{
  return Engine::ChartsWorkspaceFormObtainMetricChartFieldsLimit(context, hCMFormService, hChartsChart, metricIndex);
}
// The position pair goes in as metricIndex, then fieldIndex, and the later entries that take both
// keep this order. If the two share an integer type, the compiler cannot catch a swap: field 2 of
// metric 0 must travel as 0, 2.
CC_EXPORT_chartsWorkspaceFormObtainMetricChartField
{
  return Engine::ChartsWorkspaceFormObtainMetricChartField(context, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldFullDisplayName
{
  Engine::ChartsWorkspaceFormObtainMetricChartFieldFullDisplayName(context, hCMFormService, hChartsChart, chartField,
                                                                   result);
}
// The source is the field itself, while the destination is a position pair. The replace entry
// below has exactly the same argument list, so the facade function's name alone decides between
// inserting and replacing.
CC_EXPORT_chartsWorkspaceFormCopyAndInsertMetricChartField
{
  return Engine::ChartsWorkspaceFormCopyAndInsertMetricChartField(
    context, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex);
}
CC_EXPORT_chartsWorkspaceFormCopyAndReplaceMetricChartField
{
  return Engine::ChartsWorkspaceFormCopyAndReplaceMetricChartField(
    context, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex);
}
// Both ends are given as positions, source pair first. Moving field 2 of metric 0 to field 0 of
// metric 1 sends 0, 2, 1, 0; exchanging the pairs would ask for the opposite move.
CC_EXPORT_chartsWorkspaceFormMoveMetricChartField
{
  return Engine::ChartsWorkspaceFormMoveMetricChartField(context, hCMFormService, hChartsChart, sourceMetricIndex,
                                                         sourceFieldIndex, targetMetricIndex, targetFieldIndex);
}
CC_EXPORT_chartsWorkspaceFormSwapMetricChartField
{
  return Engine::ChartsWorkspaceFormSwapMetricChartField(context, hCMFormService, hChartsChart, sourceMetricIndex,
                                                         sourceFieldIndex, targetMetricIndex, targetFieldIndex);
}
CC_EXPORT_chartsWorkspaceFormDeleteMetricChartField
{
  return Engine::ChartsWorkspaceFormDeleteMetricChartField(context, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex);
}
// The whole list goes over in one call, with no loop here, so an empty list still reaches the
// facade. The list takes the place of the indexes used by the single delete above.
CC_EXPORT_chartsWorkspaceFormDeleteMetricChartFields
{
  return Engine::ChartsWorkspaceFormDeleteMetricChartFields(context, hCMFormService, hChartsChart, objectList);
}
CC_EXPORT_chartsWorkspaceFormClearMetricChartFields
{
  return Engine::ChartsWorkspaceFormClearMetricChartFields(context, hCMFormService, hChartsChart, metricIndex);
}
CC_EXPORT_chartsWorkspaceFormRenameMetricChartField
{
  return Engine::ChartsWorkspaceFormRenameMetricChartField(context, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex, newName);
}
// Here vector is the name of a parameter, not the standard library type. Nothing is returned, so
// the caller can only get the types through that argument.
CC_EXPORT_chartsWorkspaceFormObtainAvailableAggregateTypes
{
  Engine::ChartsWorkspaceFormObtainAvailableAggregateTypes(context, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex, vector);
}
CC_EXPORT_chartsWorkspaceFormUpdateMetricChartFieldAggregateType
{
  return Engine::ChartsWorkspaceFormUpdateMetricChartFieldAggregateType(context, hCMFormService, hChartsChart,
                                                                        metricIndex, fieldIndex, newAggregateType);
}
// The extra actedAsGroup argument travels beside a returned value. Keep both when changing this
// entry, since the return value alone does not cover everything exchanged with the facade.
CC_EXPORT_chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup
{
  return Engine::ChartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(context, hCMFormService, hChartsChart,
                                                                           metricIndex, fieldIndex, actedAsGroup);
}
// Only the field's position is sent, with no wanted state, so a caller cannot ask for on or off
// explicitly through this entry.
CC_EXPORT_chartsWorkspaceFormUpdateMetricChartFieldActAsGroup
{
  return Engine::ChartsWorkspaceFormUpdateMetricChartFieldActAsGroup(context, hCMFormService, hChartsChart, metricIndex,
                                                                     fieldIndex);
}
// The field is identified by its own handle instead of by metric and field index, so callers
// holding only positions need the handle first. sortType is passed in addition to the returned
// value.
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldSortType
{
  return Engine::ChartsWorkspaceFormObtainMetricChartFieldSortType(context, hCMFormService, hChartsChart,
                                                                   hChartsChartField, sortType);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldIsFiltered
{
  return Engine::ChartsWorkspaceFormObtainMetricChartFieldIsFiltered(context, hCMFormService, hChartsChart,
                                                                     hChartsChartField);
}
// There is no return value, so the call itself gives the caller no success flag. The criteria goes
// before the value it applies to.
CC_EXPORT_chartsWorkspaceFormQuickFilterMetricChartField
{
  Engine::ChartsWorkspaceFormQuickFilterMetricChartField(context, hCMFormService, hChartsChart, metricIndex, fieldIndex,
                                                         criteria, value);
}
CC_EXPORT_chartsWorkspaceFormRemoveMetricChartFieldFilter
{
  Engine::ChartsWorkspaceFormRemoveMetricChartFieldFilter(context, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex);
}
CC_EXPORT_chartsWorkspaceFormRemoveAllMetricChartFieldFilters
{
  Engine::ChartsWorkspaceFormRemoveAllMetricChartFieldFilters(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories
{
  Engine::ChartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(context, hCMFormService, hChartsChart,
                                                                           metricIndex, fieldIndex, vector);
}
// The direction flag precedes the category. Where both types convert to integers, a swapped pair
// would still compile, so keep this order in step with the facade.
CC_EXPORT_chartsWorkspaceFormQuickSortMetricChartField
{
  Engine::ChartsWorkspaceFormQuickSortMetricChartField(context, hCMFormService, hChartsChart, metricIndex, fieldIndex,
                                                       sortAsc, sortCategory);
}
CC_EXPORT_chartsWorkspaceFormRemoveAllMetricChartFieldSorts
{
  Engine::ChartsWorkspaceFormRemoveAllMetricChartFieldSorts(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormCheckMetricChartFieldSupportRange
{
  return Engine::ChartsWorkspaceFormCheckMetricChartFieldSupportRange(context, hCMFormService, hChartsChart,
                                                                      metricIndex, fieldIndex);
}
// Edit, cancel and update take the same chart and position arguments, and none of them carries the
// range being edited. The position must therefore name the same field in each call, because no
// session token links them.
CC_EXPORT_chartsWorkspaceFormEditMetricChartFieldRange
{
  return Engine::ChartsWorkspaceFormEditMetricChartFieldRange(context, hCMFormService, hChartsChart, metricIndex,
                                                              fieldIndex);
}
CC_EXPORT_chartsWorkspaceFormCancelUpdateMetricChartFieldRange
{
  return Engine::ChartsWorkspaceFormCancelUpdateMetricChartFieldRange(context, hCMFormService, hChartsChart,
                                                                      metricIndex, fieldIndex);
}
CC_EXPORT_chartsWorkspaceFormUpdateMetricChartFieldRange
{
  return Engine::ChartsWorkspaceFormUpdateMetricChartFieldRange(context, hCMFormService, hChartsChart, metricIndex,
                                                                fieldIndex);
}
CC_EXPORT_chartsWorkspaceFormRemoveMetricChartFieldRangeInfo
{
  return Engine::ChartsWorkspaceFormRemoveMetricChartFieldRangeInfo(context, hCMFormService, hChartsChart, metricIndex,
                                                                    fieldIndex);
}
// There is no chart handle or field position here: the stops are worked out from the field type,
// the aggregate type and the two bounds, minimum first. That lets a caller ask about values not
// tied to a particular field.
CC_EXPORT_chartsWorkspaceFormObtainDefaultCustomRangeStopValues
{
  Engine::ChartsWorkspaceFormObtainDefaultCustomRangeStopValues(context, hCMFormService, fieldType, aggregateType,
                                                                minValueStr, maxValueStr, vector);
}
CC_EXPORT_chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime
{
  return Engine::ChartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(
    context, hCMFormService, fieldType, aggregateType, isoDateTime, formattedValue);
}
// Unlike the update entry, this one receives the range description explicitly as
// hChartFieldRangeInfo, so the caller chooses which ranges are previewed.
CC_EXPORT_chartsWorkspaceFormPreviewMetricChartFieldCustomRanges
{
  Engine::ChartsWorkspaceFormPreviewMetricChartFieldCustomRanges(context, hCMFormService, hChartsChart, fieldType,
                                                                 aggregateType, hChartFieldRangeInfo, result);
}
// The bin size travels through result, whereas the distinct count entry below hands its value back
// with return. Callers of the two must read their answers in different ways.
CC_EXPORT_chartsWorkspaceFormCalculateBinSizeOfChartField
{
  Engine::ChartsWorkspaceFormCalculateBinSizeOfChartField(context, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, result);
}
CC_EXPORT_chartsWorkspaceFormFetchChartFieldDistinctCount
{
  return Engine::ChartsWorkspaceFormFetchChartFieldDistinctCount(context, hCMFormService, hChartsChart, metricIndex,
                                                                 fieldIndex);
}
// This entry is addressed by a data source and a field handle, not by a chart and indexes as its
// neighbours are.
CC_EXPORT_chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues
{
  return Engine::ChartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(context, hCMFormService, hChartsDataSource,
                                                                      hChartsChartField);
}
CC_EXPORT_chartsWorkspaceFormObtainAvailableValueOperations
{
  Engine::ChartsWorkspaceFormObtainAvailableValueOperations(context, hCMFormService, hChartsChart, metricIndex,
                                                            fieldIndex, vector);
}
CC_EXPORT_chartsWorkspaceFormUpdateMetricChartFieldValueOperation
{
  return Engine::ChartsWorkspaceFormUpdateMetricChartFieldValueOperation(context, hCMFormService, hChartsChart,
                                                                         metricIndex, fieldIndex, newValueOperation);
}
