// Find next and find previous over the cells of a TCCDataset, as the find bar asks them. The
// search walks the rows a block at a time on a worker, reading them through the dataset (never
// by moving a cursor through the table), and wraps around once; Cancel stops it between cells.
// Found reports the first matching cell after (or before) the start cell, NotFound when the
// walk came back to the start without one; a cancelled search reports nothing. Cancel (and so
// a new search and the destructor) waits for the walk to end: once it returns, nothing reads the
// dataset any more, and its owner may close or delete it.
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

// Whether the cell's text matches the search.
bool CellTextMatches(const QString& value, const TDatasetFind& find);

class TDatasetFinder : public QObject {
  Q_OBJECT

public:
  explicit TDatasetFinder(TCCDataset& dataset, QObject* parent = nullptr);
  ~TDatasetFinder() override;

  // Starts a search from the cell (row, position in Columns); a running one is cancelled.
  void Find(const TDatasetFind& find, int64_t row, int columnPosition);
  // Stops a running search and waits until its walk has ended.
  void Cancel();
  bool Running() const { return FRunning; }

  // Called on the worker before each walk; tests use it to hold a walk while its dataset is
  // replaced.
  static inline std::function<void()> BeforeWalk;

signals:
  void Found(int64_t row, int32_t column);
  void NotFound();

private:
  TCCDataset& FDataset;
  std::shared_ptr<std::atomic<bool>> FCancelled;
  // Ready once the running walk no longer reads the dataset.
  std::future<void> FWalkEnded;
  bool FRunning = false;
  int FSearch = 0;
};
