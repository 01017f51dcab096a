// The snippet designer's form service (FormTypeSnippetForm): a copy of a snippet edited in place
// of the original, saved as the snippet's file and its entry in the project's snippet list
// (EngineSnippets.h).
#pragma once

#include "services/EngineFormServices.h"

#include <QString>

#include <functional>

namespace Engine {

// What the cloud accounts do when a snippet of one of their projects is saved. Upload sends a new
// snippet to the account's service before it is kept here: CC_DESIGN_FORM_SAVE_OK once the
// service took it, made then naming the cloud object it became; any other result ends the save
// with nothing kept, error saying why (empty when the refusal was told otherwise). Change takes an
// edited cloud snippet, already kept here, as a change for its service. The cloud accounts set
// them; without them such snippets are kept here only.
struct TCloudSnippetObject {
  QString ObjectUuid;
  int32_t Revision = 0;
};
using TCloudSnippetUpload = std::function<int32_t(TDeverirHandle context, TDeverirHandle snippet, TDeverirHandle project,
                                                  QString& error, TCloudSnippetObject& made)>;
using TCloudSnippetChange = std::function<void(TDeverirHandle context, TDeverirHandle snippet)>;
void SetCloudSnippetHooks(TCloudSnippetUpload upload, TCloudSnippetChange change);

class TSnippetFormService final : public TFormService {
public:
  explicit TSnippetFormService(int32_t kind) : TFormService(kind) {}

  // The dirty copy takes the placeholders too, which the plain copy leaves with the original.
  bool Fetch() override;
  int32_t Save(bool saveAs) override;
};

} // namespace Engine
