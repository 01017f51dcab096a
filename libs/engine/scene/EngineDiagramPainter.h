// Draws a chart's scene with QPainter into any rectangle (a view, a printer page, an image, an
// SVG document) and finds the mark under a point, with the same layout for both.
//
// The rectangle is in logical pixels (96 per inch); a caller drawing on a device of another
// resolution scales the painter first.
#pragma once

#include "scene/EngineChartScene.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace Engine::DiagramPainter {

struct TTheme {
  bool Dark = false;
  QColor Background = Qt::white;
  QColor Foreground = Qt::black;
  // The colours the user chose for colour indexes (a scene's own; set while it is painted).
  QHash<int32_t, QRgb> CustomColours;
  // The view's colours around a page being designed and of the page's grid; invalid where none
  // are given (printing, images): no grid is drawn and the background surrounds the page.
  QColor Surround;
  QColor GridLine;
};

// Paper and exported files are drawn light.
TTheme PrintTheme();
// The font the library draws with: the default font given to the library, else the platform's.
QFont DefaultFont();
// The colour of a series or slice in a theme: the first hundred indexes have distinct colours,
// each as far from those before it (as the eye tells colours apart) as the theme allows;
// further ones repeat them.
QColor SeriesColour(int32_t index, bool dark);
// The colour a scene's colour index is drawn in: the one the user chose, else the theme's.
QColor SceneColour(const Engine::TChartScene& scene, int32_t index, bool dark);

// A text as the painter places it: the text, elided to its room (a title wrapped onto lines
// too, joined by line breaks), and the outline of its box, turned with the text.
struct TPlacedText {
  QString Text;
  QPolygonF Outline;
};

// Where the parts of a chart go in an area. Crowded category labels are thinned to every n-th
// category and, when they are wider than their band, turned by 45 degrees; no two labels of an
// axis overlap and none leaves the area. The horizontal axis's title sits below all its labels,
// apart from them; a second value axis has its labels and title right of the plot.
struct TChartPlacement {
  QRectF Plot;
  QList<TPlacedText> XLabels;
  QList<TPlacedText> YLabels;
  QRectF XTitle;
  QRectF YTitle;
  // The legend entries that fit, top down.
  QList<TPlacedText> Legend;
  QList<TPlacedText> SecondYLabels;
  QRectF SecondYTitle;
  // The chart's title and the box it takes, cut short with an ellipsis where its room is
  // narrower than it.
  TPlacedText Title;
  // The scene's note, under the title; empty when it has none.
  QRectF Note;
};

TChartPlacement Placement(const Engine::TChartScene& scene, const QRectF& area);

// Draws scene into area: background, title, axes with ticks and titles, marks, labels and
// legend; the mark at index hovered is highlighted (-1: none) and, with hoverTip, shows its tip.
// A scene that is not drawable shows its message.
void PaintScene(QPainter& painter, const QRectF& area, const Engine::TChartScene& scene, const TTheme& theme,
                int hovered = -1, bool hoverTip = true);

// The scroll bar's track of a control whose values do not all fit in area (empty: they fit).
QRectF ListScrollBar(const Engine::TChartScene& scene, const QRectF& area);
// The values a wheel notch scrolls a list by.
constexpr int ListWheelRows = 3;
// The scene's ListTop moved by rows (down for more than 0), kept within the values that do not fit.
int ListTopScrolledBy(const Engine::TChartScene& scene, const QRectF& area, int rows);
// The ListTop that puts the middle of the scroll bar's thumb at height y, as a press or drag on
// the bar moves it.
int ListTopAt(const Engine::TChartScene& scene, const QRectF& area, double y);
// The mark under at, the topmost one (-1: none).
int MarkAt(const Engine::TChartScene& scene, const QRectF& area, const QPointF& at);
// Where the mark at index is drawn in area (empty for an unknown index, or a table row that
// does not fit).
QRectF MarkBounds(const Engine::TChartScene& scene, const QRectF& area, int index);
// The tip drawn beside the hovered mark at index: its category and value; empty for a mark
// without a tip.
TPlacedText HoverTip(const Engine::TChartScene& scene, const QRectF& area, int index);
// The same tip for a chart drawn into area through toView (a dashboard page at its zoom): placed
// on the view beside the mark as shown there, inside room (view units), its text at the chart's
// own size whatever the zoom, as a tooltip keeps its font.
TPlacedText HoverTipOnView(const Engine::TChartScene& scene, const QRectF& area, int index, const QTransform& toView,
                           const QRectF& room);
// Draws that tip on a painter that draws in view units.
void PaintHoverTipOnView(QPainter& painter, const Engine::TChartScene& scene, const QRectF& area, int index,
                         const QTransform& toView, const QRectF& room, const TTheme& theme);

// A line of device points reduced to what a pixel column can show: per column its first,
// lowest, highest and last point, in their order; so drawing costs follow the plot's width,
// not the number of points.
QPolygonF ColumnEnvelope(const QPolygonF& line);

// Printing: a table or pivot table takes as many pages as its rows need; any other chart one
// page.
int PageCount(const Engine::TChartScene& scene);
// The part of the scene printed on page (1-based): a table's header and that page's rows,
// numbered from the header down; any other chart all of it.
Engine::TChartScene PageScene(const Engine::TChartScene& scene, int page);

} // namespace Engine::DiagramPainter
