// Completion from the identifier cache over schemas the test makes on SQLite, PostgreSQL and
// MariaDB, with names that hold quotes, spaces and non-ASCII letters: tables after FROM and after
// a schema's dot, the columns of an alias after its dot. PostgreSQL and MariaDB need the servers
// of scripts/with-test-servers.sh and skip without them.
#include "query/EngineIdentifierCache.h"
#include "SavedConnections.h"
#include "support/TestServers.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <set>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;

// What differs between the servers; the test bodies are the same for all of them and build their
// SQL and their expected names from these fields.
struct TKindCase {
  const char* Name;
  TServerKind Server;
  // The connection type number that Qp2Create takes, which makes the parser follow this server's
  // SQL.
  int32_t ConnType;
  // Picks the connection settings and the statements that make and drop the schema.
  Engine::TConnectionKind Kind;
  QByteArray Schema; // as written in SQL
  // The same schema without SQL quoting, as the cache reports it and as the parent of a table.
  QByteArray SchemaName;
  char Quote;
};

// Both server schemas are named Compl "Ü" 漢. PostgreSQL quotes with double quotes and has to
// double the inner ones, while MariaDB quotes with backticks and leaves them as they are.
const TKindCase KindCases[] = {
  {"SQLite", TServerKind::Sqlite, 4, Engine::TConnectionKind::Sqlite, "main", "main", '"'},
  {"PostgreSQL", TServerKind::PostgreSql, 2, Engine::TConnectionKind::PostgreSql, "\"Compl \"\"Ü\"\" 漢\"",
   "Compl \"Ü\" 漢", '"'},
  {"MariaDB", TServerKind::MariaDb, 6, Engine::TConnectionKind::MySql, "`Compl \"Ü\" 漢`", "Compl \"Ü\" 漢", '`'},
};

// Doubles each quote character inside the name and then encloses it. Customer "Main" becomes
// "Customer ""Main""" with a double quote, and `Customer "Main"` with a backtick, where nothing
// needs doubling.
QByteArray Quoted(const QByteArray& name, char quote)
{
  QByteArray doubled = name;
  doubled.replace(QByteArray(1, quote), QByteArray(2, quote));
  return quote + doubled + quote;
}

// The fixture reaches the database in two ways. Direct statements create the tables over a Qt
// connection of their own, while the identifier cache reads them through the saved connection
// FServer, so a name that is suggested must have come through the cache.
class EngineCompletion : public testing::TestWithParam<TKindCase> {
protected:
  void SetUp() override
  {
    const TKindCase& kind = GetParam();
    const QByteArray customer = kind.Schema + "." + Quoted("Customer \"Main\"", kind.Quote);
    const QByteArray lines = kind.Schema + "." + Quoted("order lines", kind.Quote);
    // The names are chosen to need quoting for different reasons: an inner quote, a blank, a
    // letter outside ASCII, and the reserved words select and Order. The columns id and line need
    // none, so their insert text must stay bare.
    const QStringList fixture{
      QString::fromUtf8("CREATE TABLE " + customer + " (id INTEGER PRIMARY KEY, " + Quoted("Größe", kind.Quote) +
                        " VARCHAR(20), " + Quoted("select", kind.Quote) + " INTEGER)"),
      QString::fromUtf8("CREATE TABLE " + lines + " (line INTEGER, " + Quoted("Order", kind.Quote) + " TEXT)"),
      QString::fromUtf8("CREATE VIEW " + kind.Schema + "." + Quoted("Big Customers", kind.Quote) +
                        " AS SELECT id FROM " + customer)};
    if (kind.Kind == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings.DatabasePath = FFolder.filePath(u"shop ü.sqlite"_s);
      FSettings.Database = FSettings.DatabasePath;
      FSettings.Kind = kind.Kind;
      for (const QString& statement : fixture)
        DirectRows(u"completion-direct"_s, FSettings, statement);
      FServer = FConnections.Add(kind.Server, u"Shop"_s, {.Database = FSettings.DatabasePath});
    } else {
      // The skip returns from SetUp but TearDown still runs, with FParser still 0 and
      // FSettings.Host possibly empty.
      if (!TestServerSettings(kind.Kind, FSettings))
        GTEST_SKIP() << "no server: set " << TestServerVariable(kind.Kind);
      // A run that was broken off may have left the schema behind, and the CREATE below would fail
      // on it.
      DropSchema();
      // In MySQL and MariaDB a schema is a database, hence the different statement.
      Direct(QString::fromUtf8((kind.Kind == Engine::TConnectionKind::MySql ? "CREATE DATABASE " : "CREATE SCHEMA ") +
                               kind.Schema));
      for (const QString& statement : fixture)
        Direct(statement);
      FServer = FConnections.Add(
        kind.Server, u"Warehouse"_s,
        {FSettings.Host, uint32_t(FSettings.Port), FSettings.User, FSettings.Password, FSettings.Database});
    }
    // The fetch below works on this holder and not on the server handle itself, so it has to be
    // obtained first.
    FFetchHolder = Engine::IdCacheObtainFetchHolder(FConnections.Context(), FServer, 1);
    ASSERT_NE(FFetchHolder, 0u);
    // -1 means never read: obtaining the holder must not count as a fetch.
    EXPECT_EQ(Engine::IdCacheObtainLastUpdateTime(FConnections.Context(), FServer), -1);
    Engine::IdCacheFetchCacheObjectIdentifiers(FConnections.Context(), FFetchHolder, 0);
    // A failed fetch shows here, with the error texts that FShown collected, and not later as a
    // puzzling empty suggestion list.
    EXPECT_GT(Engine::IdCacheObtainLastUpdateTime(FConnections.Context(), FServer), 0) << FShown.Text();
    FParser = Engine::Qp2Create(FConnections.Context(), kind.ConnType);
  }

  void TearDown() override
  {
    // The connection "completion-direct" is removed last because DropSchema still sends its
    // statement over it.
    Engine::Qp2Delete(0, FParser);
    Engine::ClearAllIdentifiersCache(FConnections.Context(), 0);
    // The SQLite file goes with its temporary folder. An empty host means that SetUp found no
    // server, so there is nothing to connect to and nothing to drop.
    if (GetParam().Kind != Engine::TConnectionKind::Sqlite && !FSettings.Host.isEmpty())
      DropSchema();
    QSqlDatabase::removeDatabase(u"completion-direct"_s);
  }

  void DropSchema()
  {
    const TKindCase& kind = GetParam();
    // IF EXISTS lets this run before the first CREATE as well. PostgreSQL refuses to drop a schema
    // that still holds tables unless CASCADE is given; DROP DATABASE takes the tables with it and
    // knows no such word.
    Direct(QString::fromUtf8(
      (kind.Kind == Engine::TConnectionKind::MySql ? "DROP DATABASE IF EXISTS " : "DROP SCHEMA IF EXISTS ") +
      kind.Schema + (kind.Kind == Engine::TConnectionKind::MySql ? "" : " CASCADE")));
  }

  void Direct(const QString& sql) { DirectRows(u"completion-direct"_s, FSettings, sql); }

  // The suggestions of kinds wanted at the caret (marked |) of the script: "name/insert/parent".
  std::set<QByteArray> Suggest(QByteArray script, std::set<int32_t> wanted, QByteArray* typed = nullptr)
  {
    // The caret is a byte offset into UTF-8 and not a count of characters: the Ü of a schema name
    // in front of it counts as two. The marker is taken out so that the parser sees plain SQL.
    const qsizetype caret = script.indexOf('|');
    script.remove(caret, 1);
    // The last argument is 0 here, which answers from the cache alone; the test of the missing
    // columns passes 1 to let the call fetch them.
    const TCompletionSuggestionList* list =
      Engine::Qp2AutoCompleteSuggestionList(0, FParser, script.constData(), script.size(), caret, FServer, nullptr, 0);
    std::set<QByteArray> names;
    // No list and a list without the wanted kinds look the same to the caller: an empty set.
    if (!list)
      return names;
    // The prefix is given as bytes of the script without its marker, so it can be cut out of the
    // same array.
    if (typed)
      *typed = script.mid(list->prefixStart, list->prefixLength);
    // Other word types, such as keywords, are left out. Being a set, the result says nothing about
    // the order of the suggestions or about duplicates.
    for (int64_t i = 0; i < list->count; ++i)
      if (wanted.contains(list->items[i].wordType))
        names.insert(QByteArray(list->items[i].name) + "/" + list->items[i].insertText + "/" +
                     list->items[i].parentName);
    return names;
  }

  // Declared first and so destroyed last: the folder with the SQLite file outlives the saved
  // connections that use it.
  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  SavedConnections FConnections;
  // Collects the errors the engine shows during the test, to explain a failed fetch.
  TShownErrors FShown;
  TDeverirHandle FServer = 0;
  TDeverirHandle FFetchHolder = 0;
  TDeverirHandle FParser = 0;
};

TEST_P(EngineCompletion, TablesColumnsAndSchemasFromTheDatabase)
{
  const TKindCase& kind = GetParam();
  const QByteArray schema = kind.SchemaName;
  const auto q = [&](const char* name) { return Quoted(name, kind.Quote); };
  // Each entry is name/insert text/parent: the bare name to show, the quoted form to put into the
  // script, and the schema it belongs to.
  const std::set<QByteArray> relations{"Big Customers/" + q("Big Customers") + "/" + schema,
                                       "Customer \"Main\"/" + q("Customer \"Main\"") + "/" + schema,
                                       "order lines/" + q("order lines") + "/" + schema};
  EXPECT_EQ(Suggest("select * from " + kind.Schema + ".|", {cwtTable, cwtView}), relations);

  QByteArray typed;
  // All three columns are expected although "Gr" is typed: the engine does not narrow the list, it
  // only reports the typed prefix. The parent of a column is the alias c and not the table's name.
  EXPECT_EQ(Suggest("select c.Gr| from " + kind.Schema + "." + q("Customer \"Main\"") + " c", {cwtField}, &typed),
            (std::set<QByteArray>{"Größe/" + q("Größe") + "/c", "id/id/c", "select/" + q("select") + "/c"}));
  EXPECT_EQ(typed, "Gr");
  EXPECT_EQ(Suggest("select * from " + kind.Schema + "." + q("order lines") + " AS ol where ol.|", {cwtField}),
            (std::set<QByteArray>{"Order/" + q("Order") + "/ol", "line/line/ol"}));
  EXPECT_EQ(Suggest("select ol|. from " + kind.Schema + "." + q("order lines") + " ol", {cwtField}),
            (std::set<QByteArray>{"Order/" + q("Order") + "/ol", "line/line/ol"}))
    << "a session opened by the dot asks at the dot";
  // A schema has no parent, so its entry ends in a slash. Only its presence is checked, because
  // the server may have other schemas. The caret is in the second statement, and the finished
  // "select 1;" must not disturb it.
  EXPECT_EQ(Suggest("select 1;\nselect * from |", {cwtSchema}).count(schema + "/" + kind.Schema + "/"), 1u);

  // An unqualified column list takes the columns of every table in scope.
  const std::set<QByteArray> columns =
    Suggest("select | from " + kind.Schema + "." + q("order lines") + " ol", {cwtField});
  EXPECT_EQ(columns, (std::set<QByteArray>{"Order/" + q("Order") + "/ol", "line/line/ol"}));

  // Only for SQLite is the fixture's schema, main, also the default one, so only there does a bare
  // FROM list its tables. The table a in the second script does not exist and need not exist.
  if (kind.Kind == Engine::TConnectionKind::Sqlite) {
    EXPECT_EQ(Suggest("select * from |", {cwtTable, cwtView}), relations) << "the default schema's tables";
    EXPECT_EQ(Suggest("select * from a, |", {cwtTable, cwtView}), relations) << "after a comma of FROM";
  }
}

TEST_P(EngineCompletion, ColumnsMissingFromTheCacheAreFetchedOnlyWhenAsked)
{
  const TKindCase& kind = GetParam();
  // Created after SetUp has filled the cache, so the cache knows nothing of this table.
  Direct(QString::fromUtf8("CREATE TABLE " + kind.Schema + "." + Quoted("later", kind.Quote) + " (added INTEGER)"));
  const QByteArray script = "select l.| from " + kind.Schema + "." + Quoted("later", kind.Quote) + " l";
  // Without leave to fetch, the missing columns give an empty answer and no query to the server.
  EXPECT_TRUE(Suggest(script, {cwtField}).empty());
  const qsizetype caret = script.indexOf('|');
  QByteArray text = script;
  text.remove(caret, 1);
  // The same script and caret, but the last argument is now 1 and the columns are fetched during
  // the call.
  const TCompletionSuggestionList* list =
    Engine::Qp2AutoCompleteSuggestionList(0, FParser, text.constData(), text.size(), caret, FServer, nullptr, 1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1);
  EXPECT_STREQ(list->items[0].name, "added");

  // Clearing removes the names as well as the time: the time is back at "never" and the tables of
  // SetUp's fetch are no longer suggested.
  Engine::ClearIdentifiersCache(FConnections.Context(), FServer);
  EXPECT_EQ(Engine::IdCacheObtainLastUpdateTime(FConnections.Context(), FServer), -1);
  EXPECT_TRUE(Suggest("select * from " + kind.Schema + ".|", {cwtTable}).empty());
}

// A schema read for a dot's list leaves the scope unread as a whole: its update time stays "never",
// and the next ask without a parent reads every schema.
TEST_P(EngineCompletion, ASchemaReadAloneLeavesTheWholeScopeToBeReadOnTheNextAsk)
{
  // Undoes the full fetch of SetUp, so that the single schema is the only thing read.
  Engine::ClearIdentifiersCache(FConnections.Context(), FServer);
  Engine::IdCacheFetchSchemaIdentifiers(FConnections.Context(), FFetchHolder, GetParam().SchemaName.constData());
  EXPECT_EQ(Engine::IdCacheObtainLastUpdateTime(FConnections.Context(), FServer), -1);
  EXPECT_FALSE(Suggest("select * from " + GetParam().Schema + ".|", {cwtTable}).empty()) << "the schema read";
  // Asked without any parent, and with a callback that drops the names: only the side effect
  // matters here, namely that the whole scope is read and gets its update time.
  Engine::IdCacheObtainIdentifiers(
    FConnections.Context(), FServer, nullptr, nullptr, nullptr, 0,
    [](void*, int32_t, const char*, const char*, const char*) {}, nullptr);
  EXPECT_GT(Engine::IdCacheObtainLastUpdateTime(FConnections.Context(), FServer), 0);
}

// The row's name becomes the end of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, EngineCompletion, testing::ValuesIn(KindCases),
                         [](const testing::TestParamInfo<TKindCase>& info) { return std::string(info.param.Name); });

// Neither the handle 0 nor a project is a connection with a catalog. Both must be answered with
// "no holder" and "never updated" instead of failing.
TEST(EngineIdentifierCache, HoldersWithoutACatalogHaveNoCache)
{
  SavedConnections connections;
  EXPECT_EQ(Engine::IdCacheObtainFetchHolder(connections.Context(), 0, 1), 0u);
  EXPECT_EQ(Engine::IdCacheObtainFetchHolder(connections.Context(), connections.Project(), 1), 0u);
  EXPECT_EQ(Engine::IdCacheObtainLastUpdateTime(connections.Context(), connections.Project()), -1);
  EXPECT_FALSE(Engine::IdCacheHolderHasTooManyIdentifiers(connections.Context(), 0));
}

} // namespace
