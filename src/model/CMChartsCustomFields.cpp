/*
 * Gives each kind of custom field its own numbers for the four shared properties and caches what
 * the editor shows of a calculation function. A mapped accessor of the base field passes a key,
 * GetPropertyIndex turns it into the number the constructor stored, and so one accessor serves all
 * five kinds. For a function, fetchProperties builds the parameter lines that stringListHandle
 * later hands out.
 */
#include "model/CMChartsCustomFields.h"

#include "model/CMObjectType.h"

using namespace Qt::StringLiterals;

int32_t TCMChartsDataSourceCustomBaseField::GetPropertyIndex(int32_t key)
{
  // The same key gives different numbers by kind: kIsBroken is 9 for a mapped field but 4 for a
  // calculated one. Other keys go to the base class.
  switch (key) {
  case kFieldUUID:
    return FFieldUUIDPropertyIndex;
  case kFieldDisplayName:
    return FFieldDisplayNamePropertyIndex;
  case kIsBroken:
    return FIsBrokenPropertyIndex;
  case kErrorMsg:
    return FErrorMsgPropertyIndex;
  default:
    return TCMBase::GetPropertyIndex(key);
  }
}

void TCMChartsDataSourceCustomBaseField::SetSharedPropertyNumbers(int32_t fieldUUID, int32_t fieldDisplayName,
                                                                  int32_t isBroken, int32_t errorMsg)
{
  FFieldUUIDPropertyIndex = fieldUUID;
  FFieldDisplayNamePropertyIndex = fieldDisplayName;
  FIsBrokenPropertyIndex = isBroken;
  FErrorMsgPropertyIndex = errorMsg;
}

TCMChartsDataSourceCustomConcatField::TCMChartsDataSourceCustomConcatField() { SetSharedPropertyNumbers(3, 4, 6, 7); }

TCMChartsDataSourceCustomMappedField::TCMChartsDataSourceCustomMappedField() { SetSharedPropertyNumbers(6, 7, 9, 10); }

void TCMChartsDataSourceCustomMappedField::addRule(int64_t index)
{
  insertNewObject(pnRules, TCMObjectType::ChartsDataSourceCustomMappedFieldRule, index);
}

TCMChartsDataSourceCustomChangeTypeField::TCMChartsDataSourceCustomChangeTypeField()
{
  SetSharedPropertyNumbers(3, 4, 6, 7);
}

TCMChartsDataSourceCustomSortedField::TCMChartsDataSourceCustomSortedField() { SetSharedPropertyNumbers(1, 2, 7, 8); }

TCMChartsDataSourceCustomCalculatedField::TCMChartsDataSourceCustomCalculatedField()
{
  SetSharedPropertyNumbers(1, 2, 4, 5);
}

void TCMChartsDataSourceCustomCalculatedFieldFunction::fetchProperties()
{
  TCMSnippet::fetchProperties();
  ParamString_Cache = readString(pnParamString, -1);
  FullName_Cache = readString(pnFullName, -1);
  Description_Cache = readString(pnDescription, -1);
  TCMInfoLines lines;
  // Keys and values are parallel lists paired by index, and the count of keys sets the length. Key
  // "n" with value "5" becomes "n:  =5".
  for (uint32_t i = 0, n = ParameterDescriptionKeysCount(); i < n; ++i)
    AddInfoLine(lines, GetParameterDescriptionKey(i) + u":  "_s, GetParameterDescriptionValue(i), 0);
  // Emptied first, as a second fetch would otherwise append the same lines again.
  ParameterDescriptions_Cache.clear();
  for (const TCMInfoLine& line : lines)
    ParameterDescriptions_Cache.append(line.Text);
  Example_Cache = readString(pnExample, -1);
  FunctionType_Cache = readString(pnFunctionType, -1);
  IsStarred_Cache = IsStarred();
  addObjectInfoDict(pnDescription, &Description_Cache);
  addObjectInfoDict(pnParameterDescriptionValues, &ParameterDescriptions_Cache);
  addObjectInfoDict(pnExample, &Example_Cache);
}

bool TCMChartsDataSourceCustomCalculatedFieldFunction::stringListHandle(int32_t objectEnum, TCMFieldPointer,
                                                                        QStringList& list)
{
  // Answers the formatted lines, not the raw values stored under this number; for another number
  // the caller's list stays untouched.
  if (objectEnum != pnParameterDescriptionValues)
    return false;
  list = ParameterDescriptions_Cache;
  return true;
}
