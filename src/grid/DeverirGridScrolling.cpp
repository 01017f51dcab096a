// The data grid's wheel and vertical thumb. A notch of the wheel moves the current record a row,
// never past the first or the last; Shift+wheel and a sideways wheel scroll the columns right of
// the frozen ones by a column per turn, however far it turned. An open pick list takes the wheel
// itself: while a popup is open, the application gives the wheel to the popup alone. While the
// thumb is dragged the dataset's automatic posting waits; released on a record without changes
// of its own, the thumb asks the host to save the records left behind; a drag cut short by the
// focus leaving the grid on an edited record saves the changes. While the rows are being saved
// the scroll bar does not move them.
#include "grid/DeverirGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

void TDeverirGrid::wheelEvent(QWheelEvent* event)
{
  if (WheelTurned(event))
    event->accept();
  else
    QTableView::wheelEvent(event);
}

// A cell cut by the view's right edge lays its text out in the part that shows (the delegate). A
// sideways scroll moves the pixels shown and draws only the strip it uncovers, which would leave
// such a text laid out for the old edge beside the part drawn anew: the whole view is drawn again.
void TDeverirGrid::scrollContentsBy(int dx, int dy)
{
  QTableView::scrollContentsBy(dx, dy);
  if (dx != 0)
    viewport()->update();
}

bool TDeverirGrid::WheelTurned(QWheelEvent* event)
{
  if (!FModel || FModel->rowCount() == 0)
    return false;
  if (FCUUIDisabled)
    return true;
  const QPoint delta = event->angleDelta();
  if (delta.y() == 0 && delta.x() == 0)
    return true;
  // A sideways turn scrolls a column, to the left for a positive turn.
  if (delta.y() == 0) {
    ScrollOneColumn(delta.x() < 0);
    return true;
  }
  const bool down = delta.y() < 0;
  const int steps = int(std::ceil(std::abs(delta.y()) / 120.0));
  if (event->modifiers().testFlag(Qt::ShiftModifier)) {
    ScrollOneColumn(down);
  } else {
    const QModelIndex current = currentIndex();
    const int rows = FModel->rowCount();
    const int from = current.isValid() ? current.row() : 0;
    const int row = std::clamp(from + (down ? steps : -steps), 0, rows - 1);
    if (row != from || !current.isValid()) {
      const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(FFixedCols);
      const QModelIndex target = FModel->index(row, std::max(0, column));
      // The selection stays; the current cell is where a Shift+key selection starts from. A cell
      // that refuses the text in hand keeps its editor, and the record stays.
      if (state() == EditingState && !PostEditor())
        return true;
      selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
      scrollTo(target);
    }
  }
  if (FDataset && FDataset->PostAllThreadActive())
    SetCUDisabled(true);
  return true;
}

void TDeverirGrid::ScrollOneColumn(bool right)
{
  // The column at the frozen columns' edge, by its place in the shown order.
  const QHeaderView* header = horizontalHeader();
  const int frozen = FFixedCols > 0 && FFrozen && FFrozen->isVisible() ? FFrozen->width() : 0;
  const int edge = header->visualIndexAt(frozen);
  if (edge < 0)
    return;
  const int edgeLeft = header->sectionViewportPosition(header->logicalIndex(edge));
  int target = -1;
  if (right) {
    for (int position = edge + 1; position < header->count() && target < 0; ++position)
      if (!header->isSectionHidden(header->logicalIndex(position)))
        target = position;
  } else if (edgeLeft < frozen) {
    // A column cut by the edge shows whole first.
    target = edge;
  } else {
    for (int position = edge - 1; position >= FFixedCols && target < 0; --position)
      if (!header->isSectionHidden(header->logicalIndex(position)))
        target = position;
  }
  if (target < 0)
    return;
  QScrollBar* bar = horizontalScrollBar();
  bar->setValue(std::clamp(header->sectionPosition(header->logicalIndex(target)) - frozen, 0, bar->maximum()));
}

void TDeverirGrid::ThumbPressed()
{
  if (!FDataset || FDataset->PostAllThreadActive() || FVScrolling)
    return;
  // The edit in hand goes to its cell before the rows move; a cell that refuses it keeps its
  // editor, and the thumb holds nothing.
  if (state() == EditingState && !PostEditor())
    return;
  FDataset->SetDisablePostAll(true);
  FThumbHeld = FDataset;
  FVScrolling = true;
}

void TDeverirGrid::EndThumbDrag()
{
  if (!FVScrolling)
    return;
  FVScrolling = false;
  if (FThumbHeld)
    FThumbHeld->SetDisablePostAll(false);
  FThumbHeld.clear();
}

void TDeverirGrid::ThumbReleased()
{
  if (!FVScrolling)
    return;
  EndThumbDrag();
  if (!FDataset)
    return;
  if (FDataset->PostAllThreadActive()) {
    SetCUDisabled(true);
    return;
  }
  if (FDataset->CachedUpdateContentChanged() && !FDataset->DisablePostAll() && !CurrentRecordEdited() &&
      FDataset->ObtainStackedDatasetIsRoot())
    FDataset->PostAll();
}

void TDeverirGrid::ThumbDragInterrupted()
{
  if (!FVScrolling)
    return;
  EndThumbDrag();
  // Leaving the grid while on an edited record is leaving the record: the changes are saved.
  if (FDataset && !FDataset->PostAllThreadActive() && FDataset->CachedUpdateContentChanged() && CurrentRecordEdited() &&
      FDataset->ObtainStackedDatasetIsRoot())
    CUSaveDataset(false);
}

void TDeverirGrid::HoldRowsWhileSaving()
{
  // While the rows are being saved the scroll bar does not move them.
  if (FDataset && FDataset->PostAllThreadActive())
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

bool TDeverirGrid::CurrentRecordEdited() const
{
  const int row = currentIndex().row();
  if (!FDataset || row < 0 || row >= FDataset->RecordCount())
    return false;
  const TCCDatasetRowStatusFlag status = FDataset->RecordStatus(row);
  return status == drsInsert || status == drsUpdate;
}

void TDeverirGrid::hideEvent(QHideEvent* event)
{
  // A thumb drag that ends out of sight leaves no posting waiting.
  EndThumbDrag();
  QTableView::hideEvent(event);
}
