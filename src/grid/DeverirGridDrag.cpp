// The data grid's drag selection past the data area: while the left button drags a selection and
// the cursor is above, below, left or right of the scrolling cells, timers move the current cell a
// row or a column at a time and the selection runs from the pressed cell to it. A drag of whole
// rows on the indicator scrolls on above and below the same way. The farther out
// the cursor, the quicker the rows go; at the screen's edge they go at the quickest. A click on a
// Boolean cell with a value turns it over.
#include "grid/DeverirGrid.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Whether the cursor is at its screen's edge in the direction scrolled.
bool CursorAtScreenEdge(const QWidget* widget, bool vertical)
{
  const QScreen* screen = widget->screen();
  if (!screen)
    return false;
  const QRect area = screen->geometry();
  const QPoint cursor = QCursor::pos() - area.topLeft();
  return vertical ? cursor.y() < 2 || cursor.y() > area.height() - 2 : cursor.x() < 2 || cursor.x() > area.width() - 2;
}

} // namespace

void TDeverirGrid::mousePressEvent(QMouseEvent* event)
{
  FDragEnded = false;
  QTableView::mousePressEvent(event);
  const QModelIndex pressed = indexAt(event->position().toPoint());
  FDragging = event->button() == Qt::LeftButton && pressed.isValid();
  FIndicatorDrag = false;
  FDragStarted = false;
  FDragPress = event->position().toPoint();
  if (FDragging)
    FDragAnchor = pressed;
  FClickPressed = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier ? pressed : QModelIndex();
}

void TDeverirGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
  // The release after a double click is no click of its own.
  FClickPressed = QPersistentModelIndex();
  QTableView::mouseDoubleClickEvent(event);
}

bool TDeverirGrid::eventFilter(QObject* watched, QEvent* event)
{
  // The keys held as a menu is asked for over the titles or the indicator.
  if (event->type() == QEvent::ContextMenu)
    FMenuModifiers = static_cast<QContextMenuEvent*>(event)->modifiers();
  // The wheel over the indicator and the frozen columns moves the rows as over the cells.
  if (event->type() == QEvent::Wheel &&
      ((FIndicator && watched == FIndicator->viewport()) || (FFrozen && watched == FFrozen->viewport())) &&
      WheelTurned(static_cast<QWheelEvent*>(event)))
    return true;
  if (FIndicator && watched == FIndicator->viewport() && IndicatorMouseEvent(event))
    return true;
  return QTableView::eventFilter(watched, event);
}

bool TDeverirGrid::IndicatorMouseEvent(QEvent* event)
{
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse || !FModel)
    return false;
  // The indicator's rows lie level with the data rows: a point on it is a row of the data area.
  const int y = viewport()->mapFromGlobal(mouse->globalPosition().toPoint()).y();
  if (event->type() != QEvent::MouseMove)
    FDragEnded = false;
  else if (FDragEnded && mouse->buttons().testFlag(Qt::LeftButton))
    return true;
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    const int row = FIndicator->logicalIndexAt(mouse->position().toPoint());
    StopDragScroll();
    FDragging = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && row >= 0;
    FIndicatorDrag = FDragging;
    FDragStarted = false;
    FDragPress = mouse->position().toPoint();
    if (FDragging)
      FDragAnchor = FModel->index(row, std::max(0, currentIndex().column()));
    return false;
  }
  case QEvent::MouseMove:
    if (!FIndicatorDrag || !mouse->buttons().testFlag(Qt::LeftButton))
      return false;
    // The rows start to follow the mouse once it has gone more than 3 pixels up or down: from
    // the pressed row to the one under the mouse, and on past the rows shown.
    if (!FDragStarted && std::abs(mouse->position().toPoint().y() - FDragPress.y()) <= IndicatorDragThreshold)
      return true;
    FDragStarted = true;
    UpdateDragScroll(QPoint(viewport()->rect().center().x(), y));
    if (const int row = rowAt(y); row >= 0 && y <= viewport()->rect().bottom() && row != currentIndex().row())
      DragSelectTo(FModel->index(row, std::max(0, currentIndex().column())));
    return true;
  case QEvent::MouseButtonRelease:
    if (FIndicatorDrag)
      StopDragScroll();
    return false;
  default:
    return false;
  }
}

void TDeverirGrid::mouseMoveEvent(QMouseEvent* event)
{
  if (FDragEnded && event->buttons().testFlag(Qt::LeftButton))
    return;
  // A drag selection over the cells starts once the mouse has gone more than 5 pixels either way:
  // a hand that shakes while clicking selects one cell.
  if (FDragging && !FDragStarted && event->buttons().testFlag(Qt::LeftButton)) {
    const QPoint moved = event->position().toPoint() - FDragPress;
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) <= CellDragThreshold)
      return;
    FDragStarted = true;
  }
  QTableView::mouseMoveEvent(event);
  if (FDragging && event->buttons().testFlag(Qt::LeftButton) && state() == DragSelectingState)
    UpdateDragScroll(event->position().toPoint());
}

void TDeverirGrid::mouseReleaseEvent(QMouseEvent* event)
{
  // A click on a Boolean cell with a value turns it over; a drag or a click that ends elsewhere
  // does not.
  const QModelIndex released = indexAt(event->position().toPoint());
  const bool clicked = event->button() == Qt::LeftButton && !FDragStarted && released.isValid() &&
                       released == FClickPressed && state() != EditingState;
  FClickPressed = QPersistentModelIndex();
  FDragEnded = false;
  StopDragScroll();
  QTableView::mouseReleaseEvent(event);
  if (clicked && FDataset && !FDataset->CellIsNull(released.column(), released.row()))
    ToggleBooleanCell(released);
}

void TDeverirGrid::EndDragSelection()
{
  StopDragScroll();
  // The mouse, still pressed, moves the selection no further until it is released.
  FDragEnded = true;
  if (state() == DragSelectingState)
    setState(NoState);
}

void TDeverirGrid::StopDragScroll()
{
  FDragging = false;
  FDragStarted = false;
  FIndicatorDrag = false;
  FDragRowTimer.stop();
  FDragColumnTimer.stop();
  FDragRowStep = 0;
  FDragColumnStep = 0;
}

void TDeverirGrid::UpdateDragScroll(const QPoint& position)
{
  const QRect area = viewport()->rect();
  // The frozen columns lie over the left of the viewport: left of them is out of the data area.
  const int left = FFixedCols > 0 && FFrozen && FFrozen->isVisible() ? FFrozen->width() : 0;
  int distance = 0;
  FDragRowStep = 0;
  if (position.y() > area.bottom()) {
    FDragRowStep = 1;
    distance = position.y() - area.bottom();
  } else if (position.y() < area.top()) {
    FDragRowStep = -1;
    distance = area.top() - position.y();
  }
  if (FDragRowStep == 0)
    FDragRowTimer.stop();
  else
    FDragRowTimer.setInterval(GridDragScrollInterval(distance, CursorAtScreenEdge(this, true)));
  FDragColumnStep = 0;
  if (position.x() > area.right()) {
    FDragColumnStep = 1;
    FDragColumnTimer.setInterval(50);
  } else if (position.x() < left) {
    FDragColumnStep = -1;
    FDragColumnTimer.setInterval(GridDragScrollInterval(5 * (left - position.x()), CursorAtScreenEdge(this, false)));
  } else {
    FDragColumnTimer.stop();
  }
  // A running timer takes the new interval at its next tick. A starting one first takes the
  // selection to the edge of what is shown.
  if (FDragRowStep != 0 && !FDragRowTimer.isActive()) {
    const QModelIndex current = currentIndex();
    const int edge = FDragRowStep > 0 ? rowAt(area.bottom()) : rowAt(area.top()) - 1;
    if (current.isValid() && edge >= 0 && (FDragRowStep > 0 ? edge > current.row() : edge < current.row()))
      DragSelectTo(FModel->index(edge, current.column()));
    FDragRowTimer.start();
  }
  if (FDragColumnStep != 0 && !FDragColumnTimer.isActive())
    FDragColumnTimer.start();
}

void TDeverirGrid::DragScrollStep(int rows, int columns)
{
  const QModelIndex current = currentIndex();
  if (!FModel || !current.isValid() || !FDragAnchor.isValid() || (rows == 0 && columns == 0))
    return;
  const int row = std::clamp(current.row() + rows, 0, FModel->rowCount() - 1);
  int column = current.column();
  // The nearest shown column in the direction, among the scrolling ones.
  for (int next = column + columns; columns != 0 && next >= FFixedCols && next < FModel->columnCount();
       next += columns) {
    if (!isColumnHidden(next)) {
      column = next;
      break;
    }
  }
  const QModelIndex target = FModel->index(row, column);
  if (target == current)
    return;
  DragSelectTo(target);
  (rows != 0 ? FDragRowTimer : FDragColumnTimer).start();
}

void TDeverirGrid::DragSelectTo(const QModelIndex& target)
{
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
  if (FIndicatorDrag)
    selectionModel()->select(QItemSelection(FModel->index(FDragAnchor.row(), 0), target),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    selectionModel()->select(QItemSelection(FModel->index(FDragAnchor.row(), FDragAnchor.column()), target),
                             QItemSelectionModel::ClearAndSelect);
  scrollTo(target);
}
