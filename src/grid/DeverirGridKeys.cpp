// The data grid's keys: the context-menu key ends a drag selection, Escape drops the unsaved
// records, Ctrl+0, Ctrl+plus and Ctrl+minus zoom, Down and Tab past the last row add a row, Shift
// with Home, End, Left or Right extends a column selection, and Shift with Up, Down, Page Up or
// Page Down moves the current row while nothing is selected.
#include "grid/DeverirGrid.h"

#include "core/Localization.h"
#include "forms/WDialogs.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

// Each step may take the key and end the handling, so their order matters. A plain return keeps
// the key in the grid, because a key event counts as accepted unless ignore() is called.
void TDeverirGrid::keyPressEvent(QKeyEvent* event)
{
  // A grid without rows to show takes no key: it goes on to the window.
  if (!FModel) {
    event->ignore();
    return;
  }
  // The context-menu key ends a drag selection where it stands.
  if (FDragging && event->key() == Qt::Key_Menu) {
    EndDragSelection();
    QTableView::keyPressEvent(event);
    return;
  }
  // Stands before the FCUUIDisabled test, so copying still works while the other keys below are
  // held back.
  if (event->matches(QKeySequence::Copy)) {
    Copy(true, false);
    return;
  }
  if (FCUUIDisabled)
    return;
  // While a cell is being edited, Space is left to the steps below instead of toggling the value.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && state() != EditingState &&
      ToggleBooleanCell(currentIndex()))
    return;
  // With nothing to drop, Escape goes on to the window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && state() != EditingState &&
      EscapeDiscards())
    return;
  if (ZoomKey(event))
    return;
  // A refused key is swallowed and reaches neither the window nor QTableView.
  if (!CanGridAcceptKey(event->key(), event->modifiers()))
    return;
  // The first of the three that answers true stops the others; only a key none of them takes
  // reaches QTableView's own navigation.
  if (AppendRowByKey(event) || ExtendColumnSelection(event) || MoveCurrentRowWithoutSelecting(event))
    return;
  QTableView::keyPressEvent(event);
}

// Answers whether Escape was used up. One changed record is dropped without a question, several
// only after confirmation, and with none just the cell edits are left to clear.
bool TDeverirGrid::EscapeDiscards()
{
  if (!FDataset || !FDataset->Active() || FDataset->ReadOnly())
    return false;
  const int64_t records = FDataset->ModifiedRecordCount();
  bool discard = records == 1;
  if (records > 1) {
    const QString caption = Translate(u"Cancel Update"_s);
    discard = WConfirmWarning(caption, caption,
                              Translate(u"Are you sure you want to discard the changes of %1 records?"_s).arg(records),
                              false) == mrOk;
  }
  if (discard) {
    // An assigned OnCancelAll replaces the dataset's own cancel, so the two do not both run.
    if (OnCancelAll)
      OnCancelAll();
    else
      FDataset->CancelAll();
  }
  // The edits of the cells in hand go too (all of them are gone already when the records went).
  const bool cleared = ClearSelectedCellChanges();
  // With changed records the key counts as used even when the user declined, so that Escape does
  // not go on to the window after the question.
  return records > 0 || cleared;
}

// Shift is let through, since many keyboards need it for plus. Control with Alt is refused because
// Windows reports AltGr that way, and AltGr types characters.
bool TDeverirGrid::ZoomKey(const QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (!FEnableZoom || !modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier))
    return false;
  switch (event->key()) {
  case Qt::Key_0:
    SetZoomRatio(FDefaultZoomRatio);
    return true;
  // The plus key is the equals key without Shift.
  case Qt::Key_Plus:
  case Qt::Key_Equal:
    ZoomStep(true);
    return true;
  case Qt::Key_Minus:
    ZoomStep(false);
    return true;
  default:
    return false;
  }
}

// A model without rows counts as being at the last record, which lets Down add the first row to an
// empty grid.
bool TDeverirGrid::AtLastRecord() const
{
  const int rows = FModel ? FModel->rowCount() : 0;
  return FModel && (rows == 0 || currentIndex().row() == rows - 1);
}

// Walks back over visual positions, as the user may have moved columns, and passes hidden and
// zero-width ones. With five columns and the last one hidden the answer is 3; with none shown it
// is -1.
int TDeverirGrid::LastShownPosition() const
{
  const QHeaderView* header = horizontalHeader();
  for (int position = header->count() - 1; position >= 0; --position)
    if (!header->isSectionHidden(header->logicalIndex(position)) &&
        header->sectionSize(header->logicalIndex(position)) > 0)
      return position;
  return -1;
}

// Matters when adding rows is off: Insert, and Down on the last record, are then refused. Tab is
// refused only from the last shown column of the last record, and any key with Control passes.
bool TDeverirGrid::CanGridAcceptKey(int key, Qt::KeyboardModifiers modifiers) const
{
  if (modifiers.testFlag(Qt::ControlModifier))
    return true;
  switch (key) {
  case Qt::Key_Insert:
    return FEnableAddRow;
  case Qt::Key_Down:
    return FEnableAddRow || !AtLastRecord();
  case Qt::Key_Tab:
    return FEnableAddRow || modifiers.testFlag(Qt::ShiftModifier) || !AtLastRecord() ||
           horizontalHeader()->visualIndex(currentIndex().column()) != LastShownPosition();
  default:
    return true;
  }
}

// True means the key is used up, not that a row was added. The refusals below return true as well,
// so the key does not turn into plain navigation.
bool TDeverirGrid::AppendRowByKey(const QKeyEvent* event)
{
  if (event->modifiers() != Qt::NoModifier || !FDataset || !AtLastRecord())
    return false;
  const int position = horizontalHeader()->visualIndex(currentIndex().column());
  // Tab needs an existing row and the last shown column, while Down works from any column and in
  // an empty grid.
  const bool tab = event->key() == Qt::Key_Tab && FModel->rowCount() > 0 && position == LastShownPosition();
  if (event->key() != Qt::Key_Down && !tab)
    return false;
  if (FDataset->ReadOnly() || FDataset->PostAllThreadActive())
    return true;
  // An open editor has to hand over its value first; if that fails, the grid stays where it is.
  if (state() == EditingState && !PostEditor())
    return true;
  // A row just added and still empty gets no second one after it.
  if (const int last = FModel->rowCount() - 1; last >= 0 && FDataset->RecordStatus(last) == drsInsert) {
    // One changed cell is enough to allow another row, so the search stops at the first.
    bool filled = false;
    for (int column = 0; column < FModel->columnCount() && !filled; ++column)
      filled = FDataset->CellIsChanged(column, last);
    if (!filled)
      return true;
  }
  const int64_t row = FDataset->AppendRow();
  // Checked before the 64-bit row is narrowed to int for the model index; a row the model does not
  // show cannot become current.
  if (row < 0 || row >= FModel->rowCount())
    return true;
  // Tab starts the new row at visual position FFixedCols, so 2 means the third position, whereas
  // Down stays in its column. An empty grid has no current column and starts like Tab.
  const int column = tab || !currentIndex().isValid() ? horizontalHeader()->logicalIndex(std::max(0, FFixedCols))
                                                      : currentIndex().column();
  const QModelIndex added = FModel->index(int(row), std::max(0, column));
  setCurrentIndex(added);
  scrollTo(added);
  return true;
}

bool TDeverirGrid::ExtendColumnSelection(const QKeyEvent* event)
{
  if (event->modifiers() != Qt::ShiftModifier || !FModel || !selectionModel() || FModel->rowCount() == 0)
    return false;
  CursorAction action = MoveLeft;
  switch (event->key()) {
  case Qt::Key_Home:
    action = MoveHome;
    break;
  case Qt::Key_End:
    action = MoveEnd;
    break;
  case Qt::Key_Left:
    action = MoveLeft;
    break;
  case Qt::Key_Right:
    action = MoveRight;
    break;
  default:
    return false;
  }
  QItemSelectionModel* selection = selectionModel();
  const int rows = FModel->rowCount();
  // Applies only while whole columns are selected. When all rows are selected too, the entire grid
  // is, and there is nothing to extend.
  if (selection->selectedColumns().isEmpty() || selection->selectedRows().size() == rows)
    return false;
  // The remembered anchor holds only while its column exists and is still selected; otherwise the
  // current column becomes the new anchor.
  int anchor = FColumnAnchor;
  if (anchor < 0 || anchor >= FModel->columnCount() || !selection->isColumnSelected(anchor))
    anchor = currentIndex().column();
  const QModelIndex target = moveCursor(action, Qt::NoModifier);
  if (!target.isValid() || anchor < 0)
    return true;
  const QHeaderView* header = horizontalHeader();
  // The range is counted in visual positions because moved columns need not have neighbouring
  // logical indexes. With the anchor at 2 and the target at 4 it covers 2 to 4, and Shift+Left
  // then shrinks it to 2 to 3.
  const int from = header->visualIndex(anchor);
  const int to = header->visualIndex(target.column());
  const int first = std::min(from, to);
  const int last = std::max(from, to);
  QItemSelection columns;
  for (int position = first; position <= last; ++position) {
    const int column = header->logicalIndex(position);
    if (!isColumnHidden(column))
      columns.select(FModel->index(0, column), FModel->index(rows - 1, column));
  }
  // Moves the current cell without touching the selection, which the next call then replaces as a
  // whole.
  selection->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
  selection->select(columns, QItemSelectionModel::ClearAndSelect);
  // Keeping the anchor lets the next key extend from the same column; the current one has moved to
  // the target.
  FColumnAnchor = anchor;
  scrollTo(target);
  return true;
}

// Leaves the key to QTableView as soon as something is selected, since Shift then extends that
// selection.
bool TDeverirGrid::MoveCurrentRowWithoutSelecting(const QKeyEvent* event)
{
  if (event->modifiers() != Qt::ShiftModifier || !selectionModel() || selectionModel()->hasSelection())
    return false;
  CursorAction action = MoveDown;
  switch (event->key()) {
  case Qt::Key_Up:
    action = MoveUp;
    break;
  case Qt::Key_Down:
    action = MoveDown;
    break;
  case Qt::Key_PageUp:
    action = MovePageUp;
    break;
  case Qt::Key_PageDown:
    action = MovePageDown;
    break;
  default:
    return false;
  }
  // moveCursor only works out the target cell; nothing has moved until setCurrentIndex.
  const QModelIndex target = moveCursor(action, Qt::NoModifier);
  if (target.isValid()) {
    // NoUpdate keeps the selection empty, so repeated presses keep coming through here.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
  }
  return true;
}
