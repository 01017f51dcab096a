// The program as a user starts it: a second start hands its command line to the first and
// ends, a URI of another program ends the start at once, and SIGTERM or SIGINT end the program
// in order. Each test runs the real executable with a home of its own.
#include "platform/DeverirRegistry.h"
#include "startup/EngineCallbacks.h"
#include "workspace/WhatsNew.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "cloud/EngineCloudAccounts.h"

#include "src/platform/ScopedEnvironment.h"
#include "support/CloudTestService.h"
#include "support/FacadeContext.h"
#include "support/SampleWorkspace.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int ProcessBoundMs = 60000;

// A home for the program: its own settings, data, documents and runtime folder.
class TProgramHome {
public:
  TProgramHome()
  {
    QDir(FHome.path()).mkpath(u"run"_s);
    QDir(FHome.path()).mkpath(u"bin"_s);
    QFile::setPermissions(RuntimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user's later start: the welcome window of the first one does not stand over the window.
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(FHome.filePath(u"config"_s)));
    MarkWelcomeScreenShown();
  }

  bool IsValid() const { return FHome.isValid(); }
  QString RuntimeFolder() const { return FHome.filePath(u"run"_s); }
  // The hand-off channels that instances opened in this home's runtime folder.
  QStringList ChannelPaths() const
  {
    const QDir channels(RuntimeFolder() + u"/deverir-dravent"_s);
    QStringList paths;
    for (const QString& name : channels.entryList({u"TVexmoreMainForm*"_s}, QDir::System | QDir::Files))
      paths.append(channels.filePath(name));
    return paths;
  }
  bool HasChannel() const { return !ChannelPaths().isEmpty(); }
  // Another user's session that shares this runtime folder: its home is elsewhere.
  void ShareRuntimeFolderOf(const TProgramHome& other) { FRuntimeFolder = other.RuntimeFolder(); }

  QProcessEnvironment Environment() const
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, FHome.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, FRuntimeFolder.isEmpty() ? RuntimeFolder() : FRuntimeFolder);
    environment.insert(u"XDG_CONFIG_HOME"_s, FHome.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, FHome.filePath(u"data"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, FHome.filePath(u"cache"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"deverir.engine.commands.info=true"_s);
    // No desktop tools: the registration of a first start must not leave processes behind that
    // still write into the home while the test removes it.
    environment.insert(u"PATH"_s, FHome.filePath(u"bin"_s));
    // Freed memory is overwritten, so that a use after free at the program's end fails the run
    // instead of passing by chance.
    environment.insert(u"MALLOC_PERTURB_"_s, u"85"_s);
    return environment;
  }

  // The usage events the program sent, in order.
  QStringList UsageEvents() const
  {
    QFile log(FHome.filePath(u"Documents/Deverir Orvanta/stats/usage.log"_s));
    QStringList events;
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
      return events;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const qsizetype at = line.indexOf(" event ");
      if (at >= 0)
        events.append(QString::fromUtf8(line.mid(at + 7)));
    }
    return events;
  }

  // The sample workspace and its database copied into the home, its window remembering the
  // chart as the active tab, so that a start with the workspace opens the chart; its path.
  QString ConfigFolder() const { return FHome.filePath(u"config"_s); }
  // The settings key of a workspace's open tabs.
  static QString OpenedTabsKey(const QString& workspace)
  {
    return WorkspaceFormShared::ChartsWorkspaceKey + u'\\' +
           QString::fromLatin1(QCryptographicHash::hash(workspace.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           u"\\OpenedTabs"_s;
  }

  QString SampleWithOpenChart(const QString& chart) const
  {
    const QString path = FHome.filePath(u"Sales.qbi"_s);
    const QDir samples = QFileInfo(SamplePath()).dir();
    if (!QFile::copy(samples.filePath(u"Sales.qbi"_s), path) ||
        !QFile::copy(samples.filePath(u"Sales.sqlite"_s), FHome.filePath(u"Sales.sqlite"_s)))
      return {};
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(ConfigFolder()));
    const QString tabs = OpenedTabsKey(path);
    TDeverirRegistry registry, tab;
    if (!registry.OpenKey(tabs, true) || !registry.WriteDword(u"ActiveTabIndex"_s, 1) ||
        !tab.OpenKey(tabs + u"\\1"_s, true) || !tab.WriteString(u"Name"_s, chart) ||
        !tab.WriteString(u"Type"_s, u"chart"_s))
      return {};
    return path;
  }

  // Whether the process holds the sample's database open: the chart has read its data.
  bool ReadsTheSampleDatabase(qint64 processId) const
  {
    const QString database = FHome.filePath(u"Sales.sqlite"_s);
    const QDir descriptors(u"/proc/"_s + QString::number(processId) + u"/fd"_s);
    for (const QString& entry : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
      if (QFile::symLinkTarget(descriptors.filePath(entry)) == database)
        return true;
    return false;
  }

private:
  QTemporaryDir FHome;
  QString FRuntimeFolder;
};

// One run of deverir-dravent, its output collected.
class TProgramRun {
public:
  TProgramRun(const TProgramHome& home, const QStringList& arguments)
  {
    FProcess.setProcessEnvironment(home.Environment());
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-dravent"_s), arguments);
  }
  ~TProgramRun()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(ProcessBoundMs);
    }
  }

  bool Started() { return FProcess.waitForStarted(ProcessBoundMs); }
  qint64 ProcessId() const { return FProcess.processId(); }
  void Signal(int signal) { ::kill(static_cast<pid_t>(FProcess.processId()), signal); }
  bool Finished() { return FProcess.waitForFinished(ProcessBoundMs); }
  int ExitCode() const { return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1; }

  // Whether the output shows the text within a minute.
  bool Shows(const QString& text)
  {
    QDeadlineTimer deadline(ProcessBoundMs);
    while (!FOutput.contains(text) && !deadline.hasExpired() && FProcess.state() == QProcess::Running) {
      FProcess.waitForReadyRead(100);
      FOutput += QString::fromUtf8(FProcess.readAll());
    }
    FOutput += QString::fromUtf8(FProcess.readAll());
    return FOutput.contains(text);
  }
  QString Output() const { return FOutput; }

private:
  QProcess FProcess;
  QString FOutput;
};

class MainBlockProcess : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FHome.IsValid()); }

  // Starts the first instance and waits until it receives hand-offs.
  void StartFirst(TProgramRun& first)
  {
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(PollUntil([&] { return FHome.HasChannel(); }, ProcessBoundMs))
      << first.Output().toStdString();
  }

  void EndInOrder(TProgramRun& run, int signal)
  {
    run.Signal(signal);
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.ExitCode(), 0) << run.Output().toStdString();
  }

  int CountOf(const QString& event) const { return FHome.UsageEvents().count(event); }

  // A private cloud of the service saved in the home with a session of user@example.com, as a
  // sign-in of the last run left them; the session's file (empty when the sign-in failed).
  QString KeepSignedInPrivateCloud(TCloudTestService& service)
  {
    service.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
    const QString cloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString cloudFolder = FHome.ConfigFolder() + u"/deverir-dravent/cloud"_s;
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(FHome.ConfigFolder()));
    QFile saved(cloudFolder + u"/private-clouds.json"_s);
    if (!QDir().mkpath(cloudFolder) || !saved.open(QIODevice::WriteOnly))
      return QString();
    const QJsonObject entry{{u"uuid"_s, cloud},         {u"name"_s, u"127.0.0.1"_s}, {u"host"_s, u"127.0.0.1"_s},
                            {u"port"_s, service.Port()}, {u"verify"_s, false},       {u"pushSync"_s, false}};
    saved.write(QJsonDocument(QJsonArray{entry}).toJson());
    saved.close();
    const TFacadeContext facade;
    if (!facade.IsOpen())
      return QString();
    RegisterEngineCallbacks();
    Engine::DefineCloudInstance({cloud, service.Address(), false, QString()});
    const Engine::TCloudSignInStep signedIn =
      Engine::CloudSignIn(cloud, u"user@example.com"_s, u"correct horse battery"_s);
    TCCDeverir::registerCloudHttpTransport(nullptr);
    const QString sessionFile = cloudFolder + u'/' + cloud + u".session"_s;
    return signedIn.Result == Engine::TCloudSignInResult::SignedIn && QFileInfo::exists(sessionFile) ? sessionFile
                                                                                                  : QString();
  }

  static bool AskedWithToken(const TCloudTestService& service)
  {
    const QList<TCloudTestRequest> requests = service.Requests();
    return std::any_of(requests.begin(), requests.end(), [](const TCloudTestRequest& r) { return r.HasToken; });
  }

  TProgramHome FHome;
};

TEST_F(MainBlockProcess, SigtermAndSigintEndTheProgramInOrder)
{
  for (const int signal : {SIGTERM, SIGINT}) {
    TProgramHome home;
    TProgramRun program(home, {});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(PollUntil([&] { return home.HasChannel(); }, ProcessBoundMs));
    program.Signal(signal);
    ASSERT_TRUE(program.Finished());
    EXPECT_EQ(program.ExitCode(), 0) << signal << program.Output().toStdString();
    // The program's own life events, in order; forms opened on the way log events of their own.
    EXPECT_EQ(home.UsageEvents().filter(u"Event:App:"_s),
              QStringList({u"Event:App:Launch"_s, u"Event:App:LaunchCompleted"_s, u"Event:App:Quit"_s,
                           u"Event:App:QuitCompleted"_s}))
      << signal;
    EXPECT_FALSE(home.HasChannel());
  }
}

// With a chart open, its workspace's service, connections and workers are still busy when the
// signal arrives: they are taken down before the program's end, and it ends in order. SIGTERM and
// SIGINT alike keep the open tabs.
TEST_F(MainBlockProcess, ASignalWithAChartOpenEndsTheProgramInOrder)
{
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TProgramHome home;
    ASSERT_TRUE(home.IsValid());
    const QString workspace = home.SampleWithOpenChart(u"Amount by Region"_s);
    ASSERT_FALSE(workspace.isEmpty());
    TProgramRun program(home, {workspace});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(PollUntil([&] { return home.HasChannel(); }, ProcessBoundMs)) << program.Output().toStdString();
    ASSERT_TRUE(PollUntil([&] { return home.ReadsTheSampleDatabase(program.ProcessId()); }, ProcessBoundMs))
      << program.Output().toStdString();
    // The open tabs are kept for the next start, as File > Exit keeps them: the key written before
    // the start is taken away, and the signal's end writes it again.
    {
      TScopedEnvironment environment;
      environment.Set("XDG_CONFIG_HOME", QFile::encodeName(home.ConfigFolder()));
      TDeverirRegistry registry;
      ASSERT_TRUE(registry.DeleteKey(home.OpenedTabsKey(workspace)));
    }
    EndInOrder(program, signal);
    EXPECT_EQ(home.UsageEvents().count(u"Event:App:QuitCompleted"_s), 1);
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(home.ConfigFolder()));
    TDeverirRegistry tab;
    ASSERT_TRUE(tab.OpenKey(home.OpenedTabsKey(workspace) + u"\\1"_s, false));
    EXPECT_EQ(tab.ReadString(u"Name"_s).value_or(QString()), u"Amount by Region"_s);
  }
}

// An account signed in on a private cloud stays signed in over a restart: each start takes up the
// session kept in the home and asks the service with it, and a start that meets a session the
// service no longer accepts ends it, so that the next start shows the sign-in page.
TEST_F(MainBlockProcess, ACloudAccountSignedInStaysSignedInAtTheNextStartUntilTheServiceRefusesItsSession)
{
  TCloudTestService service;
  const QString sessionFile = KeepSignedInPrivateCloud(service);
  ASSERT_FALSE(sessionFile.isEmpty());

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "accepted");
    if (refused)
      service.ExpireSessions();
    service.ClearRequests();
    TProgramRun program(FHome, {});
    StartFirst(program);
    ASSERT_TRUE(ProcessEventsUntil([&] { return AskedWithToken(service); }, ProcessBoundMs)) << program.Output().toStdString();
    if (refused)
      EXPECT_TRUE(ProcessEventsUntil([&] { return !QFileInfo::exists(sessionFile); }, ProcessBoundMs));
    EndInOrder(program, SIGTERM);
    EXPECT_EQ(QFileInfo::exists(sessionFile), !refused);
  }
}

// The program ends while its request waits for a service that does not answer: the request is
// cancelled, so the end waits for no worker, and the session stays for the next start.
TEST_F(MainBlockProcess, TheEndCancelsACloudRequestWaitingForTheService)
{
  TCloudTestService service;
  const QString sessionFile = KeepSignedInPrivateCloud(service);
  ASSERT_FALSE(sessionFile.isEmpty());
  service.StallAnswers(int(std::chrono::milliseconds(std::chrono::minutes(10)).count()));
  service.ClearRequests();
  TProgramRun program(FHome, {});
  StartFirst(program);
  ASSERT_TRUE(ProcessEventsUntil([&] { return AskedWithToken(service); }, ProcessBoundMs)) << program.Output().toStdString();
  EndInOrder(program, SIGTERM);
  // The output of the finished program, read whole.
  EXPECT_FALSE(program.Shows(u"did not stop in time"_s)) << program.Output().toStdString();
  EXPECT_TRUE(QFileInfo::exists(sessionFile));
}

TEST_F(MainBlockProcess, SecondStartHandsItsWorkspaceToTheFirst)
{
  TProgramRun first(FHome, {});
  StartFirst(first);

  const QString workspace = FHome.RuntimeFolder() + u"/Sales Q1/Größe.qbi"_s;
  TProgramRun second(FHome, {workspace});
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(second.Finished());
  EXPECT_EQ(second.ExitCode(), 0) << second.Output().toStdString();

  EXPECT_TRUE(first.Shows(u"open workspace \""_s + workspace + u"\": recorded, not carried out"_s))
    << first.Output().toStdString();
  // The second start opened no window.
  EXPECT_EQ(CountOf(u"Event:App:LaunchCompleted"_s), 1);
  EndInOrder(first, SIGTERM);
}

// Two sessions of the same user that share the runtime folder but not the home (another
// HOME, so other settings): a start in the second session opens its own window instead of
// handing its command line to the first session's instance, and a later start of each session
// reaches its own instance.
TEST_F(MainBlockProcess, AStartUnderAnotherHomeSharingTheRuntimeFolderOpensItsOwnWindow)
{
  TProgramRun first(FHome, {});
  StartFirst(first);
  TProgramHome otherHome;
  ASSERT_TRUE(otherHome.IsValid());
  otherHome.ShareRuntimeFolderOf(FHome);

  const QString workspace = FHome.RuntimeFolder() + u"/Other Home.qbi"_s;
  TProgramRun other(otherHome, {workspace});
  ASSERT_TRUE(other.Started());
  ASSERT_TRUE(PollUntil([&] { return FHome.ChannelPaths().size() == 2; }, ProcessBoundMs)) << other.Output().toStdString();
  EXPECT_TRUE(PollUntil([&] { return otherHome.UsageEvents().count(u"Event:App:LaunchCompleted"_s) == 1; }, ProcessBoundMs))
    << other.Output().toStdString();
  EXPECT_TRUE(other.Shows(u"open workspace \""_s + workspace + u"\": recorded, not carried out"_s)) << other.Output().toStdString();

  // Each session's next start goes to that session's own instance.
  for (const auto& [home, run] : {std::pair{&FHome, &first}, std::pair{&otherHome, &other}}) {
    const QString next = home->RuntimeFolder() + u"/Next.qbi"_s;
    TProgramRun second(*home, {next});
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.Finished());
    EXPECT_EQ(second.ExitCode(), 0) << second.Output().toStdString();
    EXPECT_TRUE(run->Shows(u"open workspace \""_s + next + u"\": recorded, not carried out"_s)) << run->Output().toStdString();
  }
  EXPECT_FALSE(first.Output().contains(workspace)) << first.Output().toStdString();
  EXPECT_EQ(CountOf(u"Event:App:LaunchCompleted"_s), 1);
  EXPECT_EQ(otherHome.UsageEvents().count(u"Event:App:LaunchCompleted"_s), 1);
  EndInOrder(other, SIGTERM);
  EndInOrder(first, SIGTERM);
}

TEST_F(MainBlockProcess, SecondStartWithoutArgumentsEndsWithoutAWindow)
{
  TProgramRun first(FHome, {});
  StartFirst(first);

  TProgramRun second(FHome, {});
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(second.Finished());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_EQ(CountOf(u"Event:App:Launch"_s), 2);
  EXPECT_EQ(CountOf(u"Event:App:LaunchCompleted"_s), 1);
  EndInOrder(first, SIGTERM);
  EXPECT_FALSE(first.Output().contains(u"recorded"_s));
}

TEST_F(MainBlockProcess, AloneACommandRunsBesideTheFirstWindow)
{
  TProgramRun program(FHome, {u"-opentable"_s, u"conn"_s});
  StartFirst(program);
  EXPECT_TRUE(program.Shows(u"open table \"conn\": recorded, not carried out"_s)) << program.Output().toStdString();
  EXPECT_TRUE(PollUntil([&] { return CountOf(u"Event:App:LaunchCompleted"_s) == 1; }, ProcessBoundMs));
  EndInOrder(program, SIGTERM);
}

TEST_F(MainBlockProcess, UriOfAnotherProgramEndsTheStartAtOnce)
{
  TProgramRun program(FHome, {u"-URI"_s, u"deverir://user@host/x"_s});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Finished());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(FHome.UsageEvents(), QStringList({u"Event:App:Launch"_s, u"Event:App:QuitCompleted"_s}));
  EXPECT_FALSE(FHome.HasChannel());
}

} // namespace
