// Saving the cached changes of the frame's dataset: the question before leaving them, the save
// on a worker through the host, the poster notifications, and deleting records.
#include "dataeditor/DataEditFrame.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "model/CONotificationCenter.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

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
    for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes())
      if (index != editing)
        FPendingCells.append(index);
  }
  // The text as typed: a refresh of the editor before the relay runs does not change it.
  const auto* line = qobject_cast<const QLineEdit*>(FGrid->CellEditor());
  const auto* combo = qobject_cast<const QComboBox*>(FGrid->CellEditor());
  FPendingText = line ? line->text() : combo ? combo->currentText() : QString();
  if (!FPendingCells.isEmpty())
    FUpdateSelectedCellsTimer.start();
}

void TDataEditFrame::FlushPendingCellEdit()
{
  if (FPendingCells.isEmpty())
    return;
  FUpdateSelectedCellsTimer.stop();
  const QStringList refusals = FGrid->SetCellsText(std::exchange(FPendingCells, {}), FPendingText);
  if (!refusals.isEmpty() && OnActionUpdateStatusBar)
    OnActionUpdateStatusBar(FDataset.get(), refusals.join(u'\n'), true);
  FNavigator->EnableBtnsAll();
}

void TDataEditFrame::SaveDataset(bool closeAfterFinish, bool needAsk)
{
  FlushPendingCellEdit();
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
      FDataset->CancelAll();
      FGrid->viewport()->update();
    }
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
    const TDeleteRecordsConfirmation confirmation = DeleteRecordsConfirmation(int(rows.size()));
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
