// A scroll bar that carries highlight marks: short coloured lines over the right part of its
// track, at positions given in ten-thousandths of the track (0 at the top arrow cell, 10000 at
// the bottom one). The program's style draws them on a vertical bar in the dark theme; a control
// that wants marks (the data grid's find results) sets this bar as its vertical scroll bar.
#pragma once

#include "core/ColorRoutines.h"

#include <QList>
#include <QScrollBar>

struct TScrollBarMark {
  int Position; // ten-thousandths of the track
  TColor Color; // 0x00BBGGRR
  bool operator==(const TScrollBarMark&) const = default;
};

// The marks of a list "position,colour,position,colour,..." (commas or line breaks separate,
// empty items are dropped). A pair with an item that is not an integer, or a position outside
// 0 to 10000, is skipped; an unpaired last item is ignored.
QList<TScrollBarMark> ParseScrollBarHighlights(const QString& list);

// The rows of the marks on a track of span pixels starting at top: the first mark of a row wins.
QList<std::pair<int, TColor>> ScrollBarMarkRows(const QList<TScrollBarMark>& marks, int top, int span);

class TMarkedScrollBar : public QScrollBar {
  Q_OBJECT
public:
  explicit TMarkedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  bool HighlightOn() const { return FHighlightOn; }
  void SetHighlightOn(bool on);
  const QList<TScrollBarMark>& Marks() const { return FMarks; }
  // An empty list keeps the marks shown.
  void SetHighlightsList(const QString& list);

private:
  bool FHighlightOn = false;
  QList<TScrollBarMark> FMarks;
};
