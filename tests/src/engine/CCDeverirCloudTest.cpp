// The cloud members of the facade over the core library: the typed-text checks, the error queue
// by ticket and the sign-in conversation as the notifications the cloud forms observe, against the
// tests' cloud service on loopback.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "core/DeverirOptions.h"
#include "platform/DeverirRegistry.h"
#include "startup/CloudHttpTransport.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"

#include "support/CloudTestService.h"
#include "support/FacadeContext.h"
#include "support/QuickActivityPoll.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// One posted notification, copied out of the callback so that a test can look at it later.
// UserInfo keeps the raw pointer value, whose meaning depends on the notice: a sign-in or session
// to hand back to the facade, an error ticket stored as a number, or a text.
struct TCloudNotice {
  QString Name;
  TDeverirHandle Subject = 0;
  void* UserInfo = nullptr;
  // The text a notice carries as its user information, read while it is posted.
  QString Text;
};

// Tells which notices have a UTF-8 C string as their user information. The suffix covers both
// QwsShowPasswordUpdateRequired and QwsShowFirstTimePasswordUpdateRequired. A name must be added
// here only if its pointer really is text: QwsSignInFailed passes a ticket number in the pointer,
// and reading that as a string would touch an arbitrary address.
bool CarriesText(const QString& name)
{
  return name.endsWith(u"PasswordUpdateRequired"_s) || name == u"QwsUserAvatarsFetched"_s;
}

// Guards CloudNotices, since several tests run facade calls on a worker thread while the test
// thread makes others, and a notice can be recorded from either.
std::mutex CloudNoticeLock;
QList<TCloudNotice> CloudNotices;

// The callback given to the notification center. It turns the name and the text into QStrings
// under the lock, so nothing recorded depends on the poster's strings once the post returns. It is
// a free function without access to the fixture, which is why the list it fills is global.
void RecordCloudNotice(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo, void*)
{
  const std::lock_guard lock(CloudNoticeLock);
  const QString notice = QString::fromUtf8(name);
  CloudNotices.append({notice, subject, userInfo,
                       CarriesText(notice) && userInfo ? QString::fromUtf8(static_cast<const char*>(userInfo)) : QString()});
}

// Gives a test an open facade, a loopback service and one cloud instance defined at that service's
// address, with the sign-in, sign-out, quota and avatar notices recorded. Tests drive the facade,
// then compare the names TakeSeen returns with the exact sequence they expect.
class CCDeverirCloud : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a facade
    // that did not open.
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FCenter = LibCC::notificationCenterCreate(FFacade.Handle(), RecordCloudNotice);
    // Notices are recorded for the names in this list alone, so an expected sequence says nothing
    // about others; a new notice has to be added here before a test can see it. The subject 0 does
    // not narrow the observer to one object, and tests therefore check Subject themselves.
    for (const char* name : {"QwsSigningIn", "QwsSignedIn", "QwsSignInFailed", "QwsSignInExpired", "QwsMaintenance",
                             "QwsShow2FAAndSignInRequired", "QwsShowAgreementAndSignInRequired", "QwsSigningOut",
                             "QwsSignedOut", "QwsSignOutCancelled", "DeverirCloudSaveProjectQuotaExceeded",
                             "QwsShowVerifyEmailRequired", "QwsShowFirstTimePasswordUpdateRequired",
                             "QwsShowPasswordUpdateRequired", "QwsUserAvatarsFetched"})
      LibCC::notificationCenterAddObserver(FCenter, this, this, "On", name, 0, nullptr);
    // A new UUID for each test keeps what one test cached for its instance, such as avatars and
    // server names, from being found by the next.
    FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    // The recorded list is global and outlives the fixture, so what an earlier test or this setup
    // left in it is dropped before the body starts.
    TakeSeen();
  }
  void TearDown() override
  {
    // The observers were registered under the fixture's address, so they are removed by it, while
    // both the fixture and the center still exist.
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  // Returns the notices recorded since the previous call and leaves the list empty, in one step
  // under the lock. Tests also call it without using the result, to discard the notices of a
  // preparing step before the step they want to examine.
  static QList<TCloudNotice> TakeSeen()
  {
    const std::lock_guard lock(CloudNoticeLock);
    return std::exchange(CloudNotices, {});
  }
  static QStringList Names(const QList<TCloudNotice>& seen)
  {
    QStringList names;
    for (const TCloudNotice& s : seen)
      names.append(s.Name);
    return names;
  }
  // Reads the error ticket out of the pointer value; the pointer is never dereferenced. A null
  // pointer gives 0, which stands for no ticket. This has meaning just for notices that carry a
  // ticket, such as QwsSignInFailed and QwsSignedOut, not for those that carry a session.
  static int32_t TicketOf(const TCloudNotice& seen) { return int32_t(reinterpret_cast<intptr_t>(seen.UserInfo)); }

  // Members are built in this order and destroyed in reverse, so the facade is there before the
  // service starts and is still there when the service goes.
  TFacadeContext FFacade;
  TCloudTestService FService{false};
  TDeverirHandle FCenter = 0;
  QString FUuid;
  TDeverirHandle FCloud = 0;
};

// Follows one sign-in through its second factor, first with a wrong code and then with the right
// one, up to the sign-out. The pointer from the second notice identifies the waiting sign-in in
// the later steps.
TEST_F(CCDeverirCloud, TheSignInConversationArrivesAsNotificationsOfTheCloudObject)
{
  TCloudTestAccount account{u"user@example.com"_s, u"correct horse battery"_s};
  // TwoFactorCode stays at the account's default, which has to differ from the 111111 sent below
  // as the wrong code.
  account.TwoFactor = true;
  FService.AddAccount(account);
  ASSERT_NE(FCloud, 0u);

  CCDeverir->deverirSyncSignIn(FCloud, account.UserId, account.Password, nullptr);
  QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), (QStringList{u"QwsSigningIn"_s, u"QwsShow2FAAndSignInRequired"_s}));
  EXPECT_EQ(seen[1].Subject, FCloud);
  const TQws2FAInfo info = CCDeverir->deverirSyncObtain2FAInfo(seen[1].UserInfo);
  EXPECT_EQ(info.signInInfo, seen[1].UserInfo);
  EXPECT_EQ(info.maskedInfo, u"u***@example.com"_s);
  EXPECT_EQ(info.resendIntervalSeconds, 30);
  // The address of a local variable belongs to no waiting sign-in, and the answer is a record with
  // an empty masked text.
  int unknown = 0;
  EXPECT_EQ(CCDeverir->deverirSyncObtain2FAInfo(&unknown).maskedInfo, QString());

  // A wrong code does not end the waiting sign-in: the same signInInfo is accepted again further
  // down with the right code.
  CCDeverir->deverirSyncSignIn2FA(FCloud, info.signInInfo, u"111111"_s, nullptr);
  seen = TakeSeen();
  ASSERT_EQ(Names(seen), QStringList{u"QwsSignInFailed"_s});
  const int32_t ticket = TicketOf(seen[0]);
  // Peeking leaves the message in the queue, while retrieving takes it out, so the second
  // retrieval of the same ticket gives an empty text.
  EXPECT_EQ(CCDeverir->qwsPeekErrorMessage(ticket), u"The verification code is wrong."_s);
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(ticket), u"The verification code is wrong."_s);
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(ticket), QString());

  CCDeverir->deverirSyncSignIn2FA(FCloud, info.signInInfo, account.TwoFactorCode, nullptr);
  seen = TakeSeen();
  ASSERT_EQ(Names(seen), QStringList{u"QwsSignedIn"_s});
  // For QwsSignedIn the user information is the session, not a ticket, and it leads back to the
  // UUID of the instance.
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(seen[0].UserInfo), FUuid);
  EXPECT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  // The cache cannot be cleared under a signed-in account; the same call succeeds after the
  // sign-out. A call like this reports through its result and the last error ticket instead of a
  // notice.
  EXPECT_FALSE(CCDeverir->deverirSyncClearCloudInstanceCache(FUuid));
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"Sign out of the cloud before clearing its cache."_s);

  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  EXPECT_EQ(Names(TakeSeen()), (QStringList{u"QwsSigningOut"_s, u"QwsSignedOut"_s}));
  EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_TRUE(CCDeverir->deverirSyncClearCloudInstanceCache(FUuid));
}

// The sign-ins that end without a session tell why, the password ones with the page to set it on;
// the e-mail goes again on request, and every account here signed in with its ID and password.
// The instance's own avatar follows the revision its information names, while nobody is signed in:
// fetched once per revision into the cache (the revision before removed), gone once it has none.
TEST_F(CCDeverirCloud, TheInstancesOwnAvatarFollowsItsRevisionWhileSignedOut)
{
  // Encodes an 8 by 8 image of one color in memory. The same bytes are given to the service and
  // later compared with the cached file, so the comparison is exact and needs no decoding.
  const auto png = [](const QColor& color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  // Counts the avatar requests the service has logged so far. Comparing the count before and after
  // a call shows whether the call went out for the image.
  const auto avatarFetches = [this] {
    return std::ranges::count_if(FService.Requests(), [](const TCloudTestRequest& r) { return r.Path == u"/instance/avatar"_s; });
  };
  EXPECT_TRUE(CCDeverir->qwsObtainCloudInstanceAvatarImagePath(FUuid).isEmpty());
  QString before;
  // Three rounds on one instance: red gives a first path, blue gives a different path and the red
  // file is gone, and empty bytes give an empty path with the blue file gone as well.
  for (const QByteArray& avatar : {png(Qt::red), png(Qt::blue), QByteArray()}) {
    FService.SetInstanceAvatar(avatar);
    QJsonObject info;
    ASSERT_TRUE(CCDeverir->qwsFetchCloudInstanceInfo(FUuid, info));
    const QString path = CCDeverir->qwsObtainCloudInstanceAvatarImagePath(FUuid);
    // Holds in the first round too, because before is still empty there and the path is not. In
    // the last round it is the other way round.
    EXPECT_NE(path, before);
    if (!before.isEmpty())
      EXPECT_FALSE(QFileInfo::exists(before));
    if (avatar.isEmpty()) {
      EXPECT_TRUE(path.isEmpty());
    } else {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      EXPECT_EQ(file.readAll(), avatar);
      // The same revision is not fetched again.
      const auto fetched = avatarFetches();
      ASSERT_TRUE(CCDeverir->qwsFetchCloudInstanceInfo(FUuid, info));
      EXPECT_EQ(avatarFetches(), fetched);
      EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceAvatarImagePath(FUuid), path);
    }
    before = path;
  }
}

// The names are read without a request: those of the last information answered from the
// instance's present address, and a clear refusal before there is one.
TEST_F(CCDeverirCloud, TheServerNamesAreThoseTheServiceLastAnsweredAndRefusedBeforeIt)
{
  // Asks for the names and gathers the whole outcome as known, company, server and reason. Both
  // outputs start as "stale", so a refusal that left them untouched would show up in the
  // comparison with an empty text. On a refusal the message is taken out of the queue, so the next
  // query does not meet it.
  const auto names = [this](const QString& uuid) {
    QString company = u"stale"_s, server = u"stale"_s;
    const bool known = CCDeverir->qwsObtainCloudInstanceServerInfo(uuid, company, server);
    const QString reason = known ? QString()
                                 : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    return std::tuple(known, company, server, reason);
  };
  const auto fetch = [this] {
    QJsonObject info;
    return CCDeverir->qwsFetchCloudInstanceInfo(FUuid, info);
  };
  const auto [knownBefore, companyBefore, serverBefore, reasonBefore] = names(FUuid);
  EXPECT_FALSE(knownBefore);
  EXPECT_EQ(companyBefore, QString());
  EXPECT_EQ(serverBefore, QString());
  EXPECT_TRUE(reasonBefore.contains(u"not fetched"_s)) << reasonBefore.toStdString();
  EXPECT_TRUE(FService.Requests().isEmpty());
  // An instance that was never defined is refused with another reason than a defined one whose
  // information has not been fetched.
  EXPECT_TRUE(std::get<3>(names(u"no-such-cloud"_s)).contains(u"not known"_s));

  ASSERT_TRUE(fetch());
  EXPECT_EQ(names(FUuid), std::tuple(true, u"Example"_s, u"Test Cloud"_s, QString()));
  // The service takes the server name first and the company second, while the tuple holds the
  // company first. Here the company becomes empty, which is still a known answer and not a
  // refusal.
  FService.SetInstanceNames(u"Second Server"_s, QString());
  ASSERT_TRUE(fetch());
  EXPECT_EQ(names(FUuid), std::tuple(true, QString(), u"Second Server"_s, QString()));
  // A failed fetch keeps what the service said last.
  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/instance"_s);
  EXPECT_FALSE(fetch());
  // The failed fetch left a message that this test does not read, so it is dropped from the queue.
  CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
  EXPECT_EQ(names(FUuid), std::tuple(true, QString(), u"Second Server"_s, QString()));

  // Another address is another server: its names are not known until it answers.
  TCloudTestService other{false};
  other.SetInstanceNames(u"Other Server"_s, u"Example Two"_s);
  // Defining the same UUID again moves the existing instance to the other service's address.
  CCDeverir->deverirSyncDefineCloudInstance(FUuid, other.Address(), true);
  EXPECT_FALSE(std::get<0>(names(FUuid)));
  ASSERT_TRUE(fetch());
  EXPECT_EQ(names(FUuid), std::tuple(true, u"Example Two"_s, u"Other Server"_s, QString()));
}

// The names outlive the program: at the next start (here, the names dropped by a move to another
// address and back) they are read from the cache without a request, while the address is the one
// that answered them.
TEST_F(CCDeverirCloud, TheServerNamesAreKeptForTheNextStartAtTheSameAddress)
{
  QJsonObject info;
  ASSERT_TRUE(CCDeverir->qwsFetchCloudInstanceInfo(FUuid, info));
  TCloudTestService other{false};
  // The move makes the names unknown, which the refusal below confirms. Without that check the
  // later success could come from names that were never dropped.
  CCDeverir->deverirSyncDefineCloudInstance(FUuid, other.Address(), true);
  QString company, server;
  EXPECT_FALSE(CCDeverir->qwsObtainCloudInstanceServerInfo(FUuid, company, server));
  CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());

  CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
  // Counted after the move back and before the read, so an equal count afterwards proves that the
  // read itself sent nothing.
  const qsizetype requests = FService.Requests().size();
  ASSERT_TRUE(CCDeverir->qwsObtainCloudInstanceServerInfo(FUuid, company, server));
  EXPECT_EQ(std::pair(company, server), std::pair(u"Example"_s, u"Test Cloud"_s));
  EXPECT_EQ(FService.Requests().size(), requests);
}

// Each case signs in with the right password and still gets no session: the service asks for a
// verified address or a new password first. The second notice names the question, and the password
// ones bring the address of the page as their text.
TEST_F(CCDeverirCloud, SignInsThatEndWithoutASessionArriveAsTheirQuestionsAndTheEmailGoesAgain)
{
  const struct {
    const char* Label;
    bool Unverified;
    QString PasswordChange;
    QString Notice;
    QString Text;
  } cases[] = {
    {"unverified", true, {}, u"QwsShowVerifyEmailRequired"_s, {}},
    {"first password", false, u"first_time"_s, u"QwsShowFirstTimePasswordUpdateRequired"_s,
     u"https://example.com/password"_s},
    {"changed policy", false, u"policy"_s, u"QwsShowPasswordUpdateRequired"_s, u"https://example.com/password"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TCloudTestAccount account{QString::fromLatin1(c.Label).replace(u' ', u'-') + u"@example.com"_s, u"secret words"_s};
    account.EmailUnverified = c.Unverified;
    account.PasswordChange = c.PasswordChange;
    FService.AddAccount(account);
    CCDeverir->deverirSyncSignIn(FCloud, account.UserId, account.Password, nullptr);
    const QList<TCloudNotice> seen = TakeSeen();
    ASSERT_EQ(Names(seen), (QStringList{u"QwsSigningIn"_s, c.Notice}));
    EXPECT_EQ(seen[1].Subject, FCloud);
    EXPECT_EQ(seen[1].Text, c.Text);
    EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
    // Sending the e-mail again needs no session, as nobody is signed in here. It succeeds for the
    // unverified account and raises its count to 1; for the other two it is refused and the count
    // stays 0.
    EXPECT_EQ(CCDeverir->qwsResendVerifyEmail(FUuid, account.UserId, nullptr), c.Unverified);
    EXPECT_EQ(FService.Account(account.UserId).VerifyEmailsSent, c.Unverified ? 1 : 0);
    if (!c.Unverified)
      EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
                u"The e-mail address is verified already."_s);
    // With nobody signed in the answer is -1.
    EXPECT_EQ(CCDeverir->deverirSyncObtainSignedInIdP(FUuid), -1);
  }
}

// All the users the account meets (itself and its projects' members) are fetched, with the
// avatars not cached yet; signed out there is nothing to fetch.
TEST_F(CCDeverirCloud, AllUserInfosBringTheMembersAvatarsAndNeedASession)
{
  // The returned account is kept because it holds the UserUuid that members and avatars are looked
  // up by.
  const TCloudTestAccount owner = FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  TCloudTestAccount pictured{u"pictured@example.com"_s, u"correct horse battery"_s};
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  // The PNG is written straight into the account's AvatarPng, so it has to be finished before
  // AddAccount hands the account to the service.
  QBuffer png(&pictured.AvatarPng);
  png.open(QIODevice::WriteOnly);
  picture.save(&png, "PNG");
  pictured = FService.AddAccount(pictured);
  const QString project = FService.AddProject(owner.UserId, u"Team"_s);
  FService.AddMember(project, {pictured.UserUuid, pictured.UserId, 2});

  EXPECT_FALSE(CCDeverir->deverirSyncFetchAllUserInfos(FUuid));
  EXPECT_FALSE(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()).isEmpty());
  CCDeverir->deverirSyncSignIn(FCloud, owner.UserId, owner.Password, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  // Discards the notices of the sign-in, so that the next list shows what the fetch alone posted.
  TakeSeen();
  ASSERT_TRUE(CCDeverir->deverirSyncFetchAllUserInfos(FUuid));
  const QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), QStringList{u"QwsUserAvatarsFetched"_s});
  EXPECT_TRUE(seen[0].Text.contains(pictured.UserUuid));
  EXPECT_FALSE(CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FUuid, pictured.UserUuid).isEmpty());
  // Kept: a second fetch sends for no avatar.
  FService.ClearRequests();
  ASSERT_TRUE(CCDeverir->deverirSyncFetchAllUserInfos(FUuid));
  for (const TCloudTestRequest& request : FService.Requests())
    EXPECT_NE(request.Path, u"/user/avatar"_s);
  EXPECT_TRUE(TakeSeen().isEmpty());
  // Nothing but a cloud project's workspace is downloaded.
  EXPECT_FALSE(CCDeverir->deverirSyncFileDownload(FCloud, nullptr));
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"Only BI workspaces of cloud projects are downloaded."_s);
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
}

// The first three sign-ins fail before any request is sent and bring a ticket. Maintenance is an
// answer of the service and brings the session instead, so its user information must not be read
// as a ticket.
TEST_F(CCDeverirCloud, RefusalsAndMaintenanceArriveWithTheirTicketOrSession)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  const struct {
    const char* Label;
    // A selector and not a real handle: 1 stands for the fixture's instance, 2 for the public
    // cloud, and 0 is passed on as it is. The loop translates it, since the public cloud is
    // defined after this table.
    TDeverirHandle Cloud;
    QString UserId;
    QString Notice;
    QString Message;
  } cases[] = {
    {"not a cloud object", 0, u"user@example.com"_s, u"QwsSignInFailed"_s, u"The cloud account is not known."_s},
    {"not a user ID", 1, u"user"_s, u"QwsSignInFailed"_s, u"\"user\" is not a user ID: a user ID is an e-mail address."_s},
    {"public cloud without an address", 2, u"user@example.com"_s, u"QwsSignInFailed"_s,
     u"No public cloud service is configured."_s},
  };
  // The address is emptied before the public cloud is defined, so a setting present on the machine
  // cannot give the third case a service to reach.
  CCDeverir->deverirSyncSetPublicCloudAddress(QString());
  const TDeverirHandle publicCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, QString(), true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const TDeverirHandle cloud = c.Cloud == 1 ? FCloud : c.Cloud == 2 ? publicCloud : 0;
    CCDeverir->deverirSyncSignIn(cloud, c.UserId, u"correct horse battery"_s, nullptr);
    const QList<TCloudNotice> seen = TakeSeen();
    ASSERT_FALSE(seen.isEmpty());
    // The last notice is the one checked, which leaves room for a QwsSigningIn before it.
    EXPECT_EQ(seen.last().Name, c.Notice);
    EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(TicketOf(seen.last())), c.Message);
  }
  EXPECT_TRUE(FService.Requests().isEmpty());

  FService.SetMaintenance(true);
  CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
  const QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), (QStringList{u"QwsSigningIn"_s, u"QwsMaintenance"_s}));
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(seen[1].UserInfo), FUuid);
  EXPECT_TRUE(CCDeverir->deverirSyncIsUnderMaintenance(FUuid));
}

// The cases also bound the lengths. A name of 16 characters passes and one of 65 does not. A
// password of 4 characters fails, 9 and 65 pass, and 129 fails. A line break spoils all three
// kinds, as does a text of nothing but spaces.
TEST_F(CCDeverirCloud, TypedAccountTextsAreCheckedWithoutTheService)
{
  const struct {
    QString Text;
    bool Id, Name, Password;
  } cases[] = {
    {u"user@example.com"_s, true, true, true},
    {u"user"_s, false, true, false},
    {u"user@example"_s, false, true, true},
    {u"Test User"_s, false, true, true},
    {u"   "_s, false, false, false},
    {QString(), false, false, false},
    {u"line\nbreak@example.com"_s, false, false, false},
    {QString(65, u'a'), false, false, true},
    {QString(129, u'a'), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(CCDeverir->deverirIDObtainIsValidDeverirID(c.Text), c.Id);
    EXPECT_EQ(CCDeverir->deverirIDObtainIsValidUserName(c.Text), c.Name);
    EXPECT_EQ(CCDeverir->deverirIDObtainIsValidPassword(c.Text, 0), c.Password);
  }
}

// Walks a project through its life with two accounts: adding it, then adding, changing and
// removing a member, and finally reading its activities. Lists that come back hold what the
// service carried out, even when the call as a whole reports failure.
TEST_F(CCDeverirCloud, ProjectsAndMembersComeAsRecordsAndOnlyWhatTheServiceDidIsReportedDone)
{
  const TCloudTestAccount owner = FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  const TCloudTestAccount reader = FService.AddAccount({u"reader@example.com"_s, u"correct horse battery"_s});
  CCDeverir->deverirSyncSignIn(FCloud, owner.UserId, owner.Password, nullptr);
  ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);

  TCloudProjectInfo project;
  ASSERT_TRUE(CCDeverir->deverirSyncProjectAdd(FCloud, u"Sales"_s, project, nullptr));
  EXPECT_EQ(project.rights, CloudProjectRightsFull);
  // The refused call is given the record of the project just added. Its UUID has to survive the
  // refusal, because the following checks and calls still use it.
  EXPECT_FALSE(CCDeverir->deverirSyncProjectAdd(FCloud, u"Line\nbreak"_s, project, nullptr));
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"A project name cannot hold control characters such as line breaks or tabs."_s);
  QList<TCloudProjectInfo> projects;
  ASSERT_TRUE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
  ASSERT_EQ(projects.size(), 1);
  EXPECT_EQ(projects.first().projectUUID, project.projectUUID);

  FService.RefuseMemberIds({u"blocked@example.com"_s});
  QList<STCloudProjectMemberInfo> added;
  // One of the two members is refused, so the call returns false, yet added holds the one who did
  // join. A caller therefore has to look at the list even after a failure.
  EXPECT_FALSE(CCDeverir->deverirSyncProjectMemberAdd(
    FCloud, project.projectUUID,
    {{reader.UserId, CloudProjectRightsWrite}, {u"blocked@example.com"_s, CloudProjectRightsRead}}, added, nullptr));
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added.first().userUUID, reader.UserUuid);
  EXPECT_EQ(added.first().rights, CloudProjectRightsWrite);
  EXPECT_TRUE(added.first().isRegistered);
  // The facade puts the member's ID in front of the service's own message, which starts with the
  // ID too; that is why it appears twice.
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"blocked@example.com: blocked@example.com may not join."_s);

  QList<STCloudProjectMemberInfo> members;
  ASSERT_TRUE(CCDeverir->deverirSyncProjectMemberFetchMembersWithInfo(FCloud, project.projectUUID, members));
  // The owner comes first with full rights, followed by the added reader. The service's own member
  // list does not count the owner, which is why it is empty once the reader is removed.
  ASSERT_EQ(members.size(), 2);
  EXPECT_EQ(members[0].rights, CloudProjectRightsFull);
  EXPECT_EQ(members[1].userID, reader.UserId);

  QList<STCloudProjectMemberUpdateEntry> updated;
  ASSERT_TRUE(CCDeverir->deverirSyncProjectMemberUpdate(FCloud, project.projectUUID,
                                                        {{reader.UserUuid, CloudProjectRightsManage}}, &updated, nullptr));
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(updated.first().rights, CloudProjectRightsManage);
  // The list of updated members is optional; with a null pointer the change is made and just not
  // reported.
  EXPECT_TRUE(CCDeverir->deverirSyncProjectMemberUpdate(FCloud, project.projectUUID,
                                                        {{reader.UserUuid, CloudProjectRightsRead}}, nullptr, nullptr));
  QStringList removed;
  ASSERT_TRUE(
    CCDeverir->deverirSyncProjectMemberRemove(FCloud, project.projectUUID, {reader.UserUuid}, &removed, nullptr));
  EXPECT_EQ(removed, QStringList{reader.UserUuid});
  EXPECT_TRUE(FService.Project(project.projectUUID).Members.isEmpty());
  EXPECT_TRUE(CCDeverir->deverirSyncProjectMemberCanModifyMember(CloudProjectRightsManage));
  EXPECT_FALSE(CCDeverir->deverirSyncProjectMemberCanModifyMember(CloudProjectRightsWrite));

  QList<STCloudActivityTemplate> templates;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageEnglish, templates));
  ASSERT_EQ(templates.size(), 1);
  EXPECT_EQ(templates.first().templateID, u"object-updated"_s);
  // Filled beforehand to show that the call replaces it: a project without activities gives an
  // empty JSON array, while the failed call below leaves an empty text.
  QString page = u"earlier"_s;
  bool noMore = false;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, project.projectUUID, -1, 50, page, noMore));
  EXPECT_TRUE(noMore);
  EXPECT_EQ(page, u"[]"_s);
  page = u"earlier"_s;
  EXPECT_FALSE(CCDeverir->deverirSyncActivityFetchProjectActivitiesNewest(0, project.projectUUID, 50, page));
  EXPECT_EQ(page, QString());
}

// Compares three ways for adding a project to fail: a full plan posts a notice, a server error
// posts nothing, and an expired session changes the state of the sign-in.
TEST_F(CCDeverirCloud, AProjectThePlanHasNoRoomForIsNoticedWithItsMessageAndTheCloudAsSubject)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_EQ(CCDeverir->deverirSyncObtainCloudInstanceUUID(FCloud), FUuid);
  EXPECT_EQ(CCDeverir->deverirSyncObtainCloudInstanceUUID(0), QString());
  EXPECT_EQ(CCDeverir->deverirSyncObtainSignedInUserUUID(FUuid), FService.Account(u"user@example.com"_s).UserUuid);
  TakeSeen();
  FService.SetProjectQuota(0);
  TCloudProjectInfo project;
  EXPECT_FALSE(CCDeverir->deverirSyncProjectAdd(FCloud, u"Sales"_s, project, nullptr));
  const QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), QStringList{u"DeverirCloudSaveProjectQuotaExceeded"_s});
  EXPECT_EQ(seen[0].Subject, FCloud);
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"The plan allows 0 projects."_s);
  // Other refusals post nothing.
  FService.SetProjectQuota(-1);
  // With the quota out of the way the refusal comes from this fault. A server error leaves the
  // session alone, so the instance does not count as expired until the service rejects the session
  // itself.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects"_s);
  EXPECT_FALSE(CCDeverir->deverirSyncProjectAdd(FCloud, u"Sales"_s, project, nullptr));
  EXPECT_TRUE(TakeSeen().isEmpty());
  EXPECT_FALSE(CCDeverir->deverirSyncIsExpired(FUuid));
  FService.ExpireSessions();
  EXPECT_FALSE(CCDeverir->deverirSyncProjectAdd(FCloud, u"Sales"_s, project, nullptr));
  EXPECT_TRUE(CCDeverir->deverirSyncIsExpired(FUuid));
  EXPECT_EQ(CCDeverir->deverirSyncObtainSignedInUserUUID(FUuid), QString());
}

TEST_F(CCDeverirCloud, ASessionTheServiceNoLongerAcceptsIsToldOnceAndNotRetried)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
  ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
  // The order matters: the log is emptied after the sign-in, so the count of 1 below is the
  // refused fetch alone, without a second try or a new sign-in.
  FService.ExpireSessions();
  FService.ClearRequests();
  QList<TCloudProjectInfo> projects;
  EXPECT_FALSE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
  const QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), QStringList{u"QwsSignInExpired"_s});
  EXPECT_EQ(seen[0].Subject, FCloud);
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(seen[0].UserInfo), FUuid);
  EXPECT_EQ(FService.Requests().size(), 1);
  // Signed out now: the next request is refused here, and told no more.
  EXPECT_FALSE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()),
            u"The account is not signed in."_s);
  EXPECT_TRUE(TakeSeen().isEmpty());
  EXPECT_EQ(FService.Requests().size(), 1);
}

// Whatever meets the refusal first (the user's own avatar, a request of the engine's own, the
// activity watch's poll), the windows are told of the expiry once: by that call, or else by the
// next one the program makes; no later call tells it again.
TEST_F(CCDeverirCloud, AnExpiryMetByAnyRequestIsToldOnce)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  const auto ownAvatar = [this] {
    FService.ExpireSessions();
    (void)CCDeverir->deverirSyncObtainUserAvatarImagePath(FUuid);
  };
  // This request goes to the engine directly and not through the facade. The session is marked as
  // expired, but no notice is posted until the next facade call.
  const auto engineOwn = [this] {
    FService.ExpireSessions();
    (void)Engine::FetchCloudUser(FUuid);
  };
  // After the sessions expire this step sends no request of its own, so the expiry has to come
  // from the poll. The wait keeps the event loop running for up to 20 seconds, and it ends once
  // the watch has stopped, before the caller takes the notices.
  const auto activityPoll = [this] {
    QList<STCloudActivityTemplate> templates;
    ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageEnglish, templates));
    FService.ExpireSessions();
    ASSERT_TRUE(QTest::qWaitFor([this] { return CCDeverir->deverirSyncIsExpired(FUuid); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Engine::IsCloudActivityWatchRunning(FUuid); }, 20000));
  };
  const struct {
    const char* Label;
    std::function<void()> MeetRefusal;
    bool ToldByTheCallItself;
  } cases[] = {{"the user's own avatar", ownAvatar, true},
               {"a request of the engine's own", engineOwn, false},
               {"the activity watch's poll", activityPoll, true}};
  // Held over the whole loop, because the watch case waits a limited time for a poll to come
  // round.
  const TQuickActivityPoll quickPoll;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
    ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
    // A failed ASSERT inside the lambda returns from the lambda alone; this wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(c.MeetRefusal());
    ASSERT_TRUE(CCDeverir->deverirSyncIsExpired(FUuid));
    // Read together with the check after the next fetch: the notice appears in exactly one of the
    // two places, here if the call itself told it, there if it did not.
    EXPECT_EQ(Names(TakeSeen()), c.ToldByTheCallItself ? QStringList{u"QwsSignInExpired"_s} : QStringList());
    QList<TCloudProjectInfo> projects;
    EXPECT_FALSE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
    const QList<TCloudNotice> seen = TakeSeen();
    EXPECT_EQ(Names(seen), c.ToldByTheCallItself ? QStringList() : QStringList{u"QwsSignInExpired"_s});
    if (!seen.isEmpty())
      EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(seen[0].UserInfo), FUuid);
    EXPECT_FALSE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
    EXPECT_TRUE(TakeSeen().isEmpty());
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    TakeSeen();
  }
}

// A request waits at the service while the session it was sent for ends; when the service then
// refuses it, that is the end of a session already over, not an expiry of the one held now.
TEST_F(CCDeverirCloud, ARefusalOfARequestWhoseSessionEndedMeanwhileExpiresNothing)
{
  const QString userId = u"user@example.com"_s;
  const QString password = u"correct horse battery"_s;
  FService.AddAccount({userId, password});
  const struct {
    const char* Label;
    bool SignInAgain;
  } cases[] = {{"signed out", false}, {"signed out and in again", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    CCDeverir->deverirSyncSignIn(FCloud, userId, password, nullptr);
    ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
    // The service keeps this request unanswered until ReleaseHeld, which gives the test time to
    // end the session under it.
    FService.HoldCall(u"GET"_s, u"/projects"_s);
    QList<TCloudProjectInfo> projects;
    bool fetched = true;
    // The worker writes fetched and projects, so they are read after the join and not before.
    // fetched starts as true, so a false has to come from the call.
    std::thread worker([&] { fetched = CCDeverir->deverirSyncFetchProjects(FCloud, projects); });
    // The sign-out must wait until the service holds the request. If it came earlier, the fetch
    // would be refused locally and the case would not be reached.
    while (FService.HeldRequests() == 0)
      std::this_thread::yield();
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    if (c.SignInAgain)
      CCDeverir->deverirSyncSignIn(FCloud, userId, password, nullptr);
    // Drops the notices of the sign-out and the new sign-in before the request is released, so
    // anything seen afterwards would come from the late refusal.
    TakeSeen();
    FService.ReleaseHeld();
    worker.join();
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(projects.isEmpty());
    EXPECT_TRUE(TakeSeen().isEmpty());
    EXPECT_FALSE(CCDeverir->deverirSyncIsExpired(FUuid));
    EXPECT_EQ(CCDeverir->deverirSyncIsSignedIn(FUuid), c.SignInAgain);
    if (c.SignInAgain) {
      // The newer session goes on.
      EXPECT_TRUE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
      CCDeverir->deverirSyncSignOut(FCloud, nullptr);
      TakeSeen();
    }
  }
}

// A sign-out the service answers with an error still signs the account out, its notification
// carrying the notice the user reads; one the service takes carries none.
TEST_F(CCDeverirCloud, ASignedOutNotificationCarriesTheNoticeOfAServiceThatWasNotTold)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  // The fault serves a single call, so the refused round uses it up and the second sign-out is
  // accepted without any resetting.
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
    ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
    if (refused)
      FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-out"_s);
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    const QList<TCloudNotice> seen = TakeSeen();
    ASSERT_EQ(Names(seen), (QStringList{u"QwsSigningOut"_s, u"QwsSignedOut"_s}));
    EXPECT_EQ(seen[1].Subject, FCloud);
    EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
    const QString notice = CCDeverir->qwsRetrieveErrorMessage(TicketOf(seen[1]));
    EXPECT_EQ(notice.contains(u"the cloud service could not be told"_s), refused) << notice.toStdString();
    // Ticket 0 means there is nothing to read, and retrieving it gives an empty text, which is
    // what the accepted sign-out shows.
    EXPECT_EQ(TicketOf(seen[1]) == 0, !refused);
  }
}

// The service stops taking the token as soon as it has a sign-out, and another request is refused
// before the sign-out's own answer arrives: the user signed out, so no expiry is told.
TEST_F(CCDeverirCloud, ARequestRefusedWhileItsSessionSignsOutLeavesAPlainSignOut)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
  ASSERT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
  FService.HoldCall(u"POST"_s, u"/sign-out"_s);
  std::thread signingOut([&] { CCDeverir->deverirSyncSignOut(FCloud, nullptr); });
  // Waits until the sign-out is held at the service, so that the fetch below falls between its
  // sending and its answer.
  while (FService.HeldRequests() == 0)
    std::this_thread::yield();
  FService.ExpireSessions();
  QList<TCloudProjectInfo> projects;
  EXPECT_FALSE(CCDeverir->deverirSyncFetchProjects(FCloud, projects));
  // The account still counts as signed in while the sign-out waits for its answer: the refused
  // fetch has neither ended the session nor marked it as expired.
  EXPECT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  FService.ReleaseHeld();
  signingOut.join();
  EXPECT_EQ(Names(TakeSeen()), (QStringList{u"QwsSigningOut"_s, u"QwsSignedOut"_s}));
  EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_FALSE(CCDeverir->deverirSyncIsExpired(FUuid));
}

// The user declines the terms and signs in again at once: the decline, still on its way, answers
// for the first sign-in only, and the second one's agreement signs in.
TEST_F(CCDeverirCloud, ALateStepOfAnEarlierSignInLeavesTheNewerSignInAlone)
{
  TCloudTestAccount account{u"terms@example.com"_s, u"correct horse battery"_s};
  account.AgreementPending = true;
  FService.AddAccount(account);
  // Signs in up to the question about the terms and returns the pointer of that waiting sign-in.
  // value(1) gives a default notice if the list is too short, so the result is then null and the
  // ASSERT after the call catches it.
  const auto signIn = [&] {
    CCDeverir->deverirSyncSignIn(FCloud, account.UserId, account.Password, nullptr);
    const QList<TCloudNotice> seen = TakeSeen();
    EXPECT_EQ(Names(seen).value(1), u"QwsShowAgreementAndSignInRequired"_s);
    return seen.value(1).UserInfo;
  };
  void* const first = signIn();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(first), FUuid);
  FService.HoldCall(u"POST"_s, u"/sign-in/agreement"_s);
  std::thread declining([&] { CCDeverir->deverirSyncSignInAcceptAgreement(FCloud, first, false, nullptr); });
  // Bounded: a decline that never reaches the service fails the case instead of hanging the run.
  const QDeadlineTimer held(30000);
  while (FService.HeldRequests() == 0 && !held.hasExpired())
    std::this_thread::yield();
  // The thread has to be joined before FAIL leaves the test, because destroying a std::thread that
  // is still joinable ends the whole program. Releasing first keeps the join from waiting on a
  // held request.
  if (FService.HeldRequests() == 0) {
    FService.ReleaseHeld();
    declining.join();
    FAIL() << "the decline never reached the service";
  }
  void* const second = signIn();
  // The two sign-ins need different pointers, since the pointer is all that tells the facade which
  // of them a step belongs to.
  ASSERT_NE(second, first);
  FService.ReleaseHeld();
  declining.join();
  EXPECT_TRUE(TakeSeen().isEmpty());

  // The first sign-in is over: declining it again sends nothing, accepting it is refused.
  FService.ClearRequests();
  CCDeverir->deverirSyncSignInAcceptAgreement(FCloud, first, false, nullptr);
  EXPECT_TRUE(TakeSeen().isEmpty());
  CCDeverir->deverirSyncSignInAcceptAgreement(FCloud, first, true, nullptr);
  const QList<TCloudNotice> refused = TakeSeen();
  ASSERT_EQ(Names(refused), QStringList{u"QwsSignInFailed"_s});
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(TicketOf(refused[0])),
            u"No sign-in is waiting for this step; sign in again."_s);
  EXPECT_TRUE(FService.Requests().isEmpty());

  // The second sign-in is still waiting after the late decline and both repeated steps of the
  // first one, and accepting its terms completes it.
  CCDeverir->deverirSyncSignInAcceptAgreement(FCloud, second, true, nullptr);
  EXPECT_EQ(Names(TakeSeen()), QStringList{u"QwsSignedIn"_s});
  EXPECT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
}

TEST_F(CCDeverirCloud, CancellingASignInThatWaitsOnTheServiceEndsItWithOneMessage)
{
  FService.AddAccount({u"user@example.com"_s, u"correct horse battery"_s});
  // The service takes the request and never answers it, so the worker stays in the call until it
  // is cancelled. The fault covers one call, which lets the second sign-in below go through.
  FService.FailCall(TCloudFault::NoAnswer, u"POST"_s, u"/sign-in"_s);
  std::atomic<bool> done = false;
  std::thread worker([&] {
    CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
    done = true;
  });
  // Once the service holds the request, as a closing window does, until the request has stopped.
  while (FService.Requests().isEmpty())
    std::this_thread::yield();
  // The cancel is repeated until the worker has returned, so it does not matter at which moment
  // the request can first be stopped. However often it is called, a single QwsSignInFailed may
  // follow.
  while (!done) {
    CCDeverir->deverirSyncCancelSignIn(FCloud);
    std::this_thread::yield();
  }
  worker.join();
  const QList<TCloudNotice> seen = TakeSeen();
  ASSERT_EQ(Names(seen), (QStringList{u"QwsSigningIn"_s, u"QwsSignInFailed"_s}));
  EXPECT_EQ(CCDeverir->qwsRetrieveErrorMessage(TicketOf(seen[1])), u"The request to the cloud service was cancelled."_s);
  EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  // The sign-in can be tried again.
  CCDeverir->deverirSyncSignIn(FCloud, u"user@example.com"_s, u"correct horse battery"_s, nullptr);
  EXPECT_EQ(Names(TakeSeen()).last(), u"QwsSignedIn"_s);
}

// Writes the setting to the registry, applies it and reads back the address the engine holds for
// the public cloud.
TEST_F(CCDeverirCloud, ThePublicCloudAnswersAtTheAddressOfItsSetting)
{
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ProductKey + u"\\Cloud"_s, true));
  // The value is written with two leading spaces, which must not reach the address. The empty one
  // is thus stored as two spaces and has to end as no address; it comes last, so the applied
  // address is empty again when the test ends.
  for (const QString& address : {u"https://cloud.example.com:8443"_s, QString()}) {
    ASSERT_TRUE(registry.WriteString(QString::fromLatin1(PublicCloudAddressValue), u"  "_s + address));
    ApplyPublicCloudAddressSetting();
    EXPECT_EQ(Engine::CloudInstanceOf(u"public"_s).value_or(Engine::TCloudInstance{}).Address, address);
  }
  // With the value deleted, reading the setting gives an empty text and not an error.
  ASSERT_TRUE(registry.DeleteValue(QString::fromLatin1(PublicCloudAddressValue)));
  EXPECT_EQ(PublicCloudAddressSetting(), QString());
}

} // namespace
