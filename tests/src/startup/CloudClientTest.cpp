// The engine's cloud client end to end: its requests go through the program's HTTP client to the
// tests' cloud service over TLS on loopback, as they do for a user.
#include "startup/CloudHttpTransport.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "store/EngineCallbacks.h"

#include "support/CloudTestService.h"
#include "support/FacadeContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

// Inside the engine's namespace rather than using it, so that no test batched after this one meets
// its names.
namespace Engine {
namespace {

const QString CloudUserId = u"user@example.com"_s;
const QString CloudPassword = u"correct horse battery"_s;

class CloudClient : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FOwner = FService.AddAccount({CloudUserId, CloudPassword});
    FCloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DefineCloudInstance({FCloud, FService.Address(), true, CloudTestCertificates().CaFile});
  }
  void TearDown() override
  {
    SetCloudStallSeconds(60);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  // The text of the thread's last cloud failure, taken out of the queue.
  static QString LastError() { return RetrieveCloudError(LastCloudErrorTicket()); }

  void SignIn()
  {
    ASSERT_EQ(CloudSignIn(FCloud, CloudUserId, CloudPassword).Result, TCloudSignInResult::SignedIn) << LastError().toStdString();
  }

  // The next run of the program: it defines its clouds with its first context, before it registers
  // the callbacks that decipher what it kept. Its account of the cloud is an instance this process
  // has not met yet, holding the file the last run kept; its UUID.
  QString NextRun()
  {
    const QString next = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(QFile::copy(SessionFilePath(), SessionFileOf(next)));
    const TCCCallbackSet none{};
    RegisterCallbacks(&none);
    DefineCloudInstance({next, FService.Address(), true, CloudTestCertificates().CaFile});
    RegisterEngineCallbacks();
    return next;
  }

  QString SessionFilePath() const { return SessionFileOf(FCloud); }
  static QString SessionFileOf(const QString& cloud)
  {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/deverir-dravent/cloud/"_s +
           cloud + u".session"_s;
  }

  TFacadeContext FFacade;
  TCloudTestService FService;
  TCloudTestAccount FOwner;
  QString FCloud;
};

struct TCloudSignInStepCase {
  enum { SignIn, Code, Resend, Accept, Decline } Action;
  QString Text; // the password or the code
  TCloudSignInResult Expected;
  QString Message; // the failure's message; empty for a step that goes on
};

struct TCloudSignInCase {
  const char* Label;
  bool TwoFactor = false;
  bool Agreement = false;
  bool Expired = false;
  bool Maintenance = false;
  std::vector<TCloudSignInStepCase> Steps;
  bool SignedInAfter = false;
  bool EmailUnverified = false;
  QString PasswordChange;
  // Where the password outcomes send the user.
  QString PasswordUrl;
};

TEST_F(CloudClient, TheSignInConversationFollowsTheServicesStepsToASessionOrOneClearMessage)
{
  using R = TCloudSignInResult;
  using S = TCloudSignInStepCase;
  const std::vector<TCloudSignInCase> cases = {
    {"plain", false, false, false, false, {{S::SignIn, CloudPassword, R::SignedIn, {}}}, true},
    {"wrong password", false, false, false, false,
     {{S::SignIn, u"not the password"_s, R::Failed, u"The user ID or password is wrong."_s},
      {S::SignIn, CloudPassword, R::SignedIn, {}}},
     true},
    {"two-factor, wrong then right code, with a resend", true, false, false, false,
     {{S::SignIn, CloudPassword, R::TwoFactorRequired, {}},
      {S::Code, u"111111"_s, R::Failed, u"The verification code is wrong."_s},
      {S::Resend, {}, R::TwoFactorRequired, {}},
      {S::Code, u"246810"_s, R::SignedIn, {}}},
     true},
    {"a code that is no code", true, false, false, false,
     {{S::SignIn, CloudPassword, R::TwoFactorRequired, {}},
      {S::Code, u"12 ab"_s, R::Failed, u"The verification code is the 4 to 10 digits that were sent."_s},
      {S::Code, u"246810"_s, R::SignedIn, {}}},
     true},
    {"agreement accepted", false, true, false, false,
     {{S::SignIn, CloudPassword, R::AgreementRequired, {}}, {S::Accept, {}, R::SignedIn, {}}}, true},
    {"agreement declined", false, true, false, false,
     {{S::SignIn, CloudPassword, R::AgreementRequired, {}},
      {S::Decline, {}, R::Declined, u"The agreement was declined; the account was not signed in."_s},
      {S::Accept, {}, R::Failed, u"No sign-in is waiting for this step; sign in again."_s}},
     false},
    {"two-factor then agreement", true, true, false, false,
     {{S::SignIn, CloudPassword, R::TwoFactorRequired, {}},
      {S::Code, u"246810"_s, R::AgreementRequired, {}},
      {S::Accept, {}, R::SignedIn, {}}},
     true},
    {"expired account", false, false, true, false,
     {{S::SignIn, CloudPassword, R::Expired, u"The account's subscription has ended."_s}}, false},
    {"maintenance", false, false, false, true,
     {{S::SignIn, CloudPassword, R::Maintenance, u"The service is under maintenance."_s}}, false},
    // These end the conversation: nothing is left to go on with.
    {"e-mail not verified, asked before the code", true, false, false, false,
     {{S::SignIn, CloudPassword, R::VerifyEmailRequired, {}},
      {S::Code, u"246810"_s, R::Failed, u"No sign-in is waiting for this step; sign in again."_s}},
     false, true},
    {"first password to create", false, false, false, false,
     {{S::SignIn, CloudPassword, R::FirstTimePasswordRequired, {}},
      {S::Accept, {}, R::Failed, u"No sign-in is waiting for this step; sign in again."_s}},
     false, false, u"first_time"_s, u"https://example.com/password"_s},
    {"password to change", false, false, false, false, {{S::SignIn, CloudPassword, R::PasswordUpdateRequired, {}}},
     false, false, u"policy"_s, u"https://example.com/password"_s},
  };
  for (const TCloudSignInCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const QString userId = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"@example.com"_s;
    TCloudTestAccount account{userId, CloudPassword};
    account.TwoFactor = c.TwoFactor;
    account.AgreementPending = c.Agreement;
    account.Expired = c.Expired;
    account.EmailUnverified = c.EmailUnverified;
    account.PasswordChange = c.PasswordChange;
    FService.AddAccount(account);
    FService.SetMaintenance(c.Maintenance);
    const QString cloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DefineCloudInstance({cloud, FService.Address(), true, CloudTestCertificates().CaFile});
    for (const TCloudSignInStepCase& step : c.Steps) {
      TCloudSignInStep answer;
      switch (step.Action) {
      case S::SignIn:
        answer = CloudSignIn(cloud, userId, step.Text);
        break;
      case S::Code:
        answer = CloudSignInTwoFactor(cloud, step.Text);
        break;
      case S::Resend:
        answer = CloudResendTwoFactorCode(cloud);
        break;
      case S::Accept:
      case S::Decline:
        answer = CloudAcceptAgreement(cloud, step.Action == S::Accept);
        break;
      }
      EXPECT_EQ(answer.Result, step.Expected);
      EXPECT_EQ(RetrieveCloudError(answer.Ticket), step.Message);
      if (step.Action == S::SignIn)
        EXPECT_EQ(answer.PasswordUrl, c.PasswordUrl);
      if (answer.Result == R::TwoFactorRequired)
        EXPECT_EQ(answer.ResendIntervalSeconds, 30);
      if (answer.Result == R::TwoFactorRequired && step.Action == S::SignIn)
        EXPECT_EQ(answer.MaskedInfo, u"u***@example.com"_s);
    }
    EXPECT_EQ(IsCloudSignedIn(cloud), c.SignedInAfter);
    EXPECT_EQ(IsCloudUnderMaintenance(cloud), c.Maintenance);
    if (c.SignedInAfter)
      EXPECT_EQ(CloudSignedInUser(cloud).value_or(TCloudUser{}).UserId, userId);
  }
  FService.SetMaintenance(false);
}

// Answers that arrive out of order: the instance information asked before a maintenance began
// arrives after a sign-in met it, and leaves the maintenance standing; the one asked after it ends
// it.
TEST_F(CloudClient, AnAnswerSentBeforeANewerOneLeavesTheMaintenanceItTold)
{
  FService.HoldCall(u"GET"_s, u"/instance"_s, 1, TCloudTestService::THeldAnswer::OnArrival);
  std::thread worker([&] { FetchCloudInstanceInfo(FCloud); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (FService.HeldRequests() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  if (FService.HeldRequests() == 0) {
    worker.join();
    FAIL() << "the instance request never reached the service";
  }
  FService.SetMaintenance(true);
  EXPECT_EQ(CloudSignIn(FCloud, CloudUserId, CloudPassword).Result, TCloudSignInResult::Maintenance);
  FService.ReleaseHeld();
  worker.join();
  EXPECT_TRUE(IsCloudUnderMaintenance(FCloud));
  FService.SetMaintenance(false);
  ASSERT_TRUE(FetchCloudInstanceInfo(FCloud));
  EXPECT_FALSE(IsCloudUnderMaintenance(FCloud));
}

// The e-mail goes again only to an account whose address still waits for its verification; a
// text that is no user ID is refused before any request.
TEST_F(CloudClient, TheVerificationEmailIsSentAgainOnlyForAnAddressStillToBeVerified)
{
  TCloudTestAccount waiting{u"waiting@example.com"_s, CloudPassword};
  waiting.EmailUnverified = true;
  FService.AddAccount(waiting);
  const struct {
    const char* Label;
    QString UserId;
    bool Sent;
    QString Message;
  } cases[] = {
    {"waiting", waiting.UserId, true, {}},
    {"verified", CloudUserId, false, u"The e-mail address is verified already."_s},
    {"unknown", u"nobody@example.com"_s, false, u"No account has this user ID."_s},
    {"no user ID", u"not an id"_s, false, u"\"not an id\" is not a user ID: a user ID is an e-mail address."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FService.ClearRequests();
    EXPECT_EQ(ResendCloudVerifyEmail(FCloud, c.UserId), c.Sent);
    EXPECT_EQ(c.Sent ? QString() : LastError(), c.Message);
    EXPECT_EQ(FService.Requests().isEmpty(), c.UserId == u"not an id"_s);
  }
  EXPECT_EQ(FService.Account(waiting.UserId).VerifyEmailsSent, 1);
  EXPECT_FALSE(IsCloudSignedIn(FCloud));
}

TEST_F(CloudClient, TextsThatAreNoUserIdOrPasswordAndTheIdentityProviderAreRefusedWithoutARequest)
{
  FService.ClearRequests();
  for (const QString& id : {u""_s, u"user"_s, u"user@example"_s, u"us er@example.com"_s, u"user@@example.com"_s})
    EXPECT_EQ(CloudSignIn(FCloud, id, CloudPassword).Result, TCloudSignInResult::Failed) << id.toStdString();
  EXPECT_EQ(CloudSignIn(FCloud, CloudUserId, QString()).Result, TCloudSignInResult::Failed);
  const TCloudSignInStep provider = CloudSignInIdentityProvider(FCloud, 0);
  EXPECT_EQ(provider.Result, TCloudSignInResult::Failed);
  EXPECT_EQ(RetrieveCloudError(provider.Ticket), u"Signing in through an identity provider is not available."_s);
  EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CloudClient, TheSessionTokenIsKeptEncipheredForTheUserAloneAndSignOutEndsItOnBothSides)
{
  SignIn();
  const QStringList tokens = FService.Tokens();
  ASSERT_EQ(tokens.size(), 1);
  QFile session(SessionFilePath());
  ASSERT_TRUE(session.open(QIODevice::ReadOnly));
  const QByteArray stored = session.readAll();
  EXPECT_FALSE(stored.contains(tokens.first().toUtf8()));
  EXPECT_FALSE(stored.contains(CloudPassword.toUtf8()));
  EXPECT_EQ(DecryptText(stored.trimmed()), tokens.first().toUtf8());
  const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                    QFile::ExeGroup | QFile::ExeOther;
  EXPECT_EQ(session.permissions() & others, QFile::Permissions());
  EXPECT_EQ(QFile::permissions(QFileInfo(SessionFilePath()).path()) & others, QFile::Permissions());
  EXPECT_EQ(QFile::permissions(CloudCacheFolder(FCloud)) & others, QFile::Permissions());
  // Only the sign-in itself carried the password.
  for (const TCloudTestRequest& request : FService.Requests())
    EXPECT_EQ(request.Body.contains(CloudPassword.toUtf8()), request.Path == u"/sign-in"_s) << request.Path.toStdString();

  ASSERT_TRUE(CloudSignOut(FCloud));
  EXPECT_FALSE(IsCloudSignedIn(FCloud));
  EXPECT_FALSE(QFileInfo::exists(SessionFilePath()));
  EXPECT_TRUE(FService.Tokens().isEmpty());
  EXPECT_FALSE(FetchCloudUser(FCloud));
  EXPECT_EQ(LastError(), u"The account is not signed in."_s);
}

// The session the last run kept is taken up by the next run all the same, its next request asks
// the service whether it still holds, and one the service no longer accepts ends as an expired
// session, its file removed.
TEST_F(CloudClient, ASessionKeptByTheLastRunIsTakenUpAfterARestartAndEndsWhenTheServiceRefusesIt)
{
  SignIn();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "accepted");
    if (refused)
      FService.ExpireSessions();
    const QString next = NextRun();
    const QString kept = SessionFileOf(next);

    EXPECT_TRUE(IsCloudSignedIn(next));
    FService.ClearRequests();
    const std::optional<TCloudUser> user = FetchCloudUser(next);
    ASSERT_FALSE(FService.Requests().isEmpty());
    EXPECT_TRUE(FService.Requests().first().HasToken);
    if (!refused) {
      ASSERT_TRUE(user) << LastError().toStdString();
      EXPECT_EQ(user->UserId, CloudUserId);
      EXPECT_TRUE(IsCloudSignedIn(next));
      EXPECT_TRUE(QFileInfo::exists(kept));
    } else {
      EXPECT_FALSE(user);
      EXPECT_EQ(LastError(), u"The session has expired; sign in again."_s);
      EXPECT_FALSE(IsCloudSignedIn(next));
      EXPECT_TRUE(IsCloudSessionExpired(next));
      EXPECT_FALSE(QFileInfo::exists(kept));
    }
  }
}

// A token as long as the protocol allows is kept whole: it is stored, read back by the next run and
// accepted by the service there.
TEST_F(CloudClient, ATokenOfTheLongestLengthSurvivesTheStoreARestartAndUse)
{
  FService.SetTokenLength(4096);
  SignIn();
  ASSERT_EQ(FService.Tokens().size(), 1);
  const QByteArray token = FService.Tokens().first().toUtf8();
  ASSERT_EQ(token.size(), 4096);
  QFile session(SessionFilePath());
  ASSERT_TRUE(session.open(QIODevice::ReadOnly));
  EXPECT_EQ(DecryptText(session.readAll().trimmed()), token);

  const QString next = NextRun();
  ASSERT_TRUE(IsCloudSignedIn(next));
  FService.ClearRequests();
  const std::optional<TCloudUser> user = FetchCloudUser(next);
  ASSERT_TRUE(user) << LastError().toStdString();
  EXPECT_EQ(user->UserId, CloudUserId);
  EXPECT_TRUE(IsCloudSignedIn(next));
}

struct TSignOutUntoldCase {
  const char* Label;
  // Keeps the service from taking the sign-out; the returned step lets it take requests again.
  std::function<std::function<void()>(TCloudTestService&, const QString& cloud)> Steer;
  QString Reason; // what the notice says of the failure
};

// A sign-out the service cannot take still ends the session here: nothing of it stays stored, the
// user is told the service may keep it, and the next sign-in starts afresh.
TEST_F(CloudClient, ASignOutTheServiceCannotTakeEndsTheSessionHereAndSaysSo)
{
  quint16 closedPort = 0;
  {
    TCloudTestService gone;
    closedPort = gone.Port();
  }
  const QString stopped = u"https://127.0.0.1:%1"_s.arg(closedPort);
  const TSignOutUntoldCase cases[] = {
    {"the service stopped",
     [&](TCloudTestService& service, const QString& cloud) -> std::function<void()> {
       DefineCloudInstance({cloud, stopped, true, CloudTestCertificates().CaFile});
       return [&service, cloud] { DefineCloudInstance({cloud, service.Address(), true, CloudTestCertificates().CaFile}); };
     },
     u"The cloud service at 127.0.0.1:%1 could not be reached: the connection was refused."_s.arg(closedPort)},
    {"in maintenance",
     [](TCloudTestService& service, const QString&) -> std::function<void()> {
       service.SetMaintenance(true);
       return [&service] { service.SetMaintenance(false); };
     },
     u"maintenance"_s},
    {"an error answer",
     [](TCloudTestService& service, const QString&) -> std::function<void()> {
       service.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-out"_s);
       return [] {};
     },
     {}},
  };
  for (const TSignOutUntoldCase& c : cases) {
    SCOPED_TRACE(c.Label);
    SignIn();
    const std::function<void()> restore = c.Steer(FService, FCloud);
    EXPECT_TRUE(CloudSignOut(FCloud));
    const QString notice = LastError();
    EXPECT_TRUE(notice.startsWith(u"You are signed out on this computer, but the cloud service could not be told."_s))
      << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(u"The session may stay valid there until it expires."_s)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(c.Reason, Qt::CaseInsensitive)) << notice.toStdString();
    EXPECT_FALSE(IsCloudSignedIn(FCloud));
    EXPECT_FALSE(IsCloudSessionExpired(FCloud));
    EXPECT_FALSE(IsCloudUnderMaintenance(FCloud));
    EXPECT_FALSE(QFileInfo::exists(SessionFilePath()));
    EXPECT_FALSE(FetchCloudUser(FCloud));
    EXPECT_EQ(LastError(), u"The account is not signed in."_s);
    restore();
    SignIn();
    EXPECT_TRUE(FetchCloudUser(FCloud)) << LastError().toStdString();
    ASSERT_TRUE(CloudSignOut(FCloud));
    EXPECT_EQ(LastCloudErrorTicket(), 0);
  }
}

// A sign-out the user cancels while the service holds it keeps the session, here and there.
TEST_F(CloudClient, ACancelledSignOutKeepsTheSession)
{
  SignIn();
  FService.HoldCall(u"POST"_s, u"/sign-out"_s);
  std::atomic<bool> done = false;
  bool signedOut = true;
  QString message;
  std::thread worker([&] {
    signedOut = CloudSignOut(FCloud);
    message = LastError();
    done = true;
  });
  while (FService.HeldRequests() == 0)
    std::this_thread::yield();
  while (!done) {
    CancelCloudRequests(FCloud);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_FALSE(signedOut);
  EXPECT_EQ(message, u"The request to the cloud service was cancelled."_s);
  EXPECT_TRUE(IsCloudSignedIn(FCloud));
  EXPECT_TRUE(QFileInfo::exists(SessionFilePath()));
  EXPECT_TRUE(FetchCloudUser(FCloud)) << LastError().toStdString();
  // The service takes the sign-out it held after all: the next one ends a session it no longer knows.
  FService.ReleaseHeld();
  EXPECT_TRUE(CloudSignOut(FCloud));
  EXPECT_EQ(LastCloudErrorTicket(), 0);
  EXPECT_FALSE(QFileInfo::exists(SessionFilePath()));
}

// A cancelled tag fails the requests of every thread that carries it, also those started after
// the cancel, and is forgotten once the last of them lets it go.
TEST_F(CloudClient, ACancelledTagFailsItsCarriersRequestsUntilTheLastLetsItGo)
{
  SignIn();
  constexpr uint64_t tag = 4711;
  const QString cancelled = u"The request to the cloud service was cancelled."_s;
  SetThreadCloudRequestTag(tag);
  CancelTaggedCloudRequests(tag);
  EXPECT_FALSE(FetchCloudUser(FCloud));
  EXPECT_EQ(LastError(), cancelled);
  QString other;
  std::thread carrier([&] {
    SetThreadCloudRequestTag(tag);
    if (!FetchCloudUser(FCloud))
      other = LastError();
    SetThreadCloudRequestTag(0);
  });
  carrier.join();
  EXPECT_EQ(other, cancelled);
  EXPECT_FALSE(FetchCloudUser(FCloud));
  SetThreadCloudRequestTag(0);
  EXPECT_TRUE(FetchCloudUser(FCloud)) << LastError().toStdString();
  SetThreadCloudRequestTag(tag);
  EXPECT_TRUE(FetchCloudUser(FCloud)) << LastError().toStdString();
  SetThreadCloudRequestTag(0);
}

TEST_F(CloudClient, ASessionTheServiceNoLongerAcceptsEndsAtOnceWithoutRetries)
{
  SignIn();
  FService.ExpireSessions();
  FService.ClearRequests();
  EXPECT_FALSE(FetchCloudProjects(FCloud));
  EXPECT_EQ(LastError(), u"The session has expired; sign in again."_s);
  EXPECT_EQ(FService.Requests().size(), 1);
  EXPECT_TRUE(IsCloudSessionExpired(FCloud));
  EXPECT_FALSE(IsCloudSignedIn(FCloud));
  EXPECT_FALSE(QFileInfo::exists(SessionFilePath()));
  SignIn();
  EXPECT_FALSE(IsCloudSessionExpired(FCloud));
}

TEST_F(CloudClient, UserDataAndQuotaComeFromTheService)
{
  SignIn();
  FService.SetProjectQuota(3);
  FService.AddProject(CloudUserId, u"Sales"_s);
  const std::optional<TCloudUser> user = FetchCloudUser(FCloud);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->UserUuid, FOwner.UserUuid);
  EXPECT_EQ(user->FirstName, u"Test"_s);
  EXPECT_EQ(user->LastName, u"User"_s);
  const std::optional<TCloudQuota> quota = FetchCloudQuota(FCloud);
  ASSERT_TRUE(quota);
  EXPECT_EQ(quota->Plan, u"Team"_s);
  EXPECT_EQ(quota->StorageUsedBytes, 1048576);
  EXPECT_EQ(quota->StorageQuotaBytes, 10485760);
  EXPECT_EQ(quota->ProjectsUsed, 1);
  EXPECT_EQ(quota->ProjectsQuota, 3);
  EXPECT_EQ(quota->MembersPerProjectQuota, -1);
}

TEST_F(CloudClient, AProjectNameIsCheckedBeforeAnyRequestAndThePlansQuotaIsReported)
{
  SignIn();
  FService.ClearRequests();
  const struct {
    QString Name;
    QString Message;
  } refused[] = {
    {QString(), u"A project needs a name."_s},
    {u"   "_s, u"A project needs a name."_s},
    {QString(10000, u'x'), u"A project name is at most 255 characters long; this one has 10000."_s},
    {u"Sales\nEast"_s, u"A project name cannot hold control characters such as line breaks or tabs."_s},
    {u"Sales\tEast"_s, u"A project name cannot hold control characters such as line breaks or tabs."_s},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(AddCloudProject(FCloud, c.Name));
    EXPECT_EQ(LastError(), c.Message);
  }
  EXPECT_TRUE(FService.Requests().isEmpty());

  FService.SetProjectQuota(1);
  const std::optional<TCloudProject> added = AddCloudProject(FCloud, u"Sales East"_s);
  ASSERT_TRUE(added) << LastError().toStdString();
  EXPECT_EQ(added->Rights, CloudRightsFull);
  EXPECT_FALSE(AddCloudProject(FCloud, u"Sales West"_s));
  EXPECT_EQ(LastError(), u"The plan allows 1 projects."_s);
  const std::optional<QList<TCloudProject>> projects = FetchCloudProjects(FCloud);
  ASSERT_TRUE(projects);
  ASSERT_EQ(projects->size(), 1);
  EXPECT_EQ(projects->first().Name, u"Sales East"_s);
  EXPECT_EQ(projects->first().ProjectUuid, added->ProjectUuid);
}

TEST_F(CloudClient, MembersChangesApplyOnlyWhatTheServiceReportedDone)
{
  SignIn();
  const TCloudTestAccount reader = FService.AddAccount({u"reader@example.com"_s, CloudPassword});
  const TCloudTestAccount writer = FService.AddAccount({u"writer@example.com"_s, CloudPassword});
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  FService.AddMember(project, {reader.UserUuid, reader.UserId, CloudRightsRead, true});
  FService.AddMember(project, {writer.UserUuid, writer.UserId, CloudRightsWrite, true});

  const std::optional<QList<TCloudMember>> members = FetchCloudMembers(FCloud, project);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 3);
  EXPECT_EQ(members->at(0).UserId, CloudUserId);
  EXPECT_EQ(members->at(0).Rights, CloudRightsFull);
  EXPECT_EQ(members->at(1).Rights, CloudRightsRead);

  // Typed IDs and rights are checked first: nothing is sent.
  FService.ClearRequests();
  QList<TCloudMember> added;
  EXPECT_FALSE(AddCloudMembers(FCloud, project, {{u"new@example.com"_s, 1}, {u"not an id"_s, 1}}, added));
  EXPECT_EQ(LastError(), u"These are not user IDs (a user ID is an e-mail address): \"not an id\"."_s);
  EXPECT_FALSE(AddCloudMembers(FCloud, project, {{u"new@example.com"_s, CloudRightsFull}}, added));
  EXPECT_EQ(LastError(), u"A member's rights are Read, Write or Manage."_s);
  EXPECT_TRUE(FService.Requests().isEmpty());

  FService.RefuseMemberIds({u"blocked@example.com"_s, writer.UserId});
  ASSERT_FALSE(AddCloudMembers(FCloud, project,
                               {{u"invited@example.com"_s, CloudRightsWrite}, {u"blocked@example.com"_s, CloudRightsRead}},
                               added));
  EXPECT_EQ(LastError(), u"blocked@example.com: blocked@example.com may not join."_s);
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added.first().UserId, u"invited@example.com"_s);
  EXPECT_FALSE(added.first().Registered);
  EXPECT_EQ(added.first().Rights, CloudRightsWrite);

  QList<TCloudMemberEntry> updated;
  ASSERT_FALSE(UpdateCloudMembers(FCloud, project,
                                  {{reader.UserUuid, CloudRightsManage}, {writer.UserUuid, CloudRightsRead}}, updated));
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(updated.first().User, reader.UserUuid);
  EXPECT_EQ(updated.first().Rights, CloudRightsManage);
  EXPECT_TRUE(LastError().startsWith(writer.UserUuid + u": "_s));

  QStringList removed;
  ASSERT_FALSE(RemoveCloudMembers(FCloud, project, {reader.UserUuid, writer.UserUuid}, removed));
  EXPECT_EQ(removed, QStringList{reader.UserUuid});
  QStringList left;
  for (const TCloudTestMember& member : FService.Project(project).Members)
    left.append(member.UserId);
  EXPECT_EQ(left, (QStringList{writer.UserId, u"invited@example.com"_s}));
  EXPECT_FALSE(CloudRightsCanModifyMembers(CloudRightsWrite));
  EXPECT_TRUE(CloudRightsCanModifyMembers(CloudRightsManage));
}

TEST_F(CloudClient, CandidatesLeaveOutTheMembersAndComeAtMostAsManyAsAskedFor)
{
  SignIn();
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  const TCloudTestAccount member = FService.AddAccount({u"member@example.com"_s, CloudPassword});
  FService.AddMember(project, {member.UserUuid, member.UserId, CloudRightsRead, true});
  for (int i = 0; i < 5; ++i)
    FService.AddAccount({u"candidate%1@example.com"_s.arg(i), CloudPassword});
  const std::optional<QList<TCloudCandidate>> all = FetchCloudMemberCandidates(FCloud, project, 500);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 5);
  for (const TCloudCandidate& candidate : *all)
    EXPECT_TRUE(candidate.UserId.startsWith(u"candidate"_s)) << candidate.UserId.toStdString();
  EXPECT_EQ(FetchCloudMemberCandidates(FCloud, project, 2).value_or(QList<TCloudCandidate>{}).size(), 2);
}

struct TCloudFaultCase {
  const char* Label;
  TCloudFault Fault;
  QString Message;
};

TEST_F(CloudClient, EachFaultOfTheServiceGivesOneClearMessageAndTheRequestCanBeTriedAgain)
{
  SignIn();
  FService.AddProject(CloudUserId, u"Sales"_s);
  SetCloudStallSeconds(1);
  const QString host = u"127.0.0.1:%1"_s.arg(FService.Port());
  const std::vector<TCloudFaultCase> cases = {
    {"500 with an error", TCloudFault::ServerError, u"The project store is not reachable."_s},
    {"malformed JSON", TCloudFault::Malformed, u"The cloud service's answer could not be read: "_s},
    {"oversized JSON", TCloudFault::Oversized,
     u"The cloud service's answer was larger than the 4 MB allowed; nothing of it was used."_s},
    {"stalled", TCloudFault::NoAnswer,
     u"The cloud service at %1 stopped answering: nothing arrived for 1 seconds."_s.arg(host)},
    {"dropped", TCloudFault::Dropped,
     u"The connection to the cloud service at %1 broke off before the whole answer arrived."_s.arg(host)},
  };
  for (const TCloudFaultCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FService.FailCall(c.Fault, u"GET"_s, u"/projects"_s);
    EXPECT_FALSE(FetchCloudProjects(FCloud));
    EXPECT_TRUE(LastError().startsWith(c.Message));
    EXPECT_EQ(FetchCloudProjects(FCloud).value_or(QList<TCloudProject>{}).size(), 1) << LastError().toStdString();
    EXPECT_TRUE(IsCloudSignedIn(FCloud));
  }
}

TEST_F(CloudClient, AServiceThatRefusesConnectionsIsNamedInTheMessage)
{
  quint16 closedPort = 0;
  {
    TCloudTestService gone;
    closedPort = gone.Port();
  }
  const QString cloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
  DefineCloudInstance({cloud, u"https://127.0.0.1:%1"_s.arg(closedPort), true, CloudTestCertificates().CaFile});
  const TCloudSignInStep step = CloudSignIn(cloud, CloudUserId, CloudPassword);
  EXPECT_EQ(step.Result, TCloudSignInResult::Failed);
  EXPECT_EQ(RetrieveCloudError(step.Ticket),
            u"The cloud service at 127.0.0.1:%1 could not be reached: the connection was refused."_s.arg(closedPort));
}

TEST_F(CloudClient, ARequestCancelledFromAnotherThreadEndsAtOnce)
{
  SignIn();
  FService.ClearRequests();
  FService.FailCall(TCloudFault::NoAnswer, u"GET"_s, u"/projects"_s);
  std::atomic<bool> done = false;
  QString message;
  std::thread worker([&] {
    if (!FetchCloudProjects(FCloud))
      message = LastError();
    done = true;
  });
  // Once the service holds the request, cancel it until the request has stopped.
  while (FService.Requests().isEmpty())
    std::this_thread::yield();
  while (!done) {
    CancelCloudRequests(FCloud);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(message, u"The request to the cloud service was cancelled."_s);
}

TEST_F(CloudClient, TheServicesCertificateIsCheckedUnlessTheCloudTurnsTheCheckOff)
{
  const struct {
    const char* Label;
    bool Verify;
    QString CaFile;
    bool SignsIn;
  } cases[] = {
    {"trusted authority", true, CloudTestCertificates().CaFile, true},
    {"another authority", true, CloudTestCertificates().OtherCaFile, false},
    {"check turned off", false, CloudTestCertificates().OtherCaFile, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const QString cloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    DefineCloudInstance({cloud, FService.Address(), c.Verify, c.CaFile});
    const TCloudSignInStep step = CloudSignIn(cloud, CloudUserId, CloudPassword);
    EXPECT_EQ(step.Result == TCloudSignInResult::SignedIn, c.SignsIn);
    const QString message = RetrieveCloudError(step.Ticket);
    if (!c.SignsIn)
      EXPECT_TRUE(message.startsWith(u"The cloud service at 127.0.0.1:%1 could not be verified ("_s.arg(FService.Port())))
        << message.toStdString();
    if (!c.SignsIn)
      EXPECT_TRUE(message.endsWith(u"or turn off Verify Server Certificate for this private cloud."_s)) << message.toStdString();
  }
  // The public cloud is checked against the program's authorities, which never signed the test
  // service's certificate; it has no switch to turn the check off, and the message offers none.
  SetPublicCloudAddress(FService.Address());
  const auto restore = qScopeGuard([] { SetPublicCloudAddress(QString()); });
  const TCloudSignInStep step = CloudSignIn(QString::fromLatin1(PublicCloudInstanceUuid), CloudUserId, CloudPassword);
  EXPECT_EQ(step.Result, TCloudSignInResult::Failed);
  const QString message = RetrieveCloudError(step.Ticket);
  EXPECT_TRUE(message.startsWith(u"The cloud service at 127.0.0.1:%1 could not be verified ("_s.arg(FService.Port())))
    << message.toStdString();
  EXPECT_TRUE(message.endsWith(u"). Check its certificate."_s)) << message.toStdString();
}

TEST_F(CloudClient, PlainHttpIsRefusedExceptOnLoopbackAndThePublicCloudNeedsAnAddress)
{
  const struct {
    QString Address;
    QString Problem;
  } cases[] = {
    {u"https://cloud.example.com:8443"_s, QString()},
    {u"http://127.0.0.1:8080"_s, QString()},
    {u"http://localhost:8080"_s, QString()},
    {u"http://[::1]:8080"_s, QString()},
    {u"http://cloud.example.com"_s, u"The cloud service at cloud.example.com must be reached over HTTPS; plain HTTP is refused."_s},
    {u"http://127.0.0.1.example.com"_s,
     u"The cloud service at 127.0.0.1.example.com must be reached over HTTPS; plain HTTP is refused."_s},
    {u"ftp://cloud.example.com"_s, u"\"ftp://cloud.example.com\" is not an address of a cloud service."_s},
    {u"https://user:secret@cloud.example.com"_s,
     u"The address of a cloud service holds only its host and port: \"https://user:secret@cloud.example.com\"."_s},
    {QString(), u"No address of the cloud service is given."_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CloudAddressProblem(c.Address), c.Problem) << c.Address.toStdString();

  TCloudTestService plain(false);
  plain.AddAccount({CloudUserId, CloudPassword});
  const QString cloud = QUuid::createUuid().toString(QUuid::WithoutBraces);
  DefineCloudInstance({cloud, plain.Address(), true, QString()});
  EXPECT_EQ(CloudSignIn(cloud, CloudUserId, CloudPassword).Result, TCloudSignInResult::SignedIn);

  SetPublicCloudAddress(QString());
  const TCloudSignInStep step = CloudSignIn(QString::fromLatin1(PublicCloudInstanceUuid), CloudUserId, CloudPassword);
  EXPECT_EQ(step.Result, TCloudSignInResult::Failed);
  EXPECT_EQ(RetrieveCloudError(step.Ticket), u"No public cloud service is configured."_s);
}

// A picture of the size in the format, under a name that does not tell the format.
QString WriteCloudPicture(const QTemporaryDir& folder, const char* format, QSize size)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The middle square is blue, so a crop to it shows.
  const int side = std::min(size.width(), size.height());
  image.fill(Qt::red);
  for (int y = (size.height() - side) / 2; y < (size.height() + side) / 2; ++y)
    for (int x = (size.width() - side) / 2; x < (size.width() + side) / 2; ++x)
      image.setPixel(x, y, qRgb(0, 0, 255));
  const QString path = folder.filePath(QString::fromLatin1(format) + u".picture"_s);
  EXPECT_TRUE(image.save(path, format));
  return path;
}

// A GIF of one red pixel (Qt writes no GIF).
const QByteArray RedPixelGif = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");

TEST_F(CloudClient, AnAvatarIsToldByItsBytesCroppedCappedSentAndReadBack)
{
  SignIn();
  QTemporaryDir folder;
  QFile gif(folder.filePath(u"gif.picture"_s));
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  gif.write(RedPixelGif);
  gif.close();
  const struct {
    const char* Format;
    QString File;
    QSize Sent;
    QRgb Corner;
  } cases[] = {
    {"bmp", WriteCloudPicture(folder, "bmp", {2000, 1200}), {960, 960}, qRgb(0, 0, 255)},
    {"jpeg", WriteCloudPicture(folder, "jpeg", {1200, 2000}), {960, 960}, qRgb(0, 0, 255)},
    {"png", WriteCloudPicture(folder, "png", {2000, 1200}), {960, 960}, qRgb(0, 0, 255)},
    {"gif", gif.fileName(), {1, 1}, qRgb(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    ASSERT_TRUE(UpdateCloudAvatar(FCloud, c.File)) << LastError().toStdString();
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(FService.Account(CloudUserId).AvatarPng, "PNG"));
    EXPECT_EQ(sent.size(), c.Sent);
    const int inside = std::min(16, sent.width() - 1);
    const QRgb corner = sent.pixel(inside, inside);
    EXPECT_LT(std::abs(qRed(corner) - qRed(c.Corner)) + std::abs(qBlue(corner) - qBlue(c.Corner)), 64);
  }
  ASSERT_TRUE(UpdateCloudAvatar(FCloud, WriteCloudPicture(folder, "png", {300, 200})));
  const QString cached = FetchCloudAvatar(FCloud, QString());
  ASSERT_FALSE(cached.isEmpty()) << LastError().toStdString();
  EXPECT_EQ(QImage(cached).size(), QSize(200, 200));
  EXPECT_TRUE(cached.startsWith(CloudCacheFolder(FCloud)));

  QFile text(folder.filePath(u"notes.png"_s));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture at all");
  text.close();
  FService.ClearRequests();
  EXPECT_FALSE(UpdateCloudAvatar(FCloud, text.fileName()));
  EXPECT_EQ(LastError(), u"notes.png is not a BMP, GIF, JPEG or PNG picture."_s);
  QFile huge(folder.filePath(u"huge.png"_s));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(100 * 1024 * 1024));
  huge.close();
  EXPECT_FALSE(UpdateCloudAvatar(FCloud, huge.fileName()));
  EXPECT_EQ(LastError(), u"The picture huge.png is larger than 32 MB."_s);
  EXPECT_TRUE(FService.Requests().isEmpty());

  ASSERT_TRUE(DeleteCloudAvatar(FCloud));
  EXPECT_TRUE(FService.Account(CloudUserId).AvatarPng.isEmpty());
  EXPECT_TRUE(FetchCloudAvatar(FCloud, QString()).isEmpty());
  EXPECT_EQ(LastError(), u"The user has no avatar."_s);
}

TEST_F(CloudClient, ClearCacheIsRefusedWhileSignedInAndRemovesTheInstancesFolderAfterwards)
{
  SignIn();
  ASSERT_TRUE(FetchCloudUser(FCloud));
  const QString folder = CloudCacheFolder(FCloud);
  ASSERT_TRUE(QFileInfo::exists(folder + u"/user.json"_s));
  EXPECT_FALSE(ClearCloudCache(FCloud));
  EXPECT_EQ(LastError(), u"Sign out of the cloud before clearing its cache."_s);
  EXPECT_TRUE(QFileInfo::exists(folder));
  ASSERT_TRUE(CloudSignOut(FCloud));
  EXPECT_TRUE(ClearCloudCache(FCloud));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CloudClient, ObjectsUploadWithTheirRevisionsAndAStaleRevisionIsAConflict)
{
  SignIn();
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  const QString workspace = FService.AddObject(project, {{}, u"chartsWorkspace"_s, u"Revenue"_s, 3, "first"});
  const std::optional<QList<TCloudObject>> objects = FetchCloudObjects(FCloud, project);
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 1);
  EXPECT_EQ(objects->first().Revision, 3);
  EXPECT_EQ(FetchCloudObjectContent(FCloud, project, workspace).value_or(QByteArray()), "first");

  const std::optional<QList<TCloudUploadResult>> results = UploadCloudChanges(
    FCloud, project,
    {{workspace, u"chartsWorkspace"_s, u"Revenue"_s, 3, "second"},
     {workspace, u"chartsWorkspace"_s, u"Revenue"_s, 3, "stale"},
     {QString(), u"connection"_s, u"Warehouse"_s, 0, "new"}});
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 3);
  EXPECT_TRUE(results->at(0).Ok);
  EXPECT_EQ(results->at(0).Revision, 4);
  EXPECT_FALSE(results->at(1).Ok);
  EXPECT_TRUE(results->at(1).Conflict);
  EXPECT_TRUE(results->at(2).Ok);
  EXPECT_EQ(FetchCloudObjectContent(FCloud, project, workspace).value_or(QByteArray()), "second");
  EXPECT_EQ(FService.Project(project).Objects.size(), 2);
}

} // namespace
} // namespace Engine
