// The cloud manager as the user works in it: the list's order with the promotion row while no
// private cloud exists, the red dot of an account that needs attention (an unread usage-exceeded
// history, maintenance) and how it goes, the arrow keys, the promotion page, the context menu's
// entries per row, a server's information asked again when it is chosen, the refusals while an account is signed in or its session expired, Copy URI and a new server from a copied
// URI (chosen, with the user name a URI suggests), and the private cloud dialog's Test Connection against the service (with and without the
// certificate check) and a closed port, and closing a window while its request runs.
#include "src/cloud/CloudFormsFixture.h"

#include "cloud/PrivateCloudDialog.h"
#include "forms/URIDialog.h"
#include "icons/ImageControl.h"
#include "forms/WDialogForm.h"
#include "theme/TextHintMemo.h"
#include "workspace/WhatsNew.h"

#include "store/EngineCallbacks.h"

#include "support/OpenedUrls.h"
#include "support/QuickActivityPoll.h"

#include "cloud/EngineCloudActivities.h"

#include "ccrecords.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class CloudManager : public CloudFormsFixture {
protected:
  QStringList Rows() const
  {
    QStringList rows;
    for (int i = 0; i < FManager->vtCloud->count(); ++i)
      rows.append(FManager->vtCloud->item(i)->text());
    return rows;
  }
  // Makes a private cloud through the manager's menu and its dialog, as the user does.
  void AddPrivateCloud(const QString& host, quint16 port, bool verify)
  {
    OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
      RetypeText(dialog.edHost, host);
      RetypeText(dialog.edPort, QString::number(port));
      dialog.ckVerifyServerCert->setChecked(verify);
      ClickMiddle(dialog.btOK);
      QTRY_VERIFY(!dialog.isVisible());
    });
    FManager->PreparePopup(true);
    FManager->acNewCloud->trigger();
  }
  QString CurrentRowText() const
  {
    const QListWidgetItem* item = FManager->vtCloud->currentItem();
    return item ? item->text() : QString();
  }
  // The entries the row's menu shows.
  QStringList MenuOf(int row)
  {
    FManager->vtCloud->setCurrentRow(row);
    QStringList shown;
    for (QAction* action : FManager->PreparePopup(false)->actions())
      if (action->isVisible())
        shown.append(action->isSeparator() ? u"-"_s : action->text());
    return shown;
  }
  int RowOf(const QString& text) const
  {
    const QList<QListWidgetItem*> found = FManager->vtCloud->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : FManager->vtCloud->row(found.first());
  }
  bool Badged(int row) const { return FManager->vtCloud->item(row)->data(TCloudManagerForm::BadgeRole).toBool(); }
  TCMCloud* CloudAt(int row) const
  {
    return static_cast<TCMCloud*>(FManager->vtCloud->item(row)->data(TCloudManagerForm::CloudRole).value<void*>());
  }
  int RowOfCloud(TDeverirHandle handle) const
  {
    for (int row = 0; row < FManager->vtCloud->count(); ++row)
      if (const TCMCloud* cloud = CloudAt(row); cloud && cloud->CCHandle() == handle)
        return row;
    return -1;
  }
  static QString SessionFileOf(const QString& cloud)
  {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/deverir-dravent/cloud/"_s +
           cloud + u".session"_s;
  }
  int InstanceRequests(const TCloudTestService& service) const
  {
    int count = 0;
    for (const TCloudTestRequest& request : service.Requests())
      count += request.Method == u"GET"_s && request.Path == u"/instance"_s;
    return count;
  }
};

// An account whose plan was exceeded since the user last looked carries the red dot. Leaving its
// page for another account, or closing the window, is when the user has seen it: the service is
// told and the dot goes, in this window and the next. Choosing the on-prem server promotion is no
// such leaving.
TEST_F(CloudManager, AnExceededUsageBadgesItsAccountUntilTheUserLeavesItsPageOrClosesTheWindow)
{
  TCloudTestAccount exceeded{u"exceeded@example.com"_s, CloudPassword};
  exceeded.UsageExceedStatus = 2;
  exceeded.UsageExceedTime = 1767225600;
  enum class TLeave { PromotionRow, OtherCloud, Close };
  const struct {
    const char* Label;
    TLeave Leave;
    bool Read;
  } cases[] = {{"the promotion row is chosen", TLeave::PromotionRow, false},
               {"another account is chosen", TLeave::OtherCloud, true},
               {"the window closes", TLeave::Close, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    exceeded.UsageExceedRead = false;
    exceeded.UserId = u"exceeded-%1@example.com"_s.arg(int(c.Leave));
    FService.AddAccount(exceeded);
    const TDeverirHandle server =
      c.Leave == TLeave::OtherCloud ? CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, FService.Port(), false, false)
                                    : 0;
    delete FManager.data();
    OpenManager();
    const QString other = server ? u"127.0.0.1"_s : u"Deverir On-Prem Server"_s;
    QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, other}));
    FManager->vtCloud->setCurrentRow(0);
    EXPECT_FALSE(Badged(0));
    SignInAs(exceeded.UserId, CloudPassword);
    QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    QTRY_VERIFY(Badged(0));
    const TDeverirHandle publicCloud = CloudAt(0)->CCHandle();
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    EXPECT_FALSE(FService.Account(exceeded.UserId).UsageExceedRead);

    if (c.Leave == TLeave::Close)
      FManager->close();
    else
      FManager->vtCloud->setCurrentRow(RowOf(other));
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    EXPECT_EQ(FService.Account(exceeded.UserId).UsageExceedRead, c.Read);
    if (c.Leave != TLeave::Close)
      QTRY_COMPARE(Badged(0), !c.Read);
    delete FManager.data();
    OpenManager();
    EXPECT_EQ(Badged(0), !c.Read);

    CCDeverir->deverirSyncSignOut(publicCloud, nullptr);
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    QTRY_VERIFY(!Badged(0));
    if (server)
      CCDeverir->deverirSyncRemovePrivateCloud(server);
  }
}

// A service under maintenance badges its account; the dot goes with the next sign-in once the
// maintenance is over.
TEST_F(CloudManager, MaintenanceBadgesTheAccountUntilTheNextSignIn)
{
  // Each step's requests run on workers, slow under load: their end is waited for, and the page
  // and the row then follow what they told.
  const auto settled = [this] { return FThreads.WaitThreadsTerminate(std::chrono::seconds(30)); };
  OpenManager();
  FService.SetMaintenance(true);
  SignInAs(CloudUserId, CloudPassword);
  ASSERT_TRUE(settled());
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Maintenance);
  QTRY_VERIFY(Badged(0));
  EXPECT_FALSE(Badged(1));

  FService.SetMaintenance(false);
  ClickMiddle(Login()->btMaintenanceRefresh);
  ASSERT_TRUE(settled());
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
  SignInAs(CloudUserId, CloudPassword);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(SignedIn());
  ASSERT_TRUE(settled());
  QTRY_VERIFY(!Badged(0));
}

// A maintenance met while signed in shows the maintenance page; once it is over, its Refresh brings
// back the account's usage page, without choosing another account and back.
TEST_F(CloudManager, RefreshAfterAMaintenanceMetWhileSignedInShowsTheUsageAgain)
{
  const auto settled = [this] { return FThreads.WaitThreadsTerminate(std::chrono::seconds(30)); };
  TCloudTestService tls;
  tls.AddAccount({CloudUserId, CloudPassword});
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);
  ASSERT_TRUE(settled());
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  ASSERT_TRUE(settled());

  // Chosen again, the server is asked about itself and tells of its maintenance.
  tls.SetMaintenance(true);
  FManager->vtCloud->setCurrentRow(0);
  FManager->vtCloud->setCurrentRow(RowOf(u"127.0.0.1"_s));
  ASSERT_TRUE(settled());
  QTRY_VERIFY(Panel()->ShowsLoginFrame());
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Maintenance);

  tls.SetMaintenance(false);
  ClickMiddle(Login()->btMaintenanceRefresh);
  ASSERT_TRUE(settled());
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  EXPECT_TRUE(Usage()->isVisible());
  EXPECT_EQ(CurrentRowText(), u"127.0.0.1"_s);
}

// A session that expired while no cloud manager was open, met by the program's own requests: the
// manager opened afterwards carries the red dot on that account and shows its expired page.
TEST_F(CloudManager, AnAccountWhoseSessionExpiredWhileNoManagerWasOpenCarriesTheRedDot)
{
  const auto settled = [this] { return FThreads.WaitThreadsTerminate(std::chrono::seconds(30)); };
  const struct {
    const char* Label;
    bool ByActivityPoll;
  } cases[] = {{"the user's data asked again", false}, {"the activity watch's poll", true}};
  const TQuickActivityPoll quickPoll;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    OpenManager();
    FManager->vtCloud->setCurrentRow(0);
    SignInAs(CloudUserId, CloudPassword);
    QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    ASSERT_TRUE(settled());
    delete FManager.data();
    if (c.ByActivityPoll) {
      QList<STCloudActivityTemplate> templates;
      ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(Engine::CloudObjectOf(u"public"_s),
                                                                      CloudLanguageEnglish, templates));
      ASSERT_TRUE(Engine::IsCloudActivityWatchRunning(u"public"_s));
    }
    FService.ExpireSessions();
    if (!c.ByActivityPoll)
      CCDeverir->deverirSyncFetchUserInfoAndQuotaAsync(u"public"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return CCDeverir->deverirSyncIsExpired(u"public"_s); }, 20000));
    ASSERT_TRUE(settled());

    OpenManager();
    QTRY_VERIFY(Badged(0));
    EXPECT_FALSE(Badged(1));
    FManager->vtCloud->setCurrentRow(0);
    QTRY_VERIFY(Panel()->ShowsLoginFrame());
    QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Expired);

    // Signed in again from the expired page, the dot goes.
    RetypeText(Login()->edExpiredPassword, CloudPassword);
    ClickMiddle(Login()->btExpiredSignIn);
    QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    ASSERT_TRUE(settled());
    QTRY_VERIFY(!Badged(0));
    CCDeverir->deverirSyncSignOut(Engine::CloudObjectOf(u"public"_s), nullptr);
    ASSERT_TRUE(settled());
    delete FManager.data();
  }
}

// Choosing an on-prem server asks it again what it is: a maintenance begun since shows as the red
// dot, and its end takes the dot away even when the answer comes after the user moved on, which
// then keeps the page the user chose.
TEST_F(CloudManager, ChoosingAnOnPremServerAsksItAgainAndAnAnswerAfterTheUserMovedOnKeepsTheirPage)
{
  TCloudTestService tls;
  OpenManager();
  CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, tls.Port(), false, false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  FManager->vtCloud->setCurrentRow(1);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  FManager->vtCloud->setCurrentRow(0);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));

  tls.ClearRequests();
  tls.SetMaintenance(true);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_COMPARE(InstanceRequests(tls), 1);
  QTRY_VERIFY(Badged(1));
  EXPECT_FALSE(Badged(0));
  // The public cloud is not asked when it is chosen.
  FManager->vtCloud->setCurrentRow(0);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  EXPECT_EQ(InstanceRequests(tls), 1);

  tls.SetMaintenance(false);
  tls.HoldCall(u"GET"_s, u"/instance"_s);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_COMPARE(tls.HeldRequests(), 1);
  FManager->vtCloud->setCurrentRow(0);
  TCloudPanel* chosen = Panel();
  tls.ReleaseHeld();
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  QTRY_VERIFY(!Badged(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(FManager->vtCloud->currentRow(), 0);
  EXPECT_EQ(FManager->plRight->currentWidget(), chosen);
}

// An on-prem server is named as its service names itself, on the sign-in and code pages, the
// account page and the server's information; while the service has not answered, no name shows,
// and the answer to the next choice of the row brings it.
TEST_F(CloudManager, AnOnPremServerShowsTheNameItsServiceGivesOnceTheServiceAnswered)
{
  TCloudTestService tls;
  TCloudTestAccount account{CloudUserId, CloudPassword};
  account.TwoFactor = true;
  tls.AddAccount(account);
  tls.SetInstanceNames(u"Example Server"_s, u"Example"_s);
  tls.FailCall(TCloudFault::ServerError, u"GET"_s, u"/instance"_s, 100);
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  QCoreApplication::processEvents();
  EXPECT_LT(tls.FaultsLeft(u"GET"_s, u"/instance"_s), 100);
  EXPECT_EQ(Login()->laSignInServerName->text(), QString());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  tls.ClearFaults();
  FManager->vtCloud->setCurrentRow(0);
  FManager->vtCloud->setCurrentRow(RowOf(u"127.0.0.1"_s));
  QTRY_COMPARE(Login()->laSignInServerName->text(), u"Example Server"_s);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::TwoFactor);
  EXPECT_EQ(Login()->la2FAServerName->text(), u"Example Server"_s);
  RetypeText(Login()->ed2FACode, account.TwoFactorCode);
  ClickMiddle(Login()->bt2FAVerify);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_COMPARE(Usage()->laCloudServerName->text(), u"Example Server"_s);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  TCMCloud* server = CloudAt(RowOf(u"127.0.0.1"_s));
  TCMInfoLines avatar;
  server->getImageIconInfo(avatar);
  ASSERT_EQ(avatar.size(), 1);
  EXPECT_EQ(avatar.first().Value(), u"Example Server"_s);
}

// Up and Down typed anywhere but in the list move its selection to the row shown above or below,
// and stop at either end; in the list the list moves it, once.
TEST_F(CloudManager, UpAndDownOutsideTheListMoveItsSelection)
{
  OpenManager();
  CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, FService.Port(), false, false);
  CCDeverir->deverirSyncSavePrivateCloud(0, u"localhost"_s, FService.Port(), false, false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s, u"localhost"_s}));
  FManager->activateWindow();
  const struct {
    const char* Label;
    QWidget* Focus;
    int From;
    Qt::Key Key;
    int To;
  } cases[] = {{"down from the filter", FManager->beTextFilter, 0, Qt::Key_Down, 1},
               {"down on the last row", FManager->beTextFilter, 2, Qt::Key_Down, 2},
               {"up from the filter", FManager->beTextFilter, 2, Qt::Key_Up, 1},
               {"up on the first row", FManager->beTextFilter, 0, Qt::Key_Up, 0},
               {"down in the list", FManager->vtCloud, 0, Qt::Key_Down, 1},
               {"up in the list", FManager->vtCloud, 2, Qt::Key_Up, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FManager->vtCloud->setCurrentRow(c.From);
    c.Focus->setFocus();
    QTest::keyClick(c.Focus, c.Key);
    EXPECT_EQ(FManager->vtCloud->currentRow(), c.To);
  }
  // A row the filter hides is passed over.
  RetypeText(FManager->beTextFilter, u"l"_s);
  ASSERT_TRUE(FManager->vtCloud->item(1)->isHidden());
  FManager->vtCloud->setCurrentRow(0);
  QTest::keyClick(FManager->beTextFilter, Qt::Key_Down);
  EXPECT_EQ(CurrentRowText(), u"localhost"_s);
}

// The promotion page shows our picture above its message, then "Learn More", which opens the
// on-prem server's page by a click or a key, then the second new-server link, all centred.
TEST_F(CloudManager, ThePromotionPageShowsItsPictureAndLearnMoreOpensTheServersPage)
{
  TOpenedUrls opened;
  OpenManager();
  FManager->vtCloud->setCurrentRow(RowOf(u"Deverir On-Prem Server"_s));
  ASSERT_EQ(FManager->plRight->currentWidget(), FManager->plPrivateCloudAd);
  const QImage picture = FManager->imgPrivateCloudAd->Picture();
  ASSERT_FALSE(picture.isNull());
  int opaque = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      opaque += qAlpha(picture.pixel(x, y)) == 255;
  EXPECT_GT(opaque, picture.width() * picture.height() / 8);

  const QWidget* column[] = {FManager->imgPrivateCloudAd, FManager->laPrivateCloudAdMessage,
                             FManager->plPrivateCloudAdLearnMoreContainer, FManager->laPrivateCloudAdNewOnPremServer};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(column[i]->objectName().toStdString());
    EXPECT_NEAR(column[i]->geometry().center().x(), FManager->plPrivateCloudAd->width() / 2, 2);
    if (i > 0)
      EXPECT_GT(column[i]->geometry().top(), column[i - 1]->geometry().bottom());
  }
  EXPECT_EQ(FManager->laPrivateCloudAdLearnMore->text(), u"Learn More"_s);

  ClickMiddle(FManager->plPrivateCloudAdLearnMoreContainer);
  FManager->plPrivateCloudAdLearnMoreContainer->setFocus();
  QTest::keyClick(FManager->plPrivateCloudAdLearnMoreContainer, Qt::Key_Space);
  EXPECT_EQ(opened.Urls, (QList<QUrl>{QUrl(TCloudManagerForm::LearnMoreAddress), QUrl(TCloudManagerForm::LearnMoreAddress)}));
}

TEST_F(CloudManager, ListsThePublicCloudFirstThenThePromotionOrThePrivateCloudsByName)
{
  OpenManager();
  EXPECT_EQ(Rows(), (QStringList{u"Deverir Cloud"_s, u"Deverir On-Prem Server"_s}));
  EXPECT_EQ(FManager->vtCloud->currentRow(), 0);
  FManager->vtCloud->setCurrentRow(1);
  EXPECT_EQ(FManager->plRight->currentWidget(), FManager->plPrivateCloudAd);

  TCloudTestService second;
  AddPrivateCloud(u"localhost"_s, second.Port(), false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"localhost"_s}));
  AddPrivateCloud(u"127.0.0.1"_s, FService.Port(), false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s, u"localhost"_s}));
  // The new cloud is chosen once its row is in place, which may come after the list is refilled.
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);

  FManager->vtCloud->setCurrentRow(RowOf(u"localhost"_s));
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  FManager->acRemoveCloud->trigger();
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));

  // The search matches the clouds' names in any letter case, not the names the rows show: the
  // public cloud's name is the host its service was first defined at ("Deverir Cloud" is only
  // shown).
  const QString publicName = CloudAt(0)->FName_Cache;
  ASSERT_FALSE(publicName.contains(u"cloud"_s, Qt::CaseInsensitive));
  const struct {
    QString Text;
    bool PrivateShown;
  } searches[] = {{u"127"_s, true}, {u"Cloud"_s, false}, {u"0.0.1"_s, true}, {u"deverir"_s, false}};
  for (const auto& search : searches) {
    SCOPED_TRACE(search.Text.toStdString());
    RetypeText(FManager->beTextFilter, search.Text);
    EXPECT_EQ(FManager->vtCloud->item(0)->isHidden(), !publicName.contains(search.Text, Qt::CaseInsensitive));
    EXPECT_EQ(FManager->vtCloud->item(1)->isHidden(), !search.PrivateShown);
  }
  // Escape in the search box empties it and keeps the window; from the list it closes the window.
  QTest::keyClick(FManager->beTextFilter, Qt::Key_Escape);
  EXPECT_TRUE(FManager->isVisible());
  EXPECT_EQ(FManager->beTextFilter->text(), QString());
  EXPECT_FALSE(FManager->vtCloud->item(0)->isHidden());
  QTest::keyClick(FManager->beTextFilter, Qt::Key_Escape);
  EXPECT_TRUE(FManager->isVisible());
  FManager->vtCloud->setFocus();
  QTest::keyClick(FManager->vtCloud, Qt::Key_Escape);
  QTRY_VERIFY(!FManager || !FManager->isVisible());
}

// The window closes from the keyboard as a dialog does, wherever the focus is: Escape, and the
// platform's close keys. Only the search box keeps Escape for itself (above).
TEST_F(CloudManager, EscapeAndTheCloseKeysCloseTheWindowWhereverTheFocusIs)
{
  const auto field = [this](TCloudManagerForm&) -> QWidget* { return Login()->edSignInID; };
  const auto password = [this](TCloudManagerForm&) -> QWidget* { return Login()->edSignInPassword; };
  const auto button = [this](TCloudManagerForm&) -> QWidget* { return Login()->btSignIn; };
  const auto list = [](TCloudManagerForm& m) -> QWidget* { return m.vtCloud; };
  const auto learnMore = [](TCloudManagerForm& m) -> QWidget* {
    m.vtCloud->setCurrentRow(1);
    return m.plPrivateCloudAdLearnMoreContainer;
  };
  const struct {
    const char* Label;
    std::function<QWidget*(TCloudManagerForm&)> Focus;
  } places[] = {{"the ID field", field}, {"the password field", password}, {"the Sign In button", button},
                {"the list", list},      {"the promotion page", learnMore}};
  const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  QList<QKeyCombination> keys{QKeyCombination(Qt::Key_Escape)};
  for (const QKeySequence& sequence : closeKeys)
    keys.append(sequence[0]);
  for (const auto& place : places)
    for (const QKeyCombination key : keys) {
      SCOPED_TRACE(std::string(place.Label) + ", " + QKeySequence(key).toString().toStdString());
      delete FManager.data();
      OpenManager();
      FManager->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(FManager));
      QWidget* focus = place.Focus(*FManager);
      focus->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }));
      QTest::keyClick(focus, key.key(), key.keyboardModifiers());
      EXPECT_TRUE(QTest::qWaitFor([&] { return !FManager->isVisible(); })) << "still open";
    }
  // Signed in, the account's usage page shows: the sign-in left the focus where the page or the
  // list wants it, not in the search box, which keeps Escape.
  delete FManager.data();
  OpenManager();
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  FManager->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FManager));
  QWidget* focus = FManager->focusWidget() ? FManager->focusWidget() : FManager.data();
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FManager->isVisible(); })) << "still open when signed in";
  CCDeverir->deverirSyncSignOut(Engine::CloudObjectOf(u"public"_s), nullptr);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));

  // While the service holds the sign-in its fields are disabled: the focus stays on the sign-in
  // page, not in the search box, so Escape typed where the focus is closes the window.
  delete FManager.data();
  OpenManager();
  FManager->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FManager));
  FService.HoldCall(u"POST"_s, u"/sign-in"_s);
  RetypeText(Login()->edSignInID, CloudUserId);
  RetypeText(Login()->edSignInPassword, CloudPassword);
  Login()->edSignInPassword->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Login()->edSignInPassword->hasFocus(); }));
  QTest::keyClick(Login()->edSignInPassword, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FService.HeldRequests() == 1 && !Login()->edSignInPassword->isEnabled(); }));
  QWidget* const waiting = QApplication::focusWidget();
  ASSERT_TRUE(waiting);
  EXPECT_NE(waiting, FManager->beTextFilter);
  QTest::keyClick(waiting, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FManager->isVisible(); })) << "still open while signing in";
  FService.ReleaseHeld();
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
}

// The on-prem server page's message shows all its wrapped lines, in the window as it opens and
// at the smallest size the window takes.
TEST_F(CloudManager, ThePromotionPageShowsItsWholeMessage)
{
  OpenManager();
  FManager->vtCloud->setCurrentRow(1);
  ASSERT_EQ(FManager->plRight->currentWidget(), FManager->plPrivateCloudAd);
  QLabel* message = FManager->laPrivateCloudAdMessage;
  for (const QSize size : {FManager->size(), QSize(FManager->width(), 1)}) {
    FManager->resize(size);
    QCoreApplication::processEvents();
    SCOPED_TRACE(FManager->height());
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_GE(message->y(), 0);
    EXPECT_LE(message->geometry().bottom(), FManager->plPrivateCloudAd->height());
  }
}

TEST_F(CloudManager, TheMenuShowsPerRowWhatTheRowAllows)
{
  OpenManager();
  const QStringList forLinks = {u"New On-Prem Server..."_s, u"New On-Prem Server with URI..."_s};
  EXPECT_EQ(MenuOf(1), forLinks);
  FManager->PreparePopup(true);
  QStringList links;
  for (QAction* action : FManager->PopupMenuCloud->actions())
    if (action->isVisible())
      links.append(action->text());
  EXPECT_EQ(links, forLinks);
  EXPECT_EQ(MenuOf(0), (forLinks + QStringList{u"-"_s, u"Clear Cache and Local Copies"_s, u"-"_s,
                                               u"Enable Push Synchronization"_s}));
  AddPrivateCloud(u"127.0.0.1"_s, FService.Port(), false);
  // The promotion row stood second before the server came: wait for the server's own row.
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  EXPECT_EQ(MenuOf(1),
            (forLinks + QStringList{u"Edit On-Prem Server..."_s, u"Remove On-Prem Server"_s, u"-"_s,
                                    u"Copy On-Prem Server URI"_s, u"-"_s, u"Rename..."_s, u"-"_s,
                                    u"Clear Cache and Local Copies"_s, u"-"_s, u"Enable Push Synchronization"_s}));
  EXPECT_FALSE(FManager->acEnablePushSync->isChecked());
  FManager->acEnablePushSync->trigger();
  auto* cloud = static_cast<TCMCloud*>(FManager->vtCloud->item(1)->data(TCloudManagerForm::CloudRole).value<void*>());
  QTRY_VERIFY(cloud->FEnablePushSync_Cache);
  MenuOf(1);
  EXPECT_TRUE(FManager->acEnablePushSync->isChecked());
}

TEST_F(CloudManager, CopyUriPutsTheServersAddressOnTheClipboard)
{
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, FService.Port(), false);
  // The promotion row stood second before the server came: wait for the server's own row.
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  FManager->vtCloud->setCurrentRow(1);
  QGuiApplication::clipboard()->clear();
  FManager->acCopyCloudURI->trigger();
  QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
  const QUrl uri(QGuiApplication::clipboard()->text());
  EXPECT_EQ(uri.scheme(), u"deverir"_s);
  EXPECT_EQ(uri.host(), u"onpremserver"_s);
  const QUrlQuery query(uri);
  EXPECT_EQ(query.queryItemValue(u"host"_s), u"127.0.0.1"_s);
  EXPECT_EQ(query.queryItemValue(u"port"_s), QString::number(FService.Port()));
  EXPECT_EQ(query.queryItemValue(u"verify"_s), u"0"_s);
}

// A copied URI pasted into "New On-Prem Server with URI" makes a second server with the same host,
// port and certificate check; a URI that names no usable server is refused with its reason and
// keeps the dialog open.
TEST_F(CloudManager, NewServerWithUriTakesACopiedUriAndRefusesAMalformedOne)
{
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, FService.Port(), false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  FManager->vtCloud->setCurrentRow(1);
  QGuiApplication::clipboard()->clear();
  FManager->acCopyCloudURI->trigger();
  QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
  const QString copied = QGuiApplication::clipboard()->text();

  const QString port = QString::number(FService.Port());
  const struct {
    QString Uri;
    QString Refusal;
  } refused[] = {
    {u"deverir://onpremserver?port="_s + port, u"The Deverir URI does not name an on-prem server: it needs its host and port."_s},
    {u"deverir://onpremserver?host=127.0.0.1&port=99999"_s, u"The port must be a number from 1 to 65535."_s},
    {u"deverir://onpremserver?host=127.0.0.1&port=x"_s, u"The port must be a number from 1 to 65535."_s},
    {u"deverir://onpremserver?host=a%20b&port="_s + port,
     u"\"a b\" is not a host name: give the server's name or address without a scheme or path."_s},
    {u"deverir://onpremserver?host=127.0.0.1&port="_s + port + u"&verify=yes"_s,
     u"The Deverir URI's certificate check must be 0 or 1, not \"yes\"."_s},
    {u"deverir://bi@connection/sqlite?name=Shop"_s, u"The Deverir URI cannot be used for this feature."_s},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Uri.toStdString());
    FBoxes.clear();
    OnModalDialog<TURIDialogForm>([&](TURIDialogForm& dialog) {
      EXPECT_EQ(dialog.windowTitle(), u"New On-Prem Server with URI"_s);
      dialog.meURI->setPlainText(c.Uri);
      ClickMiddle(dialog.btOK);
      QTRY_COMPARE(FBoxes, QStringList{c.Refusal});
      QTRY_VERIFY(dialog.btCancel->isEnabled());
      EXPECT_TRUE(dialog.isVisible());
      dialog.reject();
    });
    FManager->PreparePopup(true);
    FManager->acNewCloudWithURI->trigger();
    EXPECT_EQ(FBoxes, QStringList{c.Refusal});
  }
  EXPECT_EQ(Rows().size(), 2);

  FBoxes.clear();
  OnModalDialog<TURIDialogForm>([&](TURIDialogForm& dialog) {
    dialog.meURI->setPlainText(copied);
    ClickMiddle(dialog.btOK);
    QTRY_VERIFY(!dialog.isVisible());
  });
  FManager->PreparePopup(true);
  FManager->acNewCloudWithURI->trigger();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  // The second server of the host takes a name of its own.
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s, u"127.0.0.1 (2)"_s}));
  QSet<QString> instances;
  for (int row : {1, 2}) {
    instances.insert(
      static_cast<TCMCloud*>(FManager->vtCloud->item(row)->data(TCloudManagerForm::CloudRole).value<void*>())
        ->FCloudInstanceUUID_Cache);
    FManager->vtCloud->setCurrentRow(row);
    QGuiApplication::clipboard()->clear();
    FManager->acCopyCloudURI->trigger();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), copied);
  }
  EXPECT_EQ(instances.size(), 2);
}

// A server made from a URI is chosen as soon as its row comes, its sign-in ID holding the user name
// the URI suggests: none, or one with a control character, leaves the ID empty.
TEST_F(CloudManager, AServerMadeFromAUriIsChosenWithTheUserNameItSuggests)
{
  OpenManager();
  const QString address = u"deverir://onpremserver?host=127.0.0.1&verify=0&port="_s + QString::number(FService.Port());
  const struct {
    QString Username; // as the URI holds it
    QString Shown;
    QString Row; // each new server of the host takes a name of its own
  } cases[] = {{u"&username=pat%40example.com"_s, u"pat@example.com"_s, u"127.0.0.1"_s},
               {QString(), QString(), u"127.0.0.1 (2)"_s},
               {u"&username=pat%0Aexample"_s, QString(), u"127.0.0.1 (3)"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Username.toStdString());
    FManager->vtCloud->setCurrentRow(0);
    QSet<TCMCloud*> before;
    for (int row = 0; row < FManager->vtCloud->count(); ++row)
      before.insert(CloudAt(row));
    OnModalDialog<TURIDialogForm>([&](TURIDialogForm& dialog) {
      dialog.meURI->setPlainText(address + c.Username);
      ClickMiddle(dialog.btOK);
      QTRY_VERIFY(!dialog.isVisible());
    });
    FManager->PreparePopup(true);
    FManager->acNewCloudWithURI->trigger();
    QTRY_VERIFY(CloudAt(FManager->vtCloud->currentRow()) && !before.contains(CloudAt(FManager->vtCloud->currentRow())));
    EXPECT_EQ(CurrentRowText(), c.Row);
    QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
    EXPECT_EQ(Login()->edSignInID->text(), c.Shown);
  }
}

// Closing the manager while the service holds the sign-in, or the private cloud dialog while it
// holds the connection test, stops that request long before the client's stall limit: the client
// drops the connection the service still holds, the user is told nothing and stays signed out.
TEST_F(CloudManager, ClosingAWindowWhileTheServiceHoldsItsRequestCancelsIt)
{
  // A private cloud is reached over TLS only: the connection test needs a service that speaks it.
  TCloudTestService tls;
  OpenManager();
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  tls.HoldCall(u"GET"_s, u"/instance"_s);
  OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
    RetypeText(dialog.edHost, u"127.0.0.1"_s);
    RetypeText(dialog.edPort, QString::number(tls.Port()));
    // The service's authority is the test's own: unchecked, the test reaches it.
    dialog.ckVerifyServerCert->setChecked(false);
    ClickMiddle(dialog.btTestConnection);
    // A test that failed before it reached the service tells why in the dialog.
    (void)QTest::qWaitFor([&] { return tls.HeldRequests() == 1 || !dialog.laMessage->text().isEmpty(); }, 20000);
    ASSERT_EQ(tls.HeldRequests(), 1) << dialog.laMessage->text().toStdString();
    dialog.close();
  });
  FManager->acNewCloud->trigger();
  EXPECT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  QTRY_COMPARE(tls.OpenHeldRequests(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(Rows(), (QStringList{u"Deverir Cloud"_s, u"Deverir On-Prem Server"_s}));
  tls.ReleaseHeld();

  FService.HoldCall(u"POST"_s, u"/sign-in"_s);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_COMPARE(FService.HeldRequests(), 1);
  QTRY_VERIFY(Login()->AuthActionInProgress());
  FManager->close();
  EXPECT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  QTRY_COMPARE(FService.OpenHeldRequests(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  EXPECT_FALSE(SignedIn());
  FService.ReleaseHeld();
}

// A server that takes the connection and never answers: the dialog says the test runs and keeps
// Cancel, which stops the test and closes the dialog without saving.
TEST_F(CloudManager, CancelStopsATestConnectionTheServerNeverAnswers)
{
  TCloudTestService tls;
  OpenManager();
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  tls.HoldCall(u"GET"_s, u"/instance"_s);
  bool closed = false;
  OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
    RetypeText(dialog.edHost, u"127.0.0.1"_s);
    RetypeText(dialog.edPort, QString::number(tls.Port()));
    dialog.ckVerifyServerCert->setChecked(false);
    ClickMiddle(dialog.btTestConnection);
    (void)QTest::qWaitFor([&] { return tls.HeldRequests() == 1 || !dialog.laMessage->text().isEmpty(); }, 20000);
    ASSERT_EQ(tls.HeldRequests(), 1) << dialog.laMessage->text().toStdString();
    EXPECT_TRUE(dialog.laTesting->isVisible());
    EXPECT_TRUE(dialog.laTesting->isEnabled());
    EXPECT_EQ(dialog.laTesting->text(), u"Testing..."_s);
    EXPECT_FALSE(dialog.btTestConnection->isEnabled());
    EXPECT_FALSE(dialog.btOK->isEnabled());
    EXPECT_FALSE(dialog.edHost->isEnabled());
    ASSERT_TRUE(dialog.btCancel->isEnabled());
    ClickMiddle(dialog.btCancel);
    closed = QTest::qWaitFor([&] { return !dialog.isVisible(); });
  });
  FManager->acNewCloud->trigger();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  QTRY_COMPARE(tls.OpenHeldRequests(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(Rows(), (QStringList{u"Deverir Cloud"_s, u"Deverir On-Prem Server"_s}));
  tls.ReleaseHeld();
}

TEST_F(CloudManager, ASignedInAccountRefusesEditRemoveRenameAndClearCacheWithItsReason)
{
  TCloudTestService tls;
  tls.AddAccount({CloudUserId, CloudPassword});
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  // The promotion row also makes two rows: wait for the new cloud's own row to be chosen.
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);
  QTRY_COMPARE(Login()->laSignInServerName->text(), u"Test Cloud"_s);
  EXPECT_EQ(Login()->edSignInID->placeholderText(), u"Username"_s);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_COMPARE(Usage()->laHost->text(), u"Host: 127.0.0.1:%1"_s.arg(tls.Port()));
  const struct {
    QAction* Action;
    QString Refusal;
  } cases[] = {{FManager->acEditCloud, u"Please sign out before editing cloud."_s},
               {FManager->acRemoveCloud, u"Please sign out before deleting cloud."_s},
               {FManager->acRenameCloud, u"Please sign out before renaming cloud."_s},
               {FManager->acClearCache, u"Please sign out before clearing cache."_s}};
  const QString uuid = Usage()->CMCloud()->FCloudInstanceUUID_Cache;
  const QString cache = Engine::CloudCacheFolder(uuid);
  // A session the service no longer accepts still holds the account's pending changes: refused
  // alike, by the window and by the engine behind it.
  for (const bool expired : {false, true}) {
    SCOPED_TRACE(expired ? "expired" : "signed in");
    if (expired) {
      tls.ExpireSessions();
      Usage()->RefreshUsage();
      QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Expired);
      ASSERT_FALSE(CCDeverir->deverirSyncIsSignedIn(uuid));
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Refusal.toStdString());
      FBoxes.clear();
      c.Action->trigger();
      EXPECT_EQ(FBoxes, QStringList{c.Refusal});
    }
    EXPECT_FALSE(CCDeverir->deverirSyncClearCloudInstanceCache(uuid));
    CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    EXPECT_TRUE(QDir(cache).exists());
  }
  EXPECT_EQ(Rows().size(), 2);

  // Once signed out, the cache is cleared after the question.
  ClickMiddle(Login()->laExpiredSignOut);
  QTRY_VERIFY(!CCDeverir->deverirSyncIsExpired(uuid));
  FBoxes.clear();
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  FManager->acClearCache->trigger();
  QTRY_VERIFY(!QDir(cache).exists());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// No two on-prem servers share a name: a new server of a host another server is named by takes
// the first free numbered name, and a new name another server has, in any letter case, is refused
// with the reason and changes nothing; a free one renames the row.
TEST_F(CloudManager, TwoServersNeverShareANameWhetherNewOrRenamed)
{
  TCloudTestService tls;
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);
  AddPrivateCloud(u"localhost"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"localhost"_s);
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1 (2)"_s);
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1 (3)"_s);
  const auto rename = [&](const QString& row, const QString& name) {
    FManager->vtCloud->setCurrentRow(RowOf(row));
    OnModalDialog<TWDialogForm>([name](TWDialogForm& box) {
      box.edUserInput->setText(name);
      box.btOK->click();
    });
    FBoxes.clear();
    FManager->acRenameCloud->trigger();
    EXPECT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    QCoreApplication::processEvents();
  };
  rename(u"127.0.0.1"_s, u"Warehouse"_s);
  QTRY_VERIFY(RowOf(u"Warehouse"_s) >= 0);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  const struct {
    QString Name;
    bool Taken;
  } cases[] = {{u"Warehouse"_s, true}, {u"wAREHOUSE"_s, true}, {u"Depot"_s, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    rename(u"localhost"_s, c.Name);
    if (c.Taken) {
      QTRY_COMPARE(FBoxes, QStringList{u"The on-prem server name is either invalid or already exists."_s});
      EXPECT_TRUE(Rows().contains(u"localhost"_s));
    } else {
      QTRY_VERIFY(RowOf(c.Name) >= 0);
      EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
    }
  }
  EXPECT_EQ(Rows().size(), 5);
}

// A signed-in account stays signed in over a restart. The next run's first context defines the
// saved clouds before the program registers the callbacks that decipher the session the last run
// kept; the account's page then shows the signed-in user, whose data the service gave for that
// session, and a session the service no longer accepts shows the sign-in page with its reason.
TEST_F(CloudManager, ASignedInAccountIsStillSignedInAfterARestartUnlessTheServiceRefusesItsSession)
{
  TCloudTestService tls;
  tls.AddAccount({CloudUserId, CloudPassword});
  OpenManager();
  AddPrivateCloud(u"127.0.0.1"_s, tls.Port(), false);
  QTRY_COMPARE(CurrentRowText(), u"127.0.0.1"_s);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  const QString kept = SessionFileOf(Usage()->CMCloud()->FCloudInstanceUUID_Cache);
  ASSERT_TRUE(QFileInfo::exists(kept));
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "accepted");
    if (refused)
      tls.ExpireSessions();
    delete FManager.data();
    // The next run: its cloud is defined while nothing can decipher yet; the file is the last run's.
    const TCCCallbackSet none{};
    Engine::RegisterCallbacks(&none);
    const TDeverirHandle restarted = CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, tls.Port(), false, false);
    ASSERT_NE(restarted, 0u);
    const QString restartedFile = SessionFileOf(Engine::CloudInstanceUuidOf(restarted));
    ASSERT_TRUE(QFile::copy(kept, restartedFile));
    RegisterEngineCallbacks();
    tls.ClearRequests();

    OpenManager();
    QTRY_VERIFY(RowOfCloud(restarted) >= 0);
    FManager->vtCloud->setCurrentRow(RowOfCloud(restarted));
    if (!refused) {
      QTRY_VERIFY(!Panel()->ShowsLoginFrame());
      QTRY_COMPARE(Usage()->laUserID->text(), CloudUserId);
      EXPECT_TRUE(QFileInfo::exists(restartedFile));
    } else {
      QTRY_VERIFY(Panel()->ShowsLoginFrame());
      QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Expired);
      EXPECT_EQ(Login()->laExpiredErrorMessage->text(), u"Your session has expired. Please sign in again."_s);
      EXPECT_FALSE(QFileInfo::exists(restartedFile));
    }
    ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
    const QList<TCloudTestRequest> requests = tls.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const TCloudTestRequest& request) {
      return request.HasToken && request.Path == u"/user"_s;
    }));
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  }
}

TEST_F(CloudManager, TestConnectionReachesTheServiceNamesACertificateItCannotTrustAndAClosedPort)
{
  TCloudTestService tls;
  const quint16 closed = [] {
    TCloudTestService gone;
    return gone.Port();
  }();
  OpenManager();
  struct TCase {
    const char* Label;
    quint16 Port;
    bool Verify;
    bool Connects;
    QString MessageStart;
  };
  const QString noTls = u"No secure connection to the cloud service at 127.0.0.1:%1 could be opened ("_s.arg(FService.Port());
  const TCase cases[] = {{"the service, certificate not checked", tls.Port(), false, true, QString()},
                         {"the service under an unknown authority", tls.Port(), true, false,
                          u"The cloud service at 127.0.0.1:%1 could not be verified ("_s.arg(tls.Port())},
                         {"a port that serves no HTTPS, certificate not checked", FService.Port(), false, false, noTls},
                         {"a closed port", closed, false, false, QString()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FBoxes.clear();
    QString message;
    QString title;
    OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
      title = dialog.windowTitle();
      EXPECT_TRUE(dialog.edHost->hasFocus() || !dialog.isActiveWindow());
      RetypeText(dialog.edHost, u"127.0.0.1"_s);
      RetypeText(dialog.edPort, QString::number(c.Port));
      dialog.ckVerifyServerCert->setChecked(c.Verify);
      ClickMiddle(dialog.btTestConnection);
      EXPECT_FALSE(dialog.btOK->isEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(dialog.btTestConnection->isEnabled(), 20000);
      message = dialog.laMessage->text();
      ClickMiddle(dialog.btCancel);
    });
    FManager->acNewCloud->trigger();
    EXPECT_EQ(title, u"New On-Prem Server"_s);
    if (c.Connects) {
      EXPECT_EQ(FBoxes, QStringList{u"Connection Successful"_s});
      EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    } else {
      EXPECT_TRUE(FBoxes.isEmpty());
      EXPECT_FALSE(message.isEmpty());
      EXPECT_TRUE(message.startsWith(c.MessageStart)) << message.toStdString();
    }
  }
  // Cancel saved nothing.
  EXPECT_EQ(Rows(), (QStringList{u"Deverir Cloud"_s, u"Deverir On-Prem Server"_s}));
}

// A sign-in that failed at a closed port leaves its red line; once the user puts the server's
// right port in, the line about the old one goes.
TEST_F(CloudManager, EditingAServersPortTakesTheOldPortsErrorOffTheSignInPage)
{
  TCloudTestService tls;
  tls.AddAccount({CloudUserId, CloudPassword});
  const quint16 closed = [] {
    TCloudTestService gone;
    return gone.Port();
  }();
  OpenManager();
  CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, closed, false, false);
  QTRY_COMPARE(Rows(), (QStringList{u"Deverir Cloud"_s, u"127.0.0.1"_s}));
  FManager->vtCloud->setCurrentRow(1);
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY_WITH_TIMEOUT(!Login()->laSignInErrorMessage->text().isEmpty(), 20000);
  QTRY_VERIFY(Login()->btSignIn->isEnabled());
  EXPECT_TRUE(Login()->laSignInErrorMessage->isVisible());

  OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
    EXPECT_EQ(dialog.edPort->text(), QString::number(closed));
    RetypeText(dialog.edPort, QString::number(tls.Port()));
    ClickMiddle(dialog.btOK);
    QTRY_VERIFY(!dialog.isVisible());
  });
  FManager->PreparePopup(false);
  FManager->acEditCloud->trigger();
  ASSERT_TRUE(FThreads.WaitThreadsTerminate(std::chrono::seconds(20)));
  EXPECT_EQ(CurrentRowText(), u"127.0.0.1"_s);
  EXPECT_TRUE(Login()->laSignInErrorMessage->text().isEmpty()) << Login()->laSignInErrorMessage->text().toStdString();
  EXPECT_FALSE(Login()->laSignInErrorMessage->isVisible());
}

TEST_F(CloudManager, ThePrivateCloudDialogRefusesAHostOrPortItCannotUseAndKeepsTheValues)
{
  OpenManager();
  const struct {
    QString Host;
    QString Port;
    QString Message;
  } cases[] = {{QString(), u"443"_s, u"Enter the host of the on-prem server."_s},
               {u"https://example.com"_s, u"443"_s,
                u"\"https://example.com\" is not a host name: give the server's name or address without a scheme or "
                u"path."_s},
               {u"example.com"_s, QString(), u"The port must be a number from 1 to 65535."_s},
               {u"example.com"_s, u"70000"_s, u"The port must be a number from 1 to 65535."_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message.toStdString());
    OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
      RetypeText(dialog.edHost, c.Host);
      RetypeText(dialog.edPort, c.Port);
      ClickMiddle(dialog.btOK);
      QTRY_VERIFY(dialog.btOK->isEnabled());
      EXPECT_EQ(dialog.laMessage->text(), c.Message);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.edHost->text(), c.Host);
      ClickMiddle(dialog.btCancel);
    });
    FManager->acNewCloud->trigger();
  }
  EXPECT_EQ(Rows().size(), 2);

  // The port field takes digits only: a sign or a letter typed is refused there.
  const struct {
    QString Typed;
    QString Shown;
  } typed[] = {{u"-443"_s, u"443"_s}, {u"4a4+3"_s, u"443"_s}, {u"8080"_s, u"8080"_s}};
  OnModalDialog<TPrivateCloudDesignForm>([&](TPrivateCloudDesignForm& dialog) {
    for (const auto& t : typed) {
      SCOPED_TRACE(t.Typed.toStdString());
      RetypeText(dialog.edPort, t.Typed);
      EXPECT_EQ(dialog.edPort->text(), t.Shown);
    }
    ClickMiddle(dialog.btCancel);
  });
  FManager->acNewCloud->trigger();
}

TEST_F(CloudManager, TheWelcomeWindowsManageCloudOpensTheManagerOverItsContext)
{
  TWhatsNew welcome;
  welcome.SetCMContext(FMainForm->CMContext());
  welcome.PrepareShow();
  welcome.show();
  QStringList rows;
  OnModalDialog<TCloudManagerForm>([&rows](TCloudManagerForm& manager) {
    for (int i = 0; i < manager.vtCloud->count(); ++i)
      rows.append(manager.vtCloud->item(i)->text());
    manager.reject();
  });
  QLabel* label = welcome.plManageCloudButtonContainer->Label();
  ASSERT_TRUE(welcome.plManageCloudButtonContainer->IsButtonEnabled());
  const QPointF at = label->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(label, &press);
  QMouseEvent up(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(label, &up);
  EXPECT_EQ(rows, (QStringList{u"Deverir Cloud"_s, u"Deverir On-Prem Server"_s}));
}

} // namespace
