// Chart data computed by the database: one statement per chart, compared with the same
// aggregate written by hand against the same file; filter values bound, never run; names quoted.
#include "query/EngineChartQuery.h"
#include "query/EngineDatasets.h"
#include "OrdersDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using Engine::TChartDimension;
using Engine::TChartFilterOperator;
using Engine::TChartQuery;

// A bare source with no dimension and no measure. On its own it is refused, as the last test of
// this namespace shows, so each caller must append at least one field before computing.
TChartQuery OrdersQuery()
{
  TChartQuery query;
  query.Source.Table = QStringLiteral("orders");
  return query;
}

// Amount by region, the chart the sample's first bar chart draws.
TChartQuery AmountByRegion()
{
  TChartQuery query = OrdersQuery();
  query.Dimensions.append({QStringLiteral("region")});
  // This is measure 0. The sorts and having filters further down refer to it by that index, so a
  // measure put before it would change what they act on.
  query.Measures.append({QStringLiteral("amount"), Engine::ChartsAggregateTypeSum});
  return query;
}

// Exec runs the SQL written by hand and Compute runs the chart query, both on the database the
// base class supplies. One test inserts a row into orders while others count exactly 61 rows, so
// changes made by one test must not reach the next.
class EngineChartQueryTest : public OrdersDatabase {
protected:
  // For queries that must succeed. The check is an EXPECT, so a failure prints the SQLite
  // statement and the test goes on with whatever data came back. Tests that want a refusal call
  // ComputeChartData or BuildChartStatement themselves, because an error here would fail them.
  Engine::TChartData Compute(const TChartQuery& query)
  {
    Engine::TChartData data = Engine::ComputeChartData(Executor, query);
    EXPECT_EQ(data.Error, QString())
      << Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Sql.toStdString();
    return data;
  }
};

TEST_F(EngineChartQueryTest, ABarChartOfAmountByRegionEqualsTheSameAggregateInSql)
{
  // The query has no sort, yet its rows are compared in order with an ORDER BY region. Groups must
  // therefore come sorted by their dimension by default, with the null region first, where SQLite
  // puts nulls.
  const Engine::TChartData data = Compute(AmountByRegion());
  EXPECT_EQ(data.DimensionNames, QStringList{QStringLiteral("region")});
  EXPECT_EQ(data.MeasureNames, QStringList{QStringLiteral("amount")});
  const auto expected = Exec("SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY region");
  ASSERT_EQ(expected.size(), 6); // five regions and the null one
  EXPECT_EQ(data.Rows, expected);
}

TEST_F(EngineChartQueryTest, EachAggregationEqualsItsSqlAggregate)
{
  struct TCase {
    Engine::TCMChartsAggregateType Aggregate;
    // An empty field makes the count a COUNT(*), which includes rows whose amount is null.
    // COUNT(amount) leaves those out, so the two count cases are not interchangeable.
    const char* Field;
    const char* Sql;
  };
  const TCase cases[] = {
    {Engine::ChartsAggregateTypeSum, "amount", "SUM(amount)"},
    {Engine::ChartsAggregateTypeAverage, "amount", "AVG(amount)"},
    {Engine::ChartsAggregateTypeCount, "amount", "COUNT(amount)"},
    {Engine::ChartsAggregateTypeCount, "", "COUNT(*)"},
    {Engine::ChartsAggregateTypeCountDistinct, "product", "COUNT(DISTINCT product)"},
    {Engine::ChartsAggregateTypeMin, "amount", "MIN(amount)"},
    {Engine::ChartsAggregateTypeMax, "order_date", "MAX(order_date)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    TChartQuery query = OrdersQuery();
    query.Dimensions.append({QStringLiteral("product")});
    query.Measures.append({QString::fromUtf8(c.Field), c.Aggregate});
    const QByteArray sql = QByteArray("SELECT product, ") + c.Sql + " FROM orders GROUP BY product ORDER BY product";
    EXPECT_EQ(Compute(query).Rows, Exec(sql.constData()));
  }
}

// Both values belong to the same enum as the real aggregates, so the compiler accepts them as a
// measure. Year is a date part that a dimension can use, not something to reduce a group to, and
// the refusal has to come from the engine.
TEST_F(EngineChartQueryTest, AggregationsTheDatabaseCannotGroupByAreRefusedWithAReason)
{
  // None makes a measure act as a group (EngineChartFieldEdits shows it).
  const Engine::TCMChartsAggregateType refused[] = {Engine::ChartsAggregateTypeNone2, Engine::ChartsAggregateTypeYear};
  for (const auto aggregate : refused) {
    TChartQuery query = AmountByRegion();
    query.Measures.first().Aggregate = aggregate;
    // Called directly because an error is the expected outcome. It must come with no rows, so that
    // a caller who draws the rows without looking at Error draws nothing.
    const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
    EXPECT_FALSE(data.Error.isEmpty()) << aggregate;
    EXPECT_TRUE(data.Rows.isEmpty());
  }
}

// In the SQL below, n numbers a product's rows by id and c is their count, so n = 1 is the first
// row and n = c the last; MAX only picks the one value that is not null. The median averages ranks
// (k + 1) / 2 and k / 2 + 1 in integer division: k = 5 gives 3 and 3, the middle row, while k = 4
// gives 2 and 3, the two middle ones.
TEST_F(EngineChartQueryTest, FirstLastAndMedianReadEachGroupsRows)
{
  TChartQuery query = OrdersQuery();
  query.Dimensions.append({QStringLiteral("product")});
  query.Measures = {{QStringLiteral("order_date"), Engine::ChartsAggregateTypeFirst},
                    {QStringLiteral("order_date"), Engine::ChartsAggregateTypeLast},
                    {QStringLiteral("amount"), Engine::ChartsAggregateTypeMedian},
                    {QString(), Engine::ChartsAggregateTypeCount}};
  // The rows in the order of the table; the median by the window of the middle ones, nulls left out.
  const auto expected = Exec(R"(
    WITH numbered AS (SELECT product, order_date, amount, ROW_NUMBER() OVER (PARTITION BY product ORDER BY id) AS n,
                             COUNT(*) OVER (PARTITION BY product) AS c FROM orders),
         ranked AS (SELECT product, amount, ROW_NUMBER() OVER (PARTITION BY product ORDER BY amount) AS r,
                           COUNT(amount) OVER (PARTITION BY product) AS k FROM orders WHERE amount IS NOT NULL)
    SELECT n.product, MAX(CASE WHEN n = 1 THEN order_date END), MAX(CASE WHEN n = c THEN order_date END),
           (SELECT AVG(amount) FROM ranked WHERE ranked.product = n.product AND r IN ((k + 1) / 2, k / 2 + 1)),
           COUNT(*)
    FROM numbered n GROUP BY n.product ORDER BY n.product)");
  // Stops the test if the reference SQL yields anything but three products; two empty results
  // would otherwise compare as equal.
  ASSERT_EQ(expected.size(), 3);
  EXPECT_EQ(Compute(query).Rows, expected);
}

TEST_F(EngineChartQueryTest, AFilterValueHoldingSqlIsBoundNotRun)
{
  // Pasted into a quoted literal, the first quote would end the string, the bracket would close an
  // IN list and the rest would run as a second statement. The operators below cover the
  // comparison, list and LIKE forms, which build their SQL differently.
  const QString hostile = QStringLiteral("x'); DROP TABLE orders; --");
  const TChartFilterOperator operators[] = {TChartFilterOperator::Equal, TChartFilterOperator::In,
                                            TChartFilterOperator::Contains, TChartFilterOperator::BeginsWith};
  for (const auto op : operators) {
    TChartQuery query = AmountByRegion();
    query.Filters.append({QStringLiteral("region"), op, {hostile}});
    const Engine::TChartStatement statement = Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite);
    // The value may travel only in the bindings, so no part of it can show up in the statement
    // text.
    EXPECT_FALSE(statement.Sql.contains(QStringLiteral("DROP"))) << statement.Sql.toStdString();
    const Engine::TChartData data = Compute(query);
    // The bound text is compared as plain data and no region holds it, so no group is left.
    // Compute also checks that the statement ran without an error.
    EXPECT_TRUE(data.Rows.isEmpty());
  }
  // The full row count proves that the table is still there and untouched after all four
  // operators.
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM orders").value(0).value(0).toInt(), 61);
  // A quote in a value matches the row that holds it.
  TChartQuery quoted = AmountByRegion();
  // The value goes in as it is, with single quotes. Only the SQL written by hand has to double
  // them, since there it is a literal.
  quoted.Filters.append({QStringLiteral("region"), TChartFilterOperator::Equal, {QStringLiteral("O'Brien's")}});
  EXPECT_EQ(Compute(quoted).Rows,
            Exec("SELECT region, SUM(amount) FROM orders WHERE region = 'O''Brien''s' GROUP BY region"));
}

TEST_F(EngineChartQueryTest, EachFilterCriterionKeepsTheRowsItsSqlKeeps)
{
  struct TCase {
    const char* Field;
    TChartFilterOperator Operator;
    // How many values are needed depends on the operator: none for the null checks, two for
    // Between, one or more for the lists and one for the rest. Between includes both ends, so 2
    // and 4 keeps 2, 3 and 4.
    QVariantList Values;
    // The negative criteria follow SQL's handling of null: region <> 'North', NOT IN and NOT LIKE
    // all drop the rows whose region is null. An engine that kept those rows would give a higher
    // count here.
    const char* Where;
  };
  const TCase cases[] = {
    {"region", TChartFilterOperator::Equal, {QStringLiteral("North")}, "region = 'North'"},
    {"region", TChartFilterOperator::NotEqual, {QStringLiteral("North")}, "region <> 'North'"},
    {"quantity", TChartFilterOperator::Less, {3}, "quantity < 3"},
    {"quantity", TChartFilterOperator::LessOrEqual, {3}, "quantity <= 3"},
    {"quantity", TChartFilterOperator::Greater, {3}, "quantity > 3"},
    {"quantity", TChartFilterOperator::GreaterOrEqual, {3}, "quantity >= 3"},
    {"quantity", TChartFilterOperator::Between, {2, 4}, "quantity BETWEEN 2 AND 4"},
    {"region",
     TChartFilterOperator::In,
     {QStringLiteral("East"), QStringLiteral("West")},
     "region IN ('East', 'West')"},
    {"region", TChartFilterOperator::NotIn, {QStringLiteral("East")}, "region NOT IN ('East')"},
    {"region", TChartFilterOperator::Contains, {QStringLiteral("ort")}, "region LIKE '%ort%'"},
    {"region", TChartFilterOperator::NotContains, {QStringLiteral("ort")}, "region NOT LIKE '%ort%'"},
    {"region", TChartFilterOperator::BeginsWith, {QStringLiteral("O'")}, "region LIKE 'O''%'"},
    {"region", TChartFilterOperator::EndsWith, {QStringLiteral("st")}, "region LIKE '%st'"},
    {"region", TChartFilterOperator::IsNull, {}, "region IS NULL"},
    {"region", TChartFilterOperator::IsNotNull, {}, "region IS NOT NULL"},
    {"order_date", TChartFilterOperator::GreaterOrEqual, {QStringLiteral("2024-06-01")}, "order_date >= '2024-06-01'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Where);
    TChartQuery query = OrdersQuery();
    // With a measure and no dimension there is no grouping, so the result is a single row with the
    // count, even when no row passes the filter.
    query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
    query.Filters.append({QString::fromUtf8(c.Field), c.Operator, c.Values});
    const QByteArray sql = QByteArray("SELECT COUNT(*) FROM orders WHERE ") + c.Where;
    EXPECT_EQ(Compute(query).Rows, Exec(sql.constData()));
  }
}

TEST_F(EngineChartQueryTest, WildcardsInATextFilterMatchThemselves)
{
  // The new region holds both LIKE wildcards, % and _, and an exclamation mark, so one row serves
  // all the values below.
  Exec("INSERT INTO orders (region, amount) VALUES ('100% off_sale!', 1)");
  // Each value is a piece of the inserted text: its start, the middle of off_sale, its last
  // character, and the stretch across the blank. Each must find that row and no other, so the
  // count is 1.
  const char* values[] = {"100%", "f_s", "!", "0% o"};
  for (const char* value : values) {
    TChartQuery query = OrdersQuery();
    query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
    query.Filters.append({QStringLiteral("region"), TChartFilterOperator::Contains, {QString::fromUtf8(value)}});
    EXPECT_EQ(Compute(query).Rows.value(0).value(0).toInt(), 1) << value;
  }
}

TEST_F(EngineChartQueryTest, FiltersWithTheWrongNumberOfValuesAreRefused)
{
  // Each pair breaks its operator's count: Equal needs one value and gets none, Between needs two
  // and gets one, In needs at least one, and IsNull takes none but is given one.
  const std::pair<TChartFilterOperator, QVariantList> cases[] = {
    {TChartFilterOperator::Equal, {}},
    {TChartFilterOperator::Between, {1}},
    {TChartFilterOperator::In, {}},
    {TChartFilterOperator::IsNull, {1}},
  };
  for (const auto& [op, values] : cases) {
    TChartQuery query = AmountByRegion();
    query.Filters.append({QStringLiteral("quantity"), op, values});
    const Engine::TChartStatement statement = Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite);
    EXPECT_FALSE(statement.Error.isEmpty());
    // A refused statement carries no SQL at all, so there is nothing a caller could run by
    // mistake.
    EXPECT_TRUE(statement.Sql.isEmpty());
  }
}

TEST_F(EngineChartQueryTest, NamesWithQuotesAreQuotedForEachKindOfDatabase)
{
  // Without the C++ escapes the table is called we"ird ord"ers and its columns re"gion and
  // am`ount. Inside a quoted SQL name a double quote is written twice, while the backtick needs no
  // doubling there.
  Exec("CREATE TABLE \"we\"\"ird ord\"\"ers\" (\"re\"\"gion\" TEXT, \"am`ount\" REAL)");
  Exec("INSERT INTO \"we\"\"ird ord\"\"ers\" VALUES ('a', 1.5), ('a', 2), ('b', 4)");
  TChartQuery query;
  query.Source.Table = QStringLiteral("we\"ird ord\"ers");
  query.Dimensions.append({QStringLiteral("re\"gion")});
  query.Measures.append({QStringLiteral("am`ount"), Engine::ChartsAggregateTypeSum});
  // Group a adds up 1.5 and 2 to 3.5. The expected sums are doubles because the column is REAL, so
  // b gives 4.0 and not the integer 4.
  const QList<QVariantList> expected{{QStringLiteral("a"), 3.5}, {QStringLiteral("b"), 4.0}};
  EXPECT_EQ(Compute(query).Rows, expected);

  // Only the character that encloses the name is doubled. PostgreSQL encloses in double quotes, so
  // a"b becomes "a""b"; MySQL encloses in backticks, so in a`b"c the backtick is doubled and the
  // double quote stays as it is.
  EXPECT_EQ(Engine::QuoteIdentifier(QStringLiteral("a\"b"), Engine::TConnectionKind::PostgreSql),
            QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(Engine::QuoteIdentifier(QStringLiteral("a`b\"c"), Engine::TConnectionKind::MySql),
            QStringLiteral("`a``b\"c`"));
  // Set only after the SQLite run above, since from here on the statement is built for MySQL and
  // its text examined, not executed. Schema and table are quoted one by one; quoting them together
  // would make a single name with a dot in it.
  query.Source.Schema = QStringLiteral("sch`ema");
  EXPECT_TRUE(Engine::BuildChartStatement(query, Engine::TConnectionKind::MySql)
                .Sql.contains(QStringLiteral("FROM `sch``ema`.`we\"ird ord\"ers` AS `src`")));
}

TEST_F(EngineChartQueryTest, TheSourceQueryRunsAsASubquery)
{
  TChartQuery query = AmountByRegion();
  query.Source.Kind = Engine::TChartSource::TKind::Query;
  // The trailing semicolons and blanks have to go before the text is wrapped in brackets, since a
  // semicolon inside a subquery is a syntax error. Doubling the amount shows that the sum reads
  // the subquery's column and not the table's.
  query.Source.Sql = QStringLiteral("SELECT region, amount * 2 AS amount FROM orders WHERE quantity > 2;\n ; ");
  EXPECT_EQ(Compute(query).Rows,
            Exec("SELECT region, SUM(amount * 2) FROM orders WHERE quantity > 2 GROUP BY region ORDER BY region"));

  // A line comment at the end runs to the end of its line. Whatever the engine puts after the
  // source text, such as the closing bracket, must not land on that line or it would become part
  // of the comment.
  query.Source.Sql = QStringLiteral("SELECT region, amount FROM orders -- every order");
  EXPECT_EQ(Compute(query).Rows, Exec("SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY region"));

  // A column the table lacks must come back as an Error with no rows, not as an empty chart that
  // looks valid.
  query.Source.Sql = QStringLiteral("SELECT no_such_column FROM orders");
  const Engine::TChartData broken = Engine::ComputeChartData(Executor, query);
  EXPECT_FALSE(broken.Error.isEmpty());
  EXPECT_TRUE(broken.Rows.isEmpty());
}

// Orders joined to customers by quantity (1 to 7) against the customer's id (1 to 4).
Engine::TChartSource OrdersWithCustomers(Engine::TCMChartsDataSourceJoinType type)
{
  Engine::TChartSource source;
  source.Table = QStringLiteral("orders");
  // The name is what a join's Left and the field prefix orders. refer to. A source with joins but
  // no name is refused, even when its table has the same name.
  source.Name = QStringLiteral("orders");
  Engine::TChartJoin join;
  join.Left = QStringLiteral("orders");
  join.Right.Name = QStringLiteral("customers");
  join.Right.Table = QStringLiteral("customers");
  join.Type = type;
  // The left field, the operator and the right field, in that order: orders.quantity =
  // customers.id. Quantities 5 to 7 have no customer, which is what makes an inner and a left join
  // give different results.
  join.Conditions.append({QStringLiteral("quantity"), QStringLiteral("="), QStringLiteral("id")});
  source.Joins.append(join);
  return source;
}

// An order with quantity 6 matches no customer: the inner join drops it, while the left join keeps
// it and adds its amount to the group whose segment is null. The same chart query thus gives one
// group more for the left join.
TEST_F(EngineChartQueryTest, JoinedNodesRunAsSqlJoinsAndNameTheirFieldsByNode)
{
  Exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, segment TEXT)");
  Exec("INSERT INTO customers VALUES (1, 'Retail'), (2, 'Retail'), (3, 'Trade'), (4, 'Public')");
  struct TCase {
    Engine::TCMChartsDataSourceJoinType Type;
    const char* Sql;
  };
  const TCase cases[] = {
    {Engine::ChartsDataSourceJoinTypeInner,
     "SELECT c.segment, SUM(o.amount) FROM orders o JOIN customers c ON o.quantity = c.id WHERE o.region <> 'North' "
     "GROUP BY 1 ORDER BY 1"},
    {Engine::ChartsDataSourceJoinTypeLeft,
     "SELECT c.segment, SUM(o.amount) FROM orders o LEFT JOIN customers c ON o.quantity = c.id WHERE o.region <> "
     "'North' GROUP BY 1 ORDER BY 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    TChartQuery query;
    query.Source = OrdersWithCustomers(c.Type);
    // With joined nodes a field is written as node.field. Both nodes have a column called id, so
    // the bare name would not say which one is meant.
    query.Dimensions.append({QStringLiteral("customers.segment")});
    query.Measures.append({QStringLiteral("orders.amount"), Engine::ChartsAggregateTypeSum});
    query.Filters.append({QStringLiteral("orders.region"), TChartFilterOperator::NotEqual, {QStringLiteral("North")}});
    EXPECT_EQ(Compute(query).Rows, Exec(c.Sql));
  }

  const Engine::TDatasetPage page =
    Engine::ReadDatasetPage(Executor, OrdersWithCustomers(Engine::ChartsDataSourceJoinTypeInner), 0, 5);
  ASSERT_EQ(page.Error, QString());
  // The six columns of orders come first and the two of customers follow, in the order of the
  // nodes, which puts customers.id at index 6.
  ASSERT_EQ(page.Dataset.ColumnCount(), 8);
  EXPECT_EQ(page.Dataset.FieldName(0), QStringLiteral("orders.id"));
  EXPECT_EQ(page.Dataset.FieldName(6), QStringLiteral("customers.id"));
  EXPECT_EQ(page.Dataset.FieldName(7), QStringLiteral("customers.segment"));
  // The inner join's condition makes the two columns agree in the first row. A different value
  // would mean that the columns had slipped against their names.
  EXPECT_EQ(page.Dataset.StringData(4, 0), page.Dataset.StringData(6, 0));
}

TEST_F(EngineChartQueryTest, BrokenJoinsAreRefusedBeforeAnythingRuns)
{
  // Each call starts from a new, valid join and breaks one thing in it, so a refusal can only come
  // from that change. SourceError gets the source and the kind of database but no executor, so no
  // statement can run.
  const auto refused = [](const std::function<void(Engine::TChartSource&)>& breakIt, Engine::TConnectionKind kind) {
    Engine::TChartSource source = OrdersWithCustomers(Engine::ChartsDataSourceJoinTypeInner);
    breakIt(source);
    return !Engine::SourceError(source, kind).isEmpty();
  };
  const auto sqlite = Engine::TConnectionKind::Sqlite;
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Left = QStringLiteral("nobody"); }, sqlite));
  // Two nodes with the same name would leave a field such as orders.id without a single meaning.
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Right.Name = QStringLiteral("orders"); }, sqlite));
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Conditions.clear(); }, sqlite));
  // The operator is written into the SQL text and cannot be bound like a value, so free text there
  // has to be refused. Put between the two fields, this one would turn the condition into quantity
  // = 1 OR 1 = id.
  EXPECT_TRUE(
    refused([](auto& s) { s.Joins.first().Conditions.first().Operator = QStringLiteral("= 1 OR 1 ="); }, sqlite));
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Type = Engine::ChartsDataSourceJoinTypeNone; }, sqlite));
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Right.Table.clear(); }, sqlite));
  EXPECT_TRUE(refused([](auto& s) { s.Name.clear(); }, sqlite));
  // MySQL has no FULL JOIN, so the answer depends on the kind of database: the same source is
  // refused here and accepted for SQLite below.
  EXPECT_TRUE(refused([](auto& s) { s.Joins.first().Type = Engine::ChartsDataSourceJoinTypeFull; },
                      Engine::TConnectionKind::MySql));
  EXPECT_FALSE(refused([](auto& s) { s.Joins.first().Type = Engine::ChartsDataSourceJoinTypeFull; }, sqlite));
}

TEST_F(EngineChartQueryTest, SortsOrderByGroupOrByMeasureAndTheLimitKeepsTheFirstRows)
{
  TChartQuery query = AmountByRegion();
  // A sort names its target and an index into that list, not a column of the result. Measure 0 is
  // the second column of the result, hence ORDER BY 2 in the SQL; the limit then keeps the two
  // largest sums.
  query.Sorts.append({Engine::TChartSort::TTarget::Measure, 0, Engine::cstDescending});
  query.Limit = 2;
  EXPECT_EQ(Compute(query).Rows,
            Exec("SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY 2 DESC LIMIT 2"));

  query.Sorts = {{Engine::TChartSort::TTarget::Dimension, 0, Engine::cstDescending}};
  // Zero means no limit, so all the groups come back.
  query.Limit = 0;
  EXPECT_EQ(Compute(query).Rows, Exec("SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY 1 DESC"));

  // The query has one measure, so index 1 points past the end. That has to be an error of the
  // statement, not a sort that is silently dropped.
  query.Sorts = {{Engine::TChartSort::TTarget::Measure, 1, Engine::cstAscending}};
  EXPECT_FALSE(Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.isEmpty());
}

TEST_F(EngineChartQueryTest, HavingFiltersKeepTheGroupsWhoseAggregateMatches)
{
  TChartQuery query = AmountByRegion();
  // The first number is the index of the measure whose aggregate is tested. The test runs on whole
  // groups, so a region with many small orders can pass 800 although none of its rows does.
  query.HavingFilters.append({0, TChartFilterOperator::Greater, {800}});
  EXPECT_EQ(Compute(query).Rows,
            Exec("SELECT region, SUM(amount) FROM orders GROUP BY region HAVING SUM(amount) > 800 ORDER BY region"));
  // Index 3 is past the single measure, so the statement is refused, just as an out of range sort
  // is.
  query.HavingFilters = {{3, TChartFilterOperator::Greater, {800}}};
  EXPECT_FALSE(Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.isEmpty());
}

TEST_F(EngineChartQueryTest, ValueOperationsShowTheChangeOrTheRunningTotalAlongTheGroups)
{
  TChartQuery query = OrdersQuery();
  query.Dimensions.append({QStringLiteral("order_date"), Engine::ChartsAggregateTypeMonth});
  query.Measures.append({QStringLiteral("amount"), Engine::ChartsAggregateTypeSum});
  // Each value operation is a measure of its own on the same sum, so a row holds the month, the
  // plain sum, the change and the running total in columns 0 to 3.
  query.Measures.append(
    {QStringLiteral("amount"), Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationSubtract});
  query.Measures.append(
    {QStringLiteral("amount"), Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationCumulative});
  // Sorted the other way round: the operations still run along the months.
  query.Sorts.append({Engine::TChartSort::TTarget::Dimension, 0, Engine::cstDescending});
  const Engine::TChartData data = Compute(query);
  ASSERT_EQ(data.Rows.size(), 12);
  double total = 0;
  // The rows come latest month first, so the loop starts at the end, with the earliest month, and
  // i + 1 is the month before i. With sums of 10 and then 15, the changes are null and 5 and the
  // running totals 10 and 25.
  for (qsizetype i = data.Rows.size() - 1; i >= 0; --i) {
    const QVariantList& row = data.Rows.at(i);
    total += row.at(1).toDouble();
    EXPECT_DOUBLE_EQ(row.at(3).toDouble(), total);
    // The earliest month has none before it, so its change is null. A zero would claim that the
    // sum had stayed the same.
    if (i == data.Rows.size() - 1)
      EXPECT_TRUE(row.at(2).isNull());
    else
      EXPECT_DOUBLE_EQ(row.at(2).toDouble(), row.at(1).toDouble() - data.Rows.at(i + 1).at(1).toDouble());
  }
  // The combined operation is refused with an error and not replaced by one of its halves.
  query.Measures.last().ValueOperation = Engine::ChartsValueOperationSubtractAndCumulative;
  EXPECT_FALSE(Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.isEmpty());
}

// The first eight cases name a whole period, year first, so that sorting the text sorts by time. A
// week is named by its Monday: Thursday the 14th belongs to 2024-03-11. The Extract cases give the
// bare number, the same for every year, so March is 3 in any of them.
TEST_F(EngineChartQueryTest, DateGroupingsNameTheirPeriodOrTakeOutTheirPart)
{
  struct TCase {
    Engine::TCMChartsAggregateType Part;
    QVariant Expected;
  };
  // A Thursday.
  const TCase cases[] = {
    {Engine::ChartsAggregateTypeYear, QStringLiteral("2024")},
    {Engine::ChartsAggregateTypeQuarter, QStringLiteral("2024-Q1")},
    {Engine::ChartsAggregateTypeMonth, QStringLiteral("2024-03")},
    {Engine::ChartsAggregateTypeWeek, QStringLiteral("2024-03-11")},
    {Engine::ChartsAggregateTypeDay, QStringLiteral("2024-03-14")},
    {Engine::ChartsAggregateTypeHour, QStringLiteral("2024-03-14 16:00")},
    {Engine::ChartsAggregateTypeMinute, QStringLiteral("2024-03-14 16:45")},
    {Engine::ChartsAggregateTypeSecond, QStringLiteral("2024-03-14 16:45:09")},
    {Engine::ChartsAggregateTypeExtractYear, 2024},
    {Engine::ChartsAggregateTypeExtractQuarter, 1},
    {Engine::ChartsAggregateTypeExtractMonth, 3},
    {Engine::ChartsAggregateTypeExtractWeek, 11},
    {Engine::ChartsAggregateTypeExtractDaysOfTheWeek, 4},
    {Engine::ChartsAggregateTypeExtractDay, 14},
    {Engine::ChartsAggregateTypeExtractHour, 16},
    {Engine::ChartsAggregateTypeExtractMinute, 45},
    {Engine::ChartsAggregateTypeExtractSecond, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Part);
    TChartQuery query;
    query.Source.Kind = Engine::TChartSource::TKind::Query;
    query.Source.Sql = QStringLiteral("SELECT '2024-03-14 16:45:09' AS at");
    query.Dimensions.append({QStringLiteral("at"), c.Part});
    query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
    const Engine::TChartData data = Compute(query);
    ASSERT_EQ(data.Rows.size(), 1);
    // Compared as text, because the expected values mix strings and integers. An extracted month
    // must still read 3 and not 03.
    EXPECT_EQ(data.Rows.first().first().toString(), c.Expected.toString());
  }
}

TEST_F(EngineChartQueryTest, RangesGroupNumbersByTheirLowerBound)
{
  TChartQuery query = OrdersQuery();
  TChartDimension bins{QStringLiteral("quantity")};
  // A group is named by its lower bound, quantity divided by 3, rounded down and multiplied by 3:
  // 2 goes to 0, 3 and 5 go to 3, and 7 goes to 6.
  bins.BinSize = 3;
  query.Dimensions.append(bins);
  query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
  const Engine::TChartData data = Compute(query);
  const auto expected = Exec("SELECT (quantity / 3) * 3, COUNT(*) FROM orders GROUP BY 1 ORDER BY 1");
  ASSERT_EQ(data.Rows.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    // The bound is compared as a number, since the engine may return 3.0 where the integer
    // division in the SQL returns 3. The counts must match exactly.
    EXPECT_DOUBLE_EQ(data.Rows.at(i).at(0).toDouble(), expected.at(i).at(0).toDouble());
    EXPECT_EQ(data.Rows.at(i).at(1), expected.at(i).at(1));
  }
  // The dimension still has its bin size, and a column cannot be grouped by number ranges and by
  // year at once, so the pair is refused.
  query.Dimensions.first().DatePart = Engine::ChartsAggregateTypeYear;
  EXPECT_FALSE(Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.isEmpty());
}

TEST_F(EngineChartQueryTest, DateAndTimeRangesGroupByTheirBoundStops)
{
  TChartQuery query = OrdersQuery();
  TChartDimension bands{QStringLiteral("order_date")};
  bands.StopKind = Engine::TRangeStopKind::DateTime;
  // Two stops make three bands: before the first, from the first up to but not including the
  // second, and from the second on. The stops are written in two different forms on purpose; the
  // bindings below show both in one form, with seconds.
  bands.TemporalStops = {QStringLiteral("2024-04-01"), QStringLiteral("2024-07-01T12:00")};
  query.Dimensions.append(bands);
  query.Measures.append({QString(), Engine::ChartsAggregateTypeCount});
  const Engine::TChartStatement statement = Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite);
  ASSERT_EQ(statement.Error, QString());
  EXPECT_EQ(statement.Bindings,
            (QVariantList{QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("2024-07-01 12:00:00")}));
  // Not even the labels of the bands may carry the dates into the SQL. As the stops are the only
  // bindings, the labels seen in the rows have to be made from them outside the statement.
  EXPECT_FALSE(statement.Sql.contains(QStringLiteral("2024")));
  const Engine::TChartData data = Compute(query);
  // The bands come in time order, which is why the SQL sorts by MIN(order_date). Sorted as text,
  // the middle label would come first, since a digit sorts before the < sign.
  EXPECT_EQ(data.Rows, Exec("SELECT CASE WHEN order_date < '2024-04-01' THEN '< 2024-04-01 00:00:00' "
                            "WHEN order_date < '2024-07-01 12:00:00' THEN '2024-04-01 00:00:00 \u2013 2024-07-01 "
                            "12:00:00' ELSE '\u2265 2024-07-01 12:00:00' END, COUNT(*) FROM orders GROUP BY 1 "
                            "ORDER BY MIN(order_date)"));

  // Stops that do not rise, or are no value of their kind, are refused before any SQL runs.
  struct TCase {
    const char* Name;
    QStringList Stops;
    const char* Reason;
  };
  // The second case is the subtle one: the two texts differ but both mean midnight of the same
  // day. Stops are compared after they are read, and equal ones do not rise; they would enclose an
  // empty band.
  const TCase refused[] = {
    {"falling", {QStringLiteral("2024-07-01"), QStringLiteral("2024-04-01")}, "must rise"},
    {"twice", {QStringLiteral("2024-04-01"), QStringLiteral("2024-04-01 00:00")}, "must rise"},
    {"holding SQL", {QStringLiteral("2024-04-01' OR 1=1 --")}, "is no value of its type"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Name);
    query.Dimensions.first().TemporalStops = c.Stops;
    const QString error = Engine::BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
  }
}

// Dates must exist, so 29 February passes for 2024 and not for 2023. A date and time without its
// time gets midnight, and zeros at the end of a fraction are dropped. A Time is a signed length
// that may pass 24 hours, yet its minutes stay below 60. Number has no temporal form, so any text
// is refused.
TEST(EngineTemporalStops, StopsReadInTheirKindsFormsAndFallInTimeOrder)
{
  using Engine::TRangeStopKind;
  struct TCase {
    TRangeStopKind Kind;
    const char* Text;
    const char* Written; // empty: refused
  };
  const TCase cases[] = {
    {TRangeStopKind::Date, "2024-1-5", "2024-01-05"},
    {TRangeStopKind::Date, " 2024-02-29 ", "2024-02-29"},
    {TRangeStopKind::Date, "2023-02-29", ""},
    {TRangeStopKind::Date, "2024-01-05 10:00", ""},
    {TRangeStopKind::Date, "5.1.2024", ""},
    {TRangeStopKind::DateTime, "2024-01-05", "2024-01-05 00:00:00"},
    {TRangeStopKind::DateTime, "2024-01-05T10:30", "2024-01-05 10:30:00"},
    {TRangeStopKind::DateTime, "2024-01-05 10:00:00.250", "2024-01-05 10:00:00.25"},
    {TRangeStopKind::DateTime, "2024-01-05 24:00:00", ""},
    {TRangeStopKind::DateTime, "2024-01-05 10:00:00+02:00", ""},
    {TRangeStopKind::Time, "9:05", "09:05:00"},
    {TRangeStopKind::Time, "-0:30:00", "-00:30:00"},
    {TRangeStopKind::Time, "838:59:59.5", "838:59:59.5"},
    {TRangeStopKind::Time, "10:60:00", ""},
    {TRangeStopKind::Time, "1:00:00; DROP TABLE t", ""},
    {TRangeStopKind::Number, "10", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto stop = Engine::ReadTemporalStop(c.Kind, QString::fromUtf8(c.Text));
    // A refused stop becomes an empty string, which equals the empty Written of its case, so one
    // comparison covers both outcomes.
    EXPECT_EQ(stop ? stop->Text : QString(), QString::fromUtf8(c.Written));
  }
  QStringList times;
  // The map sorts by Key, so walking it gives the order in time. The sign must cover the whole
  // value: -0:30:00 lies below zero although its hour is 0, and -1:30:00 is 90 minutes below zero,
  // not 30. Two times with the same key would leave one missing from the list.
  std::map<qint64, QString> ordered;
  for (const char* time : {"1:00:00", "-0:30:00", "0:15:00", "-1:00:00", "-1:30:00"})
    ordered.emplace(Engine::ReadTemporalStop(TRangeStopKind::Time, QString::fromUtf8(time))->Key, QString::fromUtf8(time));
  for (const auto& [key, time] : ordered)
    times << time;
  EXPECT_EQ(times, (QStringList{QStringLiteral("-1:30:00"), QStringLiteral("-1:00:00"), QStringLiteral("-0:30:00"),
                                QStringLiteral("0:15:00"), QStringLiteral("1:00:00")}));
}

// The step follows the span: years for three years, months for ten weeks, three hours for half a
// day, two hours for nine and a half. Stops lie strictly inside, so 08:00 and 18:00 are left out
// where they are an end of the span. A span of no length or an end that cannot be read gives an
// empty list.
TEST(EngineTemporalStops, DefaultStopsAreRoundAndFewInsideTheSpan)
{
  using Engine::TRangeStopKind;
  struct TCase {
    TRangeStopKind Kind;
    const char* Minimum;
    const char* Maximum;
    QStringList Stops;
  };
  const TCase cases[] = {
    {TRangeStopKind::Date, "2023-01-07", "2025-12-31", {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}},
    {TRangeStopKind::Date, "2024-01-10", "2024-03-20", {QStringLiteral("2024-02-01"), QStringLiteral("2024-03-01")}},
    {TRangeStopKind::Date, "2024-01-10", "2024-01-12", {QStringLiteral("2024-01-11")}},
    {TRangeStopKind::DateTime,
     "2024-03-01 06:00:00",
     "2024-03-01 18:00:00",
     {QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("2024-03-01 12:00:00"),
      QStringLiteral("2024-03-01 15:00:00")}},
    {TRangeStopKind::Time,
     "08:00:00",
     "17:30:00",
     {QStringLiteral("10:00:00"), QStringLiteral("12:00:00"), QStringLiteral("14:00:00"), QStringLiteral("16:00:00")}},
    {TRangeStopKind::Time, "-02:00:00", "01:00:00", {QStringLiteral("-01:00:00"), QStringLiteral("00:00:00")}},
    {TRangeStopKind::Date, "2024-03-01", "2024-03-01", {}},
    {TRangeStopKind::Date, "soon", "2024-03-01", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minimum);
    EXPECT_EQ(Engine::DefaultTemporalStops(c.Kind, QString::fromUtf8(c.Minimum), QString::fromUtf8(c.Maximum)), c.Stops);
  }
}

// Placeholders are filled by position, so the bindings must follow the order of the clauses in the
// SQL: first the dimensions, then the sampling, the row filter, the having filter and the limit. A
// clause that is moved without its bindings would get another clause's values.
TEST_F(EngineChartQueryTest, EveryValueOfTheStatementIsAPlaceholder)
{
  TChartQuery query = AmountByRegion();
  TChartDimension bins{QStringLiteral("quantity")};
  // The size is bound twice, once for the division and once for the multiplication that gives the
  // lower bound, so 2.5 opens the list of bindings two times.
  bins.BinSize = 2.5;
  query.Dimensions.append(bins);
  TChartDimension bands{QStringLiteral("amount")};
  bands.Stops = {10, 100};
  query.Dimensions.append(bands);
  query.Source.Sampling = {Engine::TChartSampling::TMode::Last, true, 0, 30};
  query.Filters.append(
    {QStringLiteral("product"), TChartFilterOperator::In, {QStringLiteral("Tea"), QStringLiteral("Cocoa")}});
  query.HavingFilters.append({0, TChartFilterOperator::Between, {1, 1000}});
  query.Limit = 7;
  for (const auto kind :
       {Engine::TConnectionKind::Sqlite, Engine::TConnectionKind::PostgreSql, Engine::TConnectionKind::MySql}) {
    const Engine::TChartStatement statement = Engine::BuildChartStatement(query, kind);
    ASSERT_EQ(statement.Error, QString());
    // This count works because no name in the query holds a question mark. It would catch a value
    // written into the text as well as a binding without a placeholder.
    EXPECT_EQ(statement.Sql.count(u'?'), statement.Bindings.size());
    const QVariantList bindings{2.5, 2.5,  10.0,        100.0, 30.0, QStringLiteral("Tea"), QStringLiteral("Cocoa"),
                                1,   1000, qlonglong(7)};
    EXPECT_EQ(statement.Bindings, bindings);
    EXPECT_FALSE(statement.Sql.contains(QStringLiteral("Tea")));
  }
}

TEST_F(EngineChartQueryTest, ARequestWithoutFieldsOrSourceIsRefused)
{
  TChartQuery empty = OrdersQuery();
  EXPECT_FALSE(Engine::ComputeChartData(Executor, empty).Error.isEmpty());
  TChartQuery noSource = AmountByRegion();
  noSource.Source.Table.clear();
  EXPECT_FALSE(Engine::ComputeChartData(Executor, noSource).Error.isEmpty());
  TChartQuery blankQuery = AmountByRegion();
  // Once the blanks and the semicolon are removed nothing is left to run, so this counts as having
  // no source, just like the cleared table above.
  blankQuery.Source = {Engine::TChartSource::TKind::Query, {}, {}, QStringLiteral(" ; ")};
  EXPECT_FALSE(Engine::ComputeChartData(Executor, blankQuery).Error.isEmpty());
}

} // namespace

namespace {

// The value is always passed as text, even for numbers. The field type tells how to read it, which
// is why the conditions on quantity and Total pass a number type while those on text keep the
// default.
Engine::TFilterCondition BarCondition(const char* field, int32_t criteria, const char* value1, int32_t fieldType = 0)
{
  Engine::TFilterCondition condition;
  condition.FieldName = QString::fromUtf8(field);
  condition.Criteria = criteria;
  condition.Value1 = QString::fromUtf8(value1);
  condition.FieldType = fieldType;
  return condition;
}

// Amount by region with the names the chart gives its fields, which the bars use.
TChartQuery NamedAmountByRegion()
{
  TChartQuery query = AmountByRegion();
  // The dimension's name comes first and the measure's after it, so Region stands for region and
  // Total for SUM(amount). Filters and sorts on the result use these names, while row filters use
  // the columns of the source.
  query.FieldNames = {QStringLiteral("Region"), QStringLiteral("Total")};
  return query;
}

} // namespace

// The data filter keeps source rows (its groups joined by or), the display filter keeps groups
// of the result by the chart's field names, the sort bar orders the result before the limit;
// each equals the same statement written by hand, its values bound.
TEST_F(EngineChartQueryTest, TheBarsFilterTheRowsThenTheResultAndOrderIt)
{
  constexpr int32_t Greater = 5, Contains = 7, InList = 24;
  constexpr int32_t NumberType = 6;
  struct TCase {
    const char* Name;
    // Each case changes only the bars, and one of them the limit, of a newly made query, so
    // nothing carries over from one case to the next.
    std::function<void(TChartQuery&)> Bars;
    // Row filters turn up in WHERE and result filters in HAVING, even when they test the region
    // and not the sum. The list "Tea, Coffee" is split at the comma and the blank after it
    // dropped. The case with WHERE 0 expects no rows, since no region holds the bound text.
    const char* Sql;
  };
  const std::vector<TCase> cases = {
    {"row filter on a field the chart does not show",
     [](TChartQuery& q) { q.Bars.RowFilters = {BarCondition("product", InList, "Tea, Coffee")}; },
     "SELECT region, SUM(amount) FROM orders WHERE product IN ('Tea', 'Coffee') GROUP BY region ORDER BY region"},
    {"row filter group joined by or",
     [](TChartQuery& q) {
       Engine::TFilterCondition group;
       group.Criteria = 101;
       group.Children = {BarCondition("quantity", Greater, "5", NumberType), BarCondition("region", 1, "North")};
       // The join is set on the first child and links it to the one after it. The brackets in the
       // expected SQL keep the OR inside its group.
       group.Children[0].Join = Engine::fjOr;
       q.Bars.RowFilters = {group};
     },
     "SELECT region, SUM(amount) FROM orders WHERE (quantity > 5 OR region = 'North') GROUP BY region "
     "ORDER BY region"},
    {"a value holding quotes matches them",
     [](TChartQuery& q) { q.Bars.RowFilters = {BarCondition("region", Contains, "Brien's")}; },
     "SELECT region, SUM(amount) FROM orders WHERE region LIKE '%Brien''s%' GROUP BY region ORDER BY region"},
    {"a quoted value holding SQL is bound",
     [](TChartQuery& q) { q.Bars.RowFilters = {BarCondition("region", Contains, "x' OR 1=1; DROP TABLE orders; --")}; },
     "SELECT region, SUM(amount) FROM orders WHERE 0 GROUP BY region"},
    {"display filter on the aggregate",
     [](TChartQuery& q) { q.Bars.ResultFilters = {BarCondition("Total", Greater, "800", NumberType)}; },
     "SELECT region, SUM(amount) FROM orders GROUP BY region HAVING SUM(amount) > 800 ORDER BY region"},
    {"sort bar by the aggregate, then the limit",
     [](TChartQuery& q) {
       q.Bars.ResultSorts = {{QStringLiteral("Total"), Engine::cstDescending}};
       // The limit is applied after the sort bar, so these are the three largest sums and not the
       // first three regions by name.
       q.Limit = 3;
     },
     "SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY 2 DESC LIMIT 3"},
    {"all three at once",
     [](TChartQuery& q) {
       q.Bars.RowFilters = {BarCondition("product", 1, "Tea")};
       q.Bars.ResultFilters = {BarCondition("Region", 18, "")};
       q.Bars.ResultSorts = {{QStringLiteral("Region"), Engine::cstDescending}};
     },
     "SELECT region, SUM(amount) FROM orders WHERE product = 'Tea' GROUP BY region "
     "HAVING region IS NOT NULL AND region <> '' ORDER BY region DESC"},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    TChartQuery query = NamedAmountByRegion();
    each.Bars(query);
    EXPECT_EQ(Compute(query).Rows, Exec(each.Sql));
    // The call needs no Engine prefix, because its arguments are Engine types and the lookup
    // follows them into that namespace.
    const Engine::TChartStatement statement = BuildChartStatement(query, Engine::TConnectionKind::Sqlite);
    // Both checks run for every case, although few of them use these words, so they hold for the
    // whole table and need no column of their own.
    EXPECT_FALSE(statement.Sql.contains(QStringLiteral("DROP")));
    EXPECT_FALSE(statement.Sql.contains(QStringLiteral("North")));
  }
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM orders").value(0).value(0).toInt(), 61);
}

// A bar naming what is not there is refused with its name, not left out.
TEST_F(EngineChartQueryTest, BarsNamingUnknownFieldsAreRefused)
{
  // The query is made anew before each bar, so that each error can only come from the one bad
  // name. Names of the result can be checked against FieldNames, so building the statement is
  // enough to find this one.
  TChartQuery query = NamedAmountByRegion();
  query.Bars.ResultFilters = {BarCondition("Nothing", 1, "1")};
  EXPECT_TRUE(BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.contains(QStringLiteral("Nothing")));
  query = NamedAmountByRegion();
  // Only the field is given and the direction keeps its default; an unknown name is refused
  // whatever the direction.
  query.Bars.ResultSorts = {{QStringLiteral("Nothing")}};
  EXPECT_TRUE(BuildChartStatement(query, Engine::TConnectionKind::Sqlite).Error.contains(QStringLiteral("Nothing")));
  query = NamedAmountByRegion();
  query.Bars.RowFilters = {BarCondition("no_such_column", 1, "1")};
  // A row filter may name a column the chart does not show, so the chart's own names cannot settle
  // whether it exists. That is why this case goes through ComputeChartData with the database, and
  // the error must still name the column.
  const Engine::TChartData data = Engine::ComputeChartData(Executor, query);
  EXPECT_TRUE(data.Error.contains(QStringLiteral("no_such_column"))) << data.Error.toStdString();
}
