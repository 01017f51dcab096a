// The core library's history and diagnostic logs: switched and limited by the options as they
// stand at each write, rotated within their limits, and exported as a real tar archive.
#include "store/EngineContext.h"
#include "store/EngineLogs.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"
#include "cc_engine.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Engine::TEngineLog;
using Engine::TPropertyValue;

class EngineLogs : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FContext = Engine::ContextCreate(112);
    SetOptions({{1, FFolder.path() + u"/logs"_s}});
  }
  void TearDown() override { Engine::ContextRelease(FContext); }

  void SetOptions(const Engine::TValueMap& values) const
  {
    const TDeverirHandle accessor =
      Engine::BeginAccess(Engine::ContextOptions(FContext), Engine::TAccessKind::ReadWrite);
    ASSERT_NE(accessor, 0u);
    Engine::WriteValues(accessor, values);
    Engine::EndAccess(accessor);
  }

  QString LogFile(const QString& name) const { return FFolder.path() + u"/logs/"_s + name; }

  QByteArray Read(const QString& name) const
  {
    QFile file(LogFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList Files() const { return QDir(FFolder.path() + u"/logs"_s).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir FFolder;
  TDeverirHandle FContext = 0;
};

// Each switch is read at every write: a log switched off writes nothing from the next line on.
TEST_F(EngineLogs, EachLogIsSwitchedLive)
{
  const auto write = [this](const QString& text) {
    Engine::WriteEngineLog(FContext, TEngineLog::History, u"orders.db"_s, text);
    Engine::WriteEngineLog(FContext, TEngineLog::Diagnostic, u"orders.db"_s, text);
  };
  write(u"before"_s);
  EXPECT_TRUE(Files().isEmpty());
  SetOptions({{47, true}});
  write(u"SELECT 1"_s);
  SetOptions({{47, false}, {52, true}});
  write(u"SELECT 2"_s);
  EXPECT_EQ(Files(), (QStringList{u"diagnostic.log"_s, u"history.log"_s}));
  EXPECT_TRUE(Read(u"history.log"_s).contains("[orders.db] SELECT 1\n"));
  EXPECT_FALSE(Read(u"history.log"_s).contains("SELECT 2"));
  EXPECT_FALSE(Read(u"diagnostic.log"_s).contains("SELECT 1"));
  EXPECT_TRUE(Read(u"diagnostic.log"_s).contains("SELECT 2"));
  EXPECT_FALSE(Read(u"history.log"_s).contains("before"));
  // The statements the user ran are the user's alone: the files and their folder too.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup |
                                          QFileDevice::ExeOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  for (const QString& path : {LogFile(u"history.log"_s), LogFile(u"diagnostic.log"_s), FFolder.path() + u"/logs"_s})
    EXPECT_FALSE(QFile::permissions(path) & others) << path.toStdString();
}

// A file that would pass the size limit is rotated; the count limit holds the current file and
// the rotated ones together; without limits the file only grows.
TEST_F(EngineLogs, RotationKeepsTheLimits)
{
  // Two entries fit in one file of 1 MB: twelve make six files.
  const QString chunk(400 * 1024, u'x');
  const struct {
    const char* Label;
    Engine::TValueMap Limits;
    QStringList Files;
  } cases[] = {
    {"one MB, three files",
     {{48, true}, {49, int64_t(3)}, {50, true}, {51, int64_t(1)}},
     {u"history.1.log"_s, u"history.2.log"_s, u"history.log"_s}},
    {"one MB, any number of files",
     {{48, false}, {49, int64_t(3)}, {50, true}, {51, int64_t(1)}},
     {u"history.1.log"_s, u"history.2.log"_s, u"history.3.log"_s, u"history.4.log"_s, u"history.5.log"_s,
      u"history.log"_s}},
    {"no size limit", {{48, true}, {49, int64_t(3)}, {50, false}, {51, int64_t(1)}}, {u"history.log"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    QDir(FFolder.path() + u"/logs"_s).removeRecursively();
    Engine::TValueMap options = c.Limits;
    options.emplace(47, true);
    SetOptions(options);
    for (int i = 0; i < 12; ++i)
      Engine::WriteEngineLog(FContext, TEngineLog::History, u"db"_s, u"%1 "_s.arg(i, 2) + chunk);
    EXPECT_EQ(Files(), c.Files);
    // The newest entry is in the current file, and no file passed its limit.
    EXPECT_TRUE(Read(u"history.log"_s).contains("11 x"));
    if (c.Files.size() > 1)
      for (const QString& file : c.Files)
        EXPECT_LE(QFileInfo(LogFile(file)).size(), 1024 * 1024) << file.toStdString();
  }
}

// The archive is a tar the system's tar reads: every log file with its content.
TEST_F(EngineLogs, TheExportIsATarOfEveryLogFile)
{
  const QString tar = QStandardPaths::findExecutable(u"tar"_s);
  if (tar.isEmpty())
    GTEST_SKIP() << "no tar program to read the archive with";
  SetOptions({{47, true}, {52, true}, {50, true}, {51, int64_t(1)}});
  const QString chunk(700 * 1024, u'y');
  for (int i = 0; i < 2; ++i)
    Engine::WriteEngineLog(FContext, TEngineLog::History, u"db"_s, chunk);
  Engine::WriteEngineLog(FContext, TEngineLog::Diagnostic, u"db"_s, u"no such table: x"_s);
  const QString archive = FFolder.path() + u"/out/logs.tar"_s;
  ASSERT_TRUE(QDir().mkpath(FFolder.path() + u"/out"_s));
  ASSERT_EQ(Engine::LoggingExportLogs(FContext, archive.toUtf8().constData()), 1);

  QProcess list;
  list.start(tar, {u"-tf"_s, archive});
  ASSERT_TRUE(list.waitForFinished(30000));
  EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{u"history.1.log"_s, u"history.log"_s, u"diagnostic.log"_s}));
  QProcess extract;
  extract.start(tar, {u"-xOf"_s, archive, u"diagnostic.log"_s});
  ASSERT_TRUE(extract.waitForFinished(30000));
  EXPECT_EQ(extract.readAllStandardOutput(), Read(u"diagnostic.log"_s));

  // Without a log folder there is nothing to export.
  SetOptions({{1, QString()}});
  EXPECT_EQ(Engine::LoggingExportLogs(FContext, archive.toUtf8().constData()), 0);
}

} // namespace
