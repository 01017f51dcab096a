// Tests of the kinds' wrappers of database objects: the objects are built in the engine's store
// as the core library would hold them, with the database object types and their wrappers
// registered.
#pragma once

#include "ChartsTestObjects.h"
#include "FetchedWrapper.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMObjectType.h"

#include "sql/EngineDbObjects.h"

class TKindWrappersTest : public ChartsTest::TChartsModelTest {
protected:
  void SetUp() override
  {
    TChartsModelTest::SetUp();
    Engine::RegisterDbObjectTypes();
    RegisterDbObjectTypeRows();
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  // A new object of the type (below the parent, when given) with the values written, and its
  // registered wrapper fetched.
  template <class T>
  static T* Made(int32_t type, const std::function<void(TCMObject&)>& write, TDeverirHandle parent = 0)
  {
    const TDeverirHandle handle = NewObject(type, parent);
    Write(handle, write);
    return ExpectedFetchedWrapper<T>(handle);
  }
  template <class T>
  static T* Made(TCMObjectType type, const std::function<void(TCMObject&)>& write, TDeverirHandle parent = 0)
  {
    return Made<T>(int32_t(type), write, parent);
  }
};
