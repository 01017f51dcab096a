// Opening what an activity entry names in the running program. A charts workspace of a cloud
// project is found by its UUIDs: when the account's lists do not hold it yet (it was added on
// another device since the last sync), the account's projects and then the project's objects are
// read again from the service. Its content is downloaded into the cache, and the program's windows
// are asked to open it with the context's "JumpOpenFormForObject" (a 48-byte jump record: a
// non-nil pointer at 0, the workspace object at 8, no follow-up at 40). One the service no longer
// has (not listed, or its content not found) is refused as no longer in the project, and the
// project's lists follow the service.
//
// Every request runs on the calling thread and waits for the service: callers use workers. A
// refusal leaves its reason as the thread's last cloud error.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

bool JumpOpenCloudWorkspace(TDeverirHandle context, const QString& cloudInstanceUuid, const QString& projectUuid,
                            const QString& workspaceUuid);
// The content of a cloud charts workspace object downloaded into the cache (kept when the cache
// already holds its revision); false for any other object.
bool DownloadCloudFile(TDeverirHandle hFile);
// The signed-in user's data, the members of every project of the account and the avatars of all
// of them not cached yet (posting "QwsUserAvatarsFetched" for those that arrived).
bool FetchAllCloudUserInfos(TDeverirHandle context, const QString& cloudInstanceUuid);

} // namespace Engine
