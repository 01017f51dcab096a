// The data grid's cell editor as the grid sets it up: a password column edits behind "*", the
// editor takes the cell's colour inside a frame of the selection colour, and Space turns a Boolean
// cell over without an editor.
#include "grid/DeverirGrid.h"

#include "dataset/KestrField.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QApplication>

#include <optional>

namespace {

// A document's button shows whether it expands or folds its column, an array's that it opens;
// other buttons keep their dots.
std::optional<TGridGlyph> CellButtonGlyph(const TCCDataset& dataset, const QModelIndex& index)
{
  // The type is asked of the cell, not the column, so two rows of one column can show different
  // buttons. An array gets the expand glyph even when its column is already expanded.
  switch (dataset.CellValueType(index.column(), index.row())) {
  case DatasetValueTypeDocument:
    return dataset.GetDocumentFieldIsExpanded(index.column()) ? TGridGlyph::CollapseColumn : TGridGlyph::ExpandColumn;
  case DatasetValueTypeArray:
    return TGridGlyph::ExpandColumn;
  default:
    return std::nullopt;
  }
}

} // namespace

// Gathers what the editor needs to look like the cell it covers. Without a dataset, or for a
// column past its fields, the cell counts as neither a password, read-only nor a button with a
// glyph of its own; frame, colour and padding are still filled in.
TCellEditorLook TDeverirGrid::EditorLookOf(const QModelIndex& index) const
{
  TCellEditorLook look;
  // A dynamic_cast of a null pointer gives null, so a missing field or one of another class just
  // leaves Password false.
  const auto* field = FDataset ? dynamic_cast<const TKestrWideStringField*>(FDataset->Field(index.column())) : nullptr;
  look.Password = field && field->Password;
  const bool datasetCell = FDataset && index.column() < FDataset->FieldCount();
  look.ReadOnly = datasetCell && !FDataset->CellIsEditable(index.column(), index.row());
  if (const std::optional<TGridGlyph> glyph = datasetCell ? CellButtonGlyph(*FDataset, index) : std::nullopt)
    look.ButtonGlyph = FGlyphs.Glyph(*glyph, this);
  look.Frame = FRowHighlight || FShowSelectionIndicator;
  look.FrameColor = palette().color(QPalette::Highlight);
  look.Color = CellBackgroundColor(index);
  // The editor's text starts two scaled pixels higher than the row's padding. A padding of 5 with
  // a scaled value of 2 gives 3; a padding of 1 gives 0, not -1.
  look.TopPadding = std::max(0, FRowTopPadding - ScaleValue(this, 2));
  return look;
}

QWidget* TDeverirGrid::CellEditor() const { return FDelegate->Editor(); }

bool TDeverirGrid::EditorModified() const { return state() == EditingState && FDelegate->EditorModified(); }

// Returns true once the cell is one that can be turned over, even if the dataset then refuses the
// new value; false means that nothing was tried.
bool TDeverirGrid::ToggleBooleanCell(const QModelIndex& index)
{
  if (!FDataset || !FModel || !index.isValid() || index.column() >= FDataset->FieldCount() ||
      FDataset->FieldInfos().at(index.column()).Kind != TFieldKind::Boolean ||
      !FModel->flags(index).testFlag(Qt::ItemIsEditable))
    return false;
  const int column = index.column();
  const int row = index.row();
  // A null cell is handed on as nullopt, which keeps it distinct from a cell whose text is empty.
  const std::optional<QString> text =
    FDataset->CellIsNull(column, row) ? std::nullopt : std::optional<QString>(FDataset->StringData(column, row));
  const QString refused = FDataset->SetCellText(column, row, GridToggledBooleanText(text));
  // An empty answer means the value was taken. The whole row is then announced as changed, not
  // just this cell.
  if (!refused.isEmpty())
    EditRefused(index, refused, QString());
  else
    emit FModel->dataChanged(FModel->index(row, 0), FModel->index(row, FModel->columnCount() - 1));
  return true;
}

// One column that refuses the text is enough to refuse it for the whole selection. With nothing
// selected the current cell's column decides, and with no current cell either the text is
// accepted.
bool TDeverirGrid::AcceptsTextForSelection(const QString& text) const
{
  if (!FDataset || !FDataset->Active() || !selectionModel())
    return true;
  // Each column is listed once, however many of its rows are selected, because the test depends on
  // the column alone.
  QList<int> columns;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    if (!columns.contains(index.column()))
      columns.append(index.column());
  if (columns.isEmpty() && currentIndex().isValid())
    columns.append(currentIndex().column());
  return std::all_of(columns.begin(), columns.end(), [&](int column) { return ColumnAcceptsText(column, text); });
}

// Needs a dataset and a column within its fields; both callers check this first. A type not listed
// here leaves Integer and Fractions false, and its text is then handled as plain text.
TDeverirGrid::TNumberColumn TDeverirGrid::NumberColumn(int column) const
{
  const TCMDatasetFieldType type = FDataset->FieldInfos().at(column).FieldType;
  TNumberColumn number;
  number.Integer = type == DatasetFieldTypeInt || type == DatasetFieldTypeUInt || type == DatasetFieldTypeInt64 ||
                   type == DatasetFieldTypeUInt64;
  number.Fractions = type == DatasetFieldTypeDouble || type == DatasetFieldTypeFloat;
  number.Separator = FDataset->IsFloatCell(column) ? FDataset->DecimalSeparator() : QChar(u'.');
  return number;
}

bool TDeverirGrid::ColumnAcceptsText(int column, const QString& text) const
{
  if (!FDataset || column < 0 || column >= FDataset->FieldCount())
    return true;
  const TFieldKind kind = FDataset->FieldInfos().at(column).Kind;
  if (kind == TFieldKind::Blob || kind == TFieldKind::Boolean)
    return false;
  // Text for a column that is not a number passes unchecked; Boolean and Blob columns have already
  // refused everything.
  const TNumberColumn number = NumberColumn(column);
  return !(number.Integer || number.Fractions) || GridTextFitsNumber(text, number.Fractions, number.Separator);
}

QString TDeverirGrid::ColumnWrittenText(int column, const QString& text) const
{
  if (!FDataset || column < 0 || column >= FDataset->FieldCount())
    return text;
  const TNumberColumn number = NumberColumn(column);
  return number.Integer || number.Fractions ? GridCompletedNumber(text, number.Fractions, number.Separator) : text;
}

// Writes the open editor's text and closes the editor, returning whether the text was taken. With
// no edit under way there is nothing to refuse, so the answer is true.
bool TDeverirGrid::PostEditor()
{
  QWidget* editor = CellEditor();
  if (!editor || state() != EditingState)
    return true;
  // The message doubles as the sign of a refusal: it is emptied first, and any text found in it
  // afterwards means the value was not taken. The earlier message returns only on success, so a
  // new refusal stays readable.
  const QString before = FLastCellMessage;
  FLastCellMessage.clear();
  commitData(editor);
  // The editor closes whether or not the commit was accepted.
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  const bool taken = FLastCellMessage.isEmpty();
  if (taken)
    FLastCellMessage = before;
  return taken;
}

// Closes without commitData, so what was typed is not written.
void TDeverirGrid::CancelEditor()
{
  if (QWidget* editor = CellEditor(); editor && state() == EditingState)
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TDeverirGrid::InEditorCompanion(const QWidget* widget) const
{
  return widget && FEditorCompanion && (widget == FEditorCompanion || FEditorCompanion->isAncestorOf(widget));
}

void TDeverirGrid::SetEditorCompanion(QWidget* companion)
{
  if (!FEditorCompanion && companion)
    connect(qApp, &QApplication::focusChanged, this, &TDeverirGrid::CompanionFocusChanged);
  FEditorCompanion = companion;
  // The companion is looked up at each call, so the delegate follows a later change of it.
  FDelegate->KeepsEditorFor = [this](const QWidget* focus) { return InEditorCompanion(focus); };
}

// Acts only when focus leaves the companion for a widget outside both it and the editor: the grid
// itself passes the focus back to the editor, and anything else posts the edit.
void TDeverirGrid::CompanionFocusChanged(QWidget* old, QWidget* now)
{
  QWidget* editor = CellEditor();
  // Without a focus widget the window was left: the editor stays for the focus coming back.
  if (!editor || state() != EditingState || !InEditorCompanion(old) || !now || InEditorCompanion(now) ||
      now == editor || editor->isAncestorOf(now))
    return;
  if (now == this || now == viewport())
    editor->setFocus(Qt::OtherFocusReason);
  else
    PostEditor();
}
