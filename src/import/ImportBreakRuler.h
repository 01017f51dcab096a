// The fixed-width break ruler of the import wizard's settings step: the first lines of a file
// drawn in character cells under a column ruler, on which the user creates (click), moves (drag)
// and deletes (double click) the field breaks. A break at column p puts a field boundary after
// the first p characters of every line; breaks are kept in the order they were made.
//
// Main thread only.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollBar;

class TImportBreakRuler : public QWidget {
  Q_OBJECT
public:
  explicit TImportBreakRuler(QWidget* parent = nullptr);

  // The sample lines and breaks of a formatting, scrolled back to the first line and column.
  void Load(const QStringList& lines, const QList<int>& breaks);
  const QList<int>& Breaks() const { return FBreaks; }
  // The paint box the mouse works on, its cell width and the height of the ruler band above it.
  QWidget* PaintBox() const { return FPaintBox; }
  int CellWidth() const { return FCellWidth; }
  int BandHeight() const;
  QScrollBar* HorizontalBar() const { return FHorizontal; }
  QScrollBar* VerticalBar() const { return FVertical; }

  // The paint box's events.
  void PaintBreaks(QWidget* box);
  void MousePressed(int x, bool doubleClick);
  void MouseMoved(int x);
  void MouseReleased();

Q_SIGNALS:
  // A break was made, moved or deleted (a move once the button is released).
  void BreaksChanged();

private:
  void MeasureCells();
  // The index of the break in the visible column under x; -1 for none. With add, a break is
  // made there when there is none (never in the first visible column).
  int BreakAt(int x, bool add);

  QLabel* FHint;
  QWidget* FPaintBox;
  QScrollBar* FHorizontal;
  QScrollBar* FVertical;
  QStringList FLines;
  QList<int> FBreaks;
  int FCellWidth = 8;
  int FCellHeight = 16;
  bool FPressed = false;
  bool FMoved = false;
  int FDraggedBreak = -1;
};
