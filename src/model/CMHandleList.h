// A list of core-library handles with its own lock, into which the object-list routines put
// the children of a holder. A handle already in the list is not added twice. Readers and
// writers take the lock; a walk that must see the list unchanged holds it through LockList.
//
// Threads: any thread. Never wait for another thread, nor call the core library, while holding
// the list's lock.
#pragma once

#include "DeverirAbi.h"

#include <QList>

#include <mutex>

class TCMHandleList {
public:
  TCMHandleList() = default;
  TCMHandleList(const TCMHandleList&) = delete;
  TCMHandleList& operator=(const TCMHandleList&) = delete;

  // The list held for the span of a scope:
  //   const auto locked = list.LockList();
  //   for (TDeverirHandle handle : locked.Items()) ...
  class TLocked {
  public:
    explicit TLocked(TCMHandleList& list) : FLock(list.FLock), FItems(list.FItems) {}
    QList<TDeverirHandle>& Items() const { return FItems; }

  private:
    std::unique_lock<std::mutex> FLock;
    QList<TDeverirHandle>& FItems;
  };
  TLocked LockList() { return TLocked(*this); }

  // False when the handle was already there.
  bool Add(TDeverirHandle handle);
  void Remove(TDeverirHandle handle);
  void Clear();
  bool Contains(TDeverirHandle handle);
  qsizetype Count();
  // A copy of the items as they are now.
  QList<TDeverirHandle> Items();

private:
  std::mutex FLock;
  QList<TDeverirHandle> FItems;
};
