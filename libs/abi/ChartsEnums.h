// The core library's enumerations that both the engine and the program use: one definition, so
// the two sides never drift. The values are the core library's. The engine takes them into its
// namespace (`using enum`), so Engine::ChartsAggregateTypeSum and ChartsAggregateTypeSum are one.
#pragma once

#include <stdint.h>

// How a chart field aggregates its values (measures) or groups them (dimensions).
enum TCMChartsAggregateType : int32_t {
  ChartsAggregateTypeNone = 0,
  ChartsAggregateTypeNone2 = 1,
  ChartsAggregateTypeSum = 2,
  ChartsAggregateTypeAverage = 3,
  ChartsAggregateTypeFirst = 4,
  ChartsAggregateTypeLast = 5,
  ChartsAggregateTypeCount = 6,
  ChartsAggregateTypeCountDistinct = 7,
  ChartsAggregateTypeMin = 8,
  ChartsAggregateTypeMax = 9,
  ChartsAggregateTypeMedian = 10,
  ChartsAggregateTypeYear = 11,
  ChartsAggregateTypeQuarter = 12,
  ChartsAggregateTypeMonth = 13,
  ChartsAggregateTypeWeek = 14,
  ChartsAggregateTypeDay = 15,
  ChartsAggregateTypeHour = 16,
  ChartsAggregateTypeMinute = 17,
  ChartsAggregateTypeSecond = 18,
  ChartsAggregateTypeExtractYear = 19,
  ChartsAggregateTypeExtractQuarter = 20,
  ChartsAggregateTypeExtractMonth = 21,
  ChartsAggregateTypeExtractWeek = 22,
  ChartsAggregateTypeExtractDaysOfTheWeek = 23,
  ChartsAggregateTypeExtractDay = 24,
  ChartsAggregateTypeExtractHour = 25,
  ChartsAggregateTypeExtractMinute = 26,
  ChartsAggregateTypeExtractSecond = 27,
};

// What a measure shows of its aggregate along the groups.
enum TCMChartsValueOperation : int32_t {
  ChartsValueOperationNone = 0,
  ChartsValueOperationSubtract = 1,
  ChartsValueOperationCumulative = 2,
  ChartsValueOperationSubtractAndCumulative = 3,
};

// A column's or chart field's sort direction.
enum TCMTableColumnSortType : int32_t {
  cstDefault = 0,
  cstAscending = 1,
  cstDescending = 2,
};

enum TCMChartsDataSourceJoinType : int32_t {
  ChartsDataSourceJoinTypeNone = 0,
  ChartsDataSourceJoinTypeInner = 1,
  ChartsDataSourceJoinTypeLeft = 2,
  ChartsDataSourceJoinTypeRight = 3,
  ChartsDataSourceJoinTypeFull = 4,
};

// The type of a dataset field, as the filter and sort builders know it.
enum TCMDatasetFieldType : int32_t {
  DatasetFieldTypeDefault = 0,
  DatasetFieldTypeBool = 1,
  DatasetFieldTypeInt = 2,
  DatasetFieldTypeUInt = 3,
  DatasetFieldTypeInt64 = 4,
  DatasetFieldTypeUInt64 = 5,
  DatasetFieldTypeDouble = 6,
  DatasetFieldTypeFloat = 7,
  DatasetFieldTypeString = 8,
  DatasetFieldTypeStringBlob = 9,
  DatasetFieldTypeDate = 10,
  DatasetFieldTypeTime = 11,
  DatasetFieldTypeTimeWithTimeZone = 12,
  DatasetFieldTypeDateTime = 13,
  DatasetFieldTypeDateTimeWithTimeZone = 14,
  DatasetFieldTypeBlob = 15,
  DatasetFieldTypeEnum = 16,
  DatasetFieldTypeSet = 17,
  DatasetFieldTypeBit = 18,
  DatasetFieldTypeFile = 19,
  DatasetFieldTypeBinary = 20,
  DatasetFieldTypeGUID = 21,
};

// The family a dataset field type belongs to.
enum TCMFieldTypeCategory : int32_t {
  FieldTypeCategoryString = 0,
  FieldTypeCategoryNumber = 1,
  FieldTypeCategoryDateTime = 2,
  FieldTypeCategoryOthers = 3,
};
