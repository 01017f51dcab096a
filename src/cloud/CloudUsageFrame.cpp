/*
 * Shows a signed-in cloud account: user and avatar, plan with expiry date, a bar of used units,
 * counts per kind of object and the personal profile settings. PrepareShow needs the cloud set
 * beforehand; it registers the notification observers, fills the texts, then refreshes each area.
 * Slow requests run on workers and report back through queued steps that are tied to the form's
 * identity. Three flags decide what the refresh methods may show: a sign-out under way, a usage
 * fetch under way, and a failed fetch. FQuota holds the last fetched figures, which count only
 * while FHasUsage is set.
 */
#include "cloud/CloudUsageFrame.h"

#include "cloud/CloudAvatarFiles.h"
#include "cloud/CloudLinks.h"
#include "cloud/CloudMembersAvatar.h"
#include "cloud/CloudUsagePersonalProfile.h"
#include "cloud/CloudUsageTexts.h"
#include "cloud/WaitingDialogForm.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMCloud.h"
#include "model/CMBase.h"
#include "model/CONotificationCenter.h"
#include "model/CMProject.h"
#include "model/GroupObjectLists.h"
#include "theme/ThemePalette.h"

#include "ThemeImages.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

// PrepareShow builds each handler's name by putting "On" before the notice's name, so
// "QwsSignedIn" must find OnQwsSignedIn here. A new notice therefore needs an entry in this table
// and a row in PrepareShow's list.
DEVERIR_NOTIFICATION_TABLE(TCloudUsageFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsSignedIn),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsSigningOut),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsSignedOut),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsSignOutCancelled),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsSignInExpired),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsCloudInstanceInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsUserInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsUserInfoFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnQwsUserInfoFetchFailed),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudUsageFrame, OnCloudObjectListCached))

namespace {

// Sizes here are unscaled; they pass through ScaleValue before they reach a widget or a layout
// margin.
constexpr int UsageAvatarSide = 120;
constexpr int HeaderCloudAvatarSide = 28;
const QString DefaultCloudAvatar = QStringLiteral("PRIVATE_CLOUD_DEFAULT_CLOUD_AVATAR_100");
constexpr int LeftEdge = 36;

// A point size of 0 keeps the font the label inherits from its parent.
QLabel* NewText(QWidget* parent, const QString& name, int pointSize = 0)
{
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  if (pointSize > 0) {
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
  }
  return label;
}

constexpr int UsageIconSide = 32;
constexpr int UsageSubIconSide = 16;

// A usage item's picture at the size of the widget, for the running theme and the density of the
// device it is painted on (the screen, or a picture taken at another ratio); kept until either
// changes.
class TUsageIcon : public QWidget {
public:
  // The side is the unscaled size of the picture. The widget itself may be larger after
  // ScaleValue, and paintEvent works out the picture's scale from the two.
  TUsageIcon(const QString& name, int side, QWidget* parent) : QWidget(parent), FName(name), FSide(side) {}
  void SetName(const QString& name)
  {
    FName = name;
    update();
  }
  const QString& Name() const { return FName; }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    // The ratio is taken from the device being painted on and not from the widget, so that
    // rendering into a pixmap of another density also gets a picture that fits it.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QString name = DarkResourceName(FName, IsDarkTheme());
    // The theme needs no notification of its own: a switch changes the resolved resource name,
    // which no longer matches the drawn one. FDrawnRatio starts at 0, which no real ratio matches,
    // so the first paint loads the picture.
    if (name != FDrawnName || !qFuzzyCompare(ratio, FDrawnRatio) || FDrawnSide != width()) {
      // The scale combines density and widget size. A 32 unit icon on a widget 48 wide at ratio 2
      // asks for 2 * 48 / 32 = 3 times the base size; with the ratio set on the image it covers 48
      // logical pixels again.
      FPicture = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name,
                                            ratio * width() / qreal(FSide));
      FPicture.setDevicePixelRatio(ratio);
      FDrawnName = name;
      FDrawnRatio = ratio;
      FDrawnSide = width();
    }
    painter.drawImage(QRectF(rect()), FPicture);
  }

private:
  QString FName;
  int FSide;
  QImage FPicture;
  QString FDrawnName;
  qreal FDrawnRatio = 0;
  int FDrawnSide = 0;
};

// Chooses the wording of the plan and date texts. A null cloud fails both casts and so gives
// Other.
TCloudKind KindOf(TCMCloud* cloud)
{
  if (dynamic_cast<TCMPublicCloud*>(cloud))
    return TCloudKind::Public;
  if (dynamic_cast<TCMPrivateCloud*>(cloud))
    return TCloudKind::Private;
  return TCloudKind::Other;
}

} // namespace

// The icon spans both rows on the left, the title shares the upper row with the small state icon,
// and the subtitle runs below both of them. An empty icon name hides the icon, which is how the
// lines of the personal profile panel are made. The titles stay empty until SetLocalization.
TUsageItem::TUsageItem(const QString& iconName, QWidget* parent) : QWidget(parent)
{
  setObjectName(iconName);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FIcon = new TUsageIcon(iconName, UsageIconSide, this);
  FIcon->setObjectName(u"FIconImage"_s);
  FIcon->setFixedSize(ScaleValue(this, UsageIconSide), ScaleValue(this, UsageIconSide));
  FIcon->setVisible(!iconName.isEmpty());
  FTitle = new QLabel(this);
  FSubIcon = new TUsageIcon(QString(), UsageSubIconSide, this);
  FSubIcon->setObjectName(u"FSubIconImage"_s);
  FSubIcon->setFixedSize(ScaleValue(this, UsageSubIconSide), ScaleValue(this, UsageSubIconSide));
  FSubIcon->hide();
  FSubtitle = new QLabel(this);
  BindThemeColor(FSubtitle, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  layout->addWidget(FIcon, 0, 0, 2, 1);
  layout->addWidget(FTitle, 0, 1);
  layout->addWidget(FSubIcon, 0, 2);
  layout->addWidget(FSubtitle, 1, 1, 1, 2);
  // The unused fourth column takes the spare width, which keeps the state icon right beside the
  // title instead of at the far edge.
  layout->setColumnStretch(3, 1);
}

// An empty name hides the icon, so an item without a state takes no room for one. The cast holds
// because the constructor puts nothing but a TUsageIcon in this field.
void TUsageItem::SetSubIcon(const QString& name)
{
  auto* subIcon = static_cast<TUsageIcon*>(FSubIcon);
  subIcon->SetName(name);
  subIcon->setVisible(!name.isEmpty());
}

QString TUsageItem::SubIconName() const { return static_cast<TUsageIcon*>(FSubIcon)->Name(); }

void TUsageItem::SetTitle(const QString& text) { FTitle->setText(text); }
// An empty subtitle is hidden, so the item shrinks to its title line. Placeholders such as "--"
// count as text and keep the line.
void TUsageItem::SetSubtitle(const QString& text)
{
  FSubtitle->setText(text);
  FSubtitle->setVisible(!text.isEmpty());
}
QString TUsageItem::Title() const { return FTitle->text(); }
QString TUsageItem::Subtitle() const { return FSubtitle->text(); }

// The Build methods only create the widgets; their order on the column is decided here. Texts that
// need translation are left empty, since SetLocalization sets them when the frame is prepared.
TCloudUsageFrame::TCloudUsageFrame(QWidget* parent) : QWidget(parent)
{
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ScaleValue(this, LeftEdge), ScaleValue(this, 23), ScaleValue(this, LeftEdge), 0);
  BuildHeader();
  BuildSummary();
  BuildItems();
  column->addWidget(plUserInfo);
  column->addSpacing(ScaleValue(this, 12));
  for (QWidget* widget :
       std::initializer_list<QWidget*>{laPlanType, laExpiryDate, plTotalUnit, laUnitDescription, laUsageErrorMessage})
    column->addWidget(widget);
  FItemGrid = new QGridLayout;
  FItemGrid->setHorizontalSpacing(ScaleValue(this, 24));
  FItemGrid->setVerticalSpacing(ScaleValue(this, 16));
  // The project line spans all four columns because its title is a whole sentence. Row 1 is fixed,
  // while row 2 depends on the features of the cloud and belongs to LayoutUsageItems.
  FItemGrid->addWidget(FProjectItem, 0, 0, 1, 4, Qt::AlignLeft);
  const QList<TUsageItem*> first = {FConnectionItem, FQueryItem, FModelItem, FChartsWorkspaceItem};
  for (int i = 0; i < 4; ++i)
    FItemGrid->addWidget(first[i], 1, i, Qt::AlignLeft);
  // The grid must exist before this call. Without a cloud the feature question is not asked, and
  // the row is laid out without pipelines.
  LayoutUsageItems();
  column->addSpacing(ScaleValue(this, 12));
  column->addLayout(FItemGrid);
  BuildPersonalProfile();
  column->addWidget(plUsagePersonalProfile);
  column->addStretch(1);
  plBottom = new QWidget(this);
  auto* bottom = new QHBoxLayout(plBottom);
  bottom->setContentsMargins(0, 0, 0, ScaleValue(this, 10));
  laSignOut = NewLink(plBottom, u"laSignOut"_s, [this] { SignOut(); });
  BindThemeColor(laSignOut, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  bottom->addWidget(laSignOut);
  bottom->addStretch(1);
  column->addWidget(plBottom);
  // The file choice is a replaceable function, so a caller can supply a path without the dialog
  // being opened. An empty result means that the user cancelled.
  ChooseAvatarFile = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), u"(*.png *.jpeg *.jpg *.bmp *.gif)"_s);
  };
}

// The observers hold a plain pointer to this frame, so they are removed before it goes. The check
// covers a notification centre that no longer exists, as can happen while the program shuts down.
TCloudUsageFrame::~TCloudUsageFrame()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

// The avatar has two ways in: a left click, which eventFilter turns into an upload, and the
// context menu with choosing and removing. Both lead to the same methods, which check the
// account's state themselves.
void TCloudUsageFrame::BuildHeader()
{
  plUserInfo = NewNamedPanel(this, u"plUserInfo"_s);
  auto* row = new QHBoxLayout(plUserInfo);
  row->setContentsMargins(0, 0, 0, 0);
  imgUserAvatar = new TCloudAvatarView(plUserInfo);
  imgUserAvatar->setObjectName(u"imgUserAvatar"_s);
  imgUserAvatar->setFixedSize(ScaleValue(this, UsageAvatarSide), ScaleValue(this, UsageAvatarSide));
  imgUserAvatar->setCursor(Qt::PointingHandCursor);
  // With this policy Qt emits customContextMenuRequested instead of calling the view's own context
  // menu event; the connection below depends on it.
  imgUserAvatar->setContextMenuPolicy(Qt::CustomContextMenu);
  row->addWidget(imgUserAvatar);
  row->addSpacing(ScaleValue(this, 40));
  auto* texts = new QVBoxLayout;
  laUserName = NewText(plUserInfo, u"laUserName"_s, 12);
  laUserID = NewText(plUserInfo, u"laUserID"_s, 10);
  BindThemeColor(laUserID, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  laCloudServerName = NewText(plUserInfo, u"laCloudServerName"_s);
  imgCloudAvatar = new TCloudPicture(u"imgCloudAvatar"_s, plUserInfo);
  imgCloudAvatar->setFixedSize(ScaleValue(this, HeaderCloudAvatarSide), ScaleValue(this, HeaderCloudAvatarSide));
  imgCloudAvatar->SetMask(TCloudPicture::TMask::RoundedCorners);
  imgCloudAvatar->SetResourceName(DefaultCloudAvatar);
  auto* server = new QHBoxLayout;
  server->setSpacing(ScaleValue(this, 6));
  server->addWidget(imgCloudAvatar);
  server->addWidget(laCloudServerName, 1);
  laHost = NewText(plUserInfo, u"laHost"_s);
  laManageAccount = NewLink(plUserInfo, u"laManageAccount"_s, [this] { OpenManageAccount(); });
  laManageAccount->setAlignment(Qt::AlignLeft);
  texts->addStretch(1);
  texts->addWidget(laUserName);
  texts->addWidget(laUserID);
  texts->addLayout(server);
  texts->addWidget(laHost);
  texts->addWidget(laManageAccount);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  PopupMenuAvatar = new QMenu(this);
  acChooseAvatar = PopupMenuAvatar->addAction(QString(), this, &TCloudUsageFrame::UploadUserAvatar);
  acRemoveAvatar = PopupMenuAvatar->addAction(QString(), this, &TCloudUsageFrame::RemoveUserAvatar);
  connect(imgUserAvatar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuAvatar->popup(imgUserAvatar->mapToGlobal(at)); });
  // The view's mouse releases are watched from here, so the avatar view needs no click signal for
  // this frame.
  imgUserAvatar->installEventFilter(this);
}

void TCloudUsageFrame::BuildSummary()
{
  laPlanType = NewText(this, u"laPlanType"_s, 13);
  laExpiryDate = NewText(this, u"laExpiryDate"_s);
  laExpiryDate->setAlignment(Qt::AlignRight);
  plTotalUnit = NewNamedPanel(this, u"plTotalUnit"_s);
  plTotalUnit->setFixedHeight(ScaleValue(this, 5));
  BindThemeColor(plTotalUnit, QPalette::Window, TThemeColor::CloudUsageTrack);
  // The bar is a child of the track but in no layout. Its geometry is set by PlaceBar alone, which
  // has to run again whenever the track's width or the figures change.
  plUsedUnit = NewNamedPanel(plTotalUnit, u"plUsedUnit"_s);
  BindThemeColor(plUsedUnit, QPalette::Window, TThemeColor::CloudUsageBar);
  laUnitDescription = NewText(this, u"laUnitDescription"_s);
  laUnitDescription->setAlignment(Qt::AlignRight);
  laUsageErrorMessage = NewText(this, u"laUsageErrorMessage"_s);
  laUsageErrorMessage->setWordWrap(true);
  laUsageErrorMessage->setAlignment(Qt::AlignRight);
  BindThemeColor(laUsageErrorMessage, QPalette::WindowText, TThemeColor::CloudErrorText);
}

// The panel for the personal profile settings: a line with the overall state, one item per kind of
// setting, the manage button and the first-time panel. The items carry no main icon except the
// heading item; their small icon tells whether that kind is synced.
void TCloudUsageFrame::BuildPersonalProfile()
{
  plUsagePersonalProfile = NewNamedPanel(this, u"plUsagePersonalProfile"_s);
  auto* column = new QVBoxLayout(plUsagePersonalProfile);
  plPersonalProfileSeparator = NewNamedPanel(plUsagePersonalProfile, u"plPersonalProfileSeparator"_s);
  plPersonalProfileSeparator->setFixedHeight(1);
  plPersonalProfileSeparator->setAutoFillBackground(true);
  BindThemeColor(plPersonalProfileSeparator, QPalette::Window, TThemeColor::CloudSecondaryText);
  auto* syncState = new QHBoxLayout;
  imgPersonalProfileSync = new TCloudPicture(u"imgPersonalProfileSync"_s, plUsagePersonalProfile);
  imgPersonalProfileSync->setFixedSize(ScaleValue(this, 16), ScaleValue(this, 16));
  laPersonalProfileSync = NewText(plUsagePersonalProfile, u"laPersonalProfileSync"_s);
  syncState->addWidget(imgPersonalProfileSync);
  syncState->addWidget(laPersonalProfileSync);
  syncState->addStretch(1);
  FPersonalProfileItem = new TUsageItem(u"PERSONAL_PROFILE"_s, plUsagePersonalProfile);
  FConnectionProfileItem = new TUsageItem(QString(), plUsagePersonalProfile);
  FTableProfileItem = new TUsageItem(QString(), plUsagePersonalProfile);
  FConnectionColorItem = new TUsageItem(QString(), plUsagePersonalProfile);
  FStarredConnectionItem = new TUsageItem(QString(), plUsagePersonalProfile);
  FHiddenConnectionItem = new TUsageItem(QString(), plUsagePersonalProfile);
  btPersonalProfileManage = new QPushButton(plUsagePersonalProfile);
  column->addWidget(plPersonalProfileSeparator);
  column->addLayout(syncState);
  for (TUsageItem* item : {FPersonalProfileItem, FConnectionProfileItem, FTableProfileItem, FConnectionColorItem,
                           FStarredConnectionItem, FHiddenConnectionItem})
    column->addWidget(item);
  column->addWidget(btPersonalProfileManage);
  BuildPersonalProfileFirstTime();
  column->addWidget(plPersonalProfileFirstTime);
  connect(btPersonalProfileManage, &QPushButton::clicked, this, [this] { ManageSyncPersonalProfile(false); });
  connect(btPersonalProfileTurnOnSync, &QPushButton::clicked, this, [this] { ManageSyncPersonalProfile(false); });
  connect(btPersonalProfileNotNow, &QPushButton::clicked, this, [this] { ManageSyncPersonalProfile(true); });
  plUsagePersonalProfile->hide();
}

// The first-time panel: a picture, what syncing keeps in step, "Turn On Sync" and "Not Now".
void TCloudUsageFrame::BuildPersonalProfileFirstTime()
{
  plPersonalProfileFirstTime = NewNamedPanel(plUsagePersonalProfile, u"plPersonalProfileFirstTime"_s);
  auto* column = new QVBoxLayout(plPersonalProfileFirstTime);
  imgPersonalProfileFirstTime = new TCloudPicture(u"imgPersonalProfileFirstTime"_s, plPersonalProfileFirstTime);
  imgPersonalProfileFirstTime->setFixedSize(ScaleValue(this, 140), ScaleValue(this, 45));
  imgPersonalProfileFirstTime->SetResourceName(u"PERSONAL_PROFILE_SYNC"_s);
  laPersonalProfileFirstTime = NewText(plPersonalProfileFirstTime, u"laPersonalProfileFirstTime"_s);
  laPersonalProfileFirstTime->setAlignment(Qt::AlignCenter);
  laPersonalProfileFirstTime->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  btPersonalProfileTurnOnSync = new QPushButton(plPersonalProfileFirstTime);
  btPersonalProfileNotNow = new QPushButton(plPersonalProfileFirstTime);
  buttons->addStretch(1);
  buttons->addWidget(btPersonalProfileTurnOnSync);
  buttons->addWidget(btPersonalProfileNotNow);
  buttons->addStretch(1);
  column->addWidget(imgPersonalProfileFirstTime, 0, Qt::AlignHCenter);
  column->addWidget(laPersonalProfileFirstTime);
  column->addLayout(buttons);
}

// Turns the cached settings into one on or off mark per item and one for the whole. Without a
// signed-in user, without cached settings or with the main switch off, everything counts as off,
// whatever the single settings say.
void TCloudUsageFrame::RefreshPersonalProfileSync()
{
  bool inForce = false;
  // Connection profiles, table profiles, colours, starred and hidden connections, in the items' order.
  std::array<bool, 5> synced{};
  if (IsSignedIn() && FCMCloud->FCloudPersonalProfileSettings_Cache) {
    // The reading object lives only inside this block, so the settings are copied out and released
    // before the widgets are touched.
    TCMReading<TCMCloudPersonalProfileSettings> settings(FCMCloud->FCloudPersonalProfileSettings_Cache);
    inForce = settings.EnableSyncSetting();
    if (inForce)
      synced = {settings.SyncServerProfile(), settings.SyncTableProfile(), settings.SyncServerColor(),
                settings.SyncServerIsStarred(), settings.SyncServerIsHidden()};
  }
  // One synced kind is enough for the overall "on". With only the colours synced the array is
  // false, false, true, false, false: the heading says "Sync is On" and just the third item gets
  // the on mark.
  const bool any = std::find(synced.cbegin(), synced.cend(), true) != synced.cend();
  const auto mark = [](bool on) { return on ? u"SYNC_ON_16"_s : u"SYNC_OFF_16"_s; };
  imgPersonalProfileSync->SetResourceName(mark(any));
  // The order must match that of the array above, as the two are paired by index alone.
  TUsageItem* const marked[] = {FConnectionProfileItem, FTableProfileItem, FConnectionColorItem,
                                FStarredConnectionItem, FHiddenConnectionItem};
  for (size_t i = 0; i < synced.size(); ++i)
    marked[i]->SetSubIcon(mark(synced[i]));
  laPersonalProfileSync->setText(any ? Translate(u"Sync is On"_s) : Translate(u"Sync is Off"_s));
  plPersonalProfileFirstTime->setVisible(IsSignedIn() && !inForce);
  plUsagePersonalProfile->hide();
}

void TCloudUsageFrame::ManageSyncPersonalProfile(bool notNow)
{
  if (!FCMCloud || !FCMCloud->FCloudPersonalProfileSettings_Cache)
    return;
  if (notNow) {
    TCMWriting<TCMCloudPersonalProfileSettings> settings(FCMCloud->FCloudPersonalProfileSettings_Cache);
    settings.SetEnableSyncSetting(true);
  } else {
    // The dialog edits the settings of the cloud; leaving it without accepting ends here, and
    // nothing is sent.
    TPersonalProfileManageDialog dialog(FCMCloud, this);
    dialog.PrepareShow();
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  // The account's controls stay disabled until the worker's answer is back, so that no sign-out or
  // avatar request starts from this frame in the meantime.
  SetAccountControlsEnabled(false);
  // Handle and form identity are copied before the worker starts. The worker reads no member of
  // the frame, which may be destroyed while the request runs.
  const TDeverirHandle cloud = FCMCloud->CCHandle();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, cloud, formID] {
    const bool sent = CCDeverir->deverirSyncUpdateCloudPersonalProfileSettings(cloud);
    // The error is collected on the worker straight after the call that failed. On success the
    // message is empty, which also wipes an older error from the label.
    const QString message =
      sent ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, message] {
      // The captured frame pointer may be dangling by now, so this check has to come before the
      // first use of a member.
      if (!IsFormIDAlive(formID))
        return;
      SetAccountControlsEnabled(true);
      laUsageErrorMessage->setText(message);
      RefreshQuota();
      RefreshPersonalProfileSync();
    });
  });
}

// Creates the items of the usage grid; the constructor and LayoutUsageItems place them. The
// personal profile appears twice in the frame: here as a count in the grid, and as the heading of
// its own panel.
void TCloudUsageFrame::BuildItems()
{
  FProjectItem = new TUsageItem(u"DEVERIR_CLOUD_PROJECT"_s, this);
  FChartsWorkspaceItem = new TUsageItem(u"DEVERIR_CLOUD_CHARTS_WORKSPACE"_s, this);
  FConnectionItem = new TUsageItem(u"DEVERIR_CLOUD_CONNECTION"_s, this);
  FModelItem = new TUsageItem(u"DEVERIR_CLOUD_MODEL"_s, this);
  FPipelineItem = new TUsageItem(u"DEVERIR_CLOUD_PIPELINE"_s, this);
  FQueryItem = new TUsageItem(u"DEVERIR_CLOUD_QUERY"_s, this);
  FSnippetItem = new TUsageItem(u"DEVERIR_CLOUD_SNIPPET"_s, this);
  FVGroupItem = new TUsageItem(u"DEVERIR_CLOUD_VIRTUAL_GROUP"_s, this);
  FPersonalProfileQuotaItem = new TUsageItem(u"PERSONAL_PROFILE"_s, this);
}

// Besides translating, this resets several values to "--". It therefore has to run before the
// refresh methods, which overwrite those placeholders with real values.
void TCloudUsageFrame::SetLocalization()
{
  FProjectItem->SetTitle(u"--"_s);
  FChartsWorkspaceItem->SetTitle(Translate(u"BI Workspaces"_s));
  FConnectionItem->SetTitle(Translate(u"Connections"_s));
  FModelItem->SetTitle(Translate(u"Model Workspaces"_s));
  FPipelineItem->SetTitle(Translate(u"Pipelines"_s));
  FQueryItem->SetTitle(Translate(u"Queries"_s));
  FSnippetItem->SetTitle(Translate(u"Snippets"_s));
  FVGroupItem->SetTitle(Translate(u"Virtual Groups"_s));
  FPersonalProfileQuotaItem->SetTitle(Translate(u"Personal Profile"_s));
  FPersonalProfileItem->SetTitle(Translate(u"Personal Profile"_s));
  FConnectionProfileItem->SetTitle(Translate(u"Connection Profiles"_s));
  FConnectionProfileItem->SetSubtitle(u"--"_s);
  FTableProfileItem->SetTitle(Translate(u"Table Profiles"_s));
  FTableProfileItem->SetSubtitle(u"--"_s);
  FConnectionColorItem->SetTitle(Translate(u"Connection Colors"_s));
  FStarredConnectionItem->SetTitle(Translate(u"Starred Connections"_s));
  FHiddenConnectionItem->SetTitle(Translate(u"Hidden Connections"_s));
  laPersonalProfileFirstTime->setText(
    Translate(u"Sync your Connection Profile, Table Profile, Connection Color, and more on all your devices. "
              u"You can always choose what to sync in Manage Sync."_s));
  laManageAccount->setText(Translate(u"Manage Account"_s));
  laPlanType->setText(u"--"_s);
  laSignOut->setText(Translate(u"Sign Out"_s));
  acChooseAvatar->setText(Translate(u"Choose Avatar"_s));
  acRemoveAvatar->setText(Translate(u"Remove Avatar"_s));
  btPersonalProfileTurnOnSync->setText(Translate(u"Turn On Sync"_s));
  btPersonalProfileNotNow->setText(Translate(u"Not Now"_s));
  btPersonalProfileManage->setText(Translate(u"Manage Sync"_s));
}

// Without a cloud nothing happens. The observers are registered before RefreshUsage starts a
// fetch, because the answer arrives only as a notification. The first refreshes fill in what is
// already known; RefreshUsage then switches plan and quota to their loading state if the account
// is usable.
void TCloudUsageFrame::PrepareShow()
{
  if (!FCMCloud)
    return;
  const TDeverirHandle cloud = FCMCloud->CCHandle();
  if (CONotificationCenter) {
    // Subject tells whether the observer is bound to this cloud's handle. Notices marked false are
    // observed with subject 0, so they also arrive for other clouds, and their handlers must
    // compare the instance themselves.
    const struct {
      const char* Name;
      bool Subject;
    } notices[] = {{"QwsSignedIn", true},
                   {"QwsSigningOut", true},
                   {"QwsSignedOut", true},
                   {"QwsSignOutCancelled", true},
                   {"QwsSignInExpired", false},
                   {"QwsCloudInstanceInfoChanged", false},
                   {"QwsUserInfoChanged", false},
                   {"QwsUserInfoFetched", false},
                   {"QwsUserInfoFetchFailed", false},
                   {"CloudObjectListCached", true}};
    for (const auto& notice : notices)
      CONotificationCenter->addObserver(this, this, u"On"_s + QLatin1String(notice.Name), QLatin1String(notice.Name),
                                        notice.Subject ? cloud : 0, nullptr);
  }
  SetLocalization();
  RefreshCloudInfo();
  RefreshUserInfo();
  RefreshPlan();
  RefreshQuota();
  RefreshPersonalProfileSync();
  RefreshUsage();
  SetAccountControlsEnabled(IsSignedIn());
}

bool TCloudUsageFrame::IsSignedIn() const { return CCDeverir->deverirSyncIsSignedIn(CloudInstanceUUID()); }

// Signed in is not enough for showing figures: during maintenance or with an expired session the
// frame falls back to "--" and starts no fetch.
bool TCloudUsageFrame::IsUsable() const
{
  const QString uuid = CloudInstanceUUID();
  return IsSignedIn() && !CCDeverir->deverirSyncIsUnderMaintenance(uuid) && !CCDeverir->deverirSyncIsExpired(uuid);
}

QString TCloudUsageFrame::CloudInstanceUUID() const
{
  return FCMCloud ? FCMCloud->FCloudInstanceUUID_Cache : QString();
}

// Covers the avatar, "Manage Account" and "Sign Out" in one go, since disabling a panel disables
// its children. The usage figures stay as they are.
void TCloudUsageFrame::SetAccountControlsEnabled(bool enabled)
{
  plUserInfo->setEnabled(enabled);
  plBottom->setEnabled(enabled);
}

// The notification handlers change the frame only through this method: they read what they need
// from the notice, then leave flags and widgets to the queued step.
void TCloudUsageFrame::QueueStep(std::function<void()> step)
{
  DeverirThreadCenter->QueueForForm(FFormID, std::move(step));
}

bool TCloudUsageFrame::eventFilter(QObject* watched, QEvent* event)
{
  // The enabled check is needed because an event filter sees the mouse event before the widget
  // does, and so also sees clicks on a disabled avatar. The event is then passed on and not
  // consumed.
  if (watched == imgUserAvatar && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && plUserInfo->isEnabled())
    UploadUserAvatar();
  return QWidget::eventFilter(watched, event);
}

// The bar has no layout of its own, so each new width of the frame needs it placed again.
void TCloudUsageFrame::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PlaceBar();
}

// The fetch of the account data and quota runs on a worker; the frame shows "Loading..." until
// the service's answer is told ("QwsUserInfoFetched" or "QwsUserInfoFetchFailed").
void TCloudUsageFrame::RefreshUsage()
{
  if (!IsUsable() || FUsageActionInProgress)
    return;
  // The flag is set before the two refreshes because they read it: that is what replaces the old
  // figures with "Loading...". It also keeps a second fetch from starting until TakeFetchedUsage
  // clears it.
  FUsageActionInProgress = true;
  laUsageErrorMessage->clear();
  RefreshPlan();
  RefreshQuota();
  CCDeverir->deverirSyncFetchUserInfoAndQuotaAsync(CloudInstanceUUID());
}

// The outcome of the fetch that was told: the quota it brought, or "--" and what failed.
void TCloudUsageFrame::TakeFetchedUsage(bool failed)
{
  // Both flags must be settled before the refreshes at the end, which decide from them whether
  // figures may be shown.
  FUsageActionInProgress = false;
  FUserInfoFetchFailed = failed;
  TCloudQuotaInfo quota;
  QString failure;
  // If no quota can be obtained, the earlier one stays in FQuota. After a failed fetch it still
  // does not show, because FUserInfoFetchFailed alone makes the refreshes write "--".
  if (CCDeverir->deverirSyncObtainFetchedQuota(CloudInstanceUUID(), quota, failure)) {
    FQuota = quota;
    FHasUsage = true;
  }
  laUsageErrorMessage->setText(failed ? failure : QString());
  RefreshUserInfo();
  RefreshPlan();
  RefreshQuota();
}

void TCloudUsageFrame::RefreshUserInfo()
{
  // While a sign-out is under way the display is frozen, so that a late notice does not redraw an
  // account that is about to go. The handlers for the outcome clear the flag first.
  if (FAuthActionInProgress)
    return;
  if (!IsSignedIn()) {
    imgUserAvatar->SetPath(QString());
    laUserName->setText(u"--"_s);
    laUserID->clear();
    return;
  }
  TCloudUserInfo user;
  CCDeverir->deverirSyncObtainSignedInUser(CloudInstanceUUID(), user);
  laUserName->setText(user.firstName + u' ' + user.lastName);
  laUserID->setText(user.userID);
  LoadAvatar();
}

// The avatar file is fetched (or taken from the cache) and read on a worker; a failed load keeps
// the picture shown.
void TCloudUsageFrame::LoadAvatar()
{
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, formID] {
    const QString path = CCDeverir->deverirSyncObtainUserAvatarImagePath(uuid);
    // Read here so that a file that cannot be read keeps the picture shown.
    const QSize size = path.isEmpty() ? QSize() : QImage(path).size();
    if (path.isEmpty())
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, path, size] {
      // Only a named file that gives no picture is skipped. An empty path passes this check and is
      // handed to the view, just as RefreshUserInfo does for a signed-out account.
      if (!IsFormIDAlive(formID) || (!path.isEmpty() && size.isEmpty()))
        return;
      imgUserAvatar->SetPath(path);
      imgUserAvatar->setProperty("avatarSize", size);
    });
  });
}

// The instance information is fetched for every cloud: it names a private cloud's server, the
// account page "Manage Account" opens and what the instance offers.
void TCloudUsageFrame::RefreshCloudInfo()
{
  if (!FCMCloud)
    return;
  const bool isPrivate = dynamic_cast<TCMPrivateCloud*>(FCMCloud) != nullptr;
  laCloudServerName->setVisible(isPrivate);
  imgCloudAvatar->setVisible(isPrivate);
  laHost->setVisible(isPrivate);
  BindThemeColor(laManageAccount, QPalette::WindowText,
                 isPrivate ? TThemeColor::CloudOnPremLinkText : TThemeColor::CloudManageAccountText);
  if (isPrivate)
    laHost->setText(Translate(u"Host"_s) + u": "_s + FCMCloud->FHost_Cache + u':' +
                    QString::number(FCMCloud->FPort_Cache));
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, uuid, formID] {
    QJsonObject info;
    // A failed fetch only drops its error. ShowCloudInfo runs in either case and shows what the
    // library holds from the last time.
    if (!CCDeverir->qwsFetchCloudInstanceInfo(uuid, info))
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID] {
      if (IsFormIDAlive(formID))
        ShowCloudInfo();
    });
  });
}

// What the instance's last fetched information says: a private cloud's server name and avatar,
// and the usage items of the features it offers.
void TCloudUsageFrame::ShowCloudInfo()
{
  if (dynamic_cast<TCMPrivateCloud*>(FCMCloud)) {
    laCloudServerName->setText(CloudInstanceServerName(CloudInstanceUUID()));
    ShowCloudAvatar();
  }
  // The offered features may have changed with the new information, so the row that depends on
  // them is laid out again.
  LayoutUsageItems();
}

// The fetch of the instance information keeps the cached avatar in step; a new file is read on a
// worker, one gone shows the default picture again.
void TCloudUsageFrame::ShowCloudAvatar()
{
  ShowCloudInstanceAvatar(FFormID, CloudInstanceUUID(), imgCloudAvatar, DefaultCloudAvatar);
}

void TCloudUsageFrame::RefreshPlan()
{
  if (FAuthActionInProgress)
    return;
  // The same condition, turned round, appears as "available" in RefreshQuota and PlaceBar. The
  // three have to change together, or plan, figures and bar would disagree about whether there is
  // anything to show.
  if (FUsageActionInProgress || FUserInfoFetchFailed || !FHasUsage || !IsUsable()) {
    laPlanType->setText(u"--"_s);
    laExpiryDate->clear();
    return;
  }
  laPlanType->setText(CloudPlanText(KindOf(FCMCloud), FQuota.usage.planKind));
  laExpiryDate->setText(CloudDateText(KindOf(FCMCloud), FQuota.usage.dateKind, FQuota.usage.date));
}

// The cloud's projects in the program's list that the user owns; those shared by others are not theirs.
int TCloudUsageFrame::CountOwnedProjects(const QString& userUUID) const
{
  TCMHandleList* projects = GetGroupObjectList(FCMCloud, gnProject);
  if (!projects || userUUID.isEmpty())
    return 0;
  // The list stays locked for the whole count, so no project can be added or removed while it is
  // walked. Handles that do not lead to a project are left out.
  const auto locked = projects->LockList();
  return int(std::count_if(locked.Items().cbegin(), locked.Items().cend(), [&userUUID](TDeverirHandle handle) {
    const auto* project = dynamic_cast<const TCMProject*>(ObtainCMBase(handle, false));
    return project && project->FCloudOwnerUUID_Cache == userUUID;
  }));
}

// Fills the units text, the counts and the bar, either from FQuota or with placeholders. It starts
// no request, so it may be called whenever one of the flags, the account's state or the project
// list has changed.
void TCloudUsageFrame::RefreshQuota()
{
  if (FAuthActionInProgress)
    return;
  const QList<TUsageItem*> counted = {FChartsWorkspaceItem, FConnectionItem, FModelItem,  FPipelineItem,
                                      FQueryItem,           FSnippetItem,    FVGroupItem, FPersonalProfileQuotaItem};
  const bool available = !FUsageActionInProgress && !FUserInfoFetchFailed && FHasUsage && IsUsable();
  // Without figures the bar takes the colour of status 0, so that a warning colour from earlier
  // figures does not stay behind.
  BindThemeColor(plUsedUnit, QPalette::Window, CloudUsageBarColor(available ? FQuota.usage.status : 0));
  if (available && CloudUnitsTextIsAlarm(FQuota.usage.status))
    BindThemeColor(laUnitDescription, QPalette::WindowText, TThemeColor::CloudErrorText);
  else
    BindThemeColor(laUnitDescription, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  // The waiting text appears only during a fetch; the other reasons for missing figures all give
  // "--". PlaceBar still has to run on this path, to bring the bar back to width 0.
  if (!available) {
    laUnitDescription->setText(FUsageActionInProgress ? Translate(u"Loading"_s) + u"..."_s : u"--"_s);
    FProjectItem->SetTitle(u"--"_s);
    for (TUsageItem* item : counted)
      item->SetSubtitle(u"--"_s);
    LayoutUsageItems();
    FConnectionProfileItem->SetSubtitle(u"--"_s);
    FTableProfileItem->SetSubtitle(u"--"_s);
    PlaceBar();
    return;
  }
  const TCloudUsageInfo& usage = FQuota.usage;
  laUnitDescription->setText(CloudUnitsText(usage));
  TCloudUserInfo user;
  CCDeverir->deverirSyncObtainSignedInUser(CloudInstanceUUID(), user);
  // This number comes from the program's own project list and not from the fetched quota, which is
  // why OnCloudObjectListCached can update it without a fetch.
  FProjectItem->SetTitle(
    Translate(u"You have %s Project(s)"_s).replace(u"%s"_s, QString::number(CountOwnedProjects(user.userUUID))));
  FChartsWorkspaceItem->SetSubtitle(FormatUnitCount(int32_t(usage.chartsWorkspaces)));
  FConnectionItem->SetSubtitle(FormatUnitCount(int32_t(usage.connections)));
  FModelItem->SetSubtitle(FormatUnitCount(int32_t(usage.modelWorkspaces)));
  FPipelineItem->SetSubtitle(FormatUnitCount(int32_t(usage.pipelines)));
  FQueryItem->SetSubtitle(FormatUnitCount(int32_t(usage.queries)));
  FSnippetItem->SetSubtitle(FormatUnitCount(int32_t(usage.snippets)));
  FVGroupItem->SetSubtitle(FormatUnitCount(int32_t(usage.virtualGroups)));
  // The grid shows both kinds of profile as one number, the personal profile panel shows them
  // apart: 3 connection profiles and 2 table profiles give 5 here, and 3 and 2 below.
  FPersonalProfileQuotaItem->SetSubtitle(FormatUnitCount(int32_t(usage.connectionProfiles + usage.tableProfiles)));
  LayoutUsageItems();
  FConnectionProfileItem->SetSubtitle(FormatUnitCount(int32_t(usage.connectionProfiles)));
  FTableProfileItem->SetSubtitle(FormatUnitCount(int32_t(usage.tableProfiles)));
  PlaceBar();
}

void TCloudUsageFrame::PlaceBar()
{
  const bool available = !FUsageActionInProgress && !FUserInfoFetchFailed && FHasUsage && IsUsable();
  const int width = available ? CloudUsageBarWidth(FQuota.usage, plTotalUnit->width()) : 0;
  // The bar never leaves its track: with a computed width of 460 on a track of 400 it is drawn 400
  // wide. The property keeps the uncut 460.
  plUsedUnit->setGeometry(0, 0, std::min(width, plTotalUnit->width()), plTotalUnit->height());
  plUsedUnit->setProperty("usedWidth", width);
}

// Rebuilds the third row of the grid. It may be called repeatedly, as it first takes out what an
// earlier call placed.
void TCloudUsageFrame::LayoutUsageItems()
{
  const bool pipelines = FCMCloud && CCDeverir->deverirSyncFeatureIsSupported(CloudInstanceUUID(), AppFeatureCloudPipeline);
  QList<TUsageItem*> second = {FSnippetItem, FVGroupItem, FPersonalProfileQuotaItem};
  if (pipelines)
    second.prepend(FPipelineItem);
  FPipelineItem->setVisible(pipelines);
  // All four items are removed before one is added again, because the columns shift with the
  // feature. With pipelines the snippets stand in column 1, without them in column 0; an item left
  // in its old cell would share it with another.
  for (TUsageItem* item : {FPipelineItem, FSnippetItem, FVGroupItem, FPersonalProfileQuotaItem})
    FItemGrid->removeWidget(item);
  for (int i = 0; i < second.size(); ++i)
    FItemGrid->addWidget(second[i], 2, i, Qt::AlignLeft);
}

void TCloudUsageFrame::UploadUserAvatar()
{
  if (FAuthActionInProgress || !IsSignedIn())
    return;
  const QString file = ChooseAvatarFile ? ChooseAvatarFile(this) : QString();
  if (file.isEmpty())
    return;
  // The file is judged here before the request starts, so a refused one costs no round trip and
  // leaves the controls enabled.
  if (const QString refusal = AvatarFileRefusal(file); !refusal.isEmpty()) {
    WShowError(refusal);
    return;
  }
  // The UUID is copied into the request because it runs on a worker, where the frame may no longer
  // be read.
  RunAvatarRequest([uuid = CloudInstanceUUID(), file] { return CCDeverir->deverirSyncUpdateUserAvatar(uuid, file, nullptr); });
}

// Runs an avatar request on a worker with the account's controls disabled; its failure is said in
// the frame's error place, its success shows the user's new picture.
void TCloudUsageFrame::RunAvatarRequest(std::function<bool()> request)
{
  SetAccountControlsEnabled(false);
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, request = std::move(request), formID] {
    // The request runs on the worker and must therefore carry its own data; both callers pass
    // lambdas that capture values and not the frame.
    const bool done = request();
    const QString message =
      done ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, done, message] {
      if (!IsFormIDAlive(formID))
        return;
      SetAccountControlsEnabled(true);
      // The message is empty after a success, so an error from an earlier attempt disappears.
      laUsageErrorMessage->setText(message);
      if (done)
        RefreshUserInfo();
    });
  });
}

void TCloudUsageFrame::RemoveUserAvatar()
{
  if (FAuthActionInProgress || !IsSignedIn())
    return;
  RunAvatarRequest([uuid = CloudInstanceUUID()] { return CCDeverir->deverirSyncDeleteUserAvatar(uuid, nullptr); });
}

// Changes that wait for upload would stay behind on this computer: the user is asked first.
void TCloudUsageFrame::SignOut()
{
  if (FAuthActionInProgress || !IsSignedIn())
    return;
  int64_t pending = 0;
  {
    // Read access is held only for this block. The question below waits for the user, and the
    // cloud must not stay locked that long.
    const TCMReadAccess access(*FCMCloud);
    pending = FCMCloud->PendingCount();
  }
  // Singular and plural are separate texts for the translation: 1 pending change uses the first, 5
  // give "5 changes have not been uploaded yet". With 0 the plural is built too, but the next
  // condition then skips the question.
  const QString question =
    pending == 1 ? Translate(u"1 change has not been uploaded yet. It stays on this computer and is uploaded when "
                             u"you sign in again."_s)
                 : Translate(u"%s changes have not been uploaded yet. They stay on this computer and are uploaded "
                             u"when you sign in again."_s)
                     .replace(u"%s"_s, QString::number(pending));
  if (pending > 0 && WConfirmWarning(Translate(u"Sign Out"_s), Translate(u"Sign Out"_s), question, true) != 1)
    return;
  SetAccountControlsEnabled(false);
  const TDeverirHandle cloud = FCMCloud->CCHandle();
  // The call runs on a worker and its result is not read here. The outcome comes as QwsSignedOut
  // or QwsSignOutCancelled, and those handlers decide what happens to the controls disabled above.
  DeverirThreadCenter->StartThread([cloud] { CCDeverir->deverirSyncSignOut(cloud, reinterpret_cast<void*>(cloud)); });
  // The waiting box is only for a sign-out that finds an upload of pending changes still running;
  // otherwise the disabled controls are the only sign of the wait.
  if (CCDeverir->queryNamedOperationID(u"UploadPending"_s, cloud) >= 1)
    WaitForSync(cloud);
}

TWaitingDialogForm* TCloudUsageFrame::WaitingDialog() const { return FWaitingDialog; }

void TCloudUsageFrame::WaitForSync(TDeverirHandle cloud)
{
  delete FWaitingDialog;
  FWaitingDialog = new TWaitingDialogForm(this);
  FWaitingDialog->SetConnectingStr(Translate(u"Signing Out"_s));
  FWaitingDialog->UpdateContent(Translate(u"Waiting Sync to Complete"_s) + u"..."_s);
  // The user's Cancel abandons the sign-out; the outcome closes the box without this.
  connect(FWaitingDialog, &QDialog::rejected, this, [cloud] { CCDeverir->deverirSyncCancelSignOut(cloud); });
  // The call returns at once instead of waiting for the box, which is closed later by
  // CloseWaitingDialog from the handler of the outcome.
  FWaitingDialog->open();
}

void TCloudUsageFrame::CloseWaitingDialog()
{
  if (!FWaitingDialog)
    return;
  // This must come before close(), because closing a QDialog rejects it. Still connected, the
  // signal would ask the library to cancel a sign-out that has already ended.
  disconnect(FWaitingDialog, &QDialog::rejected, this, nullptr);
  FWaitingDialog->SetAllowClose(true);
  FWaitingDialog->close();
  // Deletion waits for the event loop, so the box is not destroyed in the middle of its own
  // closing.
  FWaitingDialog->deleteLater();
}

// The account web page is asked of the service on a worker, then opened.
void TCloudUsageFrame::OpenManageAccount()
{
  if (!IsSignedIn())
    return;
  const QString uuid = CloudInstanceUUID();
  const uint32_t formID = FFormID;
  // The frame is not captured at all; its identity serves only to keep a page from opening after
  // the form has gone.
  DeverirThreadCenter->StartThread([uuid, formID] {
    const QUrl url(CCDeverir->qwsObtainCloudInstanceWebURL(uuid));
    if (url.isEmpty())
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([url, formID] {
      // The browser is started from the queued step and not from the worker. An address that could
      // not be obtained opens nothing, and its error has been dropped above without a message.
      if (IsFormIDAlive(formID) && url.isValid())
        QDesktopServices::openUrl(url);
    });
  });
}

void TCloudUsageFrame::OnQwsSignedIn(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueStep([this] {
    // A failure from before the sign-in would otherwise keep plan and figures at "--".
    // RefreshUsage comes last, so its loading state is not overwritten by the other refreshes.
    FUserInfoFetchFailed = false;
    RefreshCloudInfo();
    RefreshUserInfo();
    RefreshPlan();
    RefreshQuota();
    RefreshPersonalProfileSync();
    SetAccountControlsEnabled(true);
    RefreshUsage();
  });
}

void TCloudUsageFrame::OnQwsSigningOut(void*, const QString&, TDeverirHandle, void*, void*)
{
  // From here on user, plan and quota are no longer redrawn, and avatar requests or a second
  // sign-out are refused, until one of the two outcomes clears the flag.
  QueueStep([this] { FAuthActionInProgress = true; });
}

void TCloudUsageFrame::OnQwsSignedOut(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueStep([this] {
    // Cleared first, since the refreshes below return at once while it is set and would leave the
    // old account on display.
    FAuthActionInProgress = false;
    CloseWaitingDialog();
    // Forgets the figures of the account that left, so they cannot show for the next user before a
    // fetch has brought new ones.
    FHasUsage = false;
    SetAccountControlsEnabled(false);
    RefreshUserInfo();
    RefreshPlan();
    RefreshQuota();
    RefreshPersonalProfileSync();
  });
}

void TCloudUsageFrame::OnQwsSignOutCancelled(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The notice carries the number of an error ticket in the pointer itself; it points to nothing
  // and must not be dereferenced.
  const auto ticket = int32_t(reinterpret_cast<intptr_t>(ccUserInfo));
  QueueStep([this, ticket] {
    FAuthActionInProgress = false;
    CloseWaitingDialog();
    // The user is still signed in after a cancelled sign-out, so the controls that SignOut
    // disabled come back, and the reason goes to the error label.
    SetAccountControlsEnabled(true);
    laUsageErrorMessage->setText(CCDeverir->qwsRetrieveErrorMessage(ticket));
  });
}

void TCloudUsageFrame::OnQwsSignInExpired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ForThisCloud(ccUserInfo))
    return;
  QueueStep([this] {
    // An expired session makes IsUsable false, so the refresh that follows replaces the figures
    // with "--" although FQuota still holds them.
    SetAccountControlsEnabled(false);
    RefreshQuota();
  });
}

// Of the notices for any cloud, those naming a sign-in session of another cloud are not this frame's.
bool TCloudUsageFrame::ForThisCloud(void* session) const
{
  // A null session belongs to no cloud. The handlers ask this before they queue, so the session
  // pointer is not kept beyond the notification.
  return session && CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(session) == CloudInstanceUUID();
}

void TCloudUsageFrame::OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // Unlike the sign-in notices, this one carries the instance's UUID as UTF-8 text and not a
  // session, so ForThisCloud cannot be used. The text is compared at once and not carried into the
  // queued step.
  if (!ccUserInfo || QString::fromUtf8(static_cast<const char*>(ccUserInfo)) != CloudInstanceUUID())
    return;
  QueueStep([this] { ShowCloudInfo(); });
}

void TCloudUsageFrame::OnQwsUserInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ForThisCloud(ccUserInfo))
    return;
  // Redraws from what the library already holds and starts no fetch; the quota stays the one
  // fetched last.
  QueueStep([this] {
    RefreshUserInfo();
    RefreshPlan();
    RefreshQuota();
  });
}

void TCloudUsageFrame::OnQwsUserInfoFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // Notices of other clouds must not get through here: they would end this frame's waiting state
  // while its own fetch is still running.
  if (ForThisCloud(ccUserInfo))
    QueueStep([this] { TakeFetchedUsage(false); });
}

void TCloudUsageFrame::OnQwsUserInfoFetchFailed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (ForThisCloud(ccUserInfo))
    QueueStep([this] { TakeFetchedUsage(true); });
}

// The cloud's project list as the program now holds it: the count of the user's own projects
// follows a project added or gone without waiting for the next fetch.
void TCloudUsageFrame::OnCloudObjectListCached(void*, const QString&, TDeverirHandle, void*, void*)
{
  // No check of the cloud is needed, because PrepareShow registers this notice for the cloud's own
  // handle.
  QueueStep([this] { RefreshQuota(); });
}
