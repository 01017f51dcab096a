// The object tree of an SQLite connection, fetched from a live file with awkward names, against
// the same file's catalog read directly.
#include "sql/EngineDbObjects.h"
#include "entries/EngineObjectDdl.h"
#include "sql/EngineSqliteObjects.h"
#include "sql/EngineServerConnections.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;
namespace Sq = Engine::SqliteProp;

// Tables, a view, an index, a foreign key, a trigger and checks, with quotes, spaces, case,
// non-ASCII names and keywords.
const char* const SqliteFixtureStatements[] = {
  R"(CREATE TABLE "Customer ""Main""" (id INTEGER PRIMARY KEY AUTOINCREMENT, "Größe" VARCHAR(20) NOT NULL DEFAULT 'M',
     "select" DECIMAL(10, 2) DEFAULT NULL, note TEXT DEFAULT '', total REAL GENERATED ALWAYS AS ("select" * 2) VIRTUAL,
     CONSTRAINT "size check" CHECK ("Größe" IN ('S', 'M', 'L')), CHECK (id > 0), UNIQUE ("select", note)))",
  R"(CREATE TABLE "order lines" (line INTEGER, customer INTEGER REFERENCES "Customer ""Main"""(id) ON DELETE CASCADE,
     "Order" TEXT, PRIMARY KEY (line, "Order")) WITHOUT ROWID)",
  R"(CREATE INDEX "idx lines ""order""" ON "order lines" ("Order" DESC, customer))",
  R"(CREATE VIEW "Big Customers" AS SELECT * FROM "Customer ""Main""" WHERE "select" > 100)",
  R"(CREATE TRIGGER "on ""new"" line" AFTER INSERT ON "order lines" BEGIN SELECT 1; END)",
};

// Each test gets a fresh object of this class, so it starts with its own folder, database file and
// saved connection, and a test that alters the file can't affect another. The tests fetch first
// and then read lists held in the tree, so the helpers below depend on that order.
class EngineSqliteObjects : public testing::Test {
protected:
  // A failed ASSERT in here is fatal, and the framework then skips the test body, so tests can
  // take the file and the connection as given.
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    // The space and the umlaut are there on purpose: the path itself has to survive being saved
    // and opened, as the object names do.
    FPath = FFolder.filePath(u"shop ü.sqlite"_s);
    {
      // The inner block ends the life of the connection object and its queries before the
      // connection's name is removed; Qt warns that the connection is still in use otherwise.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"sqlite-objects-fixture"_s);
      db.setDatabaseName(FPath);
      ASSERT_TRUE(db.open());
      // One exec for each statement, since the SQLite driver refuses several at once. The order of
      // the array matters: the index and the trigger need "order lines" to exist already.
      for (const char* statement : SqliteFixtureStatements) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
      }
    }
    QSqlDatabase::removeDatabase(u"sqlite-objects-fixture"_s);
    FServer = FConnections.Add(TServerKind::Sqlite, u"Shop"_s, {.Database = FPath});
  }

  // Fetches the server's children again on each call, so a test can use it as a refresh as well.
  // It uses EXPECT because ASSERT can't be used in a function that returns a value; hence the
  // check for an empty list, which gives 0 where front() would be undefined.
  TDeverirHandle MainDatabase()
  {
    EXPECT_TRUE(Engine::FetchServerChildren(FConnections.Context(), FServer));
    const Engine::TObjectList databases = ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer));
    EXPECT_EQ(NamesOf(databases), QStringList{u"main"_s});
    return databases.empty() ? 0 : databases.front();
  }

  // Searches the list already held under the schema and fetches nothing, so FetchTables must have
  // run for that schema first.
  TDeverirHandle TableNamed(TDeverirHandle schema, const QString& name)
  {
    return ObjectNamed(ListOf(schema, Sq::SchemaTables), name);
  }

  // Declared first and so destroyed last: the folder is deleted after the connections object is
  // gone, which matters where an open file can't be deleted.
  QTemporaryDir FFolder;
  QString FPath;
  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
};

TEST_F(EngineSqliteObjects, ListsOfTheDatabaseMatchItsSchemaTable)
{
  const TDeverirHandle main = MainDatabase();
  EXPECT_TRUE(HeldValue<bool>(main, Sq::SchemaIsMain));
  // This one call must fill four lists: tables, views, triggers and indexes are read below with no
  // further fetch.
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), main, 1));
  // sqlite_sequence comes with AUTOINCREMENT; it is a system table.
  EXPECT_EQ(NamesOf(ListOf(main, Sq::SchemaTables)),
            (QStringList{u"Customer \"Main\""_s, u"order lines"_s, u"sqlite_sequence"_s}));
  EXPECT_TRUE(HeldValue<bool>(TableNamed(main, u"sqlite_sequence"_s), Sq::TableIsSystem));
  EXPECT_EQ(NamesOf(ListOf(main, Sq::SchemaViews)), QStringList{u"Big Customers"_s});
  EXPECT_EQ(NamesOf(ListOf(main, Sq::SchemaTriggers)), QStringList{u"on \"new\" line"_s});
  // The automatic indexes of the keys are there beside the created one.
  EXPECT_TRUE(NamesOf(ListOf(main, Sq::SchemaIndexes)).contains(u"idx lines \"order\""_s));

  const TDeverirHandle lines = TableNamed(main, u"order lines"_s);
  // The index and the trigger both belong to "order lines". The customer table has no trigger, so
  // its flag below shows that the value is worked out for each table and not for the schema as a
  // whole.
  EXPECT_TRUE(HeldValue<bool>(lines, Sq::TableHasIndexes));
  EXPECT_TRUE(HeldValue<bool>(lines, Sq::TableHasTriggers));
  EXPECT_TRUE(HeldValue<bool>(lines, Sq::TableIsWithoutRowID));
  EXPECT_FALSE(HeldValue<bool>(TableNamed(main, u"Customer \"Main\""_s), Sq::TableHasTriggers));
  const Engine::TObjectList triggers = HeldValue<Engine::THandleList>(lines, Sq::TableTriggers).Items;
  // Fatal on purpose, as the lines below index the first element.
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(HeldValue<int32_t>(triggers[0], Sq::TriggerFire), 2);  // after
  EXPECT_EQ(HeldValue<int32_t>(triggers[0], Sq::TriggerEvent), 2); // insert
  EXPECT_EQ(HeldValue<QString>(triggers[0], Sq::TriggerObjectName), u"order lines"_s);

  // The saved connection is kept without what was read from its database.
  QFile saved(Engine::ConnectionStoreFile());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray contents = saved.readAll();
  // Finding the connection's name proves that the right, non-empty file was read; without it the
  // next check would pass on an empty file.
  EXPECT_TRUE(contents.contains("Shop"));
  EXPECT_FALSE(contents.contains("order lines"));
}

TEST_F(EngineSqliteObjects, ColumnsKeysAndChecksOfEveryTableInOneFetch)
{
  const TDeverirHandle main = MainDatabase();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), main, 1));
  // Takes the schema, not a table: the columns, keys and checks of both tables are read below
  // after this single call. It works on the tables that FetchTables put in the tree, so it comes
  // second.
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), main, 1));

  const TDeverirHandle customer = TableNamed(main, u"Customer \"Main\""_s);
  const Engine::TObjectList fields = ListOf(customer, Sq::TableFields);
  ASSERT_EQ(NamesOf(fields), (QStringList{u"id"_s, u"Größe"_s, u"select"_s, u"note"_s, u"total"_s}));
  EXPECT_TRUE(HeldValue<bool>(fields[0], Sq::FieldIsAutoIncrement));
  // The declared type is taken apart: VARCHAR(20) gives the type VARCHAR and size 20, and
  // DECIMAL(10, 2) below gives size 10 and scale 2.
  EXPECT_EQ(HeldValue<QString>(fields[1], Sq::FieldType), u"VARCHAR"_s);
  EXPECT_EQ(HeldValue<int32_t>(fields[1], Sq::FieldSize), 20);
  EXPECT_EQ(HeldValue<int32_t>(fields[1], Sq::FieldIsNullable), 2); // NOT NULL
  // A default is kept as the SQL text, quotes included, not as the bare value M.
  EXPECT_EQ(HeldValue<QString>(fields[1], Sq::FieldDefault), u"'M'"_s);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Sq::FieldSize), 10);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Sq::FieldScale), 2);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Sq::FieldIsNullable), 0);
  // Three cases that are easily confused must stay apart: DEFAULT NULL, DEFAULT '' and no DEFAULT
  // clause at all.
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Sq::FieldDefaultType), Engine::FieldDefaultNull);
  EXPECT_EQ(HeldValue<int32_t>(fields[3], Sq::FieldDefaultType), Engine::FieldDefaultEmpty);
  EXPECT_EQ(HeldValue<int32_t>(fields[0], Sq::FieldDefaultType), Engine::FieldDefaultNone);
  EXPECT_EQ(HeldValue<int32_t>(fields[4], Sq::FieldGeneratedType), 2); // virtual

  // SQLite makes no automatic index for an INTEGER PRIMARY KEY, so this key can't be found by way
  // of the table's indexes.
  const TDeverirHandle key = HeldValue<Engine::THandleRef>(customer, Sq::TablePrimaryKey).Handle;
  EXPECT_EQ(HeldValue<Engine::TTextList>(key, Engine::DbProp::KeyFields), Engine::TTextList{u"id"_s});
  const Engine::TObjectList checks = ListOf(customer, Sq::TableChecks);
  // A check without a name is called after its place among the table's checks: the named one is
  // first, so the unnamed one is "CHECK 2", although it is the first without a name.
  ASSERT_EQ(NamesOf(checks), (QStringList{u"size check"_s, u"CHECK 2"_s}));
  // The outer parentheses of the clause are gone, while the quotes and inner parentheses stay as
  // written.
  EXPECT_EQ(HeldValue<QString>(checks[0], Sq::CheckExpression), u"\"Größe\" IN ('S', 'M', 'L')"_s);
  const Engine::TObjectList uniques = ListOf(customer, Sq::TableUniques);
  ASSERT_EQ(uniques.size(), 1u);
  EXPECT_EQ(HeldValue<Engine::TTextList>(uniques[0], Engine::DbProp::KeyFields),
            (Engine::TTextList{u"select"_s, u"note"_s}));

  const TDeverirHandle lines = TableNamed(main, u"order lines"_s);
  EXPECT_EQ(HeldValue<Engine::TTextList>(HeldValue<Engine::THandleRef>(lines, Sq::TablePrimaryKey).Handle,
                                         Engine::DbProp::KeyFields),
            (Engine::TTextList{u"line"_s, u"Order"_s}));
  const Engine::TObjectList foreignKeys = ListOf(lines, Sq::TableForeignKeys);
  ASSERT_EQ(foreignKeys.size(), 1u);
  // The doubled quotes of the statement are undone, so the name equals the one the table has in
  // the tree.
  EXPECT_EQ(HeldValue<QString>(foreignKeys[0], Engine::DbProp::KeyReferencedTable), u"Customer \"Main\""_s);
  EXPECT_EQ(HeldValue<Engine::TTextList>(foreignKeys[0], Engine::DbProp::KeyFields), Engine::TTextList{u"customer"_s});
  EXPECT_EQ(HeldValue<Engine::TTextList>(foreignKeys[0], Engine::DbProp::KeyReferencedFields),
            Engine::TTextList{u"id"_s});
  EXPECT_EQ(HeldValue<QString>(foreignKeys[0], Engine::DbProp::KeyOnDelete), u"CASCADE"_s);

  // The created index knows its columns and their order.
  TDeverirHandle index = 0;
  // Automatic indexes share this list, so the created one is found by name and not by position.
  for (const TDeverirHandle candidate : ListOf(main, Sq::SchemaIndexes))
    if (NameOf(candidate) == u"idx lines \"order\""_s)
      index = candidate;
  const Engine::TObjectList indexFields = ListOf(index, Engine::DbProp::KeyFields);
  ASSERT_EQ(NamesOf(indexFields), (QStringList{u"Order"_s, u"customer"_s}));
  // The statement has "Order" DESC and customer with no direction: 2 is descending, and 1 is the
  // ascending default.
  EXPECT_EQ(HeldValue<int32_t>(indexFields[0], Sq::IndexFieldOrder), 2);
  EXPECT_EQ(HeldValue<int32_t>(indexFields[1], Sq::IndexFieldOrder), 1);
}

TEST_F(EngineSqliteObjects, ARefreshKeepsTheHandlesOfObjectsThatAreStillThere)
{
  const TDeverirHandle main = MainDatabase();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), main, 1));
  const TDeverirHandle customer = TableNamed(main, u"Customer \"Main\""_s);
  const TDeverirHandle lines = TableNamed(main, u"order lines"_s);
  {
    // The change is made over a connection of its own, behind the engine's back, so the tree can
    // learn of it only by fetching again.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"sqlite-objects-change"_s);
    db.setDatabaseName(FPath);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(u"DROP TABLE \"order lines\""_s));
    // The name sorts before "Customer", so that table moves from position 0 to 1. Handles matched
    // by position instead of by name would fail the test below.
    ASSERT_TRUE(query.exec(u"CREATE TABLE \"A first\" (x)"_s));
  }
  QSqlDatabase::removeDatabase(u"sqlite-objects-change"_s);

  // The database node has to keep its handle as well, or the handles under it could not be
  // compared.
  ASSERT_EQ(MainDatabase(), main);
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), main, 1));
  EXPECT_EQ(NamesOf(ListOf(main, Sq::SchemaTables)),
            (QStringList{u"A first"_s, u"Customer \"Main\""_s, u"sqlite_sequence"_s}));
  EXPECT_EQ(TableNamed(main, u"Customer \"Main\""_s), customer);
  EXPECT_FALSE(Engine::ObjectExists(lines));
}

TEST_F(EngineSqliteObjects, AMissingFileNamesTheConnectionAndTheOthersStayUsable)
{
  TShownErrors shown;
  // A reference, not a copy, so it shows messages that arrive after this line.
  const std::vector<std::string>& errors = shown.Messages;

  const TDeverirHandle missing =
    FConnections.Add(TServerKind::Sqlite, u"Gone"_s, {.Database = FFolder.filePath(u"nowhere.sqlite"_s)});
  EXPECT_FALSE(Engine::FetchServerChildren(FConnections.Context(), missing));
  ASSERT_EQ(errors.size(), 1u);
  const QString error = QString::fromStdString(errors[0]);
  EXPECT_TRUE(error.contains(u"\"Gone\""_s)) << errors[0];
  EXPECT_TRUE(error.contains(u"nowhere.sqlite"_s)) << errors[0];
  // SQLite creates a missing file by default when it opens one; the failed fetch must not leave an
  // empty database behind.
  EXPECT_FALSE(QFileInfo::exists(FFolder.filePath(u"nowhere.sqlite"_s)));

  EXPECT_NE(MainDatabase(), 0u);
}

// The rows of a database's schema table, each "type|name|table|sql", for the names given.
QStringList SchemaRows(const QString& path, const QString& connection)
{
  QStringList rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    // Automatic indexes have a null sql and are left out. Sorting by name makes the rows of two
    // files comparable even if the objects were created in a different order.
    QSqlQuery query(u"SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name"_s, db);
    while (query.next())
      rows << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString()}
                .join(u'|');
  }
  QSqlDatabase::removeDatabase(connection);
  return rows;
}

// A script is what the database's schema table holds: run in an empty database it makes the
// same objects, with the same statements; a table's script brings its index and trigger along.
TEST_F(EngineSqliteObjects, DefinitionScriptsRebuildTheObjects)
{
  const TDeverirHandle main = MainDatabase();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), main, 1));
  const TDeverirHandle lines = TableNamed(main, u"order lines"_s);
  char* text = nullptr;
  Engine::ObtainDDL(FConnections.Context(), lines, 0, &text);
  ASSERT_NE(text, nullptr);
  // The text is copied before it is freed; the caller has to hand the buffer back through
  // FreeString.
  const QString script = QString::fromUtf8(text);
  Engine::FreeString(text);

  const QString copy = FFolder.filePath(u"copy.sqlite"_s);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"ddl-copy"_s);
    db.setDatabaseName(copy);
    ASSERT_TRUE(db.open());
    // The customer table that the lines refer to, then the script statement by statement.
    QSqlQuery(QString::fromUtf8(SqliteFixtureStatements[0]), db);
    // The separator is a semicolon followed by a blank line. The semicolon inside the trigger's
    // body is followed by a space, so "SELECT 1; END" is not cut in two.
    for (const QString& statement : script.split(u";\n\n"_s)) {
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString() << "\n" << statement.toStdString();
    }
  }
  QSqlDatabase::removeDatabase(u"ddl-copy"_s);
  const auto ofLines = [](const QStringList& rows) {
    // Matches on the third part of a row, the table it belongs to. A row starting "index|idx lines
    // "order"|order lines|" passes, and the customer table's row, needed in the copy only as the
    // reference's target, drops out.
    return rows.filter(QRegularExpression(u"^[a-z]+\\|[^|]*\\|order lines\\|"_s));
  };
  const QStringList original = ofLines(SchemaRows(FPath, u"ddl-original"_s));
  EXPECT_EQ(original.size(), 3); // the table, its index and its trigger
  // SQLite keeps the text of a statement, so the rows are equal only if the script repeats the
  // original wording.
  EXPECT_EQ(ofLines(SchemaRows(copy, u"ddl-rebuilt"_s)), original);

  // A view and an index give their own statement, names with quotes included.
  for (const auto& [list, name] :
       {std::pair{Sq::SchemaViews, u"Big Customers"_s}, std::pair{Sq::SchemaIndexes, u"idx lines \"order\""_s}}) {
    TDeverirHandle object = 0;
    for (const TDeverirHandle each : ListOf(main, list))
      if (NameOf(each) == name)
        object = each;
    QString error;
    const QString statement = Engine::ObjectDdl(object, error);
    EXPECT_TRUE(statement.startsWith(u"CREATE "_s)) << statement.toStdString() << error.toStdString();
    // The tree holds the plain name, but the statement must have its inner quotes doubled.
    EXPECT_TRUE(
      statement.contains(name == u"Big Customers"_s ? u"\"Big Customers\""_s : u"\"idx lines \"\"order\"\"\""_s))
      << statement.toStdString();
  }

  // A script's editor knows a table or view by its name only: read in the connection's scope
  // (its default schema, or the schema the script wrote), the script is the object's own.
  {
    QString error;
    const QString byObject = Engine::ObjectDdl(lines, error);
    EXPECT_EQ(Engine::NamedObjectDdl(FServer, {}, u"order lines"_s, false, error), byObject);
    EXPECT_EQ(Engine::NamedObjectDdl(main, u"main"_s, u"order lines"_s, false, error), byObject);
    EXPECT_TRUE(Engine::NamedObjectDdl(FServer, {}, u"Big Customers"_s, true, error).startsWith(u"CREATE VIEW"_s))
      << error.toStdString();
    // An unknown name gives an empty script and puts the reason in the error text.
    EXPECT_TRUE(Engine::NamedObjectDdl(FServer, {}, u"nothing here"_s, false, error).isEmpty());
    EXPECT_TRUE(error.contains(u"\"nothing here\" is no longer in the database"_s)) << error.toStdString();
    // A name written to change the statement is only ever a bound value.
    EXPECT_TRUE(Engine::NamedObjectDdl(FServer, {}, u"x' OR '1'='1"_s, false, error).isEmpty());
  }

  // An object dropped since the tree was read has no script, and the reason names the connection.
  {
    // The tree isn't fetched again after this, so the view's handle is still in the list although
    // the view is gone from the file.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"ddl-drop"_s);
    db.setDatabaseName(FPath);
    ASSERT_TRUE(db.open());
    QSqlQuery(u"DROP VIEW \"Big Customers\""_s, db);
  }
  QSqlDatabase::removeDatabase(u"ddl-drop"_s);
  // Closing the connections leaves the tree in place: the list of views is still read from it
  // below.
  Engine::CloseServerConnections(FServer);
  QString error;
  EXPECT_TRUE(Engine::ObjectDdl(ListOf(main, Sq::SchemaViews).front(), error).isEmpty());
  EXPECT_TRUE(error.contains(u"\"Shop\""_s)) << error.toStdString();
  // A connection is no object with a script.
  EXPECT_TRUE(Engine::ObjectDdl(FServer, error).isEmpty());
}

// The expected checks are in the order of the statement, with an empty name where no CONSTRAINT
// names the check.
struct TCheckCase {
  const char* Statement;
  std::vector<Engine::TCheckConstraint> Checks;
};

TEST(SqliteChecks, AreReadFromTheColumnListOnly)
{
  // The third case has a column called "check", a CHECK inside a string and a closing parenthesis
  // inside a string, yet gives one check. In the fourth, the name nn belongs to NOT NULL and must
  // not pass to the check that follows.
  const TCheckCase cases[] = {
    {"CREATE TABLE t (a INT CHECK (a > 0), b TEXT)", {{u""_s, u"a > 0"_s}}},
    {"CREATE TABLE t (a INT, CONSTRAINT [pos a] CHECK ((a) > (0)))", {{u"pos a"_s, u"(a) > (0)"_s}}},
    {"CREATE TABLE t (\"check\" INT, b TEXT DEFAULT 'CHECK (x)', CONSTRAINT \"q\"\"n\" CHECK (b <> ')'))",
     {{u"q\"n"_s, u"b <> ')'"_s}}},
    {"CREATE TABLE t (a INT CONSTRAINT nn NOT NULL, b INT CHECK(b IN (1, 2)))", {{u""_s, u"b IN (1, 2)"_s}}},
    {"CREATE TABLE t (a INT)", {}},
  };
  for (const TCheckCase& test : cases) {
    const std::vector<Engine::TCheckConstraint> checks = Engine::ParseSqliteChecks(QString::fromUtf8(test.Statement));
    // Fatal, since the loop below indexes both lists with one counter.
    ASSERT_EQ(checks.size(), test.Checks.size()) << test.Statement;
    for (size_t i = 0; i < checks.size(); ++i) {
      EXPECT_EQ(checks[i].Name, test.Checks[i].Name) << test.Statement;
      EXPECT_EQ(checks[i].Expression, test.Checks[i].Expression) << test.Statement;
    }
  }
}

// Statements whose names, comments and nesting could be taken for clauses.
TEST(SqliteStatementClauses, AreReadFromTheirOwnPlaceOnly)
{
  const std::vector<Engine::TSqliteColumnClauses> columns = Engine::ParseSqliteColumnClauses(
    u"CREATE TABLE [not (null)] ([x y] TEXT COLLATE [my coll], `z` INT NOT NULL ON CONFLICT ABORT, "
    "w DEFAULT (1 IS NOT NULL), v AS (CAST(w AS TEXT)), PRIMARY KEY (z) ON CONFLICT FAIL)"_s);
  // Four columns, x y, z, w and v: the table's own PRIMARY KEY clause is not a fifth, and its ON
  // CONFLICT belongs to no column.
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].Name, u"x y"_s);
  EXPECT_EQ(columns[0].Collate, u"my coll"_s);
  EXPECT_EQ(columns[1].Name, u"z"_s);
  EXPECT_EQ(columns[1].NotNullOnConflict, 1);
  // The NOT NULL of w stands inside the parentheses of its default, so it is part of an expression
  // and not a constraint.
  EXPECT_EQ(columns[2].NotNullOnConflict, 0);
  EXPECT_TRUE(columns[2].GeneratedExpression.isEmpty());
  // The AS inside CAST is nested and must not be taken for the start of the expression.
  EXPECT_EQ(columns[3].GeneratedExpression, u"CAST(w AS TEXT)"_s);
  // A table made from a SELECT has no column list, and "(1) AS a" must not pass for one.
  EXPECT_TRUE(Engine::ParseSqliteColumnClauses(u"CREATE TABLE t AS SELECT (1) AS a"_s).empty());

  const Engine::TSqliteTriggerClauses instead = Engine::ParseSqliteTriggerClauses(
    u"CREATE TRIGGER \"when\" INSTEAD OF UPDATE OF [a b], c ON v FOR EACH ROW WHEN (1) BEGIN "
    "UPDATE t SET c = 1 WHERE c IN (SELECT 2); END"_s);
  EXPECT_EQ(instead.Columns, (QStringList{u"a b"_s, u"c"_s}));
  // Unlike the expression of a check, the condition keeps its parentheses. The trigger's name
  // "when" and the UPDATE in its body must not be taken for clauses.
  EXPECT_EQ(instead.Condition, u"(1)"_s);
  const Engine::TSqliteTriggerClauses plain =
    Engine::ParseSqliteTriggerClauses(u"CREATE TRIGGER t AFTER UPDATE ON x BEGIN SELECT CASE WHEN 1 THEN 2 END; END"_s);
  EXPECT_TRUE(plain.Columns.isEmpty());
  // The WHEN here belongs to a CASE in the body, past BEGIN, so the trigger has no condition.
  EXPECT_TRUE(plain.Condition.isEmpty());
}

} // namespace
