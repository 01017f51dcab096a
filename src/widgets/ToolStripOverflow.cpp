#include "widgets/ToolStripOverflow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Widgets to count as shown and as hidden whatever they are now, to measure a line before
// changing it.
struct TAssumed {
  const QWidget* Shown = nullptr;
  const QWidget* Hidden = nullptr;
};

// The width a widget takes with its shown children at their preferred widths. Spacing stands
// between the shown items only, as the row places them: a stretch or a hidden row takes none.
int PreferredWidth(const QWidget* widget, const TAssumed& assumed = {})
{
  const auto* row = qobject_cast<const QHBoxLayout*>(widget->layout());
  if (!row || widget->minimumWidth() == widget->maximumWidth())
    return std::max(widget->minimumWidth(), row ? 0 : widget->sizeHint().width());
  const QMargins margins = row->contentsMargins();
  int width = margins.left() + margins.right();
  int shown = 0;
  for (int index = 0; index < row->count(); ++index) {
    QLayoutItem* item = row->itemAt(index);
    if (const QWidget* child = item->widget()) {
      if ((child->isHidden() && child != assumed.Shown) || child == assumed.Hidden)
        continue;
      width += PreferredWidth(child, assumed);
      ++shown;
    } else {
      width += item->sizeHint().width();
      if (!item->isEmpty())
        ++shown;
    }
  }
  return width + std::max(0, shown - 1) * std::max(0, row->spacing());
}

// The widgets of a layout and of the rows nested in it, in the order they stand.
void CollectLine(const QLayout* layout, QList<const QWidget*>& line)
{
  for (int index = 0; index < layout->count(); ++index) {
    QLayoutItem* item = layout->itemAt(index);
    if (const QWidget* widget = item->widget()) {
      line.append(widget);
      if (widget->layout())
        CollectLine(widget->layout(), line);
    } else if (const QLayout* nested = item->layout()) {
      CollectLine(nested, line);
    }
  }
}

} // namespace

TToolStripOverflow::TToolStripOverflow(QWidget* strip, QBoxLayout* buttonLayout, int buttonIndex,
                                       const QList<QToolButton*>& overflowOrder)
    : QObject(strip), FStrip(strip)
{
  SetOverflowOrder(overflowOrder);
  FOverflowButton = new QToolButton(strip);
  FOverflowButton->setObjectName(u"OverflowButton"_s);
  FOverflowButton->setAutoRaise(true);
  FOverflowButton->setText(u"\u00BB"_s);
  FOverflowButton->setPopupMode(QToolButton::InstantPopup);
  FMenu = new QMenu(FOverflowButton);
  FOverflowButton->setMenu(FMenu);
  FOverflowButton->hide();
  connect(FMenu, &QMenu::aboutToShow, this, [this] { FillMenu(); });
  buttonLayout->insertWidget(buttonIndex, FOverflowButton);
  strip->installEventFilter(this);
}

void TToolStripOverflow::SetOverflowOrder(const QList<QToolButton*>& overflowOrder)
{
  FOrder.clear();
  for (QToolButton* button : overflowOrder)
    FOrder.append(button);
}

QList<QToolButton*> TToolStripOverflow::Order() const
{
  QList<QToolButton*> buttons;
  for (const QPointer<QToolButton>& button : FOrder)
    if (button)
      buttons.append(button);
  return buttons;
}

QList<QToolButton*> TToolStripOverflow::OverflowedButtons() const
{
  const QList<QToolButton*> order = Order();
  QList<const QWidget*> line;
  if (FStrip->layout())
    CollectLine(FStrip->layout(), line);
  QList<QToolButton*> buttons;
  for (const QWidget* widget : std::as_const(line))
    for (QToolButton* button : order)
      if (button == widget && button->isHidden())
        buttons.append(button);
  return buttons;
}

int TToolStripOverflow::NarrowestWidth() const
{
  int width = PreferredWidth(FStrip);
  int shown = 0;
  for (const QToolButton* button : Order())
    if (!button->isHidden()) {
      width -= button->sizeHint().width();
      ++shown;
    }
  if (shown > 0 && FOverflowButton->isHidden())
    width += FOverflowButton->sizeHint().width();
  return width;
}

void TToolStripOverflow::Relayout()
{
  if (FFitting)
    return;
  FFitting = true;
  const QList<QToolButton*> order = Order();
  for (QToolButton* button : order)
    button->show();
  FOverflowButton->hide();
  if (FCompactStep)
    FCompactStep(false);
  FWholeWidth = 0;
  const int available = FStrip->width();
  if (!order.isEmpty() && FCompactStep && PreferredWidth(FStrip) > available) {
    FWholeWidth = PreferredWidth(FStrip);
    FCompactStep(true);
  }
  if (!order.isEmpty() && PreferredWidth(FStrip) > available) {
    FOverflowButton->show();
    for (auto button = order.begin(); button != order.end() && PreferredWidth(FStrip) > available; ++button)
      (*button)->hide();
  }
  // The rows take the buttons left on the line and the compact step's widths now, not at their next
  // pass: until then they would still make room for what left or narrowed and squeeze the rest of
  // the line. Nested rows come first, so that each row reads the widths of the rows it holds.
  QList<QWidget*> rows = FStrip->findChildren<QWidget*>();
  std::reverse(rows.begin(), rows.end());
  rows.append(FStrip);
  for (QWidget* row : std::as_const(rows))
    if (row->layout() && !row->isHidden())
      row->layout()->activate();
  FFitting = false;
}

bool TToolStripOverflow::CanTakeBackOne() const
{
  // The tools leave in the order's sequence, so the last one to have left comes back first; with
  // it the last, the overflow button goes.
  const QList<QToolButton*> order = Order();
  const auto left =
    std::find_if(order.rbegin(), order.rend(), [](const QToolButton* tool) { return tool->isHidden(); });
  if (left == order.rend())
    return false;
  const bool last =
    std::none_of(std::next(left), order.rend(), [](const QToolButton* tool) { return tool->isHidden(); });
  return PreferredWidth(FStrip, {*left, last ? FOverflowButton : nullptr}) <= FStrip->width();
}

void TToolStripOverflow::FillMenu()
{
  FMenu->clear();
  for (QToolButton* button : OverflowedButtons()) {
    const QString caption = button->text().isEmpty() ? button->toolTip() : button->text();
    QAction* entry = FMenu->addAction(button->icon(), caption);
    entry->setToolTip(button->toolTip());
    entry->setEnabled(button->isEnabled());
    // A tool that is down carries the menu's check mark; one that is up shows its caption alone,
    // as the strip shows it, rather than the empty box a checkable entry draws in the icon column.
    entry->setCheckable(button->isChecked());
    entry->setChecked(button->isChecked());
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
    // A tool shown or widened later (Apply and Discard once a change is pending) asks the strip
    // for more than it has: tools leave it again. A tool hidden or narrowed (a bar closed) leaves
    // room: the tools in the menu come back as far as it goes. A fitted line asks for neither,
    // so this settles.
    case QEvent::LayoutRequest:
      if (!FFitting && (PreferredWidth(FStrip) > FStrip->width() || CanTakeBackOne() ||
                        (FWholeWidth > 0 && FWholeWidth <= FStrip->width())))
        Relayout();
      break;
    default:
      break;
    }
  }
  return QObject::eventFilter(watched, event);
}
