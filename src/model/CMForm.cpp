/*
 * Gives a form typed access to the properties of its core-library object. A begin method stores an
 * accessor in FCSAccessorHandle, the read and write methods pass that accessor to
 * CMPropertyAccess, and endAccess closes it. The Get and Set property methods are shorthands that
 * go through the same reads and writes for plain properties. The order is thus setCCHandle, begin,
 * operations, endAccess.
 */
#include "model/CMForm.h"

#include "engine/CCDeverir.h"
#include "model/CMPropertyAccess.h"

using CMPropertyAccess::PlainProperty;

TCCConnType TCMForm::GetConnType() { return ccUnknown; }

int32_t TCMForm::GetImageIndex() { return -1; }

void TCMForm::fetchProperties() {}

void TCMForm::beginAccess(TDeverirHandle (*open)(TDeverirHandle hCMBase))
{
  // The kind of the open accessor is not compared: beginReadWriteAccess after beginReadAccess
  // keeps the read accessor. To change the kind, call endAccess first. If open returns 0, the next
  // begin tries again.
  if (FCSAccessorHandle == 0)
    FCSAccessorHandle = open(FCCHandle);
}

void TCMForm::beginUnsafeAccess()
{
  // The lambda captures nothing, which is what lets it convert to the plain function pointer that
  // beginAccess takes.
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
    // Clearing the handle makes a second endAccess harmless and lets the next begin open a new
    // accessor.
    FCSAccessorHandle = 0;
  }
}

bool TCMForm::readBool(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadBool(FCSAccessorHandle, propertyEnum, index);
}

QString TCMForm::readString(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadString(FCSAccessorHandle, propertyEnum, index);
}

int32_t TCMForm::readInt(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadInt(FCSAccessorHandle, propertyEnum, index);
}

int64_t TCMForm::readInt64(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadInt64(FCSAccessorHandle, propertyEnum, index);
}

uint64_t TCMForm::readUInt64(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadUInt64(FCSAccessorHandle, propertyEnum, index);
}

// The count is unsigned, so test it for 0 before subtracting: 0 - 1 wraps to 4294967295.
uint32_t TCMForm::readListCount(int32_t propertyEnum)
{
  return CMPropertyAccess::ReadListCount(FCSAccessorHandle, propertyEnum);
}

TDeverirHandle TCMForm::readObject(int32_t propertyEnum, int64_t index)
{
  return CMPropertyAccess::ReadObject(FCSAccessorHandle, propertyEnum, index);
}

TDeverirHandle TCMForm::readVariantRef(int32_t propertyEnum)
{
  return CMPropertyAccess::ReadVariantRef(FCSAccessorHandle, propertyEnum);
}

void TCMForm::writeBool(int32_t propertyEnum, bool value, int64_t index)
{
  CMPropertyAccess::WriteBool(FCSAccessorHandle, propertyEnum, value, index);
}

void TCMForm::writeString(int32_t propertyEnum, const QString& value, int64_t index)
{
  CMPropertyAccess::WriteString(FCSAccessorHandle, propertyEnum, value, index);
}

void TCMForm::writeInt(int32_t propertyEnum, int32_t value, int64_t index)
{
  CMPropertyAccess::WriteInt(FCSAccessorHandle, propertyEnum, value, index);
}

void TCMForm::writeObject(int32_t propertyEnum, TDeverirHandle value, int64_t index)
{
  CMPropertyAccess::WriteObject(FCSAccessorHandle, propertyEnum, value, index);
}

// In this group of methods index is the property number, not a list position. GetBoolProperty(7)
// reads property 7, with PlainProperty filling the position argument.
bool TCMForm::GetBoolProperty(int32_t index) { return readBool(index, PlainProperty); }

QString TCMForm::GetStringProperty(int32_t index) { return readString(index, PlainProperty); }

int32_t TCMForm::GetIntProperty(int32_t index) { return readInt(index, PlainProperty); }

int64_t TCMForm::GetInt64Property(int32_t index) { return readInt64(index, PlainProperty); }

uint64_t TCMForm::GetUInt64Property(int32_t index) { return readUInt64(index, PlainProperty); }

TDeverirHandle TCMForm::GetObjectProperty(int32_t index) { return readObject(index, PlainProperty); }

// The setters need a bracket that permits writing. They cover bool, string, int and object; the
// 64-bit integers have getters only.
void TCMForm::SetBoolProperty(int32_t index, bool value) { writeBool(index, value, PlainProperty); }

void TCMForm::SetStringProperty(int32_t index, const QString& value) { writeString(index, value, PlainProperty); }

void TCMForm::SetIntProperty(int32_t index, int32_t value) { writeInt(index, value, PlainProperty); }

void TCMForm::SetObjectProperty(int32_t index, TDeverirHandle value) { writeObject(index, value, PlainProperty); }
