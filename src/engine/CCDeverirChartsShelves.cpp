// The charts workspace members of the facade: chart shelves, ranges and value operations.
#include "engine/CCDeverirChartsShelves.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

int32_t TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricsSize(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormObtainMetricsSize(FCCHandle, hCMFormService, hChartsChart);
}

QString TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricName(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart,
                                                                           int32_t metricIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricName(FCCHandle, hCMFormService, hChartsChart, metricIndex, text.Out());
  return text.Text();
}

QString TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricTooltip(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsChart,
                                                                              int32_t metricIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricTooltip(FCCHandle, hCMFormService, hChartsChart, metricIndex, text.Out());
  return text.Text();
}

int32_t TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart,
                                                                                      int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldsSize(FCCHandle, hCMFormService, hChartsChart, metricIndex);
}

int32_t TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart,
                                                                                       int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldsLimit(FCCHandle, hCMFormService, hChartsChart, metricIndex);
}

TDeverirHandle TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartField(TDeverirHandle hCMFormService,
                                                                                        TDeverirHandle hChartsChart,
                                                                                        int32_t metricIndex,
                                                                                        int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex);
}

QString TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, TDeverirHandle chartField)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(FCCHandle, hCMFormService, hChartsChart, chartField,
                                                                  text.Out());
  return text.Text();
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsChart,
                                                                                     TDeverirHandle sourceChartField,
                                                                                     int32_t targetMetricIndex,
                                                                                     int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormCopyAndInsertMetricChartField(
           FCCHandle, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart,
                                                                                      TDeverirHandle sourceChartField,
                                                                                      int32_t targetMetricIndex,
                                                                                      int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormCopyAndReplaceMetricChartField(
           FCCHandle, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormMoveMetricChartField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t sourceMetricIndex, int32_t sourceFieldIndex,
  int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormMoveMetricChartField(FCCHandle, hCMFormService, hChartsChart, sourceMetricIndex,
                                                        sourceFieldIndex, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormSwapMetricChartField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t sourceMetricIndex, int32_t sourceFieldIndex,
  int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormSwapMetricChartField(FCCHandle, hCMFormService, hChartsChart, sourceMetricIndex,
                                                        sourceFieldIndex, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormDeleteMetricChartField(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsChart,
                                                                              int32_t metricIndex, int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormDeleteMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsChart,
                                                                               const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteMetricChartFields(FCCHandle, hCMFormService, hChartsChart,
                                                           objectListVector.Handle()) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormClearMetricChartFields(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsChart,
                                                                              int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormClearMetricChartFields(FCCHandle, hCMFormService, hChartsChart, metricIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormRenameMetricChartField(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsChart,
                                                                              int32_t metricIndex, int32_t fieldIndex,
                                                                              const QString& newName)
{
  return LibCC::chartsWorkspaceFormRenameMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, TCCTextArg(newName)) != 0;
}

QList<TCMChartsAggregateType> TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainAvailableAggregateTypes(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableAggregateTypes(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsAggregateType>(values.Handle());
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormUpdateMetricChartFieldAggregateType(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
  TCMChartsAggregateType newAggregateType)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldAggregateType(FCCHandle, hCMFormService, hChartsChart,
                                                                       metricIndex, fieldIndex, newAggregateType) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
  bool& actedAsGroup)
{
  uint8_t actedAsGroupByte = actedAsGroup;
  const bool result = LibCC::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(
                        FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex, &actedAsGroupByte) != 0;
  actedAsGroup = actedAsGroupByte != 0;
  return result;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle hCMFormService,
                                                                                        TDeverirHandle hChartsChart,
                                                                                        int32_t metricIndex,
                                                                                        int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(FCCHandle, hCMFormService, hChartsChart,
                                                                    metricIndex, fieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart,
                                                                                      TDeverirHandle hChartsChartField,
                                                                                      TCMTableColumnSortType& sortType)
{
  int32_t sortTypeValue = sortType;
  const bool result = LibCC::chartsWorkspaceFormObtainMetricChartFieldSortType(FCCHandle, hCMFormService, hChartsChart,
                                                                               hChartsChartField, &sortTypeValue) != 0;
  sortType = static_cast<TCMTableColumnSortType>(sortTypeValue);
  return result;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldIsFiltered(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, TDeverirHandle hChartsChartField)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldIsFiltered(FCCHandle, hCMFormService, hChartsChart,
                                                                    hChartsChartField) != 0;
}

void TCCDeverirChartsShelvesFamily::chartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsChart,
                                                                                   int32_t metricIndex,
                                                                                   int32_t fieldIndex, int32_t criteria,
                                                                                   const QString& value)
{
  LibCC::chartsWorkspaceFormQuickFilterMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                        fieldIndex, criteria, TCCTextArg(value));
}

void TCCDeverirChartsShelvesFamily::chartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsChart,
                                                                                    int32_t metricIndex,
                                                                                    int32_t fieldIndex)
{
  LibCC::chartsWorkspaceFormRemoveMetricChartFieldFilter(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                         fieldIndex);
}

void TCCDeverirChartsShelvesFamily::chartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle hCMFormService,
                                                                                        TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormRemoveAllMetricChartFieldFilters(FCCHandle, hCMFormService, hChartsChart);
}

QList<TCMChartsSortCategory>
TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(FCCHandle, hCMFormService, hChartsChart,
                                                                          metricIndex, fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsSortCategory>(values.Handle());
}

void TCCDeverirChartsShelvesFamily::chartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsChart,
                                                                                 int32_t metricIndex,
                                                                                 int32_t fieldIndex, bool sortAsc,
                                                                                 TCMChartsSortCategory sortCategory)
{
  LibCC::chartsWorkspaceFormQuickSortMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex,
                                                      sortAsc, sortCategory);
}

void TCCDeverirChartsShelvesFamily::chartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormRemoveAllMetricChartFieldSorts(FCCHandle, hCMFormService, hChartsChart);
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle hCMFormService,
                                                                                         TDeverirHandle hChartsChart,
                                                                                         int32_t metricIndex,
                                                                                         int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormCheckMetricChartFieldSupportRange(FCCHandle, hCMFormService, hChartsChart,
                                                                     metricIndex, fieldIndex) != 0;
}

TDeverirHandle TCCDeverirChartsShelvesFamily::chartsWorkspaceFormEditMetricChartFieldRange(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormEditMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                             fieldIndex);
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                                                         TDeverirHandle hChartsChart,
                                                                                         int32_t metricIndex,
                                                                                         int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormCancelUpdateMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart,
                                                                     metricIndex, fieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsChart,
                                                                                   int32_t metricIndex,
                                                                                   int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                               fieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart,
                                                                                       int32_t metricIndex,
                                                                                       int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                                   fieldIndex) != 0;
}

QStringList TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, TCMChartsAggregateType aggregateType,
  const QString& minValueStr, const QString& maxValueStr)
{
  TCCStrVector values;
  LibCC::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(FCCHandle, hCMFormService, fieldType, aggregateType,
                                                               TCCTextArg(minValueStr), TCCTextArg(maxValueStr),
                                                               values.Out());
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
  formattedValue = formattedValueText.Text();
  return result;
}

QString TCCDeverirChartsShelvesFamily::chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, TCMChartsFieldType fieldType,
  TCMChartsAggregateType aggregateType, TDeverirHandle hChartFieldRangeInfo)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(FCCHandle, hCMFormService, hChartsChart, fieldType,
                                                                aggregateType, hChartFieldRangeInfo, text.Out());
  return text.Text();
}

QString TCCDeverirChartsShelvesFamily::chartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart,
                                                                                       int32_t metricIndex,
                                                                                       int32_t fieldIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormCalculateBinSizeOfChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                         fieldIndex, text.Out());
  return text.Text();
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsChart,
                                                                                    int32_t metricIndex,
                                                                                    int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormFetchChartFieldDistinctCount(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                                fieldIndex) != 0;
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hChartsChartField)
{
  return LibCC::chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hChartsChartField) != 0;
}

QList<TCMChartsValueOperation> TCCDeverirChartsShelvesFamily::chartsWorkspaceFormObtainAvailableValueOperations(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableValueOperations(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsValueOperation>(values.Handle());
}

bool TCCDeverirChartsShelvesFamily::chartsWorkspaceFormUpdateMetricChartFieldValueOperation(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
  TCMChartsValueOperation newValueOperation)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldValueOperation(
           FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex, newValueOperation) != 0;
}
