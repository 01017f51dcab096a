/*
 * Connects AI Actions to the design form and to the pick lists a designer shows. The form service
 * fills a dirty object, and Save reads that object as plain values and passes them to AddAIQuery
 * or UpdateAIQuery, which do the storing. The lists choose their entries from the use cases set on
 * the action. Registration runs while the library loads, through a static initialiser that calls
 * RegisterAIQueryTypes, which in turn calls RegisterAIQueryForms.
 */
#include "ai/EngineAIQueryForm.h"

#include "AIQueryChoiceLists.h"
#include "ccrecords.h"
#include "ObjectTypes.h"
#include "ai/EngineAIQueries.h"
#include "ai/EngineAIQueryRuns.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "store/EngineMiscLists.h"
#include "store/EngineObjectStore.h"
#include "store/EngineVariants.h"
#include "sql/EngineTableOperations.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The use cases are bit positions, tested as 1u << n: a UseCases value of 10 holds the SQL editor
// (2) and the table view (8). CustomQueryType is a plain value, not a bit.
constexpr int32_t UseCaseSQLEditor = 1, UseCaseGeneralDesign = 2, UseCaseTableView = 3, CustomQueryType = 9;

// What a table fill may be asked: each suggestion's caption, and the instruction it fills in.
struct TFillSuggestion {
  const char16_t* Caption;
  const char16_t* Instruction;
};
constexpr TFillSuggestion FillSuggestions[] = {
  {u"Fill in missing values", u"Fill in the missing values from what the other fields of the record say."},
  {u"Translate to English", u"Translate the referenced text into English."},
  {u"Classify the records", u"Give each record the category that fits its referenced fields best."},
  {u"Generate sample values", u"Write realistic sample values that fit the field names and types."},
};

// The type is tested first, so values are read only from an AI action.
bool IsTableFill(TDeverirHandle query)
{
  return ObjectTypeOf(query) == ObjectTypeNumber::AIAssistantQuery &&
         (ReadAIQueryValues(query).UseCases & (1u << UseCaseTableView));
}

// Captions and instructions come from the same rows in the same order, so entry n of one list
// belongs to entry n of the other.
TMiscItems FillSuggestionItems(bool instructions)
{
  TMiscItems items;
  for (const TFillSuggestion& suggestion : FillSuggestions)
    items.emplace_back(LocaliseText(QString::fromUtf16(instructions ? suggestion.Instruction : suggestion.Caption)), 0);
  return items;
}

void ReportSaveError(const QString& error)
{
  // The UTF-8 text is a temporary that lives only until the call returns, so the callback must
  // copy what it wants to keep. Without a callback or an error text nothing is shown.
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
}

// The inputs the action's place can hand over; none for an object that is no action.
std::optional<TMiscItems> AttachTypes(TDeverirHandle query)
{
  if (ObjectTypeOf(query) != ObjectTypeNumber::AIAssistantQuery)
    return TMiscItems{};
  const TAIQueryValues values = ReadAIQueryValues(query);
  // The use cases add up: the editor alone gives four entries, the design alone three, and both
  // together five, as Schema and Server Version are listed once.
  const bool editor = values.UseCases & (1u << UseCaseSQLEditor);
  const bool design = values.UseCases & (1u << UseCaseGeneralDesign);
  TMiscItems items;
  if (editor) {
    items.emplace_back(LocaliseText(u"Selected Text"_s), AIQueryInput::SelectedText);
    items.emplace_back(LocaliseText(u"All Text"_s), AIQueryInput::AllText);
  }
  if (editor || design) {
    items.emplace_back(LocaliseText(u"Schema"_s), AIQueryInput::AttachSchemas);
    items.emplace_back(LocaliseText(u"Server Version"_s), AIQueryInput::ServerVersion);
  }
  if (design)
    items.emplace_back(LocaliseText(u"Original DDL"_s), AIQueryInput::OriginalDDL);
  return items;
}

// Instructions a designer's user may start from; for a new object, how to begin one.
std::optional<TMiscItems> Suggestions(TDeverirHandle query, const void* params)
{
  if (ObjectTypeOf(query) != ObjectTypeNumber::AIAssistantQuery)
    return TMiscItems{};
  // Comes before the new-form test, so a table fill gets its own captions whatever params holds.
  if (IsTableFill(query))
    return FillSuggestionItems(false);
  // Missing parameters are treated like an existing object and give the suggestions for improving
  // one.
  const auto* suggestion = static_cast<const STMiscAIQuerySuggestionParams*>(params);
  if (suggestion && suggestion->IsNewForm)
    return TMiscItems{{LocaliseText(u"Create a table for customer orders with a primary key"_s), 0},
                      {LocaliseText(u"Add created and updated time columns"_s), 0},
                      {LocaliseText(u"Use the naming style of the other tables"_s), 0}};
  return TMiscItems{{LocaliseText(u"Add a comment to every column"_s), 0},
                    {LocaliseText(u"Add an index for the columns that are searched most"_s), 0},
                    {LocaliseText(u"Suggest better types for the columns"_s), 0}};
}

// The actions' type, their designers' kind and lists are there once the engine is loaded: a
// designer may open a new action before any list was fetched.
[[maybe_unused]] const bool AIQueryFormsRegistered = (RegisterAIQueryTypes(), true);

} // namespace

TAIQueryFormService::TAIQueryFormService() : TFormService(FormTypeAIAssistantQueryForm) {}

void TAIQueryFormService::PrepareNewObject(TDeverirHandle parent, int32_t objectType)
{
  // The type must be registered before the base class prepares an object of it.
  RegisterAIQueryTypes();
  TFormService::PrepareNewObject(parent, objectType);
  // What the user writes is an action of their own.
  if (const TDeverirHandle dirty = DirtyObject(); ObjectTypeOf(dirty) == ObjectTypeNumber::AIAssistantQuery)
    TObjectWriter(dirty).Set(AIQueryProp::QueryType, CustomQueryType);
}

// The base class fetches first. The extra information is then set from its JSON form, so this
// variant holds only texts, lists of texts and flags.
bool TAIQueryFormService::Fetch()
{
  if (!TFormService::Fetch())
    return false;
  const QJsonObject extra = ReadAIQueryValues(ContextObject()).ExtraInfo;
  if (const TDeverirHandle dirty = DirtyObject(); dirty && !extra.isEmpty())
    TObjectWriter(dirty).Set(AIQueryProp::ExtraInfo, TVariantRef{VariantFromJson(extra)});
  return true;
}

// Returns a status code, and shows an error text only when the store itself refused the values.
int32_t TAIQueryFormService::Save(bool saveAs)
{
  if (!IsOpen())
    return CC_DESIGN_FORM_SAVE_NOT_OPEN;
  const TDeverirHandle dirty = DirtyObject();
  if (!dirty)
    return CC_DESIGN_FORM_SAVE_NOT_PREPARED;
  // Save As turns an edit into a new action; the other modes always make one.
  const bool asNew = saveAs || Mode() != TDesignFormMode::EditObject;
  const TDeverirHandle target = ContextObject();
  // Only an edit needs its target to exist still, since it writes back to that object.
  if (!asNew && !ObjectExists(target))
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  const TAIQueryValues values = ReadAIQueryValues(dirty);
  QString error;
  if (!asNew) {
    if (UpdateAIQuery(Context(), target, values, error))
      return CC_DESIGN_FORM_SAVE_OK;
    ReportSaveError(error);
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  // A new object's project is the parent of the dirty object; in the other modes it is the parent
  // of the object the form was opened on.
  const TDeverirHandle project = ParentOf(Mode() == TDesignFormMode::NewObject ? dirty : target);
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return CC_DESIGN_FORM_SAVE_NOT_AVAILABLE;
  const TDeverirHandle added = AddAIQuery(Context(), project, values, error);
  if (!added) {
    ReportSaveError(error);
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  // Set only after the action was added, so a failed save does not point the form at an object
  // that was never made.
  SetSavedObject(added);
  return CC_DESIGN_FORM_SAVE_OK;
}

// Has its own once flag, separate from that of RegisterAIQueryTypes, whose registration calls it.
void RegisterAIQueryForms()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFormServiceKind(FormTypeAIAssistantQueryForm,
                            [](int32_t) { return std::make_unique<TAIQueryFormService>(); });
    RegisterMiscList(TMiscListFamily::List, MiscAIAssistantQueryAttachType,
                     [](TDeverirHandle query, const void*, bool) { return AttachTypes(query); });
    RegisterMiscList(TMiscListFamily::List, MiscAIAssistantQueryRequestSuggestion,
                     [](TDeverirHandle query, const void* params, bool) { return Suggestions(query, params); });
    // Only a table fill has descriptions, the full instructions behind its captions; other actions
    // get an empty list.
    RegisterMiscList(TMiscListFamily::List, MiscAIAssistantQueryRequestSuggestionDescription,
                     [](TDeverirHandle query, const void*, bool) {
                       return IsTableFill(query) ? std::optional<TMiscItems>(FillSuggestionItems(true))
                                                 : std::optional<TMiscItems>(TMiscItems{});
                     });
    AddContextFinalizer(&FreeAIQueryResultsOf);
    // Lets delete and rename requests for an object of this type reach the store. Both return an
    // optional that holds a value even on failure: false, with the reason in error where the store
    // gave one.
    RegisterObjectKeeperOperations(
      ObjectTypeNumber::AIAssistantQuery,
      {[](TDeverirHandle context, TDeverirHandle query, QString& error) {
         return std::optional(DeleteAIQuery(context, query, error));
       },
       [](TDeverirHandle context, TDeverirHandle query, const QString& name, QString& error) {
         return std::optional(RenameAIQuery(context, query, name, error));
       }});
  });
}

} // namespace Engine
