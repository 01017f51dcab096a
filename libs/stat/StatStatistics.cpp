// The usage-statistics library: records what it receives in its log file.
#include "stat_exports.h"

#include "engine/EngineStatistics.h"

#include <QString>

STAT_EXPORT_statCreateSettings { return Engine::StatisticsCreateSettings(); }
STAT_EXPORT_statSetSettingsValue
{
  Engine::StatisticsSetValue(settings, QString::fromUtf8(name), QString::fromUtf8(value));
}
STAT_EXPORT_statReserved1 {}
STAT_EXPORT_statReserved2 {}
STAT_EXPORT_statReserved3 {}
STAT_EXPORT_statReserved4 {}
STAT_EXPORT_statStart { Engine::StatisticsStart(); }
STAT_EXPORT_statApplyLibrarySettings { Engine::StatisticsApplyLibrarySettings(settings); }
STAT_EXPORT_statSetShareUsageData
{
  Engine::StatisticsEvent(share ? QStringLiteral("share usage data: Y") : QStringLiteral("share usage data: N"));
}
STAT_EXPORT_statStop { Engine::StatisticsStop(); }
STAT_EXPORT_statFormOpened {}
STAT_EXPORT_statFormClosed {}
STAT_EXPORT_statApplyApplicationSettings { Engine::StatisticsApplyApplicationSettings(settings); }
STAT_EXPORT_statReserved5 {}
STAT_EXPORT_statSendEvent { Engine::StatisticsEvent(QString::fromUtf8(event)); }

// The usage-data viewer reads the recorded data through these; this service keeps none to
// show, so they answer nil and 0.
STAT_EXPORT_statOpenSessionUsageData { return 0; }
STAT_EXPORT_statOpenUsageDataHistory { return 0; }
STAT_EXPORT_statUsageDataCount { return 0; }
STAT_EXPORT_statUsageDataItem
{
  *title = nullptr;
  *data = nullptr;
}
STAT_EXPORT_statUsageDataRelease {}
