/*
 * Turns a saved connection into a URI of this program, and such a URI back into a new saved
 * connection or a request for a window's connection dialog. Text to be opened enters at
 * HandleConnectionURIForFeatures, is checked in full by ParseConnectionUri, and then goes either
 * to AddConnectionFromUri or, when a window asked, into a notification. The writing and the
 * reading side share one host constant and one table of kind names, so a change to either affects
 * both. Refusals reach the user through ShowUriError. The last functions describe two connections
 * side by side as rows of text.
 */
#include "sql/EngineConnectionUris.h"

#include "store/EngineCallbacks.h"
#include "store/EngineCommandManager.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineTexts.h"
#include "store/EngineNotifications.h"
#include "store/EngineVariants.h"

#include "cc_engine.h"

#include <QDir>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr QStringView ConnectionUriHost = u"connection";

// Read in both directions: by kind when a URI is written, by name when one is read. Renaming an
// entry makes URIs already handed out unreadable. If ServerKindCount grows without a new row here,
// the array ends in a zero entry with an empty name, which UriKindOf would match for a URI without
// a path.
const std::array<std::pair<TServerKind, QStringView>, ServerKindCount> UriKindNames = {{
  {TServerKind::MySql, u"mysql"},
  {TServerKind::MariaDb, u"mariadb"},
  {TServerKind::PostgreSql, u"postgresql"},
  {TServerKind::Oracle, u"oracle"},
  {TServerKind::SqlServer, u"sqlserver"},
  {TServerKind::Sqlite, u"sqlite"},
  {TServerKind::MongoDb, u"mongodb"},
  {TServerKind::Redis, u"redis"},
  {TServerKind::Odbc, u"odbc"},
  {TServerKind::Snowflake, u"snowflake"},
  {TServerKind::Dameng, u"dameng"},
}};

QString UriKindName(TServerKind kind)
{
  for (const auto& [known, name] : UriKindNames)
    if (known == kind)
      return name.toString();
  return {};
}

// Case does not count, so "MySQL" and "mysql" give the same kind.
std::optional<TServerKind> UriKindOf(const QString& name)
{
  for (const auto& [kind, known] : UriKindNames)
    if (name.compare(known, Qt::CaseInsensitive) == 0)
      return kind;
  return std::nullopt;
}

// The setting must hold exactly a T, since nothing is converted: a missing property, an unset
// value and a value of another type all give an empty T.
template <class T>
T SettingValue(TDeverirHandle settings, int32_t property)
{
  const std::optional<TPropertyValue> value = property >= 0 ? ReadObjectProperty(settings, property) : std::nullopt;
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T();
}

// The initial database, or the database file of SQLite: the setting that the kind has.
int32_t DatabaseProperty(TServerKind kind)
{
  // The result may be negative for a kind without the setting; SettingValue then reads it as empty
  // and AddConnectionFromUri leaves it out.
  return kind == TServerKind::Sqlite ? SettingsProperty(kind, SettingsKey::DatabaseFile)
                                     : SettingsProperty(kind, SettingsKey::InitialDatabase);
}


// The name itself when no connection of the project has it, else the first free "name (n)".
QString UniqueConnectionName(TDeverirHandle project, const QString& name)
{
  QStringList taken;
  if (const std::optional<TPropertyValue> children = ReadObjectProperty(project, ProjectProp::Children))
    for (const TDeverirHandle child : std::get<TObjectList>(*children))
      taken.append(ObjectNameOf(child));
  QString unique = name;
  // Each try is built from the original name, so suffixes do not pile up: with "Shop" and "shop
  // (2)" taken, "Shop" becomes "Shop (3)". Case is ignored in the comparison.
  for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n)
    unique = u"%1 (%2)"_s.arg(name, QString::number(n));
  return unique;
}

} // namespace

QString ConnectionUri(TDeverirHandle server, bool hostInfo, bool passwordSlot, const QString& scheme)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  if (!kind)
    return {};
  const TDeverirHandle settings = ActiveSettingsOf(server);
  QUrlQuery query;
  query.addQueryItem(u"name"_s, ObjectNameOf(server));
  QString host, user;
  int port = 0;
  ServerLoginOf(server, host, port, user);
  const QString database = SettingValue<QString>(settings, DatabaseProperty(*kind));
  if (hostInfo && !host.isEmpty())
    query.addQueryItem(u"host"_s, host);
  if (hostInfo && port > 0)
    query.addQueryItem(u"port"_s, QString::number(port));
  if (!user.isEmpty())
    query.addQueryItem(u"user"_s, user);
  // For SQLite this item is a file path, so it follows hostInfo; a PostgreSQL connection keeps its
  // database name even without hostInfo.
  if (!database.isEmpty() && (hostInfo || *kind != TServerKind::Sqlite))
    query.addQueryItem(u"database"_s, database);
  if (passwordSlot)
    query.addQueryItem(u"password"_s, QString());
  QUrl url;
  url.setScheme(scheme.isEmpty() ? u"deverir"_s : scheme);
  // A fixed word: the connection's own user travels in the query instead.
  url.setUserName(u"bi"_s);
  url.setHost(ConnectionUriHost.toString());
  url.setPath(u'/' + UriKindName(*kind));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// The checks run in order (form, scheme and host, then kind, port, database file) and the first
// that fails sets the error. Items that are absent are no failure: they stay empty, and the port
// stays 0.
std::optional<TConnectionUri> ParseConnectionUri(const QString& uri, QString& error)
{
  // Strict mode rejects a malformed URI, where Qt's default tolerant mode would try to repair it.
  const QUrl url(uri.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || !IsOwnProgramUri(uri.trimmed()) ||
      url.host().compare(ConnectionUriHost, Qt::CaseInsensitive) != 0) {
    error = u"The Deverir URI names nothing that Deverir Dravent can open."_s;
    return std::nullopt;
  }
  // Everything after the first slash must be the kind: "/mysql" is found, "/mysql/x" is not.
  const std::optional<TServerKind> kind = UriKindOf(url.path().mid(1));
  if (!kind) {
    error = u"The Deverir URI names an unknown kind of connection (\"%1\")."_s.arg(url.path().mid(1));
    return std::nullopt;
  }
  const QUrlQuery query(url);
  const auto item = [&query](const QString& key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
  TConnectionUri connection;
  connection.Kind = *kind;
  connection.Name = item(u"name"_s).trimmed();
  connection.Host = item(u"host"_s);
  connection.User = item(u"user"_s);
  connection.Database = item(u"database"_s);
  // A missing or blank name falls back to the kind as the URI spells it.
  if (connection.Name.isEmpty())
    connection.Name = url.path().mid(1);
  if (const QString port = item(u"port"_s); !port.isEmpty()) {
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // Text, negative numbers and values too large for a uint clear ok; 0 and 70000 convert but
    // fall outside 1 to 65535.
    if (!ok || number == 0 || number > 65535) {
      error = u"The port \"%1\" of the Deverir URI is not a port number."_s.arg(port);
      return std::nullopt;
    }
    connection.Port = number;
  }
  // A file named by someone else's URI must say plainly where it is: no relative path, no "..".
  if (connection.Kind == TServerKind::Sqlite && !connection.Database.isEmpty() &&
      (!QDir::isAbsolutePath(connection.Database) || QDir::cleanPath(connection.Database) != connection.Database)) {
    // cleanPath also folds repeated slashes, so "/data//shop.db" is refused here as well.
    error = u"The database file \"%1\" of the Deverir URI is not a full path."_s.arg(connection.Database);
    return std::nullopt;
  }
  return connection;
}

// Works in two steps: the named server object is inserted into the project, then the URI's values
// are written to that server's active settings. The handle is returned even when the new server
// has no active settings, in which case only the name is kept.
TDeverirHandle AddConnectionFromUri(TDeverirHandle context, const TConnectionUri& connection, QString& error)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  if (!project) {
    error = u"There is no place for saved connections to add the connection to."_s;
    return 0;
  }
  TDeverirHandle server = 0;
  {
    const TDeverirHandle writer = BeginAccess(project, TAccessKind::ReadWrite);
    server = InsertNewObjectWith(writer, ProjectProp::Children, ServerTypeOf(connection.Kind), -1,
                                 {{ServerProp::Name, UniqueConnectionName(project, connection.Name)}});
    // Access ends before the handle is checked, so a failed insertion closes it too.
    EndAccess(writer);
  }
  if (!server) {
    error = u"The connection \"%1\" could not be added."_s.arg(connection.Name);
    return 0;
  }
  const auto number = [kind = connection.Kind](int key) { return SettingsProperty(kind, key); };
  TValueMap values;
  // Drops settings that the kind lacks (negative numbers), so the code below need not know which
  // kind has which.
  const auto put = [&values](int32_t property, TPropertyValue value) {
    if (property >= 0)
      values.emplace(property, std::move(value));
  };
  if (connection.Kind != TServerKind::Sqlite) {
    put(number(SettingsKey::Hostname), connection.Host);
    // A port of 0 means the URI gave none; skipping it leaves the new settings' own value in
    // place, while an empty host or user is written as it is.
    if (connection.Port > 0)
      put(number(SettingsKey::Port), connection.Port);
    put(number(SettingsKey::Username), connection.User);
  }
  put(DatabaseProperty(connection.Kind), connection.Database);
  if (const TDeverirHandle settings = ActiveSettingsOf(server)) {
    const TDeverirHandle writer = BeginAccess(settings, TAccessKind::ReadWrite);
    WriteValues(writer, values);
    EndAccess(writer);
  }
  return server;
}

void ShowUriError(const QString& message)
{
  // The text lives in a temporary that ends with this call, so a callback that needs it longer
  // must copy it. Without a callback nothing is shown.
  if (const auto popError = Callbacks().PopError)
    popError(nullptr, 0, LocaliseText(message).toUtf8().constData());
}

namespace {

const char* const NotOwnUriError = "The text is not a Deverir URI that Deverir Dravent can open.";
const char* const FeatureUriError = "The Deverir URI cannot be used for this feature.";

uint8_t OpenOwnUri(TDeverirHandle context, const QString& uri)
{
  QString error;
  const std::optional<TConnectionUri> connection = ParseConnectionUri(uri, error);
  // Both steps report into the same error, so whichever fails is the one shown, and nothing is
  // added when parsing fails.
  if (!connection || !AddConnectionFromUri(context, *connection, error)) {
    ShowUriError(error);
    return 0;
  }
  return 1;
}

// The window that asked for a URI through the user information's "subject" (a weak pointer in a
// variant map, as the new-connection picker hands it over); nil for any other caller.
void* RequestingWindow(void* userInfo)
{
  // The pointer carries a handle in its bits, not an address, and must not be dereferenced.
  const auto map = TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo));
  return map ? VariantAsWeakPointer(VariantMapGet(map, "subject")) : nullptr;
}

// A connection URI asked for by a window opens that window's connection dialog on it: the
// request names the window, the URI's connection type and provider, and the URI itself. Nothing is
// saved here; the dialog saves what the user confirms.
uint8_t RequestConnectionForm(TDeverirHandle context, const QString& uri, void* window)
{
  QString error;
  // Parsed to refuse a bad URI before a dialog opens and to learn the kind; the dialog itself
  // receives the original text.
  const std::optional<TConnectionUri> connection = ParseConnectionUri(uri, error);
  if (!connection) {
    ShowUriError(error);
    return 0;
  }
  const TDeverirHandle request = VariantMapCreate();
  VariantMapSet(request, "subject", VariantCreateWeakPointer(window));
  VariantMapSet(request, "connType", VariantCreateInt(ConnTypeOfKind(connection->Kind)));
  VariantMapSet(request, "serviceProvider", VariantCreateInt(0));
  VariantMapSet(request, "uri", VariantCreateString(uri.toUtf8()));
  VariantMapSet(request, "isDeverirURI", VariantCreateBool(true));
  // The map travels as a handle cast to a pointer, the same form that RequestingWindow reads.
  NotificationPostToContext(context, "RequestOpenConnectionForm", 0, reinterpret_cast<void*>(uintptr_t(request)));
  VariantMapDelete(request);
  // Means that the request was posted, not that a connection now exists.
  return 1;
}

// The order of the lines must match the titles in ObtainURIServerDisplayProperties, because rows
// are paired by position alone.
void AppendServerLines(TDeverirHandle server, TDeverirHandle values, int lineCount)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  QStringList lines;
  if (kind) {
    QString host, user;
    int port = 0;
    ServerLoginOf(server, host, port, user);
    lines = {ObjectNameOf(server),
             UriKindName(*kind),
             host,
             port > 0 ? QString::number(port) : QString(),
             user,
             SettingValue<QString>(ActiveSettingsOf(server), DatabaseProperty(*kind))};
  }
  // value(i) gives an empty string past the end of the list, so an object that is no connection
  // still adds lineCount blank lines and the columns stay level.
  for (int i = 0; i < lineCount; ++i)
    StrVectorAppend(values, lines.value(i).toUtf8().constData());
}

} // namespace

// A URI of this program that names a connection adds it to the saved connections, or, asked for by
// a window (the user information's "subject"), opens that window's connection dialog on it; any
// other text is refused with an error that says why, as is every URI asked for under a feature.
uint8_t HandleConnectionURIForFeatures(TDeverirHandle context, const char* uri, TDeverirHandle features, void* userInfo)
{
  // These two cases return 0 without showing an error.
  if (ContextObject(context) == 0 || !uri)
    return 0;
  const QString text = QString::fromUtf8(uri).trimmed();
  if (!IsOwnProgramUri(text)) {
    ShowUriError(QString::fromUtf8(NotOwnUriError));
    return 0;
  }
  // Comes before the window check, so a URI asked for under a feature never opens a dialog either.
  if (features && StrVectorCount(features) > 0) {
    ShowUriError(QString::fromUtf8(FeatureUriError));
    return 0;
  }
  if (void* window = RequestingWindow(userInfo))
    return RequestConnectionForm(context, text, window);
  return OpenOwnUri(context, text);
}

// The code alone decides: a message without a code counts as no error. With both, "denied" and "No
// access" are shown as "No access (denied)". Null texts read as empty.
bool RefuseUriWithError(const char* errorCode, const char* errorMessage)
{
  const QString code = QString::fromUtf8(errorCode).trimmed();
  if (code.isEmpty())
    return false;
  const QString message = QString::fromUtf8(errorMessage).trimmed();
  ShowUriError(message.isEmpty() ? u"The URI came back with the error %1."_s.arg(code) : u"%1 (%2)"_s.arg(message, code));
  return true;
}

void ObtainURIServerDisplayProperties(TDeverirHandle context, TDeverirHandle selectedServerRef,
                                      TDeverirHandle uriServerRef, void* /*icmProvideURIInfo*/, TDeverirHandle keys,
                                      TDeverirHandle selectedServerValues, TDeverirHandle uriServerValues)
{
  if (ContextObject(context) == 0 || !keys || !selectedServerValues || !uriServerValues)
    return;
  const QStringList titles = {u"Connection Name"_s, u"Connection Type"_s, u"Host"_s, u"Port"_s,
                              u"User Name"_s,       u"Database"_s};
  for (const QString& title : titles)
    StrVectorAppend(keys, LocaliseText(title).toUtf8().constData());
  // Both calls take the number of titles as their line count, so each of the three vectors grows
  // by six entries.
  AppendServerLines(selectedServerRef, selectedServerValues, int(titles.size()));
  AppendServerLines(uriServerRef, uriServerValues, int(titles.size()));
}

} // namespace Engine
