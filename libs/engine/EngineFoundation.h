// What the foundation library does for the other libraries: it loads libcurl and SQLite once,
// so that every library of the engine finds them, and unloads them at the end.
#pragma once

#include <string>

namespace Engine {

bool LoadCurlLibrary();
void UnloadCurlLibrary();
bool LoadSQLite3Library(const std::string& fileName);
void UnloadSQLite3Library();

} // namespace Engine
