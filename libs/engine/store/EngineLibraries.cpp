/*
 * Opens a shared library with dlopen when it is first needed and finds its functions with dlsym.
 * One mutex guards the handle and the file name; it is not recursive, so the methods release it
 * before they call one another. A symbol's address is good only until Unload.
 */
#include "store/EngineLibraries.h"

#include <QFileInfo>
#include <QString>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <memory>

namespace Engine {

namespace {

// Whether a file of the name lies in one of the folders the dynamic loader searches for this
// library (LD_LIBRARY_PATH, its RUNPATH, the system's folders).
bool InLoaderSearchPath(const std::string& fileName)
{
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&InLoaderSearchPath), &self) || !self.dli_fname)
    return false;
  // RTLD_NOLOAD returns a handle only to a module already in memory. It still adds a reference,
  // which the dlclose below gives back.
  void* handle = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle)
    return false;
  Dl_serinfo size{};
  bool found = false;
  // The first dlinfo call tells how large the list is; the copied header carries that size and
  // count into the buffer for the second call.
  if (dlinfo(handle, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::unique_ptr<char[]> buffer(new char[size.dls_size]);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.get());
    *info = size;
    if (dlinfo(handle, RTLD_DI_SERINFO, info) == 0)
      for (unsigned int i = 0; i < info->dls_cnt && !found; ++i)
        found =
          QFileInfo(QString::fromLocal8Bit(info->dls_serpath[i].dls_name) + u'/' + QString::fromStdString(fileName))
            .isFile();
  }
  dlclose(handle);
  return found;
}

} // namespace

bool TSharedLibrary::Load()
{
  std::lock_guard guard(FLock);
  if (!FHandle)
    FHandle = dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  return FHandle != nullptr;
}

bool TSharedLibrary::Load(const std::string& fileName)
{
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

void* TSharedLibrary::Symbol(const char* name)
{
  if (!Load())
    return nullptr;
  std::lock_guard guard(FLock);
  // Another thread may have unloaded the library since Load returned, so the handle is tested
  // again under the lock.
  return FHandle ? dlsym(FHandle, name) : nullptr;
}

bool TSharedLibrary::IsInstalled()
{
  std::string fileName;
  {
    std::lock_guard guard(FLock);
    if (FHandle)
      return true;
    fileName = FFileName;
  }
  return InLoaderSearchPath(fileName) || Load();
}

} // namespace Engine
