// The updater library. There is no update service to reach from here: checks and downloads
// answer a connection error, and no package is ever started.
#include "updater_exports.h"

#include "updater.h"

UPDATER_EXPORT_updaterReserved1 {}
UPDATER_EXPORT_updaterSetup {}
UPDATER_EXPORT_updaterSetProxy {}
UPDATER_EXPORT_updaterSetVerifyCA {}
UPDATER_EXPORT_updaterDownloadProgress { return 0.0; }
UPDATER_EXPORT_updaterCheck
{
  *major = *minor = *revision = 0;
  *message = nullptr;
  *fileUrl = nullptr;
  return UpdaterConnectionError;
}
UPDATER_EXPORT_updaterDownload { return UpdaterConnectionError; }
UPDATER_EXPORT_updaterQuit {}
UPDATER_EXPORT_updaterStartPackage { return 0; }
