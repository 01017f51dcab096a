// Connections brought into a charts workspace: a prepared server edited and added as a new data
// source, saved connections linked, the data sources' source servers, and what is refused.
#include "EngineCallbacks.h"
#include "EngineChartsFormService.h"
#include "EngineContext.h"
#include "EngineDbObjects.h"
#include "EngineMongoDbObjects.h"
#include "EngineServerConnections.h"
#include "EngineServers.h"
#include "cc_engine.h"

#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

constexpr int32_t ConnTypeMySql = 1, ConnTypePostgreSql = 2, ConnTypeSqlite = 4, ConnTypeOracle = 3,
                  ConnTypeMongoDb = 8;

std::vector<QString> ImportErrors;
void RecordImportError(void*, int32_t, const char* message) { ImportErrors.push_back(QString::fromUtf8(message)); }

TDeverirHandle SettingsObject(TDeverirHandle server)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(server, ServerProp::ActiveSettings);
  return value ? std::get<THandleRef>(*value).Handle : 0;
}

// Writes what the connection dialog would write into a server of the kind.
void WriteSettings(TDeverirHandle server, TServerKind kind, const std::vector<std::pair<int, TPropertyValue>>& values)
{
  TObjectWriter writer(SettingsObject(server));
  for (const auto& [key, value] : values)
    writer.Set(SettingsProperty(kind, key), value);
}

class EngineChartsImportServers : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FSavedCallbacks = Callbacks();
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordImportError;
    RegisterCallbacks(&callbacks);
    ImportErrors.clear();
    FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
    FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
    ASSERT_TRUE(FService);
    FService->Open();
    FService->PrepareExternalFileSource(SamplePath(), 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
  }
  void TearDown() override
  {
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
    RegisterCallbacks(&FSavedCallbacks);
  }

  TDeverirHandle PreparedPostgres(const QString& name)
  {
    TDeverirHandle server = 0;
    ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, ConnTypePostgreSql, 0, &server);
    EXPECT_NE(server, 0u);
    TObjectWriter(server).Set(ServerProp::Name, name);
    WriteSettings(server, TServerKind::PostgreSql,
                  {{SettingsKey::Hostname, u"127.0.0.1"_s},
                   {SettingsKey::Port, uint32_t(5433)},
                   {SettingsKey::Username, u"analyst"_s},
                   {SettingsKey::InitialDatabase, u"sales"_s}});
    return server;
  }

  QString SourceServerName(TDeverirHandle source, int32_t index)
  {
    return ObjectNameOf(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, index));
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TCCCallbackSet FSavedCallbacks{};
};

TEST_F(EngineChartsImportServers, APreparedServerBecomesTheConnectionOfANewDataSourceAndUndoTakesItAway)
{
  const int32_t before = ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
  const TDeverirHandle server = PreparedPostgres(u"Warehouse"_s);
  ASSERT_TRUE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, 0, server));

  TDeverirHandle source = 0, diagram = 0;
  ASSERT_TRUE(
    ChartsWorkspaceFormAddDataSourceWithImportServer(FContext, FHandle, "Orders über alles", server, &source, &diagram))
    << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before + 1);
  EXPECT_EQ(ReadText(source, DataSourceProp::Name), u"Orders über alles"_s);
  // The prepared server is used up: it is no longer one to add or cancel.
  EXPECT_FALSE(FService->IsImportServer(server));

  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source), 1u);
  const TDeverirHandle connection = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
  EXPECT_EQ(ObjectNameOf(connection), u"Warehouse"_s);
  QString host, user;
  int port = 0;
  ServerLoginOf(connection, host, port, user);
  EXPECT_EQ(host, u"127.0.0.1"_s);
  EXPECT_EQ(port, 5433);
  EXPECT_EQ(user, u"analyst"_s);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 1), 0u);

  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before + 1);
}

TEST_F(EngineChartsImportServers, LinkedConnectionsKeepTheirOwnNamesAndATakenNameWithOtherSettingsGetsANumber)
{
  RegisterServerTypes();
  // A saved connection named like the sample's own connection, but over another file.
  const TDeverirHandle saved = CreateObject(TObjectType(ServerTypeOf(TServerKind::Sqlite)), 0);
  TObjectWriter(saved).Set(ServerProp::Name, u"Sales Database"_s);
  WriteSettings(saved, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, u"/tmp/other.sqlite"_s}});
  const TDeverirHandle second = PreparedPostgres(u"Warehouse"_s);

  const TDeverirHandle list = PtrVectorCreate();
  PtrVectorAppend(list, saved);
  PtrVectorAppend(list, second);
  PtrVectorAppend(list, saved); // listed twice, linked once
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Linked", list, &source, nullptr));
  PtrVectorFree(list);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source), 2u);
  EXPECT_EQ(SourceServerName(source, 0), u"Sales Database (2)"_s);
  EXPECT_EQ(SourceServerName(source, 1), u"Warehouse"_s);
  // The saved connection stays the caller's; only prepared servers are used up.
  EXPECT_EQ(ObjectNameOf(saved), u"Sales Database"_s);
  DestroyObject(saved);

  // Linking the sample's connection object again adds nothing new to a data source.
  const TDeverirHandle sample = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, 0, true);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, sample), 1u);
  const TDeverirHandle sampleServer = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, sample, 0);
  EXPECT_EQ(ObjectNameOf(sampleServer), u"Sales Database"_s);
  const TDeverirHandle more = PtrVectorCreate();
  PtrVectorAppend(more, sampleServer);
  PtrVectorAppend(more, ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 1));
  ASSERT_TRUE(ChartsWorkspaceFormAddLinkServersToDataSource(FContext, FHandle, sample, more));
  PtrVectorFree(more);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, sample), 2u);
  EXPECT_EQ(SourceServerName(sample, 1), u"Warehouse"_s);
}

// The workspace's MongoDB connection names a folder: its object lists the folder as a database
// of collections, the sample's orders with its file's size.
TEST_F(EngineChartsImportServers, AFolderConnectionListsItsCollections)
{
  TDeverirHandle server = 0;
  for (int32_t index = 0; !server && index < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
       ++index) {
    const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, index, true);
    if (ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source) > 0) {
      const TDeverirHandle candidate = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
      if (ServerKindOfType(ObjectTypeOf(candidate)) == TServerKind::MongoDb)
        server = candidate;
    }
  }
  ASSERT_NE(server, 0u);
  const QString folder = MongoDbDocumentFolder(server);
  ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  ASSERT_TRUE(FetchServerChildren(FContext, server));
  const std::optional<TPropertyValue> databases = ReadObjectProperty(server, ServerChildrenPropertyOf(server));
  ASSERT_TRUE(databases);
  const TObjectList& list = std::get<TObjectList>(*databases);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(ObjectNameOf(list.front()), QFileInfo(folder).fileName());
  ASSERT_TRUE(FetchTables(FContext, list.front(), 1));
  const std::optional<TPropertyValue> held = ReadObjectProperty(list.front(), MongoDbProp::DatabaseCollections);
  ASSERT_TRUE(held);
  const TObjectList& collections = std::get<TObjectList>(*held);
  const auto orders = std::find_if(collections.begin(), collections.end(),
                                   [](TDeverirHandle collection) { return ObjectNameOf(collection) == u"orders"_s; });
  ASSERT_NE(orders, collections.end());
  const std::optional<TPropertyValue> count = ReadObjectProperty(*orders, MongoDbProp::Count);
  const std::optional<TPropertyValue> size = ReadObjectProperty(*orders, MongoDbProp::StorageSize);
  ASSERT_TRUE(count && size);
  EXPECT_GT(std::get<int64_t>(*count), 0);
  EXPECT_EQ(std::get<int64_t>(*size), QFileInfo(QDir(folder).filePath(u"orders.json"_s)).size());
}

TEST_F(EngineChartsImportServers, RefusalsNameWhatIsWrongAndAddNothing)
{
  const int32_t before = ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
  struct TCase {
    const char* Name;
    std::function<bool()> Add;
    QString Error;
  };
  const std::vector<TCase> cases = {
    {"no connection",
     [&] {
       const TDeverirHandle empty = PtrVectorCreate();
       const bool added =
         ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Empty", empty, nullptr, nullptr);
       PtrVectorFree(empty);
       return added;
     },
     u"Choose at least one connection"_s},
    {"taken name",
     [&] {
       const TDeverirHandle server = PreparedPostgres(u"Warehouse"_s);
       const QString taken = ReadText(ChartsWorkspaceFormObtainDataSource(FContext, FHandle, 0, true), 0);
       TDeverirHandle source = 0;
       return ChartsWorkspaceFormAddDataSourceWithImportServer(FContext, FHandle, taken.toUtf8().constData(), server,
                                                               &source, nullptr) != 0;
     },
     u"is empty or taken"_s},
    {"not prepared here",
     [&] {
       RegisterServerTypes();
       const TDeverirHandle foreign = CreateObject(TObjectType(ServerTypeOf(TServerKind::PostgreSql)), 0);
       const bool added =
         ChartsWorkspaceFormAddDataSourceWithImportServer(FContext, FHandle, "Foreign", foreign, nullptr, nullptr);
       DestroyObject(foreign);
       return added;
     },
     QString()},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    ImportErrors.clear();
    EXPECT_FALSE(item.Add());
    if (!item.Error.isEmpty()) {
      ASSERT_EQ(ImportErrors.size(), 1u);
      EXPECT_TRUE(ImportErrors.front().contains(item.Error)) << ImportErrors.front().toStdString();
    }
    EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before);
  }
}

TEST_F(EngineChartsImportServers, OnlyTheKindsAWorkspaceHoldsArePreparedAndACancelledServerIsGone)
{
  for (const int32_t kind : {ConnTypeMySql, ConnTypePostgreSql, ConnTypeSqlite}) {
    TDeverirHandle server = 0;
    ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, kind, 0, &server);
    ASSERT_NE(server, 0u) << kind;
    EXPECT_TRUE(FService->IsImportServer(server));
    ChartsWorkspaceFormCancelImportServer(FContext, FHandle, server);
    EXPECT_FALSE(FService->IsImportServer(server));
    EXPECT_EQ(ObjectTypeOf(server), 0) << "a cancelled server is destroyed";
  }
  for (const int32_t kind : {ConnTypeOracle, ConnTypeMongoDb}) {
    ImportErrors.clear();
    TDeverirHandle server = 42;
    ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, kind, 0, &server);
    EXPECT_EQ(server, 0u);
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(u"not available"_s));
  }
  // Another saved connection's settings load into a prepared server of its kind only.
  TDeverirHandle prepared = 0;
  ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, ConnTypeSqlite, 0, &prepared);
  RegisterServerTypes();
  const TDeverirHandle saved = CreateObject(TObjectType(ServerTypeOf(TServerKind::Sqlite)), 0);
  TObjectWriter(saved).Set(ServerProp::Name, u"Archive"_s);
  WriteSettings(saved, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, u"/tmp/archive.sqlite"_s}});
  const TDeverirHandle other = PreparedPostgres(u"Warehouse"_s);
  ChartsWorkspaceFormReprepareImportServer(FContext, FHandle, saved, other);
  EXPECT_EQ(ObjectNameOf(other), u"Warehouse"_s) << "another kind's settings are refused";
  ChartsWorkspaceFormReprepareImportServer(FContext, FHandle, saved, prepared);
  EXPECT_EQ(ObjectNameOf(prepared), u"Archive"_s);
  TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(ServerConnectionSettings(prepared, QString(), settings, error)) << error.toStdString();
  EXPECT_EQ(settings.DatabasePath, u"/tmp/archive.sqlite"_s);
  DestroyObject(saved);

  // A stale or unknown handle is refused without harm.
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, 999999), 0u);
  ChartsWorkspaceFormCancelImportServer(FContext, FHandle, 999999);
}

TEST_F(EngineChartsImportServers, ChangeLinkedFilePathChecksTheFileBeforeTheConnectionTakesIt)
{
  TDeverirHandle orders = 0;
  for (int32_t i = 0; i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i)
    if (const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
        ReadText(source, 0) == u"Orders"_s)
      orders = source;
  ASSERT_NE(orders, 0u);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, orders), 1u);
  const TDeverirHandle server = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, orders, 0);
  const auto linkedFile = [server] {
    TConnectionSettings settings;
    QString error;
    EXPECT_TRUE(ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
    return settings.DatabasePath;
  };
  const QString original = linkedFile();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString copy = folder.filePath(u"Copy.sqlite"_s);
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), copy));
  const QString lacking = folder.filePath(u"Other.sqlite"_s);
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"linked-file-other"_s);
    database.setDatabaseName(lacking);
    ASSERT_TRUE(database.open());
    QSqlQuery(u"CREATE TABLE customers (id INTEGER)"_s, database);
  }
  QSqlDatabase::removeDatabase(u"linked-file-other"_s);
  const QString text = folder.filePath(u"notes.sqlite"_s);
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("orders;customers\n");
  }
  const struct {
    const char* Name;
    QString Path;
    TDeverirHandle Server;
    QString Error;
  } cases[] = {
    {"no path", {}, server, u"No file is given."_s},
    {"a missing file", folder.filePath(u"gone.sqlite"_s), server, u"does not exist"_s},
    {"a folder", folder.path(), server, u"is no file"_s},
    {"a file that is no database", text, server, u"is no SQLite database"_s},
    {"a database without the table", lacking, server, u"lacks the tables the data source reads: orders."_s},
    {"a server that is none of the source's", copy, 999999, u"no source of the data source"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ImportErrors.clear();
    EXPECT_FALSE(
      ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, orders, c.Server, c.Path.toUtf8().constData()));
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(c.Error)) << ImportErrors.front().toStdString();
    EXPECT_EQ(linkedFile(), original);
  }
  // A file with the tables is taken.
  ImportErrors.clear();
  EXPECT_TRUE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, orders, server, copy.toUtf8().constData()));
  EXPECT_TRUE(ImportErrors.empty());
  EXPECT_EQ(linkedFile(), QFileInfo(copy).absoluteFilePath());
}

// The window's question for another file when a data source's SQLite file is missing.
struct TLinkedFileAsk {
  std::function<bool(TDeverirHandle source, TDeverirHandle server)> Answer;
  int Asked = 0;
  void* Window = nullptr;
  int64_t FormID = 0;
};
TLinkedFileAsk* LinkedFileAsk = nullptr;
uint8_t AskForLinkedFile(void* window, int64_t formID, TDeverirHandle source, TDeverirHandle server)
{
  ++LinkedFileAsk->Asked;
  LinkedFileAsk->Window = window;
  LinkedFileAsk->FormID = formID;
  return LinkedFileAsk->Answer(source, server);
}

TEST_F(EngineChartsImportServers, AMissingFileIsAskedForOnceThroughTheWindowsCallbackAndAReLinkedFileIsRead)
{
  // A copy of the sample whose database file then goes away.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir sample = QFileInfo(SamplePath()).dir();
  const QString workspace = folder.filePath(u"Sales.qbi"_s);
  const QString moved = folder.filePath(u"Moved.sqlite"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), workspace));
  ASSERT_TRUE(QFile::copy(sample.filePath(u"Sales.sqlite"_s), moved));

  const struct {
    const char* Name;
    bool ReLink;
    QString ReadPath;
  } cases[] = {
    {"declined: the file stays missing and is not asked for again", false, folder.filePath(u"Sales.sqlite"_s)},
    {"re-linked: the chart reads the new file", true, QFileInfo(moved).absoluteFilePath()},
  };
  const QString file = folder.filePath(u"Sales.sqlite"_s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(QFile::copy(moved, file));
    const TDeverirHandle handle = CreateFormService(FContext, FormTypeChartsWorkspace);
    auto service = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(handle));
    ASSERT_TRUE(service);
    service->Open();
    service->PrepareExternalFileSource(workspace, 0);
    ASSERT_TRUE(service->Fetch()) << service->LastError().toStdString();
    TDeverirHandle chart = 0;
    for (const TDeverirHandle object : service->Objects(ChartsProp::Charts))
      if (ReadText(object, 0) == u"Amount by Region"_s)
        chart = object;
    ASSERT_NE(chart, 0u);
    const TDeverirHandle orders = ReadHandle(chart, ChartProp::DataSource);
    TLinkedFileAsk ask;
    int window = 0;
    ask.Answer = [&](TDeverirHandle source, TDeverirHandle server) {
      EXPECT_EQ(source, orders);
      EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, handle, orders, 0), server);
      // The dialog re-links through the service while the reading thread waits: no lock is held.
      return c.ReLink &&
             ChartsWorkspaceFormChangeLinkedFilePath(FContext, handle, source, server, moved.toUtf8().constData());
    };
    LinkedFileAsk = &ask;
    ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FContext, handle, &window, 77, AskForLinkedFile);

    // Nothing is asked while the file is there.
    EXPECT_EQ(service->ChartDataRequest(chart).Error, QString());
    EXPECT_EQ(ask.Asked, 0);
    EXPECT_TRUE(service->ChartDataRequest(chart).Connection.DatabasePath.endsWith(u"Sales.sqlite"_s));

    ASSERT_TRUE(QFile::remove(file));
    for (int read = 0; read < 2; ++read) {
      const TChartDataRequest request = service->ChartDataRequest(chart);
      EXPECT_EQ(request.Error, QString());
      EXPECT_EQ(QFileInfo(request.Connection.DatabasePath).absoluteFilePath(), c.ReadPath);
    }
    EXPECT_EQ(ask.Asked, 1);
    EXPECT_EQ(ask.Window, &window);
    EXPECT_EQ(ask.FormID, 77);
    LinkedFileAsk = nullptr;
    service.reset();
    DeleteFormService(handle);
  }
}

} // namespace
} // namespace Engine
