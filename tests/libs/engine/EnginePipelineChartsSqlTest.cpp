// Charts on a collection file give the data the same chart gives in SQL over the same rows: the
// orders table is written out as a collection (dates as dates, the null region left out, the
// null amount null) and each chart definition runs on both. SQLite has no date type, so dates
// are compared as the text SQLite keeps them in. The rules that
// follow the document store instead (sums over nulls, negated filters and nulls) are checked
// on their own.
#include "query/EnginePipelineCharts.h"
#include "sql/EngineFilterCriteria.h"
#include "OrdersDatabase.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

using namespace Qt::StringLiterals;
using Engine::TChartFilterOperator;
using Engine::TChartQuery;

// Holds the two sides of each comparison: the orders table that OrdersDatabase sets up, and a JSON
// twin of it that SetUp writes to the same folder. A test builds one query, runs it on the table
// with ComputeChartData and on the twin with OnCollection, and compares both through Comparable.
// The twin must follow the table: a column that SetUp does not export cannot be charted on the
// collection side.
class PipelineChartsAgainstSql : public OrdersDatabase {
protected:
  void SetUp() override
  {
    OrdersDatabase::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the export would go on over a database that was never set up.
    if (HasFatalFailure())
      return;
    QJsonArray documents;
    // The documents are written in id order, which gives the first and last documents of the file
    // a fixed meaning; the sampling test compares them with the first and last rows of the table.
    for (const QVariantList& row : Exec("SELECT id, region, product, order_date, quantity, amount FROM orders ORDER BY id")) {
      // The indexes follow the SELECT list: 0 id, 1 region, 2 product, 3 order_date, 4 quantity, 5
      // amount. A change to that list has to be carried into every index here. A default
      // QJsonValue is JSON null, so a null amount is a field that exists and holds null.
      QJsonObject document{{u"_id"_s, row[0].toLongLong()},
                           {u"product"_s, row[2].toString()},
                           {u"quantity"_s, row[4].toLongLong()},
                           {u"amount"_s, row[5].isNull() ? QJsonValue() : QJsonValue(row[5].toDouble())}};
      // A null region leaves no field at all, unlike the null amount, so the collection has both
      // ways a document can lack a value and the charts have to treat both as SQL treats NULL.
      if (!row[1].isNull())
        document.insert(u"region"_s, row[1].toString());
      // The text carries no zone, so the parsed value counts as local time. That does no harm, as
      // its date and time are written out separately with a Z behind them: "2024-06-01 08:00:00"
      // becomes "2024-06-01T08:00:00Z" with no shift by the machine's zone.
      const QDateTime date = QDateTime::fromString(row[3].toString(), u"yyyy-MM-dd HH:mm:ss"_s);
      document.insert(u"order_date"_s,
                      QJsonObject{{u"$date"_s, date.date().toString(Qt::ISODate) + u'T' +
                                                 date.time().toString(Qt::ISODate) + u'Z'}});
      documents.append(document);
    }
    // The file's base name is how a query finds the collection: OrdersQuery asks for the table
    // "orders", and the same name leads to orders.json on the collection side.
    QFile file(FFolder.filePath(u"orders.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QFile's destructor flushes and closes the file when SetUp ends, before the test body reads
    // it.
    file.write(QJsonDocument(documents).toJson());
  }

  Engine::TChartData OnCollection(TChartQuery query) const
  {
    // The query is taken by value, so turning its source into a pipeline changes this copy and the
    // caller can still run its own on the table. The table name set by OrdersQuery stays in the
    // copy and names the collection.
    query.Source.Kind = Engine::TChartNodeKind::Pipeline;
    query.Source.DataSource = u"Orders"_s;
    return Engine::ComputePipelineChartData(query, FFolder.path());
  }

  // Rows as texts both sides can be compared by: nulls of any type alike, numbers by value (to
  // twelve digits, as sums of fractions may differ in their last bit), dates as SQLite's text.
  static QStringList Comparable(const QList<QVariantList>& rows)
  {
    // Rows and their values keep their order, so comparing two such lists also checks sorting. A
    // row of North, 150.5 and a null becomes "North | 150.5 | (null)".
    QStringList out;
    for (const QVariantList& row : rows) {
      QStringList values;
      for (const QVariant& value : row) {
        const int type = value.metaType().id();
        // Null is tested before the type because a null can carry a type: a null double would
        // otherwise be converted to 0 and pass for a real zero, the very difference the last
        // comparison of sums is about.
        if (value.isNull())
          values.append(u"(null)"_s);
        else if (type == QMetaType::QDateTime)
          values.append(value.toDateTime().toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        else if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double)
          values.append(QString::number(value.toDouble(), 'g', 12));
        else
          values.append(value.toString());
      }
      out.append(values.join(u" | "_s));
    }
    return out;
  }
};

// Shorthand for a chart on the orders table. A result row holds the dimensions' values first and
// the measures' after them, so with no dimensions the first value is the first measure. Everything
// not set here, such as sorts, limit, bars and sampling, keeps its default until a test fills it
// in.
TChartQuery OrdersQuery(std::initializer_list<Engine::TChartDimension> dimensions,
                   std::initializer_list<Engine::TChartMeasure> measures,
                   std::initializer_list<Engine::TChartFilter> filters = {})
{
  TChartQuery query;
  query.Source.Table = u"orders"_s;
  query.Dimensions = dimensions;
  query.Measures = measures;
  query.Filters = filters;
  return query;
}

TEST_F(PipelineChartsAgainstSql, TheSameChartOverTheSameRowsGivesTheSameData)
{
  const auto date = u"order_date"_s;
  // A count without a field counts rows. The first case sets it beside a count of amount, which
  // leaves the null amount out, so the two may differ for the same product.
  const Engine::TChartMeasure rows{QString(), Engine::ChartsAggregateTypeCount};
  // The name goes into SCOPED_TRACE, as a failing comparison inside the loop would otherwise not
  // tell which chart it came from.
  struct TCase {
    const char* Name;
    TChartQuery Query;
  };
  // In a dimension's braces the field and its aggregate are followed by a bin width, a list of
  // number stops, a list of text stops and the kind of those texts. A width of 50 makes even bins,
  // while a width of 0 with the stops 50, 100 and 150.5 makes ranges of uneven size. In a
  // measure's braces the third value is the operation applied to the aggregated values. The
  // apostrophe in O'Brien's is there because it would end a quoted SQL text early if it were not
  // handled.
  const TCase cases[] = {
    {"every aggregate, nulls left out",
     OrdersQuery({{u"product"_s}},
            {rows,
             {u"amount"_s, Engine::ChartsAggregateTypeCount},
             {u"region"_s, Engine::ChartsAggregateTypeCountDistinct},
             {u"quantity"_s, Engine::ChartsAggregateTypeSum},
             {u"amount"_s, Engine::ChartsAggregateTypeAverage},
             {u"amount"_s, Engine::ChartsAggregateTypeMax},
             {date, Engine::ChartsAggregateTypeMin},
             {u"region"_s, Engine::ChartsAggregateTypeFirst},
             {date, Engine::ChartsAggregateTypeLast}})},
    {"day of the week from 0 for Sunday", OrdersQuery({{date, Engine::ChartsAggregateTypeExtractDaysOfTheWeek}}, {rows})},
    {"year as a period", OrdersQuery({{date, Engine::ChartsAggregateTypeYear}}, {rows})},
    {"parts of a date",
     OrdersQuery({{date, Engine::ChartsAggregateTypeExtractMonth}, {date, Engine::ChartsAggregateTypeExtractHour}},
            {{u"quantity"_s, Engine::ChartsAggregateTypeSum}})},
    {"day, minute and second", OrdersQuery({{date, Engine::ChartsAggregateTypeExtractDay},
                                        {date, Engine::ChartsAggregateTypeExtractMinute},
                                        {date, Engine::ChartsAggregateTypeExtractSecond}},
                                       {rows})},
    {"bins of a number with its null", OrdersQuery({{u"amount"_s, Engine::ChartsAggregateTypeNone, 50}}, {rows})},
    {"a date given as text", OrdersQuery({{u"region"_s}}, {rows}, {{date, TChartFilterOperator::GreaterOrEqual, {u"2024-06-01"_s}}})},
    {"a date-time given as text",
     OrdersQuery({{u"product"_s}}, {rows}, {{date, TChartFilterOperator::Equal, {u"2024-06-01 08:00:00"_s}}})},
    {"dates between texts",
     OrdersQuery({{u"product"_s}}, {rows},
            {{date, TChartFilterOperator::Between, {u"2024-03-01"_s, u"2024-06-30 23:59:59"_s}},
             {date, TChartFilterOperator::Less, {u"2024-06-15"_s}}})},
    {"numbers, lists and texts",
     OrdersQuery({{u"region"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeSum}},
            {{u"amount"_s, TChartFilterOperator::Greater, {100}},
             {u"product"_s, TChartFilterOperator::Contains, {u"co"_s}},
             {u"region"_s, TChartFilterOperator::In, {u"North"_s, u"South"_s, u"O'Brien's"_s}}})},
    {"a number given as text", OrdersQuery({{u"product"_s}}, {rows}, {{u"quantity"_s, TChartFilterOperator::LessOrEqual, {u"3"_s}}})},
    {"null tests", OrdersQuery({{u"product"_s}}, {rows}, {{u"region"_s, TChartFilterOperator::IsNull, {}}})},
    {"quarters and months as periods",
     OrdersQuery({{date, Engine::ChartsAggregateTypeQuarter}, {date, Engine::ChartsAggregateTypeMonth}}, {rows})},
    {"weeks by their Monday and days", OrdersQuery({{date, Engine::ChartsAggregateTypeWeek}, {date, Engine::ChartsAggregateTypeDay}}, {rows})},
    {"hours, minutes and seconds as periods",
     OrdersQuery({{date, Engine::ChartsAggregateTypeHour}, {date, Engine::ChartsAggregateTypeMinute},
                  {date, Engine::ChartsAggregateTypeSecond}},
                 {rows})},
    {"the quarter and the week from the first Monday as numbers",
     OrdersQuery({{date, Engine::ChartsAggregateTypeExtractQuarter}, {date, Engine::ChartsAggregateTypeExtractWeek}}, {rows})},
    {"number ranges with the null", OrdersQuery({{u"amount"_s, Engine::ChartsAggregateTypeNone, 0, {50.0, 100.0, 150.5}}}, {rows})},
    {"date ranges", OrdersQuery({{date, Engine::ChartsAggregateTypeNone, 0, {}, {u"2024-03-01"_s, u"2024-07-15"_s}, Engine::TRangeStopKind::Date}}, {rows})},
    {"date-time ranges",
     OrdersQuery({{date, Engine::ChartsAggregateTypeNone, 0, {}, {u"2024-06-01 08:00:00"_s, u"2024-09-09 09:15:30"_s},
                   Engine::TRangeStopKind::DateTime}},
                 {rows})},
    {"medians of odd and even groups, nulls left out",
     OrdersQuery({{u"region"_s}, {u"product"_s}},
                 {{u"amount"_s, Engine::ChartsAggregateTypeMedian}, {u"quantity"_s, Engine::ChartsAggregateTypeMedian}})},
    {"differences and running sums in the dimensions' order",
     OrdersQuery({{u"region"_s}, {date, Engine::ChartsAggregateTypeQuarter}},
                 {{u"amount"_s, Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationSubtract},
                  {u"quantity"_s, Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationCumulative},
                  {u"amount"_s, Engine::ChartsAggregateTypeMax, Engine::ChartsValueOperationCumulative}},
                 {{u"region"_s, TChartFilterOperator::IsNotNull, {}}})},
    {"running sums from a null on",
     OrdersQuery({{u"region"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeMax, Engine::ChartsValueOperationCumulative},
                                   {u"amount"_s, Engine::ChartsAggregateTypeMin, Engine::ChartsValueOperationSubtract}})},
  };
  // SQL gives the reference. The ASSERTs end the whole test at the first chart that cannot be
  // computed, while a mere difference in the data is an EXPECT, so the remaining charts are still
  // compared.
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    const Engine::TChartData sql = Engine::ComputeChartData(Executor, each.Query);
    ASSERT_EQ(sql.Error, QString());
    // Two empty results would compare as equal and prove nothing, so each chart must give at least
    // one row.
    ASSERT_FALSE(sql.Rows.isEmpty());
    const Engine::TChartData pipeline = OnCollection(each.Query);
    ASSERT_EQ(pipeline.Error, QString());
    EXPECT_EQ(Comparable(pipeline.Rows), Comparable(sql.Rows));
  }

  // Groups kept by a having filter, ordered by a measure and cut to the first three.
  TChartQuery top = OrdersQuery({{u"region"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeSum}});
  // The leading 0 is the index of a measure, so the 500 is compared with a region's sum and not
  // with single amounts: a region with amounts of 300 and 250 stays, though neither row exceeds
  // 500.
  top.HavingFilters = {{0, TChartFilterOperator::Greater, {500}}};
  top.Sorts = {{Engine::TChartSort::TTarget::Measure, 0, Engine::cstDescending}};
  top.Limit = 3;
  EXPECT_EQ(Comparable(OnCollection(top).Rows), Comparable(Engine::ComputeChartData(Executor, top).Rows));

  // Value operations before the order and the limit: the running sums, largest first.
  TChartQuery running = OrdersQuery({{date, Engine::ChartsAggregateTypeMonth}},
                                    {{u"amount"_s, Engine::ChartsAggregateTypeSum, Engine::ChartsValueOperationSubtract}});
  // The measure is the Subtract operation over monthly sums, and the order of steps shows in its
  // values. Sums of 100, 300 and 200 in calendar order differ by 200 and -100; sorted first, as
  // 300, 200 and 100, they would differ by -100 and -100. Sorting or cutting before the operation
  // would therefore give other numbers, not just another order.
  running.HavingFilters = {{0, TChartFilterOperator::Greater, {150}}};
  running.Sorts = {{Engine::TChartSort::TTarget::Measure, 0, Engine::cstDescending}};
  running.Limit = 5;
  const Engine::TChartData runningSql = Engine::ComputeChartData(Executor, running);
  ASSERT_EQ(runningSql.Error, QString());
  EXPECT_EQ(Comparable(OnCollection(running).Rows), Comparable(runningSql.Rows));

  // Regions by their total over the products, largest first, each region's products in order.
  TChartQuery totals = OrdersQuery({{u"region"_s}, {u"product"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeSum}},
                                   {{u"region"_s, TChartFilterOperator::IsNotNull, {}}});
  // The two zeros that end the first sort, and that the second sort lacks, make the regions go by
  // a measure's total instead of by name. A region whose products sum to 100 and 300 comes before
  // one with a single product at 350, as 400 is more than 350, and its rows stay together.
  totals.Sorts = {{Engine::TChartSort::TTarget::Dimension, 0, Engine::cstDescending, 0, 0},
                  {Engine::TChartSort::TTarget::Dimension, 1, Engine::cstAscending}};
  const Engine::TChartData totalsSql = Engine::ComputeChartData(Executor, totals);
  ASSERT_EQ(totalsSql.Error, QString());
  EXPECT_EQ(Comparable(OnCollection(totals).Rows), Comparable(totalsSql.Rows));
}

// A condition of the chart's data filter bar as the bar holds it.
Engine::TFilterCondition BarCondition(const QString& field, int32_t criteria, const QString& value = {},
                                      const QString& second = {})
{
  // The values are texts whatever the field's type, so a number or a date has to be converted by
  // the side that filters. Join, Negate, Enable and FieldType keep their defaults here; tests that
  // need others set them on the returned condition.
  Engine::TFilterCondition condition;
  condition.FieldName = field;
  condition.Criteria = criteria;
  condition.Value1 = value;
  condition.Value2 = second;
  return condition;
}

// The filter and sort bars: each criterion of the data filter bar on the rows, bracket groups,
// OR and NOT joins and negations, and the display filter and sort bar on the chart's result
// keep and order what they keep in SQL (on fields without nulls where the document store's
// rules for negations differ).
TEST_F(PipelineChartsAgainstSql, TheBarsKeepAndOrderWhatTheyDoInSql)
{
  using Engine::TFilterCondition;
  const QString date = u"order_date"_s;
  // A group has no field of its own, just children. A condition's Join says how the one after it
  // is attached, so the fjOr on the first child reads as region North OR region South.
  TFilterCondition either = BarCondition({}, Engine::FilterCriteria::Group);
  either.Children = {BarCondition(u"region"_s, 1, u"North"_s), BarCondition(u"region"_s, 1, u"South"_s)};
  either.Children[0].Join = Engine::fjOr;
  TFilterCondition notFew = BarCondition(u"quantity"_s, 3, u"3"_s);
  notFew.Negate = true;
  // The negation belongs to this condition and the join to the next one. Together with the group
  // the list reads: (North or South) and not quantity below 3 and not product Tea. A North row of
  // 5 pieces of another product stays; one of 2 pieces goes.
  notFew.Join = Engine::fjAndNot;
  const TFilterCondition thenNot = BarCondition(u"product"_s, 1, u"Tea"_s);
  TFilterCondition disabled = BarCondition(u"product"_s, 1, u"none"_s);
  // If this condition were applied, a row would need the product "none" to stay, so a switched-off
  // condition that still took part would change the result.
  disabled.Enable = false;
  // The criteria are the bar's raw numbers, 1 for equal and so on. For whole quantities the ends 2
  // and 4 tell the range criteria apart: 19 keeps 2, 3 and 4, 20 keeps the rest, 21 keeps just 3,
  // and 23 keeps 3 and 4. In the pattern "C_c%" the underscore stands for one character and the
  // percent sign for any run, so Cocoa matches. The quoted list item has an apostrophe inside its
  // own quotes.
  const std::pair<const char*, QList<TFilterCondition>> cases[] = {
    {"equal", {BarCondition(u"region"_s, 1, u"North"_s)}},
    {"not equal", {BarCondition(u"product"_s, 2, u"Tea"_s)}},
    {"less than a number given as text", {BarCondition(u"quantity"_s, 3, u"3"_s)}},
    {"up to", {BarCondition(u"quantity"_s, 4, u"3"_s)}},
    {"greater than a date given as text", {BarCondition(date, 5, u"2024-06-01"_s)}},
    {"from", {BarCondition(u"amount"_s, 6, u"100.5"_s)}},
    {"contains, in any case", {BarCondition(u"product"_s, 7, u"O"_s)}},
    {"begins with", {BarCondition(u"product"_s, 8, u"Co"_s)}},
    {"does not contain", {BarCondition(u"product"_s, 9, u"ff"_s)}},
    {"does not begin with", {BarCondition(u"product"_s, 10, u"Co"_s)}},
    {"ends with", {BarCondition(u"region"_s, 11, u"th"_s)}},
    {"does not end with", {BarCondition(u"product"_s, 12, u"ee"_s)}},
    {"is like", {BarCondition(u"product"_s, 13, u"C_c%"_s)}},
    {"is not like", {BarCondition(u"product"_s, 14, u"%o%"_s)}},
    {"is null", {BarCondition(u"region"_s, 15)}},
    {"is not null", {BarCondition(u"amount"_s, 16)}},
    {"is empty", {BarCondition(u"region"_s, 17)}},
    {"is not empty", {BarCondition(u"region"_s, 18)}},
    {"between", {BarCondition(u"quantity"_s, 19, u"2"_s, u"4"_s)}},
    {"not between", {BarCondition(u"quantity"_s, 20, u"2"_s, u"4"_s)}},
    {"greater than and less than", {BarCondition(u"quantity"_s, 21, u"2"_s, u"4"_s)}},
    {"from and less than dates", {BarCondition(date, 22, u"2024-03-01"_s, u"2024-06-01 08:00:00"_s)}},
    {"greater than and up to", {BarCondition(u"quantity"_s, 23, u"2"_s, u"4"_s)}},
    {"in a list", {BarCondition(u"region"_s, 24, u"North, 'O'Brien's'"_s)}},
    {"not in a list", {BarCondition(u"product"_s, 25, u"Tea, Cocoa"_s)}},
    {"every row", {BarCondition({}, 30)}},
    {"no row", {BarCondition({}, 31)}},
    {"a group of OR, a negated condition, an AND NOT join and one switched off", {either, notFew, thenNot, disabled}},
    {"equal to a parameter", {BarCondition(u"region"_s, 1, u"{Region}"_s)}},
    {"in a list naming a parameter", {BarCondition(u"region"_s, 24, u"{Region}, South"_s)}},
    {"between a parameter and a number", {BarCondition(u"quantity"_s, 19, u"{Few}"_s, u"4"_s)}},
  };
  for (const auto& [name, filters] : cases) {
    SCOPED_TRACE(name);
    // The measure is the largest amount because a sum would part the two sides wherever a group
    // has nothing but null amounts: SQL gives null there and the document store 0.
    TChartQuery query = OrdersQuery({{u"region"_s}, {u"product"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeMax},
                                                                   {QString(), Engine::ChartsAggregateTypeCount}});
    query.Bars.RowFilters = filters;
    // A value that is a parameter's identifier filters by the parameter's current value.
    query.Source.Parameters = {{u"Region"_s, {}, u"North"_s}, {u"Few"_s, {}, 2}};
    const Engine::TChartData sql = Engine::ComputeChartData(Executor, query);
    ASSERT_EQ(sql.Error, QString());
    // If "{Region}" were taken literally it would match no region on either side, and two empty
    // results would pass as equal. The check is limited to the parameter cases because others,
    // such as "no row", may rightly be empty.
    if (QByteArray(name).contains("parameter"))
      ASSERT_FALSE(sql.Rows.isEmpty()) << "the parameter's value keeps rows";
    const Engine::TChartData pipeline = OnCollection(query);
    ASSERT_EQ(pipeline.Error, QString());
    EXPECT_EQ(Comparable(pipeline.Rows), Comparable(sql.Rows));
  }

  // The display filter and the sort bar name the chart's fields.
  TChartQuery shown = OrdersQuery({{u"region"_s}, {u"product"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeSum}},
                                  {{u"region"_s, TChartFilterOperator::IsNotNull, {}}});
  // The names follow the result's columns, dimensions before measures. "Amount" is thus the summed
  // measure and not the amount column: the filter above 150 keeps a group of 100 and 80, whose sum
  // is 180.
  shown.FieldNames = {u"Region"_s, u"Product"_s, u"Amount"_s};
  // The bar gives a measure's condition the number type of its values, which SQL needs.
  constexpr int32_t DoubleField = 6;
  shown.Bars.ResultFilters = {BarCondition(u"Amount"_s, 5, u"150"_s), BarCondition(u"Product"_s, 2, u"Cocoa"_s)};
  shown.Bars.ResultFilters[0].FieldType = DoubleField;
  // The sorts apply in list order, so the amount decides just between rows of the same product.
  shown.Bars.ResultSorts = {{u"Product"_s, Engine::cstDescending}, {u"Amount"_s, Engine::cstAscending}};
  const Engine::TChartData sql = Engine::ComputeChartData(Executor, shown);
  ASSERT_EQ(sql.Error, QString());
  // A result of a single row would be equal in any order, so the comparison needs several rows to
  // say something about the sort bar.
  ASSERT_GT(sql.Rows.size(), 2);
  EXPECT_EQ(Comparable(OnCollection(shown).Rows), Comparable(sql.Rows));

  // What the documents cannot be filtered by is refused by name.
  shown.Bars.ResultFilters = {BarCondition(u"Nothing"_s, 1, u"1"_s)};
  // The messages are compared whole, so a new wording in the engine has to be repeated here. Each
  // assignment replaces the filters before it, which leaves one condition to cause the error.
  EXPECT_EQ(OnCollection(shown).Error, u"There is no column \"Nothing\" to filter on."_s);
  shown.Bars.ResultFilters = {BarCondition({}, Engine::FilterCriteria::CustomExpression, u"[amount] > 1"_s)};
  EXPECT_EQ(OnCollection(shown).Error, u"Custom expressions cannot filter the rows of a pipeline data source."_s);
}

// A data source's sampling keeps the same rows of a collection as of a table in the same order:
// the first or the last rows, by count or share (rounded up), before the chart's filters and
// groups; a random sample keeps as many rows; a sample without a size is refused alike.
TEST_F(PipelineChartsAgainstSql, TheDataSourcesSamplingKeepsTheSameRows)
{
  using TMode = Engine::TChartSampling::TMode;
  // The braces of a sampling are its mode, whether it goes by share, the number of rows and the
  // percentage; the flag tells which of the two sizes counts, and the other is left at 0.
  struct TCase {
    const char* Name;
    Engine::TChartSampling Sampling;
  };
  // Rounding up shows when a share is not a whole number of rows: 12.5 percent of 20 rows is 2.5,
  // so 3 are kept. A count beyond the number of rows simply keeps them all.
  const TCase cases[] = {
    {"the first rows", {TMode::First, false, 7, 0}},
    {"the last rows", {TMode::Last, false, 5, 0}},
    {"more rows than there are", {TMode::Last, false, 500, 0}},
    {"the first share", {TMode::First, true, 0, 30}},
    {"the last share, rounded up", {TMode::Last, true, 0, 12.5}},
    {"every row by share", {TMode::First, true, 0, 100}},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    TChartQuery query = OrdersQuery({{u"product"_s}, {u"region"_s}},
                                    {{QString(), Engine::ChartsAggregateTypeCount}, {u"amount"_s, Engine::ChartsAggregateTypeSum}},
                                    {{u"quantity"_s, TChartFilterOperator::Greater, {2}}});
    // The query's filter on quantity makes the order of steps visible. Sampling first takes 7 rows
    // and then drops those of quantity 2 or less; filtering first would find 7 rows that all pass,
    // and the groups would count more.
    query.Source.Sampling = each.Sampling;
    const Engine::TChartData sql = Engine::ComputeChartData(Executor, query);
    ASSERT_EQ(sql.Error, QString());
    ASSERT_FALSE(sql.Rows.isEmpty());
    const Engine::TChartData pipeline = OnCollection(query);
    ASSERT_EQ(pipeline.Error, QString());
    EXPECT_EQ(Comparable(pipeline.Rows), Comparable(sql.Rows));
  }

  // Each side draws its own random rows, so their contents cannot be compared. A bare count of the
  // sampled rows is what both sides must agree on.
  TChartQuery counted = OrdersQuery({}, {{QString(), Engine::ChartsAggregateTypeCount}});
  for (const Engine::TChartSampling random : {Engine::TChartSampling{TMode::Random, false, 9, 0},
                                              Engine::TChartSampling{TMode::Random, true, 0, 25}}) {
    counted.Source.Sampling = random;
    const Engine::TChartData sql = Engine::ComputeChartData(Executor, counted);
    ASSERT_EQ(sql.Error, QString());
    EXPECT_EQ(Comparable(OnCollection(counted).Rows), Comparable(sql.Rows)) << random.Percent;
  }

  counted.Source.Sampling = {TMode::First, false, 0, 0};
  const QString refused = Engine::ComputeChartData(Executor, counted).Error;
  // Without this check two empty error texts would be equal, and a sample of no size that both
  // sides accepted would pass for a refusal.
  ASSERT_FALSE(refused.isEmpty());
  EXPECT_EQ(OnCollection(counted).Error, refused);
}

// Here the two sides are meant to differ, so the results are checked against fixed values or a
// fixed distance. The comparisons above that sum amounts per region therefore leave the null
// region out with IsNotNull where it would matter.
TEST_F(PipelineChartsAgainstSql, SumsOverNullsAndNegatedFiltersFollowTheDocumentStore)
{
  // The null region's only amount is null: SQL sums it to null, the document store to 0.
  const TChartQuery sums = OrdersQuery({{u"region"_s}}, {{u"amount"_s, Engine::ChartsAggregateTypeSum}},
                                  {{u"region"_s, TChartFilterOperator::IsNull, {}}});
  EXPECT_EQ(Comparable(Engine::ComputeChartData(Executor, sums).Rows), QStringList{u"(null) | (null)"_s});
  EXPECT_EQ(Comparable(OnCollection(sums).Rows), QStringList{u"(null) | 0"_s});

  // notIn and notEqual keep the document without a region, which SQL leaves out.
  for (const TChartFilterOperator op : {TChartFilterOperator::NotIn, TChartFilterOperator::NotEqual}) {
    // NotIn with a single value asks the same as NotEqual, so both operators share one
    // expectation.
    const TChartQuery others = OrdersQuery({}, {{QString(), Engine::ChartsAggregateTypeCount}},
                                      {{u"region"_s, op, {u"North"_s}}});
    // In SQL a comparison of NULL with 'North' is neither true nor false, so the row without a
    // region is not counted; the document store counts it. The distance of 1 holds as long as the
    // table has exactly one such row. value(0) gives a default instead of failing on an empty
    // result.
    const double sql = Engine::ComputeChartData(Executor, others).Rows.value(0).value(0).toDouble();
    EXPECT_EQ(OnCollection(others).Rows.value(0).value(0).toDouble(), sql + 1) << int(op);
  }
}

// A date range of the filter bar keeps the documents of its days: today's clock, read as UTC as
// the documents' dates are.
TEST_F(PipelineChartsAgainstSql, ADateRangeOfTheFilterBarKeepsTheDocumentsOfItsDays)
{
  const QDate today = QDate::currentDate();
  QJsonArray documents;
  // Offsets in days from today. Two documents share today so that a count of 2 tells them from a
  // single match, and -8 lies outside a range of seven days.
  for (const int days : {0, 0, -1, -8}) {
    // The local calendar date is labelled as midnight UTC without conversion, so each document
    // falls on the day the offset names, whatever zone the machine is in.
    const QDateTime at(today.addDays(days), QTime(0, 0), QTimeZone::utc());
    documents.append(QJsonObject{{u"days"_s, days}, {u"at"_s, QJsonObject{{u"$date"_s, at.toString(u"yyyy-MM-ddTHH:mm:ss'Z'"_s)}}}});
  }
  QFile file(FFolder.filePath(u"seen.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(documents).toJson());
  // The queries below read this file while the QFile object still exists, so it has to be closed
  // here for its buffered text to reach the disk.
  file.close();
  constexpr int32_t Today = 3, Past = 6, UnitDay = 4;
  // Each expected text is a group's day offset and its count. The range of 7 days keeps
  // yesterday's one document and today's two, in ascending order of the offset, and drops the one
  // from eight days ago.
  const std::pair<Engine::TFilterCondition, QStringList> cases[] = {
    {BarCondition(u"at"_s, Engine::FilterCriteria::DynamicDateTime), {u"0 | 2"_s}},
    {BarCondition(u"at"_s, Engine::FilterCriteria::DynamicDateTime, u"7"_s), {u"-1 | 1"_s, u"0 | 2"_s}},
  };
  // The structured binding copies the pair, so the constant case can be completed here. An empty
  // first value stands for the Today range, which needs no unit; a number stands for the Past
  // range counted in days.
  for (auto [condition, expected] : cases) {
    condition.DynamicDateTime = condition.Value1.isEmpty() ? Today : Past;
    condition.DynamicDateTimeUnit = condition.Value1.isEmpty() ? 0 : UnitDay;
    TChartQuery query = OrdersQuery({{u"days"_s}}, {{QString(), Engine::ChartsAggregateTypeCount}});
    // Replaces the "orders" that OrdersQuery has set, so that the collection is read from
    // seen.json.
    query.Source.Table = u"seen"_s;
    query.Bars.RowFilters = {condition};
    const Engine::TChartData data = OnCollection(query);
    ASSERT_EQ(data.Error, QString());
    EXPECT_EQ(Comparable(data.Rows), expected) << condition.Value1.toStdString();
  }
}

} // namespace
