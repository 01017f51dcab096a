#include "sql/EngineConnectionTest.h"
#include "sql/EngineSqlCipher.h"

#include "store/EngineCallbacks.h"
#include "sql/EngineConnections.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineRedisClient.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

std::atomic<uint64_t> NextProbeId{1};

// How long a driver may wait for the server before the test fails.
constexpr int ProbeConnectTimeoutSeconds = 15;

// Settings keys beyond those the engine reads elsewhere.
namespace ProbeKey {
inline constexpr int UseHTTP = 36, UseSSH = 37, UseSSL = 38;
}

QString ProbeSecret(TDeverirHandle object, int32_t property)
{
  const QString enciphered = SettingsHeldValue<QString>(object, property);
  return enciphered.isEmpty() ? QString() : QString::fromUtf8(DecryptText(enciphered.toUtf8()));
}

// The sub-object that a handle property of the settings names.
TDeverirHandle SettingsSubObject(TDeverirHandle settings, int8_t number)
{
  return number < 0 ? 0 : SettingsHeldValue<THandleRef>(settings, number).Handle;
}

TSslOptions ReadSsl(TDeverirHandle ssl)
{
  TSslOptions options;
  options.ClientAuthentication = SettingsHeldValue<bool>(ssl, SslProp::UseAuthentication);
  options.ClientKey = SettingsHeldValue<QString>(ssl, SslProp::ClientKeyFile);
  options.ClientCert = SettingsHeldValue<QString>(ssl, SslProp::ClientCertFile);
  options.ClientKeyPassword = ProbeSecret(ssl, SslProp::ClientKeyPassword);
  options.CA = SettingsHeldValue<QString>(ssl, SslProp::CA);
  options.Cipher = SettingsHeldValue<QString>(ssl, SslProp::Cipher);
  options.VerifyCA = SettingsHeldValue<bool>(ssl, SslProp::VerifyCAName);
  options.WeakCertValidation = SettingsHeldValue<bool>(ssl, SslProp::WeakCertValidation);
  options.AllowInvalidHostName = SettingsHeldValue<bool>(ssl, SslProp::AllowInvalidHostName);
  options.RootCert = SettingsHeldValue<QString>(ssl, SslProp::RootCert);
  options.CRL = SettingsHeldValue<QString>(ssl, SslProp::CRLFile);
  options.Mode = SettingsHeldValue<QString>(ssl, SslProp::Mode);
  options.ServerNameIndication = SettingsHeldValue<QString>(ssl, SslProp::ServerNameIndication);
  return options;
}

TSshTunnelSettings ReadSsh(TDeverirHandle ssh)
{
  TSshTunnelSettings settings;
  settings.Host = SettingsHeldValue<QString>(ssh, SshProp::Host);
  settings.Port = int(SettingsHeldValue<uint32_t>(ssh, SshProp::Port));
  settings.User = SettingsHeldValue<QString>(ssh, SshProp::Username);
  settings.Method = TSshAuthMethod(SettingsHeldValue<int32_t>(ssh, SshProp::AuthenticationMethod));
  settings.Password = ProbeSecret(ssh, SshProp::Password);
  settings.Passphrase = ProbeSecret(ssh, SshProp::Passphrase);
  settings.KeyFile = SettingsHeldValue<QString>(ssh, SshProp::PrivateKey);
  return settings;
}

QString DriverOf(TServerKind kind)
{
  switch (kind) {
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    return u"QMYSQL"_s;
  case TServerKind::PostgreSql:
    return u"QPSQL"_s;
  case TServerKind::Sqlite:
    return u"QSQLITE"_s;
  case TServerKind::Odbc:
    return u"QODBC"_s;
  default:
    return {};
  }
}

int DefaultPort(TServerKind kind)
{
  switch (kind) {
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    return 3306;
  case TServerKind::PostgreSql:
    return 5432;
  case TServerKind::Redis:
    return 6379;
  default:
    return 0;
  }
}

// An option that the driver cannot take, by the name the SSL page gives it.
bool RefuseSslOption(TServerKind kind, const QString& option, QString& error)
{
  error =
    u"The %1 driver cannot take the SSL option \"%2\"; clear it to connect."_s.arg(ServerKindDisplayName(kind), option);
  return false;
}

using TConnectOptions = std::initializer_list<std::pair<QString, QString>>;

// The options that have a value, as "name=value"; false and the option named in error when a
// value holds ';', at which the drivers split the options.
bool AppendOptions(TConnectOptions values, QStringList& options, QString& error)
{
  for (const auto& [name, value] : values) {
    if (value.isEmpty())
      continue;
    if (value.contains(u';')) {
      error = u"The SSL option \"%1\" cannot contain ';'."_s.arg(name);
      return false;
    }
    options.append(name + u'=' + value);
  }
  return true;
}

bool PgSslOptions(const TSslOptions& ssl, QStringList& options, QString& error)
{
  if (!ssl.Cipher.isEmpty())
    return RefuseSslOption(TServerKind::PostgreSql, u"Cipher"_s, error);
  if (!ssl.CA.isEmpty() && !ssl.RootCert.isEmpty() && ssl.CA != ssl.RootCert)
    return RefuseSslOption(TServerKind::PostgreSql, u"CA Certificate"_s, error);
  // Unless the user chose a weaker mode, the server's certificate and name are checked.
  const QString mode = ssl.Mode.isEmpty() ? u"verify-full"_s : ssl.Mode;
  if (mode != u"require"_s && mode != u"verify-ca"_s && mode != u"verify-full"_s) {
    error = u"The SSL mode \"%1\" is not one of require, verify-ca and verify-full."_s.arg(ssl.Mode);
    return false;
  }
  const QString root = ssl.RootCert.isEmpty() ? ssl.CA : ssl.RootCert;
  return AppendOptions(
    {
      {u"sslmode"_s, mode},
      {u"sslrootcert"_s, root},
      {u"sslcrl"_s, ssl.CRL},
      {u"sslcert"_s, ssl.ClientAuthentication ? ssl.ClientCert : QString()},
      {u"sslkey"_s, ssl.ClientAuthentication ? ssl.ClientKey : QString()},
      {u"sslpassword"_s, ssl.ClientAuthentication ? ssl.ClientKeyPassword : QString()},
      {u"sslsni"_s, ssl.ServerNameIndication.isEmpty() ? QString() : u"1"_s},
    },
    options, error);
}

// The folder of the CA certificates the system trusts, or empty when it has none.
QString SystemCertificateFolder()
{
  const QString folder = u"/etc/ssl/certs"_s;
  return QFileInfo(folder).isDir() ? folder : QString();
}

// The MariaDB client library that Qt's driver uses checks the server's certificate chain when it
// is given a CA file (SSL_CA) or a folder of CAs (SSL_CAPATH), and checks nothing otherwise; the
// driver offers no way to make it check more. A connection that is to verify the server and
// names no CA file is checked against the CAs the system trusts; without such a folder it is
// refused with that reason instead of being made unchecked.
bool MySqlSslOptions(TServerKind kind, const TSslOptions& ssl, QStringList& options, QString& error)
{
  if (!ssl.Mode.isEmpty())
    return RefuseSslOption(kind, u"SSL Mode"_s, error);
  if (!ssl.CRL.isEmpty())
    return RefuseSslOption(kind, u"CRL File"_s, error);
  if (!ssl.ServerNameIndication.isEmpty())
    return RefuseSslOption(kind, u"Server Name Indication"_s, error);
  if (ssl.ClientAuthentication && !ssl.ClientKeyPassword.isEmpty())
    return RefuseSslOption(kind, u"Client Key Password"_s, error);
  const QString ca = ssl.CA.isEmpty() ? ssl.RootCert : ssl.CA;
  const QString trusted = ssl.VerifyCA && ca.isEmpty() ? SystemCertificateFolder() : QString();
  if (ssl.VerifyCA && ca.isEmpty() && trusted.isEmpty()) {
    error = u"\"Verify server certificate against CA\" needs a CA Certificate file for %1 connections: name "
            u"the file that signed the server's certificate, or clear the box to connect without checking it."_s.arg(
              ServerKindDisplayName(kind));
    return false;
  }
  if (!AppendOptions(
        {
          {u"SSL_CA"_s, ca},
          {u"SSL_CAPATH"_s, trusted},
          {u"SSL_CERT"_s, ssl.ClientAuthentication ? ssl.ClientCert : QString()},
          {u"SSL_KEY"_s, ssl.ClientAuthentication ? ssl.ClientKey : QString()},
          {u"SSL_CIPHER"_s, ssl.Cipher},
        },
        options, error))
    return false;
  // Qt's driver passes CLIENT_SSL on to nothing: only an SSL_ option makes it hand SSL settings to
  // the client library, which then demands SSL of the server (and refuses one without it). An
  // empty cipher list keeps the library's own ciphers, so a connection that names no file is
  // encrypted all the same.
  if (options.isEmpty())
    options.append(u"SSL_CIPHER="_s);
  return true;
}

// The version that an ODBC driver reports for its database ("PostgreSQL 15.18").
QString OdbcServerVersion(QSqlDatabase& database)
{
  constexpr unsigned short DbmsName = 17, DbmsVersion = 18; // SQL_DBMS_NAME, SQL_DBMS_VER
  return (OdbcInfoText(database, DbmsName) + u' ' + OdbcInfoText(database, DbmsVersion)).trimmed();
}

QString ServerVersion(TServerKind kind, QSqlDatabase& database)
{
  if (kind == TServerKind::Odbc)
    return OdbcServerVersion(database);
  QSqlQuery query(database);
  const QString sql = kind == TServerKind::Sqlite       ? u"SELECT sqlite_version()"_s
                      : kind == TServerKind::PostgreSql ? u"SHOW server_version"_s
                                                        : u"SELECT VERSION()"_s;
  return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
}

TProbeResult Failed(TTestConnectionStatus status, const QString& message) { return {status, message, {}, {}}; }

// The databases a user may open on the server, by name; false and the driver's text when the
// query fails. Templates and databases that take no connections are left out of PostgreSQL's.
bool ReadServerDatabases(TServerKind kind, QSqlDatabase& database, QStringList& names, QString& error)
{
  QSqlQuery query(database);
  const QString sql =
    kind == TServerKind::PostgreSql
      ? u"SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate ORDER BY datname"_s
      : u"SHOW DATABASES"_s;
  if (!query.exec(sql)) {
    error = DatabaseMessage(query.lastError());
    return false;
  }
  while (query.next())
    names.append(query.value(0).toString());
  return true;
}

// A driver that tries more than one way (libpq: with SSL, then without) may report the same
// line for each; it is shown once.
QString DriverFailure(const QSqlError& error)
{
  QStringList lines = DatabaseMessage(error).split(u'\n');
  lines.removeDuplicates();
  return lines.join(u'\n');
}

// The version a Redis server gives in its INFO server section ("redis_version:7.0.15").
QString RedisServerVersion(TRedisClient& client)
{
  QString ignored;
  const TRedisClient::TReply info = client.Command({"INFO", "server"}, ignored);
  if (!info || TRedisClient::IsError(info.get()))
    return {};
  for (const QString& line : TRedisClient::Text(info.get()).split(u'\n'))
    if (line.startsWith(u"redis_version:"_s))
      return u"Redis "_s + line.mid(line.indexOf(u':') + 1).trimmed();
  return {};
}

} // namespace

TProbeResult TConnectionProbe::ConnectRedis(const TProbeSettings& settings, const QString& host, int port)
{
  TRedisAddress address{host.isEmpty() ? u"127.0.0.1"_s : host, port, {}, {}};
  if (!settings.Password.isEmpty()) {
    address.User = settings.User;
    address.Password = settings.Password;
  }
  TRedisClient client;
  QString error;
  if (!client.Connect(address, error))
    return Failed(TTestConnectionStatus::DatabaseError, error);
  const TRedisClient::TReply pong = client.Command({"PING"}, error);
  if (!pong || TRedisClient::IsError(pong.get()))
    return Failed(TTestConnectionStatus::DatabaseError, pong ? TRedisClient::Text(pong.get()) : error);
  if (FCancelled)
    return Failed(TTestConnectionStatus::Unknown, u"The test was cancelled."_s);
  return {TTestConnectionStatus::DatabaseSuccess, {}, RedisServerVersion(client), {}};
}

QString ServerKindDisplayName(TServerKind kind)
{
  static const QString names[ServerKindCount] = {u"MySQL"_s,      u"MariaDB"_s,   u"PostgreSQL"_s, u"Oracle"_s,
                                                 u"SQL Server"_s, u"SQLite"_s,    u"MongoDB"_s,    u"Redis"_s,
                                                 u"ODBC"_s,       u"Snowflake"_s, u"Dameng"_s};
  return names[size_t(kind)];
}

bool SslConnectOptions(TServerKind kind, const TSslOptions& ssl, QString& options, QString& error)
{
  QStringList list;
  bool taken = false;
  switch (kind) {
  case TServerKind::PostgreSql:
    taken = PgSslOptions(ssl, list, error);
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    taken = MySqlSslOptions(kind, ssl, list, error);
    break;
  default:
    error = u"SSL options for %1 connections are not available."_s.arg(ServerKindDisplayName(kind));
    return false;
  }
  if (taken)
    options = list.join(u';');
  return taken;
}

bool ReadProbeSettings(TDeverirHandle settings, TProbeSettings& probe, QString& error)
{
  const int32_t type = ObjectTypeOf(settings);
  const std::optional<TServerKind> kind = ServerKindOfType(type);
  if (!kind || IsServerType(type)) {
    error = u"The object is not the settings of a connection."_s;
    return false;
  }
  const auto key = [&](int number) { return SettingsProperty(*kind, number); };
  const ServerSettingsNumbers::TStructure& structure = ServerSettingsNumbers::Structure;
  const size_t column = size_t(*kind);
  probe = {};
  probe.Kind = *kind;
  probe.Host = SettingsHeldValue<QString>(settings, key(SettingsKey::Hostname)).trimmed();
  probe.Port = int(SettingsHeldValue<uint32_t>(settings, key(SettingsKey::Port)));
  probe.User = SettingsHeldValue<QString>(settings, key(SettingsKey::Username));
  probe.Password = ProbeSecret(settings, key(SettingsKey::Password));
  // A password the settings do not save is asked for; an SQLite file has none to ask.
  probe.AskPassword = *kind != TServerKind::Sqlite && key(SettingsKey::SavePassword) >= 0 &&
                      !SettingsHeldValue<bool>(settings, key(SettingsKey::SavePassword)) && probe.Password.isEmpty();
  probe.Database = SettingsHeldValue<QString>(settings, key(SettingsKey::InitialDatabase));
  probe.File = SettingsHeldValue<QString>(settings, key(SettingsKey::DatabaseFile));
  probe.Encrypted = SettingsHeldValue<bool>(settings, key(SettingsKey::IsEncrypted));
  if (probe.Encrypted) {
    probe.EncryptPassword = ProbeSecret(settings, key(SettingsKey::EncryptPassword));
    probe.CipherName = SettingsHeldValue<QString>(settings, key(SettingsKey::CipherName));
    probe.CipherLegacyPageSize = SettingsHeldValue<int32_t>(settings, key(SettingsKey::CipherLegacyPageSize));
  }
  probe.DataSource = SettingsHeldValue<QString>(settings, key(SettingsKey::DataSourceName));
  probe.ConnectionString = SettingsHeldValue<QString>(settings, key(SettingsKey::ConnectionString));
  probe.UseSsl = SettingsHeldValue<bool>(settings, key(ProbeKey::UseSSL));
  probe.Ssl = ReadSsl(SettingsSubObject(settings, structure.SSL[column]));
  probe.UseSsh = SettingsHeldValue<bool>(settings, key(ProbeKey::UseSSH));
  probe.Ssh = ReadSsh(SettingsSubObject(settings, structure.SSHTunnel[column]));
  probe.UseHttp = SettingsHeldValue<bool>(settings, key(ProbeKey::UseHTTP));
  return DriverConnectOptions(*kind, settings, probe.DriverOptions, probe.UseSocket, error);
}

TProbeResult TConnectionProbe::Run(const TProbeSettings& settings, const TSshHostKeyQuestion& question,
                                   const TProgress& progress)
{
  const QString kindName = ServerKindDisplayName(settings.Kind);
  const bool redis = settings.Kind == TServerKind::Redis;
  if (redis && settings.UseSsl)
    return Failed(TTestConnectionStatus::DatabaseError, u"Redis connections over SSL are not available in this build."_s);
  if (DriverOf(settings.Kind).isEmpty() && !redis)
    return Failed(TTestConnectionStatus::DatabaseError,
                  u"Testing %1 connections is not available: no %1 client is part of this build."_s.arg(kindName));
  if (!redis && !QSqlDatabase::isDriverAvailable(DriverOf(settings.Kind)))
    return Failed(TTestConnectionStatus::DatabaseError,
                  u"The %1 driver of Qt (%2) is not installed."_s.arg(kindName, DriverOf(settings.Kind)));
  if (settings.UseHttp)
    return Failed(TTestConnectionStatus::HTTPError,
                  u"HTTP tunnels are not available: there is no tunnel script on a web server for them here."_s);
  QStringList cipherOptions;
  if (QString cipherError;
      settings.Kind == TServerKind::Sqlite && settings.Encrypted &&
      (!RegisterCipherSqliteDriver(cipherError) ||
       !CipherConnectOptions(settings.CipherName, settings.CipherLegacyPageSize, cipherOptions, cipherError)))
    return Failed(TTestConnectionStatus::DatabaseError, cipherError);
  if (!settings.UseSsh || settings.Kind == TServerKind::Sqlite || settings.Kind == TServerKind::Odbc)
    return Connect(settings, settings.Host, settings.Port > 0 ? settings.Port : DefaultPort(settings.Kind));

  TSshTunnelSettings ssh = settings.Ssh;
  ssh.TargetHost = settings.Host.isEmpty() ? u"127.0.0.1"_s : settings.Host;
  ssh.TargetPort = settings.Port > 0 ? settings.Port : DefaultPort(settings.Kind);
  TSshTunnel tunnel;
  {
    const std::lock_guard lock(FLock);
    if (FCancelled)
      return Failed(TTestConnectionStatus::Unknown, u"The test was cancelled."_s);
    FTunnel = &tunnel;
  }
  if (progress)
    progress(u"Connecting to the SSH server %1..."_s.arg(ssh.Host));
  const QString failed = tunnel.Open(ssh, question);
  TProbeResult result;
  if (FCancelled)
    result = Failed(TTestConnectionStatus::Unknown, u"The test was cancelled."_s);
  else if (!failed.isEmpty())
    result = Failed(TTestConnectionStatus::SSHError, failed);
  else
    result = Connect(settings, u"127.0.0.1"_s, tunnel.LocalPort());
  {
    const std::lock_guard lock(FLock);
    FTunnel = nullptr;
  }
  return result;
}

TProbeResult TConnectionProbe::Connect(const TProbeSettings& settings, const QString& host, int port)
{
  if (settings.Kind == TServerKind::Redis)
    return ConnectRedis(settings, host, port);
  QString options;
  QString error;
  if (settings.UseSsl && !SslConnectOptions(settings.Kind, settings.Ssl, options, error))
    return Failed(TTestConnectionStatus::DatabaseError, error);
  if (settings.Kind == TServerKind::Sqlite && !QFileInfo(settings.File).isFile())
    return Failed(TTestConnectionStatus::DatabaseError,
                  u"The database file \"%1\" does not exist."_s.arg(QDir::toNativeSeparators(settings.File)));
  // An ODBC data source is reached through the saved members only, as opening the connection does.
  TConnectionSettings odbc;
  if (settings.Kind == TServerKind::Odbc &&
      !OdbcSavedSettings(settings.DataSource, settings.ConnectionString, settings.User, settings.Password, odbc, error))
    return Failed(TTestConnectionStatus::DatabaseError, u"The ODBC settings cannot be used: "_s + error);
  const QString name = u"deverir-probe-%1"_s.arg(NextProbeId.fetch_add(1));
  TProbeResult result;
  {
    const bool cipher = settings.Kind == TServerKind::Sqlite && settings.Encrypted;
    QSqlDatabase database =
      QSqlDatabase::addDatabase(cipher ? QString::fromUtf16(CipherSqliteDriverName) : DriverOf(settings.Kind), name);
    // The connection's own connect timeout, when it sets one, else the test's.
    const QString timeoutKey =
      settings.Kind == TServerKind::PostgreSql ? u"connect_timeout"_s : u"MYSQL_OPT_CONNECT_TIMEOUT"_s;
    QStringList driverOptions = settings.DriverOptions;
    if (std::none_of(driverOptions.begin(), driverOptions.end(),
                     [&](const QString& option) { return option.startsWith(timeoutKey + u'='); }))
      driverOptions.prepend(u"%1=%2"_s.arg(timeoutKey).arg(ProbeConnectTimeoutSeconds));
    const QString timeout = driverOptions.join(u';');
    switch (settings.Kind) {
    case TServerKind::Sqlite:
      database.setDatabaseName(settings.File);
      // An encrypted file's key and format.
      if (cipher) {
        QStringList options;
        QString unused;
        CipherConnectOptions(settings.CipherName, settings.CipherLegacyPageSize, options, unused);
        database.setConnectOptions((options << u"QSQLITE_OPEN_READONLY"_s).join(u';'));
        database.setPassword(settings.EncryptPassword);
      } else {
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
      }
      break;
    case TServerKind::Odbc:
      // The whole connection string is ours, user and password braced: Qt would append them unbraced.
      database.setDatabaseName(QtOdbcDatabaseName(odbc));
      break;
    default:
      if (!settings.UseSocket) {
        database.setHostName(host);
        database.setPort(port);
      }
      database.setUserName(settings.User);
      database.setPassword(settings.Password);
      database.setDatabaseName(
        settings.Database.isEmpty() && settings.Kind == TServerKind::PostgreSql ? u"postgres"_s : settings.Database);
      database.setConnectOptions(options.isEmpty() ? timeout : timeout + u';' + options);
      break;
    }
    if (!database.open())
      result = Failed(TTestConnectionStatus::DatabaseError, DriverFailure(database.lastError()));
    else
      result = {TTestConnectionStatus::DatabaseSuccess, {}, ServerVersion(settings.Kind, database), {}};
    if (result.Status == TTestConnectionStatus::DatabaseSuccess && settings.ListDatabases &&
        !ReadServerDatabases(settings.Kind, database, result.Databases, error))
      result = Failed(TTestConnectionStatus::DatabaseError, error);
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (FCancelled)
    return Failed(TTestConnectionStatus::Unknown, u"The test was cancelled."_s);
  return result;
}

void TConnectionProbe::Cancel()
{
  const std::lock_guard lock(FLock);
  FCancelled = true;
  if (FTunnel)
    FTunnel->Cancel();
}

} // namespace Engine
