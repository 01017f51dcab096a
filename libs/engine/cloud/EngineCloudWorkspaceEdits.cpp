/*
 * Renames and deletes charts workspaces of cloud projects, reached through the keeper operations
 * registered as the program starts. Both edits answer in three ways: nothing when the object is
 * not theirs, false when the edit was refused or failed, true when it was done. After a success
 * the context is told that the project's workspace list changed. A rename is handed to the pending
 * changes, while a delete goes to the service before the local object is removed.
 */
#include "cloud/EngineCloudWorkspaceEdits.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineServers.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// All three must hold: the object's type, a project as its parent, and the cloud flag, where a
// flag that cannot be read counts as false.
bool IsCloudProjectWorkspace(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ChartsType::Workspace && ObjectTypeOf(ParentOf(object)) == ObjectTypeNumber::Project &&
         ReadPlain<bool>(object, WorkspaceProp::IsCloudObject).value_or(false);
}

void RefuseWorkspaceEdit(const QString& message) { SetLastCloudErrorTicket(FileCloudError(message)); }

void TellWorkspaceListChanged(TDeverirHandle context, TDeverirHandle project)
{
  // The user information is the type's number itself carried in the pointer, not an address to
  // read from.
  NotificationPostToContext(context, "ProjectObjectListFetched", project,
                            reinterpret_cast<void*>(static_cast<intptr_t>(ChartsType::Workspace)));
}

// A workspace that is no cloud project's passes on to the object operations' own handling; a
// refusal is told through the cloud's error ticket, so the keeper gives no reason of its own.
const bool WorkspaceEditsSet =
  (RegisterObjectKeeperOperations(ChartsType::Workspace,
                                  {[](TDeverirHandle context, TDeverirHandle workspace, QString&) {
                                     return DeleteCloudWorkspace(context, workspace);
                                   },
                                   [](TDeverirHandle context, TDeverirHandle workspace, const QString& name, QString&) {
                                     return RenameCloudWorkspace(context, workspace, name);
                                   }}),
   true);

} // namespace

std::optional<bool> RenameCloudWorkspace(TDeverirHandle context, TDeverirHandle workspace, const QString& name)
{
  if (!IsCloudProjectWorkspace(workspace))
    return std::nullopt;
  // The name is checked before anything is kept, so a refused name leaves no pending change.
  if (const QString problem = CloudObjectNameProblem(name, u"workspace"_s); !problem.isEmpty()) {
    RefuseWorkspaceEdit(problem);
    return false;
  }
  if (!KeepCloudWorkspaceRename(context, workspace, name))
    return false;
  TellWorkspaceListChanged(context, ParentOf(workspace));
  return true;
}

std::optional<bool> DeleteCloudWorkspace(TDeverirHandle context, TDeverirHandle workspace)
{
  if (!IsCloudProjectWorkspace(workspace))
    return std::nullopt;
  // Project and instance are read from the parents now, since the workspace leaves its project
  // further down and the notification still needs the project.
  const TDeverirHandle project = ParentOf(workspace);
  const QString uuid = CloudInstanceUuidOf(ParentOf(project));
  if (!IsCloudSignedIn(uuid)) {
    RefuseWorkspaceEdit(
      u"Sign in to the cloud account to delete \"%1\"."_s.arg(ReadText(workspace, WorkspaceProp::Name)));
    return false;
  }
  // A false answer returns with the local object and its pending state untouched. The revision
  // last known here goes along, 0 when none can be read.
  if (!DeleteCloudObject(uuid, ReadText(project, ProjectProp::CloudProjectUUID),
                         ReadText(workspace, WorkspaceProp::CloudObjectUUID),
                         ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision).value_or(0)))
    return false;
  // The pending entry is dropped while the workspace is still in its project, as the call takes
  // its handle.
  DropCloudSyncItem(context, workspace);
  {
    // The block ends the writer before the list is told.
    TObjectWriter writer(project);
    RemoveObject(context, writer.Accessor(), ProjectProp::ChartsWorkspaces, workspace, false);
  }
  TellWorkspaceListChanged(context, project);
  return true;
}

} // namespace Engine
