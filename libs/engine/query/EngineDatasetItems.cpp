/*
 * Gives datasets of different origin the same cell, raw byte and snapshot reads. The raw reads are
 * built on each item's own Value; a preview answers from the dataset it holds, while a table view
 * item asks its view and loads rows when a snapshot needs them. The table view item also keeps the
 * last edit error and save failure under a lock, handing out copies.
 */
#include "query/EngineDatasetItems.h"

using namespace Qt::StringLiterals;

namespace Engine {

// An existing cell with no bytes gives 0, so -1 stays free to mean that there is no such cell.
int64_t TDatasetItem::RawSize(int32_t column, int32_t row) const
{
  const std::optional<QVariant> value = Value(column, row);
  return value ? DatasetRawBytes(*value).size() : -1;
}

// Fetches the whole value on each call and cuts the piece from it. For 10 bytes, offset 8 and
// count 5 give 2 bytes; an offset past the end gives none and is no error.
QString TDatasetItem::ReadRaw(int32_t column, int32_t row, int64_t offset, int64_t count, QByteArray& bytes) const
{
  const std::optional<QVariant> value = Value(column, row);
  bytes = value ? DatasetRawBytes(*value).mid(std::max<int64_t>(0, offset), count) : QByteArray();
  return value ? QString() : u"There is no such cell."_s;
}

QStringList TPreviewDatasetItem::ColumnNames(const TDataset& dataset)
{
  QStringList names;
  for (int32_t column = 0; column < dataset.ColumnCount(); ++column)
    names << dataset.FieldName(column);
  return names;
}

TDatasetColumn TPreviewDatasetItem::Column(int32_t column) const
{
  return column >= 0 && column < Dataset.ColumnCount() ? Dataset.Columns().at(column) : TDatasetColumn();
}

std::optional<QVariant> TPreviewDatasetItem::Value(int32_t column, int32_t row) const
{
  const QVariant* cell = Dataset.Cell(column, row);
  return cell ? std::optional<QVariant>(*cell) : std::nullopt;
}

TDataset TPreviewDatasetItem::Snapshot(const QList<int32_t>& rows) const
{
  QList<QVariantList> values;
  for (const int32_t row : rows) {
    // Skipped before the cells are read, as the pointer from Cell is dereferenced without a check.
    // The result can thus have fewer rows than were asked for.
    if (row < 0 || row >= Dataset.RowCount())
      continue;
    QVariantList cells;
    for (int32_t column = 0; column < Dataset.ColumnCount(); ++column)
      cells.append(*Dataset.Cell(column, row));
    values.append(cells);
  }
  return TDataset(Dataset.Columns(), values, 0, false);
}

TDatasetColumn TTableViewDatasetItem::Column(int32_t column) const
{
  const QList<TDatasetColumn> columns = FView->Columns();
  return column >= 0 && column < columns.size() ? columns.at(column) : TDatasetColumn();
}

TDataset TTableViewDatasetItem::Snapshot(const QList<int32_t>& rows) const
{
  const int32_t columns = FView->ColumnCount();
  QList<QVariantList> values;
  for (const int32_t row : rows) {
    // A row not yet in memory is loaded by itself; one that fails to load is left out without a
    // report.
    if (!FView->IsRowLoaded(row) && !FView->LoadRows(row, 1).isEmpty())
      continue;
    QVariantList cells;
    for (int32_t column = 0; column < columns; ++column) {
      const std::optional<QVariant> value = FView->FullValue(column, row);
      if (!value)
        break;
      cells.append(*value);
    }
    // A row with an unreadable cell is dropped whole, since a shorter list would no longer line up
    // with the columns.
    if (cells.size() == columns)
      values.append(cells);
  }
  return TDataset(FView->Columns(), values, 0, false);
}

QString TTableViewDatasetItem::LastEditError() const
{
  const std::lock_guard lock(FLock);
  return FLastEditError;
}

void TTableViewDatasetItem::SetLastEditError(const QString& error)
{
  const std::lock_guard lock(FLock);
  FLastEditError = error;
}

TSaveFailure TTableViewDatasetItem::LastSaveFailure() const
{
  const std::lock_guard lock(FLock);
  return FLastSaveFailure;
}

void TTableViewDatasetItem::SetLastSaveFailure(const TSaveFailure& failure)
{
  const std::lock_guard lock(FLock);
  FLastSaveFailure = failure;
}

} // namespace Engine
