// What the connection dialog shows for a database kind and service provider, computed without a
// widget: the pages, the rows of the General page, the captions that change with the provider,
// the dialog's title, the form service and object types of the kind, and the SQL Server rule
// that keeps the port in the host text as host "," port.
//
// Every routine reads constant tables and may run on any thread.
#pragma once

#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <optional>

enum TConnectionFormMode : int32_t { cfNewConnection = 0, cfEditConnection = 1, cfDuplicateConnection = 2 };

// The dialog's pages in their order; Compatibility is reached through its button only.
enum class TConnFormPage {
  General,
  Sentinels,
  Advanced,
  Databases,
  SentinelSSL,
  SSL,
  SSH,
  HTTP,
  Compatibility,
  Remarks
};

struct TConnFormChoices;
// The kinds whose Advanced page opens the Compatibility page.
bool ConnFormOffersCompatibility(TCCConnType kind, int32_t provider);
// The pages a connection of the kind, provider and General page choices shows, in order; the
// Compatibility page only once its button opened it.
QList<TConnFormPage> ConnFormPages(TCCConnType kind, int32_t provider, const TConnFormChoices& choices);
// The page's tab text; the Databases page of SQLite lists attached databases.
// A caption translated and followed by a colon, as the form's row captions read.
QString ConnFormColon(const QString& text);

QString ConnFormPageCaption(TConnFormPage page, TCCConnType kind);

// The rows of the General page after the connection name.
struct TConnFormGeneralRows {
  bool SqliteFileMode = false; // the existing file, new SQLite 3 and new SQLite 2 choice
  bool DatabaseFile = false;
  bool DataSource = false;     // the ODBC data source
  bool OracleConnType = false; // Oracle's "Basic" or "TNS"
  bool Tns = false;            // the net service name of the Oracle client's tnsnames.ora
  bool PgConnType = false;     // one host or several, for the PostgreSQL providers that offer both
  bool Host = false;
  bool Port = false;
  bool InitialDatabase = false;
  bool ServiceName = false;        // Oracle's service name or SID
  bool MemberList = false;         // several hosts instead of one
  bool HostTypePreference = false; // which of the several hosts to prefer
  bool Authentication = false;     // SQL Server's way to log in
  // MongoDB: how the deployment is reached (with the SRV record box) and how one logs in.
  bool MongoConnMethod = false;
  bool MongoAuthentication = false;
  bool AuthSource = false;
  bool KerberosService = false; // the Kerberos service name and principal
  bool X509SubjectName = false;
  bool ReadPreference = false; // the read preference and the replica set's name
  bool Discover = false;       // the members of a replica set are asked of the deployment
  // Redis: the connection type, a cluster's role, how one logs in, and for a sentinel the
  // sentinel's address, its own log-in and the master's name.
  bool RedisConnType = false;
  bool RedisRole = false;
  bool RedisAuthentication = false;
  bool Sentinel = false;
  bool SentinelUserName = false;
  bool SentinelPassword = false;
  // Snowflake and Dameng: the configuration method and what it asks for.
  bool ConfigMethod = false;
  bool Warehouse = false; // the warehouse and the role
  bool NativeSsoUrl = false;
  bool MfaPasscode = false;
  bool UserName = false;
  bool Password = true;
  bool SavePassword = true;
  bool operator==(const TConnFormGeneralRows&) const = default;
};
// SQL Server's ways to log in (TCMAuthType_MSSQL), in the order of its choice list.
enum TMssqlAuthentication : int32_t {
  MssqlAuthSqlServer = 0,
  MssqlAuthWindows = 1,
  MssqlAuthAdPassword = 2,
  MssqlAuthAdIntegrated = 3,
  MssqlAuthAdInteractive = 4,
  MssqlAuthAdManagedIdentity = 5,
  MssqlAuthAdServicePrincipal = 6,
  MssqlAuthWindowsKerberos = 7,
};
// MongoDB's ways to reach a deployment (TCMConnMethod_MONGODB) and to log in
// (TCMAuthMechanism_MONGODB).
enum TMongoConnMethod : int32_t { MongoStandalone = 0, MongoShardCluster = 1, MongoReplicaSet = 2 };
enum TMongoAuthMechanism : int32_t {
  MongoAuthNone = 0,
  MongoAuthPassword = 1,
  MongoAuthKerberos = 2,
  MongoAuthLdap = 3,
  MongoAuthX509 = 4,
};
// Redis's connection types (TCMConnectionType_REDIS) and ways to log in
// (TCMServerAuthenticationMode_REDIS).
enum TRedisConnectionType : int32_t { RedisStandalone = 0, RedisCluster = 1, RedisSentinel = 2 };
enum TRedisAuthentication : int32_t { RedisAuthNone = 0, RedisAuthPassword = 1, RedisAuthUserPassword = 2 };
// How a Snowflake or Dameng connection is configured (TCMConfigMethod_ODBC).
enum TOdbcConfigMethod : int32_t {
  ConfigMethodDefault = 0,
  ConfigMethodDsn = 1,
  ConfigMethodSsoNative = 2,
  ConfigMethodSsoBrowser = 3,
};
// The Redis provider that keeps no numbered databases.
inline constexpr int32_t RedisProviderGarnet = 8;

// The choices on the General page that show or hide other rows.
struct TConnFormChoices {
  bool OracleTns = false;
  bool PgMultipleHosts = false;
  int32_t MssqlAuthentication = MssqlAuthSqlServer;
  int32_t MongoConnMethod = MongoStandalone;
  bool MongoSrv = false;
  int32_t MongoAuthMechanism = MongoAuthNone;
  int32_t RedisConnType = RedisStandalone;
  int32_t RedisAuthentication = RedisAuthNone;
  int32_t SentinelAuthentication = RedisAuthNone;
  int32_t ConfigMethod = ConfigMethodDefault;
};
TConnFormGeneralRows ConnFormGeneralRows(TCCConnType kind, int32_t provider, const TConnFormChoices& choices = {});
// The core library's choice lists (TCMMiscInfo) of the General page, and those a kind reads
// while its dialog is prepared.
inline constexpr int32_t MiscHostTypePreference_PGSQL = 242;
inline constexpr int32_t MiscAuthenticationType_MSSQL = 433;
inline constexpr int32_t MiscConnectionCharacterSet_MYSQL = 49;
inline constexpr int32_t MiscConnectionCharacterSet_MARIADB = 111;
inline constexpr int32_t MiscDriverEncoding_PGSQL = 230;
inline constexpr int32_t MiscCharsetID_ORA = 306;
inline constexpr int32_t MiscCipherName_SQLITE = 410;
inline constexpr int32_t MiscClientDriverVersion_MYSQL = 47;
inline constexpr int32_t MiscClientDriverVersion_MARIADB = 109;
inline constexpr int32_t MiscClientDriverVersion_MONGODB = 164;
inline constexpr int32_t MiscConnectionDatabaseListingMethod_MYSQL = 50;
inline constexpr int32_t MiscConnectionLowerCaseTableNames_MYSQL = 51;
inline constexpr int32_t MiscConnectionSupportNDB_MYSQL = 52;
inline constexpr int32_t MiscConnectionViewListingMethod_MYSQL = 53;
inline constexpr int32_t MiscAuthMechanism_MONGODB = 163;
inline constexpr int32_t MiscConnMethod_MONGODB = 174;
inline constexpr int32_t MiscReadPreference_MONGODB = 198;
inline constexpr int32_t MiscAuthenticationMode_REDIS = 513;
inline constexpr int32_t MiscConnectionRole_REDIS = 515;
inline constexpr int32_t MiscConnectionType_REDIS = 516;
inline constexpr int32_t MiscConnectionRole_SNOWFLAKE = 539;
inline constexpr int32_t MiscConfigMethod_SNOWFLAKE = 543;
inline constexpr int32_t MiscConfigMethod_DAMENG = 577;
QList<int32_t> ConnFormChoiceListKeys(TCCConnType kind);
// The PostgreSQL providers whose General page asks for one host or several.
bool ConnFormOffersPgConnType(TCCConnType kind, int32_t provider);

// "Host:", or "Endpoint:" for the hosted providers that name their address so.
QString ConnFormHostCaption(TCCConnType kind, int32_t provider);
// "Member:", or "Hosts:" for the PostgreSQL providers that list several hosts.
QString ConnFormMemberListCaption(TCCConnType kind, int32_t provider);
// True for the PostgreSQL providers that connect to a list of hosts.
bool ConnFormUsesMemberList(TCCConnType kind, int32_t provider);

// The title after the status: "New Connection (MySQL)", or for an edited connection
// "Shop - Edit Connection (MySQL)".
QString ConnFormTitle(TConnectionFormMode mode, const QString& serverName, TCCConnType kind, int32_t provider);

// The form service type and the connection object type of the kind; nothing for a kind the
// dialog does not edit.
TCMFormType ConnFormServiceType(TCCConnType kind);
int32_t ConnFormServerObjectType(TCCConnType kind);
bool IsConnFormKind(TCCConnType kind);
// The kind of a connection object type; ccUnknown for any other type.
TCCConnType ConnFormKindOfObjectType(int32_t objectType);

// SQL Server keeps its port in the host text.
struct TMssqlHostPort {
  QString Host;
  uint32_t Port = 0;
  bool PortSpecified = false;
  bool operator==(const TMssqlHostPort&) const = default;
};
inline constexpr uint32_t MssqlDefaultPort = 1433;
// The host text shown for the stored host and port: host "," port unless the port is the
// default one and was not given.
QString JoinMssqlHost(const TMssqlHostPort& value);
// The host and port of the typed host text and port text: a text with "," carries its port
// (1433 when the part after the comma is not a number); otherwise the port edit gives it (0
// when that is not a number).
TMssqlHostPort SplitMssqlHost(const QString& hostText, const QString& portText);

// The examples the connection parameters and initial queries editors show while empty; none for
// a kind without initial queries.
QString ConnFormParametersHint(TCCConnType kind);
QString ConnFormInitialQueriesHint(TCCConnType kind);

// The text shown in a password edit that stands for a stored password.
inline constexpr char16_t PasswordMask[] = u"********";
// What the user put into a password edit that showed the mask, from the edit's text after one
// edit (a paste, a drop, a deletion): the mask's characters kept before and after the edit are
// taken out, whatever came in between stays.
QString TextTypedOverMask(const QString& edited);

// Adds a typed database name to a list kept sorted without regard to case: trimmed, and only
// when it is not empty and not there yet in any case. The index it took; -1 when nothing was
// added.
qsizetype AddCustomDatabaseName(QStringList& sorted, const QString& typed);

// The Advanced page's rows that depend on the kind and its provider.
struct TConnFormAdvancedRows {
  bool OracleRole = false;        // role (Default, SYSDBA, SYSOPER) and OS authentication
  bool ReadWriteTimeouts = false; // MySQL and MariaDB
  bool ExecutionTimeout = false;  // SQL Server
  bool MongoTimeouts = false;     // server selection and socket timeouts, retryable reads and writes
  bool SqlServerOptions = false;  // trust the server's certificate, use encryption
  bool Socket = false;            // a named pipe or socket file instead of host and port
  bool TimeoutInMs = false;       // the connection timeout counts milliseconds
};
TConnFormAdvancedRows ConnFormAdvancedRows(TCCConnType kind, int32_t provider);

// A custom database name: known only, in the custom list, or in it and opened automatically.
enum class TCustomDbState : int32_t { Known = 0, Listed = 1, AutoOpen = 2 };

// The state after a click on one of the name's boxes (column 0: in the list, column 1: "Auto
// Open"): leaving the list also drops auto-open, auto-open also puts the name in the list.
TCustomDbState CustomDbStateAfterClick(TCustomDbState state, int column);

// The keys that move the member list's cell editor.
enum class TMemberEditorKey { Tab, Enter, Left, Up, Right, Down };

// Where the member list's editor goes from (row, column) of a list of rowCount rows with the
// columns host (0) and port (1): another cell, a new member row (Tab in the last port), or
// nowhere (nothing).
struct TMemberEditorMove {
  bool AddRow = false;
  int Row = 0;
  int Column = 0;
};
std::optional<TMemberEditorMove> MemberEditorMove(int row, int column, int rowCount, TMemberEditorKey key);

// A "host:port" entry of a list of addresses (a bracketed IPv6 host keeps its colons): the
// host trimmed and the port, or defaultPort when none is given; nothing for an empty host or a
// port that is not a number from 1 to 65535.
struct THostPort {
  QString Host;
  uint32_t Port = 0;
  bool operator==(const THostPort&) const = default;
};
inline constexpr uint32_t RedisSentinelDefaultPort = 26379;
std::optional<THostPort> ParseHostPort(const QString& text, uint32_t defaultPort);
QString HostPortText(const THostPort& value);
