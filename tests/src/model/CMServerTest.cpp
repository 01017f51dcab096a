// Connections through their wrappers: what a saved SQLite connection caches of its settings, its
// icons and type text, its label colour on every kind, the order of connections in lists, the
// settings lines of every kind, a Dameng server's state, a Redis cluster's nodes, the file
// server of a file data source and its import session, and the texts of code pages.
#include "model/CMChartsFileServer.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CMServerSettings.h"
#include "model/ConnectionKinds.h"
#include "FetchedWrapper.h"

#include "libs/engine/SavedConnections.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServers.h"
#include "store/EngineObjects.h"
#include "store/EngineMiscLists.h"
#include "store/EngineObjectTypes.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

class CMServerTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterServerObjectTypeRows();
    RegisterChartsObjectTypeRows();
  }
  void TearDown() override
  {
    UnregisterChartsObjectTypeRows();
    UnregisterServerObjectTypeRows();
  }

  // A file server as a charts workspace hands one out: a connection's names, version, cloud state
  // and settings, with the source file and its kind.
  static TDeverirHandle NewFileServer(const QString& name, int32_t fileType)
  {
    // The engine's own file connection: an SQLite connection that knows its file.
    Engine::RegisterServerTypes();
    const TDeverirHandle handle =
      Engine::CreateObject(Engine::TObjectType(int32_t(TCMObjectType::ChartsFileServer)), CCDeverir->getContext());
    Engine::TObjectWriter writer(handle);
    writer.Set(0, name);
    writer.Set(2, name);
    writer.Set(44, u"sales.db"_s);
    writer.Set(46, u"/home/user/sales.parquet"_s);
    writer.Set(47, fileType);
    return handle;
  }

  QTemporaryDir FFolder;
  TFacadeContext FFacade;
  SavedConnections FConnections;
};

TEST_F(CMServerTest, ASavedSqliteConnectionShowsItsFileProfileAndIcons)
{
  const QString file = FFolder.filePath(u"sales.sqlite"_s);
  const TDeverirHandle handle = FConnections.Add(Engine::TServerKind::Sqlite, u"Sales"_s, {.Database = file});
  TCMServer_SQLITE* server = ExpectedFetchedWrapper<TCMServer_SQLITE>(handle);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->FName_Cache, u"Sales"_s);
  EXPECT_EQ(server->FDatabaseFile_Cache, file);
  EXPECT_EQ(server->FProfileName_Cache, u"Main Profile"_s);
  EXPECT_TRUE(server->FDefaultProfileActive_Cache);
  EXPECT_EQ(server->FLabelColor_Cache, clNoLabelColor);
  EXPECT_EQ(server->GetObjectTypeString(), u"SQLite"_s);
  EXPECT_EQ(server->GetImageIndex(), 449);
  EXPECT_EQ(server->GetImage64Str(), u"SQLITE_OFF_64"_s);
  server->SetStatus(ssOpened);
  EXPECT_EQ(server->GetImageIndex(), 450);
  EXPECT_EQ(server->GetImage64Str(), u"SQLITE_ON_64"_s);
  EXPECT_EQ(server->GetImageOverlayIndex(), -1);
  QString line = u"--"_s;
  EXPECT_TRUE(server->SubObjectPropertyHandle(22, int32_t(TCMObjectType::ServerSettings_SQLITE), line));
  EXPECT_EQ(line, file);
}

TEST_F(CMServerTest, TheLabelColourIsReadOnEveryKindAndFollowsTheTheme)
{
  struct TCase {
    Engine::TServerKind Kind;
    uint32_t Stored; // 0xRRGGBBAA
    TColor Expected;
  };
  const TCase cases[] = {
    {Engine::TServerKind::MySql, 0xFF9D9D00, 0xB4B4FF},      // a family colour shows as its light value
    {Engine::TServerKind::PostgreSql, 0x56341200, 0x123456}, // any other as it is
    {Engine::TServerKind::MariaDb, 0, clNoLabelColor},
    {Engine::TServerKind::Sqlite, 0x964B46FF, 0xB4B4FF}, // the dark value shows as the light one
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Stored);
    const TDeverirHandle handle = FConnections.Add(test.Kind, u"Coloured"_s, {});
    Engine::TObjectWriter(handle).Set(Engine::ServerProp::LabelColor, test.Stored);
    TCMServer* server = ExpectedFetchedWrapper<TCMServer>(handle);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->FLabelColor_Cache, test.Expected);
  }
  EXPECT_EQ(ThemedLabelColor(0x9D9DFF, true), 0x464B96u);
  EXPECT_EQ(ThemedLabelColor(0x8C7364, false), 0xE1D7C8u);
}

TEST_F(CMServerTest, ConnectionsSortByKindProductAndNameInNaturalOrder)
{
  const TDeverirHandle second = FConnections.Add(Engine::TServerKind::Sqlite, u"server10"_s, {});
  const TDeverirHandle first = FConnections.Add(Engine::TServerKind::Sqlite, u"server2"_s, {});
  const TDeverirHandle postgres = FConnections.Add(Engine::TServerKind::PostgreSql, u"zz"_s, {});
  TCMServer* a = ExpectedFetchedWrapper<TCMServer>(first);
  TCMServer* b = ExpectedFetchedWrapper<TCMServer>(second);
  TCMServer* pg = ExpectedFetchedWrapper<TCMServer>(postgres);
  ASSERT_TRUE(a && b && pg);
  EXPECT_LT(a->compareWith(b, loNone), 0);
  EXPECT_GT(b->compareWith(a, loNone), 0);
  EXPECT_LT(pg->compareWith(a, loNone), 0); // PostgreSQL before SQLite, whatever the names
  EXPECT_EQ(a->compareWith(nullptr, loNone), 0);

  struct TRank {
    TCCConnType Type;
    int32_t Provider;
    int32_t Rank;
  };
  const TRank ranks[] = {
    {ccSNOWFLAKE, 0, 12}, {ccPGSQL, 2, 14},  {ccREDIS, 8, 15}, {ccPGSQL, 13, 17}, {ccMYSQL, 10, 18},
    {ccDAMENG, 0, 19},    {ccMYSQL, 14, 20}, {ccMSSQL, 0, 3},  {ccORA, 0, 4},     {ccPGSQL, 17, 24},
  };
  for (const TRank& rank : ranks)
    EXPECT_EQ(ServerSortRank(rank.Type, rank.Provider), rank.Rank) << rank.Type << "/" << rank.Provider;
}

TEST_F(CMServerTest, AFileServerShowsItsFilesKindOpenOrClosedAndNoSettingsLines)
{
  const TDeverirHandle handle = NewFileServer(u"Sales"_s, ImportTypeParquet);
  TCMBase* made = ObtainCMBase(handle, true);
  ASSERT_NE(dynamic_cast<TCMChartsFileServer*>(made), nullptr);
  auto* server = static_cast<TCMChartsFileServer*>(made);
  // Before the first fetch: a text file, no source.
  EXPECT_EQ(server->FFileType_Cache, ImportTypeText);
  EXPECT_TRUE(server->FSourceFile_Cache.isEmpty());
  {
    const TCMReadAccess access(*server);
    server->fetchProperties();
    EXPECT_EQ(server->FileDatabaseName(), u"sales.db"_s);
    EXPECT_EQ(server->Import(), 0u);
  }
  EXPECT_EQ(server->FName_Cache, u"Sales"_s);
  EXPECT_EQ(server->FSourceFile_Cache, u"/home/user/sales.parquet"_s);
  EXPECT_EQ(server->FFileType_Cache, ImportTypeParquet);

  struct TCase {
    TCCHolderStatus Status;
    const char* Image64;
  };
  const TCase cases[] = {{ssClosed, "SQLITE_OFF_64"}, {ssOpened, "SQLITE_ON_64"}, {ssClosing, "SQLITE_ON_64"}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Image64);
    server->SetStatus(test.Status);
    EXPECT_EQ(server->GetImageIndex(), GetFileTypeImageIndex(ImportTypeParquet));
    EXPECT_EQ(server->GetImage64Str(), QString::fromLatin1(test.Image64));
    EXPECT_EQ(server->GetImagePaneStr(), u"INFO_PANE_CONN_SQLITE"_s);
  }
  EXPECT_GE(server->GetImageIndex(), 0);

  // The settings lines an SQLite connection lists stay as the pane gives them.
  for (const int32_t line : {0, 18, 22}) {
    QString text = u"--"_s;
    EXPECT_TRUE(server->SubObjectPropertyHandle(line, int32_t(TCMObjectType::ServerSettings_SQLITE), text));
    EXPECT_EQ(text, u"--"_s) << line;
  }

  // A kind outside the import types has no icon.
  const TDeverirHandle odd = NewFileServer(u"Odd"_s, 12);
  auto* oddServer = dynamic_cast<TCMChartsFileServer*>(ObtainCMBase(odd, true));
  ASSERT_NE(oddServer, nullptr);
  {
    const TCMReadAccess access(*oddServer);
    oddServer->fetchProperties();
  }
  EXPECT_EQ(oddServer->GetImageIndex(), -1);
}

// An import session read through its wrapper: its file server, and the import form service its
// store holds; nil when it holds none or the service has gone. The service is an item of its own
// apart from the file server, so that reading the wrong property or the wrong kind of value shows.
TEST_F(CMServerTest, AnImportSessionGivesItsFileServerAndTheFormServiceItHolds)
{
  using enum Engine::TPropertyKind;
  const auto session = int32_t(TCMObjectType::ChartsDataSourceImportFileSession);
  Engine::RegisterObjectType(session, {{0, {Handle}}, {1, {Interface}}});
  ASSERT_EQ(ObtainClassForObjectType(session), TCMBaseClass::Of<TCMChartsDataSourceImportFileSession>());
  const TDeverirHandle fileServer = NewFileServer(u"Sales"_s, ImportTypeCSV);
  struct TCase {
    const char* Name;
    bool Held;
    bool Gone;
  };
  for (const TCase& c : {TCase{"none", false, false}, TCase{"held", true, false}, TCase{"gone", true, true}}) {
    SCOPED_TRACE(c.Name);
    const TDeverirHandle service = Engine::AddItem(std::make_shared<Engine::TEngineItem>());
    const TDeverirHandle handle = Engine::CreateObject(Engine::TObjectType(session), CCDeverir->getContext());
    Engine::WriteObjectValue(handle, 0, Engine::THandleRef{fileServer});
    if (c.Held)
      Engine::WriteObjectValue(handle, 1, Engine::TInterfaceRef{service});
    if (c.Gone)
      Engine::TakeItem(service);
    // Made for a moment on the handle, as the forms do, outside the registry.
    TCMChartsDataSourceImportFileSession wrapper;
    wrapper.setCCHandle(handle);
    const TCMReadAccess access(wrapper);
    EXPECT_EQ(wrapper.FileServer(), fileServer);
    EXPECT_EQ(wrapper.ImportFormService(), c.Held && !c.Gone ? service : 0u);
    EXPECT_EQ(ObtainCMBase(handle, false), nullptr);
    Engine::TakeItem(service);
  }
}

TEST(CodePageToDisplayText, KnownUnknownAndAutomatic)
{
  struct TCase {
    uint32_t CodePage;
    const char* Text;
  };
  const TCase cases[] = {
    {0, "Auto"},      {65001, "65001 (UTF-8)"}, {870, "870 (IBM EBCDIC - Multilingual/ROECE (Latin-2))"},
    {12345, "12345"}, {20949, "20949"}, // listed without words: the number alone, not "20949 ()"
  };
  for (const TCase& test : cases)
    EXPECT_EQ(CodePageToDisplayText(test.CodePage), QString::fromLatin1(test.Text));
}

TEST_F(CMServerTest, HostKindsShowTheirSettingsLines)
{
  const TDeverirHandle mysql =
    FConnections.Add(Engine::TServerKind::MySql, u"Shop"_s,
                     {.Host = u"db.example.org"_s, .Port = 3307, .User = u"ann"_s, .Password = {}, .Database = {}});
  TCMServer_MYSQL* server = ExpectedFetchedWrapper<TCMServer_MYSQL>(mysql);
  ASSERT_NE(server, nullptr);
  const auto line = [](TCMServer* s, int32_t number, TCMObjectType settings) {
    QString text = u"unchanged"_s;
    EXPECT_TRUE(s->SubObjectPropertyHandle(number, int32_t(settings), text));
    return text;
  };
  const TCMObjectType mysqlSettings = TCMObjectType::ServerSettings_MYSQL;
  EXPECT_EQ(line(server, 0, mysqlSettings), u"Main Profile"_s);
  EXPECT_EQ(line(server, 18, mysqlSettings), u"db.example.org"_s);
  EXPECT_EQ(line(server, 19, mysqlSettings), u"3307"_s);
  EXPECT_EQ(line(server, 20, mysqlSettings), u"ann"_s);
  EXPECT_EQ(line(server, 25, mysqlSettings), u"Auto"_s);
  EXPECT_EQ(line(server, 26, mysqlSettings), u"--"_s);
  EXPECT_EQ(line(server, 21, mysqlSettings), u"unchanged"_s);
  EXPECT_EQ(line(server, 18, TCMObjectType::ServerSettings_PGSQL), u"unchanged"_s);

  const TDeverirHandle pg = FConnections.Add(
    Engine::TServerKind::PostgreSql, u"Stock"_s,
    {.Host = u"pg.example.org"_s, .Port = 5433, .User = u"bob"_s, .Password = {}, .Database = u"stock"_s});
  TCMServer_PGSQL* postgres = ExpectedFetchedWrapper<TCMServer_PGSQL>(pg);
  ASSERT_NE(postgres, nullptr);
  const TCMObjectType pgSettings = TCMObjectType::ServerSettings_PGSQL;
  EXPECT_EQ(line(postgres, 19, pgSettings), u"5433"_s);
  EXPECT_EQ(line(postgres, 21, pgSettings), u"bob"_s);
  EXPECT_EQ(line(postgres, 26, pgSettings), u"stock"_s);
}

// A GaussDB-family connection lists its member hosts on the settings pane, one "host:port" line
// each; a plain PostgreSQL connection has no member line even when its settings hold members.
TEST_F(CMServerTest, ClusterConnectionsShowTheirMemberHosts)
{
  struct TCase {
    int32_t Provider;
    const char16_t* Expected;
  };
  for (const TCase& test : {TCase{9, u"node-1:8000\r\nnode-2:8001"}, TCase{0, u""}}) {
    const TDeverirHandle handle =
      FConnections.Add(Engine::TServerKind::PostgreSql, u"Cluster"_s,
                       {.Host = u"node-1"_s, .Port = 8000, .User = u"ann"_s, .Password = {}, .Database = {}});
    TCMServer_PGSQL* server = ExpectedFetchedWrapper<TCMServer_PGSQL>(handle);
    ASSERT_NE(server, nullptr);
    TCMServerSettings_PGSQL settings;
    {
      const TCMReadAccess access(*server);
      settings.setCCHandle(server->getServerSettings());
    }
    {
      const TCMReadWriteAccess access(settings);
      settings.SetInt(skServiceProvider, test.Provider);
      for (const auto& [host, port] : {std::pair{u"node-1"_s, 8000u}, std::pair{u"node-2"_s, 8001u}}) {
        TCMServerSettingsMemberEntry entry;
        entry.setCCHandle(settings.AddMemberEntry());
        const TCMReadWriteAccess entryAccess(entry);
        entry.writeString(TCMServerSettingsMemberEntry::pnHostname, host, -1);
        entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, port, -1);
      }
    }
    ASSERT_NE(ExpectedFetchedWrapper<TCMServer_PGSQL>(handle), nullptr);
    QString line = u"unchanged"_s;
    EXPECT_TRUE(server->SubObjectPropertyHandle(20, int32_t(TCMObjectType::ServerSettings_PGSQL), line));
    EXPECT_EQ(line, QString::fromUtf16(test.Expected)) << test.Provider;
  }
}

namespace {

// A connection's settings in the wrapper of their kind, for a test to write what the connection
// dialog would.
void WriteSettings(TCMServer& server, const std::function<void(TCMServerSettings&)>& write)
{
  TDeverirHandle active = 0;
  {
    const TCMReadAccess access(server);
    active = server.getServerSettings();
  }
  auto* settings = dynamic_cast<TCMServerSettings*>(ObtainCMBase(active, true));
  ASSERT_NE(settings, nullptr);
  const TCMReadWriteAccess access(*settings);
  write(*settings);
}

QString SettingsLine(TCMServer& server, int32_t number, int32_t identifier)
{
  QString text = u"unchanged"_s;
  EXPECT_TRUE(server.SubObjectPropertyHandle(number, identifier, text));
  return text;
}

} // namespace

// Each kind's settings pane shows its own lines: the host, port and user under the kind's own
// numbers, its choices as words, and nothing for a number it does not show.
TEST_F(CMServerTest, EveryKindShowsItsOwnSettingsLines)
{
  using enum Engine::TServerKind;
  struct TLine {
    int32_t Number;
    const char16_t* Text;
  };
  struct TCase {
    const char* Name;
    Engine::TServerKind Kind;
    uint32_t Port;
    std::function<void(TCMServerSettings&)> Write;
    std::vector<TLine> Lines;
  };
  const TCase cases[] = {
    {"Oracle",
     Oracle,
     1521,
     [](TCMServerSettings& s) {
       s.SetInt(skConnectionMode, 1);
       s.SetString(skServiceName, u"ORCLPDB"_s);
       s.SetInt(skConnectionRole, 1);
       s.SetBool(skUseOSAuthentication, true);
     },
     {{0, u"Main Profile"},
      {18, u"db1"},
      {19, u"1521"},
      {20, u"user"},
      {23, u"TNS"},
      {25, u"ORCLPDB"},
      {27, u"SYSDBA"},
      {30, u"Yes"},
      {21, u"unchanged"}}},
    {"Oracle, a role outside the list", Oracle, 1521, [](TCMServerSettings& s) { s.SetInt(skConnectionRole, 3); },
     {{23, u"Basic"}, {27, u""}, {30, u"No"}}},
    {"SQL Server on the default port", SqlServer, 1433,
     [](TCMServerSettings& s) { s.SetInt(skAuthenticationType, 3); },
     {{18, u"db1"}, {25, u"Active Directory - Integrated"}, {21, u"user"}, {19, u"unchanged"}}},
    {"SQL Server on the default port given by the user", SqlServer, 1433,
     [](TCMServerSettings& s) {
       s.SetBool(skPortSpecified, true);
       s.SetInt(skAuthenticationType, 5);
     },
     {{18, u"db1,1433"}, {25, u""}}},
    {"SQL Server on another port", SqlServer, 1500, [](TCMServerSettings&) {},
     {{18, u"db1,1500"}, {25, u"SQL Server Authentication"}}},
    {"MongoDB replica set through SRV records",
     MongoDb,
     27017,
     [](TCMServerSettings& s) {
       s.SetInt(skConnMethod, 2);
       s.SetBool(skUseSRVRecord, true);
       s.SetInt(skAuthMechanism, 2);
       s.SetString(skKerberosServiceName, u"mongodb"_s);
       for (const auto& [host, port] : {std::pair{u"node-1"_s, 27017u}, std::pair{u"node-2"_s, 27018u}}) {
         TCMServerSettingsMemberEntry entry;
         entry.setCCHandle(s.AddMemberEntry());
         const TCMReadWriteAccess entryAccess(entry);
         entry.writeString(TCMServerSettingsMemberEntry::pnHostname, host, -1);
         entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, port, -1);
       }
     },
     {{24, u"Replica Set (SRV)"},
      {29, u"db1"},
      {31, u"27017"},
      {32, u"node-1:27017\r\nnode-2:27018"},
      {18, u"Kerberos"},
      {33, u"user"},
      {22, u"mongodb"}}},
    {"MongoDB standalone with a password", MongoDb, 27017, [](TCMServerSettings& s) { s.SetInt(skAuthMechanism, 1); },
     {{24, u"Standalone"}, {18, u"Password"}, {22, u""}}},
    {"Redis cluster through sentinels",
     Redis,
     6379,
     [](TCMServerSettings& s) {
       s.SetInt(skRedisConnectionType, 1);
       s.SetInt(skRedisConnectionRole, 1);
       s.SetInt(skAuthenticationMode, 2);
       s.SetInt(skSentinelAuthenticationMode, 1);
       s.SetString(skSentinelUsername, u"watcher"_s);
       s.SetString(skSentinelHostnameMain, u"sentinel-1"_s);
       s.SetUInt(skSentinelPortMain, 26379);
       s.SetString(skSentinelMasterName, u"primary"_s);
       s.AddSentinelAddress(u"sentinel-1"_s, 26379);
       s.AddSentinelAddress(u"sentinel-2"_s, 26380);
     },
     {{0, u"Main Profile"},
      {18, u"Cluster"},
      {19, u"Replica"},
      {43, u"sentinel-1:26379\r\nsentinel-2:26380"},
      {41, u"sentinel-1"},
      {42, u"26379"},
      {37, u"Password"},
      {38, u"watcher"},
      {47, u"primary"},
      {20, u"db1"},
      {21, u"6379"},
      {22, u"Username & Password"},
      {23, u"user"}}},
    {"Redis standalone", Redis, 6379, [](TCMServerSettings&) {},
     {{18, u"Standalone"}, {19, u"Master"}, {22, u"None"}, {43, u""}}},
    {"Snowflake",
     Snowflake,
     0,
     [](TCMServerSettings& s) {
       s.SetString(skHostname, u"account.example.com"_s);
       s.SetString(skWarehouseName, u"REPORTING_WH"_s);
       s.SetString(skConnectionRole_SNOWFLAKE, u"ANALYST"_s);
     },
     {{0, u"Main Profile"}, {25, u"account.example.com"}, {31, u"REPORTING_WH"}, {30, u"ANALYST"}, {20, u"user"}}},
    {"Dameng", Dameng, 5236, [](TCMServerSettings&) {}, {{0, u"Main Profile"}, {25, u"db1"}, {20, u"user"}, {26, u"unchanged"}}},
    {"ODBC", Odbc, 0, [](TCMServerSettings& s) { s.SetString(skDataSourceName, u"Warehouse DSN"_s); },
     {{19, u"Warehouse DSN"}, {20, u"user"}, {0, u"unchanged"}}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const TDeverirHandle handle = FConnections.Add(
      test.Kind, QString::fromLatin1(test.Name),
      {.Host = u"db1"_s, .Port = test.Port, .User = u"user"_s, .Password = {}, .Database = {}});
    auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(handle, true));
    ASSERT_NE(server, nullptr);
    WriteSettings(*server, test.Write);
    ASSERT_NE(ExpectedFetchedWrapper<TCMServer>(handle), nullptr);
    const int32_t identifier = Engine::SettingsTypeOf(test.Kind);
    for (const TLine& line : test.Lines)
      EXPECT_EQ(SettingsLine(*server, line.Number, identifier), QString::fromUtf16(line.Text)) << line.Number;
    // Another kind's lines are not this one's.
    EXPECT_EQ(SettingsLine(*server, 0, int32_t(TCMObjectType::ServerSettings_SQLITE)), u"unchanged"_s);
  }
}

// A connection's large picture follows its provider and its state: opening still shows it closed,
// closing still open; the pane picture is the provider's. A Redis connection of the plain product
// and one of a hosted service differ.
TEST_F(CMServerTest, TheLargePictureFollowsTheProviderAndTheState)
{
  using enum Engine::TServerKind;
  const struct {
    Engine::TServerKind Kind;
    int32_t Provider;
    TCCHolderStatus Status;
    const char16_t* Picture;
    const char16_t* Pane;
  } cases[] = {
    {MySql, 12, ssOpened, u"ALIBABA_CLOUD_MYSQL_ON_64", u"INFO_PANE_CONN_ALIBABA"},
    {MySql, 12, ssClosed, u"ALIBABA_CLOUD_OFF_64", u"INFO_PANE_CONN_ALIBABA"},
    {MySql, 12, ssOpening, u"ALIBABA_CLOUD_OFF_64", u"INFO_PANE_CONN_ALIBABA"},
    {MySql, 12, ssClosing, u"ALIBABA_CLOUD_MYSQL_ON_64", u"INFO_PANE_CONN_ALIBABA"},
    {PostgreSql, 13, ssOpened, u"OPENGAUSS_ON_64", u"INFO_PANE_CONN_OPENGAUSS"},
    {Oracle, 4, ssClosed, u"ALIBABA_CLOUD_OFF_64", u"INFO_PANE_CONN_ALIBABA"},
    {SqlServer, 6, ssOpened, u"GOOGLE_CLOUD_SQL_SERVER_ON_64", u"INFO_PANE_CONN_GOOGLE"},
    {MongoDb, 5, ssOpened, u"AMAZON_DOCUMENTDB_ON_64", u"INFO_PANE_CONN_AMAZON"},
    {Redis, 4, ssOpened, u"REDIS_ON_64", u"INFO_PANE_CONN_REDIS"},
    {Redis, 8, ssClosed, u"MICROSOFT_GARNET_OFF_64", u"INFO_PANE_CONN_GARNET"},
    {MariaDb, 3, ssOpened, u"MICROSOFT_AZURE_MARIADB_ON_64", u"INFO_PANE_CONN_AZURE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Picture).toStdString());
    const TDeverirHandle handle = FConnections.Add(c.Kind, u"Hosted"_s, {});
    auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(handle, true));
    ASSERT_NE(server, nullptr);
    WriteSettings(*server, [&](TCMServerSettings& s) { s.SetInt(skServiceProvider, c.Provider); });
    ASSERT_EQ(ExpectedFetchedWrapper<TCMServer>(handle), server);
    server->SetStatus(c.Status);
    EXPECT_EQ(server->GetImage64Str(), QString::fromUtf16(c.Picture));
    EXPECT_EQ(server->GetImagePaneStr(), QString::fromUtf16(c.Pane));
  }
}

// A Dameng server's state line: "--" while closed; open, its state (only mount, open and suspend
// are named), its role and whether it keeps an archive log.
TEST_F(CMServerTest, ADamengServerShowsItsDatabaseStateWhileOpen)
{
  struct TCase {
    TCCHolderStatus Status;
    int32_t State, Role;
    bool Archive;
    const char16_t* Text;
  };
  const TCase cases[] = {
    {ssOpened, DatabaseStatusOpen_DAMENG, DatabaseRolePrimary_DAMENG, true, u"Open, Primary, Archive Log"},
    {ssOpened, DatabaseStatusStartup_DAMENG, DatabaseRoleNormal_DAMENG, false, u"Normal, No Archive Log"},
    {ssOpened, DatabaseStatusMount_DAMENG, DatabaseRoleStandby_DAMENG, false, u"Mount, Standby, No Archive Log"},
    {ssOpened, DatabaseStatusSuspend_DAMENG, DatabaseRoleNormal_DAMENG, true, u"Suspend, Normal, Archive Log"},
    {ssClosed, DatabaseStatusOpen_DAMENG, DatabaseRolePrimary_DAMENG, true, u"--"},
    {ssOpening, DatabaseStatusOpen_DAMENG, DatabaseRolePrimary_DAMENG, true, u"--"},
  };
  for (const TCase& test : cases) {
    const TDeverirHandle handle = FConnections.Add(Engine::TServerKind::Dameng, u"Ledger"_s,
                                                   {.Host = u"db1"_s, .Port = 5236, .User = u"user"_s, .Password = {}, .Database = {}});
    {
      Engine::TObjectWriter writer(handle);
      writer.Set(43, test.State);
      writer.Set(44, test.Role);
      writer.Set(45, test.Archive);
    }
    auto* server = ExpectedFetchedWrapper<TCMServer_DAMENG>(handle);
    ASSERT_NE(server, nullptr);
    server->SetStatus(test.Status);
    EXPECT_EQ(server->DatabaseStatus_Cache(), test.State);
    EXPECT_EQ(SettingsLine(*server, 43, int32_t(TCMObjectType::Server_DAMENG)), QString::fromUtf16(test.Text))
      << test.State << " " << test.Role;
    EXPECT_EQ(SettingsLine(*server, 44, int32_t(TCMObjectType::Server_DAMENG)), u"unchanged"_s);
  }
}

// The nodes of a Redis cluster come from the core library's list, only while a cluster
// connection is open; each fetch replaces the list whole.
TEST_F(CMServerTest, ARedisClusterListsItsNodesOnlyWhileOpen)
{
  Engine::TMiscItems served{{u"10.0.0.1:7000 master"_s, 1}, {u"10.0.0.2:7001 replica"_s, 2}};
  Engine::RegisterMiscList(Engine::TMiscListFamily::List, MiscClusterServerNodeInfo_REDIS,
                           [&served](TDeverirHandle, const void*, bool) { return served; });
  struct TCase {
    int32_t Type;
    TCCHolderStatus Status;
    bool Listed;
  };
  for (const TCase& test : {TCase{ConnectionTypeCluster_REDIS, ssOpened, true},
                            TCase{ConnectionTypeCluster_REDIS, ssClosed, false},
                            TCase{ConnectionTypeStandalone_REDIS, ssOpened, false}}) {
    const TDeverirHandle handle =
      FConnections.Add(Engine::TServerKind::Redis, u"Cache"_s, {.Host = u"db1"_s, .Port = 7000, .User = {}, .Password = {}, .Database = {}});
    auto* server = dynamic_cast<TCMServer_REDIS*>(ObtainCMBase(handle, true));
    ASSERT_NE(server, nullptr);
    WriteSettings(*server, [&](TCMServerSettings& s) { s.SetInt(skRedisConnectionType, test.Type); });
    ASSERT_NE(ExpectedFetchedWrapper<TCMServer_REDIS>(handle), nullptr);
    server->SetStatus(test.Status);
    server->fetchClusterNodeInfo();
    const TStringItems expected{{u"10.0.0.1:7000 master"_s, 1}, {u"10.0.0.2:7001 replica"_s, 2}};
    EXPECT_EQ(server->RedisClusterNodeList(), test.Listed ? expected : TStringItems()) << test.Type;
    if (test.Listed) {
      served = {{u"10.0.0.3:7002 master"_s, 3}};
      server->fetchClusterNodeInfo();
      EXPECT_EQ(server->RedisClusterNodeList(), (TStringItems{{u"10.0.0.3:7002 master"_s, 3}}));
      served = {{u"10.0.0.1:7000 master"_s, 1}, {u"10.0.0.2:7001 replica"_s, 2}};
    }
  }
  Engine::UnregisterMiscList(Engine::TMiscListFamily::List, MiscClusterServerNodeInfo_REDIS);
}

// A Snowflake connection shown among an object's ancestors adds the warehouse and the role in
// use, "--" for one it has none of; its pictures never depend on a provider.
TEST_F(CMServerTest, ASnowflakeConnectionAddsItsWarehouseAndRoleLines)
{
  const TDeverirHandle handle = FConnections.Add(Engine::TServerKind::Snowflake, u"Reports"_s,
                                                 {.Host = u"account.example.com"_s, .Port = 0, .User = u"user"_s, .Password = {}, .Database = {}});
  Engine::TObjectWriter(handle).Set(46, u"REPORTING_WH"_s);
  auto* server = ExpectedFetchedWrapper<TCMServer_SNOWFLAKE>(handle);
  ASSERT_NE(server, nullptr);
  TCMInfoLines lines;
  server->getResourceIconSubInfo(lines);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].Text, u"-INFO_PANE_WAREHOUSE|Warehouse=REPORTING_WH"_s);
  EXPECT_EQ(lines[1].Text, u"-INFO_PANE_ROLE|Role=--"_s);
  EXPECT_EQ(server->FServiceProvider_Cache, 0);
  EXPECT_EQ(server->GetImagePaneStr(), u"INFO_PANE_CONN_SNOWFLAKE"_s);
}

// A cloud connection carries the worst state of its setting profiles: a conflict wins over a
// pending change, which wins over ready; the overlay shows it while the connection itself is ready.
TEST_F(CMServerTest, ACloudConnectionShowsTheWorstStateOfItsProfiles)
{
  using enum TCMCloudSyncStatus;
  struct TCase {
    bool Cloud;
    std::vector<TCMCloudSyncStatus> Profiles;
    TCMCloudSyncStatus Expected;
    int32_t Overlay;
  };
  const TCase cases[] = {
    {true, {CloudSyncStatusPending, CloudSyncStatusConflict, CloudSyncStatusPending}, CloudSyncStatusConflict, 127},
    {true, {CloudSyncStatusPending, CloudSyncStatusReady}, CloudSyncStatusPending, 372},
    {true, {CloudSyncStatusOutdated}, CloudSyncStatusReady, 411},
    {false, {CloudSyncStatusConflict}, CloudSyncStatusReady, -1},
  };
  for (const TCase& test : cases) {
    const TDeverirHandle handle = FConnections.Add(Engine::TServerKind::PostgreSql, u"Shared"_s, {});
    Engine::TObjectWriter(handle).Set(Engine::ServerProp::IsCloudObject, test.Cloud);
    auto* server = dynamic_cast<TCMServer_PGSQL*>(ObtainCMBase(handle, true));
    ASSERT_NE(server, nullptr);
    for (const TCMCloudSyncStatus state : test.Profiles) {
      TDeverirHandle profile = 0;
      {
        const TCMReadWriteAccess access(*server);
        profile = server->addServerSettingProfile();
      }
      ASSERT_NE(profile, 0u);
      Engine::TObjectWriter(profile).Set(Engine::SettingsProp::CloudSyncStatus, int32_t(state));
    }
    ASSERT_EQ(ExpectedFetchedWrapper<TCMServer_PGSQL>(handle), server);
    EXPECT_EQ(server->FCloudProfileSyncStatus_Cache, test.Expected) << test.Profiles.size();
    EXPECT_EQ(server->GetImageOverlayIndex(), test.Overlay) << test.Profiles.size();
  }
}

// A MongoDB connection lists its member hosts only while it connects to a replica set or a
// sharded cluster; a standalone connection keeps the text it had.
TEST_F(CMServerTest, AMongoDbConnectionListsMembersOnlyForClusterMethods)
{
  const TDeverirHandle handle =
    FConnections.Add(Engine::TServerKind::MongoDb, u"Docs"_s,
                     {.Host = u"db1"_s, .Port = 27017, .User = {}, .Password = {}, .Database = {}});
  TCMServer_MONGODB* server = ExpectedFetchedWrapper<TCMServer_MONGODB>(handle);
  ASSERT_NE(server, nullptr);
  WriteSettings(*server, [](TCMServerSettings& s) {
    TCMServerSettingsMemberEntry entry;
    entry.setCCHandle(s.AddMemberEntry());
    const TCMReadWriteAccess entryAccess(entry);
    entry.writeString(TCMServerSettingsMemberEntry::pnHostname, u"node-1"_s, -1);
    entry.writeUInt(TCMServerSettingsMemberEntry::pnPort, 27017, -1);
  });
  const std::pair<TCMConnMethod_MONGODB, const char16_t*> steps[] = {
    {ConnMethodStandalone_MONGODB, u""},
    {ConnMethodShardCluster_MONGODB, u"node-1:27017"},
    {ConnMethodStandalone_MONGODB, u"node-1:27017"},
    {ConnMethodReplicaSet_MONGODB, u""},
  };
  for (const auto& [method, expected] : steps) {
    WriteSettings(*server, [&](TCMServerSettings& s) {
      s.SetConnMethod(method);
      // The last step lists a set whose members were all removed.
      if (method == ConnMethodReplicaSet_MONGODB)
        while (s.GetMemberListCount() > 0)
          s.RemoveMemberEntry(s.GetMemberEntry(0));
    });
    ASSERT_EQ(ExpectedFetchedWrapper<TCMServer_MONGODB>(handle), server);
    EXPECT_EQ(server->FMemberList_Cache, QString::fromUtf16(expected)) << int(method);
  }
}

// A plain ODBC connection keeps no setting profiles: adding one gives nothing.
TEST_F(CMServerTest, AnOdbcConnectionKeepsNoProfiles)
{
  const TDeverirHandle handle = FConnections.Add(Engine::TServerKind::Odbc, u"Legacy"_s, {});
  TCMServer_ODBC* server = ExpectedFetchedWrapper<TCMServer_ODBC>(handle);
  ASSERT_NE(server, nullptr);
  const TCMReadWriteAccess access(*server);
  EXPECT_EQ(server->addServerSettingProfile(), 0u);
  EXPECT_EQ(server->getServerSettingProfileCount(), 0u);
  EXPECT_NE(server->getServerSettings(), 0u);
}

namespace {

// A kind that draws its connections apart inside a model.
class TModelDrawnServer : public TCMServer_MYSQL {
public:
  QString getImagePaneStrForModel(const QString& current) override { return u"MODEL_"_s + current; }
  QString getOutlineImagePaneStrForModel(const QString& current) override { return u"OUTLINE_"_s + current; }
};

} // namespace

// A connection's pane picture is its kind's and provider's, the outline picture of a model the
// same; a kind's model hook is asked for the outline, and for the pane only of a connection that
// stands inside a model, which no connection outside one does.
TEST_F(CMServerTest, PanePicturesPassThroughTheModelHooks)
{
  const struct {
    Engine::TServerKind Kind;
    int32_t Provider;
    QString Pane;
  } cases[] = {
    {Engine::TServerKind::MySql, 0, u"INFO_PANE_CONN_MYSQL"_s},
    {Engine::TServerKind::MySql, 14, u"INFO_PANE_CONN_TIDB"_s},
    {Engine::TServerKind::PostgreSql, 13, u"INFO_PANE_CONN_OPENGAUSS"_s},
    {Engine::TServerKind::MariaDb, 3, u"INFO_PANE_CONN_AZURE"_s},
    {Engine::TServerKind::Redis, 8, u"INFO_PANE_CONN_GARNET"_s},
    {Engine::TServerKind::Odbc, 0, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pane.toStdString());
    auto* server = ExpectedFetchedWrapper<TCMServer>(FConnections.Add(c.Kind, u"Pictured"_s, {}));
    ASSERT_NE(server, nullptr);
    server->FServiceProvider_Cache = c.Provider;
    EXPECT_EQ(server->GetImagePaneStr(), c.Pane);
    EXPECT_EQ(server->GetImagePaneSubStr(), c.Pane);
    EXPECT_EQ(server->OutlineImagePaneStrForModel(), c.Pane);
    EXPECT_EQ(server->getImagePaneStrForModel(u"CHOSEN"_s), u"CHOSEN"_s);
  }
  TModelDrawnServer drawn;
  drawn.setCCHandle(FConnections.Add(Engine::TServerKind::MySql, u"Drawn"_s, {}));
  {
    const TCMReadAccess access(drawn);
    drawn.fetchProperties();
  }
  EXPECT_FALSE(drawn.GetIsStructureObjectInModel());
  EXPECT_EQ(drawn.GetImagePaneStr(), u"INFO_PANE_CONN_MYSQL"_s);
  EXPECT_EQ(drawn.OutlineImagePaneStrForModel(), u"OUTLINE_INFO_PANE_CONN_MYSQL"_s);
}
