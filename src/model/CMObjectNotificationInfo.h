// The user information the core library hands with its notifications about one workspace object
// ("ChartsObjectAdded", "ChartsObjectNewContentUpdated", …): the object's handle, then at byte 8
// its kind.
#pragma once

#include "DeverirAbi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The kinds of object those notifications name.
inline constexpr int32_t ObjectKindDataSource = 0;
inline constexpr int32_t ObjectKindChart = 1;
inline constexpr int32_t ObjectKindDashboard = 2;

struct TObjectNotificationInfo {
  TDeverirHandle Object = 0;
  int32_t Kind = -1;
};

// No object and kind -1 when the notification carries no user information.
inline TObjectNotificationInfo ReadObjectNotificationInfo(const void* ccUserInfo)
{
  TObjectNotificationInfo info;
  if (!ccUserInfo)
    return info;
  const auto* bytes = static_cast<const std::byte*>(ccUserInfo);
  std::memcpy(&info.Object, bytes, sizeof(info.Object));
  std::memcpy(&info.Kind, bytes + 8, sizeof(info.Kind));
  return info;
}
