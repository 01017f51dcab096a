// Testing a connection's settings for real: the settings object (the active settings of a
// connection or one of its profiles) is read into plain values, an SSH tunnel is opened when the
// settings use one, the kind's Qt SQL driver connects with the SSL options the settings give, and
// the server's version is read. The result is one of the core library's test statuses with the
// driver's or libssh's own text.
//
// Redis connects through hiredis. Kinds without a driver here (Oracle, SQL Server, MongoDB,
// Snowflake, Dameng), Redis over SSL, HTTP tunnels and encrypted SQLite files answer "not
// available", naming what is missing.
//
// Threads: a probe runs on the thread that calls Run (the connection is made and dropped there);
// Cancel may come from any other thread.
#pragma once

#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"
#include "sql/EngineSshTunnel.h"

#include "cc_engine.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace Engine {

// TCMTestConnectionStatus.
enum class TTestConnectionStatus : int32_t {
  Unknown = 0,
  DatabaseSuccess = 1,
  DatabaseError = 2,
  SSHError = 3,
  HTTPError = 4,
};

// The SSL sub-object of a connection's settings (TCMSSL).
struct TSslOptions {
  bool ClientAuthentication = false;
  QString ClientKey;
  QString ClientCert;
  QString ClientKeyPassword;
  QString CA;
  QString Cipher;
  bool VerifyCA = true;
  bool WeakCertValidation = false;
  bool AllowInvalidHostName = false;
  QString RootCert;
  QString CRL;
  // PostgreSQL's sslmode: "require", "verify-ca" or "verify-full"; empty checks fully.
  QString Mode;
  QString ServerNameIndication;
};

struct TProbeSettings {
  TServerKind Kind = TServerKind::Sqlite;
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  // The password is not saved: it is asked when the test starts.
  bool AskPassword = false;
  QString Database;
  // SQLite.
  QString File;
  bool Encrypted = false;
  // The key of an encrypted SQLite file and its format (the cipher library's names).
  QString EncryptPassword;
  QString CipherName;
  int CipherLegacyPageSize = 0;
  // ODBC: a data source name, else a connection string.
  QString DataSource;
  QString ConnectionString;
  bool UseSsl = false;
  TSslOptions Ssl;
  bool UseSsh = false;
  TSshTunnelSettings Ssh;
  bool UseHttp = false;
  // The driver's connect options of the advanced settings (EngineServerConnections.h); with a
  // socket file the host and port give way to it.
  QStringList DriverOptions;
  bool UseSocket = false;
  // Once connected, the server's databases are read into the result as well.
  bool ListDatabases = false;
};

struct TProbeResult {
  TTestConnectionStatus Status = TTestConnectionStatus::Unknown;
  QString Message;
  QString ServerVersion;
  QStringList Databases;
};

// A value of a settings object or one of its sub-objects; the zero of its type for a nil object,
// a number the kind lacks (-1) or a value of another type.
template <class T>
T SettingsHeldValue(TDeverirHandle object, int32_t property)
{
  if (!object || property < 0)
    return T{};
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T{};
}

// The kind's name as the program shows it ("PostgreSQL", "SQL Server").
QString ServerKindDisplayName(TServerKind kind);

// The Qt SQL driver's connect options for SSL on the kind ("sslmode=verify-full;sslrootcert=…");
// false, and the refused option named in error, when the driver cannot take one that is set.
[[nodiscard]] bool SslConnectOptions(TServerKind kind, const TSslOptions& ssl, QString& options, QString& error);

// The settings object (a connection's settings or a profile of it) as plain values, secrets
// deciphered; false and an error for an object that is not one.
[[nodiscard]] bool ReadProbeSettings(TDeverirHandle settings, TProbeSettings& probe, QString& error);

class TConnectionProbe {
public:
  // Progress texts for the program's bar ("Connecting to the SSH server…").
  using TProgress = std::function<void(const QString& message)>;

  TProbeResult Run(const TProbeSettings& settings, const TSshHostKeyQuestion& question, const TProgress& progress);
  // Ends the test as soon as the driver returns (at once when it waits on a tunnel); the
  // result is then Unknown with a note that the test was cancelled.
  void Cancel();

private:
  TProbeResult Connect(const TProbeSettings& settings, const QString& host, int port);
  // Redis through hiredis: connect, authenticate with a given password, PING, read the version.
  TProbeResult ConnectRedis(const TProbeSettings& settings, const QString& host, int port);

  std::atomic<bool> FCancelled{false};
  std::mutex FLock;
  TSshTunnel* FTunnel = nullptr;
};

} // namespace Engine
