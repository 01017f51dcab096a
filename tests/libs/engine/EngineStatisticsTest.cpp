// The usage log: written only into an absolute folder, readable by its user alone, and free of
// the proxy's secrets and whereabouts; its runs as the usage-data viewer reads them.
#include "store/EngineStatistics.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TSettingValues = std::vector<std::pair<QByteArray, QByteArray>>;

// Sends one set of name and value pairs through a fresh settings handle. The Engine::Stat
// functions take no instance, so every test here names its own DBDir before it logs or reads;
// otherwise it would work on whatever folder was applied before it.
void ApplyLibrarySettings(const TSettingValues& values)
{
  const TDeverirHandle settings = Engine::StatCreateSettings();
  for (const auto& [name, value] : values)
    Engine::StatSetSettingsValue(settings, name.constData(), value.constData());
  Engine::StatApplyLibrarySettings(settings);
}

// Runs with the working folder in a temporary folder, and back where it was afterwards.
class TWorkingFolder {
public:
  // FPrevious is read in the initializer list, before the body changes the folder, so it holds the
  // folder to go back to.
  TWorkingFolder() : FPrevious(QDir::currentPath()) { QDir::setCurrent(FFolder.path()); }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time QTemporaryDir removes it.
  ~TWorkingFolder() { QDir::setCurrent(FPrevious); }
  QDir Folder() const { return QDir(FFolder.path()); }

private:
  QTemporaryDir FFolder;
  QString FPrevious;
};

TEST(EngineStatistics, ARelativeFolderWritesNothingWhereTheProgramRuns)
{
  // Must come before the settings: a relative "stats/" that was honoured would then land in this
  // folder, where the listing below finds it.
  const TWorkingFolder working;
  ApplyLibrarySettings({{"DBDir", "stats/"}});
  Engine::StatStart();
  Engine::StatSendEvent(nullptr, "Event:App:Launch", 0, 0);

  // Hidden entries count too, so a dot file would also fail the test; without NoDotAndDotDot the
  // list could never be empty.
  EXPECT_TRUE(working.Folder().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(EngineStatistics, TheLogIsTheUsersAloneAndMasksTheProxy)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString folder = home.filePath(u"stats/"_s);
  ApplyLibrarySettings({{"DBDir", folder.toUtf8()},
                        {"UseProxy", "Y"},
                        {"ProxyHost", "proxy.internal.example"},
                        {"ProxyPort", "3128"},
                        {"ProxyUserName", "alice"},
                        {"ProxyPassword", "s3cret"}});
  // There is no StatStart here: the settings and one event are enough for the log to exist.
  Engine::StatSendEvent(nullptr, "Event:App:Launch", 0, 0);

  QFile log(folder + u"usage.log"_s);
  ASSERT_EQ(Engine::StatisticsLogFile(), log.fileName());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
  // The mask picks the bits to compare: group and others must have none, the user both read and
  // write. Owner and execute bits are left out of the comparison.
  EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadUser | QFileDevice::WriteUser);
  const QString text = QString::fromUtf8(log.readAll());
  // The port stays readable; host, user name and password appear only as three asterisks.
  for (const QString& line :
       {u"library setting ProxyHost=***"_s, u"library setting ProxyUserName=***"_s,
        u"library setting ProxyPassword=***"_s, u"library setting ProxyPort=3128"_s, u"event Event:App:Launch"_s})
    EXPECT_TRUE(text.contains(line)) << line.toStdString();
  // Searched in the whole text, so a secret may not turn up on some other line either.
  for (const QString& secret : {u"proxy.internal"_s, u"alice"_s, u"s3cret"_s})
    EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

TEST(EngineStatistics, AnExistingLogIsMadeTheUsersAlone)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile log(home.filePath(u"usage.log"_s));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.close();
  // Opens the file to group and others on purpose, so that the narrowing checked below can only
  // come from the engine.
  ASSERT_TRUE(log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther));
  ApplyLibrarySettings({{"DBDir", home.path().toUtf8()}});

  // No event is sent first: applying the folder alone has to narrow the permissions.
  EXPECT_FALSE(QFile(log.fileName()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// The name and JSON of each item of a list, which is freed.
std::vector<std::pair<QString, QJsonObject>> UsageItems(TDeverirHandle list)
{
  std::vector<std::pair<QString, QJsonObject>> items;
  for (int32_t i = 0; i < Engine::StatGetUsageDataCount(list); ++i) {
    const char* name = nullptr;
    const char* json = nullptr;
    Engine::StatGetUsageDataItem(list, uint32_t(i), &name, &json);
    // Both texts are copied into Qt values here, so nothing in the result points into the list
    // once it is freed.
    items.emplace_back(QString::fromUtf8(name), QJsonDocument::fromJson(json).object());
  }
  Engine::StatFreeUsageData(list);
  return items;
}

// This run is the current list; the log's earlier runs, each ending at "stopped", are the
// history, latest first, named by their local start time.
TEST(EngineStatistics, TheUsageDataListsSplitTheLogIntoRuns)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile log(home.filePath(u"usage.log"_s));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
  // Two finished runs of three lines each. The second begins with a setting line before its
  // "started", so a run has to be cut after "stopped" and not at "started".
  log.write("2026-01-02T10:00:00.000Z started\n2026-01-02T10:00:01.000Z event Event:App:Launch\n"
            "2026-01-02T10:05:00.000Z stopped\n2026-01-03T08:00:00.000Z application setting Größe=1\n"
            "2026-01-03T08:00:00.500Z started\n2026-01-03T09:00:00.000Z stopped\n");
  log.close();
  ApplyLibrarySettings({{"DBDir", home.path().toUtf8()}});
  // Comes after the last "stopped", so it belongs to the unfinished run, the only one in the
  // current list.
  Engine::StatSendEvent(nullptr, "Event:Options:Open", 0, 0);

  const auto current = UsageItems(Engine::StatObtainCurrentUsageData());
  ASSERT_EQ(current.size(), 1u);
  EXPECT_TRUE(QJsonDocument(current[0].second).toJson().contains("Event:Options:Open"));

  const auto history = UsageItems(Engine::StatObtainUsageDataHistory());
  ASSERT_EQ(history.size(), 2u);
  // The log's times are UTC and the names local, so the expected name is computed and the test
  // holds in any time zone.
  const QString secondRun = QDateTime::fromString(u"2026-01-03T08:00:00.000Z"_s, Qt::ISODateWithMs)
                              .toLocalTime()
                              .toString(u"yyyy-MM-dd HH:mm:ss"_s);
  EXPECT_EQ(history[0].first, secondRun);
  const QJsonArray events = history[0].second.value(u"events"_s).toArray();
  // The setting, "started" and "stopped"; the setting comes first, with its time stamp cut from
  // the event text.
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[0].toObject().value(u"event"_s).toString(), u"application setting Größe=1"_s);
  EXPECT_EQ(history[1].second.value(u"events"_s).toArray().size(), 3);

  // A stale list or an index past the end gives nothing.
  const char* name = "x";
  // Both pointers start out non-null, so the null checks below prove that the call overwrites
  // them.
  const char* json = "x";
  const TDeverirHandle list = Engine::StatObtainCurrentUsageData();
  Engine::StatGetUsageDataItem(list, 5, &name, &json);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(json, nullptr);
  Engine::StatFreeUsageData(list);
  // Uses the freed handle on purpose: it must count as an empty list.
  EXPECT_EQ(Engine::StatGetUsageDataCount(list), 0);
}

} // namespace
