#include "EngineStatistics.h"

#include "EngineObjects.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

class TSettingsSet final : public TEngineItem {
public:
  std::vector<std::pair<QString, QString>> Values;
};

struct TStatistics {
  std::mutex Lock;
  QString LogFile;
  QStringList Pending;
};

TStatistics& Statistics()
{
  static TStatistics statistics;
  return statistics;
}

// The log is the user's alone: it names the servers the program talks to.
constexpr QFileDevice::Permissions LogPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool AppendLines(const QString& path, const QStringList& lines)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, LogPermissions) ||
      !file.setPermissions(LogPermissions))
    return false;
  for (const QString& line : lines)
    file.write(line.toUtf8() + '\n');
  return true;
}

void Record(const QString& what)
{
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  statistics.Pending.append(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' ' + what);
  if (!statistics.LogFile.isEmpty() && AppendLines(statistics.LogFile, statistics.Pending))
    statistics.Pending.clear();
}

// Only an absolute folder is taken: a relative one would put the log wherever the program
// happened to be started.
void UseFolder(const QString& folder)
{
  if (folder.isEmpty() || QDir::isRelativePath(folder) || !QDir().mkpath(folder))
    return;
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  statistics.LogFile = QDir(folder).filePath(QStringLiteral("usage.log"));
  if (AppendLines(statistics.LogFile, statistics.Pending))
    statistics.Pending.clear();
}

// Secrets and who the proxy is never reach the log.
bool IsMaskedSetting(const QString& name)
{
  return name.contains(u"Password"_s, Qt::CaseInsensitive) || name == u"ProxyUserName"_s || name == u"ProxyHost"_s;
}

void ApplySettings(TDeverirHandle settings, const QString& kind)
{
  auto set = std::dynamic_pointer_cast<TSettingsSet>(TakeItem(settings));
  if (!set)
    return;
  for (const auto& [name, value] : set->Values) {
    if (kind == u"library"_s && name == u"DBDir"_s)
      UseFolder(value);
    Record(kind + u" setting "_s + name + u'=' + (IsMaskedSetting(name) ? u"***"_s : value));
  }
}

} // namespace

void StatStart() { Record(QStringLiteral("started")); }

void StatStop(int32_t reserved) { Record(QStringLiteral("stopped")); }

void StatSendEvent(void* form, const char* event, int32_t reserved1, int32_t reserved2)
{
  Record(u"event "_s + QString::fromUtf8(event));
}

void StatSetShareUsageData(uint8_t share)
{
  Record(share ? QStringLiteral("event share usage data: Y") : QStringLiteral("event share usage data: N"));
}

TDeverirHandle StatCreateSettings() { return AddItem(std::make_shared<TSettingsSet>()); }

void StatSetSettingsValue(TDeverirHandle settings, const char* name, const char* value)
{
  if (auto set = Find<TSettingsSet>(settings))
    set->Values.emplace_back(QString::fromUtf8(name), QString::fromUtf8(value));
}

// The set becomes the service's own settings ("DBDir" among them); it is consumed.
void StatApplyLibrarySettings(TDeverirHandle settings) { ApplySettings(settings, QStringLiteral("library")); }

// The set is recorded as the reported application information; it is consumed.
void StatApplyApplicationSettings(void* reserved, TDeverirHandle settings, int32_t kind)
{
  ApplySettings(settings, QStringLiteral("application"));
}

QString StatisticsLogFile()
{
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  return statistics.LogFile;
}

} // namespace Engine
