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

// The order matters: the schema comes first, the referenced and inherited tables before the tables
// that use them, and the trigger function before its trigger. Inside quoted names a double quote
// is written twice, so the schema is really named Wrapped "EU" ü. The texts are raw strings, which
// end at a closing parenthesis followed directly by a double quote, so that pair cannot occur
// inside a statement.
const char* const PgWrapperFixture[] = {
  R"(CREATE SCHEMA "Wrapped ""EU"" ü")",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."Customer ""Main""" (id integer PRIMARY KEY, "Größe" varchar(20) NOT NULL DEFAULT 'M',
     "select" numeric(10, 2) DEFAULT NULL, note text DEFAULT '', CONSTRAINT "size check" CHECK ("Größe" IN ('S', 'M', 'L'))))",
  R"(COMMENT ON COLUMN "Wrapped ""EU"" ü"."Customer ""Main"""."Größe" IS 'size')",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."order lines" (line integer, "Order" text, PRIMARY KEY (line, "Order")))",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."Notes" (remark text))",
  R"(CREATE UNLOGGED TABLE "Wrapped ""EU"" ü"."scratch" (entry text) WITH (fillfactor = 70))",
  R"(COMMENT ON SCHEMA "Wrapped ""EU"" ü" IS 'wrapped ''EU''')",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."order refs" (customer integer REFERENCES "Wrapped ""EU"" ü"."Customer ""Main"""(id)))",
  R"(CREATE INDEX "by ""customer""" ON "Wrapped ""EU"" ü"."order refs" (customer))",
  R"(CREATE TABLE "Wrapped ""EU"" ü"."special lines" (extra text) INHERITS ("Wrapped ""EU"" ü"."order lines", "Wrapped ""EU"" ü"."Notes"))",
  R"(CREATE VIEW "Wrapped ""EU"" ü"."Big Customers" AS SELECT * FROM "Wrapped ""EU"" ü"."Customer ""Main""")",
  R"(CREATE MATERIALIZED VIEW "Wrapped ""EU"" ü"."Line Totals" AS SELECT line, count(*) AS n FROM "Wrapped ""EU"" ü"."order lines" GROUP BY line)",
  R"(CREATE FUNCTION "Wrapped ""EU"" ü".touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END')",
  R"(CREATE TRIGGER "on ""new"" line" BEFORE INSERT OR UPDATE ON "Wrapped ""EU"" ü"."order lines" FOR EACH ROW EXECUTE FUNCTION "Wrapped ""EU"" ü".touch())",
};

// Names stand in backticks here, and the backslashes belong to C++ alone. By name the tables run
// Customer "Main", log, orders, tagged; the test relies on the first and the last place, so a new
// table must sort between them. The log table uses Aria so that one table's row count is not an
// InnoDB estimate.
const char* const MariaDbWrapperFixture[] = {
  "CREATE DATABASE `Wrapped \"EU\" ü` CHARACTER SET utf8mb4",
  "CREATE TABLE `Wrapped \"EU\" ü`.`Customer \"Main\"` (id INT PRIMARY KEY, `Größe` VARCHAR(20) NOT NULL DEFAULT 'M', "
  "`select` DECIMAL(10,2) UNSIGNED DEFAULT NULL, note VARCHAR(10) DEFAULT '') ENGINE=InnoDB",
  "CREATE TABLE `Wrapped \"EU\" ü`.`log` (entry TEXT) ENGINE=Aria",
  "CREATE TABLE `Wrapped \"EU\" ü`.`orders` (id INT PRIMARY KEY, customer INT, INDEX `by customer` (customer), "
  "FOREIGN KEY (customer) REFERENCES `Wrapped \"EU\" ü`.`Customer \"Main\"` (id)) ENGINE=InnoDB",
  "CREATE TABLE `Wrapped \"EU\" ü`.`tagged` (id INT AUTO_INCREMENT PRIMARY KEY, kind ENUM('a', 'b') CHARACTER SET "
  "latin1 COLLATE latin1_general_ci, n INT UNSIGNED, twice BIGINT AS (n * 2) VIRTUAL) ENGINE=InnoDB AVG_ROW_LENGTH=40",
  "CREATE VIEW `Wrapped \"EU\" ü`.`Big Customers` AS SELECT * FROM `Wrapped \"EU\" ü`.`Customer \"Main\"`",
};

// The default as the pane shows it, from the catalog's text of it.
QString DefaultShown(const QString& catalog)
{
  // The tests look at the beginning of the text, because PostgreSQL adds a cast: DEFAULT '' on a
  // text column is reported as ''::text and still has to become (Empty String). A default such as
  // 'M'::character varying matches none of them and is returned unchanged. An empty text means
  // that the column has no default.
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
    // A failure here skips the registration and the test's body, but GoogleTest still calls
    // TearDown.
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterDbObjectTypeRows();
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  // Members are built in this order and destroyed in reverse, so the facade is there before the
  // connections and outlives them.
  TFacadeContext FFacade;
  SavedConnections FConnections;
  // Collects the errors shown during the test; its text is added to the failed checks below to
  // explain why a fetch went wrong.
  TShownErrors FShown;
};

TEST_F(CMDbObjectsServersTest, PostgreSqlTreeThroughTheWrappersEqualsTheCatalog)
{
  Engine::TConnectionSettings settings;
  // Without settings for a server the test is skipped and does not fail.
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server: set " << TestServerVariable(Engine::TConnectionKind::PostgreSql);
  const QString connection = u"pg-wrappers-direct"_s;
  // Returns one text per row. A row of several columns comes back joined with vertical bars, which
  // is why the wrappers' values are joined the same way before comparing.
  const auto direct = [&](const QString& sql, const QVariantList& values = {}) {
    return DirectRows(connection, settings, sql, values);
  };
  // A failed ASSERT leaves the test before the drop at its end, so the schema may remain from an
  // earlier run and would make CREATE SCHEMA fail. CASCADE takes its tables along.
  direct(u"DROP SCHEMA IF EXISTS \"Wrapped \"\"EU\"\" ü\" CASCADE"_s);
  // The statements hold letters outside ASCII, so they are decoded as UTF-8.
  for (const char* statement : PgWrapperFixture)
    direct(QString::fromUtf8(statement));
  const TDeverirHandle server =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"Warehouse"_s,
                     {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
  const TDeverirHandle context = FConnections.Context();
  // The tree is fetched level by level: the server's catalogs, the catalog's schemas, then the
  // schema's tables and their fields. Each step needs the handle that the one before brought.
  ASSERT_TRUE(Engine::FetchServerChildren(context, server)) << FShown.Text();

  TCMCatalog_PGSQL* catalog = nullptr;
  // A server may hold many databases. The one named in the settings is taken, because the direct
  // queries are connected to it and ask for current_database().
  for (const TDeverirHandle handle : HeldValue<Engine::TObjectList>(server, Engine::ServerChildrenPropertyOf(server)))
    if (NameOf(handle) == settings.Database)
      catalog = ExpectedFetchedWrapper<TCMCatalog_PGSQL>(handle);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(QString::number(catalog->FOID_Cache),
            direct(u"SELECT oid FROM pg_database WHERE datname = current_database()"_s).value(0));
  {
    // The property getters are called while a read access is held; the _Cache fields are read
    // without one.
    const TCMReadAccess access(*catalog);
    // Must list its values in the same order as the query. On the SQL side concat_ws leaves out
    // NULL arguments together with their separator, so a database without a comment needs the
    // coalesce, or the parts after it would move up by one.
    EXPECT_EQ(QStringList({catalog->Owner(), catalog->Tablespace(), catalog->EncodingName(),
                           QString::number(catalog->ConnectionLimit()), catalog->Comment(), catalog->CollationOrder(),
                           QString::number(catalog->OID())})
                .join(u'|'),
              direct(u"SELECT concat_ws('|', pg_get_userbyid(d.datdba), t.spcname, pg_encoding_to_char(d.encoding), "
                     "d.datconnlimit, coalesce(shobj_description(d.oid, 'pg_database'), ''), d.datcollate, d.oid) "
                     "FROM pg_database d JOIN pg_tablespace t ON t.oid = d.dattablespace "
                     "WHERE d.datname = current_database()"_s)
                .value(0));
  }
  ASSERT_TRUE(Engine::FetchCatalogChildren(context, catalog->FCCHandle)) << FShown.Text();
  TCMSchema_PGSQL* schema = nullptr;
  {
    const TCMReadAccess access(*catalog);
    // The schemas are searched by the plain name, without the doubled quotes of the SQL text.
    // Wrapping each candidate is needed because the name is read from the wrapper's cache.
    for (uint32_t i = 0; i < catalog->getChildrenCount(); ++i)
      if (TCMSchema_PGSQL* candidate = ExpectedFetchedWrapper<TCMSchema_PGSQL>(catalog->getChildAtIndex(i));
          candidate->FName_Cache == u"Wrapped \"EU\" ü"_s)
        schema = candidate;
  }
  ASSERT_NE(schema, nullptr);
  {
    const TCMReadAccess access(*schema);
    // The comment needs no coalesce here, as the fixture gives this schema one. Its text holds
    // single quotes, which the fixture had to double.
    EXPECT_EQ(QStringList({QString::number(schema->OID()), schema->Owner(), schema->Comment()}).join(u'|'),
              direct(u"SELECT concat_ws('|', oid, pg_get_userbyid(nspowner), obj_description(oid, 'pg_namespace')) "
                     "FROM pg_namespace WHERE nspname = ?"_s,
                     {schema->FName_Cache})
                .value(0));
  }
  // Tables first, then their fields: the loops below read counts from the store, and these two
  // calls fill it.
  ASSERT_TRUE(Engine::FetchTables(context, schema->FCCHandle, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(context, schema->FCCHandle, 1)) << FShown.Text();

  QStringList tables, views, materialized, triggers, triggerProperties, viewProperties;
  // Kept beyond the block, because the column checks and the object kinds further down go through
  // the same tables again.
  std::vector<TCMTable_PGSQL*> tableWrappers;
  {
    const TCMReadAccess access(*schema);
    // The names are collected in the order the schema holds them and are compared unsorted, so the
    // order is checked as well. PostgreSQL compares names by their bytes, which puts capitals
    // first: Customer "Main", Notes, order lines, order refs, scratch, special lines.
    for (uint32_t i = 0; i < schema->getTableCount(); ++i) {
      tableWrappers.push_back(ExpectedFetchedWrapper<TCMTable_PGSQL>(schema->getTableAtIndex(i)));
      tables.append(tableWrappers.back()->FName_Cache);
    }
    for (uint32_t i = 0; i < schema->getViewCount(); ++i) {
      TCMView_PGSQL* view = ExpectedFetchedWrapper<TCMView_PGSQL>(schema->getViewAtIndex(i));
      views.append(view->FName_Cache);
      // The view needs a read access of its own in addition to the schema's, which stays held
      // around it.
      const TCMReadAccess viewAccess(*view);
      viewProperties.append(QStringList{view->FName_Cache, QString::number(view->OID()), view->Owner(),
                                        view->SchemaName(), view->Definition()}
                              .join(u'|'));
    }
    for (uint32_t i = 0; i < schema->getMaterializedViewCount(); ++i)
      materialized.append(
        ExpectedFetchedWrapper<TCMMaterializedView_PGSQL>(schema->getMaterializedViewAtIndex(i))->FName_Cache);
    for (uint32_t i = 0; i < schema->getTriggerCount(); ++i) {
      TCMTrigger_PGSQL* trigger = ExpectedFetchedWrapper<TCMTrigger_PGSQL>(schema->getTriggerAtIndex(i));
      triggers.append(trigger->FName_Cache);
      const TCMReadAccess triggerAccess(*trigger);
      // Seventeen values, in the order of the query below. A value added or moved here must be
      // added or moved there too, or the two texts no longer match.
      triggerProperties.append(
        QStringList{trigger->FName_Cache, QString::number(trigger->OID()), trigger->TableName(),
                    QString::number(trigger->TriggerType()), trigger->FireTime(), trigger->ForEach(),
                    YesNoText(trigger->IsEventInsert()), YesNoText(trigger->IsEventDelete()),
                    YesNoText(trigger->IsEventUpdate()), YesNoText(trigger->IsEventTruncate()),
                    trigger->TriggerFunction(), trigger->TriggerFunctionSchema(), YesNoText(trigger->IsConstraint()),
                    YesNoText(trigger->IsDeferrable()), YesNoText(trigger->IsDeferred()),
                    YesNoText(trigger->IsEnabled()), trigger->Comment()}
          .join(u'|'));
    }
  }
  // The three name lists share this ending and the beginning below; the letter for the kind of
  // relation goes between them. The schema's name is bound as a value and needs no quoting.
  const QString ofSchema = u" AND n.nspname = ? ORDER BY c.relname"_s;
  const QString classes =
    u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = "_s;
  const QVariantList name{schema->FName_Cache};
  // The letter r stands for ordinary tables, v for views and m for materialized views in pg_class.
  EXPECT_EQ(tables, direct(classes + u"'r'"_s + ofSchema, name));
  EXPECT_EQ(views, direct(classes + u"'v'"_s + ofSchema, name));
  EXPECT_EQ(viewProperties,
            direct(u"SELECT concat_ws('|', c.relname, c.oid, pg_get_userbyid(c.relowner), n.nspname, "
                   "pg_get_viewdef(c.oid)) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE c.relkind = 'v' AND n.nspname = ? ORDER BY c.relname"_s,
                   name));
  EXPECT_EQ(materialized, direct(classes + u"'m'"_s + ofSchema, name));
  // PostgreSQL makes internal triggers for foreign keys, and the table order refs has one. They
  // are left out here, so the wrappers must not list them either.
  EXPECT_EQ(triggers, direct(u"SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN "
                             "pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = ? "
                             "ORDER BY t.tgname"_s,
                             name));
  // Builds SQL that gives the same Yes and No as YesNoText, so that flags can be compared as text.
  const auto yesNo = [](const char* condition) {
    return u"CASE WHEN %1 THEN 'Yes' ELSE 'No' END"_s.arg(QString::fromLatin1(condition));
  };
  // The trigger's row, time and event settings are bits of tgtype. The fixture's trigger is BEFORE
  // INSERT OR UPDATE for each row, which makes 1 + 2 + 4 + 16 = 23: bit 64 is not set and bit 2
  // is, so BEFORE; bit 1 gives ROW; 4 and 16 give Yes for insert and update, 8 and 32 No for
  // delete and truncate. The literal 0 in fourth place is the trigger type the wrapper is expected
  // to report.
  EXPECT_EQ(triggerProperties,
            direct(u"SELECT concat_ws('|', t.tgname, t.oid, c.relname, 0, CASE WHEN t.tgtype & 64 <> 0 THEN "
                   "'INSTEAD OF' WHEN t.tgtype & 2 <> 0 THEN 'BEFORE' ELSE 'AFTER' END, CASE WHEN t.tgtype & 1 <> 0 "
                   "THEN 'ROW' ELSE 'STATEMENT' END, %1, %2, %3, %4, p.proname, pn.nspname, %5, %6, %7, %8, "
                   "coalesce(obj_description(t.oid, 'pg_trigger'), '')) FROM pg_trigger t "
                   "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "JOIN pg_proc p ON p.oid = t.tgfoid JOIN pg_namespace pn ON pn.oid = p.pronamespace "
                   "WHERE NOT t.tgisinternal AND n.nspname = ? ORDER BY t.tgname"_s.arg(
                     yesNo("t.tgtype & 4 <> 0"), yesNo("t.tgtype & 8 <> 0"), yesNo("t.tgtype & 16 <> 0"),
                     yesNo("t.tgtype & 32 <> 0"), yesNo("t.tgconstraint <> 0"), yesNo("t.tgdeferrable"),
                     yesNo("t.tginitdeferred"), yesNo("t.tgenabled <> 'D'")),
                   name));

  // Counts the columns that were compared, so that the test cannot pass with empty lists on both
  // sides.
  int columns = 0;
  for (TCMTable_PGSQL* table : tableWrappers) {
    SCOPED_TRACE(table->FName_Cache.toStdString());
    EXPECT_EQ(QString::number(table->FOID_Cache),
              direct(u"SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE c.relname = ? AND n.nspname = ?"_s,
                     {table->FName_Cache, schema->FName_Cache})
                .value(0));
    // Parents are taken in the order of the INHERITS clause and not by name: special lines must
    // read as order lines, Notes. A table without parents gives an empty text.
    const QStringList parents = direct(u"SELECT p.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
                                       "JOIN pg_class p ON p.oid = i.inhparent JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE c.relname = ? AND n.nspname = ? ORDER BY i.inhseqno"_s,
                                       {table->FName_Cache, schema->FName_Cache});
    EXPECT_EQ(table->FInheritTable_Cache, parents.join(u", "_s));
    {
      const TCMReadAccess access(*table);
      // A fill factor that is not stated is expected as 0. A table in the default tablespace has
      // no row to join, hence the left join and the empty name. The last value is a fixed No,
      // because the test made these tables itself and none is a system table.
      EXPECT_EQ(QStringList({QString::number(table->FillFactor()), YesNoText(table->IsUnlogged()), table->Tablespace(),
                             YesNoText(table->IsPartition()), YesNoText(table->IsSystemItem())})
                  .join(u'|'),
                direct(u"SELECT concat_ws('|', coalesce(substring(array_to_string(c.reloptions, ',') FROM "
                       "'fillfactor=([0-9]+)'), '0'), CASE WHEN c.relpersistence = 'u' THEN 'Yes' ELSE 'No' END, "
                       "coalesce(t.spcname, ''), CASE WHEN c.relispartition THEN 'Yes' ELSE 'No' END, 'No') "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_tablespace t "
                       "ON t.oid = c.reltablespace WHERE c.relname = ? AND n.nspname = ?"_s,
                       {table->FName_Cache, schema->FName_Cache})
                  .value(0));
    }
    // The column shows the fill factor where one was given, 70 for scratch, and stays blank where
    // the property is 0.
    EXPECT_EQ(table->getDetailViewValue(loTableFillFactorPGSQL),
              table->FName_Cache == u"scratch"_s ? u"70"_s : QString());
    // These parts are joined with ||, which turns the whole row into NULL as soon as one part is
    // NULL, so a column without a default needs the coalesce. System columns have numbers below 1
    // and dropped columns keep their row in pg_attribute, so both are filtered out. The key mark
    // looks the column up in the primary key's column list, which also covers the two-column key
    // of order lines.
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
        TCMTableField_PGSQL* field = ExpectedFetchedWrapper<TCMTableField_PGSQL>(table->getFieldAtIndex(i));
        // The type, nullability and default come from the information lines, so this compares what
        // a user sees and not just what is stored.
        shown.append(QStringList{field->FName_Cache, InfoLineValue(*field, u"Type"_s), InfoLineValue(*field, u"Not Null"_s),
                                 InfoLineValue(*field, u"Default"_s), field->FIsPrimaryKey_Cache ? u"key"_s : QString()}
                       .join(u'|'));
      }
    }
    QStringList wanted;
    for (const QString& row : expected) {
      // Splitting works because no name, type or default in the fixture contains a vertical bar.
      // The fourth part is the server's own text of the default and is turned into the shown form:
      // note|text|No|''::text| becomes note|text|No|(Empty String)|. The empty last part is kept,
      // so columns outside the key still match.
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
    // Index 0 is enough, as the fixture makes exactly one view, one materialized view and one
    // trigger.
    const TCMReadAccess access(*schema);
    kinds.push_back({"view", schema->getViewAtIndex(0), gnView, otView});
    kinds.push_back({"materialized view", schema->getMaterializedViewAtIndex(0), gnMView, otMaterializedView});
    kinds.push_back({"trigger", schema->getTriggerAtIndex(0), gnTrigger, otTrigger});
  }
  for (TCMTable_PGSQL* table : tableWrappers)
    AppendTableKindCases(*table, kinds);
  // The fixture supplies each of these kinds: the constraint size check, the index on order refs,
  // and that table's foreign key to the customers.
  ExpectObjectKinds(kinds, {"field", "check", "index", "foreign key"});
  direct(u"DROP SCHEMA IF EXISTS \"Wrapped \"\"EU\"\" ü\" CASCADE"_s);
  // Comes after the last direct query, since the connection of this name is gone from here on.
  QSqlDatabase::removeDatabase(connection);
}

TEST_F(CMDbObjectsServersTest, MariaDbTreeThroughTheWrappersEqualsTheCatalog)
{
  Engine::TConnectionSettings settings;
  // The server is configured under the MySQL kind, while the saved connection below is of the
  // MariaDB kind.
  if (!TestServerSettings(Engine::TConnectionKind::MySql, settings))
    GTEST_SKIP() << "no MariaDB server: set " << TestServerVariable(Engine::TConnectionKind::MySql);
  const QString connection = u"mariadb-wrappers-direct"_s;
  const auto direct = [&](const QString& sql, const QVariantList& values = {}) {
    return DirectRows(connection, settings, sql, values);
  };
  // Clears what a run that stopped early may have left behind, as CREATE DATABASE fails on an
  // existing name.
  direct(u"DROP DATABASE IF EXISTS `Wrapped \"EU\" ü`"_s);
  for (const char* statement : MariaDbWrapperFixture)
    direct(QString::fromUtf8(statement));
  // Two rows give log a row count other than 0.
  direct(u"INSERT INTO `Wrapped \"EU\" ü`.`log` VALUES ('a'), ('b')"_s);
  // Has to follow the insert, so that the statistics are brought up to date before the wrappers
  // and the direct queries read them.
  direct(u"ANALYZE TABLE `Wrapped \"EU\" ü`.`Customer \"Main\"`, `Wrapped \"EU\" ü`.`log`"_s);
  const TDeverirHandle server =
    FConnections.Add(Engine::TServerKind::MariaDb, u"Shop"_s,
                     {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
  const TDeverirHandle context = FConnections.Context();
  ASSERT_TRUE(Engine::FetchServerChildren(context, server)) << FShown.Text();
  TCMSchema_MARIADB* schema = nullptr;
  // Databases sit directly below the server for this kind. There is no catalog level to fetch in
  // between, as there is for PostgreSQL.
  for (const TDeverirHandle handle : HeldValue<Engine::TObjectList>(server, Engine::ServerChildrenPropertyOf(server)))
    if (NameOf(handle) == u"Wrapped \"EU\" ü"_s)
      schema = ExpectedFetchedWrapper<TCMSchema_MARIADB>(handle);
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->FCharset_Cache, u"utf8mb4"_s);
  EXPECT_EQ(schema->GetObjectTypeString(), u"Database"_s);
  ASSERT_TRUE(Engine::FetchTables(context, schema->FCCHandle, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(context, schema->FCCHandle, 1)) << FShown.Text();

  // Leaves out the view, which has a row in the same catalog table. The order by name must agree
  // with the order in which the schema holds its tables.
  const QStringList catalogTables =
    direct(u"SELECT TABLE_NAME, ENGINE, TABLE_ROWS, DATA_LENGTH FROM information_schema.TABLES "
           "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s,
           {schema->FName_Cache});
  QStringList tables;
  std::vector<TCMTable_MARIADB*> wrappers;
  QStringList views, viewProperties;
  {
    const TCMReadAccess access(*schema);
    for (uint32_t i = 0; i < schema->getTableCount(); ++i)
      wrappers.push_back(ExpectedFetchedWrapper<TCMTable_MARIADB>(schema->getTableAtIndex(i)));
    for (uint32_t i = 0; i < schema->getViewCount(); ++i) {
      TCMView_MARIADB* view = ExpectedFetchedWrapper<TCMView_MARIADB>(schema->getViewAtIndex(i));
      views.append(view->FName_Cache);
      const TCMReadAccess viewAccess(*view);
      // The definition is compared as the server stores it, which is rewritten from the fixture's
      // text, so the expected value is read from the catalog and not taken from there.
      viewProperties.append(QStringList{view->FName_Cache, view->Definition(), view->CheckOption(),
                                        YesNoText(view->IsUpdatable()), view->Definer(), view->SQLSecurity()}
                              .join(u'|'));
    }
  }
  for (TCMTable_MARIADB* table : wrappers) {
    // InnoDB gives only an estimate of its rows, and the line has to say so by adding (Est.). For
    // log, which uses Aria, the bare number is expected.
    const bool estimated = table->FEngine_Cache.compare(u"InnoDB"_s, Qt::CaseInsensitive) == 0;
    tables.append(QStringList{table->FName_Cache, table->FEngine_Cache, QString::number(table->FRows_Cache),
                              QString::number(table->FDataLength_Cache)}
                    .join(u'|'));
    // Grouped by the default locale, so the expectation follows the locale the test runs in.
    const QString rows = QLocale().toString(qulonglong(table->FRows_Cache));
    EXPECT_EQ(InfoLineValue(*table, u"Rows"_s), estimated ? rows + u" (Est.)"_s : rows) << table->FName_Cache.toStdString();
  }
  EXPECT_EQ(tables, catalogTables);
  QStringList tableProperties;
  for (TCMTable_MARIADB* table : wrappers) {
    const TCMReadAccess access(*table);
    // Thirteen values in the order of the query below. Counts and sizes are joined as plain
    // digits, without the grouping of the information lines.
    tableProperties.append(
      QStringList{table->FName_Cache, table->Engine(), QString::number(table->AVGRowLength()), table->RowFormat(),
                  table->CreateTime(), table->UpdateTime(), table->CheckTime(), table->CreateOptions(),
                  QString::number(table->DataLength()), QString::number(table->DataFree()),
                  QString::number(table->IndexLength()), QString::number(table->MaxDataLength()), table->Collation()}
        .join(u'|'));
  }
  // CONCAT_WS leaves out NULL arguments together with their separator, so the columns that may be
  // NULL are replaced: numbers by 0, texts and times by an empty text. That is also what the
  // wrapper must return for them.
  EXPECT_EQ(tableProperties,
            direct(u"SELECT CONCAT_WS('|', TABLE_NAME, ENGINE, IFNULL(AVG_ROW_LENGTH, 0), IFNULL(ROW_FORMAT, ''), "
                   "IFNULL(DATE_FORMAT(CREATE_TIME, '%Y-%m-%d %H:%i:%s'), ''), "
                   "IFNULL(DATE_FORMAT(UPDATE_TIME, '%Y-%m-%d %H:%i:%s'), ''), "
                   "IFNULL(DATE_FORMAT(CHECK_TIME, '%Y-%m-%d %H:%i:%s'), ''), IFNULL(CREATE_OPTIONS, ''), "
                   "IFNULL(DATA_LENGTH, 0), IFNULL(DATA_FREE, 0), IFNULL(INDEX_LENGTH, 0), IFNULL(MAX_DATA_LENGTH, 0), "
                   "IFNULL(TABLE_COLLATION, '')) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                   "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s,
                   {schema->FName_Cache}));
  EXPECT_EQ(views, QStringList{u"Big Customers"_s});
  EXPECT_EQ(viewProperties,
            direct(u"SELECT CONCAT_WS('|', TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, IF(IS_UPDATABLE = 'YES', "
                   "'Yes', 'No'), DEFINER, SECURITY_TYPE) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ? "
                   "ORDER BY TABLE_NAME"_s,
                   {schema->FName_Cache}));

  // Tests for an empty list before taking the first element, so that a failed fetch ends in the
  // ASSERT below and not in an invalid access.
  TCMTable_MARIADB* customer = wrappers.empty() ? nullptr : wrappers.front();
  ASSERT_NE(customer, nullptr);
  ASSERT_EQ(customer->FName_Cache, u"Customer \"Main\""_s);
  // IS_NULLABLE is turned round, because the line asks for Not Null. Only PRI marks a key column;
  // other entries in COLUMN_KEY, such as those for plain indexes, give an empty last part.
  const QStringList expected =
    direct(u"SELECT CONCAT(COLUMN_NAME, '|', COLUMN_TYPE, '|', IF(IS_NULLABLE = 'YES', 'No', 'Yes'), '|', "
           "IFNULL(COLUMN_DEFAULT, ''), '|', IF(COLUMN_KEY = 'PRI', 'key', '')) FROM information_schema.COLUMNS "
           "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s,
           {schema->FName_Cache, customer->FName_Cache});
  QStringList shown;
  {
    const TCMReadAccess access(*customer);
    for (uint32_t i = 0; i < customer->getFieldsCount(); ++i) {
      TCMTableField_MARIADB* field = ExpectedFetchedWrapper<TCMTableField_MARIADB>(customer->getFieldAtIndex(i));
      // The type is read from the cached text, which must equal the server's COLUMN_TYPE including
      // additions such as unsigned.
      shown.append(QStringList{field->FName_Cache, field->FFormattedFieldType_Cache, InfoLineValue(*field, u"Not Null"_s),
                               InfoLineValue(*field, u"Default"_s), field->FIsPrimaryKey_Cache ? u"key"_s : QString()}
                     .join(u'|'));
    }
  }
  QStringList wanted;
  for (const QString& row : expected) {
    // The same conversion as for PostgreSQL. The fixture's columns cover its branches: id has no
    // default and shows two hyphens, select shows (NULL), note shows (Empty String), and the third
    // has a quoted text that stays as it is.
    QStringList parts = row.split(u'|');
    parts[3] = DefaultShown(parts[3]);
    wanted.append(parts.join(u'|'));
  }
  EXPECT_EQ(shown, wanted);

  // The last table by name. Its columns were chosen for the properties that the customer table
  // does not have.
  TCMTable_MARIADB* tagged = wrappers.back();
  ASSERT_EQ(tagged->FName_Cache, u"tagged"_s);
  QStringList fieldProperties;
  {
    const TCMReadAccess access(*tagged);
    for (uint32_t i = 0; i < tagged->getFieldsCount(); ++i) {
      TCMTableField_MARIADB* field = ExpectedFetchedWrapper<TCMTableField_MARIADB>(tagged->getFieldAtIndex(i));
      const TCMReadAccess fieldAccess(*field);
      fieldProperties.append(QStringList{field->FName_Cache, YesNoText(field->IsUnsigned()), field->SetEnumValues(),
                                         field->Charset(), field->Collation(), YesNoText(field->IsAutoInc()),
                                         YesNoText(field->IsVirtual()), field->VirtualExpr()}
                               .join(u'|'));
    }
  }
  // The parts are name, unsigned, enum values, character set, collation, auto increment, virtual
  // and expression. The enum values keep their quotes and commas as in the definition. The
  // expression is the server's own spelling, `n` * 2, and not the fixture's (n * 2). Columns
  // without text have an empty character set and collation.
  EXPECT_EQ(fieldProperties,
            (QStringList{u"id|No||||Yes|No|"_s, u"kind|No|'a','b'|latin1|latin1_general_ci|No|No|"_s,
                         u"n|Yes||||No|No|"_s, u"twice|No||||No|Yes|`n` * 2"_s}));

  std::vector<TObjectKindCase> kinds{{"schema", schema->FCCHandle, gnSchema, otSchema}};
  for (TCMTable_MARIADB* table : wrappers)
    AppendTableKindCases(*table, kinds);
  // The PostgreSQL list also names checks; this fixture declares none, so the kind is not asked
  // for.
  ExpectObjectKinds(kinds, {"field", "index", "foreign key"});
  direct(u"DROP DATABASE IF EXISTS `Wrapped \"EU\" ü`"_s);
  QSqlDatabase::removeDatabase(connection);
}

// What only a MariaDB table's definition says, read through the wrappers: the hash function of its
// KEY partitioning or subpartitioning (the default one where it states none), its system versioning and the columns of its history
// period (which are no generated columns of an expression), the columns left out of the history,
// a compressed column's type written plainly, and the spatial reference of each spatial column.
// A connection of the MySQL kind to the same server reads the tables too; the spatial references
// are MySQL's column attribute there, which a MariaDB server does not have.
TEST_F(CMDbObjectsServersTest, MariaDbTablesShowTheirVersioningKeyAlgorithmsAndSpatialReferences)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::MySql, settings))
    GTEST_SKIP() << "no MariaDB server: set " << TestServerVariable(Engine::TConnectionKind::MySql);
  const QString connection = u"mariadb-definitions-direct"_s;
  const auto direct = [&](const QString& sql) { return DirectRows(connection, settings, sql); };
  direct(u"DROP DATABASE IF EXISTS `Versioned ü`"_s);
  // Commas separate the statements, while neighbouring literals without a comma form one
  // statement. The backticks in one column's name are doubled, so it is really named from `t`, and
  // the period clause has to repeat it in the same form.
  for (const char* statement : {
         "CREATE DATABASE `Versioned ü`",
         "CREATE TABLE `Versioned ü`.`history` (id INT, note VARCHAR(10) COMPRESSED, "
         "`from ``t``` TIMESTAMP(6) GENERATED ALWAYS AS ROW START, `to` TIMESTAMP(6) GENERATED ALWAYS AS ROW END, "
         "kept INT WITHOUT SYSTEM VERSIONING, PERIOD FOR SYSTEM_TIME(`from ``t```, `to`)) WITH SYSTEM VERSIONING "
         "PARTITION BY KEY ALGORITHM = 1 (id) PARTITIONS 2",
         "CREATE TABLE `Versioned ü`.`implicit` (id INT) WITH SYSTEM VERSIONING",
         "CREATE TABLE `Versioned ü`.`keyed` (id INT) PARTITION BY LINEAR KEY (id) PARTITIONS 2",
         "CREATE TABLE `Versioned ü`.`ranged` (id INT, day INT) PARTITION BY RANGE (day) SUBPARTITION BY KEY "
         "ALGORITHM = 1 (id) SUBPARTITIONS 2 (PARTITION early VALUES LESS THAN (10), PARTITION late VALUES LESS "
         "THAN MAXVALUE)",
         "CREATE TABLE `Versioned ü`.`places` (id INT, spot POINT REF_SYSTEM_ID = 4326, area POLYGON)",
       })
    direct(QString::fromUtf8(statement));
  // One set of connection details serves both kinds, so the two trees below show the same server.
  const SavedConnections::TSettings row{settings.Host, uint32_t(settings.Port), settings.User, settings.Password,
                                        settings.Database};
  const TDeverirHandle context = FConnections.Context();
  // The database's tables and each one's fields, through a connection of the kind.
  const auto tablesOf = [&](Engine::TServerKind kind, const QString& name) {
    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // handle. After a failure it goes on, and the schema then stays 0.
    const TDeverirHandle server = FConnections.Add(kind, name, row);
    EXPECT_TRUE(Engine::FetchServerChildren(context, server)) << FShown.Text();
    TDeverirHandle schema = 0;
    for (const TDeverirHandle handle : HeldValue<Engine::TObjectList>(server, Engine::ServerChildrenPropertyOf(server)))
      if (NameOf(handle) == u"Versioned ü"_s)
        schema = handle;
    EXPECT_NE(schema, 0u);
    EXPECT_TRUE(Engine::FetchTables(context, schema, 1)) << FShown.Text();
    EXPECT_TRUE(Engine::FetchTableFieldsComplete(context, schema, 1)) << FShown.Text();
    return schema;
  };
  TCMSchema_MARIADB* schema = ExpectedFetchedWrapper<TCMSchema_MARIADB>(tablesOf(Engine::TServerKind::MariaDb, u"Shop"_s));
  ASSERT_NE(schema, nullptr);
  // Keyed by name, so that the cases below can be written in another order than the one in which
  // the schema holds its tables.
  std::map<QString, TCMTable_MARIADB*> tables;
  {
    const TCMReadAccess access(*schema);
    for (uint32_t i = 0; i < schema->getTableCount(); ++i)
      if (TCMTable_MARIADB* table = ExpectedFetchedWrapper<TCMTable_MARIADB>(schema->getTableAtIndex(i)))
        tables[table->FName_Cache] = table;
  }
  // The table implicit is versioned without naming period columns, so both names stay empty. For
  // keyed the definition gives no algorithm and 2 is expected. The range partitions of ranged have
  // no key, so its algorithm belongs to the subpartitions and the first text stays empty.
  const struct {
    QString Table, KeyAlgorithm, SubKeyAlgorithm;
    bool Versioned;
    QString Start, End;
  } tableCases[] = {
    {u"history"_s, u"1"_s, QString(), true, u"from `t`"_s, u"to"_s},
    {u"implicit"_s, QString(), QString(), true, QString(), QString()},
    {u"keyed"_s, u"2"_s, QString(), false, QString(), QString()},
    {u"ranged"_s, QString(), u"1"_s, false, QString(), QString()},
    {u"places"_s, QString(), QString(), false, QString(), QString()},
  };
  for (const auto& c : tableCases) {
    SCOPED_TRACE(c.Table.toStdString());
    // Looking up a name that is not in the map adds a null pointer, which the next check catches.
    TCMTable_MARIADB* table = tables[c.Table];
    ASSERT_NE(table, nullptr);
    const TCMReadAccess access(*table);
    // The five values are compared as one list, so a failure shows them together.
    EXPECT_EQ(QStringList({table->PartitionKeyAlgorithm(), table->SubPartitionKeyAlgorithm(),
                           YesNoText(table->SystemVersioningEnabled()), table->SystemVersioningStartColumn(),
                           table->SystemVersioningEndColumn()}),
              QStringList({c.KeyAlgorithm, c.SubKeyAlgorithm, YesNoText(c.Versioned), c.Start, c.End}));
  }

  // Each field as name|type|start|end|without versioning|virtual|SRID.
  const auto fieldsOf = [](TCMTable* table) {
    QStringList shown;
    const TCMReadAccess access(*table);
    for (uint32_t i = 0; i < table->getFieldsCount(); ++i) {
      auto* field = ExpectedFetchedWrapper<TCMTableField_MARIADB>(table->getFieldAtIndex(i));
      const TCMReadAccess fieldAccess(*field);
      shown.append(QStringList{field->FName_Cache, field->FFormattedFieldType_Cache,
                               YesNoText(field->IsSystemVersioningStartColumn()),
                               YesNoText(field->IsSystemVersioningEndColumn()),
                               YesNoText(field->IsWithoutSystemVersioning()), YesNoText(field->IsVirtual()),
                               QString::number(field->SRID())}
                     .join(u'|'));
    }
    return shown;
  };
  // Needed because the lookups would give null pointers for absent tables, and the lambda uses its
  // argument without testing it.
  ASSERT_TRUE(tables[u"history"_s] && tables[u"places"_s]);
  // The period columns are declared as GENERATED but must not count as virtual. The column kept is
  // the one marked as left out of the versioning. None of these columns is spatial, so the spatial
  // reference reads -1 throughout.
  EXPECT_EQ(fieldsOf(tables[u"history"_s]),
            (QStringList{u"id|int(11)|No|No|No|No|-1"_s, u"note|varchar(10) COMPRESSED|No|No|No|No|-1"_s,
                         u"from `t`|timestamp(6)|Yes|No|No|No|-1"_s, u"to|timestamp(6)|No|Yes|No|No|-1"_s,
                         u"kept|int(11)|No|No|Yes|No|-1"_s}));
  // Three answers are told apart: -1 for a column that is not spatial, 0 for a spatial column
  // without a stated reference, as for area, and the stated number, 4326, for spot.
  EXPECT_EQ(fieldsOf(tables[u"places"_s]),
            (QStringList{u"id|int(11)|No|No|No|No|-1"_s, u"spot|point|No|No|No|No|4326"_s,
                         u"area|polygon|No|No|No|No|0"_s}));

  // Through the MySQL kind: the same partitioning, no spatial references from this server.
  TCMSchema_MYSQL* asMySql = ExpectedFetchedWrapper<TCMSchema_MYSQL>(tablesOf(Engine::TServerKind::MySql, u"Shop as MySQL"_s));
  ASSERT_NE(asMySql, nullptr);
  QStringList mySqlShown;
  {
    const TCMReadAccess access(*asMySql);
    for (uint32_t i = 0; i < asMySql->getTableCount(); ++i) {
      TCMTable_MYSQL* table = ExpectedFetchedWrapper<TCMTable_MYSQL>(asMySql->getTableAtIndex(i));
      const TCMReadAccess tableAccess(*table);
      QStringList srids;
      for (uint32_t f = 0; f < table->getFieldsCount(); ++f) {
        auto* field = ExpectedFetchedWrapper<TCMTableField_MYSQL>(table->getFieldAtIndex(f));
        const TCMReadAccess fieldAccess(*field);
        // The column format and the storage are appended without a separator, since both are
        // expected to be empty; a value in either would appear right behind the number.
        srids.append(QString::number(field->SRID()) + field->ColumnFormat() + field->Storage());
      }
      mySqlShown.append(table->FName_Cache + u'|' + table->PartitionKeyAlgorithm() + u'|' +
                        table->SubPartitionKeyAlgorithm() + u'|' + table->Compression() + u'|' + srids.join(u','));
    }
  }
  // Compared in the order the schema holds the tables, which is by name. The five entries for
  // history are its five columns. The column spot reads -1 here, although the MariaDB kind gives
  // 4326 for it.
  EXPECT_EQ(mySqlShown, (QStringList{u"history|1|||-1,-1,-1,-1,-1"_s, u"implicit||||-1"_s, u"keyed|2|||-1"_s,
                                     u"places||||-1,-1,-1"_s, u"ranged||1||-1,-1"_s}));
  // Neither connection may have shown an error: reading MariaDB's own clauses through the MySQL
  // kind has to work without a message.
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
  direct(u"DROP DATABASE IF EXISTS `Versioned ü`"_s);
  QSqlDatabase::removeDatabase(connection);
}
