// The updater library. There is no update service to reach from here: checks and downloads
// answer a connection error, and no package is ever started.
#include "updater_engine.h"

namespace Engine {

int32_t UpdaterCheck(uint8_t automatic, int32_t* major, int32_t* minor, int32_t* revision, const char** message,
                     const char** fileUrl)
{
  *major = *minor = *revision = 0;
  *message = nullptr;
  *fileUrl = nullptr;
  return UpdaterConnectionError;
}

int32_t UpdaterDownload(const char* fileUrl) { return UpdaterConnectionError; }

} // namespace Engine
