// A charts workspace of a cloud project is renamed and deleted on its service, so that the change
// reaches the project's other members and the next sync does not bring the old state back. A new
// name is kept as a pending change (EngineCloudPending.h): it goes up at once when the account is
// signed in, waits when the service cannot take it now, and becomes a conflict when the workspace
// changed on the service since its local copy was read. A delete is sent first and done here only
// when the service took it. The object operations of the sql wing reach these as the keeper of
// charts workspaces (EngineTableOperations.h).
#pragma once

#include "cc_engine.h"

#include <QString>

#include <optional>

namespace Engine {

// Nothing for an object that is no charts workspace of a cloud project.
std::optional<bool> RenameCloudWorkspace(TDeverirHandle context, TDeverirHandle workspace, const QString& name);
std::optional<bool> DeleteCloudWorkspace(TDeverirHandle context, TDeverirHandle workspace);

} // namespace Engine
