// Types that cross the boundary of the updater library (libupdater.so).
#pragma once

#include "DeverirAbi.h"

enum TUpdaterError : int32_t {
  UpdaterNoError = 0,
  UpdaterUnknownError = 1,
  UpdaterConnectionError = 2,
  UpdaterFileError = 3,
  UpdaterHTTPInitializationError = 4,
  UpdaterHTTPStartError = 5,
  UpdaterServerError = 6,
};
