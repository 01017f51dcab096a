// The usage frame of a signed-in account as the user reads it, against the tests' cloud service:
// the plan and date lines, the units text and the bar for each case of the plan and quota, a
// failed fetch, the avatar changed and removed (read back from the service), and signing out,
// which asks first while changes wait for upload.
#include "ObjectTypes.h"
#include "src/cloud/CloudFormsFixture.h"

#include "cloud/CloudMembersAvatar.h"
#include "cloud/CloudUsagePersonalProfile.h"
#include "engine/LibCC.h"
#include "forms/WDialogForm.h"
#include "theme/ThemePalette.h"
#include "store/EngineObjectStore.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "cloud/WaitingDialogForm.h"
#include "support/ImageChecks.h"
#include "support/OnScreen.h"
#include "support/OpenedUrls.h"
#include "support/Waiting.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <thread>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

class CloudUsage : public CloudFormsFixture {
protected:
  // A click on the box of a toggle.
  static void Tick(QCheckBox* toggle)
  {
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, toggle->height() / 2));
  }
  void SignInToUsage()
  {
    OpenManager();
    SignInAs(CloudUserId, CloudPassword);
    QTRY_VERIFY(!Panel()->ShowsLoginFrame());
    QTRY_VERIFY(!Usage()->UsageActionInProgress());
  }
};

struct TQuotaCase {
  const char* Label;
  QJsonObject Usage;
  QString Plan;
  QString Units;
  double BarShare; // of the track's width
  bool Alarm;
  QString Connections;
};

TEST_F(CloudUsage, ThePlanTheUnitsTextAndTheBarFollowEachCaseOfTheQuota)
{
  const TQuotaCase cases[] = {
    {"a third used, basic plan",
     {{u"used"_s, 30}, {u"total"_s, 100}, {u"connections"_s, 30}, {u"planKind"_s, 0}},
     u"Usage - Deverir Cloud Basic Plan"_s,
     u"30 of 100 Units Used"_s,
     0.3,
     false,
     u"30 Units"_s},
    {"nothing used, pro plan",
     {{u"used"_s, 0}, {u"total"_s, 100}, {u"planKind"_s, 1}},
     u"Usage - Deverir Cloud Pro Plan"_s,
     u"0 of 100 Units Used"_s,
     0.0,
     false,
     u"0 Unit"_s},
    {"no total",
     {{u"used"_s, 5}, {u"total"_s, 0}, {u"connections"_s, 5}, {u"planKind"_s, 7}},
     u"Usage"_s,
     u"5 of 0 Units Used"_s,
     0.0,
     false,
     u"5 Units"_s},
    {"over the limit",
     {{u"used"_s, 150}, {u"total"_s, 100}, {u"connections"_s, 150}, {u"status"_s, 2}},
     u"Usage"_s,
     u"150 of 100 Units Used"_s,
     1.5,
     true,
     u"150 Units"_s},
    {"kinds short of the total used",
     {{u"used"_s, 10}, {u"total"_s, 20}, {u"connections"_s, 1}, {u"queries"_s, 6}, {u"status"_s, 1}},
     u"Usage"_s,
     u"10 of 20 Units Used (Including 3 unsupported)"_s,
     0.5,
     false,
     u"1 Unit"_s},
  };
  SignInToUsage();
  for (const TQuotaCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FService.SetUsage(c.Usage);
    Usage()->RefreshUsage();
    EXPECT_EQ(Usage()->laUnitDescription->text(), u"Loading..."_s);
    EXPECT_EQ(Usage()->FConnectionItem->Subtitle(), u"--"_s);
    QTRY_VERIFY(!Usage()->UsageActionInProgress());
    EXPECT_EQ(Usage()->laPlanType->text(), c.Plan);
    EXPECT_EQ(Usage()->laUnitDescription->text(), c.Units);
    const int track = Usage()->plTotalUnit->width();
    const int used = int(std::floor(c.BarShare * track));
    EXPECT_NEAR(Usage()->plUsedUnit->property("usedWidth").toInt(), used, 1);
    EXPECT_NEAR(Usage()->plUsedUnit->width(), std::min(track, used), 1);
    EXPECT_EQ(Usage()->laUnitDescription->palette().color(QPalette::WindowText) ==
                ThemeQColor(TThemeColor::CloudErrorText),
              c.Alarm);
    EXPECT_EQ(Usage()->FConnectionItem->Subtitle(), c.Connections);
    EXPECT_EQ(Usage()->FProjectItem->Title(), u"You have 0 Project(s)"_s);
  }
}

// Without a usage given by the test the service counts the units of the projects the account owns:
// the frame shows those units and the plan's, each kind's count, and an object of a kind the frame
// has no item for in the bracket. Another owner's project counts for its owner alone.
TEST_F(CloudUsage, TheUnitsAreThoseOfTheObjectsInTheAccountsOwnProjects)
{
  FService.AddAccount({u"colleague@example.com"_s, CloudPassword});
  const QString own = FService.AddProject(CloudUserId, u"Sales Team"_s);
  FService.AddObject(own, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, QByteArray("{}")});
  FService.AddObject(own, {QString(), u"connection"_s, u"Orders"_s, 1, QByteArray("{}")});
  FService.AddObject(own, {QString(), u"aiAction"_s, u"Weekly"_s, 1, QByteArray("{}")});
  FService.AddGroup(own, u"Archive"_s);
  const QString shared = FService.AddProject(u"colleague@example.com"_s, u"Support"_s);
  FService.AddMember(shared, {FService.Account(CloudUserId).UserUuid, CloudUserId, 2, true});
  FService.AddObject(shared, {QString(), u"chartsWorkspace"_s, u"Tickets"_s, 1, QByteArray("{}")});
  SignInToUsage();
  EXPECT_EQ(Usage()->laUnitDescription->text(), u"4 of 100 Units Used (Including 1 unsupported)"_s);
  const int track = Usage()->plTotalUnit->width();
  EXPECT_NEAR(Usage()->plUsedUnit->width(), track * 4 / 100, 1);
  EXPECT_EQ(Usage()->FChartsWorkspaceItem->Subtitle(), u"1 Unit"_s);
  EXPECT_EQ(Usage()->FConnectionItem->Subtitle(), u"1 Unit"_s);
  EXPECT_EQ(Usage()->FVGroupItem->Subtitle(), u"1 Unit"_s);
  EXPECT_EQ(Usage()->FQueryItem->Subtitle(), u"0 Unit"_s);
}

// "Pipelines" shows, first in the second row, only where the instance lists pipelines among its
// features; elsewhere "Snippets", "Virtual Groups" and "Personal Profile" stand one column left.
TEST_F(CloudUsage, ThePipelinesItemFollowsTheInstancesFeatures)
{
  const struct {
    const char* Label;
    QStringList Features;
    bool Pipelines;
  } cases[] = {
    {"pipelines offered", {u"projects"_s, u"pipelines"_s}, true},
    {"no features", {}, false},
    {"other features only", {u"projects"_s, u"activities"_s, u"identityProvider"_s}, false},
    {"a name differing in letter case", {u"Pipelines"_s}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FService.SetFeatures(c.Features);
    SignInToUsage();
    // Every fetch of the instance information made since the change has answered.
    FThreads.WaitThreadsTerminate();
    TCloudUsageFrame* usage = Usage();
    const QString uuid = usage->CMCloud()->FCloudInstanceUUID_Cache;
    EXPECT_EQ(CCDeverir->deverirSyncFeatureIsSupported(uuid, AppFeatureCloudPipeline), c.Pipelines);
    EXPECT_FALSE(CCDeverir->deverirSyncFeatureIsSupported(uuid, AppFeatureMySQL));
    QTRY_COMPARE(usage->FPipelineItem->isVisibleTo(usage), c.Pipelines);
    QTRY_COMPARE((c.Pipelines ? usage->FPipelineItem : usage->FSnippetItem)->x(), usage->FConnectionItem->x());
    const QList<TUsageItem*> firstRow = {usage->FConnectionItem, usage->FQueryItem, usage->FModelItem,
                                         usage->FChartsWorkspaceItem};
    QList<TUsageItem*> secondRow = {usage->FSnippetItem, usage->FVGroupItem, usage->FPersonalProfileQuotaItem};
    if (c.Pipelines)
      secondRow.prepend(usage->FPipelineItem);
    for (int i = 0; i < secondRow.size(); ++i) {
      EXPECT_EQ(secondRow[i]->x(), firstRow[i]->x()) << secondRow[i]->Title().toStdString();
      EXPECT_GT(secondRow[i]->y(), firstRow[i]->y()) << secondRow[i]->Title().toStdString();
    }
    delete FManager.data();
    FThreads.WaitThreadsTerminate();
    Engine::CloudSignOut(uuid);
  }
}

TEST_F(CloudUsage, TheDateLineNamesItsKindAndAFailedFetchShowsDashesAndItsMessage)
{
  SignInToUsage();
  FService.SetUsage({{u"dateKind"_s, 3}, {u"date"_s, 0}});
  Usage()->RefreshUsage();
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  EXPECT_EQ(Usage()->laExpiryDate->text(), u"Next Payment Date: N/A"_s);
  FService.SetUsage({{u"dateKind"_s, 1}, {u"date"_s, 1700000000}});
  Usage()->RefreshUsage();
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  EXPECT_TRUE(Usage()->laExpiryDate->text().startsWith(u"Expiry Date: "_s))
    << Usage()->laExpiryDate->text().toStdString();
  EXPECT_TRUE(Usage()->laExpiryDate->text().endsWith(u"2023"_s));

  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/user"_s);
  Usage()->RefreshUsage();
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  EXPECT_EQ(Usage()->laPlanType->text(), u"--"_s);
  EXPECT_EQ(Usage()->laUnitDescription->text(), u"--"_s);
  EXPECT_FALSE(Usage()->laUsageErrorMessage->text().isEmpty());
  EXPECT_EQ(Usage()->plUsedUnit->width(), 0);
}

// Another window's fetch of the account data, or of the instance's information, is told to the
// frame, which then shows what it brought: the new units, the features' items, or a failure.
TEST_F(CloudUsage, TheFrameFollowsTheFetchesOfOtherWindowsThatTheEngineTellsOf)
{
  SignInToUsage();
  ASSERT_FALSE(Usage()->FPipelineItem->isVisibleTo(Usage()));
  const QString uuid = Usage()->CMCloud()->FCloudInstanceUUID_Cache;

  FService.SetUsage({{u"used"_s, 40}, {u"total"_s, 100}, {u"connections"_s, 40}});
  CCDeverir->deverirSyncFetchUserInfoAndQuotaAsync(uuid);
  QTRY_COMPARE(Usage()->laUnitDescription->text(), u"40 of 100 Units Used"_s);
  EXPECT_EQ(Usage()->FConnectionItem->Subtitle(), u"40 Units"_s);

  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/user/quota"_s);
  CCDeverir->deverirSyncFetchUserInfoAndQuotaAsync(uuid);
  QTRY_COMPARE(Usage()->laUsageErrorMessage->text(), u"The project store is not reachable."_s);
  EXPECT_EQ(Usage()->laUnitDescription->text(), u"--"_s);
  EXPECT_EQ(Usage()->laPlanType->text(), u"--"_s);
  CCDeverir->deverirSyncFetchUserInfoAndQuotaAsync(uuid);
  QTRY_COMPARE(Usage()->laUnitDescription->text(), u"40 of 100 Units Used"_s);
  EXPECT_TRUE(Usage()->laUsageErrorMessage->text().isEmpty());

  FService.SetFeatures({u"projects"_s, u"pipelines"_s});
  CCDeverir->qwsFetchCloudInstanceInfoAsync(uuid);
  QTRY_VERIFY(Usage()->FPipelineItem->isVisibleTo(Usage()));
  QTRY_COMPARE(Usage()->FPipelineItem->x(), Usage()->FConnectionItem->x());
}

// "Manage Account" opens the account web page the instance's information names.
TEST_F(CloudUsage, ManageAccountOpensTheInstancesAccountPage)
{
  TOpenedUrls opened;
  SignInToUsage();
  ClickMiddle(Usage()->laManageAccount);
  QTRY_COMPARE(opened.Urls, QList<QUrl>{QUrl(u"https://example.com/"_s)});
}

// "You have %s Project(s)" counts the projects of the program's list that the user owns, not
// those shared with them, and follows the list when a project comes.
TEST_F(CloudUsage, TheProjectCountIsOfTheUsersOwnListedProjectsAndFollowsTheList)
{
  FService.AddAccount({u"colleague@example.com"_s, CloudPassword});
  FService.AddProject(CloudUserId, u"Sales Team"_s);
  FService.AddProject(CloudUserId, u"Finance"_s);
  const QString shared = FService.AddProject(u"colleague@example.com"_s, u"Support"_s);
  FService.AddMember(shared, {FService.Account(CloudUserId).UserUuid, CloudUserId, 2, true});
  SignInToUsage();
  QTRY_COMPARE(Usage()->FProjectItem->Title(), u"You have 2 Project(s)"_s);

  FService.AddProject(CloudUserId, u"Marketing"_s);
  // The project list fetched again, as the lists of the program fetch it.
  ASSERT_TRUE(LibCC::fetchCloudChildren(FContext.Handle(), Usage()->CMCloud()->CCHandle()));
  QTRY_COMPARE(Usage()->FProjectItem->Title(), u"You have 3 Project(s)"_s);
}

// A picture file of that kind and size, its name ending as given.
QString PictureFile(const QTemporaryDir& dir, const char* format, QSize size, const QString& name)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const QString path = dir.filePath(name);
  EXPECT_TRUE(image.save(path, format));
  return path;
}

TEST_F(CloudUsage, AnAvatarIsTakenByItsBytesCroppedAndCappedAndAnyOtherFileIsRefusedBeforeUpload)
{
  QTemporaryDir dir;
  const struct {
    const char* Label;
    QString File;
    QSize Expected; // empty: refused
  } cases[] = {
    {"a large JPEG named .png", PictureFile(dir, "JPEG", {2000, 1500}, u"photo.png"_s), {960, 960}},
    {"a bitmap taller than wide", PictureFile(dir, "BMP", {300, 500}, u"tall.bmp"_s), {300, 300}},
    {"a GIF",
     [&] {
       // One pixel, as no writer of GIF files is at hand.
       static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                 "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
       QFile file(dir.filePath(u"dot.gif"_s));
       file.open(QIODevice::WriteOnly);
       file.write(gif, sizeof(gif) - 1);
       return file.fileName();
     }(),
     {1, 1}},
    {"a PNG", PictureFile(dir, "PNG", {64, 64}, u"small.png"_s), {64, 64}},
    {"a text named .png",
     [&] {
       QFile text(dir.filePath(u"notes.png"_s));
       text.open(QIODevice::WriteOnly);
       text.write("not a picture");
       return text.fileName();
     }(),
     {}},
  };
  SignInToUsage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FBoxes.clear();
    const int revision = FService.Account(CloudUserId).AvatarRevision;
    Usage()->ChooseAvatarFile = [&c](QWidget*) { return c.File; };
    ClickMiddle(Usage()->imgUserAvatar);
    if (c.Expected.isEmpty()) {
      EXPECT_EQ(FBoxes, QStringList{u"Invalid File Type"_s});
      EXPECT_EQ(FService.Account(CloudUserId).AvatarRevision, revision);
      EXPECT_TRUE(Usage()->plUserInfo->isEnabled());
      continue;
    }
    QTRY_COMPARE(FService.Account(CloudUserId).AvatarRevision, revision + 1);
    QTRY_VERIFY(Usage()->plUserInfo->isEnabled());
    EXPECT_EQ(QImage::fromData(FService.Account(CloudUserId).AvatarPng).size(), c.Expected);
    QTRY_COMPARE(Usage()->imgUserAvatar->property("avatarSize").toSize(), c.Expected);
  }

  Usage()->PopupMenuAvatar->popup(Usage()->imgUserAvatar->mapToGlobal(QPoint()));
  Usage()->acRemoveAvatar->trigger();
  QTRY_VERIFY(FService.Account(CloudUserId).AvatarPng.isEmpty());
  QTRY_VERIFY(Usage()->plUserInfo->isEnabled());
  Usage()->PopupMenuAvatar->close();
  // The default user picture takes the place of the last avatar, a flat colour, and is no flat
  // disc either: more than one colour lies within the disc.
  const auto coloursInDisc = [&] {
    const QImage disc = DrawnAlone(Usage()->imgUserAvatar, 1);
    QSet<QRgb> colours;
    for (int y = disc.height() / 4; y < disc.height() * 3 / 4; ++y)
      for (int x = disc.width() / 4; x < disc.width() * 3 / 4; ++x)
        colours.insert(disc.pixel(x, y));
    return colours.size();
  };
  QTRY_VERIFY(coloursInDisc() > 1);
}

// The account's avatar and the default avatar are discs of one size, filling the avatar's place,
// each drawn from pixels of the density it is drawn at: at 2x an avatar of one-pixel stripes
// keeps its stripes.
TEST_F(CloudUsage, TheAvatarAndTheDefaultAvatarAreDiscsOfOneSizeAtEachDensity)
{
  SignInToUsage();
  QWidget* avatar = Usage()->imgUserAvatar;
  const auto expectFilledDisc = [&](const char* which) {
    for (const qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(which) + (ratio > 1 ? " 2x" : " 1x"));
      const QRect drawn = PaintedBounds(DrawnAlone(avatar, ratio));
      const QRect place(QPoint(), avatar->size() * ratio);
      // Within a point on each side: the soft edge of a disc.
      const int edge = qRound(2 * ratio);
      EXPECT_LE(std::abs(drawn.width() - place.width()), edge) << drawn.width() << " of " << place.width();
      EXPECT_LE(std::abs(drawn.height() - place.height()), edge) << drawn.height() << " of " << place.height();
      EXPECT_LE((drawn.center() - place.center()).manhattanLength(), edge);
    }
  };
  expectFilledDisc("default");

  QTemporaryDir dir;
  const QString file = dir.filePath(u"stripes.png"_s);
  const int side = avatar->width() * 2;
  ASSERT_TRUE(PixelStripes(side).save(file));
  Usage()->ChooseAvatarFile = [&file](QWidget*) { return file; };
  ClickMiddle(avatar);
  QTRY_COMPARE(avatar->property("avatarSize").toSize(), QSize(side, side));
  expectFilledDisc("uploaded");
  const QImage sharp = DrawnAlone(avatar, 2);
  EXPECT_GT(StripeEdges(sharp, sharp.rect()), side / 2);
}

// The sign-in's own requests (sync, avatar) may still be on their way at sign-out; their refusal
// afterwards must not turn the sign-in page into the expired one.
TEST_F(CloudUsage, SigningOutShowsTheSignInPageAndAsksFirstWhileChangesWaitForUpload)
{
  SignInToUsage();
  TCMCloud* cloud = Usage()->CMCloud();
  for (const auto& [count, start] : {std::pair{int64_t(3), u"3 changes have not been uploaded yet."_s},
                                     std::pair{int64_t(1), u"1 change has not been uploaded yet."_s}}) {
    Engine::WriteValue(cloud->CCHandle(), Engine::CloudProp::PendingCount, count);
    QString question;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      question = box.laMessage->text();
      box.btCancel->click();
    });
    ClickMiddle(Usage()->laSignOut);
    EXPECT_TRUE(question.startsWith(start)) << question.toStdString();
    EXPECT_TRUE(SignedIn());
    EXPECT_TRUE(Usage()->plBottom->isEnabled());
  }

  Engine::WriteValue(cloud->CCHandle(), Engine::CloudProp::PendingCount, int64_t(0));
  ClickMiddle(Usage()->laSignOut);
  QTRY_VERIFY(Panel()->ShowsLoginFrame());
  EXPECT_FALSE(SignedIn());
  EXPECT_EQ(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
  EXPECT_TRUE(Login()->edSignInID->text().isEmpty());
  QTRY_COMPARE(Usage()->laUserName->text(), u"--"_s);
}

// A sign-out while the account's upload runs waits in a box; its Cancel keeps the account signed
// in with the change still waiting.
TEST_F(CloudUsage, SigningOutDuringAnUploadWaitsInABoxThatCancels)
{
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  Engine::RegisterServerTypes();
  const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
  const TDeverirHandle stored =
    Engine::ConnectionFromJson(scratch, {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind(0))}});
  const QByteArray content = QJsonDocument(Engine::ConnectionToJson(stored)).toJson();
  Engine::DestroyObject(scratch);
  const QString object = FService.AddObject(project, {QString(), u"connection"_s, u"Warehouse"_s, 1, content});
  SignInToUsage();
  TCMCloud* cloud = Usage()->CMCloud();
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(cloud->CCHandle(), true, false, false, nullptr));
  TDeverirHandle server = 0;
  for (const TDeverirHandle p : Engine::ReadChildren(cloud->CCHandle(), Engine::CloudProp::Children))
    for (const TDeverirHandle child : Engine::ReadChildren(p, Engine::ProjectProp::Children))
      server = child;
  ASSERT_NE(server, 0u);
  const QString upload = u"/projects/"_s + project + u"/objects/upload"_s;
  FService.FailCall(TCloudFault::NoAnswer, u"POST"_s, upload);
  std::thread change([&] { Engine::KeepCloudConnectionChange(FContext.Handle(), server); });
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.FaultsLeft(u"POST"_s, upload) == 0; }));
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) { (box.btYes->isVisible() ? box.btYes : box.btOK)->click(); });
  ClickMiddle(Usage()->laSignOut);
  QTRY_VERIFY(Usage()->WaitingDialog() && Usage()->WaitingDialog()->isVisible());
  EXPECT_TRUE(Usage()->WaitingDialog()->windowTitle().startsWith(u"Signing Out"_s));
  EXPECT_EQ(Usage()->WaitingDialog()->laConnectingTo->text(), u"Waiting Sync to Complete..."_s);
  Usage()->WaitingDialog()->btCancel->click();
  change.join();
  QTRY_VERIFY(!Usage()->WaitingDialog());
  QTRY_VERIFY(!Usage()->AuthActionInProgress());
  EXPECT_TRUE(SignedIn());
  EXPECT_EQ(Engine::CloudPendingItems(cloud->FCloudInstanceUUID_Cache).size(), 1);
  for (const TCloudTestObject& kept : FService.Project(project).Objects)
    EXPECT_EQ(kept.Revision, 1) << "the service has not taken the change: " << object.toStdString();
  // The next upload takes it, and nothing waits any more.
  bool warning = false;
  EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(cloud->CCHandle(), warning, nullptr));
  EXPECT_EQ(FService.Project(project).Objects.value(0).Revision, 2);
  EXPECT_TRUE(Engine::CloudPendingItems(cloud->FCloudInstanceUUID_Cache).isEmpty());
}

TEST_F(CloudUsage, ManageSyncStartsWithEverythingOffAndOkSendsTheChosenSettingsWhileTheSectionStaysHidden)
{
  SignInToUsage();
  EXPECT_FALSE(Usage()->plUsagePersonalProfile->isVisibleTo(Usage()));
  EXPECT_EQ(Usage()->laPersonalProfileSync->text(), u"Sync is Off"_s);
  // The hidden section as it would show: the first-time panel with its picture and text, the
  // profile's items with their unit counts and each marked off.
  EXPECT_EQ(Usage()->imgPersonalProfileSync->ResourceName(), u"SYNC_OFF_16"_s);
  EXPECT_TRUE(Usage()->plPersonalProfileFirstTime->isVisibleTo(Usage()->plUsagePersonalProfile));
  EXPECT_EQ(Usage()->imgPersonalProfileFirstTime->ResourceName(), u"PERSONAL_PROFILE_SYNC"_s);
  EXPECT_TRUE(Usage()->laPersonalProfileFirstTime->text().startsWith(u"Sync your Connection Profile, Table Profile"_s));
  EXPECT_EQ(Usage()->plPersonalProfileSeparator->height(), 1);
  const struct {
    TUsageItem* Item;
    QString Title;
    QString Subtitle;
  } items[] = {
    {Usage()->FPersonalProfileItem, u"Personal Profile"_s, QString()},
    {Usage()->FConnectionProfileItem, u"Connection Profiles"_s, u"0 Unit"_s},
    {Usage()->FTableProfileItem, u"Table Profiles"_s, u"0 Unit"_s},
    {Usage()->FConnectionColorItem, u"Connection Colors"_s, QString()},
    {Usage()->FStarredConnectionItem, u"Starred Connections"_s, QString()},
    {Usage()->FHiddenConnectionItem, u"Hidden Connections"_s, QString()},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.Title.toStdString());
    EXPECT_EQ(item.Item->Title(), item.Title);
    EXPECT_EQ(item.Item->Subtitle(), item.Subtitle);
    EXPECT_EQ(item.Item->Icon()->isVisibleTo(item.Item), item.Item == Usage()->FPersonalProfileItem);
    if (item.Item != Usage()->FPersonalProfileItem)
      EXPECT_EQ(item.Item->SubIconName(), u"SYNC_OFF_16"_s);
  }
  const auto toggles = [](TPersonalProfileManageDialog& dialog) {
    return QList<bool>{dialog.imgConnectionProfile->isChecked(), dialog.imgTableProfile->isChecked(),
                       dialog.imgConnectionColor->isChecked(), dialog.imgStarredConnection->isChecked(),
                       dialog.imgHiddenConnection->isChecked()};
  };
  QList<bool> first;
  OnModalDialog<TPersonalProfileManageDialog>([&](TPersonalProfileManageDialog& dialog) {
    first = toggles(dialog);
    // Each switch is its picture: the accent colour fills the left of one that is on.
    const auto leftIsAccent = [](QCheckBox* toggle) {
      const QImage shot = toggle->grab().toImage();
      const QColor left = shot.pixelColor(shot.width() / 4, shot.height() / 2);
      return left.blue() > left.red() + 60;
    };
    EXPECT_FALSE(leftIsAccent(dialog.imgTableProfile));
    Tick(dialog.imgTableProfile);
    EXPECT_TRUE(leftIsAccent(dialog.imgTableProfile));
    Tick(dialog.imgStarredConnection);
    ClickMiddle(dialog.btOK);
  });
  Usage()->btPersonalProfileTurnOnSync->click();
  EXPECT_EQ(first, (QList<bool>{false, false, false, false, false}));
  QTRY_VERIFY(!FService.Account(CloudUserId).ProfileSync.isEmpty());
  const QJsonObject sent = FService.Account(CloudUserId).ProfileSync;
  EXPECT_TRUE(sent.value(u"enableSyncSetting").toBool());
  EXPECT_TRUE(sent.value(u"syncTableProfile").toBool());
  EXPECT_TRUE(sent.value(u"syncServerIsStarred").toBool());
  EXPECT_FALSE(sent.value(u"syncServerProfile").toBool());
  QTRY_COMPARE(Usage()->laPersonalProfileSync->text(), u"Sync is On"_s);
  EXPECT_EQ(Usage()->imgPersonalProfileSync->ResourceName(), u"SYNC_ON_16"_s);
  EXPECT_FALSE(Usage()->plPersonalProfileFirstTime->isVisibleTo(Usage()->plUsagePersonalProfile));
  const auto marks = [this] {
    QStringList names;
    for (const TUsageItem* item : {Usage()->FConnectionProfileItem, Usage()->FTableProfileItem,
                                   Usage()->FConnectionColorItem, Usage()->FStarredConnectionItem,
                                   Usage()->FHiddenConnectionItem})
      names.append(item->SubIconName());
    return names;
  };
  EXPECT_EQ(marks(),
            (QStringList{u"SYNC_OFF_16"_s, u"SYNC_ON_16"_s, u"SYNC_OFF_16"_s, u"SYNC_ON_16"_s, u"SYNC_OFF_16"_s}));

  // A change the user cancels stays in the dialog.
  QList<bool> again;
  OnModalDialog<TPersonalProfileManageDialog>([&](TPersonalProfileManageDialog& dialog) {
    again = toggles(dialog);
    Tick(dialog.imgTableProfile);
    ClickMiddle(dialog.btCancel);
  });
  Usage()->ManageSyncPersonalProfile(false);
  EXPECT_EQ(again, (QList<bool>{false, true, false, true, false}));
  EXPECT_EQ(Usage()->laPersonalProfileSync->text(), u"Sync is On"_s);
  EXPECT_FALSE(Usage()->plUsagePersonalProfile->isVisibleTo(Usage()));
}

} // namespace
