// The core library's enumerations of charts workspaces, shared by the charts wrappers and the
// charts-workspace facade. The values are the core library's; any other value that it hands
// over passes through unchanged.
#pragma once

#include "ChartsEnums.h"
#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

// Whether this program version can read an object or a workspace file.
enum TCMJsonForwardCompatibleState : int32_t {
  JsonForwardCompatibleStateCompatible = 0,
  JsonForwardCompatibleStatePartiallyIncompatible = 1,
  JsonForwardCompatibleStateFullyIncompatible = 2,
  JsonForwardCompatibleStateUnknown = 3,
};

enum TCMDatasetSamplingMode : int32_t {
  DatasetSamplingModeAll = 0,
  DatasetSamplingModeFirst = 1,
  DatasetSamplingModeLast = 2,
  DatasetSamplingModeRandom = 3,
};

enum TCMDatasetSamplingUnit : int32_t {
  DatasetSamplingUnitSize = 0,    // the sample is SampleSize records
  DatasetSamplingUnitPercent = 1, // the sample is the percentage SampleRate
};

// How a field of a data-structure setting flattens a nested array.
enum TCMChartsDataStructureFieldActionType : int32_t {
  ChartsDataStructureFieldActionTypeNone = 0,
  ChartsDataStructureFieldActionTypeUnwindArray = 1,
  ChartsDataStructureFieldActionTypeArrayToSize = 2,
  ChartsDataStructureFieldActionTypeArrayToIndex = 3,
  ChartsDataStructureFieldActionTypeFirstElementInArray = 4,
  ChartsDataStructureFieldActionTypeLastElementInArray = 5,
};

// The type of a stored value.
enum TCMDatasetValueType : int32_t {
  DatasetValueTypeDefault = 0,
  DatasetValueTypeDouble = 1,
  DatasetValueTypeString = 2,
  DatasetValueTypeDocument = 3,
  DatasetValueTypeArray = 4,
  DatasetValueTypeBinary = 5,
  DatasetValueTypeFunction = 6,
  DatasetValueTypeUUID = 7,
  DatasetValueTypeMD5 = 8,
  DatasetValueTypeUser = 9,
  DatasetValueTypeUndefined = 10,
  DatasetValueTypeOID = 11,
  DatasetValueTypeBool = 12,
  DatasetValueTypeDateTime = 13,
  DatasetValueTypeNull = 14,
  DatasetValueTypeRegex = 15,
  DatasetValueTypeDBPointer = 16,
  DatasetValueTypeCode = 17,
  DatasetValueTypeSymbol = 18,
  DatasetValueTypeCodeWScope = 19,
  DatasetValueTypeInt32 = 20,
  DatasetValueTypeTimestamp = 21,
  DatasetValueTypeInt64 = 22,
  DatasetValueTypeDecimal128 = 23,
  DatasetValueTypeMaxKey = 24,
  DatasetValueTypeMinKey = 25,
  DatasetValueTypeDBRef = 26,
  DatasetValueTypeSet = 27,
  DatasetValueTypeZSet = 28,
  DatasetValueTypeStream = 29,
  DatasetValueTypeDataset = 30,
  DatasetValueTypeList = 31,
  DatasetValueTypeHash = 32,
};

// The type of a charts field.
enum TCMChartsFieldType : int32_t {
  ChartsFieldTypeDefault = 0,
  ChartsFieldTypeInt = 1,
  ChartsFieldTypeUInt = 2,
  ChartsFieldTypeInt64 = 3,
  ChartsFieldTypeUInt64 = 4,
  ChartsFieldTypeDouble = 5,
  ChartsFieldTypeFloat = 6,
  ChartsFieldTypeString = 7,
  ChartsFieldTypeStringBlob = 8,
  ChartsFieldTypeDate = 9,
  ChartsFieldTypeTime = 10,
  ChartsFieldTypeTimeWithTimeZone = 11,
  ChartsFieldTypeDateTime = 12,
  ChartsFieldTypeDateTimeWithTimeZone = 13,
  ChartsFieldTypeBlob = 14,
  ChartsFieldTypeEnum = 15,
  ChartsFieldTypeSet = 16,
  ChartsFieldTypeBit = 17,
  ChartsFieldTypeFile = 18,
  ChartsFieldTypeBinary = 19,
  ChartsFieldTypeGUID = 20,
  ChartsFieldTypeGeometry = 21,
  ChartsFieldTypeInterval = 22,
  ChartsFieldTypeIntervalYear = 23,
  ChartsFieldTypeIntervalMonth = 24,
  ChartsFieldTypeIntervalDay = 25,
  ChartsFieldTypeIntervalHour = 26,
  ChartsFieldTypeIntervalMinute = 27,
  ChartsFieldTypeIntervalSecond = 28,
  ChartsFieldTypeIntervalYearToMonth = 29,
  ChartsFieldTypeIntervalDayToHour = 30,
  ChartsFieldTypeIntervalDayToMinute = 31,
  ChartsFieldTypeIntervalDayToSecond = 32,
  ChartsFieldTypeIntervalHourToMinute = 33,
  ChartsFieldTypeIntervalHourToSecond = 34,
  ChartsFieldTypeIntervalMinuteToSecond = 35,
  ChartsFieldTypeJson = 36,
};

// Where a data source's dataset comes from.
enum TCMChartsDataSourceDatasetType : int32_t {
  ChartsDataSourceDatasetTypeNone = 0,
  ChartsDataSourceDatasetTypeTable = 1,
  ChartsDataSourceDatasetTypeView = 2,
  ChartsDataSourceDatasetTypeMView = 3,
  ChartsDataSourceDatasetTypeQuery = 4,
  ChartsDataSourceDatasetTypeFile = 5,
  ChartsDataSourceDatasetTypeAggregationPipeline = 6,
};

enum TCMChartsParameterAllowedValueType : int32_t {
  ChartsParameterAllowedValueTypeAny = 0,
  ChartsParameterAllowedValueTypeList = 1,
  ChartsParameterAllowedValueTypeRange = 2,
};

enum TCMChartsDataSourceJoinTreeNodeType : int32_t {
  ChartsDataSourceJoinTreeNodeTypeUnknown = 0,
  ChartsDataSourceJoinTreeNodeTypeQuery = 1,
  ChartsDataSourceJoinTreeNodeTypeRoot = 2,
  ChartsDataSourceJoinTreeNodeTypeTable = 3,
  ChartsDataSourceJoinTreeNodeTypeView = 4,
  ChartsDataSourceJoinTreeNodeTypeMView = 5,
  ChartsDataSourceJoinTreeNodeTypeUnion = 6,
  ChartsDataSourceJoinTreeNodeTypeFile = 7,
  ChartsDataSourceJoinTreeNodeTypeAggregationPipeline = 8,
};

enum TCMChartsIntervalRefreshType : int32_t {
  ChartsIntervalRefreshTypeNone = 0,
  ChartsIntervalRefreshTypeMin1 = 1,
  ChartsIntervalRefreshTypeMins5 = 2,
  ChartsIntervalRefreshTypeMins15 = 3,
  ChartsIntervalRefreshTypeMins30 = 4,
  ChartsIntervalRefreshTypeHour1 = 5,
  ChartsIntervalRefreshTypeCustom = 6, // every CustomIntervalValue units
};

enum TCMChartsIntervalRefreshTimeUnit : int32_t {
  ChartsIntervalRefreshTimeUnitHour = 0,
  ChartsIntervalRefreshTimeUnitMinute = 1,
  ChartsIntervalRefreshTimeUnitSecond = 2,
};

// A chart's type: the number of a kind of ChartKinds.h, passed on as it comes.
using TCMChartsChartType = int32_t;

// Where an object of the workspace is printed or exported to.
enum TCMChartsPrintType : int32_t {
  ChartsPrintTypePrinter = 0,
  ChartsPrintTypePDF = 1,
  ChartsPrintTypePNG = 2,
  ChartsPrintTypeJPG = 3,
  ChartsPrintTypeSVG = 4,
};

// Who owns a source server of a data source.
enum TCMChartsDataSourceServerOwnership : int32_t {
  ChartsDataSourceServerOwnershipCurrentProject = 0,
  ChartsDataSourceServerOwnershipDangling = 1,
  ChartsDataSourceServerOwnershipWorkspace = 2,
};

// The order in which field lists are returned.
enum TCMChartsFieldSortType : int32_t {
  ChartsFieldSortTypeDefault = 0,
  ChartsFieldSortTypeAscending = 1,
  ChartsFieldSortTypeDescending = 2,
};

// The charts field types from Int to GUID have a dataset field type of the same name, one higher;
// every other one (Default, Geometry, the intervals, Json) is DatasetFieldTypeDefault. No charts
// field type gives DatasetFieldTypeBool.
constexpr TCMDatasetFieldType ChartsFieldTypeToDatasetFieldType(int32_t chartsFieldType)
{
  return chartsFieldType >= ChartsFieldTypeInt && chartsFieldType <= ChartsFieldTypeGUID
           ? static_cast<TCMDatasetFieldType>(chartsFieldType + 1)
           : DatasetFieldTypeDefault;
}

enum TCMChartsColorSeriesTemplate : int32_t {
  ChartsColorSeriesTemplateUnknown = 0,
  ChartsColorSeriesTemplatePalette1 = 1,
  ChartsColorSeriesTemplatePalette2 = 2,
  ChartsColorSeriesTemplatePalette3 = 3,
  ChartsColorSeriesTemplatePalette4 = 4,
  ChartsColorSeriesTemplatePalette5 = 5,
  ChartsColorSeriesTemplatePalette6 = 6,
  ChartsColorSeriesTemplatePalette7 = 7,
  ChartsColorSeriesTemplatePalette8 = 8,
};

// Which charts a dashboard's chart list shows, and in which order.
enum TCMChartsDashboardChartKind : int32_t {
  ChartsDashboardChartKindAll = 0,
  ChartsDashboardChartKindUsed = 1, // placed on the dashboard
  ChartsDashboardChartKindUnused = 2,
};

enum TCMChartsDashboardSortType : int32_t {
  ChartsDashboardSortTypeByModifiedDate = 0,
  ChartsDashboardSortTypeByName = 1,
  ChartsDashboardSortTypeByChartType = 2,
};

// What a quick sort of a chart field sorts by.
enum TCMChartsSortCategory : int32_t {
  ChartsSortCategoryUnknown = 0,
  ChartsSortCategoryDefault = 1,
  ChartsSortCategoryRowGrandTotal = 2,
  ChartsSortCategoryColumnGrandTotal = 3,
  ChartsSortCategoryGroupValue = 4,
};

// One chart of a dashboard's chart list, as the facade hands it out: the chart, its name (left
// empty by the facade; the caller fills it when it needs it) and whether the chart is placed on
// the dashboard.
struct STChartListResult {
  TDeverirHandle cmChartPtr = 0;
  QString chartName;
  bool used = false;
};
