// The data-structure setting of a data source's table, view or document collection: which of its
// fields are taken and how nested arrays are flattened. Short-lived wrappers that a designer
// makes on a handle from the core library, reads inside its own bracket and frees; they are not
// registered and have no row in the object-type table.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMObject.h"

class TCMChartsDataStructureSetting : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureSetting.tbl"
#include "PropertyEnumerators.inc"
  };

  TDeverirHandle Holder() { return GetObjectProperty(pnHolder); }
  QString TableName() { return GetStringProperty(pnTableName); }
  TDeverirHandle Filters() { return GetObjectProperty(pnFilters); }
  uint32_t FieldsCount() { return GetListCountProperty(pnFields); }
  TDeverirHandle GetField(int64_t index) { return readObject(pnFields, index); }
  TDeverirHandle PreviewDataset() { return readVariantRef(pnPreviewDataset); }
  uint32_t TableOriginalFieldNamesCount() { return GetListCountProperty(pnTableOriginalFieldNames); }
  QString GetTableOriginalFieldName(int64_t index) { return readString(pnTableOriginalFieldNames, index); }
};

class TCMChartsDataStructureField : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureField.tbl"
#include "PropertyEnumerators.inc"
  };

  QString FieldName() { return GetStringProperty(pnFieldName); }
  bool Enabled() { return GetBoolProperty(pnEnabled); }
  void SetEnabled(bool value) { SetBoolProperty(pnEnabled, value); }
  TCMDatasetValueType OriginalFieldValueType() { return TCMDatasetValueType(GetIntProperty(pnOriginalFieldValueType)); }
  TCMDatasetValueType FieldValueType() { return TCMDatasetValueType(GetIntProperty(pnFieldValueType)); }
  TDeverirHandle FieldActionSetting() { return GetObjectProperty(pnFieldActionSetting); }
  QString Description() { return GetStringProperty(pnDescription); }
  TCMChartsFieldType ChartsFieldType() { return TCMChartsFieldType(GetIntProperty(pnChartsFieldType)); }
};

class TCMChartsDataStructureFieldActionSetting : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureFieldActionSetting.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsDataStructureFieldActionType ActionType()
  {
    return TCMChartsDataStructureFieldActionType(GetIntProperty(pnActionType));
  }
  void SetActionType(TCMChartsDataStructureFieldActionType value) { SetIntProperty(pnActionType, value); }
};
