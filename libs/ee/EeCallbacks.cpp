// The editor library: keeps the callbacks through which editors reach the program.
#include "ee_exports.h"

#include "engine/EngineEditor.h"

EE_EXPORT_eeRegisterCallbacks
{
  Engine::RegisterEditorCallbacks({popError, dragFormat, insertSnippet, queueInMainThread});
}
