// Pictures of the cloud manager, signed out and signed in, and of each sign-in page, in both
// themes at one and two device pixels per logical pixel, kept under test-output/cloud: every
// shown text stands out from its background, the action buttons wear the action colour, an
// error text and the red dot of an account that needs attention are where the user looks, and
// each usage item of the signed-in page and each sign-in page shows its own picture in the theme
// and density shot, a user's avatar cut to a circle; the page, the links and the private cloud
// dialog's button bar wear their colours.
#include "src/cloud/CloudFormsFixture.h"

#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/OnScreen.h"

#include "cloud/CloudMembersAvatar.h"
#include "cloud/CloudSignInFrame.h"
#include "cloud/CloudUsageFrame.h"
#include "cloud/PrivateCloudDialog.h"
#include "core/DeverirTheme.h"
#include "core/KestrUtils.h"

#include "ThemeImages.h"

#include <QBuffer>
#include <QListWidget>
#include <QScopeGuard>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace {

// A picture of one colour, as the service keeps an avatar.
QByteArray AvatarPng(const QColor& color)
{
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class CloudScreens : public CloudFormsFixture {
protected:
  // Most opaque pixels of the named picture, drawn for this theme at this density for the largest
  // square of the widget, are what the shot holds where that square stands (the picture's edges
  // blend with the page).
  void ExpectShowsPicture(const QImage& shot, QWidget* widget, const QString& name, bool dark, qreal ratio)
  {
    SCOPED_TRACE(widget->objectName().toStdString() + " " + name.toStdString());
    const ThemeImages::TImageRow* row = ThemeImages::FindResourceRow(ThemeImages::TImageModule::Program, name);
    ASSERT_NE(row, nullptr);
    const int side = qMin(widget->width(), widget->height());
    const QPoint corner((widget->width() - side) / 2, (widget->height() - side) / 2);
    const int pixels = qRound(side * ratio);
    QImage picture = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, DarkResourceName(name, dark),
                                                ratio * side / row->Size);
    ASSERT_FALSE(picture.isNull());
    if (picture.width() != pixels)
      picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage area = shot.copy(DeviceArea(shot, QRect(widget->mapTo(FManager, corner), QSize(side, side))))
                          .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(area.size(), picture.size());
    int opaque = 0;
    int matching = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qAlpha(picture.pixel(x, y)) == 255) {
          ++opaque;
          matching += (area.pixel(x, y) | 0xff000000) == picture.pixel(x, y);
        }
    EXPECT_GT(opaque, picture.width() * picture.height() / 8);
    EXPECT_GE(matching, opaque * 2 / 3);
  }
  // The pixels of the widget's place in the shot that are the colour itself: the cores of a
  // text's strokes drawn in it.
  static int InkPixels(const QImage& shot, const QWidget* host, const QWidget* widget, const QColor& colour)
  {
    const QRect area = DeviceArea(shot, QRect(widget->mapTo(host, QPoint()), widget->size())) & shot.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor at = shot.pixelColor(x, y);
        count += std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green()) +
                   std::abs(at.blue() - colour.blue()) <=
                 6;
      }
    return count;
  }
  // The colour of the shot a few points inside the widget's bottom-right corner.
  static QColor InnerCorner(const QImage& shot, const QWidget* host, const QWidget* widget)
  {
    const QPoint at = widget->mapTo(host, QPoint(widget->width() - 6, widget->height() - 6));
    return DominantColor(shot, DeviceArea(shot, QRect(at, QSize(3, 3))));
  }
  // The text's colour in the dark theme is the given one; in the light theme the theme's own
  // (the light page needs darker inks to be read).
  static void ExpectInk(const QImage& shot, const QWidget* host, const QWidget* label, bool dark, const QColor& inDark,
                        TThemeColor inLight)
  {
    EXPECT_GE(InkPixels(shot, host, label, dark ? inDark : ThemeQColor(inLight)), 3) << label->objectName().toStdString();
  }

  // The window in both themes at 1x and 2x, saved as cloud/<name>-<theme>[@2x].png, with its
  // texts' contrast and the action buttons' faces checked in each picture.
  void ShootAndCheck(const QString& name,
                     const std::function<void(bool dark, const QImage& shot, qreal ratio)>& more = {})
  {
    const QString folder = TestOutputFolder(u"cloud"_s);
    TRunningThemeKept kept;
    for (const bool dark : {false, true}) {
      UseTheme(dark);
      QCoreApplication::processEvents();
      for (const qreal ratio : {1.0, 2.0}) {
        const QImage shot = GrabAtRatio(FManager, ratio);
        ASSERT_TRUE(
          shot.save(folder + u'/' + name + (dark ? u"-dark"_s : u"-light"_s) + (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
        SCOPED_TRACE(name.toStdString() + (dark ? " dark " : " light ") + (ratio > 1 ? "2x" : "1x"));
        for (const TContrastPlace& place : LabelPlaces(FManager, FManager))
          EXPECT_GE(PlaceContrast(shot, place), place.Minimum) << place.Name;
        for (QPushButton* button : FManager->findChildren<QPushButton*>())
          if (button->isVisibleTo(FManager) && button->isEnabled() &&
              button->property("deverirActionButton").toBool()) {
            const QRect face(button->mapTo(FManager, QPoint(2, 2)), QSize(6, button->height() - 4));
            EXPECT_EQ(DominantColor(shot, DeviceArea(shot, face)), ThemeQColor(TThemeColor::ActionButton))
              << button->objectName().toStdString();
          }
        if (more)
          more(dark, shot, ratio);
      }
    }
  }
};

TEST_F(CloudScreens, TheManagerSignedOutAndSignedInAndEachSignInPage)
{
  TCloudTestAccount account{u"two@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  OpenManager();
  FManager->resize(940, 500);
  QTRY_VERIFY(!Login()->laSignInServerName->text().isEmpty());
  ShootAndCheck(u"manager-signed-out"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    ExpectShowsPicture(shot, Login()->imgSignInAvatar, u"DEVERIR_CLOUD_LOGO"_s, dark, ratio);
    // The line between the list and the page: dark grey in the dark theme, the button shadow in
    // the light one, never the style's white edge.
    QWidget* line = FManager->findChild<QWidget*>(u"plLine"_s);
    ASSERT_TRUE(line);
    const QRect middle(line->mapTo(FManager, QPoint(0, line->height() / 2)), QSize(1, 10));
    const QColor drawn = DominantColor(shot, DeviceArea(shot, middle));
    EXPECT_EQ(drawn, dark ? QColor(80, 80, 80) : ThemeQColor(TThemeColor::CloudManagerDivider));
    EXPECT_NE(drawn, QColor(Qt::white));
    // The page behind the account and the bar of the new-server link wear the window's colours;
    // the link is teal.
    const QColor window = ThemeQColor(TThemeColor::Window);
    EXPECT_EQ(InnerCorner(shot, FManager, FManager->plRight), dark ? QColor(48, 48, 48) : window);
    EXPECT_EQ(InnerCorner(shot, FManager, FManager->plNewOnPremServer), dark ? QColor(40, 40, 40) : window);
    ExpectInk(shot, FManager, FManager->laNewOnPremServer, dark, QColor(69, 173, 168), TThemeColor::CloudOnPremLinkText);
  });

  SignInAs(CloudUserId, u"not the password"_s);
  QTRY_VERIFY(!Login()->laSignInErrorMessage->text().isEmpty());
  ShootAndCheck(u"sign-in-error"_s, [&](bool dark, const QImage& shot, qreal) {
    QLabel* error = Login()->laSignInErrorMessage;
    const QRect area(error->mapTo(FManager, QPoint()), error->size());
    EXPECT_GE(AreaContrast(shot, area), TextContrastMinimum);
    // The error's red is that of #EE6363, its hue and saturation, lighter or darker by theme.
    const QColor red = ThemeQColor(TThemeColor::CloudErrorText, dark ? themeDark : themeWindows);
    const QColor given(0xEE, 0x63, 0x63);
    EXPECT_EQ(red.hslHue(), given.hslHue());
    EXPECT_NEAR(red.hslSaturationF(), given.hslSaturationF(), 0.02);
    ExpectLabelInk(shot, FManager, error, red);
  });

  SignInAs(account.UserId, CloudPassword);
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::TwoFactor);
  ShootAndCheck(u"sign-in-two-factor"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    ExpectShowsPicture(shot, Login()->img2FAAvatar, u"DEVERIR_CLOUD_LOGO"_s, dark, ratio);
    ExpectShowsPicture(shot, Login()->img2FABack, u"DEVERIR_CLOUD_BACK"_s, dark, ratio);
  });
  ClickMiddle(Login()->la2FABack);

  FService.SetFeatures({u"projects"_s, u"activities"_s, u"pipelines"_s});
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  QTRY_VERIFY(Usage()->FPipelineItem->isVisibleTo(FManager));
  ShootAndCheck(u"manager-signed-in"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    // Most opaque pixels of each item's picture, drawn for this theme at this density, are what
    // the shot holds where the item's icon stands (its edges blend with the page).
    // The personal-profile section's items stay hidden with their section.
    QList<TUsageItem*> items = Usage()->findChildren<TUsageItem*>();
    items.removeIf([&](const TUsageItem* item) { return !item->isVisibleTo(FManager); });
    ASSERT_EQ(items.size(), 9);
    for (TUsageItem* item : items) {
      QWidget* icon = item->Icon();
      ASSERT_TRUE(icon->isVisibleTo(FManager)) << item->objectName().toStdString();
      ExpectShowsPicture(shot, icon, item->objectName(), dark, ratio);
    }
    // The public cloud's account link is blue; sign-out and the units under the bar are grey.
    ExpectInk(shot, FManager, Usage()->laManageAccount, dark, QColor(58, 173, 218), TThemeColor::CloudManageAccountText);
    for (const QLabel* grey : {Usage()->laSignOut, Usage()->laUnitDescription})
      ExpectInk(shot, FManager, grey, dark, QColor(176, 176, 176), TThemeColor::CloudSecondaryText);
  });

  FService.ExpireSessions();
  Usage()->RefreshUsage();
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Expired);
  QTRY_VERIFY(Panel()->ShowsLoginFrame());
  QTRY_VERIFY(FManager->vtCloud->item(0)->data(TCloudManagerForm::BadgeRole).toBool());
  FManager->vtCloud->repaint();
  ShootAndCheck(u"sign-in-expired"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    // A user without an avatar has the default avatar, drawn as the usage frame draws it for the
    // same user: the same pixels, whose figure fills its 120-point place at this density (the
    // figure is a little narrower than high).
    auto* expired = Login()->imgExpiredAvatar;
    ASSERT_TRUE(Usage()->imgUserAvatar->Path().isEmpty());
    EXPECT_EQ(expired->size(), Usage()->imgUserAvatar->size());
    const QImage drawn = DrawnAlone(expired, ratio);
    EXPECT_EQ(drawn, DrawnAlone(Usage()->imgUserAvatar, ratio));
    const QRect bounds = PaintedBounds(drawn);
    EXPECT_LE(std::abs(bounds.height() - drawn.height()), 2) << bounds.height() << " of " << drawn.height();
    EXPECT_GE(bounds.width(), drawn.width() * 0.97) << bounds.width() << " of " << drawn.width();
    EXPECT_LE((bounds.center() - drawn.rect().center()).manhattanLength(), 2);
    // The red dot at the right end of the public cloud's row.
    const QRect row = FManager->vtCloud->visualItemRect(FManager->vtCloud->item(0));
    const QPoint end = FManager->vtCloud->viewport()->mapTo(FManager, row.topRight());
    const QRect dot(end.x() - 20, end.y(), 20, row.height());
    const QImage area = shot.copy(DeviceArea(shot, dot));
    bool red = false;
    for (int y = 0; y < area.height() && !red; ++y)
      for (int x = 0; x < area.width() && !red; ++x)
        red = area.pixelColor(x, y) == ThemeQColor(TThemeColor::CloudUsageFullBar);
    EXPECT_TRUE(red);
  });

  FService.SetMaintenance(true);
  RetypeText(Login()->edExpiredPassword, CloudPassword);
  ClickMiddle(Login()->btExpiredSignIn);
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Maintenance);
  ShootAndCheck(u"sign-in-maintenance"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    ExpectShowsPicture(shot, Login()->imgMaintenance, u"DEVERIR_CLOUD_UNDER_MAINTENANCE"_s, dark, ratio);
  });
}

// The sign-in pages' own inks: the server's name slate on the light page, the "or" between the
// two sign-ins the window's text, the two-factor page's "Back" grey on the light page and light on
// the dark one, never a link's blue, and "Send Code Again" the account's colour: blue for the public
// cloud, teal for a private one (the light theme's darker inks of the same hues, to be read on
// white).
TEST_F(CloudScreens, TheSignInPagesTextsWearTheirOwnColours)
{
  TCloudTestAccount account{u"two@example.com"_s, CloudPassword};
  account.TwoFactor = true;
  FService.AddAccount(account);
  FService.SetResendIntervalSeconds(0);
  FService.SetFeatures({u"projects"_s, u"identityProvider"_s});
  OpenManager();
  FManager->resize(940, 500);
  QTRY_VERIFY(!Login()->laSignInServerName->text().isEmpty());
  QTRY_VERIFY(Login()->spSignIn->isVisibleTo(FManager));
  ShootAndCheck(u"sign-in-inks"_s, [&](bool dark, const QImage& shot, qreal) {
    ExpectLabelInk(shot, FManager, Login()->laSignInServerName, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x54, 0x4E, 0x42));
    ExpectLabelInk(shot, FManager, Login()->spSignIn, dark ? QColor(0xF0, 0xF0, 0xF0) : ColorRefToQColor(clWindowText));
  });

  const auto twoFactorInks = [&](const QString& name, const QColor& resendInDark, TThemeColor resendInLight) {
    SignInAs(account.UserId, CloudPassword);
    QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::TwoFactor);
    QTRY_VERIFY(Login()->la2FAResendCode->isEnabled());
    ShootAndCheck(name, [&](bool dark, const QImage& shot, qreal) {
      ExpectLabelInk(shot, FManager, Login()->la2FABack, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x5E, 0x5E, 0x5E));
      ExpectLabelInk(shot, FManager, Login()->la2FAResendCode, dark ? resendInDark : ThemeQColor(resendInLight));
    });
  };
  twoFactorInks(u"sign-in-two-factor-inks"_s, QColor(58, 173, 218), TThemeColor::CloudManageAccountText);

  TCloudTestService server;
  server.AddAccount(account);
  server.SetResendIntervalSeconds(0);
  ASSERT_NE(CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, server.Port(), false, false), 0u);
  QTRY_VERIFY(FManager->vtCloud->count() == 2 && FManager->vtCloud->item(1)->text() == u"127.0.0.1"_s);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
  twoFactorInks(u"sign-in-private-cloud-two-factor-inks"_s, QColor(69, 173, 168), TThemeColor::CloudOnPremLinkText);
}

// A sign-in that cannot reach its service tells why in a long red text under "Sign In": every
// line of it shows whole, inside the page and above the help bar, in the window as it opens (on
// the full-HD screen at 2x too, 960 x 540 logical pixels, in the FullHdScreenDialogs runs).
TEST_F(CloudScreens, ALongSignInErrorShowsEveryLineWhole)
{
  quint16 closedPort = 0;
  {
    TCloudTestService gone(false);
    closedPort = gone.Port();
  }
  CCDeverir->deverirSyncSetPublicCloudAddress(u"http://127.0.0.1:%1"_s.arg(closedPort));
  const auto restore = qScopeGuard([this] { CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address()); });
  TCloudManagerForm& manager = OpenManager();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
  SignInAs(CloudUserId, CloudPassword);
  QLabel* error = Login()->laSignInErrorMessage;
  QTRY_VERIFY(error->text().contains(u"could not be reached"_s));
  QTRY_VERIFY(error->isVisible());
  QCoreApplication::processEvents();
  const QRect needed = error->fontMetrics().boundingRect(QRect(0, 0, error->width(), 10000),
                                                         int(error->alignment()) | Qt::TextWordWrap, error->text());
  EXPECT_GE(error->height(), needed.height()) << error->width() << " x " << error->height();
  EXPECT_LE(needed.width(), error->width());
  EXPECT_GE(error->height(), error->heightForWidth(error->width()));
  const QWidget* page = Login()->plSignIn;
  EXPECT_TRUE(page->rect().contains(error->geometry())) << error->y() << "+" << error->height() << " in " << page->height();
  for (QWidget* below : std::initializer_list<QWidget*>{Login()->laSignInForgotPassword, Login()->spSignIn,
                                                       Login()->btSignInGoogle})
    if (below->isVisibleTo(page))
      EXPECT_FALSE(error->geometry().intersects(QRect(below->mapTo(page, QPoint()), below->size())))
        << below->objectName().toStdString();
  ShootAndCheck(u"sign-in-long-error"_s, [&](bool, const QImage& shot, qreal) {
    const QRect area(error->mapTo(FManager, QPoint()), error->size());
    EXPECT_GE(AreaContrast(shot, area), TextContrastMinimum);
  });
}

// A private cloud without a picture of its own shows the default private cloud picture, square,
// above its server's name.
TEST_F(CloudScreens, APrivateCloudsSignInPageShowsItsDefaultPicture)
{
  OpenManager();
  FManager->resize(940, 500);
  CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, FService.Port(), false, false);
  // The row takes the place of the promotion row once the list is refilled.
  QTRY_VERIFY(FManager->vtCloud->count() == 2 && FManager->vtCloud->item(1)->text() == u"127.0.0.1"_s);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_VERIFY(Panel());
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
  TCloudPicture* picture = Login()->imgSignInAvatar;
  EXPECT_EQ(picture->width(), picture->height());
  EXPECT_LT(picture->geometry().bottom(), Login()->laSignInServerName->y());
  // Nothing the private cloud does not need is left from the public cloud: its row needs no
  // attention, and of the help bar only "Forgot Password" shows, centred, no separator beside it.
  EXPECT_FALSE(FManager->vtCloud->item(0)->data(TCloudManagerForm::BadgeRole).toBool());
  QLabel* forgot = Login()->laSignInForgotPassword;
  ASSERT_TRUE(forgot->isVisibleTo(FManager));
  const QWidget* page = forgot->parentWidget();
  EXPECT_LE(qAbs(forgot->geometry().center().x() - page->rect().center().x()), 2);
  ShootAndCheck(u"sign-in-private-cloud"_s, [&](bool dark, const QImage& shot, qreal ratio) {
    ExpectShowsPicture(shot, picture, u"PRIVATE_CLOUD_DEFAULT_CLOUD_AVATAR_100"_s, dark, ratio);
    // The bar's row beside the link is page background only.
    const QPoint at = forgot->mapTo(FManager, QPoint());
    for (const QRect& beside : {QRect(at.x() - 40, at.y(), 40, forgot->height()),
                                QRect(at.x() + forgot->width(), at.y(), 40, forgot->height())}) {
      const QImage strip = shot.copy(DeviceArea(shot, beside));
      int other = 0;
      for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
          other += strip.pixel(x, y) != strip.pixel(0, 0);
      EXPECT_EQ(other, 0) << beside.x();
    }
  });
}

// A private cloud's own avatar takes the default picture's place on its sign-in page, its corners
// rounded; the service's next avatar replaces it, and once the service has none the default shows
// again. Each is read anew when the user chooses the cloud.
TEST_F(CloudScreens, APrivateCloudsOwnAvatarShowsOnItsSignInPage)
{
  // A private cloud is reached over TLS.
  TCloudTestService server;
  OpenManager();
  FManager->resize(940, 500);
  const TDeverirHandle saved = CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, server.Port(), false, false);
  QTRY_VERIFY(FManager->vtCloud->count() == 2 && FManager->vtCloud->item(1)->text() == u"127.0.0.1"_s);
  const QString uuid = Engine::CloudInstanceUuidOf(saved);
  const struct {
    QString Shot;
    QColor Shown; // invalid: none, the default picture shows
  } cases[] = {{u"sign-in-private-cloud-avatar"_s, QColor(20, 160, 60)},
               {u"sign-in-private-cloud-next-avatar"_s, QColor(30, 60, 200)},
               {u"sign-in-private-cloud-avatar-gone"_s, QColor()}};
  QString cached;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shot.toStdString());
    server.SetInstanceAvatar(c.Shown.isValid() ? AvatarPng(c.Shown) : QByteArray());
    FManager->vtCloud->setCurrentRow(0);
    FManager->vtCloud->setCurrentRow(1);
    QTRY_VERIFY(Panel());
    QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
    // Each avatar is cached under its own revision; none is cached once the service has none.
    const bool followed =
      QTest::qWaitFor([&] { return CCDeverir->qwsObtainCloudInstanceAvatarImagePath(uuid) != cached; }, 10000);
    QStringList asked;
    for (const TCloudTestRequest& request : server.Requests())
      asked.append(request.Path);
    ASSERT_TRUE(followed) << "the service was asked for " << asked.join(u", "_s).toStdString();
    cached = CCDeverir->qwsObtainCloudInstanceAvatarImagePath(uuid);
    EXPECT_EQ(cached.isEmpty(), !c.Shown.isValid());
    TCloudPicture* picture = Login()->imgSignInAvatar;
    const auto middle = [picture] { return picture->grab().toImage().pixelColor(picture->width() / 2, picture->height() / 2); };
    if (c.Shown.isValid())
      QTRY_COMPARE(middle(), c.Shown);
    else
      QTRY_VERIFY(!picture->ShowsOwnPicture());
    ShootAndCheck(c.Shot, [&](bool dark, const QImage& shot, qreal ratio) {
      if (!c.Shown.isValid()) {
        ExpectShowsPicture(shot, picture, u"PRIVATE_CLOUD_DEFAULT_CLOUD_AVATAR_100"_s, dark, ratio);
        return;
      }
      const QPoint origin = picture->mapTo(FManager, QPoint());
      const QImage area = shot.copy(DeviceArea(shot, QRect(origin, picture->size())));
      const QImage page = shot.copy(DeviceArea(shot, QRect(origin - QPoint(4, 0), QSize(2, 2))));
      EXPECT_EQ(area.pixelColor(area.width() / 2, area.height() / 2), c.Shown);
      EXPECT_EQ(area.pixelColor(area.width() / 2, 2), c.Shown) << "the rounding leaves the edges";
      EXPECT_EQ(area.pixelColor(1, 1), page.pixelColor(0, 0)) << "the corners are rounded";
    });
  }
}

// Signed in to a private cloud, its page's header shows the cloud's own avatar beside its server's
// name, its corners rounded.
TEST_F(CloudScreens, ASignedInPrivateCloudsHeaderShowsItsOwnAvatar)
{
  TCloudTestService server;
  server.AddAccount({CloudUserId, CloudPassword});
  const QColor shown(200, 120, 20);
  server.SetInstanceAvatar(AvatarPng(shown));
  OpenManager();
  FManager->resize(940, 500);
  ASSERT_NE(CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, server.Port(), false, false), 0u);
  QTRY_VERIFY(FManager->vtCloud->count() == 2 && FManager->vtCloud->item(1)->text() == u"127.0.0.1"_s);
  FManager->vtCloud->setCurrentRow(1);
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::SignIn);
  SignInAs(CloudUserId, CloudPassword);
  QTRY_VERIFY_WITH_TIMEOUT(!Panel()->ShowsLoginFrame(), 20000);
  TCloudPicture* avatar = Usage()->imgCloudAvatar;
  // The instance's information, then its avatar's file, are read on workers after the sign-in:
  // on a busy machine as slow as the sign-in itself.
  QTRY_VERIFY_WITH_TIMEOUT(avatar->ShowsOwnPicture(), 20000);
  EXPECT_TRUE(avatar->isVisibleTo(FManager));
  EXPECT_LT(avatar->geometry().right(), Usage()->laCloudServerName->x());
  ShootAndCheck(u"manager-private-cloud-signed-in"_s, [&](bool dark, const QImage& shot, qreal) {
    const QPoint origin = avatar->mapTo(FManager, QPoint());
    const QImage area = shot.copy(DeviceArea(shot, QRect(origin, avatar->size())));
    const QImage page = shot.copy(DeviceArea(shot, QRect(origin - QPoint(3, 0), QSize(1, 1))));
    EXPECT_EQ(area.pixelColor(area.width() / 2, area.height() / 2), shown);
    EXPECT_EQ(area.pixelColor(0, 0), page.pixelColor(0, 0)) << "the corners are rounded";
    // A private cloud's account link is teal.
    ExpectInk(shot, FManager, Usage()->laManageAccount, dark, QColor(69, 173, 168), TThemeColor::CloudOnPremLinkText);
  });
}

// The user's avatar in place of the default picture, cut to a circle: the corners of its square
// show the page.
TEST_F(CloudScreens, AnExpiredSessionShowsTheUsersAvatarInACircle)
{
  TCloudTestAccount pictured{u"pictured@example.com"_s, CloudPassword};
  QImage red(48, 48, QImage::Format_RGB32);
  red.fill(QColor(220, 20, 30));
  QBuffer buffer(&pictured.AvatarPng);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  FService.AddAccount(pictured);
  OpenManager();
  FManager->resize(940, 500);
  SignInAs(pictured.UserId, CloudPassword);
  QTRY_VERIFY(!Panel()->ShowsLoginFrame());
  QTRY_VERIFY(!Usage()->UsageActionInProgress());
  // The avatar the session showed is the one the expired page finds.
  QTRY_COMPARE(Usage()->imgUserAvatar->property("avatarSize").toSize(), red.size());
  FService.ExpireSessions();
  Usage()->RefreshUsage();
  // The panel turns to the expired page whichever of the usage page's requests meets the refusal.
  QTRY_VERIFY(Panel()->ShowsLoginFrame());
  QTRY_COMPARE(Login()->CurrentPage(), TCloudLoginFrame::TPage::Expired);
  QTRY_VERIFY(!Login()->imgExpiredAvatar->Path().isEmpty());
  ShootAndCheck(u"sign-in-expired-avatar"_s, [&](bool, const QImage& shot, qreal) {
    QWidget* avatar = Login()->imgExpiredAvatar;
    const QPoint origin = avatar->mapTo(FManager, QPoint());
    const QImage area = shot.copy(DeviceArea(shot, QRect(origin, avatar->size())));
    const QImage page = shot.copy(DeviceArea(shot, QRect(origin - QPoint(4, 0), QSize(2, 2))));
    EXPECT_EQ(area.pixelColor(area.width() / 2, area.height() / 2), QColor(220, 20, 30));
    for (const QPoint corner : {QPoint(1, 1), QPoint(area.width() - 2, area.height() - 2)})
      EXPECT_EQ(area.pixelColor(corner), page.pixelColor(0, 0));
  });
}

// The private cloud dialog: its button bar under a divider line, dark grey in the dark theme,
// every text readable in both.
TEST_F(CloudScreens, ThePrivateCloudDialogsButtonBarAndItsLine)
{
  OpenManager();
  TPrivateCloudDesignForm dialog(nullptr, FManager);
  dialog.show();
  QTRY_VERIFY(dialog.isVisible());
  const QString folder = TestOutputFolder(u"cloud"_s);
  TRunningThemeKept kept;
  for (const bool dark : {false, true}) {
    UseTheme(dark);
    QCoreApplication::processEvents();
    for (const qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(dark ? "dark " : "light ") + (ratio > 1 ? "2x" : "1x"));
      const QImage shot = GrabAtRatio(&dialog, ratio);
      ASSERT_TRUE(shot.save(folder + u"/private-cloud-dialog"_s + (dark ? u"-dark"_s : u"-light"_s) +
                            (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
      for (const TContrastPlace& place : LabelPlaces(&dialog, &dialog))
        EXPECT_GE(PlaceContrast(shot, place), place.Minimum) << place.Name;
      QWidget* line = dialog.findChild<QWidget*>(u"plLine"_s);
      ASSERT_TRUE(line);
      const QRect middle(line->mapTo(&dialog, QPoint(line->width() / 2, 0)), QSize(10, 1));
      EXPECT_EQ(DominantColor(shot, DeviceArea(shot, middle)),
                dark ? QColor(80, 80, 80) : ThemeQColor(TThemeColor::CloudManagerDivider));
      const QRect bar(dialog.Panel1->mapTo(&dialog, QPoint(2, 2)), QSize(4, dialog.Panel1->height() - 4));
      EXPECT_EQ(DominantColor(shot, DeviceArea(shot, bar)),
                dark ? QColor(64, 64, 64) : ThemeQColor(TThemeColor::CloudDialogButtonBar));
    }
  }
}

} // namespace
