// The item model of a data grid over a TCCDataset. It never holds the rows: a cell is asked of
// the dataset when a view paints it, and a cell of a row not read yet answers a placeholder while
// its block of rows is read on a worker. A reply carries the generation of the rows it was asked
// under; one that comes back after the rows changed under their numbers (a sort, a filter, a
// save) is dropped. Rows the dataset comes to know (the count growing in the background, an
// added row) are relayed as inserted rows, a removed added row as removed.
//
// Texts: a field the cell's document lacks reads "(N/A)", NULL "(NULL)" (or the null text set),
// an untouched cell of an added row "(Default)", an invalid one "(Error)". A cell of a row not
// read yet answers the placeholder while the model asks for its row. Values are written
// by the display formats (GridCellTexts.h): numbers grouped or patterned, dates and times in
// their patterns, password columns masked. A Boolean cell answers its check state, a blob cell
// its picture while pictures are shown.
#pragma once

#include "dataset/CCDataset.h"
#include "dataset/GridCellTexts.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QTimer>

class TDatasetGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TRole {
    CellStateRole = Qt::UserRole + 1, // TCellState
    RowStatusRole,                    // TCCDatasetRowStatusFlag
    CellChangedRole,                  // bool: the cell has a cached edit
    FieldTypeRole,                    // TCMDatasetFieldType of the column
    CellImageRole,                    // QImage of a blob cell while pictures are shown (null for
                                      // content that is no picture); invalid for other cells
  };
  enum class TCellState { Value, Placeholder, Null, Default, Error, NotAvailable };

  // Rows are read in blocks of this many.
  static constexpr int BlockRows = 256;

  explicit TDatasetGridModel(TCCDataset& dataset, QObject* parent = nullptr);
  ~TDatasetGridModel() override;

  TCCDataset& Dataset() const { return FDataset; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // An edit role value: a text, or a null QVariant for NULL. A value the dataset refuses is not
  // taken: EditRefused names it, with the typed text, and the answer is false.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A cell that takes no value but opens its editor, read-only, for the button the editor
  // carries: the grid names it while that editor opens (an invalid index names none).
  void SetButtonOnlyCell(const QModelIndex& cell) { FButtonOnlyCell = cell; }
  // Horizontal: the field name, a line break and the type text; vertical: the row's number,
  // counted from the first row number, "*" for an added row.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // The number of the first row: 1 unless the rows are a later page of a paged result, whose
  // numbers go on from the pages before it.
  void SetFirstRowNumber(int64_t number);

  // The text of a NULL cell; empty gives "(NULL)".
  void SetNullText(const QString& text);
  // How the cells' values are written; a change repaints every cell.
  const TGridDisplayFormats& DisplayFormats() const { return FFormats; }
  void SetDisplayFormats(const TGridDisplayFormats& formats);
  // Whether every block of rows asked for has arrived (also true when none was asked).
  bool IsIdle() const { return FPending.isEmpty() && FRequested.isEmpty(); }
  // Whether a block is being read on a worker.
  bool IsReading() const { return !FPending.isEmpty(); }
  // Whether the rows counted are all the dataset holds: its count is complete and taken in.
  bool HoldsEveryRow() const;
  // Whether the model still follows the dataset's count; it stops once it has told that the count
  // is complete (RowCountCompleted).
  bool FollowsCount() const { return FCountTimer.isActive(); }
  // Reads the blocks of rows first .. last that are not read yet (on a worker).
  void RequestRows(int first, int last) const;
  // The type text of a field, as the header's second line shows it.
  static QString FieldTypeText(TCMDatasetFieldType type);

signals:
  void EditRefused(const QModelIndex& index, const QString& message, const QString& typedText);
  // A block of rows could not be read.
  void ReadFailed(int firstRow);
  // The dataset's count became complete; the rows it added, if any, are inserted already.
  void RowCountCompleted();

private:
  void PostRequests();
  void BlockArrived(int block, qint64 generation, bool loaded);
  void RowsInserted(int64_t first, int64_t last);
  void RowsRemoved(int64_t first, int64_t last);
  void Reset();
  // What the cell holds, asking the dataset for no value; a row not read yet is asked for.
  TCellState CellStateOf(int column, int row) const;
  QString CellText(int column, int row) const;
  QString ValueText(int column, int row) const;
  QVariant CheckState(int column, int row) const;
  QVariant CellImage(int column, int row) const;
  void AllCellsChanged(const QList<int>& roles = {});

  TCCDataset& FDataset;
  int FRows = 0;
  int FColumns = 0;
  qint64 FGeneration = 0;
  int64_t FFirstRowNumber = 1;
  TGridDisplayFormats FFormats;
  // Blocks asked for by painting and not yet posted, and blocks being read.
  mutable QSet<int> FRequested;
  QSet<int> FPending;
  mutable QTimer FPostTimer;
  QTimer FCountTimer;
  QPersistentModelIndex FButtonOnlyCell;
};
