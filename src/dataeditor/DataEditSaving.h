// TDataEditSaving: the saving of the data editor's cached changes. It asks before pending changes
// are left, hands what the views still hold to the dataset, saves through the grid and the host's
// post-all procedure on a worker, follows the core library's poster notifications while that
// runs, and reports the end to the continuation the save was started for (run once). With
// changes applied at once, a changed row saves a moment after the user leaves it. The
// cached-updates bar under the views is its own: it counts the pending records after every
// change, holds posting back while an Apply/Discard bar shows and runs Apply and Discard.
//
// The controller owns that state; the frame answers through TDataEditSavingHost and follows its
// signals.
//
// Threads: the main thread, except the host's post-all procedure (a worker) and the notification
// handlers (any thread), which only queue steps that check the host form's identity and this
// controller first.
#pragma once

#include "model/NotificationHandlers.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class QModelIndex;
class QWidget;
class TCachedUpdatesBar;
class TCCDataset;
class TDeverirGrid;
class TSearchBar2Handler;

// (Success, UsedDataset) of a save step.
using TCUAfterDatasetDoneEvent = std::function<void(bool success, bool usedDataset)>;

class TDataEditSavingHost {
public:
  virtual ~TDataEditSavingHost() = default;
  // The dataset shown (nil for none) and the grid that shows it.
  virtual TCCDataset* SavingDataset() const = 0;
  virtual TDeverirGrid* SavingGrid() const = 0;
  // The identity of the host form: every step coming back from a worker checks it.
  virtual uint32_t SavingFormID() const = 0;
  // Hands what the views still hold (the tree's edits, a multi-cell edit, the side editor's
  // text) to the dataset; false when a view refused it, which then stays to be mended.
  virtual bool PostViewEdits() = 0;
  // The find bar's handler while a replace-all waits for Apply or Discard; nil otherwise.
  virtual TSearchBar2Handler* WaitingReplaceAll() const = 0;
  // Drops every cached edit of the rows shown.
  virtual void CancelCachedEdits() = 0;
  // The host's side: its post-all procedure (run on a worker), its caption and status line,
  // whether its work belongs to an open transaction (Commit and Rollback then end it), and
  // whether it wants pending changes confirmed in the bar at all.
  virtual std::function<void()> PostAllProcedure() const = 0;
  virtual void ShowSaveCaption(TCCDataset* dataset, const QString& caption) = 0;
  virtual void ShowSaveError(TCCDataset* dataset, const QString& message) = 0;
  virtual bool NeedCommitRollback() const = 0;
  virtual void CommitOrRollback(bool commit) = 0;
  virtual bool ConfirmsPendingChanges() const = 0;
};

class TDataEditSaving : public QObject, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDataEditSaving)

public:
  // barParent: the frame, whose layout the caller puts the cached-updates bar in.
  TDataEditSaving(TDataEditSavingHost& host, QWidget* barParent);
  ~TDataEditSaving() override;

  TCachedUpdatesBar* Bar() const { return FBar; }

  // Hands pending editor input to the dataset, asks (with needAsk) whether to apply or discard
  // the cached changes, and saves them through the grid; the grid's done event reports the end.
  // closeAfterFinish closes the host when the save has ended.
  void SaveDataset(bool closeAfterFinish, bool needAsk);
  // The continuation of the running save step, run once.
  void SetAfterDone(TCUAfterDatasetDoneEvent continuation) { FAfterDone = std::move(continuation); }
  // The continuation set, taken: a step that chains onto it runs it itself.
  TCUAfterDatasetDoneEvent TakeAfterDone() { return std::exchange(FAfterDone, nullptr); }
  // Lets the next post-all go to the database (a save the user asked for).
  void AllowPostAll() { FCanPostAll = true; }
  // Whether a post-all may go now: no Apply/Discard bar holds it back.
  bool CanPostAll() const { return FCanPostAll; }

  // The dataset shown is about to be replaced: its poster is no longer followed.
  void DatasetLeaving();
  // Another dataset is shown (nil for none): its changes are counted and its post-alls run here.
  void DatasetShown();
  // The current row changed: with changes applied at once, a changed row left saves.
  void RowLeft(const QModelIndex& current, const QModelIndex& previous);

  // Counts the pending records and shows or hides the bar.
  void ShowHidePostAllPanel();
  bool IsWaitingForApplyCancel() const;
  void PostAllApplyButtonClick();
  void PostAllCancelButtonClick();
  // The observers of the core library go before the host is torn down.
  void RemovePosterObservers();

  void OnCSDatasetPosterExecuted(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnCSDatasetPosterError(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                              void* uiUserInfo);

signals:
  // A post-all has ended: the views read the rows as saved.
  void RowsSaved();
  // The save has ended and its result is shown: what the save ran can be read again.
  void SaveEnded();
  // The pending state or the saving changed: the navigator's buttons follow.
  void StateChanged();
  // Discard dropped the cached edits: the side editor shows the current cell again.
  void EditsDiscarded();

private:
  void DatasetPostAll();
  void PostAllDone(TCCDataset* dataset);
  void RunAfterDone(bool success, bool usedDataset);
  void TellNothingSaved();

  TDataEditSavingHost& FHost;
  TCachedUpdatesBar* FBar = nullptr;
  QTimer FRecount;
  bool FCanPostAll = true;
  bool FPostHaveError = false;
  TCUAfterDatasetDoneEvent FAfterDone;
};
