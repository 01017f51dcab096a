// The usage log: written only into an absolute folder, readable by its user alone, and free of
// the proxy's secrets and whereabouts.
#include "EngineStatistics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TSettingValues = std::vector<std::pair<QByteArray, QByteArray>>;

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
  TWorkingFolder() : FPrevious(QDir::currentPath()) { QDir::setCurrent(FFolder.path()); }
  ~TWorkingFolder() { QDir::setCurrent(FPrevious); }
  QDir Folder() const { return QDir(FFolder.path()); }

private:
  QTemporaryDir FFolder;
  QString FPrevious;
};

TEST(EngineStatistics, ARelativeFolderWritesNothingWhereTheProgramRuns)
{
  const TWorkingFolder working;
  ApplyLibrarySettings({{"DBDir", "stats/"}});
  Engine::StatStart();
  Engine::StatSendEvent(nullptr, "Event:App:Launch", 0, 0);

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
  Engine::StatSendEvent(nullptr, "Event:App:Launch", 0, 0);

  QFile log(folder + u"usage.log"_s);
  ASSERT_EQ(Engine::StatisticsLogFile(), log.fileName());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadUser | QFileDevice::WriteUser);
  const QString text = QString::fromUtf8(log.readAll());
  for (const QString& line :
       {u"library setting ProxyHost=***"_s, u"library setting ProxyUserName=***"_s,
        u"library setting ProxyPassword=***"_s, u"library setting ProxyPort=3128"_s, u"event Event:App:Launch"_s})
    EXPECT_TRUE(text.contains(line)) << line.toStdString();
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
  ASSERT_TRUE(log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther));
  ApplyLibrarySettings({{"DBDir", home.path().toUtf8()}});

  EXPECT_FALSE(QFile(log.fileName()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

} // namespace
