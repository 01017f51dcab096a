// Free routines that many forms share: focus and visibility tests over widget chains, the
// mouse and keyboard state, tool-bar lookups, the password edit with its reveal button,
// header sort arrows. Main thread.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QHeaderView;
class QLineEdit;
class QToolBar;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// True when control lies inside container through shown, enabled widgets (the container
// included, unless it is the control) and it and its parents below its window are shown and
// enabled. Each widget counts by its own state, not by its parents'. A form is a window here,
// so nothing above the container's window is consulted.
bool CanFocusControlWithin(QWidget* container, QWidget* control);
// False for none; otherwise true when the control and every parent up the chain are shown.
bool IsControlChainVisible(QWidget* control);
// False for none; otherwise whether the screen point lies in the control's rectangle.
bool IsPointInControl(QWidget* control, QPoint screenPoint);
bool IsMouseOverControl(QWidget* control);

// A plain panel named for its part of a form's layout (style sheets and tests find it by name).
QWidget* NewNamedPanel(QWidget* parent, const QString& name);
// Gives the panel a vertical layout without margins or spacing: the panels it stacks draw their
// own borders.
QVBoxLayout* NewColumnLayout(QWidget* panel);
// The same for a horizontal layout.
QHBoxLayout* NewRowLayout(QWidget* panel);

// The texts of the line and plain-text edits among the boxes, in their order; other boxes give
// none.
QStringList EditTexts(const QList<QWidget*>& boxes);

// The bar's widget for the action; none when the bar does not show it.
QWidget* FindActionBarControl(QToolBar* bar, QAction* action);
// The button through which a tool bar offers the actions it has no room for: the last direct
// child of container that is one; none when there is none.
QWidget* FindToolScrollButton(QWidget* container);

// The modifier keys held now: 1 for Shift, 2 for Alt, 4 for Ctrl, added up.
int GetModifierKeys();
// The same bits for a set of modifiers.
int ModifierKeyBits(Qt::KeyboardModifiers modifiers);

// The column's sort arrow: 1 ascending, 2 descending, any other order none. A column the header
// does not have is left alone.
void SetListViewSortArrow(QHeaderView* header, int column, int order);
