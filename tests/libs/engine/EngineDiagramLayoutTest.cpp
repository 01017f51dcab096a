// Chart layout: crowded category labels are thinned or turned on every chart type, never drawn
// over each other nor outside the chart; the horizontal axis's title sits below its labels; the
// last value label stays whole; table columns take the width of their content up to a limit;
// the hovered mark's tip tells its category and value; the kinds drawn against axes title and
// label both of them, and a trend's value axis keeps to the plot under its large value.
#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "support/ImageContrast.h"
#include "support/LocaleFixture.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace {

const QRectF Area(0, 0, 800, 500);

double PolygonArea(const QPolygonF& polygon)
{
  double twice = 0;
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon.at(i);
    const QPointF& b = polygon.at((i + 1) % polygon.size());
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2;
}

// Whether two placed texts cover some common ground (more than a sliver from rounding).
bool Overlap(const DiagramPainter::TPlacedText& a, const DiagramPainter::TPlacedText& b)
{
  return PolygonArea(a.Outline.intersected(b.Outline)) > 0.5;
}

// Every text shown, inside the area, none over another.
void ExpectApartAndInside(const QList<DiagramPainter::TPlacedText>& texts, const char* what)
{
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QRectF box = texts.at(i).Outline.boundingRect();
    EXPECT_TRUE(Area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
      << what << " '" << texts.at(i).Text.toStdString() << "' leaves the area";
    for (qsizetype j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(Overlap(texts.at(i), texts.at(j)))
        << what << " '" << texts.at(i).Text.toStdString() << "' and '" << texts.at(j).Text.toStdString() << "'";
    }
  }
}

double Bottom(const QList<DiagramPainter::TPlacedText>& texts)
{
  double bottom = 0;
  for (const auto& text : texts)
    bottom = std::max(bottom, text.Outline.boundingRect().bottom());
  return bottom;
}

// 175 categories with names of different lengths, a value each; as a scatter chart's data, two
// measures and the category as the series; as a heat map's, the categories across and three
// years down.
TChartData Crowded(int32_t chartType)
{
  TChartData data;
  const bool scatter = chartType == ChartsChartScatter;
  const bool heatMap = chartType == ChartsChartHeatMap;
  data.DimensionNames = scatter   ? QStringList{u"title"_s, u"genre"_s}
                        : heatMap ? QStringList{u"year"_s, u"genre"_s}
                                  : QStringList{u"genre"_s};
  data.MeasureNames = scatter ? QStringList{u"Budget"_s, u"Takings"_s} : QStringList{u"Films"_s};
  for (int i = 0; i < 175; ++i) {
    const QString name = (i % 3 == 0 ? u"Historical drama %1"_s : u"Genre %1"_s).arg(i);
    if (scatter)
      data.Rows.append({name, name, 1000.0 * i, 250000.0 * (i % 17)});
    else if (heatMap)
      data.Rows.append({2020 + i % 3, name, 1 + i % 13});
    else
      data.Rows.append({name, 1 + i % 13});
  }
  return data;
}

bool IsTable(int32_t chartType) { return chartType == ChartsChartTable || chartType == ChartsChartPivotTable; }

struct TCrowdedCase {
  int32_t ChartType;
  const char* Name;
};

const TCrowdedCase CrowdedCases[] = {
  {ChartsChartVerticalBar, "bar"},
  {ChartsChartVerticalStackedBar, "stacked_bar"},
  {ChartsChartHorizontalBar, "horizontal_bar"},
  {ChartsChartHorizontalStackedBar, "horizontal_stacked_bar"},
  {ChartsChartLine, "line"},
  {ChartsChartArea, "area"},
  {ChartsChartStackedArea, "stacked_area"},
  {ChartsChartPie, "pie"},
  {ChartsChartDonut, "donut"},
  {ChartsChartScatter, "scatter"},
  {ChartsChartTable, "table"},
  {ChartsChartHeatMap, "heat_map"},
  {ChartsChartPivotTable, "pivot_table"},
  {ChartsChartWaterfall, "waterfall"},
  {ChartsChartTornado, "tornado"},
  {ChartsChartControl, "control"},
};

class EngineDiagramCrowdedTest : public ::testing::TestWithParam<TCrowdedCase> {};

TEST_P(EngineDiagramCrowdedTest, CrowdedLabelsAreThinnedOrTurnedAndNeverOverlap)
{
  const TChartScene scene = BuildChartScene(GetParam().ChartType, u"Films by Genre"_s, Crowded(GetParam().ChartType));
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const DiagramPainter::TChartPlacement placement = DiagramPainter::Placement(scene, Area);
  ExpectApartAndInside(placement.XLabels, "x label");
  ExpectApartAndInside(placement.YLabels, "y label");
  ExpectApartAndInside(placement.Legend, "legend entry");
  // A crowded category axis still names categories along its whole length.
  for (const auto* axis : {&scene.XAxis, &scene.YAxis}) {
    if (axis->Visible && axis->Categorical && axis->Ticks.size() > 100) {
      const auto& labels = axis == &scene.XAxis ? placement.XLabels : placement.YLabels;
      EXPECT_GE(labels.size(), 8);
      EXPECT_LT(labels.size(), axis->Ticks.size());
    }
  }
  if (!placement.XTitle.isEmpty()) {
    EXPECT_GE(placement.XTitle.top(), Bottom(placement.XLabels) - 0.5) << "the title runs between the labels";
    EXPECT_LE(placement.XTitle.bottom(), Area.bottom());
  }
  for (const auto& label : placement.YLabels) {
    if (!placement.YTitle.isEmpty())
      EXPECT_LE(placement.YTitle.right(), label.Outline.boundingRect().left() + 0.5)
        << "the title runs into the labels";
  }
  if (IsTable(scene.ChartType) || scene.ChartType == ChartsChartControl) {
    // The rows that fit, one line each, one below the other; the rest is left out.
    QList<QRectF> rows;
    for (int i = 0; i < scene.Marks.size(); ++i) {
      if (scene.Marks.at(i).Column == 0) {
        const QRectF box = DiagramPainter::MarkBounds(scene, Area, i);
        if (!box.isEmpty())
          rows.append(box);
      }
    }
    ASSERT_GE(rows.size(), 10);
    EXPECT_LT(rows.size(), 176);
    for (qsizetype i = 1; i < rows.size(); ++i)
      EXPECT_GE(rows.at(i).top(), rows.at(i - 1).bottom() - 2.5);
    EXPECT_LE(rows.last().bottom(), Area.bottom() + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(ChartTypes, EngineDiagramCrowdedTest, ::testing::ValuesIn(CrowdedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EngineDiagramLayoutTest, TurnedCategoryLabelsAreDrawnWhereTheyArePlaced)
{
  const TChartScene scene = BuildChartScene(ChartsChartVerticalBar, {}, Crowded(ChartsChartVerticalBar));
  const auto placement = DiagramPainter::Placement(scene, Area);
  QImage image(Area.size().toSize(), QImage::Format_RGB32);
  QPainter painter(&image);
  DiagramPainter::PaintScene(painter, Area, scene, DiagramPainter::PrintTheme());
  painter.end();
  QPainterPath labels;
  for (const auto& label : placement.XLabels)
    labels.addPolygon(label.Outline);
  // Below the plot's tick marks: text only within the labels' boxes, and some in them.
  int inside = 0;
  int outside = 0;
  for (int y = int(placement.Plot.bottom()) + 10; y < int(Bottom(placement.XLabels)); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128)
        ++(labels.contains(QPointF(x + 0.5, y + 0.5)) ? inside : outside);
    }
  }
  EXPECT_GT(inside, 500);
  EXPECT_LT(outside, inside / 50);
}

TEST(EngineDiagramLayoutTest, TheLastValueLabelStaysWholeInsideTheChart)
{
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  TChartData data;
  data.DimensionNames = {u"region"_s, u"segment"_s};
  data.MeasureNames = {u"Amount"_s};
  data.Rows = {{u"Europe"_s, u"Retail"_s, 95000}, {u"Asia"_s, u"Wholesale"_s, 42000}};
  for (const QRectF& area : {Area, QRectF(0, 0, 400, 240)}) {
    const TChartScene scene = BuildChartScene(ChartsChartHorizontalBar, {}, data);
    const auto placement = DiagramPainter::Placement(scene, area);
    ASSERT_FALSE(placement.XLabels.isEmpty());
    const auto& last = placement.XLabels.last();
    EXPECT_EQ(last.Text, u"100,000"_s);
    EXPECT_LE(last.Outline.boundingRect().right(), area.right());
    for (const auto& entry : placement.Legend)
      EXPECT_FALSE(Overlap(last, entry)) << entry.Text.toStdString();
  }
}

TEST(EngineDiagramLayoutTest, TableColumnsTakeTheWidthOfTheirContentUpToALimit)
{
  TChartData data;
  data.DimensionNames = {u"id"_s, u"product"_s, u"note"_s};
  data.MeasureNames = {u"Amount"_s};
  const QString endless = u"A remark that goes on and on about the product, far longer than any column should be"_s;
  data.Rows = {{1, u"Tea"_s, endless, 10}, {2, u"Darjeeling First Flush"_s, u"-"_s, 20}};
  const TChartScene scene = BuildChartScene(ChartsChartTable, {}, data);
  const auto header = [&](int column) { return DiagramPainter::MarkBounds(scene, Area, column); };
  const QFontMetricsF metrics(DiagramPainter::DefaultFont());
  // Each column is as wide as its widest text, no wider: the id narrow, the products wider.
  EXPECT_LT(header(0).width(), Area.width() / 10);
  EXPECT_GT(header(1).width(), metrics.horizontalAdvance(u"Darjeeling First Flush"_s));
  EXPECT_LT(header(1).width(), metrics.horizontalAdvance(u"Darjeeling First Flush"_s) + 30);
  // The endless note stops at the limit; the table ends where its last column does.
  EXPECT_LT(header(2).width(), metrics.horizontalAdvance(endless) - 100);
  EXPECT_LT(header(3).right(), Area.right() - 100);
  // In a narrow chart the columns share its width.
  const QRectF narrow(0, 0, 300, 200);
  EXPECT_LE(DiagramPainter::MarkBounds(scene, narrow, 3).right(), narrow.right() + 1.5);
}

// A control's values that do not fit its area scroll under the field's name: the rows shown are
// the ones from ListTop on (kept within the values that do not fit), the name stays at the top,
// and a scroll bar beside the list, whose thumb a press moves, tells how far it is scrolled.
TEST(EngineDiagramLayoutTest, AControlsValuesBeyondItsAreaScrollUnderItsNameBesideAScrollBar)
{
  TChartData data;
  data.DimensionNames = {u"product"_s};
  for (int i = 0; i < 30; ++i)
    data.Rows.append({u"Product %1"_s.arg(i, 2, 10, QChar(u'0'))});
  TChartScene scene = BuildChartScene(ChartsChartControl, {}, data);
  const QRectF low(0, 0, 300, 200);
  const auto shown = [&] {
    QStringList values;
    for (int i = 1; i < scene.Marks.size(); ++i)
      if (!DiagramPainter::MarkBounds(scene, low, i).isEmpty())
        values.append(scene.Marks.at(i).Category);
    return values;
  };
  const QStringList top = shown();
  ASSERT_GT(top.size(), 2);
  ASSERT_LT(top.size(), 30);
  const int room = int(top.size());
  const int hidden = 30 - room;
  const QRectF bar = DiagramPainter::ListScrollBar(scene, low);
  ASSERT_FALSE(bar.isEmpty());
  EXPECT_TRUE(low.contains(bar));
  EXPECT_GE(bar.left(), DiagramPainter::MarkBounds(scene, low, 1).right() - 1) << "the bar lies over the values";
  const QRectF name = DiagramPainter::MarkBounds(scene, low, 0);
  struct TCase {
    int ListTop;
    int FirstShown;
  };
  for (const TCase& step : {TCase{0, 0}, TCase{4, 4}, TCase{hidden, hidden}, TCase{hidden + 5, hidden}, TCase{-3, 0}}) {
    SCOPED_TRACE(step.ListTop);
    scene.ListTop = step.ListTop;
    const QStringList values = shown();
    ASSERT_EQ(values.size(), room);
    EXPECT_EQ(values.first(), u"Product %1"_s.arg(step.FirstShown, 2, 10, QChar(u'0')));
    EXPECT_EQ(DiagramPainter::MarkBounds(scene, low, 0), name) << "the field's name moved";
    EXPECT_LE(name.bottom(), DiagramPainter::MarkBounds(scene, low, step.FirstShown + 1).top() + 2.5);
    EXPECT_EQ(DiagramPainter::ListTopScrolledBy(scene, low, 1), std::min(step.FirstShown + 1, hidden));
    EXPECT_EQ(DiagramPainter::ListTopScrolledBy(scene, low, -1), std::max(step.FirstShown - 1, 0));
    // A value scrolled out of sight is hit nowhere and tells no tip, though the pointer rested on it.
    if (step.FirstShown > 0) {
      EXPECT_TRUE(DiagramPainter::MarkBounds(scene, low, 1).isEmpty());
      EXPECT_TRUE(DiagramPainter::HoverTip(scene, low, 1).Text.isEmpty());
    }
    EXPECT_FALSE(DiagramPainter::HoverTip(scene, low, step.FirstShown + 1).Text.isEmpty());
  }
  EXPECT_EQ(DiagramPainter::ListTopAt(scene, low, bar.top()), 0);
  EXPECT_EQ(DiagramPainter::ListTopAt(scene, low, bar.bottom()), hidden);
  EXPECT_NEAR(DiagramPainter::ListTopAt(scene, low, bar.center().y()), hidden / 2.0, 1);
  // Where every value fits there is neither a bar nor a scroll.
  scene.ListTop = 3;
  const QRectF tall(0, 0, 300, 2000);
  EXPECT_TRUE(DiagramPainter::ListScrollBar(scene, tall).isEmpty());
  EXPECT_FALSE(DiagramPainter::MarkBounds(scene, tall, 1).isEmpty());
  EXPECT_EQ(DiagramPainter::ListTopScrolledBy(scene, tall, 3), 0);
}

TEST(EngineDiagramLayoutTest, TheHoveredMarkShowsATipWithItsCategoryAndValue)
{
  TChartData data;
  data.DimensionNames = {u"region"_s};
  data.MeasureNames = {u"Amount"_s};
  data.Rows = {{u"North"_s, 10}, {u"South"_s, 30}, {u"East"_s, 20}};
  const TChartScene scene = BuildChartScene(ChartsChartVerticalBar, u"Sales"_s, data);
  const auto render = [&](int hovered) {
    QImage image(Area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, Area, scene, DiagramPainter::PrintTheme(), hovered);
    return image;
  };
  const QImage plain = render(-1);
  for (int index = 0; index < scene.Marks.size(); ++index) {
    const auto tip = DiagramPainter::HoverTip(scene, Area, index);
    EXPECT_EQ(tip.Text, scene.Marks.at(index).Category + u"\nAmount: "_s + scene.Marks.at(index).Text);
    const QRect box = tip.Outline.boundingRect().toRect();
    ASSERT_TRUE(Area.contains(box));
    // The tip is drawn there, beside the bar rather than over it.
    const QImage hovered = render(index);
    int changed = 0;
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
      for (int x = box.left() + 1; x < box.right(); ++x)
        changed += hovered.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    }
    EXPECT_GT(changed, box.width() * box.height() / 4);
    EXPECT_FALSE(box.intersects(DiagramPainter::MarkBounds(scene, Area, index).toRect().adjusted(1, 1, -1, -1)));
  }
  EXPECT_TRUE(DiagramPainter::HoverTip(scene, Area, -1).Outline.isEmpty());
}

// Resting on any rectangle of a tree map, its tip leaves the names and values written in the
// other rectangles as they were: it takes room inside its own rectangle below its name, or
// beside the rectangle where no label lies. The tree maps are of one and of two levels.
TEST(EngineDiagramLayoutTest, ATreeMapsTipLeavesTheNeighboursLabelsReadable)
{
  TChartData flat;
  flat.DimensionNames = {u"Country"_s};
  flat.MeasureNames = {u"Amount"_s};
  flat.Rows = {{u"France"_s, 300}, {u"Spain"_s, 220}, {u"Japan"_s, 180}, {u"India"_s, 120},
               {u"Nepal"_s, 90},   {u"Oman"_s, 60},   {u"Chile"_s, 45}};
  TChartData nested;
  nested.DimensionNames = {u"Region"_s, u"Country"_s};
  nested.MeasureNames = {u"Amount"_s};
  nested.Rows = {{u"Europe"_s, u"France"_s, 30.0}, {u"Europe"_s, u"Spain"_s, 20.0}, {u"Asia"_s, u"Japan"_s, 40.0},
                 {u"Asia"_s, u"India"_s, 25.0},    {u"Asia"_s, u"Nepal"_s, 12.0},   {u"Americas"_s, u"Chile"_s, 18.0}};
  for (const TChartData& data : {flat, nested}) {
    const TChartScene scene = BuildChartScene(ChartsChartTreeMap, u"Sales"_s, data);
    ASSERT_TRUE(scene.Drawable);
    const auto render = [&](int hovered) {
      QImage image(Area.size().toSize(), QImage::Format_RGB32);
      QPainter painter(&image);
      DiagramPainter::PaintScene(painter, Area, scene, DiagramPainter::PrintTheme(), hovered);
      return image;
    };
    const QImage plain = render(-1);
    // The pixels of each rectangle's label: those inside it that are not its fill.
    QList<QList<QPoint>> labels;
    for (int index = 0; index < scene.Marks.size(); ++index) {
      const QRect box = DiagramPainter::MarkBounds(scene, Area, index).toRect().adjusted(3, 3, -3, -3);
      const QRgb fill = plain.pixel(box.bottomRight());
      QList<QPoint> label;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
          if (plain.pixel(x, y) != fill)
            label.append(QPoint(x, y));
      labels.append(label);
    }
    for (int index = 0; index < scene.Marks.size(); ++index) {
      SCOPED_TRACE(scene.Marks.at(index).Category.toStdString());
      ASSERT_EQ(scene.Marks.at(index).Kind, TSceneMarkKind::Block);
      const QImage hovered = render(index);
      const QRect tip = DiagramPainter::HoverTip(scene, Area, index).Outline.boundingRect().toRect();
      ASSERT_TRUE(Area.contains(tip));
      for (int other = 0; other < scene.Marks.size(); ++other) {
        if (other == index)
          continue;
        qsizetype covered = 0;
        for (const QPoint& at : labels.at(other))
          covered += hovered.pixel(at) != plain.pixel(at) ? 1 : 0;
        EXPECT_EQ(covered, 0) << "the tip covers the label of " << scene.Marks.at(other).Category.toStdString();
      }
    }
  }
}

// Rows of the image from top to bottom (exclusive) in which no pixel across the plot's width
// differs from the background.
bool BlankRows(const QImage& image, const QRectF& plot, int top, int bottom)
{
  for (int y = top; y < bottom; ++y)
    for (int x = int(plot.left()); x < int(plot.right()); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255))
        return false;
  return true;
}

TEST(EngineDiagramLayoutTest, TheCategoryTitleStandsBelowAllLabelsApartFromThem)
{
  TChartData few;
  few.DimensionNames = {u"Region"_s};
  few.MeasureNames = {u"Amount"_s};
  few.Rows = {{u"Asia Pacific"_s, 10}, {u"Europe"_s, 30}, {u"Latin America"_s, 20}};
  // Level labels, and turned ones of a crowded axis.
  for (const TChartData& data : {few, Crowded(ChartsChartVerticalBar)}) {
    const TChartScene scene = BuildChartScene(ChartsChartVerticalBar, {}, data);
    SCOPED_TRACE(scene.XAxis.Title.toStdString());
    const auto placement = DiagramPainter::Placement(scene, Area);
    ASSERT_FALSE(placement.XTitle.isEmpty());
    const double labelsBottom = Bottom(placement.XLabels);
    EXPECT_GE(placement.XTitle.top(), labelsBottom + 4);
    EXPECT_LE(placement.XTitle.bottom(), Area.bottom());
    QImage image(Area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, Area, scene, DiagramPainter::PrintTheme());
    painter.end();
    // Nothing between the labels and the title, and the title drawn in its place.
    EXPECT_TRUE(BlankRows(image, placement.Plot, int(std::ceil(labelsBottom)) + 1, int(placement.XTitle.top())));
    EXPECT_FALSE(BlankRows(image, placement.Plot, int(placement.XTitle.top()), int(placement.XTitle.bottom())));
  }
}

TEST(EngineDiagramLayoutTest, ASecondValueAxisHasItsLabelsAndTitleRightOfThePlot)
{
  TChartData data;
  data.DimensionNames = {u"Quarter"_s};
  data.MeasureNames = {u"Amount"_s, u"Quantity"_s};
  data.LineMeasures = {1};
  data.Rows = {{u"Q1"_s, 1000, 7}, {u"Q2"_s, 3000, 2}};
  const TChartScene scene = BuildChartScene(ChartsChartBarAndLine, u"Sales"_s, data);
  const auto placement = DiagramPainter::Placement(scene, Area);
  ASSERT_EQ(placement.SecondYLabels.size(), scene.SecondYAxis.Ticks.size());
  ExpectApartAndInside(placement.SecondYLabels, "second y label");
  for (const auto& label : placement.SecondYLabels)
    EXPECT_GT(label.Outline.boundingRect().left(), placement.Plot.right());
  EXPECT_GT(placement.SecondYTitle.left(), placement.SecondYLabels.first().Outline.boundingRect().right());
  EXPECT_LE(placement.SecondYTitle.right(), Area.right());
  for (const auto& entry : placement.Legend)
    EXPECT_GT(entry.Outline.boundingRect().left(), placement.SecondYTitle.right());
}

} // namespace

// A title that may take two lines wraps after its comma when the chart is too narrow for it on
// one, and is cut short with an ellipsis only when two lines do not hold it either; a one-line
// title is cut short at once. The plot starts below the lines the title takes.
TEST(EngineDiagramLayoutTest, ATitleWrapsOntoTheLinesItMayTakeBeforeItIsCutShort)
{
  TChartData data;
  data.DimensionNames = {u"id"_s};
  data.MeasureNames = {u"Rows"_s};
  data.Rows = {{u"1"_s, 10}, {u"2"_s, 30}};
  const QString title = u"5,000 distinct, 0 NULL"_s;
  TChartScene scene = BuildChartScene(ChartsChartVerticalBar, title, data);
  QFont font = DiagramPainter::DefaultFont();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  const QFontMetricsF metrics(font);
  // Room for "5,000 distinct," but not for the whole title, and room for "0 NU" only.
  const double lineRoom = metrics.horizontalAdvance(u"5,000 distinct, 0"_s) + 2 * 8;
  const double tooNarrow = metrics.horizontalAdvance(u"5,000 dis"_s);
  struct TCase {
    const char* Name;
    int32_t Lines;
    double Width;
    QString Shown;
  };
  const TCase cases[] = {
    {"wide enough for one line", 2, 800, title},
    {"wrapped after the comma", 2, lineRoom, u"5,000 distinct, \n0 NULL"_s},
    {"one line allowed", 1, lineRoom, {}},
    {"too narrow for two lines", 2, tooNarrow, {}},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    scene.TitleLines = each.Lines;
    const QRectF area(0, 0, each.Width, 200);
    const auto placement = DiagramPainter::Placement(scene, area);
    const QString shown = placement.Title.Text;
    if (each.Shown.isEmpty())
      EXPECT_TRUE(shown.contains(u'\u2026') || shown.contains(u"..."_s)) << shown.toStdString();
    else
      EXPECT_EQ(shown, each.Shown);
    const double titleBottom = placement.Title.Outline.boundingRect().bottom();
    EXPECT_GE(placement.Plot.top(), titleBottom - 0.5);
    EXPECT_NEAR(placement.Title.Outline.boundingRect().height(), metrics.height() * double(shown.count(u'\n') + 1) + 4,
                1.0);
    for (const QString& line : shown.split(u'\n'))
      EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), area.width()) << line.toStdString();
  }
}

namespace {

struct TAxesCase {
  int32_t ChartType;
  const char* Name;
  QStringList Measures;
};

// Whether the painted box shows ink: a pixel that stands out from the background.
bool Inked(const QImage& image, const QRectF& box, QColor background)
{
  const QRect pixels = box.toAlignedRect().intersected(image.rect());
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (std::abs(colour.lightness() - background.lightness()) > 60)
        return true;
    }
  return false;
}

} // namespace

// The kinds drawn against axes title both axes and label their ticks, a tornado's value axis
// naming the measure of each half and a trend's axes those of its line, in both themes at the
// screen's density and at twice it; the trend's points stand where its value axis reads their
// values.
TEST(EngineDiagramLayoutTest, AxisKindsTitleAndLabelBothAxesInBothThemes)
{
  const TAxesCase cases[] = {
    {ChartsChartVerticalBar, "bar", {u"Quantity"_s}},
    {ChartsChartTornado, "tornado", {u"Quantity"_s, u"Orders"_s}},
    {ChartsChartTrend, "trend", {u"Amount"_s}},
  };
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/mends"_s;
  QDir().mkpath(folder);
  DiagramPainter::TTheme dark;
  dark.Dark = true;
  dark.Background = QColor(0x28, 0x28, 0x28);
  dark.Foreground = QColor(0xF0, 0xF0, 0xF0);
  for (const TAxesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TChartData data;
    data.DimensionNames = {u"Month"_s};
    data.MeasureNames = c.Measures;
    for (int month = 1; month <= 6; ++month) {
      QVariantList row{u"2025-%1"_s.arg(month, 2, 10, QChar(u'0'))};
      for (qsizetype m = 0; m < c.Measures.size(); ++m)
        row.append(100 * month + 37 * ((month * (m + 3)) % 5));
      data.Rows.append(row);
    }
    const TChartScene scene = BuildChartScene(c.ChartType, u"Sales"_s, data);
    ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
    const QString valueTitle = c.ChartType == ChartsChartTornado ? u"Quantity / Orders"_s : c.Measures.first();
    const TSceneAxis& valueAxis = c.ChartType == ChartsChartTornado ? scene.XAxis : scene.YAxis;
    const TSceneAxis& categoryAxis = c.ChartType == ChartsChartTornado ? scene.YAxis : scene.XAxis;
    EXPECT_EQ(valueAxis.Title, valueTitle);
    EXPECT_EQ(categoryAxis.Title, u"Month"_s);
    EXPECT_EQ(categoryAxis.Ticks.size(), data.Rows.size());
    if (c.ChartType == ChartsChartTrend) {
      for (const TSceneMark& mark : scene.Marks)
        if (mark.Kind == TSceneMarkKind::Point)
          EXPECT_NEAR(mark.Points.first().y(),
                      (mark.Value.toDouble() - valueAxis.Minimum) / (valueAxis.Maximum - valueAxis.Minimum), 1e-9)
            << mark.Category.toStdString();
    }
    const auto placement = DiagramPainter::Placement(scene, Area);
    ASSERT_FALSE(placement.XTitle.isEmpty());
    ASSERT_FALSE(placement.YTitle.isEmpty());
    EXPECT_FALSE(placement.XLabels.isEmpty());
    EXPECT_FALSE(placement.YLabels.isEmpty());
    for (const qreal ratio : {qreal(1), qreal(2)})
      for (const DiagramPainter::TTheme& theme : {DiagramPainter::PrintTheme(), dark}) {
        SCOPED_TRACE(testing::Message() << (theme.Dark ? "dark " : "light ") << ratio << "x");
        QImage image((Area.size() * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        DiagramPainter::PaintScene(painter, Area, scene, theme);
        painter.end();
        image.save(u"%1/axes-%2-%3%4.png"_s.arg(folder, QLatin1StringView(c.Name), theme.Dark ? u"dark"_s : u"light"_s,
                                                ratio > 1 ? u"@2x"_s : QString()));
        const auto inked = [&](const QRectF& box) {
          return Inked(image, QRectF(box.topLeft() * ratio, box.size() * ratio), theme.Background);
        };
        EXPECT_TRUE(inked(placement.XTitle));
        EXPECT_TRUE(inked(placement.YTitle));
        EXPECT_TRUE(inked(placement.XLabels.first().Outline.boundingRect()));
        EXPECT_TRUE(inked(placement.YLabels.first().Outline.boundingRect()));
        // Both titles and every tick label read as text against the chart's background.
        QList<TContrastPlace> texts{{"horizontal title", placement.XTitle.toAlignedRect()},
                                    {"vertical title", placement.YTitle.toAlignedRect()}};
        for (const auto* labels : {&placement.XLabels, &placement.YLabels})
          for (const DiagramPainter::TPlacedText& label : *labels)
            texts.append({"label \"" + label.Text.toStdString() + '"', label.Outline.boundingRect().toAlignedRect()});
        for (const TContrastPlace& text : texts)
          EXPECT_GE(PlaceContrast(image, text), TextContrastMinimum) << text.Name;
      }
  }
}

// A trend's value axis keeps to the plot under the large value, at the screen's density and at
// twice it, in both themes: its line and title stand beside the ticks and end below the value,
// where the plot's left edge stays blank.
TEST(EngineDiagramLayoutTest, ATrendsValueAxisSpansOnlyThePlotUnderItsValue)
{
  TChartData data;
  data.DimensionNames = {u"Product"_s};
  data.MeasureNames = {u"Quantity"_s};
  for (int product = 1; product <= 8; ++product)
    data.Rows.append({u"Product %1"_s.arg(product), 1200 + 47 * ((product * 5) % 9)});
  const TChartScene scene = BuildChartScene(ChartsChartTrend, u"Quantity by Product"_s, data);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const auto value = std::find_if(scene.Marks.cbegin(), scene.Marks.cend(),
                                  [](const TSceneMark& mark) { return mark.Kind == TSceneMarkKind::Text; });
  ASSERT_NE(value, scene.Marks.cend());
  ASSERT_FALSE(scene.YAxis.Ticks.isEmpty());
  const auto placement = DiagramPainter::Placement(scene, Area);
  const QRectF& plot = placement.Plot;
  const double valueBottom = plot.bottom() - value->Rect.top() * plot.height();
  const double highestTick = plot.bottom() - scene.YAxis.Ticks.last().Position * plot.height();
  const double lowestTick = plot.bottom() - scene.YAxis.Ticks.first().Position * plot.height();
  ASSERT_FALSE(placement.YTitle.isEmpty());
  EXPECT_GE(placement.YTitle.top(), valueBottom);
  EXPECT_LE(placement.YTitle.top(), highestTick);
  EXPECT_NEAR(placement.YTitle.bottom(), plot.bottom(), 0.5);
  DiagramPainter::TTheme dark;
  dark.Dark = true;
  dark.Background = QColor(0x28, 0x28, 0x28);
  dark.Foreground = QColor(0xF0, 0xF0, 0xF0);
  const QRectF lineAbove(plot.left() - 1, plot.top(), 2, valueBottom - plot.top() - 2);
  const QRectF lineBesideTicks(plot.left() - 1, highestTick, 2, lowestTick - highestTick);
  const QRectF titleAbove(placement.YTitle.left(), plot.top(), placement.YTitle.width(), valueBottom - plot.top() - 2);
  for (const qreal ratio : {qreal(1), qreal(2)})
    for (const DiagramPainter::TTheme& theme : {DiagramPainter::PrintTheme(), dark}) {
      SCOPED_TRACE(testing::Message() << (theme.Dark ? "dark " : "light ") << ratio << "x");
      QImage image((Area.size() * ratio).toSize(), QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
      QPainter painter(&image);
      DiagramPainter::PaintScene(painter, Area, scene, theme);
      painter.end();
      const auto inked = [&](const QRectF& box) {
        return Inked(image, QRectF(box.topLeft() * ratio, box.size() * ratio), theme.Background);
      };
      EXPECT_TRUE(inked(lineBesideTicks));
      EXPECT_TRUE(inked(placement.YTitle));
      EXPECT_FALSE(inked(lineAbove));
      EXPECT_FALSE(inked(titleAbove));
    }
}
