#include "model/CMBaseCreation.h"

#include "engine/CCDeverir.h"
#include "model/CMObjectTypeTable.h"

TCMBase* CreateCMBaseForObjectType(TCMObjectType objectType)
{
  const TCMBaseClass* wrapperClass = ObtainClassForObjectType(int32_t(objectType));
  return wrapperClass != nullptr ? wrapperClass->Create() : nullptr;
}

// The constructor reads nothing from the core library: the handle is set only afterwards.
TCMBase* CreateCMBaseForHandle(TDeverirHandle handle)
{
  if (handle == 0)
    return nullptr;
  TCMBase* wrapper = CreateCMBaseForObjectType(TCMObjectType(TCCDeverir::getObjectType(handle)));
  if (wrapper != nullptr)
    wrapper->FCCHandle = handle;
  return wrapper;
}
