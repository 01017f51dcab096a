// Custom fields of a data source: concatenated, mapped, changed-type, custom-sorted and
// calculated fields, with the parts they are made of (concatenation items, mapping rules, the
// data format of a type change, the functions a calculation may use). The custom-field editors
// read and write them between the form service's calls that start, verify, apply or cancel an
// edit. The five kinds share four properties that each keeps under numbers of its own; the base
// reaches them through mapped keys.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"
#include "model/CMSnippet.h"

#include <QStringList>

class TCMChartsDataSourceCustomBaseField : public TCMBase {
public:
  // The keys of the shared properties.
  enum TKey : int32_t { kFieldUUID = 0, kFieldDisplayName = 1, kIsBroken = 2, kErrorMsg = 3 };

  // The kind's property numbers of the shared properties; -1 where there is none.
  int32_t FFieldUUIDPropertyIndex = -1;
  int32_t FFieldDisplayNamePropertyIndex = -1;
  int32_t FIsBrokenPropertyIndex = -1;
  int32_t FErrorMsgPropertyIndex = -1;

  int32_t GetPropertyIndex(int32_t key) override;

  QString FieldUUID() { return GetMappedStringProperty(kFieldUUID); }
  void SetFieldUUID(const QString& value) { SetMappedStringProperty(kFieldUUID, value); }
  QString FieldDisplayName() { return GetMappedStringProperty(kFieldDisplayName); }
  void SetFieldDisplayName(const QString& value) { SetMappedStringProperty(kFieldDisplayName, value); }
  bool IsBroken() { return GetMappedBoolProperty(kIsBroken); }
  void SetIsBroken(bool value) { SetMappedBoolProperty(kIsBroken, value); }
  QString ErrorMsg() { return GetMappedStringProperty(kErrorMsg); }
  void SetErrorMsg(const QString& value) { SetMappedStringProperty(kErrorMsg, value); }

protected:
  void SetSharedPropertyNumbers(int32_t fieldUUID, int32_t fieldDisplayName, int32_t isBroken, int32_t errorMsg);
};

enum TCMChartsDataSourceCustomFieldItemType : int32_t {
  ChartsDataSourceCustomFieldItemTypeValue = 0,
  ChartsDataSourceCustomFieldItemTypeField = 1,
};

// One part of a concatenation: a fixed text or a field.
class TCMChartsDataSourceCustomFieldItem : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomFieldItem.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomFieldItemType ItemType()
  {
    return TCMChartsDataSourceCustomFieldItemType(GetIntProperty(pnItemType));
  }
  void SetItemType(TCMChartsDataSourceCustomFieldItemType value) { SetIntProperty(pnItemType, value); }
  QString Value() { return GetStringProperty(pnValue); }
  void SetValue(const QString& value) { SetStringProperty(pnValue, value); }
};

class TCMChartsDataSourceCustomConcatField : public TCMChartsDataSourceCustomBaseField {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomConcatField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomConcatField();

  QString Body() { return GetStringProperty(pnBody); }
  void SetBody(const QString& value) { SetStringProperty(pnBody, value); }
  bool SetNullIfAllFieldValuesAreNullOrEmpty() { return GetBoolProperty(pnSetNullIfAllFieldValuesAreNullOrEmpty); }
  void SetSetNullIfAllFieldValuesAreNullOrEmpty(bool value)
  {
    SetBoolProperty(pnSetNullIfAllFieldValuesAreNullOrEmpty, value);
  }
  QString Preview() { return GetStringProperty(pnPreview); }
  void SetPreview(const QString& value) { SetStringProperty(pnPreview, value); }
  QString ErrorForPreview() { return GetStringProperty(pnErrorForPreview); }
  void SetErrorForPreview(const QString& value) { SetStringProperty(pnErrorForPreview, value); }
};

enum TCMChartsDataSourceCustomFieldMappingMethod : int32_t {
  ChartsDataSourceCustomFieldMappingMethodSingle = 0,
  ChartsDataSourceCustomFieldMappingMethodSet = 1,
  ChartsDataSourceCustomFieldMappingMethodRange = 2,
};

// One rule of a mapped field: a single value, a set of values or a range, and what it maps to.
class TCMChartsDataSourceCustomMappedFieldRule : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedFieldRule.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsDataSourceCustomFieldMappingMethod MappingMethod()
  {
    return TCMChartsDataSourceCustomFieldMappingMethod(GetIntProperty(pnMappingMethod));
  }
  void SetMappingMethod(TCMChartsDataSourceCustomFieldMappingMethod value) { SetIntProperty(pnMappingMethod, value); }
  uint32_t SourceValuesCount() { return GetListCountProperty(pnSourceValues); }
  QString GetSourceValue(int64_t index) { return readString(pnSourceValues, index); }
  // Appends; values keep the order they were added in.
  void addSourceValue(const QString& value) { insertString(pnSourceValues, value, -1); }
  void removeAllSourceValues() { removeAllStrings(pnSourceValues); }
  bool IncludeLowerBound() { return GetBoolProperty(pnIncludeLowerBound); }
  void SetIncludeLowerBound(bool value) { SetBoolProperty(pnIncludeLowerBound, value); }
  bool IncludeUpperBound() { return GetBoolProperty(pnIncludeUpperBound); }
  void SetIncludeUpperBound(bool value) { SetBoolProperty(pnIncludeUpperBound, value); }
  QString MappedValue() { return GetStringProperty(pnMappedValue); }
  void SetMappedValue(const QString& value) { SetStringProperty(pnMappedValue, value); }
  bool MappedValueIsNull() { return GetBoolProperty(pnMappedValueIsNull); }
  void SetMappedValueIsNull(bool value) { SetBoolProperty(pnMappedValueIsNull, value); }
};

class TCMChartsDataSourceCustomMappedField : public TCMChartsDataSourceCustomBaseField {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomMappedField();

  QString SrcFieldFullDisplayName() { return GetStringProperty(pnSrcFieldFullDisplayName); }
  void SetSrcFieldFullDisplayName(const QString& value) { SetStringProperty(pnSrcFieldFullDisplayName, value); }
  uint32_t RulesCount() { return GetListCountProperty(pnRules); }
  TDeverirHandle GetRule(int64_t index) { return readObject(pnRules, index); }
  // A new rule at the index (-1 appends).
  void addRule(int64_t index);
  void removeRuleAtIndex(int64_t index) { removeObjectAtIndex(pnRules, index, true); }
  void removeAllRules() { removeAllObjects(pnRules, true); }
  bool CaseSensitiveCompare() { return GetBoolProperty(pnCaseSensitiveCompare); }
  void SetCaseSensitiveCompare(bool value) { SetBoolProperty(pnCaseSensitiveCompare, value); }
  bool UseCustomDefaultValue() { return GetBoolProperty(pnUseCustomDefaultValue); }
  void SetUseCustomDefaultValue(bool value) { SetBoolProperty(pnUseCustomDefaultValue, value); }
  QString CustomDefaultValue() { return GetStringProperty(pnCustomDefaultValue); }
  void SetCustomDefaultValue(const QString& value) { SetStringProperty(pnCustomDefaultValue, value); }
  bool IsCustomDefaultValueNull() { return GetBoolProperty(pnIsCustomDefaultValueNull); }
  void SetIsCustomDefaultValueNull(bool value) { SetBoolProperty(pnIsCustomDefaultValueNull, value); }
};

enum TCMDateOrder : int32_t {
  DateOrderMDY = 0,
  DateOrderDMY = 1,
  DateOrderYMD = 2,
  DateOrderYDM = 3,
  DateOrderDYM = 4,
  DateOrderMYD = 5,
};

enum TCMDateTimeOrder : int32_t {
  DateTimeOrderDateTime = 0,
  DateTimeOrderTimeDate = 1,
  DateTimeOrderDateTimeTimezone = 2,
  DateTimeOrderTimeDateTimezone = 3,
  DateTimeOrderTimeTimezoneDate = 4,
};

// How source text is read when a field's type changes. Made directly by the change-type editor on
// the field's FieldDataFormat handle; no type row.
class TCMChartsFieldDataFormat : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/FieldDataFormat.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMDateOrder DateOrder() { return TCMDateOrder(GetIntProperty(pnDateOrder)); }
  void SetDateOrder(TCMDateOrder value) { SetIntProperty(pnDateOrder, value); }
  TCMDateTimeOrder DateTimeOrder() { return TCMDateTimeOrder(GetIntProperty(pnDateTimeOrder)); }
  void SetDateTimeOrder(TCMDateTimeOrder value) { SetIntProperty(pnDateTimeOrder, value); }
  QString DateDelimiter() { return GetStringProperty(pnDateDelimiter); }
  void SetDateDelimiter(const QString& value) { SetStringProperty(pnDateDelimiter, value); }
  QString TimeDelimiter() { return GetStringProperty(pnTimeDelimiter); }
  void SetTimeDelimiter(const QString& value) { SetStringProperty(pnTimeDelimiter, value); }
  QString DecimalSymbol() { return GetStringProperty(pnDecimalSymbol); }
  void SetDecimalSymbol(const QString& value) { SetStringProperty(pnDecimalSymbol, value); }
  QString ThousandSeparator() { return GetStringProperty(pnThousandSeparator); }
  void SetThousandSeparator(const QString& value) { SetStringProperty(pnThousandSeparator, value); }
};

class TCMChartsDataSourceCustomChangeTypeField : public TCMChartsDataSourceCustomBaseField {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomChangeTypeField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomChangeTypeField();

  QString SrcFieldFullDisplayName() { return GetStringProperty(pnSrcFieldFullDisplayName); }
  void SetSrcFieldFullDisplayName(const QString& value) { SetStringProperty(pnSrcFieldFullDisplayName, value); }
  TCMChartsFieldType SrcFieldType() { return TCMChartsFieldType(GetIntProperty(pnSrcFieldType)); }
  void SetSrcFieldType(TCMChartsFieldType value) { SetIntProperty(pnSrcFieldType, value); }
  TDeverirHandle FieldDataFormat() { return GetObjectProperty(pnFieldDataFormat); }
  TCMChartsFieldType FieldType() { return TCMChartsFieldType(GetIntProperty(pnFieldType)); }
  void SetFieldType(TCMChartsFieldType value) { SetIntProperty(pnFieldType, value); }
  uint32_t PreviewsCount() { return GetListCountProperty(pnPreviews); }
  QString GetPreview(int64_t index) { return readString(pnPreviews, index); }
};

class TCMChartsDataSourceCustomSortedField : public TCMChartsDataSourceCustomBaseField {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomSortedField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomSortedField();

  QString SrcFieldFullDisplayName() { return GetStringProperty(pnSrcFieldFullDisplayName); }
  void SetSrcFieldFullDisplayName(const QString& value) { SetStringProperty(pnSrcFieldFullDisplayName, value); }
  // True: ordered by another field; false: by the custom value list.
  bool IsSortByField() { return GetBoolProperty(pnIsSortByField); }
  void SetIsSortByField(bool value) { SetBoolProperty(pnIsSortByField, value); }
  QString SortByFieldName() { return GetStringProperty(pnSortByFieldName); }
  void SetSortByFieldName(const QString& value) { SetStringProperty(pnSortByFieldName, value); }
  uint32_t SortedValuesCount() { return GetListCountProperty(pnSortedValues); }
  QString GetSortedValue(int64_t index) { return readString(pnSortedValues, index); }
  void addSortedValue(const QString& value, int64_t index) { insertString(pnSortedValues, value, index); }
  void removeAllSortedValues() { removeAllStrings(pnSortedValues); }
  QString SrcFieldErrorMsg() { return GetStringProperty(pnSrcFieldErrorMsg); }
  QString SortByFieldErrorMsg() { return GetStringProperty(pnSortByFieldErrorMsg); }
};

class TCMChartsDataSourceCustomCalculatedField : public TCMChartsDataSourceCustomBaseField {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomCalculatedField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMChartsDataSourceCustomCalculatedField();

  QString Body() { return GetStringProperty(pnBody); }
  void SetBody(const QString& value) { SetStringProperty(pnBody, value); }
  QString Preview() { return GetStringProperty(pnPreview); }
  void SetPreview(const QString& value) { SetStringProperty(pnPreview, value); }
  QString ErrorForPreview() { return GetStringProperty(pnErrorForPreview); }
  void SetErrorForPreview(const QString& value) { SetStringProperty(pnErrorForPreview, value); }
  uint32_t AvailableFunctionsCount() { return GetListCountProperty(pnAvailableFunctions); }
  TDeverirHandle GetAvailableFunction(int64_t index) { return readObject(pnAvailableFunctions, index); }
};

// A function a calculation may use, with its signature, description, parameters and example.
// Made directly by the calculated-field editor, one per available function; no type row. Its
// placeholders are the snippet's list.
class TCMChartsDataSourceCustomCalculatedFieldFunction : public TCMSnippet {
public:
  enum TFunctionProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomCalculatedFieldFunction.tbl"
#include "PropertyEnumerators.inc"
  };

  QString ParamString_Cache;
  QString FullName_Cache;
  QString Description_Cache;
  // One "name:  =value" line per parameter ("=--" for a parameter without a description).
  QStringList ParameterDescriptions_Cache;
  QString Example_Cache;
  QString FunctionType_Cache;
  bool IsStarred_Cache = false;
  // The editor's own index of the function; never sent to the core library.
  int32_t FunctionIndex = 0;

  uint32_t ParameterDescriptionKeysCount() { return GetListCountProperty(pnParameterDescriptionKeys); }
  uint32_t ParameterDescriptionValuesCount() { return GetListCountProperty(pnParameterDescriptionValues); }
  QString GetParameterDescriptionKey(int64_t index) { return readString(pnParameterDescriptionKeys, index); }
  QString GetParameterDescriptionValue(int64_t index) { return readString(pnParameterDescriptionValues, index); }
  bool IsStarred() { return GetBoolProperty(pnIsStarred); }
  void SetIsStarred(bool value) { SetBoolProperty(pnIsStarred, value); }

  // The snippet's caches, then the function's; the caller holds read access.
  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  // The parameter descriptions (key 31) as a copy.
  bool stringListHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QStringList& list) override;
};
