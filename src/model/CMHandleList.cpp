/*
 * Works on the handle list under its lock for the whole of a call, so Add's lookup and append
 * cannot be split by another thread adding the same handle.
 */
#include "model/CMHandleList.h"

bool TCMHandleList::Add(TDeverirHandle handle)
{
  const std::lock_guard lock(FLock);
  if (FItems.contains(handle))
    return false;
  FItems.append(handle);
  return true;
}

void TCMHandleList::Remove(TDeverirHandle handle)
{
  const std::lock_guard lock(FLock);
  FItems.removeAll(handle);
}

void TCMHandleList::Clear()
{
  const std::lock_guard lock(FLock);
  FItems.clear();
}

bool TCMHandleList::Contains(TDeverirHandle handle)
{
  const std::lock_guard lock(FLock);
  return FItems.contains(handle);
}

qsizetype TCMHandleList::Count()
{
  const std::lock_guard lock(FLock);
  return FItems.size();
}

QList<TDeverirHandle> TCMHandleList::Items()
{
  // The copy is made before the lock is released.
  const std::lock_guard lock(FLock);
  return FItems;
}
