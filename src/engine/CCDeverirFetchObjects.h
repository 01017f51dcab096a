// The facade that fetches the core library's object lists on workers.
#pragma once

#include "DeverirAbi.h"

class TCCDeverirFetchObjects {
public:
  TDeverirHandle FCCHandle = 0;
};

// Created by start-up next to the facade. It is not freed at shut-down, since workers of the
// last moments may still hold it; the process end releases it.
extern TCCDeverirFetchObjects* CCDeverirFetchObjects;
