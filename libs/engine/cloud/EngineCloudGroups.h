// The groups of a cloud project's charts workspaces live on its service (docs/cloud-protocol.md,
// "Groups of a project"): a new group, a new name, a delete and a move of workspaces into or out
// of a group are the service's first and done here only when the service took them. The group
// entries of the sql wing reach these as the keepers of those groups (EngineTableOperations.h);
// a refusal leaves its reason as the thread's last cloud error. The syncs bring the service's
// groups and each workspace's place in them into the project.
#pragma once

#include "cloud/EngineCloudAccounts.h"

#include "cc_engine.h"

#include <QList>
#include <QString>

namespace Engine {

// The group type of the core library for charts workspaces.
inline constexpr int32_t ChartsWorkspaceGroupType = 19;
// The kind the protocol names those groups and their objects by.
inline const QString CloudWorkspaceKind = QStringLiteral("chartsWorkspace");

// The project's groups of charts workspaces in step with the service's, and each of its
// workspaces in the group the service's object list names; whether anything changed.
bool SyncCloudWorkspaceGroups(TDeverirHandle context, TDeverirHandle hProject, const QList<TCloudGroup>& groups,
                              const QList<TCloudObject>& objects);

} // namespace Engine
