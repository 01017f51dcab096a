/*
 * Guards the core library's typed property calls against property numbers that an object kind does
 * not have. Each function tests the number first and makes the call for zero or more. The accessor
 * must already be open, since nothing here opens or closes one.
 */
#include "model/CMPropertyAccess.h"

#include "engine/CCDeverir.h"

namespace CMPropertyAccess {

bool ReadBool(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  // The sign test stands first so that && skips the library call for a negative number; the
  // library's integer answer becomes a bool by comparing it with 0.
  return propertyEnum >= 0 && TCCDeverir::readBool(accessor, propertyEnum, index) != 0;
}

QString ReadString(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  if (propertyEnum < 0)
    return QString();
  // The library writes through the pointer that Out() gives, and Text() then yields the QString,
  // so the read has to come before Text().
  TCCTextResult text;
  TCCDeverir::readString(accessor, propertyEnum, index, text.Out());
  return text.Text();
}

int32_t ReadInt(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readInt(accessor, propertyEnum, index);
}

int64_t ReadInt64(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readInt64(accessor, propertyEnum, index);
}

uint64_t ReadUInt64(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readUInt64(accessor, propertyEnum, index);
}

TDeverirHandle ReadObject(TDeverirHandle accessor, int32_t propertyEnum, int64_t index)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readObject(accessor, propertyEnum, index);
}

TDeverirHandle ReadVariantRef(TDeverirHandle accessor, int32_t propertyEnum)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readVariantRef(accessor, propertyEnum);
}

uint32_t ReadListCount(TDeverirHandle accessor, int32_t propertyEnum)
{
  return propertyEnum < 0 ? 0 : TCCDeverir::readListCount(accessor, propertyEnum);
}

void WriteBool(TDeverirHandle accessor, int32_t propertyEnum, bool value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeBool(accessor, propertyEnum, value ? 1 : 0, index);
}

void WriteString(TDeverirHandle accessor, int32_t propertyEnum, const QString& value, int64_t index)
{
  // The temporary text argument lives until the end of this statement, which covers the whole
  // library call.
  if (propertyEnum >= 0)
    TCCDeverir::writeString(accessor, propertyEnum, TCCTextArg(value), index);
}

void WriteInt(TDeverirHandle accessor, int32_t propertyEnum, int32_t value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeInt(accessor, propertyEnum, value, index);
}

void WriteObject(TDeverirHandle accessor, int32_t propertyEnum, TDeverirHandle value, int64_t index)
{
  if (propertyEnum >= 0)
    TCCDeverir::writeObject(accessor, propertyEnum, value, index);
}

} // namespace CMPropertyAccess
