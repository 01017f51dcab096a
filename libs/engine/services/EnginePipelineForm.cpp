/*
 * Holds an aggregation pipeline as objects of the store and serves the form's edits, scripts, data
 * source nodes and previews. FPipeline owns the ordered stages; an edit changes them,
 * RefreshScript then rewrites the pipeline's text, and Notify tells the context and repaints the
 * diagram. A stage's text is what gets run and saved, while the builders of match, project and
 * sort stages are filled from it and written back to it. Preview runs growing runs of stages over
 * a collection file and keeps one dataset for each stage in FStagePreviews, whose slots follow the
 * stage order. FLock guards the handles and names kept beside the objects, and it is let go before
 * calls to the workspace or the window.
 */
#include "services/EnginePipelineForm.h"

#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "documents/EngineDocumentFile.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineMiscLists.h"
#include "scene/EngineJoinDiagram.h"
#include "query/EngineJoinTree.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "documents/EnginePipeline.h"
#include "scene/EnginePipelineDiagram.h"
#include "query/EnginePipelineBuilders.h"
#include "documents/EngineShellScript.h"
#include "store/EngineTexts.h"

#include "PipelineChoiceLists.h"
#include "ccrecords.h"

#include "documents/EngineBson.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using Docs::TDocument;
using Docs::TValue;
using Docs::TArray;

namespace PO = PipelineObjectType;
namespace PP = PipelineProp;
namespace PS = PipelineStageProp;

// The Stages property uses this as its type test, so a new kind of stage has to be admitted here
// as well as in PipelineStageType.
bool IsStageType(int32_t type)
{
  return type == PO::MatchStage || type == PO::ProjectStage || type == PO::SortStage || type == PO::Stage;
}

// The collections of the folder the form's pipeline reads, the "system." ones only when asked
// for; a folder of collection files holds no views. Nothing for a handle that is no pipeline form.
std::optional<TMiscItems> FormCollections(TDeverirHandle formService, const void* miscParams, bool views)
{
  // The cast fails for a form service of another kind, and the nullopt that follows differs from
  // an empty list: it says the handle was wrong, not that the folder has no collections.
  const auto form = std::dynamic_pointer_cast<TPipelineFormService>(FindFormService(formService));
  if (!form)
    return std::nullopt;
  TMiscItems items;
  if (views)
    return items;
  const auto* params = static_cast<const STMiscTableParams*>(miscParams);
  // Without parameters the "system." collections are listed too.
  const bool system = !params || params->showSystemItem;
  for (const QString& name : form->Collections())
    if (system || !name.startsWith(u"system."_s))
      items.emplace_back(name, 0);
  return items;
}

void RegisterPipelineChoiceLists()
{
  RegisterMiscList(TMiscListFamily::List, MiscTable_MONGODB,
                   [](TDeverirHandle form, const void* params, bool) { return FormCollections(form, params, false); });
  RegisterMiscList(TMiscListFamily::List, MiscView_MONGODB,
                   [](TDeverirHandle form, const void* params, bool) { return FormCollections(form, params, true); });
  RegisterMiscList(TMiscListFamily::List, MiscAggregationPipelinePreviewSampleMode_MONGODB,
                   [](TDeverirHandle, const void*, bool) -> std::optional<TMiscItems> {
                     // The numbers are those of TPipelineSampleMode, to which Preview casts the
                     // SampleMode property.
                     return TMiscItems{
                       {LocaliseText(u"All Documents"_s), int64_t(Docs::TPipelineSampleMode::All)},
                       {LocaliseText(u"First Documents"_s), int64_t(Docs::TPipelineSampleMode::First)},
                       {LocaliseText(u"Random Documents"_s), int64_t(Docs::TPipelineSampleMode::Random)}};
                   });
  RegisterMiscList(TMiscListFamily::List, MiscAggregationPipelineStageOp_MONGODB,
                   [](TDeverirHandle, const void*, bool) -> std::optional<TMiscItems> {
                     TMiscItems items;
                     for (const QString& op : Docs::PipelineStageOperators())
                       items.emplace_back(op, 0);
                     return items;
                   });
}

// Each form service calls this on construction, and the once flag lets only the first call
// register. It has to run before an object of these types is created.
void RegisterPipelineTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using K = TPropertyKind;
    TPropertyDefs pipeline{{PP::Collection, {K::Text}},         {PP::MQL, {K::Text}},
                           {PP::SampleMode, {K::Int32}},        {PP::SampleSize, {K::Int32}},
                           {PP::ResultMessage, {K::Text}},      {PP::SourcePreviewMsg, {K::Text}},
                           {PP::SourcePreviewStatus, {K::Int32}}, {PP::OutputPreviewStatus, {K::Int32}}};
    // Stages holds objects of several types, so it gets a test function in place of a single type
    // number.
    pipeline[PP::Stages] = TPropertyDef{K::Objects, {}, IsStageType};
    RegisterObjectType(PO::Pipeline, pipeline);
    const TPropertyDefs stage{{PS::Enabled, {K::Bool}},
                              {PS::Op, {K::Text}},
                              {PS::MQL, {K::Text}},
                              {PS::ParseMQLErrMsg, {K::Text}},
                              {PS::PreviewMsg, {K::Text}}};
    RegisterObjectType(PO::Stage, stage);
    RegisterFilterSortTypes();
    for (const auto& [type, list] : {std::pair{PO::MatchStage, ObjectTypeNumber::Filters},
                                     std::pair{PO::ProjectStage, ObjectTypeNumber::Projections},
                                     std::pair{PO::SortStage, ObjectTypeNumber::Sorts}}) {
      // A stage with a builder has all the properties of a plain stage, so code that reads the
      // operator, text or enabled flag need not ask for the kind. OwnedBuilder holds the builder's
      // list as a child, and Builder is a plain handle to that child.
      TPropertyDefs withBuilder = stage;
      withBuilder[PS::Builder] = {K::Handle};
      withBuilder[PS::OwnedBuilder] = {K::Objects, TObjectType(list)};
      withBuilder[PS::BuilderMessage] = {K::Text};
      withBuilder[PS::BuilderWriteMessage] = {K::Text};
      withBuilder[PS::TypeNote] = {K::Text};
      RegisterObjectType(type, withBuilder);
    }
    RegisterObjectType(PO::Form, {{PipelineFormProp::Pipeline, {K::Handle}}});
    RegisterPipelineChoiceLists();
  });
}

// A missing property and one of another kind both read as empty. Message properties rely on this:
// empty means that there is no error.
QString TextOf(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

// T has to be the exact type the value holds: an Int32 property asked for as int64_t gives the
// fallback, not a converted number.
template <class T>
T PlainOf(TDeverirHandle object, int32_t property, T fallback)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : fallback;
}

// A stage document from its operator and text; the error's text when it does not read.
TBsonDocument ReadStage(const QString& op, const QString& text, QString& error)
{
  // A blank operator gets its own message before the text is parsed. On success error is left as
  // it came, so callers that test it pass in an empty string.
  if (op.trimmed().isEmpty()) {
    error = LocaliseText(u"The stage has no operator."_s);
    return nullptr;
  }
  TShellScriptError failure;
  TBsonDocument stage = ReadShellStage(op, text, LocaliseText(u"Stage text"_s), failure);
  if (!stage)
    error = failure.Text();
  return stage;
}

// The 0 for other kinds is what makes FillBuilder leave a plain stage alone.
int32_t BuilderListType(int32_t stageType)
{
  switch (stageType) {
  case PO::MatchStage:
    return ObjectTypeNumber::Filters;
  case PO::ProjectStage:
    return ObjectTypeNumber::Projections;
  case PO::SortStage:
    return ObjectTypeNumber::Sorts;
  default:
    return 0;
  }
}

// The handle of the builder's list a stage holds; nil for a stage without a builder.
TDeverirHandle BuilderOf(TDeverirHandle stage)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(stage, PS::Builder);
  const THandleRef* builder = value ? std::get_if<THandleRef>(&*value) : nullptr;
  return builder ? builder->Handle : 0;
}

// Goes by pointer as the user info of the stage-completed notification, so the receiver depends on
// this layout. Index is -1 for the source collection.
struct TStageCompleted {
  int32_t Index = 0;
  int32_t Reserved = 0;
  const char* Message = nullptr;
};
// Two four-byte integers put the eight-byte pointer at offset 8 with no padding; a changed or
// added field stops the build here.
static_assert(sizeof(TStageCompleted) == 16 && offsetof(TStageCompleted, Message) == 8);

// User info of the order-changed notification: the stage's index before the move and after it.
struct TOrderChanged {
  int32_t OldIndex = 0;
  int32_t NewIndex = 0;
};

// The pipeline node of that name; nil and why where the data source has none.
template <typename TSource> auto PipelineNode(TSource& source, const QString& name, QString& error)
{
  // A node of that name but of another type counts as missing. The source's constness passes
  // through the template: a const data source gives a const node, and an editable one gives a node
  // to write to.
  const auto found = std::find_if(source.Nodes.begin(), source.Nodes.end(),
                                  [&](const TDataSourceNode& each) { return each.Name == name; });
  if (found != source.Nodes.end() && found->Type == TJoinTreeNodeType::AggregationPipeline)
    return &*found;
  error = LocaliseText(u"The data source has no pipeline node \"%1\"."_s).arg(name);
  // The null pointer is cast to the type of the other return so that auto deduces a single type.
  return decltype(&*found)(nullptr);
}

} // namespace

// Blanks around the operator are ignored but its case is not: " $match " gives a match stage,
// while "$Match" and "$group" give the plain kind.
int32_t PipelineStageType(const QString& op)
{
  static const std::map<QString, int32_t> kinds{
    {u"$match"_s, PO::MatchStage}, {u"$project"_s, PO::ProjectStage}, {u"$sort"_s, PO::SortStage}};
  const auto it = kinds.find(op.trimmed());
  return it == kinds.end() ? PO::Stage : it->second;
}

// The comma expression registers the types before the base class receives its form object.
// FPipeline is created after the base, so its type is known by then as well.
TPipelineFormService::TPipelineFormService()
  : TFormService(FormTypeAggregationPipeline,
                 (RegisterPipelineTypes(), CreateObject(TObjectType(PipelineObjectType::Form), 0))),
    FPipeline(CreateObject(TObjectType(PipelineObjectType::Pipeline), 0))
{
  TObjectWriter(FormRef()).Set(PipelineFormProp::Pipeline, THandleRef{FPipeline});
  TObjectWriter pipeline(FPipeline);
  // A new pipeline previews the first 1000 documents until the form sets something else.
  pipeline.Set(PipelineProp::SampleMode, int32_t(Docs::TPipelineSampleMode::First));
  pipeline.Set(PipelineProp::SampleSize, int32_t(1000));
}

TPipelineFormService::~TPipelineFormService() = default;

void TPipelineFormService::ReleaseKindItems()
{
  // Raised first, so that a preview still under way finds the cancel flag its options point to.
  FCancel = true;
  ReleasePipelineDiagram(this);
  // DropPreviews counts the stages of FPipeline, so it has to come before that object is
  // destroyed.
  DropPreviews();
  DestroyObject(FPipeline);
  DestroyObject(FormRef());
}

void TPipelineFormService::SetFolder(const QString& folder)
{
  const std::lock_guard lock(FLock);
  FFolder = folder;
}

QString TPipelineFormService::Folder()
{
  // The fields are copied under the lock and the workspace is asked after it is released. FFolder
  // is the answer when the form has no data source, the workspace is gone or the source reports an
  // error.
  TDeverirHandle chartsForm = 0, dataSource = 0;
  QString folder;
  {
    const std::lock_guard lock(FLock);
    chartsForm = FChartsForm;
    dataSource = FDataSource;
    folder = FFolder;
  }
  // A data source's pipeline reads the folder its connection names now: a connection edited
  // while the designer is open reaches the next read.
  if (const auto charts = chartsForm && dataSource ? FindChartsWorkspaceService(chartsForm) : nullptr) {
    QString current;
    // PipelineSourceFolder returns an error text, so empty means that current was filled.
    if (charts->PipelineSourceFolder(dataSource, current).isEmpty())
      return current;
  }
  return folder;
}

// Binds the form to a data source and loads one of its pipeline nodes. The handles and the node's
// name are stored last, so a load that fails does not make SaveToDataSource write to the new node.
bool TPipelineFormService::PrepareDataSource(TDeverirHandle chartsForm, TDeverirHandle dataSource,
                                             const QString& node, QString& error)
{
  const auto charts = FindChartsWorkspaceService(chartsForm);
  const std::optional<TDataSource> definition = charts ? charts->DataSourceDefinition(dataSource) : std::nullopt;
  if (!definition) {
    error = LocaliseText(u"The object is no data source of this workspace."_s);
    return false;
  }
  QString folder;
  error = charts->PipelineSourceFolder(dataSource, folder);
  if (!error.isEmpty())
    return false;
  // The folder comes before Load: loading a $match stage may sample the collection's field types,
  // and on a form not yet bound to a data source Folder answers with this value.
  SetFolder(folder);
  // No node named: a new pipeline, no collection chosen yet, no stages.
  TDataSourceNode loaded;
  if (!node.isEmpty()) {
    const TDataSourceNode* found = PipelineNode(*definition, node, error);
    if (!found)
      return false;
    loaded = *found;
  }
  if (!Load(loaded.Collection, loaded.Stages, error))
    return false;
  const std::lock_guard lock(FLock);
  FChartsForm = chartsForm;
  FDataSource = dataSource;
  FNodeName = node;
  return true;
}

// The text is parsed into a local first, so a faulty join leaves the earlier one standing.
// AddToDataSource uses up the stored join.
bool TPipelineFormService::SetNewNodeJoin(const QByteArray& join, QString& error)
{
  TDataSourceJoin read;
  error = JoinOfEditText(join, read);
  if (!error.isEmpty())
    return false;
  const std::lock_guard lock(FLock);
  FNewNodeJoin = read;
  return true;
}

// Gathers what both ways of saving need. A stage that does not read is reported before a missing
// collection, and error is emptied on success, whatever it held before.
bool TPipelineFormService::PipelineToSave(QString& collection, QByteArray& stages, QString& error)
{
  collection = TextOf(FPipeline, PipelineProp::Collection);
  QString unread;
  stages = StagesJson(unread);
  error = !unread.isEmpty()                ? unread
          : collection.trimmed().isEmpty() ? LocaliseText(u"The pipeline has no source collection."_s)
                                           : QString();
  return error.isEmpty();
}

bool TPipelineFormService::SaveToDataSource(QString& error)
{
  TDeverirHandle chartsForm = 0, dataSource = 0;
  QString name;
  {
    const std::lock_guard lock(FLock);
    chartsForm = FChartsForm;
    dataSource = FDataSource;
    name = FNodeName;
  }
  const auto charts = FindChartsWorkspaceService(chartsForm);
  // An empty name means that the pipeline was never bound to a node, as with a new one;
  // AddToDataSource gives it one.
  if (!charts || name.isEmpty()) {
    error = LocaliseText(u"The pipeline belongs to no open data source."_s);
    return false;
  }
  QString collection;
  QByteArray stages;
  if (!PipelineToSave(collection, stages, error))
    return false;
  // The node is looked up again inside the edit, since the data source may have lost or changed it
  // after the form was opened. The text the function returns is the error, and an empty one means
  // success.
  error = charts->EditJoinTree(dataSource, [&](TDataSource& source) {
    QString missing;
    TDataSourceNode* found = PipelineNode(source, name, missing);
    if (!found)
      return missing;
    found->Collection = collection;
    found->Stages = stages;
    return QString();
  });
  return error.isEmpty();
}

bool TPipelineFormService::AddToDataSource(TDeverirHandle chartsForm, TDeverirHandle dataSource, const QString& name,
                                           QString& error)
{
  const auto charts = FindChartsWorkspaceService(chartsForm);
  // The workspace has to live in the same context as this form.
  if (!charts || charts->Context() != Context()) {
    error = LocaliseText(u"The workspace is not open."_s);
    return false;
  }
  QString collection;
  QByteArray stages;
  if (!PipelineToSave(collection, stages, error))
    return false;
  TDataSourceNode node;
  node.Name = name.trimmed();
  node.Type = TJoinTreeNodeType::AggregationPipeline;
  node.Collection = collection;
  node.Stages = stages;
  TDataSourceJoin join;
  {
    const std::lock_guard lock(FLock);
    // Copied out so that the lock is not held during the edit, whose function changes this local
    // copy.
    join = FNewNodeJoin;
  }
  // All checks stand before the first push_back, so a refusal leaves the data source's nodes and
  // joins as they were.
  error = charts->EditJoinTree(dataSource, [&](TDataSource& source) {
    if (node.Name.isEmpty())
      return LocaliseText(u"The pipeline node needs a name."_s);
    if (QString dotted = DocumentNodeNameError(node.Name); !dotted.isEmpty())
      return dotted;
    if (HasNode(source, node.Name))
      return LocaliseText(u"The data source already has a node \"%1\"."_s).arg(node.Name);
    // The root takes no join; any further node is attached by the one set for it.
    if (!source.Nodes.empty() && join.Left.isEmpty())
      return LocaliseText(u"The data source already has nodes: the pipeline \"%1\" needs a join to one of them."_s)
        .arg(node.Name);
    // The first node becomes the root, and a join that was set is not used for it.
    if (source.Nodes.empty()) {
      source.Nodes.push_back(node);
      return QString();
    }
    if (!HasNode(source, join.Left))
      return LocaliseText(u"The data source has no node \"%1\"."_s).arg(join.Left);
    // The join set beforehand names just the existing side. With Left "orders" and a new node
    // "totals", it now links "orders" to "totals".
    join.Right = node.Name;
    source.Nodes.push_back(node);
    source.Joins.push_back(join);
    return QString();
  });
  if (!error.isEmpty())
    return false;
  // From here on SaveToDataSource writes to the new node. The join is cleared so that it cannot
  // attach a second node.
  const std::lock_guard lock(FLock);
  FChartsForm = chartsForm;
  FDataSource = dataSource;
  FNodeName = node.Name;
  FNewNodeJoin = {};
  return true;
}

QStringList TPipelineFormService::Collections()
{
  const QString folder = Folder();
  if (folder.isEmpty())
    return {};
  QStringList names;
  // Five characters are the length of ".json": "orders.json" gives the collection "orders". The
  // names come sorted by file name.
  for (const QString& file : QDir(folder).entryList({u"*.json"_s}, QDir::Files, QDir::Name))
    names.append(file.chopped(5));
  return names;
}

namespace {

// Bounds on the sampling of a collection: the number of documents read and how deep nested fields
// are followed.
constexpr int FieldGuessDocuments = 100;
constexpr int FieldGuessDepth = 4;
// A field whose values were of different types, or of none a condition's value can take.
constexpr int32_t MixedValueType = -1;

using TFieldTypes = std::vector<TPipelineFormService::TCollectionField>;

// Declared ahead because this function and CollectValuePaths call each other.
void CollectPaths(const TDocument& document, const QString& prefix, int depth, TFieldTypes& fields);

// The value type a condition's value takes to compare with the value: the kinds a typed value
// can be; nullopt for a value that says nothing of its field's type (null, missing, a document).
std::optional<int32_t> ConditionValueType(const TValue& value)
{
  if (value.IsNullish() || value.IsDoc())
    return std::nullopt;
  if (value.IsNumber())
    return int32_t(GuessedNumber);
  if (value.IsString())
    return int32_t(GuessedString);
  if (value.Type() == Docs::TBsonType::DateTime)
    return int32_t(GuessedDate);
  if (value.Type() == Docs::TBsonType::ObjectId)
    return int32_t(GuessedObjectId);
  // Any type not tested above makes its field mixed, and MeetValueType never takes a field out of
  // that state.
  return MixedValueType;
}

// Counts the value towards its field's type: an array's items count each, as a condition on
// the field compares with them.
void MeetValueType(const TValue& value, TPipelineFormService::TCollectionField& field)
{
  // An array directly inside an array is skipped: of [1, [2, "a"]] only the 1 counts. An empty
  // array leaves the field's type unsettled.
  if (value.IsArray()) {
    for (const TValue& item : value.ArrayValue())
      if (!item.IsArray())
        MeetValueType(item, field);
    return;
  }
  const std::optional<int32_t> type = ConditionValueType(value);
  if (!type || field.ValueType == MixedValueType)
    return;
  // The first telling value sets the type and equal ones keep it: 1 then 2 stays a number. 1 then
  // "x" turns the field mixed, and the test above then ignores whatever follows.
  field.ValueType = field.ValueType == GuessedUndefined || field.ValueType == *type ? *type : MixedValueType;
}

void CollectValuePaths(const TValue& value, const QString& path, int depth, TFieldTypes& fields)
{
  // Top-level fields have depth 0, so a fifth name as in "a.b.c.d.e" is still listed, while what
  // lies below it is not.
  if (depth >= FieldGuessDepth)
    return;
  // Array items add no index to the path: documents in the array "items" with a field "price" give
  // "items.price", the same path as a single nested document.
  if (value.IsDoc())
    CollectPaths(value.DocValue(), path + u'.', depth + 1, fields);
  else if (value.IsArray())
    for (const TValue& item : value.ArrayValue())
      if (item.IsDoc())
        CollectPaths(item.DocValue(), path + u'.', depth + 1, fields);
}

// Adds each new path at the end, so the list keeps the order in which fields were first met over
// all the documents read.
void CollectPaths(const TDocument& document, const QString& prefix, int depth, TFieldTypes& fields)
{
  for (const auto& [key, value] : document.Fields) {
    const QString path = prefix + QString::fromStdString(key);
    auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& each) { return each.Path == path; });
    if (field == fields.end())
      field = fields.insert(fields.end(), TPipelineFormService::TCollectionField{path, GuessedUndefined});
    // This has to come before the nested paths are collected: they append to the same vector,
    // which may move its elements and leave the iterator field dangling.
    MeetValueType(value, *field);
    CollectValuePaths(value, path, depth, fields);
  }
}

} // namespace

// Samples the start of a collection for its field paths and their types, and remembers the types
// for NoteTypes. An unlisted collection returns early and leaves the remembered types alone.
std::vector<TPipelineFormService::TCollectionField> TPipelineFormService::CollectionFieldTypes(const QString& collection)
{
  // Only a name the folder lists: a typed name never reaches another file.
  if (!Collections().contains(collection))
    return {};
  Docs::TCollectionReader reader(Docs::CollectionFilePath(Folder(), collection));
  TFieldTypes fields;
  TDocument document;
  for (int read = 0; read < FieldGuessDocuments && reader.Next(document); ++read)
    CollectPaths(document, QString(), 0, fields);
  QHash<QString, int32_t> types;
  for (TCollectionField& field : fields) {
    // The mixed marker is private to the sampling; callers and the remembered types see such a
    // field as undefined.
    if (field.ValueType == MixedValueType)
      field.ValueType = GuessedUndefined;
    types.insert(field.Path, field.ValueType);
  }
  // The file is read without the lock, which covers just the exchange of the remembered types.
  // Name and types change together, because NoteTypes trusts the types only for that collection.
  const std::lock_guard lock(FLock);
  FTypedCollection = collection;
  FFieldTypes = std::move(types);
  return fields;
}

// Also renews the types NoteTypes uses, as it goes through CollectionFieldTypes.
QStringList TPipelineFormService::CollectionFields(const QString& collection)
{
  QStringList paths;
  for (const TCollectionField& field : CollectionFieldTypes(collection))
    paths.append(field.Path);
  return paths;
}

// Posts with the form object as the sender and then repaints, so a caller that notifies needs no
// repaint of its own. No caller here holds FLock at this point.
void TPipelineFormService::Notify(const char* name, void* userInfo)
{
  NotificationPostToContext(Context(), name, FormRef(), userInfo);
  RepaintPipelineDiagram(this);
}

// The code is a stage's index or one of PipelineDiagramCode. It travels as the pointer's own
// value, so a receiver must not follow it. Without a notification the repaint has to be asked for
// here.
void TPipelineFormService::SelectStage(int32_t code, bool notify)
{
  SetPipelineDiagramSelection(this, code);
  if (notify)
    Notify("CMAggregationPipelineFormStageSelectionChanged", reinterpret_cast<void*>(intptr_t(code)));
  else
    RepaintPipelineDiagram(this);
}

std::vector<TPipelineFormService::TStageSummary> TPipelineFormService::StageSummaries()
{
  std::vector<TStageSummary> summaries;
  for (int32_t index = 0, count = StageCount(); index < count; ++index) {
    const TDeverirHandle stage = StageAt(index);
    // The third value says whether the stage's text failed to read; the message itself is not
    // passed on.
    summaries.push_back({TextOf(stage, PS::Op), PlainOf<bool>(stage, PS::Enabled, true),
                         !TextOf(stage, PS::ParseMQLErrMsg).isEmpty(), TextOf(stage, PS::PreviewMsg)});
  }
  return summaries;
}

QString TPipelineFormService::CollectionName() { return TextOf(FPipeline, PipelineProp::Collection); }

// The list is read from the store on each call, so a count taken before stages are added or
// removed goes stale. A pipeline without a list counts 0.
int32_t TPipelineFormService::StageCount()
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(FPipeline, PipelineProp::Stages);
  const TObjectList* stages = value ? std::get_if<TObjectList>(&*value) : nullptr;
  return stages ? int32_t(stages->size()) : 0;
}

// Any index outside the list gives 0, which the editing methods take as "no such stage".
TDeverirHandle TPipelineFormService::StageAt(int32_t index)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(FPipeline, PipelineProp::Stages);
  const TObjectList* stages = value ? std::get_if<TObjectList>(&*value) : nullptr;
  return stages && index >= 0 && size_t(index) < stages->size() ? (*stages)[size_t(index)] : 0;
}

std::vector<TPipelineFormService::TStageSpec> TPipelineFormService::Specs() { return SpecsOf(FPipeline); }

// Returns copies of the texts and flags, which stay good when the stage objects are removed.
// ReplacePipeline and Preview rely on that. A stage without the flag counts as enabled.
std::vector<TPipelineFormService::TStageSpec> TPipelineFormService::SpecsOf(TDeverirHandle pipeline)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(pipeline, PipelineProp::Stages);
  const TObjectList* stages = value ? std::get_if<TObjectList>(&*value) : nullptr;
  std::vector<TStageSpec> specs;
  for (const TDeverirHandle stage : stages ? *stages : TObjectList())
    specs.push_back({TextOf(stage, PipelineStageProp::Op), TextOf(stage, PipelineStageProp::MQL),
                     PlainOf<bool>(stage, PipelineStageProp::Enabled, true)});
  return specs;
}

bool TPipelineFormService::ReplacePipeline(TDeverirHandle source)
{
  if (!source || ObjectTypeOf(source) != PO::Pipeline)
    return false;
  // Nothing to copy: the stages are not rebuilt and no notification goes out.
  if (source == FPipeline)
    return true;
  {
    const std::lock_guard lock(FLock);
    // A running preview writes its messages and datasets by stage index, so the stages are not
    // exchanged under it.
    if (FPending.Running)
      return false;
  }
  const std::vector<TStageSpec> specs = SpecsOf(source);
  {
    TObjectWriter pipeline(FPipeline);
    // The collection is set before the stages are put in, because a $match stage is compared with
    // the field types of the pipeline's collection.
    RemoveAllObjects(Context(), pipeline.Accessor(), PipelineProp::Stages, false);
    pipeline.Set(PipelineProp::Collection, TextOf(source, PipelineProp::Collection));
    pipeline.Set(PipelineProp::SampleMode, PlainOf<int32_t>(source, PipelineProp::SampleMode, 0));
    pipeline.Set(PipelineProp::SampleSize, PlainOf<int32_t>(source, PipelineProp::SampleSize, 0));
  }
  // Called once the old stages are gone, so the slot list shrinks to nothing and PutStage adds one
  // slot for each stage below.
  DropPreviews();
  for (const TStageSpec& spec : specs) {
    // A negative index appends. PutStage overwrites it with the real position, so each round needs
    // a fresh one.
    int32_t end = -1;
    PutStage(end, spec.Op, spec.Text, spec.Enabled);
  }
  SelectStage(PipelineDiagramCode::None, false);
  RefreshScript();
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// Writes the pipeline's text from the enabled stages that read. A disabled or faulty stage is left
// out here, and its error stays on the stage object.
void TPipelineFormService::RefreshScript()
{
  std::vector<TBsonDocument> read;
  for (const TStageSpec& spec : Specs()) {
    QString error;
    if (TBsonDocument stage = spec.Enabled ? ReadStage(spec.Op, spec.Text, error) : nullptr)
      read.push_back(std::move(stage));
  }
  // These pointers are borrowed from read, which has to live until the text is written.
  std::vector<const _bson_t*> stages;
  for (const TBsonDocument& stage : read)
    stages.push_back(stage.get());
  TObjectWriter(FPipeline).Set(PipelineProp::MQL,
                               WriteShellPipeline(TextOf(FPipeline, PipelineProp::Collection), stages));
}

// The text is rebuilt on request, so changes made directly to the stage objects are included.
QString TPipelineFormService::Script()
{
  RefreshScript();
  return TextOf(FPipeline, PipelineProp::MQL);
}

void TPipelineFormService::SetFormatScriptCallback(void* window, int64_t formID, TCCFormatScriptCallback callback)
{
  const std::lock_guard lock(FLock);
  FFormatScript = {window, formID, callback};
}

QString TPipelineFormService::FormattedScript(const QString& script)
{
  TFormatScript format;
  {
    const std::lock_guard lock(FLock);
    format = FFormatScript;
  }
  const QByteArray text = script.toUtf8();
  // With no window to ask, or nothing to lay out, the script goes back unchanged.
  if (!format.Callback || text.isEmpty())
    return script;
  // The window is called with no lock held: it may ask the core library for the layout.
  std::vector<char> buffer(CC_FORMATTED_SCRIPT_CAPACITY(size_t(text.size())), '\0');
  format.Callback(format.Window, format.FormID, text.constData(), buffer.data());
  // The last byte is set to zero so that the conversion below ends inside the buffer, however much
  // was written to it.
  buffer.back() = '\0';
  const QString formatted = QString::fromUtf8(buffer.data());
  // An empty answer counts as no layout, and the script stands as given.
  return formatted.isEmpty() ? script : formatted;
}

TDeverirHandle TPipelineFormService::AddStage(const QString& op, const QString& mql, bool enabled)
{
  return InsertStage(-1, op, mql, enabled);
}

TDeverirHandle TPipelineFormService::InsertStage(int32_t index, const QString& op, const QString& mql, bool enabled)
{
  const TDeverirHandle stage = PutStage(index, op, mql, enabled);
  if (!stage)
    return 0;
  // PutStage has replaced index by the real position: with three stages, an index of -1 is
  // reported as 3.
  Notify("CMAggregationPipelineFormStageInserted", reinterpret_cast<void*>(intptr_t(index)));
  Notify("CMAggregationPipelineFormModified");
  return stage;
}

// Inserts a stage without notifying, which lets Load and ReplacePipeline put in many at once;
// InsertStage adds the notifications. On return index holds the position used.
TDeverirHandle TPipelineFormService::PutStage(int32_t& index, const QString& op, const QString& mql, bool enabled)
{
  const int32_t count = StageCount();
  // Positions outside the list mean the end: with three stages, both -1 and 9 become 3, while 0 to
  // 3 are taken as they are.
  if (index < 0 || index > count)
    index = count;
  QString error;
  // Only the error is wanted here. A stage whose text does not read is inserted all the same and
  // carries the message.
  ReadStage(op, mql, error);
  TDeverirHandle stage = 0;
  {
    TObjectWriter pipeline(FPipeline);
    stage = InsertNewObjectWith(pipeline.Accessor(), PipelineProp::Stages, PipelineStageType(op), index,
                                TValueMap{{PS::Enabled, enabled}, {PS::Op, op.trimmed()}, {PS::MQL, mql}, {PS::ParseMQLErrMsg, error}});
  }
  if (!stage)
    return 0;
  FillBuilder(stage);
  {
    const std::lock_guard lock(FLock);
    // The new stage gets an empty slot at its own position, which moves the later datasets along
    // with their stages. The minimum keeps the iterator within a slot list shorter than the
    // stages.
    FStagePreviews.insert(FStagePreviews.begin() + std::min<size_t>(size_t(index), FStagePreviews.size()), 0);
  }
  RefreshScript();
  return stage;
}

bool TPipelineFormService::DeleteStage(int32_t index)
{
  if (index < 0 || index >= StageCount())
    return false;
  {
    TObjectWriter pipeline(FPipeline);
    RemoveObjectAt(Context(), pipeline.Accessor(), PipelineProp::Stages, index, false);
  }
  {
    const std::lock_guard lock(FLock);
    if (size_t(index) < FStagePreviews.size()) {
      // The dataset is taken before its slot goes, as the slot holds the only handle to it kept
      // here.
      TakeItem(FStagePreviews[size_t(index)]);
      FStagePreviews.erase(FStagePreviews.begin() + index);
    }
  }
  RefreshScript();
  // The selection goes to the stage that moved into the gap, or to the last one: deleting index 2
  // of three selects 1, and deleting the only stage gives -1.
  const int32_t selection = std::min(index, StageCount() - 1);
  SelectStage(selection >= 0 ? selection : -1, true);
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// The target is the index the stage has after the move. Equal indices count as no move and return
// false.
bool TPipelineFormService::MoveStage(int32_t from, int32_t to)
{
  const int32_t count = StageCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to)
    return false;
  {
    TObjectWriter pipeline(FPipeline);
    ReorderValue(pipeline.Accessor(), PipelineProp::Stages, TPropertyKind::Objects, from, to);
  }
  {
    const std::lock_guard lock(FLock);
    // Slots are moved only while they match the stages one to one; otherwise the indices would
    // point at other stages' datasets.
    if (FStagePreviews.size() == size_t(count)) {
      const TDeverirHandle moved = FStagePreviews[size_t(from)];
      FStagePreviews.erase(FStagePreviews.begin() + from);
      // The target counts in the list without the moved slot: for a, b, c moved from 0 to 2, the
      // erase leaves b, c and the insert at 2 gives b, c, a.
      FStagePreviews.insert(FStagePreviews.begin() + to, moved);
    }
  }
  RefreshScript();
  TOrderChanged order{from, to};
  SetPipelineDiagramSelection(this, to);
  Notify("CMAggregationPipelineFormStageOrderChanged", &order);
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// The stage keeps its text, builder and preview; just the script changes, since RefreshScript
// skips disabled stages.
bool TPipelineFormService::SetStageEnabled(int32_t index, bool enabled)
{
  const TDeverirHandle stage = StageAt(index);
  if (!stage)
    return false;
  TObjectWriter(stage).Set(PipelineStageProp::Enabled, enabled);
  RefreshScript();
  Notify("CMAggregationPipelineFormModified");
  return true;
}

bool TPipelineFormService::UpdateStageOp(int32_t index, const QString& op)
{
  const TDeverirHandle old = StageAt(index);
  // A blank operator is refused here, so the old stage keeps the one it has.
  if (!old || op.trimmed().isEmpty())
    return false;
  const QString text = TextOf(old, PipelineStageProp::MQL);
  const bool enabled = PlainOf<bool>(old, PipelineStageProp::Enabled, true);
  QString error;
  ReadStage(op, text, error);
  // The stage's kind follows its operator: a new object takes the old one's place.
  TDeverirHandle replaced = 0;
  {
    TObjectWriter pipeline(FPipeline);
    // The new object goes in at the old one's index and pushes that one to index + 1, where it is
    // removed below. If the insert fails, the old stage is still in place. The number of stages
    // ends as it was, so the preview slots need no change.
    replaced = InsertNewObjectWith(pipeline.Accessor(), PipelineProp::Stages, PipelineStageType(op), index,
                                   TValueMap{{PS::Enabled, enabled}, {PS::Op, op.trimmed()}, {PS::MQL, text}, {PS::ParseMQLErrMsg, error}});
    if (!replaced)
      return false;
    RemoveObjectAt(Context(), pipeline.Accessor(), PipelineProp::Stages, index + 1, false);
  }
  FillBuilder(replaced);
  RefreshScript();
  Notify("CMAggregationPipelineFormStageControlUpdated");
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// Expects the new text to be in the stage already, and brings the error message, the builder and
// the script into line with it.
bool TPipelineFormService::UpdateStageFromText(int32_t index)
{
  const TDeverirHandle stage = StageAt(index);
  if (!stage)
    return false;
  QString error;
  // An empty error is written as well, which clears the message of an earlier fault.
  ReadStage(TextOf(stage, PipelineStageProp::Op), TextOf(stage, PipelineStageProp::MQL), error);
  TObjectWriter(stage).Set(PipelineStageProp::ParseMQLErrMsg, error);
  FillBuilder(stage);
  RefreshScript();
  Notify("CMAggregationPipelineFormStageControlUpdated");
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// The way back from FillBuilder: the builder's rows become the stage's text. The builder is not
// filled again afterwards, so the rows being edited stay as they are.
bool TPipelineFormService::UpdateStageFromBuilder(int32_t index)
{
  const TDeverirHandle stage = StageAt(index);
  const TDeverirHandle builder = BuilderOf(stage);
  // A builder that could not take the stage's text holds stale rows: they never replace the text.
  if (!builder || !TextOf(stage, PS::BuilderMessage).isEmpty())
    return false;
  const QString op = TextOf(stage, PS::Op);
  QString error;
  const std::optional<TDocument> argument = ReadStageBuilder(op, builder, error);
  if (!argument) {
    // Kept apart from BuilderMessage, which would block the next attempt at the guard above. Rows
    // that are merely incomplete can so be finished and written again.
    TObjectWriter(stage).Set(PS::BuilderWriteMessage, error);
    return false;
  }
  NoteTypes(stage, op, *argument);
  TDocument document;
  // WriteStageArgument takes a whole stage, so the argument is wrapped under its operator first,
  // as in {$sort: {a: 1}}.
  document.Fields.emplace_back(op.toStdString(), TValue::Doc(*argument));
  const TBsonDocument bson(Docs::ToBson(document));
  {
    TObjectWriter writer(stage);
    writer.Set(PS::MQL, WriteStageArgument(bson.get()));
    // The new text was written from a document, so messages about the earlier text or rows no
    // longer apply.
    writer.Set(PS::ParseMQLErrMsg, QString());
    writer.Set(PS::BuilderMessage, QString());
    writer.Set(PS::BuilderWriteMessage, QString());
  }
  RefreshScript();
  Notify("CMAggregationPipelineFormStageMQLUpdated");
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// Brings a stage's builder into line with its text. Called after a stage is put in, given a new
// operator or reread from its text.
void TPipelineFormService::FillBuilder(TDeverirHandle stage)
{
  const int32_t listType = BuilderListType(ObjectTypeOf(stage));
  if (!listType)
    return;
  TDeverirHandle builder = BuilderOf(stage);
  // The list is made once and used again on later calls, so handles to it stay good while the
  // stage object lives.
  if (!builder) {
    TObjectWriter writer(stage);
    builder = writer.NewChild(PS::OwnedBuilder, listType);
    writer.Set(PS::Builder, THandleRef{builder});
  }
  const QString op = TextOf(stage, PS::Op);
  QString error;
  if (const TBsonDocument read = ReadStage(op, TextOf(stage, PS::MQL), error)) {
    const TDocument document = Docs::FromBson(read.get());
    // The argument is the value under the operator: for {$match: {a: 1}} it is {a: 1}.
    const TValue& argument = document.Fields.front().second;
    if (!argument.IsDoc())
      error = LocaliseText(u"The builder of %1 needs a document."_s).arg(op);
    else if (WriteStageBuilder(op, argument.DocValue(), builder, error))
      error.clear(); // the builder's message is a refusal's reason: none once written
    // An argument that is no document is noted as an empty one, so a note on the earlier text does
    // not stay.
    NoteTypes(stage, op, argument.IsDoc() ? argument.DocValue() : TDocument());
  }
  // Written in every case. Empty, it lifts an earlier refusal; otherwise it holds the parse or
  // builder error and makes UpdateStageFromBuilder refuse the stale rows.
  TObjectWriter(stage).Set(PS::BuilderMessage, error);
}

// Sets the stage's note on $match conditions whose text meets a date field. Other operators get an
// empty note, which also removes an old one.
void TPipelineFormService::NoteTypes(TDeverirHandle stage, const QString& op, const TDocument& argument)
{
  QString note;
  if (op == u"$match"_s) {
    const QString collection = CollectionName();
    QHash<QString, int32_t> types;
    {
      const std::lock_guard lock(FLock);
      // Types remembered for another collection are not used; the map then stays empty and the
      // collection is sampled below, after this lock has ended, because the sampling takes FLock
      // itself.
      if (FTypedCollection == collection)
        types = FFieldTypes;
    }
    // The first match stage read samples the collection's types (a hundred documents); the
    // builder's field list keeps them up to date afterwards.
    if (types.isEmpty())
      for (const TCollectionField& field : CollectionFieldTypes(collection))
        types.insert(field.Path, field.ValueType);
    // A path that was not met in the sample counts as undefined.
    note = MatchTextOnDateNote(argument, [&](const QString& field) { return types.value(field, GuessedUndefined); });
  }
  TObjectWriter(stage).Set(PS::TypeNote, note);
}

// Replaces the pipeline's collection and stages by those of a saved node. Everything is read into
// specs first, so a faulty stage returns before the present pipeline is touched.
bool TPipelineFormService::Load(const QString& collection, const QByteArray& stagesJson, QString& error)
{
  bson_t* array = Docs::StagesFromJson(stagesJson.trimmed(), error);
  if (!array)
    return false;
  const TValue stages = Docs::ArrayFromBson(array);
  // The array belongs to this method and is destroyed as soon as its content is copied into
  // stages, before any of the returns below.
  Bson().Destroy(array);
  std::vector<TStageSpec> specs;
  for (const TValue& stage : stages.ArrayValue()) {
    if (!stage.IsDoc() || stage.DocValue().Fields.size() != 1) {
      error = LocaliseText(u"A stage is no document of one operator."_s);
      return false;
    }
    const TBsonDocument document(Docs::ToBson(stage.DocValue()));
    // The saved form has no flag for disabled stages, so each loaded stage is enabled.
    specs.push_back({StageOperator(document.get()), WriteStageArgument(document.get()), true});
  }
  {
    TObjectWriter pipeline(FPipeline);
    RemoveAllObjects(Context(), pipeline.Accessor(), PipelineProp::Stages, false);
    // Set before the stages go in, so that the notes on $match stages sample this collection and
    // not the former one.
    pipeline.Set(PipelineProp::Collection, collection);
  }
  DropPreviews();
  // A load is no edit: the stages come without notifications.
  for (const TStageSpec& spec : specs) {
    int32_t end = -1;
    PutStage(end, spec.Op, spec.Text, true);
  }
  SelectStage(PipelineDiagramCode::None, false);
  RefreshScript();
  return true;
}

// Writes the enabled stages as a JSON array, "[]" when there are none. Disabled stages are left
// out, so they are not part of what gets saved. The first enabled stage that does not read ends
// the work with an empty result.
QByteArray TPipelineFormService::StagesJson(QString& error)
{
  QByteArray json = "[";
  int index = 0;
  for (const TStageSpec& spec : Specs()) {
    // Disabled stages are counted too, so the number in the message is the position in the form:
    // with stage 1 disabled and stage 2 faulty it says "Stage 2".
    ++index;
    if (!spec.Enabled)
      continue;
    const TBsonDocument stage = ReadStage(spec.Op, spec.Text, error);
    if (!stage) {
      error = LocaliseText(u"Stage %1: %2"_s).arg(index).arg(error);
      return {};
    }
    // The length tells whether a stage has been written yet, which the index cannot, as the first
    // stages may be disabled.
    if (json.size() > 1)
      json += ", ";
    json += QByteArray::fromStdString(Docs::ToExtendedJson(Docs::FromBson(stage.get())));
  }
  return json + "]";
}

bool TPipelineFormService::ImportScript(const QString& script, const QString& source, const std::function<int32_t(int32_t)>& ask,
                                        QString& error)
{
  TShellScriptError failure;
  std::optional<TShellPipeline> read = ReadShellPipeline(script, source.isEmpty() ? LocaliseText(u"Script"_s) : source, failure);
  if (!read) {
    error = failure.Text();
    return false;
  }
  // The answer decides what happens to the present stages: negative leaves everything as it is, 0
  // replaces them and a positive one appends. Without a function to ask they are replaced. The
  // script has been read by now, so a faulty one never gets to the question.
  const int32_t answer = ask ? ask(int32_t(read->Stages.size())) : 0;
  // Declining is no failure, hence true with error untouched.
  if (answer < 0)
    return true;
  if (answer == 0) {
    {
      TObjectWriter pipeline(FPipeline);
      RemoveAllObjects(Context(), pipeline.Accessor(), PipelineProp::Stages, false);
    }
    DropPreviews();
  }
  // When stages are appended, the pipeline's own collection stands unless it has none. A script
  // that names no collection never clears it.
  if (!read->Collection.isEmpty() && (answer == 0 || TextOf(FPipeline, PipelineProp::Collection).isEmpty()))
    TObjectWriter(FPipeline).Set(PipelineProp::Collection, read->Collection);
  // Unlike Load, this is an edit: AddStage notifies for each stage it inserts.
  for (const TBsonDocument& stage : read->Stages)
    AddStage(StageOperator(stage.get()), WriteStageArgument(stage.get()), true);
  // A script without stages adds none, so the text would otherwise still show the removed stages
  // or the former collection.
  RefreshScript();
  Notify("CMAggregationPipelineFormModified");
  return true;
}

// Replaces the present stages without asking. The file's name is handed on as the name of the
// script's source.
bool TPipelineFormService::LoadScriptFile(const QString& path, QString& error)
{
  const std::optional<QString> script = ReadShellScriptFile(path, error);
  return script && ImportScript(
                     *script, QFileInfo(path).fileName(), [](int32_t) { return 0; }, error);
}

// Reads a file and writes it back as script text without touching the form's pipeline. A file that
// does not read gives an empty text, and the reason is dropped.
QString TPipelineFormService::ScriptOfFile(const QString& path)
{
  TShellScriptError failure;
  const std::optional<TShellPipeline> read = ReadShellPipelineFile(path, failure);
  if (!read)
    return {};
  std::vector<const _bson_t*> stages;
  for (const TBsonDocument& stage : read->Stages)
    stages.push_back(stage.get());
  return WriteShellPipeline(read->Collection, stages);
}

int32_t TPipelineFormService::AssignBuilderScript(const QString& script)
{
  // These numbers are the method's result, so they must keep their values for its callers.
  enum { Unknown = 0, Success = 1, FindDetected = 2, Fail = 3 };
  if (script.trimmed().isEmpty())
    return Unknown;
  QString error;
  // The import is tried first; the search for a find call only explains a script that could not be
  // read as a pipeline.
  if (ImportScript(
        script, LocaliseText(u"Script"_s), [](int32_t) { return 0; }, error))
    return Success;
  // db.orders.find(...), db.getCollection("orders").find(...) or db["orders"].find(...).
  static const QRegularExpression find(
    uR"(\bdb\s*(\.\s*\w+|\[[^\]]*\]|\.\s*getCollection\s*\([^)]*\))\s*\.\s*find\s*\()"_s);
  return find.match(script).hasMatch() ? FindDetected : Fail;
}

// Clears the previews that a change at index makes stale. An index of 2 keeps the source and
// stages 0 and 1 and clears stage 2 onwards with the output; a negative index clears the source as
// well.
void TPipelineFormService::ResetPreviewsFrom(int32_t index)
{
  const int32_t first = std::max(index, 0);
  {
    const std::lock_guard lock(FLock);
    if (index < 0)
      TakeItem(std::exchange(FSourcePreview, 0));
    TakeItem(std::exchange(FOutputPreview, 0));
    for (size_t at = size_t(first); at < FStagePreviews.size(); ++at)
      TakeItem(std::exchange(FStagePreviews[at], 0));
  }
  // The messages live on the stage objects, not in the guarded slots, so they are cleared after
  // the lock is released.
  for (int32_t at = first, count = StageCount(); at < count; ++at)
    if (const TDeverirHandle stage = StageAt(at))
      TObjectWriter(stage).Set(PipelineStageProp::PreviewMsg, QString());
  TObjectWriter pipeline(FPipeline);
  if (index < 0) {
    pipeline.Set(PipelineProp::SourcePreviewMsg, QString());
    pipeline.Set(PipelineProp::SourcePreviewStatus, int32_t(TPipelinePreviewStatus::Unknown));
  }
  pipeline.Set(PipelineProp::ResultMessage, QString());
  pipeline.Set(PipelineProp::OutputPreviewStatus, int32_t(TPipelinePreviewStatus::Unknown));
}

// Takes FLock itself, so callers must not hold it.
void TPipelineFormService::DropPreviews()
{
  const std::lock_guard lock(FLock);
  TakeItem(std::exchange(FSourcePreview, 0));
  TakeItem(std::exchange(FOutputPreview, 0));
  for (TDeverirHandle& preview : FStagePreviews)
    TakeItem(std::exchange(preview, 0));
  // Sizes the slots to the stages there are now, so after a bulk removal this has to follow it,
  // not precede it.
  FStagePreviews.assign(size_t(StageCount()), 0);
}

// Puts a dataset into a slot and releases the one it held; 0 just empties the slot. The slots are
// guarded fields, so the caller holds FLock.
void TPipelineFormService::KeepPreview(TDeverirHandle& place, TDeverirHandle dataset)
{
  TakeItem(std::exchange(place, dataset));
}

// Runs the pipeline step by step over the sample. An upToStage of -2 runs all the stages and fills
// the output, -1 runs the source alone, and any other number ends at that stage. The first failure
// ends the run.
void TPipelineFormService::Preview(int32_t upToStage)
{
  // Lowers the flag that an earlier StopPreview left raised, which would end this run at once.
  FCancel = false;
  const std::vector<TStageSpec> specs = Specs();
  // With four stages, -2 and 9 both give 3, 1 stays 1, and -1 skips the loop over the stages.
  const int32_t last = upToStage == -2 ? int32_t(specs.size()) - 1 : std::min(upToStage, int32_t(specs.size()) - 1);
  {
    const std::lock_guard lock(FLock);
    // Makes the source, the stages up to last and, for a full run, the output read as pending
    // before the start is announced.
    FPending = {true, PipelineDiagramCode::Source, last, upToStage == -2};
  }
  Notify("CMAggregationPipelineFormPreviewStarted");
  DropPreviews();
  const QString collection = TextOf(FPipeline, PipelineProp::Collection);
  Docs::TPipelineOptions options;
  options.Mode = Docs::TPipelineSampleMode(PlainOf<int32_t>(FPipeline, PipelineProp::SampleMode, 0));
  options.SampleSize = std::max<int32_t>(0, PlainOf<int32_t>(FPipeline, PipelineProp::SampleSize, 1000));
  // The run is given the flag's address and not its value, so StopPreview can reach a run under
  // way.
  options.Cancel = &FCancel;
  const QString path = Docs::CollectionFilePath(Folder(), collection);

  // Runs the given stages over the sample; the message is "OK" or what went wrong.
  auto run = [&](const TArray& stages, TDeverirHandle& dataset) {
    if (collection.isEmpty())
      return LocaliseText(u"No source collection is selected."_s);
    const Docs::TPipelineResult result = Docs::RunPipelineOnFile(path, TValue::Array(stages), options);
    if (result.Cancelled)
      return LocaliseText(u"The preview was stopped."_s);
    if (!result.Error.isEmpty())
      return result.Error;
    // Reached only on success, so after any failure the caller's handle is still 0.
    dataset = AddItem(std::make_shared<TPreviewDatasetItem>(DocumentsDataset(result.Documents)));
    return u"OK"_s;
  };
  auto report = [&](int32_t index, const QString& message) {
    {
      const std::lock_guard lock(FLock);
      // Moved on before the notification, so that a receiver asking PreviewPending finds this
      // stage finished.
      FPending.Next = index + 1;
    }
    const QByteArray text = message.toUtf8();
    // Message points into text, so both have to live until Notify returns.
    TStageCompleted completed{index, 0, text.constData()};
    Notify("CMAggregationPipelineFormPreviewStageCompleted", &completed);
  };

  TDeverirHandle source = 0;
  // An empty list of stages gives the sampled source documents themselves.
  QString message = run({}, source);
  {
    const std::lock_guard lock(FLock);
    KeepPreview(FSourcePreview, source);
  }
  {
    TObjectWriter pipeline(FPipeline);
    pipeline.Set(PipelineProp::SourcePreviewMsg, message);
    pipeline.Set(PipelineProp::SourcePreviewStatus,
                 int32_t(message == u"OK"_s ? TPipelinePreviewStatus::Success : TPipelinePreviewStatus::Fail));
  }
  report(-1, message);

  TArray stages;
  bool failed = message != u"OK"_s;
  TDeverirHandle lastDataset = source;
  for (int32_t index = 0; index <= last && !failed; ++index) {
    const TStageSpec& spec = specs[size_t(index)];
    TDeverirHandle dataset = 0;
    if (spec.Enabled) {
      QString error;
      if (const TBsonDocument stage = ReadStage(spec.Op, spec.Text, error)) {
        stages.push_back(TValue::Doc(Docs::FromBson(stage.get())));
        // Each run starts again from the source with one stage more: three enabled stages take
        // four runs, counting the source's.
        message = run(stages, dataset);
      } else {
        message = error;
      }
    } else {
      // A disabled stage succeeds without a dataset of its own, and lastDataset stays with the
      // stage before it.
      message = u"OK"_s;
    }
    failed = message != u"OK"_s;
    // The run works on a copy of the stages, so a stage removed meanwhile may have no object or
    // slot left; both are looked up by index again.
    if (const TDeverirHandle stage = StageAt(index))
      TObjectWriter(stage).Set(PipelineStageProp::PreviewMsg, message);
    {
      const std::lock_guard lock(FLock);
      if (size_t(index) < FStagePreviews.size())
        KeepPreview(FStagePreviews[size_t(index)], dataset);
    }
    if (dataset)
      lastDataset = dataset;
    report(index, message);
  }
  if (upToStage == -2) {
    TDeverirHandle output = 0;
    if (!failed)
      if (const auto shown = Find<TPreviewDatasetItem>(lastDataset))
        output = AddItem(std::make_shared<TPreviewDatasetItem>(shown->Dataset));
    {
      const std::lock_guard lock(FLock);
      KeepPreview(FOutputPreview, output);
    }
    TObjectWriter pipeline(FPipeline);
    pipeline.Set(PipelineProp::ResultMessage, failed ? message : QString());
    pipeline.Set(PipelineProp::OutputPreviewStatus,
                 int32_t(failed ? TPipelinePreviewStatus::Fail : TPipelinePreviewStatus::Success));
  }
  {
    const std::lock_guard lock(FLock);
    // Cleared before the completion is announced, so nothing reads as pending when the form
    // redraws.
    FPending = {};
  }
  Notify("CMAggregationPipelineFormPreviewCompleted");
}

void TPipelineFormService::StopPreview() { FCancel = true; }

bool TPipelineFormService::PreviewPending(int32_t code)
{
  const std::lock_guard lock(FLock);
  if (!FPending.Running)
    return false;
  // Next is the first unfinished index: with Next 1 and Last 3, stage 0 is done and 1 to 3 are
  // pending. The output is pending for the whole of a full run and never in a partial one.
  return code == PipelineDiagramCode::Output ? FPending.Output : code >= FPending.Next && code <= FPending.Last;
}

// An index of -1 means the source. The handle stays the service's own, so the next preview or
// reset may release it.
TDeverirHandle TPipelineFormService::StagePreviewDataset(int32_t index)
{
  const std::lock_guard lock(FLock);
  if (index == -1)
    return FSourcePreview;
  return index >= 0 && size_t(index) < FStagePreviews.size() ? FStagePreviews[size_t(index)] : 0;
}

// Gives 0 until a run over all the stages has succeeded.
TDeverirHandle TPipelineFormService::OutputPreviewDataset()
{
  const std::lock_guard lock(FLock);
  return FOutputPreview;
}

} // namespace Engine
