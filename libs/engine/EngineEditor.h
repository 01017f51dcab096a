// The callbacks through which the editor library reaches the program, registered once at
// start-up and read by the editors.
#pragma once

#include "ee_engine.h"

namespace Engine {

struct TEditorCallbacks {
  TEEErrorCallback PopError = nullptr;
  TEEDragFormatCallback DragFormat = nullptr;
  TEEInsertSnippetCallback InsertSnippet = nullptr;
  TEEQueueCallback QueueInMainThread = nullptr;
};

// The callbacks of eeRegisterCallbacks; all nil before it.
TEditorCallbacks EditorCallbacks();

} // namespace Engine
