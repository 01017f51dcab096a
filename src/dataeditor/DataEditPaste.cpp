/*
 * Carries a paste from the clipboard into the data editor's current view. For the grid, the
 * clipboard becomes a TPasteClip and the selection a TPasteTarget, which together decide whether
 * one value is spread over cells or lines are written record by record. LineCells pairs values
 * with columns for both the check pass and the writing pass, so both judge the same cells. A
 * refused write comes back as non-empty text. Form editors and an open cell editor take the
 * clipboard through their own paste instead.
 */
#include "dataeditor/DataEditPaste.h"

#include "core/KestrStrUtils.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString NullText = u"(NULL)"_s;

// The values of a plain-text line, split at tabs; "(NULL)" stands for NULL.
TGridCopyLine TextLineValues(const QString& line)
{
  QStringList parts;
  SplitQuotedList(parts, line, QString(), u"\t"_s);
  TGridCopyLine values;
  for (const QString& part : parts)
    values.append(part == NullText ? std::nullopt : std::optional<QString>(part));
  return values;
}

// Where a paste goes in the grid: explicit records (whole rows selected) or a first record, and
// explicit columns (whole columns selected) or a first shown position; the size of the target.
struct TPasteTarget {
  QList<int> Records;
  // Logical column numbers, listed in shown order; StartPosition counts shown positions instead,
  // so the two may only be mixed through the header.
  QList<int> Columns;
  int StartRow = 0;
  int StartPosition = 0;
  int Rows = 0;
  int Cols = 0;
};

TPasteTarget TargetOf(const TDeverirGrid& grid, const TPasteClip& clip)
{
  TPasteTarget target;
  const QItemSelectionModel* selection = grid.selectionModel();
  const QHeaderView* header = grid.horizontalHeader();
  const int records = int(grid.Dataset()->RecordCount());
  const QModelIndexList rows = selection->selectedRows();
  const QModelIndexList columns = selection->selectedColumns();
  const QModelIndexList cells = selection->selectedIndexes();
  // Whole rows win over whole columns, and both over a cell range. For rows, Columns stays empty
  // and StartPosition 0, which LineCells reads as all columns from the left.
  if (!rows.isEmpty()) {
    for (const QModelIndex& row : rows)
      target.Records.append(row.row());
    target.Rows = int(rows.size());
    target.Cols = header->count();
  } else if (!columns.isEmpty()) {
    // In the order they show.
    for (int position = 0; position < header->count(); ++position)
      if (selection->isColumnSelected(header->logicalIndex(position)))
        target.Columns.append(header->logicalIndex(position));
    // An empty grid has no records to bound the paste, so a single selected column takes as many
    // rows as the clipboard has lines: three lines give Rows 3, and WriteLine appends three
    // records. Otherwise the existing records are the limit and surplus lines are dropped.
    target.Rows = records == 0 && target.Columns.size() == 1 ? int(clip.Lines.size()) : records;
    target.Cols = int(target.Columns.size());
  } else if (cells.size() > 1) {
    // The start values lie beyond any cell, so the first one replaces them. Columns are measured
    // by shown position, as a moved column's logical number does not tell where it shows: cells at
    // row 2, position 1 and row 4, position 3 give a 3 by 3 target starting there.
    int top = records, bottom = -1, left = header->count(), right = -1;
    for (const QModelIndex& cell : cells) {
      top = std::min(top, cell.row());
      bottom = std::max(bottom, cell.row());
      left = std::min(left, header->visualIndex(cell.column()));
      right = std::max(right, header->visualIndex(cell.column()));
    }
    // Filled by position, so this must follow the order in which TPasteTarget declares its fields.
    target = {{}, {}, top, left, bottom - top + 1, right - left + 1};
  } else {
    // Only the current cell: the whole clipboard from there on.
    const QModelIndex current = grid.currentIndex();
    // Without a current cell the start lies one past the last record, so the lines are appended.
    target.StartRow = current.isValid() ? current.row() : records;
    target.StartPosition = current.isValid() ? header->visualIndex(current.column()) : 0;
    target.Rows = int(clip.Lines.size());
    target.Cols = clip.Columns;
  }
  return target;
}

// The cells of one pasted line: (column, value index) pairs. Hidden columns are passed over
// without taking a value; values beyond the last column are left.
QList<std::pair<int, int>> LineCells(const TDeverirGrid& grid, const TPasteTarget& target, int valueCount)
{
  QList<std::pair<int, int>> cells;
  const int count = std::min(valueCount, target.Cols);
  const QHeaderView* header = grid.horizontalHeader();
  QList<int> columns = target.Columns;
  if (columns.isEmpty())
    for (int position = target.StartPosition; position < header->count(); ++position)
      columns.append(header->logicalIndex(position));
  int value = 0;
  for (const int column : columns) {
    if (value >= count)
      break;
    if (grid.isColumnHidden(column))
      continue;
    cells.append({column, value++});
  }
  return cells;
}

// A column that fails this still uses up its value in LineCells, which keeps the later values in
// their own columns: x, y, z over three columns with the middle one not editable writes x and z
// and drops y.
bool FieldWritable(const TCCDataset& dataset, int column)
{
  return !dataset.ReadOnly() && dataset.FieldInfos().at(column).Editable;
}

// The check pass: every value its column would take, before anything is written.
bool ValuesFit(const TDeverirGrid& grid, const TPasteTarget& target, const TPasteClip& clip)
{
  // The same bound as in WriteLines, so a surplus line that will not be written cannot block the
  // paste. NULL is not checked here; the dataset may still refuse it in WriteLine.
  const int rows = std::min(int(clip.Lines.size()), target.Rows);
  for (int i = 0; i < rows; ++i) {
    const TGridCopyLine& values = clip.Lines.at(i);
    for (const auto& [column, value] : LineCells(grid, target, int(values.size())))
      if (FieldWritable(*grid.Dataset(), column) && values.at(value) &&
          !grid.ColumnAcceptsText(column, *values.at(value)))
        return false;
  }
  return true;
}

// A written cell's value before the paste, to put back when its record is refused.
struct TCellBefore {
  int Column;
  // Whether the cell already carried a change before the paste; it decides between clearing the
  // cell and setting Value again.
  bool Changed;
  std::optional<QString> Value;
};

// An appended record goes as a whole, since nothing in it predates the paste. In an existing
// record, cells that were already edited get their earlier edit back, text or NULL, and the others
// are cleared.
void UndoRecord(TCCDataset& dataset, int row, bool appended, const QList<TCellBefore>& cells)
{
  if (appended) {
    dataset.DeleteRow(row);
    return;
  }
  for (const TCellBefore& cell : cells) {
    if (!cell.Changed)
      dataset.ClearCell(cell.Column, row);
    else if (cell.Value)
      dataset.SetCellText(cell.Column, row, *cell.Value);
    else
      dataset.SetCellNull(cell.Column, row);
  }
}

// Writes one pasted line into its record; answers the dataset's refusal, empty when it took all.
QString WriteLine(TDeverirGrid& grid, const TPasteTarget& target, const TGridCopyLine& values, int& row)
{
  TCCDataset& dataset = *grid.Dataset();
  bool appended = false;
  // The count is read anew for each line, as earlier lines may have appended records. With 5
  // records and a start at row 4, the first line edits row 4 and the next two append. The new
  // index goes back through row, so the caller knows which record was written.
  if (row >= dataset.RecordCount()) {
    row = int(dataset.AppendRow());
    if (row < 0)
      return u"No record could be added."_s;
    appended = true;
  }
  QList<TCellBefore> before;
  QString refused;
  for (const auto& [column, value] : LineCells(grid, target, int(values.size()))) {
    if (!FieldWritable(dataset, column))
      continue;
    const bool isNull = dataset.CellIsNull(column, row);
    // Noted before the write, so that the refused cell itself is also among those UndoRecord puts
    // back.
    before.append({column, dataset.CellIsChanged(column, row),
                   isNull ? std::nullopt : std::optional<QString>(dataset.StringData(column, row))});
    const std::optional<QString>& text = values.at(value);
    refused = text ? dataset.SetCellText(column, row, *text) : dataset.SetCellNull(column, row);
    if (!refused.isEmpty())
      break;
  }
  if (!refused.isEmpty())
    UndoRecord(dataset, row, appended, before);
  return refused;
}

// The writing pass; answers the last record written, -1 for none.
int WriteLines(TDeverirGrid& grid, const TPasteTarget& target, const TPasteClip& clip)
{
  const int rows = std::min(int(clip.Lines.size()), target.Rows);
  // The grid reads rows as they scroll into view: the target records are read in first.
  TCCDataset& dataset = *grid.Dataset();
  // Only records that already exist can be read: with 10 records, a start at row 8 and 5 lines, 2
  // are loaded. The number is zero or negative when the paste starts past the end, hence the test.
  // Selected records may have gaps and are loaded one at a time below.
  if (const int64_t present = std::min<int64_t>(rows, dataset.RecordCount() - target.StartRow);
      target.Records.isEmpty() && present > 0)
    dataset.LoadRows(target.StartRow, present);
  for (const int record : target.Records.mid(0, rows))
    dataset.LoadRows(record, 1);
  int last = -1;
  for (int i = 0; i < rows; ++i) {
    int row = target.Records.isEmpty() ? target.StartRow + i : target.Records.at(i);
    const QString refused = WriteLine(grid, target, clip.Lines.at(i), row);
    if (refused.isEmpty()) {
      last = row;
      continue;
    }
    // WriteLine has already undone the refused record; stopping here keeps the records written
    // before it.
    if (WConfirmQuestion(u"The following error occurred:\n\r"_s + refused + u"\n\rDo you want to continue?"_s) != mrOk)
      break;
  }
  return last;
}

// Selects the pasted area (rows from the first, shown positions from the first) and makes the
// last written record current.
void SelectPasted(TDeverirGrid& grid, const TPasteTarget& target, int rows, int cols, int lastRow)
{
  const QHeaderView* header = grid.horizontalHeader();
  const QAbstractItemModel* model = grid.model();
  const int top = target.StartRow;
  // Fewer records may exist than were asked for, when appends were refused or the user stopped, so
  // the area is cut at the model's last row.
  const int bottom = std::min(top + rows - 1, model->rowCount() - 1);
  if (bottom < top || cols < 1)
    return;
  QItemSelection area;
  for (int position = target.StartPosition; position < std::min(header->count(), target.StartPosition + cols);
       ++position) {
    const int column = header->logicalIndex(position);
    // One range per column, because neighbours on screen need not be neighbours in the model.
    area.select(model->index(top, column), model->index(bottom, column));
  }
  const int currentRow = lastRow >= 0 ? std::clamp(lastRow, top, bottom) : top;
  // NoUpdate moves the current cell without touching the selection, which the next call then
  // replaces as a whole.
  grid.selectionModel()->setCurrentIndex(model->index(currentRow, header->logicalIndex(target.StartPosition)),
                                         QItemSelectionModel::NoUpdate);
  grid.selectionModel()->select(area, QItemSelectionModel::ClearAndSelect);
}

// One value into every selected cell (the current one without a selection).
void PasteSingleValue(TDeverirGrid& grid, const std::optional<QString>& value)
{
  TCCDataset& dataset = *grid.Dataset();
  // Persistent indexes follow their cells should the model change its rows during the writing; one
  // whose row is gone turns invalid and is skipped in the NULL loop.
  QList<QPersistentModelIndex> cells;
  for (const QModelIndex& cell : grid.selectionModel()->selectedIndexes())
    cells.append(cell);
  if (cells.isEmpty() && grid.currentIndex().isValid())
    cells.append(grid.currentIndex());
  if (cells.isEmpty())
    return;
  const auto [first, last] = std::minmax_element(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return a.row() < b.row();
  });
  // Loads the whole span, including unselected rows in between: cells in rows 3, 5 and 7 load five
  // rows from 3.
  dataset.LoadRows(first->row(), last->row() - first->row() + 1);
  if (value && !grid.AcceptsTextForSelection(*value)) {
    QApplication::beep();
    return;
  }
  bool refused = false;
  if (value) {
    refused = !grid.SetCellsText(cells, *value).isEmpty();
  } else {
    // The write stands before "|| refused" so that an earlier refusal does not short-circuit the
    // remaining cells.
    for (const QPersistentModelIndex& cell : cells)
      if (cell.isValid() && FieldWritable(dataset, cell.column()))
        refused = !dataset.SetCellNull(cell.column(), cell.row()).isEmpty() || refused;
  }
  if (refused)
    QApplication::beep();
}

void PasteIntoGrid(TDeverirGrid& grid, const TPasteClip& clip)
{
  const QItemSelectionModel* selection = grid.selectionModel();
  // Taken before anything is written; a selection of whole rows or columns is left as it stands
  // afterwards.
  const bool wholeLines = !selection->selectedRows().isEmpty() || !selection->selectedColumns().isEmpty();
  const TPasteTarget target = TargetOf(grid, clip);
  const int clipRows = int(clip.Lines.size());
  // Plain text also counts as one value when the target is a single cell, such as a selected
  // column in a grid of one record: "a", tab, "b" then goes in unsplit. A grid block keeps its
  // separate values.
  const bool single = (clipRows == 1 && clip.Columns == 1) || (target.Rows == 1 && target.Cols == 1 && !clip.FromBlock);
  if (single) {
    if (!grid.currentIndex().isValid())
      return;
    std::optional<QString> value;
    if (clip.FromBlock) {
      value = clip.Lines.first().value(0);
    } else {
      // The whole text as one value, one trailing line break dropped.
      static const QRegularExpression trailingBreak(u"(\\r\\n|\\r|\\n)$"_s);
      value = QString(clip.Text).remove(trailingBreak);
      if (*value == NullText)
        value.reset();
    }
    PasteSingleValue(grid, value);
    if (!wholeLines)
      SelectPasted(grid, target, 1, 1, target.StartRow);
    return;
  }
  if (!ValuesFit(grid, target, clip)) {
    QApplication::beep();
    return;
  }
  const int last = WriteLines(grid, target, clip);
  if (!wholeLines)
    SelectPasted(grid, target, std::min(clipRows, target.Rows), std::min(clip.Columns, target.Cols), last);
}

void PasteIntoFormEditor(TDataEditFrame& frame)
{
  // Focus outside the form view, for instance in the bottom bar, must not receive the paste. A
  // combo box takes it only when it is editable and so has a line edit.
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !frame.FormView()->isAncestorOf(focused))
    return;
  if (auto* line = qobject_cast<QLineEdit*>(focused))
    line->paste();
  else if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
    text->paste();
  else if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->lineEdit())
    combo->lineEdit()->paste();
}

} // namespace

TPasteClip ReadPasteClip(const QMimeData* mime)
{
  TPasteClip clip;
  if (!mime)
    return clip;
  clip.Text = mime->text();
  if (mime->hasFormat(GridCopyMimeType)) {
    const QByteArray block = mime->data(GridCopyMimeType);
    // An oversized block is not parsed; Lines stays empty and the plain text below takes over.
    if (block.size() <= PasteBlockLimit)
      clip.Lines = ReadGridCopyBlock(block);
    if (!clip.Lines.isEmpty()) {
      clip.FromBlock = true;
      clip.Columns = int(clip.Lines.first().size());
      return clip;
    }
  }
  // Lines end at CR LF, CR or LF; a break at the very end starts no further line.
  QStringList lines = clip.Text.split(QRegularExpression(u"\\r\\n|\\r|\\n"_s));
  // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped here. Empty text splits
  // into one empty piece, so it ends with no lines and nothing is pasted.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  for (const QString& line : lines)
    clip.Lines.append(TextLineValues(line));
  clip.Columns = clip.Lines.isEmpty() ? 0 : int(clip.Lines.first().size());
  return clip;
}

void PasteIntoDataEditFrame(TDataEditFrame& frame)
{
  TCCDataset* dataset = frame.CCDatasetForDisplay();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // A running post thread also bars the paste, as does a clipboard with neither text nor the
  // grid's block.
  if (!dataset || !dataset->Active() || dataset->ReadOnly() || dataset->PostAllThreadActive() || !mime ||
      (!mime->hasText() && !mime->hasFormat(GridCopyMimeType)))
    return;
  if (frame.ViewMode() == vmForm) {
    PasteIntoFormEditor(frame);
    return;
  }
  if (frame.ViewMode() != vmGrid)
    return;
  TDeverirGrid& grid = *frame.NGrid();
  // While a cell is being edited the clipboard belongs to its editor, so the selection is not
  // filled; an editor that is not a line edit gets nothing.
  if (grid.IsEditing()) {
    if (auto* line = qobject_cast<QLineEdit*>(grid.CellEditor()))
      line->paste();
    return;
  }
  const TPasteClip clip = ReadPasteClip(mime);
  if (clip.Lines.isEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Held through the whole paste, including any question WriteLines asks. This and the wait cursor
  // must both be taken back, so a new early return between here and the restore would leave them
  // on.
  dataset->SetDisablePostAll(true);
  PasteIntoGrid(grid, clip);
  dataset->SetDisablePostAll(false);
  QApplication::restoreOverrideCursor();
  grid.viewport()->update();
  frame.SidePane()->SetEditor(true);
  frame.ShowHidePostAllPanel();
}
