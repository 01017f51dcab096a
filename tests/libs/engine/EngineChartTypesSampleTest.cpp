// The bar and line (with and without a series), waterfall, tornado, tree map, trend, gauge and
// control charts on the sample database, each checked against a statement written by hand: every
// mark carries the value the database computes, placed where that value belongs; the axes name
// the fields as words.
#include "scene/EngineChartScene.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "scene/EngineDiagrams.h"
#include "services/EngineFormServices.h"
#include "store/EngineObjectStore.h"
#include "support/LocaleFixture.h"
#include "support/QueryRows.h"
#include "SampleChartsService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// The path is resolved against the directory of the test binary, not the working directory, so the
// tests can be started from anywhere as long as samples sits beside that directory.
QString SampleDatabase()
{
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.sqlite"_s);
}

// This array is spliced into the workspace file that SetUp writes. The names are the keys that
// Scene looks charts up by, so a renamed chart must be renamed in its test too. "Quantity and
// Amount by Product" has no lineValue shelf: its test expects the second value measure, the
// amount, to become the line.
constexpr auto Charts = R"([
  { "name": "Amount and Quantity", "type": "barAndLine", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "region" } ],
    "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" },
                  { "shelf": "lineValue", "name": "Quantity", "field": "quantity" } ] },
  { "name": "Stacked Amount and Quantity", "type": "stackedBarAndLine", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "region" }, { "shelf": "series", "field": "category" } ],
    "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" },
                  { "shelf": "lineValue", "name": "Quantity", "field": "quantity" } ] },
  { "name": "Quantity and Amount by Product", "type": "barAndLine", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "product" }, { "shelf": "series", "field": "category" } ],
    "measures": [ { "shelf": "value", "name": "Quantity", "field": "quantity" },
                  { "shelf": "value", "name": "Amount", "field": "amount" } ] },
  { "name": "Average Amount by Region", "type": "barAndLine", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "region" }, { "shelf": "series", "field": "country" } ],
    "measures": [ { "shelf": "value", "name": "Quantity", "field": "quantity" },
                  { "shelf": "lineValue", "name": "Average", "field": "amount", "aggregation": "average" } ] },
  { "name": "Running Amount", "type": "waterfall", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "region" } ],
    "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" } ] },
  { "name": "Quantity and Orders", "type": "tornado", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "category" } ],
    "measures": [ { "shelf": "value", "name": "Quantity", "field": "quantity" },
                  { "shelf": "value", "name": "Orders", "aggregation": "count" } ] },
  { "name": "Amount by Country", "type": "treeMap", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "region" }, { "shelf": "category", "field": "country" } ],
    "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" } ] },
  { "name": "Monthly Amount", "type": "trend", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "name": "Month", "field": "order_date", "aggregation": "month" } ],
    "measures": [ { "shelf": "value", "name": "Amount", "field": "amount" } ] },
  { "name": "Average Order", "type": "gauge", "dataSource": "Orders",
    "measures": [ { "shelf": "value", "name": "Average", "field": "amount", "aggregation": "average" } ] },
  { "name": "Countries", "type": "control", "dataSource": "Orders",
    "dimensions": [ { "shelf": "category", "field": "country" } ] } ])";

// Each test gets a workspace file, a charts service and a database connection of its own. Scenes
// come through the service, while the expected rows come from FDatabase, which queries the same
// file directly, so the two sides of a comparison share the data but not the query.
class EngineChartTypesSample : public testing::Test {
protected:
  // The steps depend on each other: the workspace file has to be complete before the service opens
  // it, and the context has to exist before the service is opened in it. A fatal failure here
  // skips the test body, but GoogleTest still runs TearDown.
  void SetUp() override
  {
    ASSERT_TRUE(QFile::exists(SampleDatabase())) << "the samples target builds the sample database";
    ASSERT_TRUE(FFolder.isValid());
    QFile file(FFolder.filePath(u"Types.qbi"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both arguments go in through one arg call, so a percent sign followed by a digit in the path
    // is not taken for a place marker. Text that does not parse gives a null document and so an
    // empty file, which means a slip in Charts shows up only when the workspace is opened.
    file.write(QJsonDocument::fromJson(
                 uR"({ "format": "deverir-charts-workspace", "version": 1,
                       "connections": [ { "name": "Sales", "kind": "sqlite", "database": "%1" } ],
                       "dataSources": [ { "name": "Orders", "connection": "Sales",
                                          "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ],
                       "charts": %2 })"_s.arg(SampleDatabase(), QString::fromUtf8(Charts))
                   .toUtf8())
                 .toJson());
    // Closing flushes the buffered text to disk before the service reads the file by its name.
    file.close();
    FContext = ContextCreate(0);
    OpenChartsService(FContext, file.fileName(), FHandle, FService);
    // A fatal assertion inside a called function returns from that function only, so SetUp has to
    // ask for the failure itself before it goes on.
    if (HasFatalFailure())
      return;
    // A named connection leaves Qt's default connection alone. TearDown removes it by the same
    // name, so the two strings must stay equal.
    FDatabase = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"chart-types-direct"_s);
    FDatabase.setDatabaseName(SampleDatabase());
    ASSERT_TRUE(FDatabase.open());
  }
  void TearDown() override
  {
    FDatabase.close();
    // Qt expects no QSqlDatabase object to refer to a connection when it is removed, so the member
    // is replaced by an empty one first.
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"chart-types-direct"_s);
    // The rest is released in the reverse of the order it was made: the shared pointer, then the
    // form service behind the handle, then the context.
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
  }

  // The scene of the chart named name once its data has come.
  TChartScene Scene(const QString& name)
  {
    // The first chart with the name wins, so names in Charts have to be unique for a test to get
    // the chart it means.
    for (const TDeverirHandle chart : FService->Objects(ChartsProp::Charts)) {
      if (ReadText(chart, ChartProp::Name) != name)
        continue;
      const TDeverirHandle diagram = FService->ChartDiagram(chart);
      EXPECT_TRUE(FService->OpenChartDesign(chart));
      // The wait runs the event loop, which lets the data arrive, for up to 20 seconds. It ends
      // when the scene can be drawn or when its message no longer contains "fetched", so a chart
      // that reports an error returns at once and the caller's check of Drawable prints that
      // message. The condition depends on the wording of the waiting message.
      EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto state = ViewDiagramState(diagram);
          return state && state->Scene && (state->Scene->Drawable || !state->Scene->Message.contains(u"fetched"_s));
        },
        20000))
        << name.toStdString();
      // The expectations above do not stop the function, so after a timeout the state may still
      // have no scene; the caller then gets an empty one.
      const auto state = ViewDiagramState(diagram);
      return state && state->Scene ? *state->Scene : TChartScene();
    }
    // Fatal assertions need a function that returns void, so a missing chart is recorded as a
    // plain failure and an empty scene is returned.
    ADD_FAILURE() << "no chart " << name.toStdString();
    return {};
  }

  // The rows of a statement written by hand.
  QList<QVariantList> Rows(const QString& sql)
  {
    QSqlQuery query(FDatabase);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    return QueryRows(query);
  }

  // The marks keep the order they have in the scene. The tests rely on this when they pair the
  // mark at an index with the row at the same index.
  static QList<TSceneMark> MarksOf(const TChartScene& scene, TSceneMarkKind kind)
  {
    QList<TSceneMark> marks;
    for (const TSceneMark& mark : scene.Marks)
      if (mark.Kind == kind)
        marks.append(mark);
    return marks;
  }

  // One line on the second axis, through a point per category of the bars at the centre of its
  // band, left to right, each of the value expected (category, value).
  static void ExpectOneLineAlongTheBars(const TChartScene& scene, const QList<QVariantList>& expected)
  {
    const auto lines = MarksOf(scene, TSceneMarkKind::Line);
    const auto points = MarksOf(scene, TSceneMarkKind::Point);
    // The sizes are asserted, not just expected, because the loop below indexes points and ticks
    // by the rows' index. A failure leaves this helper only; the calling test goes on.
    ASSERT_EQ(lines.size(), 1);
    ASSERT_EQ(points.size(), expected.size());
    ASSERT_EQ(scene.XAxis.Ticks.size(), expected.size());
    EXPECT_EQ(lines.first().Points.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected.at(i).at(0).toString().toStdString());
      EXPECT_EQ(scene.XAxis.Ticks.at(i).Label, expected.at(i).at(0).toString());
      EXPECT_EQ(points.at(i).Category, expected.at(i).at(0).toString());
      EXPECT_NEAR(points.at(i).Points.first().x(), scene.XAxis.Ticks.at(i).Position, 1e-9);
      EXPECT_NEAR(points.at(i).Value.toDouble(), expected.at(i).at(1).toDouble(), 1e-6);
      // A height in the plot is a fraction of the axis: a value of 150 on a second axis that ends
      // at 200 lies at 0.75. The division holds only for an axis that starts at zero.
      EXPECT_NEAR(points.at(i).Points.first().y(), expected.at(i).at(1).toDouble() / scene.SecondYAxis.Maximum, 1e-9);
      EXPECT_TRUE(points.at(i).SecondAxis);
    }
  }

  // Declared first, this member is built before SetUp and destroyed after the other members, so
  // its scope covers the whole test, including the English text that Scene looks for and the
  // number that the trend test formats through QLocale().
  TLocaleScope FEnglish{QLocale(QLocale::English, QLocale::UnitedStates)};
  // The folder is removed when the fixture is destroyed, which comes after TearDown has released
  // the service working on the file in it.
  QTemporaryDir FFolder;
  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  QSqlDatabase FDatabase;
};

// An absolute tolerance, used both for values and for positions that are fractions of the plot.
constexpr double Near = 1e-9;

// The statement sorts by region and the marks are compared by index, so the test also fixes the
// order of the categories, not just their sums.
TEST_F(EngineChartTypesSample, BarsAndLinesCarryTheSumsOfTheirMeasures)
{
  const TChartScene scene = Scene(u"Amount and Quantity"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto expected = Rows(u"SELECT region, SUM(amount), SUM(quantity) FROM orders GROUP BY region ORDER BY region"_s);
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  const auto points = MarksOf(scene, TSceneMarkKind::Point);
  ASSERT_EQ(bars.size(), expected.size());
  ASSERT_EQ(points.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected.at(i).at(0).toString().toStdString());
    EXPECT_EQ(bars.at(i).Category, expected.at(i).at(0).toString());
    EXPECT_NEAR(bars.at(i).Value.toDouble(), expected.at(i).at(1).toDouble(), Near);
    // Bars are measured as fractions of the first axis, points on the second: an amount of 300
    // under a maximum of 400 gives a bar 0.75 high.
    EXPECT_NEAR(bars.at(i).Rect.height(), expected.at(i).at(1).toDouble() / scene.YAxis.Maximum, Near);
    EXPECT_EQ(points.at(i).Value.toLongLong(), expected.at(i).at(2).toLongLong());
    EXPECT_NEAR(points.at(i).Points.first().y(), expected.at(i).at(2).toDouble() / scene.SecondYAxis.Maximum, Near);
  }
  // The dimension is given no name in Charts, so its title comes from the field "region"; the
  // second axis takes the name of its measure.
  EXPECT_EQ(scene.XAxis.Title, u"Region"_s);
  EXPECT_EQ(scene.SecondYAxis.Title, u"Quantity"_s);

  // Stacked by category: each region's bars reach its total; a line per category.
  const TChartScene stacked = Scene(u"Stacked Amount and Quantity"_s);
  ASSERT_TRUE(stacked.Drawable) << stacked.Message.toStdString();
  const auto totals = Rows(u"SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY region"_s);
  const auto stackedBars = MarksOf(stacked, TSceneMarkKind::Bar);
  for (const QVariantList& total : totals) {
    // The highest upper edge among a region's bars is the top of its stack: boxes from 0 to 0.3
    // and from 0.3 to 0.5 give 0.5. If no bar carries the region, top stays 0 and a region with a
    // total above zero fails.
    double top = 0;
    for (const auto& bar : stackedBars)
      if (bar.Category == total.at(0).toString())
        top = std::max(top, bar.Rect.y() + bar.Rect.height());
    EXPECT_NEAR(top, total.at(1).toDouble() / stacked.YAxis.Maximum, 1e-9) << total.at(0).toString().toStdString();
  }
  // The line measure is not split by the series: one line is expected, and each point holds the
  // region's quantity over all its categories.
  ExpectOneLineAlongTheBars(stacked, Rows(u"SELECT region, SUM(quantity) FROM orders GROUP BY 1 ORDER BY 1"_s));
}

// With a series the bars of a category stand apart by series, while each line measure is one
// line over every series: a point per category of the bars, in their order, of the value the
// database computes over the category alone (an average too, which no sum of the series gives).
TEST_F(EngineChartTypesSample, ALineOverSeriesHasAPointPerCategoryInTheBarsOrder)
{
  // The average shows whether the line is computed over the category itself. With amounts 10 and
  // 20 in one country and 60 in another, the region's average is 30, while the countries'
  // averages, 15 and 60, add up to 75 and have a mean of 37.5.
  const struct {
    const char* Chart;
    const char* Sql;
  } cases[] = {
    {"Quantity and Amount by Product", "SELECT product, SUM(amount) FROM orders GROUP BY 1 ORDER BY 1"},
    {"Average Amount by Region", "SELECT region, AVG(amount) FROM orders GROUP BY 1 ORDER BY 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chart);
    const TChartScene scene = Scene(QString::fromUtf8(c.Chart));
    ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
    ExpectOneLineAlongTheBars(scene, Rows(QString::fromUtf8(c.Sql)));
  }
}

// The window function adds up the grouped sums in region order, which gives the upper edge of each
// step, while the previous row's running total gives the lower edge. Sums of 100 and 50 make bars
// from 0 to 100 and from 100 to 150.
TEST_F(EngineChartTypesSample, AWaterfallsBarsSpanTheRunningTotals)
{
  const TChartScene scene = Scene(u"Running Amount"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto expected = Rows(u"SELECT region, SUM(amount), SUM(SUM(amount)) OVER (ORDER BY region) "
                             "FROM orders GROUP BY region ORDER BY region"_s);
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  // The extra bar is the closing one, which carries the total of all regions and is checked after
  // the loop.
  ASSERT_EQ(bars.size(), expected.size() + 1);
  double before = 0;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected.at(i).at(0).toString().toStdString());
    EXPECT_NEAR(bars.at(i).Value.toDouble(), expected.at(i).at(1).toDouble(), Near);
    // Plot space grows upwards: the box's y is its lower edge.
    EXPECT_NEAR(bars.at(i).Rect.y(), before / scene.YAxis.Maximum, Near);
    EXPECT_NEAR(bars.at(i).Rect.y() + bars.at(i).Rect.height(), expected.at(i).at(2).toDouble() / scene.YAxis.Maximum,
                Near);
    before = expected.at(i).at(2).toDouble();
  }
  const double total = Rows(u"SELECT SUM(amount) FROM orders"_s).first().first().toDouble();
  EXPECT_NEAR(bars.last().Value.toDouble(), total, 1e-6);
  EXPECT_NEAR(bars.last().Rect.height(), total / scene.YAxis.Maximum, Near);
}

// The plot is split at 0.5, and the two measures grow away from that middle, each on a scale of
// its own, so a count of orders can be read beside a much larger quantity.
TEST_F(EngineChartTypesSample, ATornadosBarsAreAsLongAsTheirMeasures)
{
  const TChartScene scene = Scene(u"Quantity and Orders"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto expected =
    Rows(u"SELECT category, SUM(quantity), COUNT(*) FROM orders GROUP BY category ORDER BY category"_s);
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 2 * expected.size());
  // Each half on its own scale: the left one reaches -Minimum, the right one Maximum.
  const double leftReach = -2 * scene.XAxis.Minimum;
  // Half the plot's width stands for one side's reach, so the whole width stands for twice that.
  // With a Maximum of 200, rightReach is 400 and a value of 100 gives a bar 0.25 wide. The left
  // side does the same with Minimum, which is negative and so changes sign.
  const double rightReach = 2 * scene.XAxis.Maximum;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected.at(i).at(0).toString().toStdString());
    // The bars come in pairs, left then right, so category i has its bars at 2i and 2i + 1.
    const TSceneMark& left = bars.at(2 * i);
    const TSceneMark& right = bars.at(2 * i + 1);
    EXPECT_EQ(left.Category, expected.at(i).at(0).toString());
    EXPECT_EQ(left.Value.toLongLong(), expected.at(i).at(1).toLongLong());
    EXPECT_EQ(right.Value.toLongLong(), expected.at(i).at(2).toLongLong());
    EXPECT_NEAR(left.Rect.right(), 0.5, Near);
    EXPECT_NEAR(left.Rect.width(), expected.at(i).at(1).toDouble() / leftReach, Near);
    EXPECT_NEAR(right.Rect.left(), 0.5, Near);
    EXPECT_NEAR(right.Rect.width(), expected.at(i).at(2).toDouble() / rightReach, Near);
  }
}

TEST_F(EngineChartTypesSample, ATreeMapsRectanglesTakeTheirCountrysShareOfTheWhole)
{
  const TChartScene scene = Scene(u"Amount by Country"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  // The label is built in SQL just as the block's category is spelled, the region and the country
  // joined by " / ". The statement needs no ORDER BY because blocks are found by this label, not
  // by index.
  const auto expected = Rows(u"SELECT region || ' / ' || country, SUM(amount) FROM orders GROUP BY region, country"_s);
  const double total = Rows(u"SELECT SUM(amount) FROM orders"_s).first().first().toDouble();
  const auto blocks = MarksOf(scene, TSceneMarkKind::Block);
  ASSERT_EQ(blocks.size(), expected.size());
  for (const QVariantList& row : expected) {
    const auto block = std::find_if(blocks.cbegin(), blocks.cend(),
                                    [&](const TSceneMark& mark) { return mark.Category == row.at(0).toString(); });
    // This has to be a fatal check, since the iterator is dereferenced below.
    ASSERT_NE(block, blocks.cend()) << row.at(0).toString().toStdString();
    EXPECT_NEAR(block->Value.toDouble(), row.at(1).toDouble(), Near);
    // The area, not a side, carries the value: a country with 25 of a total of 100 covers 0.25 of
    // the plot, whatever the shape of its rectangle.
    EXPECT_NEAR(block->Rect.width() * block->Rect.height(), row.at(1).toDouble() / total, 1e-9);
  }
  const auto regions = Rows(u"SELECT DISTINCT region FROM orders"_s);
  // The legend has an entry per region, the first dimension, and not one per country.
  EXPECT_EQ(scene.Legend.size(), regions.size());
}

// Months are labelled year first with two digits for the month, so sorting them as text also puts
// them in order of time, and the last row is the latest month.
TEST_F(EngineChartTypesSample, ATrendShowsTheLastMonthsAmountOverEveryMonths)
{
  const TChartScene scene = Scene(u"Monthly Amount"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto expected =
    Rows(u"SELECT strftime('%Y-%m', order_date), SUM(amount) FROM orders GROUP BY 1 ORDER BY 1"_s);
  const auto points = MarksOf(scene, TSceneMarkKind::Point);
  ASSERT_EQ(points.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(points.at(i).Category, expected.at(i).at(0).toString());
    EXPECT_NEAR(points.at(i).Value.toDouble(), expected.at(i).at(1).toDouble(), Near);
  }
  const auto value = MarksOf(scene, TSceneMarkKind::Text);
  ASSERT_EQ(value.size(), 1);
  EXPECT_EQ(value.first().Category, expected.last().at(0).toString());
  // The number is formatted with two decimals and the default locale's separators: in US English
  // 1234.5 reads "1,234.50".
  EXPECT_EQ(value.first().Text, QLocale().toString(expected.last().at(1).toDouble(), 'f', 2));
}

// The dial's scale is checked by its bounds and not by an exact end: it starts at zero, reaches at
// least the average and stays below twice the average. The intensity is the share of the scale
// that is filled, so an average of 130 on a scale to 200 gives 0.65.
TEST_F(EngineChartTypesSample, AGaugeShowsTheAverageOrderOnItsDial)
{
  const TChartScene scene = Scene(u"Average Order"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const double average = Rows(u"SELECT AVG(amount) FROM orders"_s).first().first().toDouble();
  ASSERT_EQ(scene.Marks.size(), 1);
  const TSceneMark& dial = scene.Marks.first();
  EXPECT_EQ(dial.Kind, TSceneMarkKind::Dial);
  EXPECT_NEAR(dial.Value.toDouble(), average, 1e-6);
  EXPECT_EQ(scene.XAxis.Minimum, 0);
  EXPECT_GE(scene.XAxis.Maximum, average);
  EXPECT_LT(scene.XAxis.Maximum, 2 * average);
  EXPECT_NEAR(dial.Intensity, average / scene.XAxis.Maximum, 1e-9);
}

// The options are compared as whole lists, so a country that is missing, repeated or out of
// alphabetical order fails the test.
TEST_F(EngineChartTypesSample, AControlListsEveryCountryOnce)
{
  const TChartScene scene = Scene(u"Countries"_s);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  QStringList expected;
  for (const QVariantList& row : Rows(u"SELECT DISTINCT country FROM orders ORDER BY country"_s))
    expected.append(row.first().toString());
  QStringList shown;
  for (const auto& option : MarksOf(scene, TSceneMarkKind::Option))
    shown.append(option.Text);
  EXPECT_EQ(shown, expected);
  // The first cell holds the field's name written as a word, the heading over the options.
  EXPECT_EQ(MarksOf(scene, TSceneMarkKind::Cell).first().Text, u"Country"_s);
}

} // namespace
} // namespace Engine
