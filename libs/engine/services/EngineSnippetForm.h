// The snippet designer's form service (FormTypeSnippetForm): a copy of a snippet edited in place
// of the original, saved as the snippet's file and its entry in the project's snippet list
// (EngineSnippets.h).
#pragma once

#include "services/EngineFormServices.h"

#include <QString>

#include <functional>

namespace Engine {

// Sends a new snippet of a cloud account's project to the account's service before it is kept
// here: CC_DESIGN_FORM_SAVE_OK once the service took it; any other result ends the save with
// nothing kept, error saying why (empty when the refusal was told otherwise). The cloud accounts
// set it; without it such a snippet is kept here only.
using TCloudSnippetUpload =
  std::function<int32_t(TDeverirHandle context, TDeverirHandle snippet, TDeverirHandle project, QString& error)>;
void SetCloudSnippetUpload(TCloudSnippetUpload upload);

class TSnippetFormService final : public TFormService {
public:
  explicit TSnippetFormService(int32_t kind) : TFormService(kind) {}

  // The dirty copy takes the placeholders too, which the plain copy leaves with the original.
  bool Fetch() override;
  int32_t Save(bool saveAs) override;
};

} // namespace Engine
