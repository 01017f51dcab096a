/*
 * Shows the activity log of a project or object: a title area, a message and a scrolled list that
 * loads more at its end. The setters choose the target and go through ApplyMode, which raises
 * FShownGeneration; ReloadActivities then shows the cached page and fetches the cloud's. Workers
 * fetch and parse, then queue the result to the main thread, which drops it unless form, log and
 * generation still match. Notifications bring in newer entries and fresh avatars, which are kept
 * in a pool by path. PrepareShow comes first, as theme and screen changes redraw nothing before
 * it.
 */
#include "cloud/DeverirSyncActivityLog.h"

#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "cloud/DeverirSyncActivityLogMemberFrame.h"
#include "cloud/DeverirSyncActivityLogObjectFrame.h"
#include "theme/CopyToClipboardButton.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "icons/ImageRoutines.h"
#include "theme/ThemePalette.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "model/CMQuery.h"
#include "model/CMServer.h"
#include "model/CONotificationCenter.h"
#include "model/GroupObjectLists.h"
#include "theme/ThemePictureBinding.h"
#include "theme/SteadyScrollBar.h"

#include "ccrecords.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

// The threshold is QtWarningMsg, so the debug lines below stay silent until a Qt logging rule such
// as deverir.activity.debug=true turns them on.
Q_LOGGING_CATEGORY(lcActivity, "deverir.activity", QtWarningMsg)

namespace {

// The number of entries asked for in a first or older page; newer pages pass -1 instead.
constexpr int ActivityPageSize = 50;
// The message's lines at most, and the width of its icon's place with and without an icon.
constexpr int MessageLines = 4;
// FMessageImage lies at x 16 in its panel and is 16 wide, so a panel of 32 shows it whole and one
// of 13 leaves it outside the visible part.
constexpr int MessageIconWidth = 32;
constexpr int MessageNoIconWidth = 13;
// The line under the title area keeps this far from either side.
constexpr int TitleSeparatorMargin = 4;

// How many lines the text takes, wrapped at width in the font.
int WrappedLineCount(const QString& text, const QFont& font, int width)
{
  // An empty paragraph still lays out as one line, so "a", a blank line and "b" count as 3 when
  // the width is ample.
  int lines = 0;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width LayoutMessage computes can be zero or negative while the pane is very narrow or
      // not laid out yet, hence the floor of 1.
      line.setLineWidth(std::max(width, 1));
      ++lines;
    }
    layout.endLayout();
  }
  return lines;
}

// The default user picture: a head and shoulders in the palette's placeholder colour.
QPixmap DefaultUserPicture(const QPalette& palette, int size, qreal ratio)
{
  QPixmap picture = ClearPixmap(QSize(size, size), ratio);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.color(QPalette::Button));
  painter.drawEllipse(QRectF(0, 0, size, size));
  painter.setBrush(palette.color(QPalette::PlaceholderText));
  painter.drawEllipse(QRectF(size * 0.34, size * 0.2, size * 0.32, size * 0.32));
  // Angles are in sixteenths of a degree, so this draws the upper half of the ellipse. At size 28
  // the ellipse runs from y 15.68 to 32.48, past the picture's bottom edge, but its upper half
  // ends at 24.08 and stays inside.
  painter.drawChord(QRectF(size * 0.18, size * 0.56, size * 0.64, size * 0.6), 0, 180 * 16);
  return picture;
}

// A picture cut to a circle, as avatars show.
QPixmap RoundAvatar(const QImage& image, int size, qreal ratio)
{
  QPixmap picture = ClearPixmap(QSize(size, size), ratio);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, size, size));
  painter.setClipPath(circle);
  painter.drawImage(QRectF(0, 0, size, size), image);
  return picture;
}

// Changing the font of laTitle sends it a FontChange, which the log's event filter answers with
// ShowTitleText. That sets no font itself, so the two do not call each other in a circle.
void SetUnderline(QWidget* widget, bool underline)
{
  QFont font = widget->font();
  font.setUnderline(underline);
  widget->setFont(font);
}

// Only servers and files carry a cloud UUID here; other objects give an empty string.
// FetchActivities refuses an object with an empty UUID, because an empty object UUID is what it
// passes when it asks for a whole project.
QString ObtainCloudObjectUUID(TCMBase* object)
{
  if (auto* server = dynamic_cast<TCMServer*>(object))
    return server->FCloudObjectUUID_Cache;
  if (auto* file = dynamic_cast<TCMFile*>(object))
    return file->FCloudObjectUUID_Cache;
  return QString();
}

} // namespace

// The avatar pool.

QPixmap TDeverirSyncActivityAvatarPool::Avatar(const QString& path)
{
  // The pool also keeps the default picture of a path that could not be read. Such a path is not
  // tried again until ReloadAvatar names its user or SetAvatarSize empties the pool.
  const auto found = FPictures.constFind(path);
  if (found != FPictures.constEnd())
    return *found;
  return *FPictures.insert(path, Load(path));
}

QPixmap TDeverirSyncActivityAvatarPool::Load(const QString& path) const
{
  const qreal ratio = FLog->devicePixelRatioF();
  if (!path.isEmpty()) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so the reader can deliver the image already scaled to
    // the pixels needed. An image whose size cannot be told beforehand is read in full and scaled
    // when it is drawn.
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0)
      reader.setScaledSize(full.scaled(QSize(FAvatarSize, FAvatarSize) * ratio, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (!image.isNull())
      return RoundAvatar(image, FAvatarSize, ratio);
  }
  // An empty path, a missing file and an unreadable image all end here, so callers get a picture
  // in every case.
  return DefaultUserPicture(FLog->palette(), FAvatarSize, ratio);
}

// The pool is emptied even when the size stays the same; RefreshPictures relies on that to have
// the pictures drawn anew.
void TDeverirSyncActivityAvatarPool::SetAvatarSize(int size)
{
  FAvatarSize = size;
  FPictures.clear();
}

void TDeverirSyncActivityAvatarPool::ReloadAvatar(const QString& json)
{
  if (!FLog->CMCloud() || json.isEmpty())
    return;
  // The text should be an object with an array "user_uuids". Malformed JSON or a missing array
  // gives an empty array, and the loop then does nothing.
  const QJsonValue users = QJsonDocument::fromJson(json.toUtf8()).object().value(u"user_uuids");
  for (const QJsonValue user : users.toArray()) {
    if (!user.isString())
      continue;
    const QString path =
      CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FLog->CloudInstanceUUID(), user.toString());
    // Only pictures already in the pool are replaced. Others are read when Avatar first asks for
    // them, and find the new file then.
    if (FPictures.contains(path))
      FPictures.insert(path, Load(path));
  }
}

// A path already known wins, and without a user or a cloud it comes back as it is, perhaps empty.
// Otherwise this gives the user's cache path even if no file lies there yet: the pool shows the
// default picture under that path, and ReloadAvatar replaces it later under the same key.
QString TDeverirSyncActivityAvatarPool::AvatarPathOf(const QString& userUUID, const QString& knownPath) const
{
  if (!knownPath.isEmpty() || userUUID.isEmpty() || !FLog->CMCloud())
    return knownPath;
  return CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FLog->CloudInstanceUUID(), userUUID);
}

namespace {

// The acting users of the page's entries that came without an avatar, each once.
QStringList UsersWithoutAvatar(const TActivityPage& page)
{
  QStringList users;
  for (const TActivityContent& entry : page.Entries)
    if (entry.AvatarPath.isEmpty() && !entry.AvatarUserUUID.isEmpty() && !users.contains(entry.AvatarUserUUID))
      users.append(entry.AvatarUserUUID);
  return users;
}

} // namespace

// The log.

DEVERIR_NOTIFICATION_TABLE(TDeverirSyncActivityLog, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDeverirSyncActivityLog, OnDeverirCloudActivityLogChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TDeverirSyncActivityLog, OnQwsUserAvatarsFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TDeverirSyncActivityLog, OnCloudSyncStateChanged))

TDeverirSyncActivityLog::TDeverirSyncActivityLog(QWidget* parent) : QFrame(parent), FAvatarPool(this)
{
  setObjectName(u"DeverirSyncActivityLog"_s);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = NewColumnLayout(this);
  plEmpty = new QLabel(Translate(u"No project activity available."_s), this);
  plEmpty->setObjectName(u"plEmpty"_s);
  plEmpty->setAlignment(Qt::AlignCenter);
  plEmpty->setWordWrap(true);
  BindThemeColor(plEmpty, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  layout->addWidget(plEmpty);

  plActivity = new QWidget(this);
  auto* activityLayout = NewColumnLayout(plActivity);
  plTitle = NewNamedPanel(plActivity, u"plTitle"_s);
  auto* titleLayout = new QGridLayout(plTitle);
  titleLayout->setContentsMargins(8, 8, 8, 8);
  titleLayout->setHorizontalSpacing(8);
  titleLayout->setVerticalSpacing(2);
  TitleImage = new QLabel(plTitle);
  TitleImage->setFixedSize(64, 64);
  TitleImage->setScaledContents(true);
  // A child of TitleImage and in no layout, the overlay stays at its corner and covers the picture
  // exactly.
  TitleImageOverlap = new QLabel(TitleImage);
  TitleImageOverlap->setFixedSize(64, 64);
  TitleImageOverlap->setScaledContents(true);
  laTitle = new TRevealLabel(plTitle);
  laTitle->setObjectName(u"laTitle"_s);
  laTitle->setTextFormat(Qt::PlainText);
  BindThemeColor(laTitle, QPalette::WindowText, TThemeColor::CloudLogTitleText);
  // A long name is cut to the pane's width rather than widening it.
  laTitle->setSizePolicy(QSizePolicy::Ignored, laTitle->sizePolicy().verticalPolicy());
  QFont titleFont = laTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() + 1.5);
  laTitle->setFont(titleFont);
  laTitle->installEventFilter(this);
  laSubtitle = new QLabel(plTitle);
  laSubtitle->setObjectName(u"laSubtitle"_s);
  laSubtitle->setTextFormat(Qt::PlainText);
  BindThemeColor(laSubtitle, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  plShare = new QWidget(plTitle);
  auto* shareLayout = new QHBoxLayout(plShare);
  shareLayout->setContentsMargins(0, 0, 0, 0);
  shareLayout->setSpacing(4);
  imgShare = new QLabel(plShare);
  imgShare->setFixedSize(16, 16);
  imgShare->setScaledContents(true);
  BindThemePicture(imgShare, u"SHARE"_s);
  laShare = new QLabel(Translate(u"Share"_s), plShare);
  laShare->setObjectName(u"laShare"_s);
  laShare->setTextFormat(Qt::PlainText);
  laShare->setCursor(Qt::PointingHandCursor);
  BindThemeColor(laShare, QPalette::WindowText, TThemeColor::CloudLinkText);
  laShare->installEventFilter(this);
  shareLayout->addWidget(imgShare);
  shareLayout->addWidget(laShare);
  shareLayout->addStretch(1);
  plShare->hide();
  // The message: its icon's place on the left, the read-only text beside it.
  FMessagePanel = new QWidget(plTitle);
  auto* messageLayout = new QHBoxLayout(FMessagePanel);
  messageLayout->setContentsMargins(0, 0, 0, 0);
  messageLayout->setSpacing(3);
  FMessageImagePanel = new QWidget(FMessagePanel);
  FMessageImagePanel->setFixedWidth(MessageNoIconWidth);
  FMessageImage = new QLabel(FMessageImagePanel);
  FMessageImage->setGeometry(16, 0, 16, 16);
  messageLayout->addWidget(FMessageImagePanel);
  FMessageMemo = new QPlainTextEdit(FMessagePanel);
  FMessageMemo->setObjectName(u"FMessageMemo"_s);
  FMessageMemo->setReadOnly(true);
  FMessageMemo->setFrameShape(QFrame::NoFrame);
  FMessageMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMessageMemo->installEventFilter(this);
  messageLayout->addWidget(FMessageMemo, 1);
  FMessagePanel->hide();
  // The picture spans the rows of title, subtitle and share link; the message takes a fourth row
  // across both columns.
  titleLayout->addWidget(TitleImage, 0, 0, 3, 1, Qt::AlignTop);
  titleLayout->addWidget(laTitle, 0, 1, Qt::AlignBottom);
  titleLayout->addWidget(laSubtitle, 1, 1, Qt::AlignTop);
  titleLayout->addWidget(plShare, 2, 1, Qt::AlignTop);
  titleLayout->addWidget(FMessagePanel, 3, 0, 1, 2);
  titleLayout->setColumnStretch(1, 1);
  // The share row takes the spare height, so title and subtitle stay close together beside the
  // taller picture.
  titleLayout->setRowStretch(2, 1);
  // The copy buttons show while the mouse is over their text.
  FTitleCopyPanel = new TCopyToClipboardButton(plTitle);
  // The button copies FTitleText, the whole name, because the label itself may hold only the cut
  // form.
  FTitleCopyPanel->SetRefControl(laTitle, [this] { return FTitleText; });
  FTitleCopyPanel->hide();
  FMessageCopyButton = new TCopyToClipboardButton(FMessagePanel);
  FMessageCopyButton->SetRefControl(FMessageMemo, [this] { return FMessageMemo->toPlainText(); });
  FMessageCopyButton->hide();
  // The line under the title area, kept along its bottom edge (plTitle's resizes).
  plSeperatorTitle = NewNamedPanel(plTitle, u"plSeperatorTitle"_s);
  plSeperatorTitle->setFixedHeight(1);
  // Its own background, not the list's base it lies on.
  plSeperatorTitle->setBackgroundRole(QPalette::Window);
  BindThemeColor(plSeperatorTitle, QPalette::Window, TThemeColor::CloudLogSeparator);
  // The separator is in no layout, so the event filter places it on each resize: with plTitle 300
  // wide and 80 high it lies at x 4, y 79 and is 292 wide.
  plTitle->installEventFilter(this);
  activityLayout->addWidget(plTitle);

  sbContent = new QScrollArea(plActivity);
  sbContent->setObjectName(u"sbContent"_s);
  sbContent->setFrameShape(QFrame::NoFrame);
  sbContent->setWidgetResizable(true);
  sbContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Each page the list takes in grows the range; the bar paints only when its thumb changes.
  sbContent->setVerticalScrollBar(new TSteadyScrollBar(Qt::Vertical, sbContent));
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  content->setBackgroundRole(QPalette::Base);
  auto* contentLayout = NewColumnLayout(content);
  FObjectFrame = new TDeverirSyncActivityLogObjectFrame(this, content);
  contentLayout->addWidget(FObjectFrame);
  plProjectActivity = new QWidget(content);
  auto* projectLayout = NewColumnLayout(plProjectActivity);
  FMemberFrame = new TDeverirSyncActivityLogMemberFrame(this, plProjectActivity);
  FProjectActivityFrame = new TDeverirSyncActivityLogActivityFrame(this, plProjectActivity);
  FProjectActivityFrame->setObjectName(u"FProjectActivityFrame"_s);
  projectLayout->addWidget(FMemberFrame);
  projectLayout->addWidget(FProjectActivityFrame);
  plObjectActivity = new QWidget(content);
  auto* objectLayout = new QVBoxLayout(plObjectActivity);
  objectLayout->setContentsMargins(0, 0, 0, 0);
  FObjectActivityFrame = new TDeverirSyncActivityLogActivityFrame(this, plObjectActivity);
  FObjectActivityFrame->setObjectName(u"FObjectActivityFrame"_s);
  objectLayout->addWidget(FObjectActivityFrame);
  contentLayout->addWidget(plProjectActivity);
  contentLayout->addWidget(plObjectActivity);
  // The stretch takes the height left over, so a short list stays at the top of the pane.
  contentLayout->addStretch(1);
  // A list that grows by a page at its bottom repaints only what the growth uncovers.
  for (QWidget* grows : {content, plProjectActivity, plObjectActivity})
    grows->setAttribute(Qt::WA_StaticContents);
  sbContent->setWidget(content);
  // The wheel reaches the viewport from whatever lies under the mouse that does not take it.
  sbContent->viewport()->installEventFilter(this);
  activityLayout->addWidget(sbContent, 1);
  layout->addWidget(plActivity, 1);
  connect(sbContent->verticalScrollBar(), &QScrollBar::valueChanged, this, &TDeverirSyncActivityLog::ContentScroll);
  // This must follow the building of the widgets: RefreshPanels, which it calls, touches the
  // object frame, both activity panels, the copy button and the message.
  ApplyMode(TMode::Empty);
  // Without a notification center the log still works but hears of no changes. The handler names
  // given as text are those listed in the notification table above; keep the two in step.
  if (CONotificationCenter) {
    CONotificationCenter->addObserver(this, this, u"OnDeverirCloudActivityLogChanged"_s,
                                      u"DeverirCloudActivityLogChanged"_s, 0, nullptr);
    CONotificationCenter->addObserver(this, this, u"OnQwsUserAvatarsFetched"_s, u"QwsUserAvatarsFetched"_s, 0, nullptr);
    for (const QString& name : {u"DeverirCloudNumberOfPendingChanged"_s, u"DeverirCloudNumberOfConflictChanged"_s,
                                u"CSOperationBegin"_s, u"CSOperationEnd"_s})
      CONotificationCenter->addObserver(this, this, u"OnCloudSyncStateChanged"_s, name, 0, nullptr);
  }
}

// Ends the observing before the log is gone. Work already queued to the main thread is covered
// separately, by the QPointer each queued function tests.
TDeverirSyncActivityLog::~TDeverirSyncActivityLog()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

// FPrepared opens the way for event() and changeEvent() to redraw pictures. The avatar size is set
// before RefreshPictures, which reuses the pool's current size for the default user icon as well.
// RefreshPanels clears the message, so a message has to be set after this call.
void TDeverirSyncActivityLog::PrepareShow()
{
  FPrepared = true;
  FAvatarPool.SetAvatarSize(28);
  RefreshPictures();
  RefreshPanels();
}

void TDeverirSyncActivityLog::ApplyTheme() { RefreshPictures(); }

// Draws the message icon and the avatars for the present theme and density. A hidden log only
// marks its pictures stale, and showEvent catches up, so several theme changes while hidden cost a
// single redraw.
void TDeverirSyncActivityLog::RefreshPictures()
{
  // A start page makes its logs hidden and applies its theme to them before its window shows.
  FPicturesStale = !isVisible();
  if (FPicturesStale)
    return;
  FPicturesRatio = devicePixelRatioF();
  ShowMessagePicture();
  // Setting the size to itself empties the pool. It has to come before the frames reload, or they
  // would get the old pictures back.
  FAvatarPool.SetAvatarSize(FAvatarPool.AvatarSize());
  FDefaultUserIcon = DefaultUserPicture(palette(), FAvatarPool.AvatarSize(), devicePixelRatioF());
  FMemberFrame->ReloadAvatar();
  FProjectActivityFrame->ReloadAvatar();
  FObjectActivityFrame->ReloadAvatar();
}

void TDeverirSyncActivityLog::showEvent(QShowEvent* event)
{
  QFrame::showEvent(event);
  // The widget already counts as visible during its show event, so RefreshPictures does the work
  // now instead of marking the pictures stale again.
  if (FPicturesStale)
    RefreshPictures();
}

// Moved to a screen of another density, the log draws its pictures anew at that density: the
// pooled avatars are made again and every avatar shown takes its new picture.
bool TDeverirSyncActivityLog::event(QEvent* event)
{
  const bool handled = QFrame::event(event);
  // The ratio is compared with the one last drawn for, so a move between screens of equal density
  // redraws nothing.
  if (event->type() == QEvent::ScreenChangeInternal && FPrepared && devicePixelRatioF() != FPicturesRatio)
    RefreshPictures();
  return handled;
}

void TDeverirSyncActivityLog::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  // Palette changes that arrive before PrepareShow are passed over, as PrepareShow refreshes the
  // pictures itself.
  if (event->type() == QEvent::PaletteChange && FPrepared)
    ApplyTheme();
}

// The generation rises on each call, even when the mode stays the same. A fetch started for
// project A at generation 5 finds 6 after SetProject(B) and is dropped, though both are in project
// mode. Callers set the target fields first, because RefreshPanels reads FCMObject.
void TDeverirSyncActivityLog::ApplyMode(TMode mode)
{
  qCDebug(lcActivity) << objectName() << "shows" << int(mode) << "after" << int(FMode) << "generation"
                      << FShownGeneration + 1;
  FMode = mode;
  ++FShownGeneration;
  RefreshPanels();
}

bool TDeverirSyncActivityLog::ShowsEmpty() const { return FMode == TMode::Empty; }

void TDeverirSyncActivityLog::RefreshPanels()
{
  // In empty mode the inner panels keep their last state, which does no harm as plActivity, their
  // ancestor, is hidden.
  const bool empty = FMode == TMode::Empty;
  plEmpty->setVisible(empty);
  plActivity->setVisible(!empty);
  FObjectFrame->setVisible(FMode == TMode::Object);
  if (FMode == TMode::Project || FMode == TMode::Object) {
    plProjectActivity->setVisible(FMode == TMode::Project);
    plObjectActivity->setVisible(FMode == TMode::Object && HasObjectActivity(FCMObject));
  } else if (FMode == TMode::Multiple) {
    plProjectActivity->hide();
    plObjectActivity->hide();
  }
  FTitleCopyPanel->hide();
  // Each change of mode removes the message, so a host that wants one sets it after SetProject or
  // SetObject.
  SetMessage(QString(), -1);
}

// A null project leaves the log as it was. The call changes only the target and title; entries
// come with ReloadActivities. The object's fields are cleared so that nothing of an object shown
// earlier is taken for part of this project.
void TDeverirSyncActivityLog::SetProject(TCMProject* project)
{
  if (!project)
    return;
  FCMCloud = dynamic_cast<TCMCloud*>(ObtainCMBase(project->GetCCCloud(), true));
  FCloudInstanceUUID = FCMCloud ? FCMCloud->FCloudInstanceUUID_Cache : QString();
  FCMProject = project;
  FCMObject = nullptr;
  FQSYProjectUUID = project->FCloudProjectUUID_Cache;
  FCMObjectType = NoObjectType;
  FCMObjectUUID.clear();
  ApplyMode(TMode::Project);
  RefreshTitle();
}

void TDeverirSyncActivityLog::SetObject(TCMBase* object)
{
  if (!object)
    return;
  const TDeverirHandle cloud = object->GetCCCloud();
  // The object may be the cloud itself; only when it is not is the cloud looked up through its
  // handle. Without either, FCMCloud is null and the log counts as signed out.
  FCMCloud = dynamic_cast<TCMCloud*>(object);
  if (!FCMCloud && cloud)
    FCMCloud = dynamic_cast<TCMCloud*>(ObtainCMBase(cloud, true));
  FCloudInstanceUUID = FCMCloud ? FCMCloud->FCloudInstanceUUID_Cache : QString();
  const TDeverirHandle project = object->GetCCProject();
  FCMProject = project ? dynamic_cast<TCMProject*>(ObtainCMBase(project, true)) : nullptr;
  FQSYProjectUUID = FCMProject ? FCMProject->FCloudProjectUUID_Cache : QString();
  FCMObject = object;
  FCMObjectType = object->GetObjectType();
  // This stays empty for an object that is neither a server nor a file, the cloud itself among
  // them, and no activities are then fetched.
  FCMObjectUUID = ObtainCloudObjectUUID(object);
  ApplyMode(TMode::Object);
  RefreshTitle();
  FObjectFrame->LoadObject(object);
}

// Reads title and details anew without ApplyMode, so the generation stays and fetches under way
// for this object still count.
void TDeverirSyncActivityLog::RefreshObject()
{
  if (FMode != TMode::Object || !FCMObject)
    return;
  RefreshTitle();
  FObjectFrame->LoadObject(FCMObject);
}

void TDeverirSyncActivityLog::SetMultipleObject(const QList<TCMBase*>& objects)
{
  if (objects.isEmpty())
    return;
  // The project and object shown before stay in their fields. The IsShowing… tests and TitleTarget
  // look at FMode first, so these are not mistaken for what is shown.
  ApplyMode(TMode::Multiple);
  FObjectFrame->Clear();
  // Connections of several kinds show the picture of connections in general.
  TCMBase* first = objects.first();
  QString picture = first->GetImage64Str();
  // Two connections with the same picture keep it; one differing from the first is enough for the
  // general one. The overlay still comes from the first object.
  if (objects.size() > 1 && dynamic_cast<TCMServer*>(first) &&
      std::any_of(objects.cbegin(), objects.cend(), [&](TCMBase* o) { return o->GetImage64Str() != picture; }))
    picture = u"CONNECTION_64"_s;
  BindThemePicture(TitleImage, picture);
  BindThemePicture(TitleImageOverlap, picture.isEmpty() ? QString() : first->GetImage64OverlayStr());
  SetTitleText(Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(objects.size())));
  // With several objects there is nothing single to reveal, so the title loses its link and hand
  // cursor.
  ShowTitleReveal(nullptr);
  plShare->hide();
  laSubtitle->clear();
}

void TDeverirSyncActivityLog::SetEmptyProject()
{
  plEmpty->setText(Translate(u"No project activity available."_s));
  ApplyMode(TMode::Empty);
}

void TDeverirSyncActivityLog::SetEmptyObject()
{
  plEmpty->setText(Translate(u"No object information available."_s));
  ApplyMode(TMode::Empty);
}

bool TDeverirSyncActivityLog::IsShowingProjectLog(const QString& projectUUID) const
{
  return FMode == TMode::Project && FCMProject && FQSYProjectUUID == projectUUID;
}

// Compares handles rather than pointers, so another model object for the same project also
// matches.
bool TDeverirSyncActivityLog::IsShowingProjectLog(TCMProject* project) const
{
  return project && FMode == TMode::Project && FCMProject && FCMProject->CCHandle() == project->CCHandle();
}

bool TDeverirSyncActivityLog::IsShowingObjectLog(TCMBase* object) const
{
  return object && FMode == TMode::Object && FCMObject && FCMObject->CCHandle() == object->CCHandle();
}

// For change notices that name no single object: a log showing any object of that type in the
// project matches.
bool TDeverirSyncActivityLog::IsShowingObjectLogWithSameProjectAndObjectType(const QString& projectUUID,
                                                                             TCMObjectType type) const
{
  return FMode == TMode::Object && FCMObject && FQSYProjectUUID == projectUUID && FCMObjectType == type;
}

bool TDeverirSyncActivityLog::IsShowingObjectLogWithSameProjectAndObject(const QString& projectUUID,
                                                                         const QString& objectUUID) const
{
  return FMode == TMode::Object && FCMObject && FQSYProjectUUID == projectUUID && FCMObjectUUID == objectUUID;
}

void TDeverirSyncActivityLog::OnCloudSyncStateChanged(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  const uint32_t formID = FParentFormID;
  const QPointer<TDeverirSyncActivityLog> self(this);
  // The state is tested inside the queued function, on the main thread, and the form and log are
  // tested before any member is read. Only a log showing the cloud itself goes on; the details of
  // other objects are left alone.
  DeverirThreadCenter->Queue([this, formID, self, subject] {
    if (!IsFormIDAlive(formID) || !self || FMode != TMode::Object || !FCMCloud || FCMObject != FCMCloud ||
        FCMCloud->CCHandle() != subject)
      return;
    {
      // The block ends the read access before LoadObject runs, so the frame does not load while
      // this access is still held.
      const TCMReadAccess access(*FCMCloud);
      FCMCloud->fetchProperties();
    }
    FObjectFrame->LoadObject(FCMCloud);
  });
}

// Decides both whether the activity panel shows and whether anything is fetched, so the two agree.
// An object of a listed kind that is not a cloud object, and a null one, give false.
bool TDeverirSyncActivityLog::HasObjectActivity(TCMBase* object) const
{
  if (!object || !object->FIsCloudObject_Cache)
    return false;
  return dynamic_cast<TCMServer*>(object) || dynamic_cast<TCMChartsWorkspace*>(object) ||
         dynamic_cast<TCMQuery*>(object) || dynamic_cast<TCMAggregationPipelineFile_MONGODB*>(object) ||
         dynamic_cast<TCMTableProfile*>(object);
}

QString TDeverirSyncActivityLog::SignedInUserUUID() const
{
  // The UUID cached on the cloud comes first; the library is asked only when that is empty, and
  // without a cloud instance the result is empty.
  if (FCMCloud && !FCMCloud->FUserUUID_Cache.isEmpty())
    return FCMCloud->FUserUUID_Cache;
  return FCloudInstanceUUID.isEmpty() ? QString() : CCDeverir->deverirSyncObtainSignedInUserUUID(FCloudInstanceUUID);
}

// The title of a selection of several belongs to SetMultipleObject, so this must not overwrite it.
// In empty mode there is no target and the title becomes "Untitled", inside a panel that is
// hidden.
void TDeverirSyncActivityLog::RefreshTitle()
{
  if (FMode == TMode::Multiple)
    return;
  TCMBase* shown = TitleTarget();
  const QString picture = shown ? shown->GetImage64Str() : QString();
  BindThemePicture(TitleImage, picture);
  BindThemePicture(TitleImageOverlap, picture.isEmpty() ? QString() : shown->GetImage64OverlayStr());
  SetTitleText(shown && !shown->FDisplayName_Cache.isEmpty() ? shown->FDisplayName_Cache : Translate(u"Untitled"_s));
  ShowTitleReveal(shown);
  ShowShareLink(shown);
  QString subtitle;
  // A project tells its member count only in a log made for project activity; elsewhere it shows
  // its type like other objects.
  if (auto* project = dynamic_cast<TCMProject*>(shown); project && FForProjectActivity)
    subtitle = Translate(u"%s members"_s).replace(u"%s"_s, QString::number(project->FCloudProjectMembersCount_Cache));
  else if (shown)
    subtitle = shown->GetObjectTypeString();
  laSubtitle->setText(subtitle);
  FProjectActivityFrame->RefreshTitle();
  FObjectActivityFrame->RefreshTitle();
}

TCMBase* TDeverirSyncActivityLog::TitleTarget() const
{
  if (FMode == TMode::Project)
    return FCMProject;
  return FMode == TMode::Object ? FCMObject : nullptr;
}

// The title reveals what it names when the host can reveal it.
void TDeverirSyncActivityLog::ShowTitleReveal(TCMBase* shown)
{
  // The host's RevealObject callback is tested here, so it must be set before the title is
  // refreshed for the link to appear.
  const bool reveals = RevealObject && shown;
  laTitle->SetRevealObject(reveals ? shown->CCHandle() : 0);
  laTitle->setCursor(reveals ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The tip depends on the reveal handle just set, so the text and tip are made again after it.
  ShowTitleText();
}

// Keeps the whole name apart from the label's text: cutting always starts from FTitleText, so a
// label that grows wider gets its letters back.
void TDeverirSyncActivityLog::SetTitleText(const QString& text)
{
  FTitleText = text;
  ShowTitleText();
}

// The title as far as its width takes it, ending in an ellipsis when cut; a cut title tells the
// whole name as its tip unless the tip says the title reveals it.
void TDeverirSyncActivityLog::ShowTitleText()
{
  const QString shown =
    laTitle->fontMetrics().elidedText(FTitleText, Qt::ElideRight, std::max(laTitle->contentsRect().width(), 1));
  // The label's horizontal policy is Ignored, so a longer or shorter text does not ask for another
  // width and the Resize that led here is not set off again.
  laTitle->setText(shown);
  if (laTitle->RevealObject())
    laTitle->setToolTip(Translate(u"Reveal in Navigation Pane"_s));
  else
    laTitle->setToolTip(shown == FTitleText ? QString() : PlainToolTip(FTitleText));
}

void TDeverirSyncActivityLog::ShowShareLink(TCMBase* shown)
{
  // The link needs a target, a host that set ShareObject beforehand, and an object the library can
  // name by URI.
  plShare->setVisible(shown && ShareObject && CCDeverir->isSupportDeverirURI(shown->CCHandle()));
}

// An empty text hides the whole panel, and a negative index means no icon. The index is stored
// before ShowMessagePicture reads it, and the icon panel gets its width before LayoutMessage
// subtracts it.
void TDeverirSyncActivityLog::SetMessage(const QString& msg, int msgImgIndex)
{
  FMessageMemo->setPlainText(msg);
  FMessageImageIndex = msgImgIndex;
  ShowMessagePicture();
  FMessageImagePanel->setFixedWidth(msgImgIndex >= 0 ? MessageIconWidth : MessageNoIconWidth);
  FMessageLineHeight = msg.isEmpty() ? 0 : FMessageMemo->fontMetrics().lineSpacing();
  FMessagePanel->setVisible(!msg.isEmpty());
  LayoutMessage();
}

// An index outside the collection, or no collection, clears the icon. RefreshPictures calls this
// again with the stored index, so the icon follows the theme and the screen's density.
void TDeverirSyncActivityLog::ShowMessagePicture()
{
  const bool shown =
    ImageCollection16x16 && FMessageImageIndex >= 0 && FMessageImageIndex < ImageCollection16x16->Count();
  FMessageImage->setPixmap(shown ? ImageCollection16x16->Icon(FMessageImageIndex, IsDarkTheme())
                                     .pixmap(QSize(16, 16), FMessageImage->devicePixelRatioF())
                                 : QPixmap());
}

void TDeverirSyncActivityLog::LayoutMessage()
{
  const QString text = FMessageMemo->toPlainText();
  if (text.isEmpty()) {
    FMessageMemo->setFixedHeight(0);
    return;
  }
  const int margin = int(FMessageMemo->document()->documentMargin());
  // 16 is the title grid's left and right margin of 8 each, 3 the gap between icon and text. With
  // plTitle 400 wide, an icon and a document margin of 4, the text gets 400 - 16 - 32 - 3 - 8 =
  // 341.
  const int width = plTitle->width() - 16 - FMessageImagePanel->width() - 3 - 2 * margin;
  const int lines = std::min(WrappedLineCount(text, FMessageMemo->font(), width), MessageLines);
  // Six wrapped lines count as 4; at a line height of 15 and a margin of 4 the memo is 4 × 15 + 8
  // = 68 high.
  FMessageMemo->setFixedHeight(lines * FMessageLineHeight + 2 * margin);
}

QToolButton* TDeverirSyncActivityLog::TitleCopyButton() const { return FTitleCopyPanel; }

QToolButton* TDeverirSyncActivityLog::MessageCopyButton() const { return FMessageCopyButton; }

void TDeverirSyncActivityLog::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  // Wrapping depends on the width, so a narrower pane may need three lines where two were enough.
  LayoutMessage();
}

// The filter watches and passes events on; only a vertical wheel turn over the list is taken here.
// The title's Resize and FontChange are tested before its mouse events, because they need the text
// cut anew rather than the copy button.
bool TDeverirSyncActivityLog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == laTitle && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
    ShowTitleText();
  else if (watched == laTitle)
    FollowTitleMouse(event);
  else if (watched == FMessageMemo)
    FollowMessageMouse(event);
  else if (watched == laShare)
    FollowShareMouse(event);
  else if (watched == sbContent->viewport() && event->type() == QEvent::Wheel)
    return ScrollLinesByWheel(static_cast<QWheelEvent*>(event));
  else if (watched == plTitle && event->type() == QEvent::Resize)
    plSeperatorTitle->setGeometry(TitleSeparatorMargin, plTitle->height() - plSeperatorTitle->height(),
                                  plTitle->width() - 2 * TitleSeparatorMargin, plSeperatorTitle->height());
  return QFrame::eventFilter(watched, event);
}

// The title offers its copy button while the mouse is over it; carrying an object it reads as a
// link, and a click reveals that object.
void TDeverirSyncActivityLog::FollowTitleMouse(QEvent* event)
{
  switch (event->type()) {
  case QEvent::Enter:
    FTitleCopyPanel->UpdatePosition();
    // The button goes one pixel above where UpdatePosition puts it, so the move has to follow that
    // call each time.
    FTitleCopyPanel->move(FTitleCopyPanel->pos() - QPoint(0, 1));
    FTitleCopyPanel->show();
    FTitleCopyPanel->raise();
    if (laTitle->RevealObject())
      SetUnderline(laTitle, true);
    break;
  case QEvent::Leave:
    // A Leave also comes when the mouse passes onto a widget lying over the title. While the
    // cursor is still inside the title's rectangle the button stays, so it can be reached and
    // clicked.
    if (!laTitle->rect().contains(laTitle->mapFromGlobal(QCursor::pos())))
      FTitleCopyPanel->hide();
    SetUnderline(laTitle, false);
    break;
  case QEvent::MouseButtonRelease:
    // A click counts only with both the host's callback and a handle on the title; the cast is
    // sound because the event type has been tested.
    if (RevealObject && laTitle->RevealObject() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      RevealObject(laTitle->RevealObject());
    break;
  default:
    break;
  }
}

// One notch of the wheel moves the content one line, up or down; a wheel of finer steps moves it a
// line each time its steps add up to a notch.
bool TDeverirSyncActivityLog::ScrollLinesByWheel(QWheelEvent* event)
{
  // A purely sideways turn is not taken and goes on to the viewport.
  if (event->angleDelta().y() == 0)
    return false;
  // A notch is 120 units. Steps of 50 add up to 50, 100 and 150: the third moves one line and
  // leaves 30 for the next. Turning back first uses up what is left from the other direction.
  FWheelRemainder += event->angleDelta().y();
  QScrollBar* bar = sbContent->verticalScrollBar();
  for (; FWheelRemainder >= QWheelEvent::DefaultDeltasPerStep; FWheelRemainder -= QWheelEvent::DefaultDeltasPerStep)
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  for (; FWheelRemainder <= -QWheelEvent::DefaultDeltasPerStep; FWheelRemainder += QWheelEvent::DefaultDeltasPerStep)
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  event->accept();
  // Returning true keeps the event from the scroll area, which would otherwise scroll a second
  // time by its own measure.
  return true;
}

void TDeverirSyncActivityLog::FollowMessageMouse(QEvent* event)
{
  if (event->type() == QEvent::Enter) {
    FMessageCopyButton->UpdatePosition();
    FMessageCopyButton->show();
    FMessageCopyButton->raise();
  } else if (event->type() == QEvent::Leave &&
             !FMessageMemo->rect().contains(FMessageMemo->mapFromGlobal(QCursor::pos()))) {
    // As with the title, the button stays while the cursor is inside the memo's rectangle, even if
    // another widget took the mouse.
    FMessageCopyButton->hide();
  }
}

void TDeverirSyncActivityLog::FollowShareMouse(QEvent* event)
{
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
    SetUnderline(laShare, event->type() == QEvent::Enter);
  else if (event->type() == QEvent::MouseButtonRelease && ShareObject && TitleTarget() &&
           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    ShareObject(TitleTarget());
}

TDeverirHandle TDeverirSyncActivityLog::CloudHandle() const { return FCMCloud ? FCMCloud->CCHandle() : 0; }

QList<STCloudActivityTemplate> TDeverirSyncActivityLog::Templates() const
{
  // Kept by cloud handle, so clouds do not mix their templates; one not asked for yet gives an
  // empty list.
  return FCloudActivityTemplateDictionary.value(CloudHandle());
}

bool TDeverirSyncActivityLog::IsCloudSignedIn() const
{
  return FCMCloud && CCDeverir->deverirSyncIsSignedIn(FCMCloud->FCloudInstanceUUID_Cache);
}

// Fetching. Each step captures what it was asked for; its result is used only while the form
// lives and the log still shows the same project or object.

void TDeverirSyncActivityLog::ReloadActivities()
{
  // Both lists are emptied before the checks, so a signed-out cloud or an object without
  // activities shows no entries of the former target. Loading more stays off until the first fetch
  // has answered.
  FMemberFrame->Clear();
  for (TDeverirSyncActivityLogActivityFrame* frame : {FProjectActivityFrame, FObjectActivityFrame}) {
    frame->Clear();
    frame->DisableLoadMore();
  }
  const bool signedIn = IsCloudSignedIn();
  const bool fetchProject = FMode == TMode::Project && FCMProject;
  const bool fetchObject = FMode == TMode::Object && FCMObject && HasObjectActivity(FCMObject);
  qCDebug(lcActivity) << objectName() << "reload: generation" << FShownGeneration << "signed in" << signedIn
                      << "project" << FQSYProjectUUID << "object" << FCMObjectUUID << "fetch"
                      << (fetchProject || fetchObject);
  if (!signedIn || (!fetchProject && !fetchObject))
    return;
  const uint32_t formID = FParentFormID;
  // This and the values below are copied for the worker, which must not read members that the main
  // thread may change meanwhile.
  const uint64_t generation = FShownGeneration;
  const TDeverirHandle hCloud = CloudHandle();
  const QString projectUUID = FQSYProjectUUID;
  const QString objectUUID = fetchObject ? FCMObjectUUID : QString();
  const QList<STCloudActivityTemplate> known = Templates();
  const QPointer<TDeverirSyncActivityLog> self(this);
  DeverirThreadCenter->StartThread([=, this] {
    QList<STCloudActivityTemplate> cached;
    const bool cachedOk = CCDeverir->deverirSyncActivityFetchActivityTemplatesCached(hCloud, cached);
    QString page;
    CCDeverir->deverirSyncActivityFetchObjectActivitiesCached(hCloud, projectUUID, objectUUID, page);
    // Templates kept on disk only stand in: the cloud's own are asked for once per log.
    QList<STCloudActivityTemplate> fetched;
    // The cloud is asked unless this log already has templates and the disk has some too. The
    // first reload therefore fetches even with a full cache; a later one for the same cloud does
    // not.
    const bool fetchedOk = (!known.isEmpty() && cachedOk && !cached.isEmpty())
                             ? false
                             : CCDeverir->deverirSyncActivityFetchActivityTemplates(
                                 hCloud, TCMCloudLanguage(GetCCLanguageCode()), fetched);
    // The page is read here with the templates the list will have, so the main thread only keeps it.
    const TActivityPage read =
      ReadActivityPage(page, fetchedOk ? fetched : (cachedOk && !cached.isEmpty() ? cached : known));
    DeverirThreadCenter->Queue([=, this] {
      // The tests run in this order because the generation may only be read once the form and the
      // log are known to live.
      if (!IsFormIDAlive(formID) || !self || self->FShownGeneration != generation) {
        qCDebug(lcActivity) << "templates for" << projectUUID << "dropped: form alive" << IsFormIDAlive(formID);
        return;
      }
      qCDebug(lcActivity) << "templates for" << projectUUID << "cached" << cached.size() << "fetched" << fetchedOk
                          << fetched.size();
      // The fetched templates are inserted after the cached ones and replace them under the same
      // handle.
      if (cachedOk && !cached.isEmpty())
        FCloudActivityTemplateDictionary.insert(hCloud, cached);
      if (fetchedOk)
        FCloudActivityTemplateDictionary.insert(hCloud, fetched);
      // The cached page shows at once and the cloud's follows. The dictionary is filled before
      // this point, because FetchActivities copies the templates as it starts.
      ActivityFrameShown()->LoadPage(read, TActivityTime::atCurrent);
      FetchActivities(TActivityPageKind::First, -1);
      if (FMode == TMode::Project)
        FetchProjectMember();
    });
  });
}

TDeverirSyncActivityLogActivityFrame* TDeverirSyncActivityLog::ActivityFrameShown() const
{
  // Any mode but the project's gives the object's frame, so callers that need a list on show test
  // the mode themselves.
  return FMode == TMode::Project ? FProjectActivityFrame : FObjectActivityFrame;
}

void TDeverirSyncActivityLog::FetchActivities(TActivityPageKind kind, int64_t timestamp)
{
  TDeverirSyncActivityLogActivityFrame* frame = ActivityFrameShown();
  const bool shown = (FMode == TMode::Project && FCMProject && !FQSYProjectUUID.isEmpty()) ||
                     (FMode == TMode::Object && HasObjectActivity(FCMObject) && !FCMObjectUUID.isEmpty());
  if (!shown || !IsCloudSignedIn()) {
    qCDebug(lcActivity) << objectName() << "page" << int(kind) << "not asked: shown" << shown << "project"
                        << FQSYProjectUUID << "object" << FCMObjectUUID;
    // The frame may be waiting for a page it asked for; as none will come, its loading has to be
    // ended here.
    frame->CancelLoading();
    return;
  }
  const uint32_t formID = FParentFormID;
  const uint64_t generation = FShownGeneration;
  const TDeverirHandle hCloud = CloudHandle();
  const QString projectUUID = FQSYProjectUUID;
  const QString objectUUID = FMode == TMode::Object ? FCMObjectUUID : QString();
  const QList<STCloudActivityTemplate> templates = Templates();
  const QPointer<TDeverirSyncActivityLog> self(this);
  // Inside, only the copies taken above are used; the members are read again in the queued part,
  // on the main thread.
  FFetchQueue.Run([=, this] {
    QJsonArray entries;
    bool noMore = false;
    // First and older pages are the same kind of request to the library; they differ in the
    // timestamp given and in how the list takes the result.
    const TCloudActivityPageKind asked =
      kind == TActivityPageKind::Newer ? TCloudActivityPageKind::Newer : TCloudActivityPageKind::Older;
    // A newer page holds all that came since; an older one a page's worth.
    const bool done = CCDeverir->deverirSyncActivityFetchEntries(
      hCloud, projectUUID, objectUUID, asked, timestamp, asked == TCloudActivityPageKind::Newer ? -1 : ActivityPageSize,
      entries, asked == TCloudActivityPageKind::Older ? &noMore : nullptr);
    qCDebug(lcActivity) << "page" << int(kind) << "of" << projectUUID << objectUUID << "fetched" << done << "entries"
                        << entries.size()
                        << (done ? QString()
                                 : CCDeverir->qwsPeekErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()));
    // Read and filled here: the main thread only keeps the rows.
    const TActivityPage page = done ? ReadActivityPage(entries, templates) : TActivityPage();
    DeverirThreadCenter->Queue([=, this] {
      // A page that comes after the target changed would put entries of one project into the list
      // of another, so a different generation drops it.
      if (!IsFormIDAlive(formID) || !self || self->FShownGeneration != generation) {
        qCDebug(lcActivity) << "page" << int(kind) << "of" << projectUUID << "dropped: form alive"
                            << IsFormIDAlive(formID) << "generation" << generation << "now"
                            << (self ? self->FShownGeneration : 0);
        return;
      }
      TDeverirSyncActivityLogActivityFrame* list = ActivityFrameShown();
      switch (kind) {
      case TActivityPageKind::First:
        // When the first fetch fails, the cached page put in by ReloadActivities stays, and more
        // can still be asked for.
        if (!done) {
          list->EnableLoadMore();
          break;
        }
        list->LoadPage(page, TActivityTime::atCurrent);
        noMore ? list->DisableLoadMore() : list->EnableLoadMore();
        break;
      case TActivityPageKind::Older:
        // A failed fetch is reported too, with an empty page, so that the list hears the end of
        // its request. Since done is false, the failure is not taken for the end of the log.
        list->LoadMoreDone(page, done && noMore);
        break;
      case TActivityPageKind::Newer:
        list->LoadPage(page, TActivityTime::atNew);
        break;
      }
    });
    // The page names users who are no members (any more), or whose avatar no member list asked
    // for yet: their avatars are fetched once the page shows.
    if (const QStringList missing = UsersWithoutAvatar(page); !missing.isEmpty())
      CCDeverir->deverirSyncFetchUserAvatars(hCloud, missing);
  });
}

// Runs beside the fetching of activities and is dropped by the same generation test. The list is
// queued before missing avatars are asked for, so the members do not wait for their pictures.
void TDeverirSyncActivityLog::FetchProjectMember()
{
  if (FMode != TMode::Project || !FCMProject || !IsCloudSignedIn())
    return;
  const uint32_t formID = FParentFormID;
  const uint64_t generation = FShownGeneration;
  const TDeverirHandle hCloud = CloudHandle();
  const QString projectUUID = FQSYProjectUUID;
  const QString cloudUUID = FCloudInstanceUUID;
  const QPointer<TDeverirSyncActivityLog> self(this);
  DeverirThreadCenter->StartThread([=, this] {
    QList<STCloudProjectMemberInfo> members;
    const bool done = CCDeverir->deverirSyncProjectMemberFetchMembersWithInfo(hCloud, projectUUID, members);
    DeverirThreadCenter->Queue([=, this] {
      if (done && IsFormIDAlive(formID) && self && self->FShownGeneration == generation)
        FMemberFrame->LoadMemberList(members);
    });
    QStringList missing;
    for (const STCloudProjectMemberInfo& member : members)
      if (member.avatarImagePath.isEmpty())
        missing.append(member.userUUID);
    // Members without a picture path are gathered into one request, which is sent only after a
    // successful fetch.
    if (done && !missing.isEmpty())
      CCDeverir->deverirSyncFetchUserAvatars(hCloud, missing);
  });
}

// Asks for what came after the newest entry shown, so the list grows at its top without a reload.
// Members are fetched again only in a project's log, and only when the caller says they changed.
void TDeverirSyncActivityLog::RefreshNewActivities(bool refreshMembers)
{
  if (!IsCloudSignedIn())
    return;
  if (FMode == TMode::Project && !FQSYProjectUUID.isEmpty()) {
    FetchActivities(TActivityPageKind::Newer, FProjectActivityFrame->FirstTimeStamp());
    if (refreshMembers)
      FetchProjectMember();
  } else if (FMode == TMode::Object && !FCMObjectUUID.isEmpty()) {
    FetchActivities(TActivityPageKind::Newer, FObjectActivityFrame->FirstTimeStamp());
  }
}

void TDeverirSyncActivityLog::LoadMoreActivities()
{
  // The oldest entry shown marks where the next page goes on.
  FetchActivities(TActivityPageKind::Older, ActivityFrameShown()->LastTimeStamp());
}

void TDeverirSyncActivityLog::ContentScroll()
{
  QScrollBar* bar = sbContent->verticalScrollBar();
  // A maximum of 0 means the content fits the pane, and nothing is loaded by scrolling. With a
  // maximum of 800, reaching 800 asks for more and 799 does not.
  if (bar->maximum() > 0 && bar->value() == bar->maximum() && (FMode == TMode::Project || FMode == TMode::Object))
    ActivityFrameShown()->DoLoadMore();
}

// Notifications: copied on the posting thread, applied on the main thread.

void TDeverirSyncActivityLog::OnDeverirCloudActivityLogChanged(void*, const QString&, TDeverirHandle subject,
                                                               void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const auto* info = static_cast<const STCloudActivityLogChangedInfo*>(ccUserInfo);
  // The strings are copied now, as the info belongs to the poster and may be gone when the queued
  // function runs. A null pointer is read as an empty string.
  const QString objectUUID = QString::fromUtf8(info->objectUUID ? info->objectUUID : "");
  const QString projectUUID = QString::fromUtf8(info->projectUUID ? info->projectUUID : "");
  // CloudActivityLogChanged unpacks these by position, so the order here and in its binding must
  // stay the same.
  const std::array<bool, 7> flags{info->affectedProject != 0,         info->affectedProjectMember != 0,
                                  info->affectedServer != 0,          info->affectedChartsWorkspace != 0,
                                  info->affectedModel != 0,           info->affectedQuery != 0,
                                  info->affectedPipeline != 0};
  const uint32_t formID = FParentFormID;
  const QPointer<TDeverirSyncActivityLog> self(this);
  DeverirThreadCenter->Queue([=, this] {
    if (IsFormIDAlive(formID) && self)
      CloudActivityLogChanged(objectUUID, projectUUID, subject, flags);
  });
}

void TDeverirSyncActivityLog::CloudActivityLogChanged(const QString& objectUUID, const QString& projectUUID,
                                                      TDeverirHandle subject, const std::array<bool, 7>& flags)
{
  const auto [project, members, server, workspace, model, query, pipeline] = flags;
  // Notices of other clouds end here: the instance UUIDs are compared, so another handle for the
  // same cloud instance still matches.
  if (FCloudInstanceUUID.isEmpty() || CCDeverir->deverirSyncObtainCloudInstanceUUID(subject) != FCloudInstanceUUID)
    return;
  // A project's log takes any change in that project as a reason to fetch newer entries, whichever
  // flags are set; the title is read anew only when the project itself changed.
  if (IsShowingProjectLog(projectUUID)) {
    RefreshNewActivities(members);
    if (project)
      RefreshTitle();
    return;
  }
  bool concerned = false;
  // A notice with an object UUID concerns only the log of that very object. Without one the flags
  // choose the types: with only query set, a log showing a query of that project is refreshed.
  if (!objectUUID.isEmpty()) {
    concerned = IsShowingObjectLogWithSameProjectAndObject(projectUUID, objectUUID);
  } else {
    QList<TCMObjectType> types;
    if (server)
      types = {TCMObjectType::Server_MARIADB, TCMObjectType::Server_MONGODB, TCMObjectType::Server_MYSQL,
               TCMObjectType::Server_ORA,     TCMObjectType::Server_PGSQL,   TCMObjectType::Server_REDIS,
               TCMObjectType::Server_SQLITE,  TCMObjectType::Server_MSSQL};
    else if (workspace)
      types = {TCMObjectType::ChartsWorkspace};
    else if (query)
      types = {TCMObjectType::Query};
    else if (pipeline)
      types = {TCMObjectType::AggregationPipelineFile_MONGODB};
    else if (model)
      types = {TCMObjectType::ModelWorkspaceFile};
    for (const TCMObjectType type : types)
      concerned = concerned || IsShowingObjectLogWithSameProjectAndObjectType(projectUUID, type);
  }
  if (concerned)
    RefreshNewActivities(members);
}

void TDeverirSyncActivityLog::OnQwsUserAvatarsFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The info is zero-ended UTF-8 text holding JSON. It is copied before queuing, since the pointer
  // may not last beyond this call.
  if (!ccUserInfo)
    return;
  const QString json = QString::fromUtf8(static_cast<const char*>(ccUserInfo));
  const uint32_t formID = FParentFormID;
  const QPointer<TDeverirSyncActivityLog> self(this);
  DeverirThreadCenter->Queue([=, this] {
    if (!IsFormIDAlive(formID) || !self)
      return;
    // The pool reads the new files first; the frames then take their pictures again, in the other
    // order they would show the old ones.
    FAvatarPool.ReloadAvatar(json);
    FMemberFrame->ReloadAvatar();
    FProjectActivityFrame->ReloadAvatar();
    FObjectActivityFrame->ReloadAvatar();
  });
}
