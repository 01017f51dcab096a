// What the cloud accounts of a test leave in the engine's data folder for the next one: their kept
// uploads, conflicts and last upload results. Fixtures that sign in forget them at the end.
#pragma once

#include "cloud/EngineCloudPending.h"
#include "store/EngineDataFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The file that keeps the account's uploads and conflicts.
inline QString CloudSyncStateFile(const QString& cloudInstanceUuid)
{
  return Engine::EngineDataFolder() + QStringLiteral("/cloud-sync/") + cloudInstanceUuid + QStringLiteral(".json");
}

// The accounts' kept uploads, conflicts and last results are gone from the data folder and from
// what the engine read of it, so that the next test starts as a new user does.
inline void ForgetCloudSyncStates(const QStringList& cloudInstanceUuids)
{
  for (const QString& uuid : cloudInstanceUuids)
    QFile::remove(CloudSyncStateFile(uuid));
  Engine::ReloadCloudSyncStates();
}
