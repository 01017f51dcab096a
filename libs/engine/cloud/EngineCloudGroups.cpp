/*
 * Carries out edits of workspace groups in cloud projects and brings local groups in step with the
 * service's lists. An edit first decides whether the object is a cloud one, then checks it
 * locally, asks the service, and only after its consent changes the object store and posts a
 * notification. The edit functions are not called from here but registered as operations while the
 * program's statics are initialized. Membership is stored twice, as a handle in the workspace and
 * as a list in the group; the workspace's handle leads and the lists are rebuilt from it.
 */
#include "cloud/EngineCloudGroups.h"

#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineServers.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QStringList>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

QString CloudProjectUuidOfGroupHolder(TDeverirHandle project) { return ReadText(project, ProjectProp::CloudProjectUUID); }
// The instance belongs to the project's parent, so a project must still hang under its cloud
// object for this to answer anything.
QString CloudInstanceOfGroupHolder(TDeverirHandle project) { return CloudInstanceUuidOf(ParentOf(project)); }
QString NameHeldBy(TDeverirHandle object, int32_t property) { return ReadText(object, property); }

// Both UUIDs are required because every request below names an instance and a project on it; a
// local project fails here.
bool IsCloudGroupHolder(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ObjectTypeNumber::Project && !CloudProjectUuidOfGroupHolder(object).isEmpty() &&
         !CloudInstanceOfGroupHolder(object).isEmpty();
}

bool IsCloudWorkspaceGroup(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ObjectTypeNumber::VirtualGroup && IsCloudGroupHolder(ParentOf(object)) &&
         ReadPlain<int32_t>(object, VirtualGroupProp::GroupType) == ChartsWorkspaceGroupType;
}

// A workspace can sit in a cloud project without being a cloud object itself; an unset flag counts
// as not being one.
bool IsCloudGroupableWorkspace(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ChartsType::Workspace && IsCloudGroupHolder(ParentOf(object)) &&
         ReadPlain<bool>(object, WorkspaceProp::IsCloudObject).value_or(false);
}

// The edits answer only a flag or a handle, so the reason travels by this thread's last ticket.
void RefuseGroupEdit(const QString& message) { SetLastCloudErrorTicket(FileCloudError(message)); }

// True means refused, with the reason already filed; the caller just returns its failure value.
bool RefuseGroupEditSignedOut(TDeverirHandle project, const QString& what)
{
  if (IsCloudSignedIn(CloudInstanceOfGroupHolder(project)))
    return false;
  RefuseGroupEdit(u"Sign in to the cloud account to %1."_s.arg(what));
  return true;
}

void TellWorkspaceGroupsChanged(TDeverirHandle context, TDeverirHandle project)
{
  // The object type number itself is packed into the pointer argument. It is no address and must
  // not be dereferenced.
  NotificationPostToContext(context, "ProjectObjectListFetched", project,
                            reinterpret_cast<void*>(static_cast<intptr_t>(ObjectTypeNumber::VirtualGroup)));
}

TObjectList WorkspaceGroupsOf(TDeverirHandle project) { return ReadChildren(project, ProjectProp::ChartsWorkspaceVirtualGroups); }

TDeverirHandle WorkspaceGroupOf(TDeverirHandle workspace) { return ReadHandle(workspace, WorkspaceProp::VirtualGroup); }

// The project's group of that name other than except, regardless of case; nil for none.
TDeverirHandle WorkspaceGroupNamed(TDeverirHandle project, const QString& name, TDeverirHandle except = 0)
{
  for (const TDeverirHandle group : WorkspaceGroupsOf(project))
    if (group != except && NameHeldBy(group, VirtualGroupProp::Name).compare(name, Qt::CaseInsensitive) == 0)
      return group;
  return 0;
}

// Each group's list of objects from the workspaces that name it.
void RefillWorkspaceGroupMembers(TDeverirHandle project)
{
  std::map<TDeverirHandle, TObjectList> members;
  // Each group gets an entry up front, even without workspaces. Otherwise a group that just lost
  // its last workspace would be missing from the map and keep its old list.
  for (const TDeverirHandle group : WorkspaceGroupsOf(project))
    members[group];
  // A workspace without a group, or whose handle names none of this project's groups, matches no
  // entry and is left out.
  for (const TDeverirHandle workspace : ReadChildren(project, ProjectProp::ChartsWorkspaces))
    if (const auto found = members.find(WorkspaceGroupOf(workspace)); found != members.end())
      found->second.push_back(workspace);
  for (const auto& [group, workspaces] : members) {
    TObjectWriter writer(group);
    // Cleared and refilled rather than extended, so running this twice adds no duplicates.
    writer.ClearHandles(VirtualGroupProp::Objects);
    for (const TDeverirHandle workspace : workspaces)
      writer.Add(VirtualGroupProp::Objects, THandleRef{workspace});
  }
}

// Old name, name and display name receive the same text, so none of them lags behind the service's
// name. The UUID is what later syncs recognize the group by.
void WriteWorkspaceGroup(TDeverirHandle object, const TCloudGroup& group)
{
  TObjectWriter writer(object);
  writer.Set(VirtualGroupProp::OldName, group.Name);
  writer.Set(VirtualGroupProp::Name, group.Name);
  writer.Set(VirtualGroupProp::DisplayName, group.Name);
  writer.Set(VirtualGroupProp::GroupType, ChartsWorkspaceGroupType);
  writer.Set(VirtualGroupProp::CloudObjectUUID, group.GroupUuid);
}

// "New Group", numbered from 2 while the project has a group of that name.
QString NewWorkspaceGroupName(TDeverirHandle project)
{
  // With "New Group" and "new group 2" present this gives "New Group 3", since the lookup ignores
  // case. The first free number is taken, so gaps are filled.
  QString name = u"New Group"_s;
  for (int number = 2; WorkspaceGroupNamed(project, name); ++number)
    name = u"New Group %1"_s.arg(number);
  return name;
}

// Has three outcomes: nullopt when the group is not a cloud project's and this function does not
// apply, a nil handle when the edit was refused or failed, and otherwise the new group.
std::optional<TDeverirHandle> AddWorkspaceGroup(TDeverirHandle context, TDeverirHandle project, int32_t groupType)
{
  if (groupType != ChartsWorkspaceGroupType || !IsCloudGroupHolder(project))
    return std::nullopt;
  const QString projectName = NameHeldBy(project, ProjectProp::Name);
  if (RefuseGroupEditSignedOut(project, u"add a group to \"%1\""_s.arg(projectName)))
    return TDeverirHandle(0);
  // The service is asked before any local object exists, so a failure leaves nothing to undo.
  const std::optional<TCloudGroup> added =
    AddCloudGroup(CloudInstanceOfGroupHolder(project), CloudProjectUuidOfGroupHolder(project), CloudWorkspaceKind, NewWorkspaceGroupName(project));
  if (!added)
    return TDeverirHandle(0);
  const TDeverirHandle group = TObjectWriter(project).NewChild(ProjectProp::ChartsWorkspaceVirtualGroups,
                                                               ObjectTypeNumber::VirtualGroup);
  // Takes the name and UUID from the service's answer, not from the request; without that UUID
  // later renames, moves and deletes could not address the group.
  WriteWorkspaceGroup(group, *added);
  TellWorkspaceGroupsChanged(context, project);
  return group;
}

// Here nullopt means that the group is not a cloud one, and false that the rename was refused or
// failed. The checks that need no request come first, so a bad or taken name is reported even when
// signed out.
std::optional<bool> RenameWorkspaceGroup(TDeverirHandle context, TDeverirHandle group, const QString& name)
{
  if (!IsCloudWorkspaceGroup(group))
    return std::nullopt;
  const TDeverirHandle project = ParentOf(group);
  const QString projectName = NameHeldBy(project, ProjectProp::Name);
  if (const QString problem = CloudObjectNameProblem(name, u"group"_s); !problem.isEmpty()) {
    RefuseGroupEdit(problem);
    return false;
  }
  // The group itself is left out of the search, so "Sales" can become "SALES" without clashing
  // with its own name.
  if (WorkspaceGroupNamed(project, name, group)) {
    RefuseGroupEdit(u"\"%1\" already has a group named \"%2\"."_s.arg(projectName, name));
    return false;
  }
  if (RefuseGroupEditSignedOut(project, u"rename the groups of \"%1\""_s.arg(projectName)))
    return false;
  const QString groupUuid = ReadText(group, VirtualGroupProp::CloudObjectUUID);
  if (!RenameCloudGroup(CloudInstanceOfGroupHolder(project), CloudProjectUuidOfGroupHolder(project), groupUuid, name))
    return false;
  WriteWorkspaceGroup(group, {groupUuid, name, CloudWorkspaceKind});
  TellWorkspaceGroupsChanged(context, project);
  return true;
}

// The group's workspaces stay in the project, out of any group, as the service keeps them.
std::optional<bool> DeleteWorkspaceGroup(TDeverirHandle context, TDeverirHandle group)
{
  if (!IsCloudWorkspaceGroup(group))
    return std::nullopt;
  const TDeverirHandle project = ParentOf(group);
  if (RefuseGroupEditSignedOut(project, u"delete the group \"%1\""_s.arg(NameHeldBy(group, VirtualGroupProp::Name))))
    return false;
  if (!DeleteCloudGroup(CloudInstanceOfGroupHolder(project), CloudProjectUuidOfGroupHolder(project), ReadText(group, VirtualGroupProp::CloudObjectUUID)))
    return false;
  // The handles are cleared before the group object is removed, so no workspace is left pointing
  // at it.
  for (const TDeverirHandle workspace : ReadChildren(project, ProjectProp::ChartsWorkspaces))
    if (WorkspaceGroupOf(workspace) == group)
      TObjectWriter(workspace).Set(WorkspaceProp::VirtualGroup, THandleRef{});
  {
    // The inner block ends the writer before the notification is posted.
    TObjectWriter writer(project);
    RemoveObject(context, writer.Accessor(), ProjectProp::ChartsWorkspaceVirtualGroups, group, false);
  }
  TellWorkspaceGroupsChanged(context, project);
  return true;
}

// Into a group of a cloud project: only that project's workspaces. Out of their groups: cloud
// workspaces of one project.
std::optional<bool> MoveWorkspacesToGroup(TDeverirHandle context, const std::vector<TDeverirHandle>& workspaces,
                                   TDeverirHandle group)
{
  // With a group given, the group alone decides whether this is a cloud move. Without one only the
  // workspaces can tell, and the list must be tested for emptiness first: all_of is true for an
  // empty list, and front() below needs an element.
  if (group ? !IsCloudWorkspaceGroup(group) : workspaces.empty() || !std::ranges::all_of(workspaces, IsCloudGroupableWorkspace))
    return std::nullopt;
  const TDeverirHandle project = group ? ParentOf(group) : ParentOf(workspaces.front());
  const QString projectName = NameHeldBy(project, ProjectProp::Name);
  // Only reachable with a group given; an empty list without one has already answered nullopt.
  if (workspaces.empty())
    return false;
  QStringList uuids;
  for (const TDeverirHandle workspace : workspaces) {
    // All workspaces are checked before the request, so one from another project stops the whole
    // move with nothing changed. For a move out of groups, the parent test is the part that still
    // matters, as the first test already passed for each.
    if (!IsCloudGroupableWorkspace(workspace) || ParentOf(workspace) != project) {
      RefuseGroupEdit(u"Only the workspaces of \"%1\" can be put into its groups."_s.arg(projectName));
      return false;
    }
    uuids.append(ReadText(workspace, WorkspaceProp::CloudObjectUUID));
  }
  if (RefuseGroupEditSignedOut(project, u"move the workspaces of \"%1\""_s.arg(projectName)))
    return false;
  // An empty UUID stands for no group, which is how workspaces are moved out.
  const QString groupUuid = group ? ReadText(group, VirtualGroupProp::CloudObjectUUID) : QString();
  if (!MoveCloudObjectsToGroup(CloudInstanceOfGroupHolder(project), CloudProjectUuidOfGroupHolder(project), uuids, groupUuid))
    return false;
  for (const TDeverirHandle workspace : workspaces)
    TObjectWriter(workspace).Set(WorkspaceProp::VirtualGroup, THandleRef{group});
  // Must follow the loop above, because the group lists are derived from the handles it just set.
  // It updates both the old and the new groups.
  RefillWorkspaceGroupMembers(project);
  TellWorkspaceGroupsChanged(context, project);
  return true;
}

// The constant exists for the effect of its initializer: the comma expression registers both sets
// of operations and then yields true. The lambdas leave their QString reference unused, since
// reasons go through the thread's last cloud error.
const bool GroupKeepersSet =
  (RegisterGroupKeeperOperations({AddWorkspaceGroup, MoveWorkspacesToGroup}),
   RegisterObjectKeeperOperations(
     ObjectTypeNumber::VirtualGroup,
     {[](TDeverirHandle context, TDeverirHandle group, QString&) { return DeleteWorkspaceGroup(context, group); },
      [](TDeverirHandle context, TDeverirHandle group, const QString& name, QString&) {
        return RenameWorkspaceGroup(context, group, name);
      }}),
   true);

} // namespace

// Works by elimination: all local groups start out as gone, those the service still lists are
// taken out again, and the remainder is removed at the end. It posts no notification; the answer
// lets the caller decide on one.
bool SyncCloudWorkspaceGroups(TDeverirHandle context, TDeverirHandle hProject, const QList<TCloudGroup>& groups,
                              const QList<TCloudObject>& objects)
{
  std::map<QString, TDeverirHandle> gone;
  for (const TDeverirHandle group : WorkspaceGroupsOf(hProject))
    gone.emplace(ReadText(group, VirtualGroupProp::CloudObjectUUID), group);
  std::map<QString, TDeverirHandle> byUuid;
  bool changed = false;
  for (const TCloudGroup& group : groups) {
    // Groups of other kinds, without a UUID or listed twice are passed over. As an empty UUID
    // never enters the map, an object with an empty group UUID finds no group below.
    if (group.Kind != CloudWorkspaceKind || group.GroupUuid.isEmpty() || byUuid.contains(group.GroupUuid))
      continue;
    TDeverirHandle object = 0;
    if (const auto kept = gone.find(group.GroupUuid); kept != gone.end()) {
      object = kept->second;
      gone.erase(kept);
    } else {
      object = TObjectWriter(hProject).NewChild(ProjectProp::ChartsWorkspaceVirtualGroups, ObjectTypeNumber::VirtualGroup);
      changed = true;
    }
    // Writing only on a difference keeps the answer false when local groups already match.
    if (NameHeldBy(object, VirtualGroupProp::Name) != group.Name) {
      WriteWorkspaceGroup(object, group);
      changed = true;
    }
    byUuid.emplace(group.GroupUuid, object);
  }
  std::map<QString, QString> placeOf;
  for (const TCloudObject& object : objects)
    if (object.Kind == CloudWorkspaceKind)
      placeOf.emplace(object.ObjectUuid, object.GroupUuid);
  for (const TDeverirHandle workspace : ReadChildren(hProject, ProjectProp::ChartsWorkspaces)) {
    const auto place = placeOf.find(ReadText(workspace, WorkspaceProp::CloudObjectUUID));
    // A workspace the service does not list, or whose group is unknown, ends with a nil group. If
    // the service places W1 in G1 and W2 in none, W1 gets the handle of G1 and W2 gets 0.
    const auto found = place == placeOf.end() ? byUuid.end() : byUuid.find(place->second);
    const TDeverirHandle group = found == byUuid.end() ? 0 : found->second;
    if (WorkspaceGroupOf(workspace) != group) {
      TObjectWriter(workspace).Set(WorkspaceProp::VirtualGroup, THandleRef{group});
      changed = true;
    }
  }
  // Removal waits until the workspaces were placed: their handles now come only from the listed
  // groups, so none refers to an object removed here.
  if (!gone.empty()) {
    TObjectWriter writer(hProject);
    for (const auto& [uuid, group] : gone)
      RemoveObject(context, writer.Accessor(), ProjectProp::ChartsWorkspaceVirtualGroups, group, false);
    changed = true;
  }
  // Runs even when nothing else changed, and what it rewrites does not count towards the answer.
  RefillWorkspaceGroupMembers(hProject);
  return changed;
}

} // namespace Engine
