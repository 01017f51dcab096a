// Keeps a row of tool buttons inside its strip: when the strip is too narrow for all of them,
// buttons leave the row in the order given and an overflow button at the row's end offers them
// in its menu instead, so that no button is ever drawn over another or cut off. Buttons that
// their owner hides stay hidden.
//
// Main thread only. The strip's layout holds the buttons; the overflow button joins it at the
// end. The row is fitted again whenever the strip is shown or resized, or its font or style
// changes, and on Relayout (after the buttons' texts changed).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

class TToolStripOverflow : public QObject {
  Q_OBJECT
public:
  // overflowOrder: the buttons that may leave the row, the first to leave first.
  TToolStripOverflow(QWidget* strip, QBoxLayout* layout, const QList<QToolButton*>& overflowOrder);

  QToolButton* OverflowButton() const { return FOverflowButton; }
  // The buttons now offered by the overflow menu instead of the row, in row order.
  QList<QToolButton*> OverflowedButtons() const;
  void Relayout();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int RowWidth() const;
  void FillMenu();

  QWidget* FStrip;
  QBoxLayout* FLayout;
  QList<QPointer<QToolButton>> FOrder;
  QList<QPointer<QToolButton>> FOverflowed;
  QToolButton* FOverflowButton;
  QMenu* FMenu;
  bool FFitting = false;
};
