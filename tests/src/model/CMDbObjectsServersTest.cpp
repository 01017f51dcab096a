// PostgreSQL and MariaDB trees read through the wrappers of their objects, against the servers'
// catalogs read directly, on schemas of awkward names that the tests make and drop. Need the
// servers of scripts/with-test-servers.sh; skip without them.
#include "model/CMDbObjectTypeRows.h"
#include "model/CMDbObjects_MYSQL.h"
#include "model/CMDbObjects_PGSQL.h"
#include "FetchedWrapper.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/ObjectKindChecks.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"

#include "sql/EngineDbObjects.h"
#include "cc_engine.h"
#include "WrapperInfoLines.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

const char* const PgWrapperFixture[] = {
  R"(CREATE SCHEMA "Wrapped ""EU"" ü")",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."Customer ""Main""" (id integer PRIMARY KEY, "Größe" varchar(20) NOT NULL DEFAULT 'M',
     "select" numeric(10, 2) DEFAULT NULL, note text DEFAULT '', CONSTRAINT "size check" CHECK ("Größe" IN ('S', 'M', 'L'))))",
  R"(COMMENT ON COLUMN "Wrapped ""EU"" ü"."Customer ""Main"""."Größe" IS 'size')",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."order lines" (line integer, "Order" text, PRIMARY KEY (line, "Order")))",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."Notes" (remark text))",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."order refs" (customer integer REFERENCES "Wrapped ""EU"" ü"."Customer ""Main"""(id)))",
  R"(CREATE INDEX "by ""customer""" ON "Wrapped ""EU"" ü"."order refs" (customer))",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."special lines" (extra text) INHERITS ("Wrapped ""EU"" ü"."order lines", "Wrapped ""EU"" ü"."Notes"))",
  R"(CREATE VIEW "Wrapped ""EU"" ü"."Big Customers" AS SELECT * FROM "Wrapped ""EU"" ü"."Customer ""Main""")",
  R"(CREATE MATERIALIZED VIEW "Wrapped ""EU"" ü"."Line Totals" AS SELECT line, count(*) AS n FROM "Wrapped ""EU"" ü"."order lines" GROUP BY line)",
  R"(CREATE FUNCTION "Wrapped ""EU"" ü".touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END')",
  R"(CREATE TRIGGER "on ""new"" line" BEFORE INSERT OR UPDATE ON "Wrapped ""EU"" ü"."order lines" FOR EACH ROW EXECUTE FUNCTION "Wrapped ""EU"" ü".touch())",
};

const char* const MariaDbWrapperFixture[] = {
  "CREATE DATABASE `Wrapped \"EU\" ü` CHARACTER SET utf8mb4",
  "CREATE TABLE `Wrapped \"EU\" ü`.`Customer \"Main\"` (id INT PRIMARY KEY, `Größe` VARCHAR(20) NOT NULL DEFAULT 'M', "
  "`select` DECIMAL(10,2) UNSIGNED DEFAULT NULL, note VARCHAR(10) DEFAULT '') ENGINE=InnoDB",
  "CREATE TABLE `Wrapped \"EU\" ü`.`log` (entry TEXT) ENGINE=Aria",
  "CREATE TABLE `Wrapped \"EU\" ü`.`orders` (id INT PRIMARY KEY, customer INT, INDEX `by customer` (customer), "
  "FOREIGN KEY (customer) REFERENCES `Wrapped \"EU\" ü`.`Customer \"Main\"` (id)) ENGINE=InnoDB",
  "CREATE VIEW `Wrapped \"EU\" ü`.`Big Customers` AS SELECT * FROM `Wrapped \"EU\" ü`.`Customer \"Main\"`",
};

// The default as the pane shows it, from the catalog's text of it.
QString DefaultShown(const QString& catalog)
{
  if (catalog.isEmpty())
    return u"--"_s;
  if (catalog.startsWith(u"NULL"_s))
    return u"(NULL)"_s;
  if (catalog.startsWith(u"''"_s))
    return u"(Empty String)"_s;
  return catalog;
}

} // namespace

class CMDbObjectsServersTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterDbObjectTypeRows();
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  TShownErrors FShown;
};

TEST_F(CMDbObjectsServersTest, PostgreSqlTreeThroughTheWrappersEqualsTheCatalog)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server: set " << TestServerVariable(Engine::TConnectionKind::PostgreSql);
  const QString connection = u"pg-wrappers-direct"_s;
  const auto direct = [&](const QString& sql, const QVariantList& values = {}) {
    return DirectRows(connection, settings, sql, values);
  };
  direct(u"DROP SCHEMA IF EXISTS \"Wrapped \"\"EU\"\" ü\" CASCADE"_s);
  for (const char* statement : PgWrapperFixture)
    direct(QString::fromUtf8(statement));
  const TDeverirHandle server =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"Warehouse"_s,
                     {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
  const TDeverirHandle context = FConnections.Context();
  ASSERT_TRUE(Engine::FetchServerChildren(context, server)) << FShown.Text();

  TCMCatalog_PGSQL* catalog = nullptr;
  for (const TDeverirHandle handle : HeldValue<Engine::TObjectList>(server, Engine::ServerChildrenPropertyOf(server)))
    if (NameOf(handle) == settings.Database)
      catalog = FetchedWrapper<TCMCatalog_PGSQL>(handle);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(QString::number(catalog->FOID_Cache),
            direct(u"SELECT oid FROM pg_database WHERE datname = current_database()"_s).value(0));
  ASSERT_TRUE(Engine::FetchCatalogChildren(context, catalog->FCCHandle)) << FShown.Text();
  TCMSchema_PGSQL* schema = nullptr;
  {
    const TCMReadAccess access(*catalog);
    for (uint32_t i = 0; i < catalog->getChildrenCount(); ++i)
      if (TCMSchema_PGSQL* candidate = FetchedWrapper<TCMSchema_PGSQL>(catalog->getChildAtIndex(i));
          candidate->FName_Cache == u"Wrapped \"EU\" ü"_s)
        schema = candidate;
  }
  ASSERT_NE(schema, nullptr);
  ASSERT_TRUE(Engine::FetchTables(context, schema->FCCHandle, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(context, schema->FCCHandle, 1)) << FShown.Text();

  QStringList tables, views, materialized, triggers;
  std::vector<TCMTable_PGSQL*> tableWrappers;
  {
    const TCMReadAccess access(*schema);
    for (uint32_t i = 0; i < schema->getTableCount(); ++i) {
      tableWrappers.push_back(FetchedWrapper<TCMTable_PGSQL>(schema->getTableAtIndex(i)));
      tables.append(tableWrappers.back()->FName_Cache);
    }
    for (uint32_t i = 0; i < schema->getViewCount(); ++i)
      views.append(FetchedWrapper<TCMView_PGSQL>(schema->getViewAtIndex(i))->FName_Cache);
    for (uint32_t i = 0; i < schema->getMaterializedViewCount(); ++i)
      materialized.append(
        FetchedWrapper<TCMMaterializedView_PGSQL>(schema->getMaterializedViewAtIndex(i))->FName_Cache);
    for (uint32_t i = 0; i < schema->getTriggerCount(); ++i)
      triggers.append(FetchedWrapper<TCMTrigger_PGSQL>(schema->getTriggerAtIndex(i))->FName_Cache);
  }
  const QString ofSchema = u" AND n.nspname = ? ORDER BY c.relname"_s;
  const QString classes =
    u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = "_s;
  const QVariantList name{schema->FName_Cache};
  EXPECT_EQ(tables, direct(classes + u"'r'"_s + ofSchema, name));
  EXPECT_EQ(views, direct(classes + u"'v'"_s + ofSchema, name));
  EXPECT_EQ(materialized, direct(classes + u"'m'"_s + ofSchema, name));
  EXPECT_EQ(triggers, direct(u"SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN "
                             "pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = ? "
                             "ORDER BY t.tgname"_s,
                             name));

  int columns = 0;
  for (TCMTable_PGSQL* table : tableWrappers) {
    SCOPED_TRACE(table->FName_Cache.toStdString());
    EXPECT_EQ(QString::number(table->FOID_Cache),
              direct(u"SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE c.relname = ? AND n.nspname = ?"_s,
                     {table->FName_Cache, schema->FName_Cache})
                .value(0));
    const QStringList parents = direct(u"SELECT p.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
                                       "JOIN pg_class p ON p.oid = i.inhparent JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE c.relname = ? AND n.nspname = ? ORDER BY i.inhseqno"_s,
                                       {table->FName_Cache, schema->FName_Cache});
    EXPECT_EQ(table->FInheritTable_Cache, parents.join(u", "_s));
    const QStringList expected = direct(
      u"SELECT a.attname || '|' || format_type(a.atttypid, a.atttypmod) || '|' || "
      "CASE WHEN a.attnotnull THEN 'Yes' ELSE 'No' END || '|' || coalesce(pg_get_expr(d.adbin, d.adrelid), '') || '|' "
      "|| "
      "CASE WHEN EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'p' AND a.attnum = "
      "ANY(k.conkey)) THEN 'key' ELSE '' END FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND "
      "d.adnum = a.attnum WHERE c.relname = ? AND n.nspname = ? AND a.attnum > 0 AND NOT a.attisdropped "
      "ORDER BY a.attnum"_s,
      {table->FName_Cache, schema->FName_Cache});
    QStringList shown;
    {
      const TCMReadAccess access(*table);
      for (uint32_t i = 0; i < table->getFieldsCount(); ++i) {
        TCMTableField_PGSQL* field = FetchedWrapper<TCMTableField_PGSQL>(table->getFieldAtIndex(i));
        shown.append(QStringList{field->FName_Cache, InfoLineValue(*field, u"Type"_s), InfoLineValue(*field, u"Not Null"_s),
                                 InfoLineValue(*field, u"Default"_s), field->FIsPrimaryKey_Cache ? u"key"_s : QString()}
                       .join(u'|'));
      }
    }
    QStringList wanted;
    for (const QString& row : expected) {
      QStringList parts = row.split(u'|');
      parts[3] = DefaultShown(parts[3]);
      wanted.append(parts.join(u'|'));
    }
    EXPECT_EQ(shown, wanted);
    columns += int(shown.size());
  }
  EXPECT_GT(columns, 0);

  std::vector<TObjectKindCase> kinds{{"catalog", catalog->FCCHandle, gnCatalog, otCatalog},
                                     {"schema", schema->FCCHandle, gnSchema, otSchema}};
  {
    const TCMReadAccess access(*schema);
    kinds.push_back({"view", schema->getViewAtIndex(0), gnView, otView});
    kinds.push_back({"materialized view", schema->getMaterializedViewAtIndex(0), gnMView, otMaterializedView});
    kinds.push_back({"trigger", schema->getTriggerAtIndex(0), gnTrigger, otTrigger});
  }
  for (TCMTable_PGSQL* table : tableWrappers)
    AppendTableKindCases(*table, kinds);
  ExpectObjectKinds(kinds, {"field", "check", "index", "foreign key"});
  direct(u"DROP SCHEMA IF EXISTS \"Wrapped \"\"EU\"\" ü\" CASCADE"_s);
  QSqlDatabase::removeDatabase(connection);
}

TEST_F(CMDbObjectsServersTest, MariaDbTreeThroughTheWrappersEqualsTheCatalog)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::MySql, settings))
    GTEST_SKIP() << "no MariaDB server: set " << TestServerVariable(Engine::TConnectionKind::MySql);
  const QString connection = u"mariadb-wrappers-direct"_s;
  const auto direct = [&](const QString& sql, const QVariantList& values = {}) {
    return DirectRows(connection, settings, sql, values);
  };
  direct(u"DROP DATABASE IF EXISTS `Wrapped \"EU\" ü`"_s);
  for (const char* statement : MariaDbWrapperFixture)
    direct(QString::fromUtf8(statement));
  direct(u"INSERT INTO `Wrapped \"EU\" ü`.`log` VALUES ('a'), ('b')"_s);
  direct(u"ANALYZE TABLE `Wrapped \"EU\" ü`.`Customer \"Main\"`, `Wrapped \"EU\" ü`.`log`"_s);
  const TDeverirHandle server =
    FConnections.Add(Engine::TServerKind::MariaDb, u"Shop"_s,
                     {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
  const TDeverirHandle context = FConnections.Context();
  ASSERT_TRUE(Engine::FetchServerChildren(context, server)) << FShown.Text();
  TCMSchema_MARIADB* schema = nullptr;
  for (const TDeverirHandle handle : HeldValue<Engine::TObjectList>(server, Engine::ServerChildrenPropertyOf(server)))
    if (NameOf(handle) == u"Wrapped \"EU\" ü"_s)
      schema = FetchedWrapper<TCMSchema_MARIADB>(handle);
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->FCharset_Cache, u"utf8mb4"_s);
  EXPECT_EQ(schema->GetObjectTypeString(), u"Database"_s);
  ASSERT_TRUE(Engine::FetchTables(context, schema->FCCHandle, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(context, schema->FCCHandle, 1)) << FShown.Text();

  const QStringList catalogTables =
    direct(u"SELECT TABLE_NAME, ENGINE, TABLE_ROWS, DATA_LENGTH FROM information_schema.TABLES "
           "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s,
           {schema->FName_Cache});
  QStringList tables;
  std::vector<TCMTable_MARIADB*> wrappers;
  QStringList views;
  {
    const TCMReadAccess access(*schema);
    for (uint32_t i = 0; i < schema->getTableCount(); ++i)
      wrappers.push_back(FetchedWrapper<TCMTable_MARIADB>(schema->getTableAtIndex(i)));
    for (uint32_t i = 0; i < schema->getViewCount(); ++i)
      views.append(FetchedWrapper<TCMView_MARIADB>(schema->getViewAtIndex(i))->FName_Cache);
  }
  for (TCMTable_MARIADB* table : wrappers) {
    const bool estimated = table->FEngine_Cache.compare(u"InnoDB"_s, Qt::CaseInsensitive) == 0;
    tables.append(QStringList{table->FName_Cache, table->FEngine_Cache, QString::number(table->FRows_Cache),
                              QString::number(table->FDataLength_Cache)}
                    .join(u'|'));
    const QString rows = QLocale().toString(qulonglong(table->FRows_Cache));
    EXPECT_EQ(InfoLineValue(*table, u"Rows"_s), estimated ? rows + u" (Est.)"_s : rows) << table->FName_Cache.toStdString();
  }
  EXPECT_EQ(tables, catalogTables);
  EXPECT_EQ(views, QStringList{u"Big Customers"_s});

  TCMTable_MARIADB* customer = wrappers.empty() ? nullptr : wrappers.front();
  ASSERT_NE(customer, nullptr);
  ASSERT_EQ(customer->FName_Cache, u"Customer \"Main\""_s);
  const QStringList expected =
    direct(u"SELECT CONCAT(COLUMN_NAME, '|', COLUMN_TYPE, '|', IF(IS_NULLABLE = 'YES', 'No', 'Yes'), '|', "
           "IFNULL(COLUMN_DEFAULT, ''), '|', IF(COLUMN_KEY = 'PRI', 'key', '')) FROM information_schema.COLUMNS "
           "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s,
           {schema->FName_Cache, customer->FName_Cache});
  QStringList shown;
  {
    const TCMReadAccess access(*customer);
    for (uint32_t i = 0; i < customer->getFieldsCount(); ++i) {
      TCMTableField_MARIADB* field = FetchedWrapper<TCMTableField_MARIADB>(customer->getFieldAtIndex(i));
      shown.append(QStringList{field->FName_Cache, field->FFormattedFieldType_Cache, InfoLineValue(*field, u"Not Null"_s),
                               InfoLineValue(*field, u"Default"_s), field->FIsPrimaryKey_Cache ? u"key"_s : QString()}
                     .join(u'|'));
    }
  }
  QStringList wanted;
  for (const QString& row : expected) {
    QStringList parts = row.split(u'|');
    parts[3] = DefaultShown(parts[3]);
    wanted.append(parts.join(u'|'));
  }
  EXPECT_EQ(shown, wanted);

  std::vector<TObjectKindCase> kinds{{"schema", schema->FCCHandle, gnSchema, otSchema}};
  for (TCMTable_MARIADB* table : wrappers)
    AppendTableKindCases(*table, kinds);
  ExpectObjectKinds(kinds, {"field", "index", "foreign key"});
  direct(u"DROP DATABASE IF EXISTS `Wrapped \"EU\" ü`"_s);
  QSqlDatabase::removeDatabase(connection);
}
