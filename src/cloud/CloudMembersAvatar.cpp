/*
 * Supplies round user avatars, from fetching the pictures to painting them. A picture file, or the
 * default figure when the file does not load, is scaled to device pixels, kept in a cache and
 * painted through a circular clip; the view widget does this for one path. Fetching is separate:
 * requests go to the core library in rounds, and the notice of fetched avatars is parsed into user
 * UUIDs in a step queued for the form.
 */
#include "cloud/CloudMembersAvatar.h"

#include "cloud/CloudProjectRights.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/KestrUtils.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "icons/ImageRoutines.h"
#include "model/CONotificationCenter.h"

#include "ThemeImages.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultAvatarSide = 36;

// The smallest rectangle holding every pixel of the picture that is not fully transparent; the
// whole picture when none is.
QRect OpaqueBounds(const QImage& image)
{
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // A null rectangle united with another gives the other, so the bounds start at the first visible
  // pixel found.
  QRect bounds;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) > 0)
        bounds |= QRect(x, y, 1, 1);
  }
  return bounds.isEmpty() ? argb.rect() : bounds;
}

// The square of the rectangle's larger side around its centre.
QRect SquareAround(const QRect& rect)
{
  const int side = std::max(rect.width(), rect.height());
  // A 10x20 rectangle at (5, 0) becomes 20x20 at (0, 0). The square may reach past the picture's
  // edges.
  return {rect.left() - (side - rect.width()) / 2, rect.top() - (side - rect.height()) / 2, side, side};
}

QImage Faded(QImage image)
{
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = line[x];
      // Averages each channel with white, rounding up: 0 becomes 128, 100 becomes 178 and 255
      // stays 255. Alpha is kept, which needs the unpremultiplied format chosen above.
      const auto half = [](int v) { return (v + 255 + 1) / 2; };
      line[x] = qRgba(half(qRed(c)), half(qGreen(c)), half(qBlue(c)), qAlpha(c));
    }
  }
  return image;
}

} // namespace

QImage DefaultUserAvatar(int pixels)
{
  using namespace ThemeImages;
  const QString name = u"DEVERIR_CLOUD_MAINMENU_DEFAULT_USER_ICON_36"_s;
  // Drawn larger than asked, so that the figure keeps its detail once its margin is cut.
  const qreal ratio = 2.0 * std::max(pixels, 1) / DefaultAvatarSide;
  QImage image = ResourceImage(TImageModule::Program, ThemedResourceName(name), ratio);
  // Falls back to the unthemed name when the current theme has no such picture.
  if (image.isNull())
    image = ResourceImage(TImageModule::Program, name, ratio);
  if (image.isNull())
    return image;
  return image.copy(SquareAround(OpaqueBounds(image)))
    .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap TCloudAvatarCache::Avatar(const QString& path, int side, qreal ratio)
{
  const int pixels = qRound(side * ratio);
  // A side of 36 at ratio 1.5 is keyed by 54 pixels. The theme is part of the key because the
  // default figure depends on it.
  const QString key = QString::number(int(AppTheme())) + u':' + QString::number(pixels);
  QHash<QString, QPixmap>& sizes = FPictures[path];
  if (const auto found = sizes.constFind(key); found != sizes.constEnd())
    return found.value();
  QImage image = path.isEmpty() ? QImage() : QImage(path);
  // The default figure is cached under the path too, so a file that appears later shows only after
  // the cache is cleared.
  if (image.isNull())
    image = DefaultUserAvatar(pixels);
  QPixmap pixmap = QPixmap::fromImage(
    image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  sizes.insert(key, pixmap);
  return pixmap;
}

DEVERIR_NOTIFICATION_TABLE(TCloudAvatarNotices, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TCloudAvatarNotices, OnQwsUserAvatarsFetched))

TCloudAvatarNotices::TCloudAvatarNotices(const TBaseForm& form, std::function<void(const QStringList&)> arrived)
  : FForm(form), FArrived(std::move(arrived))
{
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnQwsUserAvatarsFetched"_s, u"QwsUserAvatarsFetched"_s, 0,
                                      nullptr);
}

TCloudAvatarNotices::~TCloudAvatarNotices()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TCloudAvatarNotices::OnQwsUserAvatarsFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // Copies the text, since the queued step runs after this handler may have returned. That step
  // also uses this object, which must still exist then.
  const QByteArray json(static_cast<const char*>(ccUserInfo));
  DeverirThreadCenter->QueueForForm(FForm.FormID(), [this, json] { FArrived(ParseUserUUIDsJson(json)); });
}

QStringList ParseUserUUIDsJson(const QByteArray& json)
{
  // Malformed JSON or a missing array gives an empty list; an entry that is not a string becomes
  // an empty one.
  QStringList uuids;
  for (const QJsonValue value : QJsonDocument::fromJson(json).object().value(u"user_uuids").toArray())
    uuids.append(value.toString());
  return uuids;
}

void FetchMissingCloudAvatars(uint32_t formID, TDeverirHandle hCloud, const QStringList& userUUIDs)
{
  constexpr qsizetype UsersPerRequestRound = 16;
  // 40 users go out as 16, 16 and 8. The form is checked before each round, so closing it stops
  // the rest.
  for (qsizetype first = 0; first < userUUIDs.size() && IsFormIDAlive(formID); first += UsersPerRequestRound) {
    CCDeverir->deverirSyncFetchUserAvatars(hCloud, userUUIDs.mid(first, UsersPerRequestRound));
    // The first error ends the fetch: it is taken and dropped, and the caller is not told.
    if (CCDeverir->deverirSyncObtainLastErrorTicket() != 0) {
      TakeLastCloudError();
      return;
    }
  }
}

void DrawCloudAvatar(QPainter& painter, const QRect& square, const QPixmap& avatar, bool faded)
{
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(square);
  painter.setClipPath(circle);
  if (faded) {
    QPixmap pale = QPixmap::fromImage(Faded(avatar.toImage()));
    pale.setDevicePixelRatio(avatar.devicePixelRatio());
    painter.drawPixmap(square, pale);
  } else {
    painter.drawPixmap(square, avatar);
  }
  painter.restore();
}

void TCloudAvatarView::SetPath(const QString& path)
{
  FPath = path;
  // Clearing even for an unchanged path makes the next paint read the file again.
  FAvatars.Clear();
  update();
}

void TCloudAvatarView::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const int side = qMin(width(), height());
  // A 50x36 widget gets a 36-pixel square at x 7, y 0.
  const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
  DrawCloudAvatar(painter, square, FAvatars.Avatar(FPath, side, PaintedPixelRatio(painter)), false);
}
