/*
 * Translates custom field definitions into objects with numbered properties and back, and keeps
 * the user's starred functions in a JSON file. One table ties each kind of field to its object
 * type and to the numbers of the properties all kinds share; registering, writing and reading look
 * them up there. WriteCustomFieldObject and ReadCustomFieldObject are counterparts, with a
 * concatenation passing through a text body that ConcatBodyText writes and ParseConcatBody reads.
 * The reading functions return an error text, which is empty on success. WriteAvailableFunctions
 * lists the expression functions below a calculated field, marked with their stars.
 */
#include "model/EngineCustomFieldObjects.h"

#include "store/EngineCallbacks.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineDataFiles.h"
#include "model/EngineExpressions.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineSnippets.h"
#include "store/EngineTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using enum TPropertyKind;

// One row of the table between definitions and objects. Base holds the numbers of the shared
// properties, which differ from type to type, so they must be looked up by type and cannot be
// constants.
struct TKindType {
  TCustomFieldKind Kind;
  int32_t Type;
  TCustomFieldBaseProps Base;
};

// The inner braces fill TCustomFieldBaseProps in the order its members are declared. A row's
// numbers must not meet one of the type's own properties, because WithBase would overwrite that
// property's definition. A new kind needs a row here before it can be registered with its shared
// properties, written or read.
const TKindType KindTypes[] = {
  {TCustomFieldKind::Concat, CustomFieldType::Concat, {3, 4, 6, 7}},
  {TCustomFieldKind::Mapped, CustomFieldType::Mapped, {6, 7, 9, 10}},
  {TCustomFieldKind::ChangeType, CustomFieldType::ChangeType, {3, 4, 6, 7}},
  {TCustomFieldKind::Sorted, CustomFieldType::Sorted, {1, 2, 7, 8}},
  {TCustomFieldKind::Calculated, CustomFieldType::Calculated, {1, 2, 4, 5}},
};

// Adds the shared properties to a type's own ones at the numbers its table row gives. A negative
// FieldUUID marks a type without such numbers, whose definitions are returned unchanged.
TPropertyDefs WithBase(int32_t type, TPropertyDefs defs)
{
  const TCustomFieldBaseProps base = CustomFieldBaseProps(type);
  if (base.FieldUUID < 0)
    return defs;
  defs[base.FieldUUID] = {Text};
  defs[base.FieldDisplayName] = {Text};
  defs[base.IsBroken] = {Bool};
  defs[base.ErrorMsg] = {Text};
  return defs;
}

// The field's name serves as its identifier too, so writing a renamed field changes both. Writing
// also resets the broken mark and its message. The type must have a row in KindTypes, as its
// numbers are used without a check.
void WriteBase(TObjectWriter& writer, int32_t type, const TCustomField& field)
{
  const TCustomFieldBaseProps base = CustomFieldBaseProps(type);
  writer.Set(base.FieldUUID, field.Name);
  writer.Set(base.FieldDisplayName, field.Name);
  writer.Set(base.IsBroken, false);
  writer.Set(base.ErrorMsg, QString());
}

void WriteTexts(TObjectWriter& writer, int32_t property, const std::vector<QString>& texts)
{
  // Add appends, so without clearing first a second write would leave the old texts in front of
  // the new ones.
  writer.ClearTexts(property);
  for (const QString& text : texts)
    writer.Add(property, text);
}

void WriteRule(TDeverirHandle rule, const TMappedFieldRule& written)
{
  using namespace MappedRuleProp;
  TObjectWriter writer(rule);
  writer.Set(MappingMethod, int32_t(written.Method));
  WriteTexts(writer, SourceValues, written.SourceValues);
  writer.Set(IncludeLowerBound, written.IncludeLowerBound);
  writer.Set(IncludeUpperBound, written.IncludeUpperBound);
  writer.Set(MappedValue, written.MappedValue);
  writer.Set(MappedValueIsNull, written.MappedValueIsNull);
}

void WriteDataFormat(TDeverirHandle format, const TFieldDataFormat& written)
{
  using namespace DataFormatProp;
  TObjectWriter writer(format);
  writer.Set(DateOrder, int32_t(written.DateOrder));
  // Written as a fixed 0; ReadChangeType does not read it back.
  writer.Set(DateTimeOrder, int32_t(0));
  writer.Set(DateDelimiter, written.DateDelimiter);
  writer.Set(TimeDelimiter, written.TimeDelimiter);
  writer.Set(DecimalSymbol, written.DecimalSymbol);
  writer.Set(ThousandSeparator, written.ThousandSeparator);
}

std::vector<QString> ReadTexts(TDeverirHandle object, int32_t property)
{
  // A property that was never set reads as an empty list, which the callers then judge by its
  // size.
  return ReadPlain<TTextList>(object, property).value_or(TTextList());
}

// Fills the rule and returns an empty text, or returns what is wrong with it. The index counts
// from 0 and the message from 1: index 1 with the Range method and a single source value gives
// "Rule 2 needs a lower and an upper bound."
QString ReadRule(TDeverirHandle object, size_t index, TMappedFieldRule& rule)
{
  using namespace MappedRuleProp;
  // The number is checked before it becomes an enum value. The check takes Range as the highest
  // method, so a method added after it must move this limit.
  const int32_t method = ReadPlain<int32_t>(object, MappingMethod).value_or(0);
  if (method < 0 || method > int32_t(TMappingMethod::Range))
    return LocaliseText(u"Rule %1 has an unknown mapping method."_s).arg(index + 1);
  rule.Method = TMappingMethod(method);
  rule.SourceValues = ReadTexts(object, SourceValues);
  // Unset bounds give a half-open range: from 10 to 20 takes in 10 but not 20, so a following
  // range from 20 to 30 does not overlap it.
  rule.IncludeLowerBound = ReadPlain<bool>(object, IncludeLowerBound).value_or(true);
  rule.IncludeUpperBound = ReadPlain<bool>(object, IncludeUpperBound).value_or(false);
  rule.MappedValue = ReadText(object, MappedValue);
  rule.MappedValueIsNull = ReadPlain<bool>(object, MappedValueIsNull).value_or(false);
  // NULL wins over a text left in the object, so the definition never holds both.
  if (rule.MappedValueIsNull)
    rule.MappedValue.clear();
  // The number of source values depends on the method: exactly two for Range, exactly one for
  // Single, at least one for Set. The values themselves are not looked at here.
  const size_t count = rule.SourceValues.size();
  if (rule.Method == TMappingMethod::Range && count != 2)
    return LocaliseText(u"Rule %1 needs a lower and an upper bound."_s).arg(index + 1);
  if (rule.Method == TMappingMethod::Single && count != 1)
    return LocaliseText(u"Rule %1 needs one source value."_s).arg(index + 1);
  if (rule.Method == TMappingMethod::Set && count == 0)
    return LocaliseText(u"Rule %1 needs at least one source value."_s).arg(index + 1);
  return {};
}

// Stops at the first rule in error. The field then already holds the source, the default and the
// rules before that one, so a caller must not use it after an error.
QString ReadMapped(TDeverirHandle object, TCustomField& field)
{
  using namespace MappedFieldProp;
  field.Source = ReadText(object, SrcFieldFullDisplayName);
  field.CaseSensitiveCompare = ReadPlain<bool>(object, CaseSensitiveCompare).value_or(false);
  // The field may come in with an earlier default, which has to go when the object no longer asks
  // for one.
  field.DefaultValue.reset();
  field.DefaultIsNull = false;
  // The default stands for rows no rule maps: NULL, a text, or (without one) the source value.
  if (ReadPlain<bool>(object, UseCustomDefaultValue).value_or(false)) {
    field.DefaultIsNull = ReadPlain<bool>(object, IsCustomDefaultValueNull).value_or(false);
    // A NULL default still sets DefaultValue, to an empty text. Only a field without a custom
    // default leaves it unset, which is how the three cases stay apart.
    field.DefaultValue = field.DefaultIsNull ? QString() : ReadText(object, CustomDefaultValue);
  }
  field.Rules.clear();
  const TObjectList rules = ReadChildren(object, Rules);
  for (size_t i = 0; i < rules.size(); ++i) {
    TMappedFieldRule rule;
    if (QString error = ReadRule(rules[i], i, rule); !error.isEmpty())
      return error;
    field.Rules.push_back(rule);
  }
  if (field.Rules.empty())
    return LocaliseText(u"A mapped field needs at least one rule."_s);
  return {};
}

QString ReadChangeType(TDeverirHandle object, TCustomField& field)
{
  using namespace ChangeTypeFieldProp;
  field.Source = ReadText(object, SrcFieldFullDisplayName);
  field.FieldType = TChartsFieldType(ReadPlain<int32_t>(object, FieldType).value_or(0));
  const TDeverirHandle format = ReadHandle(object, FieldDataFormat);
  // Without a format object the field keeps the data format it came in with.
  if (!format)
    return {};
  using namespace DataFormatProp;
  // An unset order reads as YMD. The limit below takes MYD as the highest order, so one added
  // after it must move the limit.
  const int32_t order = ReadPlain<int32_t>(format, DateOrder).value_or(int32_t(TDateOrder::YMD));
  if (order < 0 || order > int32_t(TDateOrder::MYD))
    return LocaliseText(u"The date order is unknown."_s);
  field.DataFormat.DateOrder = TDateOrder(order);
  field.DataFormat.DateDelimiter = ReadText(format, DateDelimiter);
  field.DataFormat.TimeDelimiter = ReadText(format, TimeDelimiter);
  field.DataFormat.DecimalSymbol = ReadText(format, DecimalSymbol);
  field.DataFormat.ThousandSeparator = ReadText(format, ThousandSeparator);
  return {};
}

// A sorted field goes either by another field or by a list of values. Both are cleared first and
// only the chosen one is filled, since WriteCustomFieldObject tells the two cases apart by whether
// SortByField is empty.
QString ReadSorted(TDeverirHandle object, TCustomField& field)
{
  using namespace SortedFieldProp;
  field.Source = ReadText(object, SrcFieldFullDisplayName);
  field.SortedValues.clear();
  field.SortByField.clear();
  if (ReadPlain<bool>(object, IsSortByField).value_or(false)) {
    field.SortByField = ReadText(object, SortByFieldName);
    if (field.SortByField.isEmpty())
      return LocaliseText(u"Choose the field to sort by."_s);
    return {};
  }
  field.SortedValues = ReadTexts(object, SortedValues);
  if (field.SortedValues.empty())
    return LocaliseText(u"The custom order lists no values."_s);
  return {};
}

// Where a concatenation body went wrong: "1:14: ...", lines and columns from 1.
QString BodyError(const QString& body, qsizetype at, const QString& what)
{
  const qsizetype lineStart = body.lastIndexOf(u'\n', at - 1) + 1;
  const qsizetype line = body.left(at).count(u'\n') + 1;
  return u"%1:%2: %3"_s.arg(line).arg(at - lineStart + 1).arg(what);
}

// A bracketed or quoted part from at (which holds the opening character) to its closing one,
// which is doubled inside; nothing when it does not close.
std::optional<QString> ReadQuoted(const QString& body, qsizetype& at, QChar close)
{
  // With body "[a]]b] & 'x'" and at 0, the doubled bracket adds one "]" and the single one at
  // index 5 closes: the result is "a]b" and at becomes 6.
  QString text;
  for (qsizetype i = at + 1; i < body.size(); ++i) {
    if (body[i] != close) {
      text += body[i];
      continue;
    }
    // The doubled character must be tested before the closing one, or a name with a bracket in it
    // would end at its first half.
    if (i + 1 < body.size() && body[i + 1] == close) {
      text += close;
      ++i;
      continue;
    }
    // Only a closed part moves at, to just past its closing character.
    at = i + 1;
    return text;
  }
  return std::nullopt;
}

// Line breaks count as blanks too, so a body may run over several lines.
void SkipBlanks(const QString& body, qsizetype& at)
{
  while (at < body.size() && body[at].isSpace())
    ++at;
}

} // namespace

// A type without a row gets a default-constructed value; WithBase tells it by a negative
// FieldUUID.
TCustomFieldBaseProps CustomFieldBaseProps(int32_t type)
{
  for (const TKindType& each : KindTypes)
    if (each.Type == type)
      return each.Base;
  return {};
}

// A kind without a row falls back to the Base type, which CustomFieldKindOf does not turn back
// into a kind.
int32_t CustomFieldTypeOf(TCustomFieldKind kind)
{
  for (const TKindType& each : KindTypes)
    if (each.Kind == kind)
      return each.Type;
  return CustomFieldType::Base;
}

// The inverse of CustomFieldTypeOf for the types in the table. Base and the helper types, such as
// mapped rules and data formats, have no kind.
std::optional<TCustomFieldKind> CustomFieldKindOf(int32_t type)
{
  for (const TKindType& each : KindTypes)
    if (each.Type == type)
      return each.Kind;
  return std::nullopt;
}

bool IsCustomFieldType(int32_t type) { return CustomFieldKindOf(type).has_value(); }

void RegisterCustomFieldTypes()
{
  // Concurrent first callers wait until the registration is complete; later calls return at once.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(CustomFieldType::Base, {});
    RegisterObjectType(CustomFieldType::Concat,
                       WithBase(CustomFieldType::Concat, {{ConcatFieldProp::Body, {Text}},
                                                          {ConcatFieldProp::SetNullIfAllFieldValuesAreNullOrEmpty, {Bool}},
                                                          {ConcatFieldProp::Preview, {Text}},
                                                          {ConcatFieldProp::ErrorForPreview, {Text}}}));
    RegisterObjectType(CustomFieldType::Item,
                       {{CustomFieldItemProp::ItemType, {Int32}}, {CustomFieldItemProp::Value, {Text}}});
    {
      using namespace MappedFieldProp;
      RegisterObjectType(CustomFieldType::Mapped,
                         WithBase(CustomFieldType::Mapped, {{SrcFieldFullDisplayName, {Text}},
                                                            {Rules, {Objects, TObjectType(CustomFieldType::MappedRule)}},
                                                            {CaseSensitiveCompare, {Bool}},
                                                            {UseCustomDefaultValue, {Bool}},
                                                            {CustomDefaultValue, {Text}},
                                                            {IsCustomDefaultValueNull, {Bool}}}));
    }
    {
      using namespace MappedRuleProp;
      RegisterObjectType(CustomFieldType::MappedRule, {{MappingMethod, {Int32}},
                                                       {SourceValues, {TextList}},
                                                       {IncludeLowerBound, {Bool}},
                                                       {IncludeUpperBound, {Bool}},
                                                       {MappedValue, {Text}},
                                                       {MappedValueIsNull, {Bool}}});
    }
    {
      using namespace ChangeTypeFieldProp;
      // The format appears twice: OwnedDataFormat is the child list that holds the object, and
      // FieldDataFormat is the handle by which ReadChangeType finds it.
      RegisterObjectType(CustomFieldType::ChangeType,
                         WithBase(CustomFieldType::ChangeType,
                                  {{SrcFieldFullDisplayName, {Text}},
                                   {SrcFieldType, {Int32}},
                                   {FieldDataFormat, {Handle}},
                                   {FieldType, {Int32}},
                                   {Previews, {TextList}},
                                   {OwnedDataFormat, {Objects, TObjectType(CustomFieldType::DataFormat)}}}));
    }
    {
      using namespace DataFormatProp;
      RegisterObjectType(CustomFieldType::DataFormat, {{DateOrder, {Int32}},
                                                       {DateTimeOrder, {Int32}},
                                                       {DateDelimiter, {Text}},
                                                       {TimeDelimiter, {Text}},
                                                       {DecimalSymbol, {Text}},
                                                       {ThousandSeparator, {Text}}});
    }
    {
      using namespace SortedFieldProp;
      RegisterObjectType(CustomFieldType::Sorted, WithBase(CustomFieldType::Sorted, {{SrcFieldFullDisplayName, {Text}},
                                                                                     {IsSortByField, {Bool}},
                                                                                     {SortByFieldName, {Text}},
                                                                                     {SortedValues, {TextList}},
                                                                                     {SrcFieldErrorMsg, {Text}},
                                                                                     {SortByFieldErrorMsg, {Text}}}));
    }
    {
      using namespace CalculatedFieldProp;
      RegisterObjectType(CustomFieldType::Calculated,
                         WithBase(CustomFieldType::Calculated, {{Body, {Text}},
                                                                {Preview, {Text}},
                                                                {ErrorForPreview, {Text}},
                                                                {AvailableFunctions,
                                                                 {Objects, TObjectType(CustomFieldType::CalculatedFunction)}}}));
    }
    {
      using namespace CalculatedFunctionProp;
      RegisterSnippetTypes();
      RegisterObjectType(CustomFieldType::CalculatedFunction,
                         {{Name, {Text}},
                          {Placeholders, {Objects, TObjectType(ObjectTypeNumber::Range)}},
                          {ParamString, {Text}},
                          {FullName, {Text}},
                          {Description, {Text}},
                          {ParameterKeys, {TextList}},
                          {ParameterValues, {TextList}},
                          {Example, {Text}},
                          {FunctionType, {Text}},
                          {IsStarred, {Bool}}});
    }
  });
}

// Works in two steps. The field's own properties are written and its child objects created under
// one writer; the children are filled after that writer's scope has ended, each through its own,
// so no two writers are open together.
void WriteCustomFieldObject(TDeverirHandle object, const TCustomField& field)
{
  const int32_t type = CustomFieldTypeOf(field.Kind);
  std::vector<TDeverirHandle> rules;
  TDeverirHandle format = 0;
  {
    TObjectWriter writer(object);
    WriteBase(writer, type, field);
    switch (field.Kind) {
    case TCustomFieldKind::Concat:
      writer.Set(ConcatFieldProp::Body, ConcatBodyText(field.Items));
      writer.Set(ConcatFieldProp::SetNullIfAllFieldValuesAreNullOrEmpty, field.NullIfAllFieldValuesAreNullOrEmpty);
      break;
    case TCustomFieldKind::Mapped:
      writer.Set(MappedFieldProp::SrcFieldFullDisplayName, field.Source);
      writer.Set(MappedFieldProp::CaseSensitiveCompare, field.CaseSensitiveCompare);
      // A custom default is in use when there is a text or when the default is NULL. With neither,
      // the flag is false and the text below is written empty.
      writer.Set(MappedFieldProp::UseCustomDefaultValue, field.DefaultValue.has_value() || field.DefaultIsNull);
      writer.Set(MappedFieldProp::CustomDefaultValue, field.DefaultValue.value_or(QString()));
      writer.Set(MappedFieldProp::IsCustomDefaultValueNull, field.DefaultIsNull);
      // Each NewChild adds to the list and nothing here removes earlier rules, so the object
      // should come without any.
      for (size_t i = 0; i < field.Rules.size(); ++i)
        rules.push_back(writer.NewChild(MappedFieldProp::Rules, CustomFieldType::MappedRule));
      break;
    case TCustomFieldKind::ChangeType:
      writer.Set(ChangeTypeFieldProp::SrcFieldFullDisplayName, field.Source);
      writer.Set(ChangeTypeFieldProp::SrcFieldType, int32_t(0));
      writer.Set(ChangeTypeFieldProp::FieldType, int32_t(field.FieldType));
      // The child must exist before the handle property can point to it.
      format = writer.NewChild(ChangeTypeFieldProp::OwnedDataFormat, CustomFieldType::DataFormat);
      writer.Set(ChangeTypeFieldProp::FieldDataFormat, THandleRef{format});
      break;
    case TCustomFieldKind::Sorted:
      writer.Set(SortedFieldProp::SrcFieldFullDisplayName, field.Source);
      // The flag is derived from the name: an empty SortByField means the order comes from
      // SortedValues.
      writer.Set(SortedFieldProp::IsSortByField, !field.SortByField.isEmpty());
      writer.Set(SortedFieldProp::SortByFieldName, field.SortByField);
      WriteTexts(writer, SortedFieldProp::SortedValues, field.SortedValues);
      break;
    // Only the body comes from the definition; the function list is filled by
    // WriteAvailableFunctions.
    case TCustomFieldKind::Calculated:
      writer.Set(CalculatedFieldProp::Body, field.Body);
      break;
    }
  }
  // One rule object was created for each rule of the definition, in the same order, so one index
  // serves both lists.
  for (size_t i = 0; i < rules.size(); ++i)
    WriteRule(rules[i], field.Rules[i]);
  // Set only for a ChangeType field.
  if (format)
    WriteDataFormat(format, field.DataFormat);
}

// Returns an empty text on success, otherwise a message for the user. The field is filled while it
// is read, so after an error it may be part new and part old.
QString ReadCustomFieldObject(TDeverirHandle object, TCustomField& field)
{
  const int32_t type = ObjectTypeOf(object);
  const std::optional<TCustomFieldKind> kind = CustomFieldKindOf(type);
  if (!kind)
    return LocaliseText(u"The object is no custom field."_s);
  field.Kind = *kind;
  // The name is taken from the display name, not from the identifier, and without surrounding
  // blanks; a name of blanks alone counts as missing.
  field.Name = ReadText(object, CustomFieldBaseProps(type).FieldDisplayName).trimmed();
  if (field.Name.isEmpty())
    return LocaliseText(u"The field needs a name."_s);
  switch (*kind) {
  case TCustomFieldKind::Concat:
    field.NullIfAllFieldValuesAreNullOrEmpty =
      ReadPlain<bool>(object, ConcatFieldProp::SetNullIfAllFieldValuesAreNullOrEmpty).value_or(false);
    return ParseConcatBody(ReadText(object, ConcatFieldProp::Body), field.Items);
  case TCustomFieldKind::Mapped:
    return ReadMapped(object, field);
  case TCustomFieldKind::ChangeType:
    return ReadChangeType(object, field);
  case TCustomFieldKind::Sorted:
    return ReadSorted(object, field);
  case TCustomFieldKind::Calculated:
    // The expression is taken over as text; it is not parsed here.
    field.Body = ReadText(object, CalculatedFieldProp::Body);
    return {};
  }
  return {};
}

// Writes fields as [name], parameters as {name} and texts in single quotes, doubling the closing
// character inside. The field a]b followed by the text it's becomes [a]]b] & 'it''s', which
// ParseConcatBody reads back into the same items. No items give an empty text, which
// ParseConcatBody refuses.
QString ConcatBodyText(const std::vector<TCustomFieldItem>& items)
{
  QStringList parts;
  for (const TCustomFieldItem& item : items) {
    // A copy, because replace changes the string in place.
    QString text = item.Text;
    parts << (item.IsField       ? u'[' + text.replace(u"]"_s, u"]]"_s) + u']'
              : item.IsParameter ? u'{' + text.replace(u"}"_s, u"}}"_s) + u'}'
                                 : u'\'' + text.replace(u"'"_s, u"''"_s) + u'\'');
  }
  return parts.join(u" & "_s);
}

// Reads parts joined by & until the body ends just after a part, which is the only way to succeed.
// On an error, items holds the parts read before it.
QString ParseConcatBody(const QString& body, std::vector<TCustomFieldItem>& items)
{
  items.clear();
  qsizetype at = 0;
  SkipBlanks(body, at);
  if (at == body.size())
    return LocaliseText(u"The body is empty."_s);
  while (true) {
    const qsizetype start = at;
    // Reached at the end only after an &, since an empty body was refused above: "[a] &" reports
    // the missing part at 1:6.
    if (at >= body.size())
      return BodyError(body, at, LocaliseText(u"a field [name] or a text 'text' is missing"_s));
    const QChar open = body[at];
    if (open != u'[' && open != u'{' && open != u'\'')
      return BodyError(body, at, LocaliseText(u"a field is written [name], a parameter {name}, a text 'text'"_s));
    const QChar close = open == u'[' ? u']' : open == u'{' ? u'}' : u'\'';
    const std::optional<QString> text = ReadQuoted(body, at, close);
    // ReadQuoted gives nothing when the end of the body comes first, so the message points to the
    // opening character, where the part began.
    if (!text)
      return BodyError(body, start,
                       open == u'['   ? LocaliseText(u"the field name is not closed by ]"_s)
                       : open == u'{' ? LocaliseText(u"the parameter name is not closed by }"_s)
                                      : LocaliseText(u"the text is not closed by '"_s));
    // A quoted text may be empty or blank, a name may not. The name is otherwise kept as written,
    // with its blanks.
    if (open != u'\'' && text->trimmed().isEmpty())
      return BodyError(body, start, open == u'[' ? LocaliseText(u"the field name is empty"_s)
                                                 : LocaliseText(u"the parameter name is empty"_s));
    // The flags stand around the text: field first, parameter last. A quoted text has both false.
    items.push_back({open == u'[', *text, open == u'{'});
    SkipBlanks(body, at);
    if (at == body.size())
      return {};
    if (body[at] != u'&')
      return BodyError(body, at, LocaliseText(u"parts are joined by &"_s));
    ++at;
    SkipBlanks(body, at);
  }
}

namespace {

// Held over the whole reading, changing and writing of the stars file, so that two threads
// changing stars do not lose each other's change.
std::mutex StarsMutex;

QString StarsFile() { return EngineDataFolder() + u"/starred-functions.json"_s; }

// Called with StarsMutex held. A file that is missing, unreadable or not valid JSON gives no
// stars, and entries that are not strings are skipped.
QStringList ReadStars()
{
  QFile file(StarsFile());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QStringList names;
  for (const QJsonValue& name : QJsonDocument::fromJson(file.readAll()).object().value(u"starred"_s).toArray())
    if (name.isString())
      names << name.toString();
  return names;
}

// Called with StarsMutex held; std::mutex cannot be locked twice by one thread, so this must not
// lock it itself. False when the file cannot be opened or committed, in which case the old one
// stays.
bool WriteStars(const QStringList& names)
{
  const QString path = StarsFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"starred"_s, QJsonArray::fromStringList(names)}}).toJson());
  return file.commit();
}

// "ROUND(number, digits)" -> "(number, digits)".
QString ParameterList(const QString& fullName)
{
  const qsizetype open = fullName.indexOf(u'(');
  return open < 0 ? QString() : fullName.mid(open);
}

} // namespace

QStringList StarredFunctions()
{
  const std::lock_guard lock(StarsMutex);
  return ReadStars();
}

bool SetFunctionStarred(const QString& fullName, bool starred)
{
  // Only a full name the expression functions know is accepted, for starring and unstarring alike,
  // so no other name gets into the file this way.
  const std::vector<TExpressionFunction>& functions = ExpressionFunctions();
  if (std::none_of(functions.begin(), functions.end(),
                   [&](const TExpressionFunction& function) { return function.FullName == fullName; }))
    return false;
  const std::lock_guard lock(StarsMutex);
  QStringList names = ReadStars();
  // Removing the name first keeps it from appearing twice; starring a starred function moves it to
  // the end.
  names.removeAll(fullName);
  if (starred)
    names << fullName;
  return WriteStars(names);
}

bool UnstarAllFunctions()
{
  const std::lock_guard lock(StarsMutex);
  // Writes an empty list and keeps the file.
  return WriteStars({});
}

// Inserts one object for each expression function below the calculated field, then goes over these
// objects again to add their placeholders. The second pass needs an access to each function
// object, which is opened only after the access to the field has ended.
void WriteAvailableFunctions(TDeverirHandle calculated)
{
  using namespace CalculatedFunctionProp;
  // Read once before the loop, so the file is not opened for each function and all marks come from
  // one state of it.
  const QStringList starred = StarredFunctions();
  const std::vector<TExpressionFunction>& functions = ExpressionFunctions();
  std::vector<TDeverirHandle> objects;
  const TDeverirHandle accessor = BeginAccess(calculated, TAccessKind::ReadWrite);
  if (!accessor)
    return;
  for (const TExpressionFunction& function : functions) {
    TTextList keys;
    TTextList values;
    for (const QString& parameter : function.Parameters) {
      // Splits at the first colon: "digits: places to keep" gives the key "digits" and the value
      // "places to keep". A parameter without a colon is all key, with an empty value, so both
      // lists stay equally long.
      const qsizetype colon = parameter.indexOf(u':');
      keys.push_back(colon < 0 ? parameter : parameter.left(colon).trimmed());
      values.push_back(colon < 0 ? QString() : parameter.mid(colon + 1).trimmed());
    }
    objects.push_back(InsertNewObjectWith(accessor, CalculatedFieldProp::AvailableFunctions,
                                          CustomFieldType::CalculatedFunction, -1,
                                          {{Name, function.Name},
                                           {ParamString, ParameterList(function.FullName)},
                                           {FullName, function.FullName},
                                           {Description, function.Description},
                                           {ParameterKeys, keys},
                                           {ParameterValues, values},
                                           {Example, function.Example},
                                           {FunctionType, function.Group},
                                           {IsStarred, starred.contains(function.FullName)}}));
  }
  EndAccess(accessor);
  // The objects were collected in the order of the functions, so the index finds the function each
  // was made from.
  for (size_t i = 0; i < objects.size(); ++i) {
    const QString& fullName = functions[i].FullName;
    const TDeverirHandle functionAccessor = BeginAccess(objects[i], TAccessKind::ReadWrite);
    // Placeholders are located in QString units but stored in UTF-8 bytes, so the start and the
    // length are each measured on the converted text. In "É(x)" the x stands at 2 in the QString
    // and at 3 in bytes, as É takes two; for plain ASCII names both counts agree.
    for (const auto& [location, length] : FunctionPlaceholders(functions[i]))
      InsertNewObjectWith(functionAccessor, Placeholders, ObjectTypeNumber::Range, -1,
                          {{RangeProp::Location, int64_t(fullName.left(location).toUtf8().size())},
                           {RangeProp::Length, int64_t(fullName.mid(location, length).toUtf8().size())}});
    EndAccess(functionAccessor);
  }
}

} // namespace Engine
