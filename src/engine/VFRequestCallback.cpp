#include "engine/VFRequestCallback.h"

#include "engine/LibVF.h"
#include "startup/MainThread.h"

#include <cstring>

// Requests this program does not answer leave their data untouched.
void VFRequestCallback(const char* name, void* data)
{
  if (name && std::strcmp(name, "vfAssertIsMainThread") == 0)
    *static_cast<uint8_t*>(data) = IsMainThread() ? 1 : 0;
}

void RegisterVFCallback()
{
  if (LibVFLoadState() == lsLoaded)
    LibVF::vf_registerCallback(VFRequestCallback);
}
