// The data-structure setting of a data source's table, view or document collection: which of its
// fields are taken and how nested arrays are flattened. Short-lived wrappers that a designer
// makes on a handle from the core library, reads inside its own bracket and frees; they are not
// registered and have no row in the object-type table.
#pragma once

#include "engine/CMChartsTypes.h"
#include "model/CMObject.h"

class TCMChartsDataStructureSetting : public TCMObject {
public:
  enum TProperty : int32_t {
    pnHolder = 0, // the table, view or collection the setting belongs to
    pnTableName = 1,
    pnFilters = 2,
    pnFields = 3, // TCMChartsDataStructureField objects
    pnPreviewDataset = 5,
    pnTableOriginalFieldNames = 6, // the names as the underlying table stores them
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
    pnFieldName = 0, // levels of nested fields separated by "."
    pnEnabled = 1,   // whether the field is taken into the data source
    pnOriginalFieldValueType = 2,
    pnFieldValueType = 3,
    pnFieldActionSetting = 4, // a TCMChartsDataStructureFieldActionSetting
    pnDescription = 5,
    pnChartsFieldType = 6,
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
    pnActionType = 0,
  };

  TCMChartsDataStructureFieldActionType ActionType()
  {
    return TCMChartsDataStructureFieldActionType(GetIntProperty(pnActionType));
  }
  void SetActionType(TCMChartsDataStructureFieldActionType value) { SetIntProperty(pnActionType, value); }
};
