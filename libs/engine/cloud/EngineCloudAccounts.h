// The cloud accounts, one per cloud instance: the sign-in conversation (password, two-factor
// code, agreement), the session, and the account's data on the service (user, avatar, plan and
// quota, projects, members, objects, uploads, activities), with the cache folder of each instance.
//
// Every request runs on the calling thread and waits for the service: callers use workers.
// A request that fails answers false (or nothing) and leaves its message's ticket as the
// thread's last cloud error (EngineCloudErrors.h). Texts a user typed are checked before any
// request. A session the service no longer accepts ends the session at once (IsCloudSessionExpired)
// and is never retried. Each request belongs to the session it was sent for: an answer that comes
// after that session ended (signed out, or followed by another) is dropped, and a refusal of a
// session being signed out is the sign-out's. A sign-in conversation's late steps are dropped the
// same way once another sign-in began. The session token is kept enciphered under the key of the saved passwords
// in a file only the user may read; the password is never kept.
#pragma once

#include "cloud/EngineCloudClient.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Engine {

struct TCloudUser {
  QString UserUuid;
  QString UserId;
  QString FirstName;
  QString LastName;
  QString Email;
  int32_t AvatarRevision = 0;
};

// The last time the account went past its plan's units, as the service tells it with the user.
struct TCloudUsageExceedHistory {
  // As the usage's status: 2 the limit reached, 1 almost full; -1 when the account never did.
  int32_t Status = -1;
  // Unix seconds; 0 for none.
  int64_t Time = 0;
  // Whether the user has seen it; a history that is not there counts as seen.
  bool Read = true;
  bool operator==(const TCloudUsageExceedHistory&) const = default;
};

struct TCloudQuota {
  QString Plan;
  int64_t StorageUsedBytes = 0;
  // -1: no limit.
  int64_t StorageQuotaBytes = -1;
  int32_t ProjectsUsed = 0;
  int32_t ProjectsQuota = -1;
  int32_t MembersPerProjectQuota = -1;
  // The storage in units as the service counts it ("usage" of the quota answer).
  QJsonObject Usage;
};

// The rights in a project: none, read, write, manage, full (the owner's).
enum TCloudRights : int32_t { CloudRightsNone = 0, CloudRightsRead = 1, CloudRightsWrite = 2, CloudRightsManage = 3,
                              CloudRightsFull = 4 };

struct TCloudProject {
  QString ProjectUuid;
  QString Name;
  QString OwnerUuid;
  int32_t Rights = CloudRightsNone;
};

struct TCloudMember {
  QString UserUuid;
  QString UserId;
  QString FirstName;
  QString LastName;
  int32_t Rights = CloudRightsNone;
  bool Registered = false;
};

struct TCloudCandidate {
  QString UserUuid;
  QString UserId;
  QString FirstName;
  QString LastName;
};

// A member to add (by user ID) or to change (by user UUID), with the rights to give.
struct TCloudMemberEntry {
  QString User;
  int32_t Rights = CloudRightsRead;
};

struct TCloudObject {
  QString ObjectUuid;
  QString Kind; // "connection", "chartsWorkspace" or "snippet"
  QString Name;
  int32_t Revision = 0;
  int64_t UpdatedAt = 0;
  // The group of the project the object is in; empty for none.
  QString GroupUuid;
  // When it was made (unix seconds, 0: not told), its content's size in bytes (-1: not told), and
  // the user ID and UUID of whoever changed it last (empty: not told).
  int64_t CreatedAt = 0;
  int64_t Size = -1;
  QString UpdatedBy;
  QString UpdatedByUuid;
};

// A group of a project's objects of one kind ("chartsWorkspace").
struct TCloudGroup {
  QString GroupUuid;
  QString Name;
  QString Kind;
};

// A local change waiting for upload: an object the service has (its UUID and the revision it was
// made from) or a new one (no UUID).
struct TCloudChange {
  QString ObjectUuid;
  QString Kind;
  QString Name;
  int32_t BaseRevision = 0;
  QByteArray Content;
};

struct TCloudUploadResult {
  QString ObjectUuid;
  bool Ok = false;
  // Refused because the service's revision is not the change's base revision.
  bool Conflict = false;
  // Refused because the object is no longer on the service.
  bool Gone = false;
  int32_t Revision = 0;
  QString Message;
};

// Superseded: the step belonged to a sign-in conversation that another sign-in replaced (or that
// ended); nothing of it was used and nothing is to be told. The e-mail and password outcomes end
// the conversation without a session: the user verifies the e-mail address, or sets a password on
// the service's web page, and signs in again.
enum class TCloudSignInResult { SignedIn, TwoFactorRequired, AgreementRequired, Failed, Expired, Maintenance, Declined,
                                Superseded, VerifyEmailRequired, FirstTimePasswordRequired, PasswordUpdateRequired };

// Where a sign-in stands after a step.
struct TCloudSignInStep {
  TCloudSignInResult Result = TCloudSignInResult::Failed;
  // The ticket of the message of a step that did not sign in.
  int32_t Ticket = 0;
  int32_t TwoFactorMethod = 0;
  QString MaskedInfo;
  int64_t ResendIntervalSeconds = 0;
  QString AgreementUrl;
  // Where the password is set (an http or https address) for the password outcomes.
  QString PasswordUrl;
  // The conversation the step belongs to.
  uint64_t Conversation = 0;
};

enum class TCloudActivityPage { Newest, Older, Newer };

// The names an instance's information gives: "company" and "name".
struct TCloudInstanceServerInfo {
  QString CompanyName;
  QString ServerName;
};

// Adds the instance or changes where it answers; its session (if any) stays.
void DefineCloudInstance(const TCloudInstance& instance);
std::optional<TCloudInstance> CloudInstanceOf(const QString& cloudInstanceUuid);
// The public cloud's address; empty (the default) leaves no public cloud service, and its
// sign-in says so without a request.
void SetPublicCloudAddress(const QString& address);

// Whether a session is held; a session from an earlier run, kept in the token file, counts.
bool IsCloudSignedIn(const QString& cloudInstanceUuid);
bool IsCloudUnderMaintenance(const QString& cloudInstanceUuid);
// Whether the last session ended because the service stopped accepting it.
bool IsCloudSessionExpired(const QString& cloudInstanceUuid);
// The protocol's error code of the last call of this thread that the service (or the client)
// refused ("quota_exceeded", "forbidden", ...); empty after a success.
QString LastCloudFailureCode();
// The user data of the signed-in account, as last fetched (or read from the cache).
std::optional<TCloudUser> CloudSignedInUser(const QString& cloudInstanceUuid);
// The user of the last session as the cache keeps it, also after that session ended.
std::optional<TCloudUser> CloudLastUser(const QString& cloudInstanceUuid);

// The instance's name, company and addresses (GET /instance); also notes maintenance and keeps
// the names for CloudInstanceServerInfo.
std::optional<QJsonObject> FetchCloudInstanceInfo(const QString& cloudInstanceUuid);
// The instance's names as its last answered information gave them (empty texts where it named
// none). Sends nothing: an instance whose information was never answered since it was defined, or
// since its address changed, fails with its reason (the thread's last error ticket).
std::optional<TCloudInstanceServerInfo> CloudInstanceServerInfo(const QString& cloudInstanceUuid);
// The instance's own avatar as the cache keeps it (a PNG file); empty when none is. Sends nothing.
QString CachedCloudInstanceAvatar(const QString& cloudInstanceUuid);
// Brings the cached avatar of the instance in step with the revision its information names
// ("avatarRevision", 0 for none): fetched (GET /instance/avatar, open) when that revision is not
// the one cached, any other revision's file removed. A failed fetch keeps what is cached and
// leaves no error behind. The avatar is the instance's, not an account's: it is kept while
// signed out too.
void SyncCloudInstanceAvatar(const QString& cloudInstanceUuid, const QJsonObject& info);
// Whether the instance's last fetched information lists the feature (by its service name);
// false before any fetch.
bool CloudInstanceOffers(const QString& cloudInstanceUuid, const QString& feature);

TCloudSignInStep CloudSignIn(const QString& cloudInstanceUuid, const QString& deverirID, const QString& password);
// Each goes on with the conversation the reference names (CloudSignInConversation), nil for the
// one in progress; a conversation that is no longer in progress fails without a request.
TCloudSignInStep CloudSignInTwoFactor(const QString& cloudInstanceUuid, const QString& code,
                                      const void* conversation = nullptr);
// The new resend interval comes back in the step (TwoFactorRequired) on success.
TCloudSignInStep CloudResendTwoFactorCode(const QString& cloudInstanceUuid, const void* conversation = nullptr);
TCloudSignInStep CloudAcceptAgreement(const QString& cloudInstanceUuid, bool accept,
                                      const void* conversation = nullptr);
// Sends the verification e-mail of the user ID again (a request that needs no session); false
// with its ticket when the ID is no user ID or the service refused.
bool ResendCloudVerifyEmail(const QString& cloudInstanceUuid, const QString& userId);
// Always Failed: the program has no browser hand-back for identity providers.
TCloudSignInStep CloudSignInIdentityProvider(const QString& cloudInstanceUuid, int32_t provider);
// Ends the session on the service and here. When the service cannot be told (unreachable, in
// maintenance, an error), the session still ends here, and the thread's last error ticket holds
// the notice for the user (0 when the service was told). False only for an unknown instance or a
// cancelled sign-out, the session kept.
bool CloudSignOut(const QString& cloudInstanceUuid);
// The references the sign-in notifications carry, good for the process: the account's sign-in
// session, and a sign-in conversation (whose last demand for a two-factor code
// CloudTwoFactorOfReference reads). Unknown references give nothing.
void* CloudSignInSession(const QString& cloudInstanceUuid);
// The reference of the sign-in conversation a step belongs to (nil for none);
// CloudInstanceOfSignInSession names its instance while it is in progress.
void* CloudSignInConversation(const TCloudSignInStep& step);
QString CloudInstanceOfSignInSession(const void* session);
// The session held now (0 for none).
uint64_t CloudSessionOf(const QString& cloudInstanceUuid);
// True once for each session that ended because the service no longer accepted it, while the
// account is still without a session: the caller that takes it tells the windows. A session
// signed out, or followed by a new sign-in, has nothing to tell.
bool TakeUntoldCloudExpiry(const QString& cloudInstanceUuid);
std::optional<TCloudSignInStep> CloudTwoFactorOfReference(const void* reference);

// Stops the requests of the instance now running on any thread; each fails as cancelled.
void CancelCloudRequests(const QString& cloudInstanceUuid);
// Tags the calling thread's following requests (0: none), of any instance.
void SetThreadCloudRequestTag(uint64_t tag);
// Stops the running requests that carry the tag; each fails as cancelled, and so does every
// request the tag starts later, until the last thread that carries the tag lets it go (a tag
// taken again after that is a fresh one).
void CancelTaggedCloudRequests(uint64_t tag);

std::optional<TCloudUser> FetchCloudUser(const QString& cloudInstanceUuid);
// The signed-in account's usage-exceeded history as the sign-in or the last user fetch brought
// it; none (read) while signed out.
TCloudUsageExceedHistory CloudUsageExceedHistory(const QString& cloudInstanceUuid);
// Tells the service that the user saw the history (a request); kept as read on success.
bool MarkCloudUsageExceedHistoryRead(const QString& cloudInstanceUuid);
std::optional<TCloudQuota> FetchCloudQuota(const QString& cloudInstanceUuid);
// The picture file (BMP, GIF, JPEG or PNG, told by its bytes, at most 32 MB) is cropped to its
// middle square, scaled down to at most 960 pixels and sent as PNG.
bool UpdateCloudAvatar(const QString& cloudInstanceUuid, const QString& pictureFile);
bool DeleteCloudAvatar(const QString& cloudInstanceUuid);
// The account's personal-profile sync settings (POST /user/personal-profile-settings).
bool UpdateCloudProfileSync(const QString& cloudInstanceUuid, const QJsonObject& settings);
// The cached avatar file of a user (the signed-in user for an empty UUID), fetched when it is not
// cached; empty when the user has none or the fetch failed.
QString FetchCloudAvatar(const QString& cloudInstanceUuid, const QString& userUuid);

std::optional<QList<TCloudProject>> FetchCloudProjects(const QString& cloudInstanceUuid);
std::optional<TCloudProject> AddCloudProject(const QString& cloudInstanceUuid, const QString& name);
bool QuitCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid);
// Removes the project with its objects from the service; only its owner may.
bool DeleteCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid);
// Gives the project a new name, checked as a new project's name is; only its owner may.
bool RenameCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& name);

std::optional<QList<TCloudCandidate>> FetchCloudMemberCandidates(const QString& cloudInstanceUuid,
                                                                 const QString& projectUuid, int64_t sizeToGet);
std::optional<QList<TCloudMember>> FetchCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid);
// Each answers the entries the service reported as done, in order; false when the request
// itself failed or some entry was refused (the ticket then names those entries).
bool AddCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid,
                     const QList<TCloudMemberEntry>& entries, QList<TCloudMember>& added);
bool UpdateCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid,
                        const QList<TCloudMemberEntry>& entries, QList<TCloudMemberEntry>& updated);
bool RemoveCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid, const QStringList& userUuids,
                        QStringList& removed);
// Whether a member with these rights may change the members.
bool CloudRightsCanModifyMembers(int32_t rights);

// The project's objects; its groups too when asked.
std::optional<QList<TCloudObject>> FetchCloudObjects(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                     QList<TCloudGroup>* groups = nullptr);
// The object's content; its record too when version is given.
std::optional<QByteArray> FetchCloudObjectContent(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                  const QString& objectUuid, TCloudObject* version = nullptr);
// A change without content renames its object and keeps the content the service holds.
std::optional<QList<TCloudUploadResult>> UploadCloudChanges(const QString& cloudInstanceUuid,
                                                            const QString& projectUuid,
                                                            const QList<TCloudChange>& changes);
// Removes the object from the project on the service, when the service's revision of it is still
// the one given (a change made since by someone else is refused as a conflict, never lost).
bool DeleteCloudObject(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& objectUuid,
                       int32_t baseRevision);

// A new group of the kind and name; a group's new name; a group that
// goes (the objects in it stay in the project, out of any group); objects put into a group (an
// empty group UUID takes them out of theirs). Each refusal is the thread's last cloud error.
std::optional<TCloudGroup> AddCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid,
                                         const QString& kind, const QString& name);
bool RenameCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& groupUuid,
                      const QString& name);
bool DeleteCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& groupUuid);
bool MoveCloudObjectsToGroup(const QString& cloudInstanceUuid, const QString& projectUuid,
                             const QStringList& objectUuids, const QString& groupUuid);

// The service's version of objects whose local copy was made from another revision
// (GET /conflicts); an object whose revision is the local one is left out.
struct TCloudServerVersion {
  QString ObjectUuid;
  QString Name;
  int32_t Revision = 0;
  int64_t UpdatedAt = 0;
  QString UpdatedBy;
  QString UpdatedByUuid;
};
std::optional<QList<TCloudServerVersion>> FetchCloudServerVersions(const QString& cloudInstanceUuid,
                                                                  const QString& projectUuid,
                                                                  const QList<QPair<QString, int32_t>>& localRevisions);
// A conflict's resolution on the service: keep "server", "local" (uploaded over the server's
// revision given, under the local name) or "both" (the local copy as a new object of the new name).
// Without content the service keeps the object's own (a change of the name alone).
struct TCloudResolveRequest {
  QString Keep;
  int32_t BaseRevision = 0;
  QByteArray Content;
  QString NewName;
  QString Name;
};
struct TCloudResolution {
  TCloudObject Object;
  std::optional<TCloudObject> NewObject;
};
std::optional<TCloudResolution> ResolveCloudConflictOnService(const QString& cloudInstanceUuid,
                                                              const QString& projectUuid, const QString& objectUuid,
                                                              const TCloudResolveRequest& request);

// A page of activities as {"activities": [entries], "noMore": bool} (EngineCloudActivities.h
// gives the entries' form); an empty object UUID asks for the project's. The newest page of older
// entries (Older from -1) is kept in the cache for FetchCloudActivitiesCached.
std::optional<QByteArray> FetchCloudActivities(const QString& cloudInstanceUuid, const QString& projectUuid,
                                               const QString& objectUuid, TCloudActivityPage page, int64_t unixTime,
                                               int64_t limit);
// The templates by identifier, cached per language.
std::optional<QList<QPair<QString, QString>>> FetchCloudActivityTemplates(const QString& cloudInstanceUuid,
                                                                          const QString& language);

// Activities as the cache keeps them, without a request: the entries of the last newest page of
// the project or object (an empty array when none is kept), and the templates last fetched.
QByteArray CachedCloudActivities(const QString& cloudInstanceUuid, const QString& projectUuid,
                                 const QString& objectUuid);
std::optional<QList<QPair<QString, QString>>> CachedCloudActivityTemplates(const QString& cloudInstanceUuid);
// What changed in the account's projects after a sequence number (-1 for none yet: the answer then
// holds only the current sequence number).
struct TCloudActivityChange {
  QString ProjectUuid;
  QString ObjectUuid;
  QString ObjectKind;
  bool ProjectChanged = false;
  bool MembersChanged = false;
};
struct TCloudActivityChanges {
  int64_t Sequence = -1;
  QList<TCloudActivityChange> Changes;
};
std::optional<TCloudActivityChanges> FetchCloudActivityChanges(const QString& cloudInstanceUuid, int64_t after);
// The service's terms of service, an RTF document (GET /terms, open); nothing when the service has
// none or the request failed.
std::optional<QByteArray> FetchCloudTerms(const QString& cloudInstanceUuid);
// A digest of the account's session and address: it changes when either does; empty when the
// account is not signed in. The session's token cannot be read back from it.
QByteArray CloudSessionStamp(const QString& cloudInstanceUuid);
// The instance's cache folder: user data, avatars, candidate lists, templates.
QString CloudCacheFolder(const QString& cloudInstanceUuid);
// Writes a file of the cache folder (path below the folder; folders made for the user alone) with
// what the account's session fetched; nothing, false, once the account is signed out, so that an
// answer still on its way never brings back a cache the user cleared.
bool WriteCloudCacheFile(const QString& cloudInstanceUuid, const QString& path, const QByteArray& bytes);
// The same for what is the service's rather than its user's (its names): written also while no
// one is signed in.
bool WriteCloudInstanceCacheFile(const QString& cloudInstanceUuid, const QString& path, const QByteArray& bytes);
// Removes the cache folder once the writes under way ended; refused while the account is signed
// in, and a failure when the folder stays.
bool ClearCloudCache(const QString& cloudInstanceUuid);

} // namespace Engine
