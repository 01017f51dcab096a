// The snippet designer's form service (FormTypeSnippetForm): a copy of a snippet edited in place
// of the original, saved as the snippet's file and its entry in the project's snippet list
// (EngineSnippets.h).
#pragma once

#include "services/EngineFormServices.h"

namespace Engine {

class TSnippetFormService final : public TFormService {
public:
  explicit TSnippetFormService(int32_t kind) : TFormService(kind) {}

  // The dirty copy takes the placeholders too, which the plain copy leaves with the original.
  bool Fetch() override;
  int32_t Save(bool saveAs) override;
};

} // namespace Engine
