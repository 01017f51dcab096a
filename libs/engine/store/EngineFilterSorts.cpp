/*
 * Turns filter, sort and projection lists into JSON clipboard text and back. One field table per
 * item type drives type registration, writing and strict reading, so the three agree on
 * properties, kinds and keys. A paste goes through two stages: the text is parsed completely into
 * TPastedItem values, and only then is the list opened and written, which is why a refused text
 * changes nothing. Detached instances are recorded in a locked set, and only handles in that set
 * can be dropped here.
 */
#include "store/EngineFilterSorts.h"

#include "store/EngineObjectStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <span>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using enum TPropertyKind;

// The values of an item as the clipboard text names them.
struct TFilterSortField {
  int32_t Property;
  TPropertyKind Kind;
  const char* Key;
};

// A row added here is at once registered, copied and pasted. The keys are part of the clipboard
// text: the reader ignores keys it does not know, so text written under an earlier key would still
// paste, but without that value. Child filters are absent because they are objects, not plain
// values, and are handled separately.
constexpr TFilterSortField FilterFields[] = {
  {FilterProp::Value1, Text, "value1"},
  {FilterProp::Value2, Text, "value2"},
  {FilterProp::Criteria, Int32, "criteria"},
  {FilterProp::FieldName, Text, "fieldName"},
  {FilterProp::FieldType, Int32, "fieldType"},
  {FilterProp::Operator, Int32, "operator"},
  {FilterProp::Enable, Bool, "enable"},
  {FilterProp::Negate, Bool, "negate"},
  {FilterProp::ValueType, Int32, "valueType"},
  {FilterProp::TagGroup, Text, "tagGroup"},
  {FilterProp::DynamicDateTime, Int32, "dynamicDateTime"},
  {FilterProp::DynamicDateTimeUnit, Int32, "dynamicDateTimeUnit"},
};

constexpr TFilterSortField SortFields[] = {
  {SortProp::FieldName, Text, "fieldName"}, {SortProp::SortType, Int32, "sortType"},
  {SortProp::IsCustom, Bool, "isCustom"},   {SortProp::Enable, Bool, "enable"},
  {SortProp::SubInfo, Text, "subInfo"},
};

constexpr TFilterSortField ProjectionFields[] = {{ProjectionProp::FieldName, Text, "fieldName"},
                                                 {ProjectionProp::IsCustom, Bool, "isCustom"},
                                                 {ProjectionProp::Enable, Bool, "enable"}};

const QString FilterSortClipboardFormat = u"deverir-filter-sort"_s;

// Anything other than a filter or projection gets the sort fields, so callers must have settled
// the type beforehand.
std::span<const TFilterSortField> FilterSortFieldsOf(int32_t itemType)
{
  switch (itemType) {
  case ObjectTypeNumber::Filter:
    return FilterFields;
  case ObjectTypeNumber::Projection:
    return ProjectionFields;
  default:
    return SortFields;
  }
}

// The same fallback as above: an unknown list type yields Sort. The clipboard functions therefore
// test IsFilterSortList before they call this.
int32_t FilterSortItemTypeOf(int32_t listType)
{
  switch (listType) {
  case ObjectTypeNumber::Filters:
    return ObjectTypeNumber::Filter;
  case ObjectTypeNumber::Projections:
    return ObjectTypeNumber::Projection;
  default:
    return ObjectTypeNumber::Sort;
  }
}

bool IsFilterSortList(int32_t type)
{
  return type == ObjectTypeNumber::Filters || type == ObjectTypeNumber::Sorts || type == ObjectTypeNumber::Projections;
}

TPropertyDefs FilterSortItemDefinitions(int32_t itemType)
{
  TPropertyDefs defs;
  for (const TFilterSortField& field : FilterSortFieldsOf(itemType))
    defs[field.Property] = {field.Kind};
  // Filters hold children of their own type, which is what makes nested bracket groups possible.
  if (itemType == ObjectTypeNumber::Filter)
    defs[FilterProp::ChildFilters] = {Objects, TObjectType(ObjectTypeNumber::Filter)};
  return defs;
}

// The instances made for copying and pasting: only these are freed by handle.
std::mutex FilterSortInstancesLock;
std::set<TDeverirHandle> FilterSortInstances;

QJsonArray FilterSortItemsJson(TDeverirHandle accessor, int32_t property, int32_t itemType, int depth);

// Opens its own read access on the item and closes it before returning. An item that cannot be
// opened still gives an empty object, so it keeps its place in the array. A property without a
// value is left out instead of being written as null.
QJsonObject FilterSortItemJson(TDeverirHandle item, int32_t itemType, int depth)
{
  QJsonObject json;
  const TDeverirHandle accessor = BeginAccess(item, TAccessKind::Read);
  if (!accessor)
    return json;
  for (const TFilterSortField& field : FilterSortFieldsOf(itemType)) {
    const std::optional<TPropertyValue> value = ReadProperty(accessor, field.Property, -1);
    if (!value)
      continue;
    const QString key = QString::fromLatin1(field.Key);
    // The type actually held in the value decides how it is written; a value of a type other than
    // these three is omitted.
    if (const auto* text = std::get_if<QString>(&*value))
      json.insert(key, *text);
    else if (const auto* number = std::get_if<int32_t>(&*value))
      json.insert(key, *number);
    else if (const auto* flag = std::get_if<bool>(&*value))
      json.insert(key, *flag);
  }
  // Keeps the text within what ReadPastedItems accepts. Items of the list itself are at depth 1; a
  // filter at depth 15 writes its children at 16, while one at depth 16 leaves its children out.
  if (itemType == ObjectTypeNumber::Filter && depth < MaxFilterDepth) {
    const QJsonArray children = FilterSortItemsJson(accessor, FilterProp::ChildFilters, itemType, depth + 1);
    if (!children.isEmpty())
      json.insert(u"children"_s, children);
  }
  EndAccess(accessor);
  return json;
}

QJsonArray FilterSortItemsJson(TDeverirHandle accessor, int32_t property, int32_t itemType, int depth)
{
  QJsonArray items;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, property, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles)
      items.append(FilterSortItemJson(item, itemType, depth));
  return items;
}

// An item read from a clipboard text, checked whole before anything is written.
struct TPastedItem {
  TValueMap Values;
  // Filled only for filters; the reader refuses children on other items.
  std::vector<TPastedItem> Children;
};

// Declared ahead because the two readers call each other, once per nesting level.
std::optional<TPastedItem> ReadPastedItem(const QJsonValue& value, int32_t itemType, int depth);

// Nothing and an empty vector differ: an empty array is a valid list without items, while a
// missing or non-array value is refused. One bad element refuses the whole array.
std::optional<std::vector<TPastedItem>> ReadPastedItems(const QJsonValue& value, int32_t itemType, int depth)
{
  if (!value.isArray() || depth > MaxFilterDepth)
    return std::nullopt;
  std::vector<TPastedItem> items;
  for (const QJsonValue& element : value.toArray()) {
    std::optional<TPastedItem> item = ReadPastedItem(element, itemType, depth);
    if (!item)
      return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

std::optional<TPastedItem> ReadPastedItem(const QJsonValue& value, int32_t itemType, int depth)
{
  if (!value.isObject())
    return std::nullopt;
  const QJsonObject json = value.toObject();
  TPastedItem item;
  for (const TFilterSortField& field : FilterSortFieldsOf(itemType)) {
    const QJsonValue entry = json.value(QString::fromLatin1(field.Key));
    // A missing key is no error; the property is simply not set on the new object. A key that is
    // present with null is refused below, as null matches none of the kinds.
    if (entry.isUndefined())
      continue;
    if (field.Kind == Text && entry.isString()) {
      item.Values[field.Property] = entry.toString();
    } else if (field.Kind == Bool && entry.isBool()) {
      // JSON has one number type, so whole numbers are recognised by value: 3 and 3.0 pass, 3.5
      // and 2147483648 do not. The range must be tested before the cast, because converting a
      // double that does not fit into int32_t is undefined.
      item.Values[field.Property] = entry.toBool();
    } else if (field.Kind == Int32 && entry.isDouble() && std::trunc(entry.toDouble()) == entry.toDouble() &&
               entry.toDouble() >= std::numeric_limits<int32_t>::min() &&
               entry.toDouble() <= std::numeric_limits<int32_t>::max()) {
      item.Values[field.Property] = int32_t(entry.toDouble());
    } else {
      return std::nullopt;
    }
  }
  const QJsonValue children = json.value(u"children"_s);
  if (!children.isUndefined()) {
    // Even an empty children array is refused on a sort or projection. On a filter at depth 16 it
    // is refused too, since it would be read at depth 17; the writer omits empty arrays, so its
    // own text does not run into this.
    if (itemType != ObjectTypeNumber::Filter)
      return std::nullopt;
    std::optional<std::vector<TPastedItem>> read = ReadPastedItems(children, itemType, depth + 1);
    if (!read)
      return std::nullopt;
    item.Children = std::move(*read);
  }
  return item;
}

// Creates the items in order with their values, then descends into each one that has children. The
// checks are already done, so this stage has no result to report.
void WritePastedItems(TDeverirHandle accessor, int32_t property, int32_t itemType,
                      const std::vector<TPastedItem>& items)
{
  for (const TPastedItem& item : items) {
    const TDeverirHandle child = InsertNewObjectWith(accessor, property, itemType, -1, item.Values);
    if (item.Children.empty() || !child)
      continue;
    // Children belong to the new item, so they need an access on that item; the parent's access
    // stays open meanwhile.
    const TDeverirHandle childAccessor = BeginAccess(child, TAccessKind::ReadWrite);
    WritePastedItems(childAccessor, FilterProp::ChildFilters, itemType, item.Children);
    if (childAccessor)
      EndAccess(childAccessor);
  }
}

} // namespace

void RegisterFilterSortTypes()
{
  // Registration runs once per process however many threads arrive together, and later callers
  // wait until it has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(ObjectTypeNumber::Filter, FilterSortItemDefinitions(ObjectTypeNumber::Filter));
    RegisterObjectType(ObjectTypeNumber::Filters,
                       {{FilterSortProp::Items, {Objects, TObjectType(ObjectTypeNumber::Filter)}}});
    RegisterObjectType(ObjectTypeNumber::Sort, FilterSortItemDefinitions(ObjectTypeNumber::Sort));
    RegisterObjectType(ObjectTypeNumber::Sorts,
                       {{FilterSortProp::Items, {Objects, TObjectType(ObjectTypeNumber::Sort)}}});
    RegisterObjectType(ObjectTypeNumber::Projection, FilterSortItemDefinitions(ObjectTypeNumber::Projection));
    RegisterObjectType(ObjectTypeNumber::Projections,
                       {{FilterSortProp::Items, {Objects, TObjectType(ObjectTypeNumber::Projection)}},
                        {FilterSortProp::ProjectionType, {Int32}},
                        {FilterSortProp::ExcludeUnderScoreID, {Bool}}});
  });
}

TDeverirHandle CreateFilterSortInstance(int32_t type)
{
  if (!IsFilterSortList(type))
    return 0;
  // The types must be registered before an object of them can be created, so a caller need not
  // have done it.
  RegisterFilterSortTypes();
  const TDeverirHandle instance = CreateObject(TObjectType(type), 0);
  if (instance) {
    const std::lock_guard lock(FilterSortInstancesLock);
    FilterSortInstances.insert(instance);
  }
  return instance;
}

void DropFilterSortInstance(TDeverirHandle instance)
{
  {
    // The lock covers only the set, not the destruction. Erasing first also decides who destroys:
    // if two threads drop the same handle, one finds it and the other returns. Nil is never in the
    // set and is ignored.
    const std::lock_guard lock(FilterSortInstancesLock);
    if (FilterSortInstances.erase(instance) == 0)
      return;
  }
  DestroyObject(instance);
}

QString FilterSortClipboardText(TDeverirHandle list)
{
  const int32_t type = ObjectTypeOf(list);
  if (!IsFilterSortList(type))
    return {};
  const TDeverirHandle accessor = BeginAccess(list, TAccessKind::Read);
  if (!accessor)
    return {};
  QJsonObject json;
  json.insert(u"format"_s, FilterSortClipboardFormat);
  json.insert(u"type"_s, type);
  // The list's own items count as depth 1, the same start WriteClipboardText uses for reading.
  json.insert(u"items"_s, FilterSortItemsJson(accessor, FilterSortProp::Items, FilterSortItemTypeOf(type), 1));
  EndAccess(accessor);
  return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

namespace {

// Shared by pasting and replacing. The order matters: the list's type, the text's format and type,
// and every item are checked before write access begins, so each refusal leaves the list as it
// was.
bool WriteClipboardText(const QString& text, TDeverirHandle list, bool replace)
{
  const int32_t type = ObjectTypeOf(list);
  if (!IsFilterSortList(type))
    return false;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  // A failed parse or a text that is no object gives an empty object here, whose missing format
  // then fails the test below.
  const QJsonObject json = document.object();
  if (error.error != QJsonParseError::NoError || json.value(u"format"_s).toString() != FilterSortClipboardFormat ||
      json.value(u"type"_s).toInt(-1) != type)
    return false;
  const std::optional<std::vector<TPastedItem>> items =
    ReadPastedItems(json.value(u"items"_s), FilterSortItemTypeOf(type), 1);
  if (!items)
    return false;
  const TDeverirHandle accessor = BeginAccess(list, TAccessKind::ReadWrite);
  if (!accessor)
    return false;
  // Old items go only now, when the new ones are known to be readable. Replacing with an empty
  // items array therefore clears the list.
  if (replace)
    RemoveAllObjects(0, accessor, FilterSortProp::Items, false);
  WritePastedItems(accessor, FilterSortProp::Items, FilterSortItemTypeOf(type), *items);
  EndAccess(accessor);
  return true;
}

} // namespace

bool PasteFilterSortClipboardText(const QString& text, TDeverirHandle list)
{
  return WriteClipboardText(text, list, false);
}

bool ReplaceFilterSortItems(const QString& text, TDeverirHandle list) { return WriteClipboardText(text, list, true); }

// Projections are accepted as well as filters and sorts. The result passes the checks of
// ReplaceFilterSortItems for a list of the same type.
QString EmptyFilterSortText(int32_t type)
{
  if (!IsFilterSortList(type))
    return {};
  QJsonObject json;
  json.insert(u"format"_s, FilterSortClipboardFormat);
  json.insert(u"type"_s, type);
  json.insert(u"items"_s, QJsonArray());
  return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Wraps the bare array in the clipboard envelope. For example, [{"enable":true}] becomes the items
// of an empty filter text, which is then pasted into a new instance, so the rows meet the same
// field, range and depth checks as a paste.
TDeverirHandle FilterListOfRows(const QByteArray& rows)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(rows, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray())
    return 0;
  // The rows are read through a detached list, the one strict reader of filter rows.
  const TDeverirHandle instance = CreateFilterSortInstance(ObjectTypeNumber::Filters);
  QJsonObject text = QJsonDocument::fromJson(EmptyFilterSortText(ObjectTypeNumber::Filters).toUtf8()).object();
  text.insert(u"items"_s, document.array());
  if (ReplaceFilterSortItems(QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)), instance))
    return instance;
  // On refusal the instance has no owner who knows its handle, so it must be dropped here or it
  // would stay in the store.
  DropFilterSortInstance(instance);
  return 0;
}

// Builds the whole list in the store and drops it again, so it costs as much as reading the rows.
// The comparison after the drop looks only at the handle's number, not at the object.
bool AreFilterRows(const QByteArray& rows)
{
  const TDeverirHandle list = FilterListOfRows(rows);
  DropFilterSortInstance(list);
  return list != 0;
}

} // namespace Engine
