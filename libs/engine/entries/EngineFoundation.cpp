// What the foundation library does for the other libraries: it loads libcurl and SQLite once,
// so that every library of the engine finds them, and unloads them at the end.
#include "store/EngineLibraries.h"
#include "cf_engine.h"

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

uint8_t CfLoadCurlLibrary() { return Curl().Load(); }

void CfUnloadCurlLibrary() { Curl().Unload(); }

uint8_t CfLoadSQLite3Library(const char* fileName) { return fileName && SQLite().Load(fileName); }

void CfUnloadSQLite3Library() { SQLite().Unload(); }

} // namespace Engine
