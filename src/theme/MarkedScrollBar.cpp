/*
 * Turns a text list of positions and colours into marks and maps marks to pixel rows of a track.
 * SetHighlightsList parses the text, stores the marks and asks for a repaint; ScrollBarMarkRows
 * works from its arguments alone.
 */
#include "theme/MarkedScrollBar.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

QList<TScrollBarMark> ParseScrollBarHighlights(const QString& list)
{
  static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
  // Dropping empty items shifts the pairing: "5,,7" reads as position 5 with colour 7.
  const QStringList items = list.split(separators, Qt::SkipEmptyParts);
  QList<TScrollBarMark> marks;
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
    bool positionRead = false;
    bool colorRead = false;
    const int position = items[i].toInt(&positionRead);
    const uint color = items[i + 1].toUInt(&colorRead);
    if (positionRead && colorRead && position >= 0 && position <= 10000 && color <= 0xFFFFFF)
      marks.append({position, TColor(color)});
  }
  return marks;
}

QList<std::pair<int, TColor>> ScrollBarMarkRows(const QList<TScrollBarMark>& marks, int top, int span)
{
  QList<std::pair<int, TColor>> rows;
  for (const TScrollBarMark& mark : marks) {
    // Rounds up: position 5000 on a span of 101 gives 50.5, so row top + 51.
    const int y = top + int(std::ceil(double(mark.Position) * span / 10000.0));
    if (std::none_of(rows.begin(), rows.end(), [y](const auto& row) { return row.first == y; }))
      rows.append({y, mark.Color});
  }
  return rows;
}

TMarkedScrollBar::TMarkedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void TMarkedScrollBar::SetHighlightOn(bool on)
{
  FHighlightOn = on;
  update();
}

void TMarkedScrollBar::SetHighlightsList(const QString& list)
{
  const QList<TScrollBarMark> marks = ParseScrollBarHighlights(list);
  // Text that holds no valid pair is not empty, so it clears the marks.
  if (list.trimmed().isEmpty())
    return;
  FMarks = marks;
  update();
}
