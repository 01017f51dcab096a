#include "store/EngineStatistics.h"

#include "store/EngineObjects.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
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
  QStringList Session; // every line of this run
  std::map<const void*, qint64> OpenForms; // when each form still open was opened
};

// A usage-data list: per run a name and its JSON, kept as UTF-8 until the list is freed.
class TUsageDataList final : public TEngineItem {
public:
  std::vector<std::pair<QByteArray, QByteArray>> Items;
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
  const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' ' + what;
  statistics.Pending.append(line);
  statistics.Session.append(line);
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

// Secrets, who the proxy is and the user's own folders never reach the log.
bool IsMaskedSetting(const QString& name)
{
  return name.contains(u"Password"_s, Qt::CaseInsensitive) || name == u"ProxyUserName"_s || name == u"ProxyHost"_s ||
         name == u"DBDir"_s;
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

// The log's runs in the order they were written; a run ends with its "stopped" line.
QList<QStringList> LoggedRuns(const QString& logFile)
{
  QFile file(logFile);
  if (logFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QList<QStringList> runs{{}};
  for (const QByteArray& bytes : file.readAll().split('\n')) {
    if (bytes.isEmpty())
      continue;
    const QString line = QString::fromUtf8(bytes);
    runs.last().append(line);
    if (line.section(u' ', 1) == u"stopped"_s)
      runs.append(QStringList());
  }
  if (runs.last().isEmpty())
    runs.removeLast();
  return runs;
}

// A run as JSON: its lines in order, each its time and what happened.
QByteArray RunJson(const QStringList& lines)
{
  QJsonArray events;
  for (const QString& line : lines)
    events.append(QJsonObject{{u"time"_s, line.section(u' ', 0, 0)}, {u"event"_s, line.section(u' ', 1)}});
  return QJsonDocument(QJsonObject{{u"events"_s, events}}).toJson(QJsonDocument::Indented);
}

// A run's name: the local time of its first line.
QByteArray RunName(const QStringList& lines)
{
  const QDateTime started = QDateTime::fromString(lines.value(0).section(u' ', 0, 0), Qt::ISODateWithMs);
  return started.isValid() ? started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8() : QByteArray();
}

TDeverirHandle UsageDataList(const QList<QStringList>& runs)
{
  auto list = std::make_shared<TUsageDataList>();
  for (const QStringList& run : runs)
    list->Items.emplace_back(RunName(run), RunJson(run));
  return AddItem(list);
}

} // namespace

void StatStart() { Record(QStringLiteral("started")); }

void StatStop(int32_t reserved) { Record(QStringLiteral("stopped")); }

void StatSendEvent(void* form, const char* event, int32_t reserved1, int32_t reserved2)
{
  Record(u"event "_s + QString::fromUtf8(event));
}

// A form is told by its address, which is only compared, never read: its closing line says how
// long it was open. A close without its open, or a second open, is recorded as it comes.
void StatFormOpened(void* form)
{
  {
    TStatistics& statistics = Statistics();
    std::lock_guard guard(statistics.Lock);
    statistics.OpenForms.insert_or_assign(form, QDateTime::currentMSecsSinceEpoch());
  }
  Record(u"form opened"_s);
}

void StatFormClosed(void* form)
{
  std::optional<qint64> openedAt;
  {
    TStatistics& statistics = Statistics();
    std::lock_guard guard(statistics.Lock);
    if (const auto found = statistics.OpenForms.find(form); found != statistics.OpenForms.end()) {
      openedAt = found->second;
      statistics.OpenForms.erase(found);
    }
  }
  Record(openedAt ? u"form closed after %1 s"_s.arg((QDateTime::currentMSecsSinceEpoch() - *openedAt) / 1000)
                  : u"form closed"_s);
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

TDeverirHandle StatObtainCurrentUsageData()
{
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  return UsageDataList({statistics.Session});
}

// The earlier runs the log holds, the latest first; this run is not among them.
TDeverirHandle StatObtainUsageDataHistory()
{
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  QList<QStringList> runs = LoggedRuns(statistics.LogFile);
  const QSet<QString> session(statistics.Session.cbegin(), statistics.Session.cend());
  runs.removeIf([&](const QStringList& run) {
    return std::any_of(run.cbegin(), run.cend(), [&](const QString& line) { return session.contains(line); });
  });
  std::reverse(runs.begin(), runs.end());
  return UsageDataList(runs);
}

int32_t StatGetUsageDataCount(TDeverirHandle usageData)
{
  const std::shared_ptr<TUsageDataList> list = Find<TUsageDataList>(usageData);
  return list ? int32_t(list->Items.size()) : 0;
}

// Out of range or a stale list gives nil texts.
void StatGetUsageDataItem(TDeverirHandle usageData, uint32_t index, const char** name, const char** json)
{
  const std::shared_ptr<TUsageDataList> list = Find<TUsageDataList>(usageData);
  const bool found = list && index < list->Items.size();
  if (name)
    *name = found ? list->Items[index].first.constData() : nullptr;
  if (json)
    *json = found ? list->Items[index].second.constData() : nullptr;
}

void StatFreeUsageData(TDeverirHandle usageData) { TakeItem(usageData); }

QString StatisticsLogFile()
{
  TStatistics& statistics = Statistics();
  std::lock_guard guard(statistics.Lock);
  return statistics.LogFile;
}

} // namespace Engine
