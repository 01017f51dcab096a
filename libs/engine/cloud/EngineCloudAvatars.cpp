/*
 * Finds avatar files in an instance's cache folder and walks a list of users to fetch those still
 * absent. Each user is looked up on disk, then in a set of users known to have no avatar, so only
 * the rest cost a request. That set is shared by all threads behind one mutex.
 */
#include "cloud/EngineCloudAvatars.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Per instance, the users the service answered "no avatar" for.
QMutex WithoutAvatarLock;
QHash<QString, QSet<QString>> WithoutAvatar;

bool IsKnownWithoutAvatar(const QString& cloudInstanceUuid, const QString& userUuid)
{
  // The lock covers just this lookup and is not held while a request runs, so a slow fetch on one
  // thread does not block the others.
  const QMutexLocker lock(&WithoutAvatarLock);
  return WithoutAvatar.value(cloudInstanceUuid).contains(userUuid);
}

void NoteWithoutAvatar(const QString& cloudInstanceUuid, const QString& userUuid)
{
  const QMutexLocker lock(&WithoutAvatarLock);
  WithoutAvatar[cloudInstanceUuid].insert(userUuid);
}

} // namespace

QString CachedCloudAvatar(const QString& cloudInstanceUuid, const QString& userUuid)
{
  if (cloudInstanceUuid.isEmpty() || userUuid.isEmpty())
    return QString();
  const QString path = CloudCacheFolder(cloudInstanceUuid) + u"/avatar-%1.png"_s.arg(userUuid);
  return QFileInfo::exists(path) ? path : QString();
}

QStringList FetchMissingCloudAvatars(const QString& cloudInstanceUuid, const QStringList& userUuids)
{
  QStringList fetched;
  for (const QString& userUuid : userUuids) {
    if (userUuid.isEmpty() || !CachedCloudAvatar(cloudInstanceUuid, userUuid).isEmpty() ||
        IsKnownWithoutAvatar(cloudInstanceUuid, userUuid))
      continue;
    if (!FetchCloudAvatar(cloudInstanceUuid, userUuid).isEmpty()) {
      fetched.append(userUuid);
      continue;
    }
    // Users fetched before the failure are still answered, and the failed call's ticket stays set
    // for the caller.
    if (LastCloudFailureCode() != u"not_found"_s)
      return fetched;
    // A user without an avatar is no failure of the walk.
    DiscardCloudError(LastCloudErrorTicket());
    // Zeroed only after the discard, which reads the ticket from this same slot.
    SetLastCloudErrorTicket(0);
    NoteWithoutAvatar(cloudInstanceUuid, userUuid);
  }
  SetLastCloudErrorTicket(0);
  return fetched;
}

} // namespace Engine
