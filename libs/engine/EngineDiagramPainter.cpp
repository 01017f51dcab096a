/*
 * Lays out and paints a chart scene with QPainter, and finds the mark under a position. Scene
 * coordinates are shares of the plot with y growing upwards; TLayout divides an area into title,
 * legend, axis space and plot, and maps the shares to painter coordinates. PaintScene, MarkAt and
 * MarkBounds each build that layout anew, so they agree on where a mark is only when given the
 * same scene and area. Marks are painted in list order and searched backwards, so the one on top
 * is found first. For printing, PageCount and PageScene cut a table into scenes of one page each.
 */
#include "EngineDiagramPainter.h"

#include "EngineDiagrams.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

using Engine::TChartScene;
using Engine::TSceneMark;
using Engine::TSceneMarkKind;

namespace Engine::DiagramPainter {

namespace {

constexpr double Margin = 8;
constexpr double TickLength = 4;
constexpr double PointRadius = 3.5;
// Larger than the painted marker, so a position just beside a point still hits it.
constexpr double PointHitRadius = 6;
constexpr double LegendSwatch = 10;
// Counts body rows; the header row is repeated on each page in addition to them.
constexpr int TableRowsPerPage = 40;

// How many category bands one label of a category axis spans: every band keeps its label while
// a band holds a few characters; on a crowded axis only every n-th band is labelled, wide enough
// to be read, instead of every band showing nothing but an ellipsis.
int CategoryLabelStep(const QList<TSceneTick>& ticks, const QFontMetricsF& metrics, double band)
{
  // A band narrower than four digits is too narrow for a label of its own. The test below also
  // keeps a band of zero out of the division at the end.
  const double readable = metrics.horizontalAdvance(QStringLiteral("0000"));
  if (band <= 0 || band >= readable)
    return 1;
  double widest = 0;
  for (const auto& tick : ticks)
    widest = std::max(widest, metrics.horizontalAdvance(tick.Label));
  // The cap keeps one very long label from thinning out the whole axis. With readable at 28,
  // widest at 100 and a band of 10, wanted is 84 + 6 = 90, so every ninth band is labelled.
  const double wanted = std::min(widest, 3 * readable) + 6;
  return std::max(1, int(std::ceil(wanted / band)));
}

// The library's own series colours, a light and a dark set of the same hues.
constexpr QRgb LightSeries[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F,
                                0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC};
// Must keep the length and order of the light set: SeriesColour takes the count from that one and
// uses the same index for both.
constexpr QRgb DarkSeries[] = {0x7AA6D6, 0xFFAE5A, 0xFF8A8C, 0x9FE0DB, 0x86CC7C,
                               0xFFE27A, 0xD8A6CB, 0xFFC4CB, 0xC9A186, 0xDDD5D1};

// A share of 0 gives a and a share of 1 gives b. The result is opaque, as alpha is not carried
// over.
QColor Mix(const QColor& a, const QColor& b, double share)
{
  return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                          static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                          static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

bool HasPlotAxes(const TChartScene& scene) { return scene.XAxis.Visible || scene.YAxis.Visible; }

// Where each part of the scene goes in an area.
struct TLayout {
  QRectF Title;
  QRectF Legend;
  QRectF Plot;
  QFont Font;
  QFont TitleFont;
  // Width granted to the y tick labels after capping. PaintAxes needs it to place both the labels
  // and the axis title to the left of them.
  double YLabelWidth = 0;

  // Cuts strips off the area in a fixed order: title, legend, y axis, x axis. Each strip is
  // measured against what the earlier ones left, so changing the order changes the sizes. The
  // parts that the scene lacks take no room.
  TLayout(const TChartScene& scene, const QRectF& area)
  {
    Font = DefaultFont();
    TitleFont = Font;
    TitleFont.setBold(true);
    TitleFont.setPointSizeF(Font.pointSizeF() * 1.2);
    const QFontMetricsF metrics(Font);
    QRectF rest = area.adjusted(Margin, Margin, -Margin, -Margin);
    if (!scene.Title.isEmpty()) {
      const double height = QFontMetricsF(TitleFont).height() + 4;
      Title = QRectF(rest.left(), rest.top(), rest.width(), height);
      rest.setTop(rest.top() + height);
    }
    if (!scene.Legend.isEmpty()) {
      double width = 0;
      for (const auto& entry : scene.Legend)
        width = std::max(width, metrics.horizontalAdvance(entry.Text));
      // The 12 covers the gap of 6 between swatch and text plus 6 to spare. In a width of 400 the
      // legend gets at most 140, and PaintLegend shortens longer entries.
      width = std::min(width + LegendSwatch + 12, rest.width() * 0.35);
      Legend = QRectF(rest.right() - width, rest.top(), width, rest.height());
      rest.setRight(Legend.left() - Margin);
    }
    if (scene.YAxis.Visible) {
      double width = 0;
      for (const auto& tick : scene.YAxis.Ticks)
        width = std::max(width, metrics.horizontalAdvance(tick.Label));
      // Long labels may take at most 30 percent of the width; PaintAxes elides what exceeds it.
      YLabelWidth = std::min(width, rest.width() * 0.3);
      width = YLabelWidth + TickLength + 4;
      if (!scene.YAxis.Title.isEmpty())
        width += metrics.height() + 2;
      rest.setLeft(rest.left() + width);
    }
    if (scene.XAxis.Visible) {
      double height = metrics.height() + TickLength + 2;
      if (!scene.XAxis.Title.isEmpty())
        height += metrics.height() + 2;
      rest.setBottom(rest.bottom() - height);
      // Room for the last tick label, which is centred on the plot's right edge.
      rest.setRight(rest.right() - metrics.averageCharWidth() * 2);
    }
    // Half a text line of headroom, because the label of a tick at the top edge is centred on it
    // and reaches above the plot.
    if (HasPlotAxes(scene))
      rest.setTop(rest.top() + metrics.height() / 2);
    // An area too small for its surroundings still yields a plot of one by one, so the mapping
    // never works with a zero or negative size.
    Plot = rest.width() > 0 && rest.height() > 0 ? rest : QRectF(rest.topLeft(), QSizeF(1, 1));
  }

  // Flips the y axis: with the plot's bottom at 300 and a height of 200, a share of 0.25 lands at
  // 250.
  QPointF Map(const QPointF& at) const
  {
    return {Plot.left() + at.x() * Plot.width(), Plot.bottom() - at.y() * Plot.height()};
  }

  // In scene coordinates top() is the lower edge, since y grows upwards, so top plus height
  // becomes the upper edge on screen. On a plot with its bottom at 300 and a height of 200, y 0.25
  // with height 0.5 covers 150 to 250.
  QRectF Map(const QRectF& box) const
  {
    return QRectF(Map(QPointF(box.left(), box.top() + box.height())), Map(QPointF(box.right(), box.top())))
      .normalized();
  }

  // A share of 1 is the largest circle that fits the plot, touching its shorter sides.
  double Radius(double share) const { return std::min(Plot.width(), Plot.height()) / 2 * share; }

  // Angles are in degrees, counterclockwise from three o'clock, as QPainterPath takes them.
  // Painting, hit testing and bounds all use this path, so they cannot disagree about a slice's
  // shape.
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
      // The inner arc runs backwards from the end angle. arcTo joins it to the outer arc with a
      // straight line, which forms one side of the ring piece; closing the path forms the other.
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
};

QColor MarkColour(const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QColor colour = SeriesColour(mark.ColourIndex, theme.Dark);
  return hovered ? Mix(colour, theme.Background, 0.35) : colour;
}

// The offsets used here repeat the sums by which TLayout reserved the space. A change to a gap in
// one has to be made in the other, or labels and titles run into the plot or out of the area.
void PaintAxes(QPainter& painter, const TLayout& layout, const TChartScene& scene, const TTheme& theme)
{
  const QFontMetricsF metrics(layout.Font);
  const QColor grid = Mix(theme.Background, theme.Foreground, 0.12);
  const QColor axis = Mix(theme.Background, theme.Foreground, 0.6);
  const QRectF& plot = layout.Plot;
  painter.setFont(layout.Font);
  if (scene.YAxis.Visible) {
    for (const auto& tick : scene.YAxis.Ticks) {
      const double y = plot.bottom() - tick.Position * plot.height();
      // Grid lines belong to value axes; a category axis gets tick marks alone.
      if (!scene.YAxis.Categorical) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
      }
      painter.setPen(QPen(axis, 1));
      painter.drawLine(QPointF(plot.left() - TickLength, y), QPointF(plot.left(), y));
      painter.setPen(theme.Foreground);
      const QRectF box(plot.left() - TickLength - 2 - layout.YLabelWidth, y - metrics.height() / 2, layout.YLabelWidth,
                       metrics.height());
      painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                       metrics.elidedText(tick.Label, Qt::ElideRight, box.width()));
    }
    if (!scene.YAxis.Title.isEmpty()) {
      painter.save();
      // The origin moves to the centre of the title before the turn, so that the text reads
      // upwards and the width of its box runs along the height of the plot.
      painter.translate(plot.left() - TickLength - 4 - layout.YLabelWidth - metrics.height() / 2, plot.center().y());
      painter.rotate(-90);
      painter.drawText(QRectF(-plot.height() / 2, -metrics.height() / 2, plot.height(), metrics.height()),
                       Qt::AlignCenter, scene.YAxis.Title);
      painter.restore();
    }
    painter.setPen(QPen(axis, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
  }
  if (scene.XAxis.Visible) {
    // The width available to one tick; without ticks the division has to be avoided.
    const double band = scene.XAxis.Ticks.isEmpty() ? plot.width() : plot.width() / scene.XAxis.Ticks.size();
    const int every = scene.XAxis.Categorical ? CategoryLabelStep(scene.XAxis.Ticks, metrics, band) : 1;
    for (int index = 0; index < scene.XAxis.Ticks.size(); ++index) {
      const auto& tick = scene.XAxis.Ticks.at(index);
      const double x = plot.left() + tick.Position * plot.width();
      if (!scene.XAxis.Categorical) {
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      }
      painter.setPen(QPen(axis, 1));
      painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
      // Bands without a label keep their tick mark, which is already drawn at this point. Index 0
      // is always labelled.
      if (index % every != 0)
        continue;
      painter.setPen(theme.Foreground);
      // A category label may spread over the bands whose labels were skipped: with a band of 10
      // and every ninth labelled it has 90. A value label gets at least its own width, so it is
      // not elided.
      const double width =
        scene.XAxis.Categorical ? band * every : std::max(band, metrics.horizontalAdvance(tick.Label) + 4);
      painter.drawText(QRectF(x - width / 2, plot.bottom() + TickLength + 1, width, metrics.height()), Qt::AlignCenter,
                       metrics.elidedText(tick.Label, Qt::ElideRight, width));
    }
    if (!scene.XAxis.Title.isEmpty()) {
      painter.drawText(
        QRectF(plot.left(), plot.bottom() + TickLength + metrics.height() + 3, plot.width(), metrics.height()),
        Qt::AlignCenter, scene.XAxis.Title);
    }
    painter.setPen(QPen(axis, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  }
}

void PaintSliceLabel(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme)
{
  // Slices narrower than 12 degrees stay without a label. The span may be negative, hence the
  // absolute value.
  if (std::abs(mark.SpanAngle) < 12 || mark.Text.isEmpty())
    return;
  const double middle = (mark.StartAngle + mark.SpanAngle / 2) * std::numbers::pi / 180;
  // On a ring from 0.5 to 1 the label sits in the middle of the band, at 0.75. A full slice from 0
  // to 1 has its label moved outwards from 0.5 to 0.65, where the slice is wider.
  const double radius = layout.Radius((mark.InnerRadius + mark.OuterRadius) / 2 + (mark.InnerRadius > 0 ? 0 : 0.15));
  // The sine is negated because the angle runs counterclockwise while y grows downwards on the
  // painter.
  const QPointF at = layout.Plot.center() + QPointF(std::cos(middle) * radius, -std::sin(middle) * radius);
  const QFontMetricsF metrics(layout.Font);
  const double width = metrics.horizontalAdvance(mark.Text) + 4;
  painter.setPen(theme.Dark ? QColor(Qt::black) : QColor(Qt::white));
  painter.drawText(QRectF(at.x() - width / 2, at.y() - metrics.height() / 2, width, metrics.height()), Qt::AlignCenter,
                   mark.Text);
}

void PaintCell(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QRectF box = layout.Map(mark.Rect);
  const QColor line = Mix(theme.Background, theme.Foreground, 0.25);
  // Row 0 is the header by convention; PageScene relies on the same rule.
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
  // Numbers are aligned right. Strings are excluded by type, because canConvert looks at the type
  // and not the content, and would accept text of every kind.
  const bool number = !header && mark.Value.isValid() && !mark.Value.isNull() && mark.Value.canConvert<double>() &&
                      mark.Value.metaType().id() != QMetaType::QString;
  const QRectF inner = box.adjusted(4, 0, -4, 0);
  painter.drawText(inner, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(mark.Text, Qt::ElideRight, inner.width()));
}

void PaintValue(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme)
{
  const QRectF box = layout.Map(mark.Rect);
  QFont font = layout.Font;
  font.setBold(true);
  // Starts at a quarter of the box height and shrinks in proportion if the text takes more than 90
  // percent of the width. At a height of 160 the size is 40; text 300 wide in a box of 200 brings
  // it down to 24. The lower limits are 8 before shrinking and 6 after.
  font.setPointSizeF(std::max(8.0, box.height() * 0.25));
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(mark.Text);
  if (width > box.width() * 0.9)
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * box.width() * 0.9 / width));
  painter.setFont(font);
  painter.setPen(SeriesColour(0, theme.Dark));
  painter.drawText(box, Qt::AlignCenter, mark.Text);
}

// A tile of a heat map: the first series colour, the stronger the higher its value, with the
// value written on it where it fits, in black or white, whichever stands out more.
void PaintTile(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  // Intensity is clamped to the range 0 to 1 before it sets the share of the series colour: 0
  // gives a share of 0.12, 0.5 gives 0.56 and 1 gives 1.
  const QRectF box = layout.Map(mark.Rect);
  // The highest value takes the series colour itself; the lowest keeps a tint of it.
  QColor fill =
    Mix(theme.Background, SeriesColour(0, theme.Dark), 1 - 0.88 * (1 - std::clamp(mark.Intensity, 0.0, 1.0)));
  if (hovered)
    fill = Mix(fill, theme.Foreground, 0.2);
  painter.fillRect(box, fill);
  painter.setPen(QPen(theme.Background, 1));
  painter.drawRect(box);
  const QFontMetricsF metrics(layout.Font);
  if (metrics.horizontalAdvance(mark.Text) + 4 > box.width() || metrics.height() > box.height())
    return;
  painter.setFont(layout.Font);
  // Judged by the final fill, so the text colour also follows the change made by hovering.
  painter.setPen(fill.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white));
  painter.drawText(box, Qt::AlignCenter, mark.Text);
}

// The cases that set a brush clear it again. Marks share one painter, and a brush left behind
// would fill the outlines that PaintCell and PaintTile draw with drawRect.
void PaintMark(QPainter& painter, const TLayout& layout, const TSceneMark& mark, const TTheme& theme, bool hovered)
{
  const QColor colour = MarkColour(mark, theme, hovered);
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
    painter.fillRect(layout.Map(mark.Rect), colour);
    break;
  case TSceneMarkKind::Segment:
    painter.setPen(QPen(colour, 2));
    // A segment needs exactly two points; with another number nothing is drawn.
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
    // The envelope is taken after mapping, because it thins out points by painter column, not by
    // scene position.
    painter.drawPolyline(ColumnEnvelope(layout.Polygon(mark)));
    break;
  case TSceneMarkKind::Area: {
    QColor fill = colour;
    // Translucent, so that grid lines and areas painted earlier show through.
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
  }
}

void PaintLegend(QPainter& painter, const TLayout& layout, const TChartScene& scene, const TTheme& theme)
{
  const QFontMetricsF metrics(layout.Font);
  painter.setFont(layout.Font);
  double y = layout.Legend.top();
  for (const auto& entry : scene.Legend) {
    // Entries that do not fit the height are left out, starting with the first one that would
    // cross the bottom.
    if (y + metrics.height() > layout.Legend.bottom())
      break;
    const QColor colour = SeriesColour(entry.ColourIndex, theme.Dark);
    const QRectF swatch(layout.Legend.left(), y + (metrics.height() - LegendSwatch) / 2, LegendSwatch, LegendSwatch);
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
    // The text gets what the swatch and the gap leave. Where TLayout did not cap the legend, that
    // is the widest entry plus 6, so nothing is elided.
    const QRectF text(swatch.right() + 6, y, layout.Legend.right() - swatch.right() - 6, metrics.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(entry.Text, Qt::ElideRight, text.width()));
    y += metrics.height() + 4;
  }
}

// The value markers of lines and areas that would run together into a line of their own.
bool DenseMarkers(const TChartScene& scene, const TLayout& layout)
{
  // Compares the average number of points per line with one for each 4 units of plot width. On a
  // plot 400 wide the limit is 100, so two lines with 300 points are dense. A scene of points
  // without lines or areas never is.
  qsizetype lines = 0;
  qsizetype points = 0;
  for (const TSceneMark& mark : scene.Marks) {
    lines += mark.Kind == TSceneMarkKind::Line || mark.Kind == TSceneMarkKind::Area ? 1 : 0;
    points += mark.Kind == TSceneMarkKind::Point ? 1 : 0;
  }
  return lines > 0 && static_cast<double>(points) / static_cast<double>(lines) > layout.Plot.width() / 4;
}

// Tests against the same mapped shapes that are painted, except that points use the wider hit
// radius. Segments and lines are never hit.
bool Hits(const TLayout& layout, const TSceneMark& mark, const QPointF& at)
{
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
  case TSceneMarkKind::Cell:
  case TSceneMarkKind::Text:
  case TSceneMarkKind::Tile:
    return layout.Map(mark.Rect).contains(at);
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

// Tables print their rows over as many pages as they need.
bool PagedByRows(const TChartScene& scene)
{
  return scene.ChartType == Engine::ChartsChartTable || scene.ChartType == Engine::ChartsChartPivotTable;
}

} // namespace

// Thins out a line for drawing without changing its look. Each run of neighbouring points in the
// same whole x column keeps its first, lowest, highest and last point, so at most four remain. The
// y values 5, 9, 1, 4, 6 in one column become 5, 9, 1, 6. An empty line gives an empty result.
QPolygonF ColumnEnvelope(const QPolygonF& line)
{
  QPolygonF envelope;
  qsizetype first = 0;
  while (first < line.size()) {
    const double column = std::floor(line.at(first).x());
    qsizetype last = first;
    qsizetype lowest = first;
    qsizetype highest = first;
    // Only consecutive points are joined, so a line that returns to an earlier column starts a new
    // run there.
    while (last + 1 < line.size() && std::floor(line.at(last + 1).x()) == column) {
      ++last;
      lowest = line.at(last).y() < line.at(lowest).y() ? last : lowest;
      highest = line.at(last).y() > line.at(highest).y() ? last : highest;
    }
    envelope.append(line.at(first));
    // Going by index keeps the points in their original order, so the stroke still enters and
    // leaves the column where it did. The test inside drops a point that serves in two roles.
    for (const qsizetype at : {std::min(lowest, highest), std::max(lowest, highest), last}) {
      if (at != first && envelope.last() != line.at(at))
        envelope.append(line.at(at));
    }
    first = last + 1;
  }
  return envelope;
}

// The print theme is whatever a default-constructed TTheme holds, so changing those defaults
// changes exported and printed diagrams.
TTheme PrintTheme() { return {}; }

// An empty family or a size of zero or less leaves that part of Qt's default font in place.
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
  const auto count = static_cast<int32_t>(std::size(LightSeries));
  // Wraps around in both directions: of ten colours, index 12 takes number 2 and index -1 takes
  // number 9. The added count is needed because % keeps the sign of a negative index.
  const int32_t at = ((index % count) + count) % count;
  return QColor::fromRgb(dark ? DarkSeries[at] : LightSeries[at]);
}

// The hovered argument is an index into scene.Marks, as MarkAt returns it, and -1 highlights
// nothing. Later steps cover earlier ones: background, title, axes, marks, labels, legend. The
// caller's painter state is restored at the end.
void PaintScene(QPainter& painter, const QRectF& area, const TChartScene& scene, const TTheme& theme, int hovered)
{
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, theme.Background);
  const TLayout layout(scene, area);
  if (!scene.Title.isEmpty()) {
    painter.setFont(layout.TitleFont);
    painter.setPen(theme.Foreground);
    painter.drawText(layout.Title, Qt::AlignHCenter | Qt::AlignVCenter, scene.Title);
  }
  // A scene that cannot be drawn shows its message in place of axes and marks. This way out needs
  // its own restore to balance the save above.
  if (!scene.Drawable) {
    painter.setFont(layout.Font);
    painter.setPen(Mix(theme.Background, theme.Foreground, 0.6));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, scene.Message);
    painter.restore();
    return;
  }
  PaintAxes(painter, layout, scene, theme);
  const bool dense = DenseMarkers(scene, layout);
  for (int i = 0; i < scene.Marks.size(); ++i) {
    const TSceneMark& mark = scene.Marks.at(i);
    // Crowded markers are hidden, yet MarkAt still finds them, and the hovered one is painted so
    // that the hit can be seen.
    if (dense && mark.Kind == TSceneMarkKind::Point && i != hovered)
      continue;
    PaintMark(painter, layout, mark, theme, i == hovered);
  }
  // Set again because cells, values and tiles leave their own font and pen on the painter.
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
  painter.restore();
}

int MarkAt(const TChartScene& scene, const QRectF& area, const QPointF& at)
{
  if (!scene.Drawable)
    return -1;
  const TLayout layout(scene, area);
  // The index is signed, so an empty list starts at -1 and skips the loop.
  for (auto i = scene.Marks.size() - 1; i >= 0; --i) {
    if (Hits(layout, scene.Marks.at(i), at))
      return static_cast<int>(i);
  }
  return -1;
}

// An index out of range, including the -1 that MarkAt returns for no hit, gives an empty
// rectangle. The others are widened beyond the shape to take in its outline.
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
    return layout.Map(mark.Rect).adjusted(-1, -1, 1, 1);
  case TSceneMarkKind::Slice:
    return layout.SlicePath(mark).boundingRect().adjusted(-2, -2, 2, 2);
  default:
    // A point maps to a rectangle without size, which grows here to 12 by 12 and so holds the
    // whole marker.
    return layout.Polygon(mark).boundingRect().adjusted(-PointHitRadius, -PointHitRadius, PointHitRadius,
                                                        PointHitRadius);
  }
}

int PageCount(const TChartScene& scene)
{
  if (!PagedByRows(scene))
    return 1;
  // The header is row 0, so the highest row number equals the number of body rows.
  int rows = 0;
  for (const auto& mark : scene.Marks)
    rows = std::max(rows, mark.Row);
  // Rounds up: 80 rows need two pages and 95 need three. A table without body rows still prints
  // one page with its header.
  return std::max(1, (rows + TableRowsPerPage - 1) / TableRowsPerPage);
}

TChartScene PageScene(const TChartScene& scene, int page)
{
  if (!PagedByRows(scene))
    return scene;
  // Pages count from 1 and body rows too, so page 2 holds rows 41 to 80.
  const int first = (page - 1) * TableRowsPerPage + 1;
  const int last = first + TableRowsPerPage - 1;
  TChartScene part = scene;
  part.Marks.clear();
  for (const auto& mark : scene.Marks) {
    if (mark.Row == 0 || (mark.Row >= first && mark.Row <= last))
      part.Marks.append(mark);
  }
  // Counts the rows present on this page, as the last one may be short: page 3 of 95 rows has 15.
  // The height then becomes 1/16 with the header, so rows on a short page are taller and fill the
  // plot.
  int rows = 0;
  for (const auto& mark : part.Marks)
    rows = std::max(rows, mark.Row == 0 ? 0 : mark.Row - first + 1);
  const double height = 1.0 / (rows + 1);
  for (auto& mark : part.Marks) {
    const int row = mark.Row == 0 ? 0 : mark.Row - first + 1;
    // y grows upwards, so the header at row 0 gets the topmost strip and later rows follow below
    // it. Columns keep their place and width, and the Row field keeps its number from the whole
    // table.
    mark.Rect = QRectF(mark.Rect.x(), 1 - (row + 1) * height, mark.Rect.width(), height);
  }
  return part;
}

} // namespace Engine::DiagramPainter
