#include "model/CMObject.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

namespace {

// A plain property, not an element of a list.
constexpr int64_t PlainProperty = -1;

} // namespace

void TCMObject::beginReadWriteAccess()
{
  FCriticalSection.lock();
  if (FCSAccessorHandle == 0 && FCCHandle != 0)
    FCSAccessorHandle = CCDeverir->beginReadWriteAccess(FCCHandle);
}

void TCMObject::endAccess()
{
  if (FCSAccessorHandle != 0) {
    CCDeverir->endAccess(FCSAccessorHandle);
    FCSAccessorHandle = 0;
  }
  FCriticalSection.unlock();
}

void TCMObject::SetIntProperty(int32_t propertyEnum, int32_t value)
{
  if (propertyEnum >= 0)
    LibCC::writeInt(FCSAccessorHandle, propertyEnum, value, PlainProperty);
}

void TCMObject::SetBoolProperty(int32_t propertyEnum, bool value)
{
  if (propertyEnum >= 0)
    LibCC::writeBool(FCSAccessorHandle, propertyEnum, value ? 1 : 0, PlainProperty);
}

void TCMObject::SetStringProperty(int32_t propertyEnum, const QString& value)
{
  if (propertyEnum >= 0)
    LibCC::writeString(FCSAccessorHandle, propertyEnum, TCCTextArg(value), PlainProperty);
}

void TCMObject::SetUIntProperty(int32_t propertyEnum, uint32_t value)
{
  if (propertyEnum >= 0)
    LibCC::writeUInt(FCSAccessorHandle, propertyEnum, value, PlainProperty);
}

void TCMObject::SetInt64Property(int32_t propertyEnum, int64_t value)
{
  if (propertyEnum >= 0)
    LibCC::writeInt64(FCSAccessorHandle, propertyEnum, value, PlainProperty);
}

void TCMObject::SetDoubleProperty(int32_t propertyEnum, double value)
{
  if (propertyEnum >= 0)
    LibCC::writeDouble(FCSAccessorHandle, propertyEnum, value, PlainProperty);
}

TDeverirHandle TCMObject::insertNewObject(int32_t propertyEnum, TCMObjectType objectTypeEnum, int64_t index)
{
  if (propertyEnum < 0)
    return 0;
  return LibCC::insertNewObject(CCDeverir->FCCHandle, FCSAccessorHandle, propertyEnum, int32_t(objectTypeEnum), index);
}

void TCMObject::removeAllObjects(int32_t propertyEnum, bool useGarbage)
{
  if (propertyEnum >= 0)
    LibCC::removeAllObjects(CCDeverir->FCCHandle, FCSAccessorHandle, propertyEnum, useGarbage ? 1 : 0);
}
