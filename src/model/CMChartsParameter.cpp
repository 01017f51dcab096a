/*
 * Caches a parameter's properties and supplies their texts for the information pane. Fetching
 * stores the values and registers pointers to the cache fields under their property numbers;
 * formatting later turns a registered key into text. The data type and allowed-value type are
 * cached as enum values and become localized words only when asked for.
 */
#include "model/CMChartsParameter.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

TCMChartsParameter::TCMChartsParameter() { FNamePropertyIndex = pnName; }

QString TCMChartsParameter::DataTypeStr_Cache() const
{
  switch (FDataType_Cache) {
  case ChartsFieldTypeDouble:
    return rsChartsValueNumber;
  case ChartsFieldTypeString:
    return rsChartsValueString;
  case ChartsFieldTypeDate:
    return rsChartsValueDate;
  case ChartsFieldTypeTime:
    return rsChartsValueTime;
  case ChartsFieldTypeDateTime:
    return rsChartsValueDateTime;
  default:
    return QString();
  }
}

QString TCMChartsParameter::AllowedValueTypeStr_Cache() const
{
  switch (FAllowedValueType_Cache) {
  case ChartsParameterAllowedValueTypeAny:
    return rsChartsAllowedAny;
  case ChartsParameterAllowedValueTypeList:
    return rsChartsAllowedList;
  case ChartsParameterAllowedValueTypeRange:
    return rsChartsAllowedRange;
  }
  return QString();
}

QString TCMChartsParameter::GetRemarks() { return GetStringProperty(pnRemarks); }

void TCMChartsParameter::fetchProperties()
{
  FName_Cache = Name();
  FSupportLevels_Cache = SupportLevels();
  // A text set before the fetch is lost here, so it has to be filled in afterwards. The pointer
  // registered below refers to the field itself and therefore sees the later text.
  FSupportLevelsDisplayName_Cache.clear();
  FDataType_Cache = DataType();
  FCurrentValue_Cache = CurrentValue();
  FDisplayCurrentValue_Cache = DisplayCurrentValue();
  FAllowedValueType_Cache = AllowedValueType();
  FRemarks_Cache = GetRemarks();
  addObjectInfoDict(pnSupportLevels, &FSupportLevelsDisplayName_Cache);
  addObjectInfoDict(pnDataType, &FDataType_Cache);
  addObjectInfoDict(pnDisplayCurrentValue, &FDisplayCurrentValue_Cache);
  addObjectInfoDict(pnAllowedValueType, &FAllowedValueType_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

void TCMChartsParameter::getObjectInfo(TCMInfoLines& AInfo) { getObjectInfoGeneral(AInfo); }

bool TCMChartsParameter::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnSupportLevels:
    // Without a string behind the pointer HandledString keeps its old content, yet the key still
    // counts as handled.
    if (const QString* text = objectPointer.As<QString>())
      HandledString = *text;
    return true;
  case pnDataType:
    // The text comes from the member cache, not from the pointer. With ChartsFieldTypeDate cached
    // it is the date word; a type without a word gives empty text and still returns true.
    HandledString = DataTypeStr_Cache();
    return true;
  case pnAllowedValueType:
    HandledString = AllowedValueTypeStr_Cache();
    return true;
  // The current value and the remarks are registered too but end up here, as their caches are
  // already plain text.
  default:
    return false;
  }
}

QString TCMChartsParameter::GetObjectTypeString() { return rsChartsParameter; }

int32_t TCMChartsParameter::GetImageIndex() { return ImageIndex; }

QString TCMChartsParameter::GetImage64Str() { return u"PARAMETERS_64"_s; }
