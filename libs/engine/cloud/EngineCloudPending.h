// Pending uploads and conflicts of the cloud accounts: a change the program made to an object of a
// cloud project (a connection's settings, a charts workspace's name, an object of a kind another
// wing told, such as a snippet or a saved AI Action) is kept here until the service took it. A change
// that cannot be sent now (no answer, the service down) stays pending and goes with the next
// upload: "Upload Now", the sync at sign-in, and the account's watch every poll. A change the
// service refuses because its object moved on there (the upload's base revision is not the
// service's) becomes a conflict that keeps the local version until the user resolves it; one whose
// object is no longer on the service too, waiting to be uploaded again. The last upload's result
// (a line per object) and its time are kept as well.
//
// All of it is kept per cloud instance in the data folder (cloud-sync/<instance UUID>.json,
// readable by the user only), so that nothing waiting is lost when the program ends. Contents are
// what the upload sends: a connection without any of its secrets.
//
// The cloud object's properties PendingCount, ConflictCount, LastUploadResult and
// LastUploadResultUnixTimestamp follow, and each change of a count posts
// "DeverirCloudNumberOfPendingChanged" or "DeverirCloudNumberOfConflictChanged" with the cloud
// object as subject and the new count as user information. An upload that meets a conflict posts "DeverirCloudSaveFileConflict" with the
// object in conflict as subject and as user information.
//
// Requests run on the calling thread and wait for the service: callers use workers. Every function
// may be called from any thread.
#pragma once

#include "cloud/EngineCloudAccounts.h"

#include "cc_engine.h"

#include <QList>
#include <QString>

#include <map>

namespace Engine {

// One object waiting for upload or in conflict.
struct TCloudSyncItem {
  QString ProjectUuid;
  QString ObjectUuid;
  QString Kind;
  QString Name;
  // The revision the local version was made from.
  int32_t BaseRevision = 0;
  // For a conflict: whether the object is still on the service.
  bool OnServer = true;
};

// The numbers of the properties the store reads and writes of one kind of object; List is the
// project's list that holds objects of the kind, ModifyTime the local version's time.
struct TCloudSyncProps {
  int32_t List, IsCloudObject, ObjectUuid, Revision, SyncStatus, ExistInServer, ModifiedUser, ModifiedUserUuid,
    ModifiedTime, ModifyTime;
};

// A kind of object of a cloud project kept here besides connections and charts workspaces, told
// by the wing that owns its objects: its kind text on the service, its object type, its
// properties, and how an object takes a version's name and content (the service's, or the local
// one kept), false with the reason as the thread's last cloud error when it cannot. The sync
// brings such objects down (EngineCloudSync.h).
//
// A wing whose objects are more than a child of the list may tell two hooks more. NewObject makes
// the project's local copy of the service's object of that UUID (nil, with the reason, when the
// content cannot be taken), so that one copy is kept when the sync and a save of the same new
// object meet; without it the copy is a new child of the list that takes the content. ListChanged
// tells that the project's list of the kind changed; without it "ProjectObjectListFetched" is
// posted with the kind's object type as user information.
struct TCloudSyncKind {
  QString Kind;
  int32_t ObjectType = 0;
  TCloudSyncProps Props{};
  bool (*TakeContent)(TDeverirHandle object, const QString& name, const QByteArray& content) = nullptr;
  TDeverirHandle (*NewObject)(TDeverirHandle project, const QString& objectUuid, const QString& name,
                              const QByteArray& content) = nullptr;
  void (*ListChanged)(TDeverirHandle context, TDeverirHandle project) = nullptr;
};
// Kinds are told once, before any object of theirs is kept (at the owning wing's load).
void RegisterCloudSyncKind(const TCloudSyncKind& kind);
QList<const TCloudSyncKind*> CloudSyncKinds();
// The project's local copy of the service's object of the kind, through the kind's hook: nil, with
// nothing left in the list, when the copy cannot take the name and content.
TDeverirHandle NewCloudSyncObject(TDeverirHandle project, const TCloudSyncKind& kind, const QString& objectUuid,
                                  const QString& name, const QByteArray& content);
// Tells the context's observers that the project's list of the kind changed, through the kind's hook.
void PostCloudSyncListChanged(TDeverirHandle context, TDeverirHandle project, const TCloudSyncKind& kind);
// The object's kind when it is of a told kind and lies in a cloud project.
const TCloudSyncKind* CloudSyncKindOfObject(TDeverirHandle object);
// Keeps the local version of an object of a told kind (its name, and its content as the service keeps it) as a
// pending change, or as a conflict's local version, and uploads what is pending when the account
// is signed in, as KeepCloudConnectionChange does. An object the service does not have yet (no
// cloud object UUID) is given a local key and uploaded as a new object, which then takes the
// service's UUID. False, with the reason as the thread's last cloud error, for an object of no
// cloud project.
bool KeepCloudObjectChange(TDeverirHandle context, TDeverirHandle object, const QString& name, const QByteArray& content);

// Notes what an upload to the project did (UploadCloudChanges calls it): the last result and its
// time, the changes taken off the pending list, the refused ones kept as conflicts.
void RecordCloudUpload(const QString& cloudInstanceUuid, const QString& projectUuid, const QList<TCloudChange>& changes,
                       const QList<TCloudUploadResult>& results);
QString CloudLastUploadResult(const QString& cloudInstanceUuid);
// Seconds since 1970 UTC; 0 before any upload.
int64_t CloudLastUploadTime(const QString& cloudInstanceUuid);
QList<TCloudSyncItem> CloudPendingItems(const QString& cloudInstanceUuid);
QList<TCloudSyncItem> CloudConflictItems(const QString& cloudInstanceUuid);
// The objects in conflict as the service now holds them, a line each (a request per project).
std::optional<QString> FetchCloudConflictDetails(const QString& cloudInstanceUuid);

// Keeps the saved connection of a cloud project as a pending change (or, when it is in conflict,
// as the conflict's local version) and uploads what is pending when the account is signed in.
void KeepCloudConnectionChange(TDeverirHandle context, TDeverirHandle server);
// Keeps a cloud charts workspace's new name (its local name at once) as a pending change, uploaded
// as KeepCloudConnectionChange's is; false, with the reason as the thread's last cloud error, for
// a workspace of no cloud project and for a name the service refuses to take from the user at all,
// which the workspace then gives up for the name it had.
bool KeepCloudWorkspaceRename(TDeverirHandle context, TDeverirHandle workspace, const QString& name);
// The object's waiting change or conflict is dropped (the object left its project).
void DropCloudSyncItem(TDeverirHandle context, TDeverirHandle object);
// Uploads what is pending under the operation "UploadPending" on the cloud object. False when a
// change could not be sent; warning tells whether anything was left to report (a change not
// sent, refused or in conflict). An upload already running for the account leaves this one out.
// refused, when given, receives the changes the service refuses to take from the user at all
// (forbidden), by object UUID (a new object's local key), with the service's reason; they stay
// pending.
bool UploadPendingCloudChanges(TDeverirHandle context, TDeverirHandle hCloud, bool& warning,
                               std::map<QString, QString>* refused = nullptr);
// Waits until no upload runs for the account (a sign-out waits for the sync to complete); false
// when CancelCloudUploadWait asked the wait to stop, also before it began. EndCloudUploadWait,
// when the sign-out is over, clears that ask.
bool WaitForCloudUploads(const QString& cloudInstanceUuid);
void CancelCloudUploadWait(const QString& cloudInstanceUuid);
void EndCloudUploadWait(const QString& cloudInstanceUuid);
// The cloud object's counts and last result as the store holds them, told when they changed; a
// count's notice carries the new count as its user information.
void PublishCloudSyncState(TDeverirHandle context, TDeverirHandle hCloud);
// The same without telling anyone: a cloud object made at the program's start, or whose session
// begins, shows what the last run left waiting and in conflict from its first read on.
void ShowKeptCloudSyncState(TDeverirHandle hCloud, const QString& cloudInstanceUuid);

// A connection, a charts workspace (or an object of a told kind) that the sync made or refreshed from the service's version takes the local version
// kept for it (a change waiting for upload, or a conflict's local side) with its state, so that a
// change made before the program ended is not lost under the service's version; false when
// nothing is kept for it.
bool ApplyKeptCloudChange(TDeverirHandle server);
// Forgets the states read so far: each is read from its file again at its next use, as when the
// program starts.
void ReloadCloudSyncStates();

// The service's version of an object in conflict into its properties (modifying user, time,
// whether it is still there); true without a request for an object in no conflict.
bool FetchCloudObjectSyncInfo(TDeverirHandle object);
enum class TCloudKeep { Server, Local, Both };
// Resolves the object's conflict as chosen; Both gives the new object of the new name.
bool ResolveCloudConflict(TDeverirHandle context, TDeverirHandle object, TCloudKeep keep, const QString& newName,
                          TDeverirHandle* newObject);
// Uploads an object the service no longer has as a new object of its project.
bool ReuploadCloudObject(TDeverirHandle context, TDeverirHandle object);
// The object takes the service's version as it is now (a charts workspace its name and revision,
// its content read at that revision when it is opened next). Refused, with the reason as the
// thread's last cloud error, for an object of no cloud project, one gone from the service, and
// one whose own change waits for upload or is in conflict: that change is the user's to resolve.
bool ReloadCloudObject(TDeverirHandle context, TDeverirHandle object);
// Uploads each object as its state was when the call began: a pending one with the rest of its
// account's pending changes (false when it is still not taken), one gone from the service again,
// one in conflict keeping the local version; one with nothing to upload is left as it is. An
// object that an upload of this call puts in conflict stays so.
bool UploadCloudObjects(TDeverirHandle context, const QList<TDeverirHandle>& objects);

} // namespace Engine
