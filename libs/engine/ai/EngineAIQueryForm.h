// The AI Action designers' form service (FormTypeAIAssistantQueryForm): a copy of a saved action,
// or a new one under the project, edited in place of the original and saved as the action's file
// (EngineAIQueries.h); and the list those designers ask of the edited action: the inputs its
// place may attach.
#pragma once

#include "services/EngineFormServices.h"

namespace Engine {

class TAIQueryFormService final : public TFormService {
public:
  TAIQueryFormService();

  void PrepareNewObject(TDeverirHandle parent, int32_t objectType) override;
  // The copy carries what the action's place keeps with it too.
  bool Fetch() override;
  // A save that the name or the folder refuses reports why and answers failed.
  int32_t Save(bool saveAs) override;
};

// The form kind and the designers' list; once, on first use of the actions.
void RegisterAIQueryForms();

} // namespace Engine
