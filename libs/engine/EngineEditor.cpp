#include "EngineEditor.h"

#include <mutex>

namespace Engine {

namespace {

std::mutex& CallbacksLock()
{
  static std::mutex lock;
  return lock;
}

TEditorCallbacks& Callbacks()
{
  static TEditorCallbacks callbacks;
  return callbacks;
}

} // namespace

void EeRegisterCallbacks(TEEErrorCallback popError, TEEDragFormatCallback dragFormat,
                         TEEInsertSnippetCallback insertSnippet, TEEQueueCallback queueInMainThread)
{
  std::lock_guard guard(CallbacksLock());
  Callbacks() = {popError, dragFormat, insertSnippet, queueInMainThread};
}

TEditorCallbacks EditorCallbacks()
{
  std::lock_guard guard(CallbacksLock());
  return Callbacks();
}

} // namespace Engine
