// The charts-workspace service's custom fields: working fields, their checks and commits, their
// values, and the entries that serve them.
#include "services/EngineChartsFormService.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"

#include "model/EngineCustomFieldObjects.h"
#include "model/EngineCustomFields.h"
#include "query/EngineJoinTree.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How many values a preview shows, and how many distinct values a custom order is offered.
constexpr int64_t PreviewValues = 10;
constexpr int64_t OfferedValues = 1000;
// Checks and previews compute a field over this many first rows of the source, so that they stay
// quick on large tables; the values offered for a custom order come from all rows.
constexpr int64_t CheckedRows = 1000;

// Names of custom fields are compared without regard to case, so "Total" and "TOTAL" count as one
// name. The lookups by stored identifier further down compare exactly instead.
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Gives the first field of that name or end(). The iterator points into the caller's list, so it
// holds only until that list grows or shrinks. Callers with a const list make a copy first,
// because the list is taken as changeable.
std::vector<TCustomField>::iterator FindField(std::vector<TCustomField>& fields, const QString& name)
{
  return std::find_if(fields.begin(), fields.end(), [&](const TCustomField& each) { return SameName(each.Name, name); });
}

// The calculated kind leaves the switch and shares the return below it, so a value outside the
// enumeration still gets a word and every path returns.
QString KindWord(TCustomFieldKind kind)
{
  switch (kind) {
  case TCustomFieldKind::Concat:
    return LocaliseText(u"Concatenated Field"_s);
  case TCustomFieldKind::Mapped:
    return LocaliseText(u"Mapped Field"_s);
  case TCustomFieldKind::ChangeType:
    return LocaliseText(u"Type-Changed Field"_s);
  case TCustomFieldKind::Sorted:
    return LocaliseText(u"Custom-Sorted Field"_s);
  case TCustomFieldKind::Calculated:
    break;
  }
  return LocaliseText(u"Calculated Field"_s);
}

// A name for a new field that no field of the data source has: the kind's words, then a number.
QString FreeFieldName(const TDataSource& source, TCustomFieldKind kind)
{
  const QString word = KindWord(kind);
  std::vector<TCustomField> fields = source.CustomFields;
  // The bare word is tried first and the number starts at 2: with "Mapped Field" and "mapped field
  // 2" taken, the result is "Mapped Field 3". The list is finite, so a free number is always
  // reached.
  for (int number = 1;; ++number) {
    const QString name = number == 1 ? word : u"%1 %2"_s.arg(word, QString::number(number));
    if (FindField(fields, name) == fields.end())
      return name;
  }
}

// A new field of the kind, started from the fields the user picked.
TCustomField NewField(TCustomFieldKind kind, const QString& name, const QStringList& picked)
{
  // How much of the picked list counts depends on the kind: a concatenated field takes every name
  // as an item, a calculated one builds its body from the first name, and the others take the
  // first as their source.
  TCustomField field;
  field.Kind = kind;
  field.Name = name;
  switch (kind) {
  case TCustomFieldKind::Concat:
    for (const QString& each : picked)
      field.Items.push_back({true, each});
    break;
  case TCustomFieldKind::Calculated:
    if (!picked.isEmpty())
      field.Body = ConcatBodyText({{true, picked.front()}});
    break;
  default:
    // value(0) gives an empty name when nothing was picked. FieldSampleTexts answers such a name
    // by asking for a source field.
    field.Source = picked.value(0);
    break;
  }
  return field;
}

// The flag and the message have different property numbers in each kind of field, so they are
// looked up from the object's type. An empty error clears both, which is how a corrected field
// loses its mark.
void WriteError(TDeverirHandle working, const QString& error)
{
  const TCustomFieldBaseProps base = CustomFieldBaseProps(ObjectTypeOf(working));
  TObjectWriter writer(working);
  writer.Set(base.IsBroken, !error.isEmpty());
  writer.Set(base.ErrorMsg, error);
}

// The preview properties of a working field: the first value or the list of values, or the
// reason there are none.
void WritePreview(TDeverirHandle working, const QStringList& values, const QString& error)
{
  // Each kind shows its preview through properties of its own: one value, a list, or just an
  // error. A type that is no custom field is treated as a calculated one.
  TObjectWriter writer(working);
  switch (CustomFieldKindOf(ObjectTypeOf(working)).value_or(TCustomFieldKind::Calculated)) {
  case TCustomFieldKind::Concat:
    // value(0) is an empty text when there are no values, so a failed check also wipes the preview
    // left by an earlier one.
    writer.Set(ConcatFieldProp::Preview, values.value(0));
    writer.Set(ConcatFieldProp::ErrorForPreview, error);
    break;
  case TCustomFieldKind::Calculated:
    writer.Set(CalculatedFieldProp::Preview, values.value(0));
    writer.Set(CalculatedFieldProp::ErrorForPreview, error);
    break;
  case TCustomFieldKind::ChangeType:
    // The old texts go first, because Add appends: without this, each further check would lengthen
    // the list.
    writer.ClearTexts(ChangeTypeFieldProp::Previews);
    for (const QString& value : values)
      writer.Add(ChangeTypeFieldProp::Previews, value);
    break;
  case TCustomFieldKind::Sorted:
    writer.Set(SortedFieldProp::SrcFieldErrorMsg, error);
    break;
  case TCustomFieldKind::Mapped:
    break;
  }
  // Whatever the kind, the common flag and message are set as well, so a mapped field, which has
  // no preview of its own here, still shows why it failed.
  const TCustomFieldBaseProps base = CustomFieldBaseProps(ObjectTypeOf(working));
  writer.Set(base.IsBroken, !error.isEmpty());
  writer.Set(base.ErrorMsg, error);
}

// A value as a preview shows it; NULL as the grid shows it.
QString PreviewText(const QVariant& value)
{
  if (value.isNull())
    return u"(NULL)"_s;
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3, not as
  // 0.30000000000000004.
  return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

// The bytes of the structure are copied into a vector, so the record outlives the local it was
// filled from and can travel with a post. A field of 0 stands for no particular field.
std::vector<std::byte> InfoRecord(TDeverirHandle field)
{
  const TChartsObjectInfo info{field, 0, 0};
  std::vector<std::byte> record(sizeof info);
  std::memcpy(record.data(), &info, sizeof info);
  return record;
}

} // namespace

// The identifier a field object carries is the field's name, as EditCustomField also relies on. It
// is matched exactly, and 0 means that no field object of the source carries it.
TDeverirHandle TChartsWorkspaceService::CustomField(TDeverirHandle source, const QString& uuid)
{
  for (const TDeverirHandle field : ReadChildren(source, DataSourceProp::CustomFields))
    if (ReadText(field, CustomFieldBaseProps(ObjectTypeOf(field)).FieldUUID) == uuid)
      return field;
  return 0;
}

// Makes a working object only: the data source stays as it is until UpdateCustomField commits the
// object or CancelCustomField drops it. The result is 0 when the handle is no data source.
TDeverirHandle TChartsWorkspaceService::AddCustomField(TDeverirHandle source, TCustomFieldKind kind,
                                                      const QString& after, const QStringList& fields)
{
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!definition)
    return 0;
  const TDeverirHandle working = CreateObject(TObjectType(CustomFieldTypeOf(kind)), 0);
  WriteCustomFieldObject(working, NewField(kind, FreeFieldName(*definition, kind), fields));
  if (kind == TCustomFieldKind::Calculated)
    WriteAvailableFunctions(working);
  const std::lock_guard lock(FChartsLock);
  // The empty original marks the field as new, so UpdateCustomField inserts it after the named
  // field instead of replacing one.
  FWorkingFields[working] = {source, std::nullopt, after};
  return working;
}

// Copies the stored definition into a separate working object, so edits in progress don't show in
// the source's own field object. Two refusals give 0: a field the source doesn't hold, and one
// without a definition of that name.
TDeverirHandle TChartsWorkspaceService::EditCustomField(TDeverirHandle source, TDeverirHandle field)
{
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  const TObjectList held = ReadChildren(source, DataSourceProp::CustomFields);
  if (!definition || std::find(held.begin(), held.end(), field) == held.end())
    return 0;
  const QString name = ReadText(field, CustomFieldBaseProps(ObjectTypeOf(field)).FieldUUID);
  // The objects and the definition were read one after the other, so the name may be missing from
  // the definition even though the object was among the children.
  const auto found = std::find_if(definition->CustomFields.begin(), definition->CustomFields.end(),
                                  [&](const TCustomField& each) { return each.Name == name; });
  if (found == definition->CustomFields.end())
    return 0;
  const TDeverirHandle working = CreateObject(TObjectType(CustomFieldTypeOf(found->Kind)), 0);
  WriteCustomFieldObject(working, *found);
  if (found->Kind == TCustomFieldKind::Calculated)
    WriteAvailableFunctions(working);
  const std::lock_guard lock(FChartsLock);
  // The name at the start of the edit is kept, since the working object may be renamed before it
  // is committed and the field to replace must still be found.
  FWorkingFields[working] = {source, name, {}};
  return working;
}

// Commits a working field. On success the working object is destroyed and its handle must not be
// used again; on failure both the object and its entry stay, so the user can correct the field and
// try again.
QString TChartsWorkspaceService::UpdateCustomField(TDeverirHandle source, TDeverirHandle working)
{
  TWorkingField edit;
  {
    // The entry is copied and the lock released, because EditCustomFields computes fields from the
    // database and takes this lock itself at the end.
    const std::lock_guard lock(FChartsLock);
    const auto it = FWorkingFields.find(working);
    if (it == FWorkingFields.end() || it->second.Source != source)
      return LocaliseText(u"The field is no custom field being edited in this data source."_s);
    edit = it->second;
  }
  TCustomField field;
  QString error = ReadCustomFieldObject(working, field);
  if (error.isEmpty())
    error = EditCustomFields(source, [&](std::vector<TCustomField>& fields) -> QString {
      // A name may be held only by the field being edited. Editing "Total" into "total" finds
      // itself and passes, editing it into an existing "Tax" is refused, and a new field has no
      // original, so any match refuses it.
      const auto taken = FindField(fields, field.Name);
      if (taken != fields.end() && (!edit.Original || !SameName(taken->Name, *edit.Original)))
        return LocaliseText(u"The data source already has a custom field named '%1'."_s).arg(field.Name);
      if (edit.Original) {
        const auto original = FindField(fields, *edit.Original);
        if (original == fields.end())
          return LocaliseText(u"The custom field '%1' is no longer in the data source."_s).arg(*edit.Original);
        // The comparison is exact here, so a mere change of case also counts as a rename and has
        // to pass the check for users of the old name.
        if (original->Name != field.Name)
          if (QString refusal = CustomFieldUseRefusal(source, fields, original->Name, LocaliseText(u"renamed"_s));
              !refusal.isEmpty())
            return refusal;
        *original = field;
        return {};
      }
      // The field to follow may be a plain column or an empty name, neither of which is found
      // among the custom fields; the new field then goes to the end.
      const auto after = FindField(fields, edit.After);
      fields.insert(after == fields.end() ? fields.end() : after + 1, field);
      return {};
    });
  // Written on success too, which clears the error of an earlier attempt before the object goes.
  WriteError(working, error);
  // The editor's OK waits only for a yes or no and stays open on a no: the reason is said here.
  if (!error.isEmpty()) {
    ReportError(error);
    return error;
  }
  {
    const std::lock_guard lock(FChartsLock);
    // The entry goes before the object is destroyed, so no other call can find an entry whose
    // object no longer exists.
    FWorkingFields.erase(working);
  }
  DestroyObject(working);
  return {};
}

// Drops the edit without touching the data source. Nothing is destroyed unless the object is a
// working field of this very source, so a wrong handle only gives false.
bool TChartsWorkspaceService::CancelCustomField(TDeverirHandle source, TDeverirHandle working)
{
  {
    const std::lock_guard lock(FChartsLock);
    const auto it = FWorkingFields.find(working);
    if (it == FWorkingFields.end() || it->second.Source != source)
      return false;
    FWorkingFields.erase(it);
  }
  DestroyObject(working);
  return true;
}

namespace {

// A chart uses a field when a dimension, a measure or a filter names it, whatever the case of the
// letters. Fields it reaches through other custom fields are not seen here; CustomFieldUseRefusal
// adds those.
bool ChartUsesField(const TChart& chart, const QString& field)
{
  const auto names = [&](const QString& name) { return SameName(name, field); };
  for (const auto* fields : {&chart.Dimensions, &chart.Measures})
    if (std::any_of(fields->begin(), fields->end(), [&](const TChartField& each) { return names(each.Field); }))
      return true;
  return std::any_of(chart.Filters.begin(), chart.Filters.end(),
                     [&](const TWorkspaceChartFilter& filter) { return names(filter.Field); });
}


// The other custom fields of the list that use the field, directly or through others, in the
// list's order.
QStringList CustomFieldsUsing(const std::vector<TCustomField>& fields, const QString& field)
{
  // Every name that is no custom field stands for a column here: only which custom fields use
  // which is asked, not whether the source has the columns they read.
  TExpressionScope scope;
  // Each unknown name resolves to an expression of any type, so a field doesn't fail to compile
  // just because its columns are not listed here.
  scope.OtherField = [](const QString& name) { return std::optional(TExpressionField{name, TExpressionType::Any, u"NULL"_s}); };
  QStringList users;
  // Only the name and the uses of each compiled field are read and the rest is dropped, so the
  // choice of SQLite has no effect on any query that runs.
  for (const TCompiledCustomField& compiled : CompileCustomFields(fields, scope, TConnectionKind::Sqlite))
    if (compiled.Name != field && compiled.Uses.contains(field))
      users.append(compiled.Name);
  return users;
}

// Names quoted and joined by commas.
QString QuotedNames(const QStringList& names)
{
  QStringList quoted;
  for (const QString& name : names)
    quoted.append(u'"' + name + u'"');
  return quoted.join(u", "_s);
}

} // namespace

// Names the charts that use the field directly. Charts are tied to their source by its name, not
// by its handle. An empty list also comes back when the handle is no data source.
QStringList TChartsWorkspaceService::CustomFieldInUse(TDeverirHandle source, const QString& field)
{
  const std::optional<TDataSource> dataSource = DataSourceDefinition(source);
  if (!dataSource)
    return {};
  QStringList charts;
  {
    const std::lock_guard lock(FChartsLock);
    for (const auto& [object, definition] : FDefinitions)
      if (const TChart* chart = std::get_if<TChart>(&definition);
          chart && chart->DataSource == dataSource->Name && ChartUsesField(*chart, field))
        charts.append(chart->Name);
  }
  return charts;
}

// Decides whether a field may be renamed or removed: an empty text allows it, anything else is the
// full message. The list is passed in, so an edit is judged on its own copy rather than on the
// stored fields.
QString TChartsWorkspaceService::CustomFieldUseRefusal(TDeverirHandle source, const std::vector<TCustomField>& fields,
                                                       const QString& field, const QString& action)
{
  // A chart that shows a field built on this one loses it as well: it is named, with the fields
  // it goes through.
  const QStringList users = CustomFieldsUsing(fields, field);
  QStringList charts = CustomFieldInUse(source, field);
  QStringList through;
  // Suppose the chart "Sales" shows "Total", which is built on "Price". Asking about "Price" finds
  // no direct chart, then finds "Sales" through "Total", and the message names both.
  for (const QString& user : users) {
    const QStringList more = CustomFieldInUse(source, user);
    if (!more.isEmpty())
      through.append(user);
    // A chart that uses several of these fields is named once, while each field that leads to a
    // chart is still listed.
    for (const QString& chart : more)
      if (!charts.contains(chart))
        charts.append(chart);
  }
  // The charts were gathered in the order of the definitions and then field by field; sorting
  // gives the message an order a reader can follow.
  charts.sort(Qt::CaseInsensitive);
  const QString refused = LocaliseText(u"The custom field \"%1\" cannot be %2: "_s).arg(field, action);
  if (!charts.isEmpty()) {
    const QString by = charts.size() == 1 ? LocaliseText(u"it is used by the chart %1"_s)
                                          : LocaliseText(u"it is used by the charts %1"_s);
    QString reason = by.arg(QuotedNames(charts));
    if (!through.isEmpty())
      reason += (through.size() == 1 ? LocaliseText(u" (through the custom field %1)"_s)
                                     : LocaliseText(u" (through the custom fields %1)"_s))
                  .arg(QuotedNames(through));
    return refused + reason + u'.';
  }
  // No chart is affected at this point. Other custom fields that build on this one are reason
  // enough to refuse, since their expressions would lose the name they refer to.
  if (users.isEmpty())
    return {};
  return refused + (users.size() == 1 ? LocaliseText(u"the custom field %1 uses it."_s)
                                      : LocaliseText(u"the custom fields %1 use it."_s))
                     .arg(QuotedNames(users));
}

// Removes a stored field unless a chart or another custom field depends on it. The change goes
// through EditCustomFields, so the remaining fields are computed again and the removal can be
// undone.
QString TChartsWorkspaceService::RemoveCustomField(TDeverirHandle source, TDeverirHandle field)
{
  const TObjectList held = ReadChildren(source, DataSourceProp::CustomFields);
  if (std::find(held.begin(), held.end(), field) == held.end())
    return LocaliseText(u"The field is no custom field of this data source."_s);
  // The name is taken from the object before the edit, because the edit works on a list of
  // definitions, where a handle means nothing.
  const QString name = ReadText(field, CustomFieldBaseProps(ObjectTypeOf(field)).FieldUUID);
  const QString error = EditCustomFields(source, [&](std::vector<TCustomField>& fields) -> QString {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const TCustomField& each) { return each.Name == name; });
    if (found == fields.end())
      return LocaliseText(u"The custom field '%1' is no longer in the data source."_s).arg(name);
    // Asked while the field is still in the list, as its users can only be found against the
    // complete list.
    if (QString refusal = CustomFieldUseRefusal(source, fields, name, LocaliseText(u"removed"_s)); !refusal.isEmpty())
      return refusal;
    fields.erase(found);
    return {};
  });
  // The designer's remove action waits for no answer: a refusal is said here.
  if (!error.isEmpty())
    ReportError(error);
  return error;
}

// Computes the working field as if it were already committed and writes the preview or the error
// into the working object. The stored fields stay unchanged, and a handle that is not being edited
// in this source is ignored.
void TChartsWorkspaceService::VerifyCustomField(TDeverirHandle source, TDeverirHandle working)
{
  std::optional<TWorkingField> edit;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FWorkingFields.find(working); it != FWorkingFields.end() && it->second.Source == source)
      edit = it->second;
  }
  std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!edit || !definition)
    return;
  TCustomField field;
  QString error = ReadCustomFieldObject(working, field);
  QVariantList values;
  if (error.isEmpty()) {
    // The working field stands in the place of the field it edits, under a name of its own, so
    // that a renamed field is computed as the fields that use it will see it.
    std::vector<TCustomField>& fields = definition->CustomFields;
    // The definition is a copy, so fields can be taken out of it freely. The original goes first,
    // or a renamed field would be computed beside its former self.
    if (edit->Original)
      if (const auto original = FindField(fields, *edit->Original); original != fields.end())
        fields.erase(original);
    // Another field that already has the new name is left out too, so the preview shows the
    // working field. The clash itself is refused when the field is committed.
    if (const auto shadowed = FindField(fields, field.Name); shadowed != fields.end())
      fields.erase(shadowed);
    fields.push_back(field);
    if (field.Kind == TCustomFieldKind::ChangeType) {
      // A value of the source and what it becomes, read from one row.
      QList<QVariantList> rows;
      // Both columns are asked for in one read, so the two values belong together: a text "12"
      // appears beside the number it becomes. When there is no row, value(0) gives an empty list.
      error = ComputeFieldRows(source, fields, {field.Source, field.Name}, 1, rows, CheckedRows);
      values = rows.value(0);
    } else {
      error = ComputeFieldValues(source, fields, field.Name, PreviewValues, values, CheckedRows);
    }
  }
  QStringList texts;
  for (const QVariant& value : values)
    texts << PreviewText(value);
  // Also reached when the working object could not be read; the values are then empty and the
  // error takes their place.
  WritePreview(working, texts, error);
}

// Offers the values a rule or a custom order can refer to. An empty list with an empty error means
// that there are none; with an error it means that they could not be read.
QStringList TChartsWorkspaceService::CustomFieldSourceValues(TDeverirHandle source, TDeverirHandle working,
                                                             int64_t limit, QString& error)
{
  bool isWorking = false;
  {
    const std::lock_guard lock(FChartsLock);
    const auto it = FWorkingFields.find(working);
    isWorking = it != FWorkingFields.end() && it->second.Source == source;
  }
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!isWorking || !definition) {
    error = LocaliseText(u"The field is no custom field being edited in this data source."_s);
    return {};
  }
  const int32_t type = ObjectTypeOf(working);
  const bool derived = CustomFieldKindOf(type) == TCustomFieldKind::Sorted ||
                       CustomFieldKindOf(type) == TCustomFieldKind::Mapped ||
                       CustomFieldKindOf(type) == TCustomFieldKind::ChangeType;
  // The source field's name sits at the same number in the three kinds that derive from one.
  const QString field = derived ? ReadText(working, SortedFieldProp::SrcFieldFullDisplayName)
                                : ReadText(working, CustomFieldBaseProps(type).FieldDisplayName);
  // The stored fields are used here, not the working one, so changes not yet committed don't
  // affect the values offered.
  return FieldSampleTexts(source, *definition, field, limit, error);
}

// Takes the data source from the entry of the working field, so a caller that knows only the
// working object can ask for the values of any field by name.
QStringList TChartsWorkspaceService::WorkingFieldSampleValues(TDeverirHandle working, const QString& field,
                                                              int64_t limit, QString& error)
{
  TDeverirHandle source = 0;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto it = FWorkingFields.find(working); it != FWorkingFields.end())
      source = it->second.Source;
  }
  // The handle stays 0 when the object is not being edited, and the definition is then not asked
  // for at all.
  const std::optional<TDataSource> definition = source ? DataSourceDefinition(source) : std::nullopt;
  if (!definition) {
    error = LocaliseText(u"The field is no custom field being edited."_s);
    return {};
  }
  return FieldSampleTexts(source, *definition, field, limit, error);
}

QStringList TChartsWorkspaceService::FieldSampleTexts(TDeverirHandle source, const TDataSource& definition,
                                                      const QString& field, int64_t limit, QString& error)
{
  if (field.isEmpty()) {
    error = LocaliseText(u"Choose the source field first."_s);
    return {};
  }
  QVariantList values;
  // No row count is passed, unlike in the previews: a value that first appears after row 1000 must
  // still be offered.
  error = ComputeFieldValues(source, definition.CustomFields, field, limit, values, std::nullopt);
  // A NULL is no value a rule or an order can name: it is left out, never written as a text.
  QStringList texts;
  // NULLs are dropped after the limit was applied, so fewer values than the limit may come back: a
  // limit of 1000 with one NULL among the values leaves 999.
  for (const QVariant& value : values)
    if (!value.isNull())
      texts << PreviewText(value);
  return texts;
}

// Counts the edits still open. The number falls with a successful update or a cancel, and stays
// the same when an update is refused.
size_t TChartsWorkspaceService::WorkingCustomFields()
{
  const std::lock_guard lock(FChartsLock);
  return FWorkingFields.size();
}

// The single-column form of ComputeFieldRows. Values are appended to what the caller's list
// already holds, and nothing is added on an error.
QString TChartsWorkspaceService::ComputeFieldValues(TDeverirHandle source, const std::vector<TCustomField>& fields,
                                                    const QString& field, int64_t limit, QVariantList& values,
                                                    std::optional<int64_t> firstRows)
{
  QList<QVariantList> rows;
  const QString error = ComputeFieldRows(source, fields, {field}, limit, rows, firstRows);
  for (const QVariantList& row : rows)
    values << row.value(0);
  return error;
}

// Reads the columns through the same path as a chart's data, as dimensions without measures. On an
// error the caller's rows are left untouched.
QString TChartsWorkspaceService::ComputeFieldRows(TDeverirHandle source, const std::vector<TCustomField>& fields,
                                                  const QStringList& columns, int64_t limit, QList<QVariantList>& rows,
                                                  std::optional<int64_t> firstRows)
{
  TSourceRequest request = SourceRequest(source);
  if (!request.Error.isEmpty())
    return request.Error;
  TChartDataRequest chart;
  chart.Query.Source = request.Source;
  // The source's own sampling is replaced only when a row count is given; otherwise the sampling
  // the request came with stays in force.
  if (firstRows)
    chart.Query.Source.Sampling = {TChartSampling::TMode::First, false, *firstRows, 0};
  // The given list replaces the source's custom fields, which lets a list be tried before it is
  // stored.
  chart.Query.Source.CustomFields = fields;
  for (const QString& column : columns)
    chart.Query.Dimensions.push_back(TChartDimension{column});
  chart.Query.Limit = limit;
  chart.Connection = request.Connection;
  TChartData data = ReadChartData(chart);
  if (!data.Error.isEmpty())
    return data.Error;
  rows = std::move(data.Rows);
  return {};
}

// The one path by which an update or a removal changes the stored list: edit a copy, compute every
// field of it, then store it, record the undo step and announce it. An error at any stage before
// storing leaves the source as it was.
QString TChartsWorkspaceService::EditCustomFields(TDeverirHandle source,
                                                  const std::function<QString(std::vector<TCustomField>&)>& edit)
{
  // Asked before the lock; the fields computed below find the password kept.
  AskSourceConnection(source);
  // Held from the reading of the old list to the storing of the new one, so two edits cannot start
  // from the same list and overwrite each other. The charts lock is taken inside it, and not for
  // the whole time, as the computing below may be slow.
  const std::lock_guard editing(FJoinTreeEditLock);
  const std::optional<TDataSource> old = DataSourceDefinition(source);
  if (!old)
    return LocaliseText(u"The object is no data source of this workspace."_s);
  std::vector<TCustomField> edited = old->CustomFields;
  if (QString error = edit(edited); !error.isEmpty())
    return error;
  // Every field is computed once from the database before the list is taken: a field that does
  // not compile, names a column the source lacks or makes a cycle is refused here.
  for (const TCustomField& field : edited) {
    QVariantList values;
    // Each field is computed against the whole edited list, so a change that breaks another field
    // which builds on it is found as well. One value is enough, as only the error matters.
    if (QString error = ComputeFieldValues(source, edited, field.Name, 1, values, CheckedRows); !error.isEmpty())
      return error;
  }
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // Checked again, because the data source may have been removed while the fields were being
    // computed without the charts lock.
    if (!Holds(ChartsProp::DataSources, source))
      return LocaliseText(u"The object is no data source of this workspace."_s);
    ApplyCustomFields(source, edited, posts);
    // Each step carries a complete list, so undo and redo put a whole state back instead of
    // reversing single changes. The handle is resolved when the step runs, and the posts go to
    // FSink because the local list is gone by then.
    FHistory.Record({[this, source, before = old->CustomFields] { ApplyCustomFields(Resolve(source), before, *FSink); },
                     [this, source, edited] { ApplyCustomFields(Resolve(source), edited, *FSink); }});
    PostUndoInfo(posts);
  }
  // Sent after the charts lock is released, so whoever receives a post can call back into the
  // service without finding it held here.
  PostAll(posts);
  return {};
}

// Puts the list in place, rebuilds the field objects and queues the posts that describe the
// difference. It reads and writes the definitions without locking, so the caller holds the charts
// lock, as EditCustomFields does.
void TChartsWorkspaceService::ApplyCustomFields(TDeverirHandle source, const std::vector<TCustomField>& fields,
                                                TPosts& posts)
{
  const auto found = FDefinitions.find(source);
  if (found == FDefinitions.end() || !std::holds_alternative<TDataSource>(found->second))
    return;
  TDataSource& held = std::get<TDataSource>(found->second);
  // Copied before the assignment below overwrites it, since the old names are needed to tell what
  // was added or deleted.
  std::vector<TCustomField> before = held.CustomFields;
  held.CustomFields = fields;
  RebuildCustomFieldObjects(source, held);
  const TObjectList objects = ReadChildren(source, DataSourceProp::CustomFields);
  // What changed, by name: fields only in the new list were added, fields only in the old one
  // deleted; anything else (a field renamed or changed) changed the field in its place.
  std::vector<TCustomField> after = fields;
  std::vector<TDeverirHandle> added;
  // The rebuilt objects are taken to stand in the order of the definitions, so one index serves
  // both; the second bound guards against a shorter list of objects.
  for (size_t i = 0; i < fields.size() && i < objects.size(); ++i)
    if (FindField(before, fields[i].Name) == before.end())
      added.push_back(objects[i]);
  const bool deleted = std::any_of(before.begin(), before.end(),
                                   [&](const TCustomField& field) { return FindField(after, field.Name) == after.end(); });
  // From A, B to A is a deletion, and from A to A, B an addition. From A, B to A, C is both, so it
  // is announced as a change with the handle of C. A changed body, or a name changed only in case,
  // is neither and gives a change with handle 0.
  if (deleted && added.empty())
    posts.push_back({"ChartsDataSourceObjectDeleted", source, InfoRecord(0), nullptr});
  else if (!deleted && !added.empty())
    for (const TDeverirHandle field : added)
      posts.push_back({"ChartsDataSourceObjectAdded", source, InfoRecord(field), nullptr});
  else
    posts.push_back({"ChartsDataSourceObjectNameChanged", source, InfoRecord(added.empty() ? 0 : added.front()), nullptr});
  // Queued last whatever the change was, so the specific posts come before the call to read the
  // source again.
  posts.push_back({DataSourceRereadPost, source, {}, nullptr});
}

// Sets the error state of every field object of the source from pairs of name and reason. A field
// missing from the pairs is cleared, so the caller must pass the full set of failures and not just
// the new ones.
void TChartsWorkspaceService::MarkBrokenCustomFields(TDeverirHandle source,
                                                     const std::vector<std::pair<QString, QString>>& uncomputed)
{
  const std::lock_guard lock(FChartsLock);
  for (const TDeverirHandle field : ReadChildren(source, DataSourceProp::CustomFields)) {
    const TCustomFieldBaseProps base = CustomFieldBaseProps(ObjectTypeOf(field));
    const QString name = ReadText(field, base.FieldUUID);
    const auto found = std::find_if(uncomputed.begin(), uncomputed.end(),
                                    [&](const std::pair<QString, QString>& each) { return each.first == name; });
    TObjectWriter writer(field);
    writer.Set(base.IsBroken, found != uncomputed.end());
    writer.Set(base.ErrorMsg, found != uncomputed.end() ? found->second : QString());
  }
}

// The entries.
namespace {

// A service is accepted only together with the context it belongs to. The shared pointer keeps it
// alive for the length of the call, even if it is unregistered meanwhile.
std::shared_ptr<TChartsWorkspaceService> ServiceOf(TDeverirHandle context, TDeverirHandle service)
{
  auto found = FindChartsWorkspaceService(service);
  return found && found->Context() == context ? found : nullptr;
}

// A handle of 0 gives an empty list and items without text are skipped, so the result may be
// shorter than the vector.
QStringList TextsOf(TDeverirHandle vector)
{
  QStringList texts;
  for (int64_t i = 0; vector && i < StrVectorCount(vector); ++i)
    if (const char* text = StrVectorItem(vector, i))
      texts << QString::fromUtf8(text);
  return texts;
}

// A new field placed after the field named after; the fields it is built from are those given,
// or for a field derived from one source that field itself.
TDeverirHandle Add(TDeverirHandle context, TDeverirHandle service, TDeverirHandle source, TCustomFieldKind kind,
                   const char* after, std::optional<QStringList> fields = std::nullopt)
{
  const auto found = ServiceOf(context, service);
  const QString afterName = QString::fromUtf8(after ? after : "");
  // A list that was given is used even when it is empty: a concatenated field without items starts
  // empty. Only when no list was given does the field to follow also become the source.
  const QStringList picked = fields.value_or(afterName.isEmpty() ? QStringList() : QStringList{afterName});
  return found ? found->AddCustomField(source, kind, afterName, picked) : 0;
}

} // namespace

TDeverirHandle ChartsWorkspaceFormObtainCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, const char* fieldUUID)
{
  const auto service = ServiceOf(context, hCMFormService);
  return service && fieldUUID ? service->CustomField(hChartsDataSource, QString::fromUtf8(fieldUUID)) : 0;
}
TDeverirHandle ChartsWorkspaceFormAddCustomConcatField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID,
                                                       TDeverirHandle dependingFieldUUIDs)
{
  // The first name decides only where the field is placed; the items come from the vector alone.
  return Add(context, hCMFormService, hChartsDataSource, TCustomFieldKind::Concat, appendingFieldUUID,
             TextsOf(dependingFieldUUIDs));
}
TDeverirHandle ChartsWorkspaceFormAddCustomMappedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID)
{
  return Add(context, hCMFormService, hChartsDataSource, TCustomFieldKind::Mapped, appendingFieldUUID);
}
TDeverirHandle ChartsWorkspaceFormAddCustomChangeTypeField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldUUID)
{
  return Add(context, hCMFormService, hChartsDataSource, TCustomFieldKind::ChangeType, appendingFieldUUID);
}
TDeverirHandle ChartsWorkspaceFormAddCustomSortedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID)
{
  return Add(context, hCMFormService, hChartsDataSource, TCustomFieldKind::Sorted, appendingFieldUUID);
}
TDeverirHandle ChartsWorkspaceFormAddCustomCalculatedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldFullDisplayName,
                                                           TDeverirHandle dependingFields)
{
  // The whole list is handed over, but NewField starts the expression from its first name only.
  return Add(context, hCMFormService, hChartsDataSource, TCustomFieldKind::Calculated, appendingFieldFullDisplayName,
             TextsOf(dependingFields));
}
TDeverirHandle ChartsWorkspaceFormEditCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  const auto service = ServiceOf(context, hCMFormService);
  return service ? service->EditCustomField(hChartsDataSource, customField) : 0;
}
uint8_t ChartsWorkspaceFormUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  const auto service = ServiceOf(context, hCMFormService);
  // An empty reason means success. The reason itself doesn't fit the yes or no given here; it has
  // already been reported and written to the working object.
  return service && service->UpdateCustomField(hChartsDataSource, customField).isEmpty();
}
uint8_t ChartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  const auto service = ServiceOf(context, hCMFormService);
  return service && service->CancelCustomField(hChartsDataSource, customField);
}
uint8_t ChartsWorkspaceFormRemoveCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  const auto service = ServiceOf(context, hCMFormService);
  return service && service->RemoveCustomField(hChartsDataSource, customField).isEmpty();
}
uint8_t ChartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(TDeverirHandle context,
                                                                        TDeverirHandle hCMFormService,
                                                                        const char* functionFullName, uint8_t star)
{
  // The stars belong to no particular service, which is looked up only to check the handles; the
  // star is not touched when they don't match or the name is missing.
  return ServiceOf(context, hCMFormService) && functionFullName &&
         SetFunctionStarred(QString::fromUtf8(functionFullName), star != 0);
}
uint8_t ChartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  return ServiceOf(context, hCMFormService) && UnstarAllFunctions();
}
// The error of a custom field's cell in a preview page: the field is named by its identifier.
uint8_t ChartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle context, TDeverirHandle dataset,
                                                       const char* fieldUUID, int64_t rowIndex, char** errorMsg)
{
  // Cleared before any check, so a caller that ignores the result finds no stale pointer after a
  // failure.
  if (errorMsg)
    *errorMsg = nullptr;
  const auto page = ContextObject(context) ? Find<TPreviewDatasetItem>(dataset) : nullptr;
  // The range is checked on the 64-bit index first, which is what makes the narrowing to 32 bits
  // further down lossless.
  if (!page || !fieldUUID || !errorMsg || rowIndex < 0 || rowIndex >= page->Dataset.RowCount())
    return false;
  const QString name = QString::fromUtf8(fieldUUID);
  for (int32_t column = 0; column < page->Dataset.ColumnCount(); ++column)
    if (page->Dataset.FieldName(column) == name) {
      const QString error = page->Dataset.CellError(column, int32_t(rowIndex));
      // A cell without an error gives false, like an unknown field or row, so true always comes
      // with a text.
      if (error.isEmpty())
        return false;
      *errorMsg = DuplicateText(error.toUtf8());
      return true;
    }
  return false;
}
void ChartsWorkspaceFormVerifyCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  if (const auto service = ServiceOf(context, hCMFormService))
    service->VerifyCustomField(hChartsDataSource, customField);
}
void ChartsWorkspaceFormWorkingFieldSampleValues(TDeverirHandle hCMFormService, TDeverirHandle customField,
                                                 const QString& fieldName, TDeverirHandle* vector)
{
  // No context is passed here, so the service is found by its handle alone.
  const auto service = FindChartsWorkspaceService(hCMFormService);
  if (!service || !vector)
    return;
  QString error;
  // The error is not passed on. A failed read gives an empty vector, while the caller's handle
  // stays unwritten only when the service or the output pointer is missing.
  const QStringList values = service->WorkingFieldSampleValues(customField, fieldName, OfferedValues, error);
  *vector = StrVectorCreate();
  for (const QString& value : values)
    StrVectorAppend(*vector, value.toUtf8().constData());
}
void ChartsWorkspaceFormObtainCustomFieldAvailableValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle customField,
                                                         TDeverirHandle* vector)
{
  const auto service = ServiceOf(context, hCMFormService);
  if (!service || !vector)
    return;
  QString error;
  // At most 1000 values are asked for, NULLs among them, and as above a failure shows only as an
  // empty vector.
  const QStringList values = service->CustomFieldSourceValues(hChartsDataSource, customField, OfferedValues, error);
  *vector = StrVectorCreate();
  for (const QString& value : values)
    StrVectorAppend(*vector, value.toUtf8().constData());
}

} // namespace Engine
