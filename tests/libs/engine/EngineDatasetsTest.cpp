// Preview datasets: columns and their types, pages of rows, and the cells as a grid reads them.
#include "EngineDatasets.h"
#include "OrdersDatabase.h"

#include <gtest/gtest.h>

namespace {

using EngineDatasetsTest = OrdersDatabase;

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
  EXPECT_EQ(dataset.StringData(1, 0), QStringLiteral("North"));

  // 61 rows: the third page of 25 holds the last 11 and nothing follows.
  const Engine::TDatasetPage last = Engine::ReadDatasetPage(Executor, Table("orders"), 50, 25);
  ASSERT_EQ(last.Error, QString());
  EXPECT_EQ(last.Dataset.FirstRow(), 50);
  EXPECT_EQ(last.Dataset.RowCount(), 11);
  EXPECT_FALSE(last.Dataset.HasMoreRows());
  EXPECT_EQ(last.Dataset.StringData(0, 10), QStringLiteral("61"));

  const Engine::TDatasetPage exact = Engine::ReadDatasetPage(Executor, Table("orders"), 0, 61);
  EXPECT_FALSE(exact.Dataset.HasMoreRows());
}

TEST_F(EngineDatasetsTest, CellsAnswerNullExistenceTextsAndRawBytes)
{
  Exec("CREATE TABLE cells (t TEXT, b BLOB, d DOUBLE, j TEXT)");
  Exec("INSERT INTO cells VALUES (?, ?, ?, ?)", {QStringLiteral("line one\nline two"), QByteArray("\x00\x01\xff", 3),
                                                 0.1, QStringLiteral("{ \"a\" : [1, 2] }")});
  Exec("INSERT INTO cells VALUES (NULL, NULL, NULL, 'plain')");
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, Table("cells"), 0, 10);
  ASSERT_EQ(page.Error, QString());
  const Engine::TDataset& d = page.Dataset;
  EXPECT_EQ(d.FieldType(1), Engine::DatasetFieldTypeBlob);

  EXPECT_EQ(d.StringData(0, 0), QStringLiteral("line one\nline two"));
  EXPECT_EQ(d.DisplayData(0, 0), QStringLiteral("line one line two"));
  EXPECT_EQ(d.RawData(1, 0), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(d.DisplayData(1, 0), QStringLiteral("0x0001FF"));
  EXPECT_EQ(d.StringData(2, 0), QStringLiteral("0.1"));
  EXPECT_EQ(d.MinifiedStringData(3, 0), QStringLiteral("{\"a\":[1,2]}"));
  EXPECT_EQ(d.MinifiedStringData(3, 1), QStringLiteral("plain"));
  EXPECT_EQ(d.RawData(0, 0), QStringLiteral("line one\nline two").toUtf8());

  EXPECT_TRUE(d.DataIsNull(0, 1));
  EXPECT_TRUE(d.DataIsExist(0, 1));
  EXPECT_TRUE(d.DataIsValid(0, 1));
  EXPECT_EQ(d.StringData(0, 1), QString());
  EXPECT_TRUE(d.RawData(1, 1).isEmpty());

  const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, 2}, {0, -1}};
  for (const auto& [column, row] : outside) {
    EXPECT_FALSE(d.DataIsExist(column, row));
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
  query.Sql = QStringLiteral("SELECT region, amount FROM orders WHERE quantity = 1;");
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(Executor, query, 0, 100);
  ASSERT_EQ(page.Error, QString());
  EXPECT_EQ(page.Dataset.RowCount(), Exec("SELECT COUNT(*) FROM orders WHERE quantity = 1").value(0).value(0).toInt());

  query.Sql = QStringLiteral("SELECT FROM nowhere");
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, query, 0, 10).Error.isEmpty());
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, Table("orders"), 0, 0).Error.isEmpty());
  EXPECT_FALSE(Engine::ReadDatasetPage(Executor, Table("orders"), -1, 10).Error.isEmpty());
}

TEST_F(EngineDatasetsTest, APreviewShowsOnlyTheRowsTheSourcesSamplingKeeps)
{
  // The last ten orders, of a single table and of the table joined to itself by id.
  Engine::TChartSource single = Table("orders");
  single.Sampling = {Engine::TChartSampling::TMode::Last, false, 10, 0};
  Engine::TChartSource joined = single;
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
    ASSERT_EQ(page.Dataset.RowCount(), 10);
    EXPECT_FALSE(page.Dataset.HasMoreRows());
    EXPECT_EQ(page.Dataset.StringData(0, 0), QStringLiteral("52"));
  }
}

TEST_F(EngineDatasetsTest, SampleValuesAreTheColumnsDistinctValuesOverTheSourcesRowsAsHandWrittenSqlReadsThem)
{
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
    EXPECT_FALSE(read.Values.isEmpty());
    EXPECT_EQ(read.Values, expected(c.Handwritten));
  }
  // A name that is not a column never reaches the statement; a limit below one is refused.
  const Engine::TDistinctValues injected =
    Engine::ReadDistinctValues(Executor, Table("orders"), QStringLiteral("region) FROM orders; DROP TABLE orders; --"), 5);
  EXPECT_TRUE(injected.Error.contains(QStringLiteral("no column")));
  EXPECT_TRUE(injected.Values.isEmpty());
  EXPECT_FALSE(Engine::ReadDistinctValues(Executor, Table("orders"), QStringLiteral("region"), 0).Error.isEmpty());
  EXPECT_FALSE(Exec("SELECT COUNT(*) FROM orders").isEmpty());
}

TEST(EngineFieldTypeCategory, EachFieldTypeFallsInOneCategory)
{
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
