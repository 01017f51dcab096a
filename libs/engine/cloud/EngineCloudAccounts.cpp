/*
 * Keeps one account record per cloud instance and turns the program's cloud operations into
 * requests sent for it. The operations look the record up by UUID and hand a TCloudCall to Call,
 * which copies address, token and session under the account's lock, runs the request without the
 * lock and then judges the answer against the session it was sent for. Signing in is a
 * conversation: CloudSignIn gives it a serial, StepOf reads each step's answer, and the next step
 * sends back the stored challenge until a token comes or the conversation ends. Failures are filed
 * as the calling thread's last error ticket. Cache writes take turns on CacheLock, which is taken
 * before the account locks.
 */
#include "cloud/EngineCloudAccounts.h"

#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudAvatars.h"
#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudPending.h"
#include "store/EngineCallbacks.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The longest side, in pixels, of the square picture that is uploaded; a smaller picture keeps its
// size.
constexpr int AvatarSide = 960;
// 33,554,432 bytes, compared with the file's size before a reader is opened on it.
constexpr qint64 AvatarFileCap = 32 * 1024 * 1024;
// A picture of more pixels than this is not decoded at all.
constexpr qint64 AvatarPixelCap = 100'000'000;

// Sessions and sign-in conversations are told apart by serials that are never used twice in a
// run; a request carries the serial of the session it was sent for.
uint64_t NewSerial()
{
  // Starts at 1 because 0 stands for "no session" and "no conversation". The atomic increment
  // gives two threads different serials, and since both kinds draw from the one counter, a session
  // and a conversation never share a number.
  static std::atomic<uint64_t> next = 1;
  return next++;
}

// A record stays at its address for the whole run: nothing takes it out of the map, so the
// functions here may hold a plain pointer to it after the map's lock is released. Lock guards the
// fields, except that StoredSessionRead may be looked at without it. It is not held while a
// request runs, since CancelCloudRequests needs it to reach the flags of the running ones.
struct TAccount {
  std::mutex Lock;
  TCloudInstance Instance;
  // Empty exactly while Session is 0: the two are set together by a sign-in or a restored session
  // and cleared together by EndSession.
  QByteArray Token;
  // The session the token belongs to; 0 while signed out.
  uint64_t Session = 0;
  // The last session that ended because the service no longer accepted it; 0 after a sign-in.
  uint64_t ExpiredSession = 0;
  // The expired session the windows were told of: each expiry is told once, by whichever call
  // looks first after the request that met it, watched or not.
  uint64_t ExpiryTold = 0;
  // The session whose sign-out is under way: a refusal of it is the sign-out's, not an expiry.
  uint64_t SigningOut = 0;
  // The sign-in conversation in progress and its challenge.
  uint64_t Conversation = 0;
  // Sent back with the next step of the conversation. While it is empty no step can go on, as
  // between the start of a sign-in and its first answer.
  QString Challenge;
  bool Maintenance = false;
  // The requests sent so far, and the one whose answer last told whether the service is under
  // maintenance: an answer sent before it, arriving later, is older news and leaves the state.
  uint64_t RequestsSent = 0;
  uint64_t MaintenanceToldBy = 0;
  // What the instance offers, as its last instance information listed it.
  QStringList Features;
  // The names of the last instance information answered from the instance's present address.
  std::optional<TCloudInstanceServerInfo> ServerInfo;
  // The address whose cached names were read from disk, found or not, so the cache is read once.
  QString ServerInfoCacheReadFor;
  // Filled by a sign-in or by FetchCloudUser. A session restored from disk starts without it, and
  // CloudSignedInUser then reads the cached user.json instead.
  std::optional<TCloudUser> User;
  // Comes with the user's data, so it too stays at its default after a restored session until
  // FetchCloudUser has run.
  TCloudUsageExceedHistory UsageExceed;
  // The cancel flags of the requests now running. Each flag lives inside a TRunningRequest, which
  // takes it out again before it is destroyed, so a pointer found here under Lock can be written
  // through.
  std::set<std::atomic<bool>*> Running;
  // The last demand for a two-factor code.
  TCloudSignInStep TwoFactor;
  // Whether the session kept by an earlier run was looked for (RestoreStoredSession).
  std::atomic<bool> StoredSessionRead = false;
};

// Lock guards the map, not the accounts in it. Where this lock and an account's are held together,
// this one is taken first (AccountOfConversation); taking them the other way round could deadlock.
// The unique_ptr is needed because a TAccount holds a mutex and cannot be moved.
struct TAccounts {
  std::mutex Lock;
  std::map<QString, std::unique_ptr<TAccount>> ByUuid;
};

TAccounts& Accounts()
{
  static TAccounts accounts;
  return accounts;
}

// A UUID names files and folders only when it is made of letters, digits and hyphens.
bool IsPathSafe(const QString& uuid)
{
  // An empty string fails as well, and so does one with a dot or a slash, which could lead out of
  // the folder the name is put into.
  static const QRegularExpression safe(u"^[A-Za-z0-9-]{1,64}$"_s);
  return safe.match(uuid).hasMatch();
}

// A folder of the cloud's files, made for the user alone.
bool MakeUserFolder(const QString& folder)
{
  // mkpath also succeeds for a folder that is already there, so the permissions of an existing
  // folder are narrowed again at each call. Parents that mkpath makes on the way keep the default
  // permissions; WriteIntoCache therefore calls this for each level.
  return QDir().mkpath(folder) &&
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The caller checks the UUID with IsPathSafe first. The file lies under the configuration
// location, not the cache, so ClearCloudCache does not touch it.
QString SessionFile(const QString& uuid)
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/deverir-dravent/cloud/"_s + uuid +
         u".session"_s;
}

QByteArray ReadStoredToken(const QString& uuid)
{
  // An empty result, here or for a file that cannot be opened, means that there is no session to
  // restore.
  if (!IsPathSafe(uuid))
    return QByteArray();
  QFile file(SessionFile(uuid));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return DecryptText(file.readAll().trimmed());
}

// Keeps the token enciphered in a file only the user may read; without the program's enciphering
// the session lasts for this run only.
void StoreToken(const QString& uuid, const QByteArray& token)
{
  if (!IsPathSafe(uuid))
    return;
  const QString path = SessionFile(uuid);
  // An empty token asks for the file's removal, which is how EndSession uses this. A token that
  // could not be enciphered takes the same way, so that the file of an earlier session is not left
  // behind to be restored at the next start in place of this one.
  const QByteArray enciphered = token.isEmpty() ? QByteArray() : EncryptText(token);
  if (enciphered.isEmpty()) {
    QFile::remove(path);
    return;
  }
  if (!MakeUserFolder(QFileInfo(path).path()))
    return;
  QFile file(path);
  const QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner;
  // The permissions given to open apply only to a file it creates. A file that already exists
  // keeps its own, so they are set again, and the token is written only when that succeeded.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, userOnly) && file.setPermissions(userOnly))
    file.write(enciphered);
}

// Takes up the session an earlier run kept, once the program can decipher it: the program makes
// its first context, which defines the clouds, before it registers its callbacks, and a token read
// without them would be lost for the whole run. A session begun in this run is left as it is.
void RestoreStoredSession(TAccount& account)
{
  // A look without the lock, as nearly every function here passes through this on its way to the
  // account. When the deciphering callback is missing the flag stays unset, so a later call tries
  // again.
  if (account.StoredSessionRead || !Callbacks().DecryptString)
    return;
  const std::lock_guard lock(account.Lock);
  // The exchange stands first so that the flag is set even when a session or a sign-in has already
  // begun; the old file is then not read later in the run either. Of two threads that both passed
  // the check above, the second finds the flag set and leaves.
  if (account.StoredSessionRead.exchange(true) || account.Session != 0 || account.Conversation != 0)
    return;
  // Read and deciphered with the account's lock held, so that no other thread finds the account
  // signed out while its token is on the way. Whatever DecryptText calls must not come back to a
  // function that takes this lock, as the mutex is not recursive.
  account.Token = ReadStoredToken(account.Instance.Uuid);
  account.Session = account.Token.isEmpty() ? 0 : NewSerial();
}

// Null for a UUID nobody defined, with one exception: the public cloud's record is made at its
// first lookup, without an address, and Call refuses its requests until SetPublicCloudAddress
// gives it one. This does no file work, because the lock of the whole map is held.
TAccount* FoundAccount(const QString& uuid)
{
  TAccounts& accounts = Accounts();
  const std::lock_guard lock(accounts.Lock);
  auto found = accounts.ByUuid.find(uuid);
  if (found != accounts.ByUuid.end())
    return found->second.get();
  if (uuid != QLatin1String(PublicCloudInstanceUuid))
    return nullptr;
  auto account = std::make_unique<TAccount>();
  account->Instance.Uuid = uuid;
  return accounts.ByUuid.emplace(uuid, std::move(account)).first->second.get();
}

TAccount* AccountOf(const QString& uuid)
{
  // The stored session is restored after FoundAccount has let the map's lock go, so that reading
  // and deciphering one account's file does not hold up lookups of the others.
  TAccount* account = FoundAccount(uuid);
  if (account)
    RestoreStoredSession(*account);
  return account;
}

// The protocol's code of the calling thread's last failed call, with the ticket of its message.
struct TFailureCode {
  int32_t Ticket = 0;
  QString Code;
};
// Kept per thread like the last error ticket, so a failure on one thread does not change what
// another reads.
thread_local TFailureCode LastFailure;

// Leaves LastFailure as it is. A message filed here without a protocol code gets a ticket other
// than the one LastFailure holds, and LastCloudFailureCode then answers an empty code rather than
// that of an earlier failure.
int32_t Fail(const QString& message)
{
  const int32_t ticket = FileCloudError(message);
  SetLastCloudErrorTicket(ticket);
  return ticket;
}

QString UnknownInstance(const QString& uuid) { return u"The cloud %1 is not known."_s.arg(uuid); }

// Ends the session here when it is still the account's: the token is forgotten and its file
// removed. A session that already ended, or was followed by another, is left alone.
void EndSession(TAccount& account, uint64_t session, bool expired)
{
  QString uuid;
  {
    // The serial is compared under the same hold of the lock that clears the fields, so a sign-in
    // that has just replaced the session cannot lose its token to the end of the old one. A
    // sign-in conversation in progress is not touched.
    const std::lock_guard lock(account.Lock);
    if (session == 0 || account.Session != session)
      return;
    account.Token.clear();
    account.Session = 0;
    account.Challenge.clear();
    account.User.reset();
    account.UsageExceed = {};
    // Set to 0 when the user signed out, so that IsCloudSessionExpired tells an expiry from a
    // sign-out.
    account.ExpiredSession = expired ? session : 0;
    uuid = account.Instance.Uuid;
  }
  StoreToken(uuid, QByteArray());
}

// Whether an answer that the service refused as "session_expired" ends the session it was sent
// for: not when that session already ended or is being signed out.
bool EndsSessionAsExpired(TAccount& account, uint64_t session)
{
  const std::lock_guard lock(account.Lock);
  return session != 0 && account.Session == session && account.SigningOut != session;
}

bool IsSessionCurrent(TAccount& account, uint64_t session)
{
  const std::lock_guard lock(account.Lock);
  return account.Session == session;
}

// The tag the calling thread's requests carry (0: none), and the running requests by tag: one
// window stops its own requests without those of the account's other work. A cancelled tag
// stays cancelled, so that a request its worker only starts afterwards fails at once too.
thread_local uint64_t ThreadRequestTag = 0;

// Guarded by a lock of its own, as one tag may cover requests of several accounts.
struct TTaggedRequests {
  std::mutex Lock;
  // A multimap, because several threads can carry the same tag and each may have a request
  // running.
  std::multimap<uint64_t, std::atomic<bool>*> Running;
  // The cancelled tags, kept until the last thread that carries one lets it go: a request started
  // meanwhile fails at once.
  std::set<uint64_t> Cancelled;
  // How many threads carry each tag now.
  std::map<uint64_t, int> Carriers;
};

TTaggedRequests& TaggedRequests()
{
  static TTaggedRequests tagged;
  return tagged;
}

// A request of the account on this thread, stoppable by CancelCloudRequests and, when the thread
// tags its requests, by CancelTaggedCloudRequests.
class TRunningRequest {
public:
  // The tag is copied once, so the destructor looks under the tag the request was entered with
  // even if the thread has changed its tag since. The account's lock is released before the tags'
  // lock is taken.
  explicit TRunningRequest(TAccount& account) : FAccount(account), FTag(ThreadRequestTag)
  {
    {
      const std::lock_guard lock(FAccount.Lock);
      FAccount.Running.insert(&FCancel);
    }
    if (FTag == 0)
      return;
    TTaggedRequests& tagged = TaggedRequests();
    const std::lock_guard lock(tagged.Lock);
    FCancel = tagged.Cancelled.contains(FTag);
    // Entered under the same hold of the lock as the look at the cancelled tags: a cancellation of
    // the tag either came before and is found there, or comes later and finds the flag here.
    tagged.Running.emplace(FTag, &FCancel);
  }
  // Both registers must forget the flag before it goes, since CancelCloudRequests and
  // CancelTaggedCloudRequests write through the pointers they find.
  ~TRunningRequest()
  {
    {
      const std::lock_guard lock(FAccount.Lock);
      FAccount.Running.erase(&FCancel);
    }
    if (FTag == 0)
      return;
    TTaggedRequests& tagged = TaggedRequests();
    const std::lock_guard lock(tagged.Lock);
    const auto [first, last] = tagged.Running.equal_range(FTag);
    // Other requests may run under the same tag, so the entry is picked by its flag's address;
    // erasing by key would drop theirs too.
    for (auto it = first; it != last; ++it)
      if (it->second == &FCancel) {
        tagged.Running.erase(it);
        break;
      }
  }
  // The registers hold the address of FCancel, so a copy would be a request nobody could cancel.
  TRunningRequest(const TRunningRequest&) = delete;
  TRunningRequest& operator=(const TRunningRequest&) = delete;
  // Valid only as long as this object, which must therefore outlive the call it is given to.
  const std::atomic<bool>* Flag() const { return &FCancel; }

private:
  TAccount& FAccount;
  const uint64_t FTag;
  std::atomic<bool> FCancel = false;
};

// One call for the account: the failure's message filed as the thread's last error, maintenance
// noted, and a session the service no longer accepts ended.
TCloudAnswer Call(TAccount& account, const TCloudCall& call, bool withToken = true)
{
  TCloudInstance instance;
  QByteArray token;
  uint64_t session = 0;
  uint64_t sent = 0;
  {
    // Everything the request needs is copied in one hold of the lock, so that address, token and
    // session belong together even if the cloud is redefined or signed out a moment later. The
    // request's number is drawn here too and decides below whose news about maintenance is the
    // newer.
    const std::lock_guard lock(account.Lock);
    sent = ++account.RequestsSent;
    instance = account.Instance;
    token = withToken ? account.Token : QByteArray();
    // A call without the token belongs to no session: 0 is noted, and the checks below that drop
    // an answer or end a session are passed over for it.
    session = withToken ? account.Session : 0;
  }
  if (instance.Uuid == QLatin1String(PublicCloudInstanceUuid) && instance.Address.isEmpty()) {
    TCloudAnswer answer;
    answer.ErrorCode = u"address"_s;
    answer.Message = u"No public cloud service is configured."_s;
    Fail(answer.Message);
    return answer;
  }
  // Refused here without asking the service, as no request that needs a session can succeed
  // without a token.
  if (withToken && token.isEmpty()) {
    TCloudAnswer answer;
    answer.ErrorCode = u"session_expired"_s;
    answer.Message = u"The account is not signed in."_s;
    Fail(answer.Message);
    return answer;
  }
  TCloudAnswer answer;
  {
    // The scope takes the request out of the registers as soon as the answer is there, so a
    // cancellation that comes later has nothing left to stop.
    TRunningRequest running(account);
    answer = CallCloud(instance, token, call, running.Flag());
  }
  // The session it was sent for ended (or another began) while it ran: what it says is dropped.
  if (withToken && !IsSessionCurrent(account, session)) {
    answer = TCloudAnswer{};
    answer.ErrorCode = u"session_ended"_s;
    answer.Message = u"The account was signed out while the request ran."_s;
    // The code is stored beside the ticket just filed, which is how LastCloudFailureCode finds it
    // again.
    LastFailure = {Fail(answer.Message), answer.ErrorCode};
    return answer;
  }
  {
    const std::lock_guard lock(account.Lock);
    // The instance information tells the maintenance in its answer, any other call by its refusal.
    if ((answer.Ok || answer.ErrorCode == u"maintenance"_s) && sent > account.MaintenanceToldBy) {
      // A refusal gets here only with the code "maintenance" and so counts as true; an answer that
      // is Ok and does not speak of maintenance counts as false. With requests 5 and 6 under way,
      // if 6 answers first MaintenanceToldBy becomes 6, and the later answer to 5 is passed over
      // because 5 is not greater than 6.
      account.Maintenance = !answer.Ok || answer.Json.value(u"maintenance").toBool();
      account.MaintenanceToldBy = sent;
    }
  }
  if (answer.Ok) {
    // Success clears the thread's ticket, so that LastCloudErrorTicket speaks of the last call and
    // not of an earlier failure.
    SetLastCloudErrorTicket(0);
    return answer;
  }
  // A refusal while the session is being signed out does not end it here; CloudSignOut does that
  // itself, without marking it as expired. EndSession compares the serial once more, so a change
  // between the two steps does no harm.
  if (withToken && answer.ErrorCode == u"session_expired"_s && EndsSessionAsExpired(account, session))
    EndSession(account, session, true);
  LastFailure = {Fail(answer.Message), answer.ErrorCode};
  return answer;
}

TCloudCall Get(const QString& path, QList<QPair<QString, QString>> query = {})
{
  TCloudCall call;
  call.Path = path;
  call.Query = std::move(query);
  return call;
}

TCloudCall Post(const QString& path, QJsonObject body = {})
{
  TCloudCall call;
  call.Method = "POST";
  call.Path = path;
  call.Body = std::move(body);
  return call;
}

TCloudUser UserFrom(const QJsonObject& json)
{
  // The values are given by position, so their order must follow the fields of TCloudUser. Missing
  // keys become empty strings and revision 0.
  return {json.value(u"userUuid").toString(), json.value(u"userId").toString(), json.value(u"firstName").toString(),
          json.value(u"lastName").toString(),  json.value(u"email").toString(),
          json.value(u"avatarRevision").toInt()};
}

// The "usageExceedHistory" of a <user>; absent or of no status: none.
TCloudUsageExceedHistory UsageExceedFrom(const QJsonObject& user)
{
  const QJsonObject json = user.value(u"usageExceedHistory").toObject();
  // A missing status reads as -1 and so falls under "none" together with 0.
  const int32_t status = json.value(u"status").toInt(-1);
  if (status <= 0)
    return {};
  // A history that does not say whether it was read counts as read.
  return {status, json.value(u"time").toInteger(), json.value(u"read").toBool(true)};
}

QJsonObject UserJson(const TCloudUser& user)
{
  // UserFrom reads these keys back from user.json, so a name changed here must be changed there.
  return {{u"userUuid"_s, user.UserUuid}, {u"userId"_s, user.UserId},       {u"firstName"_s, user.FirstName},
          {u"lastName"_s, user.LastName}, {u"email"_s, user.Email}, {u"avatarRevision"_s, user.AvatarRevision}};
}

TCloudMember MemberFrom(const QJsonObject& json)
{
  return {json.value(u"userUuid").toString(), json.value(u"userId").toString(), json.value(u"firstName").toString(),
          json.value(u"lastName").toString(), json.value(u"rights").toInt(), json.value(u"registered").toBool()};
}

// Takes CacheLock and looks the account up, so it must not be called with an account's lock held.
// It gives false when the cloud is no longer signed in.
bool WriteCacheFile(const QString& uuid, const QString& name, const QByteArray& bytes)
{
  return WriteCloudCacheFile(uuid, name, bytes);
}

// Writes into the cache folders and their removal take turns.
std::mutex& CacheLock()
{
  static std::mutex lock;
  return lock;
}

const QString ServerInfoCacheName = u"instance.json"_s;

QByteArray ReadCacheFile(const QString& uuid, const QString& name)
{
  const QString folder = CloudCacheFolder(uuid);
  QFile file(folder + u'/' + name);
  // The folder is empty for a UUID that may not name one; the check comes before the opening
  // because the path would otherwise start at the file system's root. No lock is needed for a
  // whole file: QSaveFile puts a new one in place by renaming, so a reader gets the old contents
  // or the new ones.
  return !folder.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reference of a sign-in conversation handed out with its steps: an odd number, so that it is
// never the address of an account; looked up, never read through.
void* ConversationReference(uint64_t conversation)
{
  // Conversation 5 becomes the reference 11 (5 shifted left, plus 1), and 11 shifted right gives 5
  // again. No conversation gives a null pointer.
  return conversation ? reinterpret_cast<void*>(static_cast<uintptr_t>(conversation << 1 | 1)) : nullptr;
}

uint64_t ConversationOfReference(const void* reference)
{
  const auto value = reinterpret_cast<uintptr_t>(reference);
  // An even value, such as null or an account's address, names no conversation and gives 0.
  return value & 1 ? uint64_t(value >> 1) : 0;
}

bool IsWebAddress(const QString& address)
{
  // An address without a host, or with another scheme such as ftp, is refused.
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s) && !url.host().isEmpty();
}

// A step that ends the conversation without a session: the e-mail address is to be verified, or
// a password set on the service's web page (which only an http or https address may name).
TCloudSignInStep EndingStep(TAccount& account, TCloudSignInStep step, const QJsonObject& json)
{
  {
    // The conversation is compared and ended in one hold of the lock, so a sign-in that began
    // meanwhile keeps its own state. With the challenge gone, no further step can go on with this
    // one.
    const std::lock_guard lock(account.Lock);
    if (account.Conversation != step.Conversation) {
      step.Result = TCloudSignInResult::Superseded;
      return step;
    }
    account.Conversation = 0;
    account.Challenge.clear();
  }
  if (json.value(u"step").toString() == u"verify_email"_s) {
    step.Result = TCloudSignInResult::VerifyEmailRequired;
    return step;
  }
  step.PasswordUrl = json.value(u"passwordUrl").toString();
  // The address is emptied along with the refusal, so that a caller who looks at PasswordUrl
  // without the result finds nothing to open.
  if (!IsWebAddress(step.PasswordUrl)) {
    step.Result = TCloudSignInResult::Failed;
    step.PasswordUrl.clear();
    step.Ticket = Fail(u"The cloud service asks for a new password but names no web page to set it on."_s);
    return step;
  }
  // Any reason other than "first_time", including none, is told as a password that must be
  // renewed.
  step.Result = json.value(u"reason").toString() == u"first_time"_s ? TCloudSignInResult::FirstTimePasswordRequired
                                                                     : TCloudSignInResult::PasswordUpdateRequired;
  return step;
}

// The session an answer of the sign-in conversation gives, or its next step. An answer that comes
// after another sign-in began (or this one was given up) changes nothing.
TCloudSignInStep StepOf(TAccount& account, uint64_t conversation, const TCloudAnswer& answer)
{
  TCloudSignInStep step;
  step.Conversation = conversation;
  {
    const std::lock_guard lock(account.Lock);
    if (account.Conversation != conversation) {
      step.Result = TCloudSignInResult::Superseded;
      return step;
    }
  }
  if (!answer.Ok) {
    // The ticket is the one Call has just filed on this thread, so StepOf has to follow its Call
    // with no other cloud call in between. The conversation and its challenge stay, so that after
    // a mistyped code the user can send another.
    step.Ticket = LastCloudErrorTicket();
    step.Result = answer.ErrorCode == u"account_expired"_s ? TCloudSignInResult::Expired
                  : answer.ErrorCode == u"maintenance"_s   ? TCloudSignInResult::Maintenance
                                                           : TCloudSignInResult::Failed;
    return step;
  }
  const QJsonObject& json = answer.Json;
  const QString next = json.value(u"step").toString();
  const QByteArray token = json.value(u"token").toString().toUtf8();
  // A token of more than 4096 bytes is not taken as a session. With no next step named either,
  // such an answer ends at the message below that it could not be read.
  if (next.isEmpty() && !token.isEmpty() && token.size() <= 4096) {
    const TCloudUser user = UserFrom(json.value(u"user").toObject());
    QString uuid;
    {
      // Compared a second time because the lock was released after the first look; a new sign-in
      // may have begun in between, and its conversation must not be ended by this answer.
      const std::lock_guard lock(account.Lock);
      if (account.Conversation != conversation) {
        step.Result = TCloudSignInResult::Superseded;
        return step;
      }
      account.Token = token;
      // A new serial even when the account was signed in before: requests still running for the
      // old session then find theirs no longer current, and their answers are dropped.
      account.Session = NewSerial();
      account.Conversation = 0;
      account.Challenge.clear();
      account.ExpiredSession = 0;
      account.User = user;
      account.UsageExceed = UsageExceedFrom(json.value(u"user").toObject());
      uuid = account.Instance.Uuid;
    }
    StoreToken(uuid, token);
    // Comes after the session is set, since the cache takes files only for a cloud that is signed
    // in.
    WriteCacheFile(uuid, u"user.json"_s, QJsonDocument(UserJson(user)).toJson());
    step.Result = TCloudSignInResult::SignedIn;
    return step;
  }
  if (next == u"declined"_s) {
    // Ended only if it is still this conversation; the step tells the decline either way.
    const std::lock_guard lock(account.Lock);
    if (account.Conversation == conversation) {
      account.Conversation = 0;
      account.Challenge.clear();
    }
    step.Result = TCloudSignInResult::Declined;
    step.Ticket = Fail(u"The agreement was declined; the account was not signed in."_s);
    return step;
  }
  if (next == u"verify_email"_s || next == u"set_password"_s)
    return EndingStep(account, step, json);
  // Unknown steps and answers with neither step nor token end here. The step keeps the result it
  // was made with.
  if (next != u"two_factor"_s && next != u"agreement"_s) {
    step.Ticket = Fail(u"The cloud service's answer to the sign-in could not be read: it holds neither a session "
                       u"nor a next step."_s);
    return step;
  }
  {
    // Each answer brings the challenge for the step after it. It is stored only for the
    // conversation in progress, so a late answer cannot replace the challenge of a newer sign-in.
    const std::lock_guard lock(account.Lock);
    if (account.Conversation == conversation)
      account.Challenge = json.value(u"challenge").toString();
  }
  step.Result = next == u"two_factor"_s ? TCloudSignInResult::TwoFactorRequired : TCloudSignInResult::AgreementRequired;
  step.TwoFactorMethod = json.value(u"method").toInt();
  step.MaskedInfo = json.value(u"maskedInfo").toString();
  step.ResendIntervalSeconds = json.value(u"resendIntervalSeconds").toInteger();
  step.AgreementUrl = json.value(u"agreementUrl").toString();
  if (step.Result == TCloudSignInResult::TwoFactorRequired) {
    const std::lock_guard lock(account.Lock);
    // Kept whole, so that CloudResendTwoFactorCode and CloudTwoFactorOfReference can give the same
    // demand again without asking the service.
    account.TwoFactor = step;
  }
  return step;
}

TCloudSignInStep FailedStep(const QString& message)
{
  // The result is left at the value a TCloudSignInStep starts with; only the ticket is added.
  TCloudSignInStep step;
  step.Ticket = Fail(message);
  return step;
}

// The conversation a step goes on with: the one the reference names while it is in progress, or
// the one in progress for no reference; 0 (nothing to go on with) otherwise.
uint64_t ConversationToContinue(TAccount& account, const void* reference, QString& challenge)
{
  const std::lock_guard lock(account.Lock);
  // A reference that names no conversation, or one that is over, is refused and does not fall back
  // to the one in progress. With conversation 7 in progress, reference 15 names 7 and goes on,
  // while reference 13 names 6 and gives 0.
  const uint64_t named = reference ? ConversationOfReference(reference) : account.Conversation;
  if (named == 0 || named != account.Conversation || account.Challenge.isEmpty())
    return 0;
  // Copied under the same hold of the lock as the check, so the challenge belongs to the serial
  // returned.
  challenge = account.Challenge;
  return named;
}

// A step that goes on with the conversation's challenge.
TCloudSignInStep ContinueSignIn(const QString& uuid, const void* reference, const QString& path, QJsonObject body)
{
  TAccount* account = AccountOf(uuid);
  if (!account)
    return FailedStep(UnknownInstance(uuid));
  QString challenge;
  const uint64_t conversation = ConversationToContinue(*account, reference, challenge);
  if (conversation == 0)
    return FailedStep(u"No sign-in is waiting for this step; sign in again."_s);
  body.insert(u"challenge"_s, challenge);
  // Sent without a token, as there is no session yet: the challenge ties the request to its
  // conversation. StepOf gets the serial found before the request ran and can so tell that another
  // sign-in has begun since.
  return StepOf(*account, conversation, Call(*account, Post(path, body), false));
}

// The rights that may be given to a member: read, write or manage.
bool IsGivableRights(int32_t rights) { return rights >= CloudRightsRead && rights <= CloudRightsManage; }

QString ProjectPath(const QString& projectUuid, const QString& rest = QString())
{
  // Encoded so that the UUID stays one segment of the path: "a/b" becomes "a%2Fb". The rest is
  // appended as it is, so callers encode the UUIDs they put into it.
  return u"/projects/"_s + QString::fromUtf8(QUrl::toPercentEncoding(projectUuid)) + rest;
}

// The messages of the results that were not ok, one per line, named by their entry.
QString RefusedEntries(const QStringList& refusals) { return refusals.join(u'\n'); }

QString EntryRefusal(const QString& entry, const QJsonObject& result)
{
  // At most 1024 characters of the service's text are taken over.
  const QString message = result.value(u"error").toObject().value(u"message").toString().left(1024);
  // Both values go into one arg call, so a "%1" inside the entry's name or the service's message
  // is not replaced in its turn.
  return message.isEmpty() ? u"%1: the cloud service did not take the change."_s.arg(entry) : u"%1: %2"_s.arg(entry, message);
}

// The results of a batch in entry order; an entry without a result was not done.
QList<QJsonObject> ResultsOf(const TCloudAnswer& answer, qsizetype count)
{
  // The list has exactly count objects, so callers index it by entry without a range check. For
  // three entries and two results the third is an empty object, whose "ok" reads as false, and the
  // entry is told as refused with the general message. Results beyond count are ignored.
  QList<QJsonObject> results;
  const QJsonArray array = answer.Json.value(u"results").toArray();
  for (qsizetype i = 0; i < count; ++i)
    results.append(i < array.size() ? array[i].toObject() : QJsonObject());
  return results;
}

// Checks the cheap things first (existence, file size, format, dimensions) and decodes only what
// passed them. Without a result the reason has been filed.
std::optional<QByteArray> AvatarPng(const QString& pictureFile)
{
  const QFileInfo info(pictureFile);
  if (!info.isFile()) {
    Fail(u"The picture %1 does not exist."_s.arg(pictureFile));
    return std::nullopt;
  }
  if (info.size() > AvatarFileCap) {
    Fail(u"The picture %1 is larger than %2 MB."_s.arg(info.fileName()).arg(AvatarFileCap / (1024 * 1024)));
    return std::nullopt;
  }
  QImageReader reader(pictureFile);
  // The format is taken from the file's contents, so a picture with the wrong extension is read
  // all the same, and some other file named .png is refused.
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  static const QList<QByteArray> pictures = {"bmp", "gif", "jpeg", "png"};
  if (!pictures.contains(format)) {
    Fail(u"%1 is not a BMP, GIF, JPEG or PNG picture."_s.arg(info.fileName()));
    return std::nullopt;
  }
  const QSize size = reader.size();
  // Reckoned in 64 bits: 50,000 × 50,000 pixels are 2,500,000,000, more than an int holds. A
  // format that cannot tell its size before decoding gives an invalid size and is not held back
  // here.
  if (size.isValid() && qint64(size.width()) * size.height() > AvatarPixelCap) {
    Fail(u"The picture %1 has too many pixels (%2 × %3)."_s.arg(info.fileName()).arg(size.width()).arg(size.height()));
    return std::nullopt;
  }
  QImage image = reader.read();
  if (image.isNull()) {
    Fail(u"The picture %1 could not be read: %2"_s.arg(info.fileName(), reader.errorString()));
    return std::nullopt;
  }
  const int side = std::min(image.width(), image.height());
  // Cuts the largest square out of the middle. A picture of 4000 × 3000 gives a side of 3000 taken
  // from (500, 0), which is then scaled to 960 × 960; one of 1200 × 800 gives 800 × 800 from (200,
  // 0) and is left at that.
  image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
  if (side > AvatarSide)
    image = image.scaled(AvatarSide, AvatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The cache file of an object's or a project's newest activities; empty for a UUID that may not
// name a file.
QString ActivitiesCacheName(const QString& projectUuid, const QString& objectUuid)
{
  // An empty object UUID is allowed and stands for the whole project; one that is given must be
  // fit for a file name like the project's.
  if (!IsPathSafe(projectUuid) || (!objectUuid.isEmpty() && !IsPathSafe(objectUuid)))
    return QString();
  return objectUuid.isEmpty() ? u"activities-%1.json"_s.arg(projectUuid)
                              : u"activities-%1-%2.json"_s.arg(projectUuid, objectUuid);
}

QList<QPair<QString, QString>> TemplatesOf(const QJsonArray& array)
{
  QList<QPair<QString, QString>> templates;
  for (const QJsonValue value : array)
    templates.append({value.toObject().value(u"templateId").toString(), value.toObject().value(u"content").toString()});
  return templates;
}

// The names the service told at an earlier start, while it stands at the same address.
std::optional<TCloudInstanceServerInfo> CachedServerInfo(const QString& cloudInstanceUuid, const QString& address)
{
  // A missing or damaged file gives an empty object and counts as nothing cached. The address is
  // stored beside the names because the cache folder is named by the UUID, which stays when the
  // cloud moves to another address.
  const QJsonObject cached = QJsonDocument::fromJson(ReadCacheFile(cloudInstanceUuid, ServerInfoCacheName)).object();
  if (cached.isEmpty() || cached.value(u"address").toString() != address)
    return std::nullopt;
  return TCloudInstanceServerInfo{cached.value(u"company").toString(), cached.value(u"name").toString()};
}

} // namespace

void DefineCloudInstance(const TCloudInstance& instance)
{
  TAccounts& accounts = Accounts();
  TAccount* defined = nullptr;
  {
    const std::lock_guard lock(accounts.Lock);
    // The slot is made and filled in one hold of the lock, so no lookup finds an entry without an
    // account. An account that is already there is changed in place and not replaced, as other
    // threads may hold pointers to it.
    std::unique_ptr<TAccount>& slot = accounts.ByUuid[instance.Uuid];
    if (!slot) {
      slot = std::make_unique<TAccount>();
      slot->Instance.Uuid = instance.Uuid;
    }
    defined = slot.get();
  }
  TAccount& account = *defined;
  const std::lock_guard accountLock(account.Lock);
  // Names answered by another address are another server's.
  if (account.Instance.Address != instance.Address)
    account.ServerInfo.reset();
  // ServerInfoCacheReadFor needs no reset: it names the address the cache was read for, so after a
  // change it no longer matches and the cache is looked at once more.
  account.Instance = instance;
}

std::optional<TCloudInstance> CloudInstanceOf(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  const std::lock_guard lock(account->Lock);
  return account->Instance;
}

void SetPublicCloudAddress(const QString& address)
{
  // An empty address is allowed; Call then refuses the public cloud's requests with its own
  // message.
  DefineCloudInstance({QString::fromLatin1(PublicCloudInstanceUuid), address.trimmed(), true, QString()});
}

bool IsCloudSignedIn(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return false;
  const std::lock_guard lock(account->Lock);
  // Tells whether a token is held, without asking the service. A session the service has ended
  // counts as signed in until the next request is refused.
  return !account->Token.isEmpty();
}

bool IsCloudUnderMaintenance(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return false;
  const std::lock_guard lock(account->Lock);
  return account->Maintenance;
}

QString LastCloudFailureCode()
{
  // The code is given only when the thread's last error is the very one it was stored with. After
  // a success the ticket is 0, and after a failure filed without a code it is a different one;
  // both give an empty string.
  const int32_t ticket = LastCloudErrorTicket();
  return ticket != 0 && ticket == LastFailure.Ticket ? LastFailure.Code : QString();
}

bool IsCloudSessionExpired(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return false;
  const std::lock_guard lock(account->Lock);
  // Both are needed: after an expiry the serial stays in ExpiredSession until a sign-in or
  // sign-out resets it.
  return account->Session == 0 && account->ExpiredSession != 0;
}

// Empty while signed out, even if a user is cached; CloudLastUser is the one that answers then.
// The user in memory is preferred, and the file is read after the lock is released.
std::optional<TCloudUser> CloudSignedInUser(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  {
    const std::lock_guard lock(account->Lock);
    if (account->Token.isEmpty())
      return std::nullopt;
    if (account->User)
      return account->User;
  }
  const QJsonDocument cached = QJsonDocument::fromJson(ReadCacheFile(cloudInstanceUuid, u"user.json"_s));
  if (!cached.isObject())
    return std::nullopt;
  return UserFrom(cached.object());
}

std::optional<TCloudUser> CloudLastUser(const QString& cloudInstanceUuid)
{
  if (const std::optional<TCloudUser> user = CloudSignedInUser(cloudInstanceUuid))
    return user;
  // Reached while signed out. The file outlives the session, since ending a session removes the
  // token's file but not the cache; ClearCloudCache takes it away.
  const QJsonDocument cached = QJsonDocument::fromJson(ReadCacheFile(cloudInstanceUuid, u"user.json"_s));
  return cached.isObject() ? std::optional(UserFrom(cached.object())) : std::nullopt;
}

std::optional<QJsonObject> FetchCloudInstanceInfo(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account) {
    Fail(UnknownInstance(cloudInstanceUuid));
    return std::nullopt;
  }
  QString address;
  {
    const std::lock_guard lock(account->Lock);
    // Noted before the request, to be compared afterwards with the address the cloud has by then.
    address = account->Instance.Address;
  }
  const TCloudAnswer answer = Call(*account, Get(u"/instance"_s), false);
  if (!answer.Ok)
    return std::nullopt;
  const TCloudInstanceServerInfo info{answer.Json.value(u"company").toString(), answer.Json.value(u"name").toString()};
  {
    const std::lock_guard lock(account->Lock);
    account->Features.clear();
    for (const QJsonValue& feature : answer.Json.value(u"features").toArray())
      account->Features.append(feature.toString());
    // The cloud was given another address while the request ran. The caller still gets the answer,
    // but its names are neither kept for the new address nor written to the cache.
    if (account->Instance.Address != address)
      return answer.Json;
    account->ServerInfo = info;
  }
  // Kept for the next start, so the service's name shows before its information is fetched again.
  WriteCloudInstanceCacheFile(cloudInstanceUuid, ServerInfoCacheName,
                 QJsonDocument(QJsonObject{{u"address"_s, address},
                                           {u"company"_s, info.CompanyName},
                                           {u"name"_s, info.ServerName}})
                   .toJson(QJsonDocument::Compact));
  return answer.Json;
}

std::optional<TCloudInstanceServerInfo> CloudInstanceServerInfo(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account) {
    Fail(UnknownInstance(cloudInstanceUuid));
    return std::nullopt;
  }
  std::optional<TCloudInstanceServerInfo> info;
  QString address;
  bool cacheRead = false;
  {
    // Memory, address and the state of the cache are read in one hold of the lock; the file is
    // then read without it, and only when nothing is known and this address's cache has not been
    // tried yet.
    const std::lock_guard lock(account->Lock);
    info = account->ServerInfo;
    address = account->Instance.Address;
    cacheRead = account->ServerInfoCacheReadFor == address;
  }
  // The cache is read once per address, found or not: what it held stands for the service's answer
  // until the next one.
  if (!info && !cacheRead) {
    info = CachedServerInfo(cloudInstanceUuid, address);
    const std::lock_guard lock(account->Lock);
    // The lock was free while the file was read. If the address changed meanwhile, what was read
    // is not stored, and if a fetch has brought the names, they stay, being newer than the cached
    // ones.
    if (account->Instance.Address == address) {
      account->ServerInfoCacheReadFor = address;
      if (!account->ServerInfo)
        account->ServerInfo = info;
    }
  }
  if (!info) {
    Fail(u"The cloud service has not told its name yet: its information was not fetched."_s);
    return std::nullopt;
  }
  SetLastCloudErrorTicket(0);
  return info;
}

bool CloudInstanceOffers(const QString& cloudInstanceUuid, const QString& feature)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return false;
  const std::lock_guard lock(account->Lock);
  // The list is filled by FetchCloudInstanceInfo and is not cached, so until that has succeeded in
  // this run the answer is no for every feature.
  return account->Features.contains(feature);
}

TCloudSignInStep CloudSignIn(const QString& cloudInstanceUuid, const QString& deverirID, const QString& password)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return FailedStep(UnknownInstance(cloudInstanceUuid));
  if (!IsValidDeverirID(deverirID))
    return FailedStep(u"\"%1\" is not a user ID: a user ID is an e-mail address."_s.arg(deverirID.left(254)));
  if (password.isEmpty())
    return FailedStep(u"Enter the password."_s);
  // The new serial replaces a conversation still in progress; its late answers are then told as
  // superseded. A session the account already has goes on until this sign-in brings a token.
  const uint64_t conversation = NewSerial();
  {
    const std::lock_guard lock(account->Lock);
    account->Conversation = conversation;
    account->Challenge.clear();
  }
  return StepOf(*account, conversation,
                Call(*account, Post(u"/sign-in"_s, {{u"userId"_s, deverirID}, {u"password"_s, password}}), false));
}

TCloudSignInStep CloudSignInTwoFactor(const QString& cloudInstanceUuid, const QString& code, const void* conversation)
{
  static const QRegularExpression digits(u"^[0-9]{4,10}$"_s);
  // Refused before anything is sent, so the conversation and its challenge stay and the user can
  // type the code again.
  if (!digits.match(code.trimmed()).hasMatch())
    return FailedStep(u"The verification code is the 4 to 10 digits that were sent."_s);
  return ContinueSignIn(cloudInstanceUuid, conversation, u"/sign-in/two-factor"_s, {{u"code"_s, code.trimmed()}});
}

TCloudSignInStep CloudResendTwoFactorCode(const QString& cloudInstanceUuid, const void* conversation)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return FailedStep(UnknownInstance(cloudInstanceUuid));
  QString challenge;
  const uint64_t serial = ConversationToContinue(*account, conversation, challenge);
  if (serial == 0)
    return FailedStep(u"No sign-in is waiting for a code; sign in again."_s);
  // The answer is read here and not by StepOf, because it brings no next step: the conversation
  // and its challenge go on unchanged.
  const TCloudAnswer answer = Call(*account, Post(u"/sign-in/two-factor/resend"_s, {{u"challenge"_s, challenge}}), false);
  TCloudSignInStep step;
  step.Conversation = serial;
  const std::lock_guard lock(account->Lock);
  if (account->Conversation != serial) {
    step.Result = TCloudSignInResult::Superseded;
    return step;
  }
  if (!answer.Ok) {
    step.Ticket = LastCloudErrorTicket();
    return step;
  }
  account->TwoFactor.ResendIntervalSeconds = answer.Json.value(u"resendIntervalSeconds").toInteger();
  // The earlier demand is given again, with its method and masked address, and only the waiting
  // time is new.
  return account->TwoFactor;
}

TCloudSignInStep CloudAcceptAgreement(const QString& cloudInstanceUuid, bool accept, const void* conversation)
{
  // Declining a conversation that already ended has nothing left to end.
  if (TAccount* account = AccountOf(cloudInstanceUuid); account && !accept && conversation) {
    const std::lock_guard lock(account->Lock);
    // A stale reference is told as superseded here, and not as the failure ContinueSignIn would
    // file. Without a reference the check is passed over, and the answer goes to the conversation
    // in progress.
    if (account->Conversation != ConversationOfReference(conversation)) {
      TCloudSignInStep step;
      step.Result = TCloudSignInResult::Superseded;
      return step;
    }
  }
  return ContinueSignIn(cloudInstanceUuid, conversation, u"/sign-in/agreement"_s, {{u"accept"_s, accept}});
}

bool ResendCloudVerifyEmail(const QString& cloudInstanceUuid, const QString& userId)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account) {
    Fail(UnknownInstance(cloudInstanceUuid));
    return false;
  }
  if (!IsValidDeverirID(userId)) {
    Fail(u"\"%1\" is not a user ID: a user ID is an e-mail address."_s.arg(userId.left(254)));
    return false;
  }
  // Needs neither session nor conversation: a sign-in that asks for the address to be verified has
  // ended its conversation, so the user ID is all there is to go by.
  return Call(*account, Post(u"/sign-in/verify-email/resend"_s, {{u"userId"_s, userId}}), false).Ok;
}

TCloudSignInStep CloudSignInIdentityProvider(const QString&, int32_t)
{
  return FailedStep(u"Signing in through an identity provider is not available."_s);
}

bool CloudSignOut(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account) {
    Fail(UnknownInstance(cloudInstanceUuid));
    return false;
  }
  uint64_t session = 0;
  {
    // SigningOut is set before the request goes out. If the service answers that the session is
    // already over, Call then does not take it for an expiry, and the windows are not told of one.
    const std::lock_guard lock(account->Lock);
    session = account->Session;
    account->SigningOut = session;
    // Signing out of a session that expired leaves the account signed out, no longer expired.
    if (session == 0)
      account->ExpiredSession = 0;
  }
  if (session == 0) {
    SetLastCloudErrorTicket(0);
    return true;
  }
  const TCloudAnswer answer = Call(*account, Post(u"/sign-out"_s));
  {
    const std::lock_guard lock(account->Lock);
    // Reset only if it still names this session, as another sign-out may have set it for a later
    // one.
    if (account->SigningOut == session)
      account->SigningOut = 0;
  }
  // Only the user's own cancellation keeps the session; otherwise it ends here whatever the service said.
  if (answer.ErrorCode == u"cancelled"_s)
    return false;
  // Does nothing if the session ended while the request ran, or if a new one has taken its place.
  EndSession(*account, session, false);
  {
    const std::lock_guard lock(account->Lock);
    account->Maintenance = false;
  }
  // The last two codes mean that the session was already over, there or here, so there is nothing
  // to warn of.
  const bool told = answer.Ok || answer.ErrorCode == u"session_expired"_s || answer.ErrorCode == u"session_ended"_s;
  if (told)
    SetLastCloudErrorTicket(0);
  else
    Fail(u"You are signed out on this computer, but the cloud service could not be told. %1 "
         "The session may stay valid there until it expires."_s.arg(answer.Message));
  // The account is signed out here in either case. A caller that wants to show the warning filed
  // above has to look at the last error even though the result is true.
  return true;
}

// The account's address serves as a handle to compare with; CloudInstanceOfSignInSession finds the
// cloud for it again. It is the same before and after a sign-in, and null for an unknown cloud.
void* CloudSignInSession(const QString& cloudInstanceUuid) { return AccountOf(cloudInstanceUuid); }

void* CloudSignInConversation(const TCloudSignInStep& step) { return ConversationReference(step.Conversation); }

uint64_t CloudSessionOf(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return 0;
  const std::lock_guard lock(account->Lock);
  // Two different values tell a caller that the session it began with is over, even when the
  // account is signed in again.
  return account->Session;
}

bool TakeUntoldCloudExpiry(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return false;
  const std::lock_guard lock(account->Lock);
  // When session 4 expires, ExpiredSession is 4 and ExpiryTold still older: the first caller gets
  // true and sets it to 4, and the next ones get false. If session 9 expires later, the two differ
  // again and it is told once more.
  if (account->Session != 0 || account->ExpiredSession == 0 || account->ExpiryTold == account->ExpiredSession)
    return false;
  account->ExpiryTold = account->ExpiredSession;
  return true;
}

// The account a reference of it names, found among the accounts (never read through the pointer).
template <class TReference>
static TAccount* AccountOfReference(const void* reference, TReference reach)
{
  // The reference is only compared with addresses of the accounts in the map, so one that names
  // nothing simply finds no account.
  TAccounts& accounts = Accounts();
  const std::lock_guard lock(accounts.Lock);
  for (const auto& [uuid, account] : accounts.ByUuid)
    if (reference && reach(*account) == reference)
      return account.get();
  return nullptr;
}

// The account whose conversation (the one in progress unless told which) a reference names.
template <class TWhich = uint64_t (*)(const TAccount&)>
static TAccount* AccountOfConversation(const void* reference,
                                       TWhich which = [](const TAccount& a) { return a.Conversation; })
{
  const uint64_t conversation = ConversationOfReference(reference);
  // Has to be refused before the search: an account with no sign-in in progress holds 0 and would
  // match.
  if (conversation == 0)
    return nullptr;
  TAccounts& accounts = Accounts();
  const std::lock_guard lock(accounts.Lock);
  for (const auto& [uuid, account] : accounts.ByUuid) {
    // Taken inside the map's lock. For that reason no function may look an account up while it
    // holds an account's lock.
    const std::lock_guard accountLock(account->Lock);
    if (which(*account) == conversation)
      return account.get();
  }
  return nullptr;
}

QString CloudInstanceOfSignInSession(const void* session)
{
  // Accepts both kinds of handle the program is given, that of an account and that of a
  // conversation. Conversation references are odd, so the two cannot be mistaken for each other.
  TAccount* account = AccountOfReference(session, [](TAccount& a) -> const void* { return &a; });
  if (!account)
    account = AccountOfConversation(session);
  if (!account)
    return QString();
  const std::lock_guard lock(account->Lock);
  return account->Instance.Uuid;
}

std::optional<TCloudSignInStep> CloudTwoFactorOfReference(const void* reference)
{
  // Searches by the last demand, not by the conversation in progress, so a reference still finds
  // its demand after the conversation has ended, until the account's next demand takes its place.
  TAccount* account = AccountOfConversation(reference, [](const TAccount& a) { return a.TwoFactor.Conversation; });
  if (!account)
    return std::nullopt;
  const std::lock_guard lock(account->Lock);
  return account->TwoFactor;
}

void CancelCloudRequests(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return;
  // Reaches the requests that are running now. Unlike a cancelled tag this leaves no mark, so a
  // request begun afterwards runs normally.
  const std::lock_guard lock(account->Lock);
  for (std::atomic<bool>* flag : account->Running)
    *flag = true;
}

void SetThreadCloudRequestTag(uint64_t tag)
{
  TTaggedRequests& tagged = TaggedRequests();
  const std::lock_guard lock(tagged.Lock);
  // The thread lets go of its old tag before it takes the new one. If two threads carry tag 8 and
  // one changes, the count falls to 1 and a cancellation of 8 stays in force for the other; when
  // that one lets go too, the count reaches 0 and both entries are removed.
  if (const uint64_t old = std::exchange(ThreadRequestTag, tag); old != 0 && --tagged.Carriers[old] <= 0) {
    tagged.Carriers.erase(old);
    tagged.Cancelled.erase(old);
  }
  if (tag != 0)
    ++tagged.Carriers[tag];
}

void CancelTaggedCloudRequests(uint64_t tag)
{
  if (tag == 0)
    return;
  TTaggedRequests& tagged = TaggedRequests();
  const std::lock_guard lock(tagged.Lock);
  // Noted as cancelled as well as signalled, so that a request of the tag which registers later is
  // stopped too.
  tagged.Cancelled.insert(tag);
  const auto [first, last] = tagged.Running.equal_range(tag);
  for (auto it = first; it != last; ++it)
    *it->second = true;
}

// The account of a call that needs a session; nil (its failure filed) for an unknown instance.
static TAccount* SignedInAccount(const QString& uuid)
{
  // Looks only for a known cloud. Whether a session exists is found out by Call, which refuses a
  // request without a token.
  TAccount* account = AccountOf(uuid);
  if (!account)
    Fail(UnknownInstance(uuid));
  return account;
}

// A call that needs a session; not Ok (its failure filed) for an unknown instance.
static TCloudAnswer CallSignedIn(const QString& uuid, const TCloudCall& call)
{
  TAccount* account = SignedInAccount(uuid);
  return account ? Call(*account, call) : TCloudAnswer{};
}

static TCloudProject ProjectFrom(const QJsonObject& json)
{
  return {json.value(u"projectUuid").toString(), json.value(u"name").toString(), json.value(u"ownerUuid").toString(),
          json.value(u"rights").toInt()};
}

std::optional<TCloudUser> FetchCloudUser(const QString& cloudInstanceUuid)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  // Also serves to fill in the user and the usage history after a session was restored from disk,
  // as that brings the token alone.
  const TCloudAnswer answer = Call(*account, Get(u"/user"_s));
  if (!answer.Ok)
    return std::nullopt;
  const TCloudUser user = UserFrom(answer.Json);
  {
    const std::lock_guard lock(account->Lock);
    account->User = user;
    account->UsageExceed = UsageExceedFrom(answer.Json);
  }
  WriteCacheFile(cloudInstanceUuid, u"user.json"_s, QJsonDocument(UserJson(user)).toJson());
  return user;
}

TCloudUsageExceedHistory CloudUsageExceedHistory(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return {};
  const std::lock_guard lock(account->Lock);
  // The default, meaning no history, is given while signed out.
  return account->Token.isEmpty() ? TCloudUsageExceedHistory{} : account->UsageExceed;
}

bool MarkCloudUsageExceedHistoryRead(const QString& cloudInstanceUuid)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  uint64_t session = 0;
  {
    const std::lock_guard lock(account->Lock);
    session = account->Session;
  }
  if (!Call(*account, Post(u"/user/usage-exceed-history/read"_s)).Ok)
    return false;
  const std::lock_guard lock(account->Lock);
  // The session noted before the request is compared again, so that the history of a user who
  // signed in meanwhile is not marked. The result is true all the same, since the service took the
  // change.
  if (account->Session == session)
    account->UsageExceed.Read = true;
  return true;
}

std::optional<TCloudQuota> FetchCloudQuota(const QString& cloudInstanceUuid)
{
  const TCloudAnswer answer = CallSignedIn(cloudInstanceUuid, Get(u"/user/quota"_s));
  if (!answer.Ok)
    return std::nullopt;
  const QJsonObject& json = answer.Json;
  // A quota the service does not tell reads as -1, which keeps it apart from a quota of 0; the
  // amounts used default to 0.
  return TCloudQuota{json.value(u"plan").toString(),
                     json.value(u"storageUsedBytes").toInteger(),
                     json.value(u"storageQuotaBytes").toInteger(-1),
                     json.value(u"projectsUsed").toInt(),
                     json.value(u"projectsQuota").toInt(-1),
                     json.value(u"membersPerProjectQuota").toInt(-1),
                     json.value(u"usage").toObject()};
}

bool UpdateCloudAvatar(const QString& cloudInstanceUuid, const QString& pictureFile)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  // The picture is checked and converted before anything is sent; a refusal has already filed its
  // reason.
  const std::optional<QByteArray> png = AvatarPng(pictureFile);
  if (!png)
    return false;
  const TCloudAnswer answer =
    Call(*account, Post(u"/user/avatar"_s, {{u"imagePng"_s, QString::fromLatin1(png->toBase64())}}));
  if (!answer.Ok)
    return false;
  // The uploaded picture goes into the cache under the name FetchCloudAvatar uses, so it can be
  // shown without being fetched back. Failing to cache it does not change the result.
  if (const std::optional<TCloudUser> user = CloudSignedInUser(cloudInstanceUuid))
    WriteCacheFile(cloudInstanceUuid, u"avatar-%1.png"_s.arg(user->UserUuid), *png);
  return true;
}

bool DeleteCloudAvatar(const QString& cloudInstanceUuid)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  if (!Call(*account, Post(u"/user/avatar/delete"_s)).Ok)
    return false;
  // The UUID becomes part of a path to be removed, so it has to pass the check for file names
  // first.
  if (const std::optional<TCloudUser> user = CloudSignedInUser(cloudInstanceUuid); user && IsPathSafe(user->UserUuid))
    QFile::remove(CloudCacheFolder(cloudInstanceUuid) + u"/avatar-%1.png"_s.arg(user->UserUuid));
  return true;
}

bool UpdateCloudProfileSync(const QString& cloudInstanceUuid, const QJsonObject& settings)
{
  return CallSignedIn(cloudInstanceUuid, Post(u"/user/personal-profile-settings"_s, settings)).Ok;
}

QString FetchCloudAvatar(const QString& cloudInstanceUuid, const QString& userUuid)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return QString();
  QString whose = userUuid;
  // No UUID means the signed-in user's own avatar. If that user is not known either, the name
  // stays empty and is refused by the next check.
  if (whose.isEmpty())
    if (const std::optional<TCloudUser> user = CloudSignedInUser(cloudInstanceUuid))
      whose = user->UserUuid;
  if (!IsPathSafe(whose)) {
    Fail(u"The cloud service named a user \"%1\" that cannot be looked up."_s.arg(whose.left(64)));
    return QString();
  }
  TCloudCall call = Get(u"/user/avatar"_s, {{u"userUuid"_s, whose}});
  // The picture is then read from the answer's Bytes and not from its Json.
  call.Download = true;
  const TCloudAnswer answer = Call(*account, call);
  if (!answer.Ok)
    return QString();
  QImage image;
  // Decoded once as a test, so that nothing but a readable PNG gets into the cache; the bytes are
  // then kept as they came.
  if (!image.loadFromData(answer.Bytes, "PNG")) {
    Fail(u"The avatar the cloud service sent is not a PNG picture."_s);
    return QString();
  }
  const QString name = u"avatar-%1.png"_s.arg(whose);
  // Also fails when the account was signed out since the answer came, because the cache takes
  // files only for a signed-in cloud.
  if (!WriteCacheFile(cloudInstanceUuid, name, answer.Bytes)) {
    Fail(u"The avatar could not be kept in the cache folder %1."_s.arg(CloudCacheFolder(cloudInstanceUuid)));
    return QString();
  }
  return CloudCacheFolder(cloudInstanceUuid) + u'/' + name;
}

std::optional<QList<TCloudProject>> FetchCloudProjects(const QString& cloudInstanceUuid)
{
  const TCloudAnswer answer = CallSignedIn(cloudInstanceUuid, Get(u"/projects"_s));
  if (!answer.Ok)
    return std::nullopt;
  // An empty list means that there are no projects; a call that failed gives no list at all.
  QList<TCloudProject> projects;
  for (const QJsonValue value : answer.Json.value(u"projects").toArray())
    projects.append(ProjectFrom(value.toObject()));
  return projects;
}

std::optional<TCloudProject> AddCloudProject(const QString& cloudInstanceUuid, const QString& name)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  if (const QString problem = CloudProjectNameProblem(name); !problem.isEmpty()) {
    Fail(problem);
    return std::nullopt;
  }
  const TCloudAnswer answer = Call(*account, Post(u"/projects"_s, {{u"name"_s, name}}));
  if (!answer.Ok)
    return std::nullopt;
  return ProjectFrom(answer.Json.value(u"project").toObject());
}

bool QuitCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid)
{
  return CallSignedIn(cloudInstanceUuid, Post(ProjectPath(projectUuid, u"/quit"_s))).Ok;
}

bool DeleteCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid)
{
  return CallSignedIn(cloudInstanceUuid, Post(ProjectPath(projectUuid, u"/delete"_s))).Ok;
}

bool RenameCloudProject(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& name)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  if (const QString problem = CloudProjectNameProblem(name); !problem.isEmpty()) {
    Fail(problem);
    return false;
  }
  return Call(*account, Post(ProjectPath(projectUuid, u"/rename"_s), {{u"name"_s, name}})).Ok;
}

std::optional<QList<TCloudCandidate>> FetchCloudMemberCandidates(const QString& cloudInstanceUuid,
                                                                 const QString& projectUuid, int64_t sizeToGet)
{
  // A negative size is sent as 0, and the loop below then takes no candidate.
  const TCloudAnswer answer =
    CallSignedIn(cloudInstanceUuid, Get(ProjectPath(projectUuid, u"/candidates"_s),
                                        {{u"limit"_s, QString::number(std::max<int64_t>(sizeToGet, 0))}}));
  if (!answer.Ok)
    return std::nullopt;
  QList<TCloudCandidate> candidates;
  for (const QJsonValue value : answer.Json.value(u"candidates").toArray()) {
    // A service that sends more than was asked for is read only that far.
    if (candidates.size() >= sizeToGet)
      break;
    const QJsonObject json = value.toObject();
    candidates.append({json.value(u"userUuid").toString(), json.value(u"userId").toString(),
                       json.value(u"firstName").toString(), json.value(u"lastName").toString()});
  }
  // The file gets the whole list as the service sent it, without the cut made above.
  if (IsPathSafe(projectUuid))
    WriteCacheFile(cloudInstanceUuid, u"candidates-%1.json"_s.arg(projectUuid),
                   QJsonDocument(answer.Json.value(u"candidates").toArray()).toJson(QJsonDocument::Compact));
  return candidates;
}

std::optional<QList<TCloudMember>> FetchCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid)
{
  const TCloudAnswer answer = CallSignedIn(cloudInstanceUuid, Get(ProjectPath(projectUuid, u"/members"_s)));
  if (!answer.Ok)
    return std::nullopt;
  QList<TCloudMember> members;
  for (const QJsonValue value : answer.Json.value(u"members").toArray())
    members.append(MemberFrom(value.toObject()));
  return members;
}

bool AddCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid,
                     const QList<TCloudMemberEntry>& entries, QList<TCloudMember>& added)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  // Wrong user IDs are collected so that one message can name them all, while wrong rights end the
  // call at once. In both cases nothing has been sent.
  QStringList notIds;
  QJsonArray sent;
  for (const TCloudMemberEntry& entry : entries) {
    if (!IsValidDeverirID(entry.User))
      notIds.append(u"\"%1\""_s.arg(entry.User.left(254)));
    if (!IsGivableRights(entry.Rights)) {
      Fail(u"A member's rights are Read, Write or Manage."_s);
      return false;
    }
    sent.append(QJsonObject{{u"userId"_s, entry.User}, {u"rights"_s, entry.Rights}});
  }
  if (!notIds.isEmpty()) {
    Fail(u"These are not user IDs (a user ID is an e-mail address): %1."_s.arg(notIds.join(u", "_s)));
    return false;
  }
  // Nothing to do counts as success, and no request is made.
  if (entries.isEmpty()) {
    SetLastCloudErrorTicket(0);
    return true;
  }
  const TCloudAnswer answer = Call(*account, Post(ProjectPath(projectUuid, u"/members/add"_s), {{u"entries"_s, sent}}));
  if (!answer.Ok)
    return false;
  QStringList refusals;
  const QList<QJsonObject> results = ResultsOf(answer, entries.size());
  // Entries and results are matched by position. Of three entries with the second refused, added
  // gains two members, the result is false and the filed message has one line for the second. So
  // the caller has to take over added even when the result is false.
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (results[i].value(u"ok").toBool())
      added.append(MemberFrom(results[i].value(u"member").toObject()));
    else
      refusals.append(EntryRefusal(entries[i].User, results[i]));
  if (refusals.isEmpty())
    return true;
  Fail(RefusedEntries(refusals));
  return false;
}

bool UpdateCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid,
                        const QList<TCloudMemberEntry>& entries, QList<TCloudMemberEntry>& updated)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  QJsonArray sent;
  for (const TCloudMemberEntry& entry : entries) {
    if (!IsGivableRights(entry.Rights)) {
      Fail(u"A member's rights are Read, Write or Manage."_s);
      return false;
    }
    // User holds a user's UUID here, whereas AddCloudMembers takes an e-mail address in the same
    // field.
    sent.append(QJsonObject{{u"userUuid"_s, entry.User}, {u"rights"_s, entry.Rights}});
  }
  if (entries.isEmpty()) {
    SetLastCloudErrorTicket(0);
    return true;
  }
  const TCloudAnswer answer = Call(*account, Post(ProjectPath(projectUuid, u"/members/update"_s), {{u"entries"_s, sent}}));
  if (!answer.Ok)
    return false;
  QStringList refusals;
  const QList<QJsonObject> results = ResultsOf(answer, entries.size());
  // An accepted entry is reported with the rights the service names, or with those asked for if it
  // names none. As with added members, the accepted entries are handed over even if others are
  // refused.
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (results[i].value(u"ok").toBool())
      updated.append({entries[i].User, results[i].value(u"rights").toInt(entries[i].Rights)});
    else
      refusals.append(EntryRefusal(entries[i].User, results[i]));
  if (refusals.isEmpty())
    return true;
  Fail(RefusedEntries(refusals));
  return false;
}

bool RemoveCloudMembers(const QString& cloudInstanceUuid, const QString& projectUuid, const QStringList& userUuids,
                        QStringList& removed)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return false;
  if (userUuids.isEmpty()) {
    SetLastCloudErrorTicket(0);
    return true;
  }
  const TCloudAnswer answer = Call(*account, Post(ProjectPath(projectUuid, u"/members/remove"_s),
                                                  {{u"userUuids"_s, QJsonArray::fromStringList(userUuids)}}));
  if (!answer.Ok)
    return false;
  QStringList refusals;
  const QList<QJsonObject> results = ResultsOf(answer, userUuids.size());
  // The UUIDs that were removed are handed over even when others were refused and the result is
  // false.
  for (qsizetype i = 0; i < userUuids.size(); ++i)
    if (results[i].value(u"ok").toBool())
      removed.append(userUuids[i]);
    else
      refusals.append(EntryRefusal(userUuids[i], results[i]));
  if (refusals.isEmpty())
    return true;
  Fail(RefusedEntries(refusals));
  return false;
}

// Rights above Manage count too, although IsGivableRights does not allow them to be given.
bool CloudRightsCanModifyMembers(int32_t rights) { return rights >= CloudRightsManage; }

namespace {

QString GroupPath(const QString& projectUuid, const QString& groupUuid, const QString& rest)
{
  // The group's UUID is encoded here and the project's in ProjectPath, so each stays a single
  // segment.
  return ProjectPath(projectUuid, u"/groups/"_s + QString::fromUtf8(QUrl::toPercentEncoding(groupUuid)) + rest);
}

TCloudGroup CloudGroupFromJson(const QJsonObject& json)
{
  return {json.value(u"groupUuid").toString(), json.value(u"name").toString(), json.value(u"kind").toString()};
}

} // namespace

// An object as the service tells it; a size it does not tell, or one that is not a whole number of
// bytes, stays unknown.
static TCloudObject CloudObjectFromJson(const QJsonObject& json)
{
  // 2048 stays 2048 and 0 stays 0, whereas a missing size, the text "2048", 12.5 and -3 all become
  // -1: toInteger falls back to -1 for a number that is not whole.
  const QJsonValue size = json.value(u"size");
  return {json.value(u"objectUuid").toString(),
          json.value(u"kind").toString(),
          json.value(u"name").toString(),
          json.value(u"revision").toInt(),
          json.value(u"updatedAt").toInteger(),
          json.value(u"groupUuid").toString(),
          json.value(u"createdAt").toInteger(),
          size.isDouble() && size.toInteger(-1) >= 0 ? size.toInteger() : -1,
          json.value(u"updatedBy").toString(),
          json.value(u"updatedByUuid").toString()};
}

std::optional<QList<TCloudObject>> FetchCloudObjects(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                     QList<TCloudGroup>* groups)
{
  const TCloudAnswer answer = CallSignedIn(cloudInstanceUuid, Get(ProjectPath(projectUuid, u"/objects"_s)));
  if (!answer.Ok)
    return std::nullopt;
  QList<TCloudObject> objects;
  for (const QJsonValue value : answer.Json.value(u"objects").toArray())
    objects.append(CloudObjectFromJson(value.toObject()));
  // The groups come in the same answer, so a caller that wants them needs no second request. They
  // are appended to whatever the list already holds.
  if (groups)
    for (const QJsonValue value : answer.Json.value(u"groups").toArray())
      groups->append(CloudGroupFromJson(value.toObject()));
  return objects;
}

std::optional<TCloudGroup> AddCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid,
                                         const QString& kind, const QString& name)
{
  const TCloudAnswer answer = CallSignedIn(
    cloudInstanceUuid, Post(ProjectPath(projectUuid, u"/groups"_s), {{u"kind"_s, kind}, {u"name"_s, name}}));
  if (!answer.Ok)
    return std::nullopt;
  return CloudGroupFromJson(answer.Json.value(u"group").toObject());
}

bool RenameCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& groupUuid,
                      const QString& name)
{
  return CallSignedIn(cloudInstanceUuid, Post(GroupPath(projectUuid, groupUuid, u"/rename"_s), {{u"name"_s, name}})).Ok;
}

bool DeleteCloudGroup(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& groupUuid)
{
  return CallSignedIn(cloudInstanceUuid, Post(GroupPath(projectUuid, groupUuid, u"/delete"_s))).Ok;
}

bool MoveCloudObjectsToGroup(const QString& cloudInstanceUuid, const QString& projectUuid,
                             const QStringList& objectUuids, const QString& groupUuid)
{
  // One request moves the whole list, and only its success as a whole is told, without a result
  // for each object.
  return CallSignedIn(cloudInstanceUuid,
                      Post(ProjectPath(projectUuid, u"/groups/move"_s),
                           {{u"objectUuids"_s, QJsonArray::fromStringList(objectUuids)}, {u"groupUuid"_s, groupUuid}}))
    .Ok;
}


std::optional<QByteArray> FetchCloudObjectContent(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                  const QString& objectUuid, TCloudObject* version)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  const TCloudAnswer answer = Call(
    *account, Get(ProjectPath(projectUuid, u"/objects/"_s + QString::fromUtf8(QUrl::toPercentEncoding(objectUuid)))));
  if (!answer.Ok)
    return std::nullopt;
  // Revision and name come from the same answer as the content, so they describe just these bytes.
  if (version)
    *version = CloudObjectFromJson(answer.Json.value(u"object").toObject());
  return QByteArray::fromBase64(answer.Json.value(u"content").toString().toLatin1());
}

std::optional<QList<TCloudUploadResult>> UploadCloudChanges(const QString& cloudInstanceUuid,
                                                            const QString& projectUuid,
                                                            const QList<TCloudChange>& changes)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  QJsonArray sent;
  for (const TCloudChange& change : changes) {
    QJsonObject json{{u"kind"_s, change.Kind}, {u"name"_s, change.Name}, {u"baseRevision"_s, change.BaseRevision}};
    // Empty content and a missing UUID are left out of the message, not sent as empty strings.
    if (!change.Content.isEmpty())
      json.insert(u"content"_s, QString::fromLatin1(change.Content.toBase64()));
    if (!change.ObjectUuid.isEmpty())
      json.insert(u"objectUuid"_s, change.ObjectUuid);
    sent.append(json);
  }
  const TCloudAnswer answer = Call(*account, Post(ProjectPath(projectUuid, u"/objects/upload"_s), {{u"changes"_s, sent}}));
  if (!answer.Ok)
    return std::nullopt;
  QList<TCloudUploadResult> results;
  const QList<QJsonObject> answers = ResultsOf(answer, changes.size());
  // Matched by position like the members' results. A conflict and an object that is gone get flags
  // of their own, so that the caller need not read the message; a result that names no UUID keeps
  // the one the change was sent with.
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const QJsonObject& json = answers[i];
    const QString code = json.value(u"error").toObject().value(u"code").toString();
    results.append({json.value(u"objectUuid").toString(changes[i].ObjectUuid), json.value(u"ok").toBool(),
                    code == u"conflict"_s, code == u"not_found"_s, json.value(u"revision").toInt(),
                    json.value(u"ok").toBool() ? QString() : EntryRefusal(changes[i].Name, json)});
  }
  // Runs for each answered upload, with accepted and refused changes together in the same order. A
  // request that failed as a whole has returned above and records nothing.
  RecordCloudUpload(cloudInstanceUuid, projectUuid, changes, results);
  return results;
}

bool DeleteCloudObject(const QString& cloudInstanceUuid, const QString& projectUuid, const QString& objectUuid,
                       int32_t baseRevision)
{
  return CallSignedIn(
           cloudInstanceUuid,
           Post(ProjectPath(projectUuid,
                            u"/objects/"_s + QString::fromUtf8(QUrl::toPercentEncoding(objectUuid)) + u"/delete"_s),
                {{u"baseRevision"_s, baseRevision}}))
    .Ok;
}

std::optional<QList<TCloudServerVersion>> FetchCloudServerVersions(const QString& cloudInstanceUuid,
                                                                  const QString& projectUuid,
                                                                  const QList<QPair<QString, int32_t>>& localRevisions)
{
  // A list and not a map, because the keys repeat and their order matters: A at revision 3 and B
  // at 7 give objectUuid=A, localRevision=3, objectUuid=B, localRevision=7, each revision right
  // after its object.
  QList<QPair<QString, QString>> query;
  for (const auto& [objectUuid, revision] : localRevisions)
    query << QPair{u"objectUuid"_s, objectUuid} << QPair{u"localRevision"_s, QString::number(revision)};
  const TCloudAnswer answer = CallSignedIn(cloudInstanceUuid, Get(ProjectPath(projectUuid, u"/conflicts"_s), query));
  if (!answer.Ok)
    return std::nullopt;
  QList<TCloudServerVersion> versions;
  for (const QJsonValue value : answer.Json.value(u"conflicts").toArray()) {
    const QJsonObject json = value.toObject();
    versions.append({json.value(u"objectUuid").toString(), json.value(u"name").toString(),
                     json.value(u"serverRevision").toInt(), json.value(u"updatedAt").toInteger(),
                     json.value(u"updatedBy").toString(), json.value(u"updatedByUuid").toString()});
  }
  return versions;
}


std::optional<TCloudResolution> ResolveCloudConflictOnService(const QString& cloudInstanceUuid,
                                                              const QString& projectUuid, const QString& objectUuid,
                                                              const TCloudResolveRequest& request)
{
  // What is added depends on the version kept: content for any choice but "server" if there is
  // some, a name only for "local", and a new name for "both" even when it is empty.
  QJsonObject body{{u"keep"_s, request.Keep}, {u"baseRevision"_s, request.BaseRevision}};
  if (request.Keep != u"server"_s && !request.Content.isEmpty())
    body.insert(u"content"_s, QString::fromLatin1(request.Content.toBase64()));
  if (request.Keep == u"local"_s && !request.Name.isEmpty())
    body.insert(u"name"_s, request.Name);
  if (request.Keep == u"both"_s)
    body.insert(u"newName"_s, request.NewName);
  const TCloudAnswer answer = CallSignedIn(
    cloudInstanceUuid,
    Post(ProjectPath(projectUuid, u"/objects/"_s + QString::fromUtf8(QUrl::toPercentEncoding(objectUuid)) + u"/resolve"_s),
         body));
  if (!answer.Ok)
    return std::nullopt;
  TCloudResolution resolution{CloudObjectFromJson(answer.Json.value(u"object").toObject()), std::nullopt};
  // The second object is set only if the answer holds one, so callers have to check NewObject
  // before they use it.
  if (answer.Json.value(u"newObject").isObject())
    resolution.NewObject = CloudObjectFromJson(answer.Json.value(u"newObject").toObject());
  return resolution;
}

std::optional<QByteArray> FetchCloudActivities(const QString& cloudInstanceUuid, const QString& projectUuid,
                                               const QString& objectUuid, TCloudActivityPage page, int64_t unixTime,
                                               int64_t limit)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  // A limit below 1 asks for 200, and so does one above it: 0 gives 200, 50 gives 50 and 500 gives
  // 200.
  QList<QPair<QString, QString>> query{{u"limit"_s, QString::number(limit < 1 ? 200 : std::min<int64_t>(limit, 200))}};
  if (page == TCloudActivityPage::Older)
    query.append({u"before"_s, QString::number(unixTime)});
  else if (page == TCloudActivityPage::Newer)
    query.append({u"after"_s, QString::number(unixTime)});
  const QString path = objectUuid.isEmpty()
                         ? ProjectPath(projectUuid, u"/activities"_s)
                         : ProjectPath(projectUuid, u"/objects/"_s + QString::fromUtf8(QUrl::toPercentEncoding(objectUuid)) +
                                                      u"/activities"_s);
  const TCloudAnswer answer = Call(*account, Get(path, query));
  if (!answer.Ok)
    return std::nullopt;
  // The entries of a page name the same few users: each one's avatar is looked for once.
  QHash<QString, QString> avatars;
  const QJsonArray entries = CloudActivityEntries(answer.Json.value(u"activities").toArray(), [&](const QString& user) {
    const auto known = avatars.constFind(user);
    // An empty result is remembered too, so a user without a cached avatar is not looked for again
    // at the next entry.
    return known != avatars.cend() ? *known : *avatars.insert(user, CachedCloudAvatar(cloudInstanceUuid, user));
  });
  // A negative time marks the page of the newest entries, the one shown first. Only that page is
  // kept; an older or newer one would overwrite the start of the list with a part from elsewhere.
  if (page == TCloudActivityPage::Older && unixTime < 0)
    if (const QString name = ActivitiesCacheName(projectUuid, objectUuid); !name.isEmpty())
      WriteCacheFile(cloudInstanceUuid, name, QJsonDocument(entries).toJson(QJsonDocument::Compact));
  return QJsonDocument(QJsonObject{{u"activities"_s, entries}, {u"noMore"_s, answer.Json.value(u"noMore").toBool()}})
    .toJson(QJsonDocument::Compact);
}

QByteArray CachedCloudActivities(const QString& cloudInstanceUuid, const QString& projectUuid,
                                 const QString& objectUuid)
{
  const QString name = ActivitiesCacheName(projectUuid, objectUuid);
  const QByteArray cached = name.isEmpty() ? QByteArray() : ReadCacheFile(cloudInstanceUuid, name);
  // The file holds the bare array of entries, without the "noMore" of a fetched page. A missing or
  // damaged file gives an empty array, so the caller has valid JSON in either case.
  return QJsonDocument::fromJson(cached).isArray() ? cached : QByteArray("[]");
}

std::optional<QList<QPair<QString, QString>>> CachedCloudActivityTemplates(const QString& cloudInstanceUuid)
{
  // This is the file of the language fetched last; the files for each language are written beside
  // it.
  const QJsonDocument cached = QJsonDocument::fromJson(ReadCacheFile(cloudInstanceUuid, u"templates.json"_s));
  if (!cached.isArray())
    return std::nullopt;
  return TemplatesOf(cached.array());
}

std::optional<TCloudActivityChanges> FetchCloudActivityChanges(const QString& cloudInstanceUuid, int64_t after)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  const TCloudAnswer answer = Call(*account, Get(u"/activity-changes"_s, {{u"after"_s, QString::number(after)}}));
  // An answer without a numeric sequence is dropped whole, since the caller would not know from
  // where to ask the next time.
  if (!answer.Ok || !answer.Json.value(u"sequence").isDouble())
    return std::nullopt;
  TCloudActivityChanges changes;
  changes.Sequence = answer.Json.value(u"sequence").toInteger();
  for (const QJsonValue value : answer.Json.value(u"changes").toArray()) {
    const QJsonObject json = value.toObject();
    changes.Changes.append({json.value(u"projectUuid").toString(), json.value(u"objectUuid").toString(),
                            json.value(u"objectKind").toString(), json.value(u"projectChanged").toBool(),
                            json.value(u"membersChanged").toBool()});
  }
  return changes;
}

std::optional<QByteArray> FetchCloudTerms(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account) {
    Fail(UnknownInstance(cloudInstanceUuid));
    return std::nullopt;
  }
  TCloudCall call = Get(u"/terms"_s);
  call.Download = true;
  // Sent without a token, so that the terms can be read before signing in.
  const TCloudAnswer answer = Call(*account, call, false);
  if (!answer.Ok)
    return std::nullopt;
  return answer.Bytes;
}

QByteArray CloudSessionStamp(const QString& cloudInstanceUuid)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  if (!account)
    return {};
  const std::lock_guard lock(account->Lock);
  if (account->Token.isEmpty())
    return {};
  // The stamp changes with the address or the token and can be compared without giving the token
  // away. Unlike CloudSessionOf's serial it stays the same when a later run restores the session.
  // The line break keeps the two parts distinct.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(account->Instance.Address.toUtf8());
  hash.addData(QByteArrayView("\n"));
  hash.addData(account->Token);
  return hash.result();
}

std::optional<QList<QPair<QString, QString>>> FetchCloudActivityTemplates(const QString& cloudInstanceUuid,
                                                                          const QString& language)
{
  TAccount* account = SignedInAccount(cloudInstanceUuid);
  if (!account)
    return std::nullopt;
  const TCloudAnswer answer = Call(*account, Get(u"/activity-templates"_s, {{u"language"_s, language}}));
  if (!answer.Ok)
    return std::nullopt;
  const QJsonArray array = answer.Json.value(u"templates").toArray();
  const QByteArray cached = QJsonDocument(array).toJson(QJsonDocument::Compact);
  // A language such as "pt-BR" gets a file of its own; one such as "pt_BR" does not, because of
  // the underscore, and is kept in templates.json only.
  if (IsPathSafe(language))
    WriteCacheFile(cloudInstanceUuid, u"templates-%1.json"_s.arg(language), cached);
  WriteCacheFile(cloudInstanceUuid, u"templates.json"_s, cached);
  return TemplatesOf(array);
}

QString CloudCacheFolder(const QString& cloudInstanceUuid)
{
  // Callers have to treat an empty result as "no cache": joined with a file name it would give a
  // path at the root. The folder itself is not made here.
  if (!IsPathSafe(cloudInstanceUuid))
    return QString();
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/deverir-dravent/cloud/"_s +
         cloudInstanceUuid;
}

namespace {

// Writes a file below the cache folder, readable by the user only, making its folders; the
// cache's lock is held.
bool WriteIntoCache(const QString& folder, const QString& path, const QByteArray& bytes)
{
  const QString file = folder + u'/' + path;
  // Goes from the file's own folder up to the cache folder and narrows each on the way: for
  // "a/b.json" first folder/a, then folder. It stops there, so the folders above keep their
  // permissions.
  for (QString made = QFileInfo(file).path(); made.startsWith(folder); made = QFileInfo(made).path()) {
    if (!MakeUserFolder(made))
      return false;
    if (made == folder)
      break;
  }
  // The bytes go into a temporary file that replaces the old one at commit. If a write fails,
  // commit gives false and the earlier file stays as it was.
  QSaveFile saved(file);
  if (!saved.open(QIODevice::WriteOnly))
    return false;
  saved.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  saved.write(bytes);
  return saved.commit();
}

// The instance's own avatar is kept as "instance-avatar.r<revision>.png".
QString InstanceAvatarName(int32_t revision) { return u"instance-avatar.r%1.png"_s.arg(revision); }

QStringList CachedInstanceAvatars(const QString& folder)
{
  // A folder that does not exist gives an empty list.
  return QDir(folder).entryList({u"instance-avatar.r*.png"_s}, QDir::Files);
}

} // namespace

bool WriteCloudCacheFile(const QString& cloudInstanceUuid, const QString& path, const QByteArray& bytes)
{
  const QString folder = CloudCacheFolder(cloudInstanceUuid);
  if (folder.isEmpty())
    return false;
  // The session is checked with the lock held, and ClearCloudCache holds the same lock for its
  // check and removal. An answer that arrives after a sign-out and a clearing thus cannot bring
  // the folder back.
  const std::lock_guard lock(CacheLock());
  return IsCloudSignedIn(cloudInstanceUuid) && WriteIntoCache(folder, path, bytes);
}

// Needs no session, as it serves what belongs to the cloud and not to a user: its names and its
// own avatar, both of which can be fetched while signed out.
bool WriteCloudInstanceCacheFile(const QString& cloudInstanceUuid, const QString& path, const QByteArray& bytes)
{
  const QString folder = CloudCacheFolder(cloudInstanceUuid);
  if (folder.isEmpty())
    return false;
  const std::lock_guard lock(CacheLock());
  return WriteIntoCache(folder, path, bytes);
}

QString CachedCloudInstanceAvatar(const QString& cloudInstanceUuid)
{
  const QString folder = CloudCacheFolder(cloudInstanceUuid);
  if (folder.isEmpty())
    return QString();
  const std::lock_guard lock(CacheLock());
  const QStringList cached = CachedInstanceAvatars(folder);
  return cached.isEmpty() ? QString() : folder + u'/' + cached.front();
}

void SyncCloudInstanceAvatar(const QString& cloudInstanceUuid, const QJsonObject& info)
{
  TAccount* account = AccountOf(cloudInstanceUuid);
  const QString folder = CloudCacheFolder(cloudInstanceUuid);
  if (!account || folder.isEmpty())
    return;
  // Revision 0, also taken for a missing or negative one, means that the cloud has no avatar:
  // nothing is fetched, and the cached files are removed below.
  const int32_t revision = std::max(info.value(u"avatarRevision").toInt(), 0);
  const QString name = InstanceAvatarName(revision);
  QByteArray png;
  if (revision > 0) {
    // Nothing to do when the one cached file is this revision's. The lock belongs to the if and is
    // released before the picture is fetched, so other cache writes do not wait for the service.
    if (const std::lock_guard lock(CacheLock()); CachedInstanceAvatars(folder) == QStringList{name})
      return;
    TCloudCall call = Get(u"/instance/avatar"_s);
    call.Download = true;
    const TCloudAnswer answer = Call(*account, call, false);
    QImage image;
    // Without a picture the one cached stays; the information itself was fetched.
    if (!answer.Ok || !image.loadFromData(answer.Bytes, "PNG")) {
      DiscardCloudError(LastCloudErrorTicket());
      // Call has filed an error for this thread; it is taken back because the caller's own fetch
      // succeeded and a missing picture is not to be reported as its failure.
      SetLastCloudErrorTicket(0);
      return;
    }
    png = answer.Bytes;
  }
  // Another fetch may have cached the same revision meanwhile: that file stays, so that a window
  // reading it never finds it gone.
  const std::lock_guard lock(CacheLock());
  // Listed again, as the lock was free during the fetch. Going from revision 3 to 4 removes the
  // file r3 and writes r4; if another thread has written r4 already, r3 goes and r4 is left
  // untouched.
  const QStringList cached = CachedInstanceAvatars(folder);
  for (const QString& kept : cached)
    if (revision == 0 || kept != name)
      QFile::remove(folder + u'/' + kept);
  if (revision > 0 && !cached.contains(name))
    WriteIntoCache(folder, name, png);
}

bool ClearCloudCache(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(CacheLock());
  // An expired session's pending changes are kept for the next sign-in.
  if (IsCloudSignedIn(cloudInstanceUuid) || IsCloudSessionExpired(cloudInstanceUuid)) {
    Fail(u"Sign out of the cloud before clearing its cache."_s);
    return false;
  }
  const QString folder = CloudCacheFolder(cloudInstanceUuid);
  // A UUID that may not name a folder has no cache, which counts as cleared.
  if (!folder.isEmpty() && !QDir(folder).removeRecursively()) {
    Fail(u"The cache folder %1 could not be removed whole."_s.arg(folder));
    return false;
  }
  SetLastCloudErrorTicket(0);
  return true;
}

} // namespace Engine
