// What the connection dialog shows per kind and provider, its title, and the SQL Server rule
// that keeps the port in the host text.
#include "shell/ConnectionFormRules.h"
#include "shell/ProjectBaseWarning.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using P = TConnFormPage;

// The page lists are compared with their order, not just as sets, so moving a page in
// ConnFormPages fails here too. The first table passes default choices and varies kind and
// provider; the second varies the connection type of Redis, which adds pages for a sentinel and
// takes Databases away for a cluster.
TEST(ConnectionFormRules, PagesFollowTheKindAndProvider)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    QList<TConnFormPage> Pages;
  };
  const TCase cases[] = {
    {ccMYSQL, 0, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::HTTP, P::Remarks}},
    {ccMARIADB, 0, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::HTTP, P::Remarks}},
    {ccPGSQL, 0, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::HTTP, P::Remarks}},
    // The providers that list several hosts have no HTTP tunnel.
    {ccPGSQL, 10, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::Remarks}},
    {ccPGSQL, 13, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::Remarks}},
    {ccSQLITE, 0, {P::General, P::Advanced, P::Databases, P::HTTP, P::Remarks}},
    {ccODBC, 0, {P::General, P::Remarks}},
    {ccSNOWFLAKE, 0, {P::General, P::Advanced, P::Remarks}},
    {ccDAMENG, 0, {P::General, P::Advanced, P::SSH, P::Remarks}},
    {ccORA, 0, {P::General, P::Advanced, P::Databases, P::SSH, P::Remarks}},
    {ccMSSQL, 0, {P::General, P::Advanced, P::Databases, P::SSH, P::Remarks}},
    {ccMONGODB, 0, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::Remarks}},
    {ccREDIS, 0, {P::General, P::Advanced, P::Databases, P::SSL, P::SSH, P::Remarks}},
  };
  for (const TCase& c : cases) {
    const QList<TConnFormPage> pages = ConnFormPages(c.Kind, c.Provider, {});
    // Checked apart from the content because a failure here prints both counts, while the
    // comparison below reports just true or false.
    EXPECT_EQ(pages.size(), c.Pages.size()) << "kind " << c.Kind << " provider " << c.Provider;
    EXPECT_TRUE(pages == c.Pages) << "kind " << c.Kind << " provider " << c.Provider;
  }
  // Redis: a sentinel brings its further sentinels and their SSL; a cluster, and a standalone
  // server of the provider that keeps no numbered databases, have no Databases page.
  struct TRedisCase {
    int32_t Provider;
    int32_t Type;
    QList<TConnFormPage> Pages;
  };
  // The two sentinel pages do not stand together: Sentinels follows General, and the sentinel's
  // SSL page comes right before the server's own SSL page.
  const TRedisCase redis[] = {
    {0,
     RedisSentinel,
     {P::General, P::Sentinels, P::Advanced, P::Databases, P::SentinelSSL, P::SSL, P::SSH, P::Remarks}},
    {0, RedisCluster, {P::General, P::Advanced, P::SSL, P::SSH, P::Remarks}},
    {RedisProviderGarnet, RedisStandalone, {P::General, P::Advanced, P::SSL, P::SSH, P::Remarks}},
  };
  for (const TRedisCase& c : redis)
    EXPECT_TRUE(ConnFormPages(ccREDIS, c.Provider, {.RedisConnType = c.Type}) == c.Pages)
      << c.Provider << " " << c.Type;
  // The Compatibility page is opened by its button, on MySQL and on Redis but its Garnet provider.
  EXPECT_TRUE(ConnFormOffersCompatibility(ccMYSQL, 0));
  // MariaDB gets the same pages as MySQL in the table above but not this one, so the two kinds
  // cannot be treated as one here.
  EXPECT_FALSE(ConnFormOffersCompatibility(ccMARIADB, 0));
  EXPECT_TRUE(ConnFormOffersCompatibility(ccREDIS, 0));
  EXPECT_FALSE(ConnFormOffersCompatibility(ccREDIS, RedisProviderGarnet));
  // One page has two captions: its identity is the enum value, and the text depends on the kind.
  EXPECT_EQ(ConnFormPageCaption(P::Databases, ccSQLITE), u"Attached Databases"_s);
  EXPECT_EQ(ConnFormPageCaption(P::Databases, ccMYSQL), u"Databases"_s);
  EXPECT_EQ(ConnFormPageCaption(P::SentinelSSL, ccREDIS), u"Sentinel SSL"_s);
}

// Compares the whole set of row flags for a kind and provider with default choices. A row that
// wrongly appears fails the case just as a missing one does.
TEST(ConnectionFormRules, GeneralRowsFollowTheKind)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    TConnFormGeneralRows Rows;
  };
  // Builds an expected value from the defaults of TConnFormGeneralRows, so a case names only what
  // differs from them. Password and SavePassword start out true: most cases do not mention them,
  // and the Redis and MongoDB ones have to turn them off.
  const auto rows = [](auto change) {
    TConnFormGeneralRows value;
    change(value);
    return value;
  };
  const TCase cases[] = {
    {ccMYSQL, 0, rows([](auto& r) { r.Host = r.Port = r.UserName = true; })},
    {ccPGSQL, 0, rows([](auto& r) { r.Host = r.Port = r.InitialDatabase = r.UserName = true; })},
    // Several hosts replace the one host and port.
    {ccPGSQL, 10, rows([](auto& r) { r.MemberList = r.HostTypePreference = r.InitialDatabase = r.UserName = true; })},
    {ccSQLITE, 0, rows([](auto& r) { r.SqliteFileMode = r.DatabaseFile = r.UserName = true; })},
    {ccODBC, 0, rows([](auto& r) { r.DataSource = r.UserName = true; })},
    {ccSNOWFLAKE, 0, rows([](auto& r) { r.ConfigMethod = r.Host = r.Warehouse = r.UserName = r.MfaPasscode = true; })},
    {ccDAMENG, 0, rows([](auto& r) { r.ConfigMethod = r.Host = r.Port = r.UserName = true; })},
    {ccMSSQL, 0, rows([](auto& r) { r.Host = r.InitialDatabase = r.Authentication = r.UserName = true; })},
    {ccORA, 0, rows([](auto& r) { r.OracleConnType = r.Host = r.Port = r.ServiceName = r.UserName = true; })},
    // OceanBase in Oracle mode is reached by host and port alone.
    {ccORA, 3, rows([](auto& r) { r.Host = r.Port = r.UserName = true; })},
    {ccREDIS, 0, rows([](auto& r) {
       r.RedisConnType = r.Host = r.Port = r.RedisAuthentication = true;
       r.Password = r.SavePassword = false;
     })},
    {ccMONGODB, 0, rows([](auto& r) {
       r.MongoConnMethod = r.MongoAuthentication = r.Host = r.Port = true;
       r.Password = r.SavePassword = false;
     })},
  };
  for (const TCase& c : cases)
    EXPECT_TRUE(ConnFormGeneralRows(c.Kind, c.Provider) == c.Rows) << "kind " << c.Kind << " provider " << c.Provider;
}

// Checks that a choice changes the rows only where the provider supports it. OracleTns hides host,
// port and service name for Oracle provider 0 but changes nothing for provider 3, and
// PgMultipleHosts gives a member list for PostgreSQL provider 13 but is ignored for provider 0.
TEST(ConnectionFormRules, ChoicesOnTheGeneralPageSwapItsRows)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    TConnFormChoices Choices;
    // The expected flags are given by position in the table, in this order, which is also the
    // order of the two arrays built in the loop.
    bool Host, Port, ServiceName, Tns, MemberList, UserName, Password;
  };
  const TCase cases[] = {
    // An Oracle net service name stands for host, port and service name.
    {ccORA, 0, {.OracleTns = true}, false, false, false, true, false, true, true},
    {ccORA, 3, {.OracleTns = true}, true, true, false, false, false, true, true},
    // One host or several, where the provider offers both.
    {ccPGSQL, 9, {}, true, true, false, false, false, true, true},
    {ccPGSQL, 13, {.PgMultipleHosts = true}, false, false, false, false, true, true, true},
    {ccPGSQL, 0, {.PgMultipleHosts = true}, true, true, false, false, false, true, true},
    // SQL Server: who runs the program, a user without password, or a user with one.
    {ccMSSQL, 0, {.MssqlAuthentication = MssqlAuthWindows}, true, false, false, false, false, false, false},
    {ccMSSQL, 0, {.MssqlAuthentication = MssqlAuthAdIntegrated}, true, false, false, false, false, false, false},
    {ccMSSQL, 0, {.MssqlAuthentication = MssqlAuthAdManagedIdentity}, true, false, false, false, false, true, false},
    {ccMSSQL, 0, {.MssqlAuthentication = MssqlAuthAdServicePrincipal}, true, false, false, false, false, true, true},
  };
  for (const TCase& c : cases) {
    const TConnFormGeneralRows rows = ConnFormGeneralRows(c.Kind, c.Provider, c.Choices);
    // Must list the rows in the same order as the array of expected flags below, because the two
    // are compared element by element; a swap in one of them would match the wrong rows.
    const bool shown[] = {rows.Host,       rows.Port,     rows.ServiceName, rows.Tns,
                          rows.MemberList, rows.UserName, rows.Password};
    const bool expected[] = {c.Host, c.Port, c.ServiceName, c.Tns, c.MemberList, c.UserName, c.Password};
    EXPECT_TRUE(std::equal(std::begin(shown), std::end(shown), std::begin(expected)))
      << "kind " << c.Kind << " provider " << c.Provider;
    // Saving a password is offered exactly when there is a password row, so the table needs no
    // column of its own for it.
    EXPECT_EQ(rows.SavePassword, rows.Password) << "kind " << c.Kind;
  }
  // Provider 12 offers the choice between one host and several, so its selector shows even with
  // default choices.
  EXPECT_TRUE(ConnFormGeneralRows(ccPGSQL, 12).PgConnType);
  EXPECT_FALSE(ConnFormGeneralRows(ccPGSQL, 10).PgConnType) << "provider 10 always lists its hosts";
}

// Compares complete row sets for choices that depend on each other, such as how MongoDB is reached
// and how it logs in. The provider is 0 throughout. An expected set starts from the defaults and
// is changed by the case's function, so rows that are not named must keep their default.
TEST(ConnectionFormRules, MongoDbRedisSnowflakeAndDamengRowsFollowTheirChoices)
{
  // What each choice shows besides the rows every case of its kind shares.
  struct TCase {
    const char* Name;
    TCCConnType Kind;
    TConnFormChoices Choices;
    std::function<void(TConnFormGeneralRows&)> Shown;
  };
  // Sets the two selectors that stay visible in the MongoDB cases below, whichever method or
  // mechanism is picked.
  const auto mongo = [](TConnFormGeneralRows& r) { r.MongoConnMethod = r.MongoAuthentication = true; };
  // Needed for ways of logging in that take no password, because both flags are on by default. A
  // case that leaves this call out expects the password rows to show.
  const auto noLogIn = [](TConnFormGeneralRows& r) { r.Password = r.SavePassword = false; };
  const TCase cases[] = {
    {"Mongo standalone by SRV",
     ccMONGODB,
     {.MongoSrv = true},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       // Host without Port: with an SRV address the ports come from the DNS record.
       r.Host = true;
     }},
    {"Mongo cluster",
     ccMONGODB,
     {.MongoConnMethod = MongoShardCluster},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       r.MemberList = true;
     }},
    {"Mongo replica set",
     ccMONGODB,
     {.MongoConnMethod = MongoReplicaSet},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       // A replica set lists its members and adds the read preference and discovery, neither of
       // which a sharded cluster shows.
       r.MemberList = r.ReadPreference = r.Discover = true;
     }},
    {"Mongo replica set by SRV",
     ccMONGODB,
     {.MongoConnMethod = MongoReplicaSet, .MongoSrv = true},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       // With SRV the one host replaces the member list, and Discover goes away as well, while the
       // read preference stays.
       r.Host = r.ReadPreference = true;
     }},
    {"Mongo password",
     ccMONGODB,
     {.MongoAuthMechanism = MongoAuthPassword},
     [&](auto& r) {
       mongo(r);
       // The password rows stay because noLogIn is not called. AuthSource belongs to this
       // mechanism; the LDAP case below has a user name and password but no AuthSource.
       r.Host = r.Port = r.AuthSource = r.UserName = true;
     }},
    {"Mongo LDAP",
     ccMONGODB,
     {.MongoAuthMechanism = MongoAuthLdap},
     [&](auto& r) {
       mongo(r);
       r.Host = r.Port = r.UserName = true;
     }},
    {"Mongo Kerberos",
     ccMONGODB,
     {.MongoAuthMechanism = MongoAuthKerberos},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       r.Host = r.Port = r.KerberosService = true;
     }},
    {"Mongo X.509",
     ccMONGODB,
     {.MongoAuthMechanism = MongoAuthX509},
     [&](auto& r) {
       mongo(r);
       noLogIn(r);
       r.Host = r.Port = r.X509SubjectName = true;
     }},
    {"Redis cluster with a password",
     ccREDIS,
     {.RedisConnType = RedisCluster, .RedisAuthentication = RedisAuthPassword},
     [](auto& r) { r.RedisConnType = r.RedisRole = r.Host = r.Port = r.RedisAuthentication = true; }},
    {"Redis user and password",
     ccREDIS,
     {.RedisAuthentication = RedisAuthUserPassword},
     [](auto& r) { r.RedisConnType = r.Host = r.Port = r.RedisAuthentication = r.UserName = true; }},
    {"Redis sentinel",
     ccREDIS,
     {.RedisConnType = RedisSentinel, .SentinelAuthentication = RedisAuthUserPassword},
     [&](auto& r) {
       noLogIn(r);
       // The server's own password rows are off since no authentication was chosen for it, while
       // the sentinel's log-in has separate rows driven by SentinelAuthentication. Host and Port
       // give way to the Sentinel row.
       r.RedisConnType = r.RedisAuthentication = r.Sentinel = r.SentinelUserName = r.SentinelPassword = true;
     }},
    {"Redis sentinel with a password",
     ccREDIS,
     {.RedisConnType = RedisSentinel, .SentinelAuthentication = RedisAuthPassword},
     [&](auto& r) {
       noLogIn(r);
       // Differs from the case above by one row: log-in by password alone shows no sentinel user
       // name.
       r.RedisConnType = r.RedisAuthentication = r.Sentinel = r.SentinelPassword = true;
     }},
    {"Snowflake DSN",
     ccSNOWFLAKE,
     {.ConfigMethod = ConfigMethodDsn},
     [](auto& r) { r.ConfigMethod = r.DataSource = true; }},
    {"Snowflake native SSO",
     ccSNOWFLAKE,
     {.ConfigMethod = ConfigMethodSsoNative},
     [](auto& r) { r.ConfigMethod = r.Host = r.Warehouse = r.NativeSsoUrl = r.UserName = true; }},
    {"Snowflake browser SSO",
     ccSNOWFLAKE,
     {.ConfigMethod = ConfigMethodSsoBrowser},
     [](auto& r) { r.ConfigMethod = r.Host = r.Warehouse = r.UserName = true; }},
    {"Dameng DSN", ccDAMENG, {.ConfigMethod = ConfigMethodDsn}, [](auto& r) { r.ConfigMethod = r.DataSource = true; }},
  };
  for (const TCase& c : cases) {
    // Starts from the defaults again for each case, so the flags set by one function do not carry
    // over.
    TConnFormGeneralRows expected;
    c.Shown(expected);
    EXPECT_TRUE(ConnFormGeneralRows(c.Kind, 0, c.Choices) == expected) << c.Name;
  }
  // Every kind asks its own lists, and a Redis one serves the sentinel's log-in as well.
  EXPECT_TRUE(ConnFormChoiceListKeys(ccREDIS).contains(MiscAuthenticationMode_REDIS));
  EXPECT_TRUE(ConnFormChoiceListKeys(ccSNOWFLAKE).contains(MiscConfigMethod_SNOWFLAKE));
  EXPECT_TRUE(ConnFormChoiceListKeys(ccDAMENG).contains(MiscConfigMethod_DAMENG));
  EXPECT_TRUE(ConnFormChoiceListKeys(ccODBC).isEmpty());
}

// The hints are multi-line texts with CR LF line ends, compared literally for the parameters and
// by a telling part for the queries. An empty hint, as for Redis, means there is none to show.
TEST(ConnectionFormRules, TheTextEditorsHintByKind)
{
  EXPECT_EQ(ConnFormParametersHint(ccPGSQL), u"e.g.\r\nsslsni=0\r\nload_balance_hosts=random"_s);
  EXPECT_EQ(ConnFormParametersHint(ccMYSQL), u"e.g.\r\nparameter_1=value;\r\nparameter_2=value;"_s);
  EXPECT_TRUE(ConnFormInitialQueriesHint(ccREDIS).isEmpty());
  EXPECT_EQ(ConnFormInitialQueriesHint(ccMARIADB), ConnFormInitialQueriesHint(ccMYSQL));
  EXPECT_TRUE(ConnFormInitialQueriesHint(ccDAMENG).contains(u"SET TIME ZONE  '+9:00'"_s)) << "two blanks kept";
  EXPECT_TRUE(ConnFormInitialQueriesHint(ccODBC).startsWith(u"e.g.\r\nSET SESSION"_s));
}

TEST(ConnectionFormRules, CaptionsAndTitlesNameTheProvider)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    const char16_t* Host;
  };
  // The provider number has no meaning without its kind: 1 gives "Endpoint:" for MySQL, MariaDB,
  // Oracle and SQL Server but "Host:" for MongoDB and Redis, so a caption cannot be chosen by
  // number alone.
  const TCase cases[] = {
    {ccMYSQL, 0, u"Host:"},       {ccMYSQL, 1, u"Endpoint:"}, {ccMYSQL, 2, u"Endpoint:"}, {ccPGSQL, 3, u"Endpoint:"},
    {ccPGSQL, 4, u"Host:"},       {ccORA, 1, u"Endpoint:"},   {ccMSSQL, 1, u"Endpoint:"}, {ccMARIADB, 1, u"Endpoint:"},
    {ccMONGODB, 5, u"Endpoint:"}, {ccMONGODB, 1, u"Host:"},   {ccREDIS, 1, u"Host:"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ConnFormHostCaption(c.Kind, c.Provider), QString::fromUtf16(c.Host)) << c.Kind << " " << c.Provider;
  EXPECT_EQ(ConnFormMemberListCaption(ccPGSQL, 9), u"Hosts:"_s);
  EXPECT_EQ(ConnFormMemberListCaption(ccPGSQL, 0), u"Member:"_s);

  EXPECT_EQ(ConnFormTitle(cfEditConnection, u"Shop"_s, ccMYSQL, 0), u"Shop - Edit Connection (MySQL)"_s);
  // Without a name the leading "name - " part is left out altogether rather than leaving a bare
  // dash.
  EXPECT_EQ(ConnFormTitle(cfNewConnection, {}, ccPGSQL, 0), u"New Connection (PostgreSQL)"_s);
  // A copy is a new connection, whatever it was copied from.
  EXPECT_EQ(ConnFormTitle(cfDuplicateConnection, u"Shop"_s, ccSQLITE, 0), u"New Connection (SQLite)"_s);
}

// Covers the eleven kinds that have a connection form and three that have none. Code that adds a
// kind has to extend the mapping to a service, the mapping to an object type and the way back from
// it together.
TEST(ConnectionFormRules, KindsMapToTheirFormServicesAndBack)
{
  for (const TCCConnType kind :
       {ccMYSQL, ccPGSQL, ccORA, ccSQLITE, ccMSSQL, ccMARIADB, ccODBC, ccMONGODB, ccREDIS, ccSNOWFLAKE, ccDAMENG}) {
    EXPECT_TRUE(IsConnFormKind(kind));
    // Eleven kinds share the eleven numbers from 13 to 23. The range alone would not notice two
    // kinds with the same number.
    EXPECT_GE(ConnFormServiceType(kind), 13);
    EXPECT_LE(ConnFormServiceType(kind), 23);
    // The round trip goes through the object type, and it would fail for one of two kinds that
    // shared a type.
    EXPECT_EQ(ConnFormKindOfObjectType(ConnFormServerObjectType(kind)), kind);
  }
  EXPECT_EQ(ConnFormServiceType(ccMYSQL), 13);
  EXPECT_EQ(ConnFormServiceType(ccPGSQL), 17);
  EXPECT_EQ(ConnFormServerObjectType(ccSQLITE), 805);
  for (const TCCConnType kind : {ccUnknown, ccConceptual, ccLogical}) {
    EXPECT_FALSE(IsConnFormKind(kind));
    // Zero stands for no service, well outside the range used by the kinds above.
    EXPECT_EQ(ConnFormServiceType(kind), 0);
  }
  // A number that belongs to no form gives ccUnknown rather than a neighbouring kind.
  EXPECT_EQ(ConnFormKindOfObjectType(807), ccUnknown);
}

TEST(ConnectionFormRules, SqlServerKeepsItsPortInTheHostText)
{
  struct TLoad {
    TMssqlHostPort Stored;
    const char16_t* Shown;
  };
  // The last field says whether the port was written out in the host text. Port 1433 is left out
  // unless that flag is set; another port is always appended, so 1500 gives "db1,1500" even with
  // the flag off.
  const TLoad loads[] = {
    {{u"db1"_s, 1433, false}, u"db1"},
    {{u"db1"_s, 1500, false}, u"db1,1500"},
    {{u"db1"_s, 1433, true}, u"db1,1433"},
  };
  for (const TLoad& c : loads)
    EXPECT_EQ(JoinMssqlHost(c.Stored), QString::fromUtf16(c.Shown));

  struct TSave {
    const char16_t* Host;
    const char16_t* Port;
    TMssqlHostPort Saved;
  };
  // A comma decides where the port comes from. With one, the text after it is trimmed and read,
  // 1433 replaces what is not a number, and the flag is set: "db1," gives 1433 and true. Without
  // one, the separate port text is used, and there a text that is no number gives 0, not 1433.
  const TSave saves[] = {
    {u"db1,1500", u"", {u"db1"_s, 1500, true}}, {u"db1, 1500 ", u"", {u"db1"_s, 1500, true}},
    {u"db1,x", u"", {u"db1"_s, 1433, true}},    {u"db1,", u"", {u"db1"_s, 1433, true}},
    {u"db1", u"1600", {u"db1"_s, 1600, false}}, {u"db1", u"x", {u"db1"_s, 0, false}},
  };
  for (const TSave& c : saves)
    EXPECT_TRUE(SplitMssqlHost(QString::fromUtf16(c.Host), QString::fromUtf16(c.Port)) == c.Saved)
      << QString::fromUtf16(c.Host).toStdString();
  // What loads as db1,1500 saves back with the port given.
  EXPECT_TRUE(SplitMssqlHost(JoinMssqlHost({u"db1"_s, 1500, false}), {}) == (TMssqlHostPort{u"db1"_s, 1500, true}));
}

} // namespace

namespace {

TEST(ConnectionFormRules, ATypedDatabaseJoinsTheSortedListOnce)
{
  // Shared by the cases below and changed by them, so their order matters: "BETA" is refused only
  // because " beta " was added just before it.
  QStringList names{u"alpha"_s, u"Gamma"_s};
  struct TCase {
    const char16_t* Typed;
    qsizetype Index;
  };
  // The index is where the name was inserted, or -1 if the list was left alone. Names are trimmed
  // and compared without regard to case: " beta " goes to 1, between alpha and Gamma, and "zeta"
  // then goes to 3, behind the three names now present. "Aardvark" goes to 0 and moves the rest
  // down.
  const TCase cases[] = {
    {u" beta ", 1}, {u"BETA", -1}, {u"alpha", -1}, {u"", -1}, {u"   ", -1}, {u"zeta", 3}, {u"Aardvark", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AddCustomDatabaseName(names, QString::fromUtf16(c.Typed)), c.Index)
      << QString::fromUtf16(c.Typed).toStdString();
  EXPECT_EQ(names, (QStringList{u"Aardvark"_s, u"alpha"_s, u"beta"_s, u"Gamma"_s, u"zeta"_s}));
}

TEST(ConnectionFormRules, AdvancedRowsFollowTheKindAndProvider)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    bool Role, ReadWrite, Execution, Mongo, SqlServer, Socket, Ms;
  };
  // The flags follow the order of the fields above. The provider matters as well as the kind: the
  // Oracle role shows for provider 0 but not for 3 or 4, and the timeouts of MongoDB and Redis are
  // the ones counted in milliseconds.
  const TCase cases[] = {
    {ccMYSQL, 0, false, true, false, false, false, true, false},
    {ccMARIADB, 1, false, true, false, false, false, false, false},
    {ccORA, 0, true, false, false, false, false, false, false},
    {ccORA, 3, false, false, false, false, false, false, false},
    {ccORA, 4, false, false, false, false, false, false, false},
    {ccMSSQL, 0, false, false, true, false, true, false, false},
    {ccMONGODB, 0, false, false, false, true, false, false, true},
    {ccREDIS, 0, false, false, false, false, false, false, true},
    {ccPGSQL, 0, false, false, false, false, false, false, false},
    {ccSQLITE, 0, false, false, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    const TConnFormAdvancedRows rows = ConnFormAdvancedRows(c.Kind, c.Provider);
    // Adds the kind and provider to a failure of any check in this pass, so the checks below need
    // no message of their own.
    SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " provider " << c.Provider);
    EXPECT_EQ(rows.OracleRole, c.Role);
    EXPECT_EQ(rows.ReadWriteTimeouts, c.ReadWrite);
    EXPECT_EQ(rows.ExecutionTimeout, c.Execution);
    EXPECT_EQ(rows.MongoTimeouts, c.Mongo);
    EXPECT_EQ(rows.SqlServerOptions, c.SqlServer);
    EXPECT_EQ(rows.Socket, c.Socket);
    EXPECT_EQ(rows.TimeoutInMs, c.Ms);
  }
}

// AutoOpen includes being listed, so the two columns cannot be switched independently. The table
// covers the three states with both columns.
TEST(ConnectionFormRules, ACustomDatabaseClickKeepsTheListAndAutoOpenConsistent)
{
  using enum TCustomDbState;
  struct TCase {
    TCustomDbState From;
    int Column;
    TCustomDbState To;
  };
  // Clicking column 0 on an AutoOpen entry takes it straight back to Known, since an unlisted
  // database cannot be opened automatically. Clicking column 1 on it drops only the automatic
  // opening and leaves it Listed. From Known, column 1 sets both at once.
  const TCase cases[] = {
    {Known, 0, Listed},  {Listed, 0, Known},    {AutoOpen, 0, Known},
    {Known, 1, AutoOpen}, {Listed, 1, AutoOpen}, {AutoOpen, 1, Listed},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CustomDbStateAfterClick(c.From, c.Column), c.To) << int(c.From) << " column " << c.Column;
}

// Column 0 holds the host and column 1 the port. Tab walks through the cells row by row, while the
// arrow keys stop at the edges of the list. An empty result means the key moves nothing; Enter
// does return a move, but to the cell it was pressed in.
TEST(ConnectionFormRules, TheMemberEditorMovesByKeyAndAddsARowAfterTheLastPort)
{
  using enum TMemberEditorKey;
  struct TCase {
    int Row, Column;
    TMemberEditorKey Key;
    std::optional<TMemberEditorMove> To;
  };
  // Leaves AddRow at its default, so only the case that tabs out of the last port has to spell it
  // out. That case names row 3, which in a list of three rows exists only after the row has been
  // added, so the caller must add it before moving.
  const auto to = [](int row, int column) { return TMemberEditorMove{.Row = row, .Column = column}; };
  // A list of three rows.
  const TCase cases[] = {
    {0, 0, Tab, to(0, 1)},
    {0, 1, Tab, to(1, 0)},
    {2, 1, Tab, TMemberEditorMove{.AddRow = true, .Row = 3, .Column = 0}},
    {1, 1, Enter, to(1, 1)},
    {1, 1, Left, to(1, 0)},
    {1, 0, Left, std::nullopt},
    {1, 0, Right, to(1, 1)},
    {1, 1, Right, std::nullopt},
    {1, 0, Up, to(0, 0)},
    {0, 0, Up, std::nullopt},
    {1, 1, Down, to(2, 1)},
    {2, 0, Down, std::nullopt},
  };
  for (const TCase& c : cases) {
    // The 3 is the row count, which makes row 2 the last one in the table above.
    const std::optional<TMemberEditorMove> move = MemberEditorMove(c.Row, c.Column, 3, c.Key);
    SCOPED_TRACE(testing::Message() << c.Row << "," << c.Column << " key " << int(c.Key));
    // An assertion that ends the test on failure, because the checks below read c.To, which must
    // hold a value whenever move does.
    ASSERT_EQ(move.has_value(), c.To.has_value());
    if (move) {
      EXPECT_EQ(move->AddRow, c.To->AddRow);
      EXPECT_EQ(move->Row, c.To->Row);
      EXPECT_EQ(move->Column, c.To->Column);
    }
  }
}

} // namespace

namespace {

// Checks reading an address and writing it back. The default port is passed in by the caller and
// used when none is given, and an entry that cannot be read gives no value at all rather than a
// partly filled one.
TEST(ConnectionFormRules, AddressEntriesNameTheirHostAndPort)
{
  struct TCase {
    const char16_t* Text;
    std::optional<THostPort> Parsed;
  };
  // Blanks around the text are trimmed, and a colon with nothing after it counts as no port. A
  // port of 0 or 70000 is refused instead of being replaced by the default, as is a word. An IPv6
  // address needs its brackets, since its own colons would otherwise be taken for the one before
  // the port; after the closing bracket only a colon and port may follow.
  const TCase cases[] = {
    {u"s1:26380", THostPort{u"s1"_s, 26380}},
    {u" s1 ", THostPort{u"s1"_s, RedisSentinelDefaultPort}},
    {u"s1:", THostPort{u"s1"_s, RedisSentinelDefaultPort}},
    {u"[::1]:26381", THostPort{u"::1"_s, 26381}},
    {u"[fe80::2]", THostPort{u"fe80::2"_s, RedisSentinelDefaultPort}},
    {u"", std::nullopt},
    {u":26379", std::nullopt},
    {u"s1:0", std::nullopt},
    {u"s1:70000", std::nullopt},
    {u"s1:port", std::nullopt},
    {u"[::1", std::nullopt},
    {u"[::1]x", std::nullopt},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ParseHostPort(QString::fromUtf16(c.Text), RedisSentinelDefaultPort), c.Parsed)
      << QString::fromUtf16(c.Text).toStdString();
  EXPECT_EQ(HostPortText({u"s1"_s, 26379}), u"s1:26379"_s);
  // The brackets missing from the stored host are put back, or the last colon could not be told
  // from those of the address.
  EXPECT_EQ(HostPortText({u"::1"_s, 26379}), u"[::1]:26379"_s);
  // The fallback of 1 differs from the written port 7, so the result shows that the port was
  // really read from the text.
  EXPECT_EQ(ParseHostPort(HostPortText({u"::1"_s, 7}), 1), (THostPort{u"::1"_s, 7}));
}

// The wizard's project-base bar through sequences of what the user does: each step, and
// whether the bar shows after it.
TEST(ConnectionFormRules, TheProjectBaseBarShowsOncePerFillingUntilClosed)
{
  // A step stands for one call on TProjectBaseWarning, made in the switch below. The three filling
  // steps differ in the two arguments of Filled: whether the bar may apply to the list, and
  // whether something is checked in it already.
  enum TStep { FillFull, FillOwn, FillFullChecked, Check, Uncheck, DoubleClick, ToNew, ToLink, Leave, Close };
  struct TCase {
    const char* Name;
    std::vector<std::pair<TStep, bool>> Steps; // a step and whether the bar shows after it
  };
  // In "once per filling" the first check shows the bar and unchecking keeps it. Switching to a
  // new connection hides it, and leaving the page forgets it, so coming back to linking does not
  // bring it back. A further check stays without effect until the list is filled again. Dismissing
  // is stronger: after Close not even a new filling followed by a check shows the bar.
  const TCase cases[] = {
    {"first check shows it", {{FillFull, false}, {Check, true}}},
    {"one tree never shows it", {{FillOwn, false}, {Check, false}}},
    {"already checked at filling", {{FillFullChecked, false}, {Check, false}}},
    {"once per filling", {{FillFull, false}, {Check, true}, {Uncheck, true}, {ToNew, false}, {Leave, false},
                          {ToLink, false}, {Check, false}, {FillFull, false}, {Check, true}}},
    {"kept across a new connection", {{FillFull, false}, {Check, true}, {ToNew, false}, {ToNew, false},
                                      {ToLink, true}}},
    {"forgotten when the page is left", {{FillFull, false}, {Check, true}, {ToNew, false}, {Leave, false},
                                         {ToLink, false}}},
    {"double-click links without it", {{FillFull, false}, {DoubleClick, false}, {Check, false}}},
    {"closed for good", {{FillFull, false}, {Check, true}, {Close, false}, {FillFull, false}, {Check, false}}},
    {"closed after coming back", {{FillFull, false}, {Check, true}, {ToNew, false}, {ToLink, true}, {Close, false},
                                  {ToNew, false}, {ToLink, false}}},
  };
  for (const TCase& c : cases) {
    // One object goes through all the steps of a case, because the answer depends on what came
    // before; the next case starts with a new one.
    TProjectBaseWarning warning;
    int at = 0;
    for (const auto& [step, shown] : c.Steps) {
      switch (step) {
      case FillFull: warning.Filled(true, false); break;
      case FillOwn: warning.Filled(false, false); break;
      case FillFullChecked: warning.Filled(true, true); break;
      case Check: warning.ChecksChanged(true); break;
      case Uncheck: warning.ChecksChanged(false); break;
      case DoubleClick: warning.LinkedAtOnce(); break;
      case ToNew: warning.SwitchedToNewConnection(); break;
      case ToLink: warning.SwitchedToLinking(); break;
      case Leave: warning.PageLeft(); break;
      case Close: warning.Dismissed(); break;
      }
      // Checked after every step, not just at the end, so the message names the first step that
      // went wrong, counted from 0.
      EXPECT_EQ(warning.Visible(), shown) << c.Name << ", step " << at;
      ++at;
    }
  }
}

} // namespace

// The function receives just the edited text, not where the cursor was or what was pasted, and has
// to tell the mask from the typed part by the asterisks alone.
TEST(ConnectionFormRules, WhatIsPutOverTheMaskReplacesIt)
{
  // The mask is eight asterisks. In "***pw*****" the three in front and the five behind make up
  // the eight, which leaves "pw". In "********a*" the eight in front are the mask already, so the
  // last asterisk belongs to the password. Seven asterisks and nothing else give an empty text:
  // deleting one character of the mask clears the password instead of turning the rest of the mask
  // into one.
  const struct {
    QString Edited;
    QString Typed;
  } cases[] = {
    {u"********pw"_s, u"pw"_s},       // pasted at the end, where the cursor stands
    {u"pw********"_s, u"pw"_s},       // dropped at the start
    {u"***pw*****"_s, u"pw"_s},       // dropped inside
    {u"s3cret"_s, u"s3cret"_s},       // the whole mask selected and replaced
    {u"*******"_s, QString()},        // one character of the mask deleted
    {QString(), QString()},           // the mask cut
    {u"********a*"_s, u"a*"_s},       // a password ending in an asterisk keeps it
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextTypedOverMask(c.Edited), c.Typed) << c.Edited.toStdString();
}
