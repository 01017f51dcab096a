// The statements of the chart edits on the database servers (PostgreSQL, MySQL/MariaDB), each
// compared with the SQL a person writes for it on the same table: a field dropped on a shelf, a
// distinct count, bins, custom ranges of numbers, dates, date-times and times, a quick "like" filter whose value holds quotes and SQL,
// the filter and sort bars, a measure acting as a group, and a sort by the row total. Skips
// without servers (scripts/with-test-servers.sh).
#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"

#include "support/TestServers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Engine::TChartQuery;

// Compares chart edits with hand-written SQL on real PostgreSQL and MySQL/MariaDB servers. SetUp
// fills one table of 40 rows over a plain connection and then opens the engine's executor on the
// same settings. Each case edits the base query from Orders(), runs it through Chart and sets the
// rows against those of Direct, both turned into text. The table has a fixed name and is dropped
// before and after each test.
struct TServerKind {
  Engine::TConnectionKind Kind;
  const char* Name;
};

class EngineChartEditsServerTest : public ::testing::TestWithParam<TServerKind> {
protected:
  void SetUp() override
  {
    // Skipping leaves only SetUp early. TearDown still runs, so it has to cope with a connection
    // that was never made.
    if (!TestServerSettings(GetParam().Kind, FSettings))
      GTEST_SKIP() << "no test server: set " << TestServerVariable(GetParam().Kind)
                   << " (scripts/with-test-servers.sh) to check this kind";
    FConnection = u"chart-edits-%1"_s.arg(QString::fromUtf8(GetParam().Name));
    // Removes what an aborted run may have left; the CREATE below would fail on it.
    Direct(u"DROP TABLE IF EXISTS chart_edit_orders"_s);
    // PostgreSQL has no DATETIME, while a TIMESTAMP in MySQL is converted through the session's
    // time zone, which could shift the stored values.
    const QString dateTime = GetParam().Kind == Engine::TConnectionKind::MySql ? u"DATETIME"_s : u"TIMESTAMP"_s;
    Direct(u"CREATE TABLE chart_edit_orders (id INTEGER PRIMARY KEY, region VARCHAR(40), category VARCHAR(40), "
           "product VARCHAR(40), amount DOUBLE PRECISION, order_day DATE, ordered_at %1, order_time TIME)"_s.arg(dateTime));
    const char* regions[] = {"North", "South", "O'Brien's", "East"};
    const char* categories[] = {"Tea", "Coffee"};
    const char* products[] = {"Green", "Black", "Mocha"};
    // Regions repeat every 4 rows and categories every 2, so each region has a single category:
    // North and O'Brien's are Tea, South and East are Coffee. Days run in steps of 9 from 1
    // January to 17 December 2024. Amounts are multiples of 0.5 up to 345, which doubles hold
    // exactly, so sums do not depend on the order of adding.
    for (int i = 0; i < 40; ++i) {
      const QDate day = QDate(2024, 1, 1).addDays(i * 9);
      const QTime time(i % 24, (i * 7) % 60, 30);
      Direct(u"INSERT INTO chart_edit_orders VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {i + 1, QString::fromUtf8(regions[i % 4]), QString::fromUtf8(categories[i % 2]),
              QString::fromUtf8(products[i % 3]), 12.5 * (i % 9) + i * 7, day, QDateTime(day, time), time});
    }
    ASSERT_TRUE(FExecutor.Open(FSettings).isEmpty());
  }
  void TearDown() override
  {
    FExecutor.Close();
    // False after a skip, when there is nothing to drop or close.
    if (QSqlDatabase::contains(FConnection)) {
      Direct(u"DROP TABLE IF EXISTS chart_edit_orders"_s);
      // The handle is a temporary that is gone at the end of the statement, so removeDatabase
      // finds no copy in use.
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }
  // The reference side: runs hand-written SQL past the chart code, with values bound to its
  // question marks.
  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }
  // The engine's side. Cells are joined with a bar so that rows compare directly with those of
  // Direct.
  QStringList Chart(const TChartQuery& query)
  {
    const Engine::TChartData data = Engine::ComputeChartData(FExecutor, query);
    // Prints the generated statement on an error; the rows are still returned, so the comparison
    // fails as well.
    EXPECT_EQ(data.Error, QString()) << data.Statement.toStdString();
    QStringList rows;
    for (const QVariantList& row : data.Rows) {
      QStringList values;
      for (const QVariant& value : row)
        values << value.toString();
      rows << values.join(u'|');
    }
    return rows;
  }
  // Without ORDER BY a server may return groups in any order, so both sides are sorted before they
  // are compared.
  static QStringList Sorted(QStringList rows)
  {
    rows.sort();
    return rows;
  }

  Engine::TConnectionSettings FSettings;
  QString FConnection;
  Engine::TConnectionExecutor FExecutor;
};

// The starting point of every case: the sum of amount for each region.
TChartQuery Orders()
{
  TChartQuery query;
  query.Source.Table = u"chart_edit_orders"_s;
  query.Dimensions = {{u"region"_s}};
  query.Measures = {{u"amount"_s, Engine::ChartsAggregateTypeSum}};
  return query;
}

TEST_P(EngineChartEditsServerTest, EachEditEqualsTheSqlWrittenByHand)
{
  // Written into the statement as it stands, this would close the string literal and add SQL of
  // its own.
  const QString hostile = u"x' OR '1'='1'); DROP TABLE chart_edit_orders; --"_s;
  struct TCase {
    const char* Name;
    // Changes the base query in place, so a case states only what differs from it.
    std::function<void(TChartQuery&)> Edit;
    QString Sql;
    QVariantList Values{};
  };
  const TCase cases[] = {
    {"a field dropped on the series",
     [](TChartQuery& q) { q.Dimensions.append({u"category"_s}); },
     u"SELECT region, category, SUM(amount) FROM chart_edit_orders GROUP BY region, category"_s},
    {"a distinct count",
     [](TChartQuery& q) { q.Measures.append({u"product"_s, Engine::ChartsAggregateTypeCountDistinct}); },
     u"SELECT region, SUM(amount), COUNT(DISTINCT product) FROM chart_edit_orders GROUP BY region"_s},
    {"amount in bins of 100",
     [](TChartQuery& q) {
       q.Dimensions = {{u"amount"_s}};
       // The bin is named by its lower edge: 62.5 falls in 0, and the largest amount, 345, falls
       // in 300.
       q.Dimensions.first().BinSize = 100;
       q.Measures = {{u"id"_s, Engine::ChartsAggregateTypeCount}};
     },
     u"SELECT FLOOR(amount / 100) * 100, COUNT(id) FROM chart_edit_orders GROUP BY FLOOR(amount / 100) * 100"_s},
    {"custom ranges",
     [](TChartQuery& q) {
       q.Dimensions = {{u"amount"_s}};
       // Two stops make three ranges, and a stop belongs to the range it opens: 100 counts in the
       // middle one, 200 in the last.
       q.Dimensions.first().Stops = {100, 200};
       q.Measures = {{u"id"_s, Engine::ChartsAggregateTypeCount}};
     },
     u"SELECT b, COUNT(id) FROM (SELECT id, CASE WHEN amount < 100 THEN '< 100' WHEN amount < 200 THEN "
     "'100 \u2013 200' ELSE '\u2265 200' END AS b FROM chart_edit_orders) AS t GROUP BY b"_s},
    {"custom date ranges",
     [](TChartQuery& q) {
       q.Dimensions = {{u"order_day"_s}};
       q.Dimensions.first().StopKind = Engine::TRangeStopKind::Date;
       // The second stop lacks its leading zeros on purpose; the label and the comparison must
       // both show 2024-07-01.
       q.Dimensions.first().TemporalStops = {u"2024-04-01"_s, u"2024-7-1"_s};
       q.Measures = {{u"id"_s, Engine::ChartsAggregateTypeCount}};
     },
     u"SELECT b, COUNT(id) FROM (SELECT id, CASE WHEN order_day < '2024-04-01' THEN '< 2024-04-01' WHEN order_day "
     "< '2024-07-01' THEN '2024-04-01 \u2013 2024-07-01' ELSE '\u2265 2024-07-01' END AS b FROM chart_edit_orders) "
     "AS t GROUP BY b"_s},
    {"custom date-time ranges",
     [](TChartQuery& q) {
       q.Dimensions = {{u"ordered_at"_s}};
       q.Dimensions.first().StopKind = Engine::TRangeStopKind::DateTime;
       // Seconds left out become 00, and a date without a time means midnight, as the expected
       // labels show.
       q.Dimensions.first().TemporalStops = {u"2024-03-15 12:00"_s, u"2024-06-01"_s};
       q.Measures = {{u"amount"_s, Engine::ChartsAggregateTypeSum}};
     },
     u"SELECT b, SUM(amount) FROM (SELECT amount, CASE WHEN ordered_at < '2024-03-15 12:00:00' THEN "
     "'< 2024-03-15 12:00:00' WHEN ordered_at < '2024-06-01 00:00:00' THEN '2024-03-15 12:00:00 \u2013 "
     "2024-06-01 00:00:00' ELSE '\u2265 2024-06-01 00:00:00' END AS b FROM chart_edit_orders) AS t GROUP BY b"_s},
    {"custom time ranges",
     [](TChartQuery& q) {
       q.Dimensions = {{u"order_time"_s}};
       q.Dimensions.first().StopKind = Engine::TRangeStopKind::Time;
       // Mixed spellings again: 6:00 has to be labelled 06:00:00.
       q.Dimensions.first().TemporalStops = {u"6:00"_s, u"18:30:00"_s};
       q.Measures = {{u"id"_s, Engine::ChartsAggregateTypeCount}};
     },
     u"SELECT b, COUNT(id) FROM (SELECT id, CASE WHEN order_time < '06:00:00' THEN '< 06:00:00' WHEN order_time "
     "< '18:30:00' THEN '06:00:00 \u2013 18:30:00' ELSE '\u2265 18:30:00' END AS b FROM chart_edit_orders) AS t "
     "GROUP BY b"_s},
    {"a quick like filter holding quotes and SQL",
     [&](TChartQuery& q) { q.Filters = {{u"region"_s, Engine::TChartFilterOperator::Contains, {hostile}}}; },
     u"SELECT region, SUM(amount) FROM chart_edit_orders WHERE region LIKE ? GROUP BY region"_s,
     {u"%"_s + hostile + u"%"_s}},
    {"the bars: rows kept by category, groups by their total, ordered by it",
     [](TChartQuery& q) {
       // Names the result columns in order, region and then the sum, so that the bars can refer to
       // the sum as "Total".
       q.FieldNames = {u"region"_s, u"Total"_s};
       Engine::TFilterCondition tea;
       tea.FieldName = u"category"_s;
       tea.Value1 = u"Tea"_s;
       Engine::TFilterCondition total;
       total.FieldName = u"Total"_s;
       total.Criteria = 5;
       total.FieldType = 6;
       total.Value1 = u"300"_s;
       // The bars are given as row filter, group filter and sort. The condition on category
       // therefore lands in WHERE, before grouping, and the one on Total in HAVING, after it.
       q.Bars = {{tea}, {total}, {{u"Total"_s, Engine::cstDescending}}};
     },
     u"SELECT region, SUM(amount) FROM chart_edit_orders WHERE category = 'Tea' GROUP BY region "
     "HAVING SUM(amount) > 300"_s},
    {"a measure acting as a group",
     [](TChartQuery& q) { q.Measures.first().Aggregate = Engine::ChartsAggregateTypeNone; },
     u"SELECT region, amount FROM chart_edit_orders GROUP BY region, amount"_s},
    {"a quick like filter on a quote",
     [](TChartQuery& q) { q.Filters = {{u"region"_s, Engine::TChartFilterOperator::Contains, {u"'B"_s}}}; },
     u"SELECT region, SUM(amount) FROM chart_edit_orders WHERE region LIKE '%''B%' GROUP BY region"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new query for each case, so one edit never builds on another.
    TChartQuery query = Orders();
    c.Edit(query);
    const QStringList expected = Sorted(Direct(c.Sql, c.Values));
    EXPECT_EQ(Sorted(Chart(query)), expected);
    // Two empty results would also be equal, so every case must return rows except the one with
    // "SQL" in its name, which must return none. A new case's name therefore decides which of the
    // two is expected.
    EXPECT_EQ(expected.isEmpty(), QByteArray(c.Name).contains("SQL"));
  }
  // All 40 rows are still there, so the DROP inside the filter value was never executed.
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM chart_edit_orders"_s), QStringList{u"40"_s});
}

TEST_P(EngineChartEditsServerTest, ASortByTheRowTotalOrdersTheRowsByTheirTotal)
{
  TChartQuery query = Orders();
  query.Dimensions.append({u"category"_s});
  Engine::TChartSort sort{Engine::TChartSort::TTarget::Dimension, 0, Engine::cstDescending};
  // Ranks the regions by their total instead of by name; category is grouped too, so the order
  // must come from the whole region.
  sort.TotalOver = 0;
  query.Sorts = {sort};
  // Keeps a region once for each unbroken run of its rows. If its rows were split by another
  // region it would be listed twice and the comparison would fail.
  QStringList regions;
  for (const QString& row : Chart(query))
    if (const QString region = row.section(u'|', 0, 0); regions.isEmpty() || regions.last() != region)
      regions << region;
  // The totals all differ, so there is just one right order: East 1957.5, O'Brien's 1875, South
  // 1792.5, North 1710.
  EXPECT_EQ(regions, Direct(u"SELECT region FROM chart_edit_orders GROUP BY region ORDER BY SUM(amount) DESC"_s));
}

// The name becomes the suffix of each test, so it must hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, EngineChartEditsServerTest,
                         ::testing::Values(TServerKind{Engine::TConnectionKind::PostgreSql, "PostgreSql"},
                                           TServerKind{Engine::TConnectionKind::MySql, "MySql"}),
                         [](const ::testing::TestParamInfo<TServerKind>& info) { return info.param.Name; });

} // namespace
