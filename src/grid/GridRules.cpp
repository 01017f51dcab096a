/*
 * Computes what a data grid copies, reports, draws and accepts as typed, from plain values and
 * without touching a widget. A copy is written twice from the same lines, as tabbed text and as a
 * binary block that ReadGridCopyBlock turns back into lines. The marker functions work in two
 * steps: GridMarker picks the kind from the state, and GridMarkerColor gives that kind its colour.
 * Typed numbers go through GridCompletedNumber before they are tested, so a half-typed number is
 * judged as if finished. The functions keep no state between calls apart from constant tables.
 */
#include "grid/GridRules.h"

#include "theme/ThemePalette.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

QString GridCopyText(const QList<TGridCopyLine>& lines)
{
  QStringList texts;
  for (const TGridCopyLine& line : lines) {
    QStringList values;
    for (const std::optional<QString>& value : line)
      values.append(value.value_or(QString()));
    texts.append(values.join(u'\t'));
  }
  return texts.join(u"\r\n"_s);
}

namespace {

void AppendInt32(QByteArray& block, qint32 value)
{
  char bytes[4];
  qToLittleEndian(value, bytes);
  block.append(bytes, 4);
}

} // namespace

// One line holding "A" and NULL gives the counts 1 and 2, the length 2 with the bytes 41 00, then
// the length -1: 18 bytes in all. An empty text has the length 0, which keeps it apart from NULL.
QByteArray GridCopyBlock(const QList<TGridCopyLine>& lines)
{
  QByteArray block;
  AppendInt32(block, qint32(lines.size()));
  // The reader takes this count for every line, so the lines must be equally long for a block to
  // read back.
  AppendInt32(block, lines.isEmpty() ? 0 : qint32(lines.last().size()));
  for (const TGridCopyLine& line : lines)
    for (const std::optional<QString>& value : line) {
      if (!value) {
        AppendInt32(block, -1);
        continue;
      }
      AppendInt32(block, qint32(value->size() * 2));
      for (const QChar c : *value) {
        char unit[2];
        qToLittleEndian(c.unicode(), unit);
        block.append(unit, 2);
      }
    }
  return block;
}

QList<TGridCopyLine> ReadGridCopyBlock(const QByteArray& block)
{
  qsizetype at = 0;
  // Moves the position on only when four bytes were left to read.
  const auto readInt32 = [&](qint32& value) {
    if (at + 4 > block.size())
      return false;
    value = qFromLittleEndian<qint32>(block.constData() + at);
    at += 4;
    return true;
  };
  qint32 lineCount = 0;
  qint32 lastCount = 0;
  if (!readInt32(lineCount) || !readInt32(lastCount) || lineCount < 0 || lastCount < 0)
    return {};
  // Every value takes at least its 4-byte length: counts the block cannot hold are refused before
  // anything is built for them, and so are lines without values.
  if ((lineCount > 0 && lastCount == 0) || qint64(lineCount) * lastCount * 4 > block.size() - at)
    return {};
  // Every line holds as many values as the last.
  QList<TGridCopyLine> lines;
  for (qint32 line = 0; line < lineCount; ++line) {
    TGridCopyLine values;
    for (qint32 v = 0; v < lastCount; ++v) {
      qint32 length = 0;
      // The length is checked before its bytes are read: below -1 is malformed, an odd one would
      // split a UTF-16 unit, and the text must end within the block. NULL's -1 counts as no bytes
      // here.
      if (!readInt32(length) || length < -1 || (length > 0 && length % 2 != 0) ||
          at + std::max(0, length) > block.size())
        return {};
      if (length == -1) {
        values.append(std::nullopt);
        continue;
      }
      QString text;
      for (qint32 i = 0; i < length; i += 2)
        text.append(QChar(qFromLittleEndian<quint16>(block.constData() + at + i)));
      at += length;
      values.append(text);
    }
    lines.append(values);
  }
  // Bytes left over mean that the counts do not match the content, so the whole block is refused.
  return at == block.size() ? lines : QList<TGridCopyLine>();
}

QString GridSelectionSummary(TGridSelectionKind kind, qint64 rows, qint64 columns)
{
  const auto count = [](qint64 n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
  };
  switch (kind) {
  case TGridSelectionKind::Columns:
    return columns > 0 ? count(columns, u"column selected"_s, u"columns selected"_s) : QString();
  case TGridSelectionKind::Rows:
    return rows > 0 ? count(rows, u"row selected"_s, u"rows selected"_s) : QString();
  case TGridSelectionKind::Range:
    // A single cell is not reported, but one row of three columns is: "1 row and 3 columns
    // selected".
    if (columns <= 0 || (rows <= 1 && columns == 1))
      return {};
    return count(rows, u"row"_s, u"rows"_s) + u" and "_s + count(columns, u"column selected"_s, u"columns selected"_s);
  case TGridSelectionKind::None:
    break;
  }
  return {};
}

double NextGridZoomRatio(double ratio, bool stepIn)
{
  constexpr int steps = int(std::size(GridZoomSteps));
  // A ratio that matches no step leaves the position at -1; stepping in gives 0, stepping out
  // gives -2, and the clamp below brings both to the first step. The match is exact, so ratios
  // should come from GridZoomSteps itself.
  int position = -1;
  for (int i = 0; i < steps; ++i)
    if (GridZoomSteps[i] == ratio)
      position = i;
  position += stepIn ? 1 : -1;
  return GridZoomSteps[std::clamp(position, 0, steps - 1)];
}

int ZoomedGridSize(int size, double oldRatio, double newRatio)
{
  // The floor undoes the rounding up of an earlier zoom: 21 goes from 1.0 to 1.25 as 26.25, so 27,
  // and back as 27 / 1.25 = 21.6, so 21 again.
  return int(std::ceil(std::floor(size / oldRatio) * newRatio));
}

int GridDragScrollInterval(int distance, bool atScreenEdge)
{
  if (atScreenEdge)
    return 10;
  const int d = std::max(1, std::abs(distance));
  // A distance of 50 gives 200 ms; 20 would give 500 and is held at 300.
  return std::clamp(10000 / d, 10, 300);
}

QString GridGlyphName(TGridGlyph glyph)
{
  // Indexed by the enum's value, so the names must stand in the order of TGridGlyph. A name too
  // few would still compile and leave an empty string at the end.
  static const QString names[GridGlyphCount] = {
    u"CHECKBOX_ON"_s,           u"CHECKBOX_OFF"_s,    u"EXPAND_COLUMN_12"_s,  u"COLLAPSE_COLUMN_12"_s,
    u"DATATYPE_STRING"_s,       u"DATATYPE_NUMBER"_s, u"DATATYPE_DATETIME"_s, u"DATATYPE_OTHERS"_s,
    u"OV_TABLE_MORE_ACTIONS"_s, u"OV_FILTER"_s,       u"OV_ASCENDING"_s,      u"OV_DESCENDING"_s,
  };
  return names[int(glyph)];
}

TGridMarker GridMarker(const TGridMarkerState& state)
{
  // The order of the tests decides: unsaved changes show even on a row or column that is not
  // marked, while a modified editor counts only on a marked one. Without multi-selection, only the
  // current one can be marked.
  if (state.Edited)
    return TGridMarker::Edited;
  if (!state.Marked || (!state.MultiSelect && !state.Current))
    return TGridMarker::None;
  if (state.EditorModified)
    return TGridMarker::Edited;
  return state.Focused ? TGridMarker::Focused : TGridMarker::Unfocused;
}

QColor GridBlendColors(const QColor& a, const QColor& b, double x)
{
  // At x = 0.7, channels of 100 and 200 give 30 + 140 = 170. Alpha is not blended; the result is
  // opaque.
  const auto mix = [x](int from, int to) { return int(std::lround(from * (1 - x) + to * x)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor GridMarkerColor(TGridMarker marker, const QColor& base, const QColor& highlight, const QColor& edit, bool dark)
{
  switch (marker) {
  case TGridMarker::Edited:
    return edit;
  case TGridMarker::Focused:
    return GridBlendColors(base, highlight, 0.7);
  case TGridMarker::Unfocused:
    return ThemeQColor(TThemeColor::GridUnfocusedMarker, dark ? themeDark : themeWindows);
  case TGridMarker::None:
    break;
  }
  // No marker has no colour: the QColor is invalid.
  return {};
}

QString GridToggledBooleanText(const std::optional<QString>& text)
{
  if (!text)
    return u"True"_s;
  const QString value = text->trimmed();
  bool numeric = false;
  const double number = value.toDouble(&numeric);
  // Numbers are tried before words, so "2.5" becomes "0" and "0" becomes "1". Empty text is
  // neither a number nor a true word and becomes "True".
  if (numeric)
    return number != 0 ? u"0"_s : u"1"_s;
  const bool wasTrue =
    value.compare(u"true"_s, Qt::CaseInsensitive) == 0 || value.compare(u"t"_s, Qt::CaseInsensitive) == 0 ||
    value.compare(u"yes"_s, Qt::CaseInsensitive) == 0 || value.compare(u"on"_s, Qt::CaseInsensitive) == 0;
  return wasTrue ? u"False"_s : u"True"_s;
}

QString GridCompletedNumber(const QString& text, bool fractions, QChar decimalSeparator)
{
  if (text == u"-"_s || (fractions && !text.isEmpty() && text.endsWith(decimalSeparator)))
    return text + u'0';
  return text;
}

bool GridTextFitsNumber(const QString& text, bool fractions, QChar decimalSeparator)
{
  if (text.isEmpty() || text == u"(NULL)"_s)
    return true;
  // Completing first lets the user pass through "-" on the way to "-5"; the integer pattern sees
  // "-0".
  QString number = GridCompletedNumber(text, fractions, decimalSeparator);
  if (!fractions) {
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    return integer.match(number).hasMatch();
  }
  // The C locale expects a point, whatever separator the grid uses: with a comma, "12," is
  // completed to "12,0" and read as "12.0".
  number.replace(decimalSeparator, u'.');
  bool ok = false;
  QLocale::c().toDouble(number, &ok);
  return ok;
}

QRect GridPictureRect(QSize picture, const QRect& cell)
{
  if (picture.isEmpty() || cell.isEmpty())
    return {};
  // The small allowance keeps a floating-point error just above a whole number from adding a
  // pixel.
  const auto up = [](double value) { return int(std::ceil(value - 1e-9)); };
  if (picture.width() <= cell.width() && picture.height() <= cell.height())
    return QRect(cell.left() + up((cell.width() - picture.width()) / 2.0),
                 cell.top() + up((cell.height() - picture.height()) / 2.0), picture.width(), picture.height());
  const double sx = double(cell.width()) / picture.width();
  const double sy = double(cell.height()) / picture.height();
  // The tighter side decides. A 200 × 100 picture in a 50 × 40 cell has the ratios 0.25 and 0.4,
  // so it is drawn 50 × 25, with 7.5 rounded up to 8 pixels above it.
  const double scale = std::min(sx, sy);
  const int width = std::min(cell.width(), up(picture.width() * scale));
  const int height = std::min(cell.height(), up(picture.height() * scale));
  return QRect(cell.left() + up((cell.width() - width) / 2.0), cell.top() + up((cell.height() - height) / 2.0), width,
               height);
}
