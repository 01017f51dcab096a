#include "cloud/EngineCloudSync.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudGroups.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "model/EngineChartsWorkspace.h"
#include "services/EngineChartsFormService.h"
#include "services/EngineFormServices.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOperations.h"

#include "ccrecords.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr int32_t CloudProjectType = 1;

void* TypeInfo(int32_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }

// A UUID the service hands out names files of the cache: letters, digits and dashes only.
bool IsSafeUuid(const QString& uuid)
{
  static const QRegularExpression safe(u"^[A-Za-z0-9_-]{1,64}$"_s);
  return safe.match(uuid).hasMatch();
}

void RefuseSync(const QString& message) { SetLastCloudErrorTicket(FileCloudError(message)); }

QString RoleText(int32_t rights)
{
  switch (rights) {
  case CloudRightsFull:
    return u"Owner"_s;
  case CloudRightsManage:
    return u"Admin"_s;
  case CloudRightsWrite:
    return u"Member"_s;
  default:
    return u"Guest"_s;
  }
}

// Two syncs of one account may run at once (the sign-in's and the user's Refresh). Each asks the
// service first and then makes the objects one sync at a time, deciding again from the lists as
// they are then, so that two syncs meeting a new object keep one copy and a slow service holds up
// no other sync.
std::mutex& ListWrites()
{
  static std::mutex writes;
  return writes;
}

// Keeps a list of the account in the instance's cache folder, readable by the user only.
void CacheList(const QString& uuid, const QString& name, const QJsonArray& list)
{
  WriteCloudCacheFile(uuid, name, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The listed child objects of a property by the text a property of theirs holds.
std::map<QString, TDeverirHandle> ChildrenByText(TDeverirHandle holder, int32_t list, int32_t key)
{
  std::map<QString, TDeverirHandle> children;
  for (const TDeverirHandle child : ReadChildren(holder, list))
    children.emplace(ReadText(child, key), child);
  return children;
}

// Removes the children of the list that are not kept; whether any went.
bool RemoveChildrenNotKept(TDeverirHandle context, TDeverirHandle holder, int32_t list,
                           const std::map<QString, TDeverirHandle>& gone)
{
  if (gone.empty())
    return false;
  TObjectWriter writer(holder);
  for (const auto& [key, child] : gone)
    RemoveObject(context, writer.Accessor(), list, child, false);
  return true;
}

QString OwnerName(const QList<TCloudMember>& members, const QString& ownerUuid)
{
  for (const TCloudMember& member : members)
    if (member.UserUuid == ownerUuid)
      return QStringList{member.FirstName, member.LastName}.join(u' ').trimmed();
  return QString();
}

void WriteProject(TDeverirHandle object, const TCloudProject& project, const QList<TCloudMember>& members,
                  const QString& selfUuid)
{
  TObjectWriter writer(object);
  writer.Set(ProjectProp::Name, project.Name);
  writer.Set(ProjectProp::DisplayName, project.Name);
  writer.Set(ProjectProp::ProjectType, CloudProjectType);
  writer.Set(ProjectProp::CloudProjectUUID, project.ProjectUuid);
  writer.Set(ProjectProp::CloudOwnerUUID, project.OwnerUuid);
  writer.Set(ProjectProp::CloudProjectIsSharedByOthers, project.OwnerUuid != selfUuid);
  writer.Set(ProjectProp::CloudProjectRole, RoleText(project.Rights));
  writer.Set(ProjectProp::CloudProjectMembersCount, int32_t(members.size()));
  writer.Set(ProjectProp::CloudOwnerFullName, OwnerName(members, project.OwnerUuid));
  for (const TCloudMember& member : members)
    if (member.UserUuid == project.OwnerUuid)
      writer.Set(ProjectProp::CloudOwnerUserID, member.UserId);
}

QJsonObject ObjectJson(const TCloudObject& object)
{
  return {{u"objectUuid"_s, object.ObjectUuid}, {u"kind"_s, object.Kind}, {u"name"_s, object.Name},
          {u"revision"_s, object.Revision},     {u"updatedAt"_s, qint64(object.UpdatedAt)},
          {u"groupUuid"_s, object.GroupUuid},   {u"createdAt"_s, qint64(object.CreatedAt)},
          {u"size"_s, qint64(object.Size)},     {u"updatedBy"_s, object.UpdatedBy},
          {u"updatedByUuid"_s, object.UpdatedByUuid}};
}

} // namespace

void SetCloudWorkspaceVersion(TDeverirHandle workspace, const TCloudObject& object)
{
  namespace W = WorkspaceProp;
  TObjectWriter writer(workspace);
  writer.Set(W::CloudRevision, object.Revision);
  writer.Set(W::CloudModifiedUnixTimestamp, int64_t(object.UpdatedAt));
  writer.Set(W::CloudCreatedUnixTimestamp, int64_t(object.CreatedAt));
  writer.Set(W::CloudFileSizeInByte, int64_t(object.Size));
  // The copy here is the service's version it takes: a rename alone never changes the content.
  if (object.Size >= 0)
    writer.Set(W::FileSize, int64_t(object.Size));
  writer.Set(W::CloudModifiedUser, object.UpdatedBy);
  writer.Set(W::CloudModifiedUserUUID, object.UpdatedByUuid);
}

namespace {

// A list of the service's objects may be older than the project's objects: one saved or removed
// here while the list was on its way. Of the objects held now (by UUID), those that may leave as
// the list no longer names them are the ones held before the list was asked for (before); one the
// list names that was held before and is not now was removed meanwhile, and stays away.
std::map<QString, TDeverirHandle> MayLeave(const std::map<QString, TDeverirHandle>& held,
                                           const std::map<QString, TDeverirHandle>& before)
{
  std::map<QString, TDeverirHandle> mayLeave;
  for (const auto& [key, child] : held)
    if (const auto found = before.find(key); found != before.end() && found->second == child)
      mayLeave.emplace(key, child);
  return mayLeave;
}

bool RemovedMeanwhile(const std::map<QString, TDeverirHandle>& held, const std::map<QString, TDeverirHandle>& before,
                      const QString& key)
{
  return before.contains(key) && !held.contains(key);
}

// The charts workspaces of the project in step with the service's list (MayLeave; no revision goes
// back); whether any changed.
bool SyncWorkspaces(TDeverirHandle context, TDeverirHandle hProject, const std::map<QString, TDeverirHandle>& before,
                    const QList<TCloudObject>& objects)
{
  RegisterChartsObjectTypes();
  const std::lock_guard lock(ListWrites());
  const std::map<QString, TDeverirHandle> held =
    ChildrenByText(hProject, ProjectProp::ChartsWorkspaces, WorkspaceProp::CloudObjectUUID);
  std::map<QString, TDeverirHandle> gone = MayLeave(held, before);
  bool changed = false;
  for (const TCloudObject& object : objects) {
    if (object.Kind != u"chartsWorkspace"_s || !IsSafeUuid(object.ObjectUuid) ||
        RemovedMeanwhile(held, before, object.ObjectUuid))
      continue;
    TDeverirHandle workspace = 0;
    if (const auto kept = held.find(object.ObjectUuid); kept != held.end()) {
      workspace = kept->second;
      gone.erase(object.ObjectUuid);
      // A local change waiting for upload or in conflict stays until it is uploaded or resolved.
      if (ReadPlain<int32_t>(workspace, WorkspaceProp::CloudSyncStatus).value_or(0) != 0 ||
          ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision).value_or(0) > object.Revision)
        continue;
      if (ReadText(workspace, WorkspaceProp::Name) == object.Name &&
          ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision) == object.Revision)
        continue;
    } else {
      workspace = TObjectWriter(hProject).NewChild(ProjectProp::ChartsWorkspaces, ChartsType::Workspace);
    }
    changed = true;
    {
      namespace W = WorkspaceProp;
      TObjectWriter writer(workspace);
      writer.Set(W::OldName, object.Name);
      writer.Set(W::Name, object.Name);
      writer.Set(W::DisplayName, object.Name);
      writer.Set(W::IsCloudObject, true);
      writer.Set(W::CloudObjectUUID, object.ObjectUuid);
    }
    SetCloudWorkspaceVersion(workspace, object);
    // A change kept from before the program ended, waiting or in conflict, stays the local version.
    ApplyKeptCloudChange(workspace);
  }
  return RemoveChildrenNotKept(context, hProject, ProjectProp::ChartsWorkspaces, gone) || changed;
}

// The contents one pass of a project's sync fetches. An object whose content the service refuses
// stays as it was here and the pass goes on; once the service cannot be reached at all, no further
// content is asked for (each would wait for the same failure). The pass reports its first failure.
class TContentFetches {
public:
  TContentFetches(QString uuid, QString projectUuid) : FUuid(std::move(uuid)), FProjectUuid(std::move(projectUuid)) {}

  std::optional<QByteArray> Fetch(const TCloudObject& object)
  {
    if (FUnreachable)
      return std::nullopt;
    std::optional<QByteArray> content = FetchCloudObjectContent(FUuid, FProjectUuid, object.ObjectUuid);
    if (!content) {
      FUnreachable = EndsTheFetches(LastCloudFailureCode());
      const QString reason = RetrieveCloudError(LastCloudErrorTicket());
      if (!FFailed)
        Note(FileCloudError(u"\"%1\" could not be fetched: %2"_s.arg(object.Name, reason)));
    }
    return content;
  }
  // A failure of the pass besides a fetch, under the thread's last error.
  void NoteFailure() { Note(LastCloudErrorTicket()); }
  bool Failed() const { return FFailed; }
  // The first failure becomes the thread's last error again (later calls that went well cleared it).
  void Report() const
  {
    if (FFirstTicket != 0)
      SetLastCloudErrorTicket(FFirstTicket);
  }

private:
  // A failure without an answer of the service about the object: the service, or the session, is gone.
  static bool EndsTheFetches(const QString& code)
  {
    static const QStringList codes{u"address"_s,   u"unreachable"_s,     u"stalled"_s,       u"certificate"_s, u"cut"_s,
                                   u"cancelled"_s, u"session_expired"_s, u"session_ended"_s, u"maintenance"_s};
    return codes.contains(code);
  }
  // Only the first failure's text stays in the queue.
  void Note(int32_t ticket)
  {
    if (FFailed)
      DiscardCloudError(ticket);
    else
      FFirstTicket = ticket;
    FFailed = true;
  }

  QString FUuid;
  QString FProjectUuid;
  bool FFailed = false;
  bool FUnreachable = false;
  int32_t FFirstTicket = 0;
};

// The connections of the project in step with the service's: each one's content is its stored
// form (the saved connections' JSON), fetched when it is new or its revision moved.
bool SyncConnections(TDeverirHandle context, TDeverirHandle hProject, const QList<TCloudObject>& objects,
                     TContentFetches& fetches)
{
  const auto isConnection = [](const TCloudObject& object) {
    return object.Kind == u"connection"_s && IsSafeUuid(object.ObjectUuid);
  };
  const auto heldNow = [hProject] {
    return ChildrenByText(hProject, ProjectProp::Children, ServerProp::CloudObjectUUID);
  };
  const auto current = [](const std::map<QString, TDeverirHandle>& held, const TCloudObject& object) {
    const auto found = held.find(object.ObjectUuid);
    return found != held.end() && ReadPlain<int32_t>(found->second, ServerProp::CloudRevision) == object.Revision;
  };
  std::map<QString, QByteArray> contents;
  {
    const std::map<QString, TDeverirHandle> held = heldNow();
    for (const TCloudObject& object : objects)
      if (isConnection(object) && !current(held, object))
        if (std::optional<QByteArray> content = fetches.Fetch(object))
          contents.emplace(object.ObjectUuid, std::move(*content));
  }
  const std::lock_guard lock(ListWrites());
  std::map<QString, TDeverirHandle> gone = heldNow();
  const std::map<QString, TDeverirHandle> held = gone;
  bool changed = false;
  for (const TCloudObject& object : objects) {
    if (!isConnection(object))
      continue;
    gone.erase(object.ObjectUuid);
    const auto content = contents.find(object.ObjectUuid);
    if (current(held, object) || content == contents.end())
      continue;
    const auto kept = held.find(object.ObjectUuid);
    const TDeverirHandle local = kept != held.end() ? kept->second : 0;
    const QJsonObject json = QJsonDocument::fromJson(content->second).object();
    const TDeverirHandle server = local ? local : ConnectionFromJson(hProject, json);
    if (!server)
      continue;
    if (local)
      FillConnectionFromJson(server, json);
    {
      TObjectWriter writer(server);
      writer.Set(ServerProp::Name, object.Name);
      writer.Set(ServerProp::IsCloudObject, true);
      writer.Set(ServerProp::CloudObjectUUID, object.ObjectUuid);
      writer.Set(ServerProp::CloudRevision, object.Revision);
      writer.Set(ServerProp::CloudModifiedUnixTimestamp, int64_t(object.UpdatedAt));
    }
    // A change still waiting for upload (kept from before the program ended) stays the local version.
    ApplyKeptCloudChange(server);
    changed = true;
  }
  return RemoveChildrenNotKept(context, hProject, ProjectProp::Children, gone) || changed;
}

// The cloud objects of the kind's list by their UUID; the list's other objects are not the sync's.
std::map<QString, TDeverirHandle> ToldCloudObjects(TDeverirHandle hProject, const TCloudSyncProps& props)
{
  std::map<QString, TDeverirHandle> held;
  for (const TDeverirHandle child : ReadChildren(hProject, props.List))
    if (ReadPlain<bool>(child, props.IsCloudObject).value_or(false))
      held.emplace(ReadText(child, props.ObjectUuid), child);
  return held;
}

// The project's objects of the told kinds as they were before the service's list was asked for.
using TToldObjectsBefore = std::map<const TCloudSyncKind*, std::map<QString, TDeverirHandle>>;

TToldObjectsBefore ToldObjectsBefore(TDeverirHandle hProject)
{
  TToldObjectsBefore before;
  for (const TCloudSyncKind* kind : CloudSyncKinds())
    before.emplace(kind, ToldCloudObjects(hProject, kind->Props));
  return before;
}

// Whether the project takes the service's version of an object of the kind: one not removed here
// meanwhile that is new here, or newer than the local copy while that has no change of its own.
bool TakesServiceVersion(const TCloudSyncKind& kind, const std::map<QString, TDeverirHandle>& held,
                         const std::map<QString, TDeverirHandle>& before, const TCloudObject& object)
{
  if (object.Kind != kind.Kind || !IsSafeUuid(object.ObjectUuid) || RemovedMeanwhile(held, before, object.ObjectUuid))
    return false;
  const auto found = held.find(object.ObjectUuid);
  if (found == held.end())
    return true;
  return ReadPlain<int32_t>(found->second, kind.Props.SyncStatus).value_or(0) == 0 &&
         ReadPlain<int32_t>(found->second, kind.Props.Revision).value_or(0) < object.Revision;
}

// The contents of the objects the project takes, fetched in the list's order; one that could not
// be fetched is missing.
std::map<QString, QByteArray> FetchTakenContents(TDeverirHandle hProject, const TCloudSyncKind& kind,
                                                 const std::map<QString, TDeverirHandle>& before,
                                                 const QList<TCloudObject>& objects, TContentFetches& fetches)
{
  const std::map<QString, TDeverirHandle> held = ToldCloudObjects(hProject, kind.Props);
  std::map<QString, QByteArray> contents;
  for (const TCloudObject& object : objects) {
    if (!TakesServiceVersion(kind, held, before, object))
      continue;
    std::optional<QByteArray> content = fetches.Fetch(object);
    if (content)
      contents.emplace(object.ObjectUuid, std::move(*content));
  }
  return contents;
}

// The project's objects of a kind another wing told (EngineCloudPending.h) in step with the
// service's: each one's content is fetched when it is new or the service's revision is newer. An
// object whose local change waits for upload or is in conflict keeps it (a new one, not on the
// service yet, stays too). Objects of the list that are no cloud objects are left alone. One the
// service's content cannot be fetched or taken into is left as it is, and the sync fails with the
// reason once the rest of the pass is done.
//
// The list may be older than the project's objects (MayLeave), and no revision goes back to an
// older one it names. The contents are fetched first; then the syncs of the kinds make their
// objects one at a time, deciding again from the project as it is then, so that two of them
// meeting a new object keep one copy and a slow service holds up no other sync.
bool SyncToldKind(TDeverirHandle context, TDeverirHandle hProject, const TCloudSyncKind& kind,
                  const std::map<QString, TDeverirHandle>& before, const QList<TCloudObject>& objects,
                  TContentFetches& fetches)
{
  const std::map<QString, QByteArray> contents = FetchTakenContents(hProject, kind, before, objects, fetches);
  const std::lock_guard lock(ListWrites());
  const TCloudSyncProps& props = kind.Props;
  const std::map<QString, TDeverirHandle> held = ToldCloudObjects(hProject, props);
  std::map<QString, TDeverirHandle> gone;
  for (const auto& [key, child] : MayLeave(held, before))
    if (ReadPlain<int32_t>(child, props.SyncStatus).value_or(0) == 0)
      gone.emplace(key, child);
  bool changed = false;
  for (const TCloudObject& object : objects) {
    if (object.Kind != kind.Kind || !IsSafeUuid(object.ObjectUuid) || RemovedMeanwhile(held, before, object.ObjectUuid))
      continue;
    gone.erase(object.ObjectUuid);
    if (!TakesServiceVersion(kind, held, before, object))
      continue;
    // One whose content could not be fetched, or that changed after the fetches, waits for the
    // next sync.
    const auto content = contents.find(object.ObjectUuid);
    if (content == contents.end())
      continue;
    const auto found = held.find(object.ObjectUuid);
    const TDeverirHandle local = found != held.end() ? found->second : 0;
    const TDeverirHandle target = local ? (kind.TakeContent(local, object.Name, content->second) ? local : 0)
                                        : NewCloudSyncObject(hProject, kind, object.ObjectUuid, object.Name, content->second);
    if (!target) {
      fetches.NoteFailure();
      continue;
    }
    {
      TObjectWriter writer(target);
      writer.Set(props.IsCloudObject, true);
      writer.Set(props.ObjectUuid, object.ObjectUuid);
      writer.Set(props.Revision, object.Revision);
      writer.Set(props.ModifiedTime, int64_t(object.UpdatedAt));
      writer.Set(props.ExistInServer, true);
    }
    // A change kept from before the program ended stays the local version.
    ApplyKeptCloudChange(target);
    changed = true;
  }
  return RemoveChildrenNotKept(context, hProject, props.List, gone) || changed;
}

QString ProjectUuidOf(TDeverirHandle hProject) { return ReadText(hProject, ProjectProp::CloudProjectUUID); }

// The file a revision of a workspace is cached in, below the cache folder.
QString CachedWorkspaceFile(const QString& projectUuid, const QString& objectUuid, int32_t revision)
{
  return u"workspaces/%1/%2.r%3.qbi"_s.arg(projectUuid, objectUuid).arg(revision);
}

// Keeps the downloaded content as the revision's file; older revisions' files go.
bool WriteCachedWorkspace(const QString& uuid, const QString& file, const QByteArray& content)
{
  if (!WriteCloudCacheFile(uuid, file, content))
    return false;
  const QFileInfo info(CloudCacheFolder(uuid) + u'/' + file);
  const QString prefix = info.completeBaseName().section(u'.', 0, 0) + u".r"_s;
  for (const QFileInfo& old : QDir(info.path()).entryInfoList({prefix + u"*.qbi"_s}, QDir::Files))
    if (old.fileName() != info.fileName())
      QFile::remove(old.absoluteFilePath());
  return true;
}

// The open workspace forms of the context that read a cloud workspace, with the revision each read.
std::vector<std::pair<std::shared_ptr<TChartsWorkspaceService>, int32_t>> OpenCloudForms(TDeverirHandle context)
{
  std::vector<std::pair<std::shared_ptr<TChartsWorkspaceService>, int32_t>> forms;
  for (std::shared_ptr<TFormService>& service : FormServicesOf(context)) {
    auto charts = std::dynamic_pointer_cast<TChartsWorkspaceService>(std::move(service));
    if (const std::optional<int32_t> read = charts ? charts->CloudRevisionRead() : std::nullopt)
      forms.emplace_back(std::move(charts), *read);
  }
  return forms;
}

} // namespace

void TellOpenCloudWorkspacesOfChange(TDeverirHandle context, const QString& cloudInstanceUuid,
                                     const QString& projectUuid, const QString& objectUuid)
{
  for (const auto& [form, read] : OpenCloudForms(context)) {
    const TDeverirHandle workspace = form->ContextObject();
    const TDeverirHandle project = ParentOf(workspace);
    if (ReadText(workspace, WorkspaceProp::CloudObjectUUID) != objectUuid || ProjectUuidOf(project) != projectUuid ||
        CloudInstanceUuidOf(ParentOf(project)) != cloudInstanceUuid)
      continue;
    const std::optional<QList<TCloudServerVersion>> versions =
      FetchCloudServerVersions(cloudInstanceUuid, projectUuid, {{objectUuid, read}});
    if (versions && !versions->isEmpty() && versions->first().Revision > read)
      form->TellWorkspaceChanged(WorkspaceFileChanged);
  }
}

void AdvanceOpenCloudWorkspaces(TDeverirHandle context, TDeverirHandle workspace, int32_t from, int32_t to)
{
  for (const auto& [form, read] : OpenCloudForms(context))
    if (form->ContextObject() == workspace)
      form->AdvanceCloudRevisionRead(from, to);
}

std::optional<QByteArray> CachedCloudWorkspaceContent(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                      const QString& objectUuid, int32_t revision)
{
  if (CloudCacheFolder(cloudInstanceUuid).isEmpty() || !IsSafeUuid(projectUuid) || !IsSafeUuid(objectUuid))
    return std::nullopt;
  QFile file(CloudCacheFolder(cloudInstanceUuid) + u'/' + CachedWorkspaceFile(projectUuid, objectUuid, revision));
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  return file.readAll();
}

namespace {

// The cloud finds a workspace object's file for the charts form service.
const bool WorkspaceFilesFound = (SetCloudWorkspaceFileFinder(&CloudWorkspaceFile), true);

} // namespace

namespace {

// Whether the account's projects were read, and the reason when not, kept on the cloud object. A
// list that could not be read is told as well: what shows it says so rather than a count of none.
bool KeepProjectsRead(TDeverirHandle context, TDeverirHandle hCloud, bool read)
{
  {
    TObjectWriter writer(hCloud);
    writer.Set(CloudProp::LastSyncHasError, !read);
    writer.Set(CloudProp::LastSyncStatus, read ? QString() : PeekCloudError(LastCloudErrorTicket()));
  }
  if (!read)
    NotificationPostToContext(context, "CloudObjectListFetched", hCloud, TypeInfo(ObjectTypeNumber::Project));
  return read;
}

} // namespace

bool SyncCloudProjects(TDeverirHandle context, TDeverirHandle hCloud)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty()) {
    RefuseSync(u"The cloud account is not known."_s);
    return false;
  }
  // While the read runs the lists say that the projects are being read, not that there are none.
  const TOperationScope operation(context, u"SyncCloudProjectList"_s, hCloud);
  const std::optional<QList<TCloudProject>> projects = FetchCloudProjects(uuid);
  if (!projects)
    return KeepProjectsRead(context, hCloud, false);
  RegisterServerTypes();
  const std::optional<TCloudUser> self = CloudSignedInUser(uuid);
  std::map<QString, QList<TCloudMember>> membersOf;
  for (const TCloudProject& project : *projects) {
    if (!IsSafeUuid(project.ProjectUuid))
      continue;
    std::optional<QList<TCloudMember>> members = FetchCloudMembers(uuid, project.ProjectUuid);
    if (!members)
      return KeepProjectsRead(context, hCloud, false);
    membersOf.emplace(project.ProjectUuid, std::move(*members));
  }
  QJsonArray cached;
  {
    const std::lock_guard lock(ListWrites());
    std::map<QString, TDeverirHandle> gone = ChildrenByText(hCloud, CloudProp::Children, ProjectProp::CloudProjectUUID);
    for (const TCloudProject& project : *projects) {
      const auto members = membersOf.find(project.ProjectUuid);
      if (members == membersOf.end())
        continue;
      TDeverirHandle object = 0;
      if (const auto kept = gone.find(project.ProjectUuid); kept != gone.end()) {
        object = kept->second;
        gone.erase(kept);
      } else {
        object = TObjectWriter(hCloud).NewChild(CloudProp::Children, ObjectTypeNumber::Project);
      }
      WriteProject(object, project, members->second, self ? self->UserUuid : QString());
      cached.append(QJsonObject{{u"projectUuid"_s, project.ProjectUuid},
                                {u"name"_s, project.Name},
                                {u"ownerUuid"_s, project.OwnerUuid},
                                {u"rights"_s, project.Rights}});
    }
    RemoveChildrenNotKept(context, hCloud, CloudProp::Children, gone);
  }
  CacheList(uuid, u"projects.json"_s, cached);
  KeepProjectsRead(context, hCloud, true);
  NotificationPostToContext(context, "CloudObjectListFetched", hCloud, TypeInfo(ObjectTypeNumber::Project));
  return true;
}

bool SyncCloudProjectObjects(TDeverirHandle context, TDeverirHandle hProject, bool includeServers,
                             bool includeChartsWorkspaces, bool tellUnchanged)
{
  const TDeverirHandle hCloud = ParentOf(hProject);
  const QString uuid = CloudInstanceUuidOf(hCloud);
  const QString projectUuid = ProjectUuidOf(hProject);
  if (uuid.isEmpty() || projectUuid.isEmpty()) {
    RefuseSync(u"The project is no cloud project."_s);
    return false;
  }
  const TToldObjectsBefore toldBefore = ToldObjectsBefore(hProject);
  const std::map<QString, TDeverirHandle> workspacesBefore =
    ChildrenByText(hProject, ProjectProp::ChartsWorkspaces, WorkspaceProp::CloudObjectUUID);
  QList<TCloudGroup> groups;
  const std::optional<QList<TCloudObject>> objects = FetchCloudObjects(uuid, projectUuid, &groups);
  if (!objects)
    return false;
  QJsonArray cached;
  for (const TCloudObject& object : *objects)
    cached.append(ObjectJson(object));
  CacheList(uuid, u"objects-%1.json"_s.arg(projectUuid), cached);
  TContentFetches fetches(uuid, projectUuid);
  if (includeServers && (SyncConnections(context, hProject, *objects, fetches) || tellUnchanged))
    NotificationPostToContext(context, "ProjectObjectListFetched", hProject,
                              TypeInfo(ServerTypeOf(TServerKind(0))));
  if (includeChartsWorkspaces) {
    const bool workspacesChanged = SyncWorkspaces(context, hProject, workspacesBefore, *objects);
    const bool groupsChanged = SyncCloudWorkspaceGroups(context, hProject, groups, *objects);
    if (workspacesChanged || groupsChanged || tellUnchanged)
      NotificationPostToContext(context, "ProjectObjectListFetched", hProject, TypeInfo(ChartsType::Workspace));
  }
  for (const auto& [kind, before] : toldBefore)
    if (SyncToldKind(context, hProject, *kind, before, *objects, fetches))
      PostCloudSyncListChanged(context, hProject, *kind);
  fetches.Report();
  return !fetches.Failed();
}

bool BigSyncCloud(TDeverirHandle context, TDeverirHandle hCloud, bool includeServers, bool includeChartsWorkspaces)
{
  if (!SyncCloudProjects(context, hCloud))
    return false;
  // Each project is synced; the first that failed is the one the sync reports.
  int32_t firstFailure = 0;
  bool synced = true;
  for (const TDeverirHandle project : ReadChildren(hCloud, CloudProp::Children)) {
    if (SyncCloudProjectObjects(context, project, includeServers, includeChartsWorkspaces))
      continue;
    if (synced)
      firstFailure = LastCloudErrorTicket();
    else
      DiscardCloudError(LastCloudErrorTicket());
    synced = false;
  }
  if (!synced)
    SetLastCloudErrorTicket(firstFailure);
  return synced;
}

namespace {

// The number of the project's members the object keeps moved to the number given; false when the
// cloud holds no such project or the number was already that.
bool KeepMemberCount(TDeverirHandle hCloud, const QString& projectUuid, const std::function<int32_t(int32_t)>& count)
{
  const std::lock_guard lock(ListWrites());
  const std::map<QString, TDeverirHandle> projects =
    ChildrenByText(hCloud, CloudProp::Children, ProjectProp::CloudProjectUUID);
  const auto found = projects.find(projectUuid);
  if (projectUuid.isEmpty() || found == projects.end())
    return false;
  const int32_t before = ReadPlain<int32_t>(found->second, ProjectProp::CloudProjectMembersCount).value_or(0);
  const int32_t after = std::max<int32_t>(count(before), 1);
  if (after == before)
    return false;
  TObjectWriter(found->second).Set(ProjectProp::CloudProjectMembersCount, after);
  return true;
}

} // namespace

void KeepCloudProjectMemberCount(TDeverirHandle context, TDeverirHandle hCloud, const QString& projectUuid, int32_t count)
{
  if (KeepMemberCount(hCloud, projectUuid, [count](int32_t) { return count; }))
    NotificationPostToContext(context, "CloudObjectListFetched", hCloud, TypeInfo(ObjectTypeNumber::Project));
}

void TellCloudProjectMembersChanged(TDeverirHandle context, TDeverirHandle hCloud, const QString& projectUuid,
                                    int32_t delta)
{
  if (delta == 0)
    return;
  if (KeepMemberCount(hCloud, projectUuid, [delta](int32_t before) { return before + delta; }))
    NotificationPostToContext(context, "CloudObjectListFetched", hCloud, TypeInfo(ObjectTypeNumber::Project));
  const QByteArray uuid = projectUuid.toUtf8();
  STCloudActivityLogChangedInfo info{};
  info.objectUUID = "";
  info.projectUUID = uuid.constData();
  info.affectedProject = 1;
  info.affectedProjectMember = 1;
  NotificationPostToContext(context, "DeverirCloudActivityLogChanged", hCloud, &info);
}

void DropCloudProjects(TDeverirHandle context, TDeverirHandle hCloud)
{
  {
    // A signed-out account has no projects to read: no failed read of them is told any more.
    TObjectWriter writer(hCloud);
    writer.Set(CloudProp::LastSyncHasError, false);
    writer.Set(CloudProp::LastSyncStatus, QString());
  }
  if (ReadChildren(hCloud, CloudProp::Children).empty())
    return;
  {
    TObjectWriter writer(hCloud);
    RemoveAllObjects(context, writer.Accessor(), CloudProp::Children, false);
  }
  NotificationPostToContext(context, "CloudObjectListFetched", hCloud, TypeInfo(ObjectTypeNumber::Project));
}

std::optional<QString> CloudWorkspaceFile(TDeverirHandle workspace, QString& error)
{
  const TDeverirHandle project = ParentOf(workspace);
  const QString uuid = CloudInstanceUuidOf(ParentOf(project));
  const QString projectUuid = ProjectUuidOf(project);
  const QString objectUuid = ReadText(workspace, WorkspaceProp::CloudObjectUUID);
  const int32_t revision = ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision).value_or(0);
  if (CloudCacheFolder(uuid).isEmpty() || !IsSafeUuid(projectUuid) || !IsSafeUuid(objectUuid)) {
    error = u"The workspace belongs to no cloud project."_s;
    return std::nullopt;
  }
  const QString file = CachedWorkspaceFile(projectUuid, objectUuid, revision);
  const QString path = CloudCacheFolder(uuid) + u'/' + file;
  if (QFileInfo(path).isFile())
    return path;
  const std::optional<QByteArray> content = FetchCloudObjectContent(uuid, projectUuid, objectUuid);
  if (!content) {
    error = u"The workspace \"%1\" could not be downloaded: %2"_s.arg(ReadText(workspace, WorkspaceProp::Name),
                                                                      PeekCloudError(LastCloudErrorTicket()));
    return std::nullopt;
  }
  if (!WriteCachedWorkspace(uuid, file, *content)) {
    error = u"The workspace could not be kept in the cache folder %1."_s.arg(QFileInfo(path).path());
    return std::nullopt;
  }
  return path;
}

} // namespace Engine
