// The charts workspace members of the facade: chart shelves, ranges and value operations.
#include "engine/CCDeverirChartsShelves.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

// Asks the core library what a chart's shelves allow and converts the answers to Qt and
// enumeration types. Lists come back as a vector through Out(), which is then copied item by item;
// single values go through a local of the width the entry expects and are written back to the
// caller's variable after the call. The bool results are the entry's integer compared with 0. No
// state is kept between calls, so their order does not matter to this code.
QList<TCMChartsAggregateType> TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainAvailableAggregateTypes(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableAggregateTypes(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsAggregateType>(values.Handle());
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
  bool& actedAsGroup)
{
  // The entry writes a byte, not a C++ bool, so a local byte stands in. It starts from the
  // caller's value: if the entry writes nothing, true goes in as 1 and comes back as true.
  uint8_t actedAsGroupByte = actedAsGroup;
  const bool result = LibCC::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(
                        FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex, &actedAsGroupByte) != 0;
  // Comparing with 0 folds every other byte into true, so 1 and 255 give the same answer. The
  // variable is written whatever the result is.
  actedAsGroup = actedAsGroupByte != 0;
  return result;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart,
                                                                                      TDeverirHandle hChartsChartField,
                                                                                      TCMTableColumnSortType& sortType)
{
  // The entry is given a 32-bit integer to write, as the size of the enumeration need not be the
  // same. Starting from the caller's value keeps that value when the entry writes nothing.
  int32_t sortTypeValue = sortType;
  const bool result = LibCC::chartsWorkspaceFormObtainMetricChartFieldSortType(FCCHandle, hCMFormService, hChartsChart,
                                                                               hChartsChartField, &sortTypeValue) != 0;
  // The cast checks no range: a code without an enumerator reaches the caller as it is, so a
  // switch over sortType needs a default branch.
  sortType = static_cast<TCMTableColumnSortType>(sortTypeValue);
  return result;
}

QList<TCMChartsSortCategory>
TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  // Stays nil if the entry hands nothing back, and IntVectorItemsAs turns a nil vector into an
  // empty list. The caller therefore cannot tell no answer from an answer without categories.
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(FCCHandle, hCMFormService, hChartsChart,
                                                                          metricIndex, fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsSortCategory>(values.Handle());
}

QStringList TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, TCMChartsAggregateType aggregateType,
  const QString& minValueStr, const QString& maxValueStr)
{
  TCCStrVector values;
  LibCC::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(FCCHandle, hCMFormService, fieldType, aggregateType,
                                                               TCCTextArg(minValueStr), TCCTextArg(maxValueStr),
                                                               values.Out());
  // Poured with TCCNilText::Skip, so a position in this list need not be the position of the same
  // stop in the core library's vector.
  QStringList list;
  PourStrVector(values.Handle(), list, TCCNilText::Skip);
  return list;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, TCMChartsAggregateType aggregateType,
  const QString& isoDateTime, QString& formattedValue)
{
  TCCTextResult formattedValueText;
  const bool result =
    LibCC::chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(
      FCCHandle, hCMFormService, fieldType, aggregateType, TCCTextArg(isoDateTime), formattedValueText.Out()) != 0;
  // Assigned whatever the result is, so the caller's earlier text is lost even when the call
  // returns false. A caller that wants to keep it must pass a separate variable.
  formattedValue = formattedValueText.Text();
  return result;
}

QList<TCMChartsValueOperation> TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainAvailableValueOperations(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  // The values are converted by number alone, so TCMChartsValueOperation must keep the same
  // numbering as the core library's codes; a renumbered enumerator would still compile but mean
  // another operation.
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableValueOperations(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsValueOperation>(values.Handle());
}
