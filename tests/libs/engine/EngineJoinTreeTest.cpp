// A data source's join tree: its edits on a definition, and the preview read from an edited tree
// on SQLite, PostgreSQL and MariaDB against the same SELECT written by hand.
#include "query/EngineDatasets.h"
#include "scene/EngineJoinDiagram.h"
#include "query/EngineJoinTree.h"

#include "support/QtPrinters.h"
#include "support/TestServers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// An empty name leaves the naming to AddJoinTreeNode, which takes it from the table: a first
// "orders" stays "orders", a second becomes "orders 2". Type is not set here, so the node keeps
// the default of TDataSourceNode.
TDataSourceNode TableNode(const QString& table, const QString& name = {})
{
  TDataSourceNode node;
  node.Name = name;
  node.Object = table;
  return node;
}

// Only this helper and the pipeline test set Type themselves. Left without a name, the node is
// called "Query" by AddJoinTreeNode, as the first test expects.
TDataSourceNode QueryNode(const QString& sql, const QString& name = {})
{
  TDataSourceNode node;
  node.Name = name;
  node.Type = TJoinTreeNodeType::Query;
  node.Sql = sql;
  return node;
}

// The second member, the join's right end, stays empty because the node being added is that end.
// AddJoinTreeNode fills it with the name the node finally gets, which the caller may not know yet.
// The single condition reads left field, operator, right field.
TDataSourceJoin JoinTo(const QString& left, const QString& leftField, const QString& op, const QString& rightField,
                       TJoinType type = TJoinType::Inner)
{
  return {left, {}, type, {{leftField, op, rightField}}};
}

// The names come in the order of Nodes, so a comparison with a list also checks that an edit has
// not reordered the tree.
QStringList NodeNames(const TDataSource& source)
{
  QStringList names;
  for (const TDataSourceNode& node : source.Nodes)
    names << node.Name;
  return names;
}

// Each join becomes "left>right", for example "orders>customers". Type and conditions are not part
// of the text, so tests that change those look into Joins directly.
QStringList JoinTexts(const TDataSource& source)
{
  QStringList texts;
  for (const TDataSourceJoin& join : source.Joins)
    texts << join.Left + u">"_s + join.Right;
  return texts;
}

// orders, with customers joined to it and regions joined to customers.
TDataSource ThreeNodes()
{
  // The checks here are EXPECT and not ASSERT because a fatal GoogleTest assertion can only be
  // used in a function that returns void. The root has no join, so Joins[0] leads to Nodes[1] and
  // Joins[1] to Nodes[2]; later tests index the two lists by this rule.
  TDataSource source;
  EXPECT_EQ(AddJoinTreeNode(source, TableNode(u"orders"_s)), QString());
  EXPECT_EQ(AddJoinTreeNode(source, TableNode(u"customers"_s), JoinTo(u"orders"_s, u"customer_id"_s, u"="_s, u"id"_s)),
            QString());
  EXPECT_EQ(AddJoinTreeNode(source, TableNode(u"regions"_s), JoinTo(u"customers"_s, u"region_id"_s, u"="_s, u"id"_s)),
            QString());
  return source;
}

TEST(EngineJoinTree, NodesAreAddedUnderFreeNamesAndJoinedToANodeOfTheTree)
{
  TDataSource source = ThreeNodes();
  EXPECT_EQ(NodeNames(source), (QStringList{u"orders"_s, u"customers"_s, u"regions"_s}));
  EXPECT_EQ(JoinTexts(source), (QStringList{u"orders>customers"_s, u"customers>regions"_s}));
  // The same table again gets a numbered name; a query node is named after its kind.
  ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"orders"_s), JoinTo(u"ORDERS"_s, u"id"_s, u"<"_s, u"id"_s)), QString());
  ASSERT_EQ(AddJoinTreeNode(source, QueryNode(u"SELECT 1 AS one"_s), JoinTo(u"orders"_s, u"id"_s, u"="_s, u"one"_s)),
            QString());
  // The first three names were checked above, so mid(3) leaves the two additions. "orders" was
  // taken, hence "orders 2".
  EXPECT_EQ(NodeNames(source).mid(3), (QStringList{u"orders 2"_s, u"Query"_s}));
  // The join was asked for with "ORDERS" but is stored as "orders": the left node is found
  // regardless of case, and the join keeps the node's own spelling. Renaming and removing rely on
  // joins and nodes agreeing on names.
  EXPECT_EQ(JoinTexts(source).mid(2), (QStringList{u"orders>orders 2"_s, u"orders>Query"_s}));

  struct TCase {
    const char* What;
    TDataSourceNode Node;
    TDataSourceJoin Join;
  };
  // Each case breaks one rule and is sound otherwise, so a refusal can only come from that rule.
  // "Customers" collides with "customers" because names are compared without case, and SQL of two
  // blanks counts as none.
  const TCase refused[] = {
    {"a taken name, in other letters", TableNode(u"x"_s, u"Customers"_s), JoinTo(u"orders"_s, u"a"_s, u"="_s, u"b"_s)},
    {"a join to no node", TableNode(u"x"_s), JoinTo(u"nowhere"_s, u"a"_s, u"="_s, u"b"_s)},
    {"a table node without a table", TableNode({}), JoinTo(u"orders"_s, u"a"_s, u"="_s, u"b"_s)},
    {"a query node without SQL", QueryNode(u"  "_s), JoinTo(u"orders"_s, u"a"_s, u"="_s, u"b"_s)},
  };
  for (const TCase& c : refused) {
    // Every case edits its own copy, so one that wrongly got through could not change what the
    // next one meets. A refused edit has to leave the list of nodes as it was.
    TDataSource copy = source;
    EXPECT_FALSE(AddJoinTreeNode(copy, c.Node, c.Join).isEmpty()) << c.What;
    EXPECT_EQ(NodeNames(copy), NodeNames(source)) << c.What;
  }
}

TEST(EngineJoinTree, RemovingANodeTakesWhatIsJoinedBelowItAndRenamingCarriesTheJoins)
{
  TDataSource source = ThreeNodes();
  // regions hangs below customers and goes with it, which leaves orders alone and no join behind.
  // A join left over would point at a node that no longer exists.
  ASSERT_EQ(RemoveJoinTreeNode(source, u"customers"_s), QString());
  EXPECT_EQ(NodeNames(source), QStringList{u"orders"_s});
  EXPECT_TRUE(source.Joins.empty());
  // The node is already gone, so the second removal reports an error instead of passing as a
  // success with nothing to do.
  EXPECT_FALSE(RemoveJoinTreeNode(source, u"customers"_s).isEmpty());

  source = ThreeNodes();
  // The other nodes all hang below the root, directly or through customers, so removing it empties
  // the tree.
  ASSERT_EQ(RemoveJoinTreeNode(source, u"orders"_s), QString());
  EXPECT_TRUE(source.Nodes.empty());

  source = ThreeNodes();
  // The blanks around the new name are trimmed before it is stored. customers is the right end of
  // one join and the left end of the other, so both ends have to follow the rename or the tree
  // would fall apart.
  ASSERT_EQ(RenameJoinTreeNode(source, u"customers"_s, u" buyers "_s), QString());
  EXPECT_EQ(JoinTexts(source), (QStringList{u"orders>buyers"_s, u"buyers>regions"_s}));
  ASSERT_EQ(RenameJoinTreeNode(source, u"buyers"_s, u"Buyers"_s), QString()); // its own name in other letters
  // "REGIONS" differs from the existing "regions" only in case and so counts as taken, while the
  // line above may change the case of the node's own name. The empty name and the unknown node
  // below are refused too.
  EXPECT_FALSE(RenameJoinTreeNode(source, u"Buyers"_s, u"REGIONS"_s).isEmpty());
  EXPECT_FALSE(RenameJoinTreeNode(source, u"Buyers"_s, u""_s).isEmpty());
  EXPECT_FALSE(RenameJoinTreeNode(source, u"nobody"_s, u"x"_s).isEmpty());

  ClearJoinTree(source);
  EXPECT_TRUE(source.Nodes.empty());
  EXPECT_TRUE(source.Joins.empty());
}

// Removing a join keeps both nodes and what hangs below the detached one; the chart reads only
// what joins still attach to the root, and a node without a join has none to remove.
TEST(EngineJoinTree, RemovingAJoinKeepsItsNodesButReadsOnlyWhatStillJoinsTheRoot)
{
  TDataSource source = ThreeNodes();
  // A join is addressed by the node at its right end, since a node has at most one join leading to
  // it. The name is matched without regard to case here as well.
  ASSERT_EQ(RemoveJoinTreeJoin(source, u"Customers"_s), QString());
  EXPECT_EQ(NodeNames(source), (QStringList{u"orders"_s, u"customers"_s, u"regions"_s}));
  EXPECT_EQ(JoinTexts(source), QStringList{u"customers>regions"_s});
  // The definition still holds customers>regions, but neither end can be reached from orders any
  // more. ChartSourceOf therefore gives the root table with no joins, and the detached pair waits
  // in the definition to be joined again.
  const TChartSource read = ChartSourceOf(source);
  EXPECT_EQ(read.Table, u"orders"_s);
  EXPECT_TRUE(read.Joins.empty());

  // Three different reasons to refuse: orders is the root, customers has just lost its join, and
  // nobody is no node. The joins must be unchanged after each.
  for (const QString& refused : {u"orders"_s, u"customers"_s, u"nobody"_s}) {
    TDataSource copy = source;
    EXPECT_FALSE(RemoveJoinTreeJoin(copy, refused).isEmpty()) << refused.toStdString();
    EXPECT_EQ(JoinTexts(copy), JoinTexts(source)) << refused.toStdString();
  }
  // The detached part goes as one when its head is removed.
  ASSERT_EQ(RemoveJoinTreeNode(source, u"customers"_s), QString());
  // regions was still joined to customers and left with it, although the pair no longer hung on
  // the root.
  EXPECT_EQ(NodeNames(source), QStringList{u"orders"_s});
}

// A node of documents is named in its fields' paths ("node.field"): a "." in its name would
// split them, so such a name is refused and a collection's name proposed without it. Table nodes
// are named in SQL, where the name is quoted whole.
TEST(EngineJoinTree, NodesOfDocumentsTakeNoNameWithADot)
{
  TDataSourceNode pipeline;
  pipeline.Type = TJoinTreeNodeType::AggregationPipeline;
  pipeline.Collection = u"orders"_s;
  // Type is left at its default here: a collection is told from a table by Collection being filled
  // instead of Object. It gets no name, so AddJoinTreeNode has to propose one.
  TDataSourceNode collection;
  collection.Collection = u"sales.2024"_s;
  // One join serves both additions below, because its right end is empty and is filled anew for
  // each node.
  const TDataSourceJoin join{u"orders"_s, {}, TJoinType::Inner, {{u"id"_s, u"="_s, u"id"_s}}};

  TDataSource source;
  pipeline.Name = u"orders.open"_s;
  const QString refused = AddJoinTreeNode(source, pipeline);
  // The message has to show both the refused name and the character at fault, each in quotes, so
  // that the user can see what to change.
  EXPECT_TRUE(refused.contains(u"\"orders.open\""_s) && refused.contains(u"\".\""_s)) << refused.toStdString();
  EXPECT_TRUE(source.Nodes.empty());

  pipeline.Name = u"orders"_s;
  ASSERT_EQ(AddJoinTreeNode(source, pipeline), QString());
  ASSERT_EQ(AddJoinTreeNode(source, collection, join), QString());
  ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"dbo.customers"_s, u"dbo.customers"_s), join), QString());
  // The collection "sales.2024" was added without a name and is proposed as "sales_2024". The
  // table node keeps "dbo.customers" as given, since the rule about dots does not apply to it.
  EXPECT_EQ(NodeNames(source), (QStringList{u"orders"_s, u"sales_2024"_s, u"dbo.customers"_s}));

  // Renaming follows the same rule by kind of node: the pipeline and the collection refuse a dot,
  // the table node accepts one. Without this check a name refused on adding could still come in
  // through a rename.
  EXPECT_FALSE(RenameJoinTreeNode(source, u"orders"_s, u"orders.v2"_s).isEmpty());
  EXPECT_FALSE(RenameJoinTreeNode(source, u"sales_2024"_s, u"sales.2024"_s).isEmpty());
  EXPECT_EQ(RenameJoinTreeNode(source, u"dbo.customers"_s, u"crm.customers"_s), QString());
  EXPECT_EQ(NodeNames(source), (QStringList{u"orders"_s, u"sales_2024"_s, u"crm.customers"_s}));
}

TEST(EngineJoinTree, AJoinAndAQueryAreUpdatedWhereTheyCanBe)
{
  TDataSource source = ThreeNodes();
  // The join is found through its right node, and regions is the right end of Joins[1]. Type and
  // conditions are replaced together.
  ASSERT_EQ(UpdateJoinTreeJoin(source, u"regions"_s, TJoinType::Left, {{u"region_id"_s, u">="_s, u"id"_s}}), QString());
  EXPECT_EQ(source.Joins[1].Type, TJoinType::Left);
  EXPECT_EQ(source.Joins[1].Conditions[0].CompareOperator, u">="_s);
  EXPECT_FALSE(UpdateJoinTreeJoin(source, u"orders"_s, TJoinType::Left, {}).isEmpty()); // the root has none
  EXPECT_FALSE(UpdateJoinTreeQueryNode(source, u"orders"_s, u"SELECT 1"_s).isEmpty());  // no query node
  ASSERT_EQ(
    AddJoinTreeNode(source, QueryNode(u"SELECT 1 AS one"_s, u"q"_s), JoinTo(u"orders"_s, u"id"_s, u"="_s, u"one"_s)),
    QString());
  // The node is called "q" and is found as "Q". It was added last, so Nodes.back() below is the
  // one whose SQL must have changed.
  ASSERT_EQ(UpdateJoinTreeQueryNode(source, u"Q"_s, u"SELECT 2 AS one"_s), QString());
  EXPECT_EQ(source.Nodes.back().Sql, u"SELECT 2 AS one"_s);
  EXPECT_FALSE(UpdateJoinTreeQueryNode(source, u"q"_s, u""_s).isEmpty());

  // What only the kind of database decides is checked on the tree as the chart engine reads it.
  TDataSource full = ThreeNodes();
  // The edit functions accept a full join whatever the database, since a definition alone does not
  // say where it will run. SourceError is given the kind and decides: PostgreSQL takes the join,
  // while the MySQL kind refuses it with a message that names it.
  full.Joins[0].Type = TJoinType::Full;
  EXPECT_EQ(SourceError(ChartSourceOf(full), TConnectionKind::PostgreSql), QString());
  EXPECT_TRUE(SourceError(ChartSourceOf(full), TConnectionKind::MySql).contains(u"full join"_s));
  TDataSource unknown = ThreeNodes();
  // An operator cannot be bound as a value the way a filter's text can; it has to stand in the SQL
  // itself. One that is no known comparison must therefore be refused before a statement is built
  // from it.
  unknown.Joins[0].Conditions[0].CompareOperator = u"= 1 OR 1 ="_s;
  EXPECT_FALSE(SourceError(ChartSourceOf(unknown), TConnectionKind::Sqlite).isEmpty());
}

TEST(EngineJoinTree, TheDiagramPlacesEachJoinedNodeRightOfItsLeftNodeAndLabelsTheJoin)
{
  TDataSource source = ThreeNodes();
  // The type and the schema are changed so that the label and the caption have something to show:
  // "LEFT JOIN" for the join and "geo.regions" for the box, where the node's plain name would be
  // "regions".
  source.Joins[1].Type = TJoinType::Left;
  source.Nodes[2].Schema = u"geo"_s;
  const TJoinDiagramScene scene = JoinDiagramScene(source);
  ASSERT_EQ(scene.Nodes.size(), 3u);
  ASSERT_EQ(scene.Joins.size(), 2u);
  // These are references into scene and stay valid only as long as it lives unchanged. The order
  // of the scene's nodes follows the definition, as the indices rely on.
  const QRectF& orders = scene.Nodes[0].Box;
  const QRectF& customers = scene.Nodes[1].Box;
  const QRectF& regions = scene.Nodes[2].Box;
  EXPECT_LT(orders.right(), customers.left());
  EXPECT_LT(customers.right(), regions.left());
  // customers lies lower than orders as well as to its right: its top is below the bottom of its
  // left node's box.
  EXPECT_LT(orders.bottom(), customers.top());
  EXPECT_EQ(scene.Nodes[2].Caption, u"geo.regions"_s);
  EXPECT_EQ(scene.Joins[1].Label, u"LEFT JOIN"_s);
  EXPECT_EQ(scene.Joins[1].Conditions, u"region_id = id"_s);
  // The label sits between the boxes it joins, and nothing lies outside the bounds.
  EXPECT_GT(scene.Joins[1].LabelBox.center().x(), customers.right());
  EXPECT_LT(scene.Joins[1].LabelBox.center().x(), regions.left());
  for (const TJoinDiagramNode& node : scene.Nodes)
    EXPECT_TRUE(scene.Bounds.contains(node.Box)) << node.Name.toStdString();

  // The JSON is read back and compared with the scene it came from. Nodes and joins keep their
  // order, conditions are also given one by one in "conditionList", and "box" is an array that
  // starts with the left edge.
  const QJsonObject json = QJsonDocument::fromJson(JoinDiagramJson(scene)).object();
  EXPECT_EQ(json[u"nodes"_s].toArray()[1].toObject()[u"name"_s].toString(), u"customers"_s);
  EXPECT_EQ(json[u"joins"_s].toArray()[1].toObject()[u"label"_s].toString(), u"LEFT JOIN"_s);
  EXPECT_EQ(json[u"joins"_s].toArray()[1].toObject()[u"conditionList"_s].toArray()[0].toObject()[u"left"_s].toString(),
            u"region_id"_s);
  EXPECT_EQ(json[u"nodes"_s].toArray()[2].toObject()[u"box"_s].toArray()[0].toDouble(), regions.x());
  // A definition without nodes gives an empty scene and no error, so a new data source can be
  // drawn before its first node is added.
  EXPECT_TRUE(JoinDiagramScene(TDataSource()).Nodes.empty());
}

TEST(EngineJoinTree, AnEditCrossesAsJsonAndABrokenOneIsRefused)
{
  struct TCase {
    const char* Edit;
    QStringList Nodes; // empty: refused
  };
  // Each edit meets a fresh tree of three nodes. The addQuery case leaves out both the operator
  // and the type and is still accepted, so these have defaults. A type of 9, an unknown edit and
  // text that breaks off in the middle of the JSON are refused.
  const TCase cases[] = {
    {R"({"edit":"addTable","table":"products","left":"orders","type":2,"conditions":[{"left":"product_id","operator":"=","right":"id"}]})",
     {u"orders"_s, u"customers"_s, u"regions"_s, u"products"_s}},
    {R"({"edit":"addQuery","name":"q","sql":"SELECT 1 AS a","left":"customers","conditions":[{"left":"id","right":"a"}]})",
     {u"orders"_s, u"customers"_s, u"regions"_s, u"q"_s}},
    // A collection takes a free name after itself; one outside the connection's folder is refused.
    {R"({"edit":"addCollection","collection":"orders","left":"regions","conditions":[{"left":"id","right":"region"}]})",
     {u"orders"_s, u"customers"_s, u"regions"_s, u"orders 2"_s}},
    {R"({"edit":"addCollection","collection":"../orders","left":"orders","conditions":[{"left":"id","right":"id"}]})",
     {}},
    {R"({"edit":"addCollection","left":"orders","conditions":[{"left":"id","right":"id"}]})", {}},
    {R"({"edit":"remove","node":"customers"})", {u"orders"_s}},
    {R"({"edit":"rename","node":"regions","name":"areas"})", {u"orders"_s, u"customers"_s, u"areas"_s}},
    {R"({"edit":"join","node":"regions","type":3,"conditions":[{"left":"region_id","operator":"<>","right":"id"}]})",
     {u"orders"_s, u"customers"_s, u"regions"_s}},
    {R"({"edit":"clear"})", {}},
    {R"({"edit":"join","node":"regions","type":9})", {}},
    {R"({"edit":"explode"})", {}},
    {R"({"edit":)", {}},
  };
  for (const TCase& c : cases) {
    TDataSource source = ThreeNodes();
    const QString error = ApplyJoinTreeEditText(source, QByteArray(c.Edit));
    // Clearing is the one edit that succeeds and leaves no nodes. Its empty list would otherwise
    // read as a refusal, so it is recognised by its text.
    const bool clear = QByteArray(c.Edit).contains("clear");
    EXPECT_EQ(error.isEmpty(), clear || !c.Nodes.isEmpty()) << c.Edit << ": " << error.toStdString();
    // After an error the tree must still be the starting one, so a broken edit is never half
    // applied. After a success the names must match the case's list.
    EXPECT_EQ(NodeNames(source), error.isEmpty() ? c.Nodes : NodeNames(ThreeNodes())) << c.Edit;
  }
  // The table above compares node names only, and editing a join changes none of them. The same
  // edit is repeated here to look at what was stored: type 3 arrives as a right join and the
  // operator as "<>".
  TDataSource source = ThreeNodes();
  ASSERT_EQ(
    ApplyJoinTreeEditText(
      source,
      R"({"edit":"join","node":"regions","type":3,"conditions":[{"left":"region_id","operator":"<>","right":"id"}]})"),
    QString());
  EXPECT_EQ(source.Joins[1].Type, TJoinType::Right);
  EXPECT_EQ(source.Joins[1].Conditions[0].CompareOperator, u"<>"_s);
  ASSERT_EQ(ApplyJoinTreeEditText(
              source, R"({"edit":"addCollection","collection":"lines","left":"orders","conditions":[{"left":"id","right":"order"}]})"),
            QString());
  // A collection node is of the Table type with Collection filled and Object empty. Code that
  // tells the two apart must look at these fields and not at Type.
  EXPECT_EQ(source.Nodes.back().Type, TJoinTreeNodeType::Table);
  EXPECT_EQ(source.Nodes.back().Collection, u"lines"_s);
  EXPECT_TRUE(source.Nodes.back().Object.isEmpty());
}

// The same customers and orders on each database, the preview of edited trees against SELECTs
// written by hand.
class EngineJoinTreePreview : public testing::TestWithParam<TConnectionKind> {
protected:
  // GoogleTest calls this before every test with a new fixture object, so each test starts from
  // freshly created tables. SQLite needs only a file in the temporary folder; a server that is not
  // configured skips the test instead of failing it.
  void SetUp() override
  {
    if (GetParam() == TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings = SqliteConnection(FFolder.filePath(u"shop.sqlite"_s));
      FSettings.Database = FSettings.DatabasePath; // the test's own connection opens the same file
    } else if (!TestServerSettings(GetParam(), FSettings))
      GTEST_SKIP() << "no database server: set " << TestServerVariable(GetParam());
    // The tables are dropped first because a server keeps them from an earlier run. The rows are
    // chosen to tell the joins apart: order 13 points to a customer that does not exist, order 14
    // to none, and customer 3 has no orders. An equal join gives 3 rows as inner, 5 as left and 4
    // as right.
    for (const char* sql :
         {"DROP TABLE IF EXISTS jt_orders", "DROP TABLE IF EXISTS jt_customers",
          "CREATE TABLE jt_customers (id INTEGER PRIMARY KEY, name VARCHAR(40), segment VARCHAR(20))",
          "CREATE TABLE jt_orders (id INTEGER PRIMARY KEY, customer_id INTEGER, amount INTEGER)",
          "INSERT INTO jt_customers VALUES (1, 'Ann', 'Retail'), (2, 'Bob', 'Trade'), (3, 'Cy''s', 'Retail')",
          "INSERT INTO jt_orders VALUES (10, 1, 5), (11, 1, 7), (12, 2, 9), (13, 4, 11), (14, NULL, 13)"})
      Direct(QString::fromUtf8(sql));
    // The executor opens last, after the test's own connection has created the tables it will
    // read.
    ASSERT_EQ(FExecutor.Open(FSettings), QString());
  }
  void TearDown() override
  {
    // GoogleTest also runs this when SetUp has skipped the test, so both steps can come without
    // anything having been opened.
    FExecutor.Close();
    // Qt wants no query or QSqlDatabase object to be in use on a connection when it is removed.
    // Direct keeps both as locals, so none is left by now.
    QSqlDatabase::removeDatabase(Connection());
  }
  QString Connection() const { return u"join-tree-direct-%1"_s.arg(int(GetParam())); }
  // The rows of a statement on the test's own connection, a NULL as an empty text as the preview
  // shows it.
  QStringList Direct(const QString& sql)
  {
    // The rows of this call are dropped. It is needed because the next line looks the connection
    // up by the same name, and nothing in this class adds it.
    DirectRows(Connection(), FSettings, u"SELECT 1"_s);
    QSqlQuery query(QSqlDatabase::database(Connection()));
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    // A statement without a result, such as CREATE TABLE, never enters the loop and returns an
    // empty list, so SetUp can use the same method for its statements.
    QStringList rows;
    while (query.next()) {
      QStringList row;
      for (int i = 0; i < query.record().count(); ++i)
        row << (query.isNull(i) ? QString() : query.value(i).toString());
      rows << row.join(u'|');
    }
    return rows;
  }

  // The rows of a preview page, each row's values joined by "|".
  QStringList Preview(const TDataSource& source, int64_t first, int32_t size, QString* error = nullptr)
  {
    // first counts from zero, so 1 skips one row. ChartSourceOf comes in between, so the preview
    // reads only what is joined to the root.
    const TDatasetPage page = ReadDatasetPage(FExecutor, ChartSourceOf(source), first, size);
    // A caller that expects a failure passes a pointer and gets the message back. Without one, an
    // error fails the test at once and does not pass for an empty page.
    if (error)
      *error = page.Error;
    else
      EXPECT_EQ(page.Error, QString());
    QStringList rows;
    for (int32_t row = 0; row < page.Dataset.RowCount(); ++row) {
      QStringList values;
      for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
        values << page.Dataset.StringData(column, row);
      rows << values.join(u'|');
    }
    return rows;
  }
  QString ColumnsError(const TDataSource& source)
  {
    // The check needs a live database, so it runs inside the executor on the executor's
    // connection. The lambda captures these locals by reference, which holds because Run hands
    // back the lambda's own result and so has finished with it. An empty text means every column
    // was found.
    const TChartSource read = ChartSourceOf(source);
    const TConnectionKind kind = GetParam();
    return FExecutor.Run([&](QSqlDatabase& database) { return JoinTreeColumnsError(database, read, kind); });
  }

  // Members are destroyed in reverse order, so the folder with the SQLite file outlives the
  // executor that has it open.
  QTemporaryDir FFolder;
  TConnectionSettings FSettings;
  TConnectionExecutor FExecutor;
};

TEST_P(EngineJoinTreePreview, EachJoinTypeAndComparisonPagesLikeTheSelectWrittenByHand)
{
  struct TCase {
    TJoinType Type;
    const char* Operator;
    const char* Sql;
  };
  // The operators other than "=" show that the comparison really reaches the SQL. With the rows of
  // SetUp, "<>" gives 9 rows: two each for orders 10, 11 and 12, three for order 13, and none for
  // order 14, whose NULL matches nothing. The left join on ">" gives 7, since orders without a
  // match stay once.
  const TCase cases[] = {
    {TJoinType::Inner, "=",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "INNER JOIN jt_customers c ON o.customer_id = c.id ORDER BY o.id, c.id"},
    {TJoinType::Left, "=",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "LEFT JOIN jt_customers c ON o.customer_id = c.id ORDER BY o.id, c.id"},
    {TJoinType::Right, "=",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "RIGHT JOIN jt_customers c ON o.customer_id = c.id ORDER BY o.id, c.id"},
    {TJoinType::Inner, "<>",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "INNER JOIN jt_customers c ON o.customer_id <> c.id ORDER BY o.id, c.id"},
    {TJoinType::Inner, "<=",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "INNER JOIN jt_customers c ON o.customer_id <= c.id ORDER BY o.id, c.id"},
    {TJoinType::Left, ">",
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o "
     "LEFT JOIN jt_customers c ON o.customer_id > c.id ORDER BY o.id, c.id"},
  };
  for (const TCase& c : cases) {
    TDataSource source;
    // The nodes are named like the aliases in the handwritten SQL, and their order gives the order
    // of the columns: those of the orders first, then those of the customers.
    ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"jt_orders"_s, u"o"_s)), QString());
    ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"jt_customers"_s, u"c"_s),
                              JoinTo(u"o"_s, u"customer_id"_s, QString::fromUtf8(c.Operator), u"id"_s, c.Type)),
              QString());
    ASSERT_EQ(ColumnsError(source), QString());
    // The preview keeps the order the database gives, so both sides are compared as sets of rows.
    QStringList expected = Direct(QString::fromUtf8(c.Sql));
    QStringList all = Preview(source, 0, 1000);
    expected.sort();
    all.sort();
    EXPECT_EQ(all, expected) << c.Sql;
    // A page of two rows from the second on: as many rows, all of them among the tree's.
    const QStringList page = Preview(source, 1, 2);
    // Starting at the second row leaves one row less to read: the inner join has 3, so min(2, 3 -
    // 1) gives a full page of 2. Which rows come is open without a sort, so the loop below only
    // checks that they belong to the result.
    EXPECT_EQ(page.size(), std::min<qsizetype>(2, expected.size() - 1)) << c.Sql;
    for (const QString& row : page)
      EXPECT_TRUE(expected.contains(row)) << row.toStdString();
  }
}

TEST_P(EngineJoinTreePreview, AQueryNodeRunsAsASubqueryAndWhatCannotBeReadSaysWhy)
{
  // The subquery gives totals of 12 for customer 1, 9 for customer 2, 11 for customer 4 and 13 for
  // NULL. Joined from the customers' side, the last two match nobody and drop out, and Cy's
  // appears with empty totals.
  TDataSource source;
  ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"jt_customers"_s, u"c"_s)), QString());
  ASSERT_EQ(AddJoinTreeNode(
              source,
              QueryNode(u"SELECT customer_id, SUM(amount) AS total FROM jt_orders GROUP BY customer_id"_s, u"totals"_s),
              JoinTo(u"c"_s, u"id"_s, u"="_s, u"customer_id"_s, TJoinType::Left)),
            QString());
  ASSERT_EQ(ColumnsError(source), QString());
  QStringList expected =
    Direct(u"SELECT c.id, c.name, c.segment, t.customer_id, t.total FROM jt_customers c LEFT JOIN (SELECT customer_id, "
           "SUM(amount) AS total FROM jt_orders GROUP BY customer_id) t ON c.id = t.customer_id"_s);
  QStringList rows = Preview(source, 0, 100);
  expected.sort();
  rows.sort();
  EXPECT_EQ(rows, expected);

  // A misspelt field of a condition, a query the database refuses, a table it lacks: each says
  // what is wrong; the database's own message for what it could not run.
  TDataSource misspelt = source;
  // The exact message is compared here, since it is the program's own and the same on the three
  // databases. The messages for the bad query and the absent table are only checked loosely,
  // because each database words them differently.
  misspelt.Joins[0].Conditions[0].RightField = u"customer"_s;
  EXPECT_EQ(ColumnsError(misspelt), u"no column 'customer' in node 'totals'"_s);
  TDataSource badQuery = source;
  badQuery.Nodes[1].Sql = u"SELEC nothing"_s;
  const QString queryError = ColumnsError(badQuery);
  EXPECT_FALSE(queryError.isEmpty());
  QString previewError;
  // The failure is expected, so the error pointer is passed; without it Preview would count the
  // message as a failed test. Nothing may be shown along with the error.
  EXPECT_TRUE(Preview(badQuery, 0, 10, &previewError).isEmpty());
  EXPECT_FALSE(previewError.isEmpty());
  TDataSource noTable = source;
  noTable.Nodes[0].Object = u"jt_nothing"_s;
  EXPECT_TRUE(ColumnsError(noTable).contains(u"jt_nothing"_s)) << ColumnsError(noTable).toStdString();
}

TEST_P(EngineJoinTreePreview, NamesAreQuotedSoThatANodeNamedLikeSqlStaysAName)
{
  TDataSource source;
  // The double quote would end a quoted name in SQLite and PostgreSQL, and the backtick in the
  // next node's name would do so in MariaDB. Between them, the two names try the escaping of both
  // styles.
  ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"jt_orders"_s, u"o\"; DROP TABLE jt_customers; --"_s)), QString());
  ASSERT_EQ(AddJoinTreeNode(source, TableNode(u"jt_customers"_s, u"c`x"_s),
                            JoinTo(u"o\"; DROP TABLE jt_customers; --"_s, u"customer_id"_s, u"="_s, u"id"_s)),
            QString());
  // The inner join gives orders 10, 11 and 12, which shows that the odd names still tie the join's
  // ends together. The count after it shows that the text inside the name was not run.
  EXPECT_EQ(Preview(source, 0, 100).size(), 3);
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM jt_customers"_s), QStringList{u"3"_s});
}

TEST_P(EngineJoinTreePreview, CriteriaKeepAndOrderThePagesRowsWithEveryValueBound)
{
  TDataSource joined;
  ASSERT_EQ(AddJoinTreeNode(joined, TableNode(u"jt_orders"_s, u"o"_s)), QString());
  ASSERT_EQ(AddJoinTreeNode(joined, TableNode(u"jt_customers"_s, u"c"_s),
                            JoinTo(u"o"_s, u"customer_id"_s, u"="_s, u"id"_s, TJoinType::Left)),
            QString());
  // Criteria is a bare number whose meaning can be read from the handwritten SQL beside its use: 1
  // stands where the SQL has "=", and 5, in the next test, where it has ">".
  const auto condition = [](const char* field, int32_t criteria, const QString& value) {
    TFilterCondition filter;
    filter.FieldName = QString::fromUtf8(field);
    filter.Criteria = criteria;
    filter.Value1 = value;
    return filter;
  };
  const auto sort = [](const char* field, TCMTableColumnSortType type) {
    return TSortItem{QString::fromUtf8(field), type};
  };
  struct TCase {
    const char* Name;
    TPageCriteria Criteria;
    const char* Sql; // written by hand; its order is the page's
  };
  // In the joined source a field is named with its node, such as "c.segment". The first case keeps
  // Ann's orders and must give 11 before 10, as 7 is more than 5. The amounts are all different,
  // so the order leaves no ties for a database to settle its own way.
  const TCase cases[] = {
    {"filter on the joined node, sorted down",
     {{condition("c.segment", 1, u"Retail"_s)}, {sort("o.amount", cstDescending)}},
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o LEFT JOIN jt_customers c "
     "ON o.customer_id = c.id WHERE c.segment = 'Retail' ORDER BY o.amount DESC"},
    {"a value written like SQL stays a value",
     {{condition("c.segment", 1, u"x' OR '1'='1"_s)}, {}},
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o LEFT JOIN jt_customers c "
     "ON o.customer_id = c.id WHERE 1 = 0"},
    {"sorts only, the second after the first",
     {{}, {sort("c.segment", cstAscending), sort("o.id", cstDescending)}},
     "SELECT o.id, o.customer_id, o.amount, c.id, c.name, c.segment FROM jt_orders o LEFT JOIN jt_customers c "
     "ON o.customer_id = c.id WHERE c.segment IS NOT NULL ORDER BY c.segment ASC, o.id DESC"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList rows;
    const TDatasetPage page = ReadDatasetPage(FExecutor, ChartSourceOf(joined), 0, 100, c.Criteria);
    ASSERT_EQ(page.Error, QString());
    for (int32_t row = 0; row < page.Dataset.RowCount(); ++row) {
      QStringList values;
      for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
        values << page.Dataset.StringData(column, row);
      rows << values.join(u'|');
    }
    QStringList expected = Direct(QString::fromUtf8(c.Sql));
    // Rows without a customer sort first or last by the database's own rule: compared apart.
    if (c.Criteria.Filters.isEmpty())
      rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QString& row) { return row.endsWith(u"||"_s); }),
                 rows.end());
    // The rows are not sorted before this comparison, because here their order is what is tested.
    // When only sorts are given, orders 13 and 14 end in empty customer columns, as in
    // "13|4|11|||", and are taken out above by that ending. What remains is 11, 10, 12: Retail
    // before Trade, with the higher id first.
    EXPECT_EQ(rows, expected);
  }

  // A value with a quote matches only itself.
  TDataSource customers;
  ASSERT_EQ(AddJoinTreeNode(customers, TableNode(u"jt_customers"_s, u"c"_s)), QString());
  const TDatasetPage quoted =
    ReadDatasetPage(FExecutor, ChartSourceOf(customers), 0, 10, {{condition("name", 1, u"Cy's"_s)}, {}});
  ASSERT_EQ(quoted.Error, QString());
  ASSERT_EQ(quoted.Dataset.RowCount(), 1);
  EXPECT_EQ(quoted.Dataset.StringData(0, 0), u"3"_s);

  // A page of the criteria's rows: from the second row on.
  const TPageCriteria down{{}, {sort("amount", cstDescending)}};
  TDataSource single;
  ASSERT_EQ(AddJoinTreeNode(single, TableNode(u"jt_orders"_s, u"o"_s)), QString());
  const TDatasetPage second = ReadDatasetPage(FExecutor, ChartSourceOf(single), 1, 2, down);
  ASSERT_EQ(second.Error, QString());
  ASSERT_EQ(second.Dataset.RowCount(), 2);
  EXPECT_EQ(second.Dataset.StringData(2, 0), u"11"_s);
  EXPECT_EQ(second.Dataset.StringData(2, 1), u"9"_s);

  // A field that is no column of the page is refused with its name, a value of the wrong kind too.
  const TDatasetPage unknown =
    ReadDatasetPage(FExecutor, ChartSourceOf(single), 0, 10, {{condition("segment", 1, u"Retail"_s)}, {}});
  EXPECT_TRUE(unknown.Error.contains(u"segment"_s)) << unknown.Error.toStdString();
  EXPECT_EQ(unknown.Dataset.RowCount(), 0);
  // The prefixed name that works in a joined source is unknown here, so the sort is refused and
  // the message repeats the name.
  const TDatasetPage unsorted = ReadDatasetPage(FExecutor, ChartSourceOf(single), 0, 10, {{}, {sort("o.amount", cstAscending)}});
  EXPECT_TRUE(unsorted.Error.contains(u"o.amount"_s)) << unsorted.Error.toStdString();
}

// A table node that takes some of its columns and filters its rows reads them in the preview,
// under page criteria and sampling, and in a chart, each value bound where its text stands.
TEST_P(EngineJoinTreePreview, ANodesOwnFieldsAndFilterShapeThePreviewAndTheCharts)
{
  // A node keeps its filter as JSON text, an array with one object per condition, so the test
  // builds the same form as the definition stores.
  const auto filterRows = [](const QString& value) {
    return QJsonDocument(
             QJsonArray{QJsonObject{
               {u"criteria"_s, 1}, {u"fieldName"_s, u"segment"_s}, {u"value1"_s, value}, {u"enable"_s, true}}})
      .toJson(QJsonDocument::Compact);
  };
  const auto joinedWith = [&](const QString& segment) {
    TDataSource source;
    EXPECT_EQ(AddJoinTreeNode(source, TableNode(u"jt_orders"_s, u"o"_s)), QString());
    TDataSourceNode customers = TableNode(u"jt_customers"_s, u"c"_s);
    // The false on name takes that column out of the node while it stays in the list. id has to
    // remain, because the join compares it.
    customers.Fields = {{u"id"_s}, {u"name"_s, false}, {u"segment"_s}};
    customers.Filters = filterRows(segment);
    EXPECT_EQ(AddJoinTreeNode(source, customers, JoinTo(u"o"_s, u"customer_id"_s, u"="_s, u"id"_s)), QString());
    source.Joins.back().Type = TJoinType::Left;
    return source;
  };
  const auto condition = [](const char* field, int32_t criteria, const QString& value) {
    TFilterCondition filter;
    filter.FieldName = QString::fromUtf8(field);
    filter.Criteria = criteria;
    filter.Value1 = value;
    return filter;
  };
  // The node's fields and filter act before the join, as this subselect does. With "Retail", order
  // 12 therefore stays in the left join with empty customer columns; the same condition in an
  // outer WHERE would drop the row.
  const QString customersOf = u"(SELECT id, segment FROM jt_customers WHERE segment = '%1')"_s;
  // Three values can meet in one statement: the node's filter, the page's filter and the sample
  // size. The last case uses them together, so binding them in the wrong order would change its
  // rows or fail.
  const struct {
    const char* Name;
    QString Segment;
    TPageCriteria Criteria;
    TSamplingMode Sampling;
    QString Sql; // written by hand, ordered as the page
  } cases[] = {
    {"the taken fields and the kept rows",
     u"Retail"_s,
     {},
     TSamplingMode::All,
     u"SELECT o.id, o.customer_id, o.amount, c.id, c.segment FROM jt_orders o LEFT JOIN %1 c "
     "ON o.customer_id = c.id ORDER BY o.id"_s.arg(customersOf.arg(u"Retail"_s))},
    {"a value written like SQL stays a value",
     u"x' OR '1'='1"_s,
     {},
     TSamplingMode::All,
     u"SELECT o.id, o.customer_id, o.amount, NULL, NULL FROM jt_orders o ORDER BY o.id"_s},
    {"the page's filter binds after the node's, the sample's number last",
     u"Retail"_s,
     {{condition("o.amount", 5, u"6"_s)}, {}},
     TSamplingMode::First,
     u"SELECT o.id, o.customer_id, o.amount, c.id, c.segment FROM jt_orders o LEFT JOIN %1 c "
     "ON o.customer_id = c.id WHERE o.amount > 6 ORDER BY o.id"_s.arg(customersOf.arg(u"Retail"_s))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataSource source = joinedWith(c.Segment);
    source.Sampling.Mode = c.Sampling;
    // The sample is far larger than the five orders, so it cuts nothing off and only adds its
    // number to the statement where sampling is on.
    source.Sampling.Size = 100;
    const TDatasetPage page = ReadDatasetPage(FExecutor, ChartSourceOf(source), 0, 100, c.Criteria);
    ASSERT_EQ(page.Error, QString());
    QStringList columns, rows;
    for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
      columns << page.Dataset.FieldName(column);
    EXPECT_FALSE(columns.contains(u"c.name"_s));
    for (int32_t row = 0; row < page.Dataset.RowCount(); ++row) {
      QStringList values;
      for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
        values << page.Dataset.StringData(column, row);
      rows << values.join(u'|');
    }
    // The page was given no sort, so both sides are sorted and compared as sets.
    rows.sort();
    QStringList expected = Direct(c.Sql);
    expected.sort();
    EXPECT_EQ(rows, expected);
  }

  // A chart groups the kept rows; its own filter's value binds after the node's.
  TChartQuery query;
  // The limit below 11 leaves orders 10, 11 and 12. The first two belong to Ann and add up to
  // Retail=12, while order 12 has lost its customer to the node's filter and forms a group of its
  // own, "=9".
  query.Source = ChartSourceOf(joinedWith(u"Retail"_s));
  query.Dimensions = {{u"c.segment"_s}};
  query.Measures = {{u"o.amount"_s, ChartsAggregateTypeSum}};
  query.Filters = {{u"o.amount"_s, TChartFilterOperator::Less, {11}}};
  const TChartData data = ComputeChartData(FExecutor, query);
  ASSERT_EQ(data.Error, QString());
  QStringList groups;
  // Sums go through a double on both sides, so a database that returns 12 and one that returns
  // 12.0 give the same text. A NULL segment becomes an empty name on both sides as well.
  for (const QVariantList& row : data.Rows)
    groups << row.value(0).toString() + u'=' + QString::number(row.value(1).toDouble());
  groups.sort();
  QStringList expected;
  for (const QString& row :
       Direct(u"SELECT c.segment, SUM(o.amount) FROM jt_orders o LEFT JOIN %1 c ON o.customer_id = c.id "
              "WHERE o.amount < 11 GROUP BY c.segment"_s.arg(customersOf.arg(u"Retail"_s))))
    expected << row.section(u'|', 0, 0) + u'=' + QString::number(row.section(u'|', 1).toDouble());
  expected.sort();
  EXPECT_EQ(groups, expected);

  // A field the node leaves out is no column of the data source; a filter naming a column the
  // node does not list is refused with its name.
  query.Dimensions = {{u"c.name"_s}};
  EXPECT_TRUE(ComputeChartData(FExecutor, query).Error.contains(u"c.name"_s));
  // country is not among the fields listed for the node, so the filter cannot be applied. The
  // message has to name both the column and the node, since several nodes may carry filters.
  TDataSource unknown = joinedWith(u"Retail"_s);
  unknown.Nodes.back().Filters =
    QJsonDocument(QJsonArray{QJsonObject{
                    {u"criteria"_s, 1}, {u"fieldName"_s, u"country"_s}, {u"value1"_s, u"x"_s}, {u"enable"_s, true}}})
      .toJson(QJsonDocument::Compact);
  const QString refused = ReadDatasetPage(FExecutor, ChartSourceOf(unknown), 0, 10).Error;
  EXPECT_TRUE(refused.contains(u"country"_s) && refused.contains(u"\"c\""_s)) << refused.toStdString();
}

// The tests of the fixture run once per kind, and a server that is not configured only skips its
// own share.
INSTANTIATE_TEST_SUITE_P(Databases, EngineJoinTreePreview,
                         testing::Values(TConnectionKind::Sqlite, TConnectionKind::PostgreSql, TConnectionKind::MySql),
                         [](const testing::TestParamInfo<TConnectionKind>& info) {
                           // The name becomes part of the test's full name, where GoogleTest
                           // allows only letters, digits and underscores. It also lets a run be
                           // limited to one database.
                           return info.param == TConnectionKind::Sqlite       ? std::string("SQLite")
                                  : info.param == TConnectionKind::PostgreSql ? std::string("PostgreSQL")
                                                                              : std::string("MariaDB");
                         });

} // namespace
} // namespace Engine
