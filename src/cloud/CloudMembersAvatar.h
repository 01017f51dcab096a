// The round avatars of the member and candidate rows: a user's cached picture, or the default
// avatar of the theme when the file is missing or unreadable, and the faded look of a member
// marked for removal; the fetch of the avatars the rows lack and the notice of their arrival.
#pragma once

#include "DeverirAbi.h"
#include "model/NotificationHandlers.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;
class QRect;
class TBaseForm;

// The theme's default avatar, pixels square, its figure filling the square as a user's own picture
// does (the icon's transparent margin cut away); null when the theme has none.
QImage DefaultUserAvatar(int pixels);

// Pictures by file and size, read once; main thread only.
class TCloudAvatarCache {
public:
  QPixmap Avatar(const QString& path, int side, qreal ratio);
  void Clear() { FPictures.clear(); }
  // Drops the pictures read from the file, which changed: they are read again when next drawn.
  void Forget(const QString& path) { FPictures.remove(path); }

private:
  // By file, then by theme and pixel size.
  QHash<QString, QHash<QString, QPixmap>> FPictures;
};

// The notice "QwsUserAvatarsFetched" for one form: the users whose avatar files arrived are
// handed to the form's step on the main thread while the form lives; the posting thread only
// reads the notice.
class TCloudAvatarNotices : public TNotificationTarget {
  DEVERIR_NOTIFICATION_HANDLERS(TCloudAvatarNotices)
public:
  TCloudAvatarNotices(const TBaseForm& form, std::function<void(const QStringList& userUUIDs)> arrived);
  ~TCloudAvatarNotices() override;
  TCloudAvatarNotices(const TCloudAvatarNotices&) = delete;
  TCloudAvatarNotices& operator=(const TCloudAvatarNotices&) = delete;

  void OnQwsUserAvatarsFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);

private:
  const TBaseForm& FForm;
  std::function<void(const QStringList&)> FArrived;
};

// The users of "QwsUserAvatarsFetched": the texts of its "user_uuids" array; none for any other text.
QStringList ParseUserUUIDsJson(const QByteArray& json);
// Fetches the avatars of the users, a few at a time while the form of that identity lives; those
// that arrive come back as "QwsUserAvatarsFetched". A failure leaves the default avatars, with no
// message. Worker thread.
void FetchMissingCloudAvatars(uint32_t formID, TDeverirHandle hCloud, const QStringList& userUUIDs);

// Draws the avatar into the square, rounded; faded halves the distance of each colour to white.
void DrawCloudAvatar(QPainter& painter, const QRect& square, const QPixmap& avatar, bool faded);

// A user's round avatar as a control: read when painted, at the density of the device it is
// painted on, so that a change of screen scale shows the picture read again at the new size.
class TCloudAvatarView : public QWidget {
public:
  explicit TCloudAvatarView(QWidget* parent) : QWidget(parent) {}
  // The picture's file; empty, or a file that cannot be read, shows the default avatar.
  void SetPath(const QString& path);
  const QString& Path() const { return FPath; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString FPath;
  TCloudAvatarCache FAvatars;
};
