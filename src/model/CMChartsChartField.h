// A field on a chart's dimension or measure shelf, and the range (bin) settings of such a
// field. Designers read and change them one property at a time inside their own brackets.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsChartField : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartField.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsChartField();

  QString TableName() { return GetStringProperty(pnTableName); }
  void SetTableName(const QString& value) { SetStringProperty(pnTableName, value); }
  QString FieldUUID() { return GetStringProperty(pnFieldUUID); }
  void SetFieldUUID(const QString& value) { SetStringProperty(pnFieldUUID, value); }
  TCMChartsAggregateType AggregateType() { return TCMChartsAggregateType(GetIntProperty(pnAggregateType)); }
  void SetAggregateType(TCMChartsAggregateType value) { SetIntProperty(pnAggregateType, value); }
  TCMChartsFieldType FieldType() { return TCMChartsFieldType(GetIntProperty(pnFieldType)); }
  void SetFieldType(TCMChartsFieldType value) { SetIntProperty(pnFieldType, value); }
  TCMChartsDataSourceDatasetType DatasetType() { return TCMChartsDataSourceDatasetType(GetIntProperty(pnDatasetType)); }
  void SetDatasetType(TCMChartsDataSourceDatasetType value) { SetIntProperty(pnDatasetType, value); }
  bool IsFieldRangeEnabled() { return GetBoolProperty(pnIsFieldRangeEnabled); }
  TDeverirHandle FieldRangeInfo() { return GetObjectProperty(pnFieldRangeInfo); }
  TCMChartsValueOperation ValueOperation() { return TCMChartsValueOperation(GetIntProperty(pnValueOperation)); }
  bool IsFieldUsing() { return GetBoolProperty(pnIsFieldUsing); }
  QString FieldNotInUseMessage() { return GetStringProperty(pnFieldNotInUseMessage); }
};

// The bins of a chart field. Not in the object-type table: its users make it on the handle they
// read from FieldRangeInfo or from the range-editing call, and free it.
class TCMChartsChartFieldRangeInfo : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartFieldRangeInfo.tbl"
#include "PropertyEnumerators.inc"
  };

  bool IsFieldRangeCustomized() { return GetBoolProperty(pnIsFieldRangeCustomized); }
  void SetIsFieldRangeCustomized(bool value) { SetBoolProperty(pnIsFieldRangeCustomized, value); }
  QString BinSize() { return GetStringProperty(pnBinSize); }
  void SetBinSize(const QString& value) { SetStringProperty(pnBinSize, value); }
  uint32_t CustomRangesCount() { return GetListCountProperty(pnCustomRanges); }
  QString GetCustomRange(int64_t index) { return readString(pnCustomRanges, index); }
  // Inside a read-write bracket; index -1 appends.
  void removeAllCustomRanges() { removeAllStrings(pnCustomRanges); }
  void addCustomRange(const QString& value, int64_t index) { insertString(pnCustomRanges, value, index); }
};
