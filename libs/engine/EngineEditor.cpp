/*
 * Keeps one process-wide set of four editor callbacks behind a mutex. Registering replaces the
 * whole set, and a reader gets a copy, so it can call the callbacks after the lock is released.
 */
#include "EngineEditor.h"

#include <mutex>

namespace Engine {

namespace {

std::mutex& EditorCallbacksLock()
{
  static std::mutex lock;
  return lock;
}

TEditorCallbacks& RegisteredEditorCallbacks()
{
  static TEditorCallbacks callbacks;
  return callbacks;
}

} // namespace

void EeRegisterCallbacks(TEEErrorCallback popError, TEEDragFormatCallback dragFormat,
                         TEEInsertSnippetCallback insertSnippet, TEEQueueCallback queueInMainThread)
{
  std::lock_guard guard(EditorCallbacksLock());
  RegisteredEditorCallbacks() = {popError, dragFormat, insertSnippet, queueInMainThread};
}

TEditorCallbacks EditorCallbacks()
{
  std::lock_guard guard(EditorCallbacksLock());
  return RegisteredEditorCallbacks();
}

} // namespace Engine
