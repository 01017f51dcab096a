// Edits of a chart's shelves in the charts-workspace service, each compared with the SQL a person
// writes for the same chart against the sample's database: fields dropped from the data source's
// field list, aggregates, quick filters whose values stay values, sorts by a row's total, bins
// and custom ranges; undo brings every state back and redo makes it again.
#include "store/EngineCallbacks.h"
#include "cc_engine.h"
#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include "support/QtPrinters.h"
#include "support/QueryRows.h"
#include "support/SampleWorkspace.h"

#include "SampleChartsService.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// Both are file-level because the callbacks below are plain functions that ignore their context
// pointers. SetUp resets them, so a test sees only its own notifications and refusals.
std::atomic<int> MetricChanges{0};
std::vector<QString> Refusals;

// Passed to the notification center when it is created. The name is compared as a std::string,
// since comparing the two char pointers would compare addresses and not text.
void CountMetricChanges(void*, void*, const char*, const char* name, TDeverirHandle, void*, void*)
{
  if (std::string(name) == "ChartsChartMetricChanged")
    ++MetricChanges;
}

// Stands in for PopError while a test runs. The message is copied into a QString at once, so
// nothing depends on how long the engine keeps the pointer valid.
void RecordRefusal(void*, int32_t, const char* message) { Refusals.push_back(QString::fromUtf8(message)); }

// A row as text, its values joined by "|": the engine and the direct query may type a number
// differently (an integer sum as a real), never its text.
QString RowText(const QVariantList& row)
{
  QStringList values;
  for (const QVariant& value : row) {
    // The types listed here go through a double with 12 significant digits, so an integer 1200 and
    // a real 1200.0 both give "1200", and 0.30000000000000004 gives "0.3". Null is tested first
    // and gets its own mark, which keeps it apart from an empty text and from zero.
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int ||
                        type == QMetaType::ULongLong || type == QMetaType::UInt;
    values << (value.isNull() ? u"<null>"_s : number ? QString::number(value.toDouble(), 'g', 12) : value.toString());
  }
  return values.join(u'|');
}

QStringList RowTexts(const QList<QVariantList>& rows)
{
  QStringList texts;
  for (const QVariantList& row : rows)
    texts << RowText(row);
  return texts;
}

// Each test works on two routes to one database: the service and FExecutor compute the chart as
// the engine does, while FDatabase runs the handwritten SQL over its own connection. SetUp opens
// both and TearDown closes them, so edits and history do not pass from one test to the next.
class EngineChartFieldEdits : public testing::Test {
protected:
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FCenter = NotificationCenterCreate(FContext, CountMetricChanges);
    NotificationAddObserver(FCenter, {this, this, "OnMetricChanged", "ChartsChartMetricChanged", 0, nullptr});
    // The current set is kept for TearDown, and only PopError is replaced in the copy, so the
    // other callbacks go on as they were.
    FSavedCallbacks = Callbacks();
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordRefusal;
    RegisterCallbacks(&callbacks);
    Refusals.clear();
    MetricChanges = 0;
    // A fatal assertion inside a helper only returns from that helper. This wrapper makes SetUp
    // stop too, before the next lines use an FService that was not set.
    ASSERT_NO_FATAL_FAILURE(OpenSampleChartsService(FContext, FHandle, FService));
    FChart = Named(ChartsProp::Charts, u"Amount by Region"_s);
    FOrders = Named(ChartsProp::DataSources, u"Orders"_s);
    ASSERT_TRUE(FChart && FOrders);
    // The connection has its own name so that it does not replace the default one and can be
    // removed by name later. Its path comes from the chart's own request, so the handwritten SQL
    // reads the same database as the engine.
    FDatabase = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"chart-field-edits"_s);
    FDatabase.setDatabaseName(FService->ChartDataRequest(FChart).Connection.DatabasePath);
    ASSERT_TRUE(FDatabase.open());
    ASSERT_TRUE(FExecutor.Open(FService->ChartDataRequest(FChart).Connection).isEmpty());
  }
  void TearDown() override
  {
    // Order matters here. The connection is closed and FDatabase is overwritten with an empty
    // object before removeDatabase, because Qt warns that a connection is still in use while a
    // QSqlDatabase copy refers to it. The form service goes before the notification center and the
    // context it was opened with.
    FExecutor.Close();
    FDatabase.close();
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"chart-field-edits"_s);
    DeleteFormService(FHandle);
    NotificationCenterFree(FCenter);
    ContextRelease(FContext);
    RegisterCallbacks(&FSavedCallbacks);
  }

  // Gives the first object of the list whose text property 0 equals the name, or 0 when none does.
  // SetUp asserts on that 0 for the chart and the data source.
  TDeverirHandle Named(int32_t list, const QString& name)
  {
    for (const TDeverirHandle object : FService->Objects(list))
      if (ReadText(object, 0) == name)
        return object;
    return 0;
  }
  // The rows the chart's request gives now, in the order it gives them.
  QStringList ChartRows()
  {
    // The request is built anew on each call, so the rows reflect the edits made so far. The
    // checks are EXPECT and not ASSERT because ASSERT needs a function returning void; after an
    // error the rows that came back are still returned, and the test is already marked as failed.
    const TChartDataRequest request = FService->ChartDataRequest(FChart);
    EXPECT_EQ(request.Error, QString());
    const TChartData data = ComputeChartData(FExecutor, request.Query);
    EXPECT_EQ(data.Error, QString()) << data.Statement.toStdString();
    return RowTexts(data.Rows);
  }
  // Values are bound by position, so their number and order must match the question marks in the
  // SQL. A failed prepare or exec is reported together with the database's message, and the
  // function still returns the rows it can read.
  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery query(FDatabase);
    EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
    for (const QVariant& value : values)
      query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " in " << sql.toStdString();
    return RowTexts(QueryRows(query));
  }
  // For comparisons where the SQL sets no order, since GROUP BY alone promises none. It sorts the
  // row texts, so "100" comes before "20"; that does no harm as long as both sides go through it.
  static QStringList Sorted(QStringList rows)
  {
    rows.sort();
    return rows;
  }
  // The field names on each shelf.
  QList<QStringList> Shelves()
  {
    // The outer index is the metric number that the edit calls take. For this chart 0 holds the
    // region, 1 is the series and 2 holds the values, and an empty shelf still gives an empty
    // list, so positions do not shift.
    QList<QStringList> shelves;
    for (int32_t metric = 0; metric < int32_t(FService->ChartShelves(FChart).size()); ++metric) {
      QStringList names;
      for (const TDeverirHandle field : FService->ShelfFields(FChart, metric))
        names << ReadText(field, ChartFieldProp::Name);
      shelves << names;
    }
    return shelves;
  }
  // Gives 0 for a name the data source lacks, as the first test checks, so a misspelt name reaches
  // an edit as a null handle.
  TDeverirHandle SourceField(const QString& name) { return FService->DataSourceField(FOrders, name); }

  TCCCallbackSet FSavedCallbacks{};
  TDeverirHandle FContext = 0;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TDeverirHandle FChart = 0;
  TDeverirHandle FOrders = 0;
  QSqlDatabase FDatabase;
  TConnectionExecutor FExecutor;
};

TEST_F(EngineChartFieldEdits, TheFieldListHoldsTheSourcesColumnsAndCustomFieldsInTheChosenOrder)
{
  TObjectList fields;
  ASSERT_EQ(FService->DataSourceFields(FOrders, 0, fields), QString());
  QStringList names;
  for (const TDeverirHandle field : fields)
    names << ReadText(field, ChartFieldProp::Name);
  // The expected names come from SQLite's own table description, in column order, and not from the
  // engine, so the two lists are obtained independently.
  QSqlQuery columns(FDatabase);
  ASSERT_TRUE(columns.exec(u"SELECT name FROM pragma_table_info('orders') ORDER BY cid"_s));
  QStringList expected;
  while (columns.next())
    expected << columns.value(0).toString();
  const std::optional<TDataSource> orders = FService->DataSourceDefinition(FOrders);
  ASSERT_TRUE(orders);
  for (const TCustomField& custom : orders->CustomFields)
    expected << custom.Name;
  EXPECT_EQ(names, expected);
  // A number column is typed as one; the same name gives the same object again.
  const auto amount = std::find(names.begin(), names.end(), u"amount"_s) - names.begin();
  EXPECT_EQ(ReadPlain<int32_t>(fields.at(size_t(amount)), ChartFieldProp::FieldType), int32_t(TChartsFieldType::Double));
  // This compares handles, not names: asking again by name must give the very object that the list
  // holds.
  EXPECT_EQ(SourceField(u"amount"_s), fields.at(size_t(amount)));
  EXPECT_EQ(SourceField(u"no such column"_s), 0u);

  // The columns come from their node, the custom fields from none, typed by what they give.
  const QList<std::tuple<QString, QString, int32_t, TChartsFieldType>> origins = {
    {u"amount"_s, u"orders"_s, 1, TChartsFieldType::Double},
    {u"Order Day"_s, QString(), 0, TChartsFieldType::Date},
    {u"Net Amount"_s, QString(), 0, TChartsFieldType::Double},
    {u"Region and Country"_s, QString(), 0, TChartsFieldType::String},
  };
  for (const auto& [name, table, datasetType, type] : origins) {
    const TDeverirHandle field = fields.at(size_t(names.indexOf(name)));
    EXPECT_EQ(ReadText(field, ChartFieldProp::TableName), table) << name.toStdString();
    EXPECT_EQ(ReadPlain<int32_t>(field, ChartFieldProp::DatasetType), datasetType) << name.toStdString();
    EXPECT_EQ(ReadPlain<int32_t>(field, ChartFieldProp::FieldType), int32_t(type)) << name.toStdString();
  }

  // Sorted, the node's columns stay together before the custom fields.
  ASSERT_EQ(FService->DataSourceFields(FOrders, 2, fields), QString());
  QStringList descending;
  for (const TDeverirHandle field : fields)
    descending << ReadText(field, ChartFieldProp::Name);
  // Names are compared without regard to case, as the engine's descending list is expected to be.
  // The comparison must stay strict (> 0, not >= 0), because std::sort requires that equal names
  // are not ordered before each other.
  const auto sortedDown = [](QStringList list) {
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) > 0;
    });
    return list;
  };
  // The expected list holds the columns first and the custom fields after them, so subtracting the
  // custom count gives the split point: of 9 names with 4 custom ones, the first 5 are columns.
  // Each part is sorted by itself before they are joined.
  const qsizetype columnCount = expected.size() - qsizetype(orders->CustomFields.size());
  EXPECT_EQ(descending, sortedDown(expected.mid(0, columnCount)) + sortedDown(expected.mid(columnCount)));
}

// If "Order Size" could use "Size Band", which is itself built on "Order Size", the definition
// would refer back to itself. That is why the hidden names include the users of the edited field
// and not just the field.
TEST_F(EngineChartFieldEdits, AFieldBeingEditedSeesNeitherItselfNorTheFieldsThatUseIt)
{
  // "Size Band" is sorted over "Order Size".
  const QList<std::pair<QString, QStringList>> cases = {
    {u"Order Size"_s, {u"Order Size"_s, u"Size Band"_s}},
    {u"Size Band"_s, {u"Size Band"_s}},
    {u"Net Amount"_s, {u"Net Amount"_s}},
  };
  TObjectList all;
  ASSERT_EQ(FService->DataSourceFields(FOrders, 0, all), QString());
  QStringList allNames;
  for (const TDeverirHandle field : all)
    allNames << ReadText(field, ChartFieldProp::Name);
  for (const auto& [edited, hidden] : cases) {
    // EditCustomField gives a working object, and passing it to DataSourceFields is what narrows
    // the list. It is cancelled at the end of each round, so no open edit is carried into the next
    // case.
    const TDeverirHandle working = FService->EditCustomField(FOrders, FService->CustomField(FOrders, edited));
    ASSERT_NE(working, 0u) << edited.toStdString();
    TObjectList fields;
    ASSERT_EQ(FService->DataSourceFields(FOrders, 0, fields, working), QString());
    QStringList names;
    for (const TDeverirHandle field : fields)
      names << ReadText(field, ChartFieldProp::Name);
    // Names are taken out of the full list without reordering it, so the comparison also checks
    // that the remaining fields keep their order.
    QStringList expected = allNames;
    for (const QString& name : hidden)
      expected.removeAll(name);
    EXPECT_EQ(names, expected) << edited.toStdString();
    EXPECT_TRUE(FService->CancelCustomField(FOrders, working));
  }
  // A new field may use every field.
  const TDeverirHandle added = FService->AddCustomField(FOrders, TCustomFieldKind::Calculated, QString(), {});
  ASSERT_NE(added, 0u);
  TObjectList fields;
  ASSERT_EQ(FService->DataSourceFields(FOrders, 0, fields, added), QString());
  EXPECT_EQ(fields.size(), all.size());
  EXPECT_TRUE(FService->CancelCustomField(FOrders, added));
}

// The steps build on each other: each SQL text describes the chart after all edits up to that
// point, not one edit alone. Adding, removing or moving a step therefore changes the SQL of the
// steps after it and the fixed shelf indexes checked below.
TEST_F(EngineChartFieldEdits, EachEditEqualsTheSqlWrittenByHandAndUndoAndRedoWalkThemAll)
{
  const QString hostile = u"x' OR '1'='1'); DROP TABLE orders; --"_s;
  struct TStep {
    const char* Name;
    std::function<QString()> Edit;
    QString Sql;
    // Needed only when the SQL holds a question mark; the default lets the other steps leave it
    // out.
    QVariantList Values{};
  };
  // The positions 1 and 2 are the region and the category, so this ending fits only the steps that
  // have both. Once the series is deleted, the SQL is written out with GROUP BY 1.
  const QString groups = u" FROM orders GROUP BY 1, 2"_s;
  // Edits address a field by shelf and place: the product dropped at place -1 lands last, so it is
  // (2, 1) next. A new quick filter on the region replaces the former one, so 'rica' is gone when
  // the list filter comes. With bins of 100 an amount of 250 gives FLOOR(2.5) * 100 = 200. Stops
  // 300, 100, 200 are used in rising order, and a stop belongs to the range it opens: 200 falls in
  // "200 – 300", 300 in the last range.
  const TStep steps[] = {
    {"category dropped on the series",
     [&] { return FService->InsertChartField(FChart, SourceField(u"category"_s), 1, 0, false); },
     u"SELECT region, category, SUM(amount)"_s + groups},
    {"the amount averaged",
     [&] { return FService->SetChartFieldAggregate(FChart, 2, 0, int32_t(TChartsAggregateType::Average)); },
     u"SELECT region, category, AVG(amount)"_s + groups},
    {"a text field dropped last on the values counts",
     [&] { return FService->InsertChartField(FChart, SourceField(u"product"_s), 2, -1, false); },
     u"SELECT region, category, AVG(amount), COUNT(product)"_s + groups},
    {"a distinct count",
     [&] { return FService->SetChartFieldAggregate(FChart, 2, 1, int32_t(TChartsAggregateType::CountDistinct)); },
     u"SELECT region, category, AVG(amount), COUNT(DISTINCT product)"_s + groups},
    {"a quick like filter",
     [&] { return FService->QuickFilter(FChart, 0, 0, 7, u"rica"_s); },
     u"SELECT region, category, AVG(amount), COUNT(DISTINCT product) FROM orders WHERE region LIKE '%rica%' "
     "GROUP BY 1, 2"_s},
    {"a quick like filter whose value holds quotes and SQL",
     [&] { return FService->QuickFilter(FChart, 0, 0, 7, hostile); },
     u"SELECT region, category, AVG(amount), COUNT(DISTINCT product) FROM orders WHERE region LIKE ? "
     "GROUP BY 1, 2"_s,
     {u"%"_s + hostile + u"%"_s}},
    {"a quick in-list filter",
     [&] { return FService->QuickFilter(FChart, 0, 0, 24, u"Europe, Africa"_s); },
     u"SELECT region, category, AVG(amount), COUNT(DISTINCT product) FROM orders WHERE region IN ('Europe', "
     "'Africa') GROUP BY 1, 2"_s},
    {"all filters removed",
     [&] { return FService->RemoveAllFieldFilters(FChart); },
     u"SELECT region, category, AVG(amount), COUNT(DISTINCT product)"_s + groups},
    {"the series deleted",
     [&] { return FService->DeleteChartFields(FChart, {{1, 0}}); },
     u"SELECT region, AVG(amount), COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
    {"the category replaced by the amount",
     [&] { return FService->InsertChartField(FChart, SourceField(u"amount"_s), 0, 0, true); },
     u"SELECT amount, AVG(amount), COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
    {"the amount in bins of 100",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, TChartFieldRange{100, {}}); },
     u"SELECT FLOOR(amount * 1.0 / 100) * 100, AVG(amount), COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
    {"custom ranges given out of order",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, TChartFieldRange{0, {300, 100, 200}}); },
     u"SELECT CASE WHEN amount IS NULL THEN NULL WHEN amount < 100 THEN '< 100' WHEN amount < 200 THEN "
     "'100 \u2013 200' WHEN amount < 300 THEN '200 \u2013 300' ELSE '\u2265 300' END, AVG(amount), "
     "COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
    {"the amount replaced by the order day, a date",
     [&] { return FService->InsertChartField(FChart, SourceField(u"Order Day"_s), 0, 0, true); },
     u"SELECT order_date, AVG(amount), COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
    {"custom date ranges given out of order and unpadded",
     [&] {
       // The stops must be padded as well as sorted before they are compared with the column: as
       // plain text "2024-1-1" comes after "2024-07-01", because "1" is greater than "0" at the
       // month. The expected labels show the padded form.
       TChartFieldRange range;
       range.StopKind = TRangeStopKind::Date;
       range.TemporalStops = {u"2025-01-01"_s, u"2024-1-1"_s, u"2024-07-01"_s};
       return FService->SetChartFieldRange(FChart, 0, 0, range);
     },
     u"SELECT CASE WHEN order_date < '2024-01-01' THEN '< 2024-01-01' WHEN order_date < '2024-07-01' THEN "
     "'2024-01-01 \u2013 2024-07-01' WHEN order_date < '2025-01-01' THEN '2024-07-01 \u2013 2025-01-01' "
     "ELSE '\u2265 2025-01-01' END, AVG(amount), COUNT(DISTINCT product) FROM orders GROUP BY 1"_s},
  };
  // Entry 0 is the state before any edit, so entry i is the state after i steps, in this list and
  // in the shelves list alike. The undo and redo loops rely on that numbering.
  QList<QStringList> rows{Sorted(ChartRows())};
  ASSERT_EQ(rows.front(), Sorted(Direct(u"SELECT region, SUM(amount) FROM orders GROUP BY 1"_s)));
  QList<QList<QStringList>> shelves{Shelves()};
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    // The count is read before the edit, so the check below demands exactly one notification for
    // it: none would leave listeners stale, and two would mean the edit was announced twice.
    const int changes = MetricChanges;
    ASSERT_EQ(step.Edit(), QString());
    EXPECT_EQ(MetricChanges, changes + 1);
    rows << Sorted(ChartRows());
    EXPECT_EQ(rows.last(), Sorted(Direct(step.Sql, step.Values)));
    // Only the hostile value matches no row.
    EXPECT_EQ(rows.last().isEmpty(), QByteArray(step.Name).contains("quotes"));
    shelves << Shelves();
  }
  // Index 1 is the state after the category was dropped, and index 3 the one after the product was
  // added behind the amount.
  EXPECT_EQ(shelves.at(1), (QList<QStringList>{{u"region"_s}, {u"category"_s}, {u"Amount"_s}}));
  EXPECT_EQ(shelves.at(3), (QList<QStringList>{{u"region"_s}, {u"category"_s}, {u"Amount"_s, u"product"_s}}));
  // The hostile value ran as a value: the table is still there.
  EXPECT_FALSE(Direct(u"SELECT COUNT(*) FROM orders"_s).isEmpty());

  // Undo walks back through every state, redo forward again.
  for (qsizetype i = qsizetype(std::size(steps)); i > 0; --i) {
    // Undoing step i must give state i - 1, and the step's own name sits at i - 1 because the
    // array starts at 0. Both the shelves and the rows are compared, so a layout restored without
    // its data would fail.
    SCOPED_TRACE(steps[i - 1].Name);
    ASSERT_TRUE(FService->Undo());
    EXPECT_EQ(Shelves(), shelves.at(i - 1));
    EXPECT_EQ(Sorted(ChartRows()), rows.at(i - 1));
  }
  for (qsizetype i = 1; i <= qsizetype(std::size(steps)); ++i) {
    SCOPED_TRACE(steps[i - 1].Name);
    ASSERT_TRUE(FService->Redo());
    EXPECT_EQ(Shelves(), shelves.at(i));
    EXPECT_EQ(Sorted(ChartRows()), rows.at(i));
  }
  EXPECT_TRUE(Refusals.empty());
}

TEST_F(EngineChartFieldEdits, ASortByTheRowTotalOrdersTheRegionsByTheirTotal)
{
  ASSERT_EQ(FService->InsertChartField(FChart, SourceField(u"category"_s), 1, 0, false), QString());
  ASSERT_EQ(FService->QuickSort(FChart, 0, 0, false, int32_t(TChartsSortCategory::RowGrandTotal)), QString());
  // With the category on the series, a region can fill several rows: "Europe|Books|10" and
  // "Europe|Technology|20" give "Europe" once. Only neighbours are merged, so a region whose rows
  // were split apart by the sort would be listed twice and fail the comparison.
  QStringList regions;
  for (const QString& row : ChartRows())
    if (const QString region = row.section(u'|', 0, 0); regions.isEmpty() || regions.last() != region)
      regions << region;
  EXPECT_EQ(regions, Direct(u"SELECT region FROM orders GROUP BY region ORDER BY SUM(amount) DESC"_s));
  EXPECT_EQ(FService->FieldSortOrder(FChart, FService->ShelfFields(FChart, 0).front()), int32_t(TSortOrder::Descending));
  // The chart starts with its own descending sort by the amount, so 0 here shows that the quick
  // sort took its place and was not added to it.
  EXPECT_EQ(FService->FieldSortOrder(FChart, FService->ShelfFields(FChart, 2).front()), 0);
  ASSERT_EQ(FService->RemoveAllSorts(FChart), QString());
  EXPECT_EQ(FService->FieldSortOrder(FChart, FService->ShelfFields(FChart, 0).front()), 0);
}

// Passes the stop texts on unchecked, so that the cases below can hand malformed ones to the
// service.
TChartFieldRange DateRange(const std::vector<QString>& stops)
{
  TChartFieldRange range;
  range.StopKind = TRangeStopKind::Date;
  range.TemporalStops = stops;
  return range;
}

TEST_F(EngineChartFieldEdits, RefusedEditsSayWhyAndChangeNothing)
{
  // Taken before the first case, as the state that the single undo at the end must bring back.
  const QList<QStringList> before = Shelves();
  const QStringList rows = ChartRows();
  struct TCase {
    const char* Name;
    std::function<QString()> Edit;
    const char* Reason;
  };
  // Each reason is a fragment that the refusal must contain, so rewording a message can break a
  // case. "REGION" is refused beside "region", so aliases are compared without regard to case. A
  // bin size of 0 is refused only when no custom stops come with it; the test above passes 0
  // together with stops and is accepted.
  const TCase cases[] = {
    {"a median outside PostgreSQL",
     [&] { return FService->SetChartFieldAggregate(FChart, 2, 0, int32_t(TChartsAggregateType::Median)); },
     "\"Median\""},
    {"a date part on a measure",
     [&] { return FService->SetChartFieldAggregate(FChart, 2, 0, int32_t(TChartsAggregateType::Year)); },
     "cannot take"},
    {"a second field on the full series shelf",
     [&] {
       // This first insert must succeed, as it fills the series shelf that the second one then
       // finds full. It also leaves the category on the chart for the cases that follow, and makes
       // the only history entry of this test.
       EXPECT_EQ(FService->InsertChartField(FChart, SourceField(u"category"_s), 1, 0, false), QString());
       return FService->InsertChartField(FChart, SourceField(u"product"_s), 1, -1, false);
     },
     "no more than 1"},
    {"a field of another data source",
     [&] {
       // Orders has a field called "product" too, so the refusal has to depend on which data
       // source the field object belongs to; a check by name alone would let it through.
       const TDeverirHandle other = Named(ChartsProp::DataSources, u"Product Sales"_s);
       return FService->InsertChartField(FChart, FService->DataSourceField(other, u"product"_s), 0, 0, false);
     },
     "no field of the chart's data source"},
    {"an alias another field has",
     [&] { return FService->RenameChartField(FChart, 2, 0, u"REGION"_s); },
     "named"},
    {"an empty alias", [&] { return FService->RenameChartField(FChart, 2, 0, u"  "_s); }, "empty"},
    {"a bin size of zero",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, TChartFieldRange{0, {}}); },
     "positive number"},
    {"a bin size that is no number",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, TChartFieldRange{std::nan(""), {}}); },
     "positive number"},
    {"a date stop that is no day of the calendar",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, DateRange({u"2024-02-30"_s})); },
     "is not a date"},
    {"a date stop holding SQL",
     [&] { return FService->SetChartFieldRange(FChart, 0, 0, DateRange({u"2024-01-01'); DROP TABLE orders; --"_s})); },
     "is not a date"},
    {"date stops mixed with number stops",
     [&] {
       // Each kind of stop is valid by itself, so the refusal can only come from having both in
       // one range.
       TChartFieldRange range = DateRange({u"2024-01-01"_s});
       range.CustomRanges = {5};
       return FService->SetChartFieldRange(FChart, 0, 0, range);
     },
     "either numbers or dates"},
    {"ranges on a measure",
     [&] { return FService->SetChartFieldRange(FChart, 2, 0, TChartFieldRange{10, {}}); },
     "Only a field the chart groups by"},
    {"an unknown quick filter", [&] { return FService->QuickFilter(FChart, 0, 0, 3, u"x"_s); }, "criterion 3"},
    {"a place that does not exist", [&] { return FService->DeleteChartFields(FChart, {{0, 5}}); }, "no field"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString reason = c.Edit();
    EXPECT_TRUE(reason.contains(QString::fromUtf8(c.Reason))) << reason.toStdString();
  }
  // Only the one accepted insert is in the history.
  ASSERT_TRUE(FService->Undo());
  // One undo has to be enough. Had a refused edit entered the history, the undo would have taken
  // back that entry and the category would still be on the series shelf.
  EXPECT_EQ(Shelves(), before);
  EXPECT_EQ(ChartRows(), rows);
  const std::vector<int32_t> aggregates = FService->AvailableAggregates(FChart, 2, 0);
  // The exact count means that offering a further aggregate for this field has to be reflected
  // here.
  EXPECT_EQ(aggregates.size(), 8u);
  EXPECT_EQ(std::count(aggregates.begin(), aggregates.end(), int32_t(TChartsAggregateType::Median)), 0);
}

// Ranges group numbers, dates and times: a text dimension is offered none and a range given it
// is refused with the reason; a number in its place is offered one.
TEST_F(EngineChartFieldEdits, OnlyNumbersDatesAndTimesAreGroupedIntoRanges)
{
  ASSERT_EQ(Shelves().value(0), QStringList{u"region"_s});
  EXPECT_FALSE(ChartsWorkspaceFormCheckMetricChartFieldSupportRange(FContext, FHandle, FChart, 0, 0));
  // The edit call hands out a working object even for a text field; the refusal comes only when
  // the range is applied. The bin size is written to that object as text, and the chart's own
  // definition stays as it is.
  const TDeverirHandle copy = ChartsWorkspaceFormEditMetricChartFieldRange(FContext, FHandle, FChart, 0, 0);
  ASSERT_NE(copy, 0u);
  WriteValue(copy, RangeInfoProp::BinSize, u"10"_s);
  EXPECT_FALSE(ChartsWorkspaceFormUpdateMetricChartFieldRange(FContext, FHandle, FChart, 0, 0));
  // These form functions return only true or false, so the reason arrives through PopError and is
  // collected in Refusals.
  EXPECT_EQ(Refusals, std::vector<QString>{
                        u"Only numbers, dates and times are grouped into ranges: the field \"region\" holds none."_s});
  EXPECT_FALSE(std::get<TChart>(*FService->Definition(FChart)).Dimensions.at(0).Range);
  // The cancel still succeeds after the failed update, so a refusal does not itself end the edit.
  EXPECT_TRUE(ChartsWorkspaceFormCancelUpdateMetricChartFieldRange(FContext, FHandle, FChart, 0, 0));

  // Both fields go to the same place with replace set, so the second takes the place of the first
  // and the check always looks at (0, 0).
  for (const QString& field : {u"quantity"_s, u"Order Day"_s}) {
    ASSERT_EQ(FService->InsertChartField(FChart, SourceField(field), 0, 0, true), QString());
    EXPECT_TRUE(ChartsWorkspaceFormCheckMetricChartFieldSupportRange(FContext, FHandle, FChart, 0, 0)) << field.toStdString();
  }
}

TEST_F(EngineChartFieldEdits, AnAliasRenamesTheFieldItsDataAndItsSort)
{
  ASSERT_EQ(FService->RenameChartField(FChart, 2, 0, u"Revenue"_s), QString());
  EXPECT_EQ(Shelves().at(2), QStringList{u"Revenue"_s});
  const TChart chart = std::get<TChart>(*FService->Definition(FChart));
  ASSERT_EQ(chart.Sorts.size(), 1u);
  // A sort refers to its field by name, so the rename has to reach it as well; a sort left on
  // "Amount" would name a field the chart no longer has.
  EXPECT_EQ(chart.Sorts.front().Field, u"Revenue"_s);
  EXPECT_EQ(FService->FieldSortOrder(FChart, FService->ShelfFields(FChart, 2).front()), int32_t(TSortOrder::Descending));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(Shelves().at(2), QStringList{u"Amount"_s});
}

TEST_F(EngineChartFieldEdits, AFieldGivenNoShelfGoesToTheFirstOfItsKindWithRoom)
{
  // Shelf -1 leaves the choice to the service. The number goes to the values, and the text joins
  // the region on the first shelf although the series is empty, because the first shelf still has
  // room.
  ASSERT_EQ(FService->InsertChartField(FChart, SourceField(u"quantity"_s), -1, -1, false), QString());
  ASSERT_EQ(FService->InsertChartField(FChart, SourceField(u"country"_s), -1, -1, false), QString());
  EXPECT_EQ(Shelves(), (QList<QStringList>{{u"region"_s, u"country"_s}, {}, {u"Amount"_s, u"quantity"_s}}));
  const TChart chart = std::get<TChart>(*FService->Definition(FChart));
  // The default aggregate follows the shelf: the number among the values is summed, while the text
  // it groups by gets none.
  EXPECT_EQ(chart.Measures.back().Aggregation, TChartsAggregateType::Sum);
  EXPECT_EQ(chart.Dimensions.back().Aggregation, TChartsAggregateType::None);
}

TEST_F(EngineChartFieldEdits, FieldReadsGiveBoundsDistinctCountsAndSampleValuesOfTheSource)
{
  QVariant minimum, maximum;
  ASSERT_EQ(FService->FieldBounds(FChart, u"amount"_s, minimum, maximum), QString());
  // Both bounds are joined into one row text, so they are compared with the direct query after the
  // same number formatting.
  EXPECT_EQ(RowText({minimum, maximum}), Direct(u"SELECT MIN(amount), MAX(amount) FROM orders"_s).value(0));
  int64_t count = 0;
  ASSERT_EQ(FService->FieldDistinctCount(FChart, u"region"_s, count), QString());
  EXPECT_EQ(QString::number(count), Direct(u"SELECT COUNT(DISTINCT region) FROM orders"_s).value(0));
  QVariantList values;
  ASSERT_EQ(FService->FieldSampleValues(FChart, u"product"_s, 3, values), QString());
  // The sample values are joined as one row and split again at "|", which gives them the same text
  // form as the direct rows. This works only while no product name contains that sign.
  EXPECT_EQ(RowTexts({values}).value(0).split(u'|'),
            Direct(u"SELECT DISTINCT product FROM orders ORDER BY 1 LIMIT 3"_s));
  // A name that is no column is refused by name, not read as a text.
  EXPECT_NE(FService->FieldDistinctCount(FChart, u"region' OR 1=1 --"_s, count), QString());
}

} // namespace
} // namespace Engine

namespace Engine {
namespace {

// A list's clipboard text holding the given items.
QString ListText(int32_t type, const QString& items)
{
  // The type is filled in first and the items last, so a "%" sequence inside the items is not
  // taken for a placeholder. The items must already be valid JSON, as they are inserted unchanged.
  return uR"({"format": "deverir-filter-sort", "type": %1, "items": [%2]})"_s.arg(type).arg(items);
}

} // namespace

// The data filter, display filter and sort bars edit the chart's own lists; what they hold is
// pending until applied, the applied criteria go into the chart's statement with bound values,
// and undo brings back both the lists and the data, redo both again.
TEST_F(EngineChartFieldEdits, TheBarsListsArePendingUntilAppliedAndUndoBringsListsAndDataBack)
{
  // The three handles are read once and used to the end, so the test also relies on undo and redo
  // refilling the same list objects and not replacing them.
  const TDeverirHandle filters = ReadHandle(FChart, ChartProp::Filters);
  const TDeverirHandle havingFilters = ReadHandle(FChart, ChartProp::HavingFilters);
  const TDeverirHandle sorts = ReadHandle(FChart, ChartProp::Sorts);
  ASSERT_TRUE(filters && havingFilters && sorts);
  EXPECT_FALSE(FService->HasPendingChangesToApply(FChart));
  const QStringList before = ChartRows();
  // This text is pasted into JSON without escaping, so it may hold single quotes but no double
  // quote or backslash.
  const QString hostile = u"x' OR 1=1; DROP TABLE orders; --"_s;

  struct TStep {
    const char* Name;
    TDeverirHandle List;
    QString Text;
    QString Sql;
  };
  // Each step replaces the whole content of one list, while the other two lists keep what was
  // applied before. The last step therefore drops the category filter and leaves only the region
  // one. The "100" in the display filter must be compared as a number: in SQLite a sum is always
  // less than a text, so no row would pass otherwise.
  const TStep steps[] = {
    {"a data filter on a field the chart does not show", filters,
     ListText(ObjectTypeNumber::Filters,
              uR"({"criteria": 24, "fieldName": "category", "value1": "Books, Technology"})"_s),
     u"SELECT region, SUM(amount) FROM orders WHERE category IN ('Books', 'Technology') GROUP BY 1 ORDER BY 2 DESC"_s},
    {"a display filter on the aggregate", havingFilters,
     ListText(ObjectTypeNumber::Filters,
              uR"({"criteria": 5, "fieldName": "Amount", "fieldType": 6, "value1": "100"})"_s),
     u"SELECT region, SUM(amount) FROM orders WHERE category IN ('Books', 'Technology') GROUP BY 1 "
     "HAVING SUM(amount) > 100 ORDER BY 2 DESC"_s},
    {"a sort by the region, before the chart's own by the amount", sorts,
     ListText(ObjectTypeNumber::Sorts, uR"({"fieldName": "region", "sortType": 2})"_s),
     u"SELECT region, SUM(amount) FROM orders WHERE category IN ('Books', 'Technology') GROUP BY 1 "
     "HAVING SUM(amount) > 100 ORDER BY 1 DESC"_s},
    {"a data filter value holding quotes and SQL", filters,
     ListText(ObjectTypeNumber::Filters, uR"({"criteria": 7, "fieldName": "region", "value1": "%1"})"_s.arg(hostile)),
     u"SELECT region, SUM(amount) FROM orders WHERE 0 GROUP BY 1"_s},
  };
  QList<QStringList> rows{before};
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    ASSERT_TRUE(ReplaceFilterSortItems(step.Text, step.List));
    EXPECT_TRUE(FService->HasCriteriaPendingChanges(FChart, step.List));
    EXPECT_EQ(FService->InvalidObjectError(step.List), QString());
    // Saved but not applied: the data stays.
    EXPECT_EQ(ChartRows(), rows.last());
    ASSERT_TRUE(FService->ApplyChanges(FChart));
    EXPECT_FALSE(FService->HasPendingChangesToApply(FChart));
    rows << ChartRows();
    // Neither side is sorted here, unlike in the shelf tests, because the order of the rows is
    // part of what the sort list decides.
    EXPECT_EQ(rows.last(), Direct(step.Sql));
  }
  EXPECT_TRUE(rows.last().isEmpty());
  EXPECT_FALSE(Direct(u"SELECT COUNT(*) FROM orders"_s).isEmpty());

  // Discard puts the applied text back into an edited list.
  const QString applied = FilterSortClipboardText(sorts);
  ASSERT_TRUE(ReplaceFilterSortItems(ListText(ObjectTypeNumber::Sorts, uR"({"fieldName": "Amount"})"_s), sorts));
  ASSERT_TRUE(FService->DiscardPendingChanges(FChart));
  EXPECT_EQ(FilterSortClipboardText(sorts), applied);
  EXPECT_FALSE(FService->HasPendingChangesToApply(FChart));

  // One undo per applied step must lead back to the start. This also shows that the edit discarded
  // above left no entry of its own in the history.
  for (qsizetype i = qsizetype(std::size(steps)); i > 0; --i) {
    SCOPED_TRACE(steps[i - 1].Name);
    ASSERT_TRUE(FService->Undo());
    EXPECT_EQ(ChartRows(), rows.at(i - 1));
    EXPECT_FALSE(FService->HasPendingChangesToApply(FChart));
  }
  // The filter list was empty at the start, so after the last undo its text must equal that of an
  // empty list.
  EXPECT_EQ(FilterSortClipboardText(filters), EmptyFilterSortText(ObjectTypeNumber::Filters));
  for (qsizetype i = 1; i <= qsizetype(std::size(steps)); ++i) {
    ASSERT_TRUE(FService->Redo());
    EXPECT_EQ(ChartRows(), rows.at(i));
  }
  EXPECT_TRUE(Refusals.empty());
}

// A measure acting as a group splits the groups by its values and shows them; the dimensions and
// a measure without a field cannot; undo gives the aggregate back.
TEST_F(EngineChartFieldEdits, AMeasureActingAsAGroupGroupsByItsValuesUntilUndone)
{
  // Starts as true so that the check for false proves the call wrote the flag, even where it
  // returns false because the field cannot act as a group.
  bool acting = true;
  EXPECT_FALSE(FService->SupportsActAsGroup(FChart, 0, 0, acting));
  EXPECT_FALSE(acting);
  ASSERT_TRUE(FService->SupportsActAsGroup(FChart, 2, 0, acting));
  EXPECT_FALSE(acting);
  const QStringList summed = Sorted(ChartRows());
  ASSERT_EQ(FService->SwitchActAsGroup(FChart, 2, 0), QString());
  ASSERT_TRUE(FService->SupportsActAsGroup(FChart, 2, 0, acting));
  EXPECT_TRUE(acting);
  // Grouping by the amount too gives one row for each distinct pair of region and amount, where
  // the summed chart gives one row per region.
  EXPECT_EQ(Sorted(ChartRows()), Sorted(Direct(u"SELECT region, amount FROM orders GROUP BY region, amount"_s)));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(Sorted(ChartRows()), summed);
  ASSERT_TRUE(FService->SupportsActAsGroup(FChart, 2, 0, acting));
  EXPECT_FALSE(acting);
  EXPECT_NE(FService->SwitchActAsGroup(FChart, 0, 0), QString());
}

// A list naming a field the chart or its data source lacks is invalid, with the field's name.
TEST_F(EngineChartFieldEdits, BarListsNamingUnknownFieldsAreInvalid)
{
  // Shows that the data source's fields can be looked up, so an error below is about the unknown
  // name and not about fields that could not be read.
  ASSERT_TRUE(SourceField(u"region"_s));
  // The data and display filters are different lists of the chart but share one object type, so
  // the type picks the JSON form and the property picks the list.
  const std::pair<int32_t, int32_t> lists[] = {{ChartProp::Filters, ObjectTypeNumber::Filters},
                                               {ChartProp::HavingFilters, ObjectTypeNumber::Filters},
                                               {ChartProp::Sorts, ObjectTypeNumber::Sorts}};
  for (const auto& [property, type] : lists) {
    const TDeverirHandle list = ReadHandle(FChart, property);
    const QString item = type == ObjectTypeNumber::Sorts
                           ? uR"({"fieldName": "nowhere"})"_s
                           : uR"({"criteria": 1, "fieldName": "nowhere", "value1": "1"})"_s;
    // The unknown name is accepted when the items are put in; only the validity check reports it.
    // Nothing is applied, so the chart's statement stays out of this test.
    ASSERT_TRUE(ReplaceFilterSortItems(ListText(type, item), list));
    // If the check gives no value at all, value_or turns it into an empty text, which fails the
    // search for the name instead of throwing.
    EXPECT_TRUE(FService->InvalidObjectError(list).value_or(QString()).contains(u"nowhere"_s)) << property;
  }
}

} // namespace Engine
