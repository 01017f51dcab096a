/*
 * Keeps, for each cloud instance, the local changes that wait for upload and those in conflict
 * with the service, and carries them between the local objects, the service and one JSON file per
 * instance. An edit comes in through one of the Keep functions, is filed by KeepSyncChange and
 * uploaded at once when the account is signed in; a conflict leaves by being resolved, uploaded
 * again or dropped. One mutex guards the lists and is released before a request is sent or an
 * object written, so changes can arrive while an upload runs. After a change of the lists,
 * PublishCloudSyncState brings the cloud object's counts in line and tells the windows.
 */
#include "cloud/EngineCloudPending.h"

#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudShares.h"
#include "cloud/EngineCloudSync.h"
#include "model/EngineChartsWorkspace.h"
#include "services/EngineConnForms.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineDataFiles.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineOperations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// What an object's sync status property holds; a missing value is read as ready. It mirrors the
// lists: pending for an object in Pending, conflict for one in Conflicts.
constexpr int32_t SyncStatusReady = 0, SyncStatusPending = 1, SyncStatusConflict = 3;

// One object's latest local version, not a difference. The base revision is the service's revision
// the first unsent edit started from, and a workspace rename carries empty content.
struct TKeptChange {
  QString ProjectUuid;
  TCloudChange Change;
  // False once the service answered that the object is gone. It decides the way out of a conflict:
  // ResolveCloudConflict takes those still on the service, ReuploadCloudObject the others.
  bool OnServer = true;
  // An object the service does not have yet: its UUID is a local key, never sent.
  bool New = false;
};

// An object belongs in one of the two lists at a time: KeepSyncChange updates the entry it finds,
// and RecordCloudUpload takes old entries out of both before it adds a conflict.
struct TSyncState {
  bool Loaded = false;
  QList<TKeptChange> Pending;
  QList<TKeptChange> Conflicts;
  QString LastResult;
  int64_t LastTime = 0;
};

// The mutex is not recursive, so code that holds it must not call a function that takes it, such
// as PublishCloudSyncState or CloudPendingItems.
struct TSyncStore {
  std::mutex Lock;
  std::map<QString, TSyncState> ByUuid;
  // Instances with an upload running. UploadPendingCloudChanges enters the UUID to claim the
  // upload, and WaitForCloudUploads waits until it is gone.
  std::set<QString> Uploading;
  // A mark stays here until EndCloudUploadWait takes it out, so it also ends waits that begin
  // after the cancel.
  std::set<QString> WaitsCancelled;
  std::condition_variable UploadEnded;
};

TSyncStore& SyncStore()
{
  static TSyncStore store;
  return store;
}

bool IsSafeStateName(const QString& uuid)
{
  // The UUID becomes a file name. Without dots and slashes in the pattern it cannot lead out of
  // the folder or change the extension.
  static const QRegularExpression safe(u"^[A-Za-z0-9_-]{1,64}$"_s);
  return safe.match(uuid).hasMatch();
}

QString SyncStateFile(const QString& uuid)
{
  // An empty path means that the instance's changes live in memory only; reading and saving both
  // stop at it.
  return IsSafeStateName(uuid) ? EngineDataFolder() + u"/cloud-sync/"_s + uuid + u".json"_s : QString();
}

QJsonObject KeptToJson(const TKeptChange& kept)
{
  // The content may be bytes that are no valid text, so it goes into the JSON as Base64.
  // KeptFromJson reads the same keys.
  return {{u"projectUuid"_s, kept.ProjectUuid},  {u"objectUuid"_s, kept.Change.ObjectUuid},
          {u"kind"_s, kept.Change.Kind},         {u"name"_s, kept.Change.Name},
          {u"baseRevision"_s, kept.Change.BaseRevision},
          {u"content"_s, QString::fromLatin1(kept.Change.Content.toBase64())},
          {u"onServer"_s, kept.OnServer},       {u"new"_s, kept.New}};
}

QList<TKeptChange> KeptFromJson(const QJsonArray& list)
{
  QList<TKeptChange> kept;
  for (const QJsonValue value : list) {
    const QJsonObject json = value.toObject();
    // An entry without a UUID is dropped, since every lookup, update and removal finds its entry
    // by that UUID.
    if (json.value(u"objectUuid").toString().isEmpty())
      continue;
    kept.append({json.value(u"projectUuid").toString(),
                 {json.value(u"objectUuid").toString(), json.value(u"kind").toString(), json.value(u"name").toString(),
                  json.value(u"baseRevision").toInt(),
                  QByteArray::fromBase64(json.value(u"content").toString().toLatin1())},
                 json.value(u"onServer").toBool(true), json.value(u"new").toBool()});
  }
  return kept;
}

// The instance's state, read from its file on first use; the store's lock is held.
TSyncState& SyncStateOf(const QString& uuid)
{
  TSyncState& state = SyncStore().ByUuid[uuid];
  if (state.Loaded)
    return state;
  // Set before the file is read: a missing file means an empty state and is not opened again until
  // ReloadCloudSyncStates clears the flag. The returned reference stays valid while other
  // instances are added to the map, but may be used only under the lock.
  state.Loaded = true;
  QFile file(SyncStateFile(uuid));
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
    return state;
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  state.Pending = KeptFromJson(root.value(u"pending").toArray());
  state.Conflicts = KeptFromJson(root.value(u"conflicts").toArray());
  state.LastResult = root.value(u"lastUploadResult").toString();
  state.LastTime = root.value(u"lastUploadTime").toInteger();
  return state;
}

// Writes the instance's state whole and atomically; the store's lock is held.
void SaveSyncState(const QString& uuid, const TSyncState& state)
{
  // Nothing is reported when the folder or file cannot be written; the state in memory stays in
  // force and goes out with the next save.
  const QString path = SyncStateFile(uuid);
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
    return;
  QJsonArray pending, conflicts;
  for (const TKeptChange& kept : state.Pending)
    pending.append(KeptToJson(kept));
  for (const TKeptChange& kept : state.Conflicts)
    conflicts.append(KeptToJson(kept));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return;
  // Set before the content goes in, since the file holds the user's unsent versions in full.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(QJsonDocument(QJsonObject{{u"pending"_s, pending},
                                       {u"conflicts"_s, conflicts},
                                       {u"lastUploadResult"_s, state.LastResult},
                                       {u"lastUploadTime"_s, qint64(state.LastTime)}})
               .toJson(QJsonDocument::Compact));
  file.commit();
}

qsizetype KeptIndexOf(const QList<TKeptChange>& list, const QString& objectUuid)
{
  // Looks at the object's UUID alone, not its project. Callers test for an index of 0 or more, as
  // -1 means not kept.
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].Change.ObjectUuid == objectUuid)
      return i;
  return -1;
}

TCloudSyncItem SyncItemOf(const TKeptChange& kept)
{
  // The content is left out, so a list made for display does not copy each kept version.
  return {kept.ProjectUuid, kept.Change.ObjectUuid, kept.Change.Kind, kept.Change.Name, kept.Change.BaseRevision,
          kept.OnServer};
}

using TSyncProps = TCloudSyncProps;

// The values are matched to the fields by position, so their order has to follow TCloudSyncProps.
// LocalCloudObject also compares the addresses of these sets to tell kinds apart, so each has to
// stay a single object.
constexpr TSyncProps ConnectionSyncProps{
  ProjectProp::Children,         ServerProp::IsCloudObject,         ServerProp::CloudObjectUUID,
  ServerProp::CloudRevision,     ServerProp::CloudSyncStatus,       ServerProp::CloudExistInServer,
  ServerProp::CloudModifiedUser, ServerProp::CloudModifiedUserUUID, ServerProp::CloudModifiedUnixTimestamp,
  ServerProp::ModifyTime};
constexpr TSyncProps WorkspaceSyncProps{
  ProjectProp::ChartsWorkspaces,    WorkspaceProp::IsCloudObject,         WorkspaceProp::CloudObjectUUID,
  WorkspaceProp::CloudRevision,     WorkspaceProp::CloudSyncStatus,       WorkspaceProp::CloudExistInServer,
  WorkspaceProp::CloudModifiedUser, WorkspaceProp::CloudModifiedUserUUID, WorkspaceProp::CloudModifiedUnixTimestamp,
  WorkspaceProp::ModifyTime};

// The kinds the other wings told; a deque, so that a kind's address stays.
std::deque<TCloudSyncKind>& ToldKinds()
{
  static std::deque<TCloudSyncKind> kinds;
  return kinds;
}

const TCloudSyncKind* ToldKindOfType(int32_t objectType)
{
  for (const TCloudSyncKind& kind : ToldKinds())
    if (kind.ObjectType == objectType)
      return &kind;
  return nullptr;
}

const TCloudSyncKind* ToldKindNamed(const QString& name)
{
  for (const TCloudSyncKind& kind : ToldKinds())
    if (kind.Kind == name)
      return &kind;
  return nullptr;
}

bool IsChartsWorkspaceObject(TDeverirHandle object) { return ObjectTypeOf(object) == ChartsType::Workspace; }

// Nothing for an object of a kind the store keeps no changes of.
const TSyncProps* SyncPropsOf(TDeverirHandle object)
{
  // Nil has to be tested for, except by a caller that holds a filled TSyncPlace: SyncPlaceOf fills
  // one only for an object that has properties here.
  const int32_t type = ObjectTypeOf(object);
  if (IsServerType(type))
    return &ConnectionSyncProps;
  if (IsChartsWorkspaceObject(object))
    return &WorkspaceSyncProps;
  const TCloudSyncKind* kind = ToldKindOfType(type);
  return kind ? &kind->Props : nullptr;
}

const TSyncProps& SyncPropsOfKind(const QString& kind)
{
  // A name that is neither a told kind nor "chartsWorkspace" is treated as a connection.
  if (const TCloudSyncKind* told = ToldKindNamed(kind))
    return told->Props;
  return kind == u"chartsWorkspace"_s ? WorkspaceSyncProps : ConnectionSyncProps;
}

// Where an object of a cloud project lives: its instance and project UUIDs, its own UUID.
struct TSyncPlace {
  TDeverirHandle Cloud = 0;
  QString Uuid;
  QString ProjectUuid;
  QString ObjectUuid;
};

TSyncPlace SyncPlaceOf(TDeverirHandle object)
{
  // The place is found by walking up from object to project to cloud, so the object must still be
  // in its project. The result is empty for an unknown kind, a parent that is no project or an
  // object not marked as a cloud object. Its Uuid alone is empty when the project lies under no
  // cloud, so callers test that field.
  const TDeverirHandle project = ParentOf(object);
  const TSyncProps* props = SyncPropsOf(object);
  if (!props || ObjectTypeOf(project) != ObjectTypeNumber::Project ||
      !ReadPlain<bool>(object, props->IsCloudObject).value_or(false))
    return {};
  const TDeverirHandle cloud = ParentOf(project);
  return {cloud, CloudInstanceUuidOf(cloud), ReadText(project, ProjectProp::CloudProjectUUID),
          ReadText(object, props->ObjectUuid)};
}

// The object of the kind in the cloud's project that carries the object UUID; nil when none does.
TDeverirHandle LocalCloudObject(TDeverirHandle hCloud, const QString& projectUuid, const QString& kind,
                                const QString& objectUuid)
{
  const TSyncProps& props = SyncPropsOfKind(kind);
  for (const TDeverirHandle project : ReadChildren(hCloud, CloudProp::Children)) {
    if (ReadText(project, ProjectProp::CloudProjectUUID) != projectUuid)
      continue;
    // A list can hold children of several types; comparing the address of a child's property set
    // picks those of the wanted kind without knowing their type numbers.
    for (const TDeverirHandle child : ReadChildren(project, props.List))
      if (SyncPropsOf(child) == &props && ReadText(child, props.ObjectUuid) == objectUuid)
        return child;
  }
  return 0;
}

// Revision and presence on the service stay as they are unless given. A conflict passes no
// revision, so the object keeps the one its local version is based on.
void MarkSyncStatus(TDeverirHandle object, int32_t status, std::optional<int32_t> revision = std::nullopt,
                std::optional<bool> onServer = std::nullopt)
{
  const TSyncProps* props = SyncPropsOf(object);
  if (!props)
    return;
  TObjectWriter writer(object);
  writer.Set(props->SyncStatus, status);
  if (revision)
    writer.Set(props->Revision, *revision);
  if (onServer)
    writer.Set(props->ExistInServer, *onServer);
}

// A workspace takes a name in all three of its name properties, as the sync writes them.
void SetWorkspaceNames(TDeverirHandle workspace, const QString& name)
{
  TObjectWriter writer(workspace);
  writer.Set(WorkspaceProp::OldName, name);
  writer.Set(WorkspaceProp::Name, name);
  writer.Set(WorkspaceProp::DisplayName, name);
}

void* SyncObjectInfo(TDeverirHandle object) { return reinterpret_cast<void*>(object); }

// The local version of the object, as its upload sends it.
QByteArray LocalSyncContent(TDeverirHandle object)
{
  return QJsonDocument(ConnectionWithoutSecrets(object)).toJson(QJsonDocument::Compact);
}

void RefuseSyncStep(const QString& message) { SetLastCloudErrorTicket(FileCloudError(message)); }

// The object takes the service's version: its settings, name and revision. A workspace's content
// is read from the service when it is opened at that revision.
bool TakeServerVersion(const TSyncPlace& place, TDeverirHandle object, const TCloudObject& version)
{
  if (const TCloudSyncKind* kind = ToldKindOfType(ObjectTypeOf(object))) {
    // Fetched before anything is written, so a failed request leaves the object as it was.
    const std::optional<QByteArray> content =
      FetchCloudObjectContent(place.Uuid, place.ProjectUuid, version.ObjectUuid);
    // When the content is not taken the revision stays behind as well, so the object does not
    // claim a version it does not hold.
    if (!content || !kind->TakeContent(object, version.Name, *content))
      return false;
    TObjectWriter writer(object);
    writer.Set(kind->Props.Revision, version.Revision);
    writer.Set(kind->Props.ModifiedTime, int64_t(version.UpdatedAt));
    writer.Set(kind->Props.SyncStatus, SyncStatusReady);
    writer.Set(kind->Props.ExistInServer, true);
    return true;
  }
  if (IsChartsWorkspaceObject(object)) {
    SetWorkspaceNames(object, version.Name);
    SetCloudWorkspaceVersion(object, version);
    TObjectWriter writer(object);
    writer.Set(WorkspaceProp::CloudSyncStatus, SyncStatusReady);
    writer.Set(WorkspaceProp::CloudExistInServer, true);
    return true;
  }
  const std::optional<QByteArray> content = FetchCloudObjectContent(place.Uuid, place.ProjectUuid, version.ObjectUuid);
  if (!content)
    return false;
  FillConnectionFromJson(object, QJsonDocument::fromJson(*content).object());
  TObjectWriter writer(object);
  // The name is set after the settings were filled in, so the service's name stands whatever the
  // JSON carried.
  writer.Set(ServerProp::Name, version.Name);
  writer.Set(ServerProp::CloudRevision, version.Revision);
  writer.Set(ServerProp::CloudModifiedUnixTimestamp, int64_t(version.UpdatedAt));
  writer.Set(ServerProp::CloudSyncStatus, SyncStatusReady);
  writer.Set(ServerProp::CloudExistInServer, true);
  return true;
}

// The conflict of the object as kept; nothing when it is in none.
std::optional<TKeptChange> KeptConflict(const TSyncPlace& place)
{
  // Returns a copy, because the entry may change or go as soon as the lock is released.
  const std::lock_guard lock(SyncStore().Lock);
  const TSyncState& state = SyncStateOf(place.Uuid);
  const qsizetype index = KeptIndexOf(state.Conflicts, place.ObjectUuid);
  return index < 0 ? std::nullopt : std::optional<TKeptChange>(state.Conflicts[index]);
}

void DropKeptConflict(const TSyncPlace& place)
{
  const std::lock_guard lock(SyncStore().Lock);
  TSyncState& state = SyncStateOf(place.Uuid);
  if (const qsizetype index = KeptIndexOf(state.Conflicts, place.ObjectUuid); index >= 0) {
    state.Conflicts.removeAt(index);
    SaveSyncState(place.Uuid, state);
  }
}

// The revision the service holds of the object now; the base revision when the service tells of
// no other.
int32_t ServerRevisionNow(const TSyncPlace& place, const TKeptChange& kept)
{
  // With base revision 4 and revision 6 on the service the answer is 6. When the request fails or
  // lists nothing it is 4, and the resolve request that follows is left to succeed or fail by
  // itself.
  const std::optional<QList<TCloudServerVersion>> versions =
    FetchCloudServerVersions(place.Uuid, place.ProjectUuid, {{place.ObjectUuid, kept.Change.BaseRevision}});
  return versions && !versions->isEmpty() ? versions->first().Revision : kept.Change.BaseRevision;
}

// A new local object of the project from the service's new object.
TDeverirHandle AddKeptCopy(const TKeptChange& kept, TDeverirHandle project, const TCloudObject& made)
{
  // The copy combines two sources: its content is the local version that was kept, while name,
  // UUID and revision are those the service gave the new object.
  if (const TCloudSyncKind* kind = ToldKindNamed(kept.Change.Kind)) {
    const TDeverirHandle copy = NewCloudSyncObject(project, *kind, made.ObjectUuid, made.Name, kept.Change.Content);
    if (!copy)
      return 0;
    TObjectWriter writer(copy);
    writer.Set(kind->Props.IsCloudObject, true);
    writer.Set(kind->Props.ObjectUuid, made.ObjectUuid);
    writer.Set(kind->Props.Revision, made.Revision);
    writer.Set(kind->Props.ModifiedTime, int64_t(made.UpdatedAt));
    writer.Set(kind->Props.SyncStatus, SyncStatusReady);
    writer.Set(kind->Props.ExistInServer, true);
    return copy;
  }
  if (kept.Change.Kind == u"chartsWorkspace"_s) {
    // A workspace copy gets only its names and version here, since a kept workspace change may
    // have no content of its own.
    const TDeverirHandle copy = TObjectWriter(project).NewChild(ProjectProp::ChartsWorkspaces, ChartsType::Workspace);
    SetWorkspaceNames(copy, made.Name);
    {
      TObjectWriter writer(copy);
      writer.Set(WorkspaceProp::IsCloudObject, true);
      writer.Set(WorkspaceProp::CloudObjectUUID, made.ObjectUuid);
    }
    SetCloudWorkspaceVersion(copy, made);
    return copy;
  }
  const TDeverirHandle copy = ConnectionFromJson(project, QJsonDocument::fromJson(kept.Change.Content).object());
  if (!copy)
    return 0;
  TObjectWriter writer(copy);
  writer.Set(ServerProp::Name, made.Name);
  writer.Set(ServerProp::IsCloudObject, true);
  writer.Set(ServerProp::CloudObjectUUID, made.ObjectUuid);
  writer.Set(ServerProp::CloudRevision, made.Revision);
  writer.Set(ServerProp::CloudModifiedUnixTimestamp, int64_t(made.UpdatedAt));
  return copy;
}

// Saved cloud connections come here from the connection dialog's save.
const bool ConnectionChangesKept = (SetCloudConnectionKeeper(&KeepCloudConnectionChange), true);

// The project's list of the object's kind changed.
void PostObjectListChanged(TDeverirHandle context, TDeverirHandle object)
{
  if (const TCloudSyncKind* kind = ToldKindOfType(ObjectTypeOf(object))) {
    PostCloudSyncListChanged(context, ParentOf(object), *kind);
    return;
  }
  // For connections the notification carries one fixed server type, whatever kind of server the
  // changed connection is, because it speaks of the whole list.
  const int32_t type = IsChartsWorkspaceObject(object) ? ObjectTypeOf(object) : ServerTypeOf(TServerKind(0));
  NotificationPostToContext(context, "ProjectObjectListFetched", ParentOf(object),
                            reinterpret_cast<void*>(static_cast<intptr_t>(type)));
}

// A new object the service took: its local key gives way to the service's UUID, and its change
// leaves the pending list, unless it was changed again meanwhile: that change then waits as one
// of the object the service now has. One the service refused stays pending under its key.
void TakeNewObjectUuid(TDeverirHandle hCloud, const QString& uuid, const QString& project, const TCloudChange& sent,
                       const QString& newKey, const TCloudUploadResult& result)
{
  if (!result.Ok || result.ObjectUuid.isEmpty())
    return;
  bool changedMeanwhile = false;
  {
    const std::lock_guard lock(SyncStore().Lock);
    TSyncState& state = SyncStateOf(uuid);
    // RecordCloudUpload passes over changes sent without a UUID, so the pending entry of a new
    // object is settled here and nowhere else.
    if (const qsizetype index = KeptIndexOf(state.Pending, newKey); index >= 0) {
      TKeptChange& kept = state.Pending[index];
      // The lock was free during the upload, so the entry may have been edited since. Say name "A"
      // was sent, the user made it "B", and the service answers with UUID u7 at revision 1: the
      // entry becomes a change of u7 based on 1 and is no longer new, so the next upload updates
      // u7 and does not create a second object.
      changedMeanwhile = kept.Change.Name != sent.Name || kept.Change.Content != sent.Content;
      if (changedMeanwhile) {
        kept.Change.ObjectUuid = result.ObjectUuid;
        kept.Change.BaseRevision = result.Revision;
        kept.New = false;
      } else {
        state.Pending.removeAt(index);
      }
      SaveSyncState(uuid, state);
    }
  }
  // The object still carries the local key, so it is looked up by that before the UUID is
  // replaced. If it is gone by now, the lists are settled already and there is nothing to mark.
  const TDeverirHandle object = LocalCloudObject(hCloud, project, sent.Kind, newKey);
  if (!object)
    return;
  TObjectWriter(object).Set(SyncPropsOf(object)->ObjectUuid, result.ObjectUuid);
  MarkSyncStatus(object, changedMeanwhile ? SyncStatusPending : SyncStatusReady, result.Revision, true);
}

} // namespace

void RecordCloudUpload(const QString& cloudInstanceUuid, const QString& projectUuid, const QList<TCloudChange>& changes,
                       const QList<TCloudUploadResult>& results)
{
  QStringList lines;
  const std::lock_guard lock(SyncStore().Lock);
  TSyncState& state = SyncStateOf(cloudInstanceUuid);
  // A result belongs to the change at the same index; changes beyond the last result are left as
  // they are.
  for (qsizetype i = 0; i < changes.size() && i < results.size(); ++i) {
    const TCloudUploadResult& result = results[i];
    const QString& uuid = changes[i].ObjectUuid;
    lines.append(result.Ok ? u"%1: uploaded as revision %2."_s.arg(changes[i].Name, QString::number(result.Revision))
                           : result.Message);
    // A failure that is neither a conflict nor a missing object leaves the change pending for the
    // next upload. A change without UUID is that of a new object, which TakeNewObjectUuid handles.
    if (uuid.isEmpty() || !(result.Ok || result.Conflict || result.Gone))
      continue;
    // Taken out of both lists before a conflict is added, so an object that runs into a second
    // conflict still has a single entry.
    if (const qsizetype index = KeptIndexOf(state.Pending, uuid); index >= 0)
      state.Pending.removeAt(index);
    if (const qsizetype index = KeptIndexOf(state.Conflicts, uuid); index >= 0)
      state.Conflicts.removeAt(index);
    if (!result.Ok)
      state.Conflicts.append({projectUuid, changes[i], !result.Gone});
  }
  state.LastResult = lines.join(u'\n');
  state.LastTime = QDateTime::currentSecsSinceEpoch();
  SaveSyncState(cloudInstanceUuid, state);
}

QString CloudLastUploadResult(const QString& cloudInstanceUuid)
{
  // The first question about an instance reads its file into the shared state, so even this plain
  // read needs the lock.
  const std::lock_guard lock(SyncStore().Lock);
  return SyncStateOf(cloudInstanceUuid).LastResult;
}

int64_t CloudLastUploadTime(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(SyncStore().Lock);
  return SyncStateOf(cloudInstanceUuid).LastTime;
}

QList<TCloudSyncItem> CloudPendingItems(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(SyncStore().Lock);
  QList<TCloudSyncItem> items;
  for (const TKeptChange& kept : SyncStateOf(cloudInstanceUuid).Pending)
    items.append(SyncItemOf(kept));
  return items;
}

QList<TCloudSyncItem> CloudConflictItems(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(SyncStore().Lock);
  QList<TCloudSyncItem> items;
  for (const TKeptChange& kept : SyncStateOf(cloudInstanceUuid).Conflicts)
    items.append(SyncItemOf(kept));
  return items;
}

std::optional<QString> FetchCloudConflictDetails(const QString& cloudInstanceUuid)
{
  // A copy of the list, so the lock is not held while the service is asked. Items no longer on the
  // service need no request and come first in the text.
  const QList<TCloudSyncItem> conflicts = CloudConflictItems(cloudInstanceUuid);
  std::map<QString, QList<QPair<QString, int32_t>>> byProject;
  QStringList lines;
  for (const TCloudSyncItem& item : conflicts) {
    if (item.OnServer)
      byProject[item.ProjectUuid].append({item.ObjectUuid, item.BaseRevision});
    else
      lines.append(u"%1: no longer on the cloud service."_s.arg(item.Name));
  }
  for (const auto& [project, revisions] : byProject) {
    const std::optional<QList<TCloudServerVersion>> versions =
      FetchCloudServerVersions(cloudInstanceUuid, project, revisions);
    // One project that cannot be asked makes the whole answer nothing, so a partial list is not
    // shown as if it were complete.
    if (!versions)
      return std::nullopt;
    for (const TCloudServerVersion& version : *versions)
      lines.append(u"%1: revision %2 on the cloud service, changed by %3 at %4."_s.arg(
        version.Name, QString::number(version.Revision), version.UpdatedBy,
        QDateTime::fromSecsSinceEpoch(version.UpdatedAt).toString(Qt::ISODate)));
  }
  return lines.isEmpty() ? u"No file is in conflict."_s : lines.join(u'\n');
}

namespace {

// The flags say which notifications are due, and the counts are the new values they carry.
struct TSyncStateChanges {
  bool Pending = false;
  bool Conflicts = false;
  int64_t PendingCount = 0;
  int64_t ConflictCount = 0;
};

// Brings the cloud object's counts and last upload result in line with what is kept for the
// instance, writing the object only when something changed, so that a sync finding nothing new
// leaves it as it was.
TSyncStateChanges WriteCloudSyncState(TDeverirHandle hCloud, const QString& uuid)
{
  TSyncStateChanges changes;
  int64_t time = 0;
  QString result;
  {
    // The values are copied out under the lock; comparing them with the object and writing it
    // happen after the release.
    const std::lock_guard lock(SyncStore().Lock);
    const TSyncState& state = SyncStateOf(uuid);
    changes.PendingCount = state.Pending.size();
    changes.ConflictCount = state.Conflicts.size();
    result = state.LastResult;
    time = state.LastTime;
  }
  // A missing property counts as 0, so a new cloud object with nothing pending counts as
  // unchanged.
  changes.Pending = ReadPlain<int64_t>(hCloud, CloudProp::PendingCount).value_or(0) != changes.PendingCount;
  changes.Conflicts = ReadPlain<int64_t>(hCloud, CloudProp::ConflictCount).value_or(0) != changes.ConflictCount;
  // Not part of the returned changes: a new upload text or time alone updates the object without a
  // notification.
  const bool resultChanged = ReadText(hCloud, CloudProp::LastUploadResult) != result ||
                             ReadPlain<int64_t>(hCloud, CloudProp::LastUploadResultUnixTimestamp).value_or(0) != time;
  if (changes.Pending || changes.Conflicts || resultChanged) {
    TObjectWriter writer(hCloud);
    writer.Set(CloudProp::PendingCount, changes.PendingCount);
    writer.Set(CloudProp::ConflictCount, changes.ConflictCount);
    writer.Set(CloudProp::LastUploadResult, result);
    writer.Set(CloudProp::LastUploadResultUnixTimestamp, time);
  }
  return changes;
}

// A count crosses as the user information itself, an unsigned 32-bit number.
void* CountInfo(int64_t count) { return reinterpret_cast<void*>(uintptr_t(uint32_t(std::clamp<int64_t>(count, 0, UINT32_MAX)))); }

} // namespace

// Posts nothing. MakeCloudObject calls this while it holds the registry's lock, so the order is
// registry first, then this store; code that holds the store's lock must not call CloudObjectOf or
// others that take the registry's, or two threads can block each other.
void ShowKeptCloudSyncState(TDeverirHandle hCloud, const QString& cloudInstanceUuid)
{
  if (hCloud && !cloudInstanceUuid.isEmpty())
    WriteCloudSyncState(hCloud, cloudInstanceUuid);
}

void PublishCloudSyncState(TDeverirHandle context, TDeverirHandle hCloud)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty())
    return;
  // Takes the store's lock itself, so callers have to release theirs before they publish.
  const TSyncStateChanges changes = WriteCloudSyncState(hCloud, uuid);
  if (changes.Pending)
    NotificationPostToContext(context, "DeverirCloudNumberOfPendingChanged", hCloud, CountInfo(changes.PendingCount));
  if (changes.Conflicts)
    NotificationPostToContext(context, "DeverirCloudNumberOfConflictChanged", hCloud, CountInfo(changes.ConflictCount));
}

namespace {

// Keeps the change of the object as pending, or, when the object is in conflict, as the conflict's
// local version (its base stays the one the conflict met), and uploads what is pending when the
// account is signed in.
// refusal, when given, receives the reason the service refused the change for good.
void KeepSyncChange(TDeverirHandle context, TDeverirHandle object, const TSyncPlace& place, const TCloudChange& change,
                    bool isNew = false, QString* refusal = nullptr)
{
  bool inConflict = false;
  {
    const std::lock_guard lock(SyncStore().Lock);
    TSyncState& state = SyncStateOf(place.Uuid);
    // Conflicts are searched first. Only name and content are replaced, so the base revision and
    // the presence flag of the conflict survive further edits.
    if (const qsizetype index = KeptIndexOf(state.Conflicts, place.ObjectUuid); index >= 0) {
      state.Conflicts[index].Change.Name = change.Name;
      state.Conflicts[index].Change.Content = change.Content;
      inConflict = true;
    } else if (const qsizetype pending = KeptIndexOf(state.Pending, place.ObjectUuid); pending >= 0) {
      // The base revision stays that of the first unsent edit: two edits on revision 5 before an
      // upload leave one entry, based on 5, with the second edit's content. The mark for a new
      // object stays as well.
      state.Pending[pending].Change.Name = change.Name;
      state.Pending[pending].Change.Content = change.Content;
    } else {
      state.Pending.append({place.ProjectUuid, change, true, isNew});
    }
    // Written before the upload is tried, so the change is still there when the request fails or
    // the program ends during it.
    SaveSyncState(place.Uuid, state);
  }
  MarkSyncStatus(object, inConflict ? SyncStatusConflict : SyncStatusPending);
  // The local version's time, which the conflict box shows beside the service's.
  TObjectWriter(object).Set(SyncPropsOf(object)->ModifyTime, FileTimeText(QDateTime::currentDateTime()));
  PublishCloudSyncState(context, place.Cloud);
  bool warning = false;
  std::map<QString, QString> refused;
  // A conflict is not sent, since it waits for the user's decision. Signed out, the change just
  // stays pending.
  if (!inConflict && IsCloudSignedIn(place.Uuid))
    UploadPendingCloudChanges(context, place.Cloud, warning, &refused);
  // Only changes the service forbade are in this map. Any other failure leaves refusal empty and
  // the change waiting.
  if (refusal && refused.contains(place.ObjectUuid))
    *refusal = refused.at(place.ObjectUuid);
}

// The change of the object that waits for upload; nothing when none waits.
std::optional<TKeptChange> KeptPendingChange(const TSyncPlace& place)
{
  const std::lock_guard lock(SyncStore().Lock);
  const TSyncState& state = SyncStateOf(place.Uuid);
  if (const qsizetype index = KeptIndexOf(state.Pending, place.ObjectUuid); index >= 0)
    return state.Pending[index];
  return std::nullopt;
}

// The rename the service refused is taken back: the workspace has its old name again, and what
// was pending for it before waits as it did.
void UndoWorkspaceRename(TDeverirHandle context, TDeverirHandle workspace, const TSyncPlace& place,
                         const QString& oldName, const std::optional<TKeptChange>& before)
{
  {
    const std::lock_guard lock(SyncStore().Lock);
    TSyncState& state = SyncStateOf(place.Uuid);
    // Puts back the entry as it was before the rename, older unsent name included, or removes it
    // when nothing had waited then.
    if (const qsizetype index = KeptIndexOf(state.Pending, place.ObjectUuid); index >= 0) {
      if (before)
        state.Pending[index] = *before;
      else
        state.Pending.removeAt(index);
      SaveSyncState(place.Uuid, state);
    }
  }
  SetWorkspaceNames(workspace, oldName);
  // The status follows the restored list. The revision needs no change, as a refused rename made
  // no new one.
  MarkSyncStatus(workspace, before ? SyncStatusPending : SyncStatusReady);
  PublishCloudSyncState(context, place.Cloud);
}

} // namespace

void RegisterCloudSyncKind(const TCloudSyncKind& kind)
{
  // The first registration of a name stands and later ones are ignored. A kind without TakeContent
  // is not accepted, because TakeServerVersion and ApplyKeptCloudChange call it without a test.
  if (!ToldKindNamed(kind.Kind) && kind.TakeContent)
    ToldKinds().push_back(kind);
}

QList<const TCloudSyncKind*> CloudSyncKinds()
{
  QList<const TCloudSyncKind*> kinds;
  for (const TCloudSyncKind& kind : ToldKinds())
    kinds.append(&kind);
  return kinds;
}

TDeverirHandle NewCloudSyncObject(TDeverirHandle project, const TCloudSyncKind& kind, const QString& objectUuid,
                                  const QString& name, const QByteArray& content)
{
  // A kind with its own maker takes over completely, content included; the steps below are for
  // kinds that have none.
  if (kind.NewObject)
    return kind.NewObject(project, objectUuid, name, content);
  const TDeverirHandle object = TObjectWriter(project).NewChild(kind.Props.List, kind.ObjectType);
  // When the content is not taken, the child just added is removed again, so the project's list
  // shows no empty object and the caller gets nil.
  if (kind.TakeContent(object, name, content))
    return object;
  TObjectWriter writer(project);
  RemoveObject(0, writer.Accessor(), kind.Props.List, object, false);
  return 0;
}

void PostCloudSyncListChanged(TDeverirHandle context, TDeverirHandle project, const TCloudSyncKind& kind)
{
  if (kind.ListChanged)
    kind.ListChanged(context, project);
  else
    NotificationPostToContext(context, "ProjectObjectListFetched", project,
                              reinterpret_cast<void*>(static_cast<intptr_t>(kind.ObjectType)));
}

const TCloudSyncKind* CloudSyncKindOfObject(TDeverirHandle object)
{
  const TCloudSyncKind* kind = ToldKindOfType(ObjectTypeOf(object));
  const TDeverirHandle project = ParentOf(object);
  // Unlike SyncPlaceOf this does not ask whether the object is marked as a cloud object.
  // KeepCloudObjectChange relies on that to accept an object that has never been kept before.
  return kind && ObjectTypeOf(project) == ObjectTypeNumber::Project &&
             !ReadText(project, ProjectProp::CloudProjectUUID).isEmpty()
           ? kind
           : nullptr;
}

bool KeepCloudObjectChange(TDeverirHandle context, TDeverirHandle object, const QString& name, const QByteArray& content)
{
  const TCloudSyncKind* kind = CloudSyncKindOfObject(object);
  if (!kind) {
    RefuseSyncStep(u"The object belongs to no cloud project."_s);
    return false;
  }
  // No UUID means the first save. On a second save before the upload this is false, yet the change
  // is still sent as new, because KeepSyncChange leaves the New flag of the waiting entry alone.
  const bool isNew = ReadText(object, kind->Props.ObjectUuid).isEmpty();
  if (isNew) {
    // Has to come before SyncPlaceOf, which gives an empty place for an object without the cloud
    // mark and reads the UUID written here.
    TObjectWriter writer(object);
    writer.Set(kind->Props.IsCloudObject, true);
    // The entry needs some key for lookups and for the file. The upload clears it from what is
    // sent, and TakeNewObjectUuid replaces it with the service's UUID.
    writer.Set(kind->Props.ObjectUuid, u"new-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    writer.Set(kind->Props.Revision, 0);
  }
  const TSyncPlace place = SyncPlaceOf(object);
  if (place.Uuid.isEmpty() || place.ProjectUuid.isEmpty()) {
    RefuseSyncStep(u"The object belongs to no cloud project."_s);
    return false;
  }
  KeepSyncChange(context, object, place,
                 {place.ObjectUuid, kind->Kind, name,
                  ReadPlain<int32_t>(object, kind->Props.Revision).value_or(0), content},
                 isNew);
  return true;
}

void KeepCloudConnectionChange(TDeverirHandle context, TDeverirHandle server)
{
  const TSyncPlace place = SyncPlaceOf(server);
  // A connection outside a cloud project is no error here: the call returns without a reason being
  // filed.
  if (place.Uuid.isEmpty() || place.ProjectUuid.isEmpty() || place.ObjectUuid.isEmpty())
    return;
  KeepSyncChange(context, server, place,
                 {place.ObjectUuid, u"connection"_s, ReadText(server, ServerProp::Name),
                  ReadPlain<int32_t>(server, ServerProp::CloudRevision).value_or(0), LocalSyncContent(server)});
}

bool KeepCloudWorkspaceRename(TDeverirHandle context, TDeverirHandle workspace, const QString& name)
{
  const TSyncPlace place = IsChartsWorkspaceObject(workspace) ? SyncPlaceOf(workspace) : TSyncPlace{};
  if (place.Uuid.isEmpty() || place.ProjectUuid.isEmpty() || place.ObjectUuid.isEmpty()) {
    RefuseSyncStep(u"The workspace belongs to no cloud project."_s);
    return false;
  }
  // The old name and the waiting change are read before the next steps overwrite both;
  // UndoWorkspaceRename needs them if the service refuses.
  const QString oldName = ReadText(workspace, WorkspaceProp::Name);
  const std::optional<TKeptChange> before = KeptPendingChange(place);
  SetWorkspaceNames(workspace, name);
  // No content: the service keeps the workspace's own under the new name.
  QString refusal;
  KeepSyncChange(context, workspace, place,
                 {place.ObjectUuid, u"chartsWorkspace"_s, name,
                  ReadPlain<int32_t>(workspace, WorkspaceProp::CloudRevision).value_or(0), QByteArray()},
                 false, &refusal);
  // Empty also when the upload failed for another reason or the account is signed out. The rename
  // then waits and counts as kept.
  if (refusal.isEmpty())
    return true;
  // Waiting would not help: the service never takes a change from this member.
  UndoWorkspaceRename(context, workspace, place, oldName, before);
  // Filed after the undo, so this is the last reason left on the thread for the caller to read.
  RefuseSyncStep(refusal);
  return false;
}

void DropCloudSyncItem(TDeverirHandle context, TDeverirHandle object)
{
  // Found through the object's parents, so this has to run while the object is still in its
  // project.
  const TSyncPlace place = SyncPlaceOf(object);
  if (place.Uuid.isEmpty())
    return;
  {
    const std::lock_guard lock(SyncStore().Lock);
    TSyncState& state = SyncStateOf(place.Uuid);
    const qsizetype pending = KeptIndexOf(state.Pending, place.ObjectUuid);
    const qsizetype conflict = KeptIndexOf(state.Conflicts, place.ObjectUuid);
    if (pending >= 0)
      state.Pending.removeAt(pending);
    if (conflict >= 0)
      state.Conflicts.removeAt(conflict);
    // Nothing was kept, so neither the file nor the windows need to hear of it.
    if (pending < 0 && conflict < 0)
      return;
    SaveSyncState(place.Uuid, state);
  }
  PublishCloudSyncState(context, place.Cloud);
}

// The return value and the warning answer different questions: true means that each project's
// request got an answer, while warning tells that some change was not taken. A conflict therefore
// gives true with a warning.
bool UploadPendingCloudChanges(TDeverirHandle context, TDeverirHandle hCloud, bool& warning,
                               std::map<QString, QString>* refused)
{
  warning = false;
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty()) {
    RefuseSyncStep(u"The cloud account is not known."_s);
    return false;
  }
  std::map<QString, QList<TCloudChange>> byProject;
  // The local keys of the new objects among them, by project and place in its list.
  std::map<QString, std::map<qsizetype, QString>> newKeys;
  {
    const std::lock_guard lock(SyncStore().Lock);
    // Entering the UUID is the claim. If another thread has it, this call sends nothing and
    // returns true without a warning; WaitForCloudUploads is the way to learn when that upload is
    // over.
    if (!SyncStore().Uploading.insert(uuid).second)
      return true;
    // What is sent is fixed under the same lock as the claim. Changes kept from here on stay in
    // the list and are not part of this upload.
    for (const TKeptChange& kept : SyncStateOf(uuid).Pending) {
      QList<TCloudChange>& changes = byProject[kept.ProjectUuid];
      changes.append(kept.Change);
      if (kept.New) {
        // Once its UUID is cleared, a new object is known only by its place in the list. For
        // changes a, new-x, b the map holds 1 for new-x, the service gets a, an empty UUID and b,
        // and the second result is matched back to new-x.
        newKeys[kept.ProjectUuid][changes.size() - 1] = kept.Change.ObjectUuid;
        changes.last().ObjectUuid.clear();
      }
    }
  }
  bool sent = true;
  QStringList failures;
  // The counts are told once the operation ended, so that what reloads on them no longer sees
  // the upload running.
  std::optional<TOperationScope> operation;
  operation.emplace(context, u"UploadPending"_s, hCloud);
  for (const auto& [project, changes] : byProject) {
    const std::optional<QList<TCloudUploadResult>> results = UploadCloudChanges(uuid, project, changes);
    if (!results) {
      sent = false;
      // Read at once, because later calls on this thread can replace its last error.
      const QString reason = PeekCloudError(LastCloudErrorTicket());
      // A forbidden change is worded without the promise of a next upload, and its reason goes to
      // the caller by the key the local object carries, which for a new object is its local key.
      const bool forbidden = LastCloudFailureCode() == u"forbidden"_s;
      for (qsizetype i = 0; i < changes.size(); ++i) {
        const QString& name = changes[i].Name;
        failures.append(forbidden ? u"%1: not uploaded: %2"_s.arg(name, reason)
                                  : u"%1: not uploaded, it waits for the next upload: %2"_s.arg(name, reason));
        if (forbidden && refused)
          refused->emplace(newKeys[project].contains(i) ? newKeys[project].at(i) : changes[i].ObjectUuid, reason);
      }
      // The changes of one project that could not be sent do not hold back those of the others.
      continue;
    }
    for (qsizetype i = 0; i < changes.size() && i < results->size(); ++i) {
      const TCloudUploadResult& result = (*results)[i];
      warning = warning || !result.Ok;
      const QString newKey = newKeys[project].contains(i) ? newKeys[project].at(i) : QString();
      if (!newKey.isEmpty()) {
        TakeNewObjectUuid(hCloud, uuid, project, changes[i], newKey, result);
        continue;
      }
      const TDeverirHandle object = LocalCloudObject(hCloud, project, changes[i].Kind, changes[i].ObjectUuid);
      // The object may be gone from the project by now; the answer then has no local object to
      // mark.
      if (!object)
        continue;
      if (result.Ok) {
        MarkSyncStatus(object, SyncStatusReady, result.Revision, true);
        // A new name alone leaves what an open window of the workspace shows as the service has it.
        if (IsChartsWorkspaceObject(object) && changes[i].Content.isEmpty())
          AdvanceOpenCloudWorkspaces(context, object, changes[i].BaseRevision, result.Revision);
      } else if (result.Conflict || result.Gone) {
        // The revision is left alone, so the local version keeps its base. A failure of another
        // sort does not come here, and the object stays pending.
        MarkSyncStatus(object, SyncStatusConflict, std::nullopt, !result.Gone);
        NotificationPostToContext(context, "DeverirCloudSaveFileConflict", object, SyncObjectInfo(object));
      }
    }
  }
  {
    const std::lock_guard lock(SyncStore().Lock);
    TSyncState& state = SyncStateOf(uuid);
    // The reasons become the last upload result, which the publishing below copies onto the cloud
    // object.
    if (!failures.isEmpty()) {
      state.LastResult = failures.join(u'\n');
      state.LastTime = QDateTime::currentSecsSinceEpoch();
      SaveSyncState(uuid, state);
    }
    // Each path after the claim has to reach this line: a return in between would leave the UUID
    // entered, so later uploads would send nothing and waits would not end by themselves.
    SyncStore().Uploading.erase(uuid);
  }
  operation.reset();
  SyncStore().UploadEnded.notify_all();
  warning = warning || !sent;
  PublishCloudSyncState(context, hCloud);
  return sent;
}

void EndCloudUploadWait(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(SyncStore().Lock);
  // The cancel mark does not go away by itself. Unless it is removed before the next wait,
  // WaitForCloudUploads returns false at once.
  SyncStore().WaitsCancelled.erase(cloudInstanceUuid);
}

bool WaitForCloudUploads(const QString& cloudInstanceUuid)
{
  std::unique_lock lock(SyncStore().Lock);
  TSyncStore& store = SyncStore();
  // One condition serves all instances, so a wake-up may concern another one and the test runs
  // again each time. With no upload running the wait ends immediately.
  store.UploadEnded.wait(lock, [&] {
    return !store.Uploading.contains(cloudInstanceUuid) || store.WaitsCancelled.contains(cloudInstanceUuid);
  });
  // A cancel counts even when the upload ended at the same moment.
  return !store.WaitsCancelled.contains(cloudInstanceUuid);
}

void CancelCloudUploadWait(const QString& cloudInstanceUuid)
{
  {
    // The mark is set under the lock before the wake-up, so a waiter between its test and its
    // sleep cannot miss it.
    const std::lock_guard lock(SyncStore().Lock);
    SyncStore().WaitsCancelled.insert(cloudInstanceUuid);
  }
  SyncStore().UploadEnded.notify_all();
}

// Lays the kept local version over whatever the object holds now and marks it to match. False
// means that nothing is kept for it or that its content was not taken.
bool ApplyKeptCloudChange(TDeverirHandle server)
{
  const TSyncPlace place = SyncPlaceOf(server);
  if (place.Uuid.isEmpty() || place.ObjectUuid.isEmpty())
    return false;
  std::optional<TKeptChange> kept;
  bool conflict = false;
  {
    // Copied under the lock and applied after it, because filling an object can call code of
    // another kind.
    const std::lock_guard lock(SyncStore().Lock);
    const TSyncState& state = SyncStateOf(place.Uuid);
    if (const qsizetype index = KeptIndexOf(state.Conflicts, place.ObjectUuid); index >= 0) {
      kept = state.Conflicts[index];
      conflict = true;
    } else if (const qsizetype pending = KeptIndexOf(state.Pending, place.ObjectUuid); pending >= 0) {
      kept = state.Pending[pending];
    }
  }
  if (!kept)
    return false;
  if (const TCloudSyncKind* kind = ToldKindOfType(ObjectTypeOf(server))) {
    if (!kind->TakeContent(server, kept->Change.Name, kept->Change.Content))
      return false;
  } else if (IsChartsWorkspaceObject(server)) {
    // Only the name is laid over, since a kept workspace rename has no content.
    SetWorkspaceNames(server, kept->Change.Name);
  } else {
    FillConnectionFromJson(server, QJsonDocument::fromJson(kept->Change.Content).object());
    TObjectWriter(server).Set(ServerProp::Name, kept->Change.Name);
  }
  // Presence on the service is written for a conflict alone, where the service's answer was
  // recorded; for a pending change the object keeps what it has.
  MarkSyncStatus(server, conflict ? SyncStatusConflict : SyncStatusPending, std::nullopt,
                 conflict ? std::optional<bool>(kept->OnServer) : std::nullopt);
  return true;
}

void ReloadCloudSyncStates()
{
  const std::lock_guard lock(SyncStore().Lock);
  // An empty state has Loaded false, so the next use of an instance reads its file again. Running
  // uploads and cancelled waits are held elsewhere and stay.
  for (auto& [uuid, state] : SyncStore().ByUuid)
    state = TSyncState{};
}

bool FetchCloudObjectSyncInfo(TDeverirHandle object)
{
  const TSyncPlace place = SyncPlaceOf(object);
  const std::optional<TKeptChange> kept = place.Uuid.isEmpty() ? std::nullopt : KeptConflict(place);
  // True without a request, as there is nothing to compare: the object is in no conflict, or the
  // service has it no longer.
  if (!kept || !kept->OnServer)
    return true;
  const std::optional<QList<TCloudServerVersion>> versions =
    FetchCloudServerVersions(place.Uuid, place.ProjectUuid, {{place.ObjectUuid, kept->Change.BaseRevision}});
  if (!versions)
    return false;
  const TSyncProps& props = *SyncPropsOf(object);
  TObjectWriter writer(object);
  writer.Set(props.ExistInServer, true);
  // One object was asked for. When the service lists no version for it, the user and time shown
  // before stay.
  for (const TCloudServerVersion& version : *versions) {
    writer.Set(props.ModifiedUser, version.UpdatedBy);
    writer.Set(props.ModifiedUserUuid, version.UpdatedByUuid);
    writer.Set(props.ModifiedTime, int64_t(version.UpdatedAt));
  }
  return true;
}

bool ResolveCloudConflict(TDeverirHandle context, TDeverirHandle object, TCloudKeep keep, const QString& newName,
                          TDeverirHandle* newObject)
{
  // Cleared first, so each refusal below leaves the caller with nil instead of an old handle.
  if (newObject)
    *newObject = 0;
  const TSyncPlace place = SyncPlaceOf(object);
  const std::optional<TKeptChange> kept = place.Uuid.isEmpty() ? std::nullopt : KeptConflict(place);
  if (!kept) {
    RefuseSyncStep(u"The object is in no conflict."_s);
    return false;
  }
  if (!kept->OnServer) {
    RefuseSyncStep(u"\"%1\" is no longer on the cloud service: upload it again."_s.arg(kept->Change.Name));
    return false;
  }
  if (keep == TCloudKeep::Both && newName.trimmed().isEmpty()) {
    RefuseSyncStep(u"The copy to keep needs a name."_s);
    return false;
  }
  // Picked by the numeric value of keep, so the order of these words has to follow the values of
  // TCloudKeep.
  static const char* const keeps[] = {"server", "local", "both"};
  // The request names the revision the service holds at this moment, not the one the conflict was
  // met at, so the decision applies to the current version.
  const TCloudResolveRequest request{QString::fromLatin1(keeps[int(keep)]), ServerRevisionNow(place, *kept),
                                     kept->Change.Content, newName.trimmed(), kept->Change.Name};
  const std::optional<TCloudResolution> resolution =
    ResolveCloudConflictOnService(place.Uuid, place.ProjectUuid, place.ObjectUuid, request);
  // Nothing local has changed up to here, so a failed request leaves the conflict ready to be
  // resolved again.
  if (!resolution)
    return false;
  if (keep == TCloudKeep::Local) {
    // The object already holds the local version, so only status and revision move. The other
    // choices load the service's version into it.
    MarkSyncStatus(object, SyncStatusReady, resolution->Object.Revision, true);
    // A workspace's new version on the service keeps the service's content under the local name:
    // its details and the size of the copy here are that version's.
    if (IsChartsWorkspaceObject(object))
      SetCloudWorkspaceVersion(object, resolution->Object);
  } else if (!TakeServerVersion(place, object, resolution->Object)) {
    return false;
  }
  if (keep == TCloudKeep::Both && resolution->NewObject) {
    // With both kept, the object itself becomes the service's version and the local one lives on
    // in this new object beside it.
    const TDeverirHandle copy = AddKeptCopy(*kept, ParentOf(object), *resolution->NewObject);
    if (newObject)
      *newObject = copy;
  }
  // Dropped only after the object took the outcome; dropping it earlier would lose the local
  // version if that step failed.
  DropKeptConflict(place);
  PostObjectListChanged(context, object);
  PublishCloudSyncState(context, place.Cloud);
  return true;
}

bool ReuploadCloudObject(TDeverirHandle context, TDeverirHandle object)
{
  const TSyncPlace place = SyncPlaceOf(object);
  const std::optional<TKeptChange> kept = place.Uuid.isEmpty() ? std::nullopt : KeptConflict(place);
  if (!kept || kept->OnServer) {
    RefuseSyncStep(u"The object is still on the cloud service."_s);
    return false;
  }
  // A copy to send. The kept change is still needed afterwards for its base revision.
  TCloudChange change = kept->Change;
  // A renamed workspace kept no content of its own: it goes up as the cache holds the revision it
  // was renamed from.
  if (change.Content.isEmpty() && IsChartsWorkspaceObject(object))
    change.Content = CachedCloudWorkspaceContent(place.Uuid, place.ProjectUuid, place.ObjectUuid, change.BaseRevision)
                       .value_or(QByteArray());
  // Neither the kept change nor the cache has content, and an empty object must not be created on
  // the service in its place.
  if (change.Content.isEmpty()) {
    RefuseSyncStep(u"\"%1\" is no longer on the cloud service, and its content is not kept here to upload again."_s.arg(
      kept->Change.Name));
    return false;
  }
  // No UUID and base revision 0 make this the upload of a new object, which gets a UUID from the
  // service.
  change.ObjectUuid.clear();
  change.BaseRevision = 0;
  const std::optional<QList<TCloudUploadResult>> results = UploadCloudChanges(place.Uuid, place.ProjectUuid, {change});
  if (!results || results->isEmpty())
    return false;
  const TCloudUploadResult& result = results->first();
  if (!result.Ok) {
    RefuseSyncStep(result.Message);
    return false;
  }
  // The place was read before this and still has the old UUID, which is what DropKeptConflict
  // below needs to find the entry.
  TObjectWriter(object).Set(SyncPropsOf(object)->ObjectUuid, result.ObjectUuid);
  MarkSyncStatus(object, SyncStatusReady, result.Revision, true);
  // What went up is what an open window of the workspace shows.
  if (IsChartsWorkspaceObject(object))
    AdvanceOpenCloudWorkspaces(context, object, kept->Change.BaseRevision, result.Revision);
  DropKeptConflict(place);
  PublishCloudSyncState(context, place.Cloud);
  return true;
}

bool ReloadCloudObject(TDeverirHandle context, TDeverirHandle object)
{
  const TSyncPlace place = SyncPlaceOf(object);
  if (place.Uuid.isEmpty() || place.ProjectUuid.isEmpty() || place.ObjectUuid.isEmpty()) {
    RefuseSyncStep(u"The object belongs to no cloud project."_s);
    return false;
  }
  // Only an object with nothing unsent is reloaded, since taking the service's version would
  // overwrite the local one.
  if (ReadPlain<int32_t>(object, SyncPropsOf(object)->SyncStatus).value_or(SyncStatusReady) != SyncStatusReady) {
    RefuseSyncStep(u"A change made here waits for upload or is in conflict with the service's version: upload or "
                   u"resolve it first."_s);
    return false;
  }
  TCloudObject version;
  // Called for the version it fills in; TakeServerVersion decides by kind whether content has to
  // be loaded into the object.
  if (!FetchCloudObjectContent(place.Uuid, place.ProjectUuid, place.ObjectUuid, &version))
    return false;
  if (!TakeServerVersion(place, object, version))
    return false;
  PostObjectListChanged(context, object);
  return true;
}

bool UploadCloudObjects(TDeverirHandle context, const QList<TDeverirHandle>& objects)
{
  // Each object as the call found it: an upload below may put another of them in conflict, which
  // is then the user's to resolve, never overwritten here.
  QList<std::pair<TDeverirHandle, int32_t>> states;
  // All objects are checked before the first is sent, so one that belongs to no cloud project
  // stops the call while nothing has changed.
  for (const TDeverirHandle object : objects) {
    const TSyncProps* props = SyncPropsOf(object);
    if (!props || SyncPlaceOf(object).Uuid.isEmpty()) {
      RefuseSyncStep(u"The object belongs to no cloud project."_s);
      return false;
    }
    states.append({object, ReadPlain<int32_t>(object, props->SyncStatus).value_or(SyncStatusReady)});
  }
  // An empty list gives false, since nothing was uploaded.
  bool all = !objects.isEmpty();
  // A set, so several pending objects of one cloud lead to a single upload, which sends everything
  // pending there and not just the chosen objects.
  std::set<TDeverirHandle> clouds;
  for (const auto& [object, status] : states) {
    if (status == SyncStatusPending)
      clouds.insert(SyncPlaceOf(object).Cloud);
    else if (status == SyncStatusConflict)
      all = (ReadPlain<bool>(object, SyncPropsOf(object)->ExistInServer).value_or(true)
               ? ResolveCloudConflict(context, object, TCloudKeep::Local, QString(), nullptr)
               : ReuploadCloudObject(context, object)) &&
            all;
  }
  for (const TDeverirHandle cloud : clouds) {
    bool warning = false;
    // The call stands before the && so that it runs even after an earlier failure; the other order
    // would skip the remaining clouds.
    all = UploadPendingCloudChanges(context, cloud, warning) && all;
  }
  // The upload returns true for an object that ended in conflict and also when another thread was
  // already uploading. Only a status of ready proves that a change went through, so each formerly
  // pending object is read again.
  for (const auto& [object, status] : states)
    if (status == SyncStatusPending)
      all =
        all && ReadPlain<int32_t>(object, SyncPropsOf(object)->SyncStatus).value_or(SyncStatusReady) == SyncStatusReady;
  return all;
}

} // namespace Engine
