// The object tree of a PostgreSQL connection against pg_catalog and information_schema read
// directly, on a schema of awkward names that the test makes and drops. Needs the server of
// scripts/with-test-servers.sh (DEVERIR_TEST_PGSQL); skips without it.
#include "sql/EngineDbObjects.h"
#include "ServerObjectsFixture.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;
namespace Pg = Engine::PgProp;

// The name as the catalog stores it, with a space, double quotes and a non-ASCII letter.
// Comparisons and bound values use this form, while SQL text writes it quoted with each inner
// quote doubled. The statements below and the fixture's Drop spell it out by hand, so a change
// here has to be made there too.
const QString SchemaName = u"Sales \"EU\" ü"_s;

// The order matters: "order lines" references the customer table, "special lines" inherits from
// "order lines", the trigger needs touch(), and the second rule needs the view. The tests take
// their expected values from these texts, for example length 10 and 2 decimals from numeric(10,
// 2). The exclusion constraint uses range columns because PostgreSQL has GiST operator classes for
// ranges built in, so no extension is needed.
const char* const PgFixtureStatements[] = {
  R"(CREATE SCHEMA "Sales ""EU"" ü")",
  R"(CREATE TABLE "Sales ""EU"" ü"."Customer ""Main""" (id integer PRIMARY KEY, "Größe" varchar(20) NOT NULL DEFAULT 'M',
     "select" numeric(10, 2), note text DEFAULT '', CONSTRAINT "size check" CHECK ("Größe" IN ('S', 'M', 'L'))))",
  R"(COMMENT ON TABLE "Sales ""EU"" ü"."Customer ""Main""" IS 'Kunden')",
  R"(COMMENT ON COLUMN "Sales ""EU"" ü"."Customer ""Main"""."Größe" IS 'size')",
  R"(CREATE TABLE "Sales ""EU"" ü"."order lines" (line integer, customer integer REFERENCES "Sales ""EU"" ü"."Customer ""Main"""(id)
     ON DELETE CASCADE, "Order" text, PRIMARY KEY (line, "Order")))",
  R"(CREATE TABLE "Sales ""EU"" ü"."special lines" (extra text) INHERITS ("Sales ""EU"" ü"."order lines"))",
  R"(CREATE INDEX "idx lines ""order""" ON "Sales ""EU"" ü"."order lines" ("Order" DESC, customer))",
  R"(CREATE VIEW "Sales ""EU"" ü"."Big Customers" AS SELECT * FROM "Sales ""EU"" ü"."Customer ""Main""" WHERE "select" > 100)",
  R"(CREATE MATERIALIZED VIEW "Sales ""EU"" ü"."Line Totals" AS SELECT customer, count(*) AS n FROM "Sales ""EU"" ü"."order lines" GROUP BY customer)",
  R"(CREATE FUNCTION "Sales ""EU"" ü".touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END')",
  R"(CREATE TRIGGER "on ""new"" line" BEFORE INSERT OR UPDATE ON "Sales ""EU"" ü"."order lines" FOR EACH ROW EXECUTE FUNCTION "Sales ""EU"" ü".touch())",
  R"(CREATE TABLE "Sales ""EU"" ü"."room bookings" (room int4range, during tsrange,
     CONSTRAINT "no ""double"" booking" EXCLUDE USING gist (room WITH &&, during WITH &&) DEFERRABLE))",
  R"(COMMENT ON CONSTRAINT "no ""double"" booking" ON "Sales ""EU"" ü"."room bookings" IS 'one room, one time')",
  R"(CREATE RULE "keep ""bookings""" AS ON DELETE TO "Sales ""EU"" ü"."room bookings" DO INSTEAD NOTHING)",
  R"(CREATE RULE "no big inserts" AS ON INSERT TO "Sales ""EU"" ü"."Big Customers" DO INSTEAD NOTHING)",
};

class EnginePostgreSqlObjects : public TServerObjectsFixture {
protected:
  // Drop has to name the schema that the statements create. IF EXISTS lets it run when there is no
  // such schema, and CASCADE takes along everything inside it.
  EnginePostgreSqlObjects()
      : TServerObjectsFixture({.Kind = Engine::TConnectionKind::PostgreSql,
                               .ServerKind = TServerKind::PostgreSql,
                               .ServerLabel = "PostgreSQL",
                               .ConnectionName = u"Warehouse"_s,
                               .DirectConnection = u"pg-objects-direct"_s,
                               .Drop = u"DROP SCHEMA IF EXISTS \"Sales \"\"EU\"\" ü\" CASCADE"_s,
                               .Statements = PgFixtureStatements,
                               .NamesDatabase = true})
  {}

  // The test schema, fetched down from the connection.
  TDeverirHandle Schema()
  {
    const TDeverirHandle catalog = FetchedCatalog();
    for (const TDeverirHandle schema : ListOf(catalog, Pg::CatalogSchemas))
      if (NameOf(schema) == SchemaName)
        return schema;
    // The ASSERT macros return void, so they cannot be used in a function that returns a handle.
    // The failure is recorded here and the caller gets 0.
    ADD_FAILURE() << "the schema was not fetched";
    return 0;
  }
};

TEST_F(EnginePostgreSqlObjects, DatabasesAndSchemasMatchTheCatalog)
{
  const TDeverirHandle schema = Schema();
  const TDeverirHandle catalog = Engine::ParentOf(schema);
  // The lists are compared with their order, so the engine has to leave out template databases and
  // sort as the server does.
  EXPECT_EQ(NamesOf(ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer))),
            Direct(u"SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"_s));
  EXPECT_TRUE(NamesOf(ListOf(catalog, Pg::CatalogSchemas)).contains(u"public"_s));
  // Direct gives one string per row. Without a row value(0) is an empty string, which becomes 0,
  // and 0 is no valid OID.
  EXPECT_EQ(HeldValue<uint32_t>(schema, Pg::SchemaOID),
            Direct(u"SELECT oid FROM pg_namespace WHERE nspname = ?"_s, {SchemaName}).value(0).toUInt());
}

TEST_F(EnginePostgreSqlObjects, ListsOfTheSchemaMatchTheCatalog)
{
  const TDeverirHandle schema = Schema();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), schema, 1)) << FShown.Text();
  // The kinds are pasted into the IN list as SQL text and so bring their own quotes, while the
  // schema name is bound as a value and needs none.
  const auto relations = [&](const char* kinds) {
    return Direct(u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = ? AND c.relkind IN (%1) ORDER BY c.relname"_s.arg(QString::fromLatin1(kinds)),
                  {SchemaName});
  };
  EXPECT_EQ(NamesOf(ListOf(schema, Pg::SchemaTables)), relations("'r', 'p', 'f'"));
  EXPECT_EQ(NamesOf(ListOf(schema, Pg::SchemaViews)), relations("'v'"));
  EXPECT_EQ(NamesOf(ListOf(schema, Pg::SchemaMaterializedViews)), relations("'m'"));
  // Kind 'i' also covers the indexes that PostgreSQL makes for constraints. Besides "idx lines
  // "order"" the list therefore holds those of the two primary keys and of the exclusion
  // constraint, four in all.
  EXPECT_EQ(NamesOf(ListOf(schema, Pg::SchemaIndexes)), relations("'i'"));
  // The foreign key of "order lines" has internal triggers of its own in pg_trigger. Expecting
  // exactly one name shows that they are kept out of the list.
  EXPECT_EQ(NamesOf(ListOf(schema, Pg::SchemaTriggers)), QStringList{u"on \"new\" line"_s});

  const Engine::TObjectList tables = ListOf(schema, Pg::SchemaTables);
  const TDeverirHandle customer = ObjectNamed(tables, u"Customer \"Main\""_s);
  EXPECT_EQ(HeldValue<QString>(customer, Pg::TableComment), u"Kunden"_s);
  EXPECT_EQ(HeldValue<Engine::TTextList>(ObjectNamed(tables, u"special lines"_s), Pg::TableInheritFrom),
            Engine::TTextList{u"order lines"_s});
  const TDeverirHandle trigger = ListOf(schema, Pg::SchemaTriggers).front();
  EXPECT_EQ(HeldValue<QString>(trigger, Pg::TriggerFireTime), u"BEFORE"_s);
  EXPECT_TRUE(HeldValue<bool>(trigger, Pg::TriggerIsEventInsert));
  EXPECT_TRUE(HeldValue<bool>(trigger, Pg::TriggerIsEventUpdate));
  EXPECT_FALSE(HeldValue<bool>(trigger, Pg::TriggerIsEventDelete));
  EXPECT_EQ(HeldValue<QString>(trigger, Pg::TriggerForEach), u"ROW"_s);
  // This compares handles, not names: the table has to refer to the very trigger object that the
  // schema lists, not to a second one of the same name.
  EXPECT_EQ(HeldValue<Engine::THandleList>(ObjectNamed(tables, u"order lines"_s), Pg::TableTriggers).Items,
            Engine::TObjectList{trigger});
}

TEST_F(EnginePostgreSqlObjects, ColumnsAndConstraintsMatchTheCatalog)
{
  const TDeverirHandle schema = Schema();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), schema, 1)) << FShown.Text();
  // Lengths, defaults, keys and checks are read after this second fetch, which works on the tables
  // that FetchTables brought.
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), schema, 1)) << FShown.Text();
  const Engine::TObjectList tables = ListOf(schema, Pg::SchemaTables);
  // Inherited columns count as the table's own here: "special lines" declares only extra, yet
  // information_schema gives line, customer, Order and extra.
  for (const TDeverirHandle table : tables)
    EXPECT_EQ(NamesOf(ListOf(table, Pg::TableFields)),
              Direct(u"SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
                     "ORDER BY ordinal_position"_s,
                     {SchemaName, NameOf(table)}))
      << NameOf(table).toStdString();

  const TDeverirHandle customer = ObjectNamed(tables, u"Customer \"Main\""_s);
  // Fields are taken by their position in CREATE TABLE: 0 is id, 1 "Größe", 2 "select" and 3 note.
  const Engine::TObjectList fields = ListOf(customer, Pg::TableFields);
  // The column was declared varchar(20). The catalog uses the long type name, and the length is
  // held apart from it.
  EXPECT_EQ(HeldValue<QString>(fields[1], Pg::FieldType), u"character varying"_s);
  EXPECT_EQ(HeldValue<int32_t>(fields[1], Pg::FieldLength), 20);
  EXPECT_FALSE(HeldValue<bool>(fields[1], Pg::FieldIsNullable));
  EXPECT_EQ(HeldValue<QString>(fields[1], Pg::FieldComment), u"size"_s);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Pg::FieldLength), 10);
  EXPECT_EQ(HeldValue<int32_t>(fields[2], Pg::FieldDecimals), 2);
  // DEFAULT '' has to be told from a column without a default, so the kind of default is checked
  // and not its text.
  EXPECT_EQ(HeldValue<int32_t>(fields[3], Pg::FieldDefaultType), Engine::FieldDefaultEmpty);
  // A table has at most one primary key, so the property holds a single reference and not a list.
  // The KeyFields of a key are plain column names.
  EXPECT_EQ(HeldValue<Engine::TTextList>(HeldValue<Engine::THandleRef>(customer, Pg::TablePrimaryKey).Handle,
                                         Engine::DbProp::KeyFields),
            Engine::TTextList{u"id"_s});
  const Engine::TObjectList checks = ListOf(customer, Pg::TableChecks);
  ASSERT_EQ(NamesOf(checks), QStringList{u"size check"_s});
  // PostgreSQL stores the check as a parsed expression and prints it in its own wording, so the IN
  // list of the statement would not match as written. The server's own rendering is the expected
  // text.
  EXPECT_EQ(HeldValue<QString>(checks[0], Pg::CheckExpression),
            Direct(u"SELECT pg_get_expr(conbin, conrelid) FROM pg_constraint WHERE conname = 'size check'"_s).value(0));

  const TDeverirHandle lines = ObjectNamed(tables, u"order lines"_s);
  const Engine::TObjectList foreignKeys = ListOf(lines, Pg::TableForeignKeys);
  ASSERT_EQ(foreignKeys.size(), 1u);
  EXPECT_EQ(HeldValue<QString>(foreignKeys[0], Engine::DbProp::KeyReferencedTable), u"Customer \"Main\""_s);
  EXPECT_EQ(HeldValue<QString>(foreignKeys[0], Engine::DbProp::KeyOnDelete), u"CASCADE"_s);
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(HeldValue<Engine::TTextList>(HeldValue<Engine::THandleRef>(lines, Pg::TablePrimaryKey).Handle,
                                         Engine::DbProp::KeyFields),
            (Engine::TTextList{u"line"_s, u"Order"_s}));
  const TDeverirHandle index = ObjectNamed(ListOf(schema, Pg::SchemaIndexes), u"idx lines \"order\""_s);
  // For an index the same KeyFields property holds objects instead of names, because each column
  // carries its own sort order.
  const Engine::TObjectList indexFields = ListOf(index, Engine::DbProp::KeyFields);
  ASSERT_EQ(NamesOf(indexFields), (QStringList{u"Order"_s, u"customer"_s}));
  EXPECT_EQ(HeldValue<int32_t>(indexFields[0], Pg::IndexFieldOrder), 2);

  const TDeverirHandle totals = ListOf(schema, Pg::SchemaMaterializedViews).front();
  EXPECT_EQ(NamesOf(ListOf(totals, Pg::MaterializedViewFields)), (QStringList{u"customer"_s, u"n"_s}));
}

// A table's exclusion constraints come with its columns, each element with its operator; the
// rewrite rules of tables and views come with the schema's lists, without the rule that makes a
// view a view.
TEST_F(EnginePostgreSqlObjects, ExclusionConstraintsAndRulesMatchTheCatalog)
{
  const TDeverirHandle schema = Schema();
  ASSERT_TRUE(Engine::FetchTables(FConnections.Context(), schema, 1)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), schema, 1)) << FShown.Text();
  const Engine::TObjectList tables = ListOf(schema, Pg::SchemaTables);
  const TDeverirHandle bookings = ObjectNamed(tables, u"room bookings"_s);
  const Engine::TObjectList excludes = ListOf(bookings, Pg::TableExcludes);
  ASSERT_EQ(NamesOf(excludes), QStringList{u"no \"double\" booking"_s});
  EXPECT_EQ(HeldValue<QString>(excludes[0], Pg::ExcludeComment), u"one room, one time"_s);
  // DEFERRABLE without INITIALLY DEFERRED leaves the constraint immediate at the start of a
  // transaction, so the first flag is set and the second is not.
  EXPECT_TRUE(HeldValue<bool>(excludes[0], Pg::ExcludeIsDeferrable));
  EXPECT_FALSE(HeldValue<bool>(excludes[0], Pg::ExcludeIsDeferred));
  const Engine::TObjectList elements = ListOf(excludes[0], Pg::ExcludeElements);
  ASSERT_EQ(NamesOf(elements), (QStringList{u"room"_s, u"during"_s}));
  for (const TDeverirHandle element : elements)
    EXPECT_EQ(HeldValue<QString>(element, Pg::ExcludeElementOperator), u"&&"_s);

  // Tables and views keep their rules under different properties, so each case names its list
  // along with the owner. The checks in the loop are the same for both.
  struct TCase {
    TDeverirHandle Owner;
    int32_t List;
    QString Rule, Event;
  };
  const TDeverirHandle view = ObjectNamed(ListOf(schema, Pg::SchemaViews), u"Big Customers"_s);
  const TCase cases[] = {
    {bookings, Pg::TableRules, u"keep \"bookings\""_s, u"DELETE"_s},
    {view, Pg::ViewRules, u"no big inserts"_s, u"INSERT"_s},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Rule.toStdString());
    const Engine::TObjectList rules = ListOf(test.Owner, test.List);
    ASSERT_EQ(NamesOf(rules), QStringList{test.Rule});
    EXPECT_EQ(HeldValue<QString>(rules[0], Pg::RuleEvent), test.Event);
    EXPECT_TRUE(HeldValue<bool>(rules[0], Pg::RuleDoInstead));
    EXPECT_TRUE(HeldValue<bool>(rules[0], Pg::RuleIsEnabled));
    EXPECT_EQ(HeldValue<QString>(rules[0], Pg::RuleTableName), NameOf(test.Owner));
    // Direct joins the columns of a row with '|', so the engine's OID and command are joined the
    // same way below. The query goes by rule name alone, and the size check makes sure that only
    // one rule in the database has it.
    const QStringList catalog =
      Direct(u"SELECT oid, pg_get_ruledef(oid) FROM pg_rewrite WHERE rulename = ?"_s, {test.Rule});
    ASSERT_EQ(catalog.size(), 1);
    EXPECT_EQ(QString::number(HeldValue<int64_t>(rules[0], Pg::RuleOID)) + u'|' +
                HeldValue<QString>(rules[0], Pg::RuleCommand),
              catalog[0]);
  }
  // "order lines" has keys, an index and a trigger but neither rules nor exclusion constraints, so
  // anything here would have been attached to the wrong table.
  EXPECT_TRUE(ListOf(ObjectNamed(tables, u"order lines"_s), Pg::TableRules).empty());
  EXPECT_TRUE(ListOf(ObjectNamed(tables, u"order lines"_s), Pg::TableExcludes).empty());
}

// The materialized views come with their own fetch; a table's script, run after the table was
// dropped, makes it again as it was: columns, keys, checks, index and trigger.
TEST_F(EnginePostgreSqlObjects, MaterializedViewsAndDefinitionScriptsFollowTheCatalog)
{
  const TDeverirHandle schema = Schema();
  ASSERT_TRUE(Engine::FetchMaterializedViews(FConnections.Context(), schema)) << FShown.Text();
  ASSERT_EQ(NamesOf(ListOf(schema, Pg::SchemaMaterializedViews)), QStringList{u"Line Totals"_s});
  // ObtainDDL hands out its text through the pointer, and FreeString has to release it.
  // QString::fromUtf8 copies the text first and turns a null pointer into an empty string, so a
  // script that was not made shows up as empty.
  const auto script = [this](TDeverirHandle object) {
    char* text = nullptr;
    Engine::ObtainDDL(FConnections.Context(), object, 0, &text);
    const QString result = QString::fromUtf8(text);
    Engine::FreeString(text);
    return result;
  };
  const QString totals = script(ListOf(schema, Pg::SchemaMaterializedViews).front());
  EXPECT_TRUE(totals.startsWith(u"CREATE MATERIALIZED VIEW \"Sales \"\"EU\"\" ü\".\"Line Totals\" AS"_s))
    << totals.toStdString();

  TDeverirHandle lines = 0;
  for (const TDeverirHandle table : ListOf(schema, Pg::SchemaTables))
    if (NameOf(table) == u"order lines"_s)
      lines = table;
  ASSERT_NE(lines, 0u);
  // The script has to be taken while the table still exists, since it is all that the table is
  // made from again.
  const QString created = script(lines);
  ASSERT_FALSE(created.isEmpty());
  // What the catalog says of the table, to compare before and after.
  const QString relation = u"(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = ? AND c.relname = 'order lines')"_s;
  // Each query finds the table by name again, because the new table gets a new OID. Every use of
  // relation brings one placeholder, which SchemaName fills.
  const auto facts = [&] {
    QStringList rows;
    rows << Direct(
      u"SELECT attname, format_type(atttypid, atttypmod), attnotnull FROM pg_attribute WHERE attrelid = "_s + relation +
        u" AND attnum > 0 AND NOT attisdropped ORDER BY attnum"_s,
      {SchemaName});
    // Sorting by name makes the result independent of the order in which the script adds the
    // constraints.
    rows << Direct(u"SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = "_s + relation +
                     u" ORDER BY conname"_s,
                   {SchemaName});
    rows << Direct(u"SELECT pg_get_indexdef(indexrelid) FROM pg_index WHERE indrelid = "_s + relation +
                     u" ORDER BY 1"_s,
                   {SchemaName});
    // Internal triggers are left out because the names of those behind a foreign key contain OIDs,
    // which differ once the table is made again.
    rows << Direct(u"SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal AND tgrelid = "_s + relation,
                   {SchemaName});
    return rows;
  };
  const QStringList before = facts();
  // CASCADE also drops "special lines" and "Line Totals", which depend on this table. They stay
  // gone, and facts() does not look at them. The customer table and touch() remain, and the
  // script's foreign key and trigger need both.
  Direct(u"DROP TABLE \"Sales \"\"EU\"\" ü\".\"order lines\" CASCADE"_s);
  // The script separates its statements by a semicolon and an empty line. They run one by one in
  // the script's order, since the index and the trigger need the table first.
  for (const QString& statement : created.split(u";\n\n"_s))
    Direct(statement);
  EXPECT_EQ(facts(), before) << created.toStdString();
}

TEST_F(EnginePostgreSqlObjects, ADeadServerNamesTheConnectionAndTheOthersStayUsable)
{
  // A reference and not a copy, so that it shows the messages added by the fetch below.
  const std::vector<std::string>& errors = FShown.Messages;
  // The second value is the port. Port 1 on the test host is expected to have no PostgreSQL
  // server, so connecting fails although the other settings are right.
  const TDeverirHandle dead =
    FConnections.Add(TServerKind::PostgreSql, u"Dead end"_s,
                     {FSettings.Host, 1, FSettings.User, FSettings.Password, FSettings.Database});
  EXPECT_FALSE(Engine::FetchServerChildren(FConnections.Context(), dead));
  // One failed fetch has to show exactly one message. The assertion also guards errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Dead end\""), std::string::npos) << errors[0];
  // The fixture's own connection has to work after the other one failed.
  EXPECT_NE(Schema(), 0u);
}

// The password the dialog of the next test types.
struct TTypedPassword {
  // Ask is passed as a plain function and gets no pointer to the test's data, so the password
  // reaches it through this static. It has to be set before the connection is opened.
  static inline QByteArray Text;
  static uint8_t Ask(TDeverirHandle /*generalInfo*/, TDeverirHandle passwordInfos)
  {
    // The password buffer is the seventh pointer-sized field of the first record.
    auto* info = reinterpret_cast<char**>(Engine::PtrVectorItem(passwordInfos, 0));
    // The index 6 depends on the layout of the engine's record and has to follow when a field is
    // added before the password. strncpy writes at most the capacity less one and fills up with
    // zeros after a shorter password.
    std::strncpy(info[6], Text.constData(), CC_CALLBACK_TEXT_CAPACITY - 1);
    return 1;
  }
};

// The databases, schemas and materialized views of a holder as the lists of choices name them.
QStringList ChoiceNames(TDeverirHandle holder, int32_t group)
{
  QStringList names;
  // The lambda captures nothing, so that it converts to a plain function pointer. The list to fill
  // comes back as the untyped first argument, which has to be the &names given below.
  const auto add = [](void* list, const char* text, int64_t) {
    static_cast<QStringList*>(list)->append(QString::fromUtf8(text));
  };
  Engine::ObtainMiscListForEnumGroup(0, holder, group, nullptr, 1, 1, &names, add);
  return names;
}

TEST_F(EnginePostgreSqlObjects, APasswordTypedForTheSessionConnectsAndIsNotSaved)
{
  // The connection is added with an empty password, so the one it connects with has to come from
  // Ask.
  const TDeverirHandle asked =
    FConnections.Add(TServerKind::PostgreSql, u"Asked"_s,
                     {FSettings.Host, uint32_t(FSettings.Port), FSettings.User, QString(), FSettings.Database});
  TTypedPassword::Text = FSettings.Password.toUtf8();
  ASSERT_TRUE(Engine::OpenConnection(FConnections.Context(), asked, TTypedPassword::Ask)) << FShown.Text();
  EXPECT_TRUE(Engine::IsServerConnected(asked));

  // The group decides what is listed and which holder is needed: a connection for databases, a
  // database for schemas, and a schema for materialized views.
  enum : int32_t { MiscCatalogChoices = 0, MiscMaterializedViewChoices = 7, MiscSchemaChoices = 9 };
  EXPECT_TRUE(ChoiceNames(asked, MiscCatalogChoices).contains(FSettings.Database));
  // The handles are looked up under this connection. Schema() would give those of the fixture's
  // own connection, which was not opened with the typed password.
  TDeverirHandle catalog = 0;
  for (const TDeverirHandle candidate : ListOf(asked, Engine::ServerChildrenPropertyOf(asked)))
    if (NameOf(candidate) == FSettings.Database)
      catalog = candidate;
  ASSERT_NE(catalog, 0u);
  EXPECT_TRUE(ChoiceNames(catalog, MiscSchemaChoices).contains(SchemaName));
  TDeverirHandle schema = 0;
  for (const TDeverirHandle candidate : ListOf(catalog, Pg::CatalogSchemas))
    if (NameOf(candidate) == SchemaName)
      schema = candidate;
  ASSERT_NE(schema, 0u);
  EXPECT_EQ(ChoiceNames(schema, MiscMaterializedViewChoices), QStringList{u"Line Totals"_s});

  EXPECT_TRUE(Engine::CloseConnection(FConnections.Context(), asked));
  QFile store(Engine::ConnectionStoreFile());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  // Every byte array contains the empty one, so with an empty password the check would fail
  // whatever the file holds.
  if (!FSettings.Password.isEmpty())
    EXPECT_FALSE(store.readAll().contains(FSettings.Password.toUtf8()));
}

} // namespace
