/*
 * Keeps one store object per cloud instance UUID in a process-wide registry under one recursive
 * lock, and carries the user's private clouds between that registry and a JSON file.
 * MakeCloudObject is the one way in: it defines the instance for the service calls, then creates
 * or refreshes the object, whether the caller is a sign-in, an edit or the loading of the file. An
 * edit checks its input, takes the lock, loads the file if that has not happened yet, changes the
 * registry and writes the whole list back. The other functions read an object's properties to
 * build or take apart a URI, to push sync settings, to test an address or to tell of an expired
 * session.
 */
#include "cloud/EngineCloudObjects.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudPending.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The core library's number of the settings' type is not known to the program; this one is free.
constexpr int32_t ProfileSyncType = 9001;

void RegisterCloudTypes()
{
  // The initializer of a function's static runs once per process and other threads wait for it, so
  // MakeCloudObject can call this each time without registering a type twice.
  static const bool registered = [] {
    using enum TPropertyKind;
    namespace P = CloudProp;
    // Both cloud types get this one list, so a CloudProp number means the same on the public
    // cloud's object as on a private one's.
    const TPropertyDefs properties = {{P::Name, {Text}},
                                      {P::CloudInstanceUUID, {Text}},
                                      {P::Host, {Text}},
                                      {P::Port, {UInt32}},
                                      {P::VerifyServerCertificate, {Bool}},
                                      {P::EnablePushSync, {Bool}},
                                      {P::Children, {Objects, TObjectType(ObjectTypeNumber::Project)}},
                                      {P::LastSyncStatus, {Text}},
                                      {P::LastSyncHasError, {Bool}},
                                      {P::UsageExceedStatus, {Int32}},
                                      {P::UsageExceedTime, {Int64}},
                                      {P::UsageExceedRead, {Bool}},
                                      {P::PendingCount, {Int64}},
                                      {P::ConflictCount, {Int64}},
                                      {P::LastUploadResult, {Text}},
                                      {P::LastUploadResultUnixTimestamp, {Int64}},
                                      {P::PersonalProfileSettings, {Handle}}};
    namespace S = ProfileSyncProp;
    RegisterObjectType(ProfileSyncType, {{S::EnableSyncSetting, {Bool}},
                                         {S::SyncServerIsStarred, {Bool}},
                                         {S::SyncServerIsHidden, {Bool}},
                                         {S::SyncServerColor, {Bool}},
                                         {S::SyncTableProfile, {Bool}},
                                         {S::SyncServerProfile, {Bool}}});
    const TObjectTraits traits{TAncestorKind::Cloud};
    RegisterObjectType(PublicCloudObjectType, properties, traits);
    return RegisterObjectType(PrivateCloudObjectType, properties, traits);
  }();
  (void)registered;
}

// The lock is recursive because LoadSavedClouds and SavePrivateCloud hold it while they call
// MakeCloudObject, which takes it again; a plain mutex would deadlock there.
struct TCloudObjects {
  std::recursive_mutex Lock;
  // An entry stays when its private cloud is removed, so CloudObjectOf still finds the object.
  // Saved alone decides what is listed. A UUID joins Saved only after its object was made, which
  // is why lookups of saved UUIDs by index find a real handle.
  std::map<QString, TDeverirHandle> ByUuid;
  // The saved private clouds in the order they were made.
  QStringList Saved;
  bool Loaded = false;
};

// Constructed on the first call, so code that runs during the static initialization of another
// source file finds it ready.
TCloudObjects& CloudObjects()
{
  static TCloudObjects objects;
  return objects;
}

// The generic location carries no application name, so each executable of the program started by
// the same user reads and writes the same file.
QString SavedCloudsFile()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         u"/deverir-dravent/cloud/private-clouds.json"_s;
}

QString AddressOf(const TPrivateCloudSettings& settings)
{
  return u"https://%1:%2"_s.arg(settings.Host).arg(settings.Port);
}

// A nil handle counts as type 0, which is neither constant, so nil gives false without a question
// to the object store.
bool IsCloudObject(TDeverirHandle hCloud)
{
  const int32_t type = hCloud ? ObjectTypeOf(hCloud) : 0;
  return type == PublicCloudObjectType || type == PrivateCloudObjectType;
}

// Gets or creates. A later call for the same UUID writes address and certificate check again, but
// leaves the name, the read flag and the settings object alone, so defining an instance again does
// not undo a rename.
TDeverirHandle MakeCloudObject(const QString& uuid, const QString& address, bool verifyCertificate)
{
  // The types have to be registered before CreateObject below can make an object of one.
  RegisterCloudTypes();
  DefineCloudInstance({uuid, address, verifyCertificate, QString()});
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  // An unknown UUID gets a nil entry here, which is how the next line recognises the first use.
  // The reference stays valid while other entries are added, as those of a std::map do.
  TDeverirHandle& object = objects.ByUuid[uuid];
  const bool made = !object;
  if (made)
    object = CreateObject(
      TObjectType(uuid == QLatin1String(PublicCloudInstanceUuid) ? PublicCloudObjectType : PrivateCloudObjectType), 0);
  const QUrl url(address);
  {
    // The writer ends with this block, before ShowKeptCloudSyncState opens one of its own on the
    // same object.
    TObjectWriter writer(object);
    writer.Set(CloudProp::CloudInstanceUUID, uuid);
    writer.Set(CloudProp::Host, url.host());
    // QUrl gives -1 for an address without a port; the lower bound turns that into 0 instead of
    // letting it wrap to 4294967295.
    writer.Set(CloudProp::Port, uint32_t(std::max(url.port(), 0)));
    writer.Set(CloudProp::VerifyServerCertificate, verifyCertificate);
    if (made) {
      writer.Set(CloudProp::Name, url.host());
      // Starts as read, which is also what WriteCloudUsageExceedHistory assumes for a missing
      // value.
      writer.Set(CloudProp::UsageExceedRead, true);
      writer.Set(CloudProp::PersonalProfileSettings, THandleRef{CreateObject(TObjectType(ProfileSyncType), object)});
    }
  }
  // What the last run left waiting and in conflict shows from the object's first read on.
  if (made)
    ShowKeptCloudSyncState(object, uuid);
  return object;
}

// LoadSavedClouds reads these same keys, so a key has to change in both places. A missing
// certificate setting counts as true on both sides: an absent value does not turn the check off.
QJsonObject SavedJson(TDeverirHandle object)
{
  return {{u"uuid"_s, ReadText(object, CloudProp::CloudInstanceUUID)},
          {u"name"_s, ReadText(object, CloudProp::Name)},
          {u"host"_s, ReadText(object, CloudProp::Host)},
          {u"port"_s, qint64(ReadPlain<uint32_t>(object, CloudProp::Port).value_or(0))},
          {u"verify"_s, ReadPlain<bool>(object, CloudProp::VerifyServerCertificate).value_or(true)},
          {u"pushSync"_s, ReadPlain<bool>(object, CloudProp::EnablePushSync).value_or(false)}};
}

// Called with the lock held.
bool WriteSavedClouds(TCloudObjects& objects)
{
  // The array follows Saved, so the order in the file is the order the next run lists the clouds
  // in.
  QJsonArray array;
  for (const QString& uuid : std::as_const(objects.Saved))
    array.append(SavedJson(objects.ByUuid[uuid]));
  const QString path = SavedCloudsFile();
  QDir().mkpath(QFileInfo(path).path());
  // QSaveFile writes beside the target and replaces it only in commit, so a failure leaves the
  // earlier file as it was. A failed write also makes commit return false, which is why the write
  // below is not tested by itself.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    SetLastCloudErrorTicket(FileCloudError(u"The private clouds could not be saved to %1."_s.arg(path)));
    return false;
  }
  // Set before the content is written, so the text is readable and writable by the owner alone
  // from the start.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(QJsonDocument(array).toJson());
  if (!file.commit()) {
    SetLastCloudErrorTicket(FileCloudError(u"The private clouds could not be saved to %1."_s.arg(path)));
    return false;
  }
  return true;
}

// An empty name leaves the present one. An edit uses this to keep the server's name, and a saved
// entry without a name keeps the host name MakeCloudObject gave it.
void ApplySaved(TDeverirHandle object, const QString& name, const TPrivateCloudSettings& settings)
{
  TObjectWriter writer(object);
  if (!name.isEmpty())
    writer.Set(CloudProp::Name, name);
  writer.Set(CloudProp::EnablePushSync, settings.PushSync);
}

// Called with the lock held.
void LoadSavedClouds(TCloudObjects& objects)
{
  // Whoever changes Saved has to come through here first: WriteSavedClouds rewrites the file from
  // memory, so adding to a list not loaded yet would drop the clouds saved earlier.
  if (objects.Loaded)
    return;
  // Set before the file is opened, so a missing or unreadable file counts as an empty list and is
  // not tried again in this process.
  objects.Loaded = true;
  QFile file(SavedCloudsFile());
  if (!file.open(QIODevice::ReadOnly))
    return;
  // Text that is no JSON array gives an empty array, so the loop does not run and no cloud is
  // added.
  for (const QJsonValue value : QJsonDocument::fromJson(file.readAll()).array()) {
    const QJsonObject json = value.toObject();
    const QString uuid = json.value(u"uuid").toString();
    const TPrivateCloudSettings settings{json.value(u"host").toString(), uint32_t(json.value(u"port").toInt()),
                                         json.value(u"verify").toBool(true), json.value(u"pushSync").toBool()};
    // An entry without a proper UUID is passed over, and of two entries with the same UUID the
    // first one counts.
    if (QUuid::fromString(uuid).isNull() || objects.Saved.contains(uuid))
      continue;
    ApplySaved(MakeCloudObject(uuid, AddressOf(settings), settings.VerifyCertificate), json.value(u"name").toString(),
               settings);
    objects.Saved.append(uuid);
  }
}

// Filing the message only yields a ticket; the second call is what makes it the reason a caller
// finds on this thread.
int32_t Refuse(const QString& message)
{
  const int32_t ticket = FileCloudError(message);
  SetLastCloudErrorTicket(ticket);
  return ticket;
}

// The instance a connection test speaks through: one of its own, so that a test never touches a
// saved cloud's session.
const QString ConnectionTestInstance = u"connection-test"_s;

// The reason the settings cannot make a private cloud; empty when they can.
QString SettingsRefusal(const TPrivateCloudSettings& settings)
{
  static const QRegularExpression host(u"^[A-Za-z0-9._:\\[\\]-]{1,253}$"_s);
  if (settings.Host.isEmpty())
    return u"Enter the host of the on-prem server."_s;
  if (!host.match(settings.Host).hasMatch() || settings.Host.contains(u"://"_s))
    return u"\"%1\" is not a host name: give the server's name or address without a scheme or path."_s.arg(
      settings.Host);
  // Port 0 is also what PrivateCloudSettingsOfUri hands over for text that is no number, so that
  // case gets this message too.
  if (settings.Port < 1 || settings.Port > 65535)
    return u"The port must be a number from 1 to 65535."_s;
  return QString();
}

// The saved private cloud's UUID, refused (empty, a reason) while it is signed in or its session
// expired (the account then still holds the user's pending changes).
QString SavedUnsignedUuid(TCloudObjects& objects, TDeverirHandle hCloud, const QString& whileSignedIn)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  // A handle that is no cloud object has an empty UUID, and a removed cloud has one that is no
  // longer in Saved; both end here.
  if (uuid.isEmpty() || !objects.Saved.contains(uuid)) {
    Refuse(u"The on-prem server is not known."_s);
    return QString();
  }
  if (IsCloudSignedIn(uuid) || IsCloudSessionExpired(uuid)) {
    Refuse(whileSignedIn);
    return QString();
  }
  return uuid;
}

// Whether a saved server other than the one of that UUID has the name, in any letter case: two
// servers of one name could not be told apart in the lists.
bool IsServerNameTaken(TCloudObjects& objects, const QString& name, const QString& uuid)
{
  // An empty uuid leaves no server out, which is how FreeServerName asks on behalf of a new one.
  // Only saved private clouds are compared, not the public one.
  return std::any_of(objects.Saved.cbegin(), objects.Saved.cend(), [&](const QString& other) {
    return other != uuid && ReadText(objects.ByUuid[other], CloudProp::Name).compare(name, Qt::CaseInsensitive) == 0;
  });
}

// A new server is named by its host; when another server has that name already, the first of
// "host (2)", "host (3)", ... that none has.
QString FreeServerName(TCloudObjects& objects, const QString& host)
{
  QString name = host;
  // With servers "db" and "DB (2)" saved, host "db" is taken, "db (2)" is taken in another letter
  // case, and the result is "db (3)". The loop ends because the saved list is finite.
  for (int number = 2; IsServerNameTaken(objects, name, QString()); ++number)
    name = u"%1 (%2)"_s.arg(host).arg(number);
  return name;
}

} // namespace

TDeverirHandle DefineCloudObject(const QString& cloudInstanceUuid, const QString& address, bool verifyCertificate)
{
  return cloudInstanceUuid.isEmpty() ? 0 : MakeCloudObject(cloudInstanceUuid, address, verifyCertificate);
}

TDeverirHandle CloudObjectOf(const QString& cloudInstanceUuid)
{
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  // A lookup by find adds nothing, so asking for an unknown UUID leaves no nil entry in the
  // registry.
  const auto found = objects.ByUuid.find(cloudInstanceUuid);
  return found == objects.ByUuid.end() ? 0 : found->second;
}

QString CloudInstanceUuidOf(TDeverirHandle hCloud)
{
  return IsCloudObject(hCloud) ? ReadText(hCloud, CloudProp::CloudInstanceUUID) : QString();
}

std::vector<TDeverirHandle> ListedCloudObjects()
{
  const QString publicUuid = QString::fromLatin1(PublicCloudInstanceUuid);
  // The public cloud heads the list even before it was defined elsewhere. Its address is then
  // empty, giving an empty host and port 0, until a later definition fills them in. Two threads
  // arriving together get the same object, because MakeCloudObject gets or creates under the lock.
  if (!CloudObjectOf(publicUuid)) {
    const std::optional<TCloudInstance> instance = CloudInstanceOf(publicUuid);
    MakeCloudObject(publicUuid, instance ? instance->Address : QString(), true);
  }
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  LoadSavedClouds(objects);
  std::vector<TDeverirHandle> listed{objects.ByUuid[publicUuid]};
  for (const QString& uuid : std::as_const(objects.Saved))
    listed.push_back(objects.ByUuid[uuid]);
  return listed;
}

// Every new context lists the clouds.
const bool ListedInNewContexts = (AddContextInitializer(&ListCloudsInContext), true);

void ListCloudsInContext(TDeverirHandle contextObject)
{
  // Fetched before the writer opens, since this call may create cloud objects and read the saved
  // file.
  const std::vector<TDeverirHandle> listed = ListedCloudObjects();
  TObjectWriter writer(contextObject);
  // Emptied first, so listing into the same context again replaces its list instead of doubling
  // it.
  writer.ClearHandles(ContextProp::Clouds);
  for (const TDeverirHandle cloud : listed)
    writer.Add(ContextProp::Clouds, THandleRef{cloud});
}

// An edit keeps the UUID, and with it the object and the name; a new cloud gets a fresh UUID and a
// free name. Settings are checked before the lock is taken and before anything changes.
TDeverirHandle SavePrivateCloud(TDeverirHandle hCloud, const TPrivateCloudSettings& settings)
{
  if (const QString refusal = SettingsRefusal(settings); !refusal.isEmpty()) {
    Refuse(refusal);
    return 0;
  }
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  LoadSavedClouds(objects);
  QString uuid;
  if (hCloud) {
    uuid = SavedUnsignedUuid(objects, hCloud, u"Please sign out before editing cloud."_s);
    if (uuid.isEmpty())
      return 0;
  } else {
    // The form without braces matters beyond this file: the UUID also names the file of kept
    // changes, and IsSafeStateName accepts no braces there, so nothing would be kept for the
    // cloud.
    uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  }
  const TDeverirHandle object = MakeCloudObject(uuid, AddressOf(settings), settings.VerifyCertificate);
  // The name is chosen before the UUID joins Saved. MakeCloudObject has already named the object
  // by its host, so once listed it would count as its own rival and become "host (2)".
  ApplySaved(object, hCloud ? QString() : FreeServerName(objects, settings.Host), settings);
  if (!hCloud)
    objects.Saved.append(uuid);
  return WriteSavedClouds(objects) ? object : 0;
}

// Takes the cloud out of the list and the file only. The object lives on in the registry, and a
// context shows the shorter list once ListCloudsInContext runs for it again.
bool RemovePrivateCloud(TDeverirHandle hCloud)
{
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  LoadSavedClouds(objects);
  const QString uuid = SavedUnsignedUuid(objects, hCloud, u"Please sign out before deleting cloud."_s);
  if (uuid.isEmpty())
    return false;
  objects.Saved.removeAll(uuid);
  return WriteSavedClouds(objects);
}

bool RenamePrivateCloud(TDeverirHandle hCloud, const QString& name)
{
  // Trimmed before the checks, so a name of blanks counts as empty and the blanks around a name do
  // not count towards the 255.
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > 255 ||
      std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
    Refuse(u"An on-prem server name is 1 to 255 characters without control characters."_s);
    return false;
  }
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  LoadSavedClouds(objects);
  const QString uuid = SavedUnsignedUuid(objects, hCloud, u"Please sign out before renaming cloud."_s);
  if (uuid.isEmpty())
    return false;
  // The server's own UUID is left out of the comparison, so changing only the letter case, "db" to
  // "DB", is allowed.
  if (IsServerNameTaken(objects, trimmed, uuid)) {
    Refuse(u"The on-prem server name is either invalid or already exists."_s);
    return false;
  }
  // The object comes before the file, because SavedJson reads the name back from the object.
  WriteValue(hCloud, CloudProp::Name, trimmed);
  return WriteSavedClouds(objects);
}

// Works for the public cloud as well and, unlike the other edits, also while signed in. For a
// cloud that is not in Saved only the property changes, and the call succeeds without writing the
// file.
bool SetCloudPushSync(TDeverirHandle hCloud, bool enable)
{
  if (!IsCloudObject(hCloud)) {
    Refuse(u"The cloud account is not known."_s);
    return false;
  }
  WriteValue(hCloud, CloudProp::EnablePushSync, enable);
  TCloudObjects& objects = CloudObjects();
  const std::lock_guard lock(objects.Lock);
  return !objects.Saved.contains(CloudInstanceUuidOf(hCloud)) || WriteSavedClouds(objects);
}

QString PrivateCloudUri(TDeverirHandle hCloud)
{
  if (!hCloud || ObjectTypeOf(hCloud) != PrivateCloudObjectType)
    return QString();
  QUrlQuery query;
  query.addQueryItem(u"host"_s, ReadText(hCloud, CloudProp::Host));
  query.addQueryItem(u"port"_s, QString::number(ReadPlain<uint32_t>(hCloud, CloudProp::Port).value_or(0)));
  query.addQueryItem(u"verify"_s,
                     ReadPlain<bool>(hCloud, CloudProp::VerifyServerCertificate).value_or(true) ? u"1"_s : u"0"_s);
  QUrl uri;
  uri.setScheme(u"deverir"_s);
  uri.setHost(u"onpremserver"_s);
  uri.setQuery(query);
  return uri.toString(QUrl::FullyEncoded);
}

// Looks at scheme and host alone. A URI that lacks its port still passes, so that
// PrivateCloudSettingsOfUri can say what is missing.
bool IsPrivateCloudUri(const QString& uri)
{
  const QUrl url(uri.trimmed());
  return url.scheme().compare(u"deverir"_s, Qt::CaseInsensitive) == 0 &&
         url.host().compare(u"onpremserver"_s, Qt::CaseInsensitive) == 0;
}

std::optional<TPrivateCloudSettings> PrivateCloudSettingsOfUri(const QString& uri, QString& error)
{
  const QUrl url(uri.trimmed(), QUrl::StrictMode);
  const QUrlQuery query(url);
  const auto item = [&query](const QString& key) { return query.queryItemValue(key, QUrl::FullyDecoded).trimmed(); };
  if (!url.isValid() || !IsPrivateCloudUri(uri) || !query.hasQueryItem(u"host"_s) || !query.hasQueryItem(u"port"_s)) {
    error = u"The Deverir URI does not name an on-prem server: it needs its host and port."_s;
    return std::nullopt;
  }
  TPrivateCloudSettings settings;
  settings.Host = item(u"host"_s);
  bool isNumber = false;
  // "abc" and "-1" are no unsigned numbers and end as port 0, which SettingsRefusal below answers
  // with the port message.
  settings.Port = item(u"port"_s).toUInt(&isNumber);
  if (!isNumber)
    settings.Port = 0;
  const QString verify = item(u"verify"_s);
  // A missing value leaves the check on and only "0" turns it off. "false" or "no" is refused, so
  // a misspelt value cannot be taken for either.
  if (!verify.isEmpty() && verify != u"0"_s && verify != u"1"_s) {
    error = u"The Deverir URI's certificate check must be 0 or 1, not \"%1\"."_s.arg(verify);
    return std::nullopt;
  }
  settings.VerifyCertificate = verify != u"0"_s;
  // Also clears the caller's error on success, as the refusal is then empty. PushSync keeps its
  // default, false, since the URI has no item for it.
  error = SettingsRefusal(settings);
  if (!error.isEmpty())
    return std::nullopt;
  return settings;
}

// Does not test that the URI names an on-prem server; IsPrivateCloudUri answers that.
QString PrivateCloudUsernameOfUri(const QString& uri)
{
  const QUrlQuery query(QUrl(uri.trimmed(), QUrl::StrictMode));
  const QString username = query.queryItemValue(u"username"_s, QUrl::FullyDecoded).trimmed();
  const bool printable =
    std::none_of(username.cbegin(), username.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
  return printable ? username : QString();
}

bool PushPersonalProfileSettings(TDeverirHandle hCloud)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  const TDeverirHandle settings = uuid.isEmpty() ? 0 : ReadHandle(hCloud, CloudProp::PersonalProfileSettings);
  if (!settings) {
    Refuse(u"The cloud account is not known."_s);
    return false;
  }
  namespace S = ProfileSyncProp;
  const auto flag = [settings](int32_t property) { return ReadPlain<bool>(settings, property).value_or(false); };
  // All six flags go out on each call, a missing one as off, so the service receives the complete
  // settings and not just what changed.
  return UpdateCloudProfileSync(uuid, {{u"enableSyncSetting"_s, flag(S::EnableSyncSetting)},
                                       {u"syncServerIsStarred"_s, flag(S::SyncServerIsStarred)},
                                       {u"syncServerIsHidden"_s, flag(S::SyncServerIsHidden)},
                                       {u"syncServerColor"_s, flag(S::SyncServerColor)},
                                       {u"syncTableProfile"_s, flag(S::SyncTableProfile)},
                                       {u"syncServerProfile"_s, flag(S::SyncServerProfile)}});
}

bool TestPrivateCloudConnection(const TPrivateCloudSettings& settings)
{
  if (const QString refusal = SettingsRefusal(settings); !refusal.isEmpty()) {
    Refuse(refusal);
    return false;
  }
  // Each test defines the one test instance anew with its own settings. The shared name is also
  // how CancelPrivateCloudConnectionTests reaches whatever test is running.
  DefineCloudInstance({ConnectionTestInstance, AddressOf(settings), settings.VerifyCertificate, QString()});
  return FetchCloudInstanceInfo(ConnectionTestInstance).has_value();
}

void CancelPrivateCloudConnectionTests() { CancelCloudRequests(ConnectionTestInstance); }

bool WriteCloudUsageExceedHistory(TDeverirHandle hCloud)
{
  if (!IsCloudObject(hCloud))
    return false;
  const TCloudUsageExceedHistory history = CloudUsageExceedHistory(CloudInstanceUuidOf(hCloud));
  // Status -1, time 0 and "read" stand for properties never written, so a history with just these
  // values counts as unchanged and causes no write.
  const TCloudUsageExceedHistory written{ReadPlain<int32_t>(hCloud, CloudProp::UsageExceedStatus).value_or(-1),
                                         ReadPlain<int64_t>(hCloud, CloudProp::UsageExceedTime).value_or(0),
                                         ReadPlain<bool>(hCloud, CloudProp::UsageExceedRead).value_or(true)};
  if (history == written)
    return false;
  TObjectWriter writer(hCloud);
  writer.Set(CloudProp::UsageExceedStatus, history.Status);
  writer.Set(CloudProp::UsageExceedTime, history.Time);
  writer.Set(CloudProp::UsageExceedRead, history.Read);
  return true;
}

void TellCloudSessionExpiry(TDeverirHandle context, const QString& cloudInstanceUuid)
{
  if (!TakeUntoldCloudExpiry(cloudInstanceUuid))
    return;
  const TDeverirHandle hCloud = CloudObjectOf(cloudInstanceUuid);
  // Without a cloud object for the instance this gives false, and only the expiry below is posted,
  // with a nil object.
  if (WriteCloudUsageExceedHistory(hCloud))
    NotificationPostToContext(context, "DeverirCloudUsageExceedHistoryChanged", hCloud, nullptr);
  NotificationPostToContext(context, "QwsSignInExpired", hCloud, CloudSignInSession(cloudInstanceUuid));
}

} // namespace Engine
