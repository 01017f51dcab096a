// The entries of the cloud client: the checks of typed texts, the error queue, the cloud objects
// and the sign-in conversation, whose outcomes go out as the context's notifications.
#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudAvatars.h"
#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudJumps.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "cloud/EngineCloudUserData.h"
#include "cloud/EngineCloudShares.h"
#include "cloud/EngineCloudSync.h"
#include "cloud/EngineCloudWorkspaceUris.h"
#include "model/EngineWorkspaceGroups.h"
#include "sql/EngineConnectionUris.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"
#include "store/EngineVariants.h"
#include "cc_engine.h"
#include "CloudFeatures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace Engine {

namespace {

// A null pointer from the program reads as an empty text, so the entries below pass their
// arguments on without testing them. Null and "" cannot be told apart after this.
QString TextOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Gives the text out as a fresh UTF-8 copy. An empty text becomes null rather than "", and a null
// out parameter is skipped, so a program that does not want the text may pass null.
void HandOut(const QString& text, char** out)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// The number itself travels as the pointer value, with nothing allocated: ticket 7 arrives as the
// pointer value 7, ticket 0 as null. An observer must cast it back to an integer and must not
// dereference or free it.
void* TicketInfo(int32_t ticket) { return reinterpret_cast<void*>(static_cast<intptr_t>(ticket)); }

// Brings the cloud object's usage-exceeded history in line with the account's, telling the
// context when it changed.
void WriteUsageExceedHistory(TDeverirHandle context, TDeverirHandle hCloud)
{
  // The history is written first and the notice follows only when that write reports a change, so
  // calling this after a step that altered nothing posts nothing.
  if (WriteCloudUsageExceedHistory(hCloud))
    NotificationPostToContext(context, "DeverirCloudUsageExceedHistoryChanged", hCloud, nullptr);
}

// Tells the context where the sign-in of the cloud object stands after a step.
void PostSignInStep(TDeverirHandle context, TDeverirHandle hCloud, const QString& uuid, const TCloudSignInStep& step)
{
  // Read once, after the step has run, so the signed-in and maintenance notices carry the session
  // as the step left it.
  void* session = CloudSignInSession(uuid);
  // The switch has no default, so a result added to the enumeration later sends no notification
  // until it gets a case here. What travels as user information differs by case: a session, a
  // conversation reference, an error ticket or a text.
  switch (step.Result) {
  case TCloudSignInResult::SignedIn:
    // The usage history and the kept sync state are put in place before "QwsSignedIn" goes out, so
    // an observer that reads the cloud object on hearing it finds them there.
    WriteUsageExceedHistory(context, hCloud);
    ShowKeptCloudSyncState(hCloud, uuid);
    NotificationPostToContext(context, "QwsSignedIn", hCloud, session);
    break;
  // The conversation reference handed out here is what the program passes back as signInInfo to
  // the next sign-in step. The agreement case below works in the same way.
  case TCloudSignInResult::TwoFactorRequired:
    NotificationPostToContext(context, "QwsShow2FAAndSignInRequired", hCloud, CloudSignInConversation(step));
    break;
  case TCloudSignInResult::AgreementRequired:
    NotificationPostToContext(context, "QwsShowAgreementAndSignInRequired", hCloud, CloudSignInConversation(step));
    break;
  case TCloudSignInResult::Maintenance:
    NotificationPostToContext(context, "QwsMaintenance", hCloud, session);
    break;
  // An account whose subscription ended is a refused sign-in with its reason, not an expired
  // session: there is no session to sign in to again.
  case TCloudSignInResult::Expired:
  // The three outcomes share one notice, and the ticket tells them apart through its message.
  case TCloudSignInResult::Failed:
  case TCloudSignInResult::Declined:
    NotificationPostToContext(context, "QwsSignInFailed", hCloud, TicketInfo(step.Ticket));
    break;
  case TCloudSignInResult::VerifyEmailRequired:
    NotificationPostToContext(context, "QwsShowVerifyEmailRequired", hCloud, CloudSignInConversation(step));
    break;
  // The address of the page where the password is set, as a UTF-8 text.
  case TCloudSignInResult::FirstTimePasswordRequired:
  case TCloudSignInResult::PasswordUpdateRequired: {
    // The bytes belong to this local array and the notification carries a bare pointer to them.
    // The pointer is good until the block ends, so an observer has to copy the address if it wants
    // to keep it.
    const QByteArray address = step.PasswordUrl.toUtf8();
    NotificationPostToContext(context,
                              step.Result == TCloudSignInResult::FirstTimePasswordRequired
                                ? "QwsShowFirstTimePasswordUpdateRequired"
                                : "QwsShowPasswordUpdateRequired",
                              hCloud, const_cast<char*>(address.constData()));
    break;
  }
  // A step of a sign-in that another one replaced: the forms follow the newer one.
  case TCloudSignInResult::Superseded:
    break;
  }
}

// Runs one step of the conversation of a cloud object; a handle that is no cloud object fails.
template <class TStep>
void RunSignInStep(TDeverirHandle context, TDeverirHandle hCloud, bool announce, TStep step)
{
  // Without an instance there is nothing to run the step against, so the failure is filed both as
  // the last error and as the notification's ticket. The step is not called in that case and
  // "QwsSigningIn" is not posted.
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty()) {
    const int32_t ticket = FileCloudError(QStringLiteral("The cloud account is not known."));
    SetLastCloudErrorTicket(ticket);
    NotificationPostToContext(context, "QwsSignInFailed", hCloud, TicketInfo(ticket));
    return;
  }
  // Posted before the step runs, since the step is called in the line below and its outcome is
  // posted right after it. The entries that begin a sign-in announce it; those that go on with a
  // conversation do not.
  if (announce)
    NotificationPostToContext(context, "QwsSigningIn", hCloud, CloudSignInSession(uuid));
  // The step runs on the calling thread as an argument of this call, so the lambdas of the entries
  // may capture their parameters by reference.
  PostSignInStep(context, hCloud, uuid, step(uuid));
}

QString UnknownCloud() { return QStringLiteral("The cloud account is not known."); }

// Tells the context, once, when a request ended the session because the service no longer
// accepts it: the forms then show the expired page instead of trying again. The request that met
// the refusal may have been another thread's; a session signed out meanwhile did not expire.
class TExpiryWatch {
public:
  // The constructor just keeps copies; the work is in the destructor. Declaring the watch at the
  // top of an entry therefore covers every return below it, early ones included.
  TExpiryWatch(TDeverirHandle context, const QString& uuid) : FContext(context), FUuid(uuid) {}
  // Runs after the entry's return value has been worked out, and so after the requests made in the
  // watch's scope. The account may be an empty text here, because entries declare the watch before
  // they test the instance.
  ~TExpiryWatch() { TellCloudSessionExpiry(FContext, FUuid); }
  // A copy would have a destructor of its own and make the check a second time for one call, so
  // copying is ruled out.
  TExpiryWatch(const TExpiryWatch&) = delete;
  TExpiryWatch& operator=(const TExpiryWatch&) = delete;

private:
  TDeverirHandle FContext;
  QString FUuid;
};

// Tells the windows that the signed-in user's data changed ("QwsUserInfoChanged", the sign-in
// session as user information) when the call made their avatar's cached file come, change or go:
// the user data names that file.
class TOwnAvatarWatch {
public:
  // The stamp is taken here, so the watch has to be declared before the call that may touch the
  // avatar. Declared after it, before and after would be equal and no notice would go out.
  TOwnAvatarWatch(TDeverirHandle context, const QString& uuid)
      : FContext(context), FUuid(uuid), FBefore(OwnAvatarStamp(uuid))
  {}
  ~TOwnAvatarWatch()
  {
    // The stamps are compared by content: a file fetched again with the same bytes under the same
    // path gives an equal stamp and posts nothing. Going from no file to a file, or back, gives an
    // empty stamp on one side and posts.
    if (OwnAvatarStamp(FUuid) != FBefore)
      NotificationPostToContext(FContext, "QwsUserInfoChanged", CloudObjectOf(FUuid), CloudSignInSession(FUuid));
  }
  // A copy would compare against the same first stamp and could post the change twice.
  TOwnAvatarWatch(const TOwnAvatarWatch&) = delete;
  TOwnAvatarWatch& operator=(const TOwnAvatarWatch&) = delete;

private:
  // The cached file's path and a digest of its bytes; empty for none.
  static QByteArray OwnAvatarStamp(const QString& uuid)
  {
    // An empty instance is not looked up at all, and with no signed-in user the file name stays
    // empty.
    const std::optional<TCloudUser> user = uuid.isEmpty() ? std::nullopt : CloudSignedInUser(uuid);
    QFile file(user ? CachedCloudAvatar(uuid, user->UserUuid) : QString());
    // No name and a file that cannot be opened both give the empty stamp, so they count as having
    // no avatar.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
      return {};
    // The digest is needed because a new picture can be stored under the old path, where the path
    // alone would show no difference.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(&file);
    // The zero byte keeps path and digest apart. A path of 40 bytes gives a stamp of 40 + 1 + 32 =
    // 73 bytes, as SHA-256 yields 32.
    return file.fileName().toUtf8() + '\0' + digest.result();
  }

  TDeverirHandle FContext;
  QString FUuid;
  QByteArray FBefore;
};

// The instance of a cloud object; an unknown one files its failure as the thread's last error.
QString InstanceOf(TDeverirHandle hCloud)
{
  // Callers test the returned text for emptiness and give up without filing anything themselves,
  // because the ticket is already set here. Entries that use CloudInstanceUuidOf directly file no
  // such error.
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty())
    SetLastCloudErrorTicket(FileCloudError(UnknownCloud()));
  return uuid;
}

// Writes an array or an object as compact JSON. Unlike HandOut it gives a text for empty values
// too, "[]" or "{}", so null after a call means that nothing was handed out. A value of another
// kind would come out as "{}", since toObject() then yields an empty object.
void HandOutJson(const QJsonValue& value, char** out)
{
  if (!out)
    return;
  const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  *out = DuplicateText(text);
}

QJsonArray TemplatesJson(const QList<QPair<QString, QString>>& templates)
{
  QJsonArray array;
  for (const auto& [id, content] : templates)
    array.append(QJsonObject{{QStringLiteral("templateId"), id}, {QStringLiteral("content"), content}});
  return array;
}

// Null, malformed JSON and JSON whose top level is not an array all give an empty array. Callers
// thus see a bad list as a list with no entries and report no parse error.
QJsonArray ArrayOf(const char* json) { return QJsonDocument::fromJson(QByteArray(json ? json : "")).array(); }

// The avatar file of a user as far as it is cached; empty when it is not.
QString CachedAvatar(const QString& uuid, const QString& userUuid)
{
  // The call to arg() binds to the file name alone, before the folder is joined on, so a "%1"
  // within the folder's path would not be replaced. For the user "u1" the name is "avatar-u1.png".
  const QString path = CloudCacheFolder(uuid) + QStringLiteral("/avatar-%1.png").arg(userUuid);
  return QFileInfo::exists(path) ? path : QString();
}

// The avatar path comes from what is cached at this moment and nothing is fetched for it, so
// listing many members costs no request per member. A member without a cached picture has an empty
// "avatarImagePath".
QJsonObject MemberJson(const QString& uuid, const TCloudMember& member)
{
  const QString avatar = CachedAvatar(uuid, member.UserUuid);
  return {{QStringLiteral("userUuid"), member.UserUuid},   {QStringLiteral("userId"), member.UserId},
          {QStringLiteral("firstName"), member.FirstName}, {QStringLiteral("lastName"), member.LastName},
          {QStringLiteral("rights"), member.Rights},       {QStringLiteral("registered"), member.Registered},
          {QStringLiteral("avatarImagePath"), avatar},     {QStringLiteral("userInfoFetched"), true}};
}

QJsonArray MembersJson(const QString& uuid, const QList<TCloudMember>& members)
{
  QJsonArray array;
  for (const TCloudMember& member : members)
    array.append(MemberJson(uuid, member));
  return array;
}

QJsonObject ProjectJson(const TCloudProject& project)
{
  return {{QStringLiteral("projectUuid"), project.ProjectUuid}, {QStringLiteral("name"), project.Name},
          {QStringLiteral("ownerUuid"), project.OwnerUuid}, {QStringLiteral("rights"), project.Rights}};
}

// The key says which field names the user: "userId" when adding people, "userUuid" when changing
// members. With "userId", [{"userId":"ann","rights":2}] becomes one entry of "ann" and 2. A
// missing field is not refused here: it becomes an empty text or 0.
QList<TCloudMemberEntry> EntriesOf(const char* json, const char* key)
{
  QList<TCloudMemberEntry> entries;
  for (const QJsonValue value : ArrayOf(json))
    entries.append({value.toObject().value(QLatin1String(key)).toString(), value.toObject().value(u"rights").toInt()});
  return entries;
}

// The activity templates' languages, in the order of their numbers.
QString LanguageCode(int32_t language)
{
  // The position in this table is the number the program passes, so entries must not be reordered
  // or inserted in the middle. With 13 codes the valid numbers are 0 to 12: 3 gives "ja", while -1
  // and 13 fall back to "en".
  static const char* const codes[] = {"en", "zh-Hant", "zh-Hans", "ja", "ko", "de", "fr",
                                      "es", "pt",      "pl",      "ru", "id", "th"};
  return QString::fromLatin1(language >= 0 && language < int32_t(std::size(codes)) ? codes[language] : "en");
}

QJsonObject UserObject(const TCloudUser& user)
{
  return {{QStringLiteral("userUuid"), user.UserUuid},   {QStringLiteral("userId"), user.UserId},
          {QStringLiteral("firstName"), user.FirstName}, {QStringLiteral("lastName"), user.LastName},
          {QStringLiteral("email"), user.Email},         {QStringLiteral("avatarRevision"), user.AvatarRevision}};
}

// Lists the clouds in the context anew and tells the program that its cloud list changed.
void ListChangedClouds(TDeverirHandle context)
{
  // The list is rebuilt before the notice goes out, so observers that read it on hearing the
  // notice see the new clouds. A context handle without an object skips the listing, yet the
  // notice is still posted.
  if (const TDeverirHandle object = ContextObject(context))
    ListCloudsInContext(object);
  // The object type travels as a number in the pointer value, telling observers which kind of list
  // was fetched.
  NotificationPostToContext(context, "ContextObjectListFetched", context,
                            reinterpret_cast<void*>(static_cast<intptr_t>(PrivateCloudObjectType)));
}

} // namespace

namespace {

// The same object serves the direct answer of a fetch and the one kept for later, so both readers
// see equal field names.
QJsonObject QuotaObject(const TCloudQuota& quota)
{
  return {{QStringLiteral("plan"), quota.Plan},
          {QStringLiteral("storageUsedBytes"), qint64(quota.StorageUsedBytes)},
          {QStringLiteral("storageQuotaBytes"), qint64(quota.StorageQuotaBytes)},
          {QStringLiteral("projectsUsed"), quota.ProjectsUsed},
          {QStringLiteral("projectsQuota"), quota.ProjectsQuota},
          {QStringLiteral("membersPerProjectQuota"), quota.MembersPerProjectQuota},
          {QStringLiteral("usage"), quota.Usage}};
}

// The outcome of each account's last fetch of its data and quota, for the windows told of it
// afterwards; the session it was made in keeps one user's figures from showing for the next.
struct TFetchedQuota {
  // 0 stands for no session, and the reader refuses to match it, so an entry left at its defaults
  // cannot pass for a real outcome.
  uint64_t Session = 0;
  // Empty after a failed fetch, in which case Failure holds the message as text.
  std::optional<QJsonObject> Quota;
  QString Failure;
};

// Lock guards ByUuid, which fetches on different threads may write while windows read. There is
// one entry per account, replaced by the next fetch.
struct TFetchedQuotas {
  std::mutex Lock;
  std::map<QString, TFetchedQuota> ByUuid;
};

// The one instance for the process, made on first use; C++ makes that initialisation safe when
// several threads arrive together.
TFetchedQuotas& FetchedQuotas()
{
  static TFetchedQuotas quotas;
  return quotas;
}

// Replaces the account's earlier outcome whole, so a failed fetch also removes the figures of the
// last good one.
void KeepFetchedQuota(const QString& uuid, TFetchedQuota fetched)
{
  TFetchedQuotas& quotas = FetchedQuotas();
  const std::lock_guard lock(quotas.Lock);
  quotas.ByUuid[uuid] = std::move(fetched);
}

} // namespace

// Fetches the user first and the quota after it, and returns 1 only when both came. On 0 neither
// out parameter is written, even when the user did arrive, so the program must not read them then.
uint8_t DeverirSyncFetchUserInfoAndQuota(TDeverirHandle context, const char* cloudInstanceUUID, char** userJson,
                                         char** quotaJson)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  const TExpiryWatch watch(context, uuid);
  // Taken before the requests. If the user signs out and another signs in while they run, the
  // outcome is filed under the old session and will not match the new one.
  const uint64_t session = CloudSessionOf(uuid);
  const std::optional<TCloudUser> user = FetchCloudUser(uuid);
  // The history is brought up to date as soon as the user is known, whether or not the quota
  // follows.
  if (user)
    WriteUsageExceedHistory(context, CloudObjectOf(uuid));
  // Skipped when the user could not be fetched, which keeps the error of the first request as the
  // one reported below.
  const std::optional<TCloudQuota> quota = user ? FetchCloudQuota(uuid) : std::nullopt;
  // Kept before the notification is posted, since an observer may answer it by asking
  // DeverirSyncObtainFetchedQuota. A failure is kept as its message and not as a ticket, so any
  // thread can read it later.
  KeepFetchedQuota(uuid, {session, quota ? std::optional(QuotaObject(*quota)) : std::nullopt,
                          quota ? QString() : PeekCloudError(LastCloudErrorTicket())});
  // Both tests are needed: the call must have begun in a session, and a sign-in session must still
  // exist to hand out. Otherwise the return value alone tells the outcome.
  if (void* signInSession = CloudSignInSession(uuid); session != 0 && signInSession)
    NotificationPostToContext(context, quota ? "QwsUserInfoFetched" : "QwsUserInfoFetchFailed", CloudObjectOf(uuid),
                              signInSession);
  if (!quota)
    return 0;
  HandOutJson(UserObject(*user), userJson);
  HandOutJson(QuotaObject(*quota), quotaJson);
  return 1;
}

// Gives the outcome kept by the last DeverirSyncFetchUserInfoAndQuota without a request of its
// own. 1 means quotaJson was written; 0 means failure was, with null when nothing is kept for the
// present session.
uint8_t DeverirSyncObtainFetchedQuota(TDeverirHandle, const char* cloudInstanceUUID, char** quotaJson, char** failure)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  const uint64_t session = CloudSessionOf(uuid);
  TFetchedQuota fetched;
  {
    // The entry is copied under the lock and turned into JSON after it is released, so a fetch on
    // another thread is not held up by that work.
    TFetchedQuotas& quotas = FetchedQuotas();
    const std::lock_guard lock(quotas.Lock);
    // The session must be the one the fetch was made in. An outcome kept in session 4 is passed
    // over once the account is in session 5, and with session 0 nothing matches.
    if (const auto found = quotas.ByUuid.find(uuid); found != quotas.ByUuid.end() && session != 0 &&
                                                     found->second.Session == session)
      fetched = found->second;
  }
  if (fetched.Quota) {
    HandOutJson(*fetched.Quota, quotaJson);
    return 1;
  }
  // When no entry matched, fetched still has its defaults, so the text is empty and the program
  // gets null: no figures, but no failure either.
  HandOut(fetched.Failure, failure);
  return 0;
}

void DeverirSyncObtainUserAvatarImagePathWithUUID(TDeverirHandle context, const char* cloudInstanceUUID,
                                                  const char* userUUID, char** path)
{
  // Locals are destroyed in reverse order, so the avatar's change is told first and the expiry
  // after it. The order is the same in the update and delete entries below.
  const TExpiryWatch expiry(context, TextOf(cloudInstanceUUID));
  const TOwnAvatarWatch watch(context, TextOf(cloudInstanceUUID));
  HandOut(FetchCloudAvatar(TextOf(cloudInstanceUUID), TextOf(userUUID)), path);
}

// The avatars of the users named: those not cached are fetched, and the users whose avatar
// arrived are told to the forms with "QwsUserAvatarsFetched".
int32_t DeverirSyncFetchUserAvatars(TDeverirHandle context, TDeverirHandle hCloud, const char* userUUIDsJson)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  // The expiry watch above already exists with an empty instance at this point; the error was
  // filed by InstanceOf, so 0 here comes with a ticket.
  if (uuid.isEmpty())
    return 0;
  QStringList wanted;
  for (const QJsonValue value : ArrayOf(userUUIDsJson))
    wanted.append(value.toString());
  // Declared after the instance is known to exist and before the fetch, which may bring the
  // signed-in user's own picture among the others.
  const TOwnAvatarWatch ownAvatar(context, uuid);
  const QStringList fetched = FetchMissingCloudAvatars(uuid, wanted);
  if (!fetched.isEmpty()) {
    // The JSON names just the users whose picture arrived, as {"user_uuids":[...]}. The array owns
    // the bytes the notification points to, so they last until this block ends.
    const QByteArray info = QJsonDocument(QJsonObject{{QStringLiteral("user_uuids"), QJsonArray::fromStringList(fetched)}})
                              .toJson(QJsonDocument::Compact);
    NotificationPostToContext(context, "QwsUserAvatarsFetched", hCloud, const_cast<char*>(info.constData()));
  }
  // Counts the avatars that arrived and not the users asked for: 5 users of whom 3 were already
  // cached give at most 2. 0 can thus mean that nothing was missing.
  return static_cast<int32_t>(fetched.size());
}

void DeverirSyncObtainCachedUserAvatarImagePath(TDeverirHandle, const char* cloudInstanceUUID, const char* userUUID,
                                                char** path)
{
  HandOut(CachedCloudAvatar(TextOf(cloudInstanceUUID), TextOf(userUUID)), path);
}

uint8_t DeverirSyncUploadConnectionToProject(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                             TDeverirHandle hServer, char** objectUUID)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  // With an unknown cloud the upload is skipped, and the empty result leads to the same refusal as
  // a failed upload.
  const std::optional<TCloudUploadResult> uploaded =
    uuid.isEmpty() ? std::nullopt : UploadConnectionCopy(uuid, TextOf(projectUUID), hServer);
  if (!uploaded) {
    // A full quota gets a notice of its own besides the return value, with the service's message
    // as text, so windows other than the caller can react to it.
    if (LastCloudFailureCode() == QLatin1String("quota_exceeded")) {
      const QByteArray message = PeekCloudError(LastCloudErrorTicket()).toUtf8();
      NotificationPostToContext(context, "DeverirCloudSaveFileQuotaExceeded", hCloud,
                                const_cast<char*>(message.constData()));
    }
    return 0;
  }
  HandOut(uploaded->ObjectUuid, objectUUID);
  return 1;
}

// A move is a copy followed by a deletion. The upload goes first, so a failure there leaves the
// snippet where it was and nothing is lost.
uint8_t DeverirSyncCopySnippetToProject(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                        TDeverirHandle hSnippet, uint8_t isMove)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  if (uuid.isEmpty() || !UploadSnippetCopy(uuid, TextOf(projectUUID), hSnippet))
    return 0;
  QString error;
  // When the deletion fails the snippet exists in both places. The entry returns 0 and files a
  // message saying so, which means a 0 here does not prove that nothing was copied; repeating the
  // call uploads again.
  if (isMove && !DeleteSnippetFromItsProject(context, hSnippet, error)) {
    SetLastCloudErrorTicket(
      FileCloudError(QStringLiteral("The snippet was copied to the project but stays here: %1").arg(error)));
    return 0;
  }
  return 1;
}

uint8_t DeverirSyncUpdateUserAvatar(TDeverirHandle context, const char* cloudInstanceUUID,
                                    const char* userAvatarFilePath, void*)
{
  const TExpiryWatch expiry(context, TextOf(cloudInstanceUUID));
  const TOwnAvatarWatch watch(context, TextOf(cloudInstanceUUID));
  return UpdateCloudAvatar(TextOf(cloudInstanceUUID), TextOf(userAvatarFilePath)) ? 1 : 0;
}

uint8_t DeverirSyncDeleteUserAvatar(TDeverirHandle context, const char* cloudInstanceUUID, void*)
{
  const TExpiryWatch expiry(context, TextOf(cloudInstanceUUID));
  const TOwnAvatarWatch watch(context, TextOf(cloudInstanceUUID));
  return DeleteCloudAvatar(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

uint8_t DeverirSyncFetchProjects(TDeverirHandle context, TDeverirHandle hCloud, char** projectsJson)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  const std::optional<QList<TCloudProject>> projects = uuid.isEmpty() ? std::nullopt : FetchCloudProjects(uuid);
  // No answer and an account without projects are kept apart: the first returns 0 and writes
  // nothing, the second returns 1 with "[]".
  if (!projects)
    return 0;
  QJsonArray array;
  for (const TCloudProject& project : *projects)
    array.append(ProjectJson(project));
  HandOutJson(array, projectsJson);
  return 1;
}

uint8_t DeverirSyncProjectAdd(TDeverirHandle context, TDeverirHandle hCloud, const char* projectName, char** projectJson, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  // The new project as the service answered it; this is also what is handed out at the end, so the
  // result does not depend on the list refresh in between.
  const std::optional<TCloudProject> project = uuid.isEmpty() ? std::nullopt : AddCloudProject(uuid, TextOf(projectName));
  if (!project) {
    // A refusal for the quota is told as a notification with the message, so that the program can
    // explain the limit; other refusals are left to the ticket.
    if (LastCloudFailureCode() == QLatin1String("quota_exceeded")) {
      const QByteArray message = PeekCloudError(LastCloudErrorTicket()).toUtf8();
      NotificationPostToContext(context, "DeverirCloudSaveProjectQuotaExceeded", hCloud,
                                const_cast<char*>(message.constData()));
    }
    return 0;
  }
  // The account's project list takes the new project at once, so that every list of the program
  // shows it; one that cannot be read now leaves it to the next refresh, the project being made.
  if (!SyncCloudProjects(context, hCloud))
    DiscardCloudError(LastCloudErrorTicket());
  HandOutJson(ProjectJson(*project), projectJson);
  return 1;
}

uint8_t DeverirSyncProjectQuit(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  // && binds tighter than ?:, so the request is made only for a known cloud and the whole
  // condition becomes 1 or 0. The other short project entries are built alike.
  return !uuid.isEmpty() && QuitCloudProject(uuid, TextOf(projectUUID)) ? 1 : 0;
}

namespace {

// The web address the instance information names under the key, when it is an http or https one;
// a user ID that is not empty goes with it as the query item "id", percent-encoded.
QString InstanceWebAddress(const char* cloudInstanceUUID, const char* key, const QString& userID = QString())
{
  // The information is fetched on each call. When it cannot be had the address is empty and fails
  // the test below, so the entries hand out null.
  const std::optional<QJsonObject> info = FetchCloudInstanceInfo(TextOf(cloudInstanceUUID));
  QUrl address(info ? info->value(QLatin1String(key)).toString() : QString());
  // The scheme test keeps out addresses of other kinds, such as a file or a mail address, since
  // the program gets the result as a web page to open. QUrl lowers the scheme's case, so "HTTPS:"
  // passes too.
  if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
    return QString();
  if (!userID.isEmpty()) {
    // Built from the address itself, so query items it already has are kept and "id" is added
    // after them.
    QUrlQuery query(address);
    // The ID is encoded beforehand because QUrlQuery leaves a plus sign as it is, and many servers
    // read that as a space. "a+b" goes out as id=a%2Bb and arrives as "a+b".
    query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(userID)));
    address.setQuery(query);
  }
  return address.toString(QUrl::FullyEncoded);
}

} // namespace

void QwsObtainCloudInstanceUpgradePlanURL(TDeverirHandle, const char* cloudInstanceUUID, char** url)
{
  HandOut(InstanceWebAddress(cloudInstanceUUID, "upgradePlanUrl"), url);
}

void QwsObtainCloudInstanceForgotPasswordURL(TDeverirHandle, const char* cloudInstanceUUID, const char* userID,
                                             char** url)
{
  HandOut(InstanceWebAddress(cloudInstanceUUID, "forgotPasswordUrl", TextOf(userID)), url);
}

void QwsObtainCloudInstanceTwoFAHelpURL(TDeverirHandle, const char* cloudInstanceUUID, const char* userID, char** url)
{
  HandOut(InstanceWebAddress(cloudInstanceUUID, "twoFactorHelpUrl", TextOf(userID)), url);
}

void QwsObtainCloudInstanceWebURL(TDeverirHandle, const char* cloudInstanceUUID, char** url)
{
  HandOut(InstanceWebAddress(cloudInstanceUUID, "webUrl"), url);
}

// Only identity provider 0 can be supported, and then only when the instance offers the feature.
// Other numbers are answered with 0 without looking at the instance.
uint8_t QwsObtainCloudInstanceSignInIdPIsSupported(TDeverirHandle, const char* cloudInstanceUUID, int32_t idP)
{
  return idP == 0 && CloudInstanceOffers(TextOf(cloudInstanceUUID), QStringLiteral("identityProvider")) ? 1 : 0;
}

uint8_t DeverirSyncProjectDelete(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  return !uuid.isEmpty() && DeleteCloudProject(uuid, TextOf(projectUUID)) ? 1 : 0;
}

uint8_t DeverirSyncProjectRename(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                 const char* newName, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  return !uuid.isEmpty() && RenameCloudProject(uuid, TextOf(projectUUID), TextOf(newName)) ? 1 : 0;
}

uint8_t DeverirSyncProjectMemberFetchCandidatesCached(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                                      int64_t sizeToGet, char** candidatesJson)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  const std::optional<QList<TCloudCandidate>> candidates =
    uuid.isEmpty() ? std::nullopt : FetchCloudMemberCandidates(uuid, TextOf(projectUUID), sizeToGet);
  if (!candidates)
    return 0;
  QJsonArray array;
  for (const TCloudCandidate& candidate : *candidates)
    array.append(QJsonObject{{QStringLiteral("userUuid"), candidate.UserUuid},
                             {QStringLiteral("userId"), candidate.UserId},
                             {QStringLiteral("firstName"), candidate.FirstName},
                             {QStringLiteral("lastName"), candidate.LastName},
                             {QStringLiteral("avatarImagePath"), CachedAvatar(uuid, candidate.UserUuid)}});
  HandOutJson(array, candidatesJson);
  return 1;
}

uint8_t DeverirSyncProjectMemberFetchMembersWithInfo(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                                     char** membersJson)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  const std::optional<QList<TCloudMember>> members =
    uuid.isEmpty() ? std::nullopt : FetchCloudMembers(uuid, TextOf(projectUUID));
  if (!members)
    return 0;
  // The list just fetched is complete for this call, so its size is stored as the project's member
  // count. Adding and removing report a difference instead.
  KeepCloudProjectMemberCount(context, hCloud, TextOf(projectUUID), int32_t(members->size()));
  HandOutJson(MembersJson(uuid, *members), membersJson);
  return 1;
}

uint8_t DeverirSyncProjectMemberAdd(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                    const char* entriesJson, char** addedJson, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  if (uuid.isEmpty())
    return 0;
  QList<TCloudMember> added;
  // The added list is filled by the call and may hold people even when it returns false, so it is
  // used below whatever the outcome.
  const bool done = AddCloudMembers(uuid, TextOf(projectUUID), EntriesOf(entriesJson, "userId"), added);
  if (!done && LastCloudFailureCode() == QLatin1String("quota_exceeded")) {
    const QByteArray message = PeekCloudError(LastCloudErrorTicket()).toUtf8();
    NotificationPostToContext(context, "DeverirCloudSaveProjectMemberQuotaExceeded", hCloud,
                              const_cast<char*>(message.constData()));
  }
  // Done before the result is returned and also after a failure: if 2 people were added before the
  // call failed, the context hears +2, addedJson lists the two and the entry still returns 0.
  TellCloudProjectMembersChanged(context, hCloud, TextOf(projectUUID), int32_t(added.size()));
  HandOutJson(MembersJson(uuid, added), addedJson);
  return done ? 1 : 0;
}

uint8_t DeverirSyncProjectMemberUpdate(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                       const char* entriesJson, char** updatedJson, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  if (uuid.isEmpty())
    return 0;
  QList<TCloudMemberEntry> updated;
  // Members are named by "userUuid" here, as they already belong to the project, while adding
  // names people by "userId". What was changed is handed out even when the call as a whole failed.
  const bool done = UpdateCloudMembers(uuid, TextOf(projectUUID), EntriesOf(entriesJson, "userUuid"), updated);
  QJsonArray array;
  for (const TCloudMemberEntry& entry : updated)
    array.append(QJsonObject{{QStringLiteral("userUuid"), entry.User}, {QStringLiteral("rights"), entry.Rights}});
  HandOutJson(array, updatedJson);
  return done ? 1 : 0;
}

uint8_t DeverirSyncProjectMemberRemove(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                       const char* userUUIDsJson, char** removedJson, void*)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  if (uuid.isEmpty())
    return 0;
  QStringList userUuids;
  for (const QJsonValue value : ArrayOf(userUUIDsJson))
    userUuids.append(value.toString());
  QStringList removed;
  const bool done = RemoveCloudMembers(uuid, TextOf(projectUUID), userUuids, removed);
  // The difference is negative: 3 people removed are told as -3. As with adding, those already
  // removed are counted although the call failed later.
  TellCloudProjectMembersChanged(context, hCloud, TextOf(projectUUID), -int32_t(removed.size()));
  HandOutJson(QJsonArray::fromStringList(removed), removedJson);
  return done ? 1 : 0;
}

uint8_t DeverirSyncProjectMemberCanModifyMember(TDeverirHandle, int32_t rights)
{
  return CloudRightsCanModifyMembers(rights) ? 1 : 0;
}

uint8_t DeverirSyncActivityFetchActivityTemplates(TDeverirHandle context, TDeverirHandle hCloud, int32_t language,
                                                  char** templatesJson)
{
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  const auto templates = uuid.isEmpty() ? std::nullopt : FetchCloudActivityTemplates(uuid, LanguageCode(language));
  if (!templates)
    return 0;
  // Watching begins once a fetch has succeeded, so a refused request does not start it.
  WatchCloudActivities(context, hCloud, uuid);
  HandOutJson(TemplatesJson(*templates), templatesJson);
  return 1;
}

uint8_t DeverirSyncActivityFetchActivityTemplatesCached(TDeverirHandle, TDeverirHandle hCloud, char** templatesJson)
{
  const QString uuid = InstanceOf(hCloud);
  const auto templates = uuid.isEmpty() ? std::nullopt : CachedCloudActivityTemplates(uuid);
  // The program gets valid JSON in both cases, "[]" when nothing is cached. The return value is
  // what separates an empty cache from a cached list without templates.
  HandOutJson(TemplatesJson(templates.value_or(QList<QPair<QString, QString>>())), templatesJson);
  return templates ? 1 : 0;
}

uint8_t DeverirSyncFetchTermsDocument(TDeverirHandle, const char* cloudInstanceUUID, char** document)
{
  // Cleared first, so that the program finds null after a failure and not what its variable held
  // before.
  if (document)
    *document = nullptr;
  const std::optional<QByteArray> terms = FetchCloudTerms(TextOf(cloudInstanceUUID));
  if (!terms)
    return 0;
  if (document)
    *document = DuplicateText(*terms);
  return 1;
}

uint8_t DeverirSyncActivityFetchActivitiesCached(TDeverirHandle, TDeverirHandle hCloud, const char* projectUUID,
                                                 const char* objectUUID, char** activitiesJson)
{
  const QString uuid = InstanceOf(hCloud);
  // An unknown cloud gets "[]" together with 0. For a known one the result is 1 however little is
  // cached, so 1 does not promise that there are activities.
  if (activitiesJson)
    *activitiesJson = DuplicateText(uuid.isEmpty() ? QByteArray("[]")
                                                   : CachedCloudActivities(uuid, TextOf(projectUUID), TextOf(objectUUID)));
  return uuid.isEmpty() ? 0 : 1;
}

uint8_t DeverirSyncActivityFetchActivities(TDeverirHandle context, TDeverirHandle hCloud, const char* projectUUID,
                                           const char* objectUUID, int32_t page, int64_t unixTime, int64_t limit,
                                           char** activitiesJson)
{
  // Cleared before the request, unlike the project entries, which leave their out parameters
  // untouched on failure.
  if (activitiesJson)
    *activitiesJson = nullptr;
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  // 1 asks for older entries and 2 for newer ones; 0 and unknown numbers all ask for the newest.
  const TCloudActivityPage kind = page == 1 ? TCloudActivityPage::Older
                                  : page == 2 ? TCloudActivityPage::Newer
                                              : TCloudActivityPage::Newest;
  const std::optional<QByteArray> json =
    uuid.isEmpty() ? std::nullopt
                   : FetchCloudActivities(uuid, TextOf(projectUUID), TextOf(objectUUID), kind, unixTime, limit);
  if (!json)
    return 0;
  WatchCloudActivities(context, hCloud, uuid);
  if (activitiesJson)
    *activitiesJson = DuplicateText(*json);
  return 1;
}

uint8_t DeverirIDObtainIsValidDeverirID(TDeverirHandle, const char* deverirID)
{
  return IsValidDeverirID(TextOf(deverirID)) ? 1 : 0;
}

uint8_t DeverirIDObtainIsValidUserName(TDeverirHandle, const char* userName)
{
  return IsValidCloudUserName(TextOf(userName)) ? 1 : 0;
}

// The last parameter is ignored; the judgement rests on the password text alone, with null judged
// as an empty one.
uint8_t DeverirIDObtainIsValidPassword(TDeverirHandle, const char* password, int64_t)
{
  return IsValidCloudPassword(TextOf(password)) ? 1 : 0;
}

void QwsRetrieveErrorMessage(TDeverirHandle, int32_t errorTicket, char** message)
{
  HandOut(RetrieveCloudError(errorTicket), message);
}

void QwsPeekErrorMessage(TDeverirHandle, int32_t errorTicket, char** message)
{
  HandOut(PeekCloudError(errorTicket), message);
}

void QwsDiscardErrorMessage(TDeverirHandle, int32_t errorTicket) { DiscardCloudError(errorTicket); }

int32_t DeverirSyncObtainLastErrorTicket(TDeverirHandle) { return LastCloudErrorTicket(); }

TDeverirHandle DeverirSyncDefineCloudInstance(TDeverirHandle, const char* cloudInstanceUUID, const char* address,
                                              uint8_t verifyServerCertificate)
{
  return DefineCloudObject(TextOf(cloudInstanceUUID), TextOf(address), verifyServerCertificate != 0);
}

// The public cloud has a fixed instance, so only its address can be set. Certificate verification
// is switched on with no way to turn it off here, while DeverirSyncDefineCloudInstance leaves that
// to the caller.
void DeverirSyncSetPublicCloudAddress(TDeverirHandle, const char* address)
{
  DefineCloudObject(QString::fromLatin1(PublicCloudInstanceUuid), TextOf(address).trimmed(), true);
}

TDeverirHandle DeverirSyncObtainUserData(TDeverirHandle, const char* cloudInstanceUUID)
{
  return CloudUserDataObject(TextOf(cloudInstanceUUID));
}

uint8_t DeverirSyncIsSignedIn(TDeverirHandle, const char* cloudInstanceUUID)
{
  return IsCloudSignedIn(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

void DeverirSyncObtainCloudInstanceUUID(TDeverirHandle, TDeverirHandle hCloud, char** uuid)
{
  HandOut(CloudInstanceUuidOf(hCloud), uuid);
}

void DeverirSyncObtainLastUploadResult(TDeverirHandle, TDeverirHandle hCloud, char** text)
{
  HandOut(CloudLastUploadResult(CloudInstanceUuidOf(hCloud)), text);
}

uint8_t DeverirSyncFetchConflictDetails(TDeverirHandle context, TDeverirHandle hCloud, char** text)
{
  // Null together with 1 means that the details came but are empty, as HandOut turns an empty text
  // into null. Null with 0 means that they could not be fetched.
  if (text)
    *text = nullptr;
  const QString uuid = InstanceOf(hCloud);
  const TExpiryWatch watch(context, uuid);
  const std::optional<QString> details = uuid.isEmpty() ? std::nullopt : FetchCloudConflictDetails(uuid);
  if (!details)
    return 0;
  HandOut(*details, text);
  return 1;
}

uint8_t DeverirSyncIsExpired(TDeverirHandle, const char* cloudInstanceUUID)
{
  return IsCloudSessionExpired(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

// Hands out null unless the account is signed in now. DeverirSyncObtainSignedInUser differs: it
// still answers with the last user when the session has expired.
void DeverirSyncObtainSignedInUserUUID(TDeverirHandle, const char* cloudInstanceUUID, char** userUUID)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  const std::optional<TCloudUser> user = IsCloudSignedIn(uuid) ? CloudSignedInUser(uuid) : std::nullopt;
  HandOut(user ? user->UserUuid : QString(), userUUID);
}

uint8_t DeverirSyncIsUnderMaintenance(TDeverirHandle, const char* cloudInstanceUUID)
{
  return IsCloudUnderMaintenance(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

uint8_t DeverirSyncFeatureIsSupported(TDeverirHandle, const char* cloudInstanceUUID, int32_t appFeature)
{
  // Translates the program's feature number to the name the service uses and asks whether the
  // instance offers it. A number missing from the table counts as unsupported. The name is read
  // with its stated length, so it need not end in a zero byte.
  for (const TCloudFeatureRow& row : CloudFeatures)
    if (row.Number == appFeature)
      return CloudInstanceOffers(TextOf(cloudInstanceUUID),
                                 QString::fromUtf8(row.ServiceName.data(), qsizetype(row.ServiceName.size())))
               ? 1
               : 0;
  return 0;
}

void QwsObtainCloudInstanceUUIDOfSignInSession(TDeverirHandle, void* signInSession, char** uuid)
{
  HandOut(CloudInstanceOfSignInSession(signInSession), uuid);
}

// Begins a conversation, so it announces "QwsSigningIn". The outcome comes as a notification and
// not as a return value; steps that need more from the user hand out a reference that the entries
// below take back.
void DeverirSyncSignIn(TDeverirHandle context, TDeverirHandle hCloud, const char* deverirID, const char* password,
                       void*)
{
  RunSignInStep(context, hCloud, true,
                [&](const QString& uuid) { return CloudSignIn(uuid, TextOf(deverirID), TextOf(password)); });
}

// The sign-in steps go on with the conversation their reference names (the one the notification
// of the step before handed out), so that a late answer to an earlier sign-in cannot take a newer one.
void DeverirSyncSignIn2FA(TDeverirHandle context, TDeverirHandle hCloud, void* signInInfo, const char* verificationCode,
                          void*)
{
  // The step is not announced, as this conversation was announced when it began. A wrong or
  // outdated reference is for the step to answer; a Superseded result posts nothing.
  RunSignInStep(context, hCloud, false,
                [&](const QString& uuid) { return CloudSignInTwoFactor(uuid, TextOf(verificationCode), signInInfo); });
}

void DeverirSyncSignIn2FAResendCode(TDeverirHandle context, TDeverirHandle hCloud, void* signInInfo, void*)
{
  RunSignInStep(context, hCloud, false,
                [&](const QString& uuid) { return CloudResendTwoFactorCode(uuid, signInInfo); });
}

void DeverirSyncSignInAcceptAgreement(TDeverirHandle context, TDeverirHandle hCloud, void* signInInfo,
                                      uint8_t acceptAgreement, void*)
{
  // A refusal is sent as a step too, so that declining also ends in a result and the forms get a
  // notice.
  RunSignInStep(context, hCloud, false,
                [&](const QString& uuid) { return CloudAcceptAgreement(uuid, acceptAgreement != 0, signInInfo); });
}

void DeverirSyncSignInIdP(TDeverirHandle context, TDeverirHandle hCloud, int32_t idP, void*)
{
  RunSignInStep(context, hCloud, true, [&](const QString& uuid) { return CloudSignInIdentityProvider(uuid, idP); });
}

uint8_t QwsResendVerifyEmail(TDeverirHandle, const char* cloudInstanceUUID, const char* userID, void*)
{
  return ResendCloudVerifyEmail(TextOf(cloudInstanceUUID), TextOf(userID)) ? 1 : 0;
}

// Every sign-in here is with an ID and a password: no identity provider signs in to this program.
int32_t DeverirSyncObtainSignedInIdP(TDeverirHandle, const char*) { return -1; }

void DeverirSyncSignOut(TDeverirHandle context, TDeverirHandle hCloud, void*)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  // Told before the wait for uploads, which can take long, so that the forms can show it and offer
  // to cancel.
  NotificationPostToContext(context, "QwsSigningOut", hCloud, CloudSignInSession(uuid));
  // An upload under way ends first, so that what it sends is not cut off.
  const bool waited = uuid.isEmpty() || WaitForCloudUploads(uuid);
  // The wait is closed on both paths, whether it ran out normally or was cancelled, before the
  // outcome is looked at.
  EndCloudUploadWait(uuid);
  // A wait cut short by DeverirSyncCancelSignOut leaves the account signed in: the return comes
  // before CloudSignOut is reached.
  if (!waited) {
    NotificationPostToContext(context, "QwsSignOutCancelled", hCloud,
                              TicketInfo(FileCloudError(QStringLiteral("The sign-out was cancelled."))));
    return;
  }
  if (!uuid.isEmpty() && CloudSignOut(uuid)) {
    // The notice that the service could not be told, 0 when it was.
    const int32_t notice = LastCloudErrorTicket();
    // The ticket was read before these calls, so an error filed by one of them cannot take its
    // place. Both run before "QwsSignedOut", so observers find the projects gone and the history
    // updated.
    DropCloudProjects(context, hCloud);
    WriteUsageExceedHistory(context, hCloud);
    NotificationPostToContext(context, "QwsSignedOut", hCloud, TicketInfo(notice));
  } else
    NotificationPostToContext(context, "QwsSignOutCancelled", hCloud,
                              TicketInfo(uuid.isEmpty() ? FileCloudError(QStringLiteral("The cloud account is not known."))
                                                        : LastCloudErrorTicket()));
}

void DeverirSyncCancelSignIn(TDeverirHandle, TDeverirHandle hCloud) { CancelCloudRequests(CloudInstanceUuidOf(hCloud)); }

void DeverirSyncSetThreadRequestTag(TDeverirHandle, uint64_t tag) { SetThreadCloudRequestTag(tag); }

void DeverirSyncCancelTaggedRequests(TDeverirHandle, uint64_t tag) { CancelTaggedCloudRequests(tag); }

// A sign-out may be waiting for uploads or already talking to the service, and the caller cannot
// know which, so both are cancelled.
void DeverirSyncCancelSignOut(TDeverirHandle, TDeverirHandle hCloud)
{
  CancelCloudUploadWait(CloudInstanceUuidOf(hCloud));
  CancelCloudRequests(CloudInstanceUuidOf(hCloud));
}

// Reads what the code form needs from the reference that "QwsShow2FAAndSignInRequired" carried.
// Each out parameter may be null. A reference that is not known gives null texts and zeros, and
// signInInfo null, which is how the program can tell.
void DeverirSyncObtain2FAInfo(TDeverirHandle, void* qws2FAInfoRef, void** signInInfo, int32_t* twoFAMethod,
                              char** maskedInfo, int64_t* resendIntervalSeconds)
{
  const std::optional<TCloudSignInStep> step = CloudTwoFactorOfReference(qws2FAInfoRef);
  if (signInInfo)
    *signInInfo = step ? CloudSignInConversation(*step) : nullptr;
  if (twoFAMethod)
    *twoFAMethod = step ? step->TwoFactorMethod : 0;
  HandOut(step ? step->MaskedInfo : QString(), maskedInfo);
  if (resendIntervalSeconds)
    *resendIntervalSeconds = step ? step->ResendIntervalSeconds : 0;
}

uint8_t DeverirSyncClearCloudInstanceCache(TDeverirHandle, const char* cloudInstanceUUID)
{
  return ClearCloudCache(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

uint8_t DeverirSyncObtainSignedInUser(TDeverirHandle, const char* cloudInstanceUUID, char** userJson)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  // An expired session has no signed-in user to ask for, so the last one is taken; the expired
  // page can then still name the account.
  const std::optional<TCloudUser> user = IsCloudSessionExpired(uuid) ? CloudLastUser(uuid) : CloudSignedInUser(uuid);
  if (!user)
    return 0;
  HandOutJson(UserObject(*user), userJson);
  return 1;
}

namespace {

// The information of an instance the program shows: its own avatar is brought in step with it.
std::optional<QJsonObject> FetchShownInstanceInfo(const QString& uuid)
{
  // The avatar is only brought in step when information came, so a failed fetch leaves the cached
  // picture as it is. The web address entries fetch the same information without this step.
  std::optional<QJsonObject> info = FetchCloudInstanceInfo(uuid);
  if (info)
    SyncCloudInstanceAvatar(uuid, *info);
  return info;
}

} // namespace

uint8_t QwsFetchCloudInstanceInfo(TDeverirHandle, const char* cloudInstanceUUID, char** infoJson)
{
  const std::optional<QJsonObject> info = FetchShownInstanceInfo(TextOf(cloudInstanceUUID));
  if (!info)
    return 0;
  HandOutJson(*info, infoJson);
  return 1;
}

void QwsObtainCloudInstanceAvatarImagePath(TDeverirHandle, const char* cloudInstanceUUID, char** result)
{
  HandOut(CachedCloudInstanceAvatar(TextOf(cloudInstanceUUID)), result);
}

void QwsObtainCloudInstanceServerInfo(TDeverirHandle, const char* cloudInstanceUUID, char** outCompanyName,
                                      char** outServerName)
{
  const std::optional<TCloudInstanceServerInfo> info = CloudInstanceServerInfo(TextOf(cloudInstanceUUID));
  // A known name is handed out also when it is empty, so that nil stays the answer of an unknown one.
  if (outCompanyName)
    *outCompanyName = info ? DuplicateText(info->CompanyName.toUtf8()) : nullptr;
  if (outServerName)
    *outServerName = info ? DuplicateText(info->ServerName.toUtf8()) : nullptr;
}

uint8_t QwsRefreshCloudInstanceInfo(TDeverirHandle context, const char* cloudInstanceUUID)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  // Must be read before the fetch, which can change the state; read after it, the comparison below
  // would find no difference.
  const bool wasUnderMaintenance = IsCloudUnderMaintenance(uuid);
  const bool answered = FetchShownInstanceInfo(uuid).has_value();
  const TDeverirHandle hCloud = CloudObjectOf(uuid);
  // Just a change is told: false to true posts "QwsMaintenance", true to false
  // "QwsMaintenanceEnded", equal states nothing. This does not depend on the fetch having
  // answered, but it needs a cloud object as subject.
  if (const bool underMaintenance = IsCloudUnderMaintenance(uuid); hCloud && underMaintenance != wasUnderMaintenance)
    NotificationPostToContext(context, underMaintenance ? "QwsMaintenance" : "QwsMaintenanceEnded", hCloud,
                              CloudSignInSession(uuid));
  if (answered) {
    // A local copy of the instance as UTF-8, whose bytes the notification points to while it is
    // posted.
    const QByteArray text = uuid.toUtf8();
    NotificationPostToContext(context, "QwsCloudInstanceInfoChanged", hCloud, const_cast<char*>(text.constData()));
  }
  return answered ? 1 : 0;
}

TDeverirHandle DeverirSyncSavePrivateCloud(TDeverirHandle context, TDeverirHandle hCloud, const char* host, int32_t port,
                                           uint8_t verifyServerCertificate, uint8_t enablePushSync)
{
  // A negative port is raised to 0 before it becomes unsigned; without that, -1 would turn into
  // 4294967295. A cloud handle of 0 adds a new cloud, as HandleURIForFeatures does.
  const TDeverirHandle saved =
    SavePrivateCloud(hCloud, {TextOf(host), uint32_t(std::max(port, 0)), verifyServerCertificate != 0, enablePushSync != 0});
  // The list is read anew only after a successful save, so a refused one posts no change.
  if (saved)
    ListChangedClouds(context);
  return saved;
}

uint8_t DeverirSyncRemovePrivateCloud(TDeverirHandle context, TDeverirHandle hCloud)
{
  // A refusal returns before the list is touched, so the program keeps showing the cloud.
  if (!RemovePrivateCloud(hCloud))
    return 0;
  ListChangedClouds(context);
  return 1;
}

uint8_t DeverirSyncRenamePrivateCloud(TDeverirHandle context, TDeverirHandle hCloud, const char* name)
{
  if (!RenamePrivateCloud(hCloud, TextOf(name)))
    return 0;
  ListChangedClouds(context);
  return 1;
}

uint8_t DeverirSyncSetEnablePushSync(TDeverirHandle, TDeverirHandle hCloud, uint8_t enable)
{
  return SetCloudPushSync(hCloud, enable != 0) ? 1 : 0;
}

namespace {

// A missing feature list has no features. Names must match exactly, including their case.
bool HasFeature(TDeverirHandle features, const char* name)
{
  for (int64_t i = 0; features && i < StrVectorCount(features); ++i)
    if (qstrcmp(StrVectorItem(features, i), name) == 0)
      return true;
  return false;
}

// Asks an open cloud manager to choose the cloud, its sign-in ID preset to the user name (empty
// for none): "RequestOpenCloudManager" with the cloud as subject and a variant map holding
// "username" as user information, alive while the observers run.
void RequestCloudManager(TDeverirHandle context, TDeverirHandle hCloud, const QString& username)
{
  // The map belongs to this function and is deleted right after the post, so an observer that
  // needs the user name later must copy it.
  const TDeverirHandle request = VariantMapCreate();
  VariantMapSet(request, "username", VariantCreateString(username.toUtf8()));
  NotificationPostToContext(context, "RequestOpenCloudManager", hCloud, reinterpret_cast<void*>(uintptr_t(request)));
  VariantMapDelete(request);
}

} // namespace

// Connections and the charts workspaces of cloud projects have URIs.
uint8_t IsSupportDeverirURI(TDeverirHandle context, TDeverirHandle hCMBase)
{
  // Servers are recognised by type. For other objects the URI is built with an empty scheme and
  // thrown away; that it came out non-empty is the answer.
  return ContextObject(context) != 0 &&
         (IsServerType(ObjectTypeOf(hCMBase)) || !CloudWorkspaceUri(hCMBase, QString()).isEmpty());
}

void GenerateURI(TDeverirHandle context, TDeverirHandle hCMBase, const char* /*forAction*/, uint8_t showHostInfo,
                 uint8_t showPassword, const char* scheme, char** uri)
{
  // Without a place for the result there is nothing to do. Past this point the result is null
  // until a URI has been made, so an invalid context or an object without a URI gives null.
  if (!uri)
    return;
  *uri = nullptr;
  if (ContextObject(context) == 0)
    return;
  const QString schemeText = TextOf(scheme);
  // The switches for host and password matter for connections alone; a workspace URI is built from
  // the object and the scheme.
  HandOut(IsServerType(ObjectTypeOf(hCMBase)) ? ConnectionUri(hCMBase, showHostInfo != 0, showPassword != 0, schemeText)
                                              : CloudWorkspaceUri(hCMBase, schemeText),
          uri);
}

// A URI asked for under the on-prem server feature that names such a server adds it as a new
// private cloud, which the cloud list then shows and the cloud manager chooses. One that names a
// cloud workspace, asked for under no feature, opens it; any other text is a connection URI's case.
uint8_t HandleURIForFeatures(TDeverirHandle context, const char* uri, TDeverirHandle features, void* userInfo)
{
  // Surrounding blanks, common in pasted text, are dropped for the tests here. The connection case
  // further down gets the text as it came.
  const QString text = TextOf(uri).trimmed();
  // A null list and an empty one both mean that no feature was named. This test comes first, so a
  // workspace URI that arrives with a feature goes on to the connection case.
  if (ContextObject(context) != 0 && (!features || StrVectorCount(features) == 0) && IsCloudWorkspaceUri(text))
    return OpenCloudWorkspaceUri(context, text) ? 1 : 0;
  // Three things must hold to add a private cloud: a valid context, the feature "onpremserver" and
  // a URI of that kind. If one is missing the connection handler decides, and its result is
  // returned unchanged.
  if (ContextObject(context) == 0 || !HasFeature(features, "onpremserver") || !IsPrivateCloudUri(text))
    return HandleConnectionURIForFeatures(context, uri, features, userInfo);
  QString error;
  const std::optional<TPrivateCloudSettings> settings = PrivateCloudSettingsOfUri(text, error);
  if (!settings) {
    ShowUriError(error);
    return 0;
  }
  // The handle 0 asks for a new cloud, so opening the URI does not edit one the user picked.
  const TDeverirHandle saved = SavePrivateCloud(0, *settings);
  if (!saved) {
    ShowUriError(RetrieveCloudError(LastCloudErrorTicket()));
    return 0;
  }
  // The list is refreshed before the manager is asked to choose the cloud, as it could not select
  // one it does not show yet.
  ListChangedClouds(context);
  RequestCloudManager(context, saved, PrivateCloudUsernameOfUri(text));
  return 1;
}

uint8_t HandleURI(TDeverirHandle context, const char* uri, void* /*filterFunc*/, const char* errorCode,
                  const char* errorMessage, void* userInfo)
{
  // The error the URI brought is looked at last, when there are a context and a URI. If it makes
  // the call a refusal, the URI is not opened.
  if (ContextObject(context) == 0 || !uri || RefuseUriWithError(errorCode, errorMessage))
    return 0;
  return HandleURIForFeatures(context, uri, 0, userInfo);
}

void DeverirSyncGeneratePrivateCloudURI(TDeverirHandle, TDeverirHandle hCloud, char** uri)
{
  HandOut(PrivateCloudUri(hCloud), uri);
}

uint8_t DeverirSyncTestPrivateCloudConnection(TDeverirHandle, const char* host, int32_t port,
                                              uint8_t verifyServerCertificate)
{
  // The test uses the same settings as a save, with negative ports raised to 0 and push sync off,
  // and stores nothing through this entry.
  return TestPrivateCloudConnection({TextOf(host), uint32_t(std::max(port, 0)), verifyServerCertificate != 0, false}) ? 1
                                                                                                                   : 0;
}

void DeverirSyncCancelPrivateCloudConnectionTest(TDeverirHandle) { CancelPrivateCloudConnectionTests(); }

uint8_t DeverirSyncSetUsageExceedHistoryAsRead(TDeverirHandle context, TDeverirHandle hCloud, void*)
{
  const QString uuid = InstanceOf(hCloud);
  if (uuid.isEmpty())
    return 0;
  const TExpiryWatch watch(context, uuid);
  if (!MarkCloudUsageExceedHistoryRead(uuid))
    return 0;
  // Marking as read changes the account's history; this copies the change to the cloud object and
  // posts the notice if it differs.
  WriteUsageExceedHistory(context, hCloud);
  return 1;
}

uint8_t DeverirSyncUpdateCloudPersonalProfileSettings(TDeverirHandle context, TDeverirHandle hCloud)
{
  const TExpiryWatch watch(context, CloudInstanceUuidOf(hCloud));
  return PushPersonalProfileSettings(hCloud) ? 1 : 0;
}

// The big sync and the fetches of a cloud account's projects and a cloud project's workspaces.
uint8_t DeverirSyncBigSync(TDeverirHandle context, TDeverirHandle hCloud, uint8_t includeServers, uint8_t,
                           uint8_t includeChartsWorkspaces, void*)
{
  const TExpiryWatch watch(context, CloudInstanceUuidOf(hCloud));
  // What waited for upload goes first, so that the lists read afterwards hold it.
  bool warning = false;
  // The state is published before the long work begins, so windows can show it while the upload
  // and the sync run.
  PublishCloudSyncState(context, hCloud);
  // An account with nothing pending makes no upload call. The upload's result and its warning are
  // not used: the sync goes on after a failed upload, and the return value speaks for the sync
  // alone.
  if (!CloudPendingItems(CloudInstanceUuidOf(hCloud)).isEmpty())
    UploadPendingCloudChanges(context, hCloud, warning);
  return BigSyncCloud(context, hCloud, includeServers != 0, includeChartsWorkspaces != 0) ? 1 : 0;
}

uint8_t FetchCloudChildren(TDeverirHandle context, TDeverirHandle hCloud)
{
  const TExpiryWatch watch(context, CloudInstanceUuidOf(hCloud));
  return SyncCloudProjects(context, hCloud) ? 1 : 0;
}

uint8_t FetchChartWorkspaces(TDeverirHandle context, TDeverirHandle hProject)
{
  // Local workspace groups are tried first and need no account. Only when that call declines is
  // the object taken for a cloud project.
  if (FetchLocalWorkspaceGroups(context, hProject))
    return 1;
  // A project's parent is its cloud, so one step up gives the instance to watch.
  const TExpiryWatch watch(context, CloudInstanceUuidOf(ParentOf(hProject)));
  return SyncCloudProjectObjects(context, hProject, false, true, true) ? 1 : 0;
}

uint8_t DeverirSyncFetchAllUserInfos(TDeverirHandle context, const char* cloudInstanceUUID)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  const TExpiryWatch watch(context, uuid);
  return FetchAllCloudUserInfos(context, uuid) ? 1 : 0;
}

uint8_t DeverirSyncFileDownload(TDeverirHandle context, TDeverirHandle hFile, void*)
{
  // A file lies in a project and the project in a cloud, hence two steps up, one more than for a
  // project.
  const TExpiryWatch watch(context, CloudInstanceUuidOf(ParentOf(ParentOf(hFile))));
  return DownloadCloudFile(hFile) ? 1 : 0;
}

// The jumps of activity entries (EngineCloudJumps.h): charts workspaces open here; models, queries
// and aggregation pipelines open in other programs, which the refusal says.
uint8_t DeverirSyncJumpOpenChartsWorkspace(TDeverirHandle context, const char* cloudInstanceUUID, const char* projectUUID,
                                           const char* chartsWorkspaceUUID)
{
  const QString uuid = TextOf(cloudInstanceUUID);
  const TExpiryWatch watch(context, uuid);
  return JumpOpenCloudWorkspace(context, uuid, TextOf(projectUUID), TextOf(chartsWorkspaceUUID)) ? 1 : 0;
}

namespace {

// Files the message as the last error and returns 0, so an entry can refuse in a single return
// statement and the program reads the reason through the ticket.
uint8_t RefuseJump(const char* message)
{
  SetLastCloudErrorTicket(FileCloudError(QString::fromUtf8(message)));
  return 0;
}

} // namespace

uint8_t DeverirSyncJumpOpenModel(TDeverirHandle, const char*, const char*, const char*)
{
  return RefuseJump("Model workspaces open in the modeling program; this program does not open them.");
}

uint8_t DeverirSyncJumpOpenQuery(TDeverirHandle, const char*, const char*, const char*, const char*, const char*,
                                 const char*)
{
  return RefuseJump("Queries open in the database program; this program does not open them.");
}

uint8_t DeverirSyncJumpOpenPipeline(TDeverirHandle, const char*, const char*, const char*, const char*, const char*)
{
  return RefuseJump("Aggregation pipelines open in the database program; this program does not open them.");
}

// Pending uploads and conflicts (EngineCloudPending.h). Each runs its requests on the calling
// thread; a refusal leaves its ticket as the thread's last error.
uint8_t DeverirSyncUploadPending(TDeverirHandle context, TDeverirHandle hCloud, uint8_t* warningOccur, void*)
{
  const TExpiryWatch watch(context, CloudInstanceUuidOf(hCloud));
  bool warning = false;
  const bool sent = UploadPendingCloudChanges(context, hCloud, warning);
  // Written whether or not the upload succeeded, so a warning can come with either return value.
  if (warningOccur)
    *warningOccur = warning ? 1 : 0;
  return sent ? 1 : 0;
}

namespace {

// Pending items and conflicts share this form, so the program can read both lists with the same
// code.
QJsonArray SyncItemsJson(const QList<TCloudSyncItem>& items)
{
  QJsonArray list;
  for (const TCloudSyncItem& item : items)
    list.append(QJsonObject{{QStringLiteral("projectUuid"), item.ProjectUuid},
                            {QStringLiteral("objectUuid"), item.ObjectUuid},
                            {QStringLiteral("kind"), item.Kind},
                            {QStringLiteral("name"), item.Name},
                            {QStringLiteral("baseRevision"), item.BaseRevision},
                            {QStringLiteral("onServer"), item.OnServer}});
  return list;
}

// The instance of an object of a cloud project, for the expiry watch.
QString InstanceOfObject(TDeverirHandle object) { return CloudInstanceUuidOf(ParentOf(ParentOf(object))); }

// Runs the action for each object of the list and returns 1 only if all succeeded.
uint8_t ResolveEach(TDeverirHandle context, TDeverirHandle objectList, const std::function<bool(TDeverirHandle)>& resolve)
{
  const int64_t count = objectList ? PtrVectorCount(objectList) : 0;
  // An empty or null list starts as false and returns 0, so doing nothing does not count as
  // success.
  bool all = count > 0;
  for (int64_t i = 0; i < count; ++i) {
    const TDeverirHandle object = PtrVectorItem(objectList, i);
    // The objects may belong to different accounts, so each gets its own watch, which ends with
    // its turn of the loop and tells an expiry before the next object begins.
    const TExpiryWatch watch(context, InstanceOfObject(object));
    // The action stands to the left of &&, so it runs even after an earlier failure. With the
    // outcomes yes, no, yes all three objects are handled and the result is 0; the other way round
    // the third would be skipped.
    all = resolve(object) && all;
  }
  return all ? 1 : 0;
}

} // namespace

void DeverirSyncObtainSyncItems(TDeverirHandle, TDeverirHandle hCloud, char** pendingJson, char** conflictsJson)
{
  // An unknown cloud gives an empty instance and no filed error here; both lists are still handed
  // out as JSON arrays.
  const QString uuid = CloudInstanceUuidOf(hCloud);
  HandOutJson(SyncItemsJson(CloudPendingItems(uuid)), pendingJson);
  HandOutJson(SyncItemsJson(CloudConflictItems(uuid)), conflictsJson);
}

int64_t DeverirSyncObtainLastUploadResultUnixTimestamp(TDeverirHandle, TDeverirHandle hCloud)
{
  return CloudLastUploadTime(CloudInstanceUuidOf(hCloud));
}

uint8_t DeverirSyncFetchObjectInfo(TDeverirHandle context, TDeverirHandle hObject)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return FetchCloudObjectSyncInfo(hObject) ? 1 : 0;
}

uint8_t DeverirSyncConflictKeepServer(TDeverirHandle context, TDeverirHandle hObject, void*)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return ResolveCloudConflict(context, hObject, TCloudKeep::Server, QString(), nullptr) ? 1 : 0;
}

uint8_t DeverirSyncConflictKeepLocal(TDeverirHandle context, TDeverirHandle hObject, void*)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return ResolveCloudConflict(context, hObject, TCloudKeep::Local, QString(), nullptr) ? 1 : 0;
}

// Unlike the two entries above, this one passes a name for the second version and a place for the
// new object's handle; they pass an empty name and null.
uint8_t DeverirSyncConflictKeepBoth(TDeverirHandle context, TDeverirHandle hObject, const char* newName,
                                    TDeverirHandle* hNewObject, void*)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return ResolveCloudConflict(context, hObject, TCloudKeep::Both, TextOf(newName), hNewObject) ? 1 : 0;
}

uint8_t DeverirSyncConflictReUpload(TDeverirHandle context, TDeverirHandle hObject, void*)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return ReuploadCloudObject(context, hObject) ? 1 : 0;
}

uint8_t DeverirSyncConflictReload(TDeverirHandle context, TDeverirHandle hObject, void*)
{
  const TExpiryWatch watch(context, InstanceOfObject(hObject));
  return ReloadCloudObject(context, hObject) ? 1 : 0;
}

uint8_t DeverirSyncConflictKeepServerMultiple(TDeverirHandle context, TDeverirHandle objectList, void*)
{
  return ResolveEach(context, objectList, [&](TDeverirHandle object) {
    return ResolveCloudConflict(context, object, TCloudKeep::Server, QString(), nullptr);
  });
}

uint8_t DeverirSyncConflictKeepLocalMultiple(TDeverirHandle context, TDeverirHandle objectList, void*)
{
  return ResolveEach(context, objectList, [&](TDeverirHandle object) {
    return ResolveCloudConflict(context, object, TCloudKeep::Local, QString(), nullptr);
  });
}

// Each object as its state was when the call began: a pending one goes up with its account's
// pending changes, one gone from the service is uploaded again, one in conflict keeps the local
// version (EngineCloudPending.h).
uint8_t DeverirSyncConflictUploadMultiple(TDeverirHandle context, TDeverirHandle objectList, void*)
{
  // The handles are copied out first and the upload gets them as one list, not one by one as in
  // ResolveEach. That lets it judge the objects together, before its own work changes their
  // states.
  QList<TDeverirHandle> objects;
  for (int64_t i = 0, count = objectList ? PtrVectorCount(objectList) : 0; i < count; ++i)
    objects.append(PtrVectorItem(objectList, i));
  const TExpiryWatch watch(context, objects.isEmpty() ? QString() : InstanceOfObject(objects.first()));
  return UploadCloudObjects(context, objects) ? 1 : 0;
}

} // namespace Engine
