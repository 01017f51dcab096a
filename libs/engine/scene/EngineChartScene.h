// The scene of a chart: a display list built from the chart's aggregated data, which a painter
// draws into any rectangle and which tests read as JSON.
//
// Geometry is in plot space, independent of any device: x runs from 0 (left) to 1 (right) and
// y from 0 (bottom) to 1 (top) over the plot area, the rectangle inside the axes that the
// painter chooses. Every mark also carries its values, so a painter can label it and a tooltip
// or a test can read it without measuring pixels.
#pragma once

#include "query/EngineChartQuery.h"
#include "model/EngineWorkspaceFile.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace Engine {

// Block: a rectangle of a tree map; Dial: a gauge's arc over its range; Option: a value of a
// filter control, with its check box.
enum class TSceneMarkKind { Bar, Segment, Point, Line, Area, Slice, Text, Cell, Tile, Block, Dial, Option };

struct TSceneMark {
  TSceneMarkKind Kind = TSceneMarkKind::Bar;
  // Bar, Cell, Text, Tile, Block: the box; QRectF's y is its bottom edge here, since y grows
  // upwards.
  QRectF Rect;
  // Point: one point; Segment: its two ends; Line: its vertices from left to right; Area: a
  // closed outline, the upper edge left to right then the lower edge right to left.
  QList<QPointF> Points;
  // Slice, Dial: angles in degrees, counter-clockwise from three o'clock (a negative span runs
  // clockwise), and radii as fractions of half the plot area's shorter side, around its centre;
  // a dial's span is its whole range.
  double StartAngle = 0;
  double SpanAngle = 0;
  double InnerRadius = 0;
  double OuterRadius = 0;
  // The series and the category the mark belongs to (-1 and empty when it has none).
  int32_t Series = -1;
  QString Category;
  // The value the mark shows, as the database returned it; XValue is a scatter point's
  // horizontal value.
  QVariant Value;
  QVariant XValue;
  // The text to draw (a value's text, a cell's text, a line's series name), numbers in the
  // user's locale.
  QString Text;
  // What hovering the mark tells: its category and value, one per line.
  QString Tip;
  // The index into the chart's colour series.
  int32_t ColourIndex = 0;
  // Cell, Option: its place in the table or list, row 0 being the header.
  int32_t Row = -1;
  int32_t Column = -1;
  // Tile: where its value lies between the chart's lowest (0) and highest (1); Dial: where its
  // value lies in its range, 0 to 1.
  double Intensity = 0;
  // Line, Point: drawn against the second value axis (the right one) instead of the first.
  bool SecondAxis = false;
  // Option: its box is ticked (a dashboard's filter control keeps the rows of its ticked values).
  bool Ticked = false;
};

struct TSceneTick {
  // Along the axis, 0 to 1 in plot space.
  double Position = 0;
  QString Label;
};

struct TSceneAxis {
  bool Visible = false;
  // A categorical axis names categories at band centres; a value axis spans Minimum..Maximum.
  bool Categorical = false;
  QString Title;
  double Minimum = 0;
  double Maximum = 0;
  QList<TSceneTick> Ticks;
  // The share of the plot, from its bottom (or left), that the axis's line and title span.
  double Reach = 1;
};

struct TSceneLabel {
  QPointF Position;
  QString Text;
};

struct TSceneLegendEntry {
  QString Text;
  int32_t ColourIndex = 0;
  TSceneMarkKind Symbol = TSceneMarkKind::Bar;
};

struct TChartScene {
  int32_t ChartType = ChartsChartVerticalBar;
  // The name of the chart the scene shows, which files written of it carry as their title; the
  // title drawn may be hidden or replaced by the chart's own text.
  QString Name;
  QString Title;
  // False when there is nothing to draw: Message then says why (the data's error, no data, or
  // a chart type this engine does not draw).
  bool Drawable = false;
  QString Message;
  // A line under the title of a chart that is drawn: what the drawing leaves out that its type
  // would show, and why (empty: nothing).
  QString Note;
  // The horizontal and the vertical axis; a gauge's range is its horizontal axis, not drawn as
  // a line.
  TSceneAxis XAxis;
  TSceneAxis YAxis;
  // The value axis on the right, of the lines of a bar and line chart.
  TSceneAxis SecondYAxis;
  QList<TSceneMark> Marks;
  QList<TSceneLabel> Labels;
  QList<TSceneLegendEntry> Legend;
  // The name each colour index stands for (a category, a series, a measure), so that a
  // workspace can give one name one colour in all its charts; and the colour index each name
  // is drawn in, in the same order.
  QStringList ColourNames;
  QList<int32_t> ColourIndexes;
  // Colours the user chose, by colour index: they replace the theme's colour of that index.
  QHash<int32_t, QRgb> CustomColours;
  // How the title and the legend are drawn: the title's size in points (0: the painter's own,
  // a little above its text), its alignment (0 left, 1 centre, 2 right), the legend's side
  // (0 right, 1 top, 2 bottom, 3 left), and whether value axes draw lines across the plot.
  int32_t TitleSize = 0;
  int32_t TitleAlignment = 1;
  // The lines a title too wide for its room may wrap onto; the last line it takes is cut short
  // with an ellipsis when the rest still does not fit.
  int32_t TitleLines = 1;
  int32_t LegendPosition = 0;
  bool GridLines = true;
  // The fonts of the texts and of the title when the program that shows the scene chose them
  // (a profiling context's defaults); else the painter's own.
  std::optional<QFont> TextFont;
  std::optional<QFont> TitleFont;
  // A control's values scrolled off the top of its list by the view that shows it (not the
  // data's: a view sets it before it draws or hit-tests the scene); the painter keeps it within
  // the values that do not fit.
  int32_t ListTop = 0;
};

// A bound as the appearance writes it: a number in the C locale; nothing for empty or other text.
std::optional<double> AppearanceNumber(const QString& text);

// Gives a built scene the chart's look: its title, axes (their value axis spanning the chosen
// bounds, marks and labels following), data labels, legend and colour template.
void ApplyAppearance(TChartScene& scene, const TChartAppearance& look);

// The number of distinct colours a chart's marks are drawn in: colour indexes run from 0 below it.
constexpr int32_t ChartColourCount = 100;

// The first colours, which look the most unlike each other: the colours names have of their own.
constexpr int32_t ChartOwnColourCount = 16;

// The colour index of each name of a chart, from the names alone, so that a name has one colour
// in every chart and at every start, whatever was opened or drawn before. Each name has a colour
// of its own among the first ChartOwnColourCount; names of one chart that would share one keep
// apart: the one whose text sorts first keeps it and the others take the next free ones (of the
// first colours while any is left), so that the same names come out alike in any order and a
// chart of up to ChartOwnColourCount names shows only colours that look clearly unlike.
QList<int32_t> ChartColourIndexes(const QStringList& names);

// The text of a missing category or series.
QString NullCategoryText();

// Builds the scene of a chart type from its data: the first dimension gives the categories and
// a second one the series (else each measure is a series). Pie and donut take the first
// measure per category; scatter the first two measures as x and y; value and KPI the first
// measure of the first row; table every column. A heat map is a grid of tiles, a row per
// category and a column per value of the dimension drawn across, shaded by the first measure;
// a pivot table is a table with a row per combination of the other dimensions and a column per
// combination of the dimensions drawn across and measure. The data's names title the axes,
// captions, headers and series. Measures are written in the default locale with group separators
// and at most the decimals their values need to be read (two above one); a missing category
// reads NullCategoryText(). With namedColours, the colour indexes come from the names
// (ChartColourIndexes), else they count from 0 in the chart.
//
// Bar and line charts draw the measures the data marks as lines over bars, against a second
// value axis; a waterfall floats a bar per category from the running total before it to the one
// after it and ends with the total; a tornado mirrors the first measure's bars left of the centre
// and the second's right of it; a tree map nests a rectangle per category, sized by its value, in
// those of the dimensions before; a trend shows the value of the last category over the line of
// all; a gauge shows the value on a dial over its range (from zero to a round value beyond it);
// a control lists the values of its categories, each with its check box.
TChartScene BuildChartScene(int32_t chartType, const QString& title, const TChartData& data,
                            bool namedColours = false);

// The scene as compact JSON, for tests and diagnostics.
QByteArray SceneToJson(const TChartScene& scene);

} // namespace Engine
