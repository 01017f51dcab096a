/*
 * Opens a cloud workspace named by UUIDs, downloads a workspace's file, and fetches avatars for
 * the members of an account's projects. Opening goes from the cloud object to the project, the
 * workspace and then its file; where a local list lacks an entry, it is synced once and searched
 * again. Results are announced by notifications posted to the context. The functions answer true
 * or false, with the reason for a failure in the thread's last cloud error and a ticket of 0 after
 * success.
 */
#include "cloud/EngineCloudJumps.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudAvatars.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudSync.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineServers.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Always answers false, so a caller can refuse and return in one statement.
bool RefuseDownloadOrJump(const QString& message)
{
  SetLastCloudErrorTicket(FileCloudError(message));
  return false;
}

TDeverirHandle ChildWithText(TDeverirHandle holder, int32_t list, int32_t key, const QString& text)
{
  // Without this an empty text would match the first child whose property is unset, for example a
  // project that has no cloud UUID.
  if (text.isEmpty())
    return 0;
  for (const TDeverirHandle child : ReadChildren(holder, list))
    if (ReadText(child, key) == text)
      return child;
  return 0;
}

// The child the lookup finds, after the lists were read again from the service when it found none
// at first; nil when the service does not hold it either, or could not be asked (its ticket is then
// the thread's last error).
template <class TLookup, class TSync>
TDeverirHandle FoundOrSynced(TLookup lookup, TSync sync)
{
  if (const TDeverirHandle found = lookup())
    return found;
  // The lookup runs at most twice and the sync at most once; a failed sync skips the second
  // lookup, as the lists would be no newer.
  return sync() ? lookup() : 0;
}

// Hands the workspace object to the program's windows.
void PostWorkspaceJump(TDeverirHandle context, TDeverirHandle workspace)
{
  // The record starts zeroed, with the context at offset 0 and the workspace at offset 8. The
  // receiver reads by position, so the size and both offsets must stay as they are.
  std::array<char, 48> record{};
  const TDeverirHandle target = context;
  std::memcpy(record.data(), &target, sizeof(target));
  std::memcpy(record.data() + 8, &workspace, sizeof(workspace));
  NotificationPostToContext(context, "JumpOpenFormForObject", workspace, record.data());
}

} // namespace

bool JumpOpenCloudWorkspace(TDeverirHandle context, const QString& cloudInstanceUuid, const QString& projectUuid,
                            const QString& workspaceUuid)
{
  const TDeverirHandle hCloud = CloudObjectOf(cloudInstanceUuid);
  if (!hCloud || !IsCloudSignedIn(cloudInstanceUuid))
    return RefuseDownloadOrJump(u"The cloud account of the BI workspace is not signed in."_s);
  // Tells the two reasons for finding nothing apart. It turns false only when a sync failed, and
  // then that sync's own ticket must stand; while it is true the service has been asked and does
  // not list the object, so a new reason is filed.
  bool asked = true;
  const TDeverirHandle project = FoundOrSynced(
    [&] { return ChildWithText(hCloud, CloudProp::Children, ProjectProp::CloudProjectUUID, projectUuid); },
    [&] { return asked = SyncCloudProjects(context, hCloud); });
  if (!project)
    return asked ? RefuseDownloadOrJump(u"The project of the BI workspace is no longer in the cloud account."_s) : false;
  // Reuses the flag, which is still true here: a failed project sync has already returned.
  const TDeverirHandle workspace = FoundOrSynced(
    [&] { return ChildWithText(project, ProjectProp::ChartsWorkspaces, WorkspaceProp::CloudObjectUUID, workspaceUuid); },
    [&] { return asked = SyncCloudProjectObjects(context, project, false, true); });
  const QString gone = u"The BI workspace is no longer in the project."_s;
  if (!workspace)
    return asked ? RefuseDownloadOrJump(gone) : false;
  QString error;
  // The file is asked for even when the workspace was found locally, since local lists can be
  // older than the service's.
  if (!CloudWorkspaceFile(workspace, error)) {
    if (LastCloudFailureCode() != u"not_found"_s)
      return RefuseDownloadOrJump(error);
    // Removed on the service since the lists were read: they follow the service again.
    DiscardCloudError(LastCloudErrorTicket());
    // The result is not needed: the refusal below sets the thread's ticket either way.
    SyncCloudProjectObjects(context, project, false, true);
    return RefuseDownloadOrJump(gone);
  }
  PostWorkspaceJump(context, workspace);
  SetLastCloudErrorTicket(0);
  return true;
}

bool DownloadCloudFile(TDeverirHandle hFile)
{
  // The nil and type tests come first, so the workspace property is read only from a workspace.
  if (!hFile || ObjectTypeOf(hFile) != ChartsType::Workspace ||
      !ReadPlain<bool>(hFile, WorkspaceProp::IsCloudObject).value_or(false))
    return RefuseDownloadOrJump(u"Only BI workspaces of cloud projects are downloaded."_s);
  QString error;
  if (!CloudWorkspaceFile(hFile, error))
    return RefuseDownloadOrJump(error);
  SetLastCloudErrorTicket(0);
  return true;
}

bool FetchAllCloudUserInfos(TDeverirHandle context, const QString& cloudInstanceUuid)
{
  const std::optional<TCloudUser> self = FetchCloudUser(cloudInstanceUuid);
  // Projects are not asked for when the user could not be fetched. Having projects therefore
  // implies having the user, which makes the access through self below valid.
  const std::optional<QList<TCloudProject>> projects = self ? FetchCloudProjects(cloudInstanceUuid) : std::nullopt;
  if (!projects)
    return false;
  // Starts with the account's own user, who is then covered even without projects. Members are
  // added once each, so someone in three projects is asked for once; unregistered ones are left
  // out.
  QStringList users{self->UserUuid};
  for (const TCloudProject& project : *projects) {
    const std::optional<QList<TCloudMember>> members = FetchCloudMembers(cloudInstanceUuid, project.ProjectUuid);
    if (!members)
      return false;
    for (const TCloudMember& member : *members)
      if (member.Registered && !users.contains(member.UserUuid))
        users.append(member.UserUuid);
  }
  const QStringList fetched = FetchMissingCloudAvatars(cloudInstanceUuid, users);
  if (!fetched.isEmpty()) {
    // For two users this is {"user_uuids":["a","b"]}. It is kept in a named variable because the
    // call below gets a bare pointer into it.
    const QByteArray info =
      QJsonDocument(QJsonObject{{u"user_uuids"_s, QJsonArray::fromStringList(fetched)}}).toJson(QJsonDocument::Compact);
    NotificationPostToContext(context, "QwsUserAvatarsFetched", CloudObjectOf(cloudInstanceUuid),
                              const_cast<char*>(info.constData()));
  }
  SetLastCloudErrorTicket(0);
  return true;
}

} // namespace Engine
