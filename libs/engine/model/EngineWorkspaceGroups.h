// The groups of the charts workspace files on this computer: groups of a context's local project
// (the list of its charts workspace groups), kept in the data folder (workspace-groups.json) with
// the paths of the files each one holds, read when the project's groups are first used. A file
// is in one group at most; the workspace objects of a file name its group. The group entries of
// the sql wing reach these as the keepers of those groups (EngineTableOperations.h): a new group
// is named "New Group" (numbered while taken), a name another group has is refused, a group that
// goes leaves its files in no group, and only workspace files move into a group. A refusal is
// told through the engine's error callback.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

QString LocalWorkspaceGroupsFile();
// The group of the local project that holds the file at path, the project's groups read first;
// nil for none.
TDeverirHandle LocalWorkspaceGroupOfFile(TDeverirHandle project, const QString& path);
// The fetch of a local project's charts workspaces: its groups, read from the file the first
// time, are told to the context as fetched. False for a project that is no local one.
bool FetchLocalWorkspaceGroups(TDeverirHandle context, TDeverirHandle project);

} // namespace Engine
