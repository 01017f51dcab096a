/*
 * Ties a tab strip to the widgets behind its tabs and lets forms leave and join it by mouse. A
 * change of tab shows the active widget and hides the others, unless OnTabChange takes that over.
 * A press records where the tab was grabbed, a move outside the strip floats the form through
 * Undock, and a form dragged in from outside goes through TabDragOver, then TabDragLeave or
 * TabDrop. DraggingDeverirForm marks such an incoming drag, and while it is set ShowActiveTab
 * leaves the pages alone.
 */
#include "theme/ProgramTabStrip.h"

#include "theme/ThemePalette.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Milliseconds that a drag must hover before the strip's form is activated.
constexpr int ShowFormInterval = 1000;
constexpr TColor StripBorderColor = 0x808080;
constexpr TColor StripTabColor = 0xEFEFEF;
// The grab offset of a placeholder tab stays this far inside the tab's right edge.
constexpr int DockOffsetMargin = 15;

} // namespace

TDeverirRkSmartTabs::TDeverirRkSmartTabs(QWidget* parent) : TSmartTabStrip(parent)
{
  ColorBrdActive = ColorBrdHot = ColorBrdInActive = StripBorderColor;
  Model().SetColorTabActive(StripTabColor);
  FShowFormTimer.setSingleShot(true);
  FShowFormTimer.setInterval(ShowFormInterval);
  connect(&FShowFormTimer, &QTimer::timeout, this, &TDeverirRkSmartTabs::ShowFormTimerTimer);
}

void TDeverirRkSmartTabs::ApplyTheme(bool dark)
{
  DarkTheme = dark;
  if (dark) {
    Model().SetColorTabActive(clDarkForm);
    ColorTabHot = clDarkHover;
    ColorBackground = clDarkWindow;
    ColorBrdActive = ColorBrdHot = ColorBrdInActive = clDarkPressed;
  } else {
    Model().SetColorTabActive(clBtnFace);
    ColorTabHot = clBtnFace;
    ColorBackground = clBtnFace;
    ColorBrdActive = ColorBrdHot = ColorBrdInActive = GetShadowColor(clMenuBar, -20);
  }
  update();
}

QWidget* TDeverirRkSmartTabs::ActiveTabWidget() const
{
  // The cast gives null for a tab whose object is null or not a widget, and callers check for
  // that.
  return qobject_cast<QWidget*>(Model().TabObject(Model().ActiveTab()));
}

int TDeverirRkSmartTabs::TabOfObject(const QObject* object) const
{
  for (int i = 0; i < Count(); ++i)
    if (Model().TabObject(i) == object)
      return i;
  return -1;
}

// A handler replaces the default reaction entirely; ShowActiveTab is not called after it.
void TDeverirRkSmartTabs::TabChanged(TTabChangeSender sender)
{
  if (OnTabChange)
    OnTabChange(sender);
  else
    ShowActiveTab(sender);
}

void TDeverirRkSmartTabs::ShowActiveTab(TTabChangeSender sender)
{
  QWidget* active = ActiveTabWidget();
  if (!active || DraggingDeverirForm)
    return;
  // With KeepHidden the active widget is still raised and the others are still hidden; only
  // showing it is left out.
  if (sender != TTabChangeSender::KeepHidden)
    active->setVisible(true);
  active->raise();
  // Runs after the active widget is shown, so the old page goes only once the new one is there.
  for (int i = 0; i < Count(); ++i)
    if (auto* other = qobject_cast<QWidget*>(Model().TabObject(i)); other && other != active)
      other->setVisible(false);
  if (TabsColorBottomPanel)
    SetPanelColor(TabsColorBottomPanel, Model().TabColor(ActiveTab()));
}

void TDeverirRkSmartTabs::DeleteTab(int index)
{
  // Also catches the -1 that TabOfObject gives TabDragLeave when the dragged form has no tab.
  if (index < 0 || index >= Count())
    return;
  // The tab change that the deletion announces must no longer see the leaving widget.
  Model().SetTabObject(index, nullptr);
  // A single use request: deleting the active tab goes to tab 0 once, then the flag is cleared.
  if (SwitchBackToObjectsTab && index == ActiveTab()) {
    SetActiveTab(0);
    SwitchBackToObjectsTab = false;
  }
  TSmartTabStrip::DeleteTab(index);
}

void TDeverirRkSmartTabs::mousePressEvent(QMouseEvent* event)
{
  // The base class comes first because the drag tab read below is its answer to this press.
  TSmartTabStrip::mousePressEvent(event);
  if (event->button() == Qt::MiddleButton)
    return;
  const int dragTab = Model().DragTab();
  if (dragTab != -1) {
    const QRect r = GetTabRect(dragTab);
    const QPoint p = event->position().toPoint();
    // The grab point inside the tab, used by Undock to place the window. A press at (130, 14) on a
    // tab at (100, 4) gives 30 and, with the extra 5, 15.
    FOffsetBetweenMouseTabX = p.x() - r.left();
    FOffsetBetweenMouseTabY = p.y() - r.top() + 5;
    FDragFromNavTabs = true;
  }
  FDraggingForm = true;
}

void TDeverirRkSmartTabs::mouseReleaseEvent(QMouseEvent* event)
{
  FDraggingForm = false;
  if (event->button() == Qt::MiddleButton) {
    const QPoint p = event->position().toPoint();
    // A middle release ends here and does not reach the base class.
    MiddleClick(p.x(), p.y());
    return;
  }
  TSmartTabStrip::mouseReleaseEvent(event);
}

void TDeverirRkSmartTabs::MiddleClick(int x, int y)
{
  if (!CanMouseMiddleClick)
    return;
  const int t = GetTabAtXY(x, y);
  if (t >= 0 && !Model().TabPinned(t) && OnCloseTab) {
    // Starts as false, so a handler that leaves it alone keeps the tab. Pinned tabs never get as
    // far as asking.
    bool close = false;
    OnCloseTab(t, close);
    if (close)
      DeleteTab(t);
    update();
  }
}

void TDeverirRkSmartTabs::mouseMoveEvent(QMouseEvent* event)
{
  const int dragTab = Model().DragTab();
  // Floats a form only when the drag began with a press on a tab of this strip and another tab
  // would remain. It runs before the base class, which then sees the drag already cancelled.
  if (AllowTabUndock && IsDragging() && FDraggingForm && dragTab != -1 && Count() > 1 &&
      !rect().contains(event->position().toPoint()) && IsForm && IsForm(Model().TabObject(dragTab)) && FDragFromNavTabs)
    Undock(event->globalPosition().toPoint());
  TSmartTabStrip::mouseMoveEvent(event);
}

void TDeverirRkSmartTabs::Undock(QPoint cursor)
{
  // Cleared first, so that further moves of the same drag, even during the handler, cannot undock
  // again.
  FDragFromNavTabs = false;
  const QPoint topLeft(cursor.x() - FOffsetBetweenMouseTabX, cursor.y() - FOffsetBetweenMouseTabY);
  auto* form = qobject_cast<QWidget*>(Model().TabObject(Model().DragTab()));
  // Form and window are fetched before DeleteTab, which clears the tab's object.
  QWidget* oldWindow = form->window();
  DeleteTab(Model().DragTab());
  QWidget* newWindow = OnFormFloat ? OnFormFloat(form, oldWindow, topLeft) : nullptr;
  CancelDrag();
  update();
  if (!newWindow)
    return;
  releaseMouse();
  // Where the window system lets a program hand a window to the user's pointer (X11,
  // Wayland), the new window follows the mouse until the button comes up; elsewhere it stays
  // under the cursor where the tab left the strip.
  QWindow* handle = newWindow->windowHandle();
  // The fallback adds the way the pointer has gone since the event: grabbed at (30, 15) and
  // undocked at (800, 500), the window belongs at (770, 485), and with the pointer now at (810,
  // 505) it goes to (780, 490).
  if (!handle || !handle->startSystemMove())
    newWindow->move(topLeft + (QCursor::pos() - cursor));
}

void TDeverirRkSmartTabs::wheelEvent(QWheelEvent* event)
{
  // A wheel event outside the strip is passed to the active page, with its position converted to
  // that widget.
  if (isVisible() && rect().contains(event->position().toPoint())) {
    TSmartTabStrip::wheelEvent(event);
    return;
  }
  if (QWidget* target = ActiveTabWidget()) {
    QWheelEvent forwarded(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                          event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(target, &forwarded);
  }
}

void TDeverirRkSmartTabs::contextMenuEvent(QContextMenuEvent* event)
{
  // popup returns while the menu is still open, so the menu lives on in the member until the next
  // request replaces it.
  delete FPopupMenu;
  FPopupMenu = new QMenu(this);
  bool includeTabsItems = true;
  if (OnCustomPopupMenuItems) {
    // With a handler the list of tabs is left out unless the handler sets this to true.
    includeTabsItems = false;
    OnCustomPopupMenuItems(*FPopupMenu, includeTabsItems);
    if (includeTabsItems)
      FPopupMenu->addSeparator();
  }
  if (includeTabsItems) {
    for (int i = 0; i < Count(); ++i) {
      QAction* action = FPopupMenu->addAction(GetTabName(i));
      action->setCheckable(true);
      action->setChecked(i == ActiveTab());
      connect(action, &QAction::triggered, this, [this, i] { SetActiveTab(i); });
    }
  }
  FPopupMenu->popup(event->globalPos());
}

bool TDeverirRkSmartTabs::IsControlOver(QWidget* window, bool tabExist, QPoint cursor)
{
  QWidget* form = ParentForm();
  if (!isVisible() || !form->isVisible())
    return false;
  // A form that already has its tab may move over the whole strip; a new one has to reach the band
  // of tabs.
  const QRect area = tabExist ? rect() : Model().GetTabsBandRect();
  if (!area.contains(mapFromGlobal(cursor))) {
    FShowFormTimer.stop();
    return false;
  }
  if (form->isActiveWindow()) {
    FShowFormTimer.stop();
    return true;
  }
  // Qt keeps no z-order of top-level windows: any other window of the program under the
  // cursor is taken to cover the strip.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other != form && other->isVisible() && other->frameGeometry().contains(cursor))
      return false;
  // Started only when idle, because repeated calls during a drag would otherwise keep postponing
  // the activation.
  if (!FShowFormTimer.isActive())
    FShowFormTimer.start();
  return true;
}

void TDeverirRkSmartTabs::ShowFormTimerTimer()
{
  FShowFormTimer.stop();
  // Activation can bring the form in front of the dragged window, which is therefore raised again.
  ParentForm()->activateWindow();
  if (DraggingDeverirForm)
    DraggingDeverirForm->raise();
}

void TDeverirRkSmartTabs::TabDragOver(TColor color, int windowLeft, QPoint cursor)
{
  const QPoint pt = mapFromGlobal(cursor);
  int y = pt.y();
  if (DraggingDeverirForm && IsForm && IsForm(DraggingDeverirForm) && TabOfObject(DraggingDeverirForm) == -1) {
    // Keeps the point inside the tabs while the form has no tab yet: 2 becomes 4, 10 becomes 9.
    y = pt.y() < 4 ? 4 : pt.y() - 1;
    int t = GetTabAtXY(pt.x(), y);
    // The count is tested first, since an empty strip has no last tab to measure.
    const bool atEnd = Count() == 0 || pt.x() > GetTabRect(Count() - 1).right();
    if (t >= 0 || atEnd) {
      // Saved before the insertion changes the active tab; TabDragLeave goes back to it.
      FOriginalActiveTab = ActiveTab();
      QWidget* form = DraggingDeverirForm;
      if (t == -1) {
        AddObject(form->windowTitle(), form, color);
        t = Count() - 1;
      } else {
        InsertObj(t, form->windowTitle(), form, color);
        t = ActiveTab();
      }
      FDragPoint = QPoint(pt.x(), y);
      if (!Model().TabPinned(t))
        Model().SetDragTab(t);
      const QRect last = GetTabRect(Count() - 1);
      // Limits the grab offset to the last tab's width: 100 pixels into the window, with a tab 80
      // wide, gives min(100, 79 - 15) = 64.
      FDockX = std::min(cursor.x() - windowLeft, last.right() - last.left() - DockOffsetMargin);
    }
  }
  // Passes the drag on as a move with the left button held, so the strip moves the placeholder as
  // it would its own tab.
  MouseMove(Qt::LeftButton, pt.x(), y);
}

void TDeverirRkSmartTabs::TabDragLeave()
{
  if (DraggingDeverirForm) {
    DeleteTab(TabOfObject(DraggingDeverirForm));
    CancelDrag();
    FDockX = 0;
    SetActiveTab(FOriginalActiveTab);
    // Cleared only after the tab is deleted and the old one is active again, so ShowActiveTab does
    // not touch the pages in between.
    DraggingDeverirForm = nullptr;
    FShowFormTimer.stop();
  }
  MouseUp(Qt::LeftButton, -1, -1);
}

void TDeverirRkSmartTabs::TabDrop()
{
  if (!DraggingDeverirForm)
    return;
  // The form is docked while it is still marked as dragged. Its placeholder is not deleted here,
  // unlike in TabDragLeave.
  if (DockSiteControl && OnFormDock)
    OnFormDock(DraggingDeverirForm, DockSiteControl);
  DraggingDeverirForm = nullptr;
  CancelDrag();
  FDockX = 0;
  update();
  FShowFormTimer.stop();
  FDraggingForm = false;
}

// The copy is a snapshot owned by the menu: later changes of the item do not reach it, and its
// triggered signal is left for the caller to connect. The tab index travels in its data.
QAction* AddTabMenuItemCopy(QMenu& menu, const QAction* item, int popUpTab)
{
  QAction* copy = menu.addAction(item->icon(), item->text());
  copy->setCheckable(item->isCheckable());
  copy->setChecked(item->isChecked());
  copy->setEnabled(item->isEnabled());
  copy->setShortcut(item->shortcut());
  copy->setData(popUpTab);
  return copy;
}
