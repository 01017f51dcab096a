// The main block ends a start at once, without a window or a message of its own, when start-up
// left out anything the program calls.
#include "support/LibraryFolderFixture.h"

#include "sql/EngineConnections.h"
#include "sql/EngineRedisClient.h"
#include "documents/EngineBson.h"
#include "documents/EnginePipeline.h"

#include "core/ApplicationTermination.h"
#include "core/CommandLineRoutines.h"
#include "core/Localization.h"
#include "core/StoredSecrets.h"
#include "icons/StoredThemeIcons.h"
#include "platform/InstanceChannel.h"
#include "shell/VexmoreMainForm.h"
#include "shell/ShellWorkspaceRequests.h"
#include "startup/DeverirInitialization.h"
#include "startup/MainBlock.h"
#include "startup/ModuleInitialization.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TBrokenStart {
  const char* Name;
  const char* Variant;
  const char* Library;
};

class MainBlockStartupTest : public TLibraryFolderFixture, public testing::WithParamInterface<TBrokenStart> {
protected:
  void TearDown() override
  {
    FinalizeModules();
    // The first window installs the process's handler of workspace requests, and the end of the
    // loop marks the application as terminating; later tests of this process expect neither, as
    // at start.
    SetWorkspaceRequestHandler({});
    SetApplicationTerminating(false);
    // Closing the last window posts a quit, which would end the next event loop of this process
    // (a later test's modal dialog) at once.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    TLibraryFolderFixture::TearDown();
  }
};

TEST_P(MainBlockStartupTest, EndsWithoutAWindowAfterStartUpsBoxes)
{
  const TBrokenStart& start = GetParam();
  const QString library = QString::fromUtf8(start.Library);
  if (start.Variant)
    UseVariant(QString::fromUtf8(start.Variant), library);
  else
    RemoveLibrary(library);
  InitializeModules();
  const QStringList boxes = Boxes;
  const qsizetype windows = QApplication::topLevelWidgets().size();

  EXPECT_EQ(RunMainBlock(), 1);

  EXPECT_EQ(Boxes, boxes);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_TRUE(LocalizedTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachGap, MainBlockStartupTest,
                         testing::Values(TBrokenStart{"NoCoreLibrary", nullptr, "libcc.so"},
                                         TBrokenStart{"NoFoundationLibrary", nullptr, "libcf.so"},
                                         TBrokenStart{"NoContext", "cc-nil-context", "libcc.so"}),
                         [](const auto& info) { return std::string(info.param.Name); });

using MainBlockClientCheckTest = MainBlockStartupTest;

// The database clients are checked once the first window is up, not before it: a missing one
// shows its box then and ends the program, leaving no window behind.
TEST_F(MainBlockClientCheckTest, AMissingClientEndsTheProgramAfterTheFirstWindow)
{
  UseVariant(u"cc-no-mysql"_s, u"libcc.so"_s);
  InitializeModules();
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  const qsizetype windows = QApplication::topLevelWidgets().size();

  EXPECT_EQ(RunMainBlock(), 1);

  EXPECT_EQ(Boxes, QStringList{u"Missing required library MySQL"_s});
  // The splash that start-up showed goes with the rest.
  EXPECT_LE(QApplication::topLevelWidgets().size(), windows);
}

// The database clients' libraries (and what they bring: SASL and its plug-ins, the Berkeley
// database), and the BSON library of MongoDB's documents, that are mapped into this process now.
QStringList MappedClientLibraries()
{
  static const char* const Clients[] = {"libmongoc-1.0.so", "libsasl2.so",   "libdb-",        "libduktape.so",
                                        "libodbc.so",       "libhiredis.so", "libbson-1.0.so"};
  QFile maps(u"/proc/self/maps"_s);
  QStringList mapped;
  if (!maps.open(QIODevice::ReadOnly))
    return mapped;
  for (const QByteArray& line : maps.readAll().split('\n'))
    for (const char* client : Clients)
      if (const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
          file.startsWith(QLatin1String(client)) && !mapped.contains(file))
        mapped.append(file);
  mapped.sort();
  return mapped;
}

// Checking that the database clients are there loads none of them: the first window is up with
// every client found and none mapped; an ODBC or a Redis connection brings its client when it
// opens, and the first pipeline read from text brings the BSON library.
TEST_F(MainBlockClientCheckTest, TheFirstWindowMapsNoDatabaseClientUntilAConnectionOfItsKindOpens)
{
  const QStringList before = MappedClientLibraries();
  InitializeModules();
  QStringList atFirstWindow;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!AllClientsPresent)
      return;
    watch.stop();
    atFirstWindow = MappedClientLibraries();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
  });
  watch.start();

  EXPECT_EQ(RunMainBlock(), 0);

  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(AllClientsPresent);
  // A system library stays mapped once loaded, so a client an earlier test of this process opened
  // is there before the start: the first window maps none beyond those (none in a fresh process).
  EXPECT_EQ(atFirstWindow, before) << atFirstWindow.join(u' ').toStdString();
  Engine::TConnectionSettings odbc;
  odbc.Kind = Engine::TConnectionKind::Odbc;
  odbc.OdbcDataSource = u"NoSuchDataSource"_s;
  Engine::TConnectionExecutor executor;
  EXPECT_FALSE(executor.Open(odbc).isEmpty());
  EXPECT_TRUE(MappedClientLibraries().filter(u"libodbc.so"_s).size() == 1)
    << MappedClientLibraries().join(u' ').toStdString();
  // A port bound and not listening refuses the connection at once.
  const int unlistened = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(unlistened, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(unlistened, reinterpret_cast<sockaddr*>(&address), &length), 0);
  Engine::TRedisClient redis;
  QString error;
  Engine::TRedisAddress server;
  server.Host = u"127.0.0.1"_s;
  server.Port = ntohs(address.sin_port);
  EXPECT_FALSE(redis.Connect(server, error));
  ::close(unlistened);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(MappedClientLibraries().filter(u"libhiredis.so"_s).size() == 1)
    << MappedClientLibraries().join(u' ').toStdString();
  bson_t* stages = Engine::Docs::StagesFromJson(R"([{"$match": {"n": 1}}])", error);
  EXPECT_TRUE(stages) << error.toStdString();
  Engine::Bson().Destroy(stages);
  EXPECT_TRUE(MappedClientLibraries().filter(u"libbson-1.0.so"_s).size() == 1)
    << MappedClientLibraries().join(u' ').toStdString();
}

// A start with a workspace file that is not where its path says: the start page stays and a box
// names the file and the folder it was looked for in. The command line is this test program's
// own, so the case starts a second run of it with the path as its only argument, and that run
// makes the start.
TEST_F(MainBlockClientCheckTest, AMissingWorkspaceOnTheCommandLineNamesItsFileAndItsFolder)
{
  const QString given = WorkspacePathOfCommandLine(QCoreApplication::arguments().mid(1));
  if (given.isEmpty()) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid() && QDir(folder.path()).mkdir(u"Sales Q1"_s));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The second run makes this one case, whatever shards or repeats this run was given.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
      if (name.startsWith(u"GTEST_"_s))
        environment.remove(name);
    run.setProcessEnvironment(environment);
    const QString test = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    run.start(QCoreApplication::applicationFilePath(),
              {u"--gtest_filter=MainBlockClientCheckTest."_s + test, folder.filePath(u"Sales Q1/Sales.qbi"_s)});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test."_s)) << output.toStdString();
    return;
  }
  InitializeModules();
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Boxes.isEmpty())
      return;
    watch.stop();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
  });
  watch.start();

  EXPECT_EQ(RunMainBlock(), 0);

  const QFileInfo file(given);
  EXPECT_EQ(Boxes, QStringList{u"The workspace file \"Sales.qbi\" cannot be found in the folder \""_s +
                               QDir::toNativeSeparators(file.absolutePath()) +
                               u"\". It may have been moved, renamed or deleted."_s});
}

// An instance that listens on the hand-off channel but closes every connection unanswered (hung,
// or ending): the second start opens its own window and says there why.
TEST_F(MainBlockClientCheckTest, AStartWhoseHandOffIsNotAnsweredSaysSoInItsOwnWindow)
{
  const QString path = InstanceChannelPath(TVexmoreMainForm::HandOffChannelName());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile::remove(path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray encoded = QFile::encodeName(path);
  std::memcpy(address.sun_path, encoded.constData(), encoded.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 16), 0);
  std::atomic<bool> stop{false};
  std::thread unanswering([&] {
    while (!stop) {
      pollfd watched{listener, POLLIN, 0};
      if (::poll(&watched, 1, 50) > 0)
        ::close(::accept(listener, nullptr, nullptr));
    }
  });
  const auto closeListener = qScopeGuard([&] {
    stop = true;
    unanswering.join();
    ::close(listener);
    QFile::remove(path);
  });
  UseVariant(u"cc-no-mysql"_s, u"libcc.so"_s);
  InitializeModules();

  EXPECT_EQ(RunMainBlock(), 1);

  ASSERT_EQ(Boxes.size(), 2) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(Boxes[0].contains(u"already running but did not answer"_s)) << Boxes[0].toStdString();
  EXPECT_EQ(Boxes[1], u"Missing required library MySQL"_s);
}

// The key ring is a round trip to the desktop's Secret Service: start-up leaves it to the first
// use of a secret and asks nothing of it on the way to the first window.
TEST_F(MainBlockClientCheckTest, StartUpAsksTheKeyRingNothingUpToTheFirstWindow)
{
  int requests = 0;
  SetSecretKeyring(TSecretKeyring{[&requests] {
                                    ++requests;
                                    return std::optional<QByteArray>();
                                  },
                                  [&requests](const QByteArray&) {
                                    ++requests;
                                    return false;
                                  }});
  const auto forgetKeyring = qScopeGuard([] { SetSecretKeyring(std::nullopt); });
  UseVariant(u"cc-no-mysql"_s, u"libcc.so"_s);
  InitializeModules();

  EXPECT_EQ(RunMainBlock(), 1);

  EXPECT_EQ(Boxes, QStringList{u"Missing required library MySQL"_s});
  EXPECT_EQ(requests, 0);
}

// Qt's picture helpers share the global pool: it keeps one thread while the first window is
// built and has all of its threads again once that window is up.
TEST_F(MainBlockClientCheckTest, ThePoolKeepsOneThreadUntilTheFirstWindowOnly)
{
  QThreadPool* pool = QThreadPool::globalInstance();
  const int ownThreads = pool->maxThreadCount();
  const auto restore = qScopeGuard([pool, ownThreads] { pool->setMaxThreadCount(ownThreads); });
  pool->setMaxThreadCount(4);
  UseVariant(u"cc-no-mysql"_s, u"libcc.so"_s);
  InitializeModules();
  EXPECT_EQ(pool->maxThreadCount(), 1);

  EXPECT_EQ(RunMainBlock(), 1);

  EXPECT_EQ(pool->maxThreadCount(), 4);
}

// The icons the start rendered are kept for the next start as soon as the first window is up
// (a start that is killed later keeps them too).
TEST_F(MainBlockClientCheckTest, TheStartsIconsAreKeptOnceTheFirstWindowIsUp)
{
  QFile::remove(StoredThemeIconsFile());
  UseVariant(u"cc-no-mysql"_s, u"libcc.so"_s);
  InitializeModules();
  EXPECT_FALSE(QFile::exists(StoredThemeIconsFile()));

  EXPECT_EQ(RunMainBlock(), 1);

  EXPECT_GT(QFileInfo(StoredThemeIconsFile()).size(), 0);
}

} // namespace
