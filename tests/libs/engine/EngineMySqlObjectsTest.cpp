// The object tree of a MariaDB connection against information_schema read directly, on a
// database of awkward names that the test makes and drops. Needs the server of
// scripts/with-test-servers.sh (DEVERIR_TEST_MYSQL); skips without it.
#include "sql/EngineDbObjects.h"
#include "entries/EngineObjectDdl.h"
#include "ServerObjectsFixture.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;
namespace My = Engine::MySqlProp;

// The bare name, as information_schema and the engine hold it. SQL text has to write it quoted,
// with each inner backtick doubled: `Sales ``EU`` ü`. Comparisons and bound parameters therefore
// use this constant, while the statements spell out the quoted form; a change to one has to be
// made in the other.
const QString DatabaseName = u"Sales `EU` ü"_s;

// The order matters: the database comes first, the customer table before the foreign key that
// refers to it, and the order lines before their index and trigger. The names carry spaces, double
// quotes, backticks, an umlaut and the reserved words `select` and `Order`, so a name left
// unquoted or wrongly escaped breaks a statement or a comparison. The tests below repeat details
// from here, such as the length 20, the comment 'Kunden' and the Aria engine.
const char* const MariaDbFixtureStatements[] = {
  "CREATE DATABASE `Sales ``EU`` ü` CHARACTER SET utf8mb4",
  "CREATE TABLE `Sales ``EU`` ü`.`Customer \"Main\"` (id INT PRIMARY KEY AUTO_INCREMENT, `Größe` VARCHAR(20) NOT NULL "
  "DEFAULT 'M' COMMENT 'size', `select` DECIMAL(10, 2) DEFAULT NULL, note TEXT, CONSTRAINT `size check` CHECK "
  "(`Größe` IN ('S', 'M', 'L'))) ENGINE=InnoDB COMMENT='Kunden'",
  "CREATE TABLE `Sales ``EU`` ü`.`order lines` (line INT, customer INT, `Order` VARCHAR(10), PRIMARY KEY (line, "
  "`Order`), "
  "CONSTRAINT `to customer` FOREIGN KEY (customer) REFERENCES `Sales ``EU`` ü`.`Customer \"Main\"` (id) ON DELETE "
  "CASCADE) "
  "ENGINE=InnoDB",
  "CREATE INDEX `idx lines` ON `Sales ``EU`` ü`.`order lines` (`Order` DESC, customer)",
  "CREATE TABLE `Sales ``EU`` ü`.`log` (entry TEXT) ENGINE=Aria",
  "CREATE VIEW `Sales ``EU`` ü`.`Big Customers` AS SELECT * FROM `Sales ``EU`` ü`.`Customer \"Main\"` WHERE `select` > "
  "100",
  "CREATE TRIGGER `Sales ``EU`` ü`.`on new line` BEFORE INSERT ON `Sales ``EU`` ü`.`order lines` FOR EACH ROW SET "
  "NEW.line = NEW.line",
};

// Binds the shared server fixture to MariaDB and this file's statements. Each test starts from
// Database(), which reads the server's databases into the object tree and returns the handle of
// the one made here; the test then fetches tables, and fields where it needs them, below that
// handle.
class EngineMySqlObjects : public TServerObjectsFixture {
protected:
  // The drop says IF EXISTS, so it succeeds whether or not the database is there.
  EngineMySqlObjects()
      : TServerObjectsFixture({.Kind = Engine::TConnectionKind::MySql,
                               .ServerKind = TServerKind::MariaDb,
                               .ServerLabel = "MariaDB",
                               .ConnectionName = u"Shop floor"_s,
                               .DirectConnection = u"mysql-objects-direct"_s,
                               .Drop = u"DROP DATABASE IF EXISTS `Sales ``EU`` ü`"_s,
                               .Statements = MariaDbFixtureStatements})
  {}

  // Returns 0 when the database is not in the list. The failure is recorded but not fatal, so the
  // calling test goes on with that 0 until one of its own ASSERT lines stops it.
  TDeverirHandle Database()
  {
    EXPECT_TRUE(Engine::FetchServerChildren(FConnections.Context(), FServer)) << FShown.Text();
    for (const TDeverirHandle schema : ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer)))
      if (NameOf(schema) == DatabaseName)
        return schema;
    ADD_FAILURE() << "the database was not fetched";
    return 0;
  }
};

TEST_F(EngineMySqlObjects, DatabasesTablesAndViewsMatchInformationSchema)
{
  const TDeverirHandle database = Database();
  // Other test files share the server and may create or drop their own databases meanwhile: the
  // engine's list holds every database present before and after it was read, and no other.
  const QString schemata = u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME"_s;
  const QStringList before = Direct(schemata);
  const QStringList listed = NamesOf(ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer)));
  const QStringList after = Direct(schemata);
  for (const QString& name : before)
    EXPECT_TRUE(!after.contains(name) || listed.contains(name)) << name.toStdString();
  for (const QString& name : listed)
    EXPECT_TRUE(before.contains(name) || after.contains(name)) << name.toStdString();
  EXPECT_TRUE(listed.contains(DatabaseName)) << listed.join(u", "_s).toStdString();
  EXPECT_EQ(HeldValue<QString>(database, My::SchemaCharset), u"utf8mb4"_s);
  // Fatal on failure, because every check below reads lists that this call fills.
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), database, 1)) << FShown.Text();
  const Engine::TMySqlNumbers& numbers = Engine::MariaDbNumbers;
  // information_schema.TABLES lists views as well, so the query keeps base tables only; the one
  // view is checked on its own below. The lists are compared as ordered lists, so the engine has
  // to give the tables in the server's TABLE_NAME order too.
  EXPECT_EQ(
    NamesOf(ListOf(database, numbers.SchemaTables)),
    Direct(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' "
           "ORDER BY TABLE_NAME"_s,
           {DatabaseName}));
  EXPECT_EQ(NamesOf(ListOf(database, numbers.SchemaViews)), QStringList{u"Big Customers"_s});

  const Engine::TObjectList tables = ListOf(database, numbers.SchemaTables);
  const TDeverirHandle customer = ObjectNamed(tables, u"Customer \"Main\""_s);
  EXPECT_EQ(HeldValue<QString>(customer, My::TableEngine), u"InnoDB"_s);
  // A second storage engine shows that the value is read for each table and is not one default for
  // all.
  EXPECT_EQ(HeldValue<QString>(ObjectNamed(tables, u"log"_s), My::TableEngine), u"Aria"_s);
  EXPECT_EQ(HeldValue<QString>(customer, My::TableComment), u"Kunden"_s);
  // InnoDB's TABLE_ROWS is an estimate, so the expected number is what the server reports, not a
  // fixed count. If the query gives no row, value(0) is an empty string, which equals no number,
  // and the check fails.
  EXPECT_EQ(QString::number(HeldValue<uint64_t>(customer, numbers.TableRows)),
            Direct(u"SELECT TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"_s,
                   {DatabaseName, u"Customer \"Main\""_s})
              .value(0));
}

// A table's script is what the server writes of it, with its trigger: run after the table was
// dropped, it makes the table again as it was. An index has a statement of its own.
TEST_F(EngineMySqlObjects, DefinitionScriptsRebuildTheTable)
{
  const TDeverirHandle database = Database();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), database, 1)) << FShown.Text();
  // Indexes, keys and triggers hang below the tables, so the tables are fetched first and
  // completed here.
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), database, 1)) << FShown.Text();
  const Engine::TMySqlNumbers& numbers = Engine::MariaDbNumbers;
  const TDeverirHandle lines = ObjectNamed(ListOf(database, numbers.SchemaTables), u"order lines"_s);
  ASSERT_NE(lines, 0u);
  // ObtainDDL hands over a string that the caller has to release with FreeString; it is copied
  // into a QString before that.
  const auto script = [this](TDeverirHandle object) {
    char* text = nullptr;
    Engine::ObtainDDL(FConnections.Context(), object, 0, &text);
    const QString result = QString::fromUtf8(text);
    Engine::FreeString(text);
    return result;
  };
  // The engine writes its own quoting: the fixture gave customer without backticks, and here it
  // has them. The DESC of the first column has to survive.
  EXPECT_EQ(script(ObjectNamed(ListOf(lines, My::TableIndexes), u"idx lines"_s)),
            u"CREATE INDEX `idx lines` ON `Sales ``EU`` ü`.`order lines` (`Order` DESC, `customer`);"_s);

  // Taken while the table still exists; this text is all that the table is rebuilt from after the
  // drop.
  const QString created = script(lines);
  {
    // ObtainDDL is called above without a place for an error, so the same definition is asked for
    // once more through ObjectDdl, which reports one.
    QString error;
    Engine::ObjectDdl(lines, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
  // The statements below name the table without its database, so the direct connection needs a
  // current one.
  Direct(u"USE `Sales ``EU`` ü`"_s);
  // What has to be the same before and after: the server's own CREATE TABLE text, and the
  // trigger's body, timing and event, which that text does not include.
  const auto facts = [&] {
    return Direct(u"SHOW CREATE TABLE `order lines`"_s) +
           Direct(u"SELECT ACTION_STATEMENT, ACTION_TIMING, EVENT_MANIPULATION FROM information_schema.TRIGGERS "
                  "WHERE EVENT_OBJECT_SCHEMA = ? AND EVENT_OBJECT_TABLE = 'order lines'"_s,
                  {DatabaseName});
  };
  const QStringList before = facts();
  // One entry for the table and one for its trigger. Without this check two equally incomplete
  // readings could compare as equal.
  ASSERT_EQ(before.size(), 2);
  // The server drops a table's triggers with it, so the trigger can only come back from the
  // script.
  Direct(u"DROP TABLE `order lines`"_s);
  // Splitting at ";\n\n" takes the semicolon off every statement but the last. A script "CREATE
  // TABLE …;\n\nCREATE TRIGGER …;" gives "CREATE TABLE …" and "CREATE TRIGGER …;", and chopped(1)
  // removes the one that is left.
  for (const QString& statement : created.split(u";\n\n"_s))
    Direct(statement.endsWith(u';') ? statement.chopped(1) : statement);
  EXPECT_EQ(facts(), before) << created.toStdString();
}

TEST_F(EngineMySqlObjects, ColumnsKeysChecksAndTriggersMatchInformationSchema)
{
  const TDeverirHandle database = Database();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), database, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), database, 1)) << FShown.Text();
  const Engine::TObjectList tables = ListOf(database, Engine::MariaDbNumbers.SchemaTables);
  // Runs over every base table, in the server's column order; the fixed positions used below rely
  // on that order.
  for (const TDeverirHandle table : tables)
    EXPECT_EQ(NamesOf(ListOf(table, My::TableFields)),
              Direct(u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                     "ORDER BY ORDINAL_POSITION"_s,
                     {DatabaseName, NameOf(table)}))
      << NameOf(table).toStdString();

  const TDeverirHandle customer = ObjectNamed(tables, u"Customer \"Main\""_s);
  // In the order of the CREATE TABLE: 0 is id, 1 is `Größe` VARCHAR(20) NOT NULL, 2 is `select`
  // DECIMAL(10, 2) DEFAULT NULL. A column inserted before these in the fixture shifts the checks.
  const Engine::TObjectList fields = ListOf(customer, My::TableFields);
  EXPECT_TRUE(HeldValue<bool>(fields[0], My::FieldIsAutoIncrement));
  EXPECT_EQ(HeldValue<int32_t>(fields[1], My::FieldLength), 20);
  EXPECT_FALSE(HeldValue<bool>(fields[1], My::FieldIsNullable));
  EXPECT_EQ(HeldValue<QString>(fields[1], My::FieldComment), u"size"_s);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], My::FieldDefaultType), Engine::FieldDefaultNull);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], My::FieldDecimals), 2);
  // The primary key is a single object that the table refers to, not a list, so its handle is read
  // first and the key's fields from that.
  EXPECT_EQ(HeldValue<Engine::TTextList>(HeldValue<Engine::THandleRef>(customer, My::TablePrimaryKey).Handle,
                                         Engine::DbProp::KeyFields),
            Engine::TTextList{u"id"_s});
  EXPECT_EQ(NamesOf(ListOf(customer, My::TableChecks)), QStringList{u"size check"_s});

  const TDeverirHandle lines = ObjectNamed(tables, u"order lines"_s);
  const Engine::TObjectList foreignKeys = ListOf(lines, My::TableForeignKeys);
  // Fatal, because the next line takes element 0, which an empty list does not have.
  ASSERT_EQ(NamesOf(foreignKeys), QStringList{u"to customer"_s});
  EXPECT_EQ(HeldValue<QString>(foreignKeys[0], Engine::DbProp::KeyOnDelete), u"CASCADE"_s);
  const TDeverirHandle index = ObjectNamed(ListOf(lines, My::TableIndexes), u"idx lines"_s);
  // The fields come in the order of the index, Order before customer, although the table declares
  // customer first.
  EXPECT_EQ(NamesOf(ListOf(index, Engine::DbProp::KeyFields)), (QStringList{u"Order"_s, u"customer"_s}));
  const Engine::TObjectList triggers = ListOf(lines, My::TableTriggers);
  ASSERT_EQ(NamesOf(triggers), QStringList{u"on new line"_s});
  EXPECT_EQ(HeldValue<QString>(triggers[0], Engine::MariaDbNumbers.TriggerTime), u"BEFORE"_s);
  EXPECT_EQ(HeldValue<QString>(triggers[0], Engine::MariaDbNumbers.TriggerEvent), u"INSERT"_s);
}

} // namespace
