// The base of the script editor's test suites: the editor library is loaded for the suite with
// the program's callbacks registered, and unloaded again when the suite loaded it, so that the
// tests that follow in the same process find it as at start.
#pragma once

#include "editor/EditorCallbacks.h"
#include "engine/LibEE.h"

#include <gtest/gtest.h>

template <typename Base = testing::Test>
class TEditorLibrarySuiteOf : public Base {
protected:
  static void SetUpTestSuite()
  {
    FLoadedHere = LibEELoadState() != lsLoaded;
    if (FLoadedHere)
      LoadLibEE();
    RegisterEECallbacks();
  }
  static void TearDownTestSuite()
  {
    if (FLoadedHere)
      UnloadLibEE();
  }

private:
  static inline bool FLoadedHere = false;
};

using TEditorLibrarySuite = TEditorLibrarySuiteOf<>;
