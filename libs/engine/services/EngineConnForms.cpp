#include "services/EngineConnForms.h"

#include "store/EngineAskPassword.h"
#include "store/EngineCallbacks.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineConnectionUris.h"
#include "sql/EngineConnections.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineTexts.h"

#include "ccrecords.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// By form type, from 13 on.
constexpr std::array<TServerKind, FormTypeConnFormLast - FormTypeConnFormFirst + 1> ConnFormKinds{
  TServerKind::MySql,      TServerKind::MariaDb,   TServerKind::MongoDb, TServerKind::Redis,
  TServerKind::PostgreSql, TServerKind::SqlServer, TServerKind::Odbc,    TServerKind::Oracle,
  TServerKind::Snowflake,  TServerKind::Sqlite,    TServerKind::Dameng,
};

namespace Numbers = ServerSettingsNumbers;

// The sub-objects that the program's URI carries (never their secrets), by the prefix of their
// keys.
using TStructure = Numbers::TStructure;
struct TUriSubObject {
  const char* Prefix;
  std::array<int8_t, Numbers::KindCount> TStructure::*Column;
};
constexpr TUriSubObject UriSubObjects[] = {{"ssh", &TStructure::SSHTunnel}, {"ssl", &TStructure::SSL}};

// Calls the function with each sub-object of the settings that the URI carries and its prefix.
void ForEachUriSubObject(TServerKind kind, TDeverirHandle settings,
                         const std::function<void(TDeverirHandle object, const QString& prefix)>& call)
{
  for (const TUriSubObject& sub : UriSubObjects)
    if (const int8_t number = (Numbers::Structure.*sub.Column)[size_t(kind)]; number >= 0)
      call(SettingsHeldValue<THandleRef>(settings, number).Handle, QString::fromLatin1(sub.Prefix));
}

struct THostKeyQuestion {
  std::mutex Lock;
  TSshHostKeyQuestion Question;
};

THostKeyQuestion& HostKeyQuestion()
{
  static THostKeyQuestion question;
  return question;
}

// A plain value as the URI writes it; empty for the zero of its kind, which the URI leaves out.
QString UriText(const TPropertyValue& value)
{
  return std::visit(
    [](const auto& held) -> QString {
      using T = std::decay_t<decltype(held)>;
      if constexpr (std::is_same_v<T, QString>)
        return held;
      else if constexpr (std::is_same_v<T, bool>)
        return held ? u"1"_s : QString();
      else if constexpr (std::is_arithmetic_v<T>)
        return held == 0 ? QString() : QString::number(held);
      else
        return QString();
    },
    value);
}

// The text of the URI as a value of the property's kind; nothing when it is not one.
std::optional<TPropertyValue> UriValue(TPropertyKind kind, const QString& text)
{
  bool ok = true;
  switch (kind) {
  case TPropertyKind::Text:
    return text;
  case TPropertyKind::Bool:
    return text == u"1"_s || text == u"true"_s;
  case TPropertyKind::Int32: {
    const int32_t value = text.toInt(&ok);
    return ok ? std::optional<TPropertyValue>(value) : std::nullopt;
  }
  case TPropertyKind::UInt32: {
    const uint32_t value = text.toUInt(&ok);
    return ok ? std::optional<TPropertyValue>(value) : std::nullopt;
  }
  default:
    return std::nullopt;
  }
}

// Every plain, non-secret property of the object as query items "<prefix><number>".
void AddUriItems(QUrlQuery& query, TDeverirHandle object, const QString& prefix)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents)
    return;
  for (const auto& [number, value] : contents->Properties) {
    if (IsSecretProperty(contents->Type, number))
      continue;
    if (const QString text = UriText(value); !text.isEmpty())
      query.addQueryItem(prefix + QString::number(number), text);
  }
}

// The query items "<prefix><number>" written into the object; secrets and numbers that the
// object's type does not have are passed over.
void ReadUriItems(const QUrlQuery& query, TDeverirHandle object, const QString& prefix)
{
  const int32_t type = ObjectTypeOf(object);
  const TPropertyDefs* defs = PropertiesOf(type);
  if (!defs)
    return;
  TObjectWriter writer(object);
  for (const auto& [key, text] : query.queryItems(QUrl::FullyDecoded)) {
    if (!key.startsWith(prefix))
      continue;
    bool ok = false;
    const int32_t number = key.mid(prefix.size()).toInt(&ok);
    const auto def = ok ? defs->find(number) : defs->end();
    if (def == defs->end() || IsSecretProperty(type, number))
      continue;
    if (const std::optional<TPropertyValue> value = UriValue(def->second.Kind, text))
      writer.Set(number, *value);
  }
}

// The database URI's scheme of a kind; empty for a kind without one here.
QString DatabaseScheme(TServerKind kind)
{
  switch (kind) {
  case TServerKind::PostgreSql:
    return u"postgresql"_s;
  case TServerKind::MySql:
    return u"mysql"_s;
  case TServerKind::MariaDb:
    return u"mariadb"_s;
  case TServerKind::Sqlite:
    return u"sqlite"_s;
  default:
    return {};
  }
}

// A name for a connection saved without one: its host, its file's name, or its kind.
QString DefaultConnectionName(TServerKind kind, TDeverirHandle settings)
{
  const QString host = SettingsHeldValue<QString>(settings, SettingsProperty(kind, SettingsKey::Hostname));
  if (!host.isEmpty())
    return host;
  const QString file = SettingsHeldValue<QString>(settings, SettingsProperty(kind, SettingsKey::DatabaseFile));
  if (!file.isEmpty())
    return QFileInfo(file).completeBaseName();
  return ServerKindDisplayName(kind);
}

void PostTestMessage(TDeverirHandle context, const char* name, TDeverirHandle subject, const QString& message)
{
  const QByteArray text = message.toUtf8();
  STConnFormTestMessage record{text.constData(), nullptr};
  NotificationPostToContext(context, name, subject, &record);
}

// The settings' sub-object held in the property number (-1: the kind has none); nil without one.
TDeverirHandle SettingsSubObjectAt(TDeverirHandle settings, int8_t number)
{
  return number < 0 ? 0 : SettingsHeldValue<THandleRef>(settings, number).Handle;
}

// New settings save their password and the HTTP tunnel's and its proxy's (the boxes the dialog
// shows checked),
// and verification stays on unless the user turns it off: the SSL options check the server's
// certificate and name.
void NewSettingsDefaults(TServerKind kind, TDeverirHandle settings)
{
  if (const int32_t savePassword = SettingsProperty(kind, SettingsKey::SavePassword); savePassword >= 0)
    TObjectWriter(settings).Set(savePassword, true);
  if (const TDeverirHandle ssl = SettingsSubObjectAt(settings, Numbers::Structure.SSL[size_t(kind)])) {
    constexpr int32_t VerifyCAName = 7;
    TObjectWriter(ssl).Set(VerifyCAName, true);
  }
  if (const TDeverirHandle http = SettingsSubObjectAt(settings, Numbers::Structure.HTTPTunnel[size_t(kind)])) {
    TObjectWriter(http).Set(HttpTunnelProp::SavePassword, true);
    TObjectWriter(http).Set(HttpTunnelProp::SaveProxyPassword, true);
  }
}

} // namespace

std::optional<TServerKind> ConnFormKind(int32_t formType)
{
  if (formType < FormTypeConnFormFirst || formType > FormTypeConnFormLast)
    return std::nullopt;
  return ConnFormKinds[size_t(formType - FormTypeConnFormFirst)];
}

void SetConnectionHostKeyQuestion(TSshHostKeyQuestion question)
{
  THostKeyQuestion& held = HostKeyQuestion();
  const std::lock_guard lock(held.Lock);
  held.Question = std::move(question);
}

namespace {

// An ODBC connection string or data source name is kept only when opening could use it: a password
// or a keyword beyond the connection's members in it would otherwise be stored in clear. Every profile's string
// is read; the reason is the one Test Connection gives.
bool OdbcStringsUsable(TDeverirHandle dirty, QString& error)
{
  TObjectList settings = SettingsHeldValue<TObjectList>(dirty, ServerProp::Profiles);
  settings.push_back(SettingsHeldValue<THandleRef>(dirty, ServerProp::DefaultSettings).Handle);
  for (const TDeverirHandle each : settings) {
    const QString text =
      SettingsHeldValue<QString>(each, SettingsProperty(TServerKind::Odbc, SettingsKey::ConnectionString)).trimmed();
    const QString name =
      SettingsHeldValue<QString>(each, SettingsProperty(TServerKind::Odbc, SettingsKey::DataSourceName)).trimmed();
    TConnectionSettings unused;
    if ((!text.isEmpty() && !OdbcSavedSettings({}, text, {}, {}, unused, error)) ||
        (!name.isEmpty() && !OdbcSavedSettings(name, {}, {}, {}, unused, error))) {
      error = u"The ODBC settings cannot be used: "_s + error;
      return false;
    }
  }
  return true;
}

// A password whose settings do not save it is kept for this session only: it is taken out of
// every profile of the saved connection before the connections' file is written, and the active
// profile's one serves the connection until the program ends.
void KeepUnsavedPasswordForSession(TServerKind kind, TDeverirHandle server)
{
  // The password each kind connects with; an SQLite file's user password too is saved only
  // ticked, though the key is what opens the file.
  std::vector<std::pair<int32_t, int32_t>> secrets{{SessionPasswordProperty(kind), SessionSavePasswordProperty(kind)}};
  if (kind == TServerKind::Sqlite)
    secrets.emplace_back(SettingsProperty(kind, SettingsKey::Password),
                         SettingsProperty(kind, SettingsKey::SavePassword));
  const TDeverirHandle active = SettingsHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  TObjectList settings = SettingsHeldValue<TObjectList>(server, ServerProp::Profiles);
  settings.push_back(SettingsHeldValue<THandleRef>(server, ServerProp::DefaultSettings).Handle);
  for (const auto& [password, savePassword] : secrets) {
    if (savePassword < 0 || password < 0)
      continue;
    for (const TDeverirHandle each : settings) {
      const QString enciphered = SettingsHeldValue<QString>(each, password);
      if (!each || SettingsHeldValue<bool>(each, savePassword) || enciphered.isEmpty())
        continue;
      if (each == active && password == SessionPasswordProperty(kind))
        SetSessionPassword(server, QString::fromUtf8(DecryptText(enciphered.toUtf8())));
      TObjectWriter(each).Set(password, QString());
    }
  }
}

// The copy that the dialog edits holds the password this session knows for the connection when
// the file does not, so that a duplicate saved from it serves the session the same way.
void CarrySessionPassword(TServerKind kind, TDeverirHandle saved, TDeverirHandle copy)
{
  const int32_t password = SessionPasswordProperty(kind);
  const TDeverirHandle active = SettingsHeldValue<THandleRef>(copy, ServerProp::ActiveSettings).Handle;
  const QString typed = SessionPassword(saved);
  if (password < 0 || !active || typed.isEmpty() || !SettingsHeldValue<QString>(active, password).isEmpty())
    return;
  TObjectWriter(active).Set(password, QString::fromUtf8(EncryptText(typed.toUtf8())));
}

// The form object: what the dialog's OK makes of an SQLite file (property 0: open the file, or
// make a new SQLite 2 or SQLite 3 one).
constexpr int32_t ConnectionFormObjectType = 1023;
constexpr int32_t SqliteFileModeProperty = 0;
enum TSqliteFileMode : int32_t { OpenExistingFile = 0, NewSqlite2File = 1, NewSqlite3File = 2 };

TDeverirHandle NewConnFormObject()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(ConnectionFormObjectType, {{SqliteFileModeProperty, {TPropertyKind::Int32}}});
  });
  return CreateObject(TObjectType(ConnectionFormObjectType), 0);
}

// Makes the new database file the dialog asked for, before the connection that names it is
// saved; false (the error shown) when it cannot be made, so that nothing is saved.
bool MakeNewSqliteFile(TDeverirHandle formObject, TDeverirHandle settings)
{
  const int32_t mode = SettingsHeldValue<int32_t>(formObject, SqliteFileModeProperty);
  if (mode == OpenExistingFile)
    return true;
  const auto key = [](int number) { return SettingsProperty(TServerKind::Sqlite, number); };
  QString error;
  if (mode == NewSqlite2File) {
    error = u"A new SQLite 2 database cannot be made: no SQLite 2 library is part of this system."_s;
  } else {
    TConnectionSettings file = SqliteConnection(SettingsHeldValue<QString>(settings, key(SettingsKey::DatabaseFile)));
    file.Encrypted = SettingsHeldValue<bool>(settings, key(SettingsKey::IsEncrypted));
    if (file.Encrypted) {
      const QString enciphered = SettingsHeldValue<QString>(settings, key(SettingsKey::EncryptPassword));
      file.Password = enciphered.isEmpty() ? QString() : QString::fromUtf8(DecryptText(enciphered.toUtf8()));
      file.CipherName = SettingsHeldValue<QString>(settings, key(SettingsKey::CipherName));
      file.CipherLegacyPageSize = SettingsHeldValue<int32_t>(settings, key(SettingsKey::CipherLegacyPageSize));
    }
    error = CreateSqliteFile(file);
  }
  if (error.isEmpty())
    return true;
  if (const auto popError = Callbacks().PopError)
    popError(nullptr, 0, error.toUtf8().constData());
  return false;
}

} // namespace

TConnFormService::TConnFormService(int32_t formType, TServerKind kind)
    : TFormService(formType, NewConnFormObject()), FServerKind(kind)
{
  RegisterServerTypes();
}

TDeverirHandle TConnFormService::NewDirtyConnection()
{
  // Standing in no list and under no parent, the copy never reaches the saved connections' file.
  const TDeverirHandle server = CreateObject(TObjectType(ServerTypeOf(FServerKind)), 0);
  NewSettingsDefaults(FServerKind, SettingsHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle);
  return server;
}

void TConnFormService::PrepareNewObject(TDeverirHandle parent, int32_t objectType)
{
  if (objectType != ServerTypeOf(FServerKind) || ObjectTypeOf(parent) != ObjectTypeNumber::Project)
    return;
  {
    const std::lock_guard lock(FLock);
    FParent = parent;
  }
  // A second prepare of the same new connection keeps the copy and what was written into it.
  if (IsNew() && DirtyObject() && ObjectTypeOf(DirtyObject()) == objectType)
    return;
  SetNewDirtyObject(NewDirtyConnection());
}

bool TConnFormService::Fetch()
{
  const TDeverirHandle saved = ContextObject();
  if (!IsOpen() || IsNew() || !IsServerType(ObjectTypeOf(saved)))
    return false;
  const TDeverirHandle copy = CreateObject(TObjectType(ObjectTypeOf(saved)), 0);
  if (!copy)
    return false;
  FillConnectionFromJson(copy, ConnectionToJson(saved));
  CarrySessionPassword(FServerKind, saved, copy);
  {
    const std::lock_guard lock(FLock);
    if (!FParent)
      FParent = ParentOf(saved);
  }
  SetDirtyObject(copy);
  return true;
}

namespace {
std::atomic<TCloudConnectionKeeper> CloudConnectionKeeper{nullptr};
} // namespace

void SetCloudConnectionKeeper(TCloudConnectionKeeper keeper) { CloudConnectionKeeper = keeper; }

int32_t TConnFormService::Save(bool saveAs)
{
  if (!IsOpen())
    return CC_DESIGN_FORM_SAVE_NOT_OPEN;
  const TDeverirHandle dirty = DirtyObject();
  if (!dirty)
    return CC_DESIGN_FORM_SAVE_NOT_PREPARED;
  if (QString error; FServerKind == TServerKind::Odbc && !OdbcStringsUsable(dirty, error)) {
    if (const auto popError = Callbacks().PopError)
      popError(nullptr, 0, error.toUtf8().constData());
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  if (FServerKind == TServerKind::Sqlite && !MakeNewSqliteFile(FormRef(), SettingsOf(0)))
    return CC_DESIGN_FORM_SAVE_FAILED;
  if (SettingsHeldValue<QString>(dirty, ServerProp::Name).trimmed().isEmpty())
    TObjectWriter(dirty).Set(ServerProp::Name, DefaultConnectionName(FServerKind, SettingsOf(0)));
  QJsonObject json = ConnectionToJson(dirty);
  const TDeverirHandle saved = ContextObject();
  if (Mode() == TDesignFormMode::EditObject && !saveAs) {
    if (!IsServerType(ObjectTypeOf(saved)))
      return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
    FillConnectionFromJson(saved, json);
    KeepUnsavedPasswordForSession(FServerKind, saved);
    SaveConnectionsAbove(saved);
    if (const TCloudConnectionKeeper keeper = CloudConnectionKeeper;
        keeper && ReadPlain<bool>(saved, ServerProp::IsCloudObject).value_or(false))
      keeper(Context(), saved);
    return CC_DESIGN_FORM_SAVE_OK;
  }
  TDeverirHandle parent = 0;
  {
    const std::lock_guard lock(FLock);
    parent = FParent;
  }
  if (!parent)
    parent = UsingHolder();
  if (ObjectTypeOf(parent) != ObjectTypeNumber::Project)
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  // A new connection keeps its saved queries in a data folder of its own.
  QJsonObject properties = json.value(u"properties"_s).toObject();
  properties.remove(QString::number(ServerProp::DataFolder));
  json.insert(u"properties"_s, properties);
  const TDeverirHandle server = ConnectionFromJson(parent, json);
  if (!server)
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  KeepUnsavedPasswordForSession(FServerKind, server);
  SaveConnectionsAbove(server);
  SetSavedObject(server);
  return CC_DESIGN_FORM_SAVE_OK;
}

void TConnFormService::UpdateParent(TDeverirHandle parent)
{
  if (ObjectTypeOf(parent) != ObjectTypeNumber::Project)
    return;
  const std::lock_guard lock(FLock);
  FParent = parent;
}

TDeverirHandle TConnFormService::SettingsOf(TDeverirHandle profile)
{
  const TDeverirHandle dirty = DirtyObject();
  if (!dirty)
    return 0;
  if (profile) {
    const TObjectList profiles = SettingsHeldValue<TObjectList>(dirty, ServerProp::Profiles);
    if (profile == SettingsHeldValue<THandleRef>(dirty, ServerProp::DefaultSettings).Handle ||
        std::find(profiles.begin(), profiles.end(), profile) != profiles.end())
      return profile;
  }
  return SettingsHeldValue<THandleRef>(dirty, ServerProp::ActiveSettings).Handle;
}

TTestConnectionStatus TConnFormService::TestConnection(TDeverirHandle hFormService, TCCChartsAskPasswordCallback ask,
                                                       TDeverirHandle profile)
{
  const TDeverirHandle context = Context();
  TProbeSettings probe;
  QString error;
  if (!ReadProbeSettings(SettingsOf(profile), probe, error)) {
    PostTestMessage(context, "CCConnFormTestConnectionFailed", hFormService, error);
    return TTestConnectionStatus::DatabaseError;
  }
  // A question the user cancelled ends the test untested.
  if (!AskProbePassword(ask, probe))
    return TTestConnectionStatus::Unknown;
  const TProbeResult result = RunProbe(probe, [&](const QString& message) {
    PostTestMessage(context, "CCConnFormTestConnectionMessageChanged", hFormService, message);
  });
  if (result.Status == TTestConnectionStatus::DatabaseSuccess)
    TObjectWriter(DirtyObject()).Set(ServerProp::ServerVersionStr, result.ServerVersion);
  else if (result.Status != TTestConnectionStatus::Unknown)
    PostTestMessage(context, "CCConnFormTestConnectionFailed", hFormService, result.Message);
  return result.Status;
}

bool TConnFormService::ObtainDatabaseList(TCCChartsAskPasswordCallback ask, TDeverirHandle profile, QStringList& names,
                                          QString& error)
{
  if (FServerKind != TServerKind::PostgreSql && FServerKind != TServerKind::MySql &&
      FServerKind != TServerKind::MariaDb) {
    error = u"Listing the databases of %1 connections is not available."_s.arg(ServerKindDisplayName(FServerKind));
    return false;
  }
  TProbeSettings probe;
  if (!ReadProbeSettings(SettingsOf(profile), probe, error))
    return false;
  if (!AskProbePassword(ask, probe)) {
    error = u"No password was given."_s;
    return false;
  }
  probe.ListDatabases = true;
  const TProbeResult result = RunProbe(probe, {});
  if (result.Status != TTestConnectionStatus::DatabaseSuccess) {
    error = result.Message;
    return false;
  }
  names = result.Databases;
  return true;
}

bool TConnFormService::AskProbePassword(TCCChartsAskPasswordCallback ask, TProbeSettings& probe)
{
  if (!probe.AskPassword)
    return true;
  const std::optional<QString> password = AskConnectionPassword(
    ask, SettingsHeldValue<QString>(DirtyObject(), ServerProp::Name), probe.Host, probe.Port, probe.User);
  if (password)
    probe.Password = *password;
  return password.has_value();
}

TProbeResult TConnFormService::RunProbe(const TProbeSettings& probe, const TConnectionProbe::TProgress& progress)
{
  const auto running = std::make_shared<TConnectionProbe>();
  {
    const std::lock_guard lock(FLock);
    FProbe = running;
    FCancelled = false;
  }
  TSshHostKeyQuestion question;
  {
    THostKeyQuestion& held = HostKeyQuestion();
    const std::lock_guard lock(held.Lock);
    question = held.Question;
  }
  const TProbeResult result = running->Run(probe, question, progress);
  {
    const std::lock_guard lock(FLock);
    if (FProbe == running)
      FProbe.reset();
  }
  return result;
}

void TConnFormService::CancelTestConnection()
{
  const std::lock_guard lock(FLock);
  if (FProbe)
    FProbe->Cancel();
}

// The URI that names the saved connection (kind, name, host, port, user, database), with every
// other plain setting of the profile and of its SSH and SSL options as items of their own.
QString TConnFormService::ExportToDeverirURI(TDeverirHandle profile)
{
  const TDeverirHandle settings = SettingsOf(profile);
  if (!settings)
    return {};
  QUrl url(ConnectionUri(DirtyObject(), true, false, u"deverir"_s));
  QUrlQuery query(url);
  AddUriItems(query, settings, u"s"_s);
  ForEachUriSubObject(FServerKind, settings,
                      [&](TDeverirHandle object, const QString& prefix) { AddUriItems(query, object, prefix); });
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

bool TConnFormService::ImportFromDeverirURI(TDeverirHandle profile, const QString& uri)
{
  QString error;
  const std::optional<TConnectionUri> named = ParseConnectionUri(uri.trimmed(), error);
  const TDeverirHandle settings = SettingsOf(profile);
  if (!settings || !named || named->Kind != FServerKind)
    return false;
  if (!named->Name.isEmpty())
    TObjectWriter(DirtyObject()).Set(ServerProp::Name, named->Name);
  {
    const auto number = [&](int key) { return SettingsProperty(FServerKind, key); };
    TObjectWriter writer(settings);
    writer.Set(number(SettingsKey::Hostname), named->Host);
    writer.Set(number(SettingsKey::Port), named->Port);
    writer.Set(number(SettingsKey::Username), named->User);
    writer.Set(number(FServerKind == TServerKind::Sqlite ? SettingsKey::DatabaseFile : SettingsKey::InitialDatabase),
               named->Database);
  }
  const QUrlQuery query(QUrl(uri.trimmed()));
  ReadUriItems(query, settings, u"s"_s);
  ForEachUriSubObject(FServerKind, settings,
                      [&](TDeverirHandle object, const QString& prefix) { ReadUriItems(query, object, prefix); });
  return true;
}

QString TConnFormService::ExportToURI(TDeverirHandle profile)
{
  const TDeverirHandle settings = SettingsOf(profile);
  const QString scheme = DatabaseScheme(FServerKind);
  if (!settings || scheme.isEmpty())
    return {};
  const auto text = [&](int key) { return SettingsHeldValue<QString>(settings, SettingsProperty(FServerKind, key)); };
  QUrl url;
  url.setScheme(scheme);
  if (FServerKind == TServerKind::Sqlite) {
    url.setPath(text(SettingsKey::DatabaseFile));
    return url.toString(QUrl::FullyEncoded);
  }
  url.setHost(text(SettingsKey::Hostname));
  url.setUserName(text(SettingsKey::Username));
  if (const uint32_t port = SettingsHeldValue<uint32_t>(settings, SettingsProperty(FServerKind, SettingsKey::Port)))
    url.setPort(int(port));
  if (const QString database = text(SettingsKey::InitialDatabase); !database.isEmpty())
    url.setPath(u'/' + database);
  return url.toString(QUrl::FullyEncoded);
}

bool TConnFormService::ImportFromURI(TDeverirHandle profile, const QString& uri)
{
  const QUrl url(uri.trimmed(), QUrl::StrictMode);
  const TDeverirHandle settings = SettingsOf(profile);
  const QString scheme = DatabaseScheme(FServerKind);
  const bool postgres = FServerKind == TServerKind::PostgreSql && url.scheme() == u"postgres"_s;
  if (!settings || scheme.isEmpty() || !url.isValid() || (url.scheme() != scheme && !postgres))
    return false;
  const auto number = [&](int key) { return SettingsProperty(FServerKind, key); };
  TObjectWriter writer(settings);
  if (FServerKind == TServerKind::Sqlite) {
    if (url.path().isEmpty())
      return false;
    writer.Set(number(SettingsKey::DatabaseFile), url.path());
    return true;
  }
  if (url.host().isEmpty())
    return false;
  writer.Set(number(SettingsKey::Hostname), url.host());
  writer.Set(number(SettingsKey::Port), uint32_t(url.port(0)));
  writer.Set(number(SettingsKey::Username), url.userName());
  // A password in the URI is not taken: it would travel on in every copy of the text.
  if (const int database = number(SettingsKey::InitialDatabase); database >= 0)
    writer.Set(database, url.path().mid(1));
  return true;
}

TDeverirHandle TConnFormService::AddProfile()
{
  const TDeverirHandle dirty = DirtyObject();
  if (!dirty)
    return 0;
  const TObjectList profiles = SettingsHeldValue<TObjectList>(dirty, ServerProp::Profiles);
  const TDeverirHandle profile = TObjectWriter(dirty).NewChild(ServerProp::Profiles, SettingsTypeOf(FServerKind));
  if (profile) {
    TObjectWriter(profile).Set(0, u"Profile %1"_s.arg(profiles.size() + 1));
    NewSettingsDefaults(FServerKind, profile);
  }
  return profile;
}

TDeverirHandle TConnFormService::DuplicateProfile(TDeverirHandle profile)
{
  const TDeverirHandle source = SettingsOf(profile);
  const TDeverirHandle copy = source ? AddProfile() : 0;
  if (!copy)
    return 0;
  // Through the program's URI the copy takes every plain setting; the secrets are copied as
  // they are stored, enciphered.
  const QUrlQuery query(QUrl(ExportToDeverirURI(source)));
  ReadUriItems(query, copy, u"s"_s);
  const std::optional<TObjectContents> contents = ReadObjectContents(source);
  TObjectWriter writer(copy);
  if (contents)
    for (const auto& [number, value] : contents->Properties)
      if (IsSecretProperty(contents->Type, number))
        writer.Set(number, value);
  writer.Set(0, SettingsHeldValue<QString>(source, 0) + u" (Copy)"_s);
  return copy;
}

bool TConnFormService::RenameProfile(TDeverirHandle profile, const QString& name)
{
  const TDeverirHandle dirty = DirtyObject();
  const TObjectList profiles = SettingsHeldValue<TObjectList>(dirty, ServerProp::Profiles);
  if (name.trimmed().isEmpty() || std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
    return false;
  TObjectWriter(profile).Set(0, name.trimmed());
  return true;
}

// The entries: a handle that is no live connection form service does nothing and answers nil,
// false, no text or status 0.
namespace {

template <class TResult, class TCall>
TResult WithConnForm(TDeverirHandle hFormService, TResult fallback, TCall call)
{
  const auto service = std::dynamic_pointer_cast<TConnFormService>(FindFormService(hFormService));
  return service ? call(*service) : fallback;
}

char* HandOutUri(const QString& uri) { return uri.isEmpty() ? nullptr : DuplicateText(uri.toUtf8()); }

} // namespace

int32_t ConnFormTestConnnection(TDeverirHandle /*context*/, TDeverirHandle hCMFormService,
                                TCCChartsAskPasswordCallback callback, TDeverirHandle hProfile)
{
  return WithConnForm(hCMFormService, int32_t(0), [&](TConnFormService& s) {
    return int32_t(s.TestConnection(hCMFormService, callback, hProfile));
  });
}

void ConnFormCancelTestConnection(TDeverirHandle /*context*/, TDeverirHandle hCMFormService)
{
  WithConnForm(hCMFormService, 0, [](TConnFormService& s) {
    s.CancelTestConnection();
    return 0;
  });
}

uint8_t ConnFormImportFromURI(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                              const char* uri)
{
  return WithConnForm(hCMFormService, uint8_t(0), [&](TConnFormService& s) {
    return uint8_t(s.ImportFromURI(hProfile, QString::fromUtf8(uri ? uri : "")));
  });
}

uint8_t ConnFormImportFromDeverirURI(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                     const char* uri)
{
  return WithConnForm(hCMFormService, uint8_t(0), [&](TConnFormService& s) {
    return uint8_t(s.ImportFromDeverirURI(hProfile, QString::fromUtf8(uri ? uri : "")));
  });
}

uint8_t ConnFormObtainDatabaseList(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                   TCCChartsAskPasswordCallback callback, void* list, TCCAddItemCallback addItem,
                                   char** error)
{
  if (error)
    *error = nullptr;
  QString failure = u"The connection dialog is closed."_s;
  QStringList names;
  const bool read = WithConnForm(hCMFormService, false, [&](TConnFormService& s) {
    return s.ObtainDatabaseList(callback, hProfile, names, failure);
  });
  if (!read) {
    if (error)
      *error = DuplicateText(failure.toUtf8());
    return 0;
  }
  if (addItem)
    for (const QString& name : names)
      addItem(list, name.toUtf8().constData(), 0);
  return 1;
}

char* ConnFormExportToURI(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return WithConnForm(hCMFormService, static_cast<char*>(nullptr),
                      [&](TConnFormService& s) { return HandOutUri(s.ExportToURI(hProfile)); });
}

char* ConnFormExportToDeverirURI(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile)
{
  return WithConnForm(hCMFormService, static_cast<char*>(nullptr),
                      [&](TConnFormService& s) { return HandOutUri(s.ExportToDeverirURI(hProfile)); });
}

void ConnFormSetSshHostKeyQuestionCallback(TDeverirHandle /*context*/, TCCSshHostKeyQuestionCallback callback)
{
  if (!callback) {
    SetConnectionHostKeyQuestion({});
    return;
  }
  SetConnectionHostKeyQuestion([callback](const QString& host, int port, const QString& fingerprint) {
    return callback(host.toUtf8().constData(), int32_t(port), fingerprint.toUtf8().constData()) != 0;
  });
}

void ConnFormUpdateParent(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hCMBase)
{
  WithConnForm(hCMFormService, 0, [&](TConnFormService& s) {
    s.UpdateParent(hCMBase);
    return 0;
  });
}

TDeverirHandle ConnFormAddProfile(TDeverirHandle /*context*/, TDeverirHandle hCMFormService)
{
  return WithConnForm(hCMFormService, TDeverirHandle(0), [](TConnFormService& s) { return s.AddProfile(); });
}

TDeverirHandle ConnFormDuplicateProfile(TDeverirHandle /*context*/, TDeverirHandle hCMFormService,
                                        TDeverirHandle hProfile)
{
  return WithConnForm(hCMFormService, TDeverirHandle(0),
                      [&](TConnFormService& s) { return s.DuplicateProfile(hProfile); });
}

uint8_t ConnFormRenameProfile(TDeverirHandle /*context*/, TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                              const char* newName)
{
  return WithConnForm(hCMFormService, uint8_t(0), [&](TConnFormService& s) {
    return uint8_t(s.RenameProfile(hProfile, QString::fromUtf8(newName ? newName : "")));
  });
}

} // namespace Engine
