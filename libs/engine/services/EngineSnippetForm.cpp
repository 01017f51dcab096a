/*
 * Saves the snippet a design form edits into its project and keeps a cloud copy in step through
 * two hooks installed at run time. A new snippet of a cloud project is uploaded first and then
 * stored here with the identity the upload returned. An edit of an existing one is stored here
 * first and only then handed to the change hook. While a hook is unset its step is skipped and the
 * save stays local.
 */
#include "services/EngineSnippetForm.h"

#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "store/EngineCallbacks.h"
#include "store/EngineObjectStore.h"

#include <optional>

namespace Engine {

namespace {

void ReportSnippetError(const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
}

struct TCloudSnippetHooks {
  TCloudSnippetUpload Upload;
  TCloudSnippetChange Change;
};

TCloudSnippetHooks& CloudSnippetHooks()
{
  static TCloudSnippetHooks hooks;
  return hooks;
}

bool IsCloudProject(TDeverirHandle project) { return !ReadText(project, ProjectProp::CloudProjectUUID).isEmpty(); }

// Needs both the flag and an identifier; an absent flag counts as false.
bool IsCloudSnippet(TDeverirHandle snippet)
{
  return ReadPlain<bool>(snippet, SnippetProp::IsCloudObject).value_or(false) &&
         !ReadText(snippet, SnippetProp::CloudObjectUUID).isEmpty();
}

} // namespace

void SetCloudSnippetHooks(TCloudSnippetUpload upload, TCloudSnippetChange change)
{
  CloudSnippetHooks() = {std::move(upload), std::move(change)};
}

bool TSnippetFormService::Fetch()
{
  return TFormService::Fetch() && TakeSnippetPlaceholders(DirtyObject(), ContextObject());
}

int32_t TSnippetFormService::Save(bool saveAs)
{
  if (!IsOpen())
    return CC_DESIGN_FORM_SAVE_NOT_OPEN;
  const TDeverirHandle dirty = DirtyObject();
  if (!dirty)
    return CC_DESIGN_FORM_SAVE_NOT_PREPARED;
  // Any mode but EditObject saves as new even without saveAs; target is then 0, which also keeps
  // the change hook below from running.
  const bool asNew = saveAs || Mode() != TDesignFormMode::EditObject;
  const TDeverirHandle target = asNew ? 0 : ContextObject();
  if (!asNew && !ObjectExists(target))
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  const TDeverirHandle project = ParentOf(asNew ? dirty : target);
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return CC_DESIGN_FORM_SAVE_NOT_AVAILABLE;
  QString error;
  const TCloudSnippetHooks& cloud = CloudSnippetHooks();
  std::optional<TCloudSnippetObject> made;
  // A refused upload returns before anything is stored here. An empty made selects the plain local
  // save below.
  if (asNew && IsCloudProject(project) && cloud.Upload) {
    made.emplace();
    const int32_t uploaded = cloud.Upload(Context(), dirty, project, error, *made);
    if (uploaded != CC_DESIGN_FORM_SAVE_OK) {
      ReportSnippetError(error);
      return uploaded;
    }
  }
  TDeverirHandle added = 0;
  const int32_t result = made ? SaveCloudSnippetValues(ReadSnippetValues(dirty), project, made->ObjectUuid,
                                                       made->Revision, added, error)
                              : SaveSnippetCopy(dirty, project, target, added, error);
  if (added)
    SetSavedObject(added);
  // Other failure codes go back to the caller without a message.
  if (result == CC_DESIGN_FORM_SAVE_FAILED)
    ReportSnippetError(error);
  if (result != CC_DESIGN_FORM_SAVE_OK)
    return result;
  // The edit is kept here first, so that a service out of reach or in conflict loses nothing.
  if (target && IsCloudSnippet(target) && cloud.Change)
    cloud.Change(Context(), target);
  PostSnippetsFetched(Context(), project);
  return result;
}

} // namespace Engine
