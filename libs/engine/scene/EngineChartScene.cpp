#include "scene/EngineChartScene.h"

#include "store/EngineCallbacks.h"
#include "store/EngineNaming.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The share of a category band that its bars take; the rest is the gap between bands.
constexpr double BandFill = 0.8;
constexpr double DonutHole = 0.5;
constexpr int TickTarget = 5;
// The most decimals a measure is written with, however small its values.
constexpr int MaxDecimals = 6;

// Twelve significant digits without an exponent: sums of many doubles carry noise in their
// last digits ("1250792.9899999977"), which a reader must not see.
QString DoubleText(double value)
{
  if (!std::isfinite(value) || std::abs(value) >= 1e15)
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
  const int whole = value == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::abs(value)))) + 1);
  QString text = QString::number(value, 'f', std::max(0, 12 - whole));
  if (text.contains(u'.')) {
    while (text.endsWith(u'0'))
      text.chop(1);
    if (text.endsWith(u'.'))
      text.chop(1);
  }
  return text == u"-0" ? QStringLiteral("0") : text;
}

QString ValueText(const QVariant& value)
{
  if (value.isNull())
    return {};
  if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
    return DoubleText(value.toDouble());
  return value.toString();
}

bool IsNumber(const QVariant& value)
{
  if (value.isNull())
    return false;
  bool ok = false;
  value.toDouble(&ok);
  return ok;
}

bool IsWholeNumberType(const QVariant& value)
{
  switch (value.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

// A category or series as a reader sees it: the value as the database wrote it, a missing one
// as "(Null)".
QString CategoryText(const QVariant& value) { return value.isNull() ? NullCategoryText() : ValueText(value); }

// Values this close to a whole number, for their size, are whole: sums of doubles carry noise.
bool IsWhole(double value) { return std::abs(value - std::round(value)) <= 1e-9 * std::max(1.0, std::abs(value)); }

// The decimals a measure's values are written with, the same for all of them: none when all
// are whole, two when any reaches one, else enough for two significant digits of the largest.
int MeasureDecimals(const QList<QVariantList>& rows, qsizetype column)
{
  double largest = 0;
  bool whole = true;
  for (const QVariantList& row : rows) {
    if (column >= row.size() || !IsNumber(row.at(column)))
      continue;
    const double value = row.at(column).toDouble();
    if (!std::isfinite(value))
      continue;
    largest = std::max(largest, std::abs(value));
    whole = whole && IsWhole(value);
  }
  if (whole)
    return 0;
  if (largest >= 1)
    return 2;
  return std::min(MaxDecimals, 1 - static_cast<int>(std::floor(std::log10(largest))));
}

// A measure's value in the default locale, with group separators.
QString MeasureText(const QVariant& value, int decimals)
{
  if (!IsNumber(value))
    return ValueText(value);
  const QLocale locale;
  if (decimals == 0 && IsWholeNumberType(value))
    return value.metaType().id() == QMetaType::ULongLong ? locale.toString(value.toULongLong())
                                                         : locale.toString(value.toLongLong());
  const double number = value.toDouble();
  if (!std::isfinite(number))
    return locale.toString(number);
  // No "-0.00" for a value that rounds to nothing.
  const bool nothing = std::abs(number) < 0.5 * std::pow(10.0, -decimals);
  return locale.toString(nothing ? 0.0 : number, 'f', decimals);
}

// How the numbers of a value axis are written: grouped in the default locale, and from a
// million on in millions, billions or trillions with a suffix ("200M").
struct TTickFormat {
  double Unit = 1;
  QString Suffix;
  int Decimals = 0;

  TTickFormat(double minimum, double maximum, double step)
  {
    const double largest = std::max(std::abs(minimum), std::abs(maximum));
    static const std::pair<double, const char16_t*> Units[] = {{1e12, u"T"}, {1e9, u"B"}, {1e6, u"M"}};
    for (const auto& [unit, suffix] : Units) {
      if (largest >= unit) {
        Unit = unit;
        Suffix = QString::fromUtf16(suffix);
        break;
      }
    }
    Decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step / Unit) + 1e-9)));
  }

  QString Text(double value) const
  {
    if (value == 0 && !Suffix.isEmpty())
      return QLocale().toString(0);
    return QLocale().toString(value / Unit, 'f', Decimals) + Suffix;
  }
};

// A value axis from lo to hi widened to round steps (1, 2 or 5 times a power of ten).
struct TValueScale {
  double Minimum = 0;
  double Maximum = 1;
  double Step = 0.2;

  TValueScale(double lo, double hi)
  {
    if (lo == hi) {
      lo = std::min(lo, 0.0);
      hi = std::max(hi, 0.0);
      if (lo == hi)
        hi = 1;
    }
    const double rough = (hi - lo) / TickTarget;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double norm = rough / magnitude;
    Step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    Minimum = std::floor(lo / Step) * Step;
    Maximum = std::ceil(hi / Step) * Step;
  }

  double Position(double value) const { return (value - Minimum) / (Maximum - Minimum); }

  TSceneAxis Axis(const QString& title) const
  {
    TSceneAxis axis{true, false, title, Minimum, Maximum, {}};
    const TTickFormat format(Minimum, Maximum, Step);
    const auto count = static_cast<int>(std::llround((Maximum - Minimum) / Step));
    for (int i = 0; i <= count; ++i) {
      const double value = Minimum + i * Step;
      axis.Ticks.append({Position(value), format.Text(std::abs(value) < Step / 2 ? 0.0 : value)});
    }
    return axis;
  }
};

// Names in the order they first appear; a missing value is a name of its own, apart from an
// empty text.
struct TNames {
  QStringList Texts;
  QHash<QString, int> Indexes;
  int Null = -1;

  int Of(const QVariant& value)
  {
    if (value.isNull()) {
      if (Null < 0)
        Null = Append(NullCategoryText());
      return Null;
    }
    const QString text = ValueText(value);
    const auto found = Indexes.constFind(text);
    if (found != Indexes.cend())
      return *found;
    const int index = Append(text);
    Indexes.insert(text, index);
    return index;
  }

  int Append(const QString& text)
  {
    Texts.append(text);
    return static_cast<int>(Texts.size() - 1);
  }
};

// One line of a tip: "name: value", or the value alone without a name.
QString TipLine(const QString& name, const QString& value) { return name.isEmpty() ? value : name + u": "_s + value; }

QString Tip(const QString& category, const QString& line)
{
  return category.isEmpty() ? line : category + u'\n' + line;
}

// The data as categories by series: the first dimension names the categories; a second
// dimension names the series of the first measure, or else every measure is a series.
struct TSeriesTable {
  QStringList Categories;
  QStringList Series;
  bool SeriesFromDimension = false;
  // [series][category]; empty where the data has no value.
  QList<QList<std::optional<QVariant>>> Values;
  // Per series: the decimals of its measure.
  QList<int> Decimals;

  explicit TSeriesTable(const TChartData& data)
  {
    const auto dimensions = data.DimensionNames.size();
    SeriesFromDimension = dimensions >= 2;
    TNames categories;
    TNames series;
    if (!SeriesFromDimension)
      series.Texts = data.MeasureNames;
    Values.resize(series.Texts.size());
    for (const QVariantList& row : data.Rows) {
      const int category = dimensions > 0 ? categories.Of(row.at(0)) : categories.Of(QVariant(u""_s));
      if (SeriesFromDimension) {
        const int s = series.Of(row.at(1));
        Values.resize(series.Texts.size());
        Put(s, category, row.at(dimensions));
      } else {
        for (qsizetype m = 0; m < data.MeasureNames.size(); ++m)
          Put(static_cast<int>(m), category, row.at(dimensions + m));
      }
    }
    Categories = categories.Texts;
    Series = series.Texts;
    for (qsizetype s = 0; s < Series.size(); ++s)
      Decimals.append(MeasureDecimals(data.Rows, dimensions + (SeriesFromDimension ? 0 : s)));
  }

  void Put(int series, int category, const QVariant& value)
  {
    QList<std::optional<QVariant>>& line = Values[series];
    if (line.size() <= category)
      line.resize(category + 1);
    if (IsNumber(value))
      line[category] = value;
  }

  std::optional<QVariant> At(int series, int category) const
  {
    const auto& line = Values.at(series);
    return category < line.size() ? line.at(category) : std::nullopt;
  }

  double Number(int series, int category) const
  {
    const auto value = At(series, category);
    return value ? value->toDouble() : 0;
  }

  // The lowest and highest value, or of the stacks' negative and positive sums.
  std::pair<double, double> Range(bool stacked) const
  {
    double lo = 0;
    double hi = 0;
    for (int c = 0; c < Categories.size(); ++c) {
      double below = 0;
      double above = 0;
      for (int s = 0; s < Series.size(); ++s) {
        const double v = Number(s, c);
        if (stacked) {
          (v < 0 ? below : above) += v;
        } else {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      lo = std::min(lo, below);
      hi = std::max(hi, above);
    }
    return {lo, hi};
  }

  TSceneAxis CategoryAxis(const QString& title, bool fromTop) const
  {
    TSceneAxis axis{true, true, title, 0, 0, {}};
    const double band = 1.0 / Categories.size();
    for (int c = 0; c < Categories.size(); ++c)
      axis.Ticks.append({fromTop ? 1 - (c + 0.5) * band : (c + 0.5) * band, Categories.at(c)});
    return axis;
  }

  // A mark's value, text and tip: its category, then its series and value.
  void Describe(TSceneMark& mark, int series, int category, const QVariant& value) const
  {
    mark.Series = series;
    mark.Category = Categories.at(category);
    mark.Value = value;
    mark.Text = MeasureText(value, Decimals.at(series));
    mark.Tip = Tip(mark.Category, TipLine(Series.at(series), mark.Text));
    mark.ColourIndex = series;
  }

  // Each series has a colour; the legend names them when there is more than one series, or a
  // dimension names them.
  void AddLegend(TChartScene& scene, TSceneMarkKind symbol) const
  {
    scene.ColourNames = Series;
    if (Series.size() < 2 && !SeriesFromDimension)
      return;
    for (int s = 0; s < Series.size(); ++s)
      scene.Legend.append({Series.at(s), s, symbol});
  }
};

QString SingleMeasureTitle(const TChartData& data)
{
  return data.MeasureNames.size() == 1 ? data.MeasureNames.first() : QString();
}

void BuildBars(TChartScene& scene, const TChartData& data, bool horizontal, bool stacked)
{
  const TSeriesTable table(data);
  const auto [lo, hi] = table.Range(stacked);
  const TValueScale scale(lo, hi);
  const QString categoryTitle = data.DimensionNames.value(0);
  (horizontal ? scene.YAxis : scene.XAxis) = table.CategoryAxis(categoryTitle, horizontal);
  (horizontal ? scene.XAxis : scene.YAxis) = scale.Axis(SingleMeasureTitle(data));
  const double band = 1.0 / table.Categories.size();
  // The series each category has values of: side by side, a category's bars stand together in
  // the middle of its band, leaving no gap for a series it lacks, each as wide as the bars of the
  // category with the most series allow.
  QList<QList<int>> present(table.Categories.size());
  qsizetype most = 1;
  for (int c = 0; c < table.Categories.size(); ++c) {
    for (int s = 0; s < table.Series.size(); ++s)
      if (table.At(s, c))
        present[c].append(s);
    most = std::max(most, present.at(c).size());
  }
  const double width = stacked ? band * BandFill : band * BandFill / double(most);
  const double base = scale.Position(0);
  for (int c = 0; c < table.Categories.size(); ++c) {
    double above = 0;
    double below = 0;
    const double group = stacked ? width : width * double(present.at(c).size());
    for (qsizetype k = 0; k < present.at(c).size(); ++k) {
      const int s = present.at(c).at(k);
      const auto value = table.At(s, c);
      const double v = value->toDouble();
      double from = base;
      double to = scale.Position(v);
      if (stacked) {
        double& sum = v < 0 ? below : above;
        from = scale.Position(sum);
        sum += v;
        to = scale.Position(sum);
      }
      // Offset of the bar across its band: from the band's start, left to right or top down.
      const double across = (band - group) / 2 + (stacked ? 0 : double(k) * width);
      TSceneMark mark;
      mark.Kind = TSceneMarkKind::Bar;
      if (horizontal)
        mark.Rect = QRectF(std::min(from, to), 1 - c * band - across - width, std::abs(to - from), width);
      else
        mark.Rect = QRectF(c * band + across, std::min(from, to), width, std::abs(to - from));
      table.Describe(mark, s, c, *value);
      scene.Marks.append(mark);
    }
  }
  table.AddLegend(scene, TSceneMarkKind::Bar);
}

TSceneMark PointMark(const QPointF& at)
{
  TSceneMark mark;
  mark.Kind = TSceneMarkKind::Point;
  mark.Points = {at};
  return mark;
}

void BuildLinesOrAreas(TChartScene& scene, const TChartData& data, bool area, bool stacked)
{
  const TSeriesTable table(data);
  const auto [lo, hi] = table.Range(stacked);
  const TValueScale scale(lo, hi);
  scene.XAxis = table.CategoryAxis(data.DimensionNames.value(0), false);
  scene.YAxis = scale.Axis(SingleMeasureTitle(data));
  const double band = 1.0 / table.Categories.size();
  QList<double> lower(table.Categories.size(), 0.0);
  for (int s = 0; s < table.Series.size(); ++s) {
    TSceneMark outline;
    outline.Kind = area ? TSceneMarkKind::Area : TSceneMarkKind::Line;
    outline.Series = s;
    outline.Text = table.Series.at(s);
    outline.ColourIndex = s;
    QList<QPointF> bottom;
    QList<TSceneMark> points;
    for (int c = 0; c < table.Categories.size(); ++c) {
      const auto value = table.At(s, c);
      // A line skips what is missing; an area needs a height everywhere and takes zero.
      if (!value && !area)
        continue;
      const double x = (c + 0.5) * band;
      const double start = stacked ? lower[c] : 0;
      const double end = start + (value ? value->toDouble() : 0);
      outline.Points.append({x, scale.Position(end)});
      bottom.prepend({x, scale.Position(start)});
      if (stacked)
        lower[c] = end;
      if (value) {
        points.append(PointMark(outline.Points.last()));
        table.Describe(points.last(), s, c, *value);
      }
    }
    if (area)
      outline.Points += bottom;
    // The outline first, so that its points are drawn over it.
    scene.Marks.append(outline);
    scene.Marks += points;
  }
  table.AddLegend(scene, area ? TSceneMarkKind::Area : TSceneMarkKind::Line);
}

void BuildSlices(TChartScene& scene, const TChartData& data, bool donut)
{
  const auto dimensions = data.DimensionNames.size();
  double total = 0;
  for (const QVariantList& row : data.Rows)
    total += std::max(0.0, row.at(dimensions).toDouble());
  if (total <= 0) {
    scene.Drawable = false;
    scene.Message = u"No data."_s;
    return;
  }
  const int decimals = MeasureDecimals(data.Rows, dimensions);
  const QString measure = data.MeasureNames.first();
  // From twelve o'clock, clockwise; a slice's share of the whole is its text.
  double angle = 90;
  for (const QVariantList& row : data.Rows) {
    const QVariant value = row.at(dimensions);
    const double share = value.toDouble() / total;
    if (!IsNumber(value) || share <= 0)
      continue;
    TSceneMark mark;
    mark.Kind = TSceneMarkKind::Slice;
    mark.StartAngle = angle;
    mark.SpanAngle = -share * 360;
    mark.InnerRadius = donut ? DonutHole : 0;
    mark.OuterRadius = 1;
    mark.Series = 0;
    mark.Category = dimensions > 0 ? CategoryText(row.at(0)) : QString();
    mark.Value = value;
    mark.Text = QLocale().toString(share * 100, 'f', 1) + u'%';
    mark.Tip = Tip(mark.Category, TipLine(measure, MeasureText(value, decimals)) + u" ("_s + mark.Text + u')');
    mark.ColourIndex = static_cast<int32_t>(scene.ColourNames.size());
    scene.ColourNames.append(mark.Category);
    angle += mark.SpanAngle;
    scene.Marks.append(mark);
    scene.Legend.append({mark.Category, mark.ColourIndex, TSceneMarkKind::Slice});
  }
}

void BuildScatter(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  if (data.MeasureNames.size() < 2) {
    scene.Drawable = false;
    scene.Message = u"A scatter chart needs two measures."_s;
    return;
  }
  const auto plotted = [&](const QVariantList& row) {
    return IsNumber(row.at(dimensions)) && IsNumber(row.at(dimensions + 1));
  };
  double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
  bool first = true;
  for (const QVariantList& row : data.Rows) {
    if (!plotted(row))
      continue;
    const double x = row.at(dimensions).toDouble();
    const double y = row.at(dimensions + 1).toDouble();
    xLo = first ? x : std::min(xLo, x);
    xHi = first ? x : std::max(xHi, x);
    yLo = first ? y : std::min(yLo, y);
    yHi = first ? y : std::max(yHi, y);
    first = false;
  }
  const TValueScale xScale(xLo, xHi);
  const TValueScale yScale(yLo, yHi);
  const QString xName = data.MeasureNames.at(0);
  const QString yName = data.MeasureNames.at(1);
  scene.XAxis = xScale.Axis(xName);
  scene.YAxis = yScale.Axis(yName);
  const int xDecimals = MeasureDecimals(data.Rows, dimensions);
  const int yDecimals = MeasureDecimals(data.Rows, dimensions + 1);
  TNames series;
  if (dimensions < 2)
    series.Append(yName);
  for (const QVariantList& row : data.Rows) {
    if (!plotted(row))
      continue;
    const int s = dimensions >= 2 ? series.Of(row.at(1)) : 0;
    TSceneMark mark = PointMark(
      QPointF(xScale.Position(row.at(dimensions).toDouble()), yScale.Position(row.at(dimensions + 1).toDouble())));
    mark.Series = s;
    mark.Category = dimensions > 0 ? CategoryText(row.at(0)) : QString();
    mark.Value = row.at(dimensions + 1);
    mark.XValue = row.at(dimensions);
    mark.Text = MeasureText(mark.Value, yDecimals);
    QString lines = TipLine(xName, MeasureText(mark.XValue, xDecimals)) + u'\n' + TipLine(yName, mark.Text);
    if (dimensions >= 2)
      lines.prepend(series.Texts.at(s) + u'\n');
    mark.Tip = Tip(mark.Category, lines);
    mark.ColourIndex = s;
    scene.Marks.append(mark);
  }
  scene.ColourNames = series.Texts;
  if (dimensions >= 2) {
    for (int s = 0; s < series.Texts.size(); ++s)
      scene.Legend.append({series.Texts.at(s), s, TSceneMarkKind::Point});
  }
}

void BuildValue(TChartScene& scene, const TChartData& data)
{
  const auto column = data.DimensionNames.size();
  const QVariant value = data.Rows.first().at(column);
  TSceneMark mark;
  mark.Kind = TSceneMarkKind::Text;
  mark.Rect = QRectF(0, 0, 1, 1);
  mark.Series = 0;
  mark.Value = value;
  mark.Text = MeasureText(value, MeasureDecimals(data.Rows, column));
  scene.Marks.append(mark);
  scene.Labels.append({QPointF(0.5, 0.15), data.MeasureNames.first()});
  scene.ColourNames = {data.MeasureNames.first()};
}

// A cell of a table of rows × columns cells, row 0 being the header.
void AppendCell(TChartScene& scene, QSize cells, int row, int column, const QVariant& value, const QString& text)
{
  const double width = 1.0 / cells.width();
  const double height = 1.0 / cells.height();
  TSceneMark mark;
  mark.Kind = TSceneMarkKind::Cell;
  mark.Rect = QRectF(column * width, 1 - (row + 1) * height, width, height);
  mark.Row = row;
  mark.Column = column;
  mark.Value = value;
  mark.Text = text;
  scene.Marks.append(mark);
}

void BuildTable(TChartScene& scene, const TChartData& data)
{
  const QStringList headers = data.DimensionNames + data.MeasureNames;
  const auto dimensions = data.DimensionNames.size();
  QList<int> decimals;
  for (qsizetype c = 0; c < headers.size(); ++c)
    decimals.append(c < dimensions ? 0 : MeasureDecimals(data.Rows, c));
  const QSize cells(int(headers.size()), int(data.Rows.size()) + 1);
  const auto cell = [&](int row, int column, const QVariant& value, const QString& text) {
    AppendCell(scene, cells, row, column, value, text);
  };
  for (int c = 0; c < headers.size(); ++c)
    cell(0, c, QVariant(), headers.at(c));
  for (int r = 0; r < data.Rows.size(); ++r) {
    for (int c = 0; c < headers.size(); ++c) {
      const QVariant& value = data.Rows.at(r).at(c);
      cell(r + 1, c, value, c < dimensions ? CategoryText(value) : MeasureText(value, decimals.at(c)));
    }
  }
}

// Gives every colour index the one of its name.
void ApplyNamedColours(TChartScene& scene)
{
  const QList<int32_t> indexes = ChartColourIndexes(scene.ColourNames);
  const auto mapped = [&](int32_t index) { return index >= 0 && index < indexes.size() ? indexes.at(index) : index; };
  for (TSceneMark& mark : scene.Marks)
    mark.ColourIndex = mapped(mark.ColourIndex);
  for (TSceneLegendEntry& entry : scene.Legend)
    entry.ColourIndex = mapped(entry.ColourIndex);
  for (int32_t& index : scene.ColourIndexes)
    index = mapped(index);
}

// The dimensions drawn across: those the data marks so, else for a heat map the last of two.
qsizetype AcrossCount(const TChartData& data, bool heatMap)
{
  if (data.AcrossDimensions > 0)
    return std::min(data.AcrossDimensions, data.DimensionNames.size());
  return heatMap && data.DimensionNames.size() >= 2 ? 1 : 0;
}

// The texts of the dimensions from..to of a row, joined; a missing one reads "(Null)".
QString KeyOf(const QVariantList& row, qsizetype from, qsizetype to)
{
  QStringList texts;
  for (qsizetype d = from; d < to; ++d)
    texts.append(CategoryText(row.at(d)));
  return texts.join(u" / "_s);
}

void BuildHeatMap(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  const qsizetype across = AcrossCount(data, true);
  TNames rows;
  TNames columns;
  struct TTile {
    int Row;
    int Column;
    QVariant Value;
  };
  QList<TTile> tiles;
  double lo = 0;
  double hi = 0;
  for (const QVariantList& row : data.Rows) {
    const QVariant value = row.at(dimensions);
    const int r = rows.Of(KeyOf(row, 0, dimensions - across));
    const int c = columns.Of(across > 0 ? KeyOf(row, dimensions - across, dimensions) : data.MeasureNames.first());
    if (!IsNumber(value))
      continue;
    const double v = value.toDouble();
    lo = tiles.isEmpty() ? v : std::min(lo, v);
    hi = tiles.isEmpty() ? v : std::max(hi, v);
    tiles.append({r, c, value});
  }
  const double width = 1.0 / columns.Texts.size();
  const double height = 1.0 / rows.Texts.size();
  const QString measure = data.MeasureNames.first();
  const int decimals = MeasureDecimals(data.Rows, dimensions);
  scene.XAxis = {true, true, across > 0 ? data.DimensionNames.mid(dimensions - across).join(u" / "_s) : QString(),
                 0,    0,    {}};
  for (int c = 0; c < columns.Texts.size(); ++c)
    scene.XAxis.Ticks.append({(c + 0.5) * width, columns.Texts.at(c)});
  scene.YAxis = {true, true, data.DimensionNames.mid(0, dimensions - across).join(u" / "_s), 0, 0, {}};
  for (int r = 0; r < rows.Texts.size(); ++r)
    scene.YAxis.Ticks.append({1 - (r + 0.5) * height, rows.Texts.at(r)});
  for (const TTile& tile : tiles) {
    TSceneMark mark;
    mark.Kind = TSceneMarkKind::Tile;
    mark.Rect = QRectF(tile.Column * width, 1 - (tile.Row + 1) * height, width, height);
    mark.Series = tile.Column;
    mark.Category = rows.Texts.at(tile.Row);
    mark.Value = tile.Value;
    mark.Text = MeasureText(tile.Value, decimals);
    const QString column = across > 0 ? columns.Texts.at(tile.Column) : QString();
    mark.Tip = Tip(mark.Category, (column.isEmpty() ? QString() : column + u'\n') + TipLine(measure, mark.Text));
    mark.Intensity = hi > lo ? (tile.Value.toDouble() - lo) / (hi - lo) : 1;
    scene.Marks.append(mark);
  }
  // The tiles are shades of the measure's colour.
  scene.ColourNames = {measure};
}

void BuildPivotTable(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  const auto measures = data.MeasureNames.size();
  const qsizetype across = AcrossCount(data, false);
  const qsizetype down = dimensions - across;
  TNames rowKeys;
  TNames columnKeys;
  QList<QVariantList> rowLabels;
  std::map<std::pair<int, int>, QVariantList> values; // (row, column key) to the measures
  for (const QVariantList& row : data.Rows) {
    const auto before = rowKeys.Texts.size();
    const int r = rowKeys.Of(KeyOf(row, 0, down));
    if (rowKeys.Texts.size() > before)
      rowLabels.append(row.mid(0, down));
    const int c = columnKeys.Of(KeyOf(row, down, dimensions));
    values[{r, c}] = row.mid(dimensions);
  }
  QStringList headers = data.DimensionNames.mid(0, down);
  for (const QString& key : columnKeys.Texts) {
    for (const QString& measure : data.MeasureNames)
      headers.append(across == 0 ? measure : measures == 1 ? key : key + u" / "_s + measure);
  }
  QList<int> decimals;
  for (qsizetype m = 0; m < measures; ++m)
    decimals.append(MeasureDecimals(data.Rows, dimensions + m));
  const QSize cells(int(headers.size()), int(rowKeys.Texts.size()) + 1);
  for (int c = 0; c < headers.size(); ++c)
    AppendCell(scene, cells, 0, c, QVariant(), headers.at(c));
  for (int r = 0; r < rowKeys.Texts.size(); ++r) {
    for (int d = 0; d < down; ++d)
      AppendCell(scene, cells, r + 1, d, rowLabels.at(r).at(d), CategoryText(rowLabels.at(r).at(d)));
    for (int k = 0; k < columnKeys.Texts.size(); ++k) {
      const auto found = values.find({r, k});
      for (int m = 0; m < measures; ++m) {
        const QVariant value = found == values.end() ? QVariant() : found->second.at(m);
        AppendCell(scene, cells, r + 1, int(down + k * measures + m), value, MeasureText(value, decimals.at(m)));
      }
    }
  }
}

// The data with only the given measures, in that order.
TChartData WithMeasures(const TChartData& data, const QList<qsizetype>& measures)
{
  TChartData part;
  part.DimensionNames = data.DimensionNames;
  const auto dimensions = data.DimensionNames.size();
  for (const qsizetype m : measures)
    part.MeasureNames.append(data.MeasureNames.at(m));
  for (const QVariantList& row : data.Rows) {
    QVariantList kept = row.mid(0, dimensions);
    for (const qsizetype m : measures)
      kept.append(row.at(dimensions + m));
    part.Rows.append(kept);
  }
  return part;
}

// Bars of the measures on the value shelf, and over them a line of each measure on the line
// shelf against a value axis of their own on the right. With no measure on the line shelf the
// last of several measures is the line, so that a chart switched to this type shows its bars
// and a line; a single measure draws as bars. With a series dimension each of its values has
// its bars; the data's line rows then give each line measure one line over every series, a point
// per category of the bars (without them each series has its line, named after the series and the
// line's measure).
void BuildBarsAndLines(TChartScene& scene, const TChartData& data, bool stacked)
{
  QList<qsizetype> bars;
  QList<qsizetype> lines;
  for (qsizetype m = 0; m < data.MeasureNames.size(); ++m)
    (data.LineMeasures.contains(m) ? lines : bars).append(m);
  if (lines.isEmpty() && bars.size() > 1)
    lines.append(bars.takeLast());
  if (lines.isEmpty()) {
    BuildBars(scene, data, false, stacked);
    // A single measure leaves nothing to draw as the line: the chart says so instead of showing
    // plain bars as if they were all its type draws.
    if (bars.size() == 1 && scene.Drawable)
      scene.Note = LocaliseText(u"No line: a bar and line chart draws its second measure as the line."_s);
    return;
  }
  if (bars.isEmpty()) {
    BuildLinesOrAreas(scene, data, false, false);
    return;
  }
  const TChartData barData = WithMeasures(data, bars);
  BuildBars(scene, barData, false, stacked);
  // The bars' categories, in the order of their axis.
  const QStringList categories = TSeriesTable(barData).Categories;
  TChartData lineData = WithMeasures(data, lines);
  if (data.LineRows) {
    // A line per measure over every series, its values read per category.
    lineData.DimensionNames = data.DimensionNames.mid(0, 1);
    lineData.Rows = *data.LineRows;
  }
  const TSeriesTable table(lineData);
  const auto [lo, hi] = table.Range(false);
  const TValueScale scale(lo, hi);
  scene.SecondYAxis = scale.Axis(SingleMeasureTitle(lineData));
  const auto barSeries = static_cast<int32_t>(scene.ColourNames.size());
  scene.Legend.clear();
  for (int32_t s = 0; s < barSeries; ++s)
    scene.Legend.append({scene.ColourNames.at(s), s, TSceneMarkKind::Bar});
  const double band = 1.0 / categories.size();
  for (int s = 0; s < table.Series.size(); ++s) {
    const int32_t colour = barSeries + s;
    const QString name = table.SeriesFromDimension ? table.Series.at(s) + u" / "_s + lineData.MeasureNames.first()
                                                   : table.Series.at(s);
    TSceneMark outline;
    outline.Kind = TSceneMarkKind::Line;
    outline.Series = colour;
    outline.Text = name;
    outline.ColourIndex = colour;
    outline.SecondAxis = true;
    // The line runs along the bars' categories from one to its neighbour: a category the series
    // has no value for breaks it, so that it never joins categories that stand apart.
    QList<TSceneMark> runs;
    QList<TSceneMark> points;
    for (int c = 0; c < categories.size(); ++c) {
      const int at = int(table.Categories.indexOf(categories.at(c)));
      const auto value = at >= 0 ? table.At(s, at) : std::nullopt;
      if (!value) {
        runs.append(outline);
        outline.Points.clear();
        continue;
      }
      outline.Points.append({(c + 0.5) * band, scale.Position(value->toDouble())});
      TSceneMark point = PointMark(outline.Points.last());
      table.Describe(point, s, at, *value);
      point.Series = colour;
      point.ColourIndex = colour;
      point.SecondAxis = true;
      point.Tip = Tip(point.Category, TipLine(name, point.Text));
      points.append(point);
    }
    runs.append(outline);
    // A value between two gaps stands as its point alone.
    for (const TSceneMark& run : runs)
      if (run.Points.size() >= 2)
        scene.Marks.append(run);
    scene.Marks += points;
    scene.ColourNames.append(name);
    scene.Legend.append({name, colour, TSceneMarkKind::Line});
  }
}

bool AllWholeNumbers(const QList<QVariantList>& rows, qsizetype column)
{
  return std::all_of(rows.cbegin(), rows.cend(), [column](const QVariantList& row) {
    return !IsNumber(row.at(column)) || IsWholeNumberType(row.at(column));
  });
}

// A bar per category floating from the running total before it to the one after it, rising bars
// in the first colour and falling ones in the second, and a last bar of the total from zero.
void BuildWaterfall(TChartScene& scene, const TChartData& data)
{
  enum : int32_t { Rising, Falling, Whole };
  struct TStep {
    QString Category;
    QVariant Value;
    double From = 0;
    double To = 0;
    int32_t Kind = Rising;
  };
  const auto dimensions = data.DimensionNames.size();
  QList<TStep> steps;
  double total = 0;
  double lo = 0;
  double hi = 0;
  for (const QVariantList& row : data.Rows) {
    const QVariant value = row.at(dimensions);
    if (!IsNumber(value))
      continue;
    const double from = total;
    total += value.toDouble();
    steps.append({KeyOf(row, 0, dimensions), value, from, total, total < from ? Falling : Rising});
    lo = std::min(lo, total);
    hi = std::max(hi, total);
  }
  if (steps.isEmpty()) {
    scene.Drawable = false;
    scene.Message = u"No data."_s;
    return;
  }
  const QVariant whole = AllWholeNumbers(data.Rows, dimensions) ? QVariant(qlonglong(std::llround(total))) : total;
  steps.append({LocaliseText(u"Total"_s), whole, 0, total, Whole});
  const QString measure = data.MeasureNames.first();
  const int decimals = MeasureDecimals(data.Rows, dimensions);
  const TValueScale scale(lo, hi);
  scene.XAxis = {true, true, data.DimensionNames.join(u" / "_s), 0, 0, {}};
  scene.YAxis = scale.Axis(measure);
  scene.ColourNames = {LocaliseText(u"Increase"_s), LocaliseText(u"Decrease"_s), LocaliseText(u"Total"_s)};
  const double band = 1.0 / steps.size();
  QList<bool> used(scene.ColourNames.size(), false);
  for (int c = 0; c < steps.size(); ++c) {
    const TStep& step = steps.at(c);
    scene.XAxis.Ticks.append({(c + 0.5) * band, step.Category});
    const double from = scale.Position(step.From);
    const double to = scale.Position(step.To);
    TSceneMark mark;
    mark.Kind = TSceneMarkKind::Bar;
    mark.Rect = QRectF(c * band + band * (1 - BandFill) / 2, std::min(from, to), band * BandFill, std::abs(to - from));
    mark.Series = step.Kind;
    mark.Category = step.Category;
    mark.Value = step.Value;
    mark.Text = MeasureText(step.Value, decimals);
    QString lines = TipLine(measure, mark.Text);
    if (step.Kind != Whole)
      lines += u'\n' + TipLine(LocaliseText(u"Running total"_s), MeasureText(step.To, decimals));
    mark.Tip = Tip(mark.Category, lines);
    mark.ColourIndex = step.Kind;
    used[step.Kind] = true;
    scene.Marks.append(mark);
  }
  for (int32_t kind = Rising; kind <= Whole; ++kind)
    if (used.at(kind))
      scene.Legend.append({scene.ColourNames.at(kind), kind, TSceneMarkKind::Bar});
}

// Horizontal bars of two measures mirrored about a centre line, the first measure's to the left
// and the second's to the right, over a value axis that reads outwards from zero on both sides.
// Each side has a scale of its own: two measures of very different size (a quantity beside an
// amount) both fill their halves.
void BuildTornado(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  const int sides = static_cast<int>(std::min<qsizetype>(2, data.MeasureNames.size()));
  TNames categories;
  QList<std::array<std::optional<QVariant>, 2>> values;
  std::array<double, 2> largest{0, 0};
  for (const QVariantList& row : data.Rows) {
    const int c = categories.Of(KeyOf(row, 0, dimensions));
    if (values.size() <= c)
      values.resize(c + 1);
    for (int m = 0; m < sides; ++m) {
      const QVariant& value = row.at(dimensions + m);
      if (!IsNumber(value))
        continue;
      values[c][m] = value;
      largest.at(size_t(m)) = std::max(largest.at(size_t(m)), std::abs(value.toDouble()));
    }
  }
  // The left half's scale and the right's; a single measure reads to the right, over a left half
  // of the same scale.
  const bool mirrored = sides == 2;
  const std::array<TValueScale, 2> halves{TValueScale(0, largest[0]), TValueScale(0, largest[mirrored ? 1 : 0])};
  // Where a value stands on a half: the left runs from the centre to 0, the right to 1.
  const auto position = [&halves](bool left, double value) {
    return left ? 0.5 - value / (2 * halves[0].Maximum) : 0.5 + value / (2 * halves[1].Maximum);
  };
  // The value axis names the measure of each half, left to right.
  scene.XAxis = {true, false, data.MeasureNames.mid(0, sides).join(u" / "_s), -halves[0].Maximum, halves[1].Maximum,
                 {}};
  for (const bool left : {true, false}) {
    const TValueScale& half = halves.at(left ? 0 : 1);
    const TTickFormat format(0, half.Maximum, half.Step);
    const auto steps = static_cast<int>(std::llround(half.Maximum / half.Step));
    // The centre's zero once, with the right half.
    for (int i = left ? steps : 0; left ? i >= 1 : i <= steps; i += left ? -1 : 1)
      scene.XAxis.Ticks.append({position(left, i * half.Step), format.Text(i * half.Step)});
  }
  const int count = static_cast<int>(categories.Texts.size());
  const double band = 1.0 / count;
  scene.YAxis = {true, true, data.DimensionNames.join(u" / "_s), 0, 0, {}};
  for (int c = 0; c < count; ++c)
    scene.YAxis.Ticks.append({1 - (c + 0.5) * band, categories.Texts.at(c)});
  QList<int> decimals;
  for (int m = 0; m < sides; ++m)
    decimals.append(MeasureDecimals(data.Rows, dimensions + m));
  for (int c = 0; c < count; ++c) {
    for (int m = 0; m < sides; ++m) {
      const auto& value = values.at(c).at(m);
      if (!value)
        continue;
      const double v = value->toDouble();
      const bool left = mirrored && m == 0;
      const double from = position(left, 0);
      const double to = position(left, v);
      TSceneMark mark;
      mark.Kind = TSceneMarkKind::Bar;
      mark.Rect = QRectF(std::min(from, to), 1 - (c + 1) * band + band * (1 - BandFill) / 2, std::abs(to - from),
                         band * BandFill);
      mark.Series = m;
      mark.Category = categories.Texts.at(c);
      mark.Value = *value;
      mark.Text = MeasureText(*value, decimals.at(m));
      mark.Tip = Tip(mark.Category, TipLine(data.MeasureNames.at(m), mark.Text));
      mark.ColourIndex = m;
      scene.Marks.append(mark);
    }
  }
  scene.ColourNames = data.MeasureNames.mid(0, sides);
  for (int m = 0; m < sides; ++m)
    scene.Legend.append({scene.ColourNames.at(m), m, TSceneMarkKind::Bar});
  // A single measure leaves the left half empty: the chart says why instead of looking half drawn.
  if (!mirrored && !scene.Marks.isEmpty())
    scene.Note = LocaliseText(u"One side only: a tornado chart mirrors a second measure against the first."_s);
}

// A tree map lays its rectangles out in a box this many times wider than high, the shape of the
// usual chart's plot, so that they come out nearly square when drawn.
constexpr double TreeMapAspect = 1.6;

// A category of a tree map: its total, its value when it has no categories below it, and its
// place among the colours (that of the category of the first dimension it lies in).
struct TTreeNode {
  QString Name;
  double Size = 0;
  QVariant Value;
  QStringList Path;
  int32_t Colour = 0;
  std::vector<TTreeNode> Children;
  QHash<QString, size_t> Index;

  TTreeNode& Child(const QString& name, int32_t colour)
  {
    const auto found = Index.constFind(name);
    if (found != Index.cend())
      return Children[*found];
    Index.insert(name, Children.size());
    Children.push_back({name, 0, {}, Path + QStringList{name}, colour, {}, {}});
    return Children.back();
  }
};

// The worst ratio of long side to short side in a row of areas laid along a side.
double WorstRatio(double sum, double smallest, double largest, double side)
{
  const double side2 = side * side;
  return std::max(side2 * largest / (sum * sum), sum * sum / (side2 * smallest));
}

// Squarified tiling: the sizes, largest first, fill box in rows along its shorter side, a row
// taking more rectangles while that keeps them closer to squares.
QList<QRectF> Squarify(const QList<double>& sizes, QRectF box)
{
  QList<QRectF> boxes;
  const double total = std::accumulate(sizes.cbegin(), sizes.cend(), 0.0);
  if (total <= 0)
    return boxes;
  const double scale = box.width() * box.height() / total;
  qsizetype next = 0;
  while (next < sizes.size()) {
    const double side = std::min(box.width(), box.height());
    double sum = sizes.at(next) * scale;
    double smallest = sum;
    double largest = sum;
    double worst = WorstRatio(sum, smallest, largest, side);
    qsizetype end = next + 1;
    while (end < sizes.size()) {
      const double area = sizes.at(end) * scale;
      const double ratio = WorstRatio(sum + area, std::min(smallest, area), std::max(largest, area), side);
      if (ratio > worst)
        break;
      sum += area;
      smallest = std::min(smallest, area);
      largest = std::max(largest, area);
      worst = ratio;
      ++end;
    }
    const bool column = box.width() >= box.height();
    const double thickness = sum / (column ? box.height() : box.width());
    double along = column ? box.top() : box.left();
    for (qsizetype i = next; i < end; ++i) {
      const double length = sizes.at(i) * scale / thickness;
      boxes.append(column ? QRectF(box.left(), along, thickness, length) : QRectF(along, box.top(), length, thickness));
      along += length;
    }
    if (column)
      box.setLeft(box.left() + thickness);
    else
      box.setTop(box.top() + thickness);
    next = end;
  }
  return boxes;
}

// The leaves under node with their boxes (x across, y down, in a TreeMapAspect by 1 box).
void LayOutTree(const TTreeNode& node, const QRectF& box, QList<std::pair<const TTreeNode*, QRectF>>& leaves)
{
  QList<const TTreeNode*> children;
  for (const TTreeNode& child : node.Children)
    children.append(&child);
  std::stable_sort(children.begin(), children.end(),
                   [](const TTreeNode* a, const TTreeNode* b) { return a->Size > b->Size; });
  QList<double> sizes;
  for (const TTreeNode* child : children)
    sizes.append(child->Size);
  const QList<QRectF> boxes = Squarify(sizes, box);
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    if (children.at(i)->Children.empty())
      leaves.append({children.at(i), boxes.at(i)});
    else
      LayOutTree(*children.at(i), boxes.at(i), leaves);
  }
}

// Nested rectangles, one per group of the dimensions, sized by the first measure; the groups
// of the first dimension give the colours. Values that are not above zero take no room.
void BuildTreeMap(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  const QString measure = data.MeasureNames.first();
  TTreeNode root;
  for (const QVariantList& row : data.Rows) {
    const QVariant value = row.at(dimensions);
    if (!IsNumber(value) || value.toDouble() <= 0)
      continue;
    root.Size += value.toDouble();
    TTreeNode* node = &root;
    const QString top = dimensions > 0 ? CategoryText(row.at(0)) : measure;
    const auto colour = static_cast<int32_t>(root.Index.contains(top) ? root.Index.value(top) : root.Children.size());
    for (qsizetype d = 0; d < std::max<qsizetype>(1, dimensions); ++d) {
      node = &node->Child(d == 0 ? top : CategoryText(row.at(d)), colour);
      node->Size += value.toDouble();
    }
    node->Value = value;
  }
  if (root.Children.empty()) {
    scene.Drawable = false;
    scene.Message = u"No data."_s;
    return;
  }
  QList<std::pair<const TTreeNode*, QRectF>> leaves;
  LayOutTree(root, QRectF(0, 0, TreeMapAspect, 1), leaves);
  const int decimals = MeasureDecimals(data.Rows, dimensions);
  for (const auto& [leaf, box] : leaves) {
    TSceneMark mark;
    mark.Kind = TSceneMarkKind::Block;
    // Top down as laid out, bottom up in plot space.
    mark.Rect = QRectF(box.left() / TreeMapAspect, std::max(0.0, 1 - box.bottom()), box.width() / TreeMapAspect,
                       box.height());
    mark.Series = leaf->Colour;
    mark.Category = leaf->Path.join(u" / "_s);
    mark.Value = leaf->Value;
    const QString text = MeasureText(leaf->Value, decimals);
    mark.Text = leaf->Name + u'\n' + text;
    mark.Tip = Tip(mark.Category, TipLine(measure, text));
    mark.ColourIndex = leaf->Colour;
    scene.Marks.append(mark);
  }
  for (const TTreeNode& group : root.Children)
    scene.ColourNames.append(group.Name);
  // With one dimension each rectangle names itself; with more, the legend names the groups.
  if (dimensions >= 2) {
    for (int32_t g = 0; g < scene.ColourNames.size(); ++g)
      scene.Legend.append({scene.ColourNames.at(g), g, TSceneMarkKind::Bar});
  }
}

// A trend: the value of the last category large above, the line of every category's value below
// it, over the plot's lower part, with a category axis and a value axis as a line chart has.
constexpr double TrendTextBottom = 0.55;
constexpr double TrendCaption = 0.49;
constexpr double TrendLineTop = 0.42;

// The trend's line over the values minimum to maximum, which take the plot's lower part: the
// value axis has its ticks, line and title there, under the large value, at a scale that runs on
// above, so that a position along it still reads as its value. decimals: those of the ticks (-1:
// as the steps need).
void SpanTrendLine(TChartScene& scene, double minimum, double maximum, int decimals)
{
  const TValueScale steps(minimum, maximum);
  TTickFormat format(minimum, maximum, steps.Step);
  if (decimals >= 0)
    format.Decimals = decimals;
  const double top = minimum + (maximum - minimum) / TrendLineTop;
  TSceneAxis axis{true, false, scene.YAxis.Title, minimum, top, {}, TrendLineTop};
  const auto position = [&](double value) {
    return std::clamp((value - minimum) / (top - minimum), 0.0, TrendLineTop);
  };
  const auto first = static_cast<int64_t>(std::ceil(minimum / steps.Step - 1e-9));
  const auto last = static_cast<int64_t>(std::floor(maximum / steps.Step + 1e-9));
  for (int64_t i = first; i <= last; ++i) {
    const double value = double(i) * steps.Step;
    axis.Ticks.append({position(value), format.Text(std::abs(value) < steps.Step / 2 ? 0.0 : value)});
  }
  scene.YAxis = axis;
  QList<QPointF> line;
  for (TSceneMark& mark : scene.Marks) {
    if (mark.Kind != TSceneMarkKind::Point)
      continue;
    mark.Points.first().setY(position(mark.Value.toDouble()));
    line.append(mark.Points.first());
  }
  for (TSceneMark& mark : scene.Marks)
    if (mark.Kind == TSceneMarkKind::Line)
      mark.Points = line;
}

void BuildTrend(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  QList<std::pair<QString, QVariant>> values;
  for (const QVariantList& row : data.Rows)
    if (IsNumber(row.at(dimensions)))
      values.append({KeyOf(row, 0, dimensions), row.at(dimensions)});
  if (values.isEmpty()) {
    scene.Drawable = false;
    scene.Message = u"No data."_s;
    return;
  }
  const QString measure = data.MeasureNames.first();
  const int decimals = MeasureDecimals(data.Rows, dimensions);
  const auto [lowest, highest] = std::minmax_element(values.cbegin(), values.cend(), [](const auto& a, const auto& b) {
    return a.second.toDouble() < b.second.toDouble();
  });
  const auto& [lastCategory, last] = values.last();
  TSceneMark value;
  value.Kind = TSceneMarkKind::Text;
  value.Rect = QRectF(0, TrendTextBottom, 1, 1 - TrendTextBottom);
  value.Series = 0;
  value.Category = lastCategory;
  value.Value = last;
  value.Text = MeasureText(last, decimals);
  value.Tip = Tip(lastCategory, TipLine(measure, value.Text));
  scene.Marks.append(value);
  scene.Labels.append(
    {QPointF(0.5, TrendCaption), lastCategory.isEmpty() ? measure : measure + u" ("_s + lastCategory + u')'});
  const auto count = values.size();
  const double band = 1.0 / double(count);
  scene.XAxis = {true, true, data.DimensionNames.join(u" / "_s), 0, 0, {}};
  TSceneMark line;
  line.Kind = TSceneMarkKind::Line;
  line.Series = 0;
  line.Text = measure;
  QList<TSceneMark> points;
  for (qsizetype c = 0; c < count; ++c) {
    const double x = (double(c) + 0.5) * band;
    scene.XAxis.Ticks.append({x, values.at(c).first});
    TSceneMark point = PointMark({x, 0});
    point.Series = 0;
    point.Category = values.at(c).first;
    point.Value = values.at(c).second;
    point.Text = MeasureText(point.Value, decimals);
    point.Tip = Tip(point.Category, TipLine(measure, point.Text));
    points.append(point);
  }
  scene.Marks.append(line);
  scene.Marks += points;
  scene.ColourNames = {measure};
  scene.YAxis.Title = measure;
  const TValueScale scale(lowest->second.toDouble(), highest->second.toDouble());
  SpanTrendLine(scene, scale.Minimum, scale.Maximum, -1);
}

// A gauge's dial: three quarters of a ring, from the lower left round the top to the lower right.
constexpr double DialStart = 225;
constexpr double DialSpan = -270;
constexpr double DialInner = 0.62;
constexpr double DialOuter = 0.85;

// Gives a gauge the range minimum..maximum: its axis names the two ends, and its dial shows
// where its value lies between them.
void RangeDial(TChartScene& scene, double minimum, double maximum)
{
  const TValueScale steps(minimum, maximum);
  const TTickFormat format(minimum, maximum, steps.Step);
  scene.XAxis = {false, false, scene.XAxis.Title, minimum, maximum, {{0, format.Text(minimum)}, {1, format.Text(maximum)}}};
  for (TSceneMark& mark : scene.Marks) {
    if (mark.Kind != TSceneMarkKind::Dial)
      continue;
    mark.Intensity = std::clamp((mark.Value.toDouble() - minimum) / (maximum - minimum), 0.0, 1.0);
    mark.Tip = mark.Tip.section(u'\n', 0, 0) + u'\n' +
               TipLine(LocaliseText(u"Range"_s), format.Text(minimum) + u" – "_s + format.Text(maximum));
  }
}

void BuildGauge(TChartScene& scene, const TChartData& data)
{
  const auto column = data.DimensionNames.size();
  const QVariant value = data.Rows.first().at(column);
  if (!IsNumber(value)) {
    scene.Drawable = false;
    scene.Message = u"No data."_s;
    return;
  }
  const QString measure = data.MeasureNames.first();
  TSceneMark dial;
  dial.Kind = TSceneMarkKind::Dial;
  dial.StartAngle = DialStart;
  dial.SpanAngle = DialSpan;
  dial.InnerRadius = DialInner;
  dial.OuterRadius = DialOuter;
  dial.Series = 0;
  dial.Value = value;
  dial.Text = MeasureText(value, MeasureDecimals(data.Rows, column));
  dial.Tip = TipLine(measure, dial.Text);
  scene.Marks.append(dial);
  scene.XAxis.Title = measure;
  // From zero, or from the value when it is below zero, to a round value at or beyond it.
  const TValueScale range(std::min(0.0, value.toDouble()), std::max(0.0, value.toDouble()));
  RangeDial(scene, range.Minimum, range.Maximum);
  scene.Labels.append({QPointF(0.5, 0.08), measure});
  scene.ColourNames = {measure};
}

// A filter control: the field's name over a list of its values, each with its check box.
void BuildControl(TChartScene& scene, const TChartData& data)
{
  const auto dimensions = data.DimensionNames.size();
  if (dimensions == 0) {
    scene.Drawable = false;
    scene.Message = LocaliseText(u"A control needs a category field."_s);
    return;
  }
  const QString field = data.DimensionNames.join(u" / "_s);
  TNames values;
  QVariantList firsts;
  for (const QVariantList& row : data.Rows) {
    const auto before = values.Texts.size();
    values.Of(KeyOf(row, 0, dimensions));
    if (values.Texts.size() > before)
      firsts.append(dimensions == 1 ? row.at(0) : QVariant(values.Texts.last()));
  }
  const QSize cells(1, int(values.Texts.size()) + 1);
  AppendCell(scene, cells, 0, 0, QVariant(), field);
  for (int r = 0; r < values.Texts.size(); ++r) {
    AppendCell(scene, cells, r + 1, 0, firsts.at(r), values.Texts.at(r));
    TSceneMark& option = scene.Marks.last();
    option.Kind = TSceneMarkKind::Option;
    option.Series = 0;
    option.Category = values.Texts.at(r);
    option.Tip = TipLine(field, option.Text);
  }
  scene.ColourNames = {field};
}

QString MarkKindName(TSceneMarkKind kind)
{
  static const char* const Names[] = {"bar",  "segment", "point", "line",  "area", "slice",
                                      "text", "cell",    "tile",  "block", "dial", "option"};
  return QString::fromLatin1(Names[static_cast<int>(kind)]);
}

QJsonArray PointJson(const QPointF& point) { return {point.x(), point.y()}; }

QJsonObject AxisJson(const TSceneAxis& axis)
{
  QJsonArray ticks;
  for (const TSceneTick& tick : axis.Ticks)
    ticks.append(QJsonObject{{u"position"_s, tick.Position}, {u"label"_s, tick.Label}});
  return {{u"visible"_s, axis.Visible}, {u"categorical"_s, axis.Categorical}, {u"title"_s, axis.Title},
          {u"minimum"_s, axis.Minimum}, {u"maximum"_s, axis.Maximum},         {u"ticks"_s, ticks}};
}

QJsonObject MarkJson(const TSceneMark& mark)
{
  QJsonObject json{{u"kind"_s, MarkKindName(mark.Kind)},
                   {u"series"_s, mark.Series},
                   {u"category"_s, mark.Category},
                   {u"value"_s, QJsonValue::fromVariant(mark.Value)},
                   {u"text"_s, mark.Text},
                   {u"tip"_s, mark.Tip},
                   {u"colour"_s, mark.ColourIndex}};
  switch (mark.Kind) {
  case TSceneMarkKind::Bar:
  case TSceneMarkKind::Text:
  case TSceneMarkKind::Cell:
  case TSceneMarkKind::Tile:
  case TSceneMarkKind::Block:
  case TSceneMarkKind::Option:
    json[u"rect"_s] = QJsonArray{mark.Rect.x(), mark.Rect.y(), mark.Rect.width(), mark.Rect.height()};
    break;
  case TSceneMarkKind::Slice:
  case TSceneMarkKind::Dial:
    json[u"startAngle"_s] = mark.StartAngle;
    json[u"spanAngle"_s] = mark.SpanAngle;
    json[u"innerRadius"_s] = mark.InnerRadius;
    json[u"outerRadius"_s] = mark.OuterRadius;
    break;
  default: {
    QJsonArray points;
    for (const QPointF& point : mark.Points)
      points.append(PointJson(point));
    json[u"points"_s] = points;
  }
  }
  if (mark.XValue.isValid())
    json[u"xValue"_s] = QJsonValue::fromVariant(mark.XValue);
  if (mark.Kind == TSceneMarkKind::Cell || mark.Kind == TSceneMarkKind::Option) {
    json[u"row"_s] = mark.Row;
    json[u"column"_s] = mark.Column;
  }
  if (mark.Kind == TSceneMarkKind::Tile || mark.Kind == TSceneMarkKind::Dial)
    json[u"intensity"_s] = mark.Intensity;
  if (mark.SecondAxis)
    json[u"secondAxis"_s] = true;
  return json;
}

} // namespace

QList<int32_t> ChartColourIndexes(const QStringList& names)
{
  // A name's own colour: a 32-bit FNV-1a hash of its UTF-8 text, the same on every machine and
  // with every library version, among the first colours, which look the most unlike each other.
  const auto own = [](const QString& name) {
    uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
      hash ^= uint8_t(byte);
      hash *= 16777619u;
    }
    return int32_t(hash % uint32_t(ChartOwnColourCount));
  };
  QList<int32_t> wanted;
  for (const QString& name : names)
    wanted.append(own(name));
  // Who keeps a contested colour depends on the names, not on their order in the chart.
  QList<qsizetype> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return std::pair(wanted.at(a), names.at(a)) < std::pair(wanted.at(b), names.at(b));
  });
  QList<bool> taken(ChartColourCount, false);
  QList<int32_t> indexes(names.size(), -1);
  for (const qsizetype at : order) {
    if (!taken.at(wanted.at(at))) {
      taken[wanted.at(at)] = true;
      indexes[at] = wanted.at(at);
    }
  }
  // The others take the next free one after their own among the first colours while any is
  // free, then the next of the rest.
  const auto next = [](int32_t colour) {
    return colour == ChartOwnColourCount - 1 ? 0
           : colour == ChartColourCount - 1  ? ChartOwnColourCount
                                             : colour + 1;
  };
  const auto freeOwn = [&] { return std::find(taken.cbegin(), taken.cbegin() + ChartOwnColourCount, false) !=
                                    taken.cbegin() + ChartOwnColourCount; };
  for (const qsizetype at : order) {
    if (indexes.at(at) >= 0)
      continue;
    int32_t colour = freeOwn() ? wanted.at(at) : ChartOwnColourCount;
    for (int32_t step = 0; step < ChartColourCount && taken.at(colour); ++step)
      colour = next(colour);
    // Past every colour, a name shares its own.
    if (taken.at(colour))
      colour = wanted.at(at);
    taken[colour] = true;
    indexes[at] = colour;
  }
  return indexes;
}

QString NullCategoryText() { return LocaliseText(u"(Null)"_s); }

TChartScene BuildChartScene(int32_t chartType, const QString& title, const TChartData& data, bool namedColours)
{
  TChartScene scene;
  scene.ChartType = chartType;
  scene.Name = title;
  scene.Title = title;
  if (!data.Error.isEmpty()) {
    scene.Message = data.Error;
    return scene;
  }
  const bool needsMeasure =
    chartType != ChartsChartTable && chartType != ChartsChartPivotTable && chartType != ChartsChartControl;
  const auto columns = data.DimensionNames.size() + data.MeasureNames.size();
  if (data.Rows.isEmpty() || columns == 0 || (needsMeasure && data.MeasureNames.isEmpty())) {
    scene.Message = u"No data."_s;
    return scene;
  }
  for (const QVariantList& row : data.Rows) {
    if (row.size() != columns) {
      scene.Message = u"The chart's data does not match its fields."_s;
      return scene;
    }
  }
  scene.Drawable = true;
  switch (chartType) {
  case ChartsChartVerticalBar:
  case ChartsChartVerticalStackedBar:
  case ChartsChartHorizontalBar:
  case ChartsChartHorizontalStackedBar:
    BuildBars(scene, data, chartType == ChartsChartHorizontalBar || chartType == ChartsChartHorizontalStackedBar,
              chartType == ChartsChartVerticalStackedBar || chartType == ChartsChartHorizontalStackedBar);
    break;
  case ChartsChartLine:
    BuildLinesOrAreas(scene, data, false, false);
    break;
  case ChartsChartArea:
  case ChartsChartStackedArea:
    BuildLinesOrAreas(scene, data, true, chartType == ChartsChartStackedArea);
    break;
  case ChartsChartPie:
  case ChartsChartDonut:
    BuildSlices(scene, data, chartType == ChartsChartDonut);
    break;
  case ChartsChartScatter:
    BuildScatter(scene, data);
    break;
  case ChartsChartValue:
  case ChartsChartKpi:
    BuildValue(scene, data);
    break;
  case ChartsChartTable:
    BuildTable(scene, data);
    break;
  case ChartsChartHeatMap:
    BuildHeatMap(scene, data);
    break;
  case ChartsChartPivotTable:
    BuildPivotTable(scene, data);
    break;
  case ChartsChartBarAndLine:
  case ChartsChartStackedBarAndLine:
    BuildBarsAndLines(scene, data, chartType == ChartsChartStackedBarAndLine);
    break;
  case ChartsChartWaterfall:
    BuildWaterfall(scene, data);
    break;
  case ChartsChartTornado:
    BuildTornado(scene, data);
    break;
  case ChartsChartTreeMap:
    BuildTreeMap(scene, data);
    break;
  case ChartsChartTrend:
    BuildTrend(scene, data);
    break;
  case ChartsChartGauge:
    BuildGauge(scene, data);
    break;
  case ChartsChartControl:
    BuildControl(scene, data);
    break;
  default:
    scene.Drawable = false;
    scene.Message = u"This chart type is not available in this build."_s;
  }
  for (int32_t index = 0; index < scene.ColourNames.size(); ++index)
    scene.ColourIndexes.append(index);
  if (namedColours && scene.Drawable)
    ApplyNamedColours(scene);
  return scene;
}

namespace {

// A point of plot space on the old span of a value axis, placed on the new span; kept inside
// the plot.
double Respan(double position, double oldMinimum, double oldMaximum, double minimum, double maximum)
{
  const double value = oldMinimum + position * (oldMaximum - oldMinimum);
  return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

// The value axis (the vertical one, else the horizontal one) over the chosen bounds and with the
// chosen decimals; the marks and labels move with it.
void RespanValueAxis(TChartScene& scene, const TChartAppearance& look)
{
  const bool vertical = scene.YAxis.Visible && !scene.YAxis.Categorical;
  TSceneAxis* axis = vertical ? &scene.YAxis : scene.XAxis.Visible && !scene.XAxis.Categorical ? &scene.XAxis : nullptr;
  const std::optional<double> chosenMinimum = AppearanceNumber(look.AxisMinimum);
  const std::optional<double> chosenMaximum = AppearanceNumber(look.AxisMaximum);
  if (!axis || (!chosenMinimum && !chosenMaximum && look.Decimals < 0))
    return;
  const double oldMinimum = axis->Minimum;
  const double oldMaximum = axis->Maximum;
  const double minimum = chosenMinimum.value_or(oldMinimum);
  const double maximum = chosenMaximum.value_or(oldMaximum);
  if (!(minimum < maximum))
    return;
  const TValueScale scale(minimum, maximum);
  TTickFormat format(minimum, maximum, scale.Step);
  if (look.Decimals >= 0)
    format.Decimals = look.Decimals;
  TSceneAxis respanned{true, false, axis->Title, minimum, maximum, {}};
  const auto first = static_cast<int64_t>(std::ceil(minimum / scale.Step - 1e-9));
  const auto last = static_cast<int64_t>(std::floor(maximum / scale.Step + 1e-9));
  for (int64_t i = first; i <= last; ++i) {
    const double value = double(i) * scale.Step;
    respanned.Ticks.append(
      {(value - minimum) / (maximum - minimum), format.Text(std::abs(value) < scale.Step / 2 ? 0.0 : value)});
  }
  *axis = respanned;
  if (minimum == oldMinimum && maximum == oldMaximum)
    return;
  const auto respan = [&](double position) { return Respan(position, oldMinimum, oldMaximum, minimum, maximum); };
  const auto move = [&](QPointF& point) {
    if (vertical)
      point.setY(respan(point.y()));
    else
      point.setX(respan(point.x()));
  };
  for (TSceneMark& mark : scene.Marks) {
    if (mark.SecondAxis)
      continue;
    if (mark.Kind == TSceneMarkKind::Bar) {
      const QRectF box = mark.Rect;
      if (vertical) {
        const double bottom = respan(box.y());
        mark.Rect = QRectF(box.x(), bottom, box.width(), respan(box.y() + box.height()) - bottom);
      } else {
        const double left = respan(box.x());
        mark.Rect = QRectF(left, box.y(), respan(box.x() + box.width()) - left, box.height());
      }
    } else {
      for (QPointF& point : mark.Points)
        move(point);
    }
  }
  for (TSceneLabel& label : scene.Labels)
    move(label.Position);
}

// A gauge's range over the chosen bounds.
void RangeGauge(TChartScene& scene, const TChartAppearance& look)
{
  const std::optional<double> chosenMinimum = AppearanceNumber(look.AxisMinimum);
  const std::optional<double> chosenMaximum = AppearanceNumber(look.AxisMaximum);
  const double minimum = chosenMinimum.value_or(scene.XAxis.Minimum);
  const double maximum = chosenMaximum.value_or(scene.XAxis.Maximum);
  if ((chosenMinimum || chosenMaximum) && minimum < maximum)
    RangeDial(scene, minimum, maximum);
}

// A trend's line over the chosen bounds and with the chosen decimals.
void RangeTrend(TChartScene& scene, const TChartAppearance& look)
{
  const std::optional<double> chosenMinimum = AppearanceNumber(look.AxisMinimum);
  const std::optional<double> chosenMaximum = AppearanceNumber(look.AxisMaximum);
  if (!chosenMinimum && !chosenMaximum && look.Decimals < 0)
    return;
  const TSceneAxis& axis = scene.YAxis;
  const double minimum = chosenMinimum.value_or(axis.Minimum);
  const double maximum = chosenMaximum.value_or(axis.Minimum + (axis.Maximum - axis.Minimum) * TrendLineTop);
  if (minimum < maximum)
    SpanTrendLine(scene, minimum, maximum, look.Decimals);
}

// A label with the value of each bar (beyond its end) and point (above it).
void AddDataLabels(TChartScene& scene)
{
  constexpr double Gap = 0.04;
  const bool horizontal = scene.XAxis.Visible && !scene.XAxis.Categorical && scene.YAxis.Categorical;
  for (const TSceneMark& mark : scene.Marks) {
    if (mark.Text.isEmpty())
      continue;
    if (mark.Kind == TSceneMarkKind::Bar) {
      const QRectF& box = mark.Rect;
      scene.Labels.append({horizontal ? QPointF(box.x() + box.width() + Gap, box.y() + box.height() / 2)
                                      : QPointF(box.x() + box.width() / 2, box.y() + box.height() + Gap),
                           mark.Text});
    } else if (mark.Kind == TSceneMarkKind::Point && !mark.Points.isEmpty()) {
      scene.Labels.append({mark.Points.first() + QPointF(0, Gap), mark.Text});
    }
  }
}

} // namespace

std::optional<double> AppearanceNumber(const QString& text)
{
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void ApplyAppearance(TChartScene& scene, const TChartAppearance& look)
{
  if (!look.TitleShown)
    scene.Title.clear();
  else if (!look.TitleText.isEmpty())
    scene.Title = look.TitleText;
  scene.TitleSize = look.TitleSize;
  scene.TitleAlignment = look.TitleAlignment;
  scene.GridLines = look.GridLines;
  scene.LegendPosition = look.LegendPosition;
  if (!look.LegendShown)
    scene.Legend.clear();
  if (!scene.Drawable)
    return;
  // A tornado's halves each have a scale of their own, which one range of values cannot span; a
  // trend's line takes only the plot's lower part.
  if (scene.ChartType == ChartsChartTrend)
    RangeTrend(scene, look);
  else if (scene.ChartType != ChartsChartTornado)
    RespanValueAxis(scene, look);
  if (scene.ChartType == ChartsChartGauge)
    RangeGauge(scene, look);
  if (look.DataLabels)
    AddDataLabels(scene);
  const auto axisLook = [](TSceneAxis& axis, bool shown, const QString& title) {
    axis.Visible = axis.Visible && shown;
    if (!title.isEmpty())
      axis.Title = title;
  };
  axisLook(scene.XAxis, look.XAxisShown, look.XAxisTitle);
  axisLook(scene.YAxis, look.YAxisShown, look.YAxisTitle);
  if (look.ColourTemplate > 0) {
    const std::vector<QRgb> colours = ColourSeriesTemplate(uint32_t(look.ColourTemplate - 1));
    for (qsizetype i = 0; !colours.empty() && i < scene.ColourIndexes.size(); ++i)
      scene.CustomColours.insert(scene.ColourIndexes.at(i), colours.at(size_t(i) % colours.size()));
  }
}

QByteArray SceneToJson(const TChartScene& scene)
{
  QJsonArray marks;
  for (const TSceneMark& mark : scene.Marks)
    marks.append(MarkJson(mark));
  QJsonArray labels;
  for (const TSceneLabel& label : scene.Labels)
    labels.append(QJsonObject{{u"position"_s, PointJson(label.Position)}, {u"text"_s, label.Text}});
  QJsonArray legend;
  for (const TSceneLegendEntry& entry : scene.Legend)
    legend.append(QJsonObject{
      {u"text"_s, entry.Text}, {u"colour"_s, entry.ColourIndex}, {u"symbol"_s, MarkKindName(entry.Symbol)}});
  QJsonObject json{{u"chartType"_s, scene.ChartType},
                   {u"title"_s, scene.Title},
                   {u"drawable"_s, scene.Drawable},
                   {u"message"_s, scene.Message},
                   {u"xAxis"_s, AxisJson(scene.XAxis)},
                   {u"yAxis"_s, AxisJson(scene.YAxis)},
                   {u"secondYAxis"_s, AxisJson(scene.SecondYAxis)},
                   {u"marks"_s, marks},
                   {u"labels"_s, labels},
                   {u"legend"_s, legend},
                   {u"titleSize"_s, scene.TitleSize},
                   {u"titleAlignment"_s, scene.TitleAlignment},
                   {u"legendPosition"_s, scene.LegendPosition},
                   {u"gridLines"_s, scene.GridLines}};
  if (!scene.Note.isEmpty())
    json[u"note"_s] = scene.Note;
  if (!scene.CustomColours.isEmpty()) {
    QJsonObject custom;
    for (auto it = scene.CustomColours.cbegin(); it != scene.CustomColours.cend(); ++it)
      custom[QString::number(it.key())] = QColor::fromRgb(it.value()).name();
    json[u"customColours"_s] = custom;
  }
  return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace Engine
