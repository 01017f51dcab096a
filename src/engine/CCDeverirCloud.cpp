/*
 * Puts a Qt face on the LibCC entries: QString, enum and list arguments go out as text arguments,
 * numbers or compact JSON, always with the shared FCCHandle. Text answers come back through the
 * Out() of a TCCTextResult, and the helpers of the unnamed namespace parse the JSON ones into the
 * structs of the header. Most members run on the calling thread and answer with a bool; the two
 * Async ones hand their call to a DeverirThreadCenter worker, and their results are read later by
 * other calls. The activity page readers meet in FetchActivities, which renders the entries of
 * deverirSyncActivityFetchEntries as text.
 */
#include "engine/CCDeverirCloud.h"

#include "engine/LibCC.h"

#include "core/DeverirThreadCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Text that is empty, malformed or holds an object instead of an array gives an empty array, so a
// caller's loop simply runs zero times and no parse error is reported.
QJsonArray ArrayOf(TCCTextResult& text) { return QJsonDocument::fromJson(text.Bytes()).array(); }

// As with ArrayOf, unusable text yields an empty object; the readers below then fall back to the
// default of each key.
QJsonObject ObjectOf(TCCTextResult& text) { return QJsonDocument::fromJson(text.Bytes()).object(); }

// The compact form has no line breaks or indentation; an empty array becomes "[]", never an empty
// text.
QByteArray JsonText(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

// Reads the rights that the project and member readers share, so that both treat odd numbers
// alike.
TCMCloudProjectRights RightsOf(const QJsonObject& json)
{
  // The clamp keeps the cast inside the declared enumerators: 7 becomes 4 (full), -1 becomes 0
  // (none). A missing or non-numeric value also reads as 0, so absent data grants nothing. A new
  // enumerator above 4 needs the upper bound raised.
  return TCMCloudProjectRights(std::clamp(json.value(u"rights").toInt(), 0, 4));
}

TCloudProjectInfo ProjectOf(const QJsonObject& json)
{
  // The values fill the struct by position, so their order must match the field order in the
  // header; two swapped strings would still compile.
  return {json.value(u"projectUuid").toString(), json.value(u"name").toString(), json.value(u"ownerUuid").toString(),
          RightsOf(json)};
}

STCloudProjectMemberInfo MemberOf(const QJsonObject& json)
{
  // Filled by position too, with the rights second, between the two user identifiers. A missing
  // flag reads as false, so such a member counts as neither registered nor fetched.
  return {json.value(u"userUuid").toString(),        RightsOf(json),
          json.value(u"userId").toString(),          json.value(u"firstName").toString(),
          json.value(u"lastName").toString(),        json.value(u"avatarImagePath").toString(),
          json.value(u"registered").toBool(),        json.value(u"userInfoFetched").toBool()};
}

TCloudUserInfo UserOf(const QJsonObject& u)
{
  // Missing texts become empty strings and a missing avatar revision becomes 0, the same as the
  // struct's own defaults.
  return {u.value(u"userUuid").toString(), u.value(u"userId").toString(),    u.value(u"firstName").toString(),
          u.value(u"lastName").toString(), u.value(u"email").toString(), u.value(u"avatarRevision").toInt()};
}

TCloudUsageInfo UsageOf(const QJsonObject& u)
{
  // Counts are read as 64-bit integers because toInt gives its default for a number outside the
  // int range: 3000000000 would turn into 0. A missing key also counts as 0.
  const auto count = [&u](QStringView key) { return int64_t(u.value(key).toInteger()); };
  // Positional like the other readers, with eleven counts in a row where a swap would go
  // unnoticed. The plan kind falls back to -1 (none), since 0 already means the basic plan.
  return {count(u"used"),          count(u"total"),         count(u"connections"),       count(u"queries"),
          count(u"pipelines"),     count(u"modelWorkspaces"), count(u"chartsWorkspaces"), count(u"snippets"),
          count(u"virtualGroups"), count(u"connectionProfiles"), count(u"tableProfiles"),
          u.value(u"status").toInt(), u.value(u"planKind").toInt(-1), u.value(u"dateKind").toInt(), count(u"date")};
}

} // namespace

bool TCCDeverirCloudFamily::deverirSyncObtainSignedInUser(const QString& cloudInstanceUUID, TCloudUserInfo& outUser)
{
  TCCTextResult user;
  // On failure outUser keeps what the caller had in it; it is replaced only after the call
  // succeeded.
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
  // The whole object is handed over unread, so the caller looks up the keys. An answer that does
  // not parse still returns true, with an empty object.
  outInfo = ObjectOf(info);
  return true;
}

void TCCDeverirCloudFamily::qwsFetchCloudInstanceInfoAsync(const QString& cloudInstanceUUID)
{
  // Without a thread centre nothing is started and no notification follows, so a caller must not
  // wait for one without a time limit.
  if (!DeverirThreadCenter)
    return;
  // The lambda takes copies of the handle and the UUID instead of this, so the worker never
  // touches the facade object or the caller's string, either of which may be gone when it runs.
  DeverirThreadCenter->StartThread([handle = FCCHandle, cloudInstanceUUID] {
    // Nobody is left to collect the error of a background call, so its ticket is fetched right
    // after the failure and the message dropped instead of staying queued.
    if (!LibCC::qwsRefreshCloudInstanceInfo(handle, TCCTextArg(cloudInstanceUUID)))
      LibCC::qwsDiscardErrorMessage(handle, LibCC::deverirSyncObtainLastErrorTicket(handle));
  });
}

TQws2FAInfo TCCDeverirCloudFamily::deverirSyncObtain2FAInfo(void* qws2FAInfoRef)
{
  // The struct's defaults (null, 0, empty text) stand for whatever the library does not write. The
  // member reports no success or failure of its own.
  TQws2FAInfo info;
  TCCTextResult masked;
  LibCC::deverirSyncObtain2FAInfo(FCCHandle, qws2FAInfoRef, &info.signInInfo, &info.twoFAMethod, masked.Out(),
                                  &info.resendIntervalSeconds);
  // The masked text arrives in the library's own result object, so it can be copied into the
  // struct only after the call; the other three fields are written in place.
  info.maskedInfo = masked.Text();
  return info;
}

void TCCDeverirCloudFamily::deverirSyncFetchUserInfoAndQuotaAsync(const QString& cloudInstanceUUID)
{
  // Handle and UUID are captured by value for the same reason as in
  // qwsFetchCloudInstanceInfoAsync: the caller returns before the worker is done.
  DeverirThreadCenter->StartThread([handle = FCCHandle, cloudInstanceUUID] {
    // The entry hands out both texts, but they are dropped when the lambda ends. Readers get the
    // data afterwards through deverirSyncObtainSignedInUser and deverirSyncObtainFetchedQuota.
    TCCTextResult user;
    TCCTextResult quota;
    // The outcome reaches the windows as notifications; the ticket of a failure is not wanted here.
    if (!LibCC::deverirSyncFetchUserInfoAndQuota(handle, TCCTextArg(cloudInstanceUUID), user.Out(), quota.Out()))
      LibCC::qwsDiscardErrorMessage(handle, LibCC::deverirSyncObtainLastErrorTicket(handle));
  });
}

bool TCCDeverirCloudFamily::deverirSyncObtainFetchedQuota(const QString& cloudInstanceUUID, TCloudQuotaInfo& outQuota,
                                                          QString& outFailure)
{
  TCCTextResult quota;
  TCCTextResult failure;
  const bool fetched =
    LibCC::deverirSyncObtainFetchedQuota(FCCHandle, TCCTextArg(cloudInstanceUUID), quota.Out(), failure.Out());
  // Set before the result is tested, so the caller gets the message on the false path too, and an
  // old text is overwritten on success.
  outFailure = failure.Text();
  if (!fetched)
    return false;
  const QJsonObject q = ObjectOf(quota);
  // Absent quotas become -1, meaning no limit, while absent used amounts become 0. An answer
  // without "usage" passes an empty object to UsageOf, which gives zero counts and plan kind -1.
  outQuota = {q.value(u"plan").toString(),          q.value(u"storageUsedBytes").toInteger(),
              q.value(u"storageQuotaBytes").toInteger(-1), q.value(u"projectsUsed").toInt(),
              q.value(u"projectsQuota").toInt(-1),  q.value(u"membersPerProjectQuota").toInt(-1),
              UsageOf(q.value(u"usage").toObject())};
  return true;
}

QString TCCDeverirCloudFamily::deverirSyncObtainUserAvatarImagePath(const QString& cloudInstanceUUID)
{
  // The variant with a user UUID does the work; the empty one passed here names no particular
  // user, which stands for the signed-in one.
  return deverirSyncObtainUserAvatarImagePathWithUUID(cloudInstanceUUID, QString());
}

int32_t TCCDeverirCloudFamily::deverirSyncFetchUserAvatars(TDeverirHandle hCloud, const QStringList& userUUIDs)
{
  // The bytes need a name of their own because the call gets a bare pointer into them; they must
  // live until it returns. Two users travel as ["a","b"], an empty list as "[]".
  const QByteArray uuids = QJsonDocument(QJsonArray::fromStringList(userUUIDs)).toJson(QJsonDocument::Compact);
  return LibCC::deverirSyncFetchUserAvatars(FCCHandle, hCloud, uuids.constData());
}

bool TCCDeverirCloudFamily::deverirSyncUploadConnectionToProject(TDeverirHandle hCloud, const QString& projectUUID,
                                                                 TDeverirHandle hServer, QString& outObjectUUID)
{
  TCCTextResult uuid;
  // The new object's UUID is written only on success, so a refused upload leaves outObjectUUID as
  // it was.
  if (!LibCC::deverirSyncUploadConnectionToProject(FCCHandle, hCloud, TCCTextArg(projectUUID), hServer, uuid.Out()))
    return false;
  outObjectUUID = uuid.Text();
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncFetchConflictDetails(TDeverirHandle hCloud, QString& outDetails)
{
  TCCTextResult text;
  const bool fetched = LibCC::deverirSyncFetchConflictDetails(FCCHandle, hCloud, text.Out()) != 0;
  // Copied whatever the result, unlike in the upload above, so outDetails never keeps an older
  // text after a failed fetch.
  outDetails = text.Text();
  return fetched;
}

bool TCCDeverirCloudFamily::deverirSyncFetchProjects(TDeverirHandle hCloud, QList<TCloudProjectInfo>& outProjects)
{
  TCCTextResult projects;
  if (!LibCC::deverirSyncFetchProjects(FCCHandle, hCloud, projects.Out()))
    return false;
  // Entries are added behind what the list already holds, so a caller that refreshes must clear it
  // first. An element that is not an object still adds an entry, with empty texts and no rights.
  for (const QJsonValue value : ArrayOf(projects))
    outProjects.append(ProjectOf(value.toObject()));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncProjectAdd(TDeverirHandle hCloud, const QString& projectName,
                                                  TCloudProjectInfo& outProject, void* clientContext)
{
  TCCTextResult project;
  // The client context is handed through untouched; this member neither reads nor keeps it. The
  // answer is a single object, not an array as in deverirSyncFetchProjects.
  if (!LibCC::deverirSyncProjectAdd(FCCHandle, hCloud, TCCTextArg(projectName), project.Out(), clientContext))
    return false;
  outProject = ProjectOf(ObjectOf(project));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberFetchCandidatesCached(
  TDeverirHandle hCloud, const QString& projectUUID, int64_t sizeToGet,
  QList<STCloudProjectMemberCandidateInfo>& outCandidateList)
{
  TCCTextResult candidates;
  // The size limit goes to the library as given, and the loop below does not cut the answer again.
  if (!LibCC::deverirSyncProjectMemberFetchCandidatesCached(FCCHandle, hCloud, TCCTextArg(projectUUID), sizeToGet,
                                                            candidates.Out()))
    return false;
  for (const QJsonValue value : ArrayOf(candidates)) {
    const QJsonObject json = value.toObject();
    // Candidates carry no rights, so they are built in place by position instead of through
    // MemberOf.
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
  // Each element goes through MemberOf, the same reader that deverirSyncProjectMemberAdd uses, so
  // listed and newly added members look alike to the caller.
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
  // New members are named by user ID, whereas update and remove work with the user UUID. The
  // rights travel as their number, so write access is sent as 2.
  for (const STCloudProjectMemberAddEntry& entry : entryList)
    entries.append(QJsonObject{{u"userId"_s, entry.userID}, {u"rights"_s, int(entry.rights)}});
  TCCTextResult added;
  // The temporary made by JsonText lives until the end of this full statement, so its pointer
  // holds for the call. Splitting the statement and keeping only the pointer would leave it
  // dangling.
  const bool done = LibCC::deverirSyncProjectMemberAdd(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                                       JsonText(entries).constData(), added.Out(), clientContext) != 0;
  // Read even when the call answered false, since part of the entries may have gone through: with
  // three sent and one refused, the caller gets false and two appended members. It has to look at
  // both.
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
  // Existing members are addressed by UUID here, so an entry filled with the user ID would not
  // fit.
  for (const STCloudProjectMemberUpdateEntry& entry : entryList)
    entries.append(QJsonObject{{u"userUuid"_s, entry.userUUID}, {u"rights"_s, int(entry.rights)}});
  TCCTextResult updated;
  const bool done = LibCC::deverirSyncProjectMemberUpdate(FCCHandle, hCloud, TCCTextArg(projectUUID),
                                                          JsonText(entries).constData(), updated.Out(),
                                                          clientContext) != 0;
  // The null test skips only the reading back; the update has already been sent by then. As with
  // adding, entries reported done are appended even when the result is false.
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
  // Elements here are strings, not objects, so ObjectOf and MemberOf play no part; an element of
  // another type would be appended as an empty string.
  if (outSuccessUserUUIDList)
    for (const QJsonValue value : ArrayOf(removed))
      outSuccessUserUUIDList->append(value.toString());
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncProjectMemberCanModifyMember(TCMCloudProjectRights rights)
{
  // The decision is the library's; the enum only crosses over as its number, for example 3 for
  // manage.
  return LibCC::deverirSyncProjectMemberCanModifyMember(FCCHandle, int32_t(rights)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchActivityTemplates(TDeverirHandle hCloud, TCMCloudLanguage language,
                                                                      QList<STCloudActivityTemplate>& outTemplates)
{
  TCCTextResult templates;
  // The language goes over as its enumerator's number, such as 3 for Japanese, so those values are
  // part of the interface and must not be renumbered.
  if (!LibCC::deverirSyncActivityFetchActivityTemplates(FCCHandle, hCloud, int32_t(language), templates.Out()))
    return false;
  // Templates are appended, so fetching a second language into the same list leaves both sets in
  // it.
  for (const QJsonValue value : ArrayOf(templates))
    outTemplates.append({value.toObject().value(u"templateId").toString(), value.toObject().value(u"content").toString()});
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchEntries(TDeverirHandle hCloud, const QString& projectUUID,
                                                            const QString& objectUUID, TCloudActivityPageKind kind,
                                                            int64_t unixTime, int64_t limit, QJsonArray& outEntries,
                                                            bool* noMoreActivity)
{
  // Emptied before the request, so a failed fetch cannot leave the previous page in place. This
  // differs from the list members above, which append.
  outEntries = QJsonArray();
  TCCTextResult json;
  if (!LibCC::deverirSyncActivityFetchActivities(FCCHandle, hCloud, TCCTextArg(projectUUID), TCCTextArg(objectUUID),
                                                 int32_t(kind), unixTime, limit, json.Out()))
    return false;
  // The answer is an object that wraps the page: the entries under "activities" and the end marker
  // under "noMore".
  const QJsonObject answer = ObjectOf(json);
  outEntries = answer.value(u"activities").toArray();
  // Callers without interest in the end marker pass null. On failure the flag is not written, so
  // the caller must set it beforehand or test the result first; a missing "noMore" reads as false.
  if (noMoreActivity)
    *noMoreActivity = answer.value(u"noMore").toBool();
  return true;
}

bool TCCDeverirCloudFamily::FetchActivities(TDeverirHandle hCloud, const QString& projectUUID,
                                            const QString& objectUUID, TCloudActivityPageKind kind, int64_t unixTime,
                                            int64_t limit, QString& outJsonString, bool* noMoreActivity)
{
  // Failure leaves an empty text, while a successful page without entries gives "[]", so the two
  // can be told apart by the text alone.
  outJsonString.clear();
  QJsonArray entries;
  // Both project and object pages come through here; a null noMoreActivity is passed on and
  // handled by the callee.
  if (!deverirSyncActivityFetchEntries(hCloud, projectUUID, objectUUID, kind, unixTime, limit, entries, noMoreActivity))
    return false;
  outJsonString = QString::fromUtf8(JsonText(entries));
  return true;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchActivityTemplatesCached(TDeverirHandle hCloud,
                                                                            QList<STCloudActivityTemplate>& outTemplates)
{
  TCCTextResult templates;
  // Takes no language, unlike deverirSyncActivityFetchActivityTemplates: it returns whichever
  // templates are kept.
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
  // A project's log is the object log with an empty object UUID, the same convention the paged
  // readers below follow.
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
  // The text is passed on as the library gave it, without parsing, and also when the result is
  // false; a caller that needs entries must parse it itself.
  outJsonString = json.Text();
  return done;
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesOlder(TDeverirHandle hCloud,
                                                                           const QString& projectUUID, int64_t unixTime,
                                                                           int64_t limit, QString& outJsonString,
                                                                           bool& noMoreActivity)
{
  // Paging backwards is the direction that reports the end, so the caller's flag is passed by
  // address. It is written only if the fetch succeeds.
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Older, unixTime, limit, outJsonString,
                         &noMoreActivity);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesNewer(TDeverirHandle hCloud,
                                                                           const QString& projectUUID, int64_t unixTime,
                                                                           int64_t limit, QString& outJsonString)
{
  // No end marker is offered in this direction, so null makes the reader skip it.
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Newer, unixTime, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchProjectActivitiesNewest(TDeverirHandle hCloud,
                                                                            const QString& projectUUID, int64_t limit,
                                                                            QString& outJsonString)
{
  // The newest page has no reference time; 0 only fills the argument, and the kind decides what is
  // fetched.
  return FetchActivities(hCloud, projectUUID, QString(), TCloudActivityPageKind::Newest, 0, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesOlder(TDeverirHandle hCloud,
                                                                          const QString& projectUUID,
                                                                          const QString& objectUUID, int64_t unixTime,
                                                                          int64_t limit, QString& outJsonString,
                                                                          bool& noMoreActivity)
{
  // Differs from the project variant only in naming the object; the flag follows the same rule and
  // stays untouched on failure.
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Older, unixTime, limit, outJsonString,
                         &noMoreActivity);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesNewer(TDeverirHandle hCloud,
                                                                          const QString& projectUUID,
                                                                          const QString& objectUUID, int64_t unixTime,
                                                                          int64_t limit, QString& outJsonString)
{
  // A failed fetch empties outJsonString as well, so a caller that collects pages should keep
  // earlier ones in its own variable.
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Newer, unixTime, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncActivityFetchObjectActivitiesNewest(TDeverirHandle hCloud,
                                                                           const QString& projectUUID,
                                                                           const QString& objectUUID, int64_t limit,
                                                                           QString& outJsonString)
{
  // As for projects, the time argument is a filler next to the Newest kind.
  return FetchActivities(hCloud, projectUUID, objectUUID, TCloudActivityPageKind::Newest, 0, limit, outJsonString,
                         nullptr);
}

bool TCCDeverirCloudFamily::deverirSyncFetchTermsDocument(const QString& cloudInstanceUUID, QByteArray& outDocument)
{
  // Cleared first so that a failure cannot leave an earlier document behind for display.
  outDocument.clear();
  TCCTextResult document;
  if (!LibCC::deverirSyncFetchTermsDocument(FCCHandle, TCCTextArg(cloudInstanceUUID), document.Out()))
    return false;
  // Taken as bytes rather than through Text(), because RTF is a format with its own encoding rules
  // and should reach its reader without a conversion to QString.
  outDocument = document.Bytes();
  return true;
}
