// What the AI assistant sends of an attached PostgreSQL schema or MariaDB database: read from the
// server's catalog, with types, primary keys and foreign keys as asked. Needs the servers of
// scripts/with-test-servers.sh; each case skips without its server.
#include "ai/EngineAISchemas.h"
#include "sql/EngineDbObjects.h"
#include "ServerObjectsFixture.h"

#include "cc_engine.h"

using namespace Qt::StringLiterals;

// Its own namespace: the unity build puts other server tests beside it.
namespace ai_schemas_test {

// Creates the same small shop on PostgreSQL and on MariaDB and checks the text that AISchemaText
// makes of it, line by line. The statements and the expected lines travel together in a TKindCase,
// whose Objects part is handed to the shared server fixture. Schema() then walks from the server
// handle down to the test's schema, fetching each level before listing it, and the test asks for
// the text of that handle and of one table. The schema name holds the server's own quote
// character, doubled in the SQL, so the expected text shows it single again.
const char* const PgStatements[] = {
  R"(CREATE SCHEMA "AI ""Shop""")",
  R"(CREATE TABLE "AI ""Shop""".customers (id integer PRIMARY KEY, name varchar(40) NOT NULL))",
  R"(CREATE TABLE "AI ""Shop""".orders (id integer, line integer, customer_id integer REFERENCES
     "AI ""Shop""".customers (id), total numeric(10, 2), PRIMARY KEY (id, line)))",
  R"(CREATE VIEW "AI ""Shop""".big_orders AS SELECT id, total FROM "AI ""Shop""".orders WHERE total > 100)",
  R"(CREATE MATERIALIZED VIEW "AI ""Shop""".totals AS SELECT customer_id, sum(total) AS total FROM
     "AI ""Shop""".orders GROUP BY customer_id)",
};

// The doubled backticks make the database name AI `Shop`. InnoDB is named because the foreign key
// needs it. MariaDB has no materialized views, so this list creates no "totals" and the expected
// lines have none.
const char* const MariaDbStatements[] = {
  "CREATE DATABASE `AI ``Shop```",
  "CREATE TABLE `AI ``Shop```.customers (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL) ENGINE=InnoDB",
  "CREATE TABLE `AI ``Shop```.orders (id INT, line INT, customer_id INT, total DECIMAL(10,2), PRIMARY KEY (id, line), "
  "CONSTRAINT orders_customer FOREIGN KEY (customer_id) REFERENCES `AI ``Shop```.customers (id)) ENGINE=InnoDB",
  "CREATE VIEW `AI ``Shop```.big_orders AS SELECT id, total FROM `AI ``Shop```.orders WHERE total > 100",
};

// One server's inputs and expected output. The expected types differ by server because they are
// the catalog's spelling, not that of the CREATE statements.
struct TKindCase {
  TServerObjects Objects;
  // The property that lists a schema's tables has its own number for each server kind, so the case
  // has to bring it.
  int32_t TablesProperty;
  QStringList Schema;    // the lines of the whole schema with everything included
  QString BareOrders;    // the orders table alone, without types and keys
};

class EngineAISchemas : public TServerObjectsFixture, public testing::WithParamInterface<TKindCase> {
protected:
  // The parameter is already set when googletest constructs the fixture, so the base class can
  // take its part of it here.
  EngineAISchemas() : TServerObjectsFixture(GetParam().Objects) {}

  // The test's schema as the attach-schema dialog hands it over, fetched down from the connection.
  TDeverirHandle Schema()
  {
    const TDeverirHandle context = FConnections.Context();
    // Children must be fetched before they can be listed. The check is non-fatal because this
    // method returns a handle, so a failure goes on to the 0 at the end.
    EXPECT_TRUE(Engine::FetchServerChildren(context, FServer)) << FShown.Text();
    for (TDeverirHandle holder : ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer))) {
      // The two servers nest differently: PostgreSQL has schemas inside a database and needs one
      // more fetch, while a MariaDB database is itself the schema.
      if (GetParam().Objects.ServerKind == Engine::TServerKind::PostgreSql) {
        // The test's schema is created in the database of the connection settings, so the others
        // are passed over without fetching their schemas.
        if (NameOf(holder) != FSettings.Database)
          continue;
        EXPECT_TRUE(Engine::FetchCatalogChildren(context, holder)) << FShown.Text();
        for (const TDeverirHandle schema : ListOf(holder, Engine::PgProp::CatalogSchemas))
          if (NameOf(schema) == u"AI \"Shop\""_s)
            return schema;
      } else if (NameOf(holder) == u"AI `Shop`"_s) {
        return holder;
      }
    }
    // The 0 returned next is no usable handle; the recorded failure says why the checks after it
    // fail as well.
    ADD_FAILURE() << "the schema was not fetched";
    return 0;
  }
};

TEST_P(EngineAISchemas, TheCatalogGivesColumnsTypesAndKeysAsAsked)
{
  const TDeverirHandle schema = Schema();
  QString text, problem;
  // The default options include types, primary keys and foreign keys. This runs before the test
  // fetches any tables, so it asks for the text of a schema whose tables it has not listed.
  ASSERT_TRUE(Engine::AISchemaText({schema}, {}, text, problem)) << problem.toStdString();
  // The order counts too: tables and views are mixed and sorted by name, so big_orders comes
  // before customers.
  EXPECT_EQ(text.split(u'\n'), GetParam().Schema);

  // The single-table request needs a table handle, and ListOf can find one only after this fetch.
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), schema, 1)) << FShown.Text();
  TDeverirHandle orders = 0;
  for (const TDeverirHandle table : ListOf(schema, GetParam().TablesProperty))
    if (NameOf(table) == u"orders"_s)
      orders = table;
  ASSERT_NE(orders, 0u);
  // With all three options off, the columns are left as bare names without types or keys.
  ASSERT_TRUE(Engine::AISchemaText({orders}, {false, false, false}, text, problem)) << problem.toStdString();
  // The whole-schema text opens with a heading line, so the table's line is taken from the end.
  EXPECT_EQ(text.split(u'\n').last(), GetParam().BareOrders);
}

// The label at the end becomes part of each test's name, so it must consist of letters, digits or
// underscores. The expected types follow the catalogs: varchar(40) reads as "character
// varying(40)" on PostgreSQL, INT as "int(11)" on MariaDB, and a sum of numeric(10,2) as plain
// "numeric".
INSTANTIATE_TEST_SUITE_P(
  Kinds, EngineAISchemas,
  testing::Values(
    TKindCase{{.Kind = Engine::TConnectionKind::PostgreSql,
               .ServerKind = Engine::TServerKind::PostgreSql,
               .ServerLabel = "PostgreSQL",
               .ConnectionName = u"Warehouse"_s,
               .DirectConnection = u"pg-ai-schemas-direct"_s,
               .Drop = u"DROP SCHEMA IF EXISTS \"AI \"\"Shop\"\"\" CASCADE"_s,
               .Statements = PgStatements,
               .NamesDatabase = true},
              Engine::PgProp::SchemaTables,
              {u"Schema \"AI \"Shop\"\":"_s, u"- view big_orders: id integer, total numeric(10,2)"_s,
               u"- table customers: id integer, name character varying(40); primary key (id)"_s,
               u"- table orders: id integer, line integer, customer_id integer, total numeric(10,2); primary key "
               "(id, line); foreign key (customer_id) references customers (id)"_s,
               u"- view totals: customer_id integer, total numeric"_s},
              u"- table orders: id, line, customer_id, total"_s},
    TKindCase{{.Kind = Engine::TConnectionKind::MySql,
               .ServerKind = Engine::TServerKind::MariaDb,
               .ServerLabel = "MariaDB",
               .ConnectionName = u"Shop floor"_s,
               .DirectConnection = u"mysql-ai-schemas-direct"_s,
               .Drop = u"DROP DATABASE IF EXISTS `AI ``Shop```"_s,
               .Statements = MariaDbStatements},
              Engine::MariaDbNumbers.SchemaTables,
              {u"Schema \"AI `Shop`\":"_s, u"- view big_orders: id int(11), total decimal(10,2)"_s,
               u"- table customers: id int(11), name varchar(40); primary key (id)"_s,
               u"- table orders: id int(11), line int(11), customer_id int(11), total decimal(10,2); primary key "
               "(id, line); foreign key (customer_id) references customers (id)"_s},
              u"- table orders: id, line, customer_id, total"_s}),
  [](const testing::TestParamInfo<TKindCase>& info) { return std::string(info.param.Objects.ServerLabel); });

} // namespace ai_schemas_test
