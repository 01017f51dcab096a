// TCCDataset: a result set that lives in the core library, presented to the grids without
// copying it. Every cell is asked of the core library when it is read, every edit goes straight
// into the core library's cached edits, and the row status (unchanged, inserted, updated,
// deleted) is the core library's. The dataset itself keeps the column descriptions and a small
// record info for each row that carries a mark (edited by a multi-cell edit, added, deleted): an
// unmarked row has no record info, so memory stays flat however many rows the result has.
//
// Rows of a table view's dataset arrive in chunks: a cell not read yet does not exist
// (CellExists); LoadRows reads rows (it waits for the connection: call it on a worker), and
// SyncRowCount takes in rows the core library has come to know since.
//
// Threads: the main thread, except LoadRows and the cell reads, which only ask the core library.
#pragma once

#include "dataset/FieldInfo.h"
#include "engine/CCConnType.h"
#include "engine/CCDatasetTypes.h"
#include "engine/CMChartsTypes.h"

#include "DeverirAbi.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class TCCBlobStream;
struct STSearchDatasetInfo;
class TCCDeverir;
class TKestrField;

// A cell's pending edit: whether it has one, and its value then (null, or its stored bytes); and
// whether its row was marked as touched by a multi-cell edit.
struct TCCCellState {
  int32_t Column = -1;
  int64_t Row = -1;
  bool Changed = false;
  bool Null = false;
  QByteArray Bytes;
  bool RowEditing = false;
};

// The marks of a row with unsaved changes.
struct TCCRecordInfo {
  int64_t RecordIndex = 0;
  bool Editing = false;  // touched by a multi-cell edit since the last post
  bool Inserted = false; // added since the last save
  bool Deleted = false;  // marked for deletion, not yet saved
};

class TCCDataset : public QObject {
  Q_OBJECT

public:
  explicit TCCDataset(TCCDeverir& deverir, QObject* parent = nullptr);
  ~TCCDataset() override;

  TDeverirHandle CCHandle() const { return FCCHandle; }
  // Setting a handle reads the connection kind of its result.
  void SetCCHandle(TDeverirHandle handle);
  // The holder of the cached edits; without one the dataset never writes.
  TDeverirHandle CMHolder() const { return FCMHolder; }
  void SetCMHolder(TDeverirHandle holder) { FCMHolder = holder; }
  TCCConnType ConnType() const { return FConnType; }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  // A nesting count read as a Boolean: each true adds one, each false takes one while positive.
  bool DisablePostAll() const { return FDisablePostAll > 0; }
  void SetDisablePostAll(bool disable);
  bool PostAllThreadActive() const { return FPostAllThreadActive; }
  void SetPostAllThreadActive(bool active) { FPostAllThreadActive = active; }
  QChar DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(QChar separator) { FDecimalSeparator = separator; }
  QChar ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(QChar separator) { FThousandSeparator = separator; }
  // A blob field's text is its bytes read as text instead of the core library's display text.
  bool ObtainBlobAsString() const { return FObtainBlobAsString; }
  void SetObtainBlobAsString(bool asString) { FObtainBlobAsString = asString; }
  // Whether a blob stream that wrote raises CellChanged when it closes.
  bool AllowToSetFieldChange() const { return FAllowToSetFieldChange; }
  void SetAllowToSetFieldChange(bool allow) { FAllowToSetFieldChange = allow; }

  // Read at the next Open: a report's dataset gives its number columns typed fields (Integer,
  // Float); in quick mode long texts of SQLite and Oracle are blob fields, read when shown.
  bool ForReport() const { return FForReport; }
  void SetForReport(bool forReport) { FForReport = forReport; }
  bool QuickMode() const { return FQuickMode; }
  void SetQuickMode(bool quickMode) { FQuickMode = quickMode; }

  // Reads the field infos and the row count; closing forgets both and every mark.
  void Open();
  void Close();
  bool Active() const { return FActive; }

  const QList<TFieldInfo>& FieldInfos() const { return FFieldInfos; }
  int32_t FieldCount() const { return int32_t(FFieldInfos.size()); }
  // The field of a column, of its kind's class; nil for a column out of range or left out.
  TKestrField* Field(int32_t column) const;
  int64_t RecordCount() const { return FRecordCount; }
  // The row's marks; an unmarked row answers a record info without marks.
  TCCRecordInfo RecordInfo(int64_t row) const;
  // The rows that carry a mark, ascending.
  QList<int64_t> MarkedRows() const;

  // Cells, 0-based. A cell of a row not read yet does not exist; every cell of a collection's
  // document does, a field the document lacks included (GetCellDataIsExist tells that one).
  bool CellExists(int32_t column, int64_t row) const;
  bool CellIsNull(int32_t column, int64_t row) const;
  bool CellIsValid(int32_t column, int64_t row) const;
  // The one-line text a grid shows (a float cell with this dataset's decimal separator), and the
  // full text of the value.
  QString DisplayText(int32_t column, int64_t row) const;
  QString StringData(int32_t column, int64_t row) const;
  // The type of a cell's value as the core library stores it (documents, arrays, numbers, ...);
  // DatasetValueTypeDefault where it keeps none.
  TCMDatasetValueType CellValueType(int32_t column, int64_t row) const;
  // The category of a column's type (string, number, date and time, other).
  TCMFieldTypeCategory GetFieldTypeCategory(int32_t column) const;
  // Whether the cell is shown and typed with this dataset's decimal separator: a binary or
  // floating-point column of a relational connection, or of a collection a cell whose value is a
  // double or a decimal (which takes its row; without one, no cell of a collection is).
  bool IsFloatCell(int32_t column, int64_t row = -1) const;

  // A cell's stored bytes: their count (0 for a column out of range, -1 for a row not read), up to
  // maxBytes of them from offset on (a long binary value of a table view is read from its
  // database a stretch at a time: a worker's call; a failure is named in error), and new bytes
  // for the cell (an empty array empties it), which answers what the core library refused.
  int64_t GetRecordInfoDataSize(int32_t column, int64_t row) const;
  QByteArray ReadRecordInfoData(int32_t column, int64_t row, int64_t offset, int64_t maxBytes,
                                QString* error = nullptr) const;
  QString SetRecordInfoData(int32_t column, int64_t row, const QByteArray& bytes);
  // A stream over a cell's bytes; the caller owns it.
  std::unique_ptr<TCCBlobStream> CreateBlobStream(int32_t column, int64_t row, QIODevice::OpenMode mode);

  // The compact text of a cell's value, and an Oracle BFILE cell's directory object and file name
  // (0-based).
  QString ObtainMinifiedStringData(int32_t columnIndex, int32_t rowIndex) const;
  void ObtainBFileDirectoryAndFileName(int32_t columnIndex, int32_t rowIndex, QString& dir, QString& name) const;
  void UpdateBFileDirectoryAndFileName(int32_t columnIndex, int32_t rowIndex, const QString& directoryName,
                                       const QString& fileName);
  // A cell's value type, whether it exists (a document may lack the field) and whether it is
  // valid, by 1-based column and row: a number below 1 answers the default
  // (DatasetValueTypeDefault, false).
  TCMDatasetValueType GetCellValueType(int32_t colNo, int32_t rowNo) const;
  bool GetCellDataIsExist(int32_t colNo, int32_t rowNo) const;
  bool GetCellDataIsValid(int32_t colNo, int32_t rowNo) const;

  // A document column's fields shown as columns of their own, and taken away again (0-based); the
  // column list changes, so the grid is built anew after each.
  void ExpandDocumentField(int32_t columnIndex);
  void CollapseDocumentField(int32_t columnIndex);
  void CollapseAllDocumentFields();
  bool GetDocumentFieldIsExpanded(int32_t columnIndex) const;

  // Arrays opened as datasets of their own, stacked on the root dataset (0-based). Opening answers
  // the new dataset, nil when the cell holds no array (the core library says why).
  TDeverirHandle ExpandArrayCellAsArrayDataset(int32_t columnIndex, int32_t rowIndex) const;
  // Drops the stacked datasets above the target.
  void CollapseArrayDatasetAt(TDeverirHandle targetDataset) const;
  QString ObtainFullPathForArrayDataset(int32_t columnIndex, int32_t rowIndex) const;
  int32_t ObtainStackedDatasetsCount() const;
  TDeverirHandle ObtainStackedDatasetAtIndex(int32_t index) const;
  // The breadcrumb caption of the stacked dataset given, not of this one.
  QString ObtainStackedDatasetDescription(TDeverirHandle stackedDataset) const;
  bool ObtainStackedDatasetIsRoot() const;
  int32_t ObtainRootColumnFromStackedDataset(int32_t currentColumnIndex) const;
  int32_t ObtainRootRowFromStackedDataset(int32_t currentRowIndex) const;
  // The cell of this dataset the given stacked dataset was opened from.
  int32_t ObtainColumnAtDatasetFromStackedDataset(TDeverirHandle atDataset) const;
  int32_t ObtainRowAtDatasetFromStackedDataset(TDeverirHandle atDataset) const;
  // Drops every stacked dataset; answers the root.
  TDeverirHandle RestoreAsRootDataset() const;

  // Searches from the position the record gives and writes the match (and counts) back into it;
  // replacing changes the cached edits (one match, or all). May run on a worker while the caller
  // holds the dataset still.
  // Why the core library refused the last edit of the dataset's cells, empty when it took it.
  QString EditError() const;
  // Takes in whether the core library holds edits, after it changed cells itself (a replace-all).
  void SyncModified();
  void Search(STSearchDatasetInfo* searchDatasetInfo) const;
  void SearchAndReplace(STSearchDatasetInfo* searchDatasetInfo, bool isReplaceAll) const;

  // Reading in chunks (a worker's call); false when the rows could not be read.
  bool LoadRows(int64_t first, int64_t count) const;
  int64_t Generation() const;
  // TCCRowCountState: unknown, partial or complete.
  int32_t RowCountState() const;
  // Whether rows of the result follow these rows on a later page; true while that is not known.
  bool RowsFollow() const;
  // Takes in rows the core library knows now; emits RowsInserted for the new ones (before the
  // added rows, which stay last).
  void SyncRowCount();

  // Editing. A write answers what the core library refused, empty when it took the value (a
  // refused value is named, never dropped). Without a holder, or read-only, nothing is written.
  QString SetCellText(int32_t column, int64_t row, const QString& text);
  QString SetCellNull(int32_t column, int64_t row);
  // A collection's cell given a value read from the text as the value type (Default: the type
  // the cell holds); the refusal, or empty.
  QString SetCollectionCellText(int32_t column, int64_t row, TCMDatasetValueType valueType, const QString& text);
  // A multi-cell edit: the text normalised for a float column, the row marked as editing once the
  // cell took the value.
  QString SetCellTextForMultiEdit(int32_t column, int64_t row, const QString& text);
  // Adds a row at the end (marked inserted); answers its row or -1.
  int64_t AppendRow();
  // An added row goes at once; a read row is marked deleted until saved or cancelled.
  void DeleteRow(int64_t row);
  void ClearCell(int32_t column, int64_t row);
  void CancelAll();
  // A cell's pending edit as it stands now, and the cell put back to it (with its row's editing
  // mark): a write that must not stand is undone without losing the edit the cell held before.
  TCCCellState CellState(int32_t column, int64_t row) const;
  void RestoreCell(const TCCCellState& state);

  TCCDatasetRowStatusFlag RecordStatus(int64_t row) const;
  bool CellIsChanged(int32_t column, int64_t row) const;
  bool ColumnIsChanged(int32_t column) const;
  bool CellIsEditable(int32_t column, int64_t row) const;
  int64_t ModifiedRecordCount() const;
  bool CachedUpdateContentChanged() const;
  // Why the result cannot be edited, empty when it can.
  QString ReadOnlyReason() const;

  // Asks the owner to save the cached edits (PostAllRequested), unless suppressed.
  void PostAll();
  // After a save: the marks are read anew from the core library's row statuses (a failed save
  // keeps its additions and deletions marked; a successful one has none).
  void AfterPostAll(bool success);

signals:
  void ReadOnlyChanged(bool readOnly);
  void PostAllRequested();
  void RowsInserted(int64_t first, int64_t last);
  void RowsRemoved(int64_t first, int64_t last);
  // Cells, marks or the row count changed in a way only a full re-read shows.
  void DataReset();
  // The modified mark: whether any cached edit is pending.
  void ModifiedChanged(bool modified);
  // A blob stream changed the cell's bytes.
  void CellChanged(int32_t column, int64_t row);

private:
  // The date-time fields learn from their column's type whether they are timestamps with or
  // without a time zone.
  void AdjustFieldsByType();
  void SetModified(bool modified);
  TCCRecordInfo& MarkRow(int64_t row);
  void DropMarkIfEmpty(int64_t row);

  TCCDeverir& FDeverir;
  TDeverirHandle FCCHandle = 0;
  TDeverirHandle FCMHolder = 0;
  TCCConnType FConnType = ccUnknown;
  bool FActive = false;
  bool FReadOnly = false;
  int FDisablePostAll = 0;
  bool FPostAllThreadActive = false;
  bool FForReport = false;
  bool FQuickMode = false;
  bool FModified = false;
  QChar FDecimalSeparator = u'.';
  QChar FThousandSeparator = u',';
  bool FObtainBlobAsString = false;
  bool FAllowToSetFieldChange = true;
  QList<TFieldInfo> FFieldInfos;
  std::vector<std::unique_ptr<TKestrField>> FFields;
  int64_t FRecordCount = 0;
  std::map<int64_t, TCCRecordInfo> FMarks;
};
