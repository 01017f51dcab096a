// Handles of the editor library's objects: opaque ids that are never reused, so a stale handle
// finds nothing instead of a freed object.
#pragma once

#include "DeverirAbi.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace Ee {

TDeverirHandle NextHandle();

// Owns the objects of one kind by handle. The file loaders work on a caller's thread, so every
// table is locked; the lock is never held while an object's own code runs.
template <typename T>
class THandleTable {
public:
  TDeverirHandle Add(std::shared_ptr<T> object)
  {
    const TDeverirHandle handle = NextHandle();
    std::lock_guard guard(FLock);
    FObjects.emplace(handle, std::move(object));
    return handle;
  }

  std::shared_ptr<T> Find(TDeverirHandle handle) const
  {
    std::lock_guard guard(FLock);
    const auto found = FObjects.find(handle);
    return found == FObjects.end() ? nullptr : found->second;
  }

  // Takes the object out of the table; it is freed when the last user lets it go.
  std::shared_ptr<T> Remove(TDeverirHandle handle)
  {
    std::lock_guard guard(FLock);
    const auto found = FObjects.find(handle);
    if (found == FObjects.end())
      return nullptr;
    std::shared_ptr<T> object = std::move(found->second);
    FObjects.erase(found);
    return object;
  }

private:
  mutable std::mutex FLock;
  std::map<TDeverirHandle, std::shared_ptr<T>> FObjects;
};

} // namespace Ee
