#include "scene/EngineDiagramPainter.h"

#include "scene/EngineDiagrams.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

using Engine::TChartScene;
using Engine::TSceneMark;
using Engine::TSceneMarkKind;
using namespace Qt::StringLiterals;

namespace Engine::DiagramPainter {

namespace {

constexpr double Margin = 8;
constexpr double TickLength = 4;
constexpr double PointRadius = 3.5;
constexpr double PointHitRadius = 6;
constexpr double LegendSwatch = 10;
// The legend's sides, as a scene names them.
constexpr int32_t LegendTop = 1, LegendBottom = 2, LegendLeft = 3;
constexpr int TableRowsPerPage = 40;
// Space kept between two labels of an axis.
constexpr double LabelGap = 4;
// Turned labels of a category axis: the angle, and the most of the area's height they take.
constexpr double TurnedAngle = -45;
constexpr double TurnedShare = 0.3;
// Table cells: the padding on either side of a text, the widest a column grows, the padding
// above and below a row's text.
constexpr double CellPadding = 6;
// The width of the frame of an unticked check box.
constexpr double OptionFrame = 2;
constexpr double ColumnLimit = 320;
constexpr double RowPadding = 8;
// The scroll bar of a control's list longer than its room: its width, the gap left of it, and
// the shortest its thumb gets.
constexpr double ListBarWidth = 8;
constexpr double ListBarGap = 2;
constexpr double ListThumbMinimum = 16;
// The gap between an axis's labels and its title.
constexpr double AxisTitleGap = 6;
// The hover tip: its padding and its distance from the mark.
constexpr double TipPadding = 6;
constexpr double TipOffset = 6;

// The library's own series colours, as the light theme shows them; the dark theme's are made
// from the light ones.
constexpr QRgb LightSeries[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F,
                                0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC};
constexpr int PaletteSize = Engine::ChartColourCount;

// Own colours closer than this to one taken before them are left out: side by side, such two
// would read as one.
constexpr double OwnColourApart = 30;

// A colour in CIELAB (D65), where distances follow how far apart colours look.
std::array<double, 3> Lab(QRgb colour)
{
  const auto linear = [](int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const double r = linear(qRed(colour)), g = linear(qGreen(colour)), b = linear(qBlue(colour));
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
  const double y = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
  const double z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
  return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

double ChannelDistance(QRgb a, QRgb b)
{
  return std::hypot(qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b));
}

// How different two colours look (the CIE76 colour difference).
double Distance(QRgb a, QRgb b)
{
  const auto first = Lab(a);
  const auto second = Lab(b);
  return std::hypot(first[0] - second[0], first[1] - second[1], first[2] - second[2]);
}

QColor Mix(const QColor& a, const QColor& b, double share)
{
  return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                          static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                          static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

// The relative luminance of a colour, as contrast ratios are computed from it.
double Luminance(const QColor& colour)
{
  const auto linear = [](float channel) {
    return channel <= 0.03928f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
  const double first = Luminance(a);
  const double second = Luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A light plot (white; a little margin covers backgrounds near it) and the dark theme's plot
// (#282828, with the same margin), as the marks must stand out from them.
const QColor LightPlot(QRgb(0xF4F4F4));
const QColor DarkPlot(QRgb(0x303030));
// The contrast a mark reaches against its plot.
constexpr double MarkContrast = 3.0;

// The colour, darkened in small steps until a mark of it stands out from a light plot by 3:1.
QRgb MarkReadable(QRgb colour)
{
  QColor readable = QColor::fromRgb(colour);
  for (int step = 1; step <= 20 && ContrastRatio(readable, LightPlot) < MarkContrast; ++step)
    readable = Mix(QColor::fromRgb(colour), Qt::black, step / 20.0);
  return readable.rgb() & 0xFFFFFF;
}

// The own colours first (each made to stand out from the plot, and those that would look like
// one before them left out), then, one at a time, the candidate farthest from every colour taken:
// hues all round at lightnesses that read on a light background. So the first colours of the
// list, those names take, differ the most from one another.
QList<QRgb> MakeLightPalette()
{
  QList<QRgb> palette;
  for (const QRgb own : LightSeries) {
    const QRgb colour = MarkReadable(own);
    if (std::all_of(palette.cbegin(), palette.cend(),
                    [colour](QRgb taken) { return Distance(colour, taken) >= OwnColourApart; }))
      palette.append(colour);
  }
  QList<QRgb> candidates;
  for (int hue = 0; hue < 36; ++hue) {
    for (const float lightness : {0.3f, 0.42f, 0.54f, 0.66f}) {
      for (const float saturation : {0.45f, 0.75f})
        candidates.append(MarkReadable(QColor::fromHslF(hue / 36.0f, saturation, lightness).rgb() & 0xFFFFFF));
    }
  }
  // The colours names take (the first ones) as far apart as they look, the rest as far apart in
  // their channels: each candidate's distance from the nearest colour taken, in either measure.
  const std::pair<double (*)(QRgb, QRgb), qsizetype> rounds[] = {{Distance, Engine::ChartOwnColourCount},
                                                                 {ChannelDistance, PaletteSize}};
  for (const auto& [distance, until] : rounds) {
    QList<double> nearest(candidates.size(), std::numeric_limits<double>::max());
    const auto take = [&, distance = distance](QRgb colour) {
      for (qsizetype c = 0; c < candidates.size(); ++c)
        nearest[c] = std::min(nearest[c], distance(candidates.at(c), colour));
    };
    for (const QRgb colour : palette)
      take(colour);
    while (palette.size() < until) {
      const auto farthest = std::max_element(nearest.cbegin(), nearest.cend()) - nearest.cbegin();
      palette.append(candidates.at(farthest));
      take(palette.last());
    }
  }
  return palette;
}

// The dark theme's colours lie between the least lightness that stands out from its plot and
// this one; lighter ones would look white beside the texts.
constexpr float DarkLightnessCeiling = 0.76f;
// Two dark colours at least this far apart in their channels, and the first ones, those names
// take, this far apart as they look (a little above what tells them apart at a glance).
constexpr double DarkChannelsApart = 22;
constexpr double DarkLooksApart = 21;
// The step by which a dark colour too near one before it moves lighter or darker, and the most
// steps it moves.
constexpr float DarkNudge = 0.005f;
constexpr int DarkNudges = 60;

// The shades of one hue and chroma (how far from grey) by their lightness: a light colour's
// family as the dark theme may show it.
struct TShades {
  float Hue = 0;
  float Chroma = 0;
  QRgb At(float lightness) const
  {
    const float room = 1 - std::abs(2 * lightness - 1);
    const float saturation = room > 0 ? std::min(1.0f, Chroma / room) : 0;
    return QColor::fromHslF(Hue, saturation, lightness).rgb() & 0xFFFFFF;
  }
  // The least lightness whose mark stands out from the dark plot, found by halving (the contrast
  // grows with the lightness), a little above it for the rounding to whole channel values.
  float LeastReadable() const
  {
    float below = 0, above = 1;
    for (int step = 0; step < 24; ++step) {
      const float middle = (below + above) / 2;
      (ContrastRatio(QColor::fromRgb(At(middle)), DarkPlot) >= MarkContrast + 0.1 ? above : below) = middle;
    }
    return above;
  }
};

// The shade nearest the wanted lightness that stands out from the plot and from every colour
// taken before it; the wanted one when none does.
QRgb ShadeApart(const TShades& shades, float wanted, const QList<QRgb>& taken, bool named)
{
  const auto apart = [&](QRgb colour) {
    return ContrastRatio(QColor::fromRgb(colour), DarkPlot) >= MarkContrast + 0.1 &&
           std::all_of(taken.cbegin(), taken.cend(), [&](QRgb other) {
             return ChannelDistance(colour, other) > DarkChannelsApart &&
                    (!named || Distance(colour, other) >= DarkLooksApart);
           });
  };
  for (int step = 0; step < DarkNudges; ++step)
    for (const float lightness : {wanted + step * DarkNudge, wanted - step * DarkNudge})
      if (lightness > 0 && lightness < 1 && apart(shades.At(lightness)))
        return shades.At(lightness);
  return shades.At(wanted);
}

// Each light colour as the dark theme shows it, so that a series keeps its colour family when the
// theme changes: the same hue and chroma, at a lightness in the band that stands out from the
// dark plot; the darkest colours of the light theme become the lightest of the dark one, as far
// from grey as they were. A colour that would look like one before it moves a little within its
// family.
QList<QRgb> MakeDarkPalette(const QList<QRgb>& light)
{
  float darkest = 1, lightest = 0;
  for (const QRgb colour : light) {
    darkest = std::min(darkest, QColor::fromRgb(colour).lightnessF());
    lightest = std::max(lightest, QColor::fromRgb(colour).lightnessF());
  }
  QList<QRgb> palette;
  for (const QRgb colour : light) {
    float hue = 0, saturation = 0, lightness = 0;
    QColor::fromRgb(colour).getHslF(&hue, &saturation, &lightness);
    const TShades shades{std::max(hue, 0.0f), (1 - std::abs(2 * lightness - 1)) * saturation};
    const float least = shades.LeastReadable();
    const float share = lightest > darkest ? (lightest - lightness) / (lightest - darkest) : 0;
    const float wanted = least + (std::max(DarkLightnessCeiling, least) - least) * share;
    palette.append(ShadeApart(shades, wanted, palette, palette.size() < Engine::ChartOwnColourCount));
  }
  return palette;
}

// Black or white text on a fill, whichever stands out more from it; one of them always reaches
// 4.5:1.
QColor TextOn(const QColor& fill)
{
  return ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

bool HasPlotAxes(const TChartScene& scene) { return scene.XAxis.Visible || scene.YAxis.Visible; }

// A control lists its values a row each, from the top of its area.
bool IsList(const TChartScene& scene) { return scene.ChartType == Engine::ChartsChartControl; }

// Where the text breaks at its last separator whose line before it fits the width (measured
// with the separator's leading comma, if any, without its space); 0 when none does.
qsizetype FittingBreak(const QFontMetricsF& metrics, const QString& text, const QString& separator, double width)
{
  for (qsizetype cut = text.lastIndexOf(separator); cut > 0; cut = text.lastIndexOf(separator, cut - 1))
    if (metrics.horizontalAdvance(text.left(cut + separator.size() - 1)) <= width)
      return cut;
  return 0;
}

// A title's lines within the width: the words after a comma, else after a space, move to the
// next line while lines are left, and the last line is cut short with an ellipsis when the rest
// does not fit on it. Each line but the last ends in its separator, so that the lines put back
// together are the title whole.
QStringList WrappedTitle(const QFontMetricsF& metrics, const QString& title, double width, int32_t most)
{
  QStringList lines;
  QString rest = title;
  while (int32_t(lines.size()) + 1 < most && metrics.horizontalAdvance(rest) > width) {
    QString separator = u", "_s;
    qsizetype cut = FittingBreak(metrics, rest, separator, width);
    if (cut == 0) {
      separator = u" "_s;
      cut = FittingBreak(metrics, rest, separator, width);
    }
    if (cut == 0)
      break;
    lines.append(rest.left(cut + separator.size()));
    rest = rest.mid(cut + separator.size());
  }
  lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
  return lines;
}

// Axis titles stand apart from the labels in bold.
QFont AxisTitleFont(const QFont& font)
{
  QFont bold = font;
  bold.setBold(true);
  return bold;
}

// Tables and pivot tables: columns as wide as their texts, rows printed over as many pages as
// they need.
bool IsTable(const TChartScene& scene)
{
  return scene.ChartType == Engine::ChartsChartTable || scene.ChartType == Engine::ChartsChartPivotTable;
}

// A text's box in its own coordinates, and where and how turned it is drawn.
struct TTextBox {
  QString Text;
  QRectF Box;
  QPointF Anchor;
  double Angle = 0;
  Qt::Alignment Align = Qt::AlignCenter;

  QTransform Transform() const { return QTransform::fromTranslate(Anchor.x(), Anchor.y()).rotate(Angle); }
  QPolygonF Outline() const { return Transform().map(QPolygonF(Box)); }
  // The outline a little inside, so that boxes that only touch do not count as overlapping.
  QPolygonF Core() const { return Transform().map(QPolygonF(Box.adjusted(0.5, 0.5, -0.5, -0.5))); }

  void Paint(QPainter& painter) const
  {
    painter.save();
    painter.setTransform(Transform(), true);
    painter.drawText(Box, Align, Text);
    painter.restore();
  }
};

// Keeps the boxes in their order, leaving out each that overlaps the one kept before it.
QList<TTextBox> WithoutOverlaps(const QList<TTextBox>& boxes)
{
  QList<TTextBox> kept;
  for (const TTextBox& box : boxes) {
    if (kept.isEmpty() || !kept.last().Core().intersects(box.Core()))
      kept.append(box);
  }
  return kept;
}

double WidestLabel(const QList<TSceneTick>& ticks, const QFontMetricsF& metrics)
{
  double widest = 0;
  for (const auto& tick : ticks)
    widest = std::max(widest, metrics.horizontalAdvance(tick.Label));
  return widest;
}

// Where each part of the scene goes in an area.
struct TLayout {
  QRectF Area;
  QRectF Title;
  // The title as it fits its room (whole, or cut short with an ellipsis) and the box it takes.
  QString TitleText;
  QRectF TitleBox;
  // The scene's note, on a line of its own under the title.
  QRectF Note;
  QRectF Legend;
  QRectF Plot;
  QFont Font;
  QFont TitleFont;
  double LineHeight = 0;
  double YLabelWidth = 0;
  double SecondYLabelWidth = 0;
  QList<TTextBox> XLabels;
  QList<TTextBox> YLabels;
  QList<TTextBox> SecondYLabels;
  QRectF XTitle;
  QRectF YTitle;
  QRectF SecondYTitle;
  QList<TTextBox> LegendTexts;
  // Tables: the columns' left edges and widths, the rows' height.
  QList<double> ColumnLeft;
  QList<double> ColumnWidth;
  double RowHeight = 0;
  // Lists: the values that fit under the field's name, those scrolled off the top, those that
  // do not fit in all, and the scroll bar's track (empty when every value fits).
  int ListShown = 0;
  int ListTop = 0;
  int ListHidden = 0;
  QRectF ListBar;

  TLayout(const TChartScene& scene, const QRectF& area) : Area(area)
  {
    Font = scene.TextFont.value_or(DefaultFont());
    TitleFont = scene.TitleFont.value_or(Font);
    TitleFont.setBold(true);
    if (scene.TitleSize > 0 || !scene.TitleFont)
      TitleFont.setPointSizeF(scene.TitleSize > 0 ? scene.TitleSize : Font.pointSizeF() * 1.2);
    const QFontMetricsF metrics(Font);
    LineHeight = metrics.height();
    QRectF rest = area.adjusted(Margin, Margin, -Margin, -Margin);
    if (!scene.Title.isEmpty()) {
      const QFontMetricsF titleMetrics(TitleFont);
      const QStringList lines = WrappedTitle(titleMetrics, scene.Title, rest.width(), scene.TitleLines);
      const double height = titleMetrics.height() * double(lines.size()) + 4;
      Title = QRectF(rest.left(), rest.top(), rest.width(), height);
      TitleText = lines.join(u'\n');
      double widest = 0;
      for (const QString& line : lines)
        widest = std::max(widest, titleMetrics.horizontalAdvance(line.trimmed()));
      const double width = std::min(widest, Title.width());
      const double left = scene.TitleAlignment == 0   ? Title.left()
                          : scene.TitleAlignment == 2 ? Title.right() - width
                                                      : Title.center().x() - width / 2;
      TitleBox = QRectF(left, Title.top(), width, Title.height());
      rest.setTop(rest.top() + height);
    }
    if (!scene.Note.isEmpty()) {
      Note = QRectF(rest.left(), rest.top(), rest.width(), LineHeight + 4);
      rest.setTop(Note.bottom());
    }
    if (!scene.Legend.isEmpty())
      PlaceLegend(scene, metrics, rest);
    if (IsTable(scene)) {
      Plot = rest;
      PlaceTable(scene, metrics);
      return;
    }
    if (IsList(scene)) {
      Plot = rest;
      PlaceList(scene);
      return;
    }
    PlaceAxes(scene, metrics, rest);
  }

  // The legend in a column right or left of the plot, or in a row above or below it.
  void PlaceLegend(const TChartScene& scene, const QFontMetricsF& metrics, QRectF& rest)
  {
    if (scene.LegendPosition == LegendTop || scene.LegendPosition == LegendBottom) {
      PlaceLegendRow(scene, metrics, rest);
      return;
    }
    double width = 0;
    for (const auto& entry : scene.Legend)
      width = std::max(width, metrics.horizontalAdvance(entry.Text));
    width = std::min(width + LegendSwatch + 12, rest.width() * 0.35);
    if (scene.LegendPosition == LegendLeft) {
      Legend = QRectF(rest.left(), rest.top(), width, rest.height());
      rest.setLeft(Legend.right() + Margin);
    } else {
      Legend = QRectF(rest.right() - width, rest.top(), width, rest.height());
      rest.setRight(Legend.left() - Margin);
    }
    const double textLeft = Legend.left() + LegendSwatch + 6;
    double y = Legend.top();
    for (const auto& entry : scene.Legend) {
      if (y + LineHeight > Legend.bottom())
        break;
      const QRectF box(0, 0, Legend.right() - textLeft, LineHeight);
      LegendTexts.append({metrics.elidedText(entry.Text, Qt::ElideRight, box.width()), box, QPointF(textLeft, y), 0,
                          Qt::AlignLeft | Qt::AlignVCenter});
      y += LineHeight + 4;
    }
  }

  void PlaceLegendRow(const TChartScene& scene, const QFontMetricsF& metrics, QRectF& rest)
  {
    const double height = LineHeight + 4;
    const double top = scene.LegendPosition == LegendTop ? rest.top() : rest.bottom() - height;
    Legend = QRectF(rest.left(), top, rest.width(), height);
    if (scene.LegendPosition == LegendTop)
      rest.setTop(Legend.bottom() + Margin);
    else
      rest.setBottom(Legend.top() - Margin);
    double x = Legend.left();
    for (const auto& entry : scene.Legend) {
      const double textLeft = x + LegendSwatch + 6;
      const double width = std::min(metrics.horizontalAdvance(entry.Text) + 4, Legend.right() - textLeft);
      if (width <= 0)
        break;
      const QRectF box(0, 0, width, LineHeight);
      LegendTexts.append({metrics.elidedText(entry.Text, Qt::ElideRight, width), box, QPointF(textLeft, top), 0,
                          Qt::AlignLeft | Qt::AlignVCenter});
      x = textLeft + width + 12;
    }
  }

  void PlaceAxes(const TChartScene& scene, const QFontMetricsF& metrics, QRectF rest)
  {
    const TSceneAxis& xAxis = scene.XAxis;
    const TSceneAxis& yAxis = scene.YAxis;
    if (yAxis.Visible) {
      YLabelWidth = std::min(WidestLabel(yAxis.Ticks, metrics), rest.width() * 0.3);
      double width = YLabelWidth + TickLength + 4;
      if (!yAxis.Title.isEmpty())
        width += LineHeight + 2;
      rest.setLeft(rest.left() + width);
    }
    const TSceneAxis& secondAxis = scene.SecondYAxis;
    if (secondAxis.Visible) {
      SecondYLabelWidth = std::min(WidestLabel(secondAxis.Ticks, metrics), rest.width() * 0.2);
      double width = SecondYLabelWidth + TickLength + 4;
      if (!secondAxis.Title.isEmpty())
        width += LineHeight + AxisTitleGap;
      rest.setRight(rest.right() - width);
    }
    if (HasPlotAxes(scene))
      rest.setTop(rest.top() + LineHeight / 2);
    if (xAxis.Visible && !xAxis.Categorical && !xAxis.Ticks.isEmpty()) {
      // The last value is centred on the plot's right edge: room for its second half.
      rest.setRight(rest.right() - metrics.horizontalAdvance(xAxis.Ticks.last().Label) / 2);
    }
    // Labels of a crowded category axis turn; the room below the plot follows from that.
    double labelsHeight = 0;
    double turnedLength = 0;
    int xStep = 1;
    bool turned = false;
    if (xAxis.Visible) {
      labelsHeight = LineHeight;
      if (xAxis.Categorical && !xAxis.Ticks.isEmpty()) {
        const double band = rest.width() / xAxis.Ticks.size();
        const double widest = WidestLabel(xAxis.Ticks, metrics);
        if (widest + LabelGap > band) {
          turned = true;
          const double sine = std::sin(-TurnedAngle * std::numbers::pi / 180);
          xStep = std::max(1, static_cast<int>(std::ceil((LineHeight + LabelGap) / (band * sine))));
          turnedLength = std::min(widest, std::max(3 * LineHeight, Area.height() * TurnedShare));
          labelsHeight = (turnedLength + LineHeight) * sine;
        }
      }
      double height = TickLength + 2 + labelsHeight;
      if (!xAxis.Title.isEmpty())
        height += AxisTitleGap + LineHeight + 2;
      rest.setBottom(rest.bottom() - height);
    }
    Plot = rest.width() > 0 && rest.height() > 0 ? rest : QRectF(rest.topLeft(), QSizeF(1, 1));
    if (xAxis.Visible) {
      const double top = Plot.bottom() + TickLength + 2;
      XLabels = turned ? TurnedLabels(xAxis, metrics, top, xStep, turnedLength)
                       : LevelLabels(xAxis, metrics, top, xAxis.Categorical);
      // Below every label, with a gap, so that it does not read as a line of the middle one.
      if (!xAxis.Title.isEmpty())
        XTitle = QRectF(Plot.left(), LabelsBottom(XLabels, top + labelsHeight) + AxisTitleGap, Plot.width(), LineHeight);
    }
    if (yAxis.Visible) {
      YLabels = SideLabels(yAxis, metrics, false);
      if (!yAxis.Title.isEmpty())
        YTitle = QRectF(Plot.left() - TickLength - 4 - YLabelWidth - LineHeight,
                        Plot.bottom() - yAxis.Reach * Plot.height(), LineHeight, yAxis.Reach * Plot.height());
    }
    if (secondAxis.Visible) {
      SecondYLabels = SideLabels(secondAxis, metrics, true);
      if (!secondAxis.Title.isEmpty())
        SecondYTitle = QRectF(Plot.right() + TickLength + 4 + SecondYLabelWidth + AxisTitleGap, Plot.top(), LineHeight,
                              Plot.height());
    }
  }

  // The lowest edge of the labels, and no higher than floor.
  static double LabelsBottom(const QList<TTextBox>& labels, double floor)
  {
    double bottom = floor;
    for (const TTextBox& label : labels)
      bottom = std::max(bottom, label.Outline().boundingRect().bottom());
    return bottom;
  }

  // Level labels below the plot, centred on their ticks; a category label takes at most its
  // band, and the labels that would still run into each other are thinned.
  QList<TTextBox> LevelLabels(const TSceneAxis& axis, const QFontMetricsF& metrics, double top, bool categorical) const
  {
    const double band = axis.Ticks.isEmpty() ? Plot.width() : Plot.width() / axis.Ticks.size();
    QList<TTextBox> boxes;
    for (const auto& tick : axis.Ticks) {
      const double room = categorical ? band - LabelGap : Area.width();
      const QString text = metrics.elidedText(tick.Label, Qt::ElideRight, room);
      const double width = metrics.horizontalAdvance(text) + 2;
      // Kept inside the area, however near its edge the tick is.
      const double x = std::clamp(Plot.left() + tick.Position * Plot.width() - width / 2, Area.left(),
                                  std::max(Area.left(), Area.right() - width));
      boxes.append({text, QRectF(0, 0, width, LineHeight), QPointF(x, top)});
    }
    return WithoutOverlaps(boxes);
  }

  // Turned labels below the plot: every step-th category's, each ending at its tick and running
  // down to the left, shortened where the area's left edge comes first.
  QList<TTextBox> TurnedLabels(const TSceneAxis& axis, const QFontMetricsF& metrics, double top, int step,
                               double length) const
  {
    const double sine = std::sin(-TurnedAngle * std::numbers::pi / 180);
    QList<TTextBox> boxes;
    for (qsizetype index = 0; index < axis.Ticks.size(); index += step) {
      const auto& tick = axis.Ticks.at(index);
      const double x = Plot.left() + tick.Position * Plot.width();
      const double room = std::min(length, (x - Area.left() - 1) / sine - LineHeight);
      if (room < metrics.horizontalAdvance(u"0"_s))
        continue;
      const QString text = metrics.elidedText(tick.Label, Qt::ElideRight, room);
      const double width = std::min(room, metrics.horizontalAdvance(text) + 2);
      // The box's top corner touches the line below the ticks.
      boxes.append({text, QRectF(-width, -LineHeight / 2, width, LineHeight), QPointF(x, top + LineHeight / 2 * sine),
                    TurnedAngle, Qt::AlignRight | Qt::AlignVCenter});
    }
    return WithoutOverlaps(boxes);
  }

  // Labels left of the plot, right-aligned, or right of it, left-aligned, centred on their ticks;
  // a crowded category axis labels only every n-th category.
  QList<TTextBox> SideLabels(const TSceneAxis& axis, const QFontMetricsF& metrics, bool right) const
  {
    const double width = right ? SecondYLabelWidth : YLabelWidth;
    const double left = right ? Plot.right() + TickLength + 2 : Plot.left() - TickLength - 2 - width;
    const Qt::Alignment align = (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    int step = 1;
    if (axis.Categorical && !axis.Ticks.isEmpty())
      step = std::max(1, static_cast<int>(std::ceil((LineHeight + 1) / (Plot.height() / axis.Ticks.size()))));
    QList<TTextBox> boxes;
    for (qsizetype index = 0; index < axis.Ticks.size(); index += step) {
      const auto& tick = axis.Ticks.at(index);
      const double y = std::clamp(Plot.bottom() - tick.Position * Plot.height() - LineHeight / 2, Area.top(),
                                  std::max(Area.top(), Area.bottom() - LineHeight));
      boxes.append({metrics.elidedText(tick.Label, Qt::ElideRight, width), QRectF(0, 0, width, LineHeight),
                    QPointF(left, y), 0, align});
    }
    return WithoutOverlaps(boxes);
  }

  // Columns as wide as their widest text, up to a limit, narrowed together when the table is
  // wider than the area; rows one line high each.
  void PlaceTable(const TChartScene& scene, const QFontMetricsF& metrics)
  {
    QFont bold = Font;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold);
    for (const TSceneMark& mark : scene.Marks) {
      if (mark.Kind != TSceneMarkKind::Cell || mark.Column < 0)
        continue;
      if (ColumnWidth.size() <= mark.Column)
        ColumnWidth.resize(mark.Column + 1, 0.0);
      const double text = (mark.Row == 0 ? boldMetrics : metrics).horizontalAdvance(mark.Text);
      ColumnWidth[mark.Column] = std::max(ColumnWidth[mark.Column], std::min(text + 2 * CellPadding, ColumnLimit));
    }
    const double total = std::accumulate(ColumnWidth.cbegin(), ColumnWidth.cend(), 0.0);
    const double shrink = total > Plot.width() ? Plot.width() / total : 1;
    double left = Plot.left();
    for (double& width : ColumnWidth) {
      width *= shrink;
      ColumnLeft.append(left);
      left += width;
    }
    RowHeight = LineHeight + RowPadding;
  }

  // A list's rows one line high under its field's name; when its values do not all fit, a
  // scroll bar takes the right edge and the values scroll under the name.
  void PlaceList(const TChartScene& scene)
  {
    RowHeight = LineHeight + RowPadding;
    const auto values = std::count_if(scene.Marks.cbegin(), scene.Marks.cend(),
                                      [](const TSceneMark& mark) { return mark.Kind == TSceneMarkKind::Option; });
    ListShown = std::max(1, int(std::floor(Plot.height() / RowHeight)) - 1);
    ListHidden = std::max(0, int(values) - ListShown);
    ListTop = std::clamp(scene.ListTop, 0, ListHidden);
    double width = Plot.width();
    if (ListHidden > 0) {
      ListBar = QRectF(Plot.right() - ListBarWidth, Plot.top() + RowHeight, ListBarWidth, ListShown * RowHeight);
      width -= ListBarWidth + ListBarGap;
    }
    ColumnLeft = {Plot.left()};
    ColumnWidth = {std::max(0.0, width)};
  }

  // The thumb of a list's scroll bar: as long as the share of the values shown, as far down the
  // track as the share scrolled off the top.
  QRectF ListThumb() const
  {
    if (ListBar.isEmpty())
      return {};
    const double total = ListShown + ListHidden;
    const double length = std::max(ListThumbMinimum, ListBar.height() * ListShown / total);
    const double top = ListBar.top() + (ListBar.height() - length) * ListTop / ListHidden;
    return QRectF(ListBar.left(), top, ListBar.width(), length);
  }

  // A table cell's box, empty for a row below the area (or, in a list, scrolled off it); a cell
  // of another chart has its own.
  QRectF CellBox(const TSceneMark& mark) const
  {
    if (ColumnWidth.isEmpty())
      return Map(mark.Rect);
    if (mark.Column < 0 || mark.Column >= ColumnWidth.size() || mark.Row < 0)
      return {};
    const int row = mark.Row > 0 ? mark.Row - ListTop : 0;
    if (row < 0 || (row == 0 && mark.Row > 0))
      return {};
    const QRectF box(ColumnLeft.at(mark.Column), Plot.top() + row * RowHeight, ColumnWidth.at(mark.Column),
                     RowHeight);
    return box.bottom() <= Plot.bottom() + 0.5 ? box : QRectF();
  }

  QPointF Map(const QPointF& at) const
  {
    return {Plot.left() + at.x() * Plot.width(), Plot.bottom() - at.y() * Plot.height()};
  }

  QRectF Map(const QRectF& box) const
  {
    return QRectF(Map(QPointF(box.left(), box.top() + box.height())), Map(QPointF(box.right(), box.top())))
      .normalized();
  }

  QRectF Box(const TSceneMark& mark) const
  {
    return mark.Kind == TSceneMarkKind::Cell || mark.Kind == TSceneMarkKind::Option ? CellBox(mark) : Map(mark.Rect);
  }

  double Radius(double share) const { return std::min(Plot.width(), Plot.height()) / 2 * share; }

  // The font of a value written large in its box (a trend's last value): a quarter of the box's
  // height, smaller where the text would not fit nine tenths of its width.
  QFont ValueFont(const TSceneMark& mark) const
  {
    const QRectF box = Map(mark.Rect);
    QFont font = Font;
    font.setBold(true);
    font.setPointSizeF(std::max(8.0, box.height() * 0.25));
    const double width = QFontMetricsF(font).horizontalAdvance(mark.Text);
    if (width > box.width() * 0.9)
      font.setPointSizeF(std::max(6.0, font.pointSizeF() * box.width() * 0.9 / width));
    return font;
  }

  // Where that value's text stands, centred in its box.
  QRectF ValueTextBox(const TSceneMark& mark) const
  {
    return QFontMetricsF(ValueFont(mark)).boundingRect(Map(mark.Rect), Qt::AlignCenter, mark.Text);
  }

  // A dial's arc from its start up to share of its span.
  QPainterPath DialPath(const TSceneMark& mark, double share) const
  {
    TSceneMark part = mark;
    part.SpanAngle = mark.SpanAngle * share;
    return SlicePath(part);
  }

  QPainterPath SlicePath(const TSceneMark& mark) const
  {
    const QPointF centre = Plot.center();
    const double outer = Radius(mark.OuterRadius);
    const double inner = Radius(mark.InnerRadius);
    QPainterPath path;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    path.arcMoveTo(outerBox, mark.StartAngle);
    path.arcTo(outerBox, mark.StartAngle, mark.SpanAngle);
    if (inner > 0) {
      const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
      path.arcTo(innerBox, mark.StartAngle + mark.SpanAngle, -mark.SpanAngle);
    } else {
      path.lineTo(centre);
    }
    path.closeSubpath();
    return path;
  }

  QPolygonF Polygon(const TSceneMark& mark) const
  {
    QPolygonF polygon;
    for (const QPointF& at : mark.Points)
      polygon.append(Map(at));
    return polygon;
  }

  // What a mark's tip must not cover: a bar, a point with its marker, the middle of a slice's rim, a
  // value's text.
  QRectF TipTarget(const TSceneMark& mark) const
  {
    switch (mark.Kind) {
    case TSceneMarkKind::Slice:
    case TSceneMarkKind::Dial: {
      // A slice's middle; the end of a dial's value.
      const double share = mark.Kind == TSceneMarkKind::Dial ? mark.Intensity : 0.5;
      const double middle = (mark.StartAngle + mark.SpanAngle * share) * std::numbers::pi / 180;
      const QPointF rim = Plot.center() + QPointF(std::cos(middle), -std::sin(middle)) * Radius(mark.OuterRadius);
      return QRectF(rim, QSizeF()).adjusted(-PointRadius, -PointRadius, PointRadius, PointRadius);
    }
    case TSceneMarkKind::Bar:
    case TSceneMarkKind::Tile:
    case TSceneMarkKind::Block:
      return Map(mark.Rect);
    case TSceneMarkKind::Cell:
    case TSceneMarkKind::Option:
      return Box(mark);
    case TSceneMarkKind::Text:
      return ValueTextBox(mark);
    default:
      return Polygon(mark).boundingRect().adjusted(-PointRadius, -PointRadius, PointRadius, PointRadius);
    }
  }

  // The lines of a tree map rectangle's name and value that fit in it, cut short to its width,
  // and the box they take at its top left.
  std::pair<QStringList, QRectF> BlockLabel(const TSceneMark& mark) const
  {
    const QFontMetricsF metrics(Font);
    const QRectF inner = Map(mark.Rect).adjusted(4, 2, -4, -2);
    QStringList lines;
    double width = 0;
    for (const QString& line : mark.Text.split(u'\n')) {
      if ((lines.size() + 1) * metrics.height() > inner.height() || metrics.horizontalAdvance(u"M…"_s) > inner.width())
        break;
      lines.append(metrics.elidedText(line, Qt::ElideRight, inner.width()));
      width = std::max(width, metrics.horizontalAdvance(lines.last()));
    }
    return {lines, QRectF(inner.topLeft(), QSizeF(width, lines.size() * metrics.height()))};
  }

  // The labels a tip over a tree map must leave readable: those of the other rectangles.
  QList<QRectF> LabelsBeside(const QList<TSceneMark>& marks, const TSceneMark& mark) const
  {
    QList<QRectF> labels;
    if (mark.Kind != TSceneMarkKind::Block)
      return labels;
    for (const TSceneMark& other : marks)
      if (other.Kind == TSceneMarkKind::Block && &other != &mark)
        if (const QRectF label = BlockLabel(other).second; !label.isEmpty())
          labels.append(label);
    return labels;
  }

  // The tip's box beside the mark: above it, else to its right, its left or below it, the first
  // that fits in the area; moved along that side to stay inside the area. A tree map's rectangle
  // first offers its own room below its label and the sides' lower ends, and the tip takes the
  // first place that fits and covers none of the neighbours' labels, else the one that covers
  // the least of them. Where the chart is drawn through toView (a zoomed dashboard page), the
  // tip is placed on the view, beside the mark as the view shows it and inside room, with its
  // text at the chart's own size whatever the zoom.
  TTextBox Tip(const TSceneMark& mark, const QList<QRectF>& labels = {}, const QTransform& toView = {},
               const std::optional<QRectF>& room = std::nullopt) const
  {
    if (mark.Tip.isEmpty())
      return {};
    const QFontMetricsF metrics(Font);
    const QStringList lines = mark.Tip.split(u'\n');
    double width = 0;
    for (const QString& line : lines)
      width = std::max(width, metrics.horizontalAdvance(line));
    const QRectF within = room.value_or(Area);
    const QSizeF size(std::min(width + 2 * TipPadding, within.width()),
                      std::min(lines.size() * LineHeight + TipPadding, within.height()));
    const QRectF target = toView.mapRect(TipTarget(mark));
    const auto alongX = [&](double x) {
      return std::clamp(x, within.left(), std::max(within.left(), within.right() - size.width()));
    };
    const auto alongY = [&](double y) {
      return std::clamp(y, within.top(), std::max(within.top(), within.bottom() - size.height()));
    };
    const QPointF below(alongX(target.center().x() - size.width() / 2), target.bottom() + TipOffset);
    QList<QPointF> candidates;
    if (mark.Kind == TSceneMarkKind::Block) {
      const QRectF own = BlockLabel(mark).second;
      const QPointF inside(target.left() + 4, (own.isEmpty() ? target.top() : toView.mapRect(own).bottom()) + 2);
      if (target.contains(QRectF(inside, size)))
        candidates.append(inside);
    }
    candidates += {
      {alongX(target.center().x() - size.width() / 2), target.top() - TipOffset - size.height()},
      {target.right() + TipOffset, alongY(target.top())},
      {target.left() - TipOffset - size.width(), alongY(target.top())},
      below,
    };
    if (mark.Kind == TSceneMarkKind::Block)
      candidates += {{target.right() + TipOffset, alongY(target.bottom() - size.height())},
                     {target.left() - TipOffset - size.width(), alongY(target.bottom() - size.height())}};
    const auto covered = [&labels, &toView](const QRectF& box) {
      double area = 0;
      for (const QRectF& label : labels) {
        const QRectF common = box.intersected(toView.mapRect(label));
        area += common.width() * common.height();
      }
      return area;
    };
    QPointF chosen(below.x(), alongY(below.y()));
    double least = std::numeric_limits<double>::infinity();
    for (const QPointF& at : candidates) {
      const QRectF box(at, size);
      if (!within.contains(box))
        continue;
      if (const double cover = covered(box); cover < least) {
        least = cover;
        chosen = at;
      }
      if (least == 0)
        break;
    }
    return {mark.Tip, QRectF(QPointF(), size), chosen};
  }
};

QList<TPlacedText> Placed(const QList<TTextBox>& boxes)
{
  QList<TPlacedText> placed;
  for (const TTextBox& box : boxes)
    placed.append({box.Text, box.Outline()});
  return placed;
}

// The colour of a colour index in the theme, or the one the user chose for it.
QColor IndexColour(int32_t index, const TTheme& theme)
{
  const auto custom = theme.CustomColours.constFind(index);
  return custom != theme.CustomColours.cend() ? QColor::fromRgb(*custom) : SeriesColour(index, theme.Dark);
}

QColor MarkColour(const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QColor colour = IndexColour(mark.ColourIndex, theme);
  return hovered ? Mix(colour, theme.Background, 0.35) : colour;
}

void PaintAxes(QPainter& painter, const TLayout& layout, const TChartScene& scene, const TTheme& theme)
{
  const QColor grid = Mix(theme.Background, theme.Foreground, 0.12);
  const QColor axis = Mix(theme.Background, theme.Foreground, 0.6);
  const QRectF& plot = layout.Plot;
  painter.setFont(layout.Font);
  if (scene.YAxis.Visible) {
    for (const auto& tick : scene.YAxis.Ticks) {
      const double y = plot.bottom() - tick.Position * plot.height();
      if (!scene.YAxis.Categorical && scene.GridLines) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
      }
      painter.setPen(QPen(axis, 1));
      painter.drawLine(QPointF(plot.left() - TickLength, y), QPointF(plot.left(), y));
    }
    painter.setPen(QPen(axis, 1));
    painter.drawLine(plot.bottomLeft(), QPointF(plot.left(), plot.bottom() - scene.YAxis.Reach * plot.height()));
  }
  if (scene.XAxis.Visible) {
    for (const auto& tick : scene.XAxis.Ticks) {
      const double x = plot.left() + tick.Position * plot.width();
      if (!scene.XAxis.Categorical && scene.GridLines) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      }
      painter.setPen(QPen(axis, 1));
      painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  }
  if (scene.SecondYAxis.Visible) {
    painter.setPen(QPen(axis, 1));
    for (const auto& tick : scene.SecondYAxis.Ticks) {
      const double y = plot.bottom() - tick.Position * plot.height();
      painter.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + TickLength, y));
    }
    painter.drawLine(plot.bottomRight(), plot.topRight());
  }
  painter.setPen(theme.Foreground);
  for (const TTextBox& label : layout.XLabels + layout.YLabels + layout.SecondYLabels)
    label.Paint(painter);
  const QFont titleFont = AxisTitleFont(layout.Font);
  painter.setFont(titleFont);
  const QFontMetricsF titleMetrics(titleFont);
  if (!layout.XTitle.isEmpty())
    painter.drawText(layout.XTitle, Qt::AlignCenter,
                     titleMetrics.elidedText(scene.XAxis.Title, Qt::ElideRight, layout.XTitle.width()));
  // The left title reads upwards, the right one downwards.
  const auto sideTitle = [&](const QRectF& title, const QString& text, double angle) {
    if (title.isEmpty())
      return;
    TTextBox{titleMetrics.elidedText(text, Qt::ElideRight, title.height()),
             QRectF(-title.height() / 2, -title.width() / 2, title.height(), title.width()), title.center(), angle}
      .Paint(painter);
  };
  sideTitle(layout.YTitle, scene.YAxis.Title, -90);
  sideTitle(layout.SecondYTitle, scene.SecondYAxis.Title, 90);
  painter.setFont(layout.Font);
}

void PaintSliceLabel(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme)
{
  if (std::abs(mark.SpanAngle) < 12 || mark.Text.isEmpty())
    return;
  const double middle = (mark.StartAngle + mark.SpanAngle / 2) * std::numbers::pi / 180;
  const double radius = layout.Radius((mark.InnerRadius + mark.OuterRadius) / 2 + (mark.InnerRadius > 0 ? 0 : 0.15));
  const QPointF at = layout.Plot.center() + QPointF(std::cos(middle) * radius, -std::sin(middle) * radius);
  const QFontMetricsF metrics(layout.Font);
  const double width = metrics.horizontalAdvance(mark.Text) + 4;
  painter.setPen(TextOn(IndexColour(mark.ColourIndex, theme)));
  painter.drawText(QRectF(at.x() - width / 2, at.y() - metrics.height() / 2, width, metrics.height()), Qt::AlignCenter,
                   mark.Text);
}

void PaintCell(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QRectF box = layout.Box(mark);
  if (box.isEmpty())
    return;
  const QColor line = Mix(theme.Background, theme.Foreground, 0.25);
  const bool header = mark.Row == 0;
  QColor fill = header ? Mix(theme.Background, SeriesColour(0, theme.Dark), 0.25) : theme.Background;
  if (hovered)
    fill = Mix(fill, SeriesColour(0, theme.Dark), 0.15);
  painter.fillRect(box, fill);
  painter.setPen(QPen(line, 1));
  painter.drawRect(box);
  QFont font = layout.Font;
  font.setBold(header);
  painter.setFont(font);
  painter.setPen(theme.Foreground);
  const bool number = !header && mark.Value.isValid() && !mark.Value.isNull() && mark.Value.canConvert<double>() &&
                      mark.Value.metaType().id() != QMetaType::QString;
  const QRectF inner = box.adjusted(CellPadding, 0, -CellPadding, 0);
  painter.drawText(inner, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(mark.Text, Qt::ElideRight, inner.width()));
}

void PaintValue(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme)
{
  painter.setFont(layout.ValueFont(mark));
  painter.setPen(IndexColour(mark.ColourIndex, theme));
  painter.drawText(layout.Map(mark.Rect), Qt::AlignCenter, mark.Text);
}

// A tile of a heat map: its measure's colour, the stronger the higher its value, with the
// value written on it where it fits, in black or white, whichever stands out more.
void PaintTile(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QRectF box = layout.Map(mark.Rect);
  // The highest value takes the series colour itself; the lowest keeps a tint of it.
  QColor fill =
    Mix(theme.Background, IndexColour(mark.ColourIndex, theme), 1 - 0.88 * (1 - std::clamp(mark.Intensity, 0.0, 1.0)));
  if (hovered)
    fill = Mix(fill, theme.Foreground, 0.2);
  painter.fillRect(box, fill);
  painter.setPen(QPen(theme.Background, 1));
  painter.drawRect(box);
  const QFontMetricsF metrics(layout.Font);
  if (metrics.horizontalAdvance(mark.Text) + 4 > box.width() || metrics.height() > box.height())
    return;
  painter.setFont(layout.Font);
  painter.setPen(TextOn(fill));
  painter.drawText(box, Qt::AlignCenter, mark.Text);
}

// A rectangle of a tree map in its colour, with its name and value where they fit.
void PaintBlock(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const QColor& fill,
                const TTheme& theme)
{
  const QRectF box = layout.Map(mark.Rect);
  painter.fillRect(box, fill);
  painter.setPen(QPen(theme.Background, 1.5));
  painter.drawRect(box);
  const auto [lines, label] = layout.BlockLabel(mark);
  if (lines.isEmpty())
    return;
  painter.setFont(layout.Font);
  painter.setPen(TextOn(fill));
  painter.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, lines.join(u'\n'));
}

// A gauge: the dial's track over the whole range, the arc up to the value in its colour, and the
// value in the middle.
void PaintDial(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const QColor& colour,
               const TTheme& theme)
{
  painter.setPen(Qt::NoPen);
  painter.setBrush(Mix(theme.Background, theme.Foreground, 0.12));
  painter.drawPath(layout.DialPath(mark, 1));
  painter.setBrush(colour);
  painter.drawPath(layout.DialPath(mark, std::clamp(mark.Intensity, 0.0, 1.0)));
  painter.setBrush(Qt::NoBrush);
  const double inner = layout.Radius(mark.InnerRadius);
  const QRectF middle(layout.Plot.center() - QPointF(inner, inner) * 0.8, QSizeF(inner, inner) * 1.6);
  QFont font = layout.Font;
  font.setBold(true);
  font.setPointSizeF(std::max(8.0, middle.height() * 0.22));
  const double width = QFontMetricsF(font).horizontalAdvance(mark.Text);
  if (width > middle.width())
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * middle.width() / width));
  painter.setFont(font);
  painter.setPen(theme.Foreground);
  painter.drawText(middle, Qt::AlignCenter, mark.Text);
}

// The ends of a gauge's range, beside the ends of its dial.
void PaintDialRange(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const Engine::TSceneAxis& range,
                    const TTheme& theme)
{
  const QFontMetricsF metrics(layout.Font);
  painter.setFont(layout.Font);
  painter.setPen(Mix(theme.Background, theme.Foreground, 0.7));
  for (const auto& tick : range.Ticks) {
    const double angle = (mark.StartAngle + mark.SpanAngle * tick.Position) * std::numbers::pi / 180;
    const QPointF rim =
      layout.Plot.center() + QPointF(std::cos(angle), -std::sin(angle)) * layout.Radius(mark.OuterRadius);
    const double width = metrics.horizontalAdvance(tick.Label) + 4;
    // Below the end of the arc, centred on it.
    painter.drawText(QRectF(rim.x() - width / 2, rim.y() + 2, width, metrics.height()), Qt::AlignCenter, tick.Label);
  }
}

// A value of a filter control: its check box, with a tick when the value is ticked, and its text.
void PaintOption(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const QColor& colour,
                 const TTheme& theme, bool hovered)
{
  const QRectF box = layout.Box(mark);
  if (box.isEmpty())
    return;
  if (hovered)
    painter.fillRect(box, Mix(theme.Background, theme.Foreground, 0.08));
  const double side = std::round(layout.LineHeight * 0.8);
  // On whole pixels, so that its frame is sharp.
  const QRectF check(std::round(box.left() + CellPadding), std::round(box.center().y() - side / 2), side, side);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(check, 2, 2);
  // An unticked value's box is its frame alone, so that it reads as empty beside a ticked one.
  if (!mark.Ticked) {
    painter.setBrush(hovered ? Mix(theme.Background, theme.Foreground, 0.08) : theme.Background);
    painter.drawRect(check.adjusted(OptionFrame, OptionFrame, -OptionFrame, -OptionFrame));
  }
  painter.setBrush(Qt::NoBrush);
  if (mark.Ticked) {
    painter.setPen(QPen(TextOn(colour), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF{check.topLeft() + QPointF(side * 0.22, side * 0.52),
                                   check.topLeft() + QPointF(side * 0.42, side * 0.72),
                                   check.topLeft() + QPointF(side * 0.78, side * 0.3)});
  }
  const QRectF text = box.adjusted(CellPadding + side + 6, 0, -CellPadding, 0);
  painter.setFont(layout.Font);
  painter.setPen(theme.Foreground);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(layout.Font).elidedText(mark.Text, Qt::ElideRight, text.width()));
}

void PaintMark(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QColor colour = MarkColour(mark, theme, hovered);
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
    painter.fillRect(layout.Map(mark.Rect), colour);
    break;
  case TSceneMarkKind::Segment:
    painter.setPen(QPen(colour, 2));
    if (mark.Points.size() == 2)
      painter.drawLine(layout.Map(mark.Points.at(0)), layout.Map(mark.Points.at(1)));
    break;
  case TSceneMarkKind::Point:
    painter.setPen(QPen(theme.Background, 1));
    painter.setBrush(colour);
    if (!mark.Points.isEmpty())
      painter.drawEllipse(layout.Map(mark.Points.first()), PointRadius, PointRadius);
    painter.setBrush(Qt::NoBrush);
    break;
  case TSceneMarkKind::Line:
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(ColumnEnvelope(layout.Polygon(mark)));
    break;
  case TSceneMarkKind::Area: {
    QColor fill = colour;
    fill.setAlphaF(0.45f);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(fill);
    painter.drawPolygon(ColumnEnvelope(layout.Polygon(mark)));
    painter.setBrush(Qt::NoBrush);
    break;
  }
  case TSceneMarkKind::Slice:
    painter.setPen(QPen(theme.Background, 1.5));
    painter.setBrush(colour);
    painter.drawPath(layout.SlicePath(mark));
    painter.setBrush(Qt::NoBrush);
    PaintSliceLabel(painter, layout, mark, theme);
    break;
  case TSceneMarkKind::Text:
    PaintValue(painter, layout, mark, theme);
    break;
  case TSceneMarkKind::Cell:
    PaintCell(painter, layout, mark, theme, hovered);
    break;
  case TSceneMarkKind::Tile:
    PaintTile(painter, layout, mark, theme, hovered);
    break;
  case TSceneMarkKind::Block:
    PaintBlock(painter, layout, mark, colour, theme);
    break;
  case TSceneMarkKind::Dial:
    PaintDial(painter, layout, mark, colour, theme);
    break;
  case TSceneMarkKind::Option:
    PaintOption(painter, layout, mark, IndexColour(mark.ColourIndex, theme), theme, hovered);
    break;
  }
}

void PaintLegend(QPainter& painter, const TLayout& layout, const TChartScene& scene, const TTheme& theme)
{
  painter.setFont(layout.Font);
  for (qsizetype index = 0; index < layout.LegendTexts.size(); ++index) {
    const TTextBox& text = layout.LegendTexts.at(index);
    const auto& entry = scene.Legend.at(index);
    const QColor colour = IndexColour(entry.ColourIndex, theme);
    const QRectF swatch(text.Anchor.x() - LegendSwatch - 6, text.Anchor.y() + (layout.LineHeight - LegendSwatch) / 2,
                        LegendSwatch, LegendSwatch);
    if (entry.Symbol == TSceneMarkKind::Line) {
      painter.setPen(QPen(colour, 2));
      painter.drawLine(QPointF(swatch.left(), swatch.center().y()), QPointF(swatch.right(), swatch.center().y()));
    } else if (entry.Symbol == TSceneMarkKind::Point) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(swatch.center(), PointRadius, PointRadius);
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.fillRect(swatch, colour);
    }
    painter.setPen(theme.Foreground);
    text.Paint(painter);
  }
}

// The hovered mark's category and value in a box beside it.
void PaintTip(QPainter& painter, const TTextBox& tip, const QFont& font, const TTheme& theme)
{
  if (tip.Text.isEmpty())
    return;
  const QRectF box = tip.Box.translated(tip.Anchor);
  painter.setPen(QPen(Mix(theme.Background, theme.Foreground, 0.45), 1));
  painter.setBrush(Mix(theme.Background, theme.Foreground, 0.06));
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(font);
  painter.setPen(theme.Foreground);
  painter.drawText(box.adjusted(TipPadding, 0, -TipPadding, 0), Qt::AlignLeft | Qt::AlignVCenter, tip.Text);
}

// The value markers of lines and areas that would run together into a line of their own.
bool DenseMarkers(const TChartScene& scene, const TLayout& layout)
{
  qsizetype lines = 0;
  qsizetype points = 0;
  for (const TSceneMark& mark : scene.Marks) {
    lines += mark.Kind == TSceneMarkKind::Line || mark.Kind == TSceneMarkKind::Area ? 1 : 0;
    points += mark.Kind == TSceneMarkKind::Point ? 1 : 0;
  }
  return lines > 0 && static_cast<double>(points) / static_cast<double>(lines) > layout.Plot.width() / 4;
}

bool Hits(const TLayout& layout, const TSceneMark& mark, const QPointF& at)
{
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
  case TSceneMarkKind::Cell:
  case TSceneMarkKind::Text:
  case TSceneMarkKind::Tile:
  case TSceneMarkKind::Block:
  case TSceneMarkKind::Option:
    return layout.Box(mark).contains(at);
  case TSceneMarkKind::Dial:
    return layout.DialPath(mark, 1).contains(at);
  case TSceneMarkKind::Point:
    return !mark.Points.isEmpty() && QLineF(layout.Map(mark.Points.first()), at).length() <= PointHitRadius;
  case TSceneMarkKind::Slice:
    return layout.SlicePath(mark).contains(at);
  case TSceneMarkKind::Area:
    return layout.Polygon(mark).containsPoint(at, Qt::OddEvenFill);
  case TSceneMarkKind::Segment:
  case TSceneMarkKind::Line:
    return false;
  }
  return false;
}

} // namespace

QPolygonF ColumnEnvelope(const QPolygonF& line)
{
  QPolygonF envelope;
  qsizetype first = 0;
  while (first < line.size()) {
    const double column = std::floor(line.at(first).x());
    qsizetype last = first;
    qsizetype lowest = first;
    qsizetype highest = first;
    while (last + 1 < line.size() && std::floor(line.at(last + 1).x()) == column) {
      ++last;
      lowest = line.at(last).y() < line.at(lowest).y() ? last : lowest;
      highest = line.at(last).y() > line.at(highest).y() ? last : highest;
    }
    envelope.append(line.at(first));
    for (const qsizetype at : {std::min(lowest, highest), std::max(lowest, highest), last}) {
      if (at != first && envelope.last() != line.at(at))
        envelope.append(line.at(at));
    }
    first = last + 1;
  }
  return envelope;
}

TTheme PrintTheme() { return {}; }

QFont DefaultFont()
{
  const auto [family, pointSize] = Engine::ViewDefaultFont();
  QFont font;
  if (!family.isEmpty())
    font.setFamily(family);
  if (pointSize > 0)
    font.setPointSize(pointSize);
  return font;
}

QColor SeriesColour(int32_t index, bool dark)
{
  static const QList<QRgb> Light = MakeLightPalette();
  static const QList<QRgb> Dark = MakeDarkPalette(Light);
  const int32_t at = ((index % PaletteSize) + PaletteSize) % PaletteSize;
  return QColor::fromRgb(dark ? Dark.at(at) : Light.at(at));
}

TChartPlacement Placement(const TChartScene& scene, const QRectF& area)
{
  const TLayout layout(scene, area);
  return {layout.Plot,
          Placed(layout.XLabels),
          Placed(layout.YLabels),
          layout.XTitle,
          layout.YTitle,
          Placed(layout.LegendTexts),
          Placed(layout.SecondYLabels),
          layout.SecondYTitle,
          {layout.TitleText, QPolygonF(layout.TitleBox)},
          layout.Note};
}

QColor SceneColour(const TChartScene& scene, int32_t index, bool dark)
{
  TTheme theme;
  theme.Dark = dark;
  theme.CustomColours = scene.CustomColours;
  return IndexColour(index, theme);
}

namespace {

// Whether the mark is drawn: a table's row below the area or a list's value scrolled out of
// sight is not, and shows no tip though the pointer last rested on it.
bool Drawn(const TLayout& layout, const TSceneMark& mark)
{
  const bool cell = mark.Kind == TSceneMarkKind::Cell || mark.Kind == TSceneMarkKind::Option;
  return !cell || !layout.Box(mark).isEmpty();
}

// The scroll bar of a list longer than its room: a faint track and a thumb in the theme's text
// colour half mixed into its background, which stands out in either theme.
void PaintListBar(QPainter& painter, const TLayout& layout, const TTheme& theme)
{
  if (layout.ListBar.isEmpty())
    return;
  const double radius = layout.ListBar.width() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Mix(theme.Background, theme.Foreground, 0.1));
  painter.drawRoundedRect(layout.ListBar, radius, radius);
  painter.setBrush(Mix(theme.Background, theme.Foreground, 0.55));
  painter.drawRoundedRect(layout.ListThumb(), radius, radius);
}

} // namespace

QRectF ListScrollBar(const TChartScene& scene, const QRectF& area)
{
  return scene.Drawable ? TLayout(scene, area).ListBar : QRectF();
}

int ListTopScrolledBy(const TChartScene& scene, const QRectF& area, int rows)
{
  const TLayout layout(scene, area);
  return std::clamp(layout.ListTop + rows, 0, layout.ListHidden);
}

int ListTopAt(const TChartScene& scene, const QRectF& area, double y)
{
  const TLayout layout(scene, area);
  if (layout.ListBar.isEmpty())
    return 0;
  const double length = layout.ListThumb().height();
  const double room = layout.ListBar.height() - length;
  const double share = room > 0 ? (y - layout.ListBar.top() - length / 2) / room : 0;
  return std::clamp(int(std::lround(share * layout.ListHidden)), 0, layout.ListHidden);
}

void PaintScene(QPainter& painter, const QRectF& area, const TChartScene& scene, const TTheme& sceneTheme, int hovered,
                bool hoverTip)
{
  TTheme theme = sceneTheme;
  theme.CustomColours = scene.CustomColours;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, theme.Background);
  const TLayout layout(scene, area);
  if (!scene.Title.isEmpty()) {
    painter.setFont(layout.TitleFont);
    painter.setPen(theme.Foreground);
    const Qt::Alignment side = scene.TitleAlignment == 0   ? Qt::AlignLeft
                               : scene.TitleAlignment == 2 ? Qt::AlignRight
                                                           : Qt::AlignHCenter;
    painter.drawText(layout.Title, side | Qt::AlignVCenter, layout.TitleText);
  }
  if (!scene.Drawable) {
    painter.setFont(layout.Font);
    painter.setPen(Mix(theme.Background, theme.Foreground, 0.6));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, scene.Message);
    painter.restore();
    return;
  }
  if (!layout.Note.isEmpty()) {
    painter.setFont(layout.Font);
    painter.setPen(Mix(theme.Background, theme.Foreground, 0.7));
    painter.drawText(layout.Note, Qt::AlignCenter,
                     QFontMetricsF(layout.Font).elidedText(scene.Note, Qt::ElideRight, layout.Note.width()));
  }
  PaintAxes(painter, layout, scene, theme);
  const bool dense = DenseMarkers(scene, layout);
  for (int i = 0; i < scene.Marks.size(); ++i) {
    const TSceneMark& mark = scene.Marks.at(i);
    if (dense && mark.Kind == TSceneMarkKind::Point && i != hovered)
      continue;
    PaintMark(painter, layout, mark, theme, i == hovered);
    if (mark.Kind == TSceneMarkKind::Dial)
      PaintDialRange(painter, layout, mark, scene.XAxis, theme);
  }
  painter.setFont(layout.Font);
  painter.setPen(Mix(theme.Background, theme.Foreground, 0.7));
  const QFontMetricsF metrics(layout.Font);
  for (const auto& label : scene.Labels) {
    const QPointF at = layout.Map(label.Position);
    const double width = metrics.horizontalAdvance(label.Text) + 4;
    painter.drawText(QRectF(at.x() - width / 2, at.y() - metrics.height() / 2, width, metrics.height()),
                     Qt::AlignCenter, label.Text);
  }
  PaintLegend(painter, layout, scene, theme);
  PaintListBar(painter, layout, theme);
  if (hoverTip && hovered >= 0 && hovered < scene.Marks.size() && Drawn(layout, scene.Marks.at(hovered))) {
    const TSceneMark& mark = scene.Marks.at(hovered);
    PaintTip(painter, layout.Tip(mark, layout.LabelsBeside(scene.Marks, mark)), layout.Font, theme);
  }
  painter.restore();
}

int MarkAt(const TChartScene& scene, const QRectF& area, const QPointF& at)
{
  if (!scene.Drawable)
    return -1;
  const TLayout layout(scene, area);
  for (auto i = scene.Marks.size() - 1; i >= 0; --i) {
    if (Hits(layout, scene.Marks.at(i), at))
      return static_cast<int>(i);
  }
  return -1;
}

QRectF MarkBounds(const TChartScene& scene, const QRectF& area, int index)
{
  if (index < 0 || index >= scene.Marks.size())
    return {};
  const TLayout layout(scene, area);
  const TSceneMark& mark = scene.Marks.at(index);
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
  case TSceneMarkKind::Cell:
  case TSceneMarkKind::Text:
  case TSceneMarkKind::Tile:
  case TSceneMarkKind::Block:
  case TSceneMarkKind::Option: {
    const QRectF box = layout.Box(mark);
    return box.isEmpty() ? QRectF() : box.adjusted(-1, -1, 1, 1);
  }
  case TSceneMarkKind::Slice:
  case TSceneMarkKind::Dial:
    return layout.SlicePath(mark).boundingRect().adjusted(-2, -2, 2, 2);
  default:
    return layout.Polygon(mark).boundingRect().adjusted(-PointHitRadius, -PointHitRadius, PointHitRadius,
                                                        PointHitRadius);
  }
}

TPlacedText HoverTip(const TChartScene& scene, const QRectF& area, int index)
{
  if (!scene.Drawable || index < 0 || index >= scene.Marks.size() || scene.Marks.at(index).Tip.isEmpty())
    return {};
  const TLayout layout(scene, area);
  const TSceneMark& mark = scene.Marks.at(index);
  if (!Drawn(layout, mark))
    return {};
  const TTextBox tip = layout.Tip(mark, layout.LabelsBeside(scene.Marks, mark));
  return {tip.Text, tip.Outline()};
}

TPlacedText HoverTipOnView(const TChartScene& scene, const QRectF& area, int index, const QTransform& toView,
                           const QRectF& room)
{
  if (!scene.Drawable || index < 0 || index >= scene.Marks.size() || scene.Marks.at(index).Tip.isEmpty())
    return {};
  const TLayout layout(scene, area);
  const TSceneMark& mark = scene.Marks.at(index);
  if (!Drawn(layout, mark))
    return {};
  const TTextBox tip = layout.Tip(mark, layout.LabelsBeside(scene.Marks, mark), toView, room);
  return {tip.Text, tip.Outline()};
}

void PaintHoverTipOnView(QPainter& painter, const TChartScene& scene, const QRectF& area, int index,
                         const QTransform& toView, const QRectF& room, const TTheme& theme)
{
  if (!scene.Drawable || index < 0 || index >= scene.Marks.size())
    return;
  const TLayout layout(scene, area);
  const TSceneMark& mark = scene.Marks.at(index);
  if (!Drawn(layout, mark))
    return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  PaintTip(painter, layout.Tip(mark, layout.LabelsBeside(scene.Marks, mark), toView, room), layout.Font, theme);
  painter.restore();
}

int PageCount(const TChartScene& scene)
{
  if (!IsTable(scene))
    return 1;
  int rows = 0;
  for (const auto& mark : scene.Marks)
    rows = std::max(rows, mark.Row);
  return std::max(1, (rows + TableRowsPerPage - 1) / TableRowsPerPage);
}

TChartScene PageScene(const TChartScene& scene, int page)
{
  if (!IsTable(scene))
    return scene;
  const int first = (page - 1) * TableRowsPerPage + 1;
  const int last = first + TableRowsPerPage - 1;
  TChartScene part = scene;
  part.Marks.clear();
  for (const auto& mark : scene.Marks) {
    if (mark.Row == 0 || (mark.Row >= first && mark.Row <= last))
      part.Marks.append(mark);
  }
  int rows = 0;
  for (const auto& mark : part.Marks)
    rows = std::max(rows, mark.Row == 0 ? 0 : mark.Row - first + 1);
  const double height = 1.0 / (rows + 1);
  for (auto& mark : part.Marks) {
    mark.Row = mark.Row == 0 ? 0 : mark.Row - first + 1;
    mark.Rect = QRectF(mark.Rect.x(), 1 - (mark.Row + 1) * height, mark.Rect.width(), height);
  }
  return part;
}

} // namespace Engine::DiagramPainter
