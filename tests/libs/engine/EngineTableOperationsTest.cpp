// Tables deleted, emptied, truncated and renamed through the object entries: real statements on
// a live SQLite file with awkward names, the statements of the other kinds with their quoting,
// and saved connections renamed and deleted.
#include "sql/EngineDbObjects.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineObjectStore.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <set>

using namespace Qt::StringLiterals;

// Each test gets its own SQLite file with two tables, and a saved connection to it in the engine's
// tree. The tests act through the engine and check through Sql(), which reads the file over a
// connection of its own, so a change that reached only the tree would not pass.
class EngineTableOperations : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"ops.sqlite"_s);
    // The table's name is it's "quoted"; inside the SQL identifier each double quote is doubled.
    // It starts with two rows, so emptying it has a visible effect.
    Sql(u"CREATE TABLE \"it's \"\"quoted\"\"\" (x INTEGER)"_s);
    Sql(u"INSERT INTO \"it's \"\"quoted\"\"\" VALUES (1), (2)"_s);
    Sql(u"CREATE TABLE \"keep\" (y)"_s);
    FServer = FConnections.Add(Engine::TServerKind::Sqlite, u"Ops"_s, {.Database = FPath});
  }

  // Runs one statement on a connection opened just for it and returns the first column of each row
  // as text. A statement without a result gives an empty list.
  QStringList Sql(const QString& statement)
  {
    QStringList rows;
    {
      // The inner block ends the lives of db and query before removeDatabase, which must not be
      // called while either still uses the connection.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"table-operations"_s);
      db.setDatabaseName(FPath);
      EXPECT_TRUE(db.open());
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
      while (query.next())
        rows.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(u"table-operations"_s);
    return rows;
  }

  // Fetches the databases and their tables again on each call and then looks the name up, so the
  // answer follows the file and not an earlier listing. Gives 0 when there is no database or no
  // table of that name, which the tests use to show that a table is gone.
  TDeverirHandle Table(const QString& name)
  {
    EXPECT_TRUE(Engine::FetchServerChildren(FConnections.Context(), FServer));
    const Engine::TObjectList databases =
      HeldValue<Engine::TObjectList>(FServer, Engine::ServerChildrenPropertyOf(FServer));
    if (databases.empty())
      return 0;
    EXPECT_TRUE(Engine::FetchTables(FConnections.Context(), databases.front(), 1));
    return ObjectNamed(ListOf(databases.front(), Engine::SqliteProp::SchemaTables), name);
  }

  // Declared first and so destroyed last: the folder is removed only after FConnections is gone.
  QTemporaryDir FFolder;
  QString FPath;
  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
};

TEST_F(EngineTableOperations, SqliteTablesAreEmptiedRenamedAndDroppedForReal)
{
  const TDeverirHandle context = FConnections.Context();
  const QString quoted = u"it's \"quoted\""_s;
  ASSERT_NE(Table(quoted), 0u);

  // The table is looked up anew for each operation, by the plain name; the doubling of quotes is
  // left to the engine.
  EXPECT_TRUE(Engine::EmptyObject(context, Table(quoted), 0));
  EXPECT_EQ(Sql(u"SELECT count(*) FROM \"it's \"\"quoted\"\"\""_s), QStringList{u"0"_s});
  // Puts a row back, as the truncate check would otherwise pass on a table that is already empty.
  Sql(u"INSERT INTO \"it's \"\"quoted\"\"\" VALUES (3)"_s);
  EXPECT_TRUE(Engine::TruncateObject(context, Table(quoted), 0));
  EXPECT_EQ(Sql(u"SELECT count(*) FROM \"it's \"\"quoted\"\"\""_s), QStringList{u"0"_s});

  // A new name that would end the statement early if it were not quoted.
  const QString renamed = u"x\"; DROP TABLE keep; --"_s;
  // Kept in a variable because the same handle is asked for its name after the rename.
  const TDeverirHandle table = Table(quoted);
  EXPECT_TRUE(Engine::RenameObject(context, table, renamed.toUtf8().constData()));
  // Both halves matter: "keep" is still there, so the DROP inside the name did not run, and the
  // whole text became the table's name.
  EXPECT_EQ(Sql(u"SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"_s),
            (QStringList{u"keep"_s, renamed}));
  EXPECT_EQ(NameOf(table), renamed) << "the tree keeps the table's node under its new name";

  EXPECT_TRUE(Engine::DeleteObject(context, Table(renamed), 0, 0));
  EXPECT_EQ(Sql(u"SELECT name FROM sqlite_schema WHERE type = 'table'"_s), QStringList{u"keep"_s});
  EXPECT_EQ(Table(renamed), 0u);
  // A name of blanks only is refused, even for a table that exists.
  EXPECT_FALSE(Engine::RenameObject(context, Table(u"keep"_s), "  "));
}

TEST_F(EngineTableOperations, OtherKindsQuoteTheirOwnWay)
{
  // One operation on one kind of server, with the exact statement expected for it.
  struct TCase {
    Engine::TServerKind Kind;
    Engine::TTableOperation Operation;
    const char* Statement;
  };
  // The schema is Sales "EU", the table a"b and the new name new "one". PostgreSQL quotes with
  // double quotes and so doubles those in a name, a"b becoming "a""b"; MySQL and MariaDB quote
  // with backticks and leave them as they are. PostgreSQL's RENAME TO takes the bare new name,
  // while MariaDB's RENAME TABLE repeats the schema, without which the target would be looked for
  // in the current database.
  const TCase cases[] = {
    {Engine::TServerKind::PostgreSql, Engine::TTableOperation::Truncate, R"(TRUNCATE TABLE "Sales ""EU"""."a""b")"},
    {Engine::TServerKind::PostgreSql, Engine::TTableOperation::Rename,
     R"(ALTER TABLE "Sales ""EU"""."a""b" RENAME TO "new ""one""")"},
    {Engine::TServerKind::MariaDb, Engine::TTableOperation::Rename,
     R"(RENAME TABLE `Sales "EU"`.`a"b` TO `Sales "EU"`.`new "one"`)"},
    {Engine::TServerKind::MariaDb, Engine::TTableOperation::Drop, R"(DROP TABLE `Sales "EU"`.`a"b`)"},
    {Engine::TServerKind::MySql, Engine::TTableOperation::Empty, R"(DELETE FROM `Sales "EU"`.`a"b`)"},
  };
  // SyncChildren puts the nodes into the tree by hand and only the statement's text is compared,
  // so these cases need no server.
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Statement);
    const TDeverirHandle server = FConnections.Add(test.Kind, u"Remote"_s, {});
    const TDeverirHandle context = FConnections.Context();
    TDeverirHandle schema = 0;
    // PostgreSQL has a catalog between server and schema; for the other kinds the schema sits
    // directly below the server.
    if (test.Kind == Engine::TServerKind::PostgreSql) {
      const auto catalogs = Engine::SyncChildren(context, server, Engine::ServerChildrenPropertyOf(server),
                                                 {{u"db"_s, ObjectTypeNumber::Catalog_PGSQL, {}}});
      schema = Engine::SyncChildren(context, catalogs.front(), Engine::PgProp::CatalogSchemas,
                                    {{u"Sales \"EU\""_s, ObjectTypeNumber::Schema_PGSQL, {}}})
                 .front();
    } else {
      const auto& types =
        test.Kind == Engine::TServerKind::MySql ? Engine::DbType::MySqlTypes : Engine::DbType::MariaDbTypes;
      schema = Engine::SyncChildren(context, server, Engine::ServerChildrenPropertyOf(server),
                                    {{u"Sales \"EU\""_s, types.Schema, {}}})
                 .front();
    }
    // The property that lists a schema's tables and the type number of a table both differ by
    // kind, so they are chosen together with the kind.
    const int32_t tables = test.Kind == Engine::TServerKind::PostgreSql ? Engine::PgProp::SchemaTables
                           : test.Kind == Engine::TServerKind::MySql    ? Engine::MySqlNumbers.SchemaTables
                                                                        : Engine::MariaDbNumbers.SchemaTables;
    const int32_t tableType = test.Kind == Engine::TServerKind::PostgreSql ? ObjectTypeNumber::TableNormal_PGSQL
                              : test.Kind == Engine::TServerKind::MySql    ? Engine::DbType::MySqlTypes.Table
                                                                           : Engine::DbType::MariaDbTypes.Table;
    const TDeverirHandle table = Engine::SyncChildren(context, schema, tables, {{u"a\"b"_s, tableType, {}}}).front();
    // The new name is passed for every operation, but only the Rename statements contain it.
    EXPECT_EQ(Engine::TableOperationStatement(table, test.Operation, u"new \"one\""_s),
              QString::fromUtf8(test.Statement));
  }
}

TEST_F(EngineTableOperations, SavedConnectionsAreRenamedAndDeleted)
{
  const TDeverirHandle context = FConnections.Context();
  EXPECT_TRUE(Engine::RenameObject(context, FServer, "Operations"));
  EXPECT_EQ(NameOf(FServer), u"Operations"_s);
  EXPECT_TRUE(Engine::DeleteObject(context, FServer, 0, 0));
  EXPECT_FALSE(Engine::ObjectExists(FServer));
  // The handle is stale by now; a second delete has to report failure.
  EXPECT_FALSE(Engine::DeleteObject(context, FServer, 0, 0));
}

namespace {

// The saved connections a test hands to the keeper below; every other connection it passes on.
std::set<TDeverirHandle>& KeptConnections()
{
  // Lives as long as the process, because the keepers are registered once and look here on every
  // call; a test only changes the contents.
  static std::set<TDeverirHandle> kept;
  return kept;
}

// A keeper of SQLite connections that refuses to delete the ones it keeps and renames them in a
// note of its own, and a second keeper of the type that takes whatever the first passes on.
std::vector<std::string>& KeeperNotes()
{
  // Entries stand in the order of the calls. The list outlives a test, so a test clears it before
  // it counts on its contents.
  static std::vector<std::string> notes;
  return notes;
}

// The static's initializer runs once per process, so a repeated call adds no further keepers, and
// only the first call's serverType counts. The keepers stay registered for later tests; with
// KeptConnections() empty they pass everything on and so change nothing there.
void RegisterTestKeepers(int32_t serverType)
{
  static const bool registered = [serverType] {
    // Captures nothing and is copied into the keepers, so they stay valid after this initializer
    // has returned.
    const auto kept = [](TDeverirHandle object) { return KeptConnections().count(object) > 0; };
    // A keeper has three answers: nullopt passes the object on, false refuses with the text in
    // error, true means it is done.
    Engine::RegisterObjectKeeperOperations(
      serverType, {[kept](TDeverirHandle, TDeverirHandle object, QString& error) -> std::optional<bool> {
                     if (!kept(object))
                       return std::nullopt;
                     error = u"The connection is kept elsewhere."_s;
                     return false;
                   },
                   [kept](TDeverirHandle, TDeverirHandle object, const QString& name, QString&) -> std::optional<bool> {
                     if (!kept(object))
                       return std::nullopt;
                     // Only a note is made and the object's name is left alone; that is how the
                     // test tells this rename from the store's.
                     KeeperNotes().push_back("renamed to " + name.toStdString());
                     return true;
                   }});
    // Writes a note only when it is asked about a kept connection, which must not happen once the
    // first keeper has answered. It has no rename function, so a rename has to get past a null
    // entry.
    Engine::RegisterObjectKeeperOperations(
      serverType, {[kept](TDeverirHandle, TDeverirHandle object, QString&) -> std::optional<bool> {
                     if (kept(object))
                       KeeperNotes().push_back("second keeper asked to delete");
                     return std::nullopt;
                   },
                   nullptr});
    return true;
  }();
  (void)registered;
}

// Keeps the connections while it lives.
class TKeptConnections {
public:
  // Replaces the whole set, so two of these alive at once would not add up; the destructor of
  // either empties it.
  explicit TKeptConnections(std::set<TDeverirHandle> kept) { KeptConnections() = std::move(kept); }
  ~TKeptConnections() { KeptConnections().clear(); }
  TKeptConnections(const TKeptConnections&) = delete;
  TKeptConnections& operator=(const TKeptConnections&) = delete;
};

} // namespace

TEST_F(EngineTableOperations, KeepersTakeTheirOwnObjectsAndPassOnTheRest)
{
  const TDeverirHandle context = FConnections.Context();
  RegisterTestKeepers(Engine::ObjectTypeOf(FServer));
  // A second connection of the same type, which the keepers are asked about too but do not keep.
  const TDeverirHandle other = FConnections.Add(Engine::TServerKind::Sqlite, u"Other"_s, {.Database = FPath});
  const TKeptConnections keptHere({FServer});
  // Drops notes left by an earlier run of this test in the same process, since the list is
  // compared as a whole below.
  KeeperNotes().clear();
  const TShownErrors shown;

  EXPECT_TRUE(Engine::RenameObject(context, FServer, "Kept"));
  EXPECT_EQ(NameOf(FServer), u"Ops"_s) << "the keeper renamed it, not the connection store";
  // The first keeper's false is final: the connection stays, and the keeper's own text is the one
  // message shown.
  EXPECT_FALSE(Engine::DeleteObject(context, FServer, 0, 0));
  EXPECT_TRUE(Engine::ObjectExists(FServer));
  EXPECT_EQ(shown.Messages, std::vector<std::string>{"The connection is kept elsewhere."});
  EXPECT_EQ(KeeperNotes(), std::vector<std::string>{"renamed to Kept"}) << "the first keeper's answer ends the search";

  // Not kept by either keeper: the store's own rename and delete.
  EXPECT_TRUE(Engine::RenameObject(context, other, "Renamed"));
  EXPECT_EQ(NameOf(other), u"Renamed"_s);
  EXPECT_TRUE(Engine::DeleteObject(context, other, 0, 0));
  EXPECT_FALSE(Engine::ObjectExists(other));
  // Still just the refusal from above, so the store's rename and delete showed no message.
  EXPECT_EQ(shown.Messages.size(), 1u) << shown.Text();
}

// A pointer vector of the objects, released by its owner.
class TObjectVector {
public:
  // Copies the handles into an engine vector in the given order, which is also the order in which
  // the operations meet them.
  explicit TObjectVector(const Engine::TObjectList& objects) : FHandle(Engine::PtrVectorCreate())
  {
    for (const TDeverirHandle object : objects)
      Engine::PtrVectorAppend(FHandle, object);
  }
  ~TObjectVector() { Engine::PtrVectorFree(FHandle); }
  // A copy would hold the same FHandle, and the vector would be freed twice.
  TObjectVector(const TObjectVector&) = delete;
  TObjectVector& operator=(const TObjectVector&) = delete;
  TDeverirHandle Handle() const { return FHandle; }

private:
  TDeverirHandle FHandle;
};

TEST_F(EngineTableOperations, SeveralTablesAreDoneOneByOneAndARefusalIsReported)
{
  const TDeverirHandle context = FConnections.Context();
  const TShownErrors shown;
  const QString quoted = u"it's \"quoted\""_s;
  // "keep" starts out empty; with this row both tables have something to lose, two rows and one.
  Sql(u"INSERT INTO keep VALUES (1)"_s);
  {
    const TObjectVector both({Table(quoted), Table(u"keep"_s)});
    EXPECT_TRUE(Engine::EmptyMultipleObjects(context, both.Handle(), 0));
  }
  // The sum of the two counts is zero only when both tables are empty.
  EXPECT_EQ(Sql(u"SELECT (SELECT count(*) FROM keep) + (SELECT count(*) FROM \"it's \"\"quoted\"\"\")"_s),
            QStringList{u"0"_s});

  // A connection among tables: refused as a whole unless several kinds are allowed.
  const TDeverirHandle other = FConnections.Add(Engine::TServerKind::Sqlite, u"Other"_s, {.Database = FPath});
  {
    // The last argument decides: 0 refuses a list of different kinds, 1 below allows it. The table
    // comes first in the list, so finding it afterwards shows that the refusal came before any
    // deletion.
    const TObjectVector mixed({Table(quoted), other});
    EXPECT_FALSE(Engine::DeleteMultipleObjects(context, mixed.Handle(), 0, 0, 0));
    EXPECT_NE(Table(quoted), 0u);
  }
  {
    const TObjectVector mixed({Table(quoted), other});
    EXPECT_TRUE(Engine::DeleteMultipleObjects(context, mixed.Handle(), 0, 0, 1));
  }
  EXPECT_EQ(Table(quoted), 0u);
  // Only the fixture's connection is left in the project, so the mixed list deleted the other
  // connection as well as the table.
  EXPECT_EQ(HeldValue<Engine::TObjectList>(FConnections.Project(), Engine::ProjectProp::Children),
            Engine::TObjectList{FServer});

  // The project is no table: the list fails, the table in it is still truncated.
  Sql(u"INSERT INTO keep VALUES (2)"_s);
  {
    // The project stands first, so "keep" is reached only if the work goes on after a failure.
    const TObjectVector withProject({FConnections.Project(), Table(u"keep"_s)});
    EXPECT_FALSE(Engine::TruncateMultipleObjects(context, withProject.Handle(), 0));
  }
  EXPECT_EQ(Sql(u"SELECT count(*) FROM keep"_s), QStringList{u"0"_s});
  const TObjectVector none({});
  // A list with nothing in it counts as a failure, not as a success without work.
  EXPECT_FALSE(Engine::EmptyMultipleObjects(context, none.Handle(), 0));
}
