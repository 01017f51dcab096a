// A test over the real core-library stand-in that makes objects in the engine and writes them
// through the program's wrappers: the context open for each test, a new object under a parent,
// writes through a short-lived wrapper.
#pragma once

#include "model/CMObject.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <functional>

class TFacadeObjectsTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  // A new object of the type under parent (nil: under the context object).
  static TDeverirHandle NewObject(int32_t type, TDeverirHandle parent = 0)
  {
    return Engine::CreateObject(Engine::TObjectType(type), parent != 0 ? parent : CCDeverir->getContext());
  }

  // Writes through a short-lived wrapper of the handle.
  static void Write(TDeverirHandle handle, const std::function<void(TCMObject&)>& write)
  {
    TCMObject wrapper;
    wrapper.FCCHandle = handle;
    const TCMReadWriteAccess access(wrapper);
    write(wrapper);
  }

  TFacadeContext FContext;
};
