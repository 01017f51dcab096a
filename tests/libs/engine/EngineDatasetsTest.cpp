// Preview datasets: columns and their types, pages of rows, and the cells as a grid reads them.
// Archive snapshots of a source's rows.
// Collection datasets: documents as rows, document columns expanded, arrays stacked, whole
// documents edited and written back into the collection file.
#include "services/EngineChartsArchive.h"
#include "query/EngineCollectionDatasets.h"
#include "documents/EngineCollectionValueTypes.h"
#include "store/EngineContext.h"
#include "query/EngineDatasets.h"
#include "store/EngineObjects.h"
#include "OrdersDatabase.h"
#include "cc_engine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using EngineDatasetsTest = OrdersDatabase;

// Names a table and leaves the rest at its defaults, so no sampling and no joins apply until a
// test sets them.
Engine::TChartSource Table(const char* name)
{
  Engine::TChartSource source;
  source.Table = QString::fromUtf8(name);
  return source;
}

TEST_F(EngineDatasetsTest, APageHoldsTheColumnsAndAtMostItsRowsAndTellsWhetherMoreFollow)
{
  const Engine::TDatasetPage first = Engine::ReadDatasetPage(Executor, Table("orders"), 0, 25);
  ASSERT_EQ(first.Error, QString());
  // A reference into the page, which has to stay alive as long as the dataset is read.
  const Engine::TDataset& dataset = first.Dataset;
  ASSERT_EQ(dataset.ColumnCount(), 6);
  const QStringList names{QStringLiteral("id"),         QStringLiteral("region"),   QStringLiteral("product"),
                          QStringLiteral("order_date"), QStringLiteral("quantity"), QStringLiteral("amount")};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(dataset.FieldName(i), names.at(i));
  EXPECT_EQ(Engine::FieldTypeCategory(dataset.FieldType(0)), Engine::FieldTypeCategoryNumber);
  EXPECT_EQ(dataset.FieldType(1), Engine::DatasetFieldTypeString);
  EXPECT_EQ(dataset.FieldType(5), Engine::DatasetFieldTypeDouble);
  EXPECT_EQ(dataset.RowCount(), 25);
  EXPECT_TRUE(dataset.HasMoreRows());
  // Cells are asked for by column first and row second, both counted from 0. Swapped arguments
  // would compile and read another cell.
  EXPECT_EQ(dataset.StringData(1, 0), QStringLiteral("North"));

  // 61 rows: the third page of 25 holds the last 11 and nothing follows.
  const Engine::TDatasetPage last = Engine::ReadDatasetPage(Executor, Table("orders"), 50, 25);
  ASSERT_EQ(last.Error, QString());
  EXPECT_EQ(last.Dataset.FirstRow(), 50);
  EXPECT_EQ(last.Dataset.RowCount(), 11);
  EXPECT_FALSE(last.Dataset.HasMoreRows());
  // Rows count from the start of the page, not of the table: row 10 of the page that begins at 50
  // is the table's row 60, which is the order with id 61.
  EXPECT_EQ(last.Dataset.StringData(0, 10), QStringLiteral("61"));

  // The page is completely filled and still nothing follows. A reader that took a full page as the
  // sign of more rows would fail here.
  const Engine::TDatasetPage exact = Engine::ReadDatasetPage(Executor, Table("orders"), 0, 61);
  EXPECT_FALSE(exact.Dataset.HasMoreRows());
}

TEST_F(EngineDatasetsTest, WhileAPageIsReadTheRowsReadSoFarAreToldNowAndThenAndOnceAtTheEnd)
{
  // 600 rows are enough to pass the 256-row step twice and still leave a remainder, so the steps
  // and the final report can be told apart.
  Exec("CREATE TABLE many AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
       "SELECT i FROM n");
  struct TCase {
    int64_t FirstRow;
    int32_t PageSize;
    QList<int64_t> Told;
  };
  // The count is told after each 256 rows and once when the page is done: 256, 512 and then 600. A
  // page of 25 never reaches a step and gets the final report alone. The page from row 590 tells
  // 10, so the count is of the rows read for this page and does not include the offset.
  for (const TCase& test : {TCase{0, 1000, {256, 512, 600}}, TCase{0, 25, {25}}, TCase{590, 25, {10}}}) {
    SCOPED_TRACE(test.PageSize);
    QList<int64_t> told;
    const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, Table("many"), test.FirstRow, test.PageSize, {},
                                                              [&told](int64_t rows) { told << rows; });
    ASSERT_EQ(page.Error, QString());
    EXPECT_EQ(told, test.Told);
  }
}

TEST_F(EngineDatasetsTest, CellsAnswerNullExistenceTextsAndRawBytes)
{
  Exec("CREATE TABLE cells (t TEXT, b BLOB, d DOUBLE, j TEXT)");
  // The blob is built with its length of 3 because it starts with a zero byte. Built from the bare
  // literal, it would end before the first byte and be empty.
  Exec("INSERT INTO cells VALUES (?, ?, ?, ?)", {QStringLiteral("line one\nline two"), QByteArray("\x00\x01\xff", 3),
                                                 0.1, QStringLiteral("{ \"a\" : [1, 2] }")});
  Exec("INSERT INTO cells VALUES (NULL, NULL, NULL, 'plain')");
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, Table("cells"), 0, 10);
  ASSERT_EQ(page.Error, QString());
  const Engine::TDataset& d = page.Dataset;
  EXPECT_EQ(d.FieldType(1), Engine::DatasetFieldTypeBlob);

  EXPECT_EQ(d.StringData(0, 0), QStringLiteral("line one\nline two"));
  // The grid's text folds the line break into a space so that the cell fits one line, while
  // StringData keeps the text as stored.
  EXPECT_EQ(d.DisplayData(0, 0), QStringLiteral("line one line two"));
  EXPECT_EQ(d.RawData(1, 0), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(d.DisplayData(1, 0), QStringLiteral("0x0001FF"));
  EXPECT_EQ(d.StringData(2, 0), QStringLiteral("0.1"));
  EXPECT_EQ(d.MinifiedStringData(3, 0), QStringLiteral("{\"a\":[1,2]}"));
  // A text that is not JSON comes back unchanged from the minifying call, so callers may use it on
  // a column that mixes both.
  EXPECT_EQ(d.MinifiedStringData(3, 1), QStringLiteral("plain"));
  EXPECT_EQ(d.RawData(0, 0), QStringLiteral("line one\nline two").toUtf8());

  // A NULL cell exists and is valid, and its text is the empty string. To tell it from an empty
  // text a caller has to ask DataIsNull.
  EXPECT_TRUE(d.DataIsNull(0, 1));
  EXPECT_TRUE(d.DataIsExist(0, 1));
  EXPECT_TRUE(d.DataIsValid(0, 1));
  EXPECT_EQ(d.StringData(0, 1), QString());
  EXPECT_TRUE(d.RawData(1, 1).isEmpty());

  // The table has 4 columns and 2 rows, so 4 and 2 are the first indexes past the end; -1 tests
  // the other side.
  const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, 2}, {0, -1}};
  for (const auto& [column, row] : outside) {
    EXPECT_FALSE(d.DataIsExist(column, row));
    // A cell outside the dataset is not reported as null either. DataIsNull being false therefore
    // does not prove that there is a value; DataIsExist has to be asked for that.
    EXPECT_FALSE(d.DataIsNull(column, row));
    EXPECT_EQ(d.DisplayData(column, row), QString());
  }
  EXPECT_EQ(d.FieldName(9), QString());
  EXPECT_EQ(d.FieldType(9), Engine::DatasetFieldTypeDefault);
}

TEST_F(EngineDatasetsTest, AQuerySourceIsPreviewedAndItsErrorsAreReported)
{
  Engine::TChartSource query;
  query.Kind = Engine::TChartSource::TKind::Query;
  // The statement ends in a semicolon, as a user may type it, and still has to work as a source
  // that is read in pages.
  query.Sql = QStringLiteral("SELECT region, amount FROM orders WHERE quantity = 1;");
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, query, 0, 100);
  ASSERT_EQ(page.Error, QString());
  EXPECT_EQ(page.Dataset.RowCount(), Exec("SELECT COUNT(*) FROM orders WHERE quantity = 1").value(0).value(0).toInt());

  query.Sql = QStringLiteral("SELECT FROM nowhere");
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, query, 0, 10).Error.isEmpty());
  // The table itself is good, so these two refusals come from the page size of 0 and the negative
  // first row.
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, Table("orders"), 0, 0).Error.isEmpty());
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, Table("orders"), -1, 10).Error.isEmpty());
}

TEST_F(EngineDatasetsTest, APreviewShowsOnlyTheRowsTheSourcesSamplingKeeps)
{
  // The last ten orders, of a single table and of the table joined to itself by id.
  Engine::TChartSource single = Table("orders");
  // With ids 1 to 61 the last ten are 52 to 61. The first row shown is 52 and not 61, so the
  // sampled rows come back in ascending order although they were picked from the end.
  single.Sampling = {Engine::TChartSampling::TMode::Last, false, 10, 0};
  // The copy takes the sampling along. Joined to itself by its id, each order meets exactly one
  // partner, so the join doubles the columns to 12 and leaves the number of rows at ten.
  Engine::TChartSource joined = single;
  // In a join the source's name goes before its column names, which is why the first column is
  // then called o.id.
  joined.Name = QStringLiteral("o");
  Engine::TChartJoin join;
  join.Left = QStringLiteral("o");
  join.Right = {QStringLiteral("p"), Engine::TChartNodeKind::Table, {}, QStringLiteral("orders"), {}};
  join.Conditions.append({QStringLiteral("id"), QStringLiteral("="), QStringLiteral("id")});
  joined.Joins.append(join);
  const struct {
    Engine::TChartSource Source;
    const char* FirstColumn;
    int Columns;
  } cases[] = {{single, "id", 6}, {joined, "o.id", 12}};
  for (const auto& c : cases) {
    const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, c.Source, 0, 25);
    ASSERT_EQ(page.Error, QString());
    EXPECT_EQ(page.Dataset.ColumnCount(), c.Columns);
    EXPECT_EQ(page.Dataset.FieldName(0), QString::fromUtf8(c.FirstColumn));
    // The page could hold 25 rows, so the ten come from the sampling and not from the page size.
    // For the same reason no further rows are announced.
    ASSERT_EQ(page.Dataset.RowCount(), 10);
    EXPECT_FALSE(page.Dataset.HasMoreRows());
    EXPECT_EQ(page.Dataset.StringData(0, 0), QStringLiteral("52"));
  }
}

TEST_F(EngineDatasetsTest, SampleValuesAreTheColumnsDistinctValuesOverTheSourcesRowsAsHandWrittenSqlReadsThem)
{
  // Runs the handwritten statement and gives its first column as texts, the form in which the
  // distinct values are returned.
  const auto expected = [this](const char* sql) {
    QStringList values;
    for (const QVariantList& row : Exec(sql))
      values << row.value(0).toString();
    return values;
  };
  Engine::TChartSource sampled = Table("orders");
  sampled.Sampling = {Engine::TChartSampling::TMode::Last, false, 10, 0};
  Engine::TChartSource joined = Table("orders");
  joined.Name = QStringLiteral("o");
  Engine::TChartJoin join;
  // Left and Right name the two nodes of the join, and p is how the second use of orders is told
  // from the first. The case p.region below reads its column through that name.
  join.Left = QStringLiteral("o");
  join.Right = {QStringLiteral("p"), Engine::TChartNodeKind::Table, {}, QStringLiteral("orders"), {}};
  join.Conditions.append({QStringLiteral("id"), QStringLiteral("="), QStringLiteral("id")});
  joined.Joins.append(join);
  const struct {
    const char* Name;
    Engine::TChartSource Source;
    const char* Column;
    int32_t Limit;
    const char* Handwritten;
  } cases[] = {
    {"a table's column", Table("orders"), "region", 100, "SELECT DISTINCT region FROM orders WHERE region IS NOT NULL ORDER BY region"},
    {"at most the limit", Table("orders"), "product", 2,
     "SELECT DISTINCT product FROM orders WHERE product IS NOT NULL ORDER BY product LIMIT 2"},
    {"only the rows the sampling keeps", sampled, "quantity", 100,
     "SELECT DISTINCT quantity FROM (SELECT * FROM orders ORDER BY id DESC LIMIT 10) WHERE quantity IS NOT NULL "
     "ORDER BY quantity"},
    {"a joined node's column", joined, "p.region", 100, "SELECT DISTINCT region FROM orders WHERE region IS NOT NULL ORDER BY region"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Engine::TDistinctValues read =
      Engine::ReadDistinctValues(Executor, c.Source, QString::fromUtf8(c.Column), c.Limit);
    ASSERT_EQ(read.Error, QString());
    // Without this check two empty lists would compare as equal, and a case whose statement finds
    // nothing would pass.
    EXPECT_FALSE(read.Values.isEmpty());
    EXPECT_EQ(read.Values, expected(c.Handwritten));
  }
  // A name that is not a column never reaches the statement; a limit below one is refused.
  const Engine::TDistinctValues injected =
    Engine::ReadDistinctValues(Executor, Table("orders"), QStringLiteral("region) FROM orders; DROP TABLE orders; --"), 5);
  EXPECT_TRUE(injected.Error.contains(QStringLiteral("no column")));
  EXPECT_TRUE(injected.Values.isEmpty());
  EXPECT_FALSE(Engine::ReadDistinctValues(Executor, Table("orders"), QStringLiteral("region"), 0).Error.isEmpty());
  // COUNT(*) gives one row even for an empty table, so this asks whether orders is still there and
  // not how many rows it has.
  EXPECT_FALSE(Exec("SELECT COUNT(*) FROM orders").isEmpty());
}

TEST(EngineFieldTypeCategory, EachFieldTypeFallsInOneCategory)
{
  // The less obvious places are listed too: a GUID counts as a string, a time with a zone as a
  // date and time, and a bool belongs with blobs under the others, not with the numbers.
  const std::pair<Engine::TCMDatasetFieldType, Engine::TCMFieldTypeCategory> cases[] = {
    {Engine::DatasetFieldTypeString, Engine::FieldTypeCategoryString},
    {Engine::DatasetFieldTypeGUID, Engine::FieldTypeCategoryString},
    {Engine::DatasetFieldTypeInt64, Engine::FieldTypeCategoryNumber},
    {Engine::DatasetFieldTypeFloat, Engine::FieldTypeCategoryNumber},
    {Engine::DatasetFieldTypeDateTimeWithTimeZone, Engine::FieldTypeCategoryDateTime},
    {Engine::DatasetFieldTypeBlob, Engine::FieldTypeCategoryOthers},
    {Engine::DatasetFieldTypeBool, Engine::FieldTypeCategoryOthers},
  };
  for (const auto& [type, category] : cases)
    EXPECT_EQ(Engine::FieldTypeCategory(type), category) << type;
}

} // namespace

namespace {

using namespace Qt::StringLiterals;

// Two orders, the second with no address and a nested array in its lines.
constexpr const char* OrdersCollection = R"([
{"_id": {"$oid": "64b000000000000000000001"}, "customer": "Ann", "total": {"$numberLong": "9007199254740993"},
 "address": {"city": "Lund", "geo": {"lat": 55.7}},
 "lines": [{"sku": "A1", "qty": 2}, {"sku": "B2", "qty": 1, "tags": ["gift", "red"]}]},
{"_id": {"$oid": "64b000000000000000000002"}, "customer": "Bo", "total": {"$numberInt": "5"},
 "lines": [7, {"sku": "C3", "qty": 4}]}
])";

// Each test works on its own copy of the two orders, opened as FRoot. Datasets opened from its
// array cells are stacked on it, and the tests follow them by handle, since a freed handle no
// longer finds an item.
class CollectionDatasetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"orders.json"_s);
    // The file has to be there before the dataset is opened. Its base name, orders, later shows up
    // as the root dataset's description.
    Write(OrdersCollection);
    QString error;
    FRoot = Engine::OpenCollectionDataset(FPath, error);
    ASSERT_NE(FRoot, 0u) << error.toStdString();
  }
  void TearDown() override { Engine::CloseCollectionDataset(FRoot); }

  // Replaces the file's content. The QFile closes when the function ends, so the text is on disk
  // before the next call opens the path.
  void Write(const QByteArray& text)
  {
    QFile file(FPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Gives null once a dataset has been freed, which the tests use to see which datasets of a stack
  // are gone.
  static std::shared_ptr<Engine::TCollectionDatasetItem> Item(TDeverirHandle handle)
  {
    return Engine::Find<Engine::TCollectionDatasetItem>(handle);
  }
  static QStringList Columns(TDeverirHandle handle)
  {
    QStringList names;
    const auto item = Item(handle);
    for (int32_t column = 0; item && column < item->ColumnCount(); ++column)
      names.append(item->Column(column).Name);
    return names;
  }
  static QString Text(TDeverirHandle handle, int32_t column, int32_t row)
  {
    const std::optional<QVariant> value = Item(handle)->Value(column, row);
    return value ? Engine::DatasetCellText(*value) : u"<none>"_s;
  }
  // Columns move when a document column is expanded or collapsed, so tests look the index up by
  // name at the time they need it. The result is -1 for a name that is not shown.
  static int32_t ColumnOf(TDeverirHandle handle, const QString& name) { return int32_t(Columns(handle).indexOf(name)); }

  QTemporaryDir FFolder;
  QString FPath;
  TDeverirHandle FRoot = 0;
};

TEST_F(CollectionDatasetTest, DocumentsAreRowsAndDocumentColumnsExpandIntoTheirFieldsRightAfterThem)
{
  EXPECT_EQ(Columns(FRoot), (QStringList{u"_id"_s, u"customer"_s, u"total"_s, u"address"_s, u"lines"_s}));
  EXPECT_EQ(Item(FRoot)->RowCount(), 2);
  EXPECT_EQ(Text(FRoot, 1, 1), u"Bo"_s);
  // A 64-bit number beyond a double's precision stays exact.
  EXPECT_EQ(Text(FRoot, 2, 0), u"9007199254740993"_s);
  // The second order has no address, yet the cell exists and holds null, because the columns are
  // gathered over both documents.
  EXPECT_TRUE(Item(FRoot)->Value(3, 1)->isNull());

  struct Step {
    const char* name;
    bool expand;
    QString column;
    bool done;
    QStringList columns;
  };
  const QStringList plain{u"_id"_s, u"customer"_s, u"total"_s, u"address"_s, u"lines"_s};
  // The steps run on one dataset, and each starts from the columns the one before it left. The
  // last one finds address collapsed already and is therefore refused, so their order must be
  // kept.
  const Step steps[] = {
    {"a text column holds no document", true, u"customer"_s, false, plain},
    {"a document column", true, u"address"_s, true,
     {u"_id"_s, u"customer"_s, u"total"_s, u"address"_s, u"address.city"_s, u"address.geo"_s, u"lines"_s}},
    {"a document inside it", true, u"address.geo"_s, true,
     {u"_id"_s, u"customer"_s, u"total"_s, u"address"_s, u"address.city"_s, u"address.geo"_s, u"address.geo.lat"_s,
      u"lines"_s}},
    {"collapsing takes the sub-fields expanded below along", false, u"address"_s, true, plain},
    {"a column not expanded", false, u"address"_s, false, plain},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Looked up in each round because the earlier steps shift the columns; address.geo does not
    // exist until address is expanded.
    const int32_t column = ColumnOf(FRoot, step.column);
    ASSERT_GE(column, 0);
    EXPECT_EQ(step.expand ? Engine::ExpandCollectionDocumentField(FRoot, column)
                          : Engine::CollapseCollectionDocumentField(FRoot, column),
              step.done);
    EXPECT_EQ(Columns(FRoot), step.columns);
  }
  Engine::ExpandCollectionDocumentField(FRoot, ColumnOf(FRoot, u"address"_s));
  EXPECT_EQ(Text(FRoot, ColumnOf(FRoot, u"address.city"_s), 0), u"Lund"_s);
  // Bo has no address, so the expanded sub-field is null in that row and does not make the cell
  // disappear.
  EXPECT_TRUE(Item(FRoot)->Value(ColumnOf(FRoot, u"address.city"_s), 1)->isNull());
  Engine::CollapseAllCollectionDocumentFields(FRoot);
  EXPECT_EQ(Columns(FRoot), plain);
}

TEST_F(CollectionDatasetTest, ArraysOpenAsStackedDatasetsThatKnowTheCellTheyCameFrom)
{
  const int32_t lines = ColumnOf(FRoot, u"lines"_s);
  // A cell that holds a text cannot be opened as an array; the answer is the handle 0 and nothing
  // is stacked.
  EXPECT_EQ(Engine::ExpandCollectionArrayCell(FRoot, ColumnOf(FRoot, u"customer"_s), 0), 0u);
  const TDeverirHandle first = Engine::ExpandCollectionArrayCell(FRoot, lines, 0);
  ASSERT_NE(first, 0u);
  // The columns are gathered over the elements of the array: tags occurs in the second element
  // alone and still gets a column.
  EXPECT_EQ(Columns(first), (QStringList{u"sku"_s, u"qty"_s, u"tags"_s}));
  const TDeverirHandle tags = Engine::ExpandCollectionArrayCell(first, ColumnOf(first, u"tags"_s), 1);
  ASSERT_NE(tags, 0u);
  // Elements that are no documents show in a column named after the array.
  EXPECT_EQ(Columns(tags), QStringList{u"tags"_s});
  EXPECT_EQ(Text(tags, 0, 1), u"red"_s);

  // The stack counts from the root up, with the root at 0. Asked of tags it holds the orders, the
  // lines and the tags, which makes 3.
  EXPECT_EQ(Engine::CollectionStackedDatasetsCount(tags), 3);
  EXPECT_EQ(Engine::CollectionStackedDatasetAt(tags, 0), FRoot);
  EXPECT_EQ(Engine::CollectionStackedDatasetAt(tags, 2), tags);
  EXPECT_EQ(Engine::CollectionStackedDatasetDescription(FRoot), u"orders"_s);
  // The number in the brackets is the row the array was opened from, counted from 1. The lines
  // come from row 0 and show 1, the tags from row 1 and show 2.
  EXPECT_EQ(Engine::CollectionStackedDatasetDescription(first), u"lines [1]"_s);
  EXPECT_EQ(Engine::CollectionStackedDatasetDescription(tags), u"tags [2]"_s);
  // These calls tell which cell of a lower dataset leads to the one on top, so a view can go back
  // to that cell. The topmost dataset has no such cell and answers -1.
  EXPECT_EQ(Engine::CollectionRowAtDataset(tags, FRoot), 0);
  EXPECT_EQ(Engine::CollectionColumnAtDataset(tags, FRoot), lines);
  EXPECT_EQ(Engine::CollectionRowAtDataset(tags, first), 1);
  EXPECT_EQ(Engine::CollectionRowAtDataset(tags, tags), -1);
  // Each cell's path in its root document, through the arrays it was opened from.
  const struct {
    TDeverirHandle Dataset;
    int32_t Column;
    int32_t Row;
    QString Path;
  } paths[] = {
    {FRoot, lines, 0, u"lines"_s},
    {first, ColumnOf(first, u"tags"_s), 1, u"lines.1.tags"_s},
    {first, ColumnOf(first, u"sku"_s), 0, u"lines.0.sku"_s},
    {tags, 0, 1, u"lines.1.tags.1"_s},
    {tags, 0, 2, QString()},
  };
  for (const auto& path : paths)
    EXPECT_EQ(Engine::CollectionCellPath(path.Dataset, path.Column, path.Row), path.Path) << path.Path.toStdString();

  // Going back to the middle frees only the dataset above it.
  EXPECT_TRUE(Engine::CollapseCollectionArrayDatasetAt(tags, first));
  EXPECT_FALSE(Item(tags));
  EXPECT_TRUE(Item(first));
  EXPECT_EQ(Engine::CollectionStackedDatasetsCount(first), 2);
  // Opening another array from the root replaces what was stacked on it.
  const TDeverirHandle second = Engine::ExpandCollectionArrayCell(FRoot, lines, 1);
  ASSERT_NE(second, 0u);
  EXPECT_FALSE(Item(first));
  // The second order's array starts with the plain number 7, so the column for such elements comes
  // first and the documents' fields follow it.
  EXPECT_EQ(Columns(second), (QStringList{u"lines"_s, u"sku"_s, u"qty"_s}));
  EXPECT_EQ(Text(second, 0, 0), u"7"_s);
  // Going back to the root gives the root's handle and frees what was above it. The handle of the
  // opened array must not be used any more.
  EXPECT_EQ(Engine::RestoreCollectionRootDataset(second), FRoot);
  EXPECT_FALSE(Item(second));
  EXPECT_EQ(Engine::CollectionStackedDatasetsCount(FRoot), 1);
}

TEST_F(CollectionDatasetTest, EditsStayCachedUntilSavedAndTheFileKeepsEveryType)
{
  using Engine::TRowStatus;
  // An element changed inside an opened array changes the document that holds it.
  const TDeverirHandle lines = Engine::ExpandCollectionArrayCell(FRoot, ColumnOf(FRoot, u"lines"_s), 0);
  // The text replaces the whole element and not just the named fields, so sku is given again
  // although it stays the same.
  EXPECT_EQ(Engine::UpdateCollectionDocument(lines, 0, u"{\"sku\": \"A1\", \"qty\": {\"$numberInt\": \"3\"}}"_s), QString());
  // The status is asked of the root: the change made in the opened array marks row 0 there,
  // because saving works on whole documents.
  EXPECT_EQ(Engine::CollectionRowStatus(FRoot, 0), TRowStatus::Updated);
  EXPECT_TRUE(Engine::CollectionRowJson(FRoot, 0).contains(u"\"qty\" : 3"_s)) << Engine::CollectionRowJson(FRoot, 0).toStdString();
  Engine::RestoreCollectionRootDataset(lines);

  EXPECT_EQ(Engine::InsertCollectionDocument(FRoot, u"{\"customer\": \"Cy\", \"when\": {\"$date\": \"2024-05-01T00:00:00Z\"}}"_s),
            QString());
  // Row 1 is Bo. The inserted document moves up into his place, which is where the file is
  // expected to have Cy after the save.
  EXPECT_EQ(Engine::DeleteCollectionDocument(FRoot, 1), QString());
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, TRowStatus::Updated), 1);
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, TRowStatus::Inserted), 1);
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, TRowStatus::Deleted), 1);
  // Two documents, one inserted and one deleted leave 2 rows. The deleted one is out of the rows
  // but still counted as pending, because the save has yet to carry it out.
  EXPECT_EQ(Item(FRoot)->RowCount(), 2);

  // Nothing reached the file yet: a discard brings the file's documents back.
  {
    QString error;
    // A second dataset on the same path reads the file and knows nothing of the edits cached in
    // FRoot. Both hold 2 rows, so it is the name Bo in row 1 that proves the file is untouched.
    const TDeverirHandle other = Engine::OpenCollectionDataset(FPath, error);
    EXPECT_EQ(Item(other)->RowCount(), 2);
    EXPECT_EQ(Text(other, 1, 1), u"Bo"_s);
    Engine::CloseCollectionDataset(other);
  }
  EXPECT_EQ(Engine::SaveCollection(FRoot), QString());
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, TRowStatus::Inserted), 0);
  QString error;
  const TDeverirHandle reread = Engine::OpenCollectionDataset(FPath, error);
  ASSERT_NE(reread, 0u) << error.toStdString();
  EXPECT_EQ(Item(reread)->RowCount(), 2);
  EXPECT_EQ(Text(reread, ColumnOf(reread, u"customer"_s), 1), u"Cy"_s);
  const QString first = Engine::CollectionRowJson(reread, 0);
  // The 64-bit number, the object id and the changed 32-bit number keep their types.
  EXPECT_TRUE(first.contains(u"9007199254740993"_s)) << first.toStdString();
  EXPECT_TRUE(first.contains(u"$oid"_s)) << first.toStdString();
  // The date came in as Extended JSON in the inserted text. That its column is a date after the
  // reread shows that it was not written out as a plain text.
  EXPECT_EQ(Item(reread)->Column(ColumnOf(reread, u"when"_s)).Type, Engine::DatasetFieldTypeDateTime);
  Engine::CloseCollectionDataset(reread);
}

// A document written as the shell writes it (unquoted keys, single quotes, the shell's
// constructors) is taken with the types its constructors name, as Extended JSON is.
TEST_F(CollectionDatasetTest, TheShellsSyntaxStandsForTheSameValues)
{
  struct TCase {
    const char* Name;
    QString Text;
    QStringList InRowJson;
  };
  const TCase cases[] = {
    {"object id and date", uR"({_id: ObjectId("65a1b2c3d4e5f60718293a4b"), when: ISODate("2024-05-01T00:00:00Z")})"_s,
     {u"\"$oid\" : \"65a1b2c3d4e5f60718293a4b\""_s, u"$date"_s}},
    {"numbers", u"{customer: 'Cy', big: NumberLong('9007199254740993'), small: NumberInt(3), cost: NumberDecimal('1.10')}"_s,
     {u"\"customer\" : \"Cy\""_s, u"9007199254740993"_s, u"\"small\" : 3"_s, u"$numberDecimal"_s}},
    {"nested with a comment", u"{ // the buyer\n  buyer: { name: \"Di\", tags: ['a', 'b'] } }"_s,
     {u"\"name\" : \"Di\""_s, u"[ \"a\", \"b\" ]"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Engine::ValidateCollectionDocument(c.Text), QString());
    // An inserted document goes to the end, so the number of rows before the insert is the index
    // of the new one.
    const int32_t rows = Item(FRoot)->RowCount();
    ASSERT_EQ(Engine::InsertCollectionDocument(FRoot, c.Text), QString());
    ASSERT_EQ(Item(FRoot)->RowCount(), rows + 1);
    const QString json = Engine::CollectionRowJson(FRoot, rows);
    for (const QString& part : c.InRowJson)
      EXPECT_TRUE(json.contains(part)) << part.toStdString() << " in " << json.toStdString();
    // The row is still an unsaved insert, and a whole new text with another _id is accepted for
    // it. Editing the root's _id cell on its own is refused, as a later test shows.
    ASSERT_EQ(Engine::UpdateCollectionDocument(FRoot, rows, u"{_id: NumberInt(9), note: 'changed'}"_s), QString());
    EXPECT_TRUE(Engine::CollectionRowJson(FRoot, rows).contains(u"\"note\" : \"changed\""_s));
  }
  // A shell text that is wrong still names what is wrong; a value outside a document is no
  // document.
  EXPECT_FALSE(Engine::ValidateCollectionDocument(u"{_id: ObjectId(}"_s).isEmpty());
  EXPECT_FALSE(Engine::ValidateCollectionDocument(u"ObjectId(\"65a1b2c3d4e5f60718293a4b\")"_s).isEmpty());
}

TEST_F(CollectionDatasetTest, RefusedEditsChangeNothingAndAFailedWriteKeepsFileAndEdits)
{
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
    {"empty", u"  "_s},
    {"not JSON", u"{customer: }"_s},
    {"no document", u"[1, 2]"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three calls are expected to agree: what the validation refuses, insert and update refuse
    // as well, so a dialog can check a text before it tries to store it.
    EXPECT_FALSE(Engine::ValidateCollectionDocument(c.text).isEmpty());
    EXPECT_FALSE(Engine::InsertCollectionDocument(FRoot, c.text).isEmpty());
    EXPECT_FALSE(Engine::UpdateCollectionDocument(FRoot, 0, c.text).isEmpty());
  }
  EXPECT_EQ(Engine::ValidateCollectionDocument(u"  "_s), u"Document cannot be empty."_s);
  // The text is a valid document, so the refusal is due to row 7, which the two documents do not
  // reach.
  EXPECT_FALSE(Engine::UpdateCollectionDocument(FRoot, 7, u"{}"_s).isEmpty());
  EXPECT_FALSE(Engine::DeleteCollectionDocument(FRoot, -1).isEmpty());
  EXPECT_EQ(Item(FRoot)->RowCount(), 2);
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, Engine::TRowStatus::Inserted), 0);

  // The folder taken away: the save fails naming the file, the edit waits for the next one.
  ASSERT_EQ(Engine::UpdateCollectionDocument(FRoot, 1, u"{\"customer\": \"Bea\"}"_s), QString());
  const QString path = FPath;
  // With the folder gone the save has nowhere to write. The edit above was accepted first, so
  // there is something pending that could be lost.
  ASSERT_TRUE(FFolder.remove());
  const QString error = Engine::SaveCollection(FRoot);
  EXPECT_TRUE(error.startsWith(u"orders.json: "_s)) << error.toStdString();
  // The failed save did not clear the pending change. Had the count dropped to 0, the user would
  // take the edit for saved.
  EXPECT_EQ(Engine::CollectionPendingCount(FRoot, Engine::TRowStatus::Updated), 1);
  EXPECT_FALSE(QFile::exists(path));
  // A file that cannot be read opens nothing and says where.
  QString openError;
  EXPECT_EQ(Engine::OpenCollectionDataset(path, openError), 0u);
  EXPECT_FALSE(openError.isEmpty());
}

// A text put into a cell as a value of a type, or (Default) of the type the cell holds: kept in
// the document holding the cell, or refused with the reason and nothing changed.
TEST_F(CollectionDatasetTest, ATextBecomesACellsValueOfTheTypeAskedOrHeld)
{
  // Held is checked after refusals too, where it is the type the cell had before. Refusal is
  // compared as a whole text, and an empty one means that the edit was taken.
  struct TCase {
    const char* Name;
    QString Column;
    int32_t Row;
    int32_t Type;
    QString Text;
    QString Refusal;
    int32_t Held;   // the value type afterwards
    QString Json;   // the value afterwards; empty: not checked
  };
  using namespace Engine;
  // With the default type the cell's own type decides: 12 typed into a long stays a long. Bo has
  // no address field, so there is no type to keep and the text becomes a string. For the null type
  // the given text is ignored. The cases share one dataset, so customer in row 0 is first emptied
  // and then made a UUID.
  const TCase cases[] = {
    {"an empty text", u"customer"_s, 0, vtString, QString(), {}, vtString, u"\"\""_s},
    {"a document made NULL", u"address"_s, 0, vtNull, u"ignored"_s, {}, vtNull, u"null"_s},
    {"typed into a long stays a long", u"total"_s, 0, vtDefault, u"12"_s, {}, vtInt64, u"12"_s},
    {"typed where the document lacks the field", u"address"_s, 1, vtDefault, u"Malmö"_s, {}, vtString,
     u"\"Malmö\""_s},
    {"a UUID", u"customer"_s, 0, vtUUID, u"00112233-4455-6677-8899-aabbccddeeff"_s, {}, vtUUID, {}},
    {"no UUID", u"customer"_s, 1, vtUUID, u"nope"_s, u"\"nope\" is no UUID."_s, vtString, u"\"Bo\""_s},
    {"no number for an int", u"total"_s, 1, vtDefault, u"five"_s, u"\"five\" is no number."_s, vtInt32, u"5"_s},
    {"the root's _id", u"_id"_s, 0, vtString, u"x"_s, u"A document keeps its _id."_s, vtOID, {}},
    {"typed into an array", u"lines"_s, 0, vtDefault, u"[]"_s,
     u"This value cannot be typed in: give it another Value Type first."_s, vtArray, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t column = ColumnOf(FRoot, c.Column);
    ASSERT_GE(column, 0);
    EXPECT_EQ(SetCollectionCellText(FRoot, column, c.Row, c.Type, c.Text), c.Refusal);
    // The same text is also kept as the dataset's last edit error, where a caller that sees no
    // return value can fetch it.
    EXPECT_EQ(CollectionLastEditError(FRoot), c.Refusal);
    EXPECT_EQ(CollectionCellValueType(FRoot, column, c.Row), c.Held);
    if (!c.Json.isEmpty())
      EXPECT_EQ(CollectionValueJson(*CollectionCellValue(FRoot, column, c.Row)), c.Json);
  }
  // Each taken value is a change of its document, the refusals none.
  EXPECT_EQ(CollectionPendingCount(FRoot, TRowStatus::Updated), 2);
}

// Search and replace through the dataset entry: the cells a value can be typed into take their
// new texts as values of the types they hold; documents, arrays and the _id are left alone; a cell
// that refuses its text leaves every cell of the call as it was.
TEST_F(CollectionDatasetTest, ReplacementsGoIntoTheTypedCellsAllOrNoneAndLeaveDocumentsAlone)
{
  using namespace Engine;
  const TDeverirHandle context = ContextCreate(0);
  // Nothing is expanded in this test, so the two column indexes stay valid throughout.
  const int32_t customer = ColumnOf(FRoot, u"customer"_s);
  const int32_t total = ColumnOf(FRoot, u"total"_s);
  // A cached edit that a refused replace must not lose.
  ASSERT_EQ(SetCollectionCellText(FRoot, customer, 0, vtDefault, u"Ann 9"_s), QString());
  // Matched counts the hits in the cells' texts, Replaced the changes really made, and the two may
  // differ. The rounds build on each other: the long that got a 6 in the third is still expected
  // in the fourth.
  struct TCase {
    const char* Name;
    const char* Find;
    const char* Replacement;
    bool All;
    int32_t Row; // the current cell's, for a single replace
    int64_t Matched, Replaced;
    bool Refused;
    QStringList Customers, Totals;
  };
  // For the search for 9 there is one hit in "Ann 9" and five in the long, which makes 6. For 5
  // there is one hit in each total and two in the latitude 55.7; the latitude lies in a document,
  // so 4 are matched and 2 replaced.
  const TCase cases[] = {
    // The address document's text holds the city, but a document is not typed into.
    {"only in a document",
     "Lund",
     "Malmö",
     true,
     -1,
     1,
     0,
     false,
     {u"Ann 9"_s, u"Bo"_s},
     {u"9007199254740993"_s, u"5"_s}},
    // The customer takes "x"; the long after it cannot, so neither changes.
    {"a number refuses a text", "9", "x", true, -1, 6, 0, true, {u"Ann 9"_s, u"Bo"_s}, {u"9007199254740993"_s, u"5"_s}},
    {"a number takes a number",
     "5",
     "6",
     true,
     -1,
     4,
     2,
     false,
     {u"Ann 9"_s, u"Bo"_s},
     {u"9007199264740993"_s, u"6"_s}},
    {"one in the current cell",
     "o",
     "ø",
     false,
     1,
     0,
     1,
     false,
     {u"Ann 9"_s, u"Bø"_s},
     {u"9007199264740993"_s, u"6"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    STSearchDatasetInfo info;
    info.Init();
    info.searchStr = c.Find;
    info.replaceStr = c.Replacement;
    info.isCaseSensitive = 1;
    // The count of matches is asked for just when everything is replaced, so it is compared in
    // those rounds alone.
    info.needMatchedCount = c.All;
    info.currentColumnName = "customer";
    info.currentRowIndex = c.Row;
    info.selectStartInByte = -1;
    SearchAndReplaceDataset(context, FRoot, &info, c.All);
    EXPECT_EQ(info.replacedCount, c.Replaced);
    if (c.All)
      EXPECT_EQ(info.matchedCount, c.Matched);
    // A refused call leaves its reason as the last edit error. The round after the refusal expects
    // none, so a call that succeeds has to clear the older text.
    EXPECT_EQ(CollectionLastEditError(FRoot).isEmpty(), !c.Refused) << CollectionLastEditError(FRoot).toStdString();
    EXPECT_EQ(QStringList({Text(FRoot, customer, 0), Text(FRoot, customer, 1)}), c.Customers);
    EXPECT_EQ(QStringList({Text(FRoot, total, 0), Text(FRoot, total, 1)}), c.Totals);
  }
  // The numbers stay numbers of their types.
  EXPECT_EQ(CollectionCellValueType(FRoot, total, 0), vtInt64);
  EXPECT_EQ(CollectionCellValueType(FRoot, total, 1), vtInt32);

  // In an opened array the elements' fields take replacements, cached as changes of the document.
  const int32_t lines = ColumnOf(FRoot, u"lines"_s);
  const TDeverirHandle stacked = ExpandArrayCellAsArrayDataset(context, FRoot, lines, 0, true);
  ASSERT_NE(stacked, 0u);
  STSearchDatasetInfo info;
  info.Init();
  info.searchStr = "A1";
  info.replaceStr = "Z1";
  info.isCaseSensitive = 1;
  info.selectStartInByte = -1;
  SearchAndReplaceDataset(context, stacked, &info, 1);
  EXPECT_EQ(info.replacedCount, 1);
  EXPECT_EQ(Text(stacked, ColumnOf(stacked, u"sku"_s), 0), u"Z1"_s);
  // Collapsing down to the root frees the stacked dataset. The array cell is then read from the
  // root, which shows that the replacement reached the document and was not lost with the view.
  CollapseArrayDatasetAt(context, stacked, FRoot);
  EXPECT_TRUE(Text(FRoot, lines, 0).contains(u"Z1"_s)) << Text(FRoot, lines, 0).toStdString();
  ContextRelease(context);
}

TEST_F(CollectionDatasetTest, TheDatasetEntriesServeTheStackAndTheDocuments)
{
  const TDeverirHandle context = Engine::ContextCreate(0);
  const int32_t lines = ColumnOf(FRoot, u"lines"_s);
  EXPECT_EQ(Engine::ObtainDatasetConnType(context, FRoot), Engine::CollectionConnType);
  EXPECT_TRUE(Engine::ObtainDatasetIsEditable(context, FRoot));
  // A value can be typed in; the root's _id and a whole array cannot.
  EXPECT_TRUE(Engine::ObtainCellIsEditable(context, FRoot, ColumnOf(FRoot, u"customer"_s), 0));
  EXPECT_FALSE(Engine::ObtainCellIsEditable(context, FRoot, ColumnOf(FRoot, u"_id"_s), 0));
  EXPECT_FALSE(Engine::ObtainCellIsEditable(context, FRoot, lines, 0));
  const TDeverirHandle stacked = Engine::ExpandArrayCellAsArrayDataset(context, FRoot, lines, 1, true);
  ASSERT_NE(stacked, 0u);
  // The stack is the root and the opened array. The array was opened from row 1 of the root, which
  // is the answer both to the row at the root and to the root row that its first element belongs
  // to.
  EXPECT_EQ(Engine::ObtainStackedDatasetsCount(context, stacked), 2);
  EXPECT_FALSE(Engine::ObtainStackedDatasetIsRoot(context, stacked));
  EXPECT_EQ(Engine::ObtainRowAtDatasetFromStackedDataset(context, stacked, FRoot), 1);
  EXPECT_EQ(Engine::ObtainRootRowFromStackedDataset(context, stacked, 0), 1);
  // The entry allocates the text and hands it over, so the caller has to release it with
  // std::free. The error texts further down follow the same rule.
  char* description = nullptr;
  Engine::ObtainStackedDatasetDescription(context, stacked, &description);
  EXPECT_STREQ(description, "lines [2]");
  std::free(description);
  Engine::CollapseArrayDatasetAt(context, stacked, FRoot);
  EXPECT_EQ(Engine::ObtainStackedDatasetsCount(context, FRoot), 1);

  char* error = nullptr;
  EXPECT_FALSE(Engine::InsertDocumentInDataset(context, FRoot, "{", &error));
  ASSERT_NE(error, nullptr);
  std::free(error);
  // Set back to null after the free, so that the check after the next call shows that a successful
  // insert gives no error text, and so that no freed pointer is left in use.
  error = nullptr;
  EXPECT_TRUE(Engine::InsertDocumentInDataset(context, FRoot, "{\"customer\": \"Di\"}", &error));
  EXPECT_EQ(error, nullptr);
  // The status goes through this entry as a number. After one insert the count for 1 is 1, and the
  // new row 2 carries the same status.
  EXPECT_EQ(Engine::ObtainNumberOfPendingRecordsWithStatus(context, FRoot, 1), 1);
  EXPECT_EQ(Engine::ObtainRowStatus(context, FRoot, 2), 1);
  EXPECT_TRUE(Engine::ObtainDatasetIsChanged(context, FRoot));
  // Discarding drops the cached insert, so the rows go back from 3 to the file's 2 and the dataset
  // no longer counts as changed.
  EXPECT_TRUE(Engine::DiscardCollectionDataset(context, FRoot, &error));
  EXPECT_EQ(Engine::ObtainNumberOfRows(context, FRoot), 2);
  EXPECT_FALSE(Engine::ObtainDatasetIsChanged(context, FRoot));
  Engine::ContextRelease(context);
}

} // namespace

// Archive snapshots written straight from a live SQLite source: every row and value of a large
// table, the sampling left out, memory that does not grow with the table, and a failed snapshot
// that leaves the archive as it was.
namespace {

using namespace Qt::StringLiterals;

using EngineChartsArchiveTest = OrdersDatabase;

// Far more rows than a preview page or a statement's batch holds.
constexpr int ArchiveManyRows = 30000;

// The two names have separate parts: table is what is read from the live database, and dataSource
// is the name the rows are kept under in the archive and asked for by.
Engine::TChartSource ArchivedTable(const QString& table, const QString& dataSource)
{
  Engine::TChartSource source;
  source.Table = table;
  source.DataSource = dataSource;
  return source;
}

// Gives an empty array when the file cannot be opened, so a caller that compares two readings has
// to check first that one of them is not empty.
QByteArray ArchiveFileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(EngineChartsArchiveTest, ASnapshotOfManyPagesHoldsEveryRowAndValueExactly)
{
  // Integers, reals, texts with quotes and line breaks, blobs and NULLs in every column.
  Exec("CREATE TABLE many AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
       "SELECT i AS id, CASE WHEN i % 97 = 0 THEN NULL ELSE i * 1.25 END AS amount, "
       "CASE WHEN i % 89 = 0 THEN NULL ELSE 'user ''' || i || char(10) || 'example.com' END AS note, "
       "CASE WHEN i % 83 = 0 THEN NULL ELSE randomblob(i % 40 + 1) END AS data FROM n");
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  // The name has a space and double quotes in it. As an SQL identifier it must be quoted with the
  // inner quotes doubled, as the statements below write it.
  Engine::TChartSource source = ArchivedTable(u"many"_s, u"Many \"orders\""_s);
  // A sampled source is archived whole: the archived one samples as the live one does.
  source.Sampling.Mode = Engine::TChartSampling::TMode::First;
  source.Sampling.Size = 10;
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, source, archive, 1234), QString());
  // A second source goes into the same archive file. Both are checked below, rows and refresh
  // times, so writing one must leave the other's table in place.
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"orders"_s, u"Orders"_s), archive, 5678), QString());

  // The work file beside the archive has to be gone after a success, so nothing is left next to
  // the snapshot.
  EXPECT_FALSE(QFile::exists(archive + u".tmp"_s));
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Many \"orders\""_s), 1234);
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Orders"_s), 5678);
  Exec("ATTACH DATABASE ? AS archived", {archive});
  // EXCEPT is run in both directions, because one direction finds rows that were lost and the
  // other rows that were added or altered. It compares 5 and 5.0 as equal, and the amount of row 4
  // is 4 * 1.25 = 5.0, so the types of the values are compared in a statement of their own.
  const char* sameRows[] = {
    "SELECT COUNT(*) FROM archived.\"Many \"\"orders\"\"\"",
    "SELECT COUNT(*) FROM (SELECT * FROM many EXCEPT SELECT * FROM archived.\"Many \"\"orders\"\"\")",
    "SELECT COUNT(*) FROM (SELECT * FROM archived.\"Many \"\"orders\"\"\" EXCEPT SELECT * FROM many)",
    "SELECT COUNT(*) FROM (SELECT typeof(id), typeof(amount), typeof(note), typeof(data) FROM many EXCEPT "
    "SELECT typeof(id), typeof(amount), typeof(note), typeof(data) FROM archived.\"Many \"\"orders\"\"\")",
    "SELECT COUNT(*) FROM archived.orders",
    "SELECT COUNT(*) FROM (SELECT * FROM orders EXCEPT SELECT * FROM archived.orders)"};
  // The first count is the full 30000 and not the sampling's 10. The limit in the statement that
  // fills the table is written out as a number, so it and ArchiveManyRows have to be changed
  // together.
  const QList<qlonglong> expected{ArchiveManyRows, 0, 0, 0, 61, 0};
  for (size_t i = 0; i < std::size(sameRows); ++i) {
    SCOPED_TRACE(sameRows[i]);
    const QList<QVariantList> rows = Exec(sameRows[i]);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().first().toLongLong(), expected.at(i));
  }
  // Asks for the columns in their stored order, since comparing rows looks at positions and would
  // not notice a changed name.
  EXPECT_EQ(Exec("SELECT name FROM pragma_table_info('Many \"orders\"', 'archived') ORDER BY cid"),
            (QList<QVariantList>{{u"id"_s}, {u"amount"_s}, {u"note"_s}, {u"data"_s}}));
  Exec("DETACH DATABASE archived");
}

// Sets the process's resident peak back to its resident size of now; false where the system
// cannot.
bool ResetResidentPeak()
{
  // The file is closed when the function returns, so the reset has been written before the caller
  // takes its first reading.
  QFile clear(u"/proc/self/clear_refs"_s);
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Whether the resident peak shows the memory the program holds: the address sanitizer keeps freed
// blocks resident in its quarantine (256 MB by default) before it reuses them, so under it the
// peak counts every row read and freed on the way, not the rows held at once.
#ifdef __SANITIZE_ADDRESS__
constexpr bool ResidentPeakShowsWhatIsHeld = false;
#else
constexpr bool ResidentPeakShowsWhatIsHeld = true;
#endif

// The process's resident peak in megabytes; negative where the system does not tell it.
double ResidentPeakMegabytes()
{
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  // The line gives the peak in kB, and dividing by 1024 turns it into megabytes: 51200 kB becomes
  // 50. When the line is not found the answer is -1, the same as for a file that cannot be opened.
  const QRegularExpressionMatch peak =
    QRegularExpression(u"VmHWM:\\s*(\\d+) kB"_s).match(QString::fromLatin1(status.readAll()));
  return peak.hasMatch() ? peak.captured(1).toDouble() / 1024 : -1;
}

TEST_F(EngineChartsArchiveTest, ASnapshotHoldsFewRowsInMemoryWhateverTheSizeOfTheTable)
{
  // 80 MB of blobs: a snapshot that held the table before writing it would grow by as much.
  Exec("CREATE TABLE big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 800) "
       "SELECT i AS id, zeroblob(100000) AS data FROM n");
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  // The reset comes after the table has been built, because building it may raise the peak itself.
  // Where the peak cannot be set back the test is skipped, since an older and higher peak would
  // hide any growth.
  if (!ResetResidentPeak())
    GTEST_SKIP() << "the resident peak cannot be set back here";
  const double before = ResidentPeakMegabytes();
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"big"_s, u"Big"_s), archive, 1), QString());
  // Under the address sanitizer just the bound is left out; the snapshot is still written and its
  // content is still checked.
  if (ResidentPeakShowsWhatIsHeld) {
    // Holding the table whole would add 80,000,000 bytes, about 76 of these megabytes. The limit
    // of 40 lies well below that and leaves room for a batch of rows and the databases' caches.
    EXPECT_LT(ResidentPeakMegabytes() - before, 40);
  }
  Exec("ATTACH DATABASE ? AS archived", {archive});
  // 800 blobs of 100000 bytes make 80,000,000. The sum of the lengths shows that the low memory
  // use was not reached by cutting blobs short or leaving rows out.
  EXPECT_EQ(Exec("SELECT COUNT(*), SUM(length(data)) FROM archived.Big"),
            (QList<QVariantList>{{800, 80000000}}));
  Exec("DETACH DATABASE archived");
}

TEST_F(EngineChartsArchiveTest, AFailedSnapshotSaysWhyAndLeavesTheArchiveAsItWas)
{
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"orders"_s, u"Orders"_s), archive, 1), QString());
  const QByteArray before = ArchiveFileBytes(archive);
  // A file that could not be read would give an empty array both times and make the later
  // comparison pass, so the first reading must hold something.
  ASSERT_FALSE(before.isEmpty());

  // The table is not in the database, but the name to archive under is the one that already has a
  // good snapshot. This is the case in which a failed refresh could destroy older rows.
  const QString missing = Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"gone"_s, u"Orders"_s), archive, 2);
  EXPECT_TRUE(missing.contains(u"gone"_s)) << missing.toStdString();
  // Compares the whole file byte for byte, which is stricter than looking at the rows: even a
  // write that was rolled back could alter the file.
  EXPECT_EQ(ArchiveFileBytes(archive), before);
  EXPECT_FALSE(QFile::exists(archive + u".tmp"_s));
  // The time is still 1 and not the 2 of the failed call, so the archive does not claim to be
  // fresher than its rows are.
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Orders"_s), 1);
}

} // namespace
