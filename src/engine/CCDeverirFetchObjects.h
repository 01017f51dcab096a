// The facade that fetches the core library's object lists on workers. Each member loads the
// children of one holder into the core library's object tree and answers whether the fetch
// succeeded; the objects themselves are read afterwards through the object wrappers, or learnt
// of from the notifications the core library posts. The members pass the context handle and
// their own arguments unchanged and in order; they convert nothing, raise nothing and hold no
// lock, since the core library serialises access to its tree. Each call blocks until the fetch
// is done, so callers run it on a worker unless they can wait.
#pragma once

#include "DeverirAbi.h"

#include <cstdint>

// Which objects a "Complete" fetch loads: those directly in the container, or all below it.
enum TCMFetchScope : uint8_t {
  FetchScopeAtContainer = 0,
  FetchScopeUnderContainer = 1,
};

class TCCDeverirFetchObjects {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(FetchObjects).
#include "CCDeverirFetchObjectsForwarders.inc"

  // The engine context handle: set once by start-up, never changed.
  TDeverirHandle FCCHandle = 0;
};

// Created by start-up next to the facade. It is not freed at shut-down, since workers of the
// last moments may still hold it; the process end releases it.
extern TCCDeverirFetchObjects* CCDeverirFetchObjects;
