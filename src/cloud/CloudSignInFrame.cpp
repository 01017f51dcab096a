/*
 * Shows one of several pages for a cloud account (sign-in, expired session, verification code,
 * maintenance) and runs its sign-in. User actions only start engine calls on workers; progress and
 * outcome come back as notifications, whose handlers queue a step that changes the shared state
 * and calls RefreshPages. RefreshPages picks the page from the engine's state and FShow2FA, and
 * LayoutPage fills it. FSignInInfo carries the engine's sign-in conversation from one step to the
 * next. The cloud and the form id have to be set before PrepareShow, which registers the observers
 * once.
 */
#include "cloud/CloudSignInFrame.h"
#include "cloud/DeverirSyncViewTermsForm.h"

#include "cloud/CloudLinks.h"
#include "cloud/CloudMembersAvatar.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "icons/ImageRoutines.h"
#include "model/CMCloud.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// PrepareShow builds the handler names as text from its own list of notices, so a handler added
// here needs its entry there, and the other way round.
DEVERIR_NOTIFICATION_TABLE(TCloudLoginFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsSigningIn),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsSignedIn),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsSignInFailed),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsSignedOut),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsShowAgreementAndSignInRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsShow2FAAndSignInRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsShowVerifyEmailRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsShowFirstTimePasswordUpdateRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsShowPasswordUpdateRequired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsSignInExpired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsMaintenance),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsMaintenanceEnded),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsCloudInstanceInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudLoginFrame, OnQwsUserInfoChanged))

namespace {

// Unscaled; the creating functions scale it for their parent. Error labels are 100 wider, which
// makes 390.
constexpr int InputWidth = 290;

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool password)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setFixedWidth(ScaleValue(parent, InputWidth));
  if (password)
    edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const QString& name)
{
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedWidth(ScaleValue(parent, InputWidth));
  MarkActionButton(button);
  return button;
}

// A word-wrapped text of a fixed width asks its column for the height of all its lines at that
// width. A column asks for the height at its own width, the page's, which gives too few lines:
// a long error was cut to its first line.
class TWholeTextLabel : public QLabel {
public:
  using QLabel::QLabel;
  int heightForWidth(int width) const override
  {
    // A label fixed at 390 in a page 600 wide is asked for its height at 600; the clamp turns that
    // into 390, the width at which the text really wraps.
    return QLabel::heightForWidth(std::clamp(width, minimumWidth(), maximumWidth()));
  }
  // Uses the present width, which setFixedWidth has already settled. The minimum is the same size,
  // so a tight column cannot squeeze lines away.
  QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
};

QLabel* NamedLabel(QLabel* label, const QString& name, int pointSize)
{
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  // A size of 0 keeps the inherited font.
  if (pointSize > 0) {
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
  }
  return label;
}

QLabel* NewLabel(QWidget* parent, const QString& name, int pointSize = 0)
{
  return NamedLabel(new QLabel(parent), name, pointSize);
}

QLabel* NewErrorLabel(QWidget* parent, const QString& name)
{
  QLabel* label = NamedLabel(new TWholeTextLabel(parent), name, 10);
  label->setWordWrap(true);
  label->setFixedWidth(ScaleValue(parent, InputWidth + 100));
  BindThemeColor(label, QPalette::WindowText, TThemeColor::CloudErrorText);
  return label;
}

// A centred column of the page's controls, the help bar at the bottom.
QVBoxLayout* NewColumn(QWidget* page)
{
  auto* column = new QVBoxLayout(page);
  column->setSpacing(ScaleValue(page, 10));
  // This stretch and the one AddHelpBar adds share the free height, which centres the controls
  // between them. AddHelpBar therefore has to come after the page's controls.
  column->addStretch(1);
  return column;
}

void AddCentred(QVBoxLayout* column, QWidget* widget) { column->addWidget(widget, 0, Qt::AlignHCenter); }

QHBoxLayout* AddHelpBar(QVBoxLayout* column, const QList<QLabel*>& links)
{
  column->addStretch(1);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  for (QLabel* link : links)
    bar->addWidget(link);
  bar->addStretch(1);
  column->addLayout(bar);
  return bar;
}

// The empty object name is the mark by which SetTexts finds the separators.
QLabel* NewSeparator(QWidget* parent) { return NewLabel(parent, QString(), 0); }

TCloudPicture* NewPicture(QWidget* parent, const QString& name, int width, int height)
{
  auto* picture = new TCloudPicture(name, parent);
  picture->setFixedSize(ScaleValue(parent, width), ScaleValue(parent, height));
  return picture;
}

constexpr int CloudLogoWidth = 118;
constexpr int CloudLogoHeight = 92;
constexpr int CloudAvatarSide = 100;
constexpr int UserAvatarSide = 120;

// Only web pages are opened: an address from the service never starts anything else. False for
// an address that is none.
bool OpenAddress(const QString& address)
{
  const QUrl url(address);
  // An empty address and one without a scheme are refused here as well. QUrl gives the scheme in
  // lower case, so the comparison also holds for an address typed in capitals.
  if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s))
    return false;
  // The result is not looked at: true means that the address was handed to the desktop, not that a
  // page opened.
  QDesktopServices::openUrl(url);
  return true;
}

} // namespace

TCloudPicture::TCloudPicture(const QString& objectName, QWidget* parent) : QWidget(parent)
{
  setObjectName(objectName);
}

void TCloudPicture::SetResourceName(const QString& name)
{
  // Going back to a resource drops the own picture and its source. A load still running for that
  // source then finds another source on arrival and is not shown.
  FResourceName = name;
  FOwnPicture = QImage();
  FOwnSource.clear();
  FDrawnKey.clear();
  update();
}

void TCloudPicture::SetOwnPicture(const QImage& picture)
{
  FOwnPicture = picture;
  // The drawn key does not tell one own picture from another, so it is cleared to force a new
  // drawing.
  FDrawnKey.clear();
  update();
}

void TCloudPicture::SetMask(TMask mask)
{
  FMask = mask;
  // The mask is not part of the drawn key either.
  FDrawnKey.clear();
  update();
}

QRect TCloudPicture::Square() const
{
  // The largest centred square: a widget of 118 by 92 gives a side of 92 at left 13, top 0.
  const int side = qMin(width(), height());
  return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

// The own picture fills the square, cut to the mask; the resource is drawn from its own drawing at
// the device's density.
QImage TCloudPicture::Drawn(int side, qreal ratio) const
{
  // Device pixels: a side of 92 at a ratio of 1.5 gives 138.
  const int pixels = qRound(side * ratio);
  if (FOwnPicture.isNull()) {
    using namespace ThemeImages;
    const TImageRow* row = FindResourceRow(TImageModule::Program, FResourceName);
    // An unknown resource gives a null image, for which paintEvent draws nothing.
    if (!row || row->Size <= 0)
      return {};
    // The last argument is the scale from the drawing's own size to the pixels needed: a row of
    // size 100 drawn at side 100 and ratio 1.5 asks for 1.5.
    QImage image =
      ResourceImage(TImageModule::Program, DarkResourceName(FResourceName, IsDarkTheme()), ratio * side / row->Size);
    // Evens out a drawing that did not come back at exactly the wanted width.
    if (image.width() != pixels)
      image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
  }
  // Scaled until it covers the square: a picture of 200 by 100 for 100 pixels stays 200 by 100 and
  // is drawn at x -50, so 50 pixels are lost at either side.
  const QImage fitted = FOwnPicture.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The corner radius is 18 percent of the side, 18 pixels for a square of 100, so it looks the
  // same at each size.
  if (FMask == TMask::RoundedCorners)
    shape.addRoundedRect(QRectF(image.rect()), pixels * 0.18, pixels * 0.18);
  else
    shape.addRect(QRectF(image.rect()));
  painter.setClipPath(shape);
  painter.drawImage(QPoint((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2), fitted);
  return image;
}

void TCloudPicture::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const qreal ratio = PaintedPixelRatio(painter);
  const QRect square = Square();
  // Holds what can change without a setter being called, such as theme, density and size. What the
  // key leaves out, the own picture and the mask, has setters that clear it.
  const QString key = QString::number(int(AppTheme())) + u':' + QString::number(ratio) + u':' +
                      QString::number(square.width()) + u':' + FResourceName;
  if (key != FDrawnKey) {
    FDrawn = Drawn(square.width(), ratio);
    // Tells Qt that the image is in device pixels, so that it is painted at the square's logical
    // size.
    FDrawn.setDevicePixelRatio(ratio);
    // Stored for a null image too, so a missing resource is not looked up again at each paint.
    FDrawnKey = key;
  }
  if (!FDrawn.isNull())
    painter.drawImage(square.topLeft(), FDrawn);
}

// The path function runs on the worker and may take its time. The target is touched only in the
// queued step, after the form id has shown that the form still lives; stillWanted is asked there
// too.
void LoadCloudPictureAsync(uint32_t formID, std::function<QString()> pathOf, TCloudPicture* target, int size,
                           std::function<bool()> stillWanted)
{
  if (!target)
    return;
  // Twice the logical size keeps enough detail for dense screens without holding a huge picture.
  const int pixels = 2 * size;
  DeverirThreadCenter->StartThread([pathOf = std::move(pathOf), stillWanted = std::move(stillWanted), target, pixels,
                                    formID] {
    QImage picture;
    if (const QString path = pathOf(); !path.isEmpty()) {
      QImageReader reader(path);
      const QSize full = reader.size();
      // Only larger files are reduced, and already while decoding: for a size of 100, so 200
      // pixels, a file of 800 by 400 is read as 400 by 200. The shorter side still covers the
      // square that Drawn cuts out.
      if (full.isValid() && (full.width() > pixels || full.height() > pixels))
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding));
      picture = reader.read();
    }
    // A picture that comes after the form moved on (another user, another file) is not shown.
    DeverirThreadCenter->Queue([stillWanted, target, picture, formID] {
      if (IsFormIDAlive(formID) && !picture.isNull() && stillWanted())
        target->SetOwnPicture(picture);
    });
  });
}

// The cached file names its revision: a new one is read again, one gone shows the default again.
void ShowCloudInstanceAvatar(uint32_t formID, const QString& cloudInstanceUUID, TCloudPicture* picture,
                             const QString& defaultResourceName)
{
  const QString path = CCDeverir->qwsObtainCloudInstanceAvatarImagePath(cloudInstanceUUID);
  // A file already shown is not read again; one whose read failed is.
  if (path == picture->OwnSource() && picture->ShowsOwnPicture())
    return;
  if (path.isEmpty()) {
    picture->SetResourceName(defaultResourceName);
    return;
  }
  // Noted before the load starts, because the load's last check compares this source with its own
  // path. If a newer path is set meanwhile, the older picture is dropped.
  picture->SetOwnSource(path);
  // The height serves as the picture's side, so the widget needs its final size before this call,
  // as ShowCloudPicture gives it.
  LoadCloudPictureAsync(formID, [path] { return path; }, picture, picture->height(),
                        [picture, path] { return picture->OwnSource() == path; });
}

// Before the service first told its names there is none to show; that is no failure to report.
QString CloudInstanceServerName(const QString& cloudInstanceUUID)
{
  QString company;
  QString server;
  // On failure the error is taken out of the queue here, and the name returned stays empty.
  if (!CCDeverir->qwsObtainCloudInstanceServerInfo(cloudInstanceUUID, company, server))
    CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
  return server;
}

TCloudLoginFrame::TCloudLoginFrame(QWidget* parent) : QWidget(parent)
{
  FPages = new QStackedLayout(this);
  // An empty page for when none applies, as for an account that is signed in with a live session.
  FNoPage = new QWidget(this);
  FPages->addWidget(FNoPage);
  BuildSignInPage();
  BuildExpiredPage();
  Build2FAPage();
  plSignUp = NewNamedPanel(this, u"plSignUp"_s);
  FPages->addWidget(plSignUp);
  BuildMaintenancePage();
  tiSigningIn.setInterval(500);
  tiExpiredSigningIn.setInterval(500);
  // One tick a second, since ResendStep counts seconds.
  ti2FAResendCode.setInterval(1000);
  connect(&tiSigningIn, &QTimer::timeout, this, &TCloudLoginFrame::BusyStep);
  connect(&tiExpiredSigningIn, &QTimer::timeout, this, &TCloudLoginFrame::BusyStep);
  connect(&ti2FAResendCode, &QTimer::timeout, this, &TCloudLoginFrame::ResendStep);
}

TCloudLoginFrame::~TCloudLoginFrame()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TCloudLoginFrame::BuildSignInPage()
{
  plSignIn = NewNamedPanel(this, u"plSignIn"_s);
  QVBoxLayout* column = NewColumn(plSignIn);
  imgSignInAvatar = NewPicture(plSignIn, u"imgSignInAvatar"_s, CloudLogoWidth, CloudLogoHeight);
  laSignInServerName = NewLabel(plSignIn, u"laSignInServerName"_s, 11);
  edSignInID = NewEdit(plSignIn, u"edSignInID"_s, false);
  edSignInPassword = NewEdit(plSignIn, u"edSignInPassword"_s, true);
  btSignIn = NewButton(plSignIn, u"btSignIn"_s);
  laSignInErrorMessage = NewErrorLabel(plSignIn, u"laSignInErrorMessage"_s);
  spSignIn = NewLabel(plSignIn, u"spSignIn"_s);
  btSignInGoogle = new QPushButton(plSignIn);
  btSignInGoogle->setObjectName(u"btSignInGoogle"_s);
  btSignInGoogle->setFixedWidth(ScaleValue(plSignIn, InputWidth));
  for (QWidget* widget :
       std::initializer_list<QWidget*>{imgSignInAvatar, laSignInServerName, edSignInID, edSignInPassword, btSignIn,
                                       laSignInErrorMessage, spSignIn, btSignInGoogle})
    AddCentred(column, widget);
  laSignInCreateDeverirID = NewLink(plSignIn, u"laSignInCreateDeverirID"_s, [this] { OpenWebPage(u"signUpUrl"_s); });
  laSignInForgotPassword = NewLink(plSignIn, u"laSignInForgotPassword"_s, [this] { OpenForgotPassword(); });
  laSignInWhatIsDeverirCloud = NewLink(plSignIn, u"laSignInWhatIsDeverirCloud"_s, [this] { OpenWebPage(u"webUrl"_s); });
  // These two separators are kept in fields because LayoutPage hides them together with the links
  // that only the public cloud has. The expired page's separator is always shown and needs no
  // field.
  laSignInHelpSeparator = NewSeparator(plSignIn);
  laSignInHelpSeparator2 = NewSeparator(plSignIn);
  AddHelpBar(column, {laSignInCreateDeverirID, laSignInHelpSeparator, laSignInForgotPassword, laSignInHelpSeparator2,
                      laSignInWhatIsDeverirCloud});
  connect(btSignIn, &QPushButton::clicked, this, &TCloudLoginFrame::SignIn);
  connect(btSignInGoogle, &QPushButton::clicked, this, &TCloudLoginFrame::SignInIdP);
  FPages->addWidget(plSignIn);
}

void TCloudLoginFrame::BuildExpiredPage()
{
  plSignInExpired = NewNamedPanel(this, u"plSignInExpired"_s);
  QVBoxLayout* column = NewColumn(plSignInExpired);
  imgExpiredAvatar = new TCloudAvatarView(plSignInExpired);
  imgExpiredAvatar->setObjectName(u"imgExpiredAvatar"_s);
  imgExpiredAvatar->setFixedSize(ScaleValue(plSignInExpired, UserAvatarSide), ScaleValue(plSignInExpired, UserAvatarSide));
  laExpiredLoginID = NewLabel(plSignInExpired, u"laExpiredLoginID"_s, 11);
  edExpiredPassword = NewEdit(plSignInExpired, u"edExpiredPassword"_s, true);
  btExpiredSignIn = NewButton(plSignInExpired, u"btExpiredSignIn"_s);
  laExpiredErrorMessage = NewErrorLabel(plSignInExpired, u"laExpiredErrorMessage"_s);
  for (QWidget* widget : std::initializer_list<QWidget*>{imgExpiredAvatar, laExpiredLoginID, edExpiredPassword,
                                                         btExpiredSignIn, laExpiredErrorMessage})
    AddCentred(column, widget);
  laExpiredSignOut = NewLink(plSignInExpired, u"laExpiredSignOut"_s, [this] { SignOut(); });
  laExpiredForgotPassword = NewLink(plSignInExpired, u"laExpiredForgotPassword"_s, [this] { OpenForgotPassword(); });
  AddHelpBar(column, {laExpiredSignOut, NewSeparator(plSignInExpired), laExpiredForgotPassword});
  connect(btExpiredSignIn, &QPushButton::clicked, this, &TCloudLoginFrame::SignInExpired);
  FPages->addWidget(plSignInExpired);
}

void TCloudLoginFrame::Build2FAPage()
{
  plSignIn2FA = NewNamedPanel(this, u"plSignIn2FA"_s);
  QVBoxLayout* column = NewColumn(plSignIn2FA);
  pl2FABack = NewNamedPanel(plSignIn2FA, u"pl2FABack"_s);
  auto* back = new QHBoxLayout(pl2FABack);
  back->setContentsMargins(0, 0, 0, 0);
  back->setSpacing(ScaleValue(this, 4));
  img2FABack = NewPicture(pl2FABack, u"img2FABack"_s, 16, 16);
  img2FABack->SetResourceName(u"DEVERIR_CLOUD_BACK"_s);
  MakeClickable(img2FABack, [this] { Leave2FA(); });
  la2FABack = NewLink(pl2FABack, u"la2FABack"_s, [this] { Leave2FA(); });
  back->addWidget(img2FABack);
  back->addWidget(la2FABack);
  // Inserted at index 0, ahead of the column's first stretch, so the way back stays at the top
  // left while the rest is centred.
  column->insertWidget(0, pl2FABack, 0, Qt::AlignLeft);
  img2FAAvatar = NewPicture(plSignIn2FA, u"img2FAAvatar"_s, CloudLogoWidth, CloudLogoHeight);
  la2FAServerName = NewLabel(plSignIn2FA, u"la2FAServerName"_s, 11);
  la2FAEnterCode = NewLabel(plSignIn2FA, u"la2FAEnterCode"_s);
  la2FAResendCode = NewLink(plSignIn2FA, u"la2FAResendCode"_s, [this] { SignIn2FAResendCode(); });
  ed2FACode = NewEdit(plSignIn2FA, u"ed2FACode"_s, false);
  bt2FAVerify = NewButton(plSignIn2FA, u"bt2FAVerify"_s);
  la2FAErrorMessage = NewErrorLabel(plSignIn2FA, u"la2FAErrorMessage"_s);
  for (QWidget* widget : std::initializer_list<QWidget*>{img2FAAvatar, la2FAServerName, la2FAEnterCode, la2FAResendCode,
                                                         ed2FACode, bt2FAVerify, la2FAErrorMessage})
    AddCentred(column, widget);
  // The address function is passed as a member pointer, so this link shares the asking and the
  // error handling with the forgotten-password link.
  la2FAHelp = NewLink(plSignIn2FA, u"la2FAHelp"_s,
                      [this] { OpenPageForTypedID(&TCCDeverir::qwsObtainCloudInstanceTwoFAHelpURL); });
  AddHelpBar(column, {la2FAHelp});
  connect(bt2FAVerify, &QPushButton::clicked, this, &TCloudLoginFrame::SignIn2FA);
  FPages->addWidget(plSignIn2FA);
}

void TCloudLoginFrame::BuildMaintenancePage()
{
  plMaintenance = NewNamedPanel(this, u"plMaintenance"_s);
  QVBoxLayout* column = NewColumn(plMaintenance);
  imgMaintenance = NewPicture(plMaintenance, u"imgMaintenance"_s, 126, 76);
  imgMaintenance->SetResourceName(u"DEVERIR_CLOUD_UNDER_MAINTENANCE"_s);
  laMaintenanceMessage = NewLabel(plMaintenance, u"laMaintenanceMessage"_s);
  btMaintenanceRefresh = NewButton(plMaintenance, u"btMaintenanceRefresh"_s);
  // Replaces the usual input width that NewButton has set.
  btMaintenanceRefresh->setFixedWidth(ScaleValue(plMaintenance, 122));
  AddCentred(column, imgMaintenance);
  column->addSpacing(ScaleValue(plMaintenance, 10));
  AddCentred(column, laMaintenanceMessage);
  AddCentred(column, btMaintenanceRefresh);
  laMaintenanceSignOut = NewLink(plMaintenance, u"laMaintenanceSignOut"_s, [this] { SignOut(); });
  AddHelpBar(column, {laMaintenanceSignOut});
  connect(btMaintenanceRefresh, &QPushButton::clicked, this, &TCloudLoginFrame::RefreshMaintenanceState);
  FPages->addWidget(plMaintenance);
}

void TCloudLoginFrame::SetTexts()
{
  edSignInPassword->setPlaceholderText(Translate(u"Password"_s));
  edExpiredPassword->setPlaceholderText(Translate(u"Password"_s));
  btSignIn->setText(Translate(u"Sign In"_s));
  btExpiredSignIn->setText(Translate(u"Sign In"_s));
  spSignIn->setText(Translate(u"or"_s));
  btSignInGoogle->setText(Translate(u"Sign in with Google"_s));
  laSignInCreateDeverirID->setText(Translate(u"Create Deverir ID"_s));
  laSignInForgotPassword->setText(Translate(u"Forgot Password"_s));
  laExpiredForgotPassword->setText(Translate(u"Forgot Password"_s));
  laSignInWhatIsDeverirCloud->setText(Translate(u"What is Deverir Cloud"_s));
  laExpiredSignOut->setText(Translate(u"Sign Out"_s));
  laMaintenanceSignOut->setText(Translate(u"Sign Out"_s));
  ed2FACode->setPlaceholderText(Translate(u"Verification Code"_s));
  la2FABack->setText(Translate(u"Back"_s));
  la2FAResendCode->setText(Translate(u"Send Code Again"_s));
  bt2FAVerify->setText(Translate(u"Verify"_s));
  la2FAHelp->setText(Translate(u"I need help."_s));
  laMaintenanceMessage->setText(Translate(u"Server is under maintenance. Please try again later."_s));
  btMaintenanceRefresh->setText(Translate(u"Refresh"_s));
  // On these two pages each label without an object name becomes a bar. A new label here needs a
  // name, or its text is overwritten.
  for (QWidget* page : {plSignIn, plSignInExpired})
    for (QLabel* label : page->findChildren<QLabel*>())
      if (label->objectName().isEmpty())
        label->setText(u"|"_s);
}

// The colours are roles of the theme table, so that each follows a switch of theme.
void TCloudLoginFrame::ApplyThemeColors()
{
  BindThemeColor(laSignInServerName, QPalette::WindowText, TThemeColor::CloudServerNameText);
  BindThemeColor(spSignIn, QPalette::WindowText, TThemeColor::Text);
  BindThemeColor(la2FABack, QPalette::WindowText, TThemeColor::CloudBackLinkText);
  // This colour depends on the kind of cloud, so the cloud has to be known before the colours are
  // bound.
  BindThemeColor(la2FAResendCode, QPalette::WindowText, ObtainLinkColor());
}

// A private cloud's teal, the public cloud's blue.
TThemeColor TCloudLoginFrame::ObtainLinkColor() const
{
  return IsPrivateCloud() ? TThemeColor::CloudOnPremLinkText : TThemeColor::CloudManageAccountText;
}

void TCloudLoginFrame::PrepareShow()
{
  if (!FCMCloud || FPrepared)
    return;
  // Once per frame: a second run would register each observer again. Setting another cloud later
  // does not move the registrations.
  FPrepared = true;
  const TDeverirHandle cloud = CloudHandle();
  if (CONotificationCenter) {
    // Subject true means that the notice is registered for this account's handle. The others are
    // registered with no subject and can concern any account, so their handlers compare the cloud
    // instance before they act.
    const struct {
      const char* Name;
      bool Subject;
    } notices[] = {{"QwsSigningIn", true},
                   {"QwsSignedIn", true},
                   {"QwsSignInFailed", true},
                   {"QwsSignedOut", true},
                   {"QwsShowAgreementAndSignInRequired", true},
                   {"QwsShow2FAAndSignInRequired", true},
                   {"QwsShowVerifyEmailRequired", true},
                   {"QwsShowFirstTimePasswordUpdateRequired", true},
                   {"QwsShowPasswordUpdateRequired", true},
                   {"QwsSignInExpired", false},
                   {"QwsMaintenance", false},
                   {"QwsMaintenanceEnded", false},
                   {"QwsCloudInstanceInfoChanged", false},
                   {"QwsUserInfoChanged", false}};
    // The handler's name is "On" plus the notice's: "QwsSignedIn" is answered by OnQwsSignedIn.
    for (const auto& notice : notices)
      CONotificationCenter->addObserver(this, this, u"On"_s + QLatin1String(notice.Name), QLatin1String(notice.Name),
                                        notice.Subject ? cloud : 0, nullptr);
  }
  SetTexts();
  ApplyThemeColors();
  // Shows a page at once from what the engine already knows; the fetch below refreshes it when the
  // service has answered.
  RefreshPages();
  // The instance's name and web addresses, for the private cloud's server name and the links.
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, formID] {
    QJsonObject info;
    // A failure is not told here, as the user asked for nothing yet. The info then stays empty,
    // which makes OpenWebPage ask again when a link is clicked.
    if (!CCDeverir->qwsFetchCloudInstanceInfo(uuid, info))
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, info, formID] {
      if (!IsFormIDAlive(formID))
        return;
      FInstanceInfo = info;
      RefreshPages();
    });
  });
}

bool TCloudLoginFrame::IsSignedIn() const { return CCDeverir->deverirSyncIsSignedIn(CloudInstanceUUID()); }
bool TCloudLoginFrame::IsSignInExpired() const { return CCDeverir->deverirSyncIsExpired(CloudInstanceUUID()); }
int32_t TCloudLoginFrame::ObtainSignedInIdP() const
{
  return CCDeverir->deverirSyncObtainSignedInIdP(CloudInstanceUUID());
}
bool TCloudLoginFrame::IsUnderMaintenance() const
{
  return CCDeverir->deverirSyncIsUnderMaintenance(CloudInstanceUUID());
}
bool TCloudLoginFrame::IsPrivateCloud() const { return dynamic_cast<TCMPrivateCloud*>(FCMCloud) != nullptr; }
bool TCloudLoginFrame::IsPublicCloud() const { return dynamic_cast<TCMPublicCloud*>(FCMCloud) != nullptr; }
QString TCloudLoginFrame::CloudInstanceUUID() const
{
  return FCMCloud ? FCMCloud->FCloudInstanceUUID_Cache : QString();
}
TDeverirHandle TCloudLoginFrame::CloudHandle() const { return FCMCloud ? FCMCloud->CCHandle() : 0; }

QString TCloudLoginFrame::EmptyCredentialsText() const
{
  if (IsPublicCloud())
    return Translate(u"Deverir ID and Password cannot be empty."_s);
  if (IsPrivateCloud())
    return Translate(u"Username and Password cannot be empty."_s);
  return QString();
}

TCloudLoginFrame::TPage TCloudLoginFrame::CurrentPage() const
{
  QWidget* shown = FPages->currentWidget();
  if (shown == plSignIn)
    return TPage::SignIn;
  if (shown == plSignInExpired)
    return TPage::Expired;
  if (shown == plSignIn2FA)
    return TPage::TwoFactor;
  if (shown == plSignUp)
    return TPage::SignUp;
  if (shown == plMaintenance)
    return TPage::Maintenance;
  return TPage::None;
}

// Each page has its own rule; where several hold, the later one in the stack covers the others.
void TCloudLoginFrame::RefreshPages()
{
  if (!FCMCloud)
    return;
  const bool signedIn = IsSignedIn();
  TPage page = TPage::None;
  // The first rule that holds wins. A code being asked for comes before an expired session, since
  // the sign-in that renews the session may itself ask for a code. Signed in with none of these
  // leaves the empty page.
  if (IsUnderMaintenance())
    page = TPage::Maintenance;
  else if (FShowSignUp)
    page = TPage::SignUp;
  else if (FShow2FA)
    page = TPage::TwoFactor;
  else if (IsSignInExpired())
    page = TPage::Expired;
  else if (!signedIn)
    page = TPage::SignIn;
  // Filled before it is brought to the front, so old texts do not show.
  LayoutPage(page);
  // Indexed by the number of the page, so the order here has to follow TPage.
  QWidget* const widgets[] = {FNoPage, plSignIn, plSignInExpired, plSignIn2FA, plSignUp, plMaintenance};
  FPages->setCurrentWidget(widgets[int(page)]);
}

void TCloudLoginFrame::LayoutPage(TPage page)
{
  const QString serverName = IsPublicCloud()    ? u"Deverir Cloud"_s
                             : IsPrivateCloud() ? CloudInstanceServerName(CloudInstanceUUID())
                                                : u"--"_s;
  switch (page) {
  case TPage::SignIn: {
    ShowCloudPicture(imgSignInAvatar);
    laSignInServerName->setText(serverName);
    edSignInID->setPlaceholderText(IsPublicCloud()    ? Translate(u"Deverir ID (Email)"_s)
                                   : IsPrivateCloud() ? Translate(u"Username"_s)
                                                      : QString());
    // The provider number 0 is the one SignInIdP sends, so button and "or" appear only where that
    // request is supported.
    const bool offered = CCDeverir->qwsObtainCloudInstanceSignInIdPIsSupported(CloudInstanceUUID(), 0);
    spSignIn->setVisible(offered);
    btSignInGoogle->setVisible(offered);
    for (QLabel* publicOnly :
         {laSignInCreateDeverirID, laSignInHelpSeparator, laSignInHelpSeparator2, laSignInWhatIsDeverirCloud})
      publicOnly->setVisible(IsPublicCloud());
    // An empty label is hidden and leaves no gap in the column. Whoever sets this text has to
    // refresh the pages to make it visible.
    laSignInErrorMessage->setVisible(!laSignInErrorMessage->text().isEmpty());
    // Pages are laid out again by many notices; while the busy timer runs, the caption with its
    // dots is left alone.
    if (!tiSigningIn.isActive())
      btSignIn->setText(Translate(u"Sign In"_s));
    break;
  }
  case TPage::Expired: {
    TCloudUserInfo user;
    const bool known = CCDeverir->deverirSyncObtainSignedInUser(CloudInstanceUUID(), user);
    laExpiredLoginID->setText(known ? user.userID : u"--"_s);
    ShowUserAvatar(known ? user.userUUID : QString());
    if (!tiExpiredSigningIn.isActive())
      btExpiredSignIn->setText(Translate(u"Sign In"_s));
    // Only an account whose provider number is -1 is offered the password field; for others the
    // page leaves the sign-out and forgotten-password links.
    const bool withPassword = ObtainSignedInIdP() == -1;
    edExpiredPassword->setVisible(withPassword);
    btExpiredSignIn->setVisible(withPassword);
    // Fills in only where no message stands, so the reason of a failed attempt is not covered.
    // After ClearErrorMessages the refresh puts this text back while the session is expired.
    if (laExpiredErrorMessage->text().isEmpty() && IsSignInExpired())
      laExpiredErrorMessage->setText(Translate(u"Your session has expired. Please sign in again."_s));
    break;
  }
  case TPage::TwoFactor: {
    ShowCloudPicture(img2FAAvatar);
    la2FAServerName->setText(serverName);
    const QString masked = F2FAInfo.maskedInfo;
    // Method 0 names no target, while 1 and 2 put the masked number or address in place of the
    // "%s", which a translation therefore has to keep.
    switch (F2FAInfo.twoFAMethod) {
    case 0:
      la2FAEnterCode->setText(Translate(u"Enter the verification code generated by authenticator app."_s));
      break;
    case 1:
      la2FAEnterCode->setText(Translate(u"Enter the code sent to your mobile (%s)."_s).replace(u"%s"_s, masked));
      break;
    case 2:
      la2FAEnterCode->setText(Translate(u"Enter the code sent to your email (%s)."_s).replace(u"%s"_s, masked));
      break;
    default:
      la2FAEnterCode->setText(u"--"_s);
    }
    // Only a code that is sent can be sent again, so an authenticator app gets no such link.
    la2FAResendCode->setVisible(F2FAInfo.twoFAMethod == 1 || F2FAInfo.twoFAMethod == 2);
    if (!tiSigningIn.isActive())
      bt2FAVerify->setText(Translate(u"Verify"_s));
    break;
  }
  default:
    break;
  }
}

void TCloudLoginFrame::ShowCloudPicture(TCloudPicture* picture)
{
  const bool isPrivate = IsPrivateCloud();
  // Set first, because the avatar load further down takes its size from the widget's height.
  picture->setFixedSize(ScaleValue(this, isPrivate ? CloudAvatarSide : CloudLogoWidth),
                        ScaleValue(this, isPrivate ? CloudAvatarSide : CloudLogoHeight));
  const QString name = isPrivate ? u"PRIVATE_CLOUD_DEFAULT_CLOUD_AVATAR_100"_s : u"DEVERIR_CLOUD_LOGO"_s;
  // SetResourceName drops the own picture. Called on each refresh, it would throw away the loaded
  // avatar and read it again.
  if (picture->ResourceName() != name)
    picture->SetResourceName(name);
  picture->SetMask(isPrivate ? TCloudPicture::TMask::RoundedCorners : TCloudPicture::TMask::None);
  if (isPrivate)
    ShowCloudInstanceAvatar(FFormID, CloudInstanceUUID(), picture, name);
}

// The avatar is asked for once per user shown; a page laid out again keeps the loaded picture.
void TCloudLoginFrame::ShowUserAvatar(const QString& userUUID)
{
  if (userUUID == FAvatarUserUUID)
    return;
  // Noted before the worker starts; its queued step compares against it and drops an avatar whose
  // user is no longer the one shown.
  FAvatarUserUUID = userUUID;
  // Clears the former user's avatar, so it is not shown beside the new name while the file is
  // looked for.
  imgExpiredAvatar->SetPath(QString());
  if (userUUID.isEmpty())
    return;
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  // An expired session cannot fetch: the avatar kept from the session before is shown. The file is
  // found and checked off the main thread; a file that is no picture leaves the default.
  DeverirThreadCenter->StartThread([this, formID, uuid, userUUID] {
    const QString path = CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(uuid, userUUID);
    if (path.isEmpty() || !QImageReader(path).canRead())
      return;
    DeverirThreadCenter->Queue([this, formID, userUUID, path] {
      if (IsFormIDAlive(formID) && userUUID == FAvatarUserUUID)
        imgExpiredAvatar->SetPath(path);
    });
  });
}

// A field that has the focus as it is disabled would pass the focus on along the window's chain,
// to the cloud list's search box, which keeps Escape for itself: the frame holds the focus
// meanwhile, and hands it back to that field when it is enabled again.
void TCloudLoginFrame::SetControlsEnabled(bool enabled)
{
  QWidget* const focused = QApplication::focusWidget();
  // Has to happen before the loop disables the widgets, while the field still owns the focus.
  if (!enabled && focused && isAncestorOf(focused)) {
    FFocusWhileDisabled = focused;
    setFocus();
  }
  // The link for another code is missing from this list on purpose: its state follows the resend
  // countdown.
  for (QWidget* widget : std::initializer_list<QWidget*>{
         btMaintenanceRefresh, edSignInID, edSignInPassword, btSignIn, btSignInGoogle, laSignInCreateDeverirID,
         laSignInForgotPassword, laSignInWhatIsDeverirCloud, edExpiredPassword, btExpiredSignIn, laExpiredSignOut,
         laExpiredForgotPassword, ed2FACode, img2FABack, la2FABack, bt2FAVerify, la2FAHelp})
    widget->setEnabled(enabled);
  // Given back only while the frame itself still holds the focus; if the user has moved elsewhere
  // meanwhile, it is not pulled back.
  if (enabled && FFocusWhileDisabled && hasFocus())
    FocusIfPossible(FFocusWhileDisabled);
  if (enabled)
    FFocusWhileDisabled = nullptr;
}

void TCloudLoginFrame::ClearPasswords()
{
  edSignInPassword->clear();
  edExpiredPassword->clear();
}

void TCloudLoginFrame::ClearSecretInputs()
{
  ClearPasswords();
  ed2FACode->clear();
}

void TCloudLoginFrame::ClearErrorMessages()
{
  // The texts go first and the pages after them, since the refresh hides the emptied sign-in label
  // and may write the expiry text again.
  laSignInErrorMessage->clear();
  laExpiredErrorMessage->clear();
  la2FAErrorMessage->clear();
  RefreshPages();
}

// The busy captions count their dots from nothing for every sign-in.
void TCloudLoginFrame::StopSignInTimers()
{
  tiSigningIn.stop();
  tiExpiredSigningIn.stop();
  FSigningInTick = 0;
}

void TCloudLoginFrame::BusyStep()
{
  // Both timers start together and land here. Ignoring one of them lets the dots advance once each
  // half second, not twice.
  if (sender() == &tiExpiredSigningIn)
    return;
  // The remainder gives 0, 1, 2, 3 dots and then none again.
  const QString dots(FSigningInTick % 4, u'.');
  ++FSigningInTick;
  // A provider sign-in leaves the captions alone, as they belong to the password and code buttons.
  if (FSignInIdP)
    return;
  // All three captions are set without asking which page is shown; LayoutPage resets its own
  // page's caption once the timer has stopped.
  btSignIn->setText(Translate(u"Signing in"_s) + dots);
  btExpiredSignIn->setText(Translate(u"Signing in"_s) + dots);
  bt2FAVerify->setText(Translate(u"Verifying"_s) + dots);
}

void TCloudLoginFrame::ResendStep()
{
  // Counts down first and looks afterwards: from 2 it shows 1 second and keeps the link off; the
  // next tick reaches 0, stops the timer and gives the link back.
  --FResendSeconds;
  if (FResendSeconds > 0) {
    la2FAResendCode->setText(Translate(u"Send Code Again"_s) + u" ("_s + QString::number(FResendSeconds) + u"s)"_s);
    la2FAResendCode->setEnabled(false);
    return;
  }
  ti2FAResendCode.stop();
  la2FAResendCode->setText(Translate(u"Send Code Again"_s));
  la2FAResendCode->setEnabled(true);
}

void TCloudLoginFrame::StartResendCountdown()
{
  FResendSeconds = int(F2FAInfo.resendIntervalSeconds);
  // The first step is taken at once, so an interval of 60 shows 59 immediately. An interval of 0
  // becomes -1: the link is enabled right away and the timer is not started.
  ResendStep();
  if (FResendSeconds > 0)
    ti2FAResendCode.start();
}

void TCloudLoginFrame::FocusIfPossible(QWidget* widget)
{
  // Asks about visibility relative to the frame, so it also works while the frame itself is not on
  // screen yet. A field on a page that is not current is refused.
  if (widget->isEnabled() && widget->isVisibleTo(this))
    widget->setFocus();
}

void TCloudLoginFrame::SetUsername(const QString& username)
{
  // On the other pages the name is dropped, as the account there is already known.
  if (FCMCloud && CurrentPage() == TPage::SignIn)
    edSignInID->setText(username);
}

QWidget* TCloudLoginFrame::ObtainDefaultActiveControl() const
{
  // The fields are disabled during an attempt, so there is no control to focus.
  if (FAuthActionInProgress)
    return nullptr;
  switch (CurrentPage()) {
  case TPage::SignIn:
    return edSignInID;
  case TPage::Expired:
    return edExpiredPassword;
  case TPage::TwoFactor:
    return ed2FACode;
  default:
    return nullptr;
  }
}

bool TCloudLoginFrame::HandleKeyDown(int key, Qt::KeyboardModifiers)
{
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // The code page is asked first, because FShow2FA can hold while the session is expired as
    // well. Return with the focus on the provider button uses that button instead of the password.
    if (FShow2FA)
      SignIn2FA();
    else if (!IsSignedIn() && IsSignInExpired())
      SignInExpired();
    else if (!IsSignedIn() && btSignInGoogle->hasFocus())
      SignInIdP();
    else if (!IsSignedIn())
      SignIn();
    else
      return false;
    return true;
  }
  if (key == Qt::Key_Space)
    for (QPushButton* button : {btSignIn, btSignInGoogle, btExpiredSignIn, bt2FAVerify, btMaintenanceRefresh})
      if (button->hasFocus()) {
        button->click();
        break;
      }
  return false;
}

// Operations.

void TCloudLoginFrame::SignIn()
{
  // Only starts the attempt. The busy display and the outcome arrive through the OnQws handlers,
  // so nothing is done here after the worker has started.
  if (FAuthActionInProgress || IsSignedIn())
    return;
  const QString id = edSignInID->text();
  const QString password = edSignInPassword->text();
  // Tells BusyStep that the captions may count dots for this attempt.
  FSignInIdP = false;
  if (id.isEmpty() || password.isEmpty()) {
    // The refresh below makes the label visible, since it is hidden while empty.
    laSignInErrorMessage->setText(EmptyCredentialsText());
    FocusIfPossible(edSignInID);
    RefreshPages();
    return;
  }
  // A new attempt: the last one's message goes at once.
  laSignInErrorMessage->clear();
  const TDeverirHandle cloud = CloudHandle();
  DeverirThreadCenter->StartThread(
    [cloud, id, password] { CCDeverir->deverirSyncSignIn(cloud, id, password, reinterpret_cast<void*>(cloud)); });
}

void TCloudLoginFrame::SignInExpired()
{
  if (FAuthActionInProgress || !IsSignInExpired())
    return;
  TCloudUserInfo user;
  // The ID is the one the engine remembers for the expired session; the user types only the
  // password. An unknown user gives an empty ID and ends in the same message as an empty password.
  const QString id = CCDeverir->deverirSyncObtainSignedInUser(CloudInstanceUUID(), user) ? user.userID : QString();
  const QString password = edExpiredPassword->text();
  if (id.isEmpty() || password.isEmpty()) {
    laExpiredErrorMessage->setText(EmptyCredentialsText());
    FocusIfPossible(edExpiredPassword);
    RefreshPages();
    return;
  }
  laExpiredErrorMessage->clear();
  const TDeverirHandle cloud = CloudHandle();
  DeverirThreadCenter->StartThread(
    [cloud, id, password] { CCDeverir->deverirSyncSignIn(cloud, id, password, reinterpret_cast<void*>(cloud)); });
}

// The service answers that it does not offer it: the program has no browser hand-back.
void TCloudLoginFrame::SignInIdP()
{
  if (FAuthActionInProgress || IsSignedIn())
    return;
  // Set before the worker starts, so that BusyStep leaves the captions alone from its first tick.
  FSignInIdP = true;
  const TDeverirHandle cloud = CloudHandle();
  DeverirThreadCenter->StartThread(
    [cloud] { CCDeverir->deverirSyncSignInIdP(cloud, 0, reinterpret_cast<void*>(cloud)); });
}

void TCloudLoginFrame::SignIn2FA()
{
  // An expired session may pass even when the engine still reports it as signed in; only a live
  // one has nothing to verify.
  if (FAuthActionInProgress || (IsSignedIn() && !IsSignInExpired()))
    return;
  const QString code = ed2FACode->text();
  if (code.isEmpty()) {
    la2FAErrorMessage->setText(Translate(u"Verification code cannot be empty."_s));
    FocusIfPossible(ed2FACode);
    return;
  }
  la2FAErrorMessage->clear();
  const TDeverirHandle cloud = CloudHandle();
  // Copied here on the main thread, since later steps may clear or replace the field while the
  // worker runs.
  void* signInInfo = FSignInInfo;
  DeverirThreadCenter->StartThread([cloud, signInInfo, code] {
    CCDeverir->deverirSyncSignIn2FA(cloud, signInInfo, code, reinterpret_cast<void*>(cloud));
  });
}

void TCloudLoginFrame::SignIn2FAResendCode()
{
  const TDeverirHandle cloud = CloudHandle();
  void* signInInfo = FSignInInfo;
  const uint32_t formID = FFormID;
  // Off until the countdown ends, so a second click cannot ask for another code meanwhile.
  la2FAResendCode->setEnabled(false);
  DeverirThreadCenter->StartThread([this, cloud, signInInfo, formID] {
    CCDeverir->deverirSyncSignIn2FAResendCode(cloud, signInInfo, reinterpret_cast<void*>(cloud));
    // Queued behind the step the service's answer posted: a new code counts down its own interval,
    // a refused one the interval before, and either way the link comes back when it runs out.
    DeverirThreadCenter->QueueForForm(formID, [this] {
      StartResendCountdown();
      FocusIfPossible(ed2FACode);
    });
  });
}

void TCloudLoginFrame::Leave2FA()
{
  if (!FShow2FA)
    return;
  // Cleared before RefreshPages, which would otherwise choose the code page again.
  FShow2FA = false;
  FSignInInfo = nullptr;
  F2FAInfo = TQws2FAInfo();
  ed2FACode->clear();
  la2FAErrorMessage->clear();
  StopSignInTimers();
  RefreshPages();
  // Comes after the refresh, as a field can take the focus only once its page is the current one.
  FocusIfPossible(IsSignInExpired() ? edExpiredPassword : edSignInID);
  // Told last, when the frame is back in a settled state; the callback is optional.
  if (OnSignInCancel)
    OnSignInCancel(CloudHandle());
}

void TCloudLoginFrame::SignOut()
{
  // An expired session can be signed out of too, which is how the user gets from there to the page
  // for another ID.
  if (!IsSignedIn() && !IsSignInExpired())
    return;
  const TDeverirHandle cloud = CloudHandle();
  // Nothing is changed here: the page follows when OnQwsSignedOut arrives.
  DeverirThreadCenter->StartThread([cloud] { CCDeverir->deverirSyncSignOut(cloud, reinterpret_cast<void*>(cloud)); });
}

void TCloudLoginFrame::CancelRunningRequest()
{
  if (FAuthActionInProgress)
    CCDeverir->deverirSyncCancelSignIn(CloudHandle());
}

void TCloudLoginFrame::AbortSignIn()
{
  // Forgets the conversation without ending it at the service; the caller sends the refusal
  // itself.
  FSignInInfo = nullptr;
  StopSignInTimers();
  RefreshPages();
  EnableControls();
  // The ID typed is kept, so the cursor goes to the password and not to the ID.
  FocusIfPossible(IsSignInExpired() ? edExpiredPassword : edSignInPassword);
  if (OnSignInCancel)
    OnSignInCancel(CloudHandle());
}

// "View Terms" shows the service's terms; agreeing there agrees, cancelling asks again.
bool TCloudLoginFrame::AskAcceptAgreement()
{
  // Goes round until the user decides: 6 accepts, 7 opens the terms, and any other answer
  // declines. Leaving the terms without accepting is no refusal, it brings the question back.
  for (;;) {
    const int answer = WAskYesNoCancel(
      Translate(u"The Deverir Terms of Service is changed, you must accept to continue using the service."_s),
      Translate(u"I Agree"_s), Translate(u"View Terms"_s));
    if (answer == 6)
      return true;
    if (answer != 7)
      return false;
    TDeverirSyncViewTermsForm terms(CloudInstanceUUID(), this);
    if (terms.exec() == QDialog::Accepted)
      return true;
  }
}

// The verification e-mail goes to the ID typed on the sign-in page. A refusal is told in the
// page's error place, so that the user knows no e-mail is on its way.
void TCloudLoginFrame::ResendVerificationEmail()
{
  const QString uuid = CloudInstanceUUID();
  const QString id = edSignInID->text();
  const TDeverirHandle cloud = CloudHandle();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, id, cloud, formID] {
    const bool sent = CCDeverir->qwsResendVerifyEmail(uuid, id, reinterpret_cast<void*>(cloud));
    // The ticket is taken on the worker, right after the failed call, and its text is read later
    // on the main thread. 0 stands for no error.
    const int32_t ticket = sent ? 0 : CCDeverir->deverirSyncObtainLastErrorTicket();
    DeverirThreadCenter->Queue([this, sent, ticket, formID] {
      if (!IsFormIDAlive(formID))
        return;
      if (sent) {
        WShowMessage(Translate(u"An email has been sent to you. Please click on the activation link in the email to "
                               u"activate your Deverir ID."_s),
                     32516);
        return;
      }
      laSignInErrorMessage->setText(CCDeverir->qwsRetrieveErrorMessage(ticket));
      RefreshPages();
    });
  });
}

void TCloudLoginFrame::AskSetPassword(const QString& address, const QString& message, const QString& caption)
{
  // The attempt is over before the question opens, so no caption counts dots behind the box.
  FAuthActionInProgress = false;
  FSignInInfo = nullptr;
  StopSignInTimers();
  // Cancel leaves the web page closed; the clean-up below runs either way, since the password
  // typed is of no more use.
  if (WConfirm(message, nullptr, caption, caption, false, 0, false) != mrCancel)
    OpenAddress(address);
  ClearSecretInputs();
  RefreshPages();
  EnableControls();
  // The question can come from a first sign-in or from an expired session, so the focus goes to
  // the password field of the page that is shown.
  FocusIfPossible(edSignInPassword->isVisibleTo(this) ? edSignInPassword : edExpiredPassword);
}

// Asks the service again whether its maintenance has ended; the pages follow its answer.
void TCloudLoginFrame::RefreshMaintenanceState()
{
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  // One question at a time; the button comes back with the answer, whether the service replied or
  // not.
  btMaintenanceRefresh->setEnabled(false);
  DeverirThreadCenter->StartThread([this, uuid, formID] {
    QJsonObject info;
    const bool answered = CCDeverir->qwsFetchCloudInstanceInfo(uuid, info);
    if (!answered)
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, info, answered, formID] {
      if (!IsFormIDAlive(formID))
        return;
      // A failed fetch keeps the information known before, so the links go on working.
      if (answered)
        FInstanceInfo = info;
      btMaintenanceRefresh->setEnabled(true);
      RefreshPages();
      // Lets the panel choose again between this frame and the usage frame, which the frame cannot
      // do itself. Emitted after its own pages are up to date.
      emit MaintenanceStateRefreshed();
    });
  });
}

void TCloudLoginFrame::OpenForgotPassword()
{
  // A private cloud's password is reset by its administrator, so there is no page to open.
  if (IsPrivateCloud())
    WShowMessage(Translate(u"Please contact your local admin to reset your password."_s), 32516);
  else if (IsPublicCloud())
    OpenPageForTypedID(&TCCDeverir::qwsObtainCloudInstanceForgotPasswordURL);
}

// A page of the instance for the ID typed on the sign-in page (also from the other pages): the
// service names the address, asked on a worker; a failure is told where the page shows errors.
void TCloudLoginFrame::OpenPageForTypedID(QString (TCCDeverirCloudFamily::*addressOf)(const QString&, const QString&))
{
  const QString uuid = CloudInstanceUUID();
  const QString id = edSignInID->text();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, id, formID, addressOf] {
    // Calls whichever address function the link passed; both take the instance and the typed ID.
    const QString address = (CCDeverir->*addressOf)(uuid, id);
    // An empty address counts as the failure, and only then is there a ticket to take.
    const int32_t ticket = address.isEmpty() ? CCDeverir->deverirSyncObtainLastErrorTicket() : 0;
    DeverirThreadCenter->Queue([this, address, ticket, formID] {
      if (!IsFormIDAlive(formID)) {
        // With the form gone nobody will read the message, so it is taken out of the queue instead
        // of staying there.
        CCDeverir->qwsDiscardErrorMessage(ticket);
        return;
      }
      if (ticket != 0)
        ShowSignInError(ticket);
      OpenAddress(address);
    });
  });
}

// The instance's web pages: its own addresses, the sign-up and terms pages under its web address.
void TCloudLoginFrame::OpenWebPage(const QString& key)
{
  // Known information is used at once, without another request.
  if (!FInstanceInfo.isEmpty())
    return OpenWebPageOf(FInstanceInfo, key);
  // The instance's information could not be fetched when the frame was shown: it is asked now,
  // and a failure is told where the page shows errors.
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, formID, key] {
    QJsonObject info;
    const bool answered = CCDeverir->qwsFetchCloudInstanceInfo(uuid, info);
    const int32_t ticket = answered ? 0 : CCDeverir->deverirSyncObtainLastErrorTicket();
    DeverirThreadCenter->Queue([this, info, answered, ticket, formID, key] {
      if (!IsFormIDAlive(formID)) {
        CCDeverir->qwsDiscardErrorMessage(ticket);
        return;
      }
      if (!answered)
        return ShowSignInError(ticket);
      // Kept, so that the next link opens without asking the service.
      FInstanceInfo = info;
      RefreshPages();
      OpenWebPageOf(info, key);
    });
  });
}

void TCloudLoginFrame::OpenWebPageOf(const QJsonObject& info, const QString& key)
{
  QString address = info.value(key).toString();
  // Only these two pages have a fallback. All trailing slashes go first, so a web address ending
  // in two of them still yields a single slash before "sign_up" or "terms". Without a web address
  // the result stays empty.
  if (address.isEmpty() && (key == u"signUpUrl"_s || key == u"termsUrl"_s)) {
    QString web = info.value(u"webUrl").toString();
    while (web.endsWith(u'/'))
      web.chop(1);
    address = web.isEmpty() ? QString() : web + (key == u"signUpUrl"_s ? u"/sign_up"_s : u"/terms"_s);
  }
  // An empty address and one that is no web address both end in this message.
  if (!OpenAddress(address))
    ShowSignInMessage(Translate(u"The cloud service gives no web address for this page."_s));
}

void TCloudLoginFrame::ShowSignInError(int32_t ticket) { ShowSignInMessage(CCDeverir->qwsRetrieveErrorMessage(ticket)); }

void TCloudLoginFrame::ShowSignInMessage(const QString& message)
{
  // Asks in the same order as RefreshPages, code before expiry before sign-in, so the message
  // lands on the page the user is looking at.
  if (FShow2FA) {
    la2FAErrorMessage->setText(message);
    FocusIfPossible(ed2FACode);
  } else if (IsSignInExpired()) {
    laExpiredErrorMessage->setText(message);
    FocusIfPossible(edExpiredPassword);
  } else {
    laSignInErrorMessage->setText(message);
    FocusIfPossible(edSignInPassword);
  }
  // Needed after the text is set: the sign-in page's error label stays hidden until the page is
  // laid out with a text in it.
  RefreshPages();
}

// Notifications.

void TCloudLoginFrame::QueueStep(std::function<void()> step)
{
  // Handlers run on the thread that posts the notice. They read what they need from it there and
  // leave the changes to widgets and fields to a step queued under the form's id.
  DeverirThreadCenter->QueueForForm(FFormID, std::move(step));
}

bool TCloudLoginFrame::ForThisCloud(void* session) const
{
  // Without a session there is nothing to compare, and the notice counts as another account's.
  return session && CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(session) == CloudInstanceUUID();
}

void TCloudLoginFrame::OnQwsSigningIn(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueStep([this] {
    FAuthActionInProgress = true;
    FSigningInTick = 0;
    // The timers run before the messages are cleared: that refreshes the page, and LayoutPage
    // would write "Sign In" back over the busy caption if they stood still.
    tiSigningIn.start();
    tiExpiredSigningIn.start();
    // Shows the caption without dots at once; the first dot follows with the first tick, half a
    // second later.
    BusyStep();
    DisableControls();
    ClearErrorMessages();
  });
}

void TCloudLoginFrame::OnQwsSignedIn(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueStep([this] {
    FAuthActionInProgress = false;
    FSignInInfo = nullptr;
    F2FAInfo = TQws2FAInfo();
    // Has to fall before the refresh, or the code page would stay in front of a signed-in account.
    FShow2FA = false;
    StopSignInTimers();
    ti2FAResendCode.stop();
    ClearSecretInputs();
    RefreshPages();
    // Stays disabled after success, as there is nothing left to type. Signing out, an expired
    // session or a maintenance notice enables the controls again.
    DisableControls();
  });
}

void TCloudLoginFrame::OnQwsSignInFailed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The pointer is not an address here: its value is the number of the error ticket, so it can be
  // carried into the queued step as it is.
  const auto ticket = int32_t(reinterpret_cast<intptr_t>(ccUserInfo));
  QueueStep([this, ticket] {
    FAuthActionInProgress = false;
    // A refused code keeps the conversation, so the user can try another without signing in again.
    // Any other failure ends it.
    if (!FShow2FA)
      FSignInInfo = nullptr;
    StopSignInTimers();
    ClearPasswords();
    RefreshPages();
    EnableControls();
    // While seconds are left the link stays off; ResendStep enables it when they have run out.
    if (FShow2FA && FResendSeconds > 0)
      la2FAResendCode->setEnabled(false);
    // Comes last, because it moves the focus and a field takes that only when enabled and on the
    // current page.
    ShowSignInError(ticket);
  });
}

void TCloudLoginFrame::OnQwsSignedOut(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // A sign-out the service could not be told of carries the notice the user reads on the sign-in page.
  const auto notice = int32_t(reinterpret_cast<intptr_t>(ccUserInfo));
  QueueStep([this, notice] {
    FSignInInfo = nullptr;
    // 0 means that the sign-out went through without a notice. The text is set before the refresh,
    // which is what makes it visible.
    if (notice != 0)
      laSignInErrorMessage->setText(CCDeverir->qwsRetrieveErrorMessage(notice));
    RefreshPages();
    EnableControls();
    // The next sign-in may be another user's, so the old ID does not stay in the field.
    edSignInID->clear();
    FocusIfPossible(edSignInID);
  });
}

void TCloudLoginFrame::OnQwsShowAgreementAndSignInRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  QueueStep([this, ccUserInfo] {
    // The engine waits for the user now, so no request counts as running while the question is
    // open.
    FAuthActionInProgress = false;
    FSignInInfo = ccUserInfo;
    const TDeverirHandle cloud = CloudHandle();
    // After consent nothing is cleared here: the conversation goes on and the next notice decides
    // what is shown.
    if (AskAcceptAgreement()) {
      DeverirThreadCenter->StartThread([cloud, ccUserInfo] {
        CCDeverir->deverirSyncSignInAcceptAgreement(cloud, ccUserInfo, true, reinterpret_cast<void*>(cloud));
      });
      return;
    }
    // The service is told, so that the conversation ends there too.
    DeverirThreadCenter->StartThread([cloud, ccUserInfo] {
      CCDeverir->deverirSyncSignInAcceptAgreement(cloud, ccUserInfo, false, reinterpret_cast<void*>(cloud));
    });
    // The password goes first; AbortSignIn then shows the page again and puts the cursor into the
    // emptied field.
    ClearSecretInputs();
    AbortSignIn();
  });
}

void TCloudLoginFrame::OnQwsShow2FAAndSignInRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // Copied at once on the posting thread, so the queued step works on its own copy.
  const TQws2FAInfo info = CCDeverir->deverirSyncObtain2FAInfo(ccUserInfo);
  QueueStep([this, info] {
    FAuthActionInProgress = false;
    FSignInInfo = info.signInInfo;
    // Read before FShow2FA is set, to tell the first arrival on the page from a repeated step.
    const bool entering = !FShow2FA;
    F2FAInfo = info;
    FShow2FA = true;
    StopSignInTimers();
    // Off by default. Where codes are sent, the countdown started below brings the link back.
    la2FAResendCode->setEnabled(false);
    // A resend answers the same step: the countdown starts again from the new interval.
    if ((entering || !ti2FAResendCode.isActive()) && (info.twoFAMethod == 1 || info.twoFAMethod == 2))
      StartResendCountdown();
    ClearPasswords();
    la2FAErrorMessage->clear();
    RefreshPages();
    EnableControls();
    // Repeated after the controls were enabled, so that a running countdown keeps the link off.
    if (ti2FAResendCode.isActive())
      la2FAResendCode->setEnabled(false);
    FocusIfPossible(ed2FACode);
  });
}

void TCloudLoginFrame::OnQwsShowVerifyEmailRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  QueueStep([this, ccUserInfo] {
    FAuthActionInProgress = false;
    // Kept while the user is asked, although the password sign-in has to be started anew once the
    // address is verified.
    FSignInInfo = ccUserInfo;
    StopSignInTimers();
    if (WConfirmWarning(Translate(u"Error"_s), Translate(u"Send Again"_s),
                        Translate(u"Your Deverir ID is not verified. To verify, click on the verification link in the "
                                  u"email that you receive from Deverir Cloud."_s),
                        false) != mrCancel)
      ResendVerificationEmail();
    // Empties the password and the code but not the ID, which the resend has already copied and
    // the next attempt needs.
    ClearSecretInputs();
    RefreshPages();
    EnableControls();
    FocusIfPossible(edSignInPassword);
  });
}

// The address is read here, on the posting thread, while the notice holds it.
void TCloudLoginFrame::OnQwsShowFirstTimePasswordUpdateRequired(void*, const QString&, TDeverirHandle,
                                                                void* ccUserInfo, void*)
{
  const QString address = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  QueueStep([this, address] {
    AskSetPassword(address, Translate(u"It is required to create your own password at first time sign in."_s),
                   Translate(u"Create Password"_s));
  });
}

void TCloudLoginFrame::OnQwsShowPasswordUpdateRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // Copied on the posting thread, as for the first-time password; a null pointer gives an empty
  // address, which OpenAddress refuses.
  const QString address = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  QueueStep([this, address] {
    AskSetPassword(address, Translate(u"Due to password policy update, it is required to change your password."_s),
                   Translate(u"Change Password"_s));
  });
}

void TCloudLoginFrame::OnQwsSignInExpired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // Registered without a subject, so an expiry of another account arrives here too and is dropped.
  if (!ForThisCloud(ccUserInfo))
    return;
  QueueStep([this] {
    ClearSecretInputs();
    RefreshPages();
    EnableControls();
    FocusIfPossible(edExpiredPassword);
  });
}

void TCloudLoginFrame::OnQwsMaintenance(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ForThisCloud(ccUserInfo))
    return;
  QueueStep([this] {
    // Ends a running attempt on this side. FShow2FA is left as it is, so a code page that
    // maintenance covered comes back afterwards, with its field emptied.
    FAuthActionInProgress = false;
    StopSignInTimers();
    ClearSecretInputs();
    RefreshPages();
    EnableControls();
  });
}

void TCloudLoginFrame::OnQwsMaintenanceEnded(void* observer, const QString& name, TDeverirHandle subject,
                                             void* ccUserInfo, void* uiUserInfo)
{
  // The same step serves both directions, because RefreshPages asks the engine whether maintenance
  // still holds and does not rely on which notice came.
  OnQwsMaintenance(observer, name, subject, ccUserInfo, uiUserInfo);
}

void TCloudLoginFrame::OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The notice carries the instance's UUID as text and not a session, so it is compared directly
  // instead of through ForThisCloud.
  if (!ccUserInfo || QString::fromUtf8(static_cast<const char*>(ccUserInfo)) != CloudInstanceUUID())
    return;
  QueueStep([this] { RefreshPages(); });
}

void TCloudLoginFrame::OnQwsUserInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ForThisCloud(ccUserInfo))
    return;
  // The expired page shows the user's ID and avatar, which this brings up to date.
  QueueStep([this] { RefreshPages(); });
}
