#pragma once

#include "engine/CMChartsTypes.h"

#include <QString>

#include <initializer_list>
#include <span>

// The names of a document value's types, in the order the type menus list them: the main types,
// then the rarer ones, then types a stored document may hold but no one gives a value.
struct TValueTypeName {
  TCMDatasetValueType Type;
  const char* Name;
};

inline constexpr TValueTypeName MainValueTypes[] = {
  {DatasetValueTypeArray, "Array"},       {DatasetValueTypeBinary, "Binary"},     {DatasetValueTypeBool, "Boolean"},
  {DatasetValueTypeDateTime, "DateTime"}, {DatasetValueTypeDocument, "Document"}, {DatasetValueTypeDouble, "Double"},
  {DatasetValueTypeInt32, "Int32"},       {DatasetValueTypeInt64, "Int64"},       {DatasetValueTypeNull, "Null"},
  {DatasetValueTypeOID, "Object ID"},     {DatasetValueTypeString, "String"},
};

inline constexpr TValueTypeName OtherValueTypes[] = {
  {DatasetValueTypeCode, "Code"},      {DatasetValueTypeCodeWScope, "Code with Scope"},
  {DatasetValueTypeDecimal128, "Decimal128"}, {DatasetValueTypeFunction, "Function"},
  {DatasetValueTypeMaxKey, "MaxKey"},  {DatasetValueTypeMD5, "MD5"},
  {DatasetValueTypeMinKey, "MinKey"},  {DatasetValueTypeRegex, "Regular Expression"},
  {DatasetValueTypeUser, "User"},      {DatasetValueTypeUUID, "UUID"},
};

inline constexpr TValueTypeName ReadOnlyValueTypes[] = {
  {DatasetValueTypeUndefined, "Undefined"}, {DatasetValueTypeDBPointer, "DBPointer"},
  {DatasetValueTypeSymbol, "Symbol"},       {DatasetValueTypeTimestamp, "Timestamp"},
  {DatasetValueTypeDBRef, "DBRef"},
};

// The type's name; empty for a type none of the tables names.
inline QString ValueTypeName(TCMDatasetValueType type)
{
  for (const std::span<const TValueTypeName> table : {std::span<const TValueTypeName>(MainValueTypes),
                                                      std::span<const TValueTypeName>(OtherValueTypes),
                                                      std::span<const TValueTypeName>(ReadOnlyValueTypes)})
    for (const TValueTypeName& item : table)
      if (item.Type == type)
        return QString::fromLatin1(item.Name);
  return {};
}
