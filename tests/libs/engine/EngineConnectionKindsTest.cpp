// One table of checks run against every kind of database the engine serves: SQLite on a
// temporary file, and PostgreSQL and MySQL/MariaDB when a server is given on loopback through
// DEVERIR_TEST_PGSQL or DEVERIR_TEST_MYSQL ("host=127.0.0.1 port=5432 user=u dbname=d
// password=p"; the checks work in a schema or database of their own and drop it).
#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"
#include "support/QtPrinters.h"
#include "support/QueryRows.h"
#include "support/TestServers.h"
#include "support/Waiting.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

namespace Engine {

// Names the kind in test listings instead of its bytes.
void PrintTo(TConnectionKind kind, std::ostream* out);

} // namespace Engine

namespace {

using Engine::TConnectionKind;

// Has a name for Odbc as well, although the suite below is not instantiated for that kind.
QString KindName(TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::Sqlite:
    return QStringLiteral("Sqlite");
  case TConnectionKind::PostgreSql:
    return QStringLiteral("PostgreSql");
  case TConnectionKind::MySql:
    return QStringLiteral("MySql");
  case TConnectionKind::Odbc:
    return QStringLiteral("Odbc");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // checks switches over enumerations can point out a kind added later; until it is named here it
  // prints as empty text.
  return {};
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of the
// enumeration and not in the unnamed one. The qualified definition relies on the declaration
// above, and it stands after KindName because it calls it.
void Engine::PrintTo(TConnectionKind kind, std::ostream* out) { *out << KindName(kind).toStdString(); }

namespace {

// Each test gets a fixture of its own: SetUp opens the executor and fills one table of 20 rows,
// the test runs a chart query through ComputeChartData on that executor, and most tests compare
// the result with SQL sent through Exec on the same connection. A kind without a server skips its
// tests. The expected numbers further down are worked out from the rows SetUp inserts, so a change
// to those rows changes them too.
class EngineConnectionKindsTest : public ::testing::TestWithParam<TConnectionKind> {
protected:
  void SetUp() override
  {
    const TConnectionKind kind = GetParam();
    // The settings start as those of the SQLite file. For the other kinds the short-circuit lets
    // TestServerSettings replace them, and false from it skips the test. GTEST_SKIP returns from
    // SetUp and the test body is not run, but TearDown still is.
    Engine::TConnectionSettings settings = Engine::SqliteConnection(FFolder.filePath(QStringLiteral("kinds.sqlite")));
    if (kind != TConnectionKind::Sqlite && !TestServerSettings(kind, settings))
      GTEST_SKIP() << "no " << KindName(kind).toStdString() << " server: set " << TestServerVariable(kind)
                   << " to run these checks against one";
    // A file of zero bytes is a valid empty SQLite database. The temporary QFile is destroyed at
    // the end of the statement, which closes the file before the executor opens it.
    if (kind == TConnectionKind::Sqlite) // the engine opens only database files that exist
      QFile(settings.DatabasePath).open(QIODevice::WriteOnly);
    // A failure here returns before FSchema is set, so TearDown has nothing to drop.
    ASSERT_EQ(Executor.Open(settings), QString());
    // Twelve hexadecimal digits of a fresh UUID keep runs that share a server apart. With the
    // prefix the name has 25 characters, well within the identifier limits of PostgreSQL (63
    // bytes) and MySQL (64 characters).
    if (kind != TConnectionKind::Sqlite)
      FSchema = QStringLiteral("deverir_test_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!FSchema.isEmpty())
      Exec(
        QStringLiteral("CREATE %1 %2")
          .arg(kind == TConnectionKind::MySql ? QStringLiteral("DATABASE") : QStringLiteral("SCHEMA"), Quote(FSchema)));
    // PostgreSQL has no type called plain DOUBLE.
    const QString real =
      kind == TConnectionKind::PostgreSql ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    // The names hold both quote characters, a question mark and a %1, so wrong quoting,
    // placeholder counting or text substitution shows up in every test. All parts go into one call
    // of arg, which replaces the markers in a single pass; chained calls would find the %1 inside
    // the column name and replace that as well.
    Exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(40), %3 %4, %5 INTEGER)")
           .arg(Table(QStringLiteral("ord\"e`rs")), Quote(QStringLiteral("re\"gi`on?%1")),
                Quote(QStringLiteral("amount")), real, Quote(QStringLiteral("quantity"))));
    // Region repeats every 4 rows and quantity every 5, so over 20 rows each pair of them occurs
    // exactly once. Amounts are multiples of 1.25, which a double holds exactly, so sums do not
    // depend on the order of adding: North 50, South 56.25, O'Brien's 62.5, East 68.75, together
    // 237.5.
    const char* regions[] = {"North", "South", "O'Brien's", "East"};
    for (int i = 0; i < 20; ++i)
      Exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(Table(QStringLiteral("ord\"e`rs"))),
           {QString::fromUtf8(regions[i % 4]), 1.25 * i, i % 5});
  }

  // Runs after a skip or a failed SetUp too, hence both conditions. PostgreSQL refuses to drop a
  // schema that still holds a table unless told CASCADE; MySQL's DROP DATABASE takes the tables
  // along and knows no such word. With SQLite FSchema is empty and the file goes with its folder.
  void TearDown() override
  {
    if (!FSchema.isEmpty() && Executor.IsOpen())
      Exec(QStringLiteral("DROP %1 %2%3")
             .arg(GetParam() == TConnectionKind::MySql ? QStringLiteral("DATABASE") : QStringLiteral("SCHEMA"),
                  Quote(FSchema), GetParam() == TConnectionKind::MySql ? QString() : QStringLiteral(" CASCADE")));
  }

  QString Quote(const QString& name) const { return Engine::QuoteIdentifier(name, GetParam()); }
  // Schema and table are quoted apart, since quoting the joined text would make one identifier
  // with a dot in it. No statement here changes the connection's current schema, so hand-written
  // SQL must reach the table through this name.
  QString Table(const QString& name) const
  {
    return FSchema.isEmpty() ? Quote(name) : Quote(FSchema) + u'.' + Quote(name);
  }

  // Names are handed over bare: quoting them for the kind is the engine's part and is under test
  // here.
  Engine::TChartSource Source() const
  {
    Engine::TChartSource source;
    source.Schema = FSchema;
    source.Table = QStringLiteral("ord\"e`rs");
    return source;
  }

  // Runs SQL on the executor's own connection, written by hand: the yardstick.
  QList<QVariantList> Exec(const QString& sql, const QVariantList& values = {})
  {
    QList<QVariantList> rows;
    // The lambda fills rows by reference and hands back the error text, empty for success. That
    // works because Run gives back its result only after the lambda has run; a job started with
    // Post could outlive these locals.
    const QString error = Executor.Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      // PostgreSQL prepares only queries and changes of rows, not CREATE or DROP.
      if (values.isEmpty() ? !query.exec(sql) : !query.prepare(sql))
        return query.lastError().text();
      // Values are bound in the order of the question marks. Without values the statement has
      // already run above and this loop does nothing.
      for (const QVariant& value : values)
        query.addBindValue(value);
      if (!values.isEmpty() && !query.exec())
        return query.lastError().text();
      // The rows are copied out inside the lambda, while the query and its connection are at hand.
      rows = QueryRows(query);
      return QString();
    });
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After an error the
    // caller gets an empty list, so a test that could pass on two empty results has to check for
    // that itself.
    EXPECT_EQ(error, QString()) << sql.toStdString();
    return rows;
  }

  // Members are destroyed in reverse order, so the executor goes before the folder that holds its
  // SQLite file. The other way round, the folder could be removed while the database is still
  // open, which Windows refuses.
  QTemporaryDir FFolder;
  // Empty for SQLite, and also until a server connection has been opened. Table, Source and
  // TearDown all decide by it.
  QString FSchema;
  Engine::TConnectionExecutor Executor;
};

// The base query of several tests. In its rows column 0 is the region and column 1 the sum; a
// measure appended by a test takes the next column.
Engine::TChartQuery AmountByRegion(const Engine::TChartSource& source)
{
  Engine::TChartQuery query;
  query.Source = source;
  query.Dimensions.append({QStringLiteral("re\"gi`on?%1")});
  query.Measures.append({QStringLiteral("amount"), Engine::ChartsAggregateTypeSum});
  return query;
}

// Numbers compared by value: drivers differ in the type they give a sum.
void ExpectSameRows(const QList<QVariantList>& actual, const QList<QVariantList>& expected)
{
  // The size checks come first because at() must not go past the end. An ASSERT in a helper ends
  // only the helper, and the test calling it goes on. Cells are compared as text, so 62.5 as a
  // double matches "62.5" as text, while "62.50" would not.
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(actual.at(r).size(), expected.at(r).size());
    for (qsizetype c = 0; c < expected.at(r).size(); ++c)
      EXPECT_EQ(actual.at(r).at(c).toString(), expected.at(r).at(c).toString()) << "row " << r << " column " << c;
  }
}

// Sorting by the sum and keeping three leaves East 68.75, O'Brien's 62.5 and South 56.25, and cuts
// North with 50. No two sums are equal, so the order is fixed on every kind.
TEST_P(EngineConnectionKindsTest, ChartDataEqualsTheSameAggregateWrittenByHand)
{
  Engine::TChartQuery query = AmountByRegion(Source());
  // The 0 is a position in Measures, not a column: the first measure is the second column of the
  // result, hence ORDER BY 2 in the yardstick.
  query.Sorts.append({Engine::TChartSort::TTarget::Measure, 0, Engine::cstDescending});
  query.Limit = 3;
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  ExpectSameRows(data.Rows, Exec(QStringLiteral("SELECT %1, SUM(%2) FROM %3 GROUP BY %1 ORDER BY 2 DESC LIMIT 3")
                                   .arg(Quote(QStringLiteral("re\"gi`on?%1")), Quote(QStringLiteral("amount")),
                                        Table(QStringLiteral("ord\"e`rs")))));
}

// The second measure is the same sum, accumulated. With the regions in alphabetical order its
// column reads 68.75, 118.75, 181.25 and 237.5. The loop adds up in the order the rows arrive, so
// it checks the total against that very order.
TEST_P(EngineConnectionKindsTest, ARunningTotalAddsUpTheGroupsInTheirOrder)
{
  Engine::TChartQuery query = AmountByRegion(Source());
  query.Measures.append(
    {QStringLiteral("amount"), Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationCumulative});
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  // Without this an empty result would pass, as the loop would check nothing.
  ASSERT_EQ(data.Rows.size(), 4);
  double total = 0;
  for (const QVariantList& row : data.Rows) {
    total += row.at(1).toDouble();
    EXPECT_DOUBLE_EQ(row.at(2).toDouble(), total);
  }
}

// A row of quantity q matches the 4 * (4 - q) rows with a larger quantity: 16, 12, 8, 4 and 0.
// Each region has every quantity once, so each group counts 40. The row with quantity 4 finds no
// partner; the left join keeps it with a null amount, which COUNT leaves out.
TEST_P(EngineConnectionKindsTest, AJoinOfTwoNodesCountsWhatItsSqlCounts)
{
  Engine::TChartQuery query;
  query.Source = Source();
  // One node's name is the beginning of the other's, with a dot where a field name would follow,
  // so "a.b.x" could also be read as field "b.x" of node "a".
  query.Source.Name = QStringLiteral("a.b");
  Engine::TChartJoin join;
  join.Left = QStringLiteral("a.b");
  join.Right = {QStringLiteral("a"), Engine::TChartNodeKind::Table, FSchema, QStringLiteral("ord\"e`rs"), {}};
  join.Type = Engine::ChartsDataSourceJoinTypeLeft;
  // Left field, operator, right field: the left node's quantity is less than the right node's.
  join.Conditions.append({QStringLiteral("quantity"), QStringLiteral("<"), QStringLiteral("quantity")});
  query.Source.Joins.append(join);
  // "a.b.re…" belongs to the node "a.b", the longest name it begins with.
  query.Dimensions.append({QStringLiteral("a.b.re\"gi`on?%1")});
  query.Measures.append({QStringLiteral("a.amount"), Engine::ChartsAggregateTypeCount});
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  ExpectSameRows(data.Rows,
                 Exec(QStringLiteral("SELECT x.%1, COUNT(y.%2) FROM %3 x LEFT JOIN %3 y ON x.%4 < y.%4 GROUP BY "
                                     "x.%1 ORDER BY 1")
                        .arg(Quote(QStringLiteral("re\"gi`on?%1")), Quote(QStringLiteral("amount")),
                             Table(QStringLiteral("ord\"e`rs")), Quote(QStringLiteral("quantity")))));
}

// As bound text the first value equals no region and the second equals one, so a single group is
// left. Pasted into the statement, the apostrophe in either value would end the literal early. The
// question mark in the column's name must not be counted as a placeholder, or the values would be
// bound in the wrong places.
TEST_P(EngineConnectionKindsTest, AFilterValueHoldingSqlIsBoundNotRun)
{
  Engine::TChartQuery query = AmountByRegion(Source());
  query.Filters.append({QStringLiteral("re\"gi`on?%1"),
                        Engine::TChartFilterOperator::In,
                        {QStringLiteral("x'); DROP TABLE orders; --"), QStringLiteral("O'Brien's")}});
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  ASSERT_EQ(data.Rows.size(), 1);
  EXPECT_EQ(data.Rows.first().first().toString(), QStringLiteral("O'Brien's"));
  // value(0) gives a default instead of failing on an empty list, so an Exec that failed compares
  // 0 with 20.
  EXPECT_EQ(
    Exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table(QStringLiteral("ord\"e`rs")))).value(0).value(0).toInt(),
    20);
}

// O'Brien's rows have the quantities 2, 1, 0, 4, 3 with the amounts 2.5, 7.5, 12.5, 17.5, 22.5,
// and the range from 1 to 4 drops the middle one. Bins of 2.5 put quantities 1 and 2 at 0 and
// quantities 3 and 4 at 2.5, so the sums are 10 and 40 and the running total is 10, then 50.
TEST_P(EngineConnectionKindsTest, RangesTextFiltersAndGroupFiltersAgreeWithTheirSql)
{
  Engine::TChartQuery query;
  query.Source = Source();
  Engine::TChartDimension bins{QStringLiteral("quantity")};
  bins.BinSize = 2.5;
  query.Dimensions.append(bins);
  query.Measures.append({QStringLiteral("amount"), Engine::ChartsAggregateTypeSum});
  // A running total over ranges: the window must not repeat the range's placeholders.
  query.Measures.append(
    {QStringLiteral("amount"), Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationCumulative});
  // Only O'Brien's contains this text, so the yardstick can use a plain equality. The apostrophe
  // checks that the pattern is bound too.
  query.Filters.append(
    {QStringLiteral("re\"gi`on?%1"), Engine::TChartFilterOperator::Contains, {QStringLiteral("'Bri")}});
  query.Filters.append({QStringLiteral("quantity"), Engine::TChartFilterOperator::Between, {1, 4}});
  // The leading 0 is the position of the measure the condition is about, here the plain sum.
  query.HavingFilters.append({0, Engine::TChartFilterOperator::GreaterOrEqual, {2}});
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  const auto expected =
    Exec(QStringLiteral("SELECT FLOOR(%2 / 2.5) * 2.5, SUM(%1) FROM %3 WHERE %4 = 'O''Brien''s' AND %2 "
                        "BETWEEN 1 AND 4 GROUP BY 1 HAVING SUM(%1) >= 2 ORDER BY 1")
           .arg(Quote(QStringLiteral("amount")), Quote(QStringLiteral("quantity")), Table(QStringLiteral("ord\"e`rs")),
                Quote(QStringLiteral("re\"gi`on?%1"))));
  // Exec returns no rows after an error, and two empty results would otherwise agree.
  ASSERT_FALSE(expected.isEmpty());
  ASSERT_EQ(data.Rows.size(), expected.size());
  double total = 0;
  for (qsizetype r = 0; r < expected.size(); ++r) {
    EXPECT_DOUBLE_EQ(data.Rows.at(r).at(0).toDouble(), expected.at(r).at(0).toDouble());
    EXPECT_DOUBLE_EQ(data.Rows.at(r).at(1).toDouble(), expected.at(r).at(1).toDouble());
    total += expected.at(r).at(1).toDouble();
    EXPECT_DOUBLE_EQ(data.Rows.at(r).at(2).toDouble(), total);
  }
}

// One row with a single known moment is grouped by each part in turn. 14 March 2024 is a Thursday:
// its week is named by the Monday, 11 March, and that Monday is day 71 of the year, the start of
// ISO week 11 (10 * 7 + 1). Truncated dates are padded ("2024-03"), extracted parts are bare
// numbers ("3", "9").
TEST_P(EngineConnectionKindsTest, DateGroupingsAgreeAcrossKinds)
{
  const std::pair<Engine::TCMChartsAggregateType, const char*> cases[] = {
    {Engine::ChartsAggregateTypeYear, "2024"},
    {Engine::ChartsAggregateTypeQuarter, "2024-Q1"},
    {Engine::ChartsAggregateTypeMonth, "2024-03"},
    {Engine::ChartsAggregateTypeWeek, "2024-03-11"},
    {Engine::ChartsAggregateTypeDay, "2024-03-14"},
    {Engine::ChartsAggregateTypeHour, "2024-03-14 16:00"},
    {Engine::ChartsAggregateTypeMinute, "2024-03-14 16:45"},
    {Engine::ChartsAggregateTypeSecond, "2024-03-14 16:45:09"},
    {Engine::ChartsAggregateTypeExtractYear, "2024"},
    {Engine::ChartsAggregateTypeExtractQuarter, "1"},
    {Engine::ChartsAggregateTypeExtractMonth, "3"},
    {Engine::ChartsAggregateTypeExtractWeek, "11"},
    {Engine::ChartsAggregateTypeExtractDaysOfTheWeek, "4"},
    {Engine::ChartsAggregateTypeExtractDay, "14"},
    {Engine::ChartsAggregateTypeExtractHour, "16"},
    {Engine::ChartsAggregateTypeExtractMinute, "45"},
    {Engine::ChartsAggregateTypeExtractSecond, "9"},
  };
  // SQLite has no date type and keeps the moment as text. The servers need a cast to give the
  // column a type, and they name it differently: MySQL casts to DATETIME, PostgreSQL to TIMESTAMP.
  const QString at = GetParam() == TConnectionKind::Sqlite ? QStringLiteral("'2024-03-14 16:45:09'")
                     : GetParam() == TConnectionKind::MySql
                       ? QStringLiteral("CAST('2024-03-14 16:45:09' AS DATETIME)")
                       : QStringLiteral("CAST('2024-03-14 16:45:09' AS TIMESTAMP)");
  for (const auto& [part, expected] : cases) {
    SCOPED_TRACE(part);
    Engine::TChartQuery query;
    query.Source.Kind = Engine::TChartSource::TKind::Query;
    query.Source.Sql = QStringLiteral("SELECT %1 AS at").arg(at);
    query.Dimensions.append({QStringLiteral("at"), part});
    // A count without a field counts rows. It is here to complete the query; only the dimension is
    // checked.
    query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
    const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
    ASSERT_EQ(data.Error, QString());
    ASSERT_EQ(data.Rows.size(), 1);
    EXPECT_EQ(data.Rows.first().first().toString(), QString::fromUtf8(expected));
  }
}

TEST_P(EngineConnectionKindsTest, ACancelEndsALongStatement)
{
  if (!Executor.CanInterrupt())
    GTEST_SKIP() << KindName(GetParam()).toStdString() << " statements cannot be interrupted here";
  // MariaDB stops a recursive statement after 1,000 rounds by default, so it sleeps instead; a
  // killed sleep ends without an error.
  const QString statement =
    GetParam() == TConnectionKind::MySql
      ? QStringLiteral("SELECT SLEEP(36000)")
      : QStringLiteral("WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter "
                       "WHERE n < 10000000000) SELECT COUNT(*) FROM counter");
  // The job runs while this thread waits, so the lambda holds its own copy of the statement.
  Engine::TExecutorJob job = Executor.Post([statement](QSqlDatabase& database) {
    QSqlQuery query(database);
    if (!query.exec(statement))
      return query.lastError().text();
    // A killed sleep may end here with a row and no error text. The job must report the
    // cancellation even then, which the last check asks for.
    return query.next() ? QString() : query.lastError().text();
  });
  // A server drops a cancel that arrives before the statement starts; ask until it ends.
  QDeadlineTimer deadline(GenerousMs);
  // Wait gives the statement up to 50 ms before each cancel. The deadline turns a cancel that
  // never works into a failure instead of a hang: the sleep alone would last ten hours.
  while (!job.Wait(50) && !deadline.hasExpired())
    job.Cancel();
  ASSERT_TRUE(job.Finished());
  EXPECT_EQ(job.Error(), Engine::CancelledText());
}

// Every case first runs its correct query, which must succeed, then changes one name and runs it
// again. So the error can come only from that name, and it must read the same on every kind.
TEST_P(EngineConnectionKindsTest, AFieldTheSourceLacksIsRefusedByName)
{
  // The data source joins the table to itself as "o" and "p", so that join columns are checked too.
  const auto joined = [&] {
    Engine::TChartQuery query;
    query.Source = Source();
    query.Source.Name = QStringLiteral("o");
    query.Source.DataSource = QStringLiteral("Orders");
    Engine::TChartJoin join;
    join.Left = QStringLiteral("o");
    join.Right = {QStringLiteral("p"), Engine::TChartNodeKind::Table, FSchema, QStringLiteral("ord\"e`rs"), {}};
    join.Conditions.append({QStringLiteral("quantity"), QStringLiteral("="), QStringLiteral("quantity")});
    query.Source.Joins.append(join);
    query.Dimensions.append({QStringLiteral("o.re\"gi`on?%1")});
    query.Measures.append({QStringLiteral("p.amount"), Engine::ChartsAggregateTypeSum});
    return query;
  };
  // Without joins the fields carry no node name, so the message shows the bare field.
  const auto single = [&] {
    Engine::TChartQuery query = AmountByRegion(Source());
    query.Source.DataSource = QStringLiteral("Orders");
    return query;
  };
  // Joined picks the query to start from, and Misspell spoils one name in it.
  struct TCase {
    const char* What;
    std::function<void(Engine::TChartQuery&)> Misspell;
    bool Joined;
    const char* Error;
  };
  // The message names a field the way the query reaches it: bare in a single table, with its node
  // in a join. The join condition stores only "qty", yet is reported as "p.qty", because the right
  // field belongs to the node "p".
  const TCase cases[] = {
    {"dimension", [](Engine::TChartQuery& q) { q.Dimensions.first().Field = QStringLiteral("nation"); }, false,
     "no column 'nation' in data source 'Orders'"},
    {"measure", [](Engine::TChartQuery& q) { q.Measures.first().Field = QStringLiteral("amont"); }, false,
     "no column 'amont' in data source 'Orders'"},
    {"filter",
     [](Engine::TChartQuery& q) {
       // SQLite can take a double-quoted name that matches no column as a text. Then "nation" =
       // 'nation' holds for every row and the database reports nothing, so this case depends on
       // the engine checking the name itself.
       q.Filters.append({QStringLiteral("nation"), Engine::TChartFilterOperator::Equal, {QStringLiteral("nation")}});
     },
     false, "no column 'nation' in data source 'Orders'"},
    {"column of a joined node", [](Engine::TChartQuery& q) { q.Dimensions.first().Field = QStringLiteral("p.nation"); },
     true, "no column 'p.nation' in data source 'Orders'"},
    {"unknown node", [](Engine::TChartQuery& q) { q.Measures.first().Field = QStringLiteral("q.amount"); }, true,
     "no column 'q.amount' in data source 'Orders'"},
    {"join condition",
     [](Engine::TChartQuery& q) { q.Source.Joins.first().Conditions.first().RightField = QStringLiteral("qty"); }, true,
     "no column 'p.qty' in data source 'Orders'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Engine::TChartQuery query = c.Joined ? joined() : single();
    ASSERT_EQ(Engine::ComputeChartData(Executor, query).Error, QString());
    c.Misspell(query);
    const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
    EXPECT_EQ(data.Error, QString::fromUtf8(c.Error));
    EXPECT_TRUE(data.Rows.isEmpty());
  }
}

TEST_P(EngineConnectionKindsTest, FirstLastAndMedianFollowTheRowsOfEachGroup)
{
  // Rows i = 0…19 in the order inserted: region i % 4, amount 1.25 i, quantity i % 5.
  Engine::TChartQuery query = AmountByRegion(Source());
  // Column 0 stays the region; the columns after it are first, last, median and sum, in this
  // order.
  query.Measures = {{QStringLiteral("amount"), Engine::ChartsAggregateTypeFirst},
                    {QStringLiteral("amount"), Engine::ChartsAggregateTypeLast},
                    {QStringLiteral("amount"), Engine::ChartsAggregateTypeMedian},
                    {QStringLiteral("amount"), Engine::ChartsAggregateTypeSum}};
  // Position 2 is the median. The comparison is strict, so North with exactly 10 falls out while
  // South with 11.25 stays.
  query.HavingFilters.append({2, Engine::TChartFilterOperator::Greater, {10}});
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  // Ordered by region: East (i = 3, 7, …), O'Brien's (2, 6, …), South (1, 5, …); North's median is 10.
  ASSERT_EQ(data.Rows.size(), 3);
  // Within a region the amounts rise by 5 (four rows of 1.25), so from a first value f they are f,
  // f + 5, up to f + 20. The last is f + 20, the median f + 10 and the sum 5f + 50; for East that
  // is 23.75, 13.75 and 68.75.
  const double firsts[] = {3.75, 2.5, 1.25};
  for (qsizetype r = 0; r < data.Rows.size(); ++r) {
    const QVariantList& row = data.Rows.at(r);
    EXPECT_DOUBLE_EQ(row.at(1).toDouble(), firsts[r]);
    EXPECT_DOUBLE_EQ(row.at(2).toDouble(), firsts[r] + 20);
    EXPECT_DOUBLE_EQ(row.at(3).toDouble(), firsts[r] + 10);
    EXPECT_DOUBLE_EQ(row.at(4).toDouble(), 5 * firsts[r] + 50);
  }

  // Over all rows of two regions: an even count, so the mean of the two middle values.
  Engine::TChartQuery total;
  // No dimension, so all rows that pass the filter form one group. North and South hold i = 0, 1,
  // 4, 5, 8, 9, 12, 13, 16, 17; the middle two, 8 and 9, are 10 and 11.25, with the mean 10.625.
  // The first row, i = 0, is North's.
  total.Source = Source();
  total.Measures = {{QStringLiteral("amount"), Engine::ChartsAggregateTypeMedian},
                    {QStringLiteral("re\"gi`on?%1"), Engine::ChartsAggregateTypeFirst}};
  total.Filters.append({QStringLiteral("re\"gi`on?%1"),
                        Engine::TChartFilterOperator::In,
                        {QStringLiteral("North"), QStringLiteral("South")}});
  const Engine::TChartData whole = Engine::ComputeChartData(Executor, total);
  ASSERT_EQ(whole.Error, QString());
  ASSERT_EQ(whole.Rows.size(), 1);
  EXPECT_DOUBLE_EQ(whole.Rows.first().at(0).toDouble(), 10.625);
  EXPECT_EQ(whole.Rows.first().at(1).toString(), QStringLiteral("North"));
}

TEST_P(EngineConnectionKindsTest, CustomRangesAndSamplesKeepTheRowsTheySay)
{
  // Custom ranges: the amounts below 5, from 5 to 12.5, and from 12.5 up, in that order.
  Engine::TChartQuery bands;
  bands.Source = Source();
  Engine::TChartDimension amount{QStringLiteral("amount")};
  // A stop belongs to the range above it: 5 (i = 4) counts in the middle and 12.5 (i = 10) at the
  // top, which gives 4, 6 and 10 rows. The result must follow the ranges, since sorted as text "5
  // – 12.5" would come before "< 5".
  amount.Stops = {5, 12.5};
  bands.Dimensions.append(amount);
  bands.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
  const Engine::TChartData banded = Engine::ComputeChartData(Executor, bands);
  ASSERT_EQ(banded.Error, QString());
  ExpectSameRows(
    banded.Rows,
    {{QStringLiteral("< 5"), 4}, {QStringLiteral("5 \u2013 12.5"), 6}, {QStringLiteral("\u2265 12.5"), 10}});

  // Percent says which of the two amounts applies, Rate when true and Size when false; the other
  // is left 0.
  struct TCase {
    Engine::TChartSampling::TMode Mode;
    bool Percent;
    int64_t Size;
    double Rate;
    int Rows;
    double Sum; // negative: any
  };
  using TMode = Engine::TChartSampling::TMode;
  // Of 20 rows 25 percent is 5 and 50 percent is 10, and a size of 50 keeps all 20. First and last
  // follow the order of insertion, so the sums show which rows were kept; random samples can be
  // checked only by their count.
  const TCase cases[] = {
    {TMode::First, false, 5, 0, 5, 1.25 * (0 + 1 + 2 + 3 + 4)},
    {TMode::Last, false, 3, 0, 3, 1.25 * (17 + 18 + 19)},
    {TMode::First, true, 0, 25, 5, 1.25 * (0 + 1 + 2 + 3 + 4)},
    {TMode::Last, true, 0, 9, 2, 1.25 * (18 + 19)}, // 1.8 rows, rounded up
    {TMode::Random, false, 7, 0, 7, -1},
    {TMode::Random, true, 0, 50, 10, -1},
    {TMode::First, false, 50, 0, 20, 1.25 * 190},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Mode) << " " << c.Size << " " << c.Rate);
    Engine::TChartQuery query;
    query.Source = Source();
    query.Source.Sampling = {c.Mode, c.Percent, c.Size, c.Rate};
    // The second measure names no aggregate; the expected values take the default to be a sum.
    query.Measures = {{QString(), Engine::ChartsAggregateTypeCount}, {QStringLiteral("amount")}};
    const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
    ASSERT_EQ(data.Error, QString());
    ASSERT_EQ(data.Rows.size(), 1);
    EXPECT_EQ(data.Rows.first().at(0).toInt(), c.Rows);
    if (c.Sum >= 0)
      EXPECT_DOUBLE_EQ(data.Rows.first().at(1).toDouble(), c.Sum);
  }
}

// The wrong column stands inside the source's own SQL, so the message has to come from the
// database. It must name the column.
TEST_P(EngineConnectionKindsTest, AFailedStatementSaysTheDatabasesWordsOnce)
{
  Engine::TChartQuery query;
  query.Source.Kind = Engine::TChartSource::TKind::Query;
  query.Source.Sql = QStringLiteral("SELECT p.nam FROM %1 p").arg(Table(QStringLiteral("ord\"e`rs")));
  query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
  const QString error = Engine::ComputeChartData(Executor, query).Error;
  EXPECT_TRUE(error.contains(QStringLiteral("nam"))) << error.toStdString();
  // The driver's own words ("Unable to execute statement", "QPSQL: Unable to create query") stay out.
  EXPECT_FALSE(error.contains(QStringLiteral("Unable to"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ConnectionKinds, EngineConnectionKindsTest,
                         ::testing::Values(TConnectionKind::Sqlite, TConnectionKind::PostgreSql,
                                           TConnectionKind::MySql),
                         [](const ::testing::TestParamInfo<TConnectionKind>& info) {
                           // GoogleTest allows only letters, digits and underscores in this
                           // suffix, and each must be unique. KindName's texts keep to that,
                           // giving names that end in "/Sqlite" and so on.
                           return KindName(info.param).toStdString();
                         });

} // namespace
