// Cloud activities as the program's activity logs read them, and the watch that tells the logs
// when a project's activities changed.
//
// A page from the service (docs/cloud-protocol.md, "Activities") becomes a JSON array of entries:
// "ti" (template id), "ts" (milliseconds since 1970 UTC), "conn_type", "newest_timestamp" and
// "oldest_timestamp" (the page's first and last time, the same on every entry), and "tg", the
// tags: "t" (type, "ui" for a user), "tn" (the placeholder it fills), "v" (its value), "rights",
// "first_name", "last_name", "user_id", "avatar_image_path" (the cached avatar file of a user) and
// "ap" (what a link to the object does). Members the service left out stay out; values keep the
// kind the service gave them, so that a reader sees what was wrong.
//
// The watch polls the service (GET /activity-changes) on a thread of its own, one per account,
// from the first fetch of activities until the session ends; each change posts
// "DeverirCloudActivityLogChanged" to the context with the cloud object as subject and an
// STCloudActivityLogChangedInfo as user information, valid during the post only.
#pragma once

#include "DeverirAbi.h"

#include <QJsonArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace Engine {

// The entries of a page of the service's activities; avatarPath gives a user's cached avatar file.
QJsonArray CloudActivityEntries(const QJsonArray& activities, const std::function<QString(const QString&)>& avatarPath);

// Starts the account's watch unless it runs; it ends by itself when the session it began under ends.
void WatchCloudActivities(TDeverirHandle context, TDeverirHandle hCloud, const QString& cloudInstanceUuid);
bool IsCloudActivityWatchRunning(const QString& cloudInstanceUuid);
// How long the watch waits between two polls (15 s unless set; tests shorten it).
void SetCloudActivityPollMilliseconds(int32_t milliseconds);
// Ends every watch and waits for its thread.
void StopCloudActivityWatches();

} // namespace Engine
