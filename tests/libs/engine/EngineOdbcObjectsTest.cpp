// A saved ODBC connection's tree (catalogs, schemas, tables, views, columns) read through the
// driver manager's catalog functions, against the same database's catalog read directly: the
// SQLite3 ODBC driver on a file of the test's own, and PostgreSQL through its ODBC data source
// (scripts/with-test-servers.sh: DEVERIR_TEST_ODBC, DEVERIR_TEST_PGSQL; skips without them).
// The settings a connection cannot be opened with are refused before any driver is asked.
#include "sql/EngineDbObjects.h"
#include "sql/EngineOdbcObjects.h"
#include "SavedConnections.h"

#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"
#include "support/TestServers.h"

#include "cc_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

namespace Op = Engine::OdbcProp;

// An ODBC connection saved the way the connection dialog saves one: a data source name or a
// connection string, a user and an enciphered password.
struct TOdbcSaved {
  // Each member may stay empty. AddOdbc writes empty ones too, so a test names just the settings
  // its case needs.
  QString DataSource;
  QString ConnectionString;
  QString User;
  // Plain text in this struct. AddOdbc hands it to WriteEncryptedText, while the other settings go
  // through WriteProperty.
  QString Password;
};

// Adds the server first, then fills in the settings object it refers to, inside one write bracket.
// The handle returned is the server's, not the settings', because FetchServerChildren and the
// property reads of the tests start from the server.
TDeverirHandle AddOdbc(SavedConnections& connections, const QString& name, const TOdbcSaved& saved)
{
  const TDeverirHandle server = connections.Add(Engine::TServerKind::Odbc, name, {});
  const TDeverirHandle settings = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
  // A setting's property number depends on the kind of server, so each key is translated for Odbc
  // before it is written.
  const auto number = [](int key) { return Engine::SettingsProperty(Engine::TServerKind::Odbc, key); };
  // The writes below take the handle BeginAccess returns, not the settings handle, and the bracket
  // has to be closed with EndAccess before a test fetches through the connection.
  const TDeverirHandle writer = Engine::BeginAccess(settings, Engine::TAccessKind::ReadWrite);
  Engine::WriteProperty(writer, number(Engine::SettingsKey::DataSourceName), saved.DataSource, -1);
  Engine::WriteProperty(writer, number(Engine::SettingsKey::ConnectionString), saved.ConnectionString, -1);
  Engine::WriteProperty(writer, number(Engine::SettingsKey::Username), saved.User, -1);
  Engine::WriteEncryptedText(writer, number(Engine::SettingsKey::Password), saved.Password, -1);
  Engine::WriteProperty(writer, number(Engine::SettingsKey::SavePassword), true, -1);
  Engine::EndAccess(writer);
  return server;
}

// Each case must fail in FetchServerChildren with exactly one message, which names the connection
// and the reason and does not repeat the password.
TEST(EngineOdbcConnectionSettings, SettingsThatCouldReachMoreThanTheirMembersAreRefusedWithTheirOwnReason)
{
  struct TCase {
    const char* What;
    TOdbcSaved Saved;
    const char* Reason;
  };
  // Braces fill TOdbcSaved in member order: {} leaves everything empty, {{}, text} sets the
  // connection string alone, and {text} sets the data source name alone. The last case relies on
  // this to put "Sales;PWD=hunter2" where a plain name belongs.
  const TCase cases[] = {
    {"nothing to connect to", {}, "neither a data source name nor a connection string"},
    {"a password in the string", {{}, u"DRIVER=SQLite3;DATABASE=/tmp/a.db;PWD=hunter2"_s}, "holds a password (PWD)"},
    {"a keyword beyond the members",
     {{}, u"DRIVER=SQLite3;DATABASE=/tmp/a.db;Trusted_Connection=yes"_s},
     "keyword TRUSTED_CONNECTION"},
    {"a value that does not close its brace", {{}, u"DRIVER={SQLite3;DATABASE=/tmp/a.db"_s}, "no closing brace"},
    {"a string without a driver or data source", {{}, u"DATABASE=/tmp/a.db"_s}, "neither a data source (DSN)"},
    {"a connection string as the data source name", {u"Sales;PWD=hunter2"_s}, "data source name holds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    SavedConnections connections;
    // Created anew for each case, so the count of one below cannot include a message of the case
    // before.
    TShownErrors shown;
    const TDeverirHandle server = AddOdbc(connections, u"Legacy"_s, c.Saved);
    EXPECT_FALSE(Engine::FetchServerChildren(connections.Context(), server));
    // Fatal on purpose: the checks that follow index Messages[0], which an empty list does not
    // have.
    ASSERT_EQ(shown.Messages.size(), 1u);
    EXPECT_NE(shown.Messages[0].find("Connection \"Legacy\""), std::string::npos) << shown.Text();
    EXPECT_NE(shown.Messages[0].find(c.Reason), std::string::npos) << shown.Text();
    // A refusal may name the keyword, as "(PWD)" does, but not its value. Only the cases that
    // contain "hunter2" really exercise this check.
    EXPECT_EQ(shown.Messages[0].find("hunter2"), std::string::npos) << shown.Text();
  }
}

// Walks a connection's tree from the top: Catalogs takes the server, Schemas takes a catalog from
// that list, and FetchSchema takes a schema from the next one. Each helper needs the handles the
// level above has delivered.
class EngineOdbcTrees : public testing::Test {
protected:
  void SetUp() override
  {
    // The tests look up "sqlite" for the driver to put in a connection string and "dsn" for the
    // PostgreSQL data source. With no values at all, the skip here keeps the test body from
    // running.
    FOdbc = TestServerValues("DEVERIR_TEST_ODBC");
    if (FOdbc.isEmpty())
      GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  }

  // The catalogs of the connection, each catalog's schemas, and the tables of a schema with
  // their columns, fetched the way the fetch entries fetch them.
  Engine::TObjectList Catalogs(TDeverirHandle server)
  {
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function. After
    // a failed fetch the list is still read and returned.
    EXPECT_TRUE(Engine::FetchServerChildren(FConnections.Context(), server)) << FShown.Text();
    return ListOf(server, Engine::ServerChildrenPropertyOf(server));
  }
  Engine::TObjectList Schemas(TDeverirHandle catalog)
  {
    EXPECT_TRUE(Engine::FetchCatalogChildren(FConnections.Context(), catalog)) << FShown.Text();
    return ListOf(catalog, Op::CatalogSchemas);
  }
  void FetchSchema(TDeverirHandle schema)
  {
    // Tables are fetched before their columns, and both calls take the schema, so one pass covers
    // all of its tables. The tests also read the views, and for PostgreSQL the foreign keys, after
    // this without another fetch.
    EXPECT_TRUE(Engine::FetchTables(FConnections.Context(), schema, 1)) << FShown.Text();
    EXPECT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), schema, 1)) << FShown.Text();
  }

  // "name type nullable" a line per column of the table, in the table's order.
  static QStringList ColumnsOf(TDeverirHandle table)
  {
    QStringList columns;
    // Only the type is put in lower case, so the comparison does not depend on how a driver spells
    // it; names are kept exactly. A nullable column id of type INTEGER gives "id integer null".
    for (const TDeverirHandle field : ListOf(table, Op::TableFields))
      columns << u"%1 %2 %3"_s.arg(NameOf(field), HeldValue<QString>(field, Op::FieldTypeName).toLower(),
                                   HeldValue<bool>(field, Op::FieldIsNullable) ? u"null"_s : u"not-null"_s);
    return columns;
  }

  QMap<QString, QString> FOdbc;
  SavedConnections FConnections;
  // Gathers the messages of the whole test. Tests that expect success check at the end that it is
  // empty, so a fetch that returns true but still reports something fails as well.
  TShownErrors FShown;
};

TEST_F(EngineOdbcTrees, TheSqliteDriversTreeListsTheFilesTablesViewsAndColumnsAsTheFileDoes)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"shop.sqlite"_s);
  {
    // The inner block ends the life of db, and of each query on it, before removeDatabase is
    // called. Qt warns that a connection is still in use if a copy of it remains at that point.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"odbc-tree-fixture"_s);
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    // "a_b" and "axb": a name whose "_" a search pattern would read as any character.
    for (const char* statement :
         {R"(CREATE TABLE "Customer ""Main""" (id INTEGER PRIMARY KEY, "Größe" VARCHAR(20) NOT NULL, note TEXT))",
          R"(CREATE TABLE a_b (x INTEGER, y REAL))", R"(CREATE TABLE axb (z TEXT NOT NULL))",
          R"(CREATE VIEW "Big Customers" AS SELECT id FROM "Customer ""Main""")"}) {
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(u"odbc-tree-fixture"_s);

  const TDeverirHandle server =
    AddOdbc(FConnections, u"Shop"_s, {{}, u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), path)});
  const Engine::TObjectList catalogs = Catalogs(server);
  // Fatal, since front() on an empty list would be undefined; the schema count below is checked
  // for the same reason.
  ASSERT_EQ(catalogs.size(), 1u);
  const Engine::TObjectList schemas = Schemas(catalogs.front());
  ASSERT_EQ(schemas.size(), 1u);
  // The driver has neither level: each stands in under the name of the database it reads.
  EXPECT_FALSE(NameOf(catalogs.front()).isEmpty());
  EXPECT_FALSE(NameOf(schemas.front()).isEmpty());
  FetchSchema(schemas.front());
  const Engine::TObjectList tables = ListOf(schemas.front(), Op::SchemaTables);
  // The expected order ignores case: by character code "Customer" would come before "a_b". The
  // view must not appear among the tables.
  EXPECT_EQ(NamesOf(tables), (QStringList{u"a_b"_s, u"axb"_s, u"Customer \"Main\""_s}));
  EXPECT_EQ(NamesOf(ListOf(schemas.front(), Op::SchemaViews)), QStringList{u"Big Customers"_s});
  // The id column reads as null although it is the primary key, because its declaration has no NOT
  // NULL. The doubled quotes of the CREATE statement are single ones in the name.
  EXPECT_EQ(ColumnsOf(ObjectNamed(tables, u"Customer \"Main\""_s)),
            (QStringList{u"id integer null"_s, u"Größe varchar(20) not-null"_s, u"note text null"_s}));
  // If the name were taken as a search pattern, "a_b" would match "axb" too, and column z would
  // turn up in this list.
  EXPECT_EQ(ColumnsOf(ObjectNamed(tables, u"a_b"_s)), (QStringList{u"x integer null"_s, u"y real null"_s}));
  EXPECT_EQ(ColumnsOf(ObjectNamed(tables, u"axb"_s)), QStringList{u"z text not-null"_s});
  // Index 1 is the column "Größe". Its formatted type has to keep the length, and toUpper removes
  // differences of case.
  EXPECT_EQ(HeldValue<QString>(ListOf(ObjectNamed(tables, u"Customer \"Main\""_s), Op::TableFields)[1],
                               Engine::DbProp::FormattedType)
              .toUpper(),
            u"VARCHAR(20)"_s);

  // One table's columns alone, then the tree fetched again: every object keeps its handle.
  const TDeverirHandle ab = ObjectNamed(tables, u"a_b"_s);
  const Engine::TObjectList abColumns = ListOf(ab, Op::TableFields);
  EXPECT_TRUE(Engine::FetchFields(FConnections.Context(), ab, 1)) << FShown.Text();
  // The lists hold handles, so equality means the same objects in the same order and not just
  // equal names.
  EXPECT_EQ(ListOf(ab, Op::TableFields), abColumns);
  EXPECT_EQ(Catalogs(server), catalogs);
  EXPECT_EQ(Schemas(catalogs.front()), schemas);
  FetchSchema(schemas.front());
  EXPECT_EQ(ListOf(schemas.front(), Op::SchemaTables), tables);
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

TEST_F(EngineOdbcTrees, TheSamplesTablesAndColumnsAreListedAsQtsSqliteDriverListsThem)
{
  // The database lies in the same folder as the sample workspace file, so only the file name is
  // replaced.
  const QString file = QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s);
  QStringList expectedTables;
  std::map<QString, QStringList> expectedColumns;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"odbc-tree-sample"_s);
    db.setDatabaseName(file);
    // Read-only access leaves the shared sample unchanged, and SQLite then fails to open a missing
    // file where it would otherwise create an empty one.
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    ASSERT_TRUE(db.open());
    expectedTables = db.tables(QSql::Tables);
    for (const QString& table : expectedTables) {
      const QSqlRecord record = db.record(table);
      for (int i = 0; i < record.count(); ++i)
        expectedColumns[table] << record.fieldName(i);
    }
  }
  QSqlDatabase::removeDatabase(u"odbc-tree-sample"_s);
  // Brings Qt's list into the order without regard to case in which the tree lists its tables.
  expectedTables.sort(Qt::CaseInsensitive);
  // Two empty lists would compare equal, so without this check the test could pass having compared
  // nothing.
  ASSERT_FALSE(expectedTables.isEmpty());

  const TDeverirHandle server =
    AddOdbc(FConnections, u"Sample"_s, {{}, u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), file)});
  const Engine::TObjectList catalogs = Catalogs(server);
  ASSERT_EQ(catalogs.size(), 1u);
  const Engine::TObjectList schemas = Schemas(catalogs.front());
  ASSERT_EQ(schemas.size(), 1u);
  FetchSchema(schemas.front());
  const Engine::TObjectList tables = ListOf(schemas.front(), Op::SchemaTables);
  EXPECT_EQ(NamesOf(tables), expectedTables);
  for (const TDeverirHandle table : tables) {
    SCOPED_TRACE(NameOf(table).toStdString());
    // A table Qt did not list gets an empty entry from operator[], which shows up as a failed
    // comparison. Only the names and order of columns are compared here, not their types.
    EXPECT_EQ(NamesOf(ListOf(table, Op::TableFields)), expectedColumns[NameOf(table)]);
  }
}

// Runs in a fixed order: build the schemas over a direct connection, read the tree through ODBC
// into local lists, drop the schemas, and only then compare.
TEST_F(EngineOdbcTrees, PostgreSqlsDataSourceListsItsSchemasTablesAndColumnsAsItsCatalogDoes)
{
  Engine::TConnectionSettings native;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, native))
    GTEST_SKIP() << "no PostgreSQL server";
  Engine::TConnectionExecutor direct;
  ASSERT_EQ(direct.Open(native), QString());
  // The "_" of the schema's name would match the "X" of its neighbour's in a search pattern.
  const QString id = QUuid::createUuid().toString(QUuid::Id128).left(8);
  // Kept without quotes because the tree is searched for this exact name; the SQL uses the quoted
  // form made below. The neighbour is only used in SQL, so it carries its quotes from the start.
  const QString schema = u"Odbc_Tree "_s + id;
  const QString neighbour = u"\"OdbcXTree "_s + id + u'"';
  // Returns an empty string on success and the database's error text otherwise, so a failed
  // ASSERT_EQ prints what the server said.
  const auto run = [&](const QString& sql) {
    return direct.Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(sql) ? QString() : query.lastError().text();
    });
  };
  const QString quoted = u'"' + schema + u'"';
  ASSERT_EQ(run(u"CREATE SCHEMA "_s + quoted), QString());
  ASSERT_EQ(run(u"CREATE TABLE %1.orders (id INTEGER NOT NULL PRIMARY KEY, region VARCHAR(40), amount "
                "NUMERIC(10,2))"_s.arg(quoted)),
            QString());
  ASSERT_EQ(run(u"CREATE TABLE %1.\"a_b\" (x TEXT, order_id INTEGER CONSTRAINT to_orders REFERENCES %1.orders (id) "
                "ON DELETE CASCADE)"_s.arg(quoted)),
            QString());
  ASSERT_EQ(run(u"CREATE VIEW %1.north AS SELECT id FROM %1.orders"_s.arg(quoted)), QString());
  ASSERT_EQ(run(u"CREATE SCHEMA "_s + neighbour), QString());
  ASSERT_EQ(run(u"CREATE TABLE %1.stray (x TEXT)"_s.arg(neighbour)), QString());

  const TDeverirHandle server =
    AddOdbc(FConnections, u"Warehouse"_s, {FOdbc.value(u"dsn"_s), {}, native.User, native.Password});
  const Engine::TObjectList catalogs = Catalogs(server);
  QStringList schemaNames;
  Engine::TObjectList tables, views, keys;
  // A plain condition instead of an assertion, since a fatal failure here would leave the test
  // before the schemas are dropped. If something is missing the lists stay empty and the
  // comparisons after the drop fail.
  if (catalogs.size() == 1) {
    const Engine::TObjectList schemas = Schemas(catalogs.front());
    schemaNames = NamesOf(schemas);
    if (const TDeverirHandle ours = ObjectNamed(schemas, schema)) {
      FetchSchema(ours);
      tables = ListOf(ours, Op::SchemaTables);
      views = ListOf(ours, Op::SchemaViews);
      keys = ListOf(ObjectNamed(tables, u"a_b"_s), Op::TableForeignKeys);
    }
  }
  // CASCADE is needed because both schemas still contain tables. From here on only the copied
  // handles and names are used, so an assertion may end the test early.
  run(u"DROP SCHEMA %1, %2 CASCADE"_s.arg(quoted, neighbour));
  ASSERT_EQ(NamesOf(catalogs), QStringList{native.Database});
  EXPECT_TRUE(schemaNames.contains(u"public"_s)) << schemaNames.join(u", "_s).toStdString();
  EXPECT_EQ(NamesOf(tables), (QStringList{u"a_b"_s, u"orders"_s}));
  EXPECT_EQ(NamesOf(views), QStringList{u"north"_s});
  // The types appear under PostgreSQL's own names, INTEGER as int4, and without the lengths that
  // the SQLite driver includes. Here id is not-null, as its declaration says so.
  EXPECT_EQ(ColumnsOf(ObjectNamed(tables, u"orders"_s)),
            (QStringList{u"id int4 not-null"_s, u"region varchar null"_s, u"amount numeric null"_s}));
  ASSERT_EQ(keys.size(), 1u);
  namespace Key = Engine::DbProp;
  EXPECT_EQ(NameOf(keys[0]), u"to_orders"_s);
  EXPECT_EQ(HeldValue<Engine::TTextList>(keys[0], Key::KeyFields), Engine::TTextList{u"order_id"_s});
  EXPECT_EQ(HeldValue<QString>(keys[0], Key::KeyReferencedTable), u"orders"_s);
  EXPECT_EQ(HeldValue<Engine::TTextList>(keys[0], Key::KeyReferencedFields), Engine::TTextList{u"id"_s});
  EXPECT_EQ(HeldValue<QString>(keys[0], Key::KeyOnDelete), u"CASCADE"_s);
  // The key belongs to the table that refers, a_b, and must not be listed under the table it
  // points to.
  EXPECT_TRUE(ListOf(ObjectNamed(tables, u"orders"_s), Op::TableForeignKeys).empty());
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

// The connection string uses only keywords the settings check accepts, so the failure comes from
// opening the connection. The server must be left without children.
TEST_F(EngineOdbcTrees, ADriverThatCannotOpenItsDataSourceIsNamedWithTheDriverManagersWords)
{
  const TDeverirHandle server = AddOdbc(FConnections, u"Gone"_s, {{}, u"DRIVER=No Such Driver;DATABASE=/nowhere"_s});
  EXPECT_FALSE(Engine::FetchServerChildren(FConnections.Context(), server));
  ASSERT_EQ(FShown.Messages.size(), 1u);
  EXPECT_NE(FShown.Messages[0].find("Connection \"Gone\""), std::string::npos) << FShown.Text();
  EXPECT_TRUE(ListOf(server, Engine::ServerChildrenPropertyOf(server)).empty());
}

} // namespace
