// The typed reading and writing of a wrapper's plain property (and the reading of a list's
// element) that the accessors of a property table (model/PropertyMembers.inc) go through: the
// value type the table's row names picks the wrapper's accessor of that type. An enumeration crosses as Int; a property that holds an
// object's handle, which is a number too, is named by TCMObjectHandle, and one that holds an
// interface's handle (a dataset, a service) by TCMInterfaceHandle.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>
#include <type_traits>

struct TCMObjectHandle {};
struct TCMInterfaceHandle {};

template <typename T>
struct TCMPropertyType {
  using Value = T;
};
template <>
struct TCMPropertyType<TCMObjectHandle> {
  using Value = TDeverirHandle;
};
template <>
struct TCMPropertyType<TCMInterfaceHandle> {
  using Value = TDeverirHandle;
};
template <typename T>
using TCMPropertyValue = typename TCMPropertyType<T>::Value;
template <typename T>
using TCMPropertyArg = std::conditional_t<std::is_same_v<T, QString>, const QString&, TCMPropertyValue<T>>;

template <typename T, typename TWrapper>
TCMPropertyValue<T> GetTypedProperty(TWrapper& wrapper, int32_t index)
{
  if constexpr (std::is_same_v<T, TCMObjectHandle>)
    return wrapper.GetObjectProperty(index);
  else if constexpr (std::is_same_v<T, TCMInterfaceHandle>)
    return wrapper.GetInterfaceProperty(index);
  else if constexpr (std::is_same_v<T, bool>)
    return wrapper.GetBoolProperty(index);
  else if constexpr (std::is_same_v<T, QString>)
    return wrapper.GetStringProperty(index);
  else if constexpr (std::is_same_v<T, uint32_t>)
    return wrapper.GetUIntProperty(index);
  else if constexpr (std::is_same_v<T, int64_t>)
    return wrapper.GetInt64Property(index);
  else if constexpr (std::is_same_v<T, uint64_t>)
    return wrapper.GetUInt64Property(index);
  else if constexpr (std::is_same_v<T, double>)
    return wrapper.GetDoubleProperty(index);
  else {
    static_assert(std::is_same_v<T, int32_t> || std::is_enum_v<T>, "no typed accessor for this type");
    return static_cast<T>(wrapper.GetIntProperty(index));
  }
}

template <typename T, typename TWrapper>
void SetTypedProperty(TWrapper& wrapper, int32_t index, TCMPropertyArg<T> value)
{
  if constexpr (std::is_same_v<T, TCMObjectHandle>)
    wrapper.SetObjectProperty(index, value);
  else if constexpr (std::is_same_v<T, bool>)
    wrapper.SetBoolProperty(index, value);
  else if constexpr (std::is_same_v<T, QString>)
    wrapper.SetStringProperty(index, value);
  else if constexpr (std::is_same_v<T, uint32_t>)
    wrapper.SetUIntProperty(index, value);
  else if constexpr (std::is_same_v<T, int64_t>)
    wrapper.SetInt64Property(index, value);
  else if constexpr (std::is_same_v<T, uint64_t>)
    wrapper.SetUInt64Property(index, value);
  else if constexpr (std::is_same_v<T, double>)
    wrapper.SetDoubleProperty(index, value);
  else {
    static_assert(std::is_same_v<T, int32_t> || std::is_enum_v<T>, "no typed accessor for this type");
    wrapper.SetIntProperty(index, static_cast<int32_t>(value));
  }
}

// An element of a list property.
template <typename T, typename TWrapper>
TCMPropertyValue<T> ReadTypedElement(TWrapper& wrapper, int32_t index, int64_t element)
{
  if constexpr (std::is_same_v<T, TCMObjectHandle>)
    return wrapper.readObject(index, element);
  else if constexpr (std::is_same_v<T, QString>)
    return wrapper.readString(index, element);
  else {
    static_assert(std::is_same_v<T, bool>, "no list element reader for this type");
    return wrapper.readBool(index, element);
  }
}
