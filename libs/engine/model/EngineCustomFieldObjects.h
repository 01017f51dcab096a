// The objects of a data source's custom fields, numbered as the core library numbers them: one
// object per field, of its kind's type, its settings as properties. A data source holds one per
// field; an editor writes a working object, which the engine reads back into a field definition.
//
// A concatenated field's Body is its items written in the expression language
// (docs/expressions.md): field references and texts joined by "&", as [region] & ' / ' & [city].
//
// Threads: any thread.
#pragma once

#include "PropertyNumbers.h"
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

// An item of a concatenated field's body: a field or a text.
namespace CustomFieldItemProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomFieldItem.tbl"
#include "PropertyConstants.inc"
} // namespace CustomFieldItemProp
namespace ConcatFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomConcatField.tbl"
#include "PropertyConstants.inc"
} // namespace ConcatFieldProp
namespace MappedFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedField.tbl"
#include "PropertyConstants.inc"
} // namespace MappedFieldProp
namespace MappedRuleProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomMappedFieldRule.tbl"
#include "PropertyConstants.inc"
} // namespace MappedRuleProp
namespace ChangeTypeFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomChangeTypeField.tbl"
#include "PropertyConstants.inc"
} // namespace ChangeTypeFieldProp
namespace DataFormatProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/FieldDataFormat.tbl"
#include "PropertyConstants.inc"
} // namespace DataFormatProp
namespace SortedFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomSortedField.tbl"
#include "PropertyConstants.inc"
} // namespace SortedFieldProp
namespace CalculatedFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomCalculatedField.tbl"
#include "PropertyConstants.inc"
} // namespace CalculatedFieldProp

// A function a calculated field may use (object type 91, a snippet with the function's texts).
namespace CalculatedFunctionProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/CustomCalculatedFieldFunction.tbl"
#include "PropertyConstants.inc"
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
