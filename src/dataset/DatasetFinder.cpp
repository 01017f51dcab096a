#include "dataset/DatasetFinder.h"

#include "ccrecords.h"
#include "engine/CCDeverirConventions.h"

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

struct TReplacePlan {
  QList<TDatasetReplacement> Cells;
  int Matched = 0;
  bool Cancelled = false;
};

// Every row once, a block at a time: the cells whose text matches, and the new texts of those
// whose text changes.
TReplacePlan PlanRows(const TCCDataset& dataset, const TDatasetReplaceAll& replace, const std::atomic<bool>& cancelled)
{
  TReplacePlan plan;
  const int64_t rows = dataset.RecordCount();
  for (int64_t first = 0; first < rows; first += FindBlockRows) {
    dataset.LoadRows(first, std::min(FindBlockRows, rows - first));
    for (int64_t row = first; row < std::min(first + FindBlockRows, rows); ++row) {
      for (const int32_t column : replace.Columns) {
        if (cancelled.load()) {
          plan.Cancelled = true;
          return plan;
        }
        if (dataset.CellIsNull(column, row))
          continue;
        const QString text = dataset.StringData(column, row);
        if (!replace.Pattern.match(text).hasMatch())
          continue;
        ++plan.Matched;
        if (const QString changed = QString(text).replace(replace.Pattern, replace.Replacement); changed != text)
          plan.Cells.append({column, row, changed});
      }
    }
  }
  return plan;
}

// The column whose field name the core library finds after (before) the field name, -1 for none.
int32_t AskColumn(const TCCDataset& dataset, const TDatasetColumnFind& find, const QString& after)
{
  const QByteArray text = find.Text.toUtf8();
  const QByteArray current = after.toUtf8();
  const TCCStrVector hidden = TCCStrVector::Of(find.Hidden);
  STSearchDatasetInfo info;
  info.Init();
  info.searchStr = text.constData();
  info.searchOption = sdoColumn;
  info.isSearchNext = find.Forward ? 1 : 0;
  info.isCaseSensitive = find.CaseSensitive ? 1 : 0;
  info.needMatchedCount = 0;
  info.currentColumnName = current.constData();
  info.currentRowIndex = find.Row;
  info.selectStartInByte = -1;
  info.selectLengthInByte = 0;
  info.hiddenColumnNameList = hidden.Handle();
  dataset.Search(&info);
  // Found: the match's place in the name and the name, which the core library keeps for us.
  const QString name =
    info.selectStartInByte >= 0 && info.currentColumnName ? QString::fromUtf8(info.currentColumnName) : QString();
  for (int32_t column = 0; !name.isEmpty() && column < dataset.FieldCount(); ++column)
    if (dataset.FieldInfos().at(column).CoreName == name)
      return column;
  return -1;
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

template <class TResult>
void TDatasetFinder::Start(std::function<TResult(const TCCDataset&, const std::atomic<bool>&)> walk,
                           std::function<void(TDatasetFinder&, const TResult&)> report)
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
  QThreadPool::globalInstance()->start([self, dataset, walk, report, cancelled, search, walkEnded] {
    if (BeforeWalk)
      BeforeWalk();
    const TResult result = walk(*dataset, *cancelled);
    walkEnded->set_value();
    QMetaObject::invokeMethod(
      qApp,
      [self, report, result, search] {
        // A walk that another replaced reports nothing.
        if (!self || search != self->FSearch)
          return;
        self->FRunning = false;
        report(*self, result);
      },
      Qt::QueuedConnection);
  });
}

void TDatasetFinder::Find(const TDatasetFind& find, int64_t row, int columnPosition)
{
  Start<TFoundCell>(
    [find, row, columnPosition](const TCCDataset& dataset, const std::atomic<bool>& cancelled) {
      return WalkRows(dataset, find, row, columnPosition, cancelled);
    },
    [](TDatasetFinder& finder, const TFoundCell& found) {
      if (found.Row >= 0)
        emit finder.Found(found.Row, found.Column);
      else
        emit finder.NotFound();
    });
}

void TDatasetFinder::FindColumn(const TDatasetColumnFind& find)
{
  Start<int32_t>(
    [find](const TCCDataset& dataset, const std::atomic<bool>& cancelled) {
      const int32_t found = AskColumn(dataset, find, find.After);
      // Past the last match the search starts again from the first (last) column, once.
      return found >= 0 || find.After.isEmpty() || cancelled.load() ? found : AskColumn(dataset, find, QString());
    },
    [](TDatasetFinder& finder, const int32_t& column) {
      if (column >= 0)
        emit finder.ColumnFound(column);
      else
        emit finder.NotFound();
    });
}

void TDatasetFinder::PlanReplaceAll(const TDatasetReplaceAll& replace)
{
  Start<TReplacePlan>([replace](const TCCDataset& dataset,
                                const std::atomic<bool>& cancelled) { return PlanRows(dataset, replace, cancelled); },
                      [](TDatasetFinder& finder, const TReplacePlan& plan) {
                        if (!plan.Cancelled)
                          emit finder.Planned(plan.Cells, plan.Matched);
                      });
}
