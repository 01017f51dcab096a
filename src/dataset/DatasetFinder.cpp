#include "dataset/DatasetFinder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// Rows read at a time by a search.
constexpr int64_t FindBlockRows = 256;

struct TFoundCell {
  int64_t Row = -1;
  int32_t Column = -1;
};

// The walk: the columns after the start in the start row, then every row in turn (wrapping
// around once) with all its columns, back to the start row's columns before the start.
TFoundCell WalkRows(const TCCDataset& dataset, const TDatasetFind& find, int64_t startRow, int startPosition,
                    const std::atomic<bool>& cancelled)
{
  const int64_t rows = dataset.RecordCount();
  const int positions = int(find.Columns.size());
  if (rows <= 0 || positions == 0)
    return {};
  const int step = find.Forward ? 1 : -1;
  int64_t row = std::clamp<int64_t>(startRow, 0, rows - 1);
  int position = startPosition + step;
  int64_t loadedFirst = -1;
  // One more row than there are rows: the start row comes round again for its columns before
  // the start cell.
  for (int64_t visited = 0; visited <= rows; ++visited) {
    if (loadedFirst < 0 || row < loadedFirst || row >= loadedFirst + FindBlockRows) {
      loadedFirst = find.Forward ? row : std::max<int64_t>(0, row - FindBlockRows + 1);
      dataset.LoadRows(loadedFirst, FindBlockRows);
    }
    for (; position >= 0 && position < positions; position += step) {
      if (cancelled.load())
        return {};
      if (visited == rows && (find.Forward ? position >= startPosition : position <= startPosition))
        return {};
      const int32_t column = find.Columns.at(position);
      if (!dataset.CellIsNull(column, row) && CellTextMatches(dataset.StringData(column, row), find))
        return {row, column};
    }
    row = (row + step + rows) % rows;
    position = find.Forward ? 0 : positions - 1;
  }
  return {};
}

} // namespace

bool CellTextMatches(const QString& value, const TDatasetFind& find)
{
  if (value == find.Excluded && !find.Excluded.isNull())
    return false;
  if (find.WholeValue)
    return QString::compare(find.Text, value, find.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
  return value.contains(find.Text, find.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

TDatasetFinder::TDatasetFinder(TCCDataset& dataset, QObject* parent) : QObject(parent), FDataset(dataset) {}

TDatasetFinder::~TDatasetFinder() { Cancel(); }

void TDatasetFinder::Cancel()
{
  if (FCancelled)
    FCancelled->store(true);
  // The walk stops at its next cell; the dataset must outlive it.
  if (FWalkEnded.valid())
    FWalkEnded.wait();
  // The walk may still be on its way back: its answer is dropped.
  ++FSearch;
  FRunning = false;
}

void TDatasetFinder::Find(const TDatasetFind& find, int64_t row, int columnPosition)
{
  Cancel();
  FCancelled = std::make_shared<std::atomic<bool>>(false);
  FRunning = true;
  const int search = ++FSearch;
  QPointer<TDatasetFinder> self(this);
  const TCCDataset* dataset = &FDataset;
  std::shared_ptr<std::atomic<bool>> cancelled = FCancelled;
  auto walkEnded = std::make_shared<std::promise<void>>();
  FWalkEnded = walkEnded->get_future();
  QThreadPool::globalInstance()->start([self, dataset, find, row, columnPosition, cancelled, search, walkEnded] {
    if (BeforeWalk)
      BeforeWalk();
    const TFoundCell found = WalkRows(*dataset, find, row, columnPosition, *cancelled);
    walkEnded->set_value();
    QMetaObject::invokeMethod(
      qApp,
      [self, found, search] {
        // A search that another replaced reports nothing.
        if (!self || search != self->FSearch)
          return;
        self->FRunning = false;
        if (found.Row >= 0)
          emit self->Found(found.Row, found.Column);
        else
          emit self->NotFound();
      },
      Qt::QueuedConnection);
  });
}
