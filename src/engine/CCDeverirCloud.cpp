#include "engine/CCDeverirCloud.h"

#include "engine/LibCC.h"

#include "core/DeverirThreadCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QJsonArray ArrayOf(TCCTextResult& text) { return QJsonDocument::fromJson(text.Bytes()).array(); }

QJsonObject ObjectOf(TCCTextResult& text) { return QJsonDocument::fromJson(text.Bytes()).object(); }

QByteArray JsonText(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

TCMCloudProjectRights RightsOf(const QJsonObject& json)
{
  return TCMCloudProjectRights(std::clamp(json.value(u"rights").toInt(), 0, 4));
}

TCloudProjectInfo ProjectOf(const QJsonObject& json)
{
  return {json.value(u"projectUuid").toString(), json.value(u"name").toString(), json.value(u"ownerUuid").toString(),
          RightsOf(json)};
}

STCloudProjectMemberInfo MemberOf(const QJsonObject& json)
{
  return {json.value(u"userUuid").toString(),        RightsOf(json),
          json.value(u"userId").toString(),          json.value(u"firstName").toString(),
          json.value(u"lastName").toString(),        json.value(u"avatarImagePath").toString(),
          json.value(u"registered").toBool(),        json.value(u"userInfoFetched").toBool()};
}

TCloudUserInfo UserOf(const QJsonObject& u)
{
  return {u.value(u"userUuid").toString(), u.value(u"userId").toString(),    u.value(u"firstName").toString(),
          u.value(u"lastName").toString(), u.value(u"email").toString(), u.value(u"avatarRevision").toInt()};
}

TCloudUsageInfo UsageOf(const QJsonObject& u)
{
  const auto count = [&u](QStringView key) { return int64_t(u.value(key).toInteger()); };
  return {count(u"used"),          count(u"total"),         count(u"connections"),       count(u"queries"),
          count(u"pipelines"),     count(u"modelWorkspaces"), count(u"chartsWorkspaces"), count(u"snippets"),
          count(u"virtualGroups"), count(u"connectionProfiles"), count(u"tableProfiles"),
          u.value(u"status").toInt(), u.value(u"planKind").toInt(-1), u.value(u"dateKind").toInt(), count(u"date")};
}

} // namespace

QString TCCDeverirCloudFamily::qwsRetrieveErrorMessage(int32_t errorTicket)
{
  TCCTextResult text;
  LibCC::qwsRetrieveErrorMessage(FCCHandle, errorTicket, text.Out());
  return text.Text();
}

QString TCCDeverirCloudFamily::qwsPeekErrorMessage(int32_t errorTicket)
{
  TCCTextResult text;
  LibCC::qwsPeekErrorMessage(FCCHandle, errorTicket, text.Out());
  return text.Text();
}

bool TCCDeverirCloudFamily::deverirSyncFeatureIsSupported(const QString& cloudInstanceUUID, TCMAppFeature feature)
{
  return LibCC::deverirSyncFeatureIsSupported(FCCHandle, TCCTextArg(cloudInstanceUUID), feature) != 0;
}

QString TCCDeverirCloudFamily::deverirSyncObtainCloudInstanceUUID(TDeverirHandle hCloud)
{
  TCCTextResult uuid;
  LibCC::deverirSyncObtainCloudInstanceUUID(FCCHandle, hCloud, uuid.Out());
  return uuid.Text();
}

QString TCCDeverirCloudFamily::deverirSyncObtainSignedInUserUUID(const QString& cloudInstanceUUID)
{
  TCCTextResult uuid;
  LibCC::deverirSyncObtainSignedInUserUUID(FCCHandle, TCCTextArg(cloudInstanceUUID), uuid.Out());
  return uuid.Text();
}

bool TCCDeverirCloudFamily::deverirSyncObtainSignedInUser(const QString& cloudInstanceUUID, TCloudUserInfo& outUser)
{
  TCCTextResult user;
  if (!LibCC::deverirSyncObtainSignedInUser(FCCHandle, TCCTextArg(cloudInstanceUUID), user.Out()))
    return false;
  outUser = UserOf(ObjectOf(user));
  return true;
}

bool TCCDeverirCloudFamily::qwsFetchCloudInstanceInfo(const QString& cloudInstanceUUID, QJsonObject& outInfo)
{
  TCCTextResult info;
  if (!LibCC::qwsFetchCloudInstanceInfo(FCCHandle, TCCTextArg(cloudInstanceUUID), info.Out()))
    return false;
  outInfo = ObjectOf(info);
  return true;
}

void TCCDeverirCloudFamily::qwsFetchCloudInstanceInfoAsync(const QString& cloudInstanceUUID)
{
  if (!DeverirThreadCenter)
    return;
  DeverirThreadCenter->StartThread([handle = FCCHandle, cloudInstanceUUID] {
    if (!LibCC::qwsRefreshCloudInstanceInfo(handle, TCCTextArg(cloudInstanceUUID)))
      LibCC::qwsDiscardErrorMessage(handle, LibCC::deverirSyncObtainLastErrorTicket(handle));
  });
}

QString TCCDeverirCloudFamily::deverirSyncGeneratePrivateCloudURI(TDeverirHandle hCloud)
{
  TCCTextResult uri;
  LibCC::deverirSyncGeneratePrivateCloudURI(FCCHandle, hCloud, uri.Out());
  return uri.Text();
}

void TCCDeverirCloudFamily::deverirSyncSignInIdP(TDeverirHandle hCloud, int32_t IdP, void* clientContext)
{
  LibCC::deverirSyncSignInIdP(FCCHandle, hCloud, IdP, clientContext);
}

TQws2FAInfo TCCDeverirCloudFamily::deverirSyncObtain2FAInfo(void* qws2FAInfoRef)
{
  TQws2FAInfo info;
  TCCTextResult masked;
  LibCC::deverirSyncObtain2FAInfo(FCCHandle, qws2FAInfoRef, &info.signInInfo, &info.twoFAMethod, masked.Out(),
                                  &info.resendIntervalSeconds);
  info.maskedInfo = masked.Text();
  return info;
}

bool TCCDeverirCloudFamily::deverirSyncFetchUserInfoAndQuota(const QString& cloudInstanceUUID, TCloudUserInfo& outUser,
                                                             TCloudQuotaInfo& outQuota)
{
  TCCTextResult user;
  TCCTextResult quota;
  if (!LibCC::deverirSyncFetchUserInfoAndQuota(FCCHandle, TCCTextArg(cloudInstanceUUID), user.Out(), quota.Out()))
    return false;
  outUser = UserOf(ObjectOf(user));
  const QJsonObject q = ObjectOf(quota);
  outQuota = {q.value(u"plan").toString(),          q.value(u"storageUsedBytes").toInteger(),
              q.value(u"storageQuotaBytes").toInteger(-1), q.value(u"projectsUsed").toInt(),
              q.value(u"projectsQuota").toInt(-1),  q.value(u"membersPerProjectQuota").toInt(-1),
              UsageOf(q.value(u"usage").toObject())};
  return true;
}

QString TCCDeverirCloudFamily::deverirSyncObtainUserAvatarImagePath(const QString& cloudInstanceUUID)
{
  return deverirSyncObtainUserAvatarImagePathWithUUID(cloudInstanceUUID, QString());
}

QString TCCDeverirCloudFamily::deverirSyncObtainUserAvatarImagePathWithUUID(const QString& cloudInstanceUUID,
                                                                            const QString& userUUID)
{
  TCCTextResult path;
  LibCC::deverirSyncObtainUserAvatarImagePathWithUUID(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(userUUID),
                                                      path.Out());
  return path.Text();
}

int32_t TCCDeverirCloudFamily::deverirSyncFetchUserAvatars(TDeverirHandle hCloud, const QStringList& userUUIDs)
{
  const QByteArray uuids = QJsonDocument(QJsonArray::fromStringList(userUUIDs)).toJson(QJsonDocument::Compact);
  return LibCC::deverirSyncFetchUserAvatars(FCCHandle, hCloud, uuids.constData());
}

QString TCCDeverirCloudFamily::deverirSyncObtainCachedUserAvatarImagePath(const QString& cloudInstanceUUID,
                                                                          const QString& userUUID)
{
  TCCTextResult path;
  LibCC::deverirSyncObtainCachedUserAvatarImagePath(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(userUUID),
                                                    path.Out());
  return path.Text();
}

bool TCCDeverirCloudFamily::deverirSyncUploadConnectionToProject(TDeverirHandle hCloud, const QString& projectUUID,
                                                                 TDeverirHandle hServer, QString& outObjectUUID)
{
  TCCTextResult uuid;
  if (!LibCC::deverirSyncUploadConnectionToProject(FCCHandle, hCloud, TCCTextArg(projectUUID), hServer, uuid.Out()))
    return false;
  outObjectUUID = uuid.Text();
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncCopySnippetToProject(TDeverirHandle hCloud, const QString& projectUUID,
                                                            TDeverirHandle hSnippet, bool isMove)
{
  return LibCC::deverirSyncCopySnippetToProject(FCCHandle, hCloud, TCCTextArg(projectUUID), hSnippet, isMove ? 1 : 0) !=
         0;
}

QString TCCDeverirCloudFamily::deverirSyncObtainLastUploadResult(TDeverirHandle hCloud)
{
  TCCTextResult text;
  LibCC::deverirSyncObtainLastUploadResult(FCCHandle, hCloud, text.Out());
  return text.Text();
}

bool TCCDeverirCloudFamily::deverirSyncFetchConflictDetails(TDeverirHandle hCloud, QString& outDetails)
{
  TCCTextResult text;
  const bool fetched = LibCC::deverirSyncFetchConflictDetails(FCCHandle, hCloud, text.Out()) != 0;
  outDetails = text.Text();
  return fetched;
}

bool TCCDeverirCloudFamily::deverirSyncFetchProjects(TDeverirHandle hCloud, QList<TCloudProjectInfo>& outProjects)
{
  TCCTextResult projects;
  if (!LibCC::deverirSyncFetchProjects(FCCHandle, hCloud, projects.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(projects))
    outProjects.append(ProjectOf(value.toObject()));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncProjectAdd(TDeverirHandle hCloud, const QString& projectName,
                                                  TCloudProjectInfo& outProject, void* clientContext)
{
  TCCTextResult project;
  if (!LibCC::deverirSyncProjectAdd(FCCHandle, hCloud, TCCTextArg(projectName), project.Out(), clientContext))
    return false;
  outProject = ProjectOf(ObjectOf(project));
  return true;
}

QString TCCDeverirCloudFamily::qwsObtainCloudInstanceUpgradePlanURL(const QString& cloudInstanceUUID)
{
  TCCTextResult url;
  LibCC::qwsObtainCloudInstanceUpgradePlanURL(FCCHandle, TCCTextArg(cloudInstanceUUID), url.Out());
  return url.Text();
}

QString TCCDeverirCloudFamily::qwsObtainCloudInstanceForgotPasswordURL(const QString& cloudInstanceUUID,
                                                                       const QString& userID)
{
  TCCTextResult url;
  LibCC::qwsObtainCloudInstanceForgotPasswordURL(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(userID),
                                                 url.Out());
  return url.Text();
}

QString TCCDeverirCloudFamily::qwsObtainCloudInstanceTwoFAHelpURL(const QString& cloudInstanceUUID,
                                                                  const QString& userID)
{
  TCCTextResult url;
  LibCC::qwsObtainCloudInstanceTwoFAHelpURL(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(userID), url.Out());
  return url.Text();
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberFetchCandidatesCached(
  TDeverirHandle hCloud, const QString& projectUUID, int64_t sizeToGet,
  QList<STCloudProjectMemberCandidateInfo>& outCandidateList)
{
  TCCTextResult candidates;
  if (!LibCC::deverirSyncProjectMemberFetchCandidatesCached(FCCHandle, hCloud, TCCTextArg(projectUUID), sizeToGet,
                                                            candidates.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(candidates)) {
    const QJsonObject json = value.toObject();
    outCandidateList.append({json.value(u"userUuid").toString(), json.value(u"userId").toString(),
                             json.value(u"firstName").toString(), json.value(u"lastName").toString(),
                             json.value(u"avatarImagePath").toString()});
  }
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberFetchMembersWithInfo(TDeverirHandle hCloud,
                                                                         const QString& projectUUID,
                                                                         QList<STCloudProjectMemberInfo>& outMemberList)
{
  TCCTextResult members;
  if (!LibCC::deverirSyncProjectMemberFetchMembersWithInfo(FCCHandle, hCloud, TCCTextArg(projectUUID), members.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(members))
    outMemberList.append(MemberOf(value.toObject()));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberAdd(TDeverirHandle hCloud, const QString& projectUUID,
                                                        const QList<STCloudProjectMemberAddEntry>& entryList,
                                                        QList<STCloudProjectMemberInfo>& outSuccessMemberList,
                                                        void* clientContext)
{
  QJsonArray entries;
  for (const STCloudProjectMemberAddEntry& entry : entryList)
    entries.append(QJsonObject{{u"userId"_s, entry.userID}, {u"rights"_s, int(entry.rights)}});
  TCCTextResult added;
  const bool done = LibCC::deverirSyncProjectMemberAdd(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                                       JsonText(entries).constData(), added.Out(), clientContext) != 0;
  for (const QJsonValue value : ArrayOf(added))
    outSuccessMemberList.append(MemberOf(value.toObject()));
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberUpdate(TDeverirHandle hCloud, const QString& projectUUID,
                                                           const QList<STCloudProjectMemberUpdateEntry>& entryList,
                                                           QList<STCloudProjectMemberUpdateEntry>* outSuccessEntryList,
                                                           void* clientContext)
{
  QJsonArray entries;
  for (const STCloudProjectMemberUpdateEntry& entry : entryList)
    entries.append(QJsonObject{{u"userUuid"_s, entry.userUUID}, {u"rights"_s, int(entry.rights)}});
  TCCTextResult updated;
  const bool done = LibCC::deverirSyncProjectMemberUpdate(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                                          JsonText(entries).constData(), updated.Out(),
                                                          clientContext) != 0;
  if (outSuccessEntryList)
    for (const QJsonValue value : ArrayOf(updated))
      outSuccessEntryList->append({value.toObject().value(u"userUuid").toString(), RightsOf(value.toObject())});
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberRemove(TDeverirHandle hCloud, const QString& projectUUID,
                                                           const QStringList& userUUIDList,
                                                           QStringList* outSuccessUserUUIDList, void* clientContext)
{
  TCCTextResult removed;
  const bool done =
    LibCC::deverirSyncProjectMemberRemove(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                          JsonText(QJsonArray::fromStringList(userUUIDList)).constData(), removed.Out(),
                                          clientContext) != 0;
  if (outSuccessUserUUIDList)
    for (const QJsonValue value : ArrayOf(removed))
      outSuccessUserUUIDList->append(value.toString());
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberCanModifyMember(TCMCloudProjectRights rights)
{
  return LibCC::deverirSyncProjectMemberCanModifyMember(FCCHandle, int32_t(rights)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchActivityTemplates(TDeverirHandle hCloud, TCMCloudLanguage language,
                                                                      QList<STCloudActivityTemplate>& outTemplates)
{
  TCCTextResult templates;
  if (!LibCC::deverirSyncActivityFetchActivityTemplates(FCCHandle, hCloud, int32_t(language), templates.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(templates))
    outTemplates.append({value.toObject().value(u"templateId").toString(), value.toObject().value(u"content").toString()});
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchEntries(TDeverirHandle hCloud, const QString& projectUUID,
                                                            const QString& objectUUID, TCloudActivityPageKind kind,
                                                            int64_t unixTime, int64_t limit, QJsonArray& outEntries,
                                                            bool* noMoreActivity)
{
  outEntries = QJsonArray();
  TCCTextResult json;
  if (!LibCC::deverirSyncActivityFetchActivities(FCCHandle, hCloud, TCCTextArg(projectUUID), TCCTextArg(objectUUID),
                                                 int32_t(kind), unixTime, limit, json.Out()))
    return false;
  const QJsonObject answer = ObjectOf(json);
  outEntries = answer.value(u"activities").toArray();
  if (noMoreActivity)
    *noMoreActivity = answer.value(u"noMore").toBool();
  return true;
}

bool TCCDeverirCloudFamily::FetchActivities(TDeverirHandle hCloud, const QString& projectUUID,
                                            const QString& objectUUID, TCloudActivityPageKind kind, int64_t unixTime,
                                            int64_t limit, QString& outJsonString, bool* noMoreActivity)
{
  outJsonString.clear();
  QJsonArray entries;
  if (!deverirSyncActivityFetchEntries(hCloud, projectUUID, objectUUID, kind, unixTime, limit, entries, noMoreActivity))
    return false;
  outJsonString = QString::fromUtf8(JsonText(entries));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchActivityTemplatesCached(TDeverirHandle hCloud,
                                                                            QList<STCloudActivityTemplate>& outTemplates)
{
  TCCTextResult templates;
  if (!LibCC::deverirSyncActivityFetchActivityTemplatesCached(FCCHandle, hCloud, templates.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(templates))
    outTemplates.append({value.toObject().value(u"templateId").toString(), value.toObject().value(u"content").toString()});
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesCached(TDeverirHandle hCloud,
                                                                            const QString& projectUUID,
                                                                            QString& outJsonString)
{
  return deverirSyncActivityFetchObjectActivitiesCached(hCloud, projectUUID, QString(), outJsonString);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesCached(TDeverirHandle hCloud,
                                                                           const QString& projectUUID,
                                                                           const QString& objectUUID,
                                                                           QString& outJsonString)
{
  outJsonString.clear();
  TCCTextResult json;
  const bool done = LibCC::deverirSyncActivityFetchActivitiesCached(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                                                    TCCTextArg(objectUUID), json.Out()) != 0;
  outJsonString = json.Text();
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesOlder(TDeverirHandle hCloud,
                                                                           const QString& projectUUID, int64_t unixTime,
                                                                           int64_t limit, QString& outJsonString,
                                                                           bool& noMoreActivity)
{
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Older, unixTime, limit, outJsonString,
                         &noMoreActivity);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesNewer(TDeverirHandle hCloud,
                                                                           const QString& projectUUID, int64_t unixTime,
                                                                           int64_t limit, QString& outJsonString)
{
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Newer, unixTime, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesNewest(TDeverirHandle hCloud,
                                                                            const QString& projectUUID, int64_t limit,
                                                                            QString& outJsonString)
{
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Newest, 0, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesOlder(TDeverirHandle hCloud,
                                                                          const QString& projectUUID,
                                                                          const QString& objectUUID, int64_t unixTime,
                                                                          int64_t limit, QString& outJsonString,
                                                                          bool& noMoreActivity)
{
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Older, unixTime, limit, outJsonString,
                         &noMoreActivity);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesNewer(TDeverirHandle hCloud,
                                                                          const QString& projectUUID,
                                                                          const QString& objectUUID, int64_t unixTime,
                                                                          int64_t limit, QString& outJsonString)
{
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Newer, unixTime, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesNewest(TDeverirHandle hCloud,
                                                                           const QString& projectUUID,
                                                                           const QString& objectUUID, int64_t limit,
                                                                           QString& outJsonString)
{
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Newest, 0, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncFetchTermsDocument(const QString& cloudInstanceUUID, QByteArray& outDocument)
{
  outDocument.clear();
  TCCTextResult document;
  if (!LibCC::deverirSyncFetchTermsDocument(FCCHandle, TCCTextArg(cloudInstanceUUID), document.Out()))
    return false;
  outDocument = document.Bytes();
  return true;
}
