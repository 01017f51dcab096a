// The registered wrapper of a handle, of the class expected, with its caches fetched as an object
// list fetches them; null, the test failed, when the handle's wrapper is of another class.
#pragma once

#include "model/CMBase.h"

#include <gtest/gtest.h>

#include <typeinfo>

template <class T>
T* FetchedWrapper(TDeverirHandle handle)
{
  T* wrapper = dynamic_cast<T*>(ObtainCMBase(handle, true));
  EXPECT_NE(wrapper, nullptr) << "no " << typeid(T).name() << " for " << handle;
  if (wrapper) {
    const TCMReadAccess access(*wrapper);
    wrapper->fetchProperties();
  }
  return wrapper;
}
