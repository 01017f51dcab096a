/*
 * Answers the questions forms ask about their widgets and builds plain panels and layouts for
 * them. The focus test joins two walks: one goes down from the container to find the control, the
 * other goes up from the control to its window. Nothing is remembered between calls, so an answer
 * holds for the moment of the call. The tests and lookups accept a null widget and answer false or
 * none.
 */
#include "core/FormRoutines.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The widget's own flags, as they stand whether or not its window is shown.
bool OwnVisible(const QWidget* widget) { return !widget->isHidden(); }

// WA_ForceDisabled marks a widget that was disabled itself; isEnabled() would also be false below
// a disabled parent and so mix in the parents' state.
bool OwnEnabled(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

// Depth first, in child order, descending only through visible, enabled widgets; windows owned
// by a widget are not inside it.
bool ReachableWithin(const QWidget* node, const QWidget* control)
{
  // Compared before the flags are read, so a hidden or disabled control still counts as found
  // here; CanFocus is what turns it down.
  if (node == control)
    return true;
  if (!OwnVisible(node) || !OwnEnabled(node))
    return false;
  for (const QObject* child : node->children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget && !widget->isWindow() && ReachableWithin(widget, control))
      return true;
  }
  return false;
}

bool CanFocus(const QWidget* control)
{
  // Stops at the window without reading its flags. A widget without a parent is a window, so
  // parentWidget() never leaves a null pointer in the loop.
  for (const QWidget* widget = control; !widget->isWindow(); widget = widget->parentWidget())
    if (!OwnVisible(widget) || !OwnEnabled(widget))
      return false;
  return true;
}

// The tool bar names its extension button so; it is no public class of its own.
const QString ToolBarExtensionName = u"qt_toolbar_ext_button"_s;

template <class Layout>
Layout* NewTightLayout(QWidget* panel)
{
  // Constructing the layout over the panel installs it there, and the panel then owns it.
  auto* layout = new Layout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

} // namespace

bool CanFocusControlWithin(QWidget* container, QWidget* control)
{
  return container && control && ReachableWithin(container, control) && CanFocus(control);
}

bool IsControlChainVisible(QWidget* control) { return control && control->isVisible(); }

bool IsPointInControl(QWidget* control, QPoint screenPoint)
{
  return control && control->rect().contains(control->mapFromGlobal(screenPoint));
}

bool IsMouseOverControl(QWidget* control) { return IsPointInControl(control, QCursor::pos()); }

QWidget* FindActionBarControl(QToolBar* bar, QAction* action)
{
  return bar && action ? bar->widgetForAction(action) : nullptr;
}

QWidget* FindToolScrollButton(QWidget* container)
{
  if (!container)
    return nullptr;
  // Buttons nested deeper belong to other bars or panels, so the search stays on the direct
  // children.
  const QList<QToolButton*> buttons =
    container->findChildren<QToolButton*>(ToolBarExtensionName, Qt::FindDirectChildrenOnly);
  return buttons.isEmpty() ? nullptr : buttons.last();
}

int GetModifierKeys() { return ModifierKeyBits(QGuiApplication::queryKeyboardModifiers()); }

int ModifierKeyBits(Qt::KeyboardModifiers modifiers)
{
  // Shift and Ctrl held together give 1 + 4 = 5.
  return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) + (modifiers.testFlag(Qt::AltModifier) ? 2 : 0) +
         (modifiers.testFlag(Qt::ControlModifier) ? 4 : 0);
}

void SetListViewSortArrow(QHeaderView* header, int column, int order)
{
  if (!header || column < 0 || column >= header->count())
    return;
  if (order == 1 || order == 2) {
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else if (header->sortIndicatorSection() == column) {
    // Clears the arrow only when this column carries it: asking for no arrow on column 3 leaves
    // one on column 1 alone.
    header->setSortIndicator(-1, header->sortIndicatorOrder());
  }
}

QStringList EditTexts(const QList<QWidget*>& boxes)
{
  QStringList texts;
  for (const QWidget* box : boxes) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
      texts.append(edit->text());
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box))
      texts.append(memo->toPlainText());
  }
  return texts;
}

QWidget* NewNamedPanel(QWidget* parent, const QString& name)
{
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  return panel;
}

QVBoxLayout* NewColumnLayout(QWidget* panel) { return NewTightLayout<QVBoxLayout>(panel); }

QHBoxLayout* NewRowLayout(QWidget* panel) { return NewTightLayout<QHBoxLayout>(panel); }
