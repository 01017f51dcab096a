// The frame's side of saving the cached changes of its dataset (TDataEditSaving): what the views
// still hold handed over first, the host's procedures, and the views after a save; deleting
// records, and the values given to the selected cells. The frame's side of the document dialog (TDataEditDocuments): the rows
// shown again after a document's save, the grid keeping its place and the JSON text changing
// only where the document stands.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditDocuments.h"
#include "dataeditor/DataEditJsonView.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditPaste.h"
#include "dataeditor/HistoryPane.h"
#include "dataeditor/SideEditorPane.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "dataeditor/DataEditFormView.h"
#include "dataset/CCDataset.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "model/CMTable_MONGODB.h"
#include "model/CONotificationCenter.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/SearchBar2.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The text an in-place editor holds.
QString EditorText(const QWidget* editor)
{
  const auto* line = qobject_cast<const QLineEdit*>(editor);
  const auto* combo = qobject_cast<const QComboBox*>(editor);
  return line ? line->text() : combo ? combo->currentText() : QString();
}

} // namespace

int TDataEditFrame::PendingRecordCount() const { return FDataset ? int(FDataset->ModifiedRecordCount()) : 0; }

void TDataEditFrame::SetupSaving()
{
  FSaving = new TDataEditSaving(*this, this);
  connect(FSaving, &TDataEditSaving::RowsSaved, this, &TDataEditFrame::ShowRowsSaved);
  connect(FSaving, &TDataEditSaving::SaveEnded, FSide, &TDataEditSide::ReadHistoryAgain);
  // The navigator is made after the saving; it follows the saving's state once it is there.
  connect(FSaving, &TDataEditSaving::StateChanged, this, [this] { FNavigator->EnableBtnsAll(); });
  connect(FSaving, &TDataEditSaving::EditsDiscarded, FSidePane, [this] { FSidePane->SetEditor(true); });
}

void TDataEditFrame::ShowRowsSaved()
{
  // The tree reads the row as saved: the one it was built on is gone; the JSON text the same.
  RefreshTreeView();
  FJsonView->MarkForRefresh();
  if (FViewMode == vmJson)
    FJsonView->Refresh(false);
  // A dataset shown after its edits were made may not have seen them come; it sees them go.
  emit DatasetModifiedChanged();
}

bool TDataEditFrame::PostViewEdits()
{
  // The tree view's edits join the row's cached edits first; a refused one saves nothing.
  if (FViewMode == vmTree && !SaveTreeView())
    return false;
  FlushPendingCellEdit();
  FSidePane->FlushTextEdit();
  // A text the grid's editor holds that its cell refuses stays there to be mended.
  return FGrid->PostEditor();
}

TSearchBar2Handler* TDataEditFrame::WaitingReplaceAll() const { return FFindBar->WaitingReplaceAll(); }

void TDataEditFrame::ShowSaveCaption(TCCDataset* dataset, const QString& caption)
{
  if (OnActionUpdateCaption)
    OnActionUpdateCaption(dataset, caption);
}

void TDataEditFrame::ShowSaveError(TCCDataset* dataset, const QString& message)
{
  if (OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(dataset, message, true);
}

void TDataEditFrame::CommitOrRollback(bool commit)
{
  if (const std::function<void()>& action = commit ? OnCommitAction : OnRollbackAction)
    action();
}

void TDataEditFrame::ArmCellEditRelay()
{
  if (!FGrid->selectionModel())
    return;
  // The cells are taken when the text is typed: a selection made before the relay runs is not
  // the one the text was typed for.
  if (FPendingCells.isEmpty()) {
    const QModelIndex editing = FGrid->currentIndex();
    // Frozen columns stay out of a multi-cell edit: they hold what identifies the rows.
    for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes())
      if (index != editing && !FGrid->IsFrozenColumn(index.column()))
        FPendingCells.append(index);
    // The cells and what they held before the editor opened, taken once for its whole edit.
    if (FCellEditCells.isEmpty() && !FPendingCells.isEmpty()) {
      FCellEditCells = FPendingCells;
      FCellEditBefore = FGrid->CellStates(QList<QPersistentModelIndex>(FPendingCells) << editing);
    }
  }
  // The text as typed: a refresh of the editor before the relay runs does not change it.
  FPendingText = EditorText(FGrid->CellEditor());
  if (!FPendingCells.isEmpty())
    FUpdateSelectedCellsTimer.start();
}

bool TDataEditFrame::FlushPendingCellEdit()
{
  if (FPendingCells.isEmpty())
    return true;
  FUpdateSelectedCellsTimer.stop();
  const QStringList refusals = FGrid->SetCellsText(std::exchange(FPendingCells, {}), FPendingText);
  if (!refusals.isEmpty() && OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(FDataset.get(), refusals.join(u'\n'), true);
  FNavigator->EnableBtnsAll();
  return refusals.isEmpty();
}

void TDataEditFrame::CellEditorClosed(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
  const QList<QPersistentModelIndex> cells = std::exchange(FCellEditCells, {});
  const QList<TCCCellState> before = std::exchange(FCellEditBefore, {});
  FUpdateSelectedCellsTimer.stop();
  FPendingCells.clear();
  if (cells.isEmpty())
    return;
  // The final text goes into all the cells once more: a relay refused while typing wrote none.
  if (hint != QAbstractItemDelegate::RevertModelCache) {
    const QStringList refusals = FGrid->SetCellsText(cells, EditorText(editor));
    if (refusals.isEmpty()) {
      FNavigator->EnableBtnsAll();
      return;
    }
    if (OnActionUpdateStatusBar)
      OnActionUpdateStatusBar(FDataset.get(), refusals.join(u'\n'), true);
  }
  FGrid->RestoreCells(before);
  FNavigator->EnableBtnsAll();
}

void TDataEditFrame::DeleteRecords()
{
  if (!FDataset || FDataset->ReadOnly() || !FGrid->selectionModel())
    return;
  QSet<int> rows;
  for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  if (rows.size() < 2 && CurrentRow() >= 0) {
    rows.clear();
    rows.insert(CurrentRow());
  }
  if (rows.isEmpty())
    return;
  // Several records are always confirmed; one only when changes apply at once.
  const bool applyAtOnce =
    !NeedCommitRollback() && DeverirOptions.AutoApplyChanges && FSaving->CanPostAll();
  if (rows.size() > 1 || applyAtOnce) {
    const TDeleteRecordsConfirmation confirmation =
      DeleteRecordsConfirmation(int(rows.size()), ShownRowsKind(), DocumentIdText(*rows.begin()), DeletesByMetaField());
    if (WConfirmWarning(QStringLiteral("Confirm Delete"), confirmation.Button, confirmation.Message, true) != mrOk)
      return;
  }
  QList<int> ordered(rows.begin(), rows.end());
  std::sort(ordered.begin(), ordered.end(), std::greater<>());
  FDataset->SetDisablePostAll(true);
  for (const int row : ordered)
    FDataset->DeleteRow(row);
  FDataset->SetDisablePostAll(false);
  FGrid->clearSelection();
  MoveToRow(ordered.last());
  FGrid->viewport()->update();
  // A tree shown is built again for its row as it now stands (marked for deletion, or another
  // row), and the pending bar shows the deletions.
  if (FViewMode == vmTree) {
    RefreshTreeView();
    ShowHidePostAllPanel();
  }
  FNavigator->EnableBtnsAll();
  // The deletions stay pending until the user applies them, unless changes apply at once.
  if (applyAtOnce)
    FGrid->CUDeleteRecordsInDataset(false);
}

QList<QModelIndex> TDataEditFrame::SelectedCells() const
{
  QList<QModelIndex> cells;
  const QItemSelectionModel* selection = FGrid->selectionModel();
  const QAbstractItemModel* model = FGrid->model();
  if (!selection || !model)
    return cells;
  const QHeaderView* header = FGrid->horizontalHeader();
  QList<int> shown;
  for (int position = 0; position < header->count(); ++position)
    if (!header->isSectionHidden(header->logicalIndex(position)))
      shown.append(header->logicalIndex(position));
  const QModelIndexList rows = selection->selectedRows();
  const QModelIndexList columns = selection->selectedColumns();
  if (!rows.isEmpty()) {
    for (const QModelIndex& row : rows)
      for (const int column : shown)
        cells.append(model->index(row.row(), column));
  } else if (!columns.isEmpty()) {
    for (int row = 0; row < model->rowCount(); ++row)
      for (const QModelIndex& column : columns)
        if (!FGrid->isColumnHidden(column.column()))
          cells.append(model->index(row, column.column()));
  } else if (selection->hasSelection()) {
    QModelIndexList range = selection->selectedIndexes();
    std::sort(range.begin(), range.end(), [header](const QModelIndex& first, const QModelIndex& second) {
      return std::pair(first.row(), header->visualIndex(first.column())) <
             std::pair(second.row(), header->visualIndex(second.column()));
    });
    for (const QModelIndex& cell : range)
      if (!FGrid->isColumnHidden(cell.column()))
        cells.append(cell);
  } else if (FGrid->currentIndex().isValid()) {
    cells.append(FGrid->currentIndex());
  }
  return cells;
}

QPersistentModelIndex TDataEditFrame::FormCellCurrent(int column)
{
  const QAbstractItemModel* model = FGrid->model();
  const int row = FFormView->Record();
  if (!model || row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount())
    return {};
  const QModelIndex cell = model->index(row, column);
  if (FGrid->currentIndex() != cell)
    FGrid->setCurrentIndex(cell);
  return cell;
}

QList<QModelIndex> TDataEditFrame::FormViewCell() const
{
  // The value of the form's editor that has the focus, else of the grid's current column.
  int column = FGrid->currentIndex().column();
  for (int i = 0; FFormView->Editor(i); ++i)
    if (QWidget* editor = FFormView->Editor(i); editor == focusWidget() || editor->isAncestorOf(focusWidget()))
      column = i;
  if (column < 0 || FFormView->Record() < 0)
    return {};
  return {FGrid->model()->index(FFormView->Record(), column)};
}

void TDataEditFrame::WalkSelectedCells(const std::function<void(int column, int row)>& write)
{
  if (!FDataset || FDataset->ReadOnly() || FViewMode == vmTree || FViewMode == vmJson)
    return;
  // The value typed into the form's editor goes in first, so that it is not written over.
  if (FViewMode == vmForm && !FFormView->PostFocusedEditor())
    return;
  if (!FGrid->PostEditor())
    return;
  const QList<QModelIndex> cells = FViewMode == vmForm ? FormViewCell() : SelectedCells();
  const QPersistentModelIndex current = FGrid->currentIndex();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FDataset->SetDisablePostAll(true);
  for (const QModelIndex& cell : cells)
    if (cell.isValid() && FDataset->CellIsEditable(cell.column(), cell.row()))
      write(cell.column(), cell.row());
  FDataset->SetDisablePostAll(false);
  QApplication::restoreOverrideCursor();
  if (current.isValid() && FGrid->currentIndex() != current)
    FGrid->setCurrentIndex(current);
  FGrid->viewport()->update();
  if (FViewMode == vmForm)
    FFormView->ShowRecord(FFormView->Record());
  FNavigator->EnableBtnsAll();
  FGrid->setFocus();
}

namespace {

bool HoldsText(const TFieldInfo& info)
{
  return info.Kind == TFieldKind::WideString || info.Kind == TFieldKind::Memo || info.Kind == TFieldKind::Blob;
}

} // namespace

void TDataEditFrame::SetEmptyString()
{
  if (FViewMode == vmTree) {
    FTreeViewFrame->SetEmptyString();
    return;
  }
  if (HasDocumentFields()) {
    SetCollectionValues([](int, int) { return std::pair(DatasetValueTypeString, QString()); });
    return;
  }
  WalkSelectedCells([this](int column, int row) {
    if (HoldsText(FDataset->FieldInfos().at(column)))
      FDataset->SetCellText(column, row, QString());
  });
}

void TDataEditFrame::SetNull()
{
  if (FViewMode == vmTree) {
    FTreeViewFrame->SetNull();
    return;
  }
  if (HasDocumentFields()) {
    SetCollectionValues([](int, int) { return std::pair(DatasetValueTypeNull, QString()); });
    return;
  }
  // A column that takes no NULL is refused by the dataset and left as it was.
  WalkSelectedCells([this](int column, int row) { FDataset->SetCellNull(column, row); });
}

void TDataEditFrame::SetGUID(bool withHyphen, bool isUpperCase)
{
  if (FViewMode == vmTree) {
    FTreeViewFrame->SetGUID(withHyphen, isUpperCase);
    return;
  }
  if (HasDocumentFields()) {
    // A UUID value takes a new UUID of its own type; any other value becomes the text.
    const TDeverirHandle dataset = FDataset->CCHandle();
    SetCollectionValues([dataset, withHyphen, isUpperCase](int column, int row) {
      const QString guid = QUuid::createUuid().toString(withHyphen ? QUuid::WithoutBraces : QUuid::Id128);
      if (CCDeverir->obtainValueTypeAtIndex(dataset, column, row) == DatasetValueTypeUUID)
        return std::pair(DatasetValueTypeUUID, guid);
      return std::pair(DatasetValueTypeString, isUpperCase ? guid.toUpper() : guid);
    });
    return;
  }
  WalkSelectedCells([this, withHyphen, isUpperCase](int column, int row) {
    const TFieldInfo& info = FDataset->FieldInfos().at(column);
    if (info.Kind != TFieldKind::WideString && info.Kind != TFieldKind::Memo)
      return;
    QString guid = QUuid::createUuid().toString(withHyphen ? QUuid::WithoutBraces : QUuid::Id128);
    FDataset->SetCellText(column, row, isUpperCase ? guid.toUpper() : guid);
  });
}

void TDataEditFrame::DeleteData()
{
  if (FViewMode == vmForm)
    return;
  if (FViewMode == vmTree && HasDocumentFields()) {
    FTreeViewFrame->DeleteValue();
    return;
  }
  if (HasDocumentFields()) {
    DeleteCollectionValues();
    return;
  }
  // A column shown as text may still hold numbers or dates (SQLite's are all shown so): one that
  // refuses the empty text takes NULL instead.
  WalkSelectedCells([this](int column, int row) {
    if (!HoldsText(FDataset->FieldInfos().at(column)) || !FDataset->SetCellText(column, row, QString()).isEmpty())
      FDataset->SetCellNull(column, row);
  });
}

void TDataEditFrame::DeleteCells()
{
  if (!FDataset || !FDataset->Active() || FViewMode != vmGrid)
    return;
  const QItemSelectionModel* selection = FGrid->selectionModel();
  if (!selection || !selection->hasSelection() || !selection->selectedRows().isEmpty() ||
      !selection->selectedColumns().isEmpty())
    return;
  DeleteData();
}

bool TDataEditFrame::GridKeyPressed(QKeyEvent* event)
{
  if (!FDataset)
    return false;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const QItemSelectionModel* selection = FGrid->selectionModel();
  switch (event->key()) {
  case Qt::Key_Insert:
    if (ctrl || !FGrid->CanGridAcceptKey(event->key(), modifiers) || FDataset->ReadOnly() ||
        FDataset->PostAllThreadActive())
      return false;
    FGrid->clearSelection();
    if (const int64_t row = FDataset->AppendRow(); row >= 0)
      MoveToRow(int(row));
    return true;
  case Qt::Key_Delete: {
    const bool rows = selection && selection->selectedRows().size() > 0;
    const bool range = selection && selection->hasSelection() && selection->selectedIndexes().size() > 1;
    if (rows || ctrl)
      DeleteRecords();
    else if (range)
      DeleteCells();
    else if (!FGrid->IsEditing())
      DeleteData();
    else
      return false;
    return true;
  }
  case Qt::Key_F2:
    if (!FGrid->IsEditing())
      return false;
    EditCellInTextEditor();
    return true;
  case Qt::Key_V:
    if (!ctrl || alt || FGrid->IsEditing())
      return false;
    PasteIntoDataEditFrame(*this);
    return true;
  case Qt::Key_A:
    if (!ctrl || alt)
      return false;
    if (auto* line = qobject_cast<QLineEdit*>(FGrid->CellEditor()); line && FGrid->IsEditing())
      line->selectAll();
    else
      FGrid->selectAll();
    return true;
  default:
    return false;
  }
}

TManipulateDocumentMONGODBForm* TDataEditFrame::ManipulateDocumentForm() const { return FDocuments->Form(); }

void TDataEditFrame::InsertDocument() { FDocuments->Insert(); }

void TDataEditFrame::EditDocument() { FDocuments->Edit(); }

void TDataEditFrame::SetupDocuments()
{
  FDocuments = new TDataEditDocuments(*this, this);
  connect(FDocuments, &TDataEditDocuments::Closed, this, [this] {
    if (FGrid->isVisible())
      FGrid->setFocus();
    else if (FViewMode == vmJson)
      JsonView()->setFocus();
  });
  connect(FDocuments, &TDataEditDocuments::Saved, this, [this](TManipulateDocumentMode mode, int row, bool root) {
    // The collection's text changes where the document stands; an element's document is read anew.
    if (!root)
      FJsonView->MarkForRefresh();
    else if (mode == mdmInsert)
      FJsonView->AppendDocument(row);
    else
      FJsonView->ReplaceDocument(row);
  });
  connect(FDocuments, &TDataEditDocuments::SaveFailed, this, [this] {
    FJsonView->MarkForRefresh();
    if (FViewMode == vmJson)
      FJsonView->Refresh(false);
  });
}

TDeverirHandle TDataEditFrame::DocumentsCollection() const
{
  return dynamic_cast<TCMTable_MONGODB*>(FCMBase) ? FCMBase->CCHandle() : 0;
}

void TDataEditFrame::DocumentsFailed(const QString& message)
{
  if (OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(FDataset.get(), message, true);
}

void TDataEditFrame::ShowDocumentsAgain(int row)
{
  if (!FDataset)
    return;
  TGridPosition position = SaveGridPosition();
  position.Row = row;
  FGrid->setUpdatesEnabled(false);
  {
    const QScopedValueRollback keep(FKeepJsonText, true);
    SetCCDataset(CreateDatasetForHandle(FDataset->CCHandle()));
    RestoreGridPosition(position);
  }
  FGrid->setUpdatesEnabled(true);
  UpdateDatasetBreadCrumbs();
  if (FGrid->isVisible())
    FGrid->setFocus();
}
