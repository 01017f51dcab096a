// Find next and find previous over the cells of a TCCDataset, as the find bar asks them, and its
// replace-all, both through the dataset's own search (TCCDataset::Search and SearchAndReplace) on
// a worker. A search asks from the start cell on; without a match after it, it asks again from the
// first (last) cell, so it wraps around once and every cell is looked at once, the start cell
// last. Found reports the cell, NotFound a search that came back to the start without one; a
// cancelled search reports nothing. A replace-all changes every match in the columns given in the
// dataset's cached edits and reports, in Replaced, the cells it changed with what they held
// before (read on the main thread as it starts), so that they can be taken back alone; the
// caller keeps the dataset's cells still until the report is in. Cancel (and so a new search or
// replace and the destructor) waits for the worker to end: once it returns, nothing reads the
// dataset any more, and its owner may close or delete it. A replace-all that has written is
// never dropped: a Cancel after its write reports it at once.
//
// FindColumn asks the core library for the next (previous) field name that holds the text, as
// the dataset's own search answers it, on the same worker; without one after the start it asks
// again from the first (last) column, so a repeated search wraps round once.
#pragma once

#include "dataset/CCDataset.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

struct TDatasetFind {
  QString Text;
  bool Forward = true;
  // The whole text of the cell is the text, else a part of it; both with case as CaseSensitive says.
  bool WholeValue = false;
  bool CaseSensitive = false;
  // A cell whose text is exactly this never matches.
  QString Excluded;
  // The columns searched, in grid order.
  QList<int32_t> Columns;
};

// A search of the field names: the text in a column's field name.
struct TDatasetColumnFind {
  QString Text;
  bool Forward = true;
  bool CaseSensitive = false;
  // The field name the search starts after (before, backward); empty: from the first (last).
  QString After;
  // The current row, which the core library is told of.
  int32_t Row = -1;
  // Field names not searched (the grid's hidden columns).
  QStringList Hidden;
};

// A replace-all: every match of the text in the cells of the columns becomes the replacement.
struct TDatasetReplaceAll {
  QString Text;
  QString Replacement;
  bool WholeValue = false;
  bool CaseSensitive = false;
  QList<int32_t> Columns;
};

// What a replace-all did.
struct TDatasetReplaced {
  // The cells changed, each with what it held before, in the order they changed.
  QList<TCCCellState> Before;
  int64_t Matched = 0;
  // Why nothing changed, empty when the replacements went in; then the cell that refused and
  // the new text it was given.
  QString Refusal;
  int32_t RefusedColumn = -1;
  int64_t RefusedRow = -1;
  QString RefusedText;
};

class TDatasetFinder : public QObject {
  Q_OBJECT

public:
  explicit TDatasetFinder(TCCDataset& dataset, QObject* parent = nullptr);
  ~TDatasetFinder() override;

  // Starts a search from the cell (row, position in Columns); a running one is cancelled.
  void Find(const TDatasetFind& find, int64_t row, int columnPosition);
  // Starts a search of the field names; a running search or plan is cancelled.
  void FindColumn(const TDatasetColumnFind& find);
  // Starts a replace-all over the null-free cells of every row; a running search or replace is
  // cancelled.
  void ReplaceAll(const TDatasetReplaceAll& replace);
  // Stops a running search and waits until its walk has ended.
  void Cancel();
  bool Running() const { return FRunning; }

  // Called on the worker before each walk, and after it before its answer goes back; tests use
  // them to hold a walk while its dataset is replaced, or to end a replace that has written.
  static inline std::function<void()> BeforeWalk;
  static inline std::function<void()> AfterWalk;

signals:
  void Found(int64_t row, int32_t column);
  // A field name holds the text: its column.
  void ColumnFound(int32_t column);
  void NotFound();
  void Replaced(const TDatasetReplaced& replaced);

private:
  // Runs the walk on a worker and its report back on the main thread, unless cancelled or
  // overtaken meanwhile; a walk that must be reported is reported by the Cancel that drops it.
  template <class TResult>
  void Start(std::function<TResult(const TCCDataset&, const std::atomic<bool>&)> walk,
             std::function<void(TDatasetFinder&, const TResult&)> report, bool mustReport = false);

  TCCDataset& FDataset;
  std::shared_ptr<std::atomic<bool>> FCancelled;
  // Ready once the running walk no longer reads the dataset.
  std::future<void> FWalkEnded;
  bool FRunning = false;
  int FSearch = 0;
  // The report of the running walk that must not be dropped; it reports nothing until the walk
  // has ended.
  std::function<void()> FReportLeft;
};
