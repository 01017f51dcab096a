// TCachedUpdatesBar: the bar under the data view that counts the records with cached changes
// ("3 pending records (Update: 2, Delete: 1)") and offers Apply and Discard, or Commit and
// Rollback when the host's work belongs to an open transaction. The bar decides whether it shows
// from the counts (ShowFor); its owner runs the buttons' actions and, while an Apply/Discard bar
// shows, holds posting back (HoldsPostingBack).
//
// Main thread only.
#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The records with cached changes, by kind.
struct TPendingCounts {
  int Inserted = 0;
  int Updated = 0;
  int Deleted = 0;
  int Total() const { return Inserted + Updated + Deleted; }
};

// "1 pending record (Update: 1)", "3 pending records (Insert: 1, Delete: 2)"; empty for none.
QString PendingRecordsText(const TPendingCounts& counts);

// Whether the bar shows for the counts: within a transaction exactly when anything is pending;
// otherwise for more than one record, or any when single changes are not applied at once, or in a
// replace-all; never for none. nullopt: one record with single changes applied at once leaves the
// bar as it was.
std::optional<bool> CachedUpdatesBarShows(const TPendingCounts& counts, bool needCommitRollback, bool autoApplyChanges,
                                          bool replaceAllMode);

class TCachedUpdatesBar : public QWidget {
  Q_OBJECT

public:
  explicit TCachedUpdatesBar(QWidget* parent = nullptr);

  // Recomputes visibility, message and captions from the counts.
  void ShowFor(const TPendingCounts& counts, bool needCommitRollback, bool autoApplyChanges, bool replaceAllMode);
  // Posting waits while an Apply/Discard bar shows (a transaction's bar does not hold it).
  bool HoldsPostingBack() const { return !isHidden() && !FCommitRollback; }
  int UnsavedRecords() const { return FUnsavedRecords; }

  QLabel* Message() const { return FMessage; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* DiscardButton() const { return FDiscard; }

signals:
  void ApplyClicked();
  void DiscardClicked();

private:
  QLabel* FMessage = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FDiscard = nullptr;
  bool FCommitRollback = false;
  int FUnsavedRecords = 0;
};
