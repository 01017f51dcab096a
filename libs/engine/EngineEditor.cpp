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

void RegisterEditorCallbacks(const TEditorCallbacks& callbacks)
{
  std::lock_guard guard(CallbacksLock());
  Callbacks() = callbacks;
}

TEditorCallbacks EditorCallbacks()
{
  std::lock_guard guard(CallbacksLock());
  return Callbacks();
}

} // namespace Engine
