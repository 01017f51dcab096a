#include "dataset/DatasetFinder.h"

#include "ccrecords.h"
#include "engine/CCDeverirConventions.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <optional>

namespace {

struct TFoundCell {
  int64_t Row = -1;
  int32_t Column = -1;
};

// The first of the columns whose core library name is that name; -1 when none is.
int32_t ColumnNamed(const TCCDataset& dataset, const QString& name, const QList<int32_t>& columns)
{
  for (const int32_t column : columns)
    if (!name.isEmpty() && column < dataset.FieldCount() && dataset.FieldInfos().at(column).CoreName == name)
      return column;
  return -1;
}

// A place past every text: a search backward from it looks at the whole text.
constexpr int64_t PastTheText = std::numeric_limits<int32_t>::max();

// The record of a search of the cells with the find's options; the texts and the column list
// live as long as the record is used.
struct TCellSearch {
  QByteArray Text, Excluded, Column;
  TCCIntVector Columns;
  STSearchDatasetInfo Info;

  TCellSearch(const TDatasetFind& find) : Text(find.Text.toUtf8()), Excluded(find.Excluded.toUtf8())
  {
    Columns = TCCIntVector::Of(find.Columns);
    Info.Init();
    Info.searchStr = Text.constData();
    Info.isSearchNext = find.Forward ? 1 : 0;
    Info.searchOption = sdoData;
    Info.isCaseSensitive = find.CaseSensitive ? 1 : 0;
    Info.needMatchedCount = 0;
    Info.isWholeValue = find.WholeValue ? 1 : 0;
    Info.excludedText = find.Excluded.isNull() ? nullptr : Excluded.constData();
    Info.columnOrderList = Columns.Handle();
    Info.hiddenColumnNameList = 0;
  }
};

// The cell the dataset's search finds from the cell on, that cell included; from the first (last)
// cell without one.
TFoundCell AskCell(const TCCDataset& dataset, const TDatasetFind& find, const TFoundCell& from)
{
  TCellSearch search(find);
  if (from.Row >= 0) {
    search.Column = dataset.FieldInfos().at(from.Column).CoreName.toUtf8();
    search.Info.currentColumnName = search.Column.constData();
  }
  search.Info.currentRowIndex = int32_t(from.Row);
  // An empty selection at the start (end) of the text: the search looks at the whole cell first.
  search.Info.selectStartInByte = from.Row < 0 ? -1 : find.Forward ? 0 : PastTheText;
  search.Info.selectLengthInByte = 0;
  dataset.Search(&search.Info);
  if (search.Info.selectStartInByte < 0 || !search.Info.currentColumnName)
    return {};
  const int32_t column = ColumnNamed(dataset, QString::fromUtf8(search.Info.currentColumnName), find.Columns);
  return column < 0 ? TFoundCell{} : TFoundCell{search.Info.currentRowIndex, column};
}

// The first cell a search looks at: the one after (before) the start cell, in the next (previous)
// row past the row's end; none when that lies past the data, where the search starts over.
TFoundCell FirstCell(const TDatasetFind& find, int64_t rows, int64_t startRow, int startPosition)
{
  const int positions = int(find.Columns.size());
  int64_t row = std::clamp<int64_t>(startRow, 0, rows - 1);
  int position = std::clamp(startPosition + (find.Forward ? 1 : -1), -1, positions);
  if (position == positions) {
    ++row;
    position = 0;
  } else if (position < 0) {
    --row;
    position = positions - 1;
  }
  if (row < 0 || row >= rows)
    return {};
  return {row, find.Columns.at(position)};
}

// Whether a cell comes before another in the search's walking order.
bool Before(const TDatasetFind& find, const TFoundCell& cell, const TFoundCell& other)
{
  const qsizetype at = find.Columns.indexOf(cell.Column), otherAt = find.Columns.indexOf(other.Column);
  if (cell.Row != other.Row)
    return find.Forward == (cell.Row < other.Row);
  return find.Forward == (at < otherAt) && at != otherAt;
}

// From the first cell to the end (start) of the data, then from the other end up to that cell.
TFoundCell FindCell(const TCCDataset& dataset, const TDatasetFind& find, int64_t startRow, int startPosition,
                    const std::atomic<bool>& cancelled)
{
  const int64_t rows = dataset.RecordCount();
  if (rows <= 0 || find.Columns.isEmpty())
    return {};
  const TFoundCell first = FirstCell(find, rows, startRow, startPosition);
  if (first.Row >= 0)
    if (const TFoundCell found = AskCell(dataset, find, first); found.Row >= 0)
      return found;
  if (cancelled.load())
    return {};
  const TFoundCell found = AskCell(dataset, find, {});
  return found.Row >= 0 && (first.Row < 0 || Before(find, found, first)) ? found : TFoundCell{};
}

using TChangedCells = QHash<QPair<int32_t, int64_t>, TCCCellState>;

// What the changed cells of the columns hold, before the replace-all writes over some of them.
TChangedCells ChangedCells(const TCCDataset& dataset, const QList<int32_t>& columns)
{
  TChangedCells changed;
  for (int64_t row = 0; row < dataset.RecordCount(); ++row)
    for (const int32_t column : columns)
      if (dataset.CellIsChanged(column, row))
        changed.insert({column, row}, dataset.CellState(column, row));
  return changed;
}

// What the dataset's own replace-all did: the cells it changed and, refused, the cell that refused
// by its field name.
struct TReplaceRun {
  bool Cancelled = false;
  int64_t Matched = 0;
  QString Refusal;
  QList<QPair<int32_t, int64_t>> Cells;
  QString RefusedName;
  int64_t RefusedRow = -1;
  QString RefusedText;
};

// The dataset's own replace-all, on the worker; it reads nothing the main thread keeps.
TReplaceRun RunReplaceAll(const TCCDataset& dataset, const TDatasetReplaceAll& replace,
                          const std::atomic<bool>& cancelled)
{
  TReplaceRun run;
  if (cancelled.load()) {
    run.Cancelled = true;
    return run;
  }
  const QByteArray text = replace.Text.toUtf8(), replacement = replace.Replacement.toUtf8();
  const TCCIntVector columns = TCCIntVector::Of(replace.Columns);
  const TCCIntVector cells = TCCIntVector::Create();
  STSearchDatasetInfo info;
  info.Init();
  info.searchStr = text.constData();
  info.replaceStr = replacement.constData();
  info.isCaseSensitive = replace.CaseSensitive ? 1 : 0;
  info.needMatchedCount = 1;
  info.isWholeValue = replace.WholeValue ? 1 : 0;
  info.columnOrderList = columns.Handle();
  info.replacedCellList = cells.Handle();
  info.hiddenColumnNameList = 0;
  dataset.SearchAndReplace(&info, true);
  run.Matched = info.matchedCount;
  run.Refusal = dataset.EditError();
  QList<int32_t> places;
  PourIntVector(cells.Handle(), places);
  for (qsizetype i = 0; i + 1 < places.size(); i += 2)
    run.Cells.append({places.at(i), places.at(i + 1)});
  if (!run.Refusal.isEmpty() && info.currentColumnName) {
    run.RefusedName = QString::fromUtf8(info.currentColumnName);
    run.RefusedRow = info.currentRowIndex;
    run.RefusedText = info.refusedText ? QString::fromUtf8(info.refusedText) : QString();
  }
  return run;
}

// The report of a replace-all, with what the cells it changed held before it.
TDatasetReplaced ReplacedOf(const TCCDataset& dataset, const TDatasetReplaceAll& replace, const TReplaceRun& run,
                            const TChangedCells& changed)
{
  TDatasetReplaced result;
  result.Matched = run.Matched;
  result.Refusal = run.Refusal;
  for (const QPair<int32_t, int64_t>& cell : run.Cells)
    result.Before.append(changed.value(cell, TCCCellState{cell.first, cell.second}));
  if (const int32_t column = ColumnNamed(dataset, run.RefusedName, replace.Columns); column >= 0) {
    result.RefusedColumn = column;
    result.RefusedRow = run.RefusedRow;
    result.RefusedText = run.RefusedText;
  }
  return result;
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

TDatasetFinder::TDatasetFinder(TCCDataset& dataset, QObject* parent) : QObject(parent), FDataset(dataset) {}

TDatasetFinder::~TDatasetFinder() { Cancel(); }

void TDatasetFinder::Cancel()
{
  if (FCancelled)
    FCancelled->store(true);
  // The walk stops at its next cell; the dataset must outlive it.
  if (FWalkEnded.valid())
    FWalkEnded.wait();
  // The walk may still be on its way back: its answer is dropped, unless it must be given.
  ++FSearch;
  FRunning = false;
  if (const std::function<void()> report = std::exchange(FReportLeft, nullptr))
    report();
}

template <class TResult>
void TDatasetFinder::Start(std::function<TResult(const TCCDataset&, const std::atomic<bool>&)> walk,
                           std::function<void(TDatasetFinder&, const TResult&)> report, bool mustReport)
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
  // Written by the worker before the walk is told ended, read on the main thread after.
  auto outcome = std::make_shared<std::optional<TResult>>();
  if (mustReport)
    FReportLeft = [this, report, outcome] {
      if (outcome->has_value())
        report(*this, **outcome);
    };
  QThreadPool::globalInstance()->start([self, dataset, walk, report, cancelled, search, walkEnded, outcome] {
    if (BeforeWalk)
      BeforeWalk();
    const TResult result = walk(*dataset, *cancelled);
    *outcome = result;
    if (AfterWalk)
      AfterWalk();
    walkEnded->set_value();
    QMetaObject::invokeMethod(
      qApp,
      [self, report, result, search] {
        // A walk that another replaced reports nothing.
        if (!self || search != self->FSearch)
          return;
        self->FRunning = false;
        self->FReportLeft = nullptr;
        report(*self, result);
      },
      Qt::QueuedConnection);
  });
}

void TDatasetFinder::Find(const TDatasetFind& find, int64_t row, int columnPosition)
{
  Start<TFoundCell>(
    [find, row, columnPosition](const TCCDataset& dataset, const std::atomic<bool>& cancelled) {
      return FindCell(dataset, find, row, columnPosition, cancelled);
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

void TDatasetFinder::ReplaceAll(const TDatasetReplaceAll& replace)
{
  // A search still running must end before the cells are read here.
  Cancel();
  // The cells' marks are the main thread's: what the changed cells hold is read here, before
  // the worker writes.
  const TChangedCells changed = ChangedCells(FDataset, replace.Columns);
  Start<TReplaceRun>(
    [replace](const TCCDataset& dataset, const std::atomic<bool>& cancelled) {
      return RunReplaceAll(dataset, replace, cancelled);
    },
    [replace, changed](TDatasetFinder& finder, const TReplaceRun& run) {
      if (!run.Cancelled)
        emit finder.Replaced(ReplacedOf(finder.FDataset, replace, run, changed));
    },
    true);
}
