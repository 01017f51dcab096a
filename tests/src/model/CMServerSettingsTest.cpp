// Connection settings of every kind against the real stand-in: each kind reaches its own
// property numbers through the same keys, a setting the kind lacks reads the default and takes
// no write, and every secret is stored enciphered.
#include "ChartsTestObjects.h"
#include "model/CMServerSettings.h"
#include "startup/EngineCallbacks.h"
#include "support/QtPrinters.h"

#include "store/EngineCallbacks.h"
#include "sql/EngineServers.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ChartsTest;

namespace {

using Engine::TServerKind;

// Runs the connection settings wrappers against objects in the engine's store. A test makes a
// wrapper, lets NewSettings point it at the default settings of a new server, opens an access
// scope on it and writes through it. It then reads back through the same wrapper, or through Held,
// which fetches the raw property by number and so shows what was really stored. Sub-objects such
// as tunnels and list entries are reached by a handle from their parent settings and need an
// access scope of their own. The engine callbacks are swapped for the length of each test.
class CMServerSettingsTest : public TChartsModelTest {
protected:
  void SetUp() override
  {
    TChartsModelTest::SetUp();
    Engine::RegisterServerTypes();
    // The current callbacks must be copied before the next line replaces them; taken later, the
    // copy would hold the test's own set and TearDown would restore nothing.
    FSavedCallbacks = Engine::Callbacks();
    Engine::RegisterCallbacks(&EngineCallbackSet());
  }
  void TearDown() override { Engine::RegisterCallbacks(&FSavedCallbacks); }

  // The default settings of a new connection of the kind, in a wrapper of the kind.
  template <class T>
  static TDeverirHandle NewSettings(T& wrapper, TServerKind kind)
  {
    const TDeverirHandle server = NewObject(Engine::ServerTypeOf(kind));
    // The settings object already exists as a property of the new server, so the wrapper is only
    // pointed at it. The handle is also returned, which lets a test read the same object without
    // the wrapper.
    wrapper.FCCHandle = HeldHandle(server, Engine::ServerProp::DefaultSettings);
    return wrapper.FCCHandle;
  }

  static TDeverirHandle HeldHandle(TDeverirHandle object, int32_t property)
  {
    const std::optional<Engine::TPropertyValue> value = Engine::ReadObjectProperty(object, property);
    // A property that cannot be read gives 0, the same value as no object. One that holds
    // something other than a handle makes std::get throw, which fails the test.
    return value ? std::get<Engine::THandleRef>(*value).Handle : 0;
  }

  // The optional is returned as it is: an empty one never equals a value, so a comparison with a
  // missing property fails without being dereferenced.
  static std::optional<Engine::TPropertyValue> Held(TDeverirHandle object, int32_t property)
  {
    return Engine::ReadObjectProperty(object, property);
  }

  TCCCallbackSet FSavedCallbacks{};
};

} // namespace

TEST_F(CMServerSettingsTest, EachKindReachesItsOwnNumbers)
{
  struct TCase {
    const char* Name;
    // Returns a new object that the caller owns; the loop puts it straight into a unique_ptr.
    std::function<TCMServerSettings*()> Make;
    TServerKind Kind;
    // The property numbers of this kind, with -1 for a setting the kind does not have.
    int32_t Hostname, Port;
  };
  // The same two keys lead to different places: the host name is property 18 for MySQL and 29 for
  // MongoDB. Snowflake has a host name at 25 but no port, so its 4711 must vanish and the port
  // read 0, and plain ODBC has neither.
  const TCase cases[] = {
    {"MySQL", [] { return new TCMServerSettings_MYSQL; }, TServerKind::MySql, 18, 19},
    {"MongoDB", [] { return new TCMServerSettings_MONGODB; }, TServerKind::MongoDb, 29, 31},
    {"Redis", [] { return new TCMServerSettings_REDIS; }, TServerKind::Redis, 20, 21},
    {"Snowflake", [] { return new TCMServerSettings_ODBC_SNOWFLAKE; }, TServerKind::Snowflake, 25, -1},
    {"Dameng", [] { return new TCMServerSettings_ODBC_DAMENG; }, TServerKind::Dameng, 25, 26},
    {"ODBC", [] { return new TCMServerSettings_ODBC; }, TServerKind::Odbc, -1, -1},
  };
  for (const TCase& test : cases) {
    const std::unique_ptr<TCMServerSettings> settings(test.Make());
    const TDeverirHandle handle = NewSettings(*settings, test.Kind);
    {
      const TCMReadWriteAccess access(*settings);
      // Both writes are made for every kind, also where the setting is lacking, because a write
      // without a target has to be ignored quietly.
      settings->SetString(skHostname, u"db.example.org"_s);
      settings->SetUInt(skPort, 4711);
      EXPECT_EQ(settings->Hostname(), test.Hostname < 0 ? QString() : u"db.example.org"_s) << test.Name;
      EXPECT_EQ(settings->Port(), test.Port < 0 ? 0u : 4711u) << test.Name;
    }
    if (test.Hostname >= 0)
      EXPECT_EQ(Held(handle, test.Hostname), Engine::TPropertyValue(u"db.example.org"_s)) << test.Name;
    // The stored value carries its type, so the expected number is cast to uint32_t; a plain int
    // would be a different kind of value and compare unequal.
    if (test.Port >= 0)
      EXPECT_EQ(Held(handle, test.Port), Engine::TPropertyValue(uint32_t(4711))) << test.Name;
    // A key without a mapping gives -1, and 86 has none in any kind of the table.
    EXPECT_EQ(settings->GetPropertyIndex(86), -1) << test.Name;
  }
}

TEST_F(CMServerSettingsTest, EverySecretIsStoredEnciphered)
{
  TCMServerSettings_SQLITE sqlite;
  const TDeverirHandle handle = NewSettings(sqlite, TServerKind::Sqlite);
  TCMServerSettings_REDIS redis;
  const TDeverirHandle redisHandle = NewSettings(redis, TServerKind::Redis);
  {
    const TCMReadWriteAccess access(sqlite);
    sqlite.SetPassword(u"s3cret"_s);
    // The general setter has to encipher a secret key just as the named password setter does, so
    // both ways of writing are used here.
    sqlite.SetString(skEncryptPassword, u"file key"_s);
    // The getter hands back the enciphered text, not the plain one. The comparison relies on
    // encryptStr giving the same result each time for the same input.
    EXPECT_EQ(sqlite.GetPassword(), CCDeverir->encryptStr(u"s3cret"_s));
  }
  {
    const TCMReadWriteAccess access(redis);
    redis.SetString(skSentinelPassword, u"sentinel"_s);
  }
  EXPECT_EQ(Held(handle, 19), Engine::TPropertyValue(CCDeverir->encryptStr(u"s3cret"_s)));
  EXPECT_EQ(Held(handle, 28), Engine::TPropertyValue(CCDeverir->encryptStr(u"file key"_s)));
  EXPECT_EQ(Held(redisHandle, 39), Engine::TPropertyValue(CCDeverir->encryptStr(u"sentinel"_s)));

  // The attached database's key and the SSL key password too.
  TCMServerSettingsAttachedDbEntry attached;
  {
    const TCMReadWriteAccess access(sqlite);
    // Adding the entry changes the connection's settings, so the access is on sqlite here; writing
    // the entry's own key below needs access on the entry.
    attached.FCCHandle = sqlite.AddAttachedDatabase();
  }
  ASSERT_NE(attached.FCCHandle, 0u);
  {
    const TCMReadWriteAccess access(attached);
    attached.SetEncryptPassword(u"k"_s);
  }
  EXPECT_EQ(Held(attached.FCCHandle, 3), Engine::TPropertyValue(CCDeverir->encryptStr(u"k"_s)));
}

TEST_F(CMServerSettingsTest, SubObjectsAndListsFollowTheKind)
{
  TCMServerSettings_SQLITE sqlite;
  NewSettings(sqlite, TServerKind::Sqlite);
  TCMServerSettings_REDIS redis;
  NewSettings(redis, TServerKind::Redis);
  TCMServerSettings_MYSQL mysql;
  NewSettings(mysql, TServerKind::MySql);
  {
    const TCMReadWriteAccess access(sqlite);
    // SQLite has an HTTP tunnel but no SSH tunnel, and 0 stands for a sub-object the kind lacks.
    EXPECT_EQ(sqlite.GetSSHTunnel(), 0u);
    EXPECT_NE(sqlite.GetHTTPTunnel(), 0u);
    // Lists the kind lacks are harmless to use: adding gives no entry, and reading index 0 gives 0
    // or an empty pair.
    EXPECT_EQ(sqlite.AddCustomDatabase(), 0u);
    EXPECT_EQ(sqlite.GetCustomDatabases(0), 0u);
    EXPECT_EQ(sqlite.GetSentinelAddressAtIndex(0), std::make_pair(QString(), 0u));
  }
  {
    const TCMReadWriteAccess access(mysql);
    EXPECT_NE(mysql.GetSSHTunnel(), 0u);
    EXPECT_NE(mysql.GetCompatibility(), 0u);
    // The handle that adding returns is also what removal takes, so the count goes from 0 to 1 and
    // back.
    const TDeverirHandle database = mysql.AddCustomDatabase();
    EXPECT_NE(database, 0u);
    EXPECT_EQ(mysql.GetCustomDatabaseCount(), 1u);
    mysql.RemoveCustomDatabase(database);
    EXPECT_EQ(mysql.GetCustomDatabaseCount(), 0u);
  }
  const TCMReadWriteAccess access(redis);
  redis.AddSentinelAddress(u"h1"_s, 26379);
  redis.AddSentinelAddress(u"h2"_s, 26380);
  EXPECT_EQ(redis.GetSentinelAddressCount(), 2u);
  // The two ports differ, so this shows that host and port are taken from the same position in the
  // list.
  EXPECT_EQ(redis.GetSentinelAddressAtIndex(1), std::make_pair(u"h2"_s, 26380u));
  redis.ClearSentinelAddressList();
  EXPECT_EQ(redis.GetSentinelAddressCount(), 0u);
  // The ports went with their hosts: an address added now is not paired with an old port.
  redis.AddSentinelAddress(u"h3"_s, 26390);
  EXPECT_EQ(redis.GetSentinelAddressCount(), 1u);
  // Had the old ports stayed behind, h3 would come back with 26379, the port of h1.
  EXPECT_EQ(redis.GetSentinelAddressAtIndex(0), std::make_pair(u"h3"_s, 26390u));
}

TEST_F(CMServerSettingsTest, NamedSettingsReachTheirKeys)
{
  TCMServerSettings_MONGODB mongo;
  const TDeverirHandle handle = NewSettings(mongo, TServerKind::MongoDb);
  TCMServerSettings_MYSQL mysql;
  NewSettings(mysql, TServerKind::MySql);
  const TCMReadWriteAccess access(mongo);
  mongo.SetHostname(u"db.example.com"_s);
  mongo.SetPort(27018);
  mongo.SetReplicaSetName(u"rs0"_s);
  mongo.SetConnMethod(ConnMethodReplicaSet_MONGODB);
  mongo.SetAuthMechanism(AuthMechanismX509_MONGODB);
  mongo.SetReadPreference(ReadPreferenceNearest_MONGODB);
  mongo.SetUseSRVRecord(true);
  mongo.SetServerSelectionTimeout(1500);
  // The named getter and the general one must read the same property.
  EXPECT_EQ(mongo.Hostname(), mongo.GetString(skHostname));
  EXPECT_EQ(mongo.Hostname(), u"db.example.com"_s);
  EXPECT_EQ(mongo.Port(), 27018u);
  EXPECT_EQ(mongo.ReplicaSetName(), u"rs0"_s);
  EXPECT_EQ(mongo.ConnMethod(), ConnMethodReplicaSet_MONGODB);
  // The enumerated choice is stored as a plain number, 2 for a replica set.
  EXPECT_EQ(mongo.GetInt(skConnMethod), 2);
  EXPECT_EQ(mongo.AuthMechanism(), AuthMechanismX509_MONGODB);
  EXPECT_EQ(mongo.ReadPreference(), ReadPreferenceNearest_MONGODB);
  EXPECT_TRUE(mongo.UseSRVRecord());
  EXPECT_EQ(mongo.ServerSelectionTimeout(), 1500u);
  // The property number is looked up by key, which ties the mapping to the place the value was
  // really written to.
  EXPECT_EQ(Held(handle, mongo.GetPropertyIndex(skReplicaSetName)), Engine::TPropertyValue(u"rs0"_s));
  // A setting the kind lacks reads the default and takes no write.
  mongo.SetTNS(u"orcl"_s);
  EXPECT_EQ(mongo.TNS(), QString());
  const TCMReadWriteAccess mysqlAccess(mysql);
  // The value written differs from the default, so reading Standalone below proves that MySQL
  // dropped the write.
  mysql.SetConnMethod(ConnMethodShardCluster_MONGODB);
  EXPECT_EQ(mysql.ConnMethod(), ConnMethodStandalone_MONGODB);
  // MySQL does keep this setting, which shows that its access scope accepts writes and that the
  // method above was dropped for lack of a property.
  mysql.SetUseCompression(true);
  EXPECT_TRUE(mysql.UseCompression());
}

TEST_F(CMServerSettingsTest, TunnelsSslAndListEntriesReadWhatTheyWrite)
{
  TCMServerSettings_MYSQL mysql;
  NewSettings(mysql, TServerKind::MySql);
  TCMSSHTunnel ssh;
  TCMHTTPTunnel http;
  TCMSSL ssl;
  TCMServerSettingsCustomDbEntry database;
  {
    // The handles are collected under access to the parent settings. They stay usable after this
    // scope ends, when each sub-object is opened by itself.
    const TCMReadWriteAccess access(mysql);
    ssh.FCCHandle = mysql.GetSSHTunnel();
    http.FCCHandle = mysql.GetHTTPTunnel();
    ssl.FCCHandle = mysql.GetSSL();
    database.FCCHandle = mysql.AddCustomDatabase();
  }
  ASSERT_NE(ssh.FCCHandle, 0u);
  ASSERT_NE(http.FCCHandle, 0u);
  ASSERT_NE(ssl.FCCHandle, 0u);
  {
    const TCMReadWriteAccess access(ssh);
    ssh.SetHost(u"jump.example.com"_s);
    ssh.SetPort(2222);
    ssh.SetUsername(u"user"_s);
    ssh.SetAuthenticationMethod(SSHAuthMethodPasswordAndPublicKey);
    ssh.SetSavePassphrase(true);
    ssh.SetPkeyPath(u"/home/user/.ssh/id_ed25519"_s);
    ssh.SetPassword(u"pw"_s);
    EXPECT_EQ(ssh.Host(), u"jump.example.com"_s);
    EXPECT_EQ(ssh.Port(), 2222u);
    EXPECT_EQ(ssh.Username(), u"user"_s);
    EXPECT_EQ(ssh.AuthenticationMethod(), SSHAuthMethodPasswordAndPublicKey);
    EXPECT_TRUE(ssh.SavePassphrase());
    // Only the passphrase flag was set, so a getter reading the neighbouring flag would show up
    // here.
    EXPECT_FALSE(ssh.SavePassword());
    EXPECT_EQ(ssh.PkeyPath(), u"/home/user/.ssh/id_ed25519"_s);
    EXPECT_EQ(ssh.Password(), CCDeverir->encryptStr(u"pw"_s)) << "kept enciphered";
  }
  // Read from the tunnel object itself, to show that the port went to the tunnel and not only to
  // the wrapper.
  EXPECT_EQ(Held(ssh.FCCHandle, TCMSSHTunnel::pnPort), Engine::TPropertyValue(uint32_t(2222)));
  {
    const TCMReadWriteAccess access(http);
    http.SetURL(u"https://example.com/tunnel.php"_s);
    http.SetUseProxy(true);
    http.SetHost(u"proxy.example.com"_s);
    http.SetPort(3128);
    http.SetProxyUsername(u"user"_s);
    http.SetEncodeBase64(true);
    EXPECT_EQ(http.URL(), u"https://example.com/tunnel.php"_s);
    EXPECT_TRUE(http.UseProxy());
    EXPECT_TRUE(http.EncodeBase64());
    // This flag was never written and must stay false next to the two that were set.
    EXPECT_FALSE(http.UseCA());
    EXPECT_EQ(http.Host(), u"proxy.example.com"_s);
    EXPECT_EQ(http.Port(), 3128u);
    EXPECT_EQ(http.ProxyUsername(), u"user"_s);
    EXPECT_EQ(http.Username(), QString()) << "the tunnel's own user is another property";
  }
  {
    const TCMReadWriteAccess access(ssl);
    ssl.SetUseAuthentication(true);
    ssl.SetCA(u"/etc/ssl/ca.pem"_s);
    ssl.SetCipher(u"AES256"_s);
    ssl.SetMode(u"verify-full"_s);
    ssl.SetVerifyCAName(true);
    EXPECT_TRUE(ssl.UseAuthentication());
    EXPECT_EQ(ssl.CA(), u"/etc/ssl/ca.pem"_s);
    EXPECT_EQ(ssl.Cipher(), u"AES256"_s);
    EXPECT_EQ(ssl.Mode(), u"verify-full"_s);
    EXPECT_TRUE(ssl.VerifyCAName());
    // The options left alone keep their defaults, here and for the client certificate, which
    // catches setters that write to a wrong property.
    EXPECT_FALSE(ssl.WeakCertValidation());
    EXPECT_EQ(ssl.ClientCertFile(), QString());
  }
  ASSERT_NE(database.FCCHandle, 0u);
  const TCMReadWriteAccess access(database);
  database.SetAutoOpen(true);
  EXPECT_TRUE(database.AutoOpen());
}

TEST_F(CMServerSettingsTest, SettingsSortByNameInNaturalOrder)
{
  TCMServerSettings_PGSQL a2;
  NewSettings(a2, TServerKind::PostgreSql);
  TCMServerSettings_PGSQL a10;
  NewSettings(a10, TServerKind::PostgreSql);
  // The pairs hold pointers, so the names go to the two wrappers declared above and not to copies.
  for (auto [wrapper, name] : {std::pair{&a2, u"a2"_s}, std::pair{&a10, u"a10"_s}}) {
    const TCMReadWriteAccess access(*wrapper);
    wrapper->SetName(name);
  }
  TCMBase other;
  {
    // Both wrappers are kept open for reading while they are compared, since each name lives in
    // its own settings object.
    const TCMReadAccess first(a2);
    const TCMReadAccess second(a10);
    // Natural order puts a2 before a10, where plain text order would do the opposite.
    EXPECT_LT(a2.compareWith(&a10, TLvMainColumn(0)), 0);
    // A wrapper that is no settings object compares as equal.
    EXPECT_EQ(a2.compareWith(&other, TLvMainColumn(0)), 0);
  }
}

// The compatibility options of a connection: MySQL keeps every override but the server version,
// Redis only the server version, and a kind without any reads defaults and keeps no write.
TEST_F(CMServerSettingsTest, CompatibilityOptionsFollowTheKind)
{
  struct TCase {
    const char* Name;
    std::function<TCMServerSettings*()> Make;
    TServerKind Kind;
    // Kept apart from Kind because the last row opens the sub-object of a MySQL connection with
    // the wrapper chosen for ccPGSQL.
    TCCConnType ConnType;
    bool KeepsMySqlOptions, KeepsServerVersion;
  };
  const TCase cases[] = {
    {"MySQL", [] { return new TCMServerSettings_MYSQL; }, TServerKind::MySql, ccMYSQL, true, false},
    {"Redis", [] { return new TCMServerSettings_REDIS; }, TServerKind::Redis, ccREDIS, false, true},
    // The sub-object of a MySQL connection under the wrapper of a kind that keeps nothing.
    {"another kind", [] { return new TCMServerSettings_MYSQL; }, TServerKind::MySql, ccPGSQL, false, false},
  };
  for (const TCase& test : cases) {
    const std::unique_ptr<TCMServerSettings> settings(test.Make());
    NewSettings(*settings, test.Kind);
    TDeverirHandle compatibilityHandle = 0;
    {
      const TCMReadAccess access(*settings);
      compatibilityHandle = settings->GetCompatibility();
    }
    // Every row needs a real sub-object; without one the defaults read below would prove nothing.
    ASSERT_NE(compatibilityHandle, 0u) << test.Name;
    // The connection type alone picks the wrapper class; the handle says which stored object it
    // works on.
    const std::unique_ptr<TCMServerCompatibility> compatibility =
      NewServerCompatibility(test.ConnType, compatibilityHandle);
    const bool mysql = test.KeepsMySqlOptions;
    {
      const TCMReadWriteAccess access(*compatibility);
      // All options are written for every row, with values that differ from the defaults, so that
      // a dropped write can be told from a kept one.
      compatibility->SetOverrideSQLMode(true);
      compatibility->SetSQLMode(u"ANSI_QUOTES"_s);
      compatibility->SetLowerCaseTableNames(2);
      compatibility->SetIsSupportNDB(true);
      compatibility->SetDatabaseListingMethod(ServerDatabaseListingMethodInformationSchema_MYSQL);
      compatibility->SetViewListingMethod(ServerViewListingMethodShowFullTablesStatement_MYSQL);
      compatibility->SetOverrideServerVersion(true);
      compatibility->SetServerVersion(70200);
      EXPECT_EQ(compatibility->OverrideSQLMode(), mysql) << test.Name;
      EXPECT_EQ(compatibility->SQLMode(), mysql ? u"ANSI_QUOTES"_s : QString()) << test.Name;
      // MySQL gives back the 2 written above, while the other two rows give 0.
      EXPECT_EQ(compatibility->LowerCaseTableNames(), mysql ? 2 : 0) << test.Name;
      EXPECT_EQ(compatibility->IsSupportNDB(), mysql) << test.Name;
      // False even for MySQL: switching on NDB support does not switch on its override, which is a
      // separate option.
      EXPECT_FALSE(compatibility->OverrideIsSupportNDB()) << test.Name;
      EXPECT_EQ(compatibility->DatabaseListingMethod(),
                mysql ? ServerDatabaseListingMethodInformationSchema_MYSQL : ServerDatabaseListingMethodDefault_MYSQL)
        << test.Name;
      EXPECT_EQ(compatibility->ViewListingMethod(),
                mysql ? ServerViewListingMethodShowFullTablesStatement_MYSQL : ServerViewListingMethodDefault_MYSQL)
        << test.Name;
      EXPECT_EQ(compatibility->OverrideServerVersion(), test.KeepsServerVersion) << test.Name;
      // Here the roles turn round: Redis returns 70200, and MySQL, which kept everything else,
      // returns 0.
      EXPECT_EQ(compatibility->ServerVersion(), test.KeepsServerVersion ? 70200 : 0) << test.Name;
    }
    // What a wrapper does not keep it never wrote: the MySQL reading of the same object.
    const std::unique_ptr<TCMServerCompatibility> asMySql = NewServerCompatibility(ccMYSQL, compatibilityHandle);
    const TCMReadAccess mysqlAccess(*asMySql);
    // In the last row an empty text shows that the ccPGSQL wrapper left the object untouched; had
    // it merely hidden the value, the MySQL wrapper would find ANSI_QUOTES here.
    EXPECT_EQ(asMySql->SQLMode(), mysql ? u"ANSI_QUOTES"_s : QString()) << test.Name;
  }
  // MariaDB settings have no compatibility sub-object.
  TCMServerSettings_MARIADB mariadb;
  NewSettings(mariadb, TServerKind::MariaDb);
  const TCMReadAccess access(mariadb);
  EXPECT_EQ(mariadb.GetCompatibility(), 0u);
}
