#include "services/EngineSnippetForm.h"

#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "store/EngineCallbacks.h"
#include "store/EngineObjectStore.h"

namespace Engine {

namespace {

void ReportSnippetError(const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
}

TCloudSnippetUpload& CloudSnippetUpload()
{
  static TCloudSnippetUpload upload;
  return upload;
}

bool IsCloudProject(TDeverirHandle project) { return !ReadText(project, ProjectProp::CloudProjectUUID).isEmpty(); }

} // namespace

void SetCloudSnippetUpload(TCloudSnippetUpload upload) { CloudSnippetUpload() = std::move(upload); }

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
  const bool asNew = saveAs || Mode() != TDesignFormMode::EditObject;
  const TDeverirHandle target = asNew ? 0 : ContextObject();
  if (!asNew && !ObjectExists(target))
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  const TDeverirHandle project = ParentOf(asNew ? dirty : target);
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return CC_DESIGN_FORM_SAVE_NOT_AVAILABLE;
  QString error;
  if (asNew && IsCloudProject(project) && CloudSnippetUpload()) {
    const int32_t uploaded = CloudSnippetUpload()(Context(), dirty, project, error);
    if (uploaded != CC_DESIGN_FORM_SAVE_OK) {
      ReportSnippetError(error);
      return uploaded;
    }
  }
  TDeverirHandle added = 0;
  const int32_t result = SaveSnippetCopy(dirty, project, target, added, error);
  if (added)
    SetSavedObject(added);
  if (result == CC_DESIGN_FORM_SAVE_FAILED)
    ReportSnippetError(error);
  if (result == CC_DESIGN_FORM_SAVE_OK)
    PostSnippetsFetched(Context(), project);
  return result;
}

} // namespace Engine
