// The real view library loaded with the program's request callback registered, for tests of the
// view classes; unloaded at the end.
#pragma once

#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"

#include <gtest/gtest.h>

class TVFLibraryFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
  }
  void TearDown() override { UnloadLibVF(); }
};
