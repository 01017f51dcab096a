#include "dataeditor/DataEditSaving.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/MessageBoxes.h"
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/DataEditRules.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "model/CONotificationCenter.h"
#include "widgets/SearchBar2.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <utility>

DEVERIR_NOTIFICATION_TABLE(TDataEditSaving, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditSaving, OnCSDatasetPosterExecuted),
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditSaving, OnCSDatasetPosterError))

TDataEditSaving::TDataEditSaving(TDataEditSavingHost& host, QWidget* barParent) : QObject(barParent), FHost(host)
{
  FBar = new TCachedUpdatesBar(barParent);
  connect(FBar, &TCachedUpdatesBar::ApplyClicked, this, &TDataEditSaving::PostAllApplyButtonClick);
  connect(FBar, &TCachedUpdatesBar::DiscardClicked, this, &TDataEditSaving::PostAllCancelButtonClick);
  FRecount.setSingleShot(true);
  FRecount.setInterval(0);
  connect(&FRecount, &QTimer::timeout, this, &TDataEditSaving::ShowHidePostAllPanel);
  connect(FHost.SavingGrid(), &TDeverirGrid::CUAfterDatasetDone, this, &TDataEditSaving::RunAfterDone);
}

TDataEditSaving::~TDataEditSaving()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TDataEditSaving::RunAfterDone(bool success, bool usedDataset)
{
  // The continuation runs once: a later save reports to its own.
  const TCUAfterDatasetDoneEvent continuation = std::exchange(FAfterDone, nullptr);
  if (continuation)
    continuation(success, usedDataset);
  emit StateChanged();
}

void TDataEditSaving::TellNothingSaved() { RunAfterDone(false, false); }

void TDataEditSaving::SaveDataset(bool closeAfterFinish, bool needAsk)
{
  if (!FHost.PostViewEdits()) {
    // A view's edit was refused: it stays to be mended, and nothing is saved.
    TellNothingSaved();
    return;
  }
  TCCDataset* dataset = FHost.SavingDataset();
  TDeverirGrid* grid = FHost.SavingGrid();
  if (needAsk && dataset && dataset->CachedUpdateContentChanged()) {
    const TPendingRecordsPrompt prompt = PendingRecordsPrompt(int(dataset->ModifiedRecordCount()),
                                                              FHost.NeedCommitRollback());
    const int answer =
      WAskCustomEx(prompt.Caption, prompt.Message, prompt.YesButton, prompt.NoButton, true, true, true);
    if (answer == mrCancel) {
      TellNothingSaved();
      return;
    }
    if (answer == mrNo) {
      FHost.CancelCachedEdits();
      grid->viewport()->update();
    }
  }
  // A replace-all waiting on the find bar is applied by its handler, which lets posting go and
  // saves through here again.
  if (TSearchBar2Handler* search = FHost.WaitingReplaceAll()) {
    search->Apply(closeAfterFinish);
    return;
  }
  FCanPostAll = true;
  grid->CUSaveDataset(closeAfterFinish);
}

void TDataEditSaving::DatasetLeaving() { RemovePosterObservers(); }

void TDataEditSaving::DatasetShown()
{
  TCCDataset* dataset = FHost.SavingDataset();
  if (!dataset) {
    FBar->hide();
    return;
  }
  const TDeverirGrid* grid = FHost.SavingGrid();
  connect(dataset, &TCCDataset::PostAllRequested, this, &TDataEditSaving::DatasetPostAll);
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TDataEditSaving::RowLeft);
  // Edits, saves and discards all change cells or rows: the bar counts again once they settle.
  const auto recount = [this] { FRecount.start(); };
  connect(dataset, &TCCDataset::ModifiedChanged, this, recount);
  connect(grid->GridModel(), &QAbstractItemModel::dataChanged, this, recount);
  connect(grid->GridModel(), &QAbstractItemModel::rowsInserted, this, recount);
  connect(grid->GridModel(), &QAbstractItemModel::rowsRemoved, this, recount);
  connect(grid->GridModel(), &QAbstractItemModel::modelReset, this, recount);
  ShowHidePostAllPanel();
}

void TDataEditSaving::RowLeft(const QModelIndex& current, const QModelIndex& previous)
{
  // With changes applied at once, a changed row posts when the user leaves it.
  const TCCDataset* dataset = FHost.SavingDataset();
  if (!DeverirOptions.AutoApplyChanges || !previous.isValid() || current.row() == previous.row() || !dataset ||
      previous.row() >= dataset->RecordCount() || dataset->RecordStatus(previous.row()) == drsUnchange ||
      dataset->PostAllThreadActive() || dataset->DisablePostAll())
    return;
  QTimer::singleShot(0, this, [this] {
    if (const TCCDataset* shown = FHost.SavingDataset();
        shown && !shown->PostAllThreadActive() && shown->CachedUpdateContentChanged())
      SaveDataset(false, false);
  });
}

void TDataEditSaving::DatasetPostAll()
{
  TCCDataset* dataset = FHost.SavingDataset();
  if (!dataset || dataset->PostAllThreadActive())
    return;
  TDeverirGrid* grid = FHost.SavingGrid();
  if (!FCanPostAll || !dataset->CachedUpdateContentChanged()) {
    // Nothing goes to the database: the grid's controls come back and the save reports it.
    grid->DatasetPostAllDoneHandler(!dataset->CachedUpdateContentChanged());
    return;
  }
  if (CONotificationCenter) {
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnCSDatasetPosterExecuted"),
                                      QStringLiteral("CSDatasetPosterExecuted"), dataset->CCHandle(), nullptr);
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnCSDatasetPosterError"),
                                      QStringLiteral("CSDatasetPosterError"), dataset->CCHandle(), nullptr);
  }
  FPostHaveError = false;
  dataset->SetPostAllThreadActive(true);
  const uint32_t formID = FHost.SavingFormID();
  const std::function<void()> post = FHost.PostAllProcedure();
  DeverirThreadCenter->StartThread([saving = QPointer(this), formID, post, dataset] {
    if (post)
      post();
    DeverirThreadCenter->Synchronize([saving, formID, dataset] {
      if (saving && IsFormIDAlive(formID) && saving->FHost.SavingDataset() == dataset)
        saving->PostAllDone(dataset);
    });
  });
}

void TDataEditSaving::PostAllDone(TCCDataset* dataset)
{
  // The failure is read from the core library: its notice may not have come yet.
  QString message;
  const int32_t row = CCDeverir->obtainDatasetPostError(dataset->CCHandle(), message);
  FPostHaveError = FPostHaveError || row >= 0 || !message.isEmpty();
  dataset->AfterPostAll(!FPostHaveError);
  dataset->SetPostAllThreadActive(false);
  emit RowsSaved();
  // The save has ended: no share of it is left to show. The failing row becomes current once
  // the rows are read anew after the save.
  FHost.ShowSaveCaption(dataset, QString());
  TDeverirGrid* grid = FHost.SavingGrid();
  if (row >= 0 || !message.isEmpty()) {
    grid->ShowPostFailure(row, message);
    FHost.ShowSaveError(dataset, message);
  }
  grid->DatasetPostAllDoneHandler(!FPostHaveError);
  emit SaveEnded();
  RemovePosterObservers();
  emit StateChanged();
}

void TDataEditSaving::RemovePosterObservers()
{
  if (!CONotificationCenter)
    return;
  CONotificationCenter->removeAllObserver(this, QStringLiteral("CSDatasetPosterExecuted"));
  CONotificationCenter->removeAllObserver(this, QStringLiteral("CSDatasetPosterError"));
}

void TDataEditSaving::OnCSDatasetPosterExecuted(void*, const QString&, TDeverirHandle, void*, void*)
{
  // The core library posts once the whole save has run: every statement has executed.
  const uint32_t formID = FHost.SavingFormID();
  DeverirThreadCenter->Queue([saving = QPointer(this), formID] {
    // A notice that comes after the save has ended is dropped.
    TCCDataset* dataset = saving && IsFormIDAlive(formID) ? saving->FHost.SavingDataset() : nullptr;
    if (!dataset || !dataset->PostAllThreadActive())
      return;
    saving->FHost.ShowSaveCaption(dataset, PostProgressCaption(1, 1));
  });
}

void TDataEditSaving::OnCSDatasetPosterError(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  QString message;
  const int32_t row = CCDeverir->obtainDatasetPostError(subject, message);
  const uint32_t formID = FHost.SavingFormID();
  DeverirThreadCenter->Queue([saving = QPointer(this), formID, row, message] {
    TCCDataset* dataset = saving && IsFormIDAlive(formID) ? saving->FHost.SavingDataset() : nullptr;
    if (!dataset || !dataset->PostAllThreadActive())
      return;
    saving->FPostHaveError = true;
    saving->FHost.SavingGrid()->ShowPostFailure(row, message);
    saving->FHost.ShowSaveError(dataset, message);
  });
}

void TDataEditSaving::ShowHidePostAllPanel()
{
  const TCCDataset* dataset = FHost.SavingDataset();
  if (!dataset || !dataset->Active())
    return;
  if (!FHost.ConfirmsPendingChanges()) {
    FBar->hide();
    FCanPostAll = true;
    return;
  }
  const auto pending = [dataset](TCCDatasetRowStatusFlag status) {
    return int(CCDeverir->obtainNumberOfPendingRecordsWithStatus(dataset->CCHandle(), status));
  };
  const TPendingCounts counts{pending(drsInsert), pending(drsUpdate), pending(drsDelete)};
  // Replacements waiting on the find bar always show the bar, however few records they changed.
  FBar->ShowFor(counts, FHost.NeedCommitRollback(), DeverirOptions.AutoApplyChanges, FHost.WaitingReplaceAll());
  FCanPostAll = !FBar->HoldsPostingBack();
}

bool TDataEditSaving::IsWaitingForApplyCancel() const
{
  if (FBar->isHidden())
    return false;
  return FHost.NeedCommitRollback() || (FHost.ConfirmsPendingChanges() && !FCanPostAll);
}

void TDataEditSaving::PostAllApplyButtonClick()
{
  if (FHost.NeedCommitRollback()) {
    FHost.CommitOrRollback(true);
    return;
  }
  SaveDataset(false, false);
}

void TDataEditSaving::PostAllCancelButtonClick()
{
  if (FHost.NeedCommitRollback()) {
    FHost.CommitOrRollback(false);
    return;
  }
  if (!FHost.SavingDataset())
    return;
  // While a replace-all waits, Discard takes back its replacements alone; the edits made before
  // it stay pending for a later Apply or Discard.
  if (TSearchBar2Handler* search = FHost.WaitingReplaceAll()) {
    search->Cancel(true);
    return;
  }
  FHost.CancelCachedEdits();
  FHost.SavingGrid()->viewport()->update();
  emit EditsDiscarded();
  ShowHidePostAllPanel();
}
