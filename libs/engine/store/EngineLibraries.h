// A system library that the engine loads on demand (libcurl, SQLite, database clients).
#pragma once

#include <mutex>
#include <string>

namespace Engine {

class TSharedLibrary {
public:
  explicit TSharedLibrary(std::string fileName) : FFileName(std::move(fileName)) {}
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Loads the library when it is not loaded yet; true when it is loaded afterwards.
  bool Load();
  // Loads a library of another file name in place of the current one.
  bool Load(const std::string& fileName);
  void Unload();
  bool IsLoaded();
  // The address of a function of the library, loading it first; null when either is missing.
  void* Symbol(const char* name);
  // Whether the library can be loaded, told without loading it where possible (loading maps its
  // dependencies and runs their initializers): loaded already, or its file lies in a folder the
  // dynamic loader searches. A library the loader would find only through its cache is loaded
  // to tell.
  bool IsInstalled();

private:
  std::mutex FLock;
  std::string FFileName;
  void* FHandle = nullptr;
};

} // namespace Engine
