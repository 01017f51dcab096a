// Signing in to the public cloud from the cloud manager as a user does, against the tests' cloud
// service: plain, two-factor with a wrong then the right code and the resend countdown, the
// agreement accepted and declined, an expired account, maintenance, an expired session, and the
// service's faults, each ending in one clear message with the sign-in ready to be tried again;
// a sign-out the service cannot be told of, signed out here with a notice;
// an unverified e-mail address (with the e-mail sent again) and a password to be created or
// changed on the service's web page, each asked and then back on the sign-in page; the help bar's
// links and bars, and the service's pages opened for the ID the user typed.
#include "src/cloud/CloudFormsFixture.h"

#include "forms/WDialogForm.h"

#include "support/OpenedUrls.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using TPage = TCloudLoginFrame::TPage;

class CloudSignIn : public CloudFormsFixture {};

TEST_F(CloudSignIn, APlainSignInShowsTheUsageFrameWithTheUsersNameAndEmptyInputsAreRefusedFirst)
{
  OpenManager();
  ASSERT_EQ(Login()->CurrentPage(), TPage::SignIn);
  EXPECT_EQ(Login()->laSignInServerName->text(), u"Deverir Cloud"_s);
  EXPECT_EQ(Login()->edSignInID->placeholderText(), u"Deverir ID (Email)"_s);
  EXPECT_EQ(FManager->focusWidget(), Login()->edSignInID);

  SignInAs(CloudUserId, QString());
  EXPECT_EQ(Login()->laSignInErrorMessage->text(), u"Deverir ID and Password cannot be empty."_s);
  // The manager's own reads (the instance's information) may still come in; no sign-in does.
  for (const TCloudTestRequest& request : FService.Requests())
    EXPECT_NE(request.Path, u"/sign-in"_s) << "refused input was sent";

  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  EXPECT_TRUE(SignedIn());
  QTRY_COMPARE(Usage()->laUserName->text(), u"Test User"_s);
  EXPECT_EQ(Usage()->laUserID->text(), CloudUserId);
  EXPECT_TRUE(Login()->edSignInPassword->text().isEmpty());
}

TEST_F(CloudSignIn, AWrongCodeShowsItsMessageUnderTheCodeAndTheRightOneSignsInWhileTheResendLinkCountsDown)
{
  TCloudTestAccount account{u"two@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  OpenManager();
  SignInAs(account.UserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::TwoFactor);
  EXPECT_EQ(Login()->la2FAEnterCode->text(), u"Enter the code sent to your email (u***@example.com)."_s);
  // The first second of the 30 the service asks for is counted at once.
  EXPECT_EQ(Login()->la2FAResendCode->text(), u"Send Code Again (29s)"_s);
  EXPECT_FALSE(Login()->la2FAResendCode->isEnabled());
  EXPECT_EQ(FManager->focusWidget(), Login()->ed2FACode);
  // The countdown goes on by itself, a second a step.
  QTRY_COMPARE_WITH_TIMEOUT(Login()->la2FAResendCode->text(), u"Send Code Again (28s)"_s, 5000);

  RetypeText(Login()->ed2FACode, u"111111"_s);
  ClickMiddle(Login()->bt2FAVerify);
  QTRY_COMPARE(Login()->la2FAErrorMessage->text(), u"The verification code is wrong."_s);
  EXPECT_EQ(Login()->CurrentPage(), TPage::TwoFactor);
  EXPECT_EQ(Login()->bt2FAVerify->text(), u"Verify"_s);
  EXPECT_TRUE(Login()->bt2FAVerify->isEnabled());
  EXPECT_FALSE(Login()->la2FAResendCode->isEnabled());

  RetypeText(Login()->ed2FACode, account.TwoFactorCode);
  QTest::keyClick(FManager, Qt::Key_Return);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  EXPECT_TRUE(SignedIn());
  EXPECT_FALSE(Login()->ti2FAResendCode.isActive());
}

// "Send Code Again" once the countdown ran out: a refused request shows its reason and gives the
// link back, an interval of none (0 or below) leaves it clickable at once, and a new code counts
// down the interval the service gave with it.
TEST_F(CloudSignIn, EachRequestForANewCodeRestartsTheCountdownWhateverTheServiceAnswered)
{
  TCloudTestAccount account{u"two@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  FService.SetResendIntervalSeconds(0);
  OpenManager();
  SignInAs(account.UserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::TwoFactor);
  QLabel* link = Login()->la2FAResendCode;
  EXPECT_EQ(link->text(), u"Send Code Again"_s);
  EXPECT_TRUE(link->isEnabled());
  const auto resends = [this] {
    const QList<TCloudTestRequest> requests = FService.Requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const TCloudTestRequest& r) { return r.Path == u"/sign-in/two-factor/resend"_s; });
  };

  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-in/two-factor/resend"_s);
  ClickMiddle(link);
  EXPECT_FALSE(link->isEnabled());
  QTRY_COMPARE(Login()->la2FAErrorMessage->text(), u"The project store is not reachable."_s);
  QTRY_VERIFY(link->isEnabled());
  EXPECT_EQ(link->text(), u"Send Code Again"_s);
  EXPECT_EQ(Login()->CurrentPage(), TPage::TwoFactor);

  for (const int seconds : {0, -5}) {
    SCOPED_TRACE(seconds);
    FService.SetResendIntervalSeconds(seconds);
    const auto before = resends();
    ClickMiddle(link);
    QTRY_COMPARE(resends(), before + 1);
    QTRY_VERIFY(link->isEnabled());
    EXPECT_EQ(link->text(), u"Send Code Again"_s);
    EXPECT_FALSE(Login()->ti2FAResendCode.isActive());
  }

  FService.SetResendIntervalSeconds(45);
  ClickMiddle(link);
  // Counting down from the 45 seconds the new code came with (a busy machine may have ticked on).
  static const QRegularExpression fromNewInterval(u"^Send Code Again \\(4[0-4]s\\)$"_s);
  QTRY_VERIFY(fromNewInterval.match(link->text()).hasMatch());
  EXPECT_FALSE(link->isEnabled());
  EXPECT_TRUE(Login()->ti2FAResendCode.isActive());
  EXPECT_EQ(FManager->focusWidget(), Login()->ed2FACode);

  RetypeText(Login()->ed2FACode, account.TwoFactorCode);
  ClickMiddle(Login()->bt2FAVerify);
  QTRY_VERIFY(SignedIn());
}

TEST_F(CloudSignIn, LeavingTheCodePageReturnsToTheSignInPageAndTellsTheManager)
{
  TCloudTestAccount account{u"two@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  OpenManager();
  // The back arrow and its text each leave the page.
  for (QWidget* back : std::initializer_list<QWidget*>{Login()->img2FABack, Login()->la2FABack}) {
    SCOPED_TRACE(back->objectName().toStdString());
    SignInAs(account.UserId, CloudPassword);
    QTRY_COMPARE(Login()->CurrentPage(), TPage::TwoFactor);
    EXPECT_EQ(Login()->la2FABack->text(), u"Back"_s);
    ClickMiddle(back);
    EXPECT_EQ(Login()->CurrentPage(), TPage::SignIn);
    EXPECT_FALSE(SignedIn());
    EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);
  }
}

// The sign-in page's help bar as the user reads it, left to right: the public cloud's three links
// with a bar between each; of a private cloud only "Forgot Password", no bar beside it.
TEST_F(CloudSignIn, TheHelpBarShowsABarOnlyBetweenTwoShownLinks)
{
  OpenManager();
  const auto helpBar = [this] {
    const QRect forgot = Login()->laSignInForgotPassword->geometry();
    QList<QLabel*> row;
    for (QLabel* label : Login()->laSignInForgotPassword->parentWidget()->findChildren<QLabel*>())
      if (label->isVisibleTo(FManager) && label->geometry().top() <= forgot.bottom() &&
          label->geometry().bottom() >= forgot.top())
        row.append(label);
    std::sort(row.begin(), row.end(), [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QLabel* label : std::as_const(row))
      texts.append(label->text());
    return texts;
  };
  QTRY_COMPARE(helpBar(),
               (QStringList{u"Create Deverir ID"_s, u"|"_s, u"Forgot Password"_s, u"|"_s, u"What is Deverir Cloud"_s}));
  CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, FService.Port(), false, false);
  QTRY_VERIFY(FManager->vtCloud->count() == 2 && FManager->vtCloud->item(1)->text() == u"127.0.0.1"_s);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::SignIn);
  QTRY_COMPARE(helpBar(), QStringList{u"Forgot Password"_s});
}

// "Forgot Password" and the code page's help open the service's pages for the ID typed on the
// sign-in page, the ID whole whatever it holds; an empty ID sends none. A service that cannot be
// asked says so where the page shows errors and opens nothing.
TEST_F(CloudSignIn, TheSignInLinksOpenTheServicesPagesForTheTypedID)
{
  TCloudTestAccount account{u"pat+tag@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  OpenManager();
  TOpenedUrls opened;
  const auto lastOpened = [&opened](const QString& page, const QString& id) {
    ASSERT_FALSE(opened.Urls.isEmpty());
    const QUrl url = opened.Urls.last();
    EXPECT_EQ(url.adjusted(QUrl::RemoveQuery).toString(), u"https://example.com/"_s + page);
    const QUrlQuery query(url);
    EXPECT_EQ(query.hasQueryItem(u"id"_s), !id.isEmpty());
    EXPECT_EQ(query.queryItemValue(u"id"_s, QUrl::FullyDecoded), id);
  };
  const QString ids[] = {u"a&b=c#d e+f@example.com"_s, QString()};
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    RetypeText(Login()->edSignInID, id);
    const qsizetype before = opened.Urls.size();
    ClickMiddle(Login()->laSignInForgotPassword);
    QTRY_COMPARE(opened.Urls.size(), before + 1);
    lastOpened(u"forgot"_s, id);
  }

  SignInAs(account.UserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::TwoFactor);
  ClickMiddle(Login()->la2FAHelp);
  QTRY_COMPARE(opened.Urls.size(), 3);
  lastOpened(u"two-factor"_s, account.UserId);

  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/instance"_s);
  ClickMiddle(Login()->la2FAHelp);
  QTRY_VERIFY(!Login()->la2FAErrorMessage->text().isEmpty());
  FThreads.WaitThreadsTerminate();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened.Urls.size(), 3);
}

// The sign-up and the cloud's web page come from the service's instance information. When it
// could not be fetched as the page showed, a click asks for it again: a failure is told under the
// password, and once the service answers the page opens.
TEST_F(CloudSignIn, TheWebPageLinksAskTheServiceAgainAndSayWhyNothingOpens)
{
  TOpenedUrls opened;
  const struct {
    QLabel* TCloudLoginFrame::* Link;
    QString Page;
  } links[] = {{&TCloudLoginFrame::laSignInCreateDeverirID, u"https://example.com/sign_up"_s},
               {&TCloudLoginFrame::laSignInWhatIsDeverirCloud, u"https://example.com/"_s}};
  for (const auto& link : links) {
    FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/instance"_s, 1000);
    OpenManager();
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    QLabel* label = Login()->*link.Link;
    SCOPED_TRACE(label->objectName().toStdString());
    ClickMiddle(label);
    QTRY_VERIFY(!Login()->laSignInErrorMessage->text().isEmpty());
    EXPECT_TRUE(opened.Urls.isEmpty());
    FService.ClearFaults();
    ClickMiddle(label);
    QTRY_COMPARE(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls.first().toString(), link.Page);
    opened.Urls.clear();
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    delete FManager.data();
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// The declined sign-in's answer may come after the next sign-in began; it must not end that one.
TEST_F(CloudSignIn, TheChangedTermsAreAskedAndOnlyAcceptingThemSignsIn)
{
  TCloudTestAccount account{u"terms@example.com"_s, CloudPassword};
  account.AgreementPending = true;
  FService.AddAccount(account);
  OpenManager();
  const struct {
    const char* Label;
    bool Agree;
  } cases[] = {{"declined", false}, {"accepted", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    QString question;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      question = box.laMessage->text();
      (c.Agree ? box.btYes : box.btCancel)->click();
    });
    SignInAs(account.UserId, CloudPassword);
    QTRY_VERIFY(!question.isEmpty());
    EXPECT_EQ(question, u"The Deverir Terms of Service is changed, you must accept to continue using the service."_s);
    if (c.Agree) {
      QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    } else {
      QTRY_VERIFY(Login()->btSignIn->isEnabled());
      EXPECT_EQ(Login()->CurrentPage(), TPage::SignIn);
      EXPECT_TRUE(Login()->edSignInPassword->text().isEmpty());
      EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);
    }
    EXPECT_EQ(SignedIn(), c.Agree);
  }
}

// A sign-in the service ends without a session: the user is asked what to do, nothing of the
// password stays, and the sign-in page is ready for the next try.
TEST_F(CloudSignIn, AnUnverifiedEmailOrAPasswordToSetIsAskedAndTheSignInPageIsReadyAgain)
{
  const QString unverified = u"Your Deverir ID is not verified. To verify, click on the verification link in the "
                             u"email that you receive from Deverir Cloud."_s;
  const QString sent = u"An email has been sent to you. Please click on the activation link in the email to "
                       u"activate your Deverir ID."_s;
  const QString passwordPage = u"https://example.com/password"_s;
  struct TCase {
    const char* Label;
    bool Unverified;
    QString PasswordChange;
    bool Confirm;
    bool ResendRefused;
    QString Caption, OkCaption, Question;
    int Resends;              // verification e-mails the service sent
    QStringList Boxes;        // what the frame told afterwards
    QString Error;            // the sign-in page's error text afterwards
    QString Opened;           // the web page opened; empty for none
  };
  const TCase cases[] = {
    {"unverified, sent again", true, {}, true, false, u"Error"_s, u"Send Again"_s, unverified, 1, {sent}, {}, {}},
    {"unverified, cancelled", true, {}, false, false, u"Error"_s, u"Send Again"_s, unverified, 0, {}, {}, {}},
    {"unverified, resend refused", true, {}, true, true, u"Error"_s, u"Send Again"_s, unverified, 0, {},
     u"The project store is not reachable."_s, {}},
    {"first password", false, u"first_time"_s, true, false, u"Create Password"_s, u"Create Password"_s,
     u"It is required to create your own password at first time sign in."_s, 0, {}, {}, passwordPage},
    {"first password, cancelled", false, u"first_time"_s, false, false, u"Create Password"_s, u"Create Password"_s,
     u"It is required to create your own password at first time sign in."_s, 0, {}, {}, {}},
    {"password policy", false, u"policy"_s, true, false, u"Change Password"_s, u"Change Password"_s,
     u"Due to password policy update, it is required to change your password."_s, 0, {}, {}, passwordPage},
  };
  OpenManager();
  TOpenedUrls opened;
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCloudTestAccount account{u"case%1@example.com"_s.arg(++n), CloudPassword};
    account.EmailUnverified = c.Unverified;
    account.PasswordChange = c.PasswordChange;
    FService.AddAccount(account);
    if (c.ResendRefused)
      FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-in/verify-email/resend"_s);
    FBoxes.clear();
    opened.Urls.clear();
    struct {
      QString Caption, OkCaption, Question;
    } asked;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      asked = {box.windowTitle(), box.btOK->text(), box.laMessage->text()};
      (c.Confirm ? box.btOK : box.btCancel)->click();
    });
    SignInAs(account.UserId, CloudPassword);
    QTRY_VERIFY(!asked.Question.isEmpty());
    EXPECT_EQ(asked.Caption, c.Caption);
    EXPECT_EQ(asked.OkCaption, c.OkCaption);
    EXPECT_EQ(asked.Question, c.Question);
    QTRY_COMPARE(FService.Account(account.UserId).VerifyEmailsSent, c.Resends);
    if (!c.Boxes.isEmpty())
      QTRY_COMPARE(FBoxes, c.Boxes);
    if (!c.Error.isEmpty())
      QTRY_VERIFY(Login()->laSignInErrorMessage->text().contains(c.Error));
    FThreads.WaitThreadsTerminate();
    QCoreApplication::processEvents();
    EXPECT_EQ(FBoxes, c.Boxes);
    EXPECT_EQ(opened.Urls, c.Opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(c.Opened)});
    EXPECT_FALSE(SignedIn());
    EXPECT_EQ(Login()->CurrentPage(), TPage::SignIn);
    EXPECT_TRUE(Login()->btSignIn->isEnabled());
    EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);
    EXPECT_FALSE(Login()->AuthActionInProgress());
    EXPECT_TRUE(Login()->edSignInPassword->text().isEmpty());
    EXPECT_EQ(Login()->edSignInID->text(), account.UserId);
    EXPECT_EQ(FManager->focusWidget(), Login()->edSignInPassword);
  }
}

TEST_F(CloudSignIn, AnExpiredAccountAndMaintenanceTellTheirReasonAndTheRefreshReturnsToSignIn)
{
  TCloudTestAccount account{u"old@example.com"_s, CloudPassword};
  account.Expired = true;
  FService.AddAccount(account);
  OpenManager();
  SignInAs(account.UserId, CloudPassword);
  QTRY_COMPARE(Login()->laSignInErrorMessage->text(), u"The account's subscription has ended."_s);
  EXPECT_TRUE(Login()->btSignIn->isEnabled());
  EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);

  FService.SetMaintenance(true);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::Maintenance);
  EXPECT_EQ(Login()->laMaintenanceMessage->text(), u"Server is under maintenance. Please try again later."_s);
  EXPECT_EQ(Login()->ObtainDefaultActiveControl(), nullptr);
  ClickMiddle(Login()->btMaintenanceRefresh);
  QTRY_VERIFY(Login()->btMaintenanceRefresh->isEnabled());
  EXPECT_EQ(Login()->CurrentPage(), TPage::Maintenance);

  FService.SetMaintenance(false);
  ClickMiddle(Login()->btMaintenanceRefresh);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::SignIn);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(SignedIn());
}

TEST_F(CloudSignIn, ASessionTheServiceNoLongerAcceptsShowsTheExpiredPageOnceAndTheUserSignsInAgain)
{
  OpenManager();
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  // The work that follows a sign-in (the sync, the user strip's avatar) ends first: the expiry is
  // then found by the refresh below, not by a request of that work.
  FThreads.WaitThreadsTerminate();
  FService.ExpireSessions();
  FService.ClearRequests();
  Usage()->RefreshUsage();
  QTRY_COMPARE(Login()->CurrentPage(), TPage::Expired);
  QTRY_VERIFY(Panel()->ShowsLoginFrame());
  EXPECT_EQ(Login()->laExpiredLoginID->text(), CloudUserId);
  EXPECT_EQ(Login()->laExpiredErrorMessage->text(), u"Your session has expired. Please sign in again."_s);
  // No request is tried again (the user strip may still be asking for the avatar as well).
  QStringList paths;
  for (const TCloudTestRequest& request : FService.Requests())
    paths.append(request.Method + u' ' + request.Path);
  EXPECT_FALSE(paths.isEmpty());
  EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size()) << paths.join(u", "_s).toStdString();
  EXPECT_TRUE(FManager->vtCloud->item(0)->data(TCloudManagerForm::BadgeRole).toBool());

  RetypeText(Login()->edExpiredPassword, CloudPassword);
  ClickMiddle(Login()->btExpiredSignIn);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  EXPECT_TRUE(SignedIn());
  QTRY_VERIFY(!FManager->vtCloud->item(0)->data(TCloudManagerForm::BadgeRole).toBool());
}

// "Sign Out" on the expired page signs the account out: the sign-in page follows, for anyone.
TEST_F(CloudSignIn, SigningOutOfAnExpiredSessionLeavesTheSignInPage)
{
  OpenManager();
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  FThreads.WaitThreadsTerminate();
  FService.ExpireSessions();
  Usage()->RefreshUsage();
  QTRY_COMPARE(Login()->CurrentPage(), TPage::Expired);
  ClickMiddle(Login()->laExpiredSignOut);
  QTRY_COMPARE(Login()->CurrentPage(), TPage::SignIn);
  EXPECT_FALSE(CCDeverir->deverirSyncIsExpired(u"public"_s));
  EXPECT_TRUE(Login()->edSignInID->text().isEmpty());
  EXPECT_TRUE(Login()->btSignIn->isEnabled());
}

struct TSignOutUntoldCase {
  const char* Label;
  // Keeps the service from taking the sign-out and names the link that signs out; the returned
  // step lets the service take requests again.
  std::function<std::function<void()>()> Steer;
};

// Signing out while the service cannot be told signs out all the same: the sign-in page follows
// with the notice that the service may keep the session, and the next sign-in works.
TEST_F(CloudSignIn, SigningOutWhileTheServiceCannotBeToldSignsOutAndSaysSo)
{
  const quint16 closed = [] {
    TCloudTestService gone(false);
    return gone.Port();
  }();
  QLabel* link = nullptr;
  const TSignOutUntoldCase cases[] = {
    {"the service stopped",
     [&]() -> std::function<void()> {
       CCDeverir->deverirSyncSetPublicCloudAddress(u"http://127.0.0.1:%1"_s.arg(closed));
       link = Usage()->laSignOut;
       return [this] { CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address()); };
     }},
    {"in maintenance",
     [&]() -> std::function<void()> {
       FService.SetMaintenance(true);
       CCDeverir->qwsFetchCloudInstanceInfoAsync(u"public"_s);
       EXPECT_TRUE(QTest::qWaitFor([&] { return Login()->CurrentPage() == TPage::Maintenance; }));
       link = Login()->laMaintenanceSignOut;
       return [this] { FService.SetMaintenance(false); };
     }},
    {"an error answer",
     [&]() -> std::function<void()> {
       FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-out"_s);
       link = Usage()->laSignOut;
       return [] {};
     }},
  };
  OpenManager();
  for (const TSignOutUntoldCase& c : cases) {
    SCOPED_TRACE(c.Label);
    SignInAs(CloudUserId, CloudPassword);
    QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    QTRY_VERIFY(!Usage()->UsageActionInProgress());
    FThreads.WaitThreadsTerminate();
    const std::function<void()> restore = c.Steer();
    ClickMiddle(link);
    QTRY_VERIFY_WITH_TIMEOUT(Panel()->ShowsLoginFrame() && Login()->CurrentPage() == TPage::SignIn, 10000);
    EXPECT_FALSE(SignedIn());
    const QString notice = Login()->laSignInErrorMessage->text();
    EXPECT_TRUE(notice.startsWith(u"You are signed out on this computer, but the cloud service could not be told."_s))
      << notice.toStdString();
    EXPECT_TRUE(Login()->laSignInErrorMessage->isVisibleTo(FManager));
    EXPECT_TRUE(Login()->btSignIn->isEnabled());
    EXPECT_TRUE(Login()->edSignInID->text().isEmpty());
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
    restore();
  }
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  EXPECT_TRUE(SignedIn());
  EXPECT_TRUE(Login()->laSignInErrorMessage->text().isEmpty());
}

struct TFaultCase {
  const char* Label;
  std::function<void(TCloudTestService&)> Steer;
  QString Message;
};

TEST_F(CloudSignIn, EachFaultOfTheServiceGivesOneClearMessageAndTheSignInCanBeTriedAgain)
{
  Engine::SetCloudStallSeconds(1);
  const TFaultCase cases[] = {
    {"500 with a ticket", [](TCloudTestService& s) { s.FailCall(TCloudFault::ServerError, u"POST"_s, u"/sign-in"_s); }, {}},
    {"malformed", [](TCloudTestService& s) { s.FailCall(TCloudFault::Malformed, u"POST"_s, u"/sign-in"_s); }, {}},
    {"oversized", [](TCloudTestService& s) { s.FailCall(TCloudFault::Oversized, u"POST"_s, u"/sign-in"_s); }, {}},
    {"stalled", [](TCloudTestService& s) { s.FailCall(TCloudFault::NoAnswer, u"POST"_s, u"/sign-in"_s); }, {}},
    {"dropped", [](TCloudTestService& s) { s.FailCall(TCloudFault::Dropped, u"POST"_s, u"/sign-in"_s); }, {}},
  };
  OpenManager();
  QStringList messages;
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.Label);
    c.Steer(FService);
    SignInAs(CloudUserId, CloudPassword);
    QTRY_VERIFY_WITH_TIMEOUT(!Login()->laSignInErrorMessage->text().isEmpty(), 10000);
    QTRY_VERIFY(Login()->btSignIn->isEnabled());
    messages.append(Login()->laSignInErrorMessage->text());
    EXPECT_FALSE(SignedIn());
    EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);
    EXPECT_TRUE(Login()->edSignInPassword->text().isEmpty());
    EXPECT_TRUE(Login()->edSignInID->isEnabled());
  }
  // Each fault names what went wrong in its own words.
  messages.removeDuplicates();
  EXPECT_EQ(messages.size(), int(std::size(cases))) << messages.join(u" | "_s).toStdString();

  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(SignedIn());
}

TEST_F(CloudSignIn, AServiceThatRefusesConnectionsIsNamedAndNothingIsLeftBusy)
{
  const quint16 closed = [] {
    TCloudTestService gone(false);
    return gone.Port();
  }();
  CCDeverir->deverirSyncSetPublicCloudAddress(u"http://127.0.0.1:%1"_s.arg(closed));
  OpenManager();
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY_WITH_TIMEOUT(!Login()->laSignInErrorMessage->text().isEmpty(), 10000);
  EXPECT_TRUE(Login()->btSignIn->isEnabled());
  EXPECT_FALSE(Login()->tiSigningIn.isActive());
  EXPECT_EQ(Login()->btSignIn->text(), u"Sign In"_s);
}

TEST_F(CloudSignIn, TheIdentityProviderSignInShowsOnlyWhereOfferedAndAnswersThatItIsNotAvailable)
{
  OpenManager();
  QTRY_VERIFY(!Login()->laSignInServerName->text().isEmpty());
  EXPECT_FALSE(Login()->btSignInGoogle->isVisibleTo(Login()));
  delete FManager.data();
  FService.SetFeatures({u"projects"_s, u"identityProvider"_s});
  OpenManager();
  QTRY_VERIFY(Login()->btSignInGoogle->isVisibleTo(Login()));
  EXPECT_TRUE(Login()->spSignIn->isVisibleTo(Login()));
  ClickMiddle(Login()->btSignInGoogle);
  QTRY_VERIFY(!Login()->laSignInErrorMessage->text().isEmpty());
  EXPECT_FALSE(SignedIn());
  EXPECT_TRUE(Login()->btSignIn->isEnabled());
}

} // namespace
