// Find next and find previous over the cells of a TCCDataset, as the find bar asks them, and the
// planning of a replace-all. The search walks the rows a block at a time on a worker, reading
// them through the dataset (never by moving a cursor through the table), and wraps around once;
// Cancel stops it between cells. Found reports the first matching cell after (or before) the
// start cell, NotFound when the walk came back to the start without one; a cancelled search
// reports nothing. A replace-all walks every row once and reports, in Planned, the new text of
// each cell whose text changes and how many cells matched; it changes no cell itself. Cancel
// (and so a new search or plan and the destructor) waits for the walk to end: once it returns,
// nothing reads the dataset any more, and its owner may close or delete it.
//
// FindColumn asks the core library for the next (previous) field name that holds the text, as
// the dataset's own search (TCCDataset::Search) answers it, on the same worker; without one after
// the start it asks again from the first (last) column, so a repeated search wraps round once.
#pragma once

#include "dataset/CCDataset.h"

#include <QList>
#include <QObject>
#include <QRegularExpression>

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

// Whether the cell's text matches the search.
bool CellTextMatches(const QString& value, const TDatasetFind& find);

// A replace-all: every match of the pattern in the cells of the columns becomes the replacement.
struct TDatasetReplaceAll {
  QRegularExpression Pattern;
  QString Replacement;
  QList<int32_t> Columns;
};

// A cell's new text, planned before any is written.
struct TDatasetReplacement {
  int32_t Column = -1;
  int64_t Row = -1;
  QString Text;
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
  // Starts planning a replace-all over the null-free cells of every row; a running search or
  // plan is cancelled.
  void PlanReplaceAll(const TDatasetReplaceAll& replace);
  // Stops a running search and waits until its walk has ended.
  void Cancel();
  bool Running() const { return FRunning; }

  // Called on the worker before each walk; tests use it to hold a walk while its dataset is
  // replaced.
  static inline std::function<void()> BeforeWalk;

signals:
  void Found(int64_t row, int32_t column);
  // A field name holds the text: its column.
  void ColumnFound(int32_t column);
  void NotFound();
  void Planned(const QList<TDatasetReplacement>& cells, int matched);

private:
  // Runs the walk on a worker and its report back on the main thread, unless cancelled or
  // overtaken meanwhile.
  template <class TResult>
  void Start(std::function<TResult(const TCCDataset&, const std::atomic<bool>&)> walk,
             std::function<void(TDatasetFinder&, const TResult&)> report);

  TCCDataset& FDataset;
  std::shared_ptr<std::atomic<bool>> FCancelled;
  // Ready once the running walk no longer reads the dataset.
  std::future<void> FWalkEnded;
  bool FRunning = false;
  int FSearch = 0;
};
