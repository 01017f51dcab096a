// The data-structure setting of one table or view of a data source's join tree: which of its
// columns are taken, a row filter, and a preview of the rows the setting gives; for a pipeline
// node, the fields of its documents with the action on each array field, the preview its
// stages give with those actions appended. A setting is an object of its own below the data
// source; the designer that asked for it dismisses it.
#include "services/EngineChartsFormService.h"
#include "PropertyNumbers.h"

#include "store/EngineCallbacks.h"
#include "model/EngineChartsWorkspace.h"
#include "query/EngineDatasets.h"
#include "documents/EngineDocumentFile.h"
#include "query/EngineFilterApply.h"
#include "store/EngineFilterSorts.h"
#include "query/EngineJoinTree.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "documents/EnginePipeline.h"
#include "services/EnginePipelineForm.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "documents/EngineBson.h"

#include <algorithm>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The setting's own object types, above the core library's range.
namespace StructureType {
// IsStructureSetting and the check on source objects go by these numbers alone, so no other
// registered type may use them.
inline constexpr int32_t Setting = 1003, Field = 1004, ActionSetting = 1005, SourceObject = 1006;
} // namespace StructureType

// A table or view of a data source's connection, as the designer's source tree lists it.
namespace SourceObjectProp {
// Connection: the name of the workspace connection the table or view lies in.
inline constexpr int32_t Source = 0, Schema = 1, Name = 2, IsView = 3, Connection = 4;
} // namespace SourceObjectProp

namespace StructureSettingProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureSetting.tbl"
#include "PropertyConstants.inc"
// Filters and OwnedFilters work as a pair: the filter list is a child under OwnedFilters, and
// Filters holds the handle by which it is read. Source, Schema, NodeName, Pipeline and Stages
// carry what later calls need to find the table or run the stages without the node.
inline constexpr int32_t Source = EnginePropertyBase, Schema = EnginePropertyBase + 1,
                         OwnedFilters = EnginePropertyBase + 2, NodeName = EnginePropertyBase + 3,
                         Pipeline = EnginePropertyBase + 4, Stages = EnginePropertyBase + 5;
} // namespace StructureSettingProp

namespace StructureFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureField.tbl"
#include "PropertyConstants.inc"
// The same pairing as for filters: the action object is a child here, while FieldActionSetting
// holds the handle to it.
inline constexpr int32_t OwnedActionSetting = EnginePropertyBase;
} // namespace StructureFieldProp
namespace FieldActionSettingProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureFieldActionSetting.tbl"
#include "PropertyConstants.inc"
} // namespace FieldActionSettingProp

// The core library's dataset value types that the columns of SQL tables and the fields of
// documents take.
namespace StructureValueType {
// None of these is 0, which AppendStructureField takes as a type not yet set.
inline constexpr int32_t Double = 1, String = 2, Document = 3, Array = 4, Binary = 5, OID = 11, Bool = 12,
                         DateTime = 13, Null = 14;
} // namespace StructureValueType

// The rows a preview shows at most.
constexpr int32_t StructurePreviewRows = 1000;
// The distinct values a filter's value list offers at most.
constexpr int32_t StructureSampleValues = 1000;

// Has to run before an object of these types is created, so the methods that start a setting or
// list a source object call it first. Repeated calls and calls from several threads register the
// types once. The types held as children are registered before the types that hold them.
void RegisterStructureTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using enum TPropertyKind;
    RegisterFilterSortTypes();
    RegisterObjectType(StructureType::ActionSetting, {{FieldActionSettingProp::ActionType, {Int32}}});
    RegisterObjectType(StructureType::SourceObject, {{SourceObjectProp::Source, {Handle}},
                                                     {SourceObjectProp::Schema, {Text}},
                                                     {SourceObjectProp::Name, {Text}},
                                                     {SourceObjectProp::IsView, {Bool}},
                                                     {SourceObjectProp::Connection, {Text}}});
    {
      using namespace StructureFieldProp;
      RegisterObjectType(StructureType::Field,
                         {{FieldName, {Text}},
                          {Enabled, {Bool}},
                          {OriginalFieldValueType, {Int32}},
                          {FieldValueType, {Int32}},
                          {FieldActionSetting, {Handle}},
                          {Description, {Text}},
                          {ChartsFieldType, {Int32}},
                          {OwnedActionSetting, {Objects, TObjectType(StructureType::ActionSetting)}}});
    }
    using namespace StructureSettingProp;
    RegisterObjectType(StructureType::Setting, {{Holder, {Handle}},
                                                {TableName, {Text}},
                                                {Filters, {Handle}},
                                                {Fields, {Objects, TObjectType(StructureType::Field)}},
                                                {PreviewDataset, {VariantRef}},
                                                {TableOriginalFieldNames, {TextList}},
                                                {Source, {Handle}},
                                                {Schema, {Text}},
                                                {NodeName, {Text}},
                                                {Pipeline, {Bool}},
                                                {Stages, {Text}},
                                                {OwnedFilters, {Objects, TObjectType(ObjectTypeNumber::Filters)}}});
  });
}

// The value type and chart field type of a column the database describes.
std::pair<int32_t, int32_t> StructureColumnTypes(TCMDatasetFieldType type)
{
  // Each number category charts as a double, whatever the column's own width or precision. What is
  // neither a number, a date nor in the "others" category falls through to text.
  switch (FieldTypeCategory(type)) {
  case FieldTypeCategoryNumber:
    return {StructureValueType::Double, int32_t(TChartsFieldType::Double)};
  case FieldTypeCategoryDateTime:
    return {StructureValueType::DateTime, int32_t(TChartsFieldType::DateTime)};
  case FieldTypeCategoryOthers:
    return {StructureValueType::Binary, int32_t(TChartsFieldType::Blob)};
  default:
    return {StructureValueType::String, int32_t(TChartsFieldType::String)};
  }
}

// The value type and chart field type of a document's value.
std::pair<int32_t, int32_t> StructureDocumentTypes(const Docs::TValue& value)
{
  using Docs::TBsonType;
  // Tested before the switch because several BSON types are numbers; the switch then needs no case
  // for them.
  if (value.IsNumber())
    return {StructureValueType::Double, int32_t(TChartsFieldType::Double)};
  switch (value.Type()) {
  case TBsonType::Missing:
  case TBsonType::Null:
  case TBsonType::Undefined:
    return {StructureValueType::Null, int32_t(TChartsFieldType::String)};
  case TBsonType::Document:
    return {StructureValueType::Document, int32_t(TChartsFieldType::Json)};
  case TBsonType::Array:
    return {StructureValueType::Array, int32_t(TChartsFieldType::Json)};
  case TBsonType::ObjectId:
    return {StructureValueType::OID, int32_t(TChartsFieldType::String)};
  case TBsonType::Bool:
    return {StructureValueType::Bool, int32_t(TChartsFieldType::Bit)};
  case TBsonType::DateTime:
    return {StructureValueType::DateTime, int32_t(TChartsFieldType::DateTime)};
  default:
    return {StructureValueType::String, int32_t(TChartsFieldType::String)};
  }
}

// Lists the fields of a document below the prefix, each once in the order first met, the fields
// of an embedded document after it under its dotted name. A field is an array when a document
// holds an array there; a null says nothing of its type while another value does.
void CollectDocumentFields(const Docs::TDocument& document, const QString& prefix, std::vector<TNodeField>& fields)
{
  // Given {a: null, b: {c: 1}} and then {a: 5, b: {c: [1]}}, the first document lists a as Null, b
  // as Document and b.c as Double. The second turns a into Double and b.c into Array and adds no
  // entry.
  for (const auto& [key, value] : document.Fields) {
    const QString name = prefix + QString::fromStdString(key);
    const auto [valueType, chartsType] = StructureDocumentTypes(value);
    auto found = std::find_if(fields.begin(), fields.end(), [&](const TNodeField& field) { return field.Name == name; });
    if (found == fields.end()) {
      fields.push_back({name, true, valueType, valueType, TChartsFieldType(chartsType), {}, TFieldAction::None});
    } else if (valueType == StructureValueType::Array || found->OriginalValueType == StructureValueType::Null) {
      found->OriginalValueType = found->ValueType = valueType;
      found->ChartsFieldType = TChartsFieldType(chartsType);
    }
    // The dotted name is the key of the search above, so b.c and a top-level c stay separate
    // fields. A subfield that first turns up in a later document is appended at the end of the
    // list, not next to its parent.
    if (value.IsDoc())
      CollectDocumentFields(value.DocValue(), name + u'.', fields);
  }
}

// Runs stages over a collection file of the folder, keeping the documents a preview shows.
Docs::TPipelineResult RunStructureStages(const QString& folder, const QString& collection, const QByteArray& stages)
{
  Docs::TPipelineResult result;
  // Text that cannot be parsed gives a null pointer with the reason already in result.Error, so
  // the caller gets a result with an error and no documents.
  bson_t* parsed = Docs::StagesFromJson(stages, result.Error);
  if (!parsed)
    return result;
  Docs::TPipelineOptions options;
  options.OutputLimit = StructurePreviewRows;
  result = Docs::RunPipelineOnFile(Docs::CollectionFilePath(folder, collection), parsed, options);
  // The parsed stages belong to this function: they must outlive the run and be destroyed after
  // it, whether or not the run reported an error.
  Bson().Destroy(parsed);
  return result;
}

// Appends a field to the setting's fields as the node keeps it.
void AppendStructureField(TDeverirHandle setting, const TNodeField& kept)
{
  // Each writer lives only inside its lambda, so the parent is no longer being written when the
  // new child is opened.
  const TDeverirHandle field = [&] {
    TObjectWriter writer(setting);
    return writer.NewChild(StructureSettingProp::Fields, StructureType::Field);
  }();
  const TDeverirHandle action = [&] {
    TObjectWriter writer(field);
    return writer.NewChild(StructureFieldProp::OwnedActionSetting, StructureType::ActionSetting);
  }();
  {
    TObjectWriter writer(action);
    writer.Set(FieldActionSettingProp::ActionType, int32_t(kept.Action));
  }
  using namespace StructureFieldProp;
  TObjectWriter writer(field);
  // The handle in FieldActionSetting must be written as well as the child made, since
  // StructureNodeFields reaches the action only through that handle.
  WriteValues(writer.Accessor(), {{FieldName, kept.Name},
                                  {Enabled, kept.Enabled},
                                  {OriginalFieldValueType, kept.OriginalValueType},
                                  {FieldValueType, kept.ValueType},
                                  {FieldActionSetting, THandleRef{action}},
                                  {Description, kept.Description},
                                  {ChartsFieldType, int32_t(kept.ChartsFieldType)}});
}

// Appends a column to the setting's fields: taken and typed as its column, or as the node keeps
// it when the node lists it.
void AppendStructureField(TDeverirHandle setting, const TDatasetColumn& column, const TNodeField* kept = nullptr)
{
  auto [valueType, chartsType] = StructureColumnTypes(column.Type);
  TNodeField field;
  field.Name = column.Name;
  // A kept field brings its own check mark, types, description and action; its name is set to the
  // column's in either case.
  if (kept) {
    field = *kept;
    field.Name = column.Name;
  }
  // Zero or Default means not set, and the order matters because the original type falls back on
  // the value type just settled. A new number column ends up with 1 for both types. A kept field
  // with value type 2 and no original type gets 2 for both, whatever its column's type is.
  if (field.ValueType == 0)
    field.ValueType = valueType;
  if (field.OriginalValueType == 0)
    field.OriginalValueType = field.ValueType;
  if (field.ChartsFieldType == TChartsFieldType::Default)
    field.ChartsFieldType = TChartsFieldType(chartsType);
  AppendStructureField(setting, field);
}

// The setting's fields as a node keeps them.
std::vector<TNodeField> StructureNodeFields(TDeverirHandle setting)
{
  // Reads back what AppendStructureField wrote, in the order of the children. A property that is
  // missing reads as not taken or as 0, and the action is looked up through its handle.
  std::vector<TNodeField> fields;
  for (const TDeverirHandle field : ReadChildren(setting, StructureSettingProp::Fields)) {
    using namespace StructureFieldProp;
    TNodeField kept;
    kept.Name = ReadText(field, FieldName);
    kept.Enabled = ReadPlain<bool>(field, Enabled).value_or(false);
    kept.OriginalValueType = ReadPlain<int32_t>(field, OriginalFieldValueType).value_or(0);
    kept.ValueType = ReadPlain<int32_t>(field, FieldValueType).value_or(0);
    kept.ChartsFieldType = TChartsFieldType(ReadPlain<int32_t>(field, ChartsFieldType).value_or(0));
    kept.Description = ReadText(field, Description);
    kept.Action = TFieldAction(
      ReadPlain<int32_t>(ReadHandle(field, FieldActionSetting), FieldActionSettingProp::ActionType).value_or(0));
    fields.push_back(kept);
  }
  return fields;
}

// The setting's fields by name with whether each is taken.
std::vector<std::pair<QString, bool>> StructureFields(TDeverirHandle setting)
{
  // A shorter read than StructureNodeFields, for callers that need only the names.
  std::vector<std::pair<QString, bool>> fields;
  for (const TDeverirHandle field : ReadChildren(setting, StructureSettingProp::Fields))
    fields.emplace_back(ReadText(field, StructureFieldProp::FieldName),
                        ReadPlain<bool>(field, StructureFieldProp::Enabled).value_or(false));
  return fields;
}

// The names the setting was made with. Removing a field leaves this list alone, which is how a
// removed field can be added again and how PipelineNodeFields notices that one was deleted.
QStringList StructureOriginalNames(TDeverirHandle setting)
{
  const auto names = ReadPlain<TTextList>(setting, StructureSettingProp::TableOriginalFieldNames).value_or(TTextList());
  return QStringList(names.begin(), names.end());
}

bool IsStructureSetting(TDeverirHandle setting) { return ObjectTypeOf(setting) == StructureType::Setting; }

bool IsPipelineSetting(TDeverirHandle setting)
{
  // Settings of tables and views do not write Pipeline when they are made, so a missing value
  // means a table.
  return IsStructureSetting(setting) && ReadPlain<bool>(setting, StructureSettingProp::Pipeline).value_or(false);
}

// The fields of a pipeline node as it keeps them: those left out (unchecked or deleted from the
// setting) or whose array has an action.
std::vector<TNodeField> PipelineNodeFields(TDeverirHandle setting)
{
  std::vector<TNodeField> fields;
  QStringList listed;
  // With a taken, b unchecked, c deleted and d an array with an action, the result is b and d from
  // this loop and c from the next; a is not listed. NewPipelineStructureSetting reads a field
  // without an entry as taken with no action, so leaving a out loses nothing. The types are stored
  // as 0 because they are worked out from the documents each time.
  for (const TNodeField& field : StructureNodeFields(setting)) {
    listed << field.Name;
    if (!field.Enabled || field.Action != TFieldAction::None)
      fields.push_back({field.Name, field.Enabled, 0, 0, TChartsFieldType::Default, {}, field.Action});
  }
  // A deleted field has to be written down as not taken. Were it merely absent, it would come back
  // checked the next time a setting is made for the node.
  for (const QString& name : StructureOriginalNames(setting))
    if (!listed.contains(name))
      fields.push_back({name, false, 0, 0, TChartsFieldType::Default, {}, TFieldAction::None});
  return fields;
}

// A pipeline node's filter lives in its own stages; the setting's filter bar keeps none.
QString PipelineFilterError(TDeverirHandle setting)
{
  // Asked both before a preview and before the node is updated, so a filter row entered here leads
  // to a message and is not silently ignored.
  return FilterRowsOf(ReadHandle(setting, StructureSettingProp::Filters)).isEmpty()
           ? QString()
           : LocaliseText(u"A pipeline node filters its documents in its own stages: add a $match stage in the "
                          u"pipeline designer."_s);
}


// A new structure setting of a data source holding its own empty filter list besides `values`;
// `fieldNames` become the names the setting's fields had when it was made.
TDeverirHandle CreateStructureSetting(TDeverirHandle source, TDeverirHandle holder, TValueMap values,
                                      const QStringList& fieldNames)
{
  using namespace StructureSettingProp;
  // The setting is made below the data source, whereas the holder is only referred to: a join tree
  // node, or the source object of a table not yet in the tree.
  const TDeverirHandle setting = CreateObject(TObjectType(StructureType::Setting), source);
  TObjectWriter writer(setting);
  const TDeverirHandle filters = writer.NewChild(OwnedFilters, ObjectTypeNumber::Filters);
  // The caller passes only what differs between a table and a pipeline; the handles that both
  // kinds need are added here.
  values.insert({{Holder, THandleRef{holder}}, {Filters, THandleRef{filters}}, {Source, THandleRef{source}}});
  WriteValues(writer.Accessor(), values);
  for (const QString& name : fieldNames)
    writer.Add(TableOriginalFieldNames, name);
  return setting;
}

// Why a table or view of another connection than the data source's own is not added.
QString OtherConnectionRefusal(const QString& object, const QString& connection, const QString& own)
{
  return LocaliseText(u"\"%1\" lies in the connection \"%2\" and cannot be added: the data source reads all its "
                      "tables through its connection \"%3\", and tables of different connections cannot be "
                      "joined."_s)
    .arg(object, connection, own);
}

} // namespace

// Finds the connection and the quoted table name for a setting; both may be used only when the
// returned message is empty. The definition is looked up at each call, so a setting whose data
// source has since been removed gets a message. With a schema the result has two quoted parts
// joined by a dot, without one just the quoted name. The pipeline preview calls it for the
// connection and ignores the table.
QString TChartsWorkspaceService::StructureTable(TDeverirHandle setting, TConnectionSettings& connection,
                                                QString& table)
{
  const TDeverirHandle source = ReadHandle(setting, StructureSettingProp::Source);
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!IsStructureSetting(setting) || !definition)
    return LocaliseText(u"The object is no data-structure setting of this workspace."_s);
  if (QString error = ConnectionSettings(definition->Connection, connection); !error.isEmpty())
    return error;
  const QString schema = ReadText(setting, StructureSettingProp::Schema);
  const QString name = QuoteIdentifier(ReadText(setting, StructureSettingProp::TableName), connection.Kind);
  table = schema.isEmpty() ? name : QuoteIdentifier(schema, connection.Kind) + u'.' + name;
  return {};
}

// Finds the definition's node by the name the tree object displays, then makes the setting from
// the definition, since that is where the stored fields, filters and stages are. Query nodes are
// refused. Returns 0 with a message in error on failure.
TDeverirHandle TChartsWorkspaceService::PrepareDataStructureSetting(TDeverirHandle source, TDeverirHandle node,
                                                                   QString& error)
{
  RegisterStructureTypes();
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  const QString nodeName = ReadText(node, JoinTreeNodeProp::DisplayName);
  // Points into the local copy of the definition, which therefore has to live until the setting
  // has been made.
  const TDataSourceNode* found = nullptr;
  if (definition)
    for (const TDataSourceNode& each : definition->Nodes)
      if (each.Name == nodeName && ObjectTypeOf(node) == ChartsType::DataSourceJoinTreeNode)
        found = &each;
  if (!found || found->Type == TJoinTreeNodeType::Query) {
    error = LocaliseText(u"The object is no table, view or pipeline of the data source's join tree."_s);
    return 0;
  }
  // Document nodes take their fields from running their stages, the others from the columns the
  // database describes.
  if (ReadsDocuments(*found))
    return NewPipelineStructureSetting(source, node, *found, definition->Connection, error);
  return NewStructureSetting(source, node, *found, definition->Connection, error);
}

TDeverirHandle TChartsWorkspaceService::PrepareDataStructureSettingWithObject(TDeverirHandle source,
                                                                             TDeverirHandle object, QString& error)
{
  RegisterStructureTypes();
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  // A source object belongs to the data source it was listed for; one listed for another data
  // source is refused even if it names the same table.
  if (!definition || ObjectTypeOf(object) != StructureType::SourceObject ||
      ReadHandle(object, SourceObjectProp::Source) != source) {
    error = LocaliseText(u"The object is no table or view of the data source's connection."_s);
    return 0;
  }
  // Every node of the join tree is read through the data source's own connection: a table of
  // another one would be looked for in the wrong database.
  if (const QString connection = ReadText(object, SourceObjectProp::Connection); connection != definition->Connection) {
    error = OtherConnectionRefusal(ReadText(object, SourceObjectProp::Name), connection, definition->Connection);
    return 0;
  }
  // The node the table would become: every column taken, no filter, a name no node has.
  TDataSourceNode node;
  node.Type = ReadPlain<bool>(object, SourceObjectProp::IsView).value_or(false) ? TJoinTreeNodeType::View
                                                                                 : TJoinTreeNodeType::Table;
  node.Schema = ReadText(object, SourceObjectProp::Schema);
  node.Object = ReadText(object, SourceObjectProp::Name);
  // The node's field list stays empty, which is what makes NewStructureSetting append each column.
  node.Name = FreeNodeName(*definition, node.Object);
  // No tree node exists yet, so the source object itself becomes the setting's holder.
  return NewStructureSetting(source, object, node, definition->Connection, error);
}

// Gives the same handle again for a table or view already listed for this source and connection,
// so handles held from an earlier listing stay valid. Schema, name and kind must all match;
// otherwise a new object is made. This method only reads FSourceObjects and does not enter the new
// handle there.
TDeverirHandle TChartsWorkspaceService::SourceObjectHandle(TDeverirHandle source, const QString& connection,
                                                          const TSourceObject& object)
{
  RegisterStructureTypes();
  std::vector<TDeverirHandle> listed;
  {
    // The list is copied under the lock, and the objects are then read without holding it.
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FSourceObjects.find({source, connection}); found != FSourceObjects.end())
      listed = found->second;
  }
  for (const TDeverirHandle each : listed)
    if (ReadText(each, SourceObjectProp::Schema) == object.Schema && ReadText(each, SourceObjectProp::Name) == object.Name &&
        ReadPlain<bool>(each, SourceObjectProp::IsView).value_or(false) == object.IsView)
      return each;
  const TDeverirHandle handle = CreateObject(TObjectType(StructureType::SourceObject), source);
  TObjectWriter writer(handle);
  WriteValues(writer.Accessor(), {{SourceObjectProp::Source, THandleRef{source}},
                                  {SourceObjectProp::Schema, object.Schema},
                                  {SourceObjectProp::Name, object.Name},
                                  {SourceObjectProp::IsView, object.IsView},
                                  {SourceObjectProp::Connection, connection}});
  return handle;
}

// Checks that a setting fits the table about to become a node and takes the fields and filter rows
// from it. A setting of another data source, schema or table is refused. The two outputs count
// only when the returned message is empty, because fields is already filled when the check for a
// taken field fails.
QString TChartsWorkspaceService::StructureNodeShape(TDeverirHandle source, TDeverirHandle setting,
                                                    const QString& schema, const QString& table,
                                                    std::vector<TNodeField>& fields, QByteArray& filters)
{
  if (!IsStructureSetting(setting) || ReadHandle(setting, StructureSettingProp::Source) != source ||
      ReadText(setting, StructureSettingProp::Schema) != schema ||
      ReadText(setting, StructureSettingProp::TableName) != table)
    return LocaliseText(u"The data-structure setting is not one of the table \"%1\"."_s).arg(table);
  fields = StructureNodeFields(setting);
  // An empty list counts as none taken too, so a setting with all its fields removed is refused
  // here.
  if (std::none_of(fields.begin(), fields.end(), [](const TNodeField& field) { return field.Enabled; }))
    return LocaliseText(u"The node \"%1\" takes at least one of its fields."_s).arg(table);
  filters = FilterRowsOf(ReadHandle(setting, StructureSettingProp::Filters));
  return {};
}

TDeverirHandle TChartsWorkspaceService::NewStructureSetting(TDeverirHandle source, TDeverirHandle holder,
                                                            const TDataSourceNode& node, const QString& connectionName,
                                                            QString& error)
{
  const TDataSourceNode* found = &node;
  TConnectionSettings connection;
  // The assignment in the condition goes to the caller's error and declares nothing new, so the
  // message is still there after the return.
  if (error = ConnectionSettings(connectionName, connection); !error.isEmpty())
    return 0;
  // Every column of the table, whichever the node takes.
  TChartSource read;
  read.Schema = found->Schema;
  read.Table = found->Object;
  read.Name = found->Name;
  TConnectionPool::TLease lease = FConnectionPool.Acquire(connection, error);
  if (!lease)
    return 0;
  // Just the column descriptions are wanted, so a single row from the start of the table is asked
  // for.
  const TDatasetPage columns = ReadDatasetPage(lease.Executor(), read, 0, 1);
  if (error = columns.Error; !error.isEmpty()) {
    lease.Drop();
    return 0;
  }
  QStringList names;
  // The original names cover all columns, even those the node leaves out, so that
  // AddDataStructureField can offer them again.
  for (const TDatasetColumn& column : columns.Dataset.Columns())
    names << column.Name;
  using namespace StructureSettingProp;
  const TDeverirHandle setting = CreateStructureSetting(
      source, holder, {{TableName, found->Object}, {Schema, found->Schema}, {NodeName, found->Name}}, names);
  const TDeverirHandle filters = ReadHandle(setting, Filters);
  // The node stores only the array of filter rows, while ReplaceFilterSortItems takes the text of
  // a whole filter list. The rows are therefore set as the items of an empty list's text first.
  if (!found->Filters.isEmpty()) {
    QJsonObject text = QJsonDocument::fromJson(EmptyFilterSortText(ObjectTypeNumber::Filters).toUtf8()).object();
    text.insert(u"items"_s, QJsonDocument::fromJson(found->Filters).array());
    ReplaceFilterSortItems(QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)), filters);
  }
  // Going by the table's columns drops a stored field whose column no longer exists. With columns
  // id, name and age and a node that lists id and name, the setting shows those two, and age
  // remains only among the original names. A node that lists no fields at all takes every column.
  for (const TDatasetColumn& column : columns.Dataset.Columns()) {
    const auto kept = std::find_if(found->Fields.begin(), found->Fields.end(),
                                   [&](const TNodeField& field) { return field.Name == column.Name; });
    if (kept != found->Fields.end())
      AppendStructureField(setting, column, &*kept);
    else if (found->Fields.empty())
      AppendStructureField(setting, column);
  }
  return setting;
}

// The counterpart of NewStructureSetting for document nodes. The fields are gathered from the
// documents the stages return, up to StructurePreviewRows of them, so a field that occurs only
// beyond that limit is not listed.
TDeverirHandle TChartsWorkspaceService::NewPipelineStructureSetting(TDeverirHandle source, TDeverirHandle holder,
                                                                    const TDataSourceNode& node,
                                                                    const QString& connectionName, QString& error)
{
  TConnectionSettings connection;
  if (error = ConnectionSettings(connectionName, connection); !error.isEmpty())
    return 0;
  // The fields of the documents the node's own stages give, before any action.
  const Docs::TPipelineResult documents = RunStructureStages(connection.DatabasePath, node.Collection, node.Stages);
  if (error = documents.Error; !error.isEmpty())
    return 0;
  std::vector<TNodeField> fields;
  for (const Docs::TDocument& document : documents.Documents)
    CollectDocumentFields(document, {}, fields);
  QStringList names;
  for (const TNodeField& field : fields)
    names << field.Name;
  using namespace StructureSettingProp;
  // The stages are copied into the setting, so the preview can add the field actions to them
  // without going back to the node.
  const TDeverirHandle setting = CreateStructureSetting(source, holder,
                                                        {{TableName, node.Collection},
                                                         {NodeName, node.Name},
                                                         {Pipeline, true},
                                                         {Stages, QString::fromUtf8(node.Stages)}},
                                                        names);
  for (TNodeField& field : fields) {
    // The node stores only departures from the default, so a field with no match here stays taken
    // and without an action. The types found in the documents stand, since the stored ones are 0.
    for (const TNodeField& kept : node.Fields)
      if (kept.Name == field.Name) {
        field.Enabled = kept.Enabled;
        // A stored action is carried over only while the field still holds an array; the stages or
        // the documents may have changed since it was chosen.
        if (field.OriginalValueType == StructureValueType::Array)
          field.Action = kept.Action;
      }
    AppendStructureField(setting, field);
  }
  return setting;
}

// Writes the dialog's result into the join tree. The node is found by name: from the tree object
// when it still is one, else from the name stored in the setting. Returns an empty text when the
// node was updated, else the reason it was not.
QString TChartsWorkspaceService::UpdateJoinTreeNodeWithSetting(TDeverirHandle source, TDeverirHandle node,
                                                               TDeverirHandle setting)
{
  if (!IsStructureSetting(setting) || ReadHandle(setting, StructureSettingProp::Source) != source)
    return LocaliseText(u"The object is no data-structure setting of this data source."_s);
  // The node keeps its name while the dialog is open; its object may have been made anew.
  QString name = ObjectTypeOf(node) == ChartsType::DataSourceJoinTreeNode
                   ? ReadText(node, JoinTreeNodeProp::DisplayName)
                   : QString();
  if (name.isEmpty())
    name = ReadText(setting, StructureSettingProp::NodeName);
  // Decided before the filter rows are read, because a pipeline node may have none and stores its
  // fields in a different form.
  if (IsPipelineSetting(setting))
    return UpdatePipelineNodeWithSetting(source, name, setting);
  std::vector<TNodeField> fields = StructureNodeFields(setting);
  if (std::none_of(fields.begin(), fields.end(), [](const TNodeField& field) { return field.Enabled; }))
    return LocaliseText(u"The node \"%1\" takes at least one of its fields."_s).arg(name);
  const QByteArray filters = FilterRowsOf(ReadHandle(setting, StructureSettingProp::Filters));
  // Fields and filters are read beforehand, so the edit itself only looks up the node and assigns.
  // The lambda's text tells EditJoinTree whether the change may stand.
  return EditJoinTree(source, [&](TDataSource& definition) {
    const auto found = std::find_if(definition.Nodes.begin(), definition.Nodes.end(),
                                    [&](const TDataSourceNode& each) { return each.Name == name; });
    if (found == definition.Nodes.end())
      return LocaliseText(u"The data source has no node \"%1\"."_s).arg(name);
    // The tree may have changed since the setting was made, so the kind of node is checked again
    // inside the edit.
    if (found->Type != TJoinTreeNodeType::Table && found->Type != TJoinTreeNodeType::View)
      return LocaliseText(u"The node \"%1\" is no table or view."_s).arg(name);
    found->Fields = fields;
    found->Filters = filters;
    return QString();
  });
}

QString TChartsWorkspaceService::UpdatePipelineNodeWithSetting(TDeverirHandle source, const QString& name,
                                                               TDeverirHandle setting)
{
  if (QString error = PipelineFilterError(setting); !error.isEmpty())
    return error;
  // The check for a taken field needs the full list. PipelineNodeFields leaves out plainly taken
  // fields, so with everything checked it is empty, and testing that list would refuse the most
  // ordinary case.
  const std::vector<TNodeField> all = StructureNodeFields(setting);
  if (std::none_of(all.begin(), all.end(), [](const TNodeField& field) { return field.Enabled; }))
    return LocaliseText(u"The node \"%1\" takes at least one of its fields."_s).arg(name);
  const std::vector<TNodeField> fields = PipelineNodeFields(setting);
  return EditJoinTree(source, [&](TDataSource& definition) {
    const auto found = std::find_if(definition.Nodes.begin(), definition.Nodes.end(),
                                    [&](const TDataSourceNode& each) { return each.Name == name; });
    if (found == definition.Nodes.end())
      return LocaliseText(u"The data source has no node \"%1\"."_s).arg(name);
    if (!ReadsDocuments(*found))
      return LocaliseText(u"The node \"%1\" is no pipeline."_s).arg(name);
    found->Fields = fields;
    return QString();
  });
}

// Runs the setting's stages with the chosen array actions appended and returns the documents as a
// preview item. A failure at any step leaves its message in error and returns 0, which the caller
// stores as no preview.
TDeverirHandle TChartsWorkspaceService::ReadPipelineStructurePreview(TDeverirHandle setting, QString& error)
{
  TConnectionSettings connection;
  QString table;
  error = StructureTable(setting, connection, table);
  if (error.isEmpty())
    error = PipelineFilterError(setting);
  TDeverirHandle dataset = 0;
  if (error.isEmpty()) {
    // Every field is read, so that a field taken again shows without a new read.
    std::vector<TNodeField> fields = StructureNodeFields(setting);
    // This changes only the local copy; the check marks kept in the setting are not touched.
    for (TNodeField& field : fields)
      field.Enabled = true;
    const QByteArray stages =
      StagesWithFieldActions(ReadText(setting, StructureSettingProp::Stages).toUtf8(), fields);
    const Docs::TPipelineResult result =
      RunStructureStages(connection.DatabasePath, ReadText(setting, StructureSettingProp::TableName), stages);
    if (error = result.Error; error.isEmpty())
      dataset = AddItem(std::make_shared<TPreviewDatasetItem>(DocumentsDataset(result.Documents)));
  }
  return dataset;
}

// Reads the preview anew and puts it into the setting, with the reader chosen by the kind of node.
// Shows the message itself, so its entry point must not show it again.
bool TChartsWorkspaceService::UpdateDataStructureSetting(TDeverirHandle setting)
{
  QString error;
  const TDeverirHandle dataset = IsPipelineSetting(setting) ? ReadPipelineStructurePreview(setting, error)
                                                             : ReadTableStructurePreview(setting, error);
  // Checked after the read because the setting may have been dismissed while it ran. The new
  // dataset would then have no owner, so it is taken out again.
  if (!IsStructureSetting(setting)) {
    TakeItem(dataset);
    return false;
  }
  {
    // The setting owns its preview and releases the one it held before.
    TObjectWriter writer(setting);
    // After a failed read the handle is 0 and is written all the same, so an old preview does not
    // stay beside the new error.
    writer.Set(StructureSettingProp::PreviewDataset, TVariantRef{dataset});
  }
  PopUpError(error);
  return error.isEmpty();
}

// Selects the setting's fields from its table with the filter applied and returns the first rows
// as a preview item, or 0 with a message in error.
TDeverirHandle TChartsWorkspaceService::ReadTableStructurePreview(TDeverirHandle setting, QString& error)
{
  TConnectionSettings connection;
  QString table;
  error = StructureTable(setting, connection, table);
  // Every field is read, so that a field taken again shows without a new read; each name is
  // quoted and the filter's values are bound.
  QStringList columns;
  for (const auto& [name, enabled] : StructureFields(setting))
    columns << QuoteIdentifier(name, connection.Kind);
  TDeverirHandle dataset = 0;
  // With all fields removed there is nothing to select. That is no error: the handle stays 0 and
  // the setting ends up without a preview.
  if (error.isEmpty() && !columns.isEmpty()) {
    TChartSource read;
    read.Kind = TChartSource::TKind::Query;
    // For the fields id and name of a table orders this gives SELECT id, name FROM orders, with
    // each name in the quotes its connection's kind uses. The filter is not part of this text; it
    // travels separately in criteria.
    read.Sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table;
    read.Name = ReadText(setting, StructureSettingProp::TableName);
    TPageCriteria criteria;
    criteria.Filters =
      ReadFilterConditions(ReadHandle(setting, StructureSettingProp::Filters)).value_or(QList<TFilterCondition>());
    TConnectionPool::TLease lease = FConnectionPool.Acquire(connection, error);
    if (lease) {
      // Starts at row 0 and reads at most StructurePreviewRows rows.
      const TDatasetPage page = ReadDatasetPage(lease.Executor(), read, 0, StructurePreviewRows, criteria);
      error = page.Error;
      if (error.isEmpty())
        dataset = AddItem(std::make_shared<TPreviewDatasetItem>(page.Dataset));
      else
        lease.Drop();
    }
  }
  return dataset;
}

// Puts a removed or left-out field back. The name must be one the setting was made with and must
// not be listed already; returns false with no message otherwise.
bool TChartsWorkspaceService::AddDataStructureField(TDeverirHandle setting, const QString& name)
{
  if (!IsStructureSetting(setting) || !StructureOriginalNames(setting).contains(name))
    return false;
  for (const auto& [field, enabled] : StructureFields(setting))
    if (field == name)
      return false;
  // Connection and table are not used afterwards. The call only makes sure that the setting still
  // has its data source and connection.
  TConnectionSettings connection;
  QString table;
  if (!StructureTable(setting, connection, table).isEmpty())
    return false;
  // The column is not read again, so the field gets the types that StructureColumnTypes gives for
  // DatasetFieldTypeDefault. It goes to the end of the list, not to its old position.
  AppendStructureField(setting, TDatasetColumn{name, DatasetFieldTypeDefault, 0});
  return true;
}

// Removes the field from the list but not from the original names, so AddDataStructureField can
// bring it back. Returns false when no field has that name.
bool TChartsWorkspaceService::RemoveDataStructureField(TDeverirHandle setting, const QString& name)
{
  if (!IsStructureSetting(setting))
    return false;
  for (const TDeverirHandle field : ReadChildren(setting, StructureSettingProp::Fields))
    if (ReadText(field, StructureFieldProp::FieldName) == name) {
      // The field is a child of the setting, so the removal needs write access to the setting, and
      // that access has to be ended before returning.
      const TDeverirHandle accessor = BeginAccess(setting, TAccessKind::ReadWrite);
      RemoveObject(Context(), accessor, StructureSettingProp::Fields, field, false);
      EndAccess(accessor);
      return true;
    }
  return false;
}

// Lists the distinct values of a column for the filter's value list. Any failure gives an empty or
// shorter list and no message, so a caller cannot tell it from a column without values.
QStringList TChartsWorkspaceService::DataStructureFieldValues(TDeverirHandle setting, const QString& field)
{
  TConnectionSettings connection;
  QString table;
  // The field name becomes part of the SQL text, so it has to be one of the setting's original
  // names and is quoted below. A column that was left out or removed can still be asked for.
  if (!StructureTable(setting, connection, table).isEmpty() || !StructureOriginalNames(setting).contains(field))
    return {};
  const QString column = QuoteIdentifier(field, connection.Kind);
  // ORDER BY 1 sorts by the first selected column, which is the only one here, so the name need
  // not be written again.
  const QString sql = u"SELECT DISTINCT "_s + column + u" FROM "_s + table + u" WHERE "_s + column +
                      u" IS NOT NULL ORDER BY 1"_s;
  QString error;
  TConnectionPool::TLease lease = FConnectionPool.Acquire(connection, error);
  if (!lease)
    return {};
  QStringList values;
  error = lease.Executor().Run([&](QSqlDatabase& database) {
    QSqlQuery query(database);
    // The rows are read once from first to last, so the query need not keep earlier ones for going
    // back.
    query.setForwardOnly(true);
    if (!query.exec(sql))
      return DatabaseMessage(query.lastError());
    // The count is tested first, so no further row is fetched once StructureSampleValues values
    // are in the list.
    while (values.size() < StructureSampleValues && query.next())
      values << query.value(0).toString();
    return QString();
  });
  if (!error.isEmpty())
    lease.Drop();
  return values;
}

void TChartsWorkspaceService::DismissDataStructureSetting(TDeverirHandle setting)
{
  // Keeps a wrong or outdated handle from destroying an object of another type.
  if (!IsStructureSetting(setting))
    return;
  DestroyObject(setting);
}

namespace {

// Accepts the service only when it belongs to the given context. Otherwise the pointer is empty,
// and the entry points below return false or do nothing.
std::shared_ptr<TChartsWorkspaceService> StructureServiceOf(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  return service && service->Context() == context ? service : nullptr;
}

} // namespace

// A wrong service handle or a null output pointer returns false without a message. Past that check
// the output is written in either case: the new setting, or 0 after a failure whose message is
// shown.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                                                 TDeverirHandle* hSetting)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  if (!service || !hSetting)
    return false;
  QString error;
  *hSetting = service->PrepareDataStructureSettingWithObject(hChartsDataSource, hBase, error);
  PopUpError(error);
  return *hSetting != 0;
}

// Behaves as the entry point above, but starts from a node already in the join tree, so the
// setting opens with the fields and filters stored for it.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(TDeverirHandle context,
                                                                       TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsDataSource,
                                                                       TDeverirHandle hNode, TDeverirHandle* hSetting)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  if (!service || !hSetting)
    return false;
  QString error;
  *hSetting = service->PrepareDataStructureSetting(hChartsDataSource, hNode, error);
  PopUpError(error);
  return *hSetting != 0;
}

// The data source argument is not needed, because the setting holds the handle of its own source.
uint8_t ChartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle, TDeverirHandle hSetting)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  return service && service->UpdateDataStructureSetting(hSetting);
}

uint8_t ChartsWorkspaceFormAddFieldToDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle, TDeverirHandle hSetting,
                                                          const char* fieldName)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  // The null test has to come before the name is converted. A refused name gives false and shows
  // no message.
  return service && fieldName && service->AddDataStructureField(hSetting, QString::fromUtf8(fieldName));
}

uint8_t ChartsWorkspaceFormRemoveFieldInDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle, TDeverirHandle hSetting,
                                                             const char* fieldName)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  return service && fieldName && service->RemoveDataStructureField(hSetting, QString::fromUtf8(fieldName));
}

void ChartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(TDeverirHandle context,
                                                                           TDeverirHandle hCMFormService,
                                                                           TDeverirHandle, TDeverirHandle hSetting,
                                                                           const char* fieldName,
                                                                           TDeverirHandle* vector)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  // If any of these is missing the output is left as it was. After this check it receives a vector
  // even when the column yields no values.
  if (!service || !fieldName || !vector)
    return;
  *vector = StrVectorCreate();
  for (const QString& value : service->DataStructureFieldValues(hSetting, QString::fromUtf8(fieldName)))
    StrVectorAppend(*vector, value.toUtf8().constData());
}

uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hNode, TDeverirHandle hSetting)
{
  const auto service = StructureServiceOf(context, hCMFormService);
  if (!service)
    return false;
  // The node handle may be out of date by now; the service then falls back on the node name stored
  // in the setting.
  const QString error = service->UpdateJoinTreeNodeWithSetting(hChartsDataSource, hNode, hSetting);
  PopUpError(error);
  return error.isEmpty();
}

// To be called by whoever asked for the setting, whether or not the node was updated with it,
// since updating the node leaves the setting in place.
void ChartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle, TDeverirHandle hSetting)
{
  if (const auto service = StructureServiceOf(context, hCMFormService))
    service->DismissDataStructureSetting(hSetting);
}

} // namespace Engine
