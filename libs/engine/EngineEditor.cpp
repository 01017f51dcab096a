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

void RegisterEditorCallbacks(const TEditorCallbacks& callbacks)
{
  std::lock_guard guard(EditorCallbacksLock());
  RegisteredEditorCallbacks() = callbacks;
}

TEditorCallbacks EditorCallbacks()
{
  std::lock_guard guard(EditorCallbacksLock());
  return RegisteredEditorCallbacks();
}

} // namespace Engine
