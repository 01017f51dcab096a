// Pipeline nodes joined like tables: every join kind over two small collections against rows
// worked out by hand (numbers equal across types, a missing or null field matching nothing),
// the chart's grouping applied after the join, ordering comparisons, a node whose stages fail
// named in the error, and the joined rows as the preview's "node.field" columns.
#include "support/BsonText.h"
#include "EnginePipelineCharts.h"
#include "EnginePipelineJoins.h"

#include <bson/bson.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

using namespace Docs;

constexpr const char* Customers = R"([
  {"_id": 1, "name": "Ann", "segment": "A"},
  {"_id": 2, "name": "Bob", "segment": "B"},
  {"_id": 3, "name": "Cy", "segment": "A"}
])";
// Order 3 names its customer as a 64-bit integer; order 4 names no customer there is; order 5
// names none.
constexpr const char* Orders = R"([
  {"cust": 1, "amount": 10},
  {"cust": 1, "amount": 5},
  {"cust": {"$numberLong": "2"}, "amount": 7},
  {"cust": 4, "amount": 1},
  {"amount": 2}
])";

class EnginePipelineJoins : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    Write(u"customers"_s, Customers);
    Write(u"orders"_s, Orders);
  }

  void Write(const QString& collection, const QByteArray& contents)
  {
    QFile file(FFolder.filePath(collection + u".json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }

  // Orders joined to customers by the customer's id.
  static TChartSource OrdersWithCustomers(TCMChartsDataSourceJoinType type,
                                          QList<TChartJoinCondition> conditions = {{u"cust"_s, u"="_s, u"_id"_s}})
  {
    TChartSource source;
    source.Kind = TChartNodeKind::Pipeline;
    source.Name = source.Table = u"orders"_s;
    source.DataSource = u"Sales"_s;
    TChartJoin join;
    join.Left = u"orders"_s;
    join.Right.Name = join.Right.Table = u"customers"_s;
    join.Right.Kind = TChartNodeKind::Pipeline;
    join.Type = type;
    join.Conditions = std::move(conditions);
    source.Joins = {join};
    return source;
  }

  // Each joined row as "amount/name", "-" for a node the row lacks.
  std::vector<std::string> Rows(const TChartSource& source)
  {
    const TPipelineResult result = RunPipelineSource(source, FFolder.path(), TValue::Array({}), {});
    EXPECT_EQ(result.Error, QString());
    std::vector<std::string> rows;
    for (const TDocument& doc : result.Documents) {
      const TValue amount = PathValue(doc, SplitPath("orders.amount"));
      const TValue name = PathValue(doc, SplitPath("customers.name"));
      rows.push_back((amount.IsMissing() ? std::string("-") : DisplayText(amount)) + '/' +
                     (name.IsMissing() ? std::string("-") : DisplayText(name)));
    }
    return rows;
  }

  QTemporaryDir FFolder;
};

TEST_F(EnginePipelineJoins, EachJoinKindKeepsTheRowsSqlWould)
{
  struct TCase {
    TCMChartsDataSourceJoinType Type;
    std::vector<std::string> Rows;
    // Grouped by the customer's segment: the orders' amount summed and the rows counted.
    QList<QVariantList> Chart;
  };
  const TCase cases[] = {
    {ChartsDataSourceJoinTypeInner, {"10/Ann", "5/Ann", "7/Bob"}, {{u"A"_s, 15, 2}, {u"B"_s, 7, 1}}},
    {ChartsDataSourceJoinTypeLeft,
     {"10/Ann", "5/Ann", "7/Bob", "1/-", "2/-"},
     {{QVariant(), 3, 2}, {u"A"_s, 15, 2}, {u"B"_s, 7, 1}}},
    {ChartsDataSourceJoinTypeRight, {"10/Ann", "5/Ann", "7/Bob", "-/Cy"}, {{u"A"_s, 15, 3}, {u"B"_s, 7, 1}}},
    {ChartsDataSourceJoinTypeFull,
     {"10/Ann", "5/Ann", "7/Bob", "1/-", "2/-", "-/Cy"},
     {{QVariant(), 3, 2}, {u"A"_s, 15, 3}, {u"B"_s, 7, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Type));
    const TChartSource source = OrdersWithCustomers(c.Type);
    EXPECT_EQ(Rows(source), c.Rows);

    TChartQuery query;
    query.Source = source;
    query.Dimensions = {{u"customers.segment"_s}};
    query.Measures = {{u"orders.amount"_s, ChartsAggregateTypeSum}, {QString(), ChartsAggregateTypeCount}};
    const TChartData data = ComputePipelineChartData(query, FFolder.path());
    EXPECT_EQ(data.Error, QString());
    EXPECT_EQ(data.Rows, c.Chart);
  }
}

TEST_F(EnginePipelineJoins, ConditionsCompareWithinATypeAndAllMustHold)
{
  struct TCase {
    const char* What;
    QList<TChartJoinCondition> Conditions;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
    {"a lower id", {{u"cust"_s, u">"_s, u"_id"_s}}, {"7/Ann", "1/Ann", "1/Bob", "1/Cy"}},
    {"an other id",
     {{u"cust"_s, u"<>"_s, u"_id"_s}},
     {"10/Bob", "10/Cy", "5/Bob", "5/Cy", "7/Ann", "7/Cy", "1/Ann", "1/Bob", "1/Cy"}},
    {"equal id and a large amount",
     {{u"cust"_s, u"="_s, u"_id"_s}, {u"amount"_s, u">="_s, u"_id"_s}},
     {"10/Ann", "5/Ann", "7/Bob"}},
    // A text never orders against a number.
    {"an id below the name", {{u"cust"_s, u"<"_s, u"name"_s}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Rows(OrdersWithCustomers(ChartsDataSourceJoinTypeInner, c.Conditions)), c.Rows);
  }
}

TEST_F(EnginePipelineJoins, EachNodeRunsItsOwnStagesAndAFailingOneIsNamed)
{
  TChartSource source = OrdersWithCustomers(ChartsDataSourceJoinTypeInner);
  source.Stages = R"([{"$match": {"amount": {"$gte": 7}}}])";
  source.Joins[0].Right.Stages = R"([{"$set": {"name": {"$toUpper": "$name"}}}])";
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"10/ANN", "7/BOB"}));

  source.Joins[0].Right.Stages = R"([{"$match": {}}, {"$lookup": {}}])";
  const TPipelineResult result = RunPipelineSource(source, FFolder.path(), TValue::Array({}), {});
  EXPECT_EQ(result.Error, u"Node \"customers\": stage 2: $lookup is not available in this build"_s);
  EXPECT_TRUE(result.Documents.empty());
}

TEST_F(EnginePipelineJoins, APreviewShowsEachNodesFieldsUnderItsName)
{
  TPipelineOptions options;
  options.OutputLimit = 1;
  const TPipelineResult result =
    RunPipelineSource(OrdersWithCustomers(ChartsDataSourceJoinTypeInner), FFolder.path(), TValue::Array({}), options);
  ASSERT_EQ(result.Documents.size(), 1u);
  std::vector<std::string> columns;
  for (const auto& [name, value] : FlattenJoinedDocument(result.Documents.front()).Fields)
    columns.push_back(name + '=' + DisplayText(value));
  EXPECT_EQ(columns, (std::vector<std::string>{"orders.cust=1", "orders.amount=10", "customers._id=1",
                                               "customers.name=Ann", "customers.segment=A"}));
}

} // namespace
} // namespace Engine
