/*
 * Answers requests the view library makes by name: a main thread check, a new printer control, and
 * a translation through a replaceable hook.
 */
#include "engine/VFRequestCallback.h"

#include "core/MainThread.h"
#include "engine/LibVF.h"
#include "engine/VFPrinter.h"

#include <cstddef>
#include <cstring>

TVFLocalizeStringHook VFLocalizeStringHook = nullptr;

// Requests this program does not answer leave their data untouched.
void VFRequestCallback(const char* name, void* data)
{
  if (!name)
    return;
  // What data holds depends on the name: a byte to write, a handle passed by value, or a request
  // record.
  if (std::strcmp(name, "vfAssertIsMainThread") == 0) {
    *static_cast<uint8_t*>(data) = IsMainThread() ? 1 : 0;
  } else if (std::strcmp(name, "vfCreatePrinterControl") == 0) {
    // The data is the context's handle itself.
    CreateVFPrinterControl(static_cast<TDeverirHandle>(reinterpret_cast<uintptr_t>(data)));
  } else if (std::strcmp(name, "vfLocalizeString") == 0 && VFLocalizeStringHook) {
    auto* request = static_cast<TVFLocalizeRequest*>(data);
    VFLocalizeStringHook(request->source, request->buffer);
  }
}

void RegisterVFCallback()
{
  if (LibVFLoadState() == lsLoaded)
    LibVF::vf_registerCallback(VFRequestCallback);
}
