// The synchronization of a signed-in cloud account: its projects become project objects below the
// cloud object, each project's connections and charts workspaces (with their revisions) objects
// of that project, kept in step in place so that handles of what stayed stay valid. The lists
// are also kept in the instance's cache folder; a charts workspace's content is downloaded into
// that folder when it is opened and the cache holds no copy of its revision. The objects of the
// kinds other wings told (EngineCloudPending.h: snippets, saved AI Actions) come down too.
//
// A list the service gave may be older than the project's objects (a save, rename or delete made
// here while it was on its way): it never undoes them. Only the objects held before the list was
// asked for may leave, one removed meanwhile stays away, and no revision goes back.
//
// Every request runs on the calling thread and waits for the service: callers use workers. A
// failed request leaves the lists as they were and its ticket as the thread's last cloud error.
// Each list that changed is told to the context ("CloudObjectListFetched" with the project type,
// "ProjectObjectListFetched" with the workspace, connection or told kind's type as user
// information, or as the told kind tells its list).
#pragma once

#include "cc_engine.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Engine {

struct TCloudObject;

// What the service tells of a charts workspace's version: its revision, when it was made and last
// changed, by whom, and its size, which is also the size of the local copy that takes it.
void SetCloudWorkspaceVersion(TDeverirHandle workspace, const TCloudObject& object);

// The projects of the account, then (as asked) the connections and charts workspaces of each;
// false when a request failed (what was read before it is kept).
bool BigSyncCloud(TDeverirHandle context, TDeverirHandle hCloud, bool includeServers, bool includeChartsWorkspaces);
// The projects alone; the objects of a project alone (a project object below a cloud object).
// Whether the projects could be read is kept on the cloud object (LastSyncHasError, and the reason
// as LastSyncStatus); a read that failed is told as the list's, which stays as it was.
bool SyncCloudProjects(TDeverirHandle context, TDeverirHandle hCloud);
// A list is told when it changed, or always with tellUnchanged (a fetch the program asked for,
// whose lists may not have been read yet).
bool SyncCloudProjectObjects(TDeverirHandle context, TDeverirHandle hProject, bool includeServers,
                             bool includeChartsWorkspaces, bool tellUnchanged = false);
// The account signed out: its projects and their objects leave the lists.
void DropCloudProjects(TDeverirHandle context, TDeverirHandle hCloud);
// The service listed the project's members: the project keeps their number, and the lists of the
// account's projects are told when it changed ("CloudObjectListFetched").
void KeepCloudProjectMemberCount(TDeverirHandle context, TDeverirHandle hCloud, const QString& projectUuid, int32_t count);
// A change of this program's added (delta > 0) or removed members of the project: its number moves
// at once and the lists are told, and so are the logs of the project's members
// ("DeverirCloudActivityLogChanged" with the project and its members affected), which read the
// members again.
void TellCloudProjectMembersChanged(TDeverirHandle context, TDeverirHandle hCloud, const QString& projectUuid,
                                    int32_t delta);

// The file of a cloud charts workspace object in the cache, downloaded when the cache holds no
// copy of the object's revision; nothing, with the reason in error, when it cannot be had.
std::optional<QString> CloudWorkspaceFile(TDeverirHandle workspace, QString& error);
// The service told of a change of a charts workspace object (the account's activity watch): each
// open workspace form that read that object at an older revision than the service's now is told
// that its workspace changed there. A request per such form; none when no form shows the object.
void TellOpenCloudWorkspacesOfChange(TDeverirHandle context, const QString& cloudInstanceUuid,
                                     const QString& projectUuid, const QString& objectUuid);
// An upload of the program's own moved the workspace object from one revision to the next and
// left its content as it was (a new name): the open forms that read the old revision hold the new.
void AdvanceOpenCloudWorkspaces(TDeverirHandle context, TDeverirHandle workspace, int32_t from, int32_t to);
// The content of a revision of a cloud charts workspace as the cache holds it; nothing when the
// cache holds no copy of that revision.
std::optional<QByteArray> CachedCloudWorkspaceContent(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                      const QString& objectUuid, int32_t revision);

} // namespace Engine
