#include "model/CMForm.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

namespace {

constexpr int64_t PlainProperty = -1;

} // namespace

TCCConnType TCMForm::GetConnType()
{
  return ccUnknown;
}

int32_t TCMForm::GetImageIndex()
{
  return -1;
}

void TCMForm::fetchProperties() {}

void TCMForm::beginAccess(TDeverirHandle (*open)(TDeverirHandle hCMBase))
{
  if (FCSAccessorHandle == 0)
    FCSAccessorHandle = open(FCCHandle);
}

void TCMForm::beginUnsafeAccess()
{
  beginAccess([](TDeverirHandle handle) { return CCDeverir->beginUnsafeAccess(handle); });
}

void TCMForm::beginReadAccess()
{
  beginAccess([](TDeverirHandle handle) { return CCDeverir->beginReadAccess(handle); });
}

void TCMForm::beginReadWriteAccess()
{
  beginAccess([](TDeverirHandle handle) { return CCDeverir->beginReadWriteAccess(handle); });
}

void TCMForm::endAccess()
{
  if (FCSAccessorHandle != 0) {
    CCDeverir->endAccess(FCSAccessorHandle);
    FCSAccessorHandle = 0;
  }
}

bool TCMForm::readBool(int32_t propertyEnum, int64_t index)
{
  return propertyEnum >= 0 && LibCC::readBool(FCSAccessorHandle, propertyEnum, index) != 0;
}

QString TCMForm::readString(int32_t propertyEnum, int64_t index)
{
  if (propertyEnum < 0)
    return QString();
  TCCTextResult text;
  LibCC::readString(FCSAccessorHandle, propertyEnum, index, text.Out());
  return text.Text();
}

int32_t TCMForm::readInt(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : LibCC::readInt(FCSAccessorHandle, propertyEnum, index);
}

int64_t TCMForm::readInt64(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : LibCC::readInt64(FCSAccessorHandle, propertyEnum, index);
}

uint64_t TCMForm::readUInt64(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : LibCC::readUInt64(FCSAccessorHandle, propertyEnum, index);
}

uint32_t TCMForm::readListCount(int32_t propertyEnum)
{
  return propertyEnum < 0 ? 0 : LibCC::readListCount(FCSAccessorHandle, propertyEnum);
}

TDeverirHandle TCMForm::readObject(int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : LibCC::readObject(FCSAccessorHandle, propertyEnum, index);
}

TDeverirHandle TCMForm::readVariantRef(int32_t propertyEnum)
{
  return propertyEnum < 0 ? 0 : LibCC::readVariantRef(FCSAccessorHandle, propertyEnum);
}

void TCMForm::writeBool(int32_t propertyEnum, bool value, int64_t index)
{
  if (propertyEnum >= 0)
    LibCC::writeBool(FCSAccessorHandle, propertyEnum, value ? 1 : 0, index);
}

void TCMForm::writeString(int32_t propertyEnum, const QString& value, int64_t index)
{
  if (propertyEnum >= 0)
    LibCC::writeString(FCSAccessorHandle, propertyEnum, TCCTextArg(value), index);
}

void TCMForm::writeInt(int32_t propertyEnum, int32_t value, int64_t index)
{
  if (propertyEnum >= 0)
    LibCC::writeInt(FCSAccessorHandle, propertyEnum, value, index);
}

void TCMForm::writeObject(int32_t propertyEnum, TDeverirHandle value, int64_t index)
{
  if (propertyEnum >= 0)
    LibCC::writeObject(FCSAccessorHandle, propertyEnum, value, index);
}

bool TCMForm::GetBoolProperty(int32_t index)
{
  return readBool(index, PlainProperty);
}

QString TCMForm::GetStringProperty(int32_t index)
{
  return readString(index, PlainProperty);
}

int32_t TCMForm::GetIntProperty(int32_t index)
{
  return readInt(index, PlainProperty);
}

int64_t TCMForm::GetInt64Property(int32_t index)
{
  return readInt64(index, PlainProperty);
}

uint64_t TCMForm::GetUInt64Property(int32_t index)
{
  return readUInt64(index, PlainProperty);
}

TDeverirHandle TCMForm::GetObjectProperty(int32_t index)
{
  return readObject(index, PlainProperty);
}

void TCMForm::SetBoolProperty(int32_t index, bool value)
{
  writeBool(index, value, PlainProperty);
}

void TCMForm::SetStringProperty(int32_t index, const QString& value)
{
  writeString(index, value, PlainProperty);
}

void TCMForm::SetIntProperty(int32_t index, int32_t value)
{
  writeInt(index, value, PlainProperty);
}

void TCMForm::SetObjectProperty(int32_t index, TDeverirHandle value)
{
  writeObject(index, value, PlainProperty);
}
