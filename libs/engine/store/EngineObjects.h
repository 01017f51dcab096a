// The engine's table of everything it hands out behind a handle. Ids are never reused, so a
// stale handle finds nothing and is refused instead of dereferenced. Thread-safe.
#pragma once

#include "DeverirAbi.h"

#include <memory>

namespace Engine {

class TEngineItem {
public:
  virtual ~TEngineItem() = default;
};

TDeverirHandle AddItem(std::shared_ptr<TEngineItem> item);
std::shared_ptr<TEngineItem> FindItem(TDeverirHandle handle);
// Removes and returns the item; nil when the handle is unknown.
std::shared_ptr<TEngineItem> TakeItem(TDeverirHandle handle);

template <class T>
std::shared_ptr<T> Find(TDeverirHandle handle)
{
  return std::dynamic_pointer_cast<T>(FindItem(handle));
}

} // namespace Engine
