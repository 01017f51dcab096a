/*
 * Turns a connection kind, a provider number and the choices made so far into what the connection
 * dialog shows, and parses or builds the texts of some of its fields. ConnFormGeneralRows does the
 * largest part: it fills the rows by kind and provider, then lets a helper for MongoDB, Redis, or
 * Snowflake and Dameng overwrite them. One constant table links each kind to its form type and
 * object type and also decides which kinds count as editable. Nothing is remembered between calls,
 * so a changed choice takes effect only when pages and rows are computed again.
 */
#include "shell/ConnectionFormRules.h"

#include "core/Localization.h"
#include "model/ConnectionKinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

struct TConnFormKindRow {
  TCCConnType Kind;
  TCMFormType FormType;
  int32_t ObjectType;
};

// Being listed here is also what IsConnFormKind tests, so a kind left out gets 0 from both type
// lookups. The array size is written out: an added row needs a higher number than 11 or the code
// does not compile.
constexpr std::array<TConnFormKindRow, 11> ConnFormKindRows{{
  {ccMYSQL, 13, 798},
  {ccMARIADB, 14, 796},
  {ccMONGODB, 15, 797},
  {ccREDIS, 16, 802},
  {ccPGSQL, 17, 801},
  {ccMSSQL, 18, 806},
  {ccODBC, 19, 799},
  {ccORA, 20, 800},
  {ccSNOWFLAKE, 21, 803},
  {ccSQLITE, 22, 805},
  {ccDAMENG, 23, 804},
}};

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it. It is null for a kind without a row, which callers have to check before reading it.
const TConnFormKindRow* ConnFormKindRow(TCCConnType kind)
{
  for (const TConnFormKindRow& row : ConnFormKindRows)
    if (row.Kind == kind)
      return &row;
  return nullptr;
}

bool KindIn(TCCConnType kind, std::initializer_list<TCCConnType> kinds)
{
  for (const TCCConnType listed : kinds)
    if (listed == kind)
      return true;
  return false;
}

bool ProviderIn(int32_t provider, std::initializer_list<int32_t> providers)
{
  for (const int32_t listed : providers)
    if (listed == provider)
      return true;
  return false;
}

// Provider numbers mean something only together with the kind: provider 3 gives "Endpoint:" for
// ccPGSQL but "Host:" for ccMYSQL. Kinds without a case fall to false and so keep "Host:".
bool IsEndpointProvider(TCCConnType kind, int32_t provider)
{
  switch (kind) {
  case ccMYSQL:
    return ProviderIn(provider, {1, 2});
  case ccPGSQL:
    return ProviderIn(provider, {1, 2, 3});
  case ccORA:
  case ccMSSQL:
  case ccMARIADB:
    return provider == 1;
  case ccMONGODB:
    return provider == 5;
  default:
    return false;
  }
}

// The Oracle providers that speak to a database in Oracle mode by host and port.
bool IsOracleByHost(TCCConnType kind, int32_t provider) { return kind == ccORA && ProviderIn(provider, {3, 4}); }

// MongoDB reaches one host, or the members of a cluster or replica set, or whatever the SRV
// record of the host names; each mechanism asks for its own log-in.
void SetMongoRows(TConnFormGeneralRows& rows, const TConnFormChoices& choices)
{
  rows.MongoConnMethod = rows.MongoAuthentication = true;
  const bool standalone = choices.MongoConnMethod == MongoStandalone;
  const bool replicaSet = choices.MongoConnMethod == MongoReplicaSet;
  // These three replace what ConnFormGeneralRows set before the call. With SRV on, only the host
  // is asked for, whatever the method; with SRV off, a standalone server shows host and port, and
  // the other methods show the member list.
  rows.Host = standalone || choices.MongoSrv;
  rows.Port = standalone && !choices.MongoSrv;
  rows.MemberList = !standalone && !choices.MongoSrv;
  rows.ReadPreference = replicaSet;
  rows.Discover = replicaSet && !choices.MongoSrv;
  const int32_t mechanism = choices.MongoAuthMechanism;
  rows.AuthSource = mechanism == MongoAuthPassword;
  // Password and SavePassword start as true in the struct, so they must be assigned here even to
  // be hidden, as for Kerberos or X.509.
  rows.UserName = rows.Password = rows.SavePassword = mechanism == MongoAuthPassword || mechanism == MongoAuthLdap;
  rows.KerberosService = mechanism == MongoAuthKerberos;
  rows.X509SubjectName = mechanism == MongoAuthX509;
}

// A Redis standalone server or cluster is reached by host and port; a sentinel names the master
// it watches, whose log-in the user name and password rows then hold.
void SetRedisRows(TConnFormGeneralRows& rows, const TConnFormChoices& choices)
{
  rows.RedisConnType = true;
  const bool sentinel = choices.RedisConnType == RedisSentinel;
  rows.RedisRole = choices.RedisConnType == RedisCluster;
  // A sentinel has an address row of its own, so the plain host and port rows give way to it.
  rows.Host = rows.Port = !sentinel;
  rows.RedisAuthentication = true;
  rows.Sentinel = sentinel;
  // The sentinel's log-in and the server's are chosen separately. With SentinelAuthentication at
  // RedisAuthPassword, the sentinel shows a password but no user name, whatever
  // RedisAuthentication says.
  rows.SentinelUserName = sentinel && choices.SentinelAuthentication == RedisAuthUserPassword;
  rows.SentinelPassword = sentinel && choices.SentinelAuthentication != RedisAuthNone;
  rows.UserName = choices.RedisAuthentication == RedisAuthUserPassword;
  rows.Password = rows.SavePassword = choices.RedisAuthentication != RedisAuthNone;
}

// A data source name stands for the whole configuration; otherwise the address, and for
// Snowflake the warehouse and role and what its single sign-on asks.
void SetConfigMethodRows(TConnFormGeneralRows& rows, TCCConnType kind, const TConnFormChoices& choices)
{
  rows.ConfigMethod = true;
  const bool dsn = choices.ConfigMethod == ConfigMethodDsn;
  // The caller has already turned this row on for both kinds; here it is narrowed to the DSN
  // method. The password rows are not touched and keep their default of true.
  rows.DataSource = dsn;
  rows.Host = !dsn;
  rows.Port = !dsn && kind == ccDAMENG;
  rows.UserName = !dsn;
  if (kind != ccSNOWFLAKE)
    return;
  rows.Warehouse = !dsn;
  rows.NativeSsoUrl = choices.ConfigMethod == ConfigMethodSsoNative;
  // Of the four named methods only ConfigMethodDefault passes all three tests, so the passcode is
  // not asked for with a DSN or either single sign-on.
  rows.MfaPasscode =
    !dsn && choices.ConfigMethod != ConfigMethodSsoNative && choices.ConfigMethod != ConfigMethodSsoBrowser;
}

} // namespace

// The text is translated before the colon is added, so the translation key is the bare caption,
// such as "Host".
QString ConnFormColon(const QString& text) { return Translate(text) + u":"_s; }

bool ConnFormOffersCompatibility(TCCConnType kind, int32_t provider)
{
  return kind == ccMYSQL || (kind == ccREDIS && provider != RedisProviderGarnet);
}

// The order of the appends is the order of the tabs. A Redis sentinel, for example, gets General,
// Sentinels, Advanced, Databases, SentinelSSL, SSL, SSH and Remarks.
QList<TConnFormPage> ConnFormPages(TCCConnType kind, int32_t provider, const TConnFormChoices& choices)
{
  // A Redis sentinel has its further sentinels and their SSL; a standalone Redis numbered
  // databases, except on the provider that keeps none; a cluster neither.
  const bool sentinel = kind == ccREDIS && choices.RedisConnType == RedisSentinel;
  // This does not look at the kind, and the default choices make it true for a MySQL connection
  // too, so it may only be used together with a test for ccREDIS.
  const bool redisDatabases = sentinel || (choices.RedisConnType == RedisStandalone && provider != RedisProviderGarnet);
  QList<TConnFormPage> pages{TConnFormPage::General};
  if (sentinel)
    pages.append(TConnFormPage::Sentinels);
  if (kind != ccODBC)
    pages.append(TConnFormPage::Advanced);
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccSQLITE, ccMSSQL, ccMARIADB, ccMONGODB}) ||
      (kind == ccREDIS && redisDatabases))
    pages.append(TConnFormPage::Databases);
  if (sentinel)
    pages.append(TConnFormPage::SentinelSSL);
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccMARIADB, ccMONGODB, ccREDIS}))
    pages.append(TConnFormPage::SSL);
  if (!KindIn(kind, {ccSQLITE, ccODBC, ccSNOWFLAKE}))
    pages.append(TConnFormPage::SSH);
  // The test is on the provider, not on the hosts chosen: PostgreSQL provider 9 has no HTTP page
  // even while PgMultipleHosts is off.
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccSQLITE, ccMARIADB}) && !ConnFormUsesMemberList(kind, provider))
    pages.append(TConnFormPage::HTTP);
  pages.append(TConnFormPage::Remarks);
  return pages;
}

QString ConnFormPageCaption(TConnFormPage page, TCCConnType kind)
{
  switch (page) {
  case TConnFormPage::General:
    return Translate(u"General"_s);
  case TConnFormPage::Sentinels:
    return Translate(u"Sentinels"_s);
  case TConnFormPage::Advanced:
    return Translate(u"Advanced"_s);
  case TConnFormPage::Databases:
    return Translate(kind == ccSQLITE ? u"Attached Databases"_s : u"Databases"_s);
  case TConnFormPage::SentinelSSL:
    return Translate(u"Sentinel SSL"_s);
  case TConnFormPage::SSL:
    return Translate(u"SSL"_s);
  case TConnFormPage::SSH:
    return Translate(u"SSH"_s);
  case TConnFormPage::HTTP:
    return Translate(u"HTTP"_s);
  case TConnFormPage::Compatibility:
    return Translate(u"Compatibility"_s);
  case TConnFormPage::Remarks:
    return Translate(u"Remarks"_s);
  }
  return {};
}

// The order of steps matters: general rules first, then the helper of the kind, which overwrites
// some of them, then the log-in rows. Rows that no step assigns keep the struct's defaults, which
// are false except for Password and SavePassword.
TConnFormGeneralRows ConnFormGeneralRows(TCCConnType kind, int32_t provider, const TConnFormChoices& choices)
{
  TConnFormGeneralRows rows;
  rows.SqliteFileMode = rows.DatabaseFile = kind == ccSQLITE;
  rows.DataSource = KindIn(kind, {ccODBC, ccSNOWFLAKE, ccDAMENG});
  rows.OracleConnType = kind == ccORA && !IsOracleByHost(kind, provider);
  // The TNS choice counts only where the connection type row is shown, so a leftover OracleTns has
  // no effect for providers 3 and 4.
  rows.Tns = rows.OracleConnType && choices.OracleTns;
  rows.PgConnType = ConnFormOffersPgConnType(kind, provider);
  // Provider 10 always lists its hosts; 9, 12 and 13 do so only once several hosts are chosen.
  // Provider 9 with PgMultipleHosts on therefore shows the member list and hides host and port.
  rows.MemberList =
    ConnFormUsesMemberList(kind, provider) && (provider == 10 || (rows.PgConnType && choices.PgMultipleHosts));
  rows.HostTypePreference = rows.MemberList;
  const bool byHost = !rows.MemberList && !rows.Tns;
  rows.Host =
    byHost && KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccMSSQL, ccMARIADB, ccMONGODB, ccREDIS, ccSNOWFLAKE, ccDAMENG});
  // SQL Server is missing here because its port is written in the host text; see SplitMssqlHost.
  rows.Port = byHost && KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccMARIADB, ccMONGODB, ccREDIS, ccDAMENG});
  if (kind == ccMONGODB)
    SetMongoRows(rows, choices);
  else if (kind == ccREDIS)
    SetRedisRows(rows, choices);
  else if (KindIn(kind, {ccSNOWFLAKE, ccDAMENG}))
    SetConfigMethodRows(rows, kind, choices);
  rows.InitialDatabase = KindIn(kind, {ccPGSQL, ccMSSQL});
  rows.ServiceName = rows.OracleConnType && !rows.Tns;
  rows.Authentication = kind == ccMSSQL;
  // The helpers have already decided the user name for these kinds. Going on would switch it back
  // on, for example for a Redis server without authentication.
  if (KindIn(kind, {ccMONGODB, ccREDIS, ccSNOWFLAKE, ccDAMENG}))
    return rows;
  rows.UserName = IsConnFormKind(kind);
  if (rows.Authentication) {
    // Windows and the integrated or managed ways log in as who runs the program.
    const int32_t way = choices.MssqlAuthentication;
    // Interactive and managed identity log-ins show a user name but no password, so the two lists
    // differ. Windows, Kerberos and integrated log-ins show neither.
    rows.UserName = way == MssqlAuthSqlServer || way == MssqlAuthAdPassword || way == MssqlAuthAdInteractive ||
                    way == MssqlAuthAdManagedIdentity || way == MssqlAuthAdServicePrincipal;
    rows.Password = rows.SavePassword =
      way == MssqlAuthSqlServer || way == MssqlAuthAdPassword || way == MssqlAuthAdServicePrincipal;
  }
  return rows;
}

QList<int32_t> ConnFormChoiceListKeys(TCCConnType kind)
{
  switch (kind) {
  case ccMYSQL:
    return {MiscClientDriverVersion_MYSQL,
            MiscConnectionCharacterSet_MYSQL,
            MiscConnectionDatabaseListingMethod_MYSQL,
            MiscConnectionLowerCaseTableNames_MYSQL,
            MiscConnectionSupportNDB_MYSQL,
            MiscConnectionViewListingMethod_MYSQL};
  case ccMARIADB:
    return {MiscClientDriverVersion_MARIADB, MiscConnectionCharacterSet_MARIADB};
  case ccPGSQL:
    return {MiscDriverEncoding_PGSQL, MiscHostTypePreference_PGSQL};
  case ccORA:
    return {MiscCharsetID_ORA};
  case ccMSSQL:
    return {MiscAuthenticationType_MSSQL};
  case ccSQLITE:
    return {MiscCipherName_SQLITE};
  case ccMONGODB:
    return {MiscClientDriverVersion_MONGODB, MiscAuthMechanism_MONGODB, MiscConnMethod_MONGODB,
            MiscReadPreference_MONGODB};
  case ccREDIS:
    return {MiscConnectionType_REDIS, MiscConnectionRole_REDIS, MiscAuthenticationMode_REDIS};
  case ccSNOWFLAKE:
    return {MiscConfigMethod_SNOWFLAKE, MiscConnectionRole_SNOWFLAKE};
  case ccDAMENG:
    return {MiscConfigMethod_DAMENG};
  default:
    return {};
  }
}

bool ConnFormOffersPgConnType(TCCConnType kind, int32_t provider)
{
  // Provider 10 is in ConnFormUsesMemberList but not here: it has no single-host form, so there is
  // nothing to choose.
  return kind == ccPGSQL && ProviderIn(provider, {9, 12, 13});
}

QString ConnFormHostCaption(TCCConnType kind, int32_t provider)
{
  return ConnFormColon(IsEndpointProvider(kind, provider) ? u"Endpoint"_s : u"Host"_s);
}

bool ConnFormUsesMemberList(TCCConnType kind, int32_t provider)
{
  return kind == ccPGSQL && ProviderIn(provider, {9, 10, 12, 13});
}

QString ConnFormMemberListCaption(TCCConnType kind, int32_t provider)
{
  return ConnFormColon(ConnFormUsesMemberList(kind, provider) ? u"Hosts"_s : u"Member"_s);
}

// Only cfEditConnection puts the server name in front; a duplicated connection is titled "New
// Connection" like a new one.
QString ConnFormTitle(TConnectionFormMode mode, const QString& serverName, TCCConnType kind, int32_t provider)
{
  const QString title =
    mode == cfEditConnection ? serverName + u" - "_s + Translate(u"Edit Connection"_s) : Translate(u"New Connection"_s);
  return title + u" ("_s + GetServiceProviderDisplayName(kind, provider, {}) + u")"_s;
}

TCMFormType ConnFormServiceType(TCCConnType kind)
{
  const TConnFormKindRow* row = ConnFormKindRow(kind);
  return row ? row->FormType : 0;
}

int32_t ConnFormServerObjectType(TCCConnType kind)
{
  const TConnFormKindRow* row = ConnFormKindRow(kind);
  return row ? row->ObjectType : 0;
}

bool IsConnFormKind(TCCConnType kind) { return ConnFormKindRow(kind) != nullptr; }

// The table read the other way, so object types must stay unique: 805 gives ccSQLITE, and a
// repeated number would always find the earlier row.
TCCConnType ConnFormKindOfObjectType(int32_t objectType)
{
  for (const TConnFormKindRow& row : ConnFormKindRows)
    if (row.ObjectType == objectType)
      return row.Kind;
  return ccUnknown;
}

// The default port is left out only if it was not typed: "db" with 1433 gives "db" when
// unspecified and "db,1433" when specified. Any other port is written either way, such as
// "db,1500".
QString JoinMssqlHost(const TMssqlHostPort& value)
{
  if (!value.PortSpecified && value.Port == MssqlDefaultPort)
    return value.Host;
  return value.Host + u","_s + QString::number(value.Port);
}

// A comma in the host text wins and portText is then ignored: "db,1500" gives host "db" and port
// 1500. Only the first comma splits, so "db,1,2" leaves "1,2", which is no number, and the port
// becomes 1433.
TMssqlHostPort SplitMssqlHost(const QString& hostText, const QString& portText)
{
  const qsizetype comma = hostText.indexOf(u',');
  if (comma < 0) {
    bool ok = false;
    const uint32_t port = portText.trimmed().toUInt(&ok);
    return {hostText, ok ? port : 0, false};
  }
  bool ok = false;
  const uint32_t port = hostText.mid(comma + 1).trimmed().toUInt(&ok);
  return {hostText.left(comma), ok ? port : MssqlDefaultPort, true};
}

// The list must already be in case-insensitive order, because the binary search relies on it.
// Adding " beta " to "alpha", "Gamma" returns 1; adding "ALPHA" returns -1 and leaves the list
// alone.
qsizetype AddCustomDatabaseName(QStringList& sorted, const QString& typed)
{
  const QString name = typed.trimmed();
  const auto lessNoCase = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  const auto place = std::lower_bound(sorted.begin(), sorted.end(), name, lessNoCase);
  if (name.isEmpty() || (place != sorted.end() && place->compare(name, Qt::CaseInsensitive) == 0))
    return -1;
  // The index is taken before the insertion, which can invalidate the iterator.
  const qsizetype index = place - sorted.begin();
  sorted.insert(index, name);
  return index;
}

TConnFormAdvancedRows ConnFormAdvancedRows(TCCConnType kind, int32_t provider)
{
  const bool mysql = kind == ccMYSQL || kind == ccMARIADB;
  // Designated initializers must follow the order of the struct's fields, so a new field goes in
  // the same place in both.
  return {
    // OceanBase in Oracle mode (providers 3 and 4) has neither.
    .OracleRole = kind == ccORA && provider != 3 && provider != 4,
    .ReadWriteTimeouts = mysql,
    .ExecutionTimeout = kind == ccMSSQL,
    .MongoTimeouts = kind == ccMONGODB,
    .SqlServerOptions = kind == ccMSSQL,
    .Socket = mysql && provider == 0,
    .TimeoutInMs = kind == ccMONGODB || kind == ccREDIS,
  };
}

// Column 0 switches between Known and Listed, and takes AutoOpen to Known. Any other column
// switches between Listed and AutoOpen, and takes Known straight to AutoOpen.
TCustomDbState CustomDbStateAfterClick(TCustomDbState state, int column)
{
  if (column == 0)
    return state == TCustomDbState::Known ? TCustomDbState::Listed : TCustomDbState::Known;
  return state == TCustomDbState::AutoOpen ? TCustomDbState::Listed : TCustomDbState::AutoOpen;
}

std::optional<TMemberEditorMove> MemberEditorMove(int row, int column, int rowCount, TMemberEditorKey key)
{
  using enum TMemberEditorKey;
  const bool lastRow = row == rowCount - 1;
  // This has to come before the switch, whose Tab case would name the next row without asking for
  // it to be added. With 3 rows, Tab at (2, 1) gives AddRow and the cell (3, 0), which exists only
  // after the caller adds the row.
  if (key == Tab && column == 1 && lastRow)
    return TMemberEditorMove{.AddRow = true, .Row = row + 1, .Column = 0};
  // Moves that would leave the grid end here, so the arrow cases below can add or subtract 1
  // without checking.
  if ((key == Up && row == 0) || (key == Down && lastRow) || (key == Left && column == 0) ||
      (key == Right && column == 1))
    return std::nullopt;
  switch (key) {
  case Tab:
    return column == 1 ? TMemberEditorMove{.Row = row + 1, .Column = 0} : TMemberEditorMove{.Row = row, .Column = 1};
  // Enter returns the same cell, which callers can tell from the empty result of a blocked move.
  case Enter:
    return TMemberEditorMove{.Row = row, .Column = column};
  case Left:
    return TMemberEditorMove{.Row = row, .Column = column - 1};
  case Up:
    return TMemberEditorMove{.Row = row - 1, .Column = column};
  case Right:
    return TMemberEditorMove{.Row = row, .Column = column + 1};
  case Down:
    return TMemberEditorMove{.Row = row + 1, .Column = column};
  }
  return std::nullopt;
}

std::optional<THostPort> ParseHostPort(const QString& text, uint32_t defaultPort)
{
  const QString entry = text.trimmed();
  // Without brackets, only an entry with exactly one colon is split. "::1" has two, so it stays
  // whole as the host and takes the default port.
  QString host = entry, port;
  if (entry.startsWith(u'[')) {
    const qsizetype close = entry.indexOf(u']');
    if (close < 0)
      return std::nullopt;
    host = entry.mid(1, close - 1);
    const QString rest = entry.mid(close + 1);
    // Only a port may follow the bracket: "[::1]:6379" is accepted, "[::1]6379" is not.
    if (!rest.isEmpty() && !rest.startsWith(u':'))
      return std::nullopt;
    // Drops the colon. For "[::1]" the rest is empty and stays empty, which leads to the default
    // port below.
    port = rest.mid(1);
  } else if (const qsizetype colon = entry.lastIndexOf(u':'); colon >= 0 && entry.count(u':') == 1) {
    host = entry.left(colon);
    port = entry.mid(colon + 1);
  }
  host = host.trimmed();
  if (host.isEmpty())
    return std::nullopt;
  // "db" and "db:" both end here. The default port is passed on as given, without the range check
  // below.
  if (port.trimmed().isEmpty())
    return THostPort{host, defaultPort};
  bool ok = false;
  const uint32_t number = port.trimmed().toUInt(&ok);
  if (!ok || number == 0 || number > 65535)
    return std::nullopt;
  return THostPort{host, number};
}

// A host with colons gets brackets so that ParseHostPort can read the text back: "::1" with 26379
// becomes "[::1]:26379". Without them the whole text would be taken as a host.
QString HostPortText(const THostPort& value)
{
  const QString host = value.Host.contains(u':') ? u'[' + value.Host + u']' : value.Host;
  return host + u':' + QString::number(value.Port);
}

QString ConnFormParametersHint(TCCConnType kind)
{
  switch (kind) {
  case ccPGSQL:
    return u"e.g.\r\nsslsni=0\r\nload_balance_hosts=random"_s;
  case ccMSSQL:
    return u"e.g.\r\nTrusted_Connection=yes;\r\nApplicationIntent=ReadOnly;"_s;
  case ccMONGODB:
    return u"e.g.\r\nmaxIdleTimeMS=300&loadBalanced=true"_s;
  case ccSNOWFLAKE:
    return u"e.g.\r\nlogin_timeout=300;\r\nnetwork_timeout=0;"_s;
  case ccDAMENG:
    return u"e.g.\r\nLANGUAGE=ENGLISH;\r\nFAST_INSERT=TRUE;"_s;
  default:
    return u"e.g.\r\nparameter_1=value;\r\nparameter_2=value;"_s;
  }
}

QString ConnFormInitialQueriesHint(TCCConnType kind)
{
  switch (kind) {
  case ccMYSQL:
  case ccMARIADB:
    return u"e.g.\r\nSET ROLE ALL;\r\nSET @var_name = 'value';"_s;
  case ccPGSQL:
    return u"e.g.\r\nSET LOCAL statement_timeout TO '10s';\r\nSET work_mem TO '64MB';"_s;
  case ccORA:
    return u"e.g.\r\nALTER SESSION SET STATISTICS_LEVEL = ALL;\r\nALTER SESSION SET TIMED_STATISTICS = TRUE;"_s;
  case ccSQLITE:
    return u"e.g.\r\nPRAGMA foreign_keys = ON;\r\nPRAGMA auto_vacuum = FULL;"_s;
  case ccMSSQL:
    return u"e.g.\r\nSET ANSI_NULLS OFF;\r\nSET ANSI_PADDING OFF;"_s;
  case ccMONGODB:
    return u"e.g.\r\ndb.session_variables.insertOne({ var_name1: 'value' });\r\n"
           u"db.session_variables.insertOne({ var_name2: 'value' });"_s;
  case ccSNOWFLAKE:
    return u"e.g.\r\nALTER SESSION SET LOCK_TIMEOUT = 3600;\r\nALTER SESSION SET LOG_LEVEL = OFF;"_s;
  case ccDAMENG:
    return u"e.g.\r\nSET TIME ZONE  '+9:00';\r\nALTER SESSION SET NLS_SORT=SCHINESE_PINYIN_M;"_s;
  // These kinds show no example at all, while a kind without a case, such as ccODBC, gets the
  // general one below.
  case ccREDIS:
  case ccConceptual:
  case ccLogical:
    return {};
  default:
    return u"e.g.\r\nSET SESSION var1 ...;\r\nSET SESSION var2 ...;"_s;
  }
}

// Counts the mask characters kept at the start, then those kept at the end, and returns what lies
// between. Pasting "abc" into the middle gives "****abc****": 4 before, 4 after, "abc" left.
// Deleting down to "*****" gives an empty text.
QString TextTypedOverMask(const QString& edited)
{
  const QString mask = QString::fromUtf16(PasswordMask);
  qsizetype before = 0;
  while (before < mask.size() && before < edited.size() && edited.at(before) == mask.at(before))
    ++before;
  qsizetype after = 0;
  // Limits the count from the end to characters the first loop did not use, in both strings. When
  // an asterisk is typed, the edit holds nine: the first loop takes 8, the room is 0, and the
  // ninth is returned as typed.
  const qsizetype room = std::min(mask.size() - before, edited.size() - before);
  while (after < room && edited.at(edited.size() - 1 - after) == mask.at(mask.size() - 1 - after))
    ++after;
  return edited.mid(before, edited.size() - before - after);
}
