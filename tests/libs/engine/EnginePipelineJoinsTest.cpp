// Pipeline nodes joined like tables: every join kind over two small collections against rows
// worked out by hand (numbers equal across types, a missing or null field matching nothing),
// the chart's grouping applied after the join, ordering comparisons, a node whose stages fail
// named in the error, and the joined rows as the preview's "node.field" columns.
#include "support/BsonText.h"
#include "query/EnginePipelineCharts.h"
#include "query/EngineJoinTree.h"
#include "query/EnginePipelineJoins.h"

#include <bson/bson.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

using namespace Docs;

// Cy has no order, so right and full joins have a customer to keep unmatched. Ann and Cy share
// segment A, so a grouping by segment brings a matched and an unmatched customer together.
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

// Each test gets a fresh folder holding customers.json and orders.json. OrdersWithCustomers builds
// the joined source and Rows runs it against that folder, so a node's collection has to carry the
// name of a file written here.
class EnginePipelineJoins : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(FFolder.isValid());
    Write(u"customers"_s, Customers);
    Write(u"orders"_s, Orders);
  }

  // Tests also call this to add collections of their own. The fatal assertion leaves only this
  // helper, not the calling test. The file is closed when it goes out of scope, so its contents
  // are on disk before a run opens it.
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
    // The source itself is the left node and the right node sits inside the join. join.Left has to
    // equal the source's Name, and a condition reads left field, operator, right field, so the
    // default means orders.cust = customers._id.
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
    // The empty array and the default options leave the run without extra input or limits, so the
    // rows come from the node stages and the join alone.
    const TPipelineResult result = RunPipelineSource(source, FFolder.path(), TValue::Array({}), {});
    // This check does not stop the helper: a failed run is reported here and its rows are then
    // compared as well.
    EXPECT_EQ(result.Error, QString());
    std::vector<std::string> rows;
    for (const TDocument& doc : result.Documents) {
      // A joined document keeps each node's fields under the node's name, so the path starts with
      // it. A node absent from the row makes the whole path missing, which is what the dash stands
      // for.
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
  // Rows and Chart are both compared in order, so the cases also fix the order: matches follow the
  // orders, and customers without an order come last.
  struct TCase {
    TCMChartsDataSourceJoinType Type;
    std::vector<std::string> Rows;
    // Grouped by the customer's segment: the orders' amount summed and the rows counted.
    QList<QVariantList> Chart;
  };
  // In the left join the orders of 1 and 2 find no customer, so they form the null group with sum
  // 3 and count 2, ahead of A and B. In the right join Cy's row has no amount: it adds nothing to
  // A's sum of 10 + 5 = 15 but raises its count to 3.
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
    // The second measure has no field, so it counts rows, including those where the amount is
    // missing.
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
  // With ">" the order of customer 2 pairs with id 1 only, and that of customer 4 with all three
  // ids. With "<>" the four orders naming a customer give 4 x 3 = 12 pairs less 3 equal ones, so
  // 9; the order without a customer gives none even here. In the third case the second condition
  // compares 10 >= 1, 5 >= 1 and 7 >= 2.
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
  // Each node's stages see that node's own fields without its name as prefix. The left match keeps
  // the amounts 10 and 7, and the right stage changes the names before the rows are joined.
  TChartSource source = OrdersWithCustomers(ChartsDataSourceJoinTypeInner);
  source.Stages = R"([{"$match": {"amount": {"$gte": 7}}}])";
  source.Joins[0].Right.Stages = R"([{"$set": {"name": {"$toUpper": "$name"}}}])";
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"10/ANN", "7/BOB"}));

  // A valid first stage comes before the faulty one, so the error has to count stages from one
  // within the right node to say "stage 2".
  source.Joins[0].Right.Stages = R"([{"$match": {}}, {"$lookup": {}}])";
  const TPipelineResult result = RunPipelineSource(source, FFolder.path(), TValue::Array({}), {});
  EXPECT_EQ(result.Error, u"Node \"customers\": stage 2: $lookup is not available in this build"_s);
  EXPECT_TRUE(result.Documents.empty());
}

TEST_F(EnginePipelineJoins, ACollectionNodeReadsItsDocumentsWithItsArrayActionsAndJoinsLikeAPipeline)
{
  Write(u"baskets"_s, R"([
    {"cust": 1, "items": ["pen", "ink"]},
    {"cust": 2, "items": []},
    {"cust": 3, "items": ["pad"], "note": "x"}
  ])");
  // Builds a node that reads a collection directly. Fields left empty means no array action and no
  // field switched off; a listed field changes only its own handling.
  const auto collection = [](const QString& name, const QString& read, std::vector<TNodeField> fields = {}) {
    TDataSourceNode node;
    node.Name = name;
    node.Type = TJoinTreeNodeType::Table;
    node.Collection = read;
    node.Fields = std::move(fields);
    return node;
  };
  // The pipeline node reads its collection too, but through stages, here dropping the orders of 1
  // and 2.
  TDataSourceNode pipeline;
  pipeline.Name = pipeline.Collection = u"orders"_s;
  pipeline.Type = TJoinTreeNodeType::AggregationPipeline;
  pipeline.Stages = R"([{"$match": {"amount": {"$gte": 5}}}])";
  // Each row's fields as "field=value", without the generated identities.
  const auto rows = [this](const TDataSource& source) {
    // ChartSourceOf turns the node tree into the source the other tests build by hand, so both
    // node types go through the same run.
    const TPipelineResult result = RunPipelineSource(ChartSourceOf(source), FFolder.path(), TValue::Array({}), {});
    EXPECT_EQ(result.Error, QString());
    std::vector<std::string> texts;
    for (const TDocument& doc : result.Documents) {
      std::string text;
      // A lone node's documents are not nested under a node name, so flattening applies only when
      // there are joins.
      for (const auto& [name, value] : (source.Joins.empty() ? doc : FlattenJoinedDocument(doc)).Fields)
        if (name != "_id" && !name.ends_with("._id"))
          text += (text.empty() ? "" : " ") + name + '=' + DisplayText(value);
      texts.push_back(text);
    }
    return texts;
  };
  struct TCase {
    const char* What;
    TDataSource Source;
    std::vector<std::string> Rows;
  };
  // In the last case Ann's basket holds two items and yields two rows, while Bob's empty one
  // yields a single row without items. Cy's note is switched off and so stays out of the text.
  const TCase cases[] = {
    // Alone, the documents as they stand, each field's array action applied.
    {"alone", TDataSource{.Nodes = {collection(u"customers"_s, u"customers"_s)}},
     {"name=Ann segment=A", "name=Bob segment=B", "name=Cy segment=A"}},
    // The pipeline's orders of 5 or more, each with its customer's collection document.
    {"joined to a pipeline",
     TDataSource{.Nodes = {pipeline, collection(u"customers"_s, u"customers"_s)},
                 .Joins = {{u"orders"_s, u"customers"_s, TJoinType::Inner, {{u"cust"_s, u"="_s, u"_id"_s}}}}},
     {"orders.cust=1 orders.amount=10 customers.name=Ann customers.segment=A",
      "orders.cust=1 orders.amount=5 customers.name=Ann customers.segment=A",
      "orders.cust=2 orders.amount=7 customers.name=Bob customers.segment=B"}},
    // Unwound (an empty array keeps its document once) and a field left out, joined to another
    // collection node.
    {"two collections",
     TDataSource{.Nodes = {collection(u"customers"_s, u"customers"_s),
                           collection(u"baskets"_s, u"baskets"_s,
                                      {{.Name = u"items"_s, .Action = TFieldAction::UnwindArray},
                                       {.Name = u"note"_s, .Enabled = false}})},
                 .Joins = {{u"customers"_s, u"baskets"_s, TJoinType::Left, {{u"_id"_s, u"="_s, u"cust"_s}}}}},
     {"customers.name=Ann customers.segment=A baskets.cust=1 baskets.items=pen",
      "customers.name=Ann customers.segment=A baskets.cust=1 baskets.items=ink",
      "customers.name=Bob customers.segment=B baskets.cust=2",
      "customers.name=Cy customers.segment=A baskets.cust=3 baskets.items=pad"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(rows(c.Source), c.Rows);
  }

  // A chart reads the joined collections too: the unwound items counted by the segment.
  TChartQuery query;
  // This takes the two-collection case by its index, so reordering the cases changes what the
  // chart reads.
  query.Source = ChartSourceOf(cases[2].Source);
  query.Dimensions = {{u"customers.segment"_s}};
  query.Measures = {{QString(), ChartsAggregateTypeCount}};
  const TChartData data = ComputePipelineChartData(query, FFolder.path());
  EXPECT_EQ(data.Error, QString());
  // Segment A counts pen, ink and pad. B counts Bob's one row although it has no item, since the
  // measure names no field.
  EXPECT_EQ(data.Rows, (QList<QVariantList>{{u"A"_s, 3}, {u"B"_s, 1}}));
}

TEST_F(EnginePipelineJoins, APreviewShowsEachNodesFieldsUnderItsName)
{
  // A limit of one keeps just the first joined row, the order of 10 with Ann.
  TPipelineOptions options;
  options.OutputLimit = 1;
  const TPipelineResult result =
    RunPipelineSource(OrdersWithCustomers(ChartsDataSourceJoinTypeInner), FFolder.path(), TValue::Array({}), options);
  // Fatal, because front() below needs a document to exist.
  ASSERT_EQ(result.Documents.size(), 1u);
  std::vector<std::string> columns;
  for (const auto& [name, value] : FlattenJoinedDocument(result.Documents.front()).Fields)
    columns.push_back(name + '=' + DisplayText(value));
  // The left node's columns come first, each node's in document order. An _id column appears for
  // customers only, since the orders in the file carry none.
  EXPECT_EQ(columns, (std::vector<std::string>{"orders.cust=1", "orders.amount=10", "customers._id=1",
                                               "customers.name=Ann", "customers.segment=A"}));
}

} // namespace
} // namespace Engine
