// The avatars of other users that the member and candidate lists show: fetched into the
// instance's cache folder once each, on the calling thread (callers use workers). A user the
// service has no avatar of is asked once per process, so that reopening a list of hundreds of
// members sends no request for them again.
#pragma once

#include <QString>
#include <QStringList>

namespace Engine {

// The user's avatar file in the cache; empty when none is cached. Sends nothing.
QString CachedCloudAvatar(const QString& cloudInstanceUuid, const QString& userUuid);
// Fetches the avatars of those users that are neither cached nor known to have none, and answers
// the users whose avatar is now cached. The first failure other than "no avatar" (the session
// ended, the service is unreachable) stops the walk and stays the thread's last cloud error.
QStringList FetchMissingCloudAvatars(const QString& cloudInstanceUuid, const QStringList& userUuids);

} // namespace Engine
