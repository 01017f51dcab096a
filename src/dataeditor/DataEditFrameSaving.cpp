// Saving the cached changes of the frame's dataset: the question before leaving them, the save
// on a worker through the host, the poster notifications, deleting records, and the values given
// to the selected cells. The document dialog of a collection's rows and its save.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/ManipulateDocumentForm.h"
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
#include "forms/FormPlacement.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "model/CMRange.h"
#include "model/CMTable_MONGODB.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/SearchBar2.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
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

void TDataEditFrame::RunAfterDone(bool success, bool usedDataset)
{
  // The continuation runs once: a later save reports to its own.
  const TCUAfterDatasetDoneEvent continuation = std::exchange(FAfterDone, nullptr);
  if (continuation)
    continuation(success, usedDataset);
  FNavigator->EnableBtnsAll();
}

void TDataEditFrame::TellNothingSaved() { RunAfterDone(false, false); }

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

void TDataEditFrame::SaveDataset(bool closeAfterFinish, bool needAsk)
{
  // The tree view's edits join the row's cached edits first; a refused one saves nothing.
  if (FViewMode == vmTree && !SaveTreeView()) {
    TellNothingSaved();
    return;
  }
  FlushPendingCellEdit();
  FSidePane->FlushTextEdit();
  if (!FGrid->PostEditor()) {
    // The editor's text was refused: it stays at its cell to be mended, and nothing is saved.
    TellNothingSaved();
    return;
  }
  if (needAsk && FDataset && FDataset->CachedUpdateContentChanged()) {
    const bool commit = ObtainNeedCommitRollback && ObtainNeedCommitRollback();
    const TPendingRecordsPrompt prompt = PendingRecordsPrompt(PendingRecordCount(), commit);
    const int answer =
      WAskCustomEx(prompt.Caption, prompt.Message, prompt.YesButton, prompt.NoButton, true, true, true);
    if (answer == mrCancel) {
      TellNothingSaved();
      return;
    }
    if (answer == mrNo) {
      CancelCachedEdits();
      FGrid->viewport()->update();
    }
  }
  // A replace-all waiting on the find bar is applied by its handler, which lets posting go and
  // saves through here again.
  if (TSearchBar2Handler* search = FSearchBar ? FSearchBar->Handler() : nullptr; search && search->ReplaceAllMode()) {
    search->Apply(closeAfterFinish);
    return;
  }
  FCanPostAll = true;
  FGrid->CUSaveDataset(closeAfterFinish);
}

void TDataEditFrame::DatasetPostAll()
{
  if (!FDataset || FDataset->PostAllThreadActive())
    return;
  if (!FCanPostAll || !FDataset->CachedUpdateContentChanged()) {
    // Nothing goes to the database: the grid's controls come back and the save reports it.
    FGrid->DatasetPostAllDoneHandler(!FDataset->CachedUpdateContentChanged());
    return;
  }
  if (CONotificationCenter) {
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnCSDatasetPosterExecuted"),
                                      QStringLiteral("CSDatasetPosterExecuted"), FDataset->CCHandle(), nullptr);
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnCSDatasetPosterError"),
                                      QStringLiteral("CSDatasetPosterError"), FDataset->CCHandle(), nullptr);
  }
  FPostHaveError = false;
  FDataset->SetPostAllThreadActive(true);
  const uint32_t formID = FParentFormID;
  const std::function<void()> post = OnActionPostAll;
  TCCDataset* dataset = FDataset.get();
  DeverirThreadCenter->StartThread([this, formID, post, dataset] {
    if (post)
      post();
    DeverirThreadCenter->Synchronize([this, formID, dataset] {
      if (!IsFormIDAlive(formID) || FDataset.get() != dataset)
        return;
      // The failure is read from the core library: its notice may not have come yet.
      QString message;
      const int32_t row = CCDeverir->obtainDatasetPostError(dataset->CCHandle(), message);
      FPostHaveError = FPostHaveError || row >= 0 || !message.isEmpty();
      dataset->AfterPostAll(!FPostHaveError);
      dataset->SetPostAllThreadActive(false);
      // The tree reads the row as saved: the one it was built on is gone; the JSON text the same.
      RefreshTreeView();
      FNeedToUpdateJsonView = true;
      if (FViewMode == vmJson)
        RefreshJsonView(false);
      // A dataset shown after its edits were made may not have seen them come; it sees them go.
      emit DatasetModifiedChanged();
      // The save has ended: no share of it is left to show. The failing row becomes current once
      // the rows are read anew after the save.
      if (OnActionUpdateCaption)
        OnActionUpdateCaption(dataset, QString());
      if (row >= 0 || !message.isEmpty()) {
        FGrid->ShowPostFailure(row, message);
        if (OnActionUpdateStatusBar)
          OnActionUpdateStatusBar(dataset, message, true);
      }
      FGrid->DatasetPostAllDoneHandler(!FPostHaveError);
      SetHistory(FHistoryItems);
      RemovePosterObservers();
      FNavigator->EnableBtnsAll();
    });
  });
}

void TDataEditFrame::RemovePosterObservers()
{
  if (!CONotificationCenter)
    return;
  CONotificationCenter->removeAllObserver(this, QStringLiteral("CSDatasetPosterExecuted"));
  CONotificationCenter->removeAllObserver(this, QStringLiteral("CSDatasetPosterError"));
}

void TDataEditFrame::OnCSDatasetPosterExecuted(void*, const QString&, TDeverirHandle, void*, void*)
{
  // The core library posts once the whole save has run: every statement has executed.
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([this, formID] {
    // A notice that comes after the save has ended is dropped.
    if (!IsFormIDAlive(formID) || !FDataset || !FDataset->PostAllThreadActive())
      return;
    if (OnActionUpdateCaption)
      OnActionUpdateCaption(FDataset.get(), PostProgressCaption(1, 1));
  });
}

void TDataEditFrame::OnCSDatasetPosterError(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  QString message;
  const int32_t row = CCDeverir->obtainDatasetPostError(subject, message);
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->Queue([this, formID, row, message] {
    if (!IsFormIDAlive(formID) || !FDataset || !FDataset->PostAllThreadActive())
      return;
    FPostHaveError = true;
    FGrid->ShowPostFailure(row, message);
    if (OnActionUpdateStatusBar)
      OnActionUpdateStatusBar(FDataset.get(), message, true);
  });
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
    (!ObtainNeedCommitRollback || !ObtainNeedCommitRollback()) && DeverirOptions.AutoApplyChanges && FCanPostAll;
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
    if (ctrl || FDataset->ReadOnly() || FDataset->PostAllThreadActive())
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

namespace {

// Where the dialog keeps its place and size.
QString DocumentFormPositionKey() { return ProductKey + QStringLiteral("\\MongoJsonEditor\\Pos"); }

// The caret's place once a text is shown: its 7th character, where a document's first value
// begins.
constexpr int FirstValuePosition = 7;

// The core library's sample document of a collection, made from what its validator asks for.
constexpr TCMMiscInfo MiscTableValidatorSampleDocument_MONGODB = 212;

// Where the sample document of the collection leaves values to type, each range read in its own
// bracket inside the collection's.
QList<STPlaceholder> SampleDocumentPlaceholders(TDeverirHandle collection)
{
  QList<STPlaceholder> placeholders;
  auto* table = dynamic_cast<TCMTable_MONGODB*>(ObtainCMBase(collection, true));
  if (!table)
    return placeholders;
  const TCMReadAccess access(*table);
  TCMRange range;
  for (uint32_t i = 0; i < table->SampleDocumentPlaceholderRangesCount(); ++i) {
    range.setCCHandle(table->GetSampleDocumentPlaceholderRange(i));
    const TCMReadAccess rangeAccess(range);
    placeholders.append({range.Location(), range.Length()});
  }
  return placeholders;
}

} // namespace

TManipulateDocumentMONGODBForm::TManipulateDocumentMONGODBForm(QWidget* owner,
                                                               const TDocumentEditorFactory& createEditor)
  : TBaseForm(owner)
{
  setObjectName(QStringLiteral("ManipulateDocumentMONGODBForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(ScaleValue(this, 550), ScaleValue(this, 390));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("PanelContent"));
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  FEditor = createEditor ? createEditor(content) : nullptr;
  if (!FEditor)
    FEditor = CreatePlainQueryTextEditor(content);
  FEditor->SetScriptLanguage(ccMONGODB);
  // The document shows in the editor font of the options, as scripts do.
  if (const QFont& font = DeverirOptions.EditorFont; font.pointSizeF() > 0 || font.pixelSize() > 0)
    FEditor->Widget()->setFont(font);
  FEditor->OnTextModified = [this] { QuitConfirm = true; };
  layout->addWidget(content, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(ScaleValue(this, 8), ScaleValue(this, 9), ScaleValue(this, 8), ScaleValue(this, 8));
  const auto button = [this, buttons](const QString& caption, const QString& name) {
    auto* made = new QPushButton(caption, this);
    made->setObjectName(name);
    made->setAutoDefault(false);
    buttons->addWidget(made);
    return made;
  };
  FValidate = button(QStringLiteral("Validate"), QStringLiteral("btValidate"));
  buttons->addStretch(1);
  FSave = button(QStringLiteral("Save"), QStringLiteral("btSave"));
  FSave->setDefault(true);
  FCancel = button(QStringLiteral("Cancel"), QStringLiteral("btCancel"));
  layout->addLayout(buttons);
  setWindowTitle(QStringLiteral("Add Document"));
  connect(FValidate, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::ValidateClick);
  connect(FSave, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::SaveClick);
  connect(FCancel, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::reject);
  connect(this, &QDialog::finished, this, [this] { SaveFormPosition(DocumentFormPositionKey(), this); });
}

void TManipulateDocumentMONGODBForm::SetupForm(int rowIndex, const QString& title, TManipulateDocumentMode mode,
                                               std::function<void()> actionProc)
{
  FRowIndex = rowIndex;
  FTitleCap = title;
  FSave->setText(mode == mdmInsert ? QStringLiteral("Add") : QStringLiteral("Update"));
  FActionProc = std::move(actionProc);
  RestoreFormPosition(DocumentFormPositionKey(), this, true);
  RefreshCaption();
}

void TManipulateDocumentMONGODBForm::SetupTextAndPlaceholders(const QString& text,
                                                             const QList<STPlaceholder>& placeholders)
{
  if (FEditor->Widget()->isEnabled())
    FEditor->InputWidget()->setFocus();
  // The ranges count bytes of the UTF-8 text; the editor counts characters.
  const QByteArray bytes = text.toUtf8();
  const auto characters = [&bytes](int64_t position) {
    return QString::fromUtf8(bytes.left(qsizetype(std::clamp<int64_t>(position, 0, bytes.size())))).size();
  };
  QList<std::pair<qsizetype, qsizetype>> marks;
  for (const STPlaceholder& placeholder : placeholders)
    marks.append({characters(placeholder.Location),
                  characters(placeholder.Location + placeholder.Length) - characters(placeholder.Location)});
  FEditor->LoadWithPlaceholders(text, text.isEmpty() ? 0 : characters(FirstValuePosition), marks);
  QuitConfirm = false;
}

void TManipulateDocumentMONGODBForm::DisableControls()
{
  for (QWidget* control : {FEditor->Widget(), static_cast<QWidget*>(FValidate), static_cast<QWidget*>(FSave),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(false);
}

void TManipulateDocumentMONGODBForm::EnableControls()
{
  for (QWidget* control : {FEditor->Widget(), static_cast<QWidget*>(FValidate), static_cast<QWidget*>(FSave),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(true);
}

void TManipulateDocumentMONGODBForm::RefreshCaption()
{
  setWindowTitle(StatusCap.isEmpty() ? FTitleCap : StatusCap + QStringLiteral(" - ") + FTitleCap);
}

bool TManipulateDocumentMONGODBForm::CheckDocument()
{
  const QString text = FEditor->Text();
  if (text.isEmpty()) {
    WShowWarning(QStringLiteral("Document cannot be empty."));
    return false;
  }
  TCCTextResult error;
  // An element is any value: it is valid when a document can hold it.
  const QString document = ElementValue ? QStringLiteral("{\"v\": ") + text + QStringLiteral("\n}") : text;
  if (CCDeverir->validateDocumentString(TCCTextArg(document), error.Out()))
    return true;
  WShowError(error.Text());
  return false;
}

void TManipulateDocumentMONGODBForm::ValidateClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableControls();
  const bool valid = CheckDocument();
  EnableControls();
  QApplication::restoreOverrideCursor();
  if (valid)
    WShowMessage(QStringLiteral("Document is valid."), StockIconInformation);
}

void TManipulateDocumentMONGODBForm::SaveClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableControls();
  const bool valid = CheckDocument();
  EnableControls();
  QApplication::restoreOverrideCursor();
  if (valid && FActionProc)
    FActionProc();
}

void TManipulateDocumentMONGODBForm::reject()
{
  if (SavingDocument)
    return;
  if (QuitConfirm) {
    switch (WAskSaveChanges(QStringLiteral("Do you want to save your changes to the document?"))) {
    case mrYes:
      SaveClick();
      return;
    case mrNo:
      QuitConfirm = false;
      break;
    default:
      return;
    }
  }
  TBaseForm::reject();
}

TManipulateDocumentMONGODBForm* TDataEditFrame::ManipulateDocumentForm() const { return FManipulateDocumentForm; }

void TDataEditFrame::InsertDocument() { ManipulateDocument(mdmInsert); }

void TDataEditFrame::EditDocument()
{
  if (!FDataset || CurrentRow() < 0) {
    WShowError(QStringLiteral("There is no document to edit"));
    return;
  }
  ManipulateDocument(mdmEdit);
}

void TDataEditFrame::ManipulateDocument(int mode)
{
  if (!HasDocumentFields() || FDataset->ReadOnly() || FDataset->PostAllThreadActive() || FManipulateDocumentForm)
    return;
  const TDeverirHandle dataset = FDataset->CCHandle();
  const bool root = CCDeverir->obtainStackedDatasetIsRoot(dataset);
  const int row = mode == mdmInsert ? -1 : CurrentRow();
  const QString title = mode == mdmInsert ? (root ? QStringLiteral("Add Document") : QStringLiteral("Add Element"))
                                          : (root ? QStringLiteral("Edit Document") : QStringLiteral("Edit Element"));
  auto* form = new TManipulateDocumentMONGODBForm(this, CreateDocumentEditor);
  FManipulateDocumentForm = form;
  form->ElementValue = !root;
  form->SetupForm(row, title, TManipulateDocumentMode(mode), [this, mode] { ManipulateDocumentSave(mode); });
  form->Preparing = true;
  form->StatusCap = QStringLiteral("Preparing");
  form->RefreshCaption();
  form->DisableControls();
  connect(form, &QDialog::finished, this, [this, form] {
    if (FManipulateDocumentForm == form)
      FManipulateDocumentForm = nullptr;
    form->deleteLater();
    if (FGrid->isVisible())
      FGrid->setFocus();
  });
  const uint32_t formID = FParentFormID;
  // The collection's sample and placeholders serve its own documents, not an opened array's.
  const TDeverirHandle collection = root && dynamic_cast<TCMTable_MONGODB*>(FCMBase) ? FCMBase->CCHandle() : 0;
  DeverirThreadCenter->StartThread([this, formID, dataset, row, mode, collection] {
    QString text = mode == mdmEdit ? CCDeverir->obtainJsonStringFromDatasetRow(dataset, row) : QString();
    if (mode == mdmInsert && collection) {
      TStringItems samples;
      CCDeverir->obtainMiscList(collection, MiscTableValidatorSampleDocument_MONGODB, nullptr, false, false, &samples);
      if (!samples.isEmpty())
        text = samples.first().Text;
    }
    const QList<STPlaceholder> placeholders = collection ? SampleDocumentPlaceholders(collection) : QList<STPlaceholder>();
    DeverirThreadCenter->Queue([this, formID, text, placeholders] {
      if (!IsFormIDAlive(formID) || !FManipulateDocumentForm)
        return;
      TManipulateDocumentMONGODBForm* form = FManipulateDocumentForm;
      form->Preparing = false;
      form->EnableControls();
      form->StatusCap.clear();
      form->RefreshCaption();
      form->SetupTextAndPlaceholders(text, placeholders);
    });
  });
  form->open();
}

void TDataEditFrame::ManipulateDocumentSave(int mode)
{
  TManipulateDocumentMONGODBForm* form = FManipulateDocumentForm;
  if (!form || !FDataset)
    return;
  const TDeverirHandle dataset = FDataset->CCHandle();
  const bool root = CCDeverir->obtainStackedDatasetIsRoot(dataset);
  TCCTextResult error;
  const TCCTextArg document(form->Editor()->Text());
  const bool written = mode == mdmInsert
                         ? CCDeverir->insertDocumentInDataset(dataset, document, error.Out())
                         : CCDeverir->updateDocumentInDataset(dataset, form->RowIndex(), document, error.Out());
  if (!written) {
    WShowError(error.Text());
    return;
  }
  const int row = mode == mdmInsert ? int(CCDeverir->obtainNumberOfRows(dataset)) - 1 : form->RowIndex();
  ShowStackedDataset(dataset, row, QString());
  // An element changes the document holding it, which is saved with it from the root.
  if (!root) {
    form->QuitConfirm = false;
    form->accept();
    return;
  }
  form->SavingDocument = true;
  form->DisableControls();
  const uint32_t formID = FParentFormID;
  DeverirThreadCenter->StartThread([this, formID, dataset, mode, row] {
    TCCTextResult failure;
    const bool saved = CCDeverir->saveCollectionDataset(dataset, failure.Out());
    const QString message = failure.Text();
    DeverirThreadCenter->Queue([this, formID, dataset, mode, row, saved, message] {
      if (!IsFormIDAlive(formID))
        return;
      TManipulateDocumentMONGODBForm* form = FManipulateDocumentForm;
      if (form) {
        form->SavingDocument = false;
        form->EnableControls();
      }
      if (!saved) {
        // The document that could not be added leaves the cache; the dialog keeps its text.
        if (mode == mdmInsert) {
          TCCTextResult ignored;
          CCDeverir->deleteDocumentInDataset(dataset, row, ignored.Out());
          ShowStackedDataset(dataset, row - 1, QString());
        }
        if (OnActionUpdateStatusBar)
          OnActionUpdateStatusBar(FDataset.get(), message, true);
        WShowError(message);
        return;
      }
      if (form) {
        form->QuitConfirm = false;
        form->accept();
      }
      ShowStackedDataset(dataset, row, QString());
    });
  });
}
