/*
 * Holds one library object each for libcurl and SQLite, created on first use; curl loads under a
 * fixed file name, while SQLite takes the caller's file name in place of its default.
 */
#include "EngineFoundation.h"

#include "EngineLibraries.h"

namespace Engine {

namespace {

TSharedLibrary& Curl()
{
  static TSharedLibrary curl("libcurl.so.4");
  return curl;
}

TSharedLibrary& SQLite()
{
  static TSharedLibrary sqlite("libsqlite3.so.0");
  return sqlite;
}

} // namespace

bool LoadCurlLibrary() { return Curl().Load(); }

void UnloadCurlLibrary() { Curl().Unload(); }

bool LoadSQLite3Library(const std::string& fileName) { return SQLite().Load(fileName); }

void UnloadSQLite3Library() { SQLite().Unload(); }

} // namespace Engine
