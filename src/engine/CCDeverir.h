// The program's one doorway into the core library. Each member wraps one entry, keeps the
// entry's name, and does nothing beyond adapting types (CCDeverirConventions.h):
//  - the engine context handle goes first, then the member's arguments in their declared order;
//  - Booleans pass as one byte and come back nonzero for true; enumerations pass and return as
//    their 32-bit values; numbers and handles pass as they are;
//  - texts pass as UTF-8 (TCCTextArg), byte strings unchanged; returned texts are copied and
//    released with freeString at once (TCCTextResult);
//  - lists pass as vectors built for the call and freed after it, and list results are poured
//    into the caller's lists (TCCVector, Pour*Vector); string lists fill through
//    AddItemToStrings.
// No member caches, checks handles, raises or locks: failures come back as the entry reports
// them. Members are called from the main thread and worker threads alike.
#pragma once

#include "engine/CCDeverirConventions.h"

#include "DeverirAbi.h"

class TCCDeverir {
public:
  // The engine context handle: set once by start-up before any member runs, never changed.
  TDeverirHandle FCCHandle = 0;

  // The context object of the engine context; nil when the context is not usable.
  TDeverirHandle getContext();
};

// Created by start-up once the engine context exists; nil before and after.
extern TCCDeverir* CCDeverir;
