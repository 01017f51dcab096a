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
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomFieldItem.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsDataSourceCustomConcatField : public TCMChartsDataSourceCustomBaseField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomConcatField.tbl"
#include "model/PropertyMembers.inc"
  TCMChartsDataSourceCustomConcatField();
};

enum TCMChartsDataSourceCustomFieldMappingMethod : int32_t {
  ChartsDataSourceCustomFieldMappingMethodSingle = 0,
  ChartsDataSourceCustomFieldMappingMethodSet = 1,
  ChartsDataSourceCustomFieldMappingMethodRange = 2,
};

// One rule of a mapped field: a single value, a set of values or a range, and what it maps to.
class TCMChartsDataSourceCustomMappedFieldRule : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedFieldRule.tbl"
#include "model/PropertyMembers.inc"

  // Appends; values keep the order they were added in.
  void addSourceValue(const QString& value) { insertString(pnSourceValues, value, -1); }
  void removeAllSourceValues() { removeAllStrings(pnSourceValues); }
};

class TCMChartsDataSourceCustomMappedField : public TCMChartsDataSourceCustomBaseField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedField.tbl"
#include "model/PropertyMembers.inc"
  TCMChartsDataSourceCustomMappedField();

  // A new rule at the index (-1 appends).
  void addRule(int64_t index);
  void removeRuleAtIndex(int64_t index) { removeObjectAtIndex(pnRules, index, true); }
  void removeAllRules() { removeAllObjects(pnRules, true); }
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
#define DEVERIR_PROPERTY_TABLE "properties/charts/FieldDataFormat.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsDataSourceCustomChangeTypeField : public TCMChartsDataSourceCustomBaseField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomChangeTypeField.tbl"
#include "model/PropertyMembers.inc"
  TCMChartsDataSourceCustomChangeTypeField();
};

class TCMChartsDataSourceCustomSortedField : public TCMChartsDataSourceCustomBaseField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomSortedField.tbl"
#include "model/PropertyMembers.inc"
  TCMChartsDataSourceCustomSortedField();

  void addSortedValue(const QString& value, int64_t index) { insertString(pnSortedValues, value, index); }
  void removeAllSortedValues() { removeAllStrings(pnSortedValues); }
};

class TCMChartsDataSourceCustomCalculatedField : public TCMChartsDataSourceCustomBaseField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomCalculatedField.tbl"
#include "model/PropertyMembers.inc"
  TCMChartsDataSourceCustomCalculatedField();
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
