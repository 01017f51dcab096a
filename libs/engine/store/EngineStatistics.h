// The usage-statistics service: it records its start and stop and every event and setting it
// receives, one line each, in "usage.log" of its data folder (the "DBDir" setting). Lines that
// arrive before the folder is known are kept and written once it is. The usage-data lists give
// this run and the earlier runs of the log (each ending with its "stopped" line) as JSON.
#pragma once

#include "stat_engine.h"

#include <QString>

namespace Engine {

// The file the service writes, empty while it has no folder.
QString StatisticsLogFile();

} // namespace Engine
