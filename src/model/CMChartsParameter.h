// A parameter of a charts workspace, which filters and queries can refer to.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsObject.h"

class TCMChartsParameter : public TCMChartsObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/Parameter.tbl"
#include "model/PropertyMembers.inc"
  static constexpr int32_t ImageIndex = 368;

  TCMChartsParameter();

  int32_t FSupportLevels_Cache = 0;
  // Emptied by fetchProperties; its text comes from the charts-workspace facade.
  QString FSupportLevelsDisplayName_Cache;
  TCMChartsFieldType FDataType_Cache = ChartsFieldTypeDefault;
  QString FCurrentValue_Cache;
  QString FDisplayCurrentValue_Cache;
  TCMChartsParameterAllowedValueType FAllowedValueType_Cache = ChartsParameterAllowedValueTypeAny;
  QString FRemarks_Cache;

  // The localized texts of the cached data type ("Number", "String", "Date", "Time", "Date
  // Time") and allowed-value type ("Any", "List", "Range"); empty for any other value.
  QString DataTypeStr_Cache() const;
  QString AllowedValueTypeStr_Cache() const;

  // The remarks as stored, line breaks unchanged.
  QString GetRemarks() override;
  void fetchProperties() override;
  // Only the general lines.
  void getObjectInfo(TCMInfoLines& AInfo) override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  QString GetObjectTypeString() override; // "Parameter"
  int32_t GetImageIndex() override;
  QString GetImage64Str() override; // "PARAMETERS_64"
};
