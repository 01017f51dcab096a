// Keeps a row of tool buttons inside its strip: when the strip is too narrow for its line,
// buttons leave the line in the order given and an overflow button offers them in its menu
// instead, so that no button is ever drawn over another or cut off. The buttons may stand in
// rows nested in the strip's row; the width of the line is read from the shown children
// themselves, since a row's cached hint may not know yet that a child was just shown or hidden.
//
// Main thread only. The overflow button ("»", object name "OverflowButton") is placed into the
// layout and at the index its owner gives. The line is fitted again whenever the strip is shown
// or resized, or its font or style changes, when its line asks for more room than it has or
// leaves room for a tool in the menu (a tool shown or hidden), and on Relayout (after the
// buttons' texts or the owner's other groups changed).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

class TToolStripOverflow : public QObject {
  Q_OBJECT
public:
  // overflowOrder: the buttons that may leave the line, the first to leave first; each of them
  // is shown on the line while it fits. buttonLayout and buttonIndex: where the overflow button
  // stands (-1: at the end).
  TToolStripOverflow(QWidget* strip, QBoxLayout* buttonLayout, int buttonIndex,
                     const QList<QToolButton*>& overflowOrder);

  QToolButton* OverflowButton() const { return FOverflowButton; }
  // Changes the buttons that may leave the line, as the constructor's overflowOrder; a button the
  // list no longer names is left to its owner, which shows or hides it.
  void SetOverflowOrder(const QList<QToolButton*>& overflowOrder);
  // The buttons now offered by the overflow menu instead of the line, in the line's order.
  QList<QToolButton*> OverflowedButtons() const;
  // The strip's width with every button of the order in the overflow menu.
  int NarrowestWidth() const;
  // A step that makes the strip's other groups narrower (true) or gives them their width back
  // (false): a line too wide for its strip is made narrower before any button leaves it.
  void SetCompactStep(std::function<void(bool compact)> step) { FCompactStep = std::move(step); }
  void Relayout();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QList<QToolButton*> Order() const;
  // Whether the line now has room for the next tool the overflow menu holds.
  bool CanTakeBackOne() const;
  void FillMenu();

  QWidget* FStrip;
  QList<QPointer<QToolButton>> FOrder;
  QToolButton* FOverflowButton;
  QMenu* FMenu;
  std::function<void(bool)> FCompactStep;
  // The width the line asked for before its compact step, while the step is taken; else 0.
  int FWholeWidth = 0;
  bool FFitting = false;
};
