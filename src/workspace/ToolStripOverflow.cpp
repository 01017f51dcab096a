/*
 * Measures the row against the strip's width and moves buttons between the row and a menu.
 * Relayout first restores the buttons it had taken out, then hides them again in FOrder until the
 * row fits, recording them in FOverflowed. FillMenu rebuilds the entries from that list each time
 * the menu is about to open, so they show the buttons' present state.
 */
#include "workspace/ToolStripOverflow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

TToolStripOverflow::TToolStripOverflow(QWidget* strip, QBoxLayout* layout, const QList<QToolButton*>& overflowOrder)
    : QObject(strip), FStrip(strip), FLayout(layout)
{
  for (QToolButton* button : overflowOrder)
    FOrder.append(button);
  FOverflowButton = new QToolButton(strip);
  FOverflowButton->setObjectName(u"OverflowButton"_s);
  FOverflowButton->setAutoRaise(true);
  FOverflowButton->setText(u"\u00BB"_s);
  FOverflowButton->setPopupMode(QToolButton::InstantPopup);
  FMenu = new QMenu(FOverflowButton);
  FOverflowButton->setMenu(FMenu);
  FOverflowButton->hide();
  connect(FMenu, &QMenu::aboutToShow, this, [this] { FillMenu(); });
  FLayout->addWidget(FOverflowButton);
  strip->installEventFilter(this);
}

QList<QToolButton*> TToolStripOverflow::OverflowedButtons() const
{
  QList<QToolButton*> buttons;
  // Walks the layout because FOverflowed is in leaving order, not row order.
  for (int index = 0; index < FLayout->count(); ++index)
    if (auto* button = qobject_cast<QToolButton*>(FLayout->itemAt(index)->widget()))
      if (FOverflowed.contains(button))
        buttons.append(button);
  return buttons;
}

// What the row takes at its buttons' preferred sizes: margins, the visible widgets and the
// spacing between them; stretches take nothing.
int TToolStripOverflow::RowWidth() const
{
  const QMargins margins = FLayout->contentsMargins();
  int width = margins.left() + margins.right();
  int shown = 0;
  for (int index = 0; index < FLayout->count(); ++index) {
    const QWidget* widget = FLayout->itemAt(index)->widget();
    // isHidden, unlike isVisible, does not count a button as hidden merely because the strip is
    // not on screen yet.
    if (!widget || widget->isHidden())
      continue;
    width += widget->sizeHint().width();
    ++shown;
  }
  // Three shown widgets with spacing 6 add 12; the bounds cover an empty row and a negative
  // spacing.
  return width + std::max(0, shown - 1) * std::max(0, FLayout->spacing());
}

void TToolStripOverflow::Relayout()
{
  // Showing and hiding buttons can resize the strip and lead back here through eventFilter; the
  // flag ends that nested call.
  if (FFitting)
    return;
  FFitting = true;
  for (const QPointer<QToolButton>& button : std::as_const(FOverflowed))
    if (button)
      button->show();
  FOverflowed.clear();
  FOverflowButton->hide();
  const int available = FStrip->width();
  if (RowWidth() > available) {
    // Shown before measuring, so that its own width counts in RowWidth.
    FOverflowButton->show();
    for (const QPointer<QToolButton>& button : std::as_const(FOrder)) {
      if (RowWidth() <= available)
        break;
      // A button hidden by its owner must not enter FOverflowed, or the next Relayout would show
      // it.
      if (!button || button->isHidden())
        continue;
      button->hide();
      FOverflowed.append(button);
    }
  }
  FFitting = false;
}

void TToolStripOverflow::FillMenu()
{
  FMenu->clear();
  for (QToolButton* button : OverflowedButtons()) {
    QAction* entry = FMenu->addAction(button->icon(), button->text());
    entry->setToolTip(button->toolTip());
    entry->setEnabled(button->isEnabled());
    entry->setCheckable(button->isCheckable());
    entry->setChecked(button->isChecked());
    // A button that only opens a menu lends that menu to its entry as a submenu; the others are
    // clicked through the entry, so their own handlers run.
    if (button->menu() && button->popupMode() == QToolButton::InstantPopup)
      entry->setMenu(button->menu());
    else
      connect(entry, &QAction::triggered, button, [button] { button->click(); });
  }
}

bool TToolStripOverflow::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FStrip) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      Relayout();
      break;
    default:
      break;
    }
  }
  return QObject::eventFilter(watched, event);
}
