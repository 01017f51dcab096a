/*
 * Opens a shared library once and keeps its handle until Unload, with a lock around both. A failed
 * open leaves the handle null, so a later Load tries again.
 */
#include "EngineLibraries.h"

#include <dlfcn.h>

namespace Engine {

bool TSharedLibrary::Load()
{
  std::lock_guard guard(FLock);
  if (!FHandle)
    FHandle = dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  return FHandle != nullptr;
}

bool TSharedLibrary::Load(const std::string& fileName)
{
  // Must come first: Load() keeps a handle that is already open and would ignore the new name.
  Unload();
  {
    std::lock_guard guard(FLock);
    FFileName = fileName;
  }
  return Load();
}

void TSharedLibrary::Unload()
{
  std::lock_guard guard(FLock);
  if (FHandle)
    dlclose(FHandle);
  FHandle = nullptr;
}

bool TSharedLibrary::IsLoaded()
{
  std::lock_guard guard(FLock);
  return FHandle != nullptr;
}

} // namespace Engine
