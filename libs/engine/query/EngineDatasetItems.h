// What the dataset entries read: a dataset item in the handle table. A preview page is a value
// read once; a table view's dataset reads its rows in chunks and may be edited. Both answer
// their cells as values (nullopt for a cell that does not exist or is not read yet), and the
// entries make the texts a grid shows from them.
#pragma once

#include "query/EngineDatasets.h"
#include "store/EngineObjects.h"
#include "query/EngineTableView.h"

#include <QStringList>

#include <optional>

namespace Engine {

class TDatasetItem : public TEngineItem {
public:
  virtual int32_t ColumnCount() const = 0;
  virtual int32_t RowCount() const = 0;
  virtual TDatasetColumn Column(int32_t column) const = 0;
  virtual std::optional<QVariant> Value(int32_t column, int32_t row) const = 0;
  // The value whole, where Value holds a long binary value's head only.
  virtual std::optional<QVariant> FullValue(int32_t column, int32_t row) const { return Value(column, row); }
  // Whether the row has the cell: one not read yet has none, and neither has a field its document
  // lacks (whose value reads as null).
  virtual bool Exists(int32_t column, int32_t row) const { return Value(column, row).has_value(); }
  // The rows given as a page of their own (row i of the page is rows[i]); rows that are not
  // read are read first. A row out of range is left out.
  virtual TDataset Snapshot(const QList<int32_t>& rows) const = 0;
  // The table view behind an editable dataset; nil for a read-only value.
  virtual TTableView* View() const { return nullptr; }
  // Whether rows of the result follow this dataset's rows on a later page; true while that is
  // not known.
  virtual bool RowsFollow() const { return true; }
  // The byte count of a cell's stored bytes (-1 when the cell does not exist), and up to count of
  // them from offset on: a table view reads a long binary value's bytes on demand.
  virtual int64_t RawSize(int32_t column, int32_t row) const;
  virtual QString ReadRaw(int32_t column, int32_t row, int64_t offset, int64_t count, QByteArray& bytes) const;
};

// A page of a data source's rows, handed out with "ChartsShowPreviewDataset".
class TPreviewDatasetItem final : public TDatasetItem {
public:
  TPreviewDatasetItem(TDataset dataset, QStringList sourceColumns)
      : Dataset(std::move(dataset)), SourceColumns(std::move(sourceColumns))
  {}
  // A page that shows every column its source has (a pipeline's documents).
  explicit TPreviewDatasetItem(TDataset dataset) : Dataset(std::move(dataset)), SourceColumns(ColumnNames(Dataset)) {}
  const TDataset Dataset;
  const QStringList SourceColumns; // every column of the source, whatever the projection shows

  int32_t ColumnCount() const override { return Dataset.ColumnCount(); }
  int32_t RowCount() const override { return Dataset.RowCount(); }
  TDatasetColumn Column(int32_t column) const override;
  std::optional<QVariant> Value(int32_t column, int32_t row) const override;
  TDataset Snapshot(const QList<int32_t>& rows) const override;
  // The page was read with one row past it, which tells.
  bool RowsFollow() const override { return Dataset.HasMoreRows(); }

private:
  static QStringList ColumnNames(const TDataset& dataset);
};

// A dataset over a table view: cells from its chunk cache, edits into its cached edits.
class TTableViewDatasetItem final : public TDatasetItem {
public:
  // connType: the TCCConnType of the connection the rows come from.
  TTableViewDatasetItem(std::shared_ptr<TTableView> view, int32_t connType) : ConnType(connType), FView(std::move(view))
  {}

  const int32_t ConnType;

  int32_t ColumnCount() const override { return FView->ColumnCount(); }
  int32_t RowCount() const override { return int32_t(std::min<int64_t>(FView->RowCount(), INT32_MAX)); }
  TDatasetColumn Column(int32_t column) const override;
  std::optional<QVariant> Value(int32_t column, int32_t row) const override { return FView->Value(column, row); }
  std::optional<QVariant> FullValue(int32_t column, int32_t row) const override
  {
    return FView->FullValue(column, row);
  }
  TDataset Snapshot(const QList<int32_t>& rows) const override;
  TTableView* View() const override { return FView.get(); }
  bool RowsFollow() const override { return FView->RowsFollowPage(); }
  int64_t RawSize(int32_t column, int32_t row) const override { return FView->RawSize(column, row); }
  QString ReadRaw(int32_t column, int32_t row, int64_t offset, int64_t count, QByteArray& bytes) const override
  {
    return FView->ReadRaw(column, row, offset, count, bytes);
  }

  // The last refused edit and the last failed save, for the program to name at the cell or row.
  QString LastEditError() const;
  void SetLastEditError(const QString& error);
  TSaveFailure LastSaveFailure() const;
  void SetLastSaveFailure(const TSaveFailure& failure);

private:
  const std::shared_ptr<TTableView> FView;
  mutable std::mutex FLock;
  QString FLastEditError;
  TSaveFailure FLastSaveFailure;
};

} // namespace Engine
