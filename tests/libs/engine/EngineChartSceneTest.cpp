// Chart scenes: the marks of each chart type carry exactly the data's values, in plot space
// that a painter maps onto any rectangle; the JSON export says the same.
#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "support/LocaleFixture.h"
#include "support/QtPrinters.h"
#include "OrdersDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using Engine::TChartData;
using Engine::TChartScene;
using Engine::TSceneMarkKind;

// A parse error is recorded with EXPECT, so the calling test goes on. The object returned is then
// empty, and each lookup in it yields a default value that fails the caller's own checks.
QJsonObject Json(const TChartScene& scene)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(Engine::SceneToJson(scene), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError);
  return document.object();
}

// Keeps the scene's order, so bars.at(2) is the third bar. The indexes count marks of this kind
// alone and are not positions in scene.Marks. Code that calls MarkBounds or MarkAt has to walk
// scene.Marks itself.
QList<Engine::TSceneMark> MarksOf(const TChartScene& scene, TSceneMarkKind kind)
{
  QList<Engine::TSceneMark> marks;
  for (const Engine::TSceneMark& mark : scene.Marks) {
    if (mark.Kind == kind)
      marks.append(mark);
  }
  return marks;
}

// Sales by quarter and region: two categories, two series.
TChartData TwoByTwo()
{
  TChartData data;
  data.DimensionNames = {QStringLiteral("quarter"), QStringLiteral("region")};
  data.MeasureNames = {QStringLiteral("amount")};
  // Each row holds its dimension values first, then its measures, in the order of the name lists
  // above. Many tests index marks by this row order: 0 is Q1 North, 1 is Q1 South, 2 is Q2 North
  // and 3 is Q2 South. Reordering the rows breaks them.
  data.Rows = {{QStringLiteral("Q1"), QStringLiteral("North"), 10},
               {QStringLiteral("Q1"), QStringLiteral("South"), 30},
               {QStringLiteral("Q2"), QStringLiteral("North"), 20},
               {QStringLiteral("Q2"), QStringLiteral("South"), 5}};
  return data;
}

bool InPlot(const QRectF& rect)
{
  // Stacked shares are sums and quotients of doubles, so an edge meant to be 1 may land a hair
  // beyond it. The slack absorbs that rounding and is far too small to hide a misplaced mark.
  constexpr double e = 1e-9;
  return rect.left() >= -e && rect.right() <= 1 + e && rect.top() >= -e && rect.bottom() <= 1 + e;
}

// The country is given as well as the language, because both decide the separators: English groups
// thousands with a comma and German with a point.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

QStringList TickLabels(const Engine::TSceneAxis& axis)
{
  QStringList labels;
  for (const auto& tick : axis.Ticks)
    labels.append(tick.Label);
  return labels;
}

using EngineChartSceneTest = OrdersDatabase;

// The one test here that runs on the database fixture. It takes the data through ComputeChartData
// and compares the exported scene with a query written out by hand, so a fault in the query, the
// scene or the export shows up. The tests after it build their TChartData directly.
TEST_F(EngineChartSceneTest, TheBarChartsSceneJsonHoldsExactlyTheComputedValues)
{
  Engine::TChartQuery query;
  query.Source.Table = QStringLiteral("orders");
  query.Dimensions.append({QStringLiteral("region")});
  query.Measures.append({QStringLiteral("amount"), Engine::ChartsAggregateTypeSum});
  // Matches the WHERE clause of the comparison query below. Without it a row lacking a region
  // would add a group to the chart that the expected result does not have.
  query.Filters.append({QStringLiteral("region"), Engine::TChartFilterOperator::IsNotNull, {}});
  const TChartData data = Engine::ComputeChartData(Executor, query);
  ASSERT_EQ(data.Error, QString());
  const QJsonObject json = Json(Engine::BuildChartScene(Engine::ChartsChartVerticalBar, QStringLiteral("Sales"), data));

  // The loop pairs row i with mark i, so the query has to be sorted the way the chart data is.
  // ORDER BY region makes that order definite, where GROUP BY alone promises none.
  const auto expected =
    Exec("SELECT region, SUM(amount) FROM orders WHERE region IS NOT NULL GROUP BY region ORDER BY region");
  const QJsonArray marks = json[QStringLiteral("marks")].toArray();
  // Stops the test on a mismatch, since the loop below would otherwise pair rows with marks that
  // are not there.
  ASSERT_EQ(marks.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const QJsonObject mark = marks.at(i).toObject();
    EXPECT_EQ(mark[QStringLiteral("kind")].toString(), QStringLiteral("bar"));
    EXPECT_EQ(mark[QStringLiteral("category")].toString(), expected.at(i).at(0).toString());
    EXPECT_EQ(mark[QStringLiteral("value")].toDouble(), expected.at(i).at(1).toDouble());
  }
  EXPECT_EQ(json[QStringLiteral("title")].toString(), QStringLiteral("Sales"));
  EXPECT_TRUE(json[QStringLiteral("drawable")].toBool());
  const QJsonArray ticks = json[QStringLiteral("xAxis")].toObject()[QStringLiteral("ticks")].toArray();
  ASSERT_EQ(ticks.size(), expected.size());
  EXPECT_EQ(ticks.at(0).toObject()[QStringLiteral("label")].toString(), expected.at(0).at(0).toString());
  // One series: no legend, the measure names the value axis.
  EXPECT_TRUE(json[QStringLiteral("legend")].toArray().isEmpty());
  EXPECT_EQ(json[QStringLiteral("yAxis")].toObject()[QStringLiteral("title")].toString(), QStringLiteral("amount"));
}

TEST(EngineChartScene, BarHeightsFollowTheValueAxisAndStayInThePlot)
{
  const TChartData data = TwoByTwo();
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data);
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 4);
  // All four values are positive, so the axis starts at zero. The height check below relies on
  // this: value / Maximum is the bar's share of the plot only while Minimum is 0. Were the maximum
  // 30, the bar for 10 would be a third of the plot high.
  EXPECT_EQ(scene.YAxis.Minimum, 0);
  EXPECT_GE(scene.YAxis.Maximum, 30);
  for (const auto& bar : bars) {
    EXPECT_TRUE(InPlot(bar.Rect));
    EXPECT_DOUBLE_EQ(bar.Rect.y(), 0);
    EXPECT_DOUBLE_EQ(bar.Rect.height(), bar.Value.toDouble() / scene.YAxis.Maximum);
  }
  // Q1's bars lie left of Q2's, and the series side by side within a category.
  EXPECT_LT(bars.at(0).Rect.right(), bars.at(2).Rect.left());
  // Within a category the bars touch, so the edges are compared as equal. Between categories only
  // a gap of some size is asked for, which leaves the band's padding free to change.
  EXPECT_DOUBLE_EQ(bars.at(0).Rect.right(), bars.at(1).Rect.left());
  ASSERT_EQ(scene.Legend.size(), 2);
  EXPECT_EQ(scene.Legend.at(1).Text, QStringLiteral("South"));
  // The scene is built without named colours, so the index is simply the series' position: North
  // 0, South 1.
  EXPECT_EQ(bars.at(1).ColourIndex, 1);
}

TEST(EngineChartScene, StackedBarsPileTheirSeriesUpToTheCategoryTotal)
{
  for (const int type : {Engine::ChartsChartVerticalStackedBar, Engine::ChartsChartHorizontalStackedBar}) {
    // A horizontal chart swaps the axes: values run along X and categories along Y. The lambdas
    // below pick the matching edges, so both types go through the same checks.
    const bool horizontal = type == Engine::ChartsChartHorizontalStackedBar;
    const TChartScene scene = Engine::BuildChartScene(type, {}, TwoByTwo());
    const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
    ASSERT_EQ(bars.size(), 4);
    const Engine::TSceneAxis& values = horizontal ? scene.XAxis : scene.YAxis;
    EXPECT_TRUE((horizontal ? scene.YAxis : scene.XAxis).Categorical);
    // Q1: 10 then 30 on top of it, ending at 40.
    const auto end = [&](const QRectF& r) { return horizontal ? r.right() : r.bottom(); };
    // Plot space grows upwards while QRectF names its edges for a downward y. Hence top() is the
    // lower edge, where a vertical bar starts, and bottom() is y plus height, where it ends.
    const auto start = [&](const QRectF& r) { return horizontal ? r.left() : r.top(); };
    EXPECT_DOUBLE_EQ(start(bars.at(1).Rect), end(bars.at(0).Rect));
    // The end of the second bar is the category's total as a share of the axis, 10 + 30 = 40. Had
    // the bars been drawn from zero instead of piled up, it would be 30 / Maximum.
    EXPECT_DOUBLE_EQ(end(bars.at(1).Rect), 40 / values.Maximum);
    for (const auto& bar : bars)
      EXPECT_TRUE(InPlot(bar.Rect));
  }
}

TEST(EngineChartScene, HorizontalBarsListTheFirstCategoryAtTheTop)
{
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartHorizontalBar, {}, TwoByTwo());
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 4);
  // Bars 0 and 2 are North in Q1 and in Q2. Positions are measured from the bottom of the plot, so
  // the category listed first has the larger y, and the ticks checked below follow the same rule.
  EXPECT_GT(bars.at(0).Rect.y(), bars.at(2).Rect.y());
  EXPECT_DOUBLE_EQ(bars.at(1).Rect.width(), 30 / scene.XAxis.Maximum);
  EXPECT_EQ(scene.YAxis.Ticks.first().Label, QStringLiteral("Q1"));
  EXPECT_GT(scene.YAxis.Ticks.first().Position, scene.YAxis.Ticks.last().Position);
}

TEST(EngineChartScene, LinesAndAreasDrawOneOutlinePerSeriesAndAPointPerValue)
{
  struct TCase {
    int Type;
    TSceneMarkKind Outline;
    // The top of South in Q1, as a share of the axis maximum: 30, or 10 + 30 when stacked.
    double SouthTop;
  };
  const TCase cases[] = {{Engine::ChartsChartLine, TSceneMarkKind::Line, 30},
                         {Engine::ChartsChartArea, TSceneMarkKind::Area, 30},
                         {Engine::ChartsChartStackedArea, TSceneMarkKind::Area, 40}};
  // Each type runs through the same checks and differs in two things: the kind of its outline and
  // whether South stands on North. SouthTop is divided by the axis maximum of the scene at hand,
  // so the test does not fix how that maximum is chosen.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    const TChartScene scene = Engine::BuildChartScene(c.Type, {}, TwoByTwo());
    const auto outlines = MarksOf(scene, c.Outline);
    const auto points = MarksOf(scene, TSceneMarkKind::Point);
    ASSERT_EQ(outlines.size(), 2);
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(outlines.at(1).Text, QStringLiteral("South"));
    // An area closes down to its base: twice as many vertices as categories.
    EXPECT_EQ(outlines.at(0).Points.size(), c.Outline == TSceneMarkKind::Area ? 4 : 2);
    // The point is looked up by series and category rather than by index, so the test holds
    // whether the scene lists its points by series or by category.
    const auto south = std::find_if(points.cbegin(), points.cend(),
                                    [](const auto& p) { return p.Series == 1 && p.Category == QStringLiteral("Q1"); });
    // Has to stop the test when nothing was found, because the lines below dereference the
    // iterator.
    ASSERT_NE(south, points.cend());
    EXPECT_EQ(south->Value.toInt(), 30);
    EXPECT_DOUBLE_EQ(south->Points.first().y(), c.SouthTop / scene.YAxis.Maximum);
  }
}

TEST(EngineChartScene, PieAndDonutSlicesShareTheCircleByValue)
{
  TChartData data;
  data.DimensionNames = {QStringLiteral("region")};
  data.MeasureNames = {QStringLiteral("amount")};
  // The total is 4, so North takes a quarter of the circle and South three quarters. The zero row
  // checks that an empty share yields neither a slice nor a legend entry.
  data.Rows = {{QStringLiteral("North"), 1}, {QStringLiteral("South"), 3}, {QStringLiteral("None"), 0}};
  for (const int type : {Engine::ChartsChartPie, Engine::ChartsChartDonut}) {
    const TChartScene scene = Engine::BuildChartScene(type, {}, data);
    const auto slices = MarksOf(scene, TSceneMarkKind::Slice);
    ASSERT_EQ(slices.size(), 2); // a zero has no slice
    // Angles are in degrees, with zero at three o'clock and positive turning anticlockwise. The
    // first slice starts at twelve o'clock (90) and turns clockwise, so spans are negative: North
    // covers 1/4 of 360 from 90 down to 0, and South goes on from there by 3/4, which is -270.
    EXPECT_DOUBLE_EQ(slices.at(0).StartAngle, 90);
    EXPECT_DOUBLE_EQ(slices.at(0).SpanAngle, -90);
    EXPECT_DOUBLE_EQ(slices.at(1).StartAngle, 0);
    EXPECT_DOUBLE_EQ(slices.at(1).SpanAngle, -270);
    EXPECT_EQ(slices.at(1).Text, QStringLiteral("75.0%"));
    EXPECT_EQ(slices.at(1).InnerRadius, type == Engine::ChartsChartDonut ? 0.5 : 0);
    ASSERT_EQ(scene.Legend.size(), 2);
    EXPECT_EQ(scene.Legend.at(1).Text, QStringLiteral("South"));
    EXPECT_FALSE(scene.XAxis.Visible);
  }
}

TEST(EngineChartScene, ScatterPointsTakeTheFirstTwoMeasures)
{
  TChartData data;
  data.DimensionNames = {QStringLiteral("product")};
  data.MeasureNames = {QStringLiteral("quantity"), QStringLiteral("amount")};
  data.Rows = {{QStringLiteral("Tea"), 2, 50.5}, {QStringLiteral("Coffee"), 8, 10.0}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartScatter, {}, data);
  const auto points = MarksOf(scene, TSceneMarkKind::Point);
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points.at(0).XValue.toInt(), 2);
  EXPECT_EQ(points.at(0).Value.toDouble(), 50.5);
  EXPECT_EQ(points.at(0).Category, QStringLiteral("Tea"));
  // Tea has the smaller quantity (2 against 8) and the larger amount (50.5 against 10), so it lies
  // left of Coffee and above it. Swapped measures would fail both comparisons.
  EXPECT_LT(points.at(0).Points.first().x(), points.at(1).Points.first().x());
  EXPECT_GT(points.at(0).Points.first().y(), points.at(1).Points.first().y());
  EXPECT_EQ(scene.XAxis.Title, QStringLiteral("quantity"));
  const QJsonObject json = Json(scene);
  EXPECT_EQ(json[QStringLiteral("marks")].toArray().at(1).toObject()[QStringLiteral("xValue")].toInt(), 8);

  // The name and its column are removed together, so that the rows still match their fields. What
  // makes the scene undrawable is then the lack of a second measure, not ragged data.
  data.MeasureNames.removeLast();
  for (QVariantList& row : data.Rows)
    row.removeLast();
  EXPECT_FALSE(Engine::BuildChartScene(Engine::ChartsChartScatter, {}, data).Drawable);
}

TEST(EngineChartScene, ValueAndKpiShowTheFirstMeasureAsText)
{
  // The text is written in the current locale when the scene is built, so the scope has to be in
  // place before the loop. Without it the separators would depend on the machine that runs the
  // test.
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  TChartData data;
  data.MeasureNames = {QStringLiteral("amount")};
  data.Rows = {{1234.5}};
  for (const int type : {Engine::ChartsChartValue, Engine::ChartsChartKpi}) {
    const TChartScene scene = Engine::BuildChartScene(type, {}, data);
    ASSERT_EQ(scene.Marks.size(), 1);
    EXPECT_EQ(scene.Marks.first().Kind, TSceneMarkKind::Text);
    // The value has a single decimal but is written with two. The mark's Value beside it stays the
    // unrounded number.
    EXPECT_EQ(scene.Marks.first().Text, QStringLiteral("1,234.50"));
    EXPECT_EQ(scene.Marks.first().Value.toDouble(), 1234.5);
    ASSERT_EQ(scene.Labels.size(), 1);
    EXPECT_EQ(scene.Labels.first().Text, QStringLiteral("amount"));
  }
}

TEST(EngineChartScene, ATableHasAHeaderRowAndACellPerValue)
{
  const TChartData data = TwoByTwo();
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartTable, {}, data);
  const auto cells = MarksOf(scene, TSceneMarkKind::Cell);
  // Three columns times five rows, the header and the four data rows. Cells come row by row, so
  // the cell at a row and column has the index 3 * row + column, which the lines below spell out.
  ASSERT_EQ(cells.size(), 3 * 5);
  EXPECT_EQ(cells.at(2).Text, QStringLiteral("amount"));
  EXPECT_EQ(cells.at(2).Row, 0);
  // Index 8 is row 2, column 2. Row 0 is the header, so row 2 is the second data row, Q1 South
  // with 30.
  EXPECT_EQ(cells.at(3 * 2 + 2).Value.toInt(), 30);
  EXPECT_EQ(cells.at(3 * 2 + 2).Row, 2);
  EXPECT_EQ(cells.at(3 * 2 + 2).Column, 2);
  for (const auto& cell : cells)
    EXPECT_TRUE(InPlot(cell.Rect));
  const QJsonArray marks = Json(scene)[QStringLiteral("marks")].toArray();
  // Index 10 is row 3, column 1: the region of the third data row, Q2 North. A dimension cell
  // exports its text as the value, where a measure cell has a number.
  EXPECT_EQ(marks.at(3 * 3 + 1).toObject()[QStringLiteral("value")].toString(), QStringLiteral("North"));
}

TEST(EngineChartScene, AHeatMapShadesATilePerCategoryAndColumnByItsValue)
{
  // Quarters down, regions across; 30 is the highest value and 5 the lowest.
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartHeatMap, {}, TwoByTwo());
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  ASSERT_EQ(scene.YAxis.Ticks.size(), 2);
  EXPECT_EQ(scene.YAxis.Ticks.first().Label, QStringLiteral("Q1"));
  EXPECT_GT(scene.YAxis.Ticks.first().Position, scene.YAxis.Ticks.last().Position);
  ASSERT_EQ(scene.XAxis.Ticks.size(), 2);
  EXPECT_EQ(scene.XAxis.Ticks.last().Label, QStringLiteral("South"));
  const auto tiles = MarksOf(scene, TSceneMarkKind::Tile);
  ASSERT_EQ(tiles.size(), 4);
  // Two by two tiles, each half the plot wide and high. Q1 is on top and so has y 0.5. Intensity
  // places a value between the lowest and the highest: (10 - 5) / (30 - 5) = 0.2 and (20 - 5) / 25
  // = 0.6, while 5 itself gives 0 and 30 gives 1.
  const struct {
    int Value;
    QRectF Rect;
    double Intensity;
  } expected[] = {{10, {0, 0.5, 0.5, 0.5}, 0.2},
                  {30, {0.5, 0.5, 0.5, 0.5}, 1},
                  {20, {0, 0, 0.5, 0.5}, 0.6},
                  {5, {0.5, 0, 0.5, 0.5}, 0}};
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles.at(i).Value.toInt(), expected[i].Value);
    EXPECT_EQ(tiles.at(i).Rect, expected[i].Rect);
    EXPECT_DOUBLE_EQ(tiles.at(i).Intensity, expected[i].Intensity);
  }
  const QJsonObject tile = Json(scene)[QStringLiteral("marks")].toArray().at(1).toObject();
  EXPECT_EQ(tile[QStringLiteral("kind")].toString(), QStringLiteral("tile"));
  EXPECT_EQ(tile[QStringLiteral("intensity")].toDouble(), 1);
}

TEST(EngineChartScene, APivotTableSpreadsTheDimensionDrawnAcrossOverItsColumns)
{
  TChartData data = TwoByTwo();
  // The last dimension, region, is spread over columns and quarter stays down the side. That makes
  // one column for the quarter plus two regions times two measures, five in all, and three rows
  // with the header.
  data.AcrossDimensions = 1;
  data.MeasureNames.append(QStringLiteral("orders"));
  // The rows are replaced as a whole because each now needs a second measure value. Q2 South is
  // left out on purpose, to give the table a gap.
  data.Rows = {{QStringLiteral("Q1"), QStringLiteral("North"), 10, 1},
               {QStringLiteral("Q1"), QStringLiteral("South"), 30, 3},
               {QStringLiteral("Q2"), QStringLiteral("North"), 20, 2}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartPivotTable, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  // The grid starts out filled with empty strings, so a gap passes whether the scene leaves the
  // cell out or adds one without text. Row and Column of every cell have to lie within this 3 by 5
  // grid, since they index it directly.
  QList<QStringList> table(3, QStringList(5));
  for (const auto& cell : MarksOf(scene, TSceneMarkKind::Cell)) {
    EXPECT_TRUE(InPlot(cell.Rect));
    table[cell.Row][cell.Column] = cell.Text;
  }
  EXPECT_EQ(table.at(0),
            (QStringList{QStringLiteral("quarter"), QStringLiteral("North / amount"), QStringLiteral("North / orders"),
                         QStringLiteral("South / amount"), QStringLiteral("South / orders")}));
  EXPECT_EQ(table.at(1), (QStringList{QStringLiteral("Q1"), QStringLiteral("10"), QStringLiteral("1"),
                                      QStringLiteral("30"), QStringLiteral("3")}));
  // Q2 has no orders in the South: its cells stay empty.
  EXPECT_EQ(table.at(2),
            (QStringList{QStringLiteral("Q2"), QStringLiteral("20"), QStringLiteral("2"), QString(), QString()}));
}

TEST(EngineChartScene, WhatCannotBeDrawnSaysWhyAndHasNoMarks)
{
  TChartData failed;
  failed.Error = QStringLiteral("no such table: orders");
  TChartData empty;
  empty.DimensionNames = {QStringLiteral("region")};
  empty.MeasureNames = {QStringLiteral("amount")};
  struct TCase {
    int Type;
    TChartData Data;
    QString Message;
  };
  TChartData ragged = TwoByTwo();
  // Takes the measure off the last row only, so that one row is shorter than the name lists while
  // the others still fit.
  ragged.Rows.last().removeLast();
  // Each case stops for its own reason, and the message tells which. An error from the query wins
  // over missing rows: the failed data has no rows either, yet its own text is shown, not "No
  // data." A gauge whose only value is the text "many" has no number to show and counts as having
  // no data.
  const TCase cases[] = {
    {Engine::ChartsChartVerticalBar, failed, QStringLiteral("no such table: orders")},
    {Engine::ChartsChartLine, ragged, QStringLiteral("The chart's data does not match its fields.")},
    {Engine::ChartsChartTable, TChartData{{}, {}, {{1}}, {}}, QStringLiteral("No data.")},
    {Engine::ChartsChartPie, empty, QStringLiteral("No data.")},
    {99, TwoByTwo(), QStringLiteral("This chart type is not available in this build.")},
    {Engine::ChartsChartGauge, TChartData{{}, {u"amount"_s}, {{u"many"_s}}, {}}, QStringLiteral("No data.")},
    {Engine::ChartsChartControl, TChartData{{}, {u"amount"_s}, {{1}}, {}},
     QStringLiteral("A control needs a category field.")},
  };
  for (const TCase& c : cases) {
    const TChartScene scene = Engine::BuildChartScene(c.Type, {}, c.Data);
    EXPECT_FALSE(scene.Drawable);
    EXPECT_EQ(scene.Message, c.Message);
    EXPECT_TRUE(scene.Marks.isEmpty());
    EXPECT_EQ(Json(scene)[QStringLiteral("message")].toString(), c.Message);
  }
}

TEST(EngineChartScene, NegativeValuesHangBelowTheZeroLine)
{
  TChartData data;
  data.DimensionNames = {QStringLiteral("month")};
  data.MeasureNames = {QStringLiteral("profit")};
  data.Rows = {{QStringLiteral("Jan"), -20}, {QStringLiteral("Feb"), 60}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data);
  ASSERT_EQ(scene.Marks.size(), 2);
  // Where zero lies on the axis as a share of its length. If the axis ran from -20 to 60 this
  // would be 20 / 80 = 0.25. January's bar then ends there from below and February's starts there,
  // so the two meet at one line.
  const double zero = -scene.YAxis.Minimum / (scene.YAxis.Maximum - scene.YAxis.Minimum);
  EXPECT_LT(scene.YAxis.Minimum, 0);
  // bottom() is the upper edge in plot space, so a negative bar touches zero with its bottom() and
  // a positive one with its top().
  EXPECT_DOUBLE_EQ(scene.Marks.at(0).Rect.bottom(), zero);
  EXPECT_DOUBLE_EQ(scene.Marks.at(1).Rect.top(), zero);
  const auto zeroTick = std::find_if(scene.YAxis.Ticks.cbegin(), scene.YAxis.Ticks.cend(),
                                     [](const auto& tick) { return tick.Label == QStringLiteral("0"); });
  ASSERT_NE(zeroTick, scene.YAxis.Ticks.cend());
  EXPECT_NEAR(zeroTick->Position, zero, 1e-12);
}

TEST(EngineChartScene, MeasuresAreWrittenInTheLocaleWithTheirDecimalsBounded)
{
  struct TCase {
    QLocale Locale;
    QVariantList Values;
    QStringList Texts;
  };
  const TCase cases[] = {
    // An average: two decimals, grouped thousands.
    {English, {5381.02962963, 1250792.9899999977}, {u"5,381.03"_s, u"1,250,792.99"_s}},
    {German, {5381.02962963, 1250792.9899999977}, {u"5.381,03"_s, u"1.250.792,99"_s}},
    // Whole numbers, integers or doubles carrying noise, have no decimals.
    {English, {qlonglong(4107926), 200000000.00000003}, {u"4,107,926"_s, u"200,000,000"_s}},
    // Small values keep two significant digits; all values of a measure alike.
    {English, {0.012345, 0.034}, {u"0.012"_s, u"0.034"_s}},
    {English, {-0.0001, 3.25}, {u"0.00"_s, u"3.25"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString() + " " + c.Texts.join(u' ').toStdString());
    // Set anew for each case and before any scene is built, because the marks carry finished text.
    // The data is the same shape each time: categories R0 and R1 with one value each.
    const TLocaleScope locale(c.Locale);
    TChartData data;
    data.DimensionNames = {u"region"_s};
    data.MeasureNames = {u"Amount"_s};
    for (qsizetype i = 0; i < c.Values.size(); ++i)
      data.Rows.append({u"R%1"_s.arg(i), c.Values.at(i)});
    QStringList bars;
    // The loop binds to a member of the temporary scene, which keeps the whole scene alive until
    // the loop ends.
    for (const auto& mark : Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data).Marks)
      bars.append(mark.Text);
    // The last case shows two things at once. Beside 3.25 the tiny value gets two decimals as
    // well, rather than enough digits to show it, and -0.0001 rounded to zero loses its minus
    // sign.
    EXPECT_EQ(bars, c.Texts);
    // With one dimension and nothing drawn across, both tables have the category in column 0 and
    // the measure in column 1. Row 0 is the header and is skipped.
    for (const int type : {Engine::ChartsChartTable, Engine::ChartsChartPivotTable}) {
      QStringList cells;
      for (const auto& mark : MarksOf(Engine::BuildChartScene(type, {}, data), TSceneMarkKind::Cell))
        if (mark.Row > 0 && mark.Column == 1)
          cells.append(mark.Text);
      EXPECT_EQ(cells, c.Texts) << "chart type " << type;
    }
    QStringList tiles;
    for (const auto& mark : Engine::BuildChartScene(Engine::ChartsChartHeatMap, {}, data).Marks)
      tiles.append(mark.Text);
    EXPECT_EQ(tiles, c.Texts);
  }
}

TEST(EngineChartScene, ValueAxesTakeRoundStepsAndWriteLargeNumbersShort)
{
  struct TCase {
    QLocale Locale;
    double Highest;
    QStringList Labels;
  };
  // Each axis has four or five equal steps and ends at the first step that reaches the highest
  // value: 4,107,925.89 with steps of 1M ends at 5M, and 200,000,000 with steps of 50M ends on the
  // value itself. All labels of an axis share one unit and one number of decimals, so a step of
  // 0.5B makes the next label 1.0B, not 1B. Thousands are written in full.
  const TCase cases[] = {
    {English, 4107925.89, {u"0"_s, u"1M"_s, u"2M"_s, u"3M"_s, u"4M"_s, u"5M"_s}},
    {English, 200000000, {u"0"_s, u"50M"_s, u"100M"_s, u"150M"_s, u"200M"_s}},
    {English, 2.5e9, {u"0"_s, u"0.5B"_s, u"1.0B"_s, u"1.5B"_s, u"2.0B"_s, u"2.5B"_s}},
    {English, 9000, {u"0"_s, u"2,000"_s, u"4,000"_s, u"6,000"_s, u"8,000"_s, u"10,000"_s}},
    {German, 9000, {u"0"_s, u"2.000"_s, u"4.000"_s, u"6.000"_s, u"8.000"_s, u"10.000"_s}},
    {German, 0.9, {u"0,0"_s, u"0,2"_s, u"0,4"_s, u"0,6"_s, u"0,8"_s, u"1,0"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Highest);
    const TLocaleScope locale(c.Locale);
    TChartData data;
    data.DimensionNames = {u"region"_s};
    data.MeasureNames = {u"Amount"_s};
    // The second value is only a lower companion. The labels follow from the highest value, and
    // they have to come out the same on the horizontal chart's X axis as on the vertical chart's Y
    // axis.
    data.Rows = {{u"North"_s, c.Highest / 3}, {u"South"_s, c.Highest}};
    EXPECT_EQ(TickLabels(Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data).YAxis), c.Labels);
    EXPECT_EQ(TickLabels(Engine::BuildChartScene(Engine::ChartsChartHorizontalBar, {}, data).XAxis), c.Labels);
  }
}

TEST(EngineChartScene, AMissingCategoryReadsNullApartFromAnEmptyText)
{
  const TLocaleScope locale(English);
  TChartData data;
  data.DimensionNames = {u"region"_s, u"segment"_s};
  data.MeasureNames = {u"Amount"_s};
  // A null that still has the type QString. Converted to text it gives an empty string, so the
  // scene has to test isNull() before it converts, or this category would merge with the empty
  // one.
  const QVariant null(QMetaType::fromType<QString>());
  ASSERT_TRUE(null.isNull());
  data.Rows = {{null, u"Retail"_s, 1}, {u""_s, null, 2}, {u"North"_s, u"Retail"_s, 3}};
  const TChartScene bars = Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data);
  // Three categories have to stay three: the null, the empty text and North. The legend below
  // checks the same for the series field, where the null segment appears second because its row
  // comes second.
  EXPECT_EQ(TickLabels(bars.XAxis), (QStringList{u"(Null)"_s, u""_s, u"North"_s}));
  QStringList legend;
  for (const auto& entry : bars.Legend)
    legend.append(entry.Text);
  EXPECT_EQ(legend, (QStringList{u"Retail"_s, u"(Null)"_s}));

  // Drops the segment from the names and from the rows alike, leaving one dimension for the pie,
  // the tables and the heat map. Removing only one of the two would make the data ragged.
  data.DimensionNames.removeLast();
  for (QVariantList& row : data.Rows)
    row.removeAt(1);
  QStringList slices;
  for (const auto& mark : Engine::BuildChartScene(Engine::ChartsChartPie, {}, data).Marks)
    slices.append(mark.Category);
  EXPECT_EQ(slices, (QStringList{u"(Null)"_s, u""_s, u"North"_s}));
  for (const int type : {Engine::ChartsChartTable, Engine::ChartsChartPivotTable}) {
    const auto cells = MarksOf(Engine::BuildChartScene(type, {}, data), TSceneMarkKind::Cell);
    // Two columns times four rows. Column 0 of row 1 is index 2, the null region, and column 0 of
    // row 2 is index 4, the empty one.
    ASSERT_EQ(cells.size(), 8) << "chart type " << type;
    EXPECT_EQ(cells.at(2).Text, u"(Null)"_s);
    EXPECT_EQ(cells.at(4).Text, u""_s);
  }
  EXPECT_EQ(TickLabels(Engine::BuildChartScene(Engine::ChartsChartHeatMap, {}, data).YAxis),
            (QStringList{u"(Null)"_s, u""_s, u"North"_s}));
}

TEST(EngineChartScene, HoveringAMarkTellsItsCategorySeriesAndValue)
{
  const TLocaleScope locale(English);
  TChartData data;
  data.DimensionNames = {u"Region"_s};
  data.MeasureNames = {u"Amount"_s, u"Average Amount"_s};
  data.Rows = {{u"Europe"_s, 1250792.99, 5381.02962963}};
  struct TCase {
    int Type;
    qsizetype Mark;
    QString Tip;
  };
  // Mark is a position in scene.Marks, not among marks of one kind. In the bar charts marks 0 and
  // 1 are the two measures of Europe. In the line chart the point for Amount is mark 1, not mark
  // 0. A scatter names both measures in one tip because the point stands for both, and a pie adds
  // its share.
  const TCase cases[] = {
    {Engine::ChartsChartVerticalBar, 0, u"Europe\nAmount: 1,250,792.99"_s},
    {Engine::ChartsChartHorizontalBar, 1, u"Europe\nAverage Amount: 5,381.03"_s},
    {Engine::ChartsChartLine, 1, u"Europe\nAmount: 1,250,792.99"_s},
    {Engine::ChartsChartPie, 0, u"Europe\nAmount: 1,250,792.99 (100.0%)"_s},
    {Engine::ChartsChartScatter, 0, u"Europe\nAmount: 1,250,792.99\nAverage Amount: 5,381.03"_s},
    {Engine::ChartsChartHeatMap, 0, u"Europe\nAmount: 1,250,792.99"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    const TChartScene scene = Engine::BuildChartScene(c.Type, {}, data);
    // Guards the at() below, and reads as size greater than index: a scene with one mark passes
    // only for mark 0.
    ASSERT_GT(scene.Marks.size(), c.Mark);
    EXPECT_EQ(scene.Marks.at(c.Mark).Tip, c.Tip);
    EXPECT_EQ(Json(scene)[u"marks"_s].toArray().at(c.Mark).toObject()[u"tip"_s].toString(), c.Tip);
  }
}

// Thirteen genres by year: a pie of the genres, and bars of the years with a series per genre.
QStringList Genres()
{
  return {u"Action"_s,  u"Adventure"_s, u"Comedy"_s, u"Crime"_s,   u"Drama"_s,   u"Family"_s,  u"Fantasy"_s,
          u"History"_s, u"Horror"_s,    u"Music"_s,  u"Mystery"_s, u"Romance"_s, u"Thriller"_s};
}

// The colour of each legend entry, by its text.
QMap<QString, QRgb> LegendColours(const TChartScene& scene)
{
  // A map keyed by text, so comparing two of them ignores the order of the legends. Only the
  // pairing of name and colour counts.
  QMap<QString, QRgb> colours;
  for (const auto& entry : scene.Legend)
    colours.insert(entry.Text, Engine::DiagramPainter::SeriesColour(entry.ColourIndex, false).rgb());
  return colours;
}

TEST(EngineChartScene, ACategoryKeepsItsColourAcrossChartsAndNoLegendRepeatsOne)
{
  TChartData pie;
  pie.DimensionNames = {u"genre"_s};
  pie.MeasureNames = {u"Films"_s};
  TChartData bars;
  bars.DimensionNames = {u"year"_s, u"genre"_s};
  bars.MeasureNames = {u"Films"_s};
  const QStringList genres = Genres();
  for (qsizetype i = 0; i < genres.size(); ++i) {
    // The counts differ too: Action has 1 in the pie and 13 in the bars. Equal colours can
    // therefore come neither from the position of a genre nor from its value, only from its name.
    pie.Rows.append({genres.at(i), i + 1});
    // The bars meet the genres in another order.
    bars.Rows.append({2024, genres.at(genres.size() - 1 - i), i + 1});
  }
  // The last argument turns on colours taken from the names. Left out, as at the end of this test,
  // the colours are counted from 0 in the order of the legend.
  const TChartScene first = Engine::BuildChartScene(Engine::ChartsChartPie, {}, pie, true);
  const TChartScene second = Engine::BuildChartScene(Engine::ChartsChartVerticalStackedBar, {}, bars, true);
  for (const bool dark : {false, true}) {
    for (const TChartScene* scene : {&first, &second}) {
      // Collects the painted colours rather than the indexes, because two different indexes would
      // still confuse a reader if they were drawn alike.
      QSet<QRgb> distinct;
      for (const auto& entry : scene->Legend)
        distinct.insert(Engine::DiagramPainter::SeriesColour(entry.ColourIndex, dark).rgb());
      EXPECT_EQ(distinct.size(), genres.size()) << "dark " << dark;
    }
  }
  EXPECT_EQ(LegendColours(first), LegendColours(second));
  // Every mark takes its legend entry's colour.
  for (const auto& mark : second.Marks)
    EXPECT_EQ(mark.ColourIndex, second.Legend.at(mark.Series).ColourIndex);
  // A heat map's tiles are shades of its measure's colour, the one a value chart of it has.
  TChartData films;
  // The same measure name as in the bars but no dimension, so the value chart can take its colour
  // from the measure alone. The tiles are expected to carry that index, with Intensity giving the
  // shade.
  films.MeasureNames = {u"Films"_s};
  films.Rows = {{13}};
  const int measureColour =
    Engine::BuildChartScene(Engine::ChartsChartValue, {}, films, true).Marks.first().ColourIndex;
  for (const auto& tile : Engine::BuildChartScene(Engine::ChartsChartHeatMap, {}, bars, true).Marks)
    EXPECT_EQ(tile.ColourIndex, measureColour);
  // Without named colours a chart counts its colours from the first.
  EXPECT_EQ(Engine::BuildChartScene(Engine::ChartsChartPie, {}, pie).Legend.at(1).ColourIndex, 1);
}

TEST(EngineChartScene, ANamesColourDependsOnNoOrderAndNamesThatWouldShareOneKeepApart)
{
  // Many names, so that some want the same colour of the hundred.
  QStringList names;
  for (int i = 0; i < 60; ++i)
    names.append(u"Customer %1"_s.arg(i));
  const QList<int32_t> forwards = Engine::ChartColourIndexes(names);
  QStringList reversed = names;
  std::reverse(reversed.begin(), reversed.end());
  QList<int32_t> backwards = Engine::ChartColourIndexes(reversed);
  // Turns the results round again, so that position i belongs to names.at(i) in both lists. They
  // are equal only if a clash between two names is settled by the names themselves and not by
  // which came first.
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(forwards, backwards);
  // Sixty names still get sixty different indexes, so a name whose wanted colour is taken has to
  // move to a free one.
  EXPECT_EQ(QSet<int32_t>(forwards.cbegin(), forwards.cend()).size(), names.size());
  for (const int32_t index : forwards) {
    EXPECT_GE(index, 0);
    EXPECT_LT(index, Engine::ChartColourCount);
  }
  // Alone, or among other names, a name keeps its own colour unless another takes it first.
  const QList<int32_t> alone = Engine::ChartColourIndexes({u"Europe"_s});
  EXPECT_EQ(Engine::ChartColourIndexes({u"Europe"_s}), alone);
  // Europe stands second in this list and still has the index it gets alone, so neither its
  // position nor the name before it has moved it.
  EXPECT_EQ(Engine::ChartColourIndexes({u"Asia Pacific"_s, u"Europe"_s}).at(1), alone.first());
  // More names than colours: every colour is used before any repeats.
  QStringList crowd;
  // As many names as there are colours leaves none to spare, so the set below reaches
  // ChartColourCount only if each index is given out exactly once.
  for (int i = 0; i < Engine::ChartColourCount; ++i)
    crowd.append(u"Name %1"_s.arg(i));
  const QList<int32_t> all = Engine::ChartColourIndexes(crowd);
  EXPECT_EQ(QSet<int32_t>(all.cbegin(), all.cend()).size(), Engine::ChartColourCount);
}

// A name's colour is the same in every run of the program: it is taken from the name alone, never
// from a hash seeded per process, so these names have kept these colours since they were first drawn.
TEST(EngineChartScene, ANamesColourIsTheSameInEveryRun)
{
  const QStringList regions{u"Europe"_s, u"North America"_s, u"Asia Pacific"_s, u"Latin America"_s};
  // Fixed results for these four names in one call. A change to how a name is turned into an
  // index, or to how clashes are settled, recolours charts people already know, and this line is
  // where that shows.
  EXPECT_EQ(Engine::ChartColourIndexes(regions), (QList<int32_t>{7, 9, 8, 13}));
}

TEST(EngineChartScene, TheFirstHundredSeriesColoursAreDistinctInBothThemes)
{
  for (const bool dark : {false, true}) {
    for (int a = 0; a < 100; ++a) {
      const QColor one = Engine::DiagramPainter::SeriesColour(a, dark);
      for (int b = a + 1; b < 100; ++b) {
        const QColor other = Engine::DiagramPainter::SeriesColour(b, dark);
        // Straight-line distance in red, green and blue, each from 0 to 255. It takes no account
        // of how the eye weighs the channels, so it asks only that no two colours are nearly the
        // same. ColourDifference further down measures how different they look.
        const double distance =
          std::hypot(one.red() - other.red(), one.green() - other.green(), one.blue() - other.blue());
        EXPECT_GT(distance, 20) << a << " and " << b << (dark ? " dark" : " light");
      }
    }
  }
}

// A series keeps its colour family when the user switches the theme: the dark theme's colour of
// each index has the hue of the light theme's, and its marks stand out from the dark plot by 3:1.
TEST(EngineChartScene, EachSeriesColourKeepsItsHueInTheDarkThemeAndStandsOutThere)
{
  const QColor darkPlot(0x28, 0x28, 0x28);
  const auto contrast = [](const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
      // Undoes the sRGB curve before the channels are weighted, as the WCAG contrast ratio
      // requires. Very dark values lie on a straight piece of the curve, the rest on a power of
      // 2.4.
      const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a), second = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // runs from 1 to 21. The dark plot has a luminance of about 0.021, so a colour needs about
    // 0.16 to reach 3: (0.16 + 0.05) / (0.021 + 0.05).
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
  };
  for (int index = 0; index < Engine::ChartColourCount; ++index) {
    const QColor light = Engine::DiagramPainter::SeriesColour(index, false);
    const QColor dark = Engine::DiagramPainter::SeriesColour(index, true);
    SCOPED_TRACE(index);
    EXPECT_NE(light, dark) << light.name().toStdString() << " is drawn in both themes";
    // Degrees round the colour wheel between the two hues.
    const int apart = std::abs(light.hslHue() - dark.hslHue());
    // Hue is a circle, so the shorter way round counts: hues 358 and 2 are 356 apart one way and 4
    // the other, and pass. Qt gives a grey the hue -1, so two greys compare as equal.
    EXPECT_LE(std::min(apart, 360 - apart), 4) << light.name().toStdString() << " and " << dark.name().toStdString();
    EXPECT_GE(contrast(dark, darkPlot), 3.0) << dark.name().toStdString();
  }
}

// How different two colours look: the CIE76 difference of their CIELAB (D65) values.
double ColourDifference(const QColor& a, const QColor& b)
{
  const auto lab = [](const QColor& colour) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // Inside this lambda b is the blue channel, not the second colour of the function. The
    // channels are made linear first because the matrix below holds only for linear light.
    const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
    // A cube root, with a straight line near black where the root would be too steep. The two
    // pieces meet at the limit: both give about 0.207 for 0.008856.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    // Each sum is divided by the D65 white's own value, so white comes out near 1 on all three.
    // For y the divisor is 1 and is left out.
    const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
    const double y = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    // Lightness first, then the green to red and the blue to yellow axis. White gives 116 - 16 =
    // 100 with both axes near 0, black gives 0 for all three, so the two differ by about 100.
    return std::array<double, 3>{116 * y - 16, 500 * (x - y), 200 * (y - z)};
  };
  const auto first = lab(a);
  const auto second = lab(b);
  return std::hypot(first[0] - second[0], first[1] - second[1], first[2] - second[2]);
}

// Two colours side by side that a user tells apart at a glance.
constexpr double ClearlyUnlike = 20;

// The smallest difference between two of the colours, with the pair.
std::tuple<double, int, int> Closest(const QList<QColor>& colours)
{
  // Tuples compare by their first element first, so std::min picks the smallest difference and the
  // indexes only break ties. With fewer than two colours this starting value is returned: a huge
  // difference, which passes any lower bound, and the pair -1, -1.
  std::tuple<double, int, int> closest{std::numeric_limits<double>::max(), -1, -1};
  for (int a = 0; a < colours.size(); ++a)
    for (int b = a + 1; b < colours.size(); ++b)
      closest = std::min(closest, std::tuple{ColourDifference(colours.at(a), colours.at(b)), a, b});
  return closest;
}

TEST(EngineChartScene, TheFirstSeriesColoursLookClearlyUnlikeInBothThemes)
{
  for (const bool dark : {false, true}) {
    QList<QColor> colours;
    // Only the first ChartOwnColourCount indexes are held to this stricter measure. Those after
    // them, up to ChartColourCount, are checked elsewhere just for being distinct, for their hue
    // and for contrast.
    for (int index = 0; index < Engine::ChartOwnColourCount; ++index)
      colours.append(Engine::DiagramPainter::SeriesColour(index, dark));
    const auto [difference, a, b] = Closest(colours);
    EXPECT_GE(difference, ClearlyUnlike) << a << " and " << b << (dark ? " dark" : " light");
  }
}

// The names of a chart take colours that look clearly unlike each other in both themes, up to
// as many names as there are such colours; the same names take the same colours in any order.
TEST(EngineChartScene, TheNamesOfAChartTakeColoursThatLookClearlyUnlike)
{
  // As many names as the promise covers, so this list leaves no slack: the names have to share out
  // the clearly unlike colours without a clash.
  QStringList customers;
  for (int i = 0; i < Engine::ChartOwnColourCount; ++i)
    customers.append(u"Customer %1"_s.arg(i));
  const QList<QStringList> charts = {
    {u"Consumer"_s, u"Corporate"_s, u"Home Office"_s},
    {u"Furniture"_s, u"Office Supplies"_s, u"Technology"_s, u"Books"_s},
    {u"Europe"_s, u"Asia Pacific"_s, u"North America"_s, u"Latin America"_s},
    {u"Q1"_s, u"Q2"_s, u"Q3"_s, u"Q4"_s},
    Genres(),
    customers,
  };
  for (const QStringList& names : charts) {
    SCOPED_TRACE(names.join(u", "_s).toStdString());
    const QList<int32_t> indexes = Engine::ChartColourIndexes(names);
    QStringList reversed = names;
    std::reverse(reversed.begin(), reversed.end());
    QList<int32_t> backwards = Engine::ChartColourIndexes(reversed);
    // Puts the results back in the order of names before they are compared, as in the test of
    // sixty customers above.
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, indexes);
    for (const bool dark : {false, true}) {
      QList<QColor> colours;
      for (const int32_t index : indexes)
        colours.append(Engine::DiagramPainter::SeriesColour(index, dark));
      const auto [difference, a, b] = Closest(colours);
      // The message names the two closest entries. value() is used instead of at() because it
      // gives an empty string for an index out of range, such as the -1 that Closest returns for a
      // list too short to compare.
      EXPECT_GE(difference, ClearlyUnlike)
        << names.value(a).toStdString() << " and " << names.value(b).toStdString() << (dark ? " dark" : " light");
    }
  }
}

// A scatter of products in their categories, drawn: the points of two categories look clearly
// unlike, in both themes.
TEST(EngineChartScene, TheDrawnPointsOfTwoSeriesLookClearlyUnlike)
{
  TChartData data;
  data.DimensionNames = {u"product"_s, u"category"_s};
  data.MeasureNames = {u"Quantity"_s, u"Amount"_s};
  const QStringList categories = {u"Furniture"_s, u"Office Supplies"_s, u"Technology"_s, u"Books"_s};
  // Both measures grow with i, which spreads the points along a diagonal. None covers another, so
  // the pixel at the middle of each point shows its own colour.
  for (qsizetype i = 0; i < categories.size(); ++i)
    data.Rows.append({u"Product %1"_s.arg(i), categories.at(i), 10 * (i + 1), 100 * (i + 1)});
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartScatter, {}, data, true);
  ASSERT_EQ(MarksOf(scene, TSceneMarkKind::Point).size(), categories.size());
  const QRectF area(0, 0, 480, 320);
  for (const bool dark : {false, true}) {
    Engine::DiagramPainter::TTheme theme;
    theme.Dark = dark;
    theme.Background = dark ? QColor(0x28, 0x28, 0x28) : QColor(Qt::white);
    theme.Foreground = dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::black);
    // The area starts at 0, 0 and the image has its size, so the bounds MarkBounds returns are
    // pixel positions in the image without any shift.
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    {
      // The braces end the painter before the image is read. Its destructor finishes the painting,
      // and the pixels are only taken afterwards.
      QPainter painter(&image);
      Engine::DiagramPainter::PaintScene(painter, area, scene, theme);
    }
    QList<QColor> drawn;
    // Walks scene.Marks by index, since MarkBounds wants the mark's position in the whole scene.
    // The colour is read from the finished picture, so it includes whatever the painter does to
    // the series colour, such as blending or an outline.
    for (int i = 0; i < scene.Marks.size(); ++i)
      if (scene.Marks.at(i).Kind == TSceneMarkKind::Point)
        drawn.append(image.pixelColor(Engine::DiagramPainter::MarkBounds(scene, area, i).center().toPoint()));
    const auto [difference, a, b] = Closest(drawn);
    EXPECT_GE(difference, ClearlyUnlike) << a << " and " << b << (dark ? " dark" : " light");
  }
}

// Amount and quantity by quarter, the quantity on the line shelf.
TChartData BarsAndLine()
{
  TChartData data;
  data.DimensionNames = {u"Quarter"_s};
  data.MeasureNames = {u"Amount"_s, u"Quantity"_s};
  // Holds positions in MeasureNames counted from 0, so 1 is Quantity. Its values are hundreds of
  // times smaller than the amounts and would lie flat on the amounts' axis.
  data.LineMeasures = {1};
  data.Rows = {{u"Q1"_s, 1000, 7}, {u"Q2"_s, 3000, 2}, {u"Q3"_s, 2000, 9}};
  return data;
}

TEST(EngineChartScene, BarAndLineChartsDrawTheLineMeasuresAgainstASecondAxis)
{
  for (const int type : {Engine::ChartsChartBarAndLine, Engine::ChartsChartStackedBarAndLine}) {
    SCOPED_TRACE(type);
    // Not const, because ApplyAppearance further down changes the scene in place.
    TChartScene scene = Engine::BuildChartScene(type, {}, BarsAndLine());
    ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
    const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
    const auto points = MarksOf(scene, TSceneMarkKind::Point);
    ASSERT_EQ(bars.size(), 3);
    ASSERT_EQ(points.size(), 3);
    ASSERT_EQ(MarksOf(scene, TSceneMarkKind::Line).size(), 1);
    EXPECT_EQ(scene.YAxis.Title, u"Amount"_s);
    EXPECT_TRUE(scene.SecondYAxis.Visible);
    EXPECT_EQ(scene.SecondYAxis.Title, u"Quantity"_s);
    for (int c = 0; c < 3; ++c) {
      // Each measure is divided by the maximum of its own axis. A point scaled by YAxis instead
      // would lie near the bottom of the plot, with 9 against thousands.
      EXPECT_DOUBLE_EQ(bars.at(c).Rect.height(), bars.at(c).Value.toDouble() / scene.YAxis.Maximum);
      EXPECT_DOUBLE_EQ(points.at(c).Points.first().y(), points.at(c).Value.toDouble() / scene.SecondYAxis.Maximum);
      EXPECT_TRUE(points.at(c).SecondAxis);
      EXPECT_NEAR(points.at(c).Points.first().x(), bars.at(c).Rect.center().x(), 1e-12);
    }
    EXPECT_EQ(points.at(2).Tip, u"Q3\nQuantity: 9"_s);
    // Both measures in the legend, each in a colour of its own.
    ASSERT_EQ(scene.Legend.size(), 2);
    EXPECT_EQ(scene.Legend.at(1).Symbol, TSceneMarkKind::Line);
    EXPECT_NE(scene.Legend.at(0).ColourIndex, scene.Legend.at(1).ColourIndex);
    EXPECT_EQ(Json(scene)[u"secondYAxis"_s][u"title"_s].toString(), u"Quantity"_s);
    // Bounds chosen for the value axis move the bars, not the line.
    Engine::TChartAppearance look;
    // With the maximum at 6000 the bar for Q2, 3000, is exactly half the plot high. The line's
    // point is copied before the change, so that its old position can be compared with the new
    // one.
    look.AxisMaximum = u"6000"_s;
    const QPointF before = points.at(2).Points.first();
    Engine::ApplyAppearance(scene, look);
    EXPECT_DOUBLE_EQ(MarksOf(scene, TSceneMarkKind::Bar).at(1).Rect.height(), 0.5);
    EXPECT_EQ(MarksOf(scene, TSceneMarkKind::Point).at(2).Points.first(), before);
  }
}

// Bars and a line with a series field whose values not every category has (countries by
// region): each category's bars stand side by side in the middle of its band, none left at a
// gap for a series the category lacks, all as wide as the fullest category allows; stacked,
// each category's one stack fills the middle of its band; the lines pass through the bands'
// middles. Drawn, each category's bars centre on the same pixel column as its line point.
TEST(EngineChartScene, BarsOfASeriesFieldStandTogetherInTheMiddleOfTheirCategory)
{
  TChartData data;
  data.DimensionNames = {u"Region"_s, u"Country"_s};
  data.MeasureNames = {u"Amount"_s, u"Quantity"_s};
  data.LineMeasures = {1};
  // Five countries over three regions, with at most three in any one region. Norway appears in two
  // regions, so it is one series with a gap in South. A layout with a slot for each series would
  // leave room for five bars in every band.
  data.Rows = {{u"North"_s, u"Norway"_s, 10, 1}, {u"North"_s, u"Sweden"_s, 20, 2}, {u"South"_s, u"Spain"_s, 30, 3},
               {u"East"_s, u"Poland"_s, 15, 4},  {u"East"_s, u"Latvia"_s, 25, 5},  {u"East"_s, u"Norway"_s, 5, 6}};
  const QStringList regions{u"North"_s, u"South"_s, u"East"_s};
  const QMap<QString, int> barsOf{{u"North"_s, 2}, {u"South"_s, 1}, {u"East"_s, 3}};
  for (const int type : {Engine::ChartsChartBarAndLine, Engine::ChartsChartStackedBarAndLine}) {
    const bool stacked = type == Engine::ChartsChartStackedBarAndLine;
    SCOPED_TRACE(stacked ? "stacked" : "side by side");
    const TChartScene scene = Engine::BuildChartScene(type, {}, data);
    ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
    const QRectF area(0, 0, 900, 500);
    const double band = 1.0 / 3;
    // Bars use 0.8 of a band that is a third of the plot. Stacked, one bar takes it all, about
    // 0.267. Side by side it is divided by 3, the count in East, giving about 0.089 everywhere, so
    // North's two bars span about 0.178 and South's one does not grow to fill the space.
    const double width = stacked ? band * 0.8 : band * 0.8 / 3;
    for (int c = 0; c < regions.size(); ++c) {
      SCOPED_TRACE(regions.at(c).toStdString());
      QList<int> bars;
      // Collects positions in scene.Marks instead of the marks, because MarkBounds below needs
      // them.
      for (int m = 0; m < scene.Marks.size(); ++m)
        if (scene.Marks.at(m).Kind == TSceneMarkKind::Bar && scene.Marks.at(m).Category == regions.at(c))
          bars.append(m);
      ASSERT_EQ(bars.size(), barsOf.value(regions.at(c)));
      // Starts from the opposite ends of the plot, so the first bar sets both edges. The pixel
      // edges further down start the same way.
      double left = 1;
      double right = 0;
      for (qsizetype k = 0; k < bars.size(); ++k) {
        const QRectF rect = scene.Marks.at(bars.at(k)).Rect;
        EXPECT_NEAR(rect.width(), width, 1e-12);
        if (!stacked && k > 0) {
          // Neighbours in mark order have to touch, which rules out a gap kept for a country the
          // region lacks.
          EXPECT_NEAR(rect.left(), scene.Marks.at(bars.at(k - 1)).Rect.right(), 1e-12);
        }
        left = std::min(left, rect.left());
        right = std::max(right, rect.right());
      }
      // The middle of band c: 1/6 for North, 1/2 for South and 5/6 for East. The points below have
      // to lie on the same x, whichever country they belong to.
      EXPECT_NEAR((left + right) / 2, (c + 0.5) * band, 1e-12);
      EXPECT_NEAR(right - left, stacked ? width : width * double(bars.size()), 1e-12);
      // As drawn: the bars' middle and the line's point of the category share a pixel column.
      double barsLeft = area.right();
      double barsRight = area.left();
      for (const int m : bars) {
        const QRectF drawn = Engine::DiagramPainter::MarkBounds(scene, area, m);
        barsLeft = std::min(barsLeft, drawn.left());
        barsRight = std::max(barsRight, drawn.right());
      }
      for (int m = 0; m < scene.Marks.size(); ++m) {
        const Engine::TSceneMark& point = scene.Marks.at(m);
        if (point.Kind != TSceneMarkKind::Point || point.Category != regions.at(c))
          continue;
        EXPECT_NEAR(point.Points.first().x(), (c + 0.5) * band, 1e-12);
        // A tolerance of one pixel, since these bounds are in the 900 by 500 area and the painter
        // may round or widen what it draws.
        EXPECT_NEAR(Engine::DiagramPainter::MarkBounds(scene, area, m).center().x(), (barsLeft + barsRight) / 2, 1.0);
      }
    }
  }
}

// A chart switched to bars and a line keeps its measures on the value shelf: the last of several
// is then the line, on the second axis; a single measure stays bars.
TEST(EngineChartScene, WithoutALineMeasureTheLastOfSeveralMeasuresIsTheLine)
{
  // Three quarters give three bars for each measure that stays a bar: two measures leave one,
  // hence 3, and three leave two, hence 6. A single measure is not turned into a line, so its 3
  // bars remain.
  struct {
    QStringList Measures;
    qsizetype Bars;
    QString Line; // empty: no line
  } const cases[] = {
    {{u"Amount"_s, u"Quantity"_s}, 3, u"Quantity"_s},
    {{u"Amount"_s, u"Discount"_s, u"Quantity"_s}, 6, u"Quantity"_s},
    {{u"Amount"_s}, 3, {}},
  };
  for (const int type : {Engine::ChartsChartBarAndLine, Engine::ChartsChartStackedBarAndLine})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Measures.join(u", "_s).toStdString() + " as type " + std::to_string(type));
      // LineMeasures is left empty, which is the condition under test: the scene has to choose the
      // line itself.
      TChartData data;
      data.DimensionNames = {u"Quarter"_s};
      data.MeasureNames = c.Measures;
      for (const QString& quarter : {u"Q1"_s, u"Q2"_s, u"Q3"_s}) {
        QVariantList row{quarter};
        // Gives each cell a value of its own: measure m in quarter q has 100 * (m + 1) + q, so the
        // second measure in Q2 is 202.
        for (qsizetype m = 0; m < c.Measures.size(); ++m)
          row.append(int(100 * (m + 1) + quarter.back().digitValue()));
        data.Rows.append(row);
      }
      const TChartScene scene = Engine::BuildChartScene(type, {}, data);
      ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
      EXPECT_EQ(MarksOf(scene, TSceneMarkKind::Bar).size(), c.Bars);
      const auto lines = MarksOf(scene, TSceneMarkKind::Line);
      if (c.Line.isEmpty()) {
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_FALSE(scene.SecondYAxis.Visible);
        // Without a line there is nothing for the remaining checks to look at, and first() on the
        // empty list would not be allowed.
        continue;
      }
      ASSERT_EQ(lines.size(), 1);
      EXPECT_EQ(lines.first().Text, c.Line);
      EXPECT_TRUE(lines.first().SecondAxis);
      EXPECT_EQ(lines.first().Points.size(), 3);
      EXPECT_TRUE(scene.SecondYAxis.Visible);
      EXPECT_EQ(scene.SecondYAxis.Title, c.Line);
      EXPECT_EQ(scene.Legend.last().Symbol, TSceneMarkKind::Line);
    }
}

TEST(EngineChartScene, AWaterfallFloatsEachBarFromTheRunningTotalBeforeItAndEndsWithTheTotal)
{
  const TLocaleScope locale(English);
  TChartData data;
  data.DimensionNames = {u"Month"_s};
  data.MeasureNames = {u"Profit"_s};
  data.Rows = {{u"Jan"_s, 40}, {u"Feb"_s, -15}, {u"Mar"_s, 25}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartWaterfall, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 4);
  // The running total never falls below zero here, so the axis starts at 0 and dividing by its
  // maximum is enough to place an edge.
  const double top = scene.YAxis.Maximum;
  // The running total goes 0, 40, 25, 50, and each bar spans one step of it. The last bar starts
  // at zero again and shows the whole. Kind is the expected colour index: 0 for a rise, 1 for a
  // fall, 2 for the total. The fall has From above To, so the checks take the smaller as the lower
  // edge.
  const struct {
    double From, To;
    int Kind;
  } expected[] = {{0, 40, 0}, {40, 25, 1}, {25, 50, 0}, {0, 50, 2}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Plot space grows upwards: the box's y is its lower edge.
    EXPECT_NEAR(bars.at(i).Rect.y(), std::min(expected[i].From, expected[i].To) / top, 1e-12);
    EXPECT_NEAR(bars.at(i).Rect.y() + bars.at(i).Rect.height(), std::max(expected[i].From, expected[i].To) / top,
                1e-12);
    EXPECT_EQ(bars.at(i).ColourIndex, expected[i].Kind);
    EXPECT_TRUE(InPlot(bars.at(i).Rect));
  }
  EXPECT_EQ(bars.at(3).Category, u"Total"_s);
  EXPECT_EQ(bars.at(3).Value.toInt(), 50);
  // The tip gives the change with its sign and then the total after it: 40 - 15 = 25.
  EXPECT_EQ(bars.at(1).Tip, u"Feb\nProfit: -15\nRunning total: 25"_s);
  EXPECT_EQ(TickLabels(scene.XAxis), (QStringList{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Total"_s}));
  ASSERT_EQ(scene.Legend.size(), 3);
}

TEST(EngineChartScene, ATornadoMirrorsItsTwoMeasuresAboutTheCentre)
{
  TChartData data;
  data.DimensionNames = {u"Age"_s};
  data.MeasureNames = {u"Women"_s, u"Men"_s};
  data.Rows = {{u"0-19"_s, 30, 40}, {u"20-39"_s, 50, 10}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartTornado, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 4);
  // Women left of the centre, men right of it, each as long as its value on its half's scale.
  EXPECT_DOUBLE_EQ(bars.at(0).Rect.right(), 0.5);
  // A half is 0.5 of the plot and spans from zero to -Minimum, so the width is 0.5 * 30 /
  // -Minimum. Minimum is negative, which the minus sign makes up for. The right half works the
  // same with Maximum.
  EXPECT_DOUBLE_EQ(bars.at(0).Rect.width(), 30 / (-2 * scene.XAxis.Minimum));
  EXPECT_DOUBLE_EQ(bars.at(1).Rect.left(), 0.5);
  EXPECT_DOUBLE_EQ(bars.at(1).Rect.width(), 40 / (2 * scene.XAxis.Maximum));
  // The first category on top, both of its bars level.
  EXPECT_GT(bars.at(0).Rect.y(), bars.at(2).Rect.y());
  EXPECT_EQ(bars.at(0).Rect.y(), bars.at(1).Rect.y());
  // The axis reads outwards from one zero at the centre on both sides.
  const QStringList labels = TickLabels(scene.XAxis);
  EXPECT_EQ(labels.count(u"0"_s), 1);
  for (const Engine::TSceneTick& tick : scene.XAxis.Ticks)
    if (tick.Label == u"0"_s)
      EXPECT_DOUBLE_EQ(tick.Position, 0.5);
  EXPECT_EQ(labels.first(), u"50"_s);
  EXPECT_EQ(labels.last(), u"40"_s);
  EXPECT_EQ(scene.YAxis.Ticks.first().Label, u"0-19"_s);
  ASSERT_EQ(scene.Legend.size(), 2);
  EXPECT_EQ(scene.Legend.at(1).Text, u"Men"_s);
  EXPECT_TRUE(scene.Note.isEmpty()) << "both sides drawn: " << scene.Note.toStdString();
}

// Two measures of very different size (a quantity beside an amount): each half has its own scale,
// so the smaller measure's bars fill their half too, and the pointer resting on one finds it.
TEST(EngineChartScene, ATornadosHalvesHaveScalesOfTheirOwnSoTheSmallerMeasureShowsAndIsHovered)
{
  TChartData data;
  data.DimensionNames = {u"Product"_s};
  data.MeasureNames = {u"Quantity"_s, u"Amount"_s};
  data.Rows = {{u"Chair"_s, 12, 24000.0}, {u"Desk"_s, 7, 52500.0}, {u"Lamp"_s, 30, 1200.0}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartTornado, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto bars = MarksOf(scene, TSceneMarkKind::Bar);
  ASSERT_EQ(bars.size(), 6);
  const auto widest = [&bars](int32_t series) {
    double width = 0;
    for (const Engine::TSceneMark& bar : bars)
      if (bar.Series == series)
        width = std::max(width, bar.Rect.width());
    return width;
  };
  // The largest of each measure reaches most of its half (0.5 of the plot).
  EXPECT_GT(widest(0), 0.35) << "the quantities' half";
  EXPECT_GT(widest(1), 0.35) << "the amounts' half";
  for (const Engine::TSceneTick& tick : scene.XAxis.Ticks)
    EXPECT_TRUE(tick.Position >= 0 && tick.Position <= 1) << tick.Label.toStdString();

  // Hovering the middle of each quantity bar finds it and tips its value.
  const QRectF area(0, 0, 800, 500);
  const auto all = scene.Marks;
  // The index has to be the one in scene.Marks, because MarkBounds takes it and MarkAt is expected
  // to give the same one back.
  for (int i = 0; i < all.size(); ++i) {
    if (all.at(i).Kind != TSceneMarkKind::Bar || all.at(i).Series != 0)
      continue;
    SCOPED_TRACE(all.at(i).Category.toStdString());
    const QRectF bounds = Engine::DiagramPainter::MarkBounds(scene, area, i);
    ASSERT_GT(bounds.width(), 20.0);
    EXPECT_EQ(Engine::DiagramPainter::MarkAt(scene, area, bounds.center()), i);
    EXPECT_TRUE(all.at(i).Tip.contains(u"Quantity"_s)) << all.at(i).Tip.toStdString();
  }
}

TEST(EngineChartScene, ATreeMapGivesEachCategoryItsShareOfThePlotInsideItsGroup)
{
  TChartData data;
  data.DimensionNames = {u"Region"_s, u"Country"_s};
  data.MeasureNames = {u"Amount"_s};
  // The values add up to 100, so a block's area is its value divided by 100: France has 0.3 of the
  // plot. Oman's zero would be a block without area and gets none.
  data.Rows = {{u"Europe"_s, u"France"_s, 30.0}, {u"Europe"_s, u"Spain"_s, 10.0}, {u"Asia"_s, u"Japan"_s, 40.0},
               {u"Asia"_s, u"India"_s, 15.0}, {u"Asia"_s, u"Nepal"_s, 5.0},   {u"Asia"_s, u"Oman"_s, 0.0}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartTreeMap, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto blocks = MarksOf(scene, TSceneMarkKind::Block);
  ASSERT_EQ(blocks.size(), 5); // nothing for a zero
  QMap<QString, QRectF> byName;
  for (const auto& block : blocks) {
    EXPECT_TRUE(InPlot(block.Rect)) << block.Category.toStdString();
    EXPECT_NEAR(block.Rect.width() * block.Rect.height(), block.Value.toDouble() / 100, 1e-9)
      << block.Category.toStdString();
    byName.insert(block.Category, block.Rect);
  }
  // Checks every pair once for overlap. Neighbours share an edge, and rounding may leave a sliver
  // there, so the overlapping area is held below a tiny limit instead of being compared with zero.
  for (qsizetype i = 0; i < blocks.size(); ++i)
    for (qsizetype j = i + 1; j < blocks.size(); ++j)
      EXPECT_LT(blocks.at(i).Rect.intersected(blocks.at(j).Rect).width() * blocks.at(i).Rect.intersected(blocks.at(j).Rect).height(), 1e-12);
  // A group's rectangles make one rectangle: Asia's 60 of 100 as a whole.
  const QRectF asia = byName.value(u"Asia / Japan"_s) | byName.value(u"Asia / India"_s) | byName.value(u"Asia / Nepal"_s);
  EXPECT_NEAR(asia.width() * asia.height(), 0.6, 1e-9);
  EXPECT_EQ(blocks.first().Category, u"Asia / Japan"_s) << "the largest first";
  EXPECT_EQ(blocks.first().Text, u"Japan\n40"_s);
  EXPECT_EQ(blocks.first().Tip, u"Asia / Japan\nAmount: 40"_s);
  // The groups give the colours and the legend.
  EXPECT_EQ(byName.size(), 5);
  // The colour order follows the data, where Europe comes first, while the blocks are laid out by
  // size and begin with Asia. The colour index therefore cannot be taken from the order of the
  // blocks.
  EXPECT_EQ(scene.ColourNames, (QStringList{u"Europe"_s, u"Asia"_s}));
  for (const auto& block : blocks)
    EXPECT_EQ(block.ColourIndex, block.Category.startsWith(u"Asia"_s) ? 1 : 0);
  ASSERT_EQ(scene.Legend.size(), 2);
}

TEST(EngineChartScene, ATrendShowsTheLastValueOverTheLineOfAll)
{
  const TLocaleScope locale(English);
  TChartData data;
  data.DimensionNames = {u"Month"_s};
  data.MeasureNames = {u"Amount"_s};
  data.Rows = {{u"2024-01"_s, 1200}, {u"2024-02"_s, 800}, {u"2024-03"_s, 2500}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartTrend, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto texts = MarksOf(scene, TSceneMarkKind::Text);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts.first().Text, u"2,500"_s);
  EXPECT_EQ(texts.first().Category, u"2024-03"_s);
  ASSERT_EQ(scene.Labels.size(), 1);
  EXPECT_EQ(scene.Labels.first().Text, u"Amount (2024-03)"_s);
  const auto points = MarksOf(scene, TSceneMarkKind::Point);
  ASSERT_EQ(points.size(), 3);
  ASSERT_EQ(MarksOf(scene, TSceneMarkKind::Line).first().Points.size(), 3);
  // Left to right in their order, the highest value highest, all below the value's text.
  EXPECT_LT(points.at(0).Points.first().x(), points.at(1).Points.first().x());
  // February is the lowest with 800 and March the highest with 2,500. The last check compares
  // March's point with the lower edge of the text, so the line's highest point already stays clear
  // of it.
  EXPECT_LT(points.at(1).Points.first().y(), points.at(0).Points.first().y());
  EXPECT_LT(points.at(0).Points.first().y(), points.at(2).Points.first().y());
  EXPECT_LT(points.at(2).Points.first().y(), texts.first().Rect.y());
  EXPECT_EQ(points.at(1).Tip, u"2024-02\nAmount: 800"_s);
}

TEST(EngineChartScene, AGaugeShowsItsValueOnADialOverItsRange)
{
  const TLocaleScope locale(English);
  TChartData data;
  data.MeasureNames = {u"Revenue"_s};
  data.Rows = {{3500}};
  TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartGauge, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  ASSERT_EQ(scene.Marks.size(), 1);
  // A reference into scene.Marks, used only until the scene is changed. After ApplyAppearance and
  // after the rebuild the mark is fetched again, because the old reference may no longer be valid.
  const auto& dial = scene.Marks.first();
  EXPECT_EQ(dial.Kind, TSceneMarkKind::Dial);
  EXPECT_EQ(dial.Text, u"3,500"_s);
  EXPECT_EQ(scene.XAxis.Minimum, 0);
  // No range is given, so it runs from zero to a round number above the value: 3,500 gives 4,000,
  // and the dial is filled to 3500 / 4000 = 0.875.
  EXPECT_EQ(scene.XAxis.Maximum, 4000);
  EXPECT_DOUBLE_EQ(dial.Intensity, 3500.0 / 4000);
  EXPECT_EQ(dial.Tip, u"Revenue: 3,500\nRange: 0 – 4,000"_s);
  EXPECT_EQ(TickLabels(scene.XAxis), (QStringList{u"0"_s, u"4,000"_s}));
  // The range the appearance sets; a value beyond it fills the dial.
  Engine::TChartAppearance look;
  look.AxisMinimum = u"1000"_s;
  look.AxisMaximum = u"6000"_s;
  Engine::ApplyAppearance(scene, look);
  // The fill is measured from the lower bound: (3500 - 1000) / (6000 - 1000) = 0.5. The tip has to
  // be written again as well, since it states the range.
  EXPECT_DOUBLE_EQ(scene.Marks.first().Intensity, 0.5);
  EXPECT_EQ(scene.Marks.first().Tip, u"Revenue: 3,500\nRange: 1,000 – 6,000"_s);
  // From 1,000 to 2,000 the same sum would give 2.5, so the fill has to be held at 1. The scene is
  // built afresh first, so nothing of the earlier range remains.
  look.AxisMaximum = u"2000"_s;
  scene = Engine::BuildChartScene(Engine::ChartsChartGauge, {}, data);
  Engine::ApplyAppearance(scene, look);
  EXPECT_DOUBLE_EQ(scene.Marks.first().Intensity, 1);
  EXPECT_EQ(Json(scene)[u"marks"_s][0][u"kind"_s].toString(), u"dial"_s);
}

TEST(EngineChartScene, AControlListsItsCategorysValuesUnderTheFieldsName)
{
  TChartData data;
  data.DimensionNames = {u"Region"_s};
  const QVariant null(QMetaType::fromType<QString>());
  // A control has a category and no measure, so each row is just one value. The null checks that
  // it is offered as an option of its own.
  data.Rows = {{u"Asia"_s}, {u"Europe"_s}, {null}};
  const TChartScene scene = Engine::BuildChartScene(Engine::ChartsChartControl, {}, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto header = MarksOf(scene, TSceneMarkKind::Cell);
  ASSERT_EQ(header.size(), 1);
  EXPECT_EQ(header.first().Text, u"Region"_s);
  const auto options = MarksOf(scene, TSceneMarkKind::Option);
  ASSERT_EQ(options.size(), 3);
  EXPECT_EQ(options.at(1).Text, u"Europe"_s);
  // The header takes row 0 and the options follow from row 1, so the second option is in row 2. In
  // the export the first option is likewise mark 1, after the header cell.
  EXPECT_EQ(options.at(1).Row, 2);
  EXPECT_EQ(options.at(1).Value.toString(), u"Europe"_s);
  EXPECT_EQ(options.at(1).Tip, u"Region: Europe"_s);
  EXPECT_EQ(options.at(2).Text, u"(Null)"_s);
  EXPECT_EQ(Json(scene)[u"marks"_s][1][u"kind"_s].toString(), u"option"_s);
}

} // namespace
