// Connections through their wrappers: what a saved SQLite connection caches of its settings, its
// icons and type text, its label colour on every kind, the order of connections in lists, the
// file server of a file data source and its import session, and the texts of code pages.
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
#include "store/EngineObjects.h"
#include "store/EngineObjectTypes.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <utility>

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
    using enum Engine::TPropertyKind;
    Engine::RegisterObjectType(int32_t(TCMObjectType::ChartsFileServer),
                               {{0, {Text}},
                                {1, {Text}},
                                {2, {Text}},
                                {5, {Text}},
                                {8, {Handle}},
                                {10, {Handle}},
                                {11, {Handle}},
                                {16, {Bool}},
                                {17, {Text}},
                                {18, {Text}},
                                {20, {Int64}},
                                {21, {Int64}},
                                {22, {Int64}},
                                {27, {Int32}},
                                {40, {Int32}},
                                {44, {Text}},
                                {45, {Handle}},
                                {46, {Text}},
                                {47, {Int32}}},
                               {Engine::TAncestorKind::Server});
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
  TCMServer_SQLITE* server = FetchedWrapper<TCMServer_SQLITE>(handle);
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
    TCMServer* server = FetchedWrapper<TCMServer>(handle);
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
  TCMServer* a = FetchedWrapper<TCMServer>(first);
  TCMServer* b = FetchedWrapper<TCMServer>(second);
  TCMServer* pg = FetchedWrapper<TCMServer>(postgres);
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
  TCMServer_MYSQL* server = FetchedWrapper<TCMServer_MYSQL>(mysql);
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
  TCMServer_PGSQL* postgres = FetchedWrapper<TCMServer_PGSQL>(pg);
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
    TCMServer_PGSQL* server = FetchedWrapper<TCMServer_PGSQL>(handle);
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
    ASSERT_NE(FetchedWrapper<TCMServer_PGSQL>(handle), nullptr);
    QString line = u"unchanged"_s;
    EXPECT_TRUE(server->SubObjectPropertyHandle(20, int32_t(TCMObjectType::ServerSettings_PGSQL), line));
    EXPECT_EQ(line, QString::fromUtf16(test.Expected)) << test.Provider;
  }
}
