// The name the lists show for an object, from the caches its last fetch filled.
#pragma once

#include "model/CMBase.h"

#include <QString>

// The object's display name, or its name when it has none of its own.
inline QString ShownName(const TCMBase& object)
{
  return object.FDisplayName_Cache.isEmpty() ? object.FName_Cache : object.FDisplayName_Cache;
}
