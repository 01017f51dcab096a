// Diagrams of the view library: every chart type's scene draws to a non-blank image (saved in
// the build folder for a look), a diagram holds exactly the scene it was given, a new scene
// repaints the controls that show it, and the exports write files that their readers accept.
#include "scene/EngineDiagramOutput.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "qdrawing_engine.h"
#include "support/ChartContrastPlaces.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// Sales by quarter and region.
TChartData SalesByQuarterAndRegion()
{
  // Each row lists the dimensions in order and then the measure, so the amount is column 2, which
  // TheDisplayListHoldsExactlyTheScenesValues reads by that number. The tree map test counts on
  // three quarters with two regions each, 3 x 2 = 6 blocks.
  TChartData data;
  data.DimensionNames = {u"quarter"_s, u"region"_s};
  data.MeasureNames = {u"amount"_s};
  data.Rows = {{u"Q1"_s, u"North"_s, 10}, {u"Q1"_s, u"South"_s, 30}, {u"Q2"_s, u"North"_s, 20},
               {u"Q2"_s, u"South"_s, 5},  {u"Q3"_s, u"North"_s, 25}, {u"Q3"_s, u"South"_s, 15}};
  return data;
}

// One dimension with two measures, for the chart types that SceneOf feeds with a pair of values
// per row. The order of MeasureNames matters: SceneOf picks quantity by its index 1.
TChartData AmountAndQuantityByProduct()
{
  TChartData data;
  data.DimensionNames = {u"product"_s};
  data.MeasureNames = {u"amount"_s, u"quantity"_s};
  data.Rows = {{u"Tea"_s, 120.5, 7}, {u"Coffee"_s, 80.25, 12}, {u"Cocoa"_s, 42.0, 3}};
  return data;
}

// Ids run from 1 to count and each amount is 1.5 times its id, so row 4 is {4, 6.0}. The ids let
// the paging test tell exactly which rows landed on a page.
TChartData Rows(int count)
{
  TChartData data;
  data.DimensionNames = {u"id"_s};
  data.MeasureNames = {u"amount"_s};
  for (int i = 1; i <= count; ++i)
    data.Rows.append({i, i * 1.5});
  return data;
}

// The parameter of both parameterised suites. ChartCases goes to the render test and MarkCases to
// the marks test, which does not read ShowsSeriesColour.
struct TChartCase {
  int32_t ChartType;
  // Becomes the picture's file name and, with dashes turned into underscores, part of the test's
  // name. It has to be unique within its table, since GoogleTest refuses duplicate parameter names
  // and equal names would overwrite each other's pictures.
  const char* Name;
  // Whether the first series colour fills whole pixels (marks, not only text or tints).
  bool ShowsSeriesColour;
};

const TChartCase ChartCases[] = {
  {ChartsChartVerticalBar, "bar", true},
  {ChartsChartVerticalStackedBar, "stacked-bar", true},
  {ChartsChartHorizontalBar, "horizontal-bar", true},
  {ChartsChartLine, "line", true},
  {ChartsChartArea, "area", true},
  {ChartsChartPie, "pie", true},
  {ChartsChartDonut, "donut", true},
  {ChartsChartScatter, "scatter", true},
  {ChartsChartValue, "value", false},
  {ChartsChartKpi, "kpi", false},
  {ChartsChartTable, "table", false},
  {ChartsChartHeatMap, "heat-map", true},
  {ChartsChartPivotTable, "pivot-table", false},
  {ChartsChartBarAndLine, "bar-and-line", true},
  {ChartsChartStackedBarAndLine, "stacked-bar-and-line", true},
  {ChartsChartWaterfall, "waterfall", true},
  {ChartsChartTornado, "tornado", true},
  {ChartsChartTreeMap, "tree-map", true},
  {ChartsChartTrend, "trend", true},
  {ChartsChartGauge, "gauge", true},
  {ChartsChartControl, "control", true},
};

// Builds the sample scene of a chart type, titled "Sales", from data of the shape that the type is
// tested with. Each call builds a new scene from the same values, so tests can set one scene on a
// diagram and compare the stored JSON with that of a second call.
TChartScene SceneOf(int32_t chartType)
{
  TChartData data;
  switch (chartType) {
  case ChartsChartBarAndLine:
  case ChartsChartStackedBarAndLine:
    data = AmountAndQuantityByProduct();
    // An index into MeasureNames: quantity is drawn as the line and amount is left to the bars.
    data.LineMeasures = {1};
    break;
  case ChartsChartScatter:
  case ChartsChartTable:
  case ChartsChartPivotTable:
  case ChartsChartTornado:
    data = AmountAndQuantityByProduct();
    break;
  default:
    // Every type not named above gets two dimensions and one measure.
    data = SalesByQuarterAndRegion();
  }
  return BuildChartScene(chartType, u"Sales"_s, data);
}

// The path starts at the test program's own folder, not at the working directory, so the pictures
// land in the same place wherever the tests are started from. mkpath also succeeds when the folder
// exists; if it fails, the render test notices when it saves its picture.
QString RenderFolder()
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/chart-renders"_s;
  QDir().mkpath(folder);
  return folder;
}

// The mask drops the alpha byte from both sides, so 0xFFFFFFFF and 0x00FFFFFF count as the same
// white. The match is exact otherwise: a pixel blended at an antialiased edge counts as different.
int PixelsNotOf(const QImage& image, QRgb colour)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      count += (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF) ? 1 : 0;
  }
  return count;
}

// If fewer pixels differ than the image holds, at least one matches. In a 480 x 320 image, 153599
// differing pixels give true and 153600 give false; an image without pixels gives false.
bool HasPixelOf(const QImage& image, const QColor& colour)
{
  return PixelsNotOf(image, colour.rgb()) < image.width() * image.height();
}

class EngineDiagramRenderTest : public ::testing::TestWithParam<TChartCase> {};

TEST_P(EngineDiagramRenderTest, EachChartTypeDrawsANonBlankImageInBothThemes)
{
  const TChartCase chart = GetParam();
  const TChartScene scene = SceneOf(chart.ChartType);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  for (const bool dark : {false, true}) {
    DiagramPainter::TTheme theme;
    theme.Dark = dark;
    theme.Background = dark ? QColor(0x28, 0x28, 0x28) : QColor(Qt::white);
    theme.Foreground = dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::black);
    // A new QImage holds undefined pixels and the test does not fill it, so the background that
    // the count below compares with has to be painted by PaintScene.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, QRectF(0, 0, 480, 320), scene, theme);
    painter.end();
    const QString file = RenderFolder() + u'/' + QString::fromLatin1(chart.Name) + (dark ? u"-dark.png"_s : u".png"_s);
    ASSERT_TRUE(image.save(file));

    // More than one pixel in a hundred must differ from the background: 480 x 320 / 100 = 1536. A
    // scene reduced to a stray line or a few letters stays below that.
    EXPECT_GT(PixelsNotOf(image, theme.Background.rgb()), image.width() * image.height() / 100) << file.toStdString();
    // Types that show their values as text have no area filled with the first series colour, so an
    // exact match cannot be asked of them.
    if (chart.ShowsSeriesColour) {
      EXPECT_TRUE(HasPixelOf(image, DiagramPainter::SeriesColour(0, dark))) << file.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ChartTypes, EngineDiagramRenderTest, ::testing::ValuesIn(ChartCases), [](const auto& info) {
  std::string name = info.param.Name;
  // GoogleTest accepts letters, digits and underscores in parameter names, so "stacked-bar" has to
  // become "stacked_bar".
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

// Both themes use flat, opaque colours, because the tests compare single pixels with Background
// and Foreground for equality.
DiagramPainter::TTheme ThemeOf(bool dark)
{
  DiagramPainter::TTheme theme;
  theme.Dark = dark;
  theme.Background = dark ? QColor(0x28, 0x28, 0x28) : QColor(Qt::white);
  theme.Foreground = dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::black);
  return theme;
}

// A place inside the mark at index where its own colour shows (nothing when the mark has no
// fill of its own), and the colour it must have there.
std::optional<QPointF> ColourPlace(const TChartScene& scene, const QRectF& area, int index)
{
  const TSceneMark& mark = scene.Marks.at(index);
  // One pixel is taken off each side, so a place derived from these bounds keeps clear of the
  // mark's outer edge, where antialiasing mixes its colour with what lies behind.
  const QRectF bounds = DiagramPainter::MarkBounds(scene, area, index).adjusted(1, 1, -1, -1);
  const QRectF plot = DiagramPainter::Placement(scene, area).Plot;
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
    return bounds.center();
  case TSceneMarkKind::Block:
    // Away from its name and value at the top left and from its border.
    return bounds.bottomRight() - QPointF(4, 4);
  // The painter's check box is worked out again here, with a side of 0.8 times the font's height,
  // rounded. The two control tests use the same formula, so a change to the box's size or position
  // in the painter has to be followed in all three places.
  case TSceneMarkKind::Option: {
    // A ticked box is filled with the colour; an unticked one shows it on its frame only.
    const double side = std::round(QFontMetricsF(DiagramPainter::DefaultFont()).height() * 0.8);
    // The bounds are already shrunk by 1, so 5.5 from their left is 6.5 from the mark's own left
    // edge: half a pixel into the frame, which starts 6 pixels in.
    if (!mark.Ticked)
      return QPointF(bounds.left() + 5.5, bounds.center().y());
    // A quarter of the side in from the left and as far above the middle, which the tick's stroke
    // leaves free. With a side of 16 that is 4 pixels right of the box's edge and 4 above its
    // centre line.
    return QPointF(bounds.left() + 6 + side * 0.25, bounds.center().y() - side * 0.25);
  }
  case TSceneMarkKind::Point:
    // Points are fractions of the plot with y growing upwards, while image rows grow downwards. In
    // a plot 400 wide and 200 high whose top left is (50, 30), the point (0.25, 0.75) lies at x =
    // 50 + 100 = 150 and y = 230 - 150 = 80.
    return QPointF(plot.left() + mark.Points.first().x() * plot.width(),
                   plot.bottom() - mark.Points.first().y() * plot.height());
  // Angles are in degrees and turn counterclockwise, hence the minus before the sine, as y grows
  // downwards in an image. Half the intensity gives the middle of the filled part: a start of 180,
  // a span of -180 and an intensity of 0.5 give 180 - 45 = 135 degrees, up and to the left of the
  // centre.
  case TSceneMarkKind::Dial: {
    // Halfway along the part of the dial that the value fills, in the middle of the ring.
    const double angle = (mark.StartAngle + mark.SpanAngle * mark.Intensity / 2) * std::numbers::pi / 180;
    // The ring's radii are fractions of half the plot's shorter side. In a 400 x 300 plot with
    // radii 0.6 and 1.0 the middle of the ring is 150 x 1.6 / 2 = 120 pixels from the centre.
    const double radius = std::min(plot.width(), plot.height()) / 2 * (mark.InnerRadius + mark.OuterRadius) / 2;
    return plot.center() + QPointF(std::cos(angle), -std::sin(angle)) * radius;
  }
  default:
    return std::nullopt;
  }
}

class EngineDiagramMarksTest : public ::testing::TestWithParam<TChartCase> {};

// Each mark shows its own colour where it is drawn in both themes, and resting the pointer there
// finds the mark and its tip.
TEST_P(EngineDiagramMarksTest, EachMarkShowsItsColourAndTipWhereItIsDrawn)
{
  const TChartScene scene = SceneOf(GetParam().ChartType);
  ASSERT_TRUE(scene.Drawable) << scene.Message.toStdString();
  const QRectF area(0, 0, 640, 420);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, area, scene, ThemeOf(dark));
    painter.end();
    int checked = 0;
    for (int i = 0; i < scene.Marks.size(); ++i) {
      // Marks of a kind that ColourPlace has no place for are passed over, not failed.
      const auto place = ColourPlace(scene, area, i);
      if (!place)
        continue;
      SCOPED_TRACE(scene.Marks.at(i).Tip.toStdString());
      // Pixels have whole coordinates, so the colour is read at the rounded place, while MarkAt
      // below gets the exact one. The two lie at most half a pixel apart in each direction, which
      // is why ColourPlace keeps its places off the edges.
      const QPoint pixel = place->toPoint();
      EXPECT_EQ(QColor(image.pixel(pixel)), DiagramPainter::SceneColour(scene, scene.Marks.at(i).ColourIndex, dark))
        << "at " << pixel.x() << "," << pixel.y();
      // The result must be this very mark, not just some mark: where marks overlap, the one found
      // has to be the one whose colour is seen.
      EXPECT_EQ(DiagramPainter::MarkAt(scene, area, *place), i);
      EXPECT_EQ(DiagramPainter::HoverTip(scene, area, i).Text, scene.Marks.at(i).Tip);
      EXPECT_FALSE(scene.Marks.at(i).Tip.isEmpty());
      ++checked;
    }
    // Without this a scene in which every mark was passed over would pass with nothing compared.
    EXPECT_GT(checked, 0);
  }
}

// A filter control's value shows its tick exactly while it is ticked: in both themes the ticked
// value's picture differs from the unticked one inside its check box and nowhere else.
TEST(EngineDiagramControl, ATickedValueShowsItsTickInItsBoxOnly)
{
  // Not const, because the picture lambda below switches the Ticked flag of one mark in place.
  TChartScene scene = SceneOf(ChartsChartControl);
  const auto option = std::find_if(scene.Marks.begin(), scene.Marks.end(),
                                   [](const TSceneMark& mark) { return mark.Kind == TSceneMarkKind::Option; });
  ASSERT_NE(option, scene.Marks.end());
  const int index = int(option - scene.Marks.begin());
  const QRectF area(0, 0, 640, 420);
  const QRectF bounds = DiagramPainter::MarkBounds(scene, area, index);
  const double side = std::round(QFontMetricsF(DiagramPainter::DefaultFont()).height() * 0.8);
  // The strip runs from the mark's left edge across the box with 6 pixels on either side, so a
  // side of 16 makes it 28 wide. toAlignedRect widens it to whole pixels, so a pixel that the box
  // touches in part still counts as inside.
  const QRect box = QRectF(bounds.left(), bounds.top(), side + 12, bounds.height()).toAlignedRect();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Both pictures come from the same scene, area and theme and differ in the Ticked flag alone,
    // so each differing pixel is the tick's doing.
    const auto picture = [&](bool ticked) {
      scene.Marks[index].Ticked = ticked;
      QImage image(area.size().toSize(), QImage::Format_RGB32);
      QPainter painter(&image);
      DiagramPainter::PaintScene(painter, area, scene, ThemeOf(dark));
      return image;
    };
    const QImage plain = picture(false);
    const QImage ticked = picture(true);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (plain.pixel(x, y) != ticked.pixel(x, y))
          ++(box.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 4) << "no tick in the box";
    // A single changed pixel beyond the strip fails, for instance if ticking moved the value's
    // text or changed its colour.
    EXPECT_EQ(outside, 0);
  }
}

// At the screen's density and at twice it, in both themes, an unticked value's check box is empty
// inside its frame while a ticked one is filled with the value's colour around its tick.
TEST(EngineDiagramControl, AnUntickedBoxIsEmptyInsideItsFrameAndATickedOneIsFilled)
{
  TChartScene scene = SceneOf(ChartsChartControl);
  const auto option = std::find_if(scene.Marks.begin(), scene.Marks.end(),
                                   [](const TSceneMark& mark) { return mark.Kind == TSceneMarkKind::Option; });
  ASSERT_NE(option, scene.Marks.end());
  const int index = int(option - scene.Marks.begin());
  const QRectF area(0, 0, 640, 420);
  const QRectF bounds = DiagramPainter::MarkBounds(scene, area, index);
  const double side = std::round(QFontMetricsF(DiagramPainter::DefaultFont()).height() * 0.8);
  // The box as the painter is expected to place it: 6 pixels into the mark, centred on its height
  // and rounded to whole logical pixels. For a left edge of 10.4, a centre line at 50 and a side
  // of 15 it starts at (16, 43), since 16.4 rounds to 16 and 42.5 to 43.
  const QRectF check(std::round(bounds.left() + 6), std::round(bounds.center().y() - side / 2), side, side);
  // On a screen of density 1 or 2 the last ratio repeats one of the first two; on a screen with a
  // fractional density such as 1.5 it adds a case where logical and device pixels do not line up.
  for (const qreal ratio : {qreal(1), qreal(2), qGuiApp->devicePixelRatio()})
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << ratio << "x");
      const DiagramPainter::TTheme theme = ThemeOf(dark);
      const QColor colour = DiagramPainter::SceneColour(scene, option->ColourIndex, dark);
      // Paints the whole scene anew for each question and returns one pixel. The place is given in
      // logical coordinates and multiplied by the ratio for reading: at 2x the place (20, 30) is
      // the image's pixel (40, 60).
      const auto pixel = [&](bool ticked, QPointF place) {
        scene.Marks[index].Ticked = ticked;
        QImage image((area.size() * ratio).toSize(), QImage::Format_RGB32);
        // Set before the painter starts on the image, so that the painter scales logical
        // coordinates by itself and the same area fits: at 2x, 640 x 420 logical units cover 1280
        // x 840 pixels.
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        DiagramPainter::PaintScene(painter, area, scene, theme);
        painter.end();
        return QColor(image.pixel((place * ratio).toPoint()));
      };
      const QPointF middle = check.center();
      // Far enough in to miss the frame and far enough from the middle to miss the tick: with a
      // side of 16 it is 4 pixels from the top and from the left. The same place must therefore
      // show the background when unticked and the value's colour when ticked.
      const QPointF nearCorner = check.topLeft() + QPointF(side * 0.25, side * 0.25);
      // One logical pixel in from the left edge and halfway down, where the frame has to show the
      // full colour in both states.
      const QPointF onFrame(check.left() + 1, check.center().y());
      EXPECT_EQ(pixel(false, middle), theme.Background);
      EXPECT_EQ(pixel(false, nearCorner), theme.Background);
      EXPECT_EQ(pixel(false, onFrame), colour);
      EXPECT_EQ(pixel(true, nearCorner), colour);
      EXPECT_EQ(pixel(true, onFrame), colour);
    }
}

// The chart types whose marks fill places of their own with their colour.
const TChartCase MarkCases[] = {
  {ChartsChartVerticalBar, "bar", true},
  {ChartsChartHorizontalBar, "horizontal-bar", true},
  {ChartsChartLine, "line", true},
  {ChartsChartScatter, "scatter", true},
  {ChartsChartBarAndLine, "bar-and-line", true},
  {ChartsChartStackedBarAndLine, "stacked-bar-and-line", true},
  {ChartsChartWaterfall, "waterfall", true},
  {ChartsChartTornado, "tornado", true},
  {ChartsChartTreeMap, "tree-map", true},
  {ChartsChartTrend, "trend", true},
  {ChartsChartGauge, "gauge", true},
  {ChartsChartControl, "control", true},
};

// A chart type can be in MarkCases only if ColourPlace finds a place for at least one of its
// marks; otherwise the count of checked marks stays 0 and its test fails.
INSTANTIATE_TEST_SUITE_P(ChartTypes, EngineDiagramMarksTest, ::testing::ValuesIn(MarkCases), [](const auto& info) {
  std::string name = info.param.Name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

TEST(EngineDiagramPainterTest, AGaugesTrackShowsTheRestOfItsRangeAndItsEndsAreNamed)
{
  TChartData data;
  data.MeasureNames = {u"Revenue"_s};
  // A gauge takes a single value: one row with no dimension, so the scene holds one mark.
  data.Rows = {{1700}};
  const TChartScene scene = BuildChartScene(ChartsChartGauge, u"Revenue"_s, data);
  ASSERT_EQ(scene.Marks.size(), 1);
  const TSceneMark& dial = scene.Marks.first();
  // The track is sampled at (1 + Intensity) / 2 of the span, halfway between the value's end and
  // the range's end. For 0.8 that is 0.9 of the span; at 0.9 or more the sample would come within
  // a twentieth of the span of the value's colour.
  ASSERT_LT(dial.Intensity, 0.9);
  const QRectF area(0, 0, 400, 400);
  const QRectF plot = DiagramPainter::Placement(scene, area).Plot;
  for (const bool dark : {false, true}) {
    const DiagramPainter::TTheme theme = ThemeOf(dark);
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, area, scene, theme);
    painter.end();
    // Past the value, the track: a shade between background and text, unlike the value's colour.
    const double angle = (dial.StartAngle + dial.SpanAngle * (1 + dial.Intensity) / 2) * std::numbers::pi / 180;
    const double radius = std::min(plot.width(), plot.height()) / 2 * (dial.InnerRadius + dial.OuterRadius) / 2;
    const QColor track(image.pixel((plot.center() + QPointF(std::cos(angle), -std::sin(angle)) * radius).toPoint()));
    EXPECT_NE(track, DiagramPainter::SceneColour(scene, dial.ColourIndex, dark));
    EXPECT_NE(track, theme.Background);
    // Lightness runs from 0 to 255, so the track stays near its background: above 195 on white and
    // below 100 on the dark theme's 0x28, which is 40.
    EXPECT_LT(std::abs(track.lightness() - theme.Background.lightness()), 60);
    // The centre holds the value's text, drawn in the text colour.
    const QRectF middle(plot.center() - QPointF(30, 15), QSizeF(60, 30));
    // One pixel of the exact text colour within the 60 x 30 window is enough, since the edges of
    // antialiased letters are blends.
    bool text = false;
    for (int y = int(middle.top()); y < middle.bottom(); ++y)
      for (int x = int(middle.left()); x < middle.right(); ++x)
        text = text || QColor(image.pixel(x, y)) == theme.Foreground;
    EXPECT_TRUE(text);
  }
  // The range's two ends are the ticks of the x axis, so a further tick between them would fail
  // here.
  EXPECT_EQ(scene.XAxis.Ticks.size(), 2);
}

// The blocks of a tree map's group share its colour: only the border between two blocks side by
// side parts them, by 3:1 against both fills, and each block's name and value reach 4.5:1 on its
// fill, in both themes at one and two device pixels per logical pixel.
TEST(EngineDiagramPainterTest, ATreeMapsBlocksArePartedByTheirBorderAndNamedReadably)
{
  const TChartScene scene = SceneOf(ChartsChartTreeMap);
  const QRectF area(0, 0, 640, 420);
  // The places are worked out once in logical coordinates and serve every image below; the image
  // carries its own pixel ratio into PlaceContrast.
  const QList<TContrastPlace> places = TreeMapPlaces(scene, area, QPoint(0, 0));
  // Each quarter's two regions share its colour and split its box between them.
  ASSERT_EQ(scene.Marks.size(), 6);
  const auto count = [&places](const char* kind) {
    return std::count_if(places.begin(), places.end(),
                         [kind](const TContrastPlace& place) { return place.Name.starts_with(kind); });
  };
  // The two counts guard the loop below, which would pass without measuring anything if no places
  // were found.
  ASSERT_EQ(count("label"), 6) << "every block has room for its name";
  ASSERT_GE(count("border"), 2 * 3);
  for (const bool dark : {false, true})
    for (const qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(dark ? "dark " : "light ") + (ratio > 1 ? "2x" : "1x"));
      QImage image((area.size() * ratio).toSize(), QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
      QPainter painter(&image);
      DiagramPainter::PaintScene(painter, area, scene, ThemeOf(dark));
      painter.end();
      // Each place carries the contrast it needs, so borders and labels go through the same check.
      for (const TContrastPlace& place : places)
        EXPECT_GE(PlaceContrast(image, place), place.Minimum) << place.Name;
    }
}

TEST(EngineDiagramPainterTest, AnUndrawableSceneShowsItsMessageAndNoMarks)
{
  TChartData data;
  // The error is all the data holds, with no names and no rows, so the scene has a message to show
  // but nothing to draw.
  data.Error = u"no such table: orders"_s;
  const TChartScene scene = BuildChartScene(ChartsChartVerticalBar, u"Sales"_s, data);
  QImage image(300, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  DiagramPainter::PaintScene(painter, QRectF(0, 0, 300, 200), scene, DiagramPainter::PrintTheme());
  painter.end();
  EXPECT_FALSE(HasPixelOf(image, DiagramPainter::SeriesColour(0, false)));
  // Even the middle of the area, where a drawn chart would likely have a mark, must answer -1 for
  // no mark.
  EXPECT_EQ(DiagramPainter::MarkAt(scene, QRectF(0, 0, 300, 200), QPointF(150, 100)), -1);
}

TEST(EngineDiagramPainterTest, TheMarkUnderAPointIsTheBarDrawnThere)
{
  const TChartScene scene = BuildChartScene(ChartsChartVerticalBar, QString(), SalesByQuarterAndRegion());
  const QRectF area(0, 0, 600, 400);
  for (int i = 0; i < scene.Marks.size(); ++i) {
    const QRectF bounds = DiagramPainter::MarkBounds(scene, area, i);
    // An empty rectangle would make its centre meaningless for the search, so the test stops here
    // instead of reporting a wrong mark.
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_EQ(DiagramPainter::MarkAt(scene, area, bounds.center()), i);
  }
  // A point in the corner, outside every bar, finds nothing.
  EXPECT_EQ(DiagramPainter::MarkAt(scene, area, QPointF(1, 1)), -1);
}

TEST(EngineDiagramPainterTest, ALongLineKeepsEachPixelColumnsEndsAndExtremes)
{
  // Points are 1/50 apart in x, so the 10000 points run from 0 to 199.98 and put 50 into each of
  // 200 pixel columns. The sine and the remainder make the heights vary within every column, so
  // its lowest and highest points are seldom its first or last.
  QPolygonF line;
  for (int i = 0; i < 10000; ++i)
    line.append(QPointF(i / 50.0, std::sin(i * 0.37) * 100 + i % 7));
  const QPolygonF envelope = DiagramPainter::ColumnEnvelope(line);
  // Up to four points stay for a column: its first, last, lowest and highest. That allows 800 in
  // place of 10000.
  EXPECT_LE(envelope.size(), 4 * 200);
  EXPECT_EQ(envelope.first(), line.first());
  EXPECT_EQ(envelope.last(), line.last());
  // The lowest and highest y among the points of one column. A column without points returns the
  // start values 1e9 and -1e9, so a column that the envelope dropped differs from the line's and
  // fails the comparison.
  const auto extremes = [](const QPolygonF& points, int column) {
    double low = 1e9;
    double high = -1e9;
    for (const QPointF& at : points) {
      if (static_cast<int>(std::floor(at.x())) == column) {
        low = std::min(low, at.y());
        high = std::max(high, at.y());
      }
    }
    return std::pair{low, high};
  };
  for (int column = 0; column < 200; ++column)
    EXPECT_EQ(extremes(envelope, column), extremes(line, column)) << "column " << column;
  // Equal x values are allowed, since a column's points may share one; a step back to the left
  // would draw a stroke that the line does not have.
  for (qsizetype i = 1; i < envelope.size(); ++i)
    EXPECT_LE(envelope.at(i - 1).x(), envelope.at(i).x()) << "in the line's order";
}

TEST(EngineDiagramPainterTest, ATableSplitsIntoPagesOfItsRowsUnderTheHeader)
{
  const TChartScene table = BuildChartScene(ChartsChartTable, QString(), Rows(90));
  // 90 rows on three pages, with the last starting at id 81, means 40 rows to a page: 40 + 40 +
  // 10.
  ASSERT_EQ(DiagramPainter::PageCount(table), 3);
  // Pages are numbered from 1, so 3 is the last one.
  const TChartScene last = DiagramPainter::PageScene(table, 3);
  QStringList ids;
  for (const TSceneMark& mark : last.Marks) {
    // A page's marks are moved up to start at its top; the small tolerance allows for rounding in
    // that shift, which can leave a top just below zero.
    EXPECT_GE(mark.Rect.top(), -1e-9);
    if (mark.Column == 0)
      ids.append(mark.Text);
  }
  // The header's text comes first on the last page too, so the header is repeated and not left on
  // page 1.
  QStringList expected{u"id"_s};
  for (int i = 81; i <= 90; ++i)
    expected.append(QString::number(i));
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(DiagramPainter::PageCount(SceneOf(ChartsChartPie)), 1);
}

// Records what the registry sends one control.
struct TMessageLog {
  std::vector<int32_t> Messages;
  // Static, so that it fits a plain function pointer; the log itself arrives through user. The log
  // must therefore stay at its address for as long as the control can send messages.
  static void Callback(void* user, int32_t message, uint64_t, int64_t)
  {
    static_cast<TMessageLog*>(user)->Messages.push_back(message);
  }
  int Count(int32_t message) const { return static_cast<int>(std::count(Messages.begin(), Messages.end(), message)); }
};

// Sets up one context with one control that shows one diagram, and logs every message the control
// gets. The diagram starts without a scene, so a test that needs one sets it first.
class EngineDiagramsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    FContext = VfContextCreate();
    FControl = CreateViewControl(TViewControlKind::View);
    FDiagram = VfDiagramCreate();
    UpdateViewControl(FControl, [this](TViewControlState& state) { state.Callback = {&FLog, TMessageLog::Callback}; });
    VfContextAddControl(FContext, FControl);
    VfContextAddDiagram(FContext, FDiagram);
    VfContextSetActiveDiagram(FContext, FControl, FDiagram);
    // Joining the context and becoming active may already have sent messages; clearing the log
    // lets each test count from zero.
    FLog.Messages.clear();
  }
  // GoogleTest also runs this when an ASSERT ends a test early, so the handles are released in
  // that case too.
  void TearDown() override
  {
    FreeViewControl(FControl);
    VfDiagramFree(FDiagram);
    VfContextFree(FContext);
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FControl = 0;
  TDeverirHandle FDiagram = 0;
  TMessageLog FLog;
};

TEST_F(EngineDiagramsTest, TheDisplayListHoldsExactlyTheScenesValues)
{
  const TChartScene scene = SceneOf(ChartsChartVerticalBar);
  ASSERT_TRUE(SetDiagramScene(FDiagram, scene));
  EXPECT_EQ(DiagramSceneJson(FDiagram), SceneToJson(scene));
  const auto state = ViewDiagramState(FDiagram);
  // Checks the state before its scene, as both are dereferenced below.
  ASSERT_TRUE(state && state->Scene);
  QList<QVariant> values;
  for (const TSceneMark& mark : state->Scene->Marks)
    values.append(mark.Value);
  QList<QVariant> expected;
  // The marks must come in the order of the rows, so both lists read 10, 30, 20, 5, 25, 15. Column
  // 2 is the amount, after the two dimensions.
  for (const QVariantList& row : SalesByQuarterAndRegion().Rows)
    expected.append(row.at(2));
  EXPECT_EQ(values, expected);
}

TEST_F(EngineDiagramsTest, ANewSceneRepaintsTheControlsShowingTheDiagramOnce)
{
  ASSERT_TRUE(SetDiagramScene(FDiagram, SceneOf(ChartsChartLine)));
  // Exactly one: SetUp cleared the log, and the fixture's control is the one that shows the
  // diagram.
  EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 1);
  EXPECT_EQ(DiagramSceneJson(FDiagram), SceneToJson(SceneOf(ChartsChartLine)));

  const TDeverirHandle other = VfDiagramCreate();
  EXPECT_TRUE(SetDiagramScene(other, SceneOf(ChartsChartPie)));
  EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 1) << "a diagram the control does not show";
  VfDiagramFree(other);
  EXPECT_FALSE(SetDiagramScene(other, SceneOf(ChartsChartPie))) << "a freed diagram is refused";
}

TEST_F(EngineDiagramsTest, AnUpdateHoldsTheRepaintUntilItsEnd)
{
  // Runs once with 0 in place of a diagram, which covers the whole context, and once with the
  // diagram itself. Either way the repaint of FDiagram has to wait.
  for (const TDeverirHandle updated : {TDeverirHandle(0), FDiagram}) {
    FLog.Messages.clear();
    VfContextBeginUpdateDiagram(FContext, updated);
    // A second begin nests in the first, so two ends are needed: after one the repaint is still
    // held, and after the other it is sent once.
    VfContextBeginUpdateDiagram(FContext, updated);
    SetDiagramScene(FDiagram, SceneOf(ChartsChartArea));
    VfContextEndUpdateDiagram(FContext, updated);
    EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 0);
    EXPECT_TRUE(IsViewUpdating(FContext, updated));
    VfContextEndUpdateDiagram(FContext, updated);
    EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 1);
    EXPECT_FALSE(IsViewUpdating(FContext, updated));
  }
}

TEST_F(EngineDiagramsTest, ASceneFromAWorkerIsStoredAndItsRepaintLeftToTheMainThread)
{
  bool stored = false;
  QThread* worker = QThread::create([this, &stored] { stored = SetDiagramScene(FDiagram, SceneOf(ChartsChartDonut)); });
  worker->start();
  // Waiting first makes it safe to read stored, which the worker writes, and to delete the thread,
  // as Qt aborts the program when a running QThread is destroyed.
  worker->wait();
  delete worker;
  EXPECT_TRUE(stored);
  EXPECT_EQ(DiagramSceneJson(FDiagram), SceneToJson(SceneOf(ChartsChartDonut)));
  // The test runs no event loop after the worker ends, so a repaint handed over to the main thread
  // is still pending here; a count of 1 would mean that the callback ran on the worker.
  EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 0) << "no control callback ran on the worker";
}

TEST_F(EngineDiagramsTest, MembershipIsRefusedAcrossKindsAndContexts)
{
  const TDeverirHandle stranger = VfContextCreate();
  // The control and the diagram both belong to FContext, so another context's request must leave
  // the control's diagram as it was.
  VfContextSetActiveDiagram(stranger, FControl, FDiagram);
  EXPECT_EQ(ViewControlState(FControl)->Diagram, FDiagram) << "the control is not the stranger's";
  VfContextAddControl(FContext, FDiagram);
  EXPECT_FALSE(ViewControlState(FDiagram)) << "a diagram handle is no control";
  VfContextRemoveDiagram(FContext, FDiagram);
  EXPECT_EQ(ViewControlState(FControl)->Diagram, 0u) << "a removed diagram is shown no more";
  // The one repaint is from the removal, so the two refused calls before it sent none.
  EXPECT_EQ(FLog.Count(vfMessageNotifyRepaint), 1);
  VfContextFree(stranger);
}

class EngineDiagramExportTest : public EngineDiagramsTest {
protected:
  QString Export(TDiagramExportKind kind, const char* suffix)
  {
    const QString file = FFolder.filePath(u"chart."_s + QString::fromLatin1(suffix));
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. After a
    // failed export the path is still returned, and the caller's own check of the file fails as
    // well.
    EXPECT_TRUE(ExportDiagram(FDiagram, kind, file, QSize(640, 400))) << suffix;
    return file;
  }

  // A folder for each test, deleted with its files when the fixture is destroyed, so exports of
  // the same name in different tests do not meet.
  QTemporaryDir FFolder;
};

TEST_F(EngineDiagramExportTest, EveryExportWritesAFileItsReaderAccepts)
{
  ASSERT_TRUE(SetDiagramScene(FDiagram, SceneOf(ChartsChartVerticalStackedBar)));

  QFile pdf(Export(TDiagramExportKind::PDF, "pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // The end marker may be followed by a line break, which trimmed removes.
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  // The character after "/Type /Page" is part of the search, so the page tree's "/Type /Pages" is
  // not counted as a page.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);

  for (const auto& [kind, suffix, format] :
       {std::tuple{TDiagramExportKind::PNG, "png", "png"}, std::tuple{TDiagramExportKind::JPG, "jpg", "jpeg"}}) {
    QImageReader reader(Export(kind, suffix));
    // QImageReader names the format "jpeg" even for a file ending in .jpg, hence the separate
    // format name in the list above.
    EXPECT_EQ(reader.format(), QByteArray(format));
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(640, 400));
    // At least 1001 of the 640 x 400 = 256000 pixels must not be white, so an empty sheet of the
    // right size does not pass.
    EXPECT_GT(PixelsNotOf(image, qRgb(255, 255, 255)), 1000);
  }

  const QString svgFile = Export(TDiagramExportKind::SVG, "svg");
  QFile svg(svgFile);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  QStringList elements;
  // The loop also ends at the first XML error, so hasError has to be asked afterwards to tell a
  // complete document from a broken one.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement)
      elements.append(xml.name().toString());
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_FALSE(elements.isEmpty());
  EXPECT_EQ(elements.first(), u"svg"_s);
  EXPECT_TRUE(elements.contains(u"path"_s) || elements.contains(u"rect"_s));
  EXPECT_TRUE(QSvgRenderer(svgFile).isValid());
}

// The columns from the leftmost to the rightmost dark pixel in the rows top to bottom.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom)
{
  // The start values lie outside the image on opposite sides. Without a dark pixel they are
  // returned as they are, and right minus left is negative: -1 - 640 = -641 for an image 640 wide.
  int left = image.width();
  int right = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return {left, right};
}

TEST_F(EngineDiagramExportTest, SvgTextIsAsLargeAsInPictures)
{
  // One series: no legend beside the title.
  ASSERT_TRUE(
    SetDiagramScene(FDiagram, BuildChartScene(ChartsChartVerticalBar, u"Amount of the First Five Orders"_s, Rows(5))));
  const QImage picture(Export(TDiagramExportKind::PNG, "png"));
  QImage drawing(picture.size(), QImage::Format_RGB32);
  // The SVG renderer draws over what is there and a new image holds undefined pixels, so without
  // the white fill stray dark pixels could count as ink.
  drawing.fill(Qt::white);
  QPainter painter(&drawing);
  QSvgRenderer(Export(TDiagramExportKind::SVG, "svg")).render(&painter, QRectF(QPointF(), drawing.size()));
  painter.end();
  // The title's line, above the plot: as wide in the drawing as in the picture.
  const auto [pictureLeft, pictureRight] = InkColumns(picture, 0, 22);
  const auto [drawingLeft, drawingRight] = InkColumns(drawing, 0, 22);
  const int width = pictureRight - pictureLeft;
  // A title that is missing or cut short in the picture stops the test here, before its width
  // serves as the measure.
  ASSERT_GT(width, 100);
  // The tolerance grows with the title: for a width of 250 pixels the drawing may be 10 wider or
  // narrower.
  EXPECT_NEAR(drawingRight - drawingLeft, width, width * 0.04);
}

TEST_F(EngineDiagramExportTest, NothingIsWrittenForADiagramWithoutAScene)
{
  const QString file = FFolder.filePath(u"empty.png"_s);
  EXPECT_FALSE(ExportDiagram(FDiagram, TDiagramExportKind::PNG, file, QSize(100, 100)));
  EXPECT_FALSE(QFile::exists(file));
  // With a scene in place, the size without width is the one reason left for the refusal below.
  SetDiagramScene(FDiagram, SceneOf(ChartsChartPie));
  EXPECT_FALSE(ExportDiagram(FDiagram, TDiagramExportKind::PNG, file, QSize(0, 100)));
}

} // namespace
} // namespace Engine

// A context whose program answers drawing defaults: its diagrams' texts take the program's colour
// and font, and the diagram's marks are found where they are drawn in that font.
struct TDefaultsAnswer {
  QColor Text;
  int32_t Size = 0;
  // The font record receives a pointer into this array and not a copy, so the object must live,
  // and Family stay unchanged, while the record is in use.
  QByteArray Family;
  std::vector<uint64_t> Asked;
  static void Callback(void* user, int32_t message, uint64_t kind, int64_t record)
  {
    auto& self = *static_cast<TDefaultsAnswer*>(user);
    // Other messages pass without being noted, so Asked holds the kinds of defaults requests
    // alone.
    if (message != QDPMessageObtainDefaults)
      return;
    self.Asked.push_back(kind);
    if (kind == QDPDefaultsTextColour) {
      auto& colour = *reinterpret_cast<TQDPColorRecord*>(record);
      colour = {self.Text.red(), self.Text.green(), self.Text.blue(), 0, 1.0};
    } else if (kind == QDPDefaultsTextFont || kind == QDPDefaultsTitleFont) {
      // The title's font is answered 2 larger than the other texts: 9 for a Size of 7, and 18 for
      // 16.
      auto& font = *reinterpret_cast<TQDPFontRecord*>(record);
      font = {self.Family.constData(), self.Size + (kind == QDPDefaultsTitleFont ? 2 : 0), 0, 0};
    }
  }
};

// A view control that answers its size, painted into an image.
struct TSizedControl {
  QSize Size{420, 260};
  static void Callback(void* user, int32_t message, uint64_t wParam, int64_t)
  {
    // Here the record to fill in arrives in wParam, unlike the defaults callback above, which gets
    // its record in the last argument.
    if (message == vfMessageGetControlSize) {
      auto& size = *reinterpret_cast<TVFControlSize*>(wParam);
      size.width = static_cast<TSizedControl*>(user)->Size.width();
      size.height = static_cast<TSizedControl*>(user)->Size.height();
    }
  }
};

// The rows that hold a pixel of the colour, and how many pixels have it.
std::pair<int, int> RowsAndPixelsOf(const QImage& image, QRgb colour)
{
  int rows = 0;
  int pixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The comparison covers the alpha byte too. An RGB32 image reports it as 0xFF and qRgb sets
    // the same, so callers must pass a colour made with full alpha.
    int inRow = 0;
    for (int x = 0; x < image.width(); ++x)
      inRow += image.pixel(x, y) == colour ? 1 : 0;
    rows += inRow > 0 ? 1 : 0;
    pixels += inRow;
  }
  return {rows, pixels};
}

TEST(EngineDiagramDefaultsTest, TheContextsProgramGivesItsDiagramsTextsTheirColourAndFont)
{
  const TDeverirHandle context = VfContextCreate();
  const TDeverirHandle control = CreateViewControl(TViewControlKind::View);
  const TDeverirHandle diagram = VfDiagramCreate();
  TSizedControl sized;
  UpdateViewControl(control, [&](TViewControlState& state) { state.Callback = {&sized, TSizedControl::Callback}; });
  VfContextAddControl(context, control);
  VfContextAddDiagram(context, diagram);
  VfContextSetActiveDiagram(context, control, diagram);
  ASSERT_TRUE(SetDiagramScene(diagram, SceneOf(ChartsChartVerticalBar)));
  const QRgb red = qRgb(255, 0, 0);
  // Paints by sending the control a paint event and not by calling DiagramPainter, so the path
  // through the context and its callback is the one under test. Each call returns a fresh image.
  const auto paint = [&] {
    QImage image(sized.Size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Without antialiasing the letters consist of pixels of the pure text colour; blended edges
    // would not equal red and would be missed by the count.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    TVFEvent event{};
    event.kind = vfEventPaint;
    event.width = sized.Size.width();
    event.height = sized.Size.height();
    event.painter = &painter;
    event.background = 0xFFFFFF;
    event.foreground = 0x000000;
    VfControlHandleMessage(control, 0, vfEventPaint, reinterpret_cast<uint64_t>(&event), 0);
    painter.end();
    return image;
  };

  // Without a callback the view's own text colour is used.
  EXPECT_EQ(RowsAndPixelsOf(paint(), red).second, 0);

  // The family is that of the application's default font, so the two answers differ in size alone
  // and the comparison of heights does not depend on an extra font being installed.
  TDefaultsAnswer small{QColor(red), 7, QFontInfo(QFont()).family().toUtf8(), {}};
  QDPSetContextCallback(context, &small, TDefaultsAnswer::Callback);
  const QImage smallImage = paint();
  EXPECT_GT(RowsAndPixelsOf(smallImage, red).second, 0) << "the texts are drawn in the program's colour";
  EXPECT_NE(std::find(small.Asked.begin(), small.Asked.end(), QDPDefaultsTextFont), small.Asked.end());
  EXPECT_NE(std::find(small.Asked.begin(), small.Asked.end(), QDPDefaultsTitleFont), small.Asked.end());

  // The title "Sales" stands alone at the top: its height follows the font the program answers.
  TDefaultsAnswer large{QColor(red), 16, small.Family, {}};
  QDPSetContextCallback(context, &large, TDefaultsAnswer::Callback);
  // The middle third of the top 40 rows, x from 140 to 279 in a control 420 wide, keeps texts at
  // the sides and further down out of the row count.
  const QRect titleBand(sized.Size.width() / 3, 0, sized.Size.width() / 3, 40);
  const int smallTitle = RowsAndPixelsOf(smallImage.copy(titleBand), red).first;
  const int largeTitle = RowsAndPixelsOf(paint().copy(titleBand), red).first;
  EXPECT_GT(smallTitle, 0);
  // The answered title sizes are 9 and 18, so the taller title must cover at least 5 rows more; a
  // difference of a row or two from rounding is not enough.
  EXPECT_GT(largeTitle, smallTitle + 4) << "a larger font the program answers draws a taller title";

  // A callback taken back leaves the context's texts to the view again.
  QDPSetContextCallback(context, nullptr, nullptr);
  EXPECT_EQ(RowsAndPixelsOf(paint(), red).second, 0);

  FreeViewControl(control);
  VfDiagramFree(diagram);
  VfContextFree(context);
}
