// The objects of a data source's custom fields, numbered as the core library numbers them: one
// object per field, of its kind's type, its settings as properties. A data source holds one per
// field; an editor writes a working object, which the engine reads back into a field definition.
//
// A concatenated field's Body is its items written in the expression language
// (docs/expressions.md): field references and texts joined by "&", as [region] & ' / ' & [city].
//
// Threads: any thread.
#pragma once

#include "model/EngineWorkspaceFile.h"
#include "cc_engine.h"

#include <QString>

#include <optional>

namespace Engine {

namespace CustomFieldType {
inline constexpr int32_t Base = 89, Calculated = 90, CalculatedFunction = 91, ChangeType = 92, Concat = 93,
                         Item = 94, Mapped = 95, MappedRule = 96, Sorted = 97, DataFormat = 126;
} // namespace CustomFieldType

// The numbers of the four properties every kind has, which sit elsewhere in each kind.
struct TCustomFieldBaseProps {
  int32_t FieldUUID = -1;
  int32_t FieldDisplayName = -1;
  int32_t IsBroken = -1;
  int32_t ErrorMsg = -1;
};
TCustomFieldBaseProps CustomFieldBaseProps(int32_t type);

namespace ConcatFieldProp {
inline constexpr int32_t Body = 1, SetNullIfAllFieldValuesAreNullOrEmpty = 2, Preview = 8, ErrorForPreview = 9;
} // namespace ConcatFieldProp
namespace MappedFieldProp {
inline constexpr int32_t SrcFieldFullDisplayName = 0, Rules = 1, CaseSensitiveCompare = 2, UseCustomDefaultValue = 3,
                         CustomDefaultValue = 4, IsCustomDefaultValueNull = 5;
} // namespace MappedFieldProp
namespace MappedRuleProp {
inline constexpr int32_t MappingMethod = 1, SourceValues = 2, IncludeLowerBound = 3, IncludeUpperBound = 4,
                         MappedValue = 5;
// Engine-own: the rule maps to NULL (its MappedValue is then not used).
inline constexpr int32_t MappedValueIsNull = 1000;
} // namespace MappedRuleProp
namespace ChangeTypeFieldProp {
inline constexpr int32_t SrcFieldFullDisplayName = 0, SrcFieldType = 1, FieldDataFormat = 2, FieldType = 5,
                         Previews = 8;
inline constexpr int32_t OwnedDataFormat = 1000;
} // namespace ChangeTypeFieldProp
namespace DataFormatProp {
inline constexpr int32_t DateOrder = 0, DateTimeOrder = 1, DateDelimiter = 2, TimeDelimiter = 3, DecimalSymbol = 4,
                         ThousandSeparator = 5;
} // namespace DataFormatProp
namespace SortedFieldProp {
inline constexpr int32_t SrcFieldFullDisplayName = 0, IsSortByField = 4, SortByFieldName = 5, SortedValues = 6,
                         SrcFieldErrorMsg = 9, SortByFieldErrorMsg = 10;
} // namespace SortedFieldProp
namespace CalculatedFieldProp {
inline constexpr int32_t Body = 0, Preview = 6, ErrorForPreview = 7, AvailableFunctions = 8;
} // namespace CalculatedFieldProp

// A function a calculated field may use (object type 91, a snippet with the function's texts).
namespace CalculatedFunctionProp {
inline constexpr int32_t Name = 1, Placeholders = 26, ParamString = 27, FullName = 28, Description = 29,
                         ParameterKeys = 30, ParameterValues = 31, Example = 32, FunctionType = 33, IsStarred = 34;
} // namespace CalculatedFunctionProp

void RegisterCustomFieldTypes();

// Fills a calculated field's list of available functions: one object per function of the
// expression language (docs/expressions.md), in the language's order, each starred as the user
// left it; its placeholders are the arguments in the full name (UTF-8 offsets).
void WriteAvailableFunctions(TDeverirHandle calculated);
// The functions the user starred, by full name, kept per user in "starred-functions.json" in the
// engine's data folder. Starring a name that is no function's, or a list that cannot be saved,
// answers false and changes nothing.
bool SetFunctionStarred(const QString& fullName, bool starred);
bool UnstarAllFunctions();
QStringList StarredFunctions();

int32_t CustomFieldTypeOf(TCustomFieldKind kind);
// Nothing for a type that is no custom field's.
std::optional<TCustomFieldKind> CustomFieldKindOf(int32_t type);
bool IsCustomFieldType(int32_t type);

// Writes the field's settings into an object of its kind's type (its identifier is its name).
void WriteCustomFieldObject(TDeverirHandle object, const TCustomField& field);
// The field an object describes; what is wrong with it (a body that does not read, a range rule
// without two bounds) as a text naming the place, and then field is left half-read.
QString ReadCustomFieldObject(TDeverirHandle object, TCustomField& field);

// A concatenation's items as a body, and back.
QString ConcatBodyText(const std::vector<TCustomFieldItem>& items);
QString ParseConcatBody(const QString& body, std::vector<TCustomFieldItem>& items);

} // namespace Engine
