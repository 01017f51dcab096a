// The tests' cloud service run as its own process, as a person trying the program by hand runs it:
// the commands typed on its standard input change what the program's cloud client meets.
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudClient.h"
#include "cloud/EngineCloudErrors.h"
#include "store/EngineCallbacks.h"

#include "support/FacadeContext.h"
#include "support/SampleWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Inside the engine's namespace rather than using it, so that no test batched after this one meets
// its names.
namespace Engine {
namespace {

constexpr int RunnerBoundMs = 30000;

class CloudServiceRunner : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FRunner.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-cloud-test-service"_s),
                  {SamplePath()});
    ASSERT_TRUE(FRunner.waitForStarted(RunnerBoundMs)) << FRunner.errorString().toStdString();
    // What it prints before it reads commands: "address", "ca-file", "password", "accounts".
    QMap<QString, QString> printed;
    while (!printed.contains(u"accounts"_s)) {
      const QString line = NextLine();
      ASSERT_FALSE(line.isEmpty()) << "the runner printed no accounts";
      printed.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    }
    FPassword = printed.value(u"password"_s);
    FCloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DefineCloudInstance({FCloud, printed.value(u"address"_s), true, printed.value(u"ca-file"_s)});
  }
  void TearDown() override
  {
    SetCloudStallSeconds(60);
    TCCDeverir::registerCloudHttpTransport(nullptr);
    FRunner.kill();
    FRunner.waitForFinished(RunnerBoundMs);
  }

  // The next line the runner prints, without its line break; empty when none comes.
  QString NextLine()
  {
    const QDeadlineTimer deadline(RunnerBoundMs);
    while (!FRunner.canReadLine() && !deadline.hasExpired() && FRunner.state() == QProcess::Running)
      FRunner.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    return QString::fromUtf8(FRunner.readLine()).trimmed();
  }
  // Types the command into the runner; its answer.
  QString Command(const QString& command)
  {
    FRunner.write((command + u'\n').toUtf8());
    return NextLine();
  }
  static QString LastError() { return RetrieveCloudError(LastCloudErrorTicket()); }
  TCloudSignInResult SignIn() { return CloudSignIn(FCloud, u"user@example.com"_s, FPassword).Result; }

  TFacadeContext FFacade;
  QProcess FRunner;
  QString FCloud;
  QString FPassword;
};

TEST_F(CloudServiceRunner, ItsCommandsStallExpireConflictAndPutTheServiceUnderMaintenance)
{
  ASSERT_EQ(SignIn(), TCloudSignInResult::SignedIn) << LastError().toStdString();
  const QList<TCloudProject> projects = FetchCloudProjects(FCloud).value_or(QList<TCloudProject>{});
  ASSERT_EQ(projects.size(), 1) << LastError().toStdString();
  const QList<TCloudObject> objects = FetchCloudObjects(FCloud, projects[0].ProjectUuid).value_or(QList<TCloudObject>{});
  ASSERT_EQ(objects.size(), 1) << LastError().toStdString();

  for (const QString& refused : {u"stall soon"_s, u"stall"_s, u"maintenance"_s, u"expire now"_s, u"conflicts"_s})
    EXPECT_TRUE(Command(refused).startsWith(u"error "_s)) << refused.toStdString();

  // An answer held past the client's stall bound fails the request; the next goes at once again.
  SetCloudStallSeconds(1);
  EXPECT_EQ(Command(u"stall 600"_s), u"ok stall 600"_s);
  EXPECT_FALSE(FetchCloudUser(FCloud));
  EXPECT_TRUE(LastError().contains(u"stopped answering"_s));
  EXPECT_EQ(Command(u"stall off"_s), u"ok stall off"_s);
  EXPECT_TRUE(FetchCloudUser(FCloud)) << LastError().toStdString();
  SetCloudStallSeconds(60);

  // A rename made from the revision the program read meets the newer one on the service.
  EXPECT_EQ(Command(u"conflict"_s), u"ok conflict"_s);
  const TCloudChange rename{objects[0].ObjectUuid, objects[0].Kind, u"Renamed"_s, objects[0].Revision, {}};
  const QList<TCloudUploadResult> results =
    UploadCloudChanges(FCloud, projects[0].ProjectUuid, {rename}).value_or(QList<TCloudUploadResult>{});
  ASSERT_EQ(results.size(), 1) << LastError().toStdString();
  EXPECT_TRUE(results[0].Conflict);

  EXPECT_EQ(Command(u"expire"_s), u"ok expire"_s);
  EXPECT_FALSE(FetchCloudUser(FCloud));
  EXPECT_TRUE(IsCloudSessionExpired(FCloud));

  EXPECT_EQ(Command(u"maintenance on"_s), u"ok maintenance on"_s);
  EXPECT_EQ(SignIn(), TCloudSignInResult::Maintenance);
  EXPECT_EQ(Command(u"maintenance off"_s), u"ok maintenance off"_s);
  EXPECT_EQ(SignIn(), TCloudSignInResult::SignedIn) << LastError().toStdString();
}

} // namespace
} // namespace Engine
