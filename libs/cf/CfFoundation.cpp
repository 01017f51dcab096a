// The foundation library: loads libcurl and SQLite for the other libraries.
#include "cf_exports.h"

#include "engine/EngineFoundation.h"
#include "engine/EngineTexts.h"

CF_EXPORT_cfLoadCurlLibrary { return Engine::LoadCurlLibrary() ? 1 : 0; }
CF_EXPORT_cfUnloadCurlLibrary { Engine::UnloadCurlLibrary(); }
CF_EXPORT_cfLoadSQLite3Library { return fileName && Engine::LoadSQLite3Library(fileName) ? 1 : 0; }
CF_EXPORT_cfUnloadSQLite3Library { Engine::UnloadSQLite3Library(); }

// Paths need no extended form on this system: the answer stays nil and callers keep the path.
CF_EXPORT_cfObtainExtendedFilePath_wchar_t { *extendedPath = nullptr; }
CF_EXPORT_cfFreeString_wchar_t { Engine::FreeText(text); }
