// Connections brought into a charts workspace: a prepared server edited and added as a new data
// source, saved connections linked, the data sources' source servers, and what is refused.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "import/EngineImportSession.h"
#include "services/EngineImportForm.h"
#include "sql/EngineMongoDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineLinkedFileCache.h"
#include "cc_engine.h"

#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"

#include "SampleChartsService.h"
#include "support/TestServers.h"

#include <QFile>
#include <QMap>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// Raw connection type numbers as ChartsWorkspaceFormPrepareImportServer takes them. WriteSettings
// takes a TServerKind instead, so a test that prepares and fills a server has to name the same
// kind in both forms, as PreparedPostgres does.
constexpr int32_t ConnTypeMySql = 1, ConnTypePostgreSql = 2, ConnTypeSqlite = 4, ConnTypeOracle = 3,
                  ConnTypeMongoDb = 8;

// Kept at namespace level because RecordImportError is a plain function and cannot carry state of
// its own. Tests clear it right before the call under test, so that a size of 1 means that this
// very call reported once.
std::vector<QString> ImportErrors;
// Copies the message into a QString, so nothing here depends on how long the caller's pointer
// lives. The first two arguments are ignored; the tests judge by the text alone.
void RecordImportError(void*, int32_t, const char* message) { ImportErrors.push_back(QString::fromUtf8(message)); }

// Reads the handle of the object that holds a server's settings. An unreadable property gives 0; a
// property holding anything but a handle reference makes std::get throw, which fails the test.
TDeverirHandle SettingsObject(TDeverirHandle server)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(server, ServerProp::ActiveSettings);
  return value ? std::get<THandleRef>(*value).Handle : 0;
}

// Writes what the connection dialog would write into a server of the kind.
void WriteSettings(TDeverirHandle server, TServerKind kind, const std::vector<std::pair<int, TPropertyValue>>& values)
{
  // The settings sit in an object of their own that the server refers to, so the writer is opened
  // on that object. Properties of the server itself, such as its name, are written by the callers
  // with a separate writer.
  TObjectWriter writer(SettingsObject(server));
  // The property number comes from the kind and the key together, so the kind passed in has to be
  // the kind the server was made as. The keys are written in the order given.
  for (const auto& [key, value] : values)
    writer.Set(SettingsProperty(kind, key), value);
}

// Gives each test its own context with the sample workspace opened in it, and puts
// RecordImportError in as the error callback for the length of the test. Tests mostly drive the
// ChartsWorkspaceForm functions with FContext and FHandle, and turn to FService for what they
// check on the service directly, such as Undo.
class EngineChartsImportServers : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    // Taken before anything is registered, since this is the set TearDown puts back for the tests
    // that follow.
    FSavedCallbacks = Callbacks();
    // Starts from the registered set and changes PopError alone, so every other callback stays as
    // it was.
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordImportError;
    RegisterCallbacks(&callbacks);
    ImportErrors.clear();
    // A fatal failure inside a helper returns from the helper only. The wrapper makes SetUp stop
    // as well, instead of going on with handles that were not filled in.
    ASSERT_NO_FATAL_FAILURE(OpenSampleChartsService(FContext, FHandle, FService));
  }
  // The order matters. The fixture's own reference goes first, so that it does not keep the
  // service alive past DeleteFormService; the context goes after the service that was opened on
  // it. The callbacks are restored last, so an error reported while these are taken down still
  // reaches ImportErrors.
  void TearDown() override
  {
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
    RegisterCallbacks(&FSavedCallbacks);
  }

  // Returns a prepared PostgreSQL server that belongs to no data source yet. No password is
  // written, and the tests that use it expect nothing to listen on port 5433 when they open it.
  TDeverirHandle PreparedPostgres(const QString& name)
  {
    TDeverirHandle server = 0;
    ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, ConnTypePostgreSql, 0, &server);
    // An ASSERT cannot be used here, because its bare return does not compile in a method that
    // returns a value. A zero handle is therefore reported, and the method still runs to its end.
    EXPECT_NE(server, 0u);
    TObjectWriter(server).Set(ServerProp::Name, name);
    // The values go into a variant, so the C++ type of each one selects the alternative that is
    // stored. That is why the port is spelled uint32_t(5433) and not a plain 5433, which would be
    // stored as an int.
    WriteSettings(server, TServerKind::PostgreSql,
                  {{SettingsKey::Hostname, u"127.0.0.1"_s},
                   {SettingsKey::Port, uint32_t(5433)},
                   {SettingsKey::Username, u"analyst"_s},
                   {SettingsKey::InitialDatabase, u"sales"_s}});
    return server;
  }

  // The index counts from 0 in the order in which the data source holds its connections.
  QString SourceServerName(TDeverirHandle source, int32_t index)
  {
    return ObjectNameOf(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, index));
  }

  // Both handles are 0 until SetUp fills them. FHandle names the same service that FService points
  // to, so a change made through either is seen through the other.
  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  // Has to outlive the test body, as TearDown registers from it.
  TCCCallbackSet FSavedCallbacks{};
};

// Follows one server from preparing to adding: prepared, filled in, checked, then handed over with
// the name of the new data source. After that the connection is reached through the data source
// and no longer through the prepared handle.
TEST_F(EngineChartsImportServers, APreparedServerBecomesTheConnectionOfANewDataSourceAndUndoTakesItAway)
{
  // The sample brings data sources of its own, so the test compares with this count and does not
  // expect fixed totals.
  const int32_t before = ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
  const TDeverirHandle server = PreparedPostgres(u"Warehouse"_s);
  // The data source argument is 0 because the server belongs to none yet. The test on editing
  // passes the data source itself for a connection that is already in use.
  ASSERT_TRUE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, 0, server));

  TDeverirHandle source = 0, diagram = 0;
  // The name holds a non-ASCII letter and is read back as UTF-16 below, so a wrong conversion on
  // either way would show. The failure text tests for an empty list first, since back() on an
  // empty vector is undefined.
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
  // ServerLoginOf hands back its three values through these reference arguments. They start out
  // empty and zero, so a login that was not filled in fails the comparisons below.
  QString host, user;
  int port = 0;
  ServerLoginOf(connection, host, port, user);
  EXPECT_EQ(host, u"127.0.0.1"_s);
  EXPECT_EQ(port, 5433);
  EXPECT_EQ(user, u"analyst"_s);
  // Index 1 is one past the single connection. Such an index gives the handle 0, which callers can
  // test for.
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 1), 0u);

  // One Undo has to bring the count back to its start, so the data source and the connection that
  // came with it count as a single step. Redo then has to bring the count up by one again.
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before + 1);
}

// Links a list that mixes a saved connection with a prepared one and then checks names, order and
// ownership. The second half links connections that the workspace already holds, where nothing may
// be added twice.
TEST_F(EngineChartsImportServers, LinkedConnectionsKeepTheirOwnNamesAndATakenNameWithOtherSettingsGetsANumber)
{
  // Comes before CreateObject wherever these tests make a server by hand, since such a server does
  // not pass through ChartsWorkspaceFormPrepareImportServer.
  RegisterServerTypes();
  // A saved connection named like the sample's own connection, but over another file.
  const TDeverirHandle saved = CreateObject(TObjectType(ServerTypeOf(TServerKind::Sqlite)), 0);
  // The name equals that of the sample's connection while the file differs, which is the
  // combination that calls for a number. The test makes no such file; linking has to work without
  // it.
  TObjectWriter(saved).Set(ServerProp::Name, u"Sales Database"_s);
  WriteSettings(saved, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, u"/tmp/other.sqlite"_s}});
  const TDeverirHandle second = PreparedPostgres(u"Warehouse"_s);

  // The vector holds handles only, and its order becomes the order of the data source's
  // connections: saved is found at index 0 and second at index 1 below.
  const TDeverirHandle list = PtrVectorCreate();
  PtrVectorAppend(list, saved);
  PtrVectorAppend(list, second);
  PtrVectorAppend(list, saved); // listed twice, linked once
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Linked", list, &source, nullptr));
  // The caller frees the list as soon as the call is back. The handles in it stay usable, as saved
  // is still read further down.
  PtrVectorFree(list);
  // Three entries give two connections, because saved stands in the list twice.
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source), 2u);
  // "Sales Database" is taken by the sample's connection with another file, so the linked one
  // becomes "Sales Database (2)". "Warehouse" is free and keeps its name.
  EXPECT_EQ(SourceServerName(source, 0), u"Sales Database (2)"_s);
  EXPECT_EQ(SourceServerName(source, 1), u"Warehouse"_s);
  // The saved connection stays the caller's; only prepared servers are used up.
  EXPECT_EQ(ObjectNameOf(saved), u"Sales Database"_s);
  // Nothing else will drop this object: linking left it with the caller, unlike the prepared
  // server, which was used up.
  DestroyObject(saved);

  // Linking the sample's connection object again adds nothing new to a data source.
  const TDeverirHandle sample = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, 0, true);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, sample), 1u);
  const TDeverirHandle sampleServer = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, sample, 0);
  EXPECT_EQ(ObjectNameOf(sampleServer), u"Sales Database"_s);
  const TDeverirHandle more = PtrVectorCreate();
  PtrVectorAppend(more, sampleServer);
  // This is the workspace's Warehouse connection, reached through the other data source. Of the
  // two entries one is already in the sample's data source, so its count goes from 1 to 2 and not
  // to 3.
  PtrVectorAppend(more, ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 1));
  ASSERT_TRUE(ChartsWorkspaceFormAddLinkServersToDataSource(FContext, FHandle, sample, more));
  PtrVectorFree(more);
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, sample), 2u);
  // The name carries no number. A connection that the workspace already holds is taken into the
  // second data source under its own name.
  EXPECT_EQ(SourceServerName(sample, 1), u"Warehouse"_s);
}

// A saved encrypted SQLite connection linked into a data source stays encrypted in the same
// format: the workspace's connection object says so, and its saved key serves the reads.
TEST_F(EngineChartsImportServers, ALinkedEncryptedSqliteConnectionKeepsItsFormatAndSavedKey)
{
  RegisterServerTypes();
  // Secrets are kept enciphered; hexadecimal text stands in for the program's scheme here.
  static TCCCallbackSet callbacks;
  // The assignment stands apart from the static declaration because a static is initialised only
  // once. This way each run starts from the set registered at that time, with RecordImportError in
  // it.
  callbacks = Callbacks();
  // Without a capture the lambda converts to the plain function pointer the set needs. The buffer
  // must have room for two characters for each byte plus the terminator: s3cret has 6 bytes and
  // becomes 733363726574, so 13 bytes are written.
  callbacks.EncryptString = [](const char* plain, char* buffer) {
    std::strcpy(buffer, QByteArray(plain).toHex().toUpper().constData());
  };
  // The reverse of EncryptString. fromHex takes upper and lower case digits alike, so the toUpper
  // on the other side does not disturb the round trip.
  callbacks.DecryptString = [](const char* hexText, char* buffer) {
    std::strcpy(buffer, QByteArray::fromHex(hexText).constData());
  };
  RegisterCallbacks(&callbacks);
  const TDeverirHandle saved = CreateObject(TObjectType(ServerTypeOf(TServerKind::Sqlite)), 0);
  TObjectWriter(saved).Set(ServerProp::Name, u"Vault"_s);
  // The key goes in enciphered, so the callbacks have to be registered before this call. The page
  // size is stored as int32_t to select the variant alternative, as with the port in
  // PreparedPostgres.
  WriteSettings(saved, TServerKind::Sqlite,
                {{SettingsKey::DatabaseFile, u"/tmp/vault.sqlite"_s},
                 {SettingsKey::IsEncrypted, true},
                 {SettingsKey::SaveEncryptPassword, true},
                 {SettingsKey::EncryptPassword, QString::fromUtf8(EncryptText("s3cret"))},
                 {SettingsKey::CipherName, u"SQLCipher 2 legacy"_s},
                 {SettingsKey::CipherLegacyPageSize, int32_t(4096)}});
  const TDeverirHandle list = PtrVectorCreate();
  PtrVectorAppend(list, saved);
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Vaulted", list, &source, nullptr));
  PtrVectorFree(list);
  // Destroyed before the linked connection is read. What follows can therefore only come from what
  // the workspace took over while linking.
  DestroyObject(saved);
  const TDeverirHandle linked = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
  ASSERT_NE(linked, 0u);
  TConnectionSettings settings;
  QString error;
  // Fills settings or gives the reason in error. The empty QString is the password argument; the
  // key is not handed in from here.
  ASSERT_TRUE(ServerConnectionSettings(linked, QString(), settings, error)) << error.toStdString();
  EXPECT_TRUE(settings.Encrypted);
  EXPECT_EQ(settings.CipherName, u"SQLCipher 2 legacy"_s);
  EXPECT_EQ(settings.CipherLegacyPageSize, 4096);
  // A connection described by hand with just its name and the encrypted mark. The password lookup
  // below has to find the saved key by these alone.
  TConnection connection;
  connection.Name = u"Vault"_s;
  connection.Encrypted = true;
  // This test sets no password callback, so the value has to come from the stored key: enciphered
  // on saving, deciphered again by DecryptString.
  EXPECT_EQ(FService->ConnectionPassword(connection), std::optional<QString>(u"s3cret"_s))
    << "the saved key, not asked";
}

// The workspace's MongoDB connection names a folder: its object lists the folder as a database
// of collections, the sample's orders with its file's size.
TEST_F(EngineChartsImportServers, AFolderConnectionListsItsCollections)
{
  // Looks for the first data source whose first connection is of the MongoDB kind. The loop ends
  // as soon as server is set, and the ASSERT after it keeps the test from going on with 0 when
  // none is found.
  TDeverirHandle server = 0;
  for (int32_t index = 0; !server && index < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
       ++index) {
    const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, index, true);
    // A data source may hold no connection, so the count is looked at before index 0 is asked for.
    if (ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source) > 0) {
      const TDeverirHandle candidate = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
      if (ServerKindOfType(ObjectTypeOf(candidate)) == TServerKind::MongoDb)
        server = candidate;
    }
  }
  ASSERT_NE(server, 0u);
  const QString folder = MongoDbDocumentFolder(server);
  ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  // The children are fetched on demand, so this has to run before the property below is read.
  ASSERT_TRUE(FetchServerChildren(FContext, server));
  // Which property holds the children depends on the kind of the server, so it is asked for and
  // not written out here.
  const std::optional<TPropertyValue> databases = ReadObjectProperty(server, ServerChildrenPropertyOf(server));
  ASSERT_TRUE(databases);
  // A reference into the optional above, which therefore has to stay alive as long as list is
  // used. The same goes for held and collections below.
  const TObjectList& list = std::get<TObjectList>(*databases);
  ASSERT_EQ(list.size(), 1u);
  // The one database carries the folder's last path part as its name, not the whole path.
  EXPECT_EQ(ObjectNameOf(list.front()), QFileInfo(folder).fileName());
  // The same step one level down: the collections are read from the database object only after
  // they were fetched into it.
  ASSERT_TRUE(FetchTables(FContext, list.front(), 1));
  const std::optional<TPropertyValue> held = ReadObjectProperty(list.front(), MongoDbProp::DatabaseCollections);
  ASSERT_TRUE(held);
  const TObjectList& collections = std::get<TObjectList>(*held);
  // Searched by name, so the test does not depend on the order of the collections or on which
  // other ones the sample folder holds.
  const auto orders = std::find_if(collections.begin(), collections.end(),
                                   [](TDeverirHandle collection) { return ObjectNameOf(collection) == u"orders"_s; });
  ASSERT_NE(orders, collections.end());
  // Both are read as int64_t, so they have to be stored in that alternative. The count only has to
  // be above zero, while the size has to equal the byte length of orders.json exactly.
  const std::optional<TPropertyValue> count = ReadObjectProperty(*orders, MongoDbProp::Count);
  const std::optional<TPropertyValue> size = ReadObjectProperty(*orders, MongoDbProp::StorageSize);
  ASSERT_TRUE(count && size);
  EXPECT_GT(std::get<int64_t>(*count), 0);
  EXPECT_EQ(std::get<int64_t>(*size), QFileInfo(QDir(folder).filePath(u"orders.json"_s)).size());
}

// Runs each refused call against the same workspace and checks after each that the number of data
// sources is still the one from the start. A refusal that left something behind would show in the
// case that caused it.
TEST_F(EngineChartsImportServers, RefusalsNameWhatIsWrongAndAddNothing)
{
  const int32_t before = ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
  // One refused call: the name shown in a failure, the call itself, and a part of the expected
  // message. An empty Error means that the message is not checked for that case.
  struct TCase {
    const char* Name;
    // Held as a function so that the setup of a case runs inside the loop, after the errors were
    // cleared, and not while the table is built.
    std::function<bool()> Add;
    QString Error;
  };
  const std::vector<TCase> cases = {
    {"no connection",
     [&] {
       const TDeverirHandle empty = PtrVectorCreate();
       // The result is kept in a variable so that the list can be freed on the way out, whatever
       // the answer was.
       const bool added =
         ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Empty", empty, nullptr, nullptr);
       PtrVectorFree(empty);
       return added;
     },
     u"Choose at least one connection"_s},
    {"taken name",
     [&] {
       // The connection is a valid one with a free name, which leaves the name of the data source
       // as the only thing to refuse.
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
       // The type is right, yet the object was made directly and not by
       // ChartsWorkspaceFormPrepareImportServer. The type alone must not be enough to be taken.
       const TDeverirHandle foreign = CreateObject(TObjectType(ServerTypeOf(TServerKind::PostgreSql)), 0);
       const bool added =
         ChartsWorkspaceFormAddDataSourceWithImportServer(FContext, FHandle, "Foreign", foreign, nullptr, nullptr);
       // The refused server is still the caller's, so it is destroyed here.
       DestroyObject(foreign);
       return added;
     },
     QString()},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    ImportErrors.clear();
    EXPECT_FALSE(item.Add());
    // For "not prepared here" the text is empty, so that case is judged by the refusal and the
    // unchanged count alone.
    if (!item.Error.isEmpty()) {
      ASSERT_EQ(ImportErrors.size(), 1u);
      EXPECT_TRUE(ImportErrors.front().contains(item.Error)) << ImportErrors.front().toStdString();
    }
    EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before);
  }
}

// A file import session gives its prepared server and the import's form service; it is taken only
// once its import ran, and only the way it was prepared; a cancelled session leaves no object and
// no database file behind.
TEST_F(EngineChartsImportServers, AFileImportSessionIsTakenOnlyOnceItRanAndACancelledOneLeavesNothing)
{
  // Receives the session object, which ties together the server to be filled and the form service
  // that runs the import. Its property 0 gives the server and its property 1 the service, as read
  // below.
  TDeverirHandle session = 0;
  // The 0 stands for no connection, which makes this the import of a new file. Passing a
  // connection instead prepares a repeated import of that connection's file.
  ASSERT_TRUE(ChartsWorkspaceFormPrepareImportFile(FContext, FHandle, 0, &session));
  // Gives a default value for a property that cannot be read, so that an empty optional is never
  // dereferenced. The std::get calls then decide whether the value is of the expected type.
  const auto property = [](TDeverirHandle object, int32_t number) {
    const std::optional<TPropertyValue> value = ReadObjectProperty(object, number);
    return value ? *value : TPropertyValue();
  };
  const TDeverirHandle server = std::get<THandleRef>(property(session, 0)).Handle;
  const TDeverirHandle form = std::get<TInterfaceRef>(property(session, 1)).Handle;
  EXPECT_EQ(ObjectTypeOf(server), ServerTypeOf(TServerKind::Sqlite));
  EXPECT_NE(std::dynamic_pointer_cast<TImportFormService>(FindFormService(form)), nullptr);
  // The path is already fixed while the session is only prepared. It is kept here because the
  // server object that names it is gone after the cancel at the end.
  const QString database =
    std::get<QString>(property(SettingsObject(server), SettingsProperty(TServerKind::Sqlite, SettingsKey::DatabaseFile)));
  EXPECT_TRUE(database.endsWith(u".sqlite"_s)) << database.toStdString();

  const int32_t before = ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true);
  const TDeverirHandle existing = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, 0, true);
  // A connection of the sample that does not come from an imported file. The cases below use it
  // where a file connection would be needed.
  const TDeverirHandle connection = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, existing, 0);
  struct TCase {
    const char* Name;
    std::function<bool()> Take;
    QString Error;
  };
  // The cases share one session and run in this order, so each refusal has to leave the session
  // usable for the next. None of them may use it up.
  const std::vector<TCase> cases = {
    {"not imported yet",
     [&] {
       TDeverirHandle source = 0;
       return ChartsWorkspaceFormAddDataSourceWithImportFile(FContext, FHandle, "Visits", session, &source, nullptr) != 0;
     },
     u"The file has not been imported yet."_s},
    {"added to a data source before it ran",
     [&] { return ChartsWorkspaceFormAddImportFileToDataSource(FContext, FHandle, existing, session) != 0; },
     u"The file has not been imported yet."_s},
    {"a new file put in place of a connection",
     [&] {
       // The session was prepared for a new file, not for this connection. It has not run either,
       // yet the expected message is about the connection, so that check has to come before the
       // one on the import's run.
       return ChartsWorkspaceFormUpdateImportFileInDataSource(FContext, FHandle, existing, connection, session) != 0;
     },
     u"no new import of that connection"_s},
    {"no session",
     [&] {
       TDeverirHandle source = 0;
       // The session's server is passed where the session itself is expected. It belongs to a real
       // session and is refused all the same.
       return ChartsWorkspaceFormAddDataSourceWithImportFile(FContext, FHandle, "Visits", server, &source, nullptr) != 0;
     },
     u"no new import of this workspace"_s},
    {"a connection that is no imported file",
     [&] {
       // Starts at 0 and has to stay there. The case counts as failed both when the call succeeds
       // and when it refuses but still hands out a handle.
       TDeverirHandle again = 0;
       const bool prepared = ChartsWorkspaceFormPrepareImportFile(FContext, FHandle, connection, &again) != 0;
       return prepared || again != 0;
     },
     u"The connection is no file imported into the workspace."_s},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    ImportErrors.clear();
    EXPECT_FALSE(item.Take());
    // Exactly one message for each refusal: a reason must be given, and the layers below must not
    // add one of their own.
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(item.Error)) << ImportErrors.front().toStdString();
    EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true), before);
  }

  // What an import wrote goes with the cancelled session.
  {
    // The few bytes stand in for what an import would have written; cancelling has to remove the
    // file whatever it contains. The enclosing block closes the file before the session is
    // cancelled.
    QFile written(database);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("SQLite format 3");
  }
  ChartsWorkspaceFormCancelImportFile(FContext, FHandle, session);
  EXPECT_FALSE(QFileInfo::exists(database));
  // A type of 0 tells that the handle no longer names an object. The session, its server and its
  // form service all have to go, and not just the file.
  EXPECT_EQ(ObjectTypeOf(session), 0);
  EXPECT_EQ(ObjectTypeOf(server), 0);
  EXPECT_EQ(FindFormService(form), nullptr);
}

// A session's import, once it ran, becomes a data source whose connection is a file connection
// that knows its file, its kind and its database; the file imported again, the connection reads
// the new database; a copy of it for the saved connections is a plain SQLite connection.
TEST_F(EngineChartsImportServers, AnImportedFileBecomesAFileConnectionThatIsImportedAgainAndCopiedAsSqlite)
{
  // The folder and all in it are removed when this object goes out of scope. The CSV therefore has
  // to be used up before the test ends.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString csv = folder.filePath(u"visits.csv"_s);
  {
    // The block ends the life of the QFile, which writes out and closes the file before anything
    // reads it.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("day,visits\n2024-01-01,12\n");
  }
  // The raw number of the CSV import type. It is passed to the form and later expected back from
  // the connection as an int32_t.
  constexpr int32_t CsvType = 2;
  const auto property = [](TDeverirHandle object, int32_t number) {
    const std::optional<TPropertyValue> value = ReadObjectProperty(object, number);
    return value ? *value : TPropertyValue();
  };
  // What the wizard's run would leave: the file as the import's source, a table in the session's
  // database with rows, and the run's success.
  const auto runImport = [&](TDeverirHandle session, bool addSource, int rows) {
    const TDeverirHandle server = std::get<THandleRef>(property(session, 0)).Handle;
    const auto form = std::dynamic_pointer_cast<TImportFormService>(
      FindFormService(std::get<TInterfaceRef>(property(session, 1)).Handle));
    // The cast gives null both for an unknown handle and for a service of another kind. As a fatal
    // check in a lambda it leaves only the lambda, so the callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(form, nullptr);
    if (addSource) {
      // The type is set before the source is inserted, so that the file comes in as a CSV.
      form->SetImportType(CsvType);
      TDeverirHandle source = 0;
      ASSERT_TRUE(form->InsertSource(0, csv, source));
    }
    // Holds for both ways in: one source was just inserted, or one was brought along by the
    // session for a repeated import.
    ASSERT_EQ(ReadChildren(form->Import(), ImportProp::ImportSources).size(), 1u);
    const QString database = std::get<QString>(
      property(SettingsObject(server), SettingsProperty(TServerKind::Sqlite, SettingsKey::DatabaseFile)));
    {
      // A named connection, so Qt's default connection is left alone. The database and the query
      // have to be destroyed at the end of this block, because removeDatabase warns about a
      // connection that is still in use.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"session-import"_s);
      db.setDatabaseName(database);
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(u"CREATE TABLE visits (day TEXT, visits INTEGER)"_s));
      // Row 0 gets the date 2024-01-01 and row 1 the date 2024-01-02. The pattern has room for one
      // digit, so it gives proper dates for up to nine rows.
      for (int row = 0; row < rows; ++row)
        ASSERT_TRUE(query.exec(u"INSERT INTO visits VALUES ('2024-01-0%1', 12)"_s.arg(row + 1)));
    }
    QSqlDatabase::removeDatabase(u"session-import"_s);
    // A session is taken only when its run is marked as successful. Since no run took place here,
    // the mark is set by hand, and last, after the table is there.
    TObjectWriter(form->ProgressInfo()).Set(ImportProgressProp::ImportSuccess, true);
  };

  TDeverirHandle session = 0;
  ASSERT_TRUE(ChartsWorkspaceFormPrepareImportFile(FContext, FHandle, 0, &session));
  ASSERT_NO_FATAL_FAILURE(runImport(session, true, 1));
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithImportFile(FContext, FHandle, "Visits", session, &source, nullptr))
    << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
  // Taking the session uses it up: its handle no longer names an object.
  EXPECT_EQ(ObjectTypeOf(session), 0);
  const TDeverirHandle connection = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
  // The connection is of a type of its own and not a plain SQLite one, though it reads an SQLite
  // database. Only the copy made at the end is of the SQLite type.
  EXPECT_EQ(ObjectTypeOf(connection), ObjectTypeNumber::ChartsFileServer);
  EXPECT_EQ(ObjectNameOf(connection), u"visits.csv"_s);
  EXPECT_EQ(std::get<QString>(property(connection, ChartsFileServerProp::SourceFile)), QFileInfo(csv).absoluteFilePath());
  EXPECT_EQ(std::get<int32_t>(property(connection, ChartsFileServerProp::FileType)), CsvType);
  // Kept so that the repeated import can be shown to use another database file.
  const QString first = std::get<QString>(property(connection, ChartsFileServerProp::FileDatabaseName));
  EXPECT_TRUE(QFileInfo(first).isFile());

  // Imported again, read as another kind this time: the session starts from the file, and the
  // connection takes the new database and shows the new kind wherever it shows one.
  TDeverirHandle again = 0;
  // Passing the connection ties the session to it. Only such a session is accepted by the update
  // further down, in contrast to the one prepared with 0 in the test before.
  ASSERT_TRUE(ChartsWorkspaceFormPrepareImportFile(FContext, FHandle, connection, &again));
  // No source is added, since the session starts with the connection's file. Two rows are written
  // this time instead of one.
  ASSERT_NO_FATAL_FAILURE(runImport(again, false, 2));
  constexpr int32_t TextType = 1;
  {
    const auto form = std::dynamic_pointer_cast<TImportFormService>(
      FindFormService(std::get<TInterfaceRef>(property(again, 1)).Handle));
    // The type is changed on the session's only source after the run. The update must therefore
    // take the kind from the session and not from what the connection held before.
    TObjectWriter(ReadChildren(form->Import(), ImportProp::ImportSources).front()).Set(ImportSourceProp::FileType, TextType);
  }
  ASSERT_TRUE(ChartsWorkspaceFormUpdateImportFileInDataSource(FContext, FHandle, source, connection, again))
    << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
  const QString second = std::get<QString>(property(connection, ChartsFileServerProp::FileDatabaseName));
  // The new import goes into a file of its own. The old database is not written over.
  EXPECT_NE(second, first);
  EXPECT_TRUE(QFileInfo(second).isFile());
  // The update replaces what the connection reads and adds no second connection.
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source), 1u);
  EXPECT_EQ(std::get<int32_t>(property(connection, ChartsFileServerProp::FileType)), TextType);
  // The same kind is shown in two places in two forms: as an int32_t under
  // ChartsFileServerProp::FileType and as text under ServerProp::ImportFileType, here "1". Both
  // have to follow the change.
  EXPECT_EQ(std::get<QString>(property(connection, ServerProp::ImportFileType)), QString::number(TextType));
  EXPECT_EQ(std::get<QString>(property(connection, ServerProp::ImportSourceFile)), QFileInfo(csv).absoluteFilePath());
  // The new database is the connection's only while the workspace keeps the change: a later start
  // of the workspace is not pointed at it.
  EXPECT_EQ(CachedLinkedFiles(QFileInfo(SamplePath()).absoluteFilePath()).count(ObjectNameOf(connection)), 0u);
  // A session taken by an update is no more to be had, not even by a second update.
  ImportErrors.clear();
  // The first update used the session up, so the second has to be refused with a single message,
  // although all its other arguments are still right.
  EXPECT_FALSE(ChartsWorkspaceFormUpdateImportFileInDataSource(FContext, FHandle, source, connection, again));
  EXPECT_EQ(ImportErrors.size(), 1u);

  // The out argument starts at 0 because the prepare call has no result to test. A handle other
  // than 0 afterwards is the sign that it worked.
  TDeverirHandle copy = 0;
  ChartsWorkspaceFormPrepareDuplicateServerToDeverir(FContext, FHandle, connection, &copy);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(ObjectTypeOf(copy), ServerTypeOf(TServerKind::Sqlite));
  ChartsWorkspaceFormFinishDuplicateServerToDeverir(FContext, FHandle, copy);
}

// Covers the life of a prepared server apart from adding it: which kinds can be prepared, what
// cancelling leaves, and how the settings of a saved connection are loaded into one.
TEST_F(EngineChartsImportServers, OnlyTheKindsAWorkspaceHoldsArePreparedAndACancelledServerIsGone)
{
  for (const int32_t kind : {ConnTypeMySql, ConnTypePostgreSql, ConnTypeSqlite}) {
    TDeverirHandle server = 0;
    ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, kind, 0, &server);
    ASSERT_NE(server, 0u) << kind;
    // The service keeps track of the servers it prepared, and cancelling has to clear both that
    // record and the object itself. The next checks look at each of the two.
    EXPECT_TRUE(FService->IsImportServer(server));
    ChartsWorkspaceFormCancelImportServer(FContext, FHandle, server);
    EXPECT_FALSE(FService->IsImportServer(server));
    EXPECT_EQ(ObjectTypeOf(server), 0) << "a cancelled server is destroyed";
  }
  for (const int32_t kind : {ConnTypeOracle, ConnTypeMongoDb}) {
    ImportErrors.clear();
    // Starts with a value other than 0, so that the check below proves that a refused call writes
    // 0 and does not just leave the variable alone.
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
  // A prepared server of another kind than saved. Loading into it has to be refused, and its name
  // shows that nothing was carried over.
  const TDeverirHandle other = PreparedPostgres(u"Warehouse"_s);
  ChartsWorkspaceFormReprepareImportServer(FContext, FHandle, saved, other);
  EXPECT_EQ(ObjectNameOf(other), u"Warehouse"_s) << "another kind's settings are refused";
  // The same call with a server of the matching kind takes over the name as well as the settings,
  // including the file checked below.
  ChartsWorkspaceFormReprepareImportServer(FContext, FHandle, saved, prepared);
  EXPECT_EQ(ObjectNameOf(prepared), u"Archive"_s);
  TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(ServerConnectionSettings(prepared, QString(), settings, error)) << error.toStdString();
  EXPECT_EQ(settings.DatabasePath, u"/tmp/archive.sqlite"_s);
  DestroyObject(saved);

  // A stale or unknown handle is refused without harm.
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, 999999), 0u);
  // Nothing is checked afterwards; the call only has to return for a handle that names nothing.
  ChartsWorkspaceFormCancelImportServer(FContext, FHandle, 999999);
}

// Offers one unusable file after another to the sample's SQLite connection and reads the
// connection's path back after each. Only the last file, a copy of the sample's own database, may
// change it.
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
  // Reads the path afresh on each call, so the same lambda serves before and after a change. It
  // captures the handle by value and looks the settings up through it.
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
  // Being a copy of the sample's database, it has the tables the data source reads. This is what
  // makes it acceptable.
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), copy));
  const QString lacking = folder.filePath(u"Other.sqlite"_s);
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"linked-file-other"_s);
    database.setDatabaseName(lacking);
    ASSERT_TRUE(database.open());
    // QSqlQuery runs the statement from its constructor. The database gets a table customers but
    // no orders, so it opens as SQLite and fails on the tables only.
    QSqlQuery(u"CREATE TABLE customers (id INTEGER)"_s, database);
  }
  // Comes after the block, when the database object and its query are gone. Otherwise Qt would
  // warn that the connection is still in use.
  QSqlDatabase::removeDatabase(u"linked-file-other"_s);
  // The name ends in .sqlite while the content is plain text, so the check has to look into the
  // file and not at its extension.
  const QString text = folder.filePath(u"notes.sqlite"_s);
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("orders;customers\n");
  }
  // The first five cases have the right server and a bad path; the last has a good path and a
  // wrong server. In this way each case has one reason to be refused. The empty QString reaches
  // the call as an empty C string, not as null.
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
    // Checked after each case, since a path that was stored before its check failed would
    // otherwise go unnoticed.
    EXPECT_EQ(linkedFile(), original);
  }
  // A file with the tables is taken.
  ImportErrors.clear();
  EXPECT_TRUE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, orders, server, copy.toUtf8().constData()));
  EXPECT_TRUE(ImportErrors.empty());
  // The connection holds the absolute path of the chosen file, which is why the expected value
  // goes through QFileInfo.
  EXPECT_EQ(linkedFile(), QFileInfo(copy).absoluteFilePath());
}

// The file connection of an imported file is re-linked by importing the chosen file into a new
// database: a file of another name stands in for the old one under the table the data source
// reads, a file of another kind gives the connection that kind and its file dialog that kind's
// filter; a file that cannot be imported leaves the connection as it was.
TEST_F(EngineChartsImportServers, ChangeLinkedFilePathImportsTheChosenFileIntoAFileConnection)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Writes a file into the temporary folder and returns its absolute path, the form in which the
  // connection reports its source file. It uses EXPECT because a lambda that returns a value
  // cannot contain an ASSERT. The file is closed when the lambda returns.
  const auto write = [&](const QString& name, const QByteArray& text) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return QFileInfo(file).absoluteFilePath();
  };
  const QString first = write(u"visits.csv"_s, "day,visits\n2024-01-01,12\n");
  constexpr int32_t CsvType = 2, JsonType = 5;
  TDeverirHandle session = 0;
  ASSERT_TRUE(ChartsWorkspaceFormPrepareImportFile(FContext, FHandle, 0, &session));
  {
    // Here the import really runs, in contrast to the test that fills the database by hand.
    // Re-linking imports once more, so the connection has to come from a true import. The form is
    // held in a block and let go before the session is taken.
    const auto form = std::dynamic_pointer_cast<TImportFormService>(
      FindFormService(std::get<TInterfaceRef>(*ReadObjectProperty(session, 1)).Handle));
    ASSERT_NE(form, nullptr);
    form->SetImportType(CsvType);
    TDeverirHandle source = 0;
    ASSERT_TRUE(form->InsertSource(0, first, source));
    // PrepareStart has to succeed before RunFlow is called, and RunFlow gives its result directly,
    // so nothing has to be waited for here.
    ASSERT_TRUE(form->PrepareStart());
    ASSERT_TRUE(form->RunFlow());
  }
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithImportFile(FContext, FHandle, "Visits", session, &source, nullptr))
    << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
  // EditJoinTree returns an empty string on success, and so does the edit passed to it. The node
  // makes the data source read the table visits. This fixes the table name that later imports have
  // to provide, whatever their file is called.
  ASSERT_EQ(FService->EditJoinTree(source,
                                   [](TDataSource& edited) {
                                     edited.Nodes.push_back({u"visits"_s, TJoinTreeNodeType::Table, {}, u"visits"_s});
                                     return QString();
                                   }),
            QString());
  const TDeverirHandle connection = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
  ASSERT_EQ(ObjectTypeOf(connection), ObjectTypeNumber::ChartsFileServer);
  const auto text = [](TDeverirHandle object, int32_t number) { return ReadText(object, number); };
  // Gives the extension and the filter of the file dialog as a pair, so that both are compared at
  // once. The import object is read again each time, as re-linking may change it.
  const auto dialogOf = [&] {
    const TDeverirHandle import = ReadHandle(connection, ChartsFileServerProp::Import);
    return std::pair(text(import, ImportProp::Extension), text(import, ImportProp::Filter));
  };
  EXPECT_EQ(dialogOf(), std::pair(u"csv"_s, u"CSV file (*.csv);;All files (*)"_s));
  // Opens the database file directly, past the service, and gives each row as day=visits, for
  // example 2024-01-01=12. The sort makes the result comparable. The fixed connection name is
  // removed at the end so that the next call can use it again.
  const auto rowsOf = [](const QString& database) {
    QStringList rows;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"relinked-import"_s);
      db.setDatabaseName(database);
      EXPECT_TRUE(db.open());
      QSqlQuery query(u"SELECT day, visits FROM visits ORDER BY day"_s, db);
      while (query.next())
        rows << query.value(0).toString() + u'=' + query.value(1).toString();
    }
    QSqlDatabase::removeDatabase(u"relinked-import"_s);
    return rows;
  };
  // The database of the first import. A refused re-link has to leave the connection on it, and a
  // successful one has to move away from it.
  const QString firstDatabase = text(connection, ChartsFileServerProp::FileDatabaseName);
  ASSERT_EQ(rowsOf(firstDatabase), QStringList{u"2024-01-01=12"_s});

  // The first three paths fail before anything is imported. broken.json exists and is cut off in
  // the middle of an object, so it fails in the import itself, when a new database may already
  // have been started.
  const struct {
    const char* Name;
    QString Path;
    QString Error;
  } refusals[] = {
    {"no path", {}, u"No file is given."_s},
    {"a missing file", folder.filePath(u"gone.csv"_s), u"does not exist"_s},
    {"a folder", folder.path(), u"is no file"_s},
    {"a file that cannot be read as its kind", write(u"broken.json"_s, "{\"day\": "), u"cannot be imported"_s},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Name);
    ImportErrors.clear();
    EXPECT_FALSE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, source, connection, r.Path.toUtf8().constData()));
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(r.Error)) << ImportErrors.front().toStdString();
    // The file and the database are checked together, since a refusal must not leave the
    // connection naming one file and reading the data of another.
    EXPECT_EQ(text(connection, ChartsFileServerProp::SourceFile), first);
    EXPECT_EQ(text(connection, ChartsFileServerProp::FileDatabaseName), firstDatabase);
  }

  // These run one after the other on the same connection: first CSV to CSV under another name,
  // then CSV to JSON. The second one starts from the connection as the first one left it.
  const struct {
    const char* Name;
    QString File;
    int32_t Type;
    std::pair<QString, QString> Dialog;
  } relinks[] = {
    {"a file of another name", write(u"visits-2025.csv"_s, "day,visits\n2025-01-01,7\n2025-01-02,9\n"), CsvType,
     {u"csv"_s, u"CSV file (*.csv);;All files (*)"_s}},
    {"a file of another kind", write(u"export.json"_s, R"([{"day": "2025-02-01", "visits": 3}])"), JsonType,
     {u"json"_s, u"JSON file (*.json);;All files (*)"_s}},
  };
  // Collects the databases used so far. Each re-link has to bring one that is not in this list,
  // and at the end all of them still have to exist.
  QStringList databases{firstDatabase};
  // Matched to relinks by position, which is why the loop below counts an index. A case added
  // there needs its rows added here.
  const QStringList expected[] = {{u"2025-01-01=7"_s, u"2025-01-02=9"_s}, {u"2025-02-01=3"_s}};
  for (size_t i = 0; i < std::size(relinks); ++i) {
    const auto& r = relinks[i];
    SCOPED_TRACE(r.Name);
    ImportErrors.clear();
    ASSERT_TRUE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, source, connection, r.File.toUtf8().constData()))
      << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
    EXPECT_EQ(text(connection, ChartsFileServerProp::SourceFile), r.File);
    EXPECT_EQ(std::get<int32_t>(*ReadObjectProperty(connection, ChartsFileServerProp::FileType)), r.Type);
    EXPECT_EQ(dialogOf(), r.Dialog);
    const QString database = text(connection, ChartsFileServerProp::FileDatabaseName);
    EXPECT_FALSE(databases.contains(database));
    // The rows are read from a table visits also after export.json was chosen, so the new import
    // has to write under the table name the data source reads and not under one taken from the
    // file name.
    EXPECT_EQ(rowsOf(database), expected[i]);
    // The data source reads the new database.
    TConnectionSettings settings;
    QString error;
    ASSERT_TRUE(ServerConnectionSettings(connection, QString(), settings, error)) << error.toStdString();
    // The settings used for reading have to follow the property shown on the connection; the two
    // are compared to make sure that they do not drift apart.
    EXPECT_EQ(settings.DatabasePath, database);
    databases << database;
  }
  // The databases read before are left where they are.
  for (const QString& database : databases)
    EXPECT_TRUE(QFileInfo(database).isFile()) << database.toStdString();
}

// A folder of collection files is pointed at another folder once that folder is checked: it is a
// readable folder holding every collection the data source reads. A refused folder changes
// nothing; the connection reads the one taken from then on.
TEST_F(EngineChartsImportServers, ChangeLinkedFilePathPointsAFolderOfCollectionsAtAnotherFolder)
{
  // Stays 0 when the sample has no data source of that name, and the ASSERT after the loop ends
  // the test then.
  TDeverirHandle lines = 0;
  for (int32_t i = 0; i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i)
    if (const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
        ReadText(source, 0) == u"Sales Lines"_s)
      lines = source;
  ASSERT_NE(lines, 0u);
  const TDeverirHandle server = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, lines, 0);
  ASSERT_EQ(ServerKindOfType(ObjectTypeOf(server)), TServerKind::MongoDb);
  // The folder at the start, with which each refused case is compared.
  const QString original = MongoDbDocumentFolder(server);
  ASSERT_FALSE(original.isEmpty());

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString holding = folder.filePath(u"holding"_s), lacking = folder.filePath(u"lacking"_s);
  ASSERT_TRUE(QDir().mkpath(holding));
  ASSERT_TRUE(QDir().mkpath(lacking));
  // One loop writes the files for three cases: holding gets the collection orders, lacking gets
  // only returns, and a.json lies beside both to be offered as a path that is no folder.
  for (const QString& file : {holding + u"/orders.json"_s, lacking + u"/returns.json"_s, folder.filePath(u"a.json"_s)}) {
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    // An empty array is enough. The folder holding is accepted below although its orders
    // collection has no documents.
    written.write("[]");
  }
  const struct {
    const char* Name;
    QString Path;
    QString Error;
  } cases[] = {
    {"no path", {}, u"No folder is given."_s},
    {"a missing folder", folder.filePath(u"gone"_s), u"does not exist"_s},
    {"a file", folder.filePath(u"a.json"_s), u"is no folder"_s},
    {"a folder without the collection", lacking, u"lacks the collections the data source reads: orders."_s},
  };
  // Every refusal has to give one message and leave the folder as it was. The cases differ only in
  // the path, while the data source and the server are right throughout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ImportErrors.clear();
    EXPECT_FALSE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, lines, server, c.Path.toUtf8().constData()));
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(c.Error)) << ImportErrors.front().toStdString();
    EXPECT_EQ(MongoDbDocumentFolder(server), original);
  }
  ImportErrors.clear();
  EXPECT_TRUE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, lines, server, holding.toUtf8().constData()));
  EXPECT_TRUE(ImportErrors.empty());
  EXPECT_EQ(MongoDbDocumentFolder(server), QFileInfo(holding).absoluteFilePath());
}

// The window's question for another file when a data source's SQLite file is missing.
struct TLinkedFileAsk {
  // Plays the user's part. It returns true when it has re-linked the file and false when the
  // question is declined.
  std::function<bool(TDeverirHandle source, TDeverirHandle server)> Answer;
  int Asked = 0;
  // These two hold what the callback was given, so that the test can compare them with what it
  // registered.
  void* Window = nullptr;
  int64_t FormID = 0;
};
// The callback is a plain function, so it reaches the current test object through this pointer. It
// has to be set before a read that may ask, and it points to a local of the loop, so it is cleared
// again at the end of each round.
TLinkedFileAsk* LinkedFileAsk = nullptr;
// Counts and notes the arguments before it runs Answer, so an ask is recorded whatever the answer
// is. The bool result becomes 1 or 0.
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
  // The workspace is copied without its database. Sales.sqlite is put beside the copy in each
  // round, since the copied workspace reads the file in its own folder, as the path in the
  // declined case shows.
  const QDir sample = QFileInfo(SamplePath()).dir();
  const QString workspace = folder.filePath(u"Sales.qbi"_s);
  const QString moved = folder.filePath(u"Moved.sqlite"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), workspace));
  ASSERT_TRUE(QFile::copy(sample.filePath(u"Sales.sqlite"_s), moved));

  // ReadPath is what both reads after the removal have to give: the absent file when the user
  // declines, the moved one when the user re-links.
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
    // QFile::copy does not overwrite, so this works in the second round only because the first one
    // removed the file.
    ASSERT_TRUE(QFile::copy(moved, file));
    // Each round has a service of its own beside the fixture's one. The declined answer is
    // remembered, so a service used again would not ask in the second round.
    const TDeverirHandle handle = CreateFormService(FContext, FormTypeChartsWorkspace);
    auto service = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(handle));
    ASSERT_TRUE(service);
    // The order counts: the service is opened, told which file to read, and then fetches it. The
    // chart and its data source are there only after Fetch.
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
    // Only the address of this variable is used, as a window pointer that the callback has to
    // receive unchanged.
    int window = 0;
    ask.Answer = [&](TDeverirHandle source, TDeverirHandle server) {
      EXPECT_EQ(source, orders);
      EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, handle, orders, 0), server);
      // The dialog re-links through the service while the reading thread waits: no lock is held.
      return c.ReLink &&
             ChartsWorkspaceFormChangeLinkedFilePath(FContext, handle, source, server, moved.toUtf8().constData());
    };
    // Set before the callback is registered, so that no ask can meet a null pointer.
    LinkedFileAsk = &ask;
    ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FContext, handle, &window, 77, AskForLinkedFile);

    // Nothing is asked while the file is there.
    EXPECT_EQ(service->ChartDataRequest(chart).Error, QString());
    EXPECT_EQ(ask.Asked, 0);
    EXPECT_TRUE(service->ChartDataRequest(chart).Connection.DatabasePath.endsWith(u"Sales.sqlite"_s));

    // The file disappears after the first request has already used it, so the service has to look
    // again on a later read and may not rely on the earlier result.
    ASSERT_TRUE(QFile::remove(file));
    // Two reads against one expected ask. When declined, the second read must not ask again; when
    // re-linked, it finds the new file and has no need to.
    for (int read = 0; read < 2; ++read) {
      const TChartDataRequest request = service->ChartDataRequest(chart);
      // Even with the file gone the request itself reports no error and still names the path. The
      // missing file is not turned into an error at this stage.
      EXPECT_EQ(request.Error, QString());
      EXPECT_EQ(QFileInfo(request.Connection.DatabasePath).absoluteFilePath(), c.ReadPath);
    }
    EXPECT_EQ(ask.Asked, 1);
    EXPECT_EQ(ask.Window, &window);
    EXPECT_EQ(ask.FormID, 77);
    // Cleared before ask leaves its scope at the end of the round.
    LinkedFileAsk = nullptr;
    service.reset();
    DeleteFormService(handle);
  }
}

// The password dialog: types Typed, or cancels when it is empty; counts the asks.
struct TPasswordAnswer {
  std::string Typed;
  int Asked = 0;
};
// Shared with TypePassword, which as a plain function has no other way to the test. Assigning a
// text and 0 sets the next answer and restarts the count in one step.
TPasswordAnswer PasswordAnswer;
// Stands in for the password dialog: it returns 1 after it wrote a password and 0 for a cancel,
// and leaves the buffer alone in that case.
uint8_t TypePassword(TDeverirHandle, TDeverirHandle passwordInfos)
{
  // Counted before anything can return, so a cancelled ask counts as well.
  ++PasswordAnswer.Asked;
  // The item is read as an array of pointers. Entry 6 lies at 6 times 8 bytes, which is offset 48
  // where pointers have 64 bits.
  const auto* info = reinterpret_cast<const char* const*>(PtrVectorItem(passwordInfos, 0));
  if (!info || PasswordAnswer.Typed.empty())
    return 0;
  // The text is copied into a buffer that the caller owns, so it has to fit there together with
  // its terminator.
  std::strcpy(const_cast<char*>(info[6]), PasswordAnswer.Typed.c_str()); // passwordValue at offset 48
  return 1;
}

// Adds a data source with two connections to the base fixture: the file the sample reads and a
// PostgreSQL connection that its join tree does not use. Tests call LinkWarehouse first when they
// need both.
class EngineSourceServerCommands : public EngineChartsImportServers {
protected:
  // Returns 0 when no data source has the name, so callers check the handle before they use it.
  TDeverirHandle SourceNamed(const QString& name)
  {
    for (int32_t i = 0; i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i)
      if (const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
          ReadText(source, 0) == name)
        return source;
    return 0;
  }
  // The sample's Orders, drawing from the sample's file and a PostgreSQL connection linked to it.
  void LinkWarehouse()
  {
    FOrders = SourceNamed(u"Orders"_s);
    ASSERT_NE(FOrders, 0u);
    const TDeverirHandle list = PtrVectorCreate();
    // The handle of the prepared server is not kept. Linking uses it up, and the connection is
    // fetched from the data source afterwards.
    PtrVectorAppend(list, PreparedPostgres(u"Warehouse"_s));
    ASSERT_TRUE(ChartsWorkspaceFormAddLinkServersToDataSource(FContext, FHandle, FOrders, list));
    PtrVectorFree(list);
    ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 2u);
    // Orders starts with one connection and has two after linking. The new one is appended, so the
    // sample's file stays at index 0, the connection the data source reads through.
    FSample = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 0);
    FWarehouse = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 1);
  }
  // Returns a copy of the list at the time of the call, so a test can compare sizes before and
  // after a command. An unreadable property counts as no saved connections.
  TObjectList SavedConnections()
  {
    const std::optional<TPropertyValue> children =
      ReadObjectProperty(ContextLocalProjectOf(FContext), ProjectProp::Children);
    return children ? std::get<TObjectList>(*children) : TObjectList{};
  }

  // All three are 0 until LinkWarehouse has run.
  TDeverirHandle FOrders = 0, FSample = 0, FWarehouse = 0;
};

// Looks at removal from both sides: the query whether a connection is needed, and the removal
// itself, which has to agree with it. Being needed means here that the join tree reads the
// connection or that it is the last one left.
TEST_F(EngineSourceServerCommands, AConnectionIsRemovedOnlyWhereTheDataSourceCanDoWithoutIt)
{
  LinkWarehouse();
  // The sample's connection holds Orders' join tree; the linked one holds nothing.
  EXPECT_TRUE(ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(FContext, FHandle, FOrders, FSample));
  EXPECT_FALSE(ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(FContext, FHandle, FOrders, FWarehouse));

  const struct {
    const char* Name;
    TDeverirHandle Source;
    TDeverirHandle Server;
    QString Error;
  } refusals[] = {
    {"the join tree's connection", FOrders, FSample, u"The connection is in use and cannot be deleted."_s},
    {"no connection of the data source", FOrders, 999999, u"no source of the data source"_s},
    {"no data source", 999999, FWarehouse, u"no data source of this workspace"_s},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.Name);
    ImportErrors.clear();
    EXPECT_FALSE(ChartsWorkspaceFormRemoveSourceServer(FContext, FHandle, refusal.Source, refusal.Server));
    ASSERT_EQ(ImportErrors.size(), 1u);
    EXPECT_TRUE(ImportErrors.front().contains(refusal.Error)) << ImportErrors.front().toStdString();
    // None of the refusals may take a connection away, including those that name a wrong data
    // source or server.
    EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 2u);
  }
  EXPECT_TRUE(ChartsWorkspaceFormRemoveSourceServer(FContext, FHandle, FOrders, FWarehouse));
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 1u);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 0), FSample);

  // Without a join tree the main connection may go, the next one taking its place; the last one
  // stays.
  const TDeverirHandle list = PtrVectorCreate();
  PtrVectorAppend(list, FSample);
  // Warehouse was just removed from Orders and can still be linked. Removing a connection from a
  // data source does not destroy the workspace's connection object.
  PtrVectorAppend(list, FWarehouse);
  TDeverirHandle empty = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Nothing Yet", list, &empty, nullptr));
  PtrVectorFree(list);
  // FSample is the first connection here too, as in Orders, where it was refused. The difference
  // is that this data source has no join tree.
  EXPECT_TRUE(ChartsWorkspaceFormRemoveSourceServer(FContext, FHandle, empty, FSample));
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, empty), 1u);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, empty, 0), FWarehouse);
  // No join tree reads it, yet it counts as in use because it is the only connection left. The
  // removal below is refused for the same reason.
  EXPECT_TRUE(ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(FContext, FHandle, empty, FWarehouse));
  EXPECT_FALSE(ChartsWorkspaceFormRemoveSourceServer(FContext, FHandle, empty, FWarehouse));
  EXPECT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, empty), 1u);
}

// In use means open in this test, unlike the check made before a removal, which asks whether the
// data source can do without the connection.
TEST_F(EngineSourceServerCommands, AConnectionReadThroughIsOpenUntilClosed)
{
  LinkWarehouse();
  // Linking and looking up connections must not open them, so the state is still closed here.
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FSample));
  // Listing the tables reads through the sample's connection, which stays open after.
  std::vector<TChartsWorkspaceService::TSourceObject> objects;
  // DataSourceObjects returns the error text, so an empty string is success. Without a third
  // argument it lists through the data source's own connection, which leaves Warehouse closed.
  ASSERT_EQ(FService->DataSourceObjects(FOrders, objects), QString());
  ASSERT_FALSE(objects.empty());
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FSample));
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FWarehouse));
  EXPECT_TRUE(ChartsWorkspaceFormCloseServer(FContext, FHandle, FSample));
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FSample));
  // The next read opens it again.
  ASSERT_EQ(FService->DataSourceObjects(FOrders, objects), QString());
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FSample));
  // A handle that names no connection is answered with false, whereas closing a known one gives
  // true.
  EXPECT_FALSE(ChartsWorkspaceFormCloseServer(FContext, FHandle, 999999));
}

// Each connection of a data source lists its own tables: the sample's file its tables, a CSV file
// imported into a database in a temporary folder its one table, and a listing of one connection
// keeps the other's objects. Every node reads through the data source's own connection, so the
// CSV's table is refused where a node would be made of it, with the reason.
TEST_F(EngineSourceServerCommands, EachConnectionListsItsOwnTablesAndOnlyTheOwnConnectionsMakeNodes)
{
  // LinkWarehouse is not used here because the second connection has to be readable. It is an
  // SQLite file that the test makes itself.
  FOrders = SourceNamed(u"Orders"_s);
  ASSERT_NE(FOrders, 0u);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString csv = folder.filePath(u"people.csv"_s);
  {
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("name,age\nann,31\nbob,42\n");
  }
  const TConnectionSettings target = SqliteConnection(folder.filePath(u"people.sqlite"_s));
  QString error;
  // The reader is opened first because the field mappings in the job are detected from it. On
  // failure it is null and error says why.
  const std::unique_ptr<TImportTableReader> reader = OpenImportReader(TImportType::CSV, csv, {}, error);
  ASSERT_TRUE(reader) << error.toStdString();
  const TImportTableJob job{
    TImportType::CSV, csv, {}, {u"people"_s, true, DetectFieldMappings(*reader, TConnectionKind::Sqlite)}};
  TImportSession session(target, {});
  // The completion callback may run on another thread than the test, hence the atomic. The
  // callback holds a reference to it, so it has to outlive the run.
  std::atomic<bool> imported = false;
  ASSERT_TRUE(session.Start({job}, {}, [&imported](bool success) { imported = success; }));
  // Waits for the import to end. The result may only be read after this, and the database file is
  // used right below.
  session.Wait();
  ASSERT_TRUE(imported);

  TDeverirHandle prepared = 0;
  ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, ConnTypeSqlite, 0, &prepared);
  ASSERT_NE(prepared, 0u);
  TObjectWriter(prepared).Set(ServerProp::Name, u"people.csv"_s);
  // The connection is pointed at the database the import wrote, not at the CSV. Its name is that
  // of the CSV only because the test sets it so.
  WriteSettings(prepared, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, target.DatabasePath}});
  ASSERT_TRUE(ChartsWorkspaceFormAddImportServerToDataSource(FContext, FHandle, FOrders, prepared));
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 2u);
  const TDeverirHandle sample = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 0);
  const TDeverirHandle people = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 1);
  ASSERT_EQ(ObjectNameOf(people), u"people.csv"_s);

  using TObjects = std::vector<TChartsWorkspaceService::TSourceObject>;
  // Reduces a listing to its table names in listed order, so that two listings can be compared
  // with one check.
  const auto names = [](const TObjects& objects) {
    QStringList listed;
    for (const auto& object : objects)
      listed << object.Name;
    return listed;
  };
  TObjects own, ofSample, ofCsv;
  ASSERT_EQ(FService->DataSourceObjects(FOrders, own), QString());
  // The CSV's connection is listed between the two listings of the sample's. If one listing
  // dropped the objects of another, the handles compared below would differ or be gone.
  ASSERT_EQ(FService->DataSourceObjects(FOrders, ofCsv, people), QString());
  ASSERT_EQ(FService->DataSourceObjects(FOrders, ofSample, sample), QString());
  EXPECT_EQ(names(ofCsv), QStringList{u"people"_s});
  EXPECT_TRUE(names(own).contains(u"orders"_s)) << names(own).join(u", "_s).toStdString();
  EXPECT_FALSE(names(own).contains(u"people"_s));
  // Passing the data source's own connection gives the same tables in the same order as passing
  // none. The comparison of handles by position further down relies on that.
  EXPECT_EQ(names(ofSample), names(own));
  const auto orders =
    std::find_if(own.begin(), own.end(), [](const auto& object) { return object.Name == u"orders"_s; });
  ASSERT_NE(orders, own.end());
  // Each table keeps its one object across the listings of either connection.
  EXPECT_EQ(ofSample[std::size_t(orders - own.begin())].Handle, orders->Handle);
  // A type other than 0 shows that the objects of both connections are still alive after all three
  // listings.
  EXPECT_NE(ObjectTypeOf(orders->Handle), 0);
  EXPECT_NE(ObjectTypeOf(ofCsv.front().Handle), 0);
  TObjects none;
  // Here the returned text is the reason for the refusal. A connection that does not belong to the
  // data source is an error and not an empty list.
  EXPECT_EQ(FService->DataSourceObjects(FOrders, none, 999999), u"The connection is no source of the data source."_s);

  // The CSV's table would be looked for in the sample's file: refused, with the reason; the
  // sample's own table is taken.
  TDeverirHandle setting = 0;
  ImportErrors.clear();
  EXPECT_FALSE(ChartsWorkspaceFormPrepareDataStructureSettingWithObject(FContext, FHandle, FOrders,
                                                                        ofCsv.front().Handle, &setting));
  // A refused call has to leave the out argument at 0, so that no half-made setting is handed out.
  EXPECT_EQ(setting, 0u);
  ASSERT_EQ(ImportErrors.size(), 1u);
  EXPECT_TRUE(
    ImportErrors.front().startsWith(u"\"people\" lies in the connection \"people.csv\" and cannot be added"_s))
    << ImportErrors.front().toStdString();
  ImportErrors.clear();
  ASSERT_TRUE(
    ChartsWorkspaceFormPrepareDataStructureSettingWithObject(FContext, FHandle, FOrders, orders->Handle, &setting));
  EXPECT_NE(setting, 0u);
  EXPECT_TRUE(ImportErrors.empty());
  // The setting was only prepared. It is dismissed here, so no node is added to the data source.
  ChartsWorkspaceFormDismissDataStructureSetting(FContext, FHandle, FOrders, setting);
}

// What the window hears of the state of the data sources' connections, in order.
struct TConnectionEvent {
  // One of begin, connected, failed and closed, as the Record functions below pass it.
  std::string Kind;
  TDeverirHandle Source = 0;
  TDeverirHandle Server = 0;
  // Compares all fields, which lets a whole list of events be checked in one step, including its
  // order and length.
  bool operator==(const TConnectionEvent&) const = default;
};
std::vector<TConnectionEvent> ConnectionEvents;
constexpr int64_t EventFormID = 77;
// The address of the event list serves as the window pointer. It is only compared and never read
// through.
void* EventWindow() { return &ConnectionEvents; }
// Checks that the window and the form number come back as registered, then appends the event. The
// handlers below bring their different signatures down to this one.
void RecordEvent(const char* kind, void* window, int64_t formID, TDeverirHandle source, TDeverirHandle server)
{
  EXPECT_EQ(window, EventWindow());
  EXPECT_EQ(formID, EventFormID);
  ConnectionEvents.push_back({kind, source, server});
}
void RecordBegin(void* window, int64_t formID, TDeverirHandle source, TDeverirHandle server)
{
  RecordEvent("begin", window, formID, source, server);
}
// The end of connecting is told by a single callback for both outcomes; the flag splits it into
// the two kinds the test tells apart.
void RecordEnd(void* window, int64_t formID, TDeverirHandle source, TDeverirHandle server, uint8_t connected)
{
  RecordEvent(connected ? "connected" : "failed", window, formID, source, server);
}
void RecordClosed(void* window, int64_t formID, TDeverirHandle source, TDeverirHandle server)
{
  RecordEvent("closed", window, formID, source, server);
}

TEST_F(EngineSourceServerCommands, OpeningAndClosingADataSourcesConnectionIsToldToTheWindow)
{
  LinkWarehouse();
  ChartsWorkspaceFormSetServerBeginConnectingCallbackFunc(FContext, FHandle, EventWindow(), EventFormID, RecordBegin);
  ChartsWorkspaceFormSetServerEndConnectingCallbackFunc(FContext, FHandle, EventWindow(), EventFormID, RecordEnd);
  ChartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(FContext, FHandle, EventWindow(), EventFormID,
                                                             RecordClosed);
  FService->SetAskPasswordCallback(TypePassword);
  // An answer is ready in case opening the PostgreSQL connection asks for a password. The number
  // of asks is not checked in this test.
  PasswordAnswer = {"secret", 0};
  std::vector<TChartsWorkspaceService::TSourceObject> objects;
  // Every data source that reads the sample's file hears that its connection closed.
  std::vector<TConnectionEvent> closedForAll;
  // Built from the workspace as it is, in the order of the data sources. The events of a close are
  // compared with this list, so they have to come in the same order.
  for (int32_t i = 0; i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i) {
    const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
    for (uint32_t server = 0; server < ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source); ++server)
      if (ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, int32_t(server)) == FSample)
        closedForAll.push_back({"closed", source, FSample});
  }
  // With a single reader the test could not tell a message to all data sources from a message to
  // Orders alone.
  ASSERT_GT(closedForAll.size(), 1u);

  // The steps depend on each other: each begins in the state the one before left. Opening or
  // closing twice succeeds and tells nothing, because the window is told of changes only.
  const struct {
    const char* Name;
    std::function<bool()> Run;
    bool Succeeds;
    std::vector<TConnectionEvent> Told;
  } steps[] = {
    {"opening the closed connection",
     [&] { return ChartsWorkspaceFormOpenServer(FContext, FHandle, FOrders, FSample, 1) != 0; },
     true,
     {{"begin", FOrders, FSample}, {"connected", FOrders, FSample}}},
    {"opening it again", [&] { return ChartsWorkspaceFormOpenServer(FContext, FHandle, FOrders, FSample, 1) != 0; },
     true, {}},
    {"a listing through the open connection", [&] { return FService->DataSourceObjects(FOrders, objects).isEmpty(); },
     true, {}},
    {"closing it", [&] { return ChartsWorkspaceFormCloseServer(FContext, FHandle, FSample) != 0; }, true,
     closedForAll},
    {"closing it again", [&] { return ChartsWorkspaceFormCloseServer(FContext, FHandle, FSample) != 0; }, true, {}},
    {"a listing that opens it", [&] { return FService->DataSourceObjects(FOrders, objects).isEmpty(); }, true,
     {{"begin", FOrders, FSample}, {"connected", FOrders, FSample}}},
    {"a server nobody listens on",
     [&] { return ChartsWorkspaceFormOpenServer(FContext, FHandle, FOrders, FWarehouse, 1) != 0; },
     false,
     {{"begin", FOrders, FWarehouse}, {"failed", FOrders, FWarehouse}}},
    {"no connection of the data source",
     [&] { return ChartsWorkspaceFormOpenServer(FContext, FHandle, FOrders, 999999, 1) != 0; }, false, {}},
  };
  // Events and errors are both cleared for each step, so what is compared belongs to that step
  // alone. The failed opening still has its begin, while the unknown server fails before any
  // event.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    ConnectionEvents.clear();
    ImportErrors.clear();
    EXPECT_EQ(step.Run(), step.Succeeds);
    EXPECT_EQ(ConnectionEvents, step.Told);
    // A failure says why through the error callback.
    EXPECT_EQ(ImportErrors.empty(), step.Succeeds);
  }
  // The state at the end: the listing opened the sample's connection again, and the failed attempt
  // left Warehouse closed.
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FSample));
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, FOrders, FWarehouse));
}

TEST_F(EngineSourceServerCommands, AMongoDbDataSourceListsItsFoldersCollectionsByName)
{
  TDeverirHandle source = 0;
  for (int32_t i = 0; !source && i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i) {
    const TDeverirHandle candidate = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
    // The count is tested first, so index 0 is asked for only when there is a connection.
    if (ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, candidate) > 0 &&
        ServerKindOfType(ObjectTypeOf(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, candidate, 0))) ==
          TServerKind::MongoDb)
      source = candidate;
  }
  ASSERT_NE(source, 0u);
  const QString folder = MongoDbDocumentFolder(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0));
  // The expected names are taken from the folder itself, so the test follows the sample when
  // collection files are added or removed.
  QStringList files = QDir(folder).entryList({u"*.json"_s}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  files.replaceInStrings(u".json"_s, QString());
  // Sorted without regard to case, since the listing is compared in order and is expected to be
  // sorted in the same way.
  files.sort(Qt::CaseInsensitive);
  std::vector<TChartsWorkspaceService::TSourceObject> objects;
  ASSERT_EQ(FService->DataSourceObjects(source, objects), QString());
  QStringList listed;
  for (const auto& object : objects) {
    listed << object.Name;
    EXPECT_TRUE(object.IsCollection);
    EXPECT_TRUE(object.Schema.isEmpty());
    // Each listed object has to lead back to its own file, so a right name on the wrong object
    // would fail here.
    EXPECT_EQ(MongoDbCollectionFile(object.Handle), QDir(folder).absoluteFilePath(object.Name + u".json"_s));
  }
  EXPECT_EQ(listed, files);
}

// The settings of the kinds a workspace makes connections of by itself (a file, a server) are
// edited, and so is the folder of a folder of collection files; nothing but a connection is.
TEST_F(EngineSourceServerCommands, TheKindsAWorkspaceMakesAndAFolderOfCollectionsAreEditable)
{
  LinkWarehouse();
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerEditable(FContext, FHandle, FOrders, FSample)) << "SQLite";
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerEditable(FContext, FHandle, FOrders, FWarehouse)) << "PostgreSQL";
  TDeverirHandle mongo = 0;
  for (int32_t i = 0; !mongo && i < ChartsWorkspaceFormObtainNumberOfDataSources(FContext, FHandle, true); ++i) {
    const TDeverirHandle source = ChartsWorkspaceFormObtainDataSource(FContext, FHandle, i, true);
    // Falls back to 0 for a data source without connections, and the condition below then skips
    // it.
    const TDeverirHandle server = ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, source) > 0
                                    ? ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0)
                                    : 0;
    if (server && ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MongoDb)
      mongo = server;
  }
  ASSERT_NE(mongo, 0u);
  // The question is put with Orders, which holds only the SQLite and the PostgreSQL connection
  // here. The answer goes by the connection's kind and not by whether this data source reads it.
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerEditable(FContext, FHandle, FOrders, mongo)) << "MongoDB folder";
  // Neither no object nor a data source handed in as a connection may count as editable.
  for (const TDeverirHandle other : {TDeverirHandle(0), FOrders})
    EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerEditable(FContext, FHandle, FOrders, other));
}

TEST_F(EngineSourceServerCommands, APasswordChangeAsksAgainAndKeepsTheAnswerOnlyWhenGiven)
{
  LinkWarehouse();
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(FContext, FHandle, FOrders, FSample));
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(FContext, FHandle, FOrders, FWarehouse));
  FService->SetAskPasswordCallback(TypePassword);
  // Describes the connection by name alone, which is enough for the service to find the password
  // it keeps.
  const auto warehouse = [this] {
    TConnection connection;
    connection.Name = u"Warehouse"_s;
    return connection;
  };
  // The steps build on each other. The cancelled one expects the password of the step before, so
  // they cannot be reordered. An empty Kept means that there is no password to look up.
  const struct {
    const char* Name;
    TDeverirHandle Server;
    std::string Typed;
    bool Changed;
    int Asked;
    QString Kept;
  } steps[] = {
    {"a file takes no password", FSample, "never asked", false, 0, QString()},
    {"typed", FWarehouse, "first", true, 1, u"first"_s},
    {"typed again", FWarehouse, "sec'ret; DROP", true, 1, u"sec'ret; DROP"_s},
    {"cancelled: the last one stays", FWarehouse, "", false, 1, u"sec'ret; DROP"_s},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    PasswordAnswer = {step.Typed, 0};
    EXPECT_EQ(ChartsWorkspaceFormChangeConnectionPassword(FContext, FHandle, step.Server) != 0, step.Changed);
    // A connection that takes no password has to be refused without showing the dialog, so the
    // count stays 0 there; a cancelled dialog counts 1.
    EXPECT_EQ(PasswordAnswer.Asked, step.Asked);
    if (step.Kept.isEmpty())
      continue;
    // The kept password is the one the connection signs in with, without asking.
    PasswordAnswer = {"not this", 0};
    // The dialog would answer "not this" now. If the kept password were lost, the lookup would
    // return that text, so both the value and the count below would give it away.
    EXPECT_EQ(FService->ConnectionPassword(warehouse()), std::optional<QString>(step.Kept));
    EXPECT_EQ(PasswordAnswer.Asked, 0);
  }
}

// Clearing what the session keeps: a chart's reset forgets the typed passwords of what it reads
// and nothing else; the workspace's reset forgets every password and puts a re-linked file
// connection back on the workspace's own file, so the next read asks again.
TEST_F(EngineSourceServerCommands, ResetsForgetTypedPasswordsAndReLinkedFiles)
{
  LinkWarehouse();
  FService->SetAskPasswordCallback(TypePassword);
  // The return type is written out because one branch returns a handle and the other a plain 0,
  // from which no common type can be deduced.
  const auto chartNamed = [this](const QString& name) -> TDeverirHandle {
    for (const TDeverirHandle chart : FService->Objects(ChartsProp::Charts))
      if (ReadText(chart, 0) == name)
        return chart;
    return 0;
  };
  // One chart draws on Orders, which holds Warehouse, and the other on another data source.
  // Resetting the second must not touch the password of Warehouse.
  const TDeverirHandle onOrders = chartNamed(u"Amount by Region"_s);
  const TDeverirHandle elsewhere = chartNamed(u"Orders by Segment"_s);
  ASSERT_NE(onOrders, 0u);
  ASSERT_NE(elsewhere, 0u);
  // Read before any re-linking, so this is the workspace's own file, which the full reset has to
  // bring back.
  const QString ownFile = FService->ChartDataRequest(onOrders).Connection.DatabasePath;
  QTemporaryDir folder;
  const QString moved = QFileInfo(folder.filePath(u"Moved.sqlite"_s)).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), moved));
  TConnection warehouse;
  warehouse.Name = u"Warehouse"_s;

  // AskedAgain tells whether the reset must have forgotten the password, and ReadPath which file
  // is read afterwards. Only the full reset changes the file back.
  const struct {
    const char* Name;
    std::function<void()> Reset;
    bool AskedAgain;
    QString ReadPath;
  } steps[] = {
    {"a chart on another data source", [&] { ChartsWorkspaceFormResetServerPasswords(FContext, FHandle, elsewhere); },
     false, moved},
    {"a chart on the data source", [&] { ChartsWorkspaceFormResetServerPasswords(FContext, FHandle, onOrders); }, true,
     moved},
    {"no chart or dashboard", [&] { ChartsWorkspaceFormResetServerPasswords(FContext, FHandle, FOrders); }, false,
     moved},
    {"the workspace",
     [&] { ChartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(FContext, FHandle); }, true, ownFile},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    PasswordAnswer = {"typed", 0};
    // The password is typed and the file re-linked anew in each round, so every reset meets the
    // same state whatever the one before cleared.
    ASSERT_TRUE(ChartsWorkspaceFormChangeConnectionPassword(FContext, FHandle, FWarehouse));
    ASSERT_TRUE(ChartsWorkspaceFormChangeLinkedFilePath(FContext, FHandle, FOrders, FSample, moved.toUtf8().constData()));
    step.Reset();
    // The dialog gives the same text as before, so the returned value is equal either way. Only
    // the count shows whether it was remembered or asked for: 0 for a chart elsewhere, 1 for the
    // chart on Orders.
    PasswordAnswer = {"typed", 0};
    EXPECT_EQ(FService->ConnectionPassword(warehouse), std::optional<QString>(u"typed"_s));
    EXPECT_EQ(PasswordAnswer.Asked, step.AskedAgain ? 1 : 0);
    EXPECT_EQ(FService->ChartDataRequest(onOrders).Connection.DatabasePath, step.ReadPath);
  }
}

// Covers both ways from the workspace to the saved connections: creating one directly, which is
// written to the store file, and preparing a duplicate, which stays outside the list until it is
// dropped.
TEST_F(EngineSourceServerCommands, DuplicateAndRecreatePutTheConnectionsSettingsAmongTheSavedConnections)
{
  // Starts without a store file, so that what is read from it later was written by this test. It
  // is removed again at the end.
  QFile::remove(ConnectionStoreFile());
  LinkWarehouse();
  FService->SetAskPasswordCallback(TypePassword);
  // The password is a distinctive text, because the store file is searched for it below.
  PasswordAnswer = {"kept for the session only", 0};
  ASSERT_TRUE(ChartsWorkspaceFormChangeConnectionPassword(FContext, FHandle, FWarehouse));
  size_t count = SavedConnections().size();

  // Recreated twice: the second takes a number; neither carries the session's password.
  for (const QString& expected : {u"Warehouse"_s, u"Warehouse (2)"_s}) {
    SCOPED_TRACE(expected.toStdString());
    ASSERT_TRUE(ChartsWorkspaceFormCreateServerInDeverir(FContext, FHandle, FOrders, FWarehouse));
    const TObjectList saved = SavedConnections();
    // The expected size is raised within the check, so each round has to add exactly one
    // connection. The new one is expected at the end of the list.
    ASSERT_EQ(saved.size(), ++count);
    EXPECT_EQ(ObjectNameOf(saved.back()), expected);
    TConnectionSettings settings;
    QString error;
    ASSERT_TRUE(ServerConnectionSettings(saved.back(), QString(), settings, error)) << error.toStdString();
    EXPECT_EQ(settings.Host, u"127.0.0.1"_s);
    EXPECT_EQ(settings.Port, 5433);
    EXPECT_EQ(settings.User, u"analyst"_s);
    EXPECT_EQ(settings.Database, u"sales"_s);
    // The session's password must not travel along. The empty value is checked on the object here
    // and the absence of the text in the file afterwards.
    EXPECT_EQ(settings.Password, QString());
  }
  QFile store(ConnectionStoreFile());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  const QByteArray written = store.readAll();
  // Confirms that the file really holds the new connections; without this, the search for the
  // password would also pass on an empty file.
  EXPECT_TRUE(written.contains("Warehouse (2)"));
  EXPECT_FALSE(written.contains("kept for the session only"));
  ImportErrors.clear();
  EXPECT_FALSE(ChartsWorkspaceFormCreateServerInDeverir(FContext, FHandle, FOrders, 999999));
  EXPECT_EQ(ImportErrors.size(), 1u);

  // A duplicate is prepared below the saved connections but in none of their lists, with the
  // connection's settings; finishing drops it and leaves anything else alone.
  TDeverirHandle prepared = 0;
  ChartsWorkspaceFormPrepareDuplicateServerToDeverir(FContext, FHandle, FSample, &prepared);
  ASSERT_NE(prepared, 0u);
  // The duplicate has the saved connections' project as its parent, and yet the number of children
  // stays the same. So having that parent does not by itself put an object on the list.
  EXPECT_EQ(ParentOf(prepared), ContextLocalProjectOf(FContext));
  EXPECT_EQ(ObjectTypeOf(prepared), ObjectTypeOf(FSample));
  EXPECT_EQ(SavedConnections().size(), count);
  TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(ServerConnectionSettings(prepared, QString(), settings, error)) << error.toStdString();
  EXPECT_TRUE(settings.DatabasePath.endsWith(u"Sales.sqlite"_s));
  // FSample is a connection of the workspace and no duplicate. Finishing it must leave it alone,
  // which the next check confirms by its type.
  ChartsWorkspaceFormFinishDuplicateServerToDeverir(FContext, FHandle, FSample);
  EXPECT_NE(ObjectTypeOf(FSample), 0);
  ChartsWorkspaceFormFinishDuplicateServerToDeverir(FContext, FHandle, prepared);
  EXPECT_EQ(ObjectTypeOf(prepared), 0);
  // Starts with 42 to show that the refused call sets it to 0.
  TDeverirHandle none = 42;
  ChartsWorkspaceFormPrepareDuplicateServerToDeverir(FContext, FHandle, 999999, &none);
  EXPECT_EQ(none, 0u);
  QFile::remove(ConnectionStoreFile());
}

// A data source on the test servers, signing in as a user that needs its password: the source
// tree's listing of schemas and tables works once the password change gave the right one.
class EngineSourceServerLogin : public EngineChartsImportServers,
                                public testing::WithParamInterface<TConnectionKind> {};

// Runs once for each kind of server and needs a real one. It goes through a listing without the
// right password, one with it, and one after a wrong password replaced it.
TEST_P(EngineSourceServerLogin, TheSchemasAndTablesAreListedOnceThePasswordChangeGaveTheRightOne)
{
  const bool postgres = GetParam() == TConnectionKind::PostgreSql;
  TConnectionSettings owner;
  // For PostgreSQL the login is a second user beside the owner, which is why that user is granted
  // the right to read further down. For MySQL the values of the ordinary test server are used.
  const QMap<QString, QString> login =
    TestServerValues(postgres ? "DEVERIR_TEST_PGSQL_LOGIN" : "DEVERIR_TEST_MYSQL");
  // Both are needed: the owner's settings to make the table and the login to read it. Without them
  // the test is skipped and does not fail.
  if (!TestServerSettings(GetParam(), owner) || login.isEmpty())
    GTEST_SKIP() << "no database server: run under scripts/with-test-servers.sh";
  // The table, made by the database's owner and readable by the user.
  const QString direct = u"source-server-login-%1"_s.arg(int(GetParam()));
  // The server keeps its tables between runs, so one left from an earlier run has to go before the
  // table is created.
  DirectRows(direct, owner, u"DROP TABLE IF EXISTS ss_listed"_s);
  DirectRows(direct, owner, u"CREATE TABLE ss_listed (id INTEGER)"_s);
  if (postgres)
    DirectRows(direct, owner, u"GRANT SELECT ON ss_listed TO %1"_s.arg(login.value(u"user"_s)));
  QSqlDatabase::removeDatabase(direct);

  const TServerKind kind = postgres ? TServerKind::PostgreSql : TServerKind::MySql;
  TDeverirHandle prepared = 0;
  ChartsWorkspaceFormPrepareImportServer(FContext, FHandle, postgres ? ConnTypePostgreSql : ConnTypeMySql, 0,
                                         &prepared);
  ASSERT_NE(prepared, 0u);
  TObjectWriter(prepared).Set(ServerProp::Name, u"Login"_s);
  // Saved without its password: the workspace keeps an empty one, which the server refuses.
  WriteSettings(prepared, kind,
                {{SettingsKey::Hostname, login.value(u"host"_s)},
                 {SettingsKey::Port, uint32_t(login.value(u"port"_s).toUInt())},
                 {SettingsKey::Username, login.value(u"user"_s)},
                 {SettingsKey::InitialDatabase, login.value(u"dbname"_s)}});
  TDeverirHandle source = 0;
  ASSERT_TRUE(ChartsWorkspaceFormAddDataSourceWithImportServer(FContext, FHandle, "On the server", prepared, &source,
                                                               nullptr));
  const TDeverirHandle connection = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, source, 0);
  FService->SetAskPasswordCallback(TypePassword);
  std::vector<TChartsWorkspaceService::TSourceObject> objects;
  // The returned text is compared with an empty one, so any error will do; its wording depends on
  // the server. The connection must not count as open after the failure.
  EXPECT_NE(FService->DataSourceObjects(source, objects), QString());
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, source, connection));

  PasswordAnswer = {login.value(u"password"_s).toStdString(), 0};
  ASSERT_TRUE(ChartsWorkspaceFormChangeConnectionPassword(FContext, FHandle, connection));
  ASSERT_EQ(FService->DataSourceObjects(source, objects), QString());
  const auto listed = std::find_if(objects.begin(), objects.end(), [](const auto& object) {
    return object.Name == u"ss_listed"_s;
  });
  ASSERT_NE(listed, objects.end());
  // The two servers mean different things by a schema: PostgreSQL puts the table into public,
  // while for MySQL the schema is the database itself.
  EXPECT_EQ(listed->Schema, postgres ? u"public"_s : login.value(u"dbname"_s));
  EXPECT_FALSE(listed->IsView);
  EXPECT_TRUE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, source, connection));
  // The one ask came from the password change. The listing after it used the kept password and did
  // not ask again.
  EXPECT_EQ(PasswordAnswer.Asked, 1);
  // A wrong one typed later closes the connection, and the listing says why.
  PasswordAnswer = {"wrong", 0};
  // The change succeeds although the password is wrong, because it only keeps what was typed. The
  // mistake shows at the next listing, which has to connect anew since the open connection was
  // closed.
  ASSERT_TRUE(ChartsWorkspaceFormChangeConnectionPassword(FContext, FHandle, connection));
  EXPECT_FALSE(ChartsWorkspaceFormCheckIsSourceServerInUse(FContext, FHandle, source, connection));
  EXPECT_NE(FService->DataSourceObjects(source, objects), QString());
}

INSTANTIATE_TEST_SUITE_P(Servers, EngineSourceServerLogin,
                         testing::Values(TConnectionKind::PostgreSql, TConnectionKind::MySql),
                         [](const testing::TestParamInfo<TConnectionKind>& info) {
                           // These names become part of the test names, and gtest allows only
                           // letters, digits and underscores there. The MySql kind appears as
                           // MariaDB.
                           return info.param == TConnectionKind::PostgreSql ? std::string("PostgreSQL")
                                                                            : std::string("MariaDB");
                         });

// "Convert to Workspace Connection": a connection the data source reads is the workspace's
// already and stays as it is; a saved connection is copied into the workspace, keeps its settings
// and becomes one the data source reads, while the saved one stays the caller's.
TEST_F(EngineSourceServerCommands, ConvertKeepsTheWorkspacesConnectionAndCopiesASavedOneIntoTheWorkspace)
{
  // Wrapped because LinkWarehouse uses ASSERT, which on its own would leave only that method.
  ASSERT_NO_FATAL_FAILURE(LinkWarehouse());
  // FSample is already a connection of Orders, so the call succeeds without doing anything: the
  // count stays 2 and index 0 keeps its object.
  EXPECT_TRUE(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, FOrders, FSample));
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 2u);
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 0), FSample);

  RegisterServerTypes();
  const TDeverirHandle saved = CreateObject(TObjectType(ServerTypeOf(TServerKind::PostgreSql)), 0);
  TObjectWriter(saved).Set(ServerProp::Name, u"Reporting"_s);
  WriteSettings(saved, TServerKind::PostgreSql,
                {{SettingsKey::Hostname, u"127.0.0.1"_s},
                 {SettingsKey::Port, uint32_t(5434)},
                 {SettingsKey::Username, u"reader"_s}});
  ASSERT_TRUE(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, FOrders, saved))
    << (ImportErrors.empty() ? std::string() : ImportErrors.back().toStdString());
  ASSERT_EQ(ChartsWorkspaceFormObtainNumberOfSourceServers(FContext, FHandle, FOrders), 3u);
  // The copy is appended, so the two earlier connections keep their places 0 and 1 and the new one
  // is at index 2.
  const TDeverirHandle copy = ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 2);
  EXPECT_NE(copy, saved);
  EXPECT_EQ(ObjectNameOf(copy), u"Reporting"_s);
  QString host, user;
  int port = 0;
  ServerLoginOf(copy, host, port, user);
  EXPECT_EQ(host, u"127.0.0.1"_s);
  EXPECT_EQ(port, 5434);
  EXPECT_EQ(user, u"reader"_s);
  EXPECT_EQ(ObjectNameOf(saved), u"Reporting"_s);
  // Converting made a copy, so the saved connection is still the caller's to destroy.
  DestroyObject(saved);

  // No data source, no connection: nothing is converted.
  EXPECT_FALSE(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, 0, FSample));
  EXPECT_FALSE(ChartsWorkspaceFormConvertLinkedServerToImportServer(FContext, FHandle, FOrders, 0));
}

// A data source's own connection edited in place: a refused edit puts the settings back and stays
// open for another try; a taken one makes the data source read the saved file under the
// connection's own name, and closes the edit.
TEST_F(EngineSourceServerCommands, AnEditedConnectionIsReadOnItsSavedSettingsAndARefusedEditPutsThemBack)
{
  LinkWarehouse();
  QTemporaryDir folder;
  const QString people = folder.filePath(u"people.sqlite"_s);
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edited-people"_s);
    database.setDatabaseName(people);
    ASSERT_TRUE(database.open());
    ASSERT_TRUE(QSqlQuery(database).exec(u"CREATE TABLE people (name TEXT)"_s));
  }
  QSqlDatabase::removeDatabase(u"edited-people"_s);
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link. The canonical path of a file that does not exist is empty, so the files have to be
  // there.
  const auto fileOf = [](TDeverirHandle server) {
    TConnectionSettings settings;
    QString error;
    EXPECT_TRUE(ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
    return QFileInfo(settings.DatabasePath).canonicalFilePath();
  };
  // Lists through the given connection, so it shows what is really read and not just which path is
  // stored. It opens the connection, which is why an edit has to make the next listing use the new
  // file.
  const auto tablesOf = [this](TDeverirHandle server) {
    std::vector<TChartsWorkspaceService::TSourceObject> objects;
    EXPECT_EQ(FService->DataSourceObjects(FOrders, objects, server), QString());
    QStringList names;
    for (const auto& object : objects)
      names << object.Name;
    return names;
  };
  const QString name = ObjectNameOf(FSample);
  const QString sampleFile = fileOf(FSample);
  ASSERT_TRUE(tablesOf(FSample).contains(u"orders"_s));

  ImportErrors.clear();
  // Taking an edit needs one that was opened with
  // ChartsWorkspaceFormPrepareImportServerForEditing. Without it the call is refused with its own
  // message.
  EXPECT_FALSE(ChartsWorkspaceFormEditImportServer(FContext, FHandle, FOrders));
  ASSERT_EQ(ImportErrors.size(), 1u);
  EXPECT_EQ(ImportErrors.front(), u"No connection of the data source is being edited."_s);

  // Taken into a data source that does not read the connection: refused, the settings go back.
  const TDeverirHandle list = PtrVectorCreate();
  PtrVectorAppend(list, FWarehouse);
  // A data source that reads only Warehouse. It is used to offer the edit of FSample to the wrong
  // data source.
  TDeverirHandle other = 0;
  ASSERT_TRUE(
    ChartsWorkspaceFormAddDataSourceWithLinkServers(FContext, FHandle, "Warehouse Only", list, &other, nullptr));
  PtrVectorFree(list);
  // The same check is made three more times below and shows whether the edit is open: false before
  // it is prepared, true after, still true after the refusal, and false once the edit was taken.
  EXPECT_FALSE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, FOrders, FSample));
  ChartsWorkspaceFormPrepareImportServerForEditing(FContext, FHandle, FSample);
  EXPECT_TRUE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, FOrders, FSample))
    << "the dialog may save into the connection under edit";
  // Writes into the connection itself, as the dialog would on saving. From here until the edit is
  // taken or refused, the object already names the new file.
  WriteSettings(FSample, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, people}});
  ImportErrors.clear();
  EXPECT_FALSE(ChartsWorkspaceFormEditImportServer(FContext, FHandle, other));
  ASSERT_EQ(ImportErrors.size(), 1u);
  EXPECT_EQ(ImportErrors.front(), u"The connection is no source of the data source."_s);
  // The refusal has to undo the write above. The stored path and the listed tables are both
  // checked, since they could come apart.
  EXPECT_EQ(fileOf(FSample), sampleFile);
  EXPECT_TRUE(tablesOf(FSample).contains(u"orders"_s));
  EXPECT_TRUE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, FOrders, FSample));

  // Saved again and taken by its own data source.
  WriteSettings(FSample, TServerKind::Sqlite, {{SettingsKey::DatabaseFile, people}});
  ImportErrors.clear();
  EXPECT_TRUE(ChartsWorkspaceFormEditImportServer(FContext, FHandle, FOrders));
  // The text after the arrows is evaluated only when the check fails. In that case the list is not
  // empty, so front() has something to return.
  EXPECT_TRUE(ImportErrors.empty()) << ImportErrors.front().toStdString();
  EXPECT_EQ(tablesOf(FSample), QStringList{u"people"_s});
  EXPECT_EQ(fileOf(FSample), QFileInfo(people).canonicalFilePath());
  // The edit changed the file but not the name. The data source refers to its connection under
  // that name.
  EXPECT_EQ(ObjectNameOf(FSample), name);
  EXPECT_FALSE(ChartsWorkspaceFormValidateAndAssignImportServerUUID(FContext, FHandle, FOrders, FSample))
    << "the edit is closed";
  // The edited connection is the data source's own: nothing drops it.
  EXPECT_EQ(ChartsWorkspaceFormObtainSourceServer(FContext, FHandle, FOrders, 0), FSample);
}

} // namespace
} // namespace Engine
