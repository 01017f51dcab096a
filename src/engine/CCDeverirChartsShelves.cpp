// The charts workspace members of the facade: chart shelves, ranges and value operations.
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

int32_t TCCDeverir::chartsWorkspaceFormObtainMetricsSize(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormObtainMetricsSize(FCCHandle, hCMFormService, hChartsChart);
}

QString TCCDeverir::chartsWorkspaceFormObtainMetricName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                        int32_t metricIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricName(FCCHandle, hCMFormService, hChartsChart, metricIndex, text.Out());
  return text.Text();
}

QString TCCDeverir::chartsWorkspaceFormObtainMetricTooltip(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricTooltip(FCCHandle, hCMFormService, hChartsChart, metricIndex, text.Out());
  return text.Text();
}

int32_t TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart, int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldsSize(FCCHandle, hCMFormService, hChartsChart, metricIndex);
}

int32_t TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsChart, int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldsLimit(FCCHandle, hCMFormService, hChartsChart, metricIndex);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormObtainMetricChartField(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                     int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex);
}

QString TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsChart,
                                                                             TDeverirHandle chartField)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(FCCHandle, hCMFormService, hChartsChart, chartField,
                                                                  text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hChartsChart,
                                                                  TDeverirHandle sourceChartField,
                                                                  int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormCopyAndInsertMetricChartField(
           FCCHandle, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TDeverirHandle sourceChartField,
                                                                   int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormCopyAndReplaceMetricChartField(
           FCCHandle, hCMFormService, hChartsChart, sourceChartField, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormMoveMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                                         int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormMoveMetricChartField(FCCHandle, hCMFormService, hChartsChart, sourceMetricIndex,
                                                        sourceFieldIndex, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormSwapMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                                         int32_t targetMetricIndex, int32_t targetFieldIndex)
{
  return LibCC::chartsWorkspaceFormSwapMetricChartField(FCCHandle, hCMFormService, hChartsChart, sourceMetricIndex,
                                                        sourceFieldIndex, targetMetricIndex, targetFieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormDeleteMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                            const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteMetricChartFields(FCCHandle, hCMFormService, hChartsChart,
                                                           objectListVector.Handle()) != 0;
}

bool TCCDeverir::chartsWorkspaceFormClearMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex)
{
  return LibCC::chartsWorkspaceFormClearMetricChartFields(FCCHandle, hCMFormService, hChartsChart, metricIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormRenameMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex,
                                                           const QString& newName)
{
  return LibCC::chartsWorkspaceFormRenameMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, TCCTextArg(newName)) != 0;
}

QList<TCMChartsAggregateType>
TCCDeverir::chartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                             int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableAggregateTypes(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                          fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsAggregateType>(values.Handle());
}

bool TCCDeverir::chartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsChart,
                                                                        int32_t metricIndex, int32_t fieldIndex,
                                                                        TCMChartsAggregateType newAggregateType)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldAggregateType(FCCHandle, hCMFormService, hChartsChart,
                                                                       metricIndex, fieldIndex, newAggregateType) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart,
                                                                           int32_t metricIndex, int32_t fieldIndex,
                                                                           bool& actedAsGroup)
{
  uint8_t actedAsGroupByte = actedAsGroup;
  const bool result = LibCC::chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(
                        FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex, &actedAsGroupByte) != 0;
  actedAsGroup = actedAsGroupByte != 0;
  return result;
}

bool TCCDeverir::chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                     int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(FCCHandle, hCMFormService, hChartsChart,
                                                                    metricIndex, fieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService,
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

bool TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsChart,
                                                                     TDeverirHandle hChartsChartField)
{
  return LibCC::chartsWorkspaceFormObtainMetricChartFieldIsFiltered(FCCHandle, hCMFormService, hChartsChart,
                                                                    hChartsChartField) != 0;
}

void TCCDeverir::chartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                int32_t fieldIndex, int32_t criteria,
                                                                const QString& value)
{
  LibCC::chartsWorkspaceFormQuickFilterMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                        fieldIndex, criteria, TCCTextArg(value));
}

void TCCDeverir::chartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex)
{
  LibCC::chartsWorkspaceFormRemoveMetricChartFieldFilter(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                         fieldIndex);
}

void TCCDeverir::chartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormRemoveAllMetricChartFieldFilters(FCCHandle, hCMFormService, hChartsChart);
}

QList<TCMChartsSortCategory> TCCDeverir::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(FCCHandle, hCMFormService, hChartsChart,
                                                                          metricIndex, fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsSortCategory>(values.Handle());
}

void TCCDeverir::chartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, int32_t metricIndex,
                                                              int32_t fieldIndex, bool sortAsc,
                                                              TCMChartsSortCategory sortCategory)
{
  LibCC::chartsWorkspaceFormQuickSortMetricChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex,
                                                      sortAsc, sortCategory);
}

void TCCDeverir::chartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormRemoveAllMetricChartFieldSorts(FCCHandle, hCMFormService, hChartsChart);
}

bool TCCDeverir::chartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                      int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormCheckMetricChartFieldSupportRange(FCCHandle, hCMFormService, hChartsChart,
                                                                     metricIndex, fieldIndex) != 0;
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsChart,
                                                                        int32_t metricIndex, int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormEditMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                             fieldIndex);
}

bool TCCDeverir::chartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                      int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormCancelUpdateMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart,
                                                                     metricIndex, fieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldRange(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                               fieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                    int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                                   fieldIndex) != 0;
}

QStringList TCCDeverir::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle hCMFormService,
                                                                              TCMChartsFieldType fieldType,
                                                                              TCMChartsAggregateType aggregateType,
                                                                              const QString& minValueStr,
                                                                              const QString& maxValueStr)
{
  TCCStrVector values;
  LibCC::chartsWorkspaceFormObtainDefaultCustomRangeStopValues(FCCHandle, hCMFormService, fieldType, aggregateType,
                                                               TCCTextArg(minValueStr), TCCTextArg(maxValueStr),
                                                               values.Out());
  QStringList list;
  PourStrVector(values.Handle(), list, TCCNilText::Skip);
  return list;
}

bool TCCDeverir::chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle hCMFormService,
                                                                             TCMChartsFieldType fieldType,
                                                                             TCMChartsAggregateType aggregateType,
                                                                             const QString& isoDateTime,
                                                                             QString& formattedValue)
{
  TCCTextResult formattedValueText;
  const bool result =
    LibCC::chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(
      FCCHandle, hCMFormService, fieldType, aggregateType, TCCTextArg(isoDateTime), formattedValueText.Out()) != 0;
  formattedValue = formattedValueText.Text();
  return result;
}

QString TCCDeverir::chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart,
                                                                           TCMChartsFieldType fieldType,
                                                                           TCMChartsAggregateType aggregateType,
                                                                           TDeverirHandle hChartFieldRangeInfo)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(FCCHandle, hCMFormService, hChartsChart, fieldType,
                                                                aggregateType, hChartFieldRangeInfo, text.Out());
  return text.Text();
}

QString TCCDeverir::chartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                    int32_t fieldIndex)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormCalculateBinSizeOfChartField(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                         fieldIndex, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex)
{
  return LibCC::chartsWorkspaceFormFetchChartFieldDistinctCount(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                                fieldIndex) != 0;
}

bool TCCDeverir::chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hChartsChartField)
{
  return LibCC::chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hChartsChartField) != 0;
}

QList<TCMChartsValueOperation> TCCDeverir::chartsWorkspaceFormObtainAvailableValueOperations(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainAvailableValueOperations(FCCHandle, hCMFormService, hChartsChart, metricIndex,
                                                           fieldIndex, values.Out());
  return IntVectorItemsAs<TCMChartsValueOperation>(values.Handle());
}

bool TCCDeverir::chartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsChart,
                                                                         int32_t metricIndex, int32_t fieldIndex,
                                                                         TCMChartsValueOperation newValueOperation)
{
  return LibCC::chartsWorkspaceFormUpdateMetricChartFieldValueOperation(
           FCCHandle, hCMFormService, hChartsChart, metricIndex, fieldIndex, newValueOperation) != 0;
}
