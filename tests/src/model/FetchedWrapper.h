// The registered wrapper of a handle, of the class expected, with its caches fetched as an object
// list fetches them; null, the test failed, when the handle's wrapper is of another class.
#pragma once

#include "model/CMBase.h"

#include <gtest/gtest.h>

#include <typeinfo>

template <class T>
T* ExpectedFetchedWrapper(TDeverirHandle handle)
{
  T* wrapper = FetchedWrapper<T>(handle);
  EXPECT_NE(wrapper, nullptr) << "no " << typeid(T).name() << " for " << handle;
  return wrapper;
}
