// The program's options as it starts with them (read from the stored options) for one test; the
// options and their defaults the test found come back when it ends.
#pragma once

#include "core/DeverirOptions.h"

class TStoredOptionsScope {
public:
  TStoredOptionsScope() : Saved(DeverirOptions), FSavedDefaults(DeverirOptionDefaults) { ReadStoredOptions(); }
  ~TStoredOptionsScope()
  {
    DeverirOptions = Saved;
    DeverirOptionDefaults = FSavedDefaults;
  }
  TStoredOptionsScope(const TStoredOptionsScope&) = delete;
  TStoredOptionsScope& operator=(const TStoredOptionsScope&) = delete;

  // The options the test found.
  const TDeverirOptions Saved;

private:
  const TDeverirOptions FSavedDefaults;
};
