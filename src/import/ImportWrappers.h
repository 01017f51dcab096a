// Short-lived access to one object of the import model: a wrapper of the kind around a handle
// with read-write access open for the wrapper's life, as the import wizard and its dialogs read
// and write sources and mappings.
#pragma once

#include "model/CMImport.h"

template <class T>
class TOpened {
public:
  explicit TOpened(TDeverirHandle handle)
  {
    FWrapper.setCCHandle(handle);
    FWrapper.beginReadWriteAccess();
  }
  ~TOpened() { FWrapper.endAccess(); }
  TOpened(const TOpened&) = delete;
  TOpened& operator=(const TOpened&) = delete;
  T* operator->() { return &FWrapper; }

private:
  T FWrapper;
};
