// The facade members of the cloud client: the checks of typed account texts, the queue of error
// messages by ticket, the cloud objects of the instances and the sign-in conversation. The
// members that wait on the service (the sign-in steps, sign-out) run on workers; their outcomes
// come as notifications with the cloud object as subject (libs/abi/cc/cloudsync.tbl).
#pragma once

#include "engine/CCDeverirFamily.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What the core library tells of a demand for a two-factor code.
struct TQws2FAInfo {
  void* signInInfo = nullptr;
  int32_t twoFAMethod = 0;
  QString maskedInfo;
  int64_t resendIntervalSeconds = 0;
};

// The rights in a project.
enum TCMCloudProjectRights : uint8_t {
  CloudProjectRightsNone = 0,
  CloudProjectRightsRead = 1,
  CloudProjectRightsWrite = 2,
  CloudProjectRightsManage = 3,
  CloudProjectRightsFull = 4
};

// Which page of activities a fetch asks for: the newest, those older or those newer than a time.
enum class TCloudActivityPageKind : int32_t { Newest = 0, Older = 1, Newer = 2 };

// The languages of the activity templates.
enum TCMCloudLanguage : int32_t {
  CloudLanguageEnglish = 0,
  CloudLanguageTraditionalChinese = 1,
  CloudLanguageSimplifiedChinese = 2,
  CloudLanguageJapanese = 3,
  CloudLanguageKorean = 4,
  CloudLanguageGerman = 5,
  CloudLanguageFrench = 6,
  CloudLanguageSpanish = 7,
  CloudLanguagePortuguese = 8,
  CloudLanguagePolish = 9,
  CloudLanguageRussian = 10,
  CloudLanguageIndonesian = 11,
  CloudLanguageThai = 12
};

struct TCloudUserInfo {
  QString userUUID;
  QString userID;
  QString firstName;
  QString lastName;
  QString email;
  int32_t avatarRevision = 0;
};

// The storage in units as the service counts it: in all, granted by the plan and per kind of
// cloud object; the status (2 limit reached, 1 almost full, else normal), the plan (0 basic,
// 1 pro, -1 none) and the date line (kind 1 expiry, 2 or 3 next payment; seconds since 1970 UTC,
// 0 for none).
struct TCloudUsageInfo {
  int64_t used = 0;
  int64_t total = 0;
  int64_t connections = 0;
  int64_t queries = 0;
  int64_t pipelines = 0;
  int64_t modelWorkspaces = 0;
  int64_t chartsWorkspaces = 0;
  int64_t snippets = 0;
  int64_t virtualGroups = 0;
  int64_t connectionProfiles = 0;
  int64_t tableProfiles = 0;
  int32_t status = 0;
  int32_t planKind = -1;
  int32_t dateKind = 0;
  int64_t date = 0;
};

// A quota of -1 has no limit.
struct TCloudQuotaInfo {
  QString plan;
  int64_t storageUsedBytes = 0;
  int64_t storageQuotaBytes = -1;
  int32_t projectsUsed = 0;
  int32_t projectsQuota = -1;
  int32_t membersPerProjectQuota = -1;
  TCloudUsageInfo usage;
};

struct TCloudProjectInfo {
  QString projectUUID;
  QString name;
  QString ownerUUID;
  TCMCloudProjectRights rights = CloudProjectRightsNone;
};

struct STCloudProjectMemberCandidateInfo {
  QString userUUID;
  QString userID;
  QString firstName;
  QString lastName;
  QString avatarImagePath;
};

struct STCloudProjectMemberInfo {
  QString userUUID;
  TCMCloudProjectRights rights = CloudProjectRightsNone;
  QString userID;
  QString firstName;
  QString lastName;
  QString avatarImagePath;
  bool isRegistered = false;
  bool isUserInfoFetched = false;
};

struct STCloudProjectMemberAddEntry {
  QString userID;
  TCMCloudProjectRights rights = CloudProjectRightsRead;
};

struct STCloudProjectMemberUpdateEntry {
  QString userUUID;
  TCMCloudProjectRights rights = CloudProjectRightsRead;
};

struct STCloudActivityTemplate {
  QString templateID;
  QString templateContent;
};

class TCCDeverirCloudFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Cloud).
#include "CCDeverirCloudForwarders.inc"

  // The signed-in user as last fetched, or the user of a session that expired; false for none.
  bool deverirSyncObtainSignedInUser(const QString& cloudInstanceUUID, TCloudUserInfo& outUser);
  // The instance's name, company and web addresses as its service answers them (a request).
  bool qwsFetchCloudInstanceInfo(const QString& cloudInstanceUUID, QJsonObject& outInfo);
  // Starts that request on a worker and returns at once; its answer comes as notifications:
  // "QwsCloudInstanceInfoChanged" (the instance UUID, UTF-8, as user information) and, when the
  // service's maintenance began or ended, "QwsMaintenance" or "QwsMaintenanceEnded".
  void qwsFetchCloudInstanceInfoAsync(const QString& cloudInstanceUUID);
  TQws2FAInfo deverirSyncObtain2FAInfo(void* qws2FAInfoRef);

  // The account's data, projects, members and activities: requests that answer false when they
  // failed (deverirSyncObtainLastErrorTicket then names the message). Lists are appended to,
  // never cleared; a change of members appends the entries the service reported done, also when
  // it answers false because the service refused some.
  // Starts the fetch of the account's data and quota on a worker and returns at once; its outcome
  // comes as "QwsUserInfoFetched" or "QwsUserInfoFetchFailed" (the sign-in session as user
  // information), after which deverirSyncObtainSignedInUser and deverirSyncObtainFetchedQuota read it.
  void deverirSyncFetchUserInfoAndQuotaAsync(const QString& cloudInstanceUUID);
  // The quota of the last fetch in the present session; false, with the failure's message (empty
  // when none failed), when that fetch failed or none was made.
  bool deverirSyncObtainFetchedQuota(const QString& cloudInstanceUUID, TCloudQuotaInfo& outQuota, QString& outFailure);
  // The avatar file of the signed-in user (fetched when not cached); empty for none.
  QString deverirSyncObtainUserAvatarImagePath(const QString& cloudInstanceUUID);
  // Fetches the avatars of those users not cached yet (requests) and posts "QwsUserAvatarsFetched"
  // naming the users whose avatar arrived; answers how many did.
  int32_t deverirSyncFetchUserAvatars(TDeverirHandle hCloud, const QStringList& userUUIDs);
  // Sends a copy of the connection's settings, without its secrets, as a new object of the cloud
  // project (a request); false when refused (deverirSyncObtainLastErrorTicket names why).
  bool deverirSyncUploadConnectionToProject(TDeverirHandle hCloud, const QString& projectUUID, TDeverirHandle hServer,
                                            QString& outObjectUUID);
  // The objects the account's uploads left in conflict as the service now holds them.
  bool deverirSyncFetchConflictDetails(TDeverirHandle hCloud, QString& outDetails);
  bool deverirSyncFetchProjects(TDeverirHandle hCloud, QList<TCloudProjectInfo>& outProjects);
  bool deverirSyncProjectAdd(TDeverirHandle hCloud, const QString& projectName, TCloudProjectInfo& outProject,
                             void* clientContext);
  bool deverirSyncProjectMemberFetchCandidatesCached(TDeverirHandle hCloud, const QString& projectUUID,
                                                     int64_t sizeToGet,
                                                     QList<STCloudProjectMemberCandidateInfo>& outCandidateList);
  bool deverirSyncProjectMemberFetchMembersWithInfo(TDeverirHandle hCloud, const QString& projectUUID,
                                                    QList<STCloudProjectMemberInfo>& outMemberList);
  bool deverirSyncProjectMemberAdd(TDeverirHandle hCloud, const QString& projectUUID,
                                   const QList<STCloudProjectMemberAddEntry>& entryList,
                                   QList<STCloudProjectMemberInfo>& outSuccessMemberList, void* clientContext);
  // A null output list reads nothing back.
  bool deverirSyncProjectMemberUpdate(TDeverirHandle hCloud, const QString& projectUUID,
                                      const QList<STCloudProjectMemberUpdateEntry>& entryList,
                                      QList<STCloudProjectMemberUpdateEntry>* outSuccessEntryList, void* clientContext);
  bool deverirSyncProjectMemberRemove(TDeverirHandle hCloud, const QString& projectUUID,
                                      const QStringList& userUUIDList, QStringList* outSuccessUserUUIDList,
                                      void* clientContext);
  bool deverirSyncProjectMemberCanModifyMember(TCMCloudProjectRights rights);
  bool deverirSyncActivityFetchActivityTemplates(TDeverirHandle hCloud, TCMCloudLanguage language,
                                                 QList<STCloudActivityTemplate>& outTemplates);
  // Pages of activities as JSON arrays of entries (libs/engine/cloud/EngineCloudActivities.h
  // names their members), newest first; each empties the text first. unixTime -1 asks for the
  // newest page of older entries; a limit below 1 asks for as many as the service gives at once.
  bool deverirSyncActivityFetchProjectActivitiesOlder(TDeverirHandle hCloud, const QString& projectUUID,
                                                      int64_t unixTime, int64_t limit, QString& outJsonString,
                                                      bool& noMoreActivity);
  bool deverirSyncActivityFetchProjectActivitiesNewer(TDeverirHandle hCloud, const QString& projectUUID,
                                                      int64_t unixTime, int64_t limit, QString& outJsonString);
  bool deverirSyncActivityFetchProjectActivitiesNewest(TDeverirHandle hCloud, const QString& projectUUID,
                                                       int64_t limit, QString& outJsonString);
  bool deverirSyncActivityFetchObjectActivitiesOlder(TDeverirHandle hCloud, const QString& projectUUID,
                                                     const QString& objectUUID, int64_t unixTime, int64_t limit,
                                                     QString& outJsonString, bool& noMoreActivity);
  bool deverirSyncActivityFetchObjectActivitiesNewer(TDeverirHandle hCloud, const QString& projectUUID,
                                                     const QString& objectUUID, int64_t unixTime, int64_t limit,
                                                     QString& outJsonString);
  bool deverirSyncActivityFetchObjectActivitiesNewest(TDeverirHandle hCloud, const QString& projectUUID,
                                                      const QString& objectUUID, int64_t limit,
                                                      QString& outJsonString);
  // One page of a project's activities (objectUUID empty) or an object's as its array of entries,
  // for a reader that goes through the entries at once: the members above without their text.
  bool deverirSyncActivityFetchEntries(TDeverirHandle hCloud, const QString& projectUUID, const QString& objectUUID,
                                       TCloudActivityPageKind kind, int64_t unixTime, int64_t limit,
                                       QJsonArray& outEntries, bool* noMoreActivity = nullptr);

  // The activity logs' cached reads, without a request: the templates last fetched (false when
  // none are kept) and the last newest page of a project's or an object's activities as a JSON
  // array of entries ("[]" when none is kept).
  bool deverirSyncActivityFetchActivityTemplatesCached(TDeverirHandle hCloud,
                                                       QList<STCloudActivityTemplate>& outTemplates);
  bool deverirSyncActivityFetchProjectActivitiesCached(TDeverirHandle hCloud, const QString& projectUUID,
                                                       QString& outJsonString);
  bool deverirSyncActivityFetchObjectActivitiesCached(TDeverirHandle hCloud, const QString& projectUUID,
                                                      const QString& objectUUID, QString& outJsonString);

  // The cloud service's terms of service, an RTF document (a request; no session needed).
  bool deverirSyncFetchTermsDocument(const QString& cloudInstanceUUID, QByteArray& outDocument);

  // Pending uploads and conflicts (CCDeverirCloudSync.cpp): each is a request on the calling
  // thread; false when refused (deverirSyncObtainLastErrorTicket names why). The lists are JSON
  // texts of {"projectUuid", "objectUuid", "kind", "name", "baseRevision", "onServer"}.
  bool deverirSyncUploadPending(TDeverirHandle hCloud, bool& warningOccur, void* clientContext);
  void deverirSyncObtainSyncItems(TDeverirHandle hCloud, QString& outPendingJson, QString& outConflictsJson);
  bool deverirSyncConflictKeepBoth(TDeverirHandle hObject, const QString& newName, TDeverirHandle& hNewObject,
                                   void* clientContext);
  bool deverirSyncConflictKeepServerMultiple(const QList<TDeverirHandle>& objectList, void* clientContext);
  bool deverirSyncConflictKeepLocalMultiple(const QList<TDeverirHandle>& objectList, void* clientContext);
  bool deverirSyncConflictUploadMultiple(const QList<TDeverirHandle>& objectList, void* clientContext);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;

private:
  // One page of activities as the JSON text of its entries.
  bool FetchActivities(TDeverirHandle hCloud, const QString& projectUUID, const QString& objectUUID,
                       TCloudActivityPageKind kind, int64_t unixTime, int64_t limit, QString& outJsonString,
                       bool* noMoreActivity);
};
