// The usage-statistics service: it records its start and stop and every event and setting it
// receives, one line each, in "usage.log" of its data folder (the "DBDir" setting). Lines that
// arrive before the folder is known are kept and written once it is.
#pragma once

#include "DeverirAbi.h"

#include <QString>

namespace Engine {

void StatisticsStart();
void StatisticsStop();
void StatisticsEvent(const QString& event);

TDeverirHandle StatisticsCreateSettings();
void StatisticsSetValue(TDeverirHandle settings, const QString& name, const QString& value);
// Applies a settings set as the service's own settings ("DBDir" among them) or as the reported
// application information; the set is consumed either way.
void StatisticsApplyLibrarySettings(TDeverirHandle settings);
void StatisticsApplyApplicationSettings(TDeverirHandle settings);

// The file the service writes, empty while it has no folder.
QString StatisticsLogFile();

} // namespace Engine
