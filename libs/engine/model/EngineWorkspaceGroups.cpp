/*
 * Sorts workspace files into named groups within a local project and keeps those groups in a JSON
 * file in the engine's data folder. A group exists both as a virtual group object below its
 * project and as an entry of LocalGroups with its files' keys. GroupsOfProject fills the entries
 * on a project's first use; adding, renaming, deleting and moving then hold the store's lock while
 * they make their change, save the list and post a notification. These operations are registered
 * during static initialisation and answer nullopt for requests that do not concern local groups.
 */
#include "model/EngineWorkspaceGroups.h"

#include "model/EngineChartsWorkspace.h"
#include "sql/EngineServers.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineCallbacks.h"
#include "store/EngineDataFiles.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Written as the GroupType of each group made here and required by IsLocalWorkspaceGroup, which so
// tells these groups from other virtual groups.
constexpr int32_t LocalWorkspaceGroupType = 19;

struct TLocalGroup {
  TDeverirHandle Group = 0;
  // Keys made by FileKey, not paths as given: lookups and removals compare them as exact text.
  QStringList Files;
};

// The groups of each local project read so far, in their order in the file.
struct TLocalGroupStore {
  // Recursive, so a thread that holds it can call in again without deadlock; changes keep it
  // through the save and the notification.
  std::recursive_mutex Lock;
  std::map<TDeverirHandle, std::vector<TLocalGroup>> ByProject;
};

TLocalGroupStore& LocalGroups()
{
  // Built on the first call, so it does not depend on the order of static initialisation.
  static TLocalGroupStore store;
  return store;
}

bool IsLocalProject(TDeverirHandle object)
{
  // A project with no stored type counts as type 0, so it is local as long as it has no cloud
  // UUID.
  return ObjectTypeOf(object) == ObjectTypeNumber::Project &&
         ReadPlain<int32_t>(object, ProjectProp::ProjectType).value_or(0) == 0 &&
         ReadText(object, ProjectProp::CloudProjectUUID).isEmpty();
}

bool IsLocalWorkspaceGroup(TDeverirHandle object)
{
  // A group without a stored GroupType compares unequal and is refused.
  return ObjectTypeOf(object) == ObjectTypeNumber::VirtualGroup && IsLocalProject(ParentOf(object)) &&
         ReadPlain<int32_t>(object, VirtualGroupProp::GroupType) == LocalWorkspaceGroupType;
}

// A charts workspace of a file on this computer.
bool IsLocalWorkspaceFile(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ChartsType::Workspace &&
         !ReadPlain<bool>(object, WorkspaceProp::IsCloudObject).value_or(false) &&
         !ReadText(object, WorkspaceProp::Path).isEmpty();
}

// One spelling per path: "/data/./sales.qbi" and "/data/old/../sales.qbi" both give
// "/data/sales.qbi". Symbolic links are not resolved and letter case is kept.
QString FileKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void TellLocalGroupsChanged(TDeverirHandle context, TDeverirHandle project)
{
  // The object type travels as the pointer's own value; a receiver must cast it back to a number,
  // never dereference it.
  NotificationPostToContext(context, "ProjectObjectListFetched", project,
                            reinterpret_cast<void*>(static_cast<intptr_t>(ObjectTypeNumber::VirtualGroup)));
}

void ReportLocalGroupError(const QString& message)
{
  // Without a callback the message is dropped. The UTF-8 text lives only until the call returns.
  if (const auto popError = Callbacks().PopError)
    popError(nullptr, 0, message.toUtf8().constData());
}

TDeverirHandle NewLocalGroupObject(TDeverirHandle project, const QString& name)
{
  const TDeverirHandle group =
    TObjectWriter(project).NewChild(ProjectProp::ChartsWorkspaceVirtualGroups, ObjectTypeNumber::VirtualGroup);
  TObjectWriter writer(group);
  writer.Set(VirtualGroupProp::OldName, name);
  writer.Set(VirtualGroupProp::Name, name);
  writer.Set(VirtualGroupProp::DisplayName, name);
  writer.Set(VirtualGroupProp::GroupType, LocalWorkspaceGroupType);
  return group;
}

// The project's groups, read from the file on first use; the caller holds the store's lock. A
// file that cannot be read leaves the project without groups.
std::vector<TLocalGroup>& GroupsOfProject(TDeverirHandle project)
{
  auto& all = LocalGroups().ByProject;
  if (const auto found = all.find(project); found != all.end())
    return found->second;
  // References to map elements stay valid when other projects are added, so callers may hold the
  // result while they have the lock.
  std::vector<TLocalGroup>& groups = all[project];
  QFile file(LocalWorkspaceGroupsFile());
  if (!file.open(QIODevice::ReadOnly))
    return groups;
  // Malformed JSON or a missing "groups" key yields an empty array here, not an error.
  const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value(u"groups"_s).toArray();
  for (const QJsonValue value : stored) {
    const QString name = value.toObject().value(u"name"_s).toString().trimmed();
    if (name.isEmpty())
      continue;
    // Only the group object and the file keys are made here; no workspace object is linked to the
    // group. LocalWorkspaceGroupOfFile finds the group from a path.
    TLocalGroup group{NewLocalGroupObject(project, name), {}};
    for (const QJsonValue path : value.toObject().value(u"workspaces"_s).toArray())
      if (!path.toString().isEmpty())
        group.Files.append(FileKey(path.toString()));
    groups.push_back(group);
  }
  return groups;
}

void SaveLocalGroups(const std::vector<TLocalGroup>& groups)
{
  QJsonArray stored;
  // Names are read back from the group objects, since TLocalGroup holds none; a rename must
  // therefore reach the object before the save.
  for (const TLocalGroup& group : groups)
    stored.append(QJsonObject{{u"name"_s, ReadText(group.Group, VirtualGroupProp::Name)},
                              {u"workspaces"_s, QJsonArray::fromStringList(group.Files)}});
  const QString path = LocalWorkspaceGroupsFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
  // leaves the previous groups whole. It does not create folders, hence the mkpath before it.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    // Set before the contents are written, so names and paths are readable by the owner alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"groups"_s, stored}}).toJson());
    if (file.commit())
      return;
  }
  ReportLocalGroupError(u"The workspace groups could not be saved to %1: %2"_s.arg(path, file.errorString()));
}

// The pointer leads into the vector and is good only until groups are added or erased; nullptr
// when the handle is not among them, as for nil.
TLocalGroup* FindLocalGroup(std::vector<TLocalGroup>& groups, TDeverirHandle group)
{
  const auto found = std::ranges::find(groups, group, &TLocalGroup::Group);
  return found == groups.end() ? nullptr : &*found;
}

// Ignores case. A rename passes its own group as except, so "sales" can become "Sales".
bool LocalGroupNameTaken(const std::vector<TLocalGroup>& groups, const QString& name, TDeverirHandle except = 0)
{
  return std::ranges::any_of(groups, [&](const TLocalGroup& group) {
    return group.Group != except && ReadText(group.Group, VirtualGroupProp::Name).compare(name, Qt::CaseInsensitive) == 0;
  });
}

std::optional<TDeverirHandle> AddLocalGroup(TDeverirHandle context, TDeverirHandle project, int32_t groupType)
{
  if (groupType != LocalWorkspaceGroupType || !IsLocalProject(project))
    return std::nullopt;
  const std::lock_guard lock(LocalGroups().Lock);
  std::vector<TLocalGroup>& groups = GroupsOfProject(project);
  QString name = u"New Group"_s;
  // Takes the first free number from 2 on: with "New Group" and "new group 2" present, the new one
  // is "New Group 3".
  for (int number = 2; LocalGroupNameTaken(groups, name); ++number)
    name = u"New Group %1"_s.arg(number);
  groups.push_back({NewLocalGroupObject(project, name), {}});
  SaveLocalGroups(groups);
  TellLocalGroupsChanged(context, project);
  return groups.back().Group;
}

std::optional<bool> RenameLocalGroup(TDeverirHandle context, TDeverirHandle group, const QString& name, QString& error)
{
  if (!IsLocalWorkspaceGroup(group))
    return std::nullopt;
  const TDeverirHandle project = ParentOf(group);
  const std::lock_guard lock(LocalGroups().Lock);
  std::vector<TLocalGroup>& groups = GroupsOfProject(project);
  // Both checks come before any write, so a refused name leaves the object and the file as they
  // were.
  if (std::ranges::any_of(name, [](QChar c) { return c.category() == QChar::Other_Control; })) {
    error = u"A group name cannot hold control characters such as line breaks or tabs."_s;
    return false;
  }
  if (LocalGroupNameTaken(groups, name, group)) {
    error = u"A group named \"%1\" already exists."_s.arg(name);
    return false;
  }
  {
    TObjectWriter writer(group);
    writer.Set(VirtualGroupProp::Name, name);
    writer.Set(VirtualGroupProp::DisplayName, name);
  }
  SaveLocalGroups(groups);
  TellLocalGroupsChanged(context, project);
  return true;
}

TDeverirHandle HeldGroupOf(TDeverirHandle workspace) { return ReadHandle(workspace, WorkspaceProp::VirtualGroup); }

// The group's files stay where they are, in no group.
std::optional<bool> DeleteLocalGroup(TDeverirHandle context, TDeverirHandle group, QString&)
{
  if (!IsLocalWorkspaceGroup(group))
    return std::nullopt;
  const TDeverirHandle project = ParentOf(group);
  const std::lock_guard lock(LocalGroups().Lock);
  std::vector<TLocalGroup>& groups = GroupsOfProject(project);
  // Members are released before the group object is removed, so none keeps a handle to it. One
  // that already names another group keeps that link.
  if (const std::optional<TPropertyValue> members = ReadObjectProperty(group, VirtualGroupProp::Objects))
    for (const TDeverirHandle member : std::get<THandleList>(*members).Items)
      if (HeldGroupOf(member) == group)
        TObjectWriter(member).Set(WorkspaceProp::VirtualGroup, THandleRef{});
  // Must precede the save, which reads the name of each group still listed and would otherwise ask
  // the removed object.
  std::erase_if(groups, [group](const TLocalGroup& one) { return one.Group == group; });
  {
    TObjectWriter writer(project);
    RemoveObject(context, writer.Accessor(), ProjectProp::ChartsWorkspaceVirtualGroups, group, false);
  }
  SaveLocalGroups(groups);
  TellLocalGroupsChanged(context, project);
  return true;
}

// Puts the workspace object's file into the group (nil: into none), the groups' object lists
// following.
void PlaceLocalFile(std::vector<TLocalGroup>& groups, TDeverirHandle workspace, TDeverirHandle target)
{
  // The key is taken out of every group first, so a file stands in one group at most; moving it to
  // the group it is already in puts it last.
  const QString key = FileKey(ReadText(workspace, WorkspaceProp::Path));
  for (TLocalGroup& group : groups)
    group.Files.removeAll(key);
  // The former group must be read before the last line overwrites it. A nil one, or one not in
  // this list, is left alone.
  if (const TDeverirHandle former = HeldGroupOf(workspace); FindLocalGroup(groups, former)) {
    TObjectWriter writer(former);
    RemoveValue(writer.Accessor(), VirtualGroupProp::Objects, THandleRef{workspace});
  }
  if (TLocalGroup* group = FindLocalGroup(groups, target)) {
    group->Files.append(key);
    TObjectWriter(target).Add(VirtualGroupProp::Objects, THandleRef{workspace});
  }
  TObjectWriter(workspace).Set(WorkspaceProp::VirtualGroup, THandleRef{target});
}

// Into a group of a local project: workspace files only. Out of their groups: workspace files
// that stand in a local group.
std::optional<bool> MoveLocalFiles(TDeverirHandle context, const std::vector<TDeverirHandle>& workspaces,
                                   TDeverirHandle target)
{
  TDeverirHandle project = 0;
  if (target) {
    if (!IsLocalWorkspaceGroup(target))
      return std::nullopt;
    project = ParentOf(target);
  } else {
    // Without a target, an empty list or a single workspace outside the local groups makes the
    // whole request nullopt; with a local target, an empty list gives false.
    if (workspaces.empty() || !std::ranges::all_of(workspaces, [](TDeverirHandle workspace) {
          return IsLocalWorkspaceFile(workspace) && IsLocalWorkspaceGroup(HeldGroupOf(workspace));
        }))
      return std::nullopt;
    project = ParentOf(HeldGroupOf(workspaces.front()));
  }
  if (workspaces.empty())
    return false;
  // All workspaces are checked before the first is placed, so a mixed selection moves nothing.
  if (!std::ranges::all_of(workspaces, IsLocalWorkspaceFile)) {
    ReportLocalGroupError(u"Only workspace files on this computer can be put into its groups."_s);
    return false;
  }
  const std::lock_guard lock(LocalGroups().Lock);
  std::vector<TLocalGroup>& groups = GroupsOfProject(project);
  for (const TDeverirHandle workspace : workspaces)
    PlaceLocalFile(groups, workspace, target);
  SaveLocalGroups(groups);
  TellLocalGroupsChanged(context, project);
  return true;
}

// The constant exists for its initialiser: the comma expression registers the four operations
// during static initialisation, then yields true.
const bool LocalGroupKeepersSet =
  (RegisterGroupKeeperOperations({AddLocalGroup, MoveLocalFiles}),
   RegisterObjectKeeperOperations(ObjectTypeNumber::VirtualGroup, {DeleteLocalGroup, RenameLocalGroup}), true);

} // namespace

QString LocalWorkspaceGroupsFile() { return EngineDataFolder() + u"/workspace-groups.json"_s; }

// Returns 0 for a project that is not local, an empty path or a file in no group. The first call
// for a project reads its groups and creates their objects.
TDeverirHandle LocalWorkspaceGroupOfFile(TDeverirHandle project, const QString& path)
{
  if (!IsLocalProject(project) || path.isEmpty())
    return 0;
  const std::lock_guard lock(LocalGroups().Lock);
  const QString key = FileKey(path);
  for (const TLocalGroup& group : GroupsOfProject(project))
    if (group.Files.contains(key))
      return group.Group;
  return 0;
}

} // namespace Engine

namespace Engine {

bool FetchLocalWorkspaceGroups(TDeverirHandle context, TDeverirHandle project)
{
  if (!IsLocalProject(project))
    return false;
  {
    // The lock covers only the read and is released before the notification. Later calls find the
    // groups in memory and just post again.
    const std::lock_guard lock(LocalGroups().Lock);
    GroupsOfProject(project);
  }
  TellLocalGroupsChanged(context, project);
  return true;
}

} // namespace Engine
