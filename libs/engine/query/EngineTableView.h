// The rows of a table, view or query result as a data grid reads them: in chunks, on the
// connection's executor, never the whole result at once.
//
// Reading. A bounded cache keeps the chunks read last (least recently used goes first); a cell
// outside it answers "not loaded" and the caller asks for its chunk (LoadRows, on a worker: it
// waits for the executor). A table with a key is read in the key's order, a chunk after one
// already read by the key (WHERE key > last key), any other by a bound LIMIT/OFFSET. The number
// of rows is unknown until a count posted in the background finishes, or a chunk meets the end;
// meanwhile it is partial (the rows read so far). With paging on, the view is one page of at most
// PageRows rows at a time.
//
// Binary columns of a table are read bounded: a chunk brings the first BlobHeadBytes bytes of
// each value and its full length; a longer value's further bytes are read on demand, one cell and
// one stretch at a time (ReadRaw), by the row's key or, without one, by its place. Statements and
// snapshots that copy a row read such a value whole.
//
// Sort and filter rewrite the statement: the column names are checked against the view's
// columns and quoted, the values are bound, never written into the text.
//
// Editing. A table with a primary key, or a unique key of columns that are never null, is
// editable; any other source is read-only with the reason. Edits are kept here, per changed row
// only (the original row and the changed cells), with the row status of the core library's
// model; added rows follow the read rows. Save writes every change in one transaction of bound
// UPDATE, INSERT and DELETE statements keyed by the key; a failure rolls back, names the row and
// keeps every edit.
//
// Threads: every member may be called from any thread except from work running on the view's
// executor. A lock guards the cache and the edits; no lock is held while the executor runs.
#pragma once

#include "sql/EngineConnections.h"
#include "query/EngineDatasets.h"
#include "sql/EngineStatementHistory.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Engine {

// What the rows come from: a table or view (its schema may be empty: the connection's default),
// or the text of a query.
struct TTableViewSource {
  QString Schema;
  QString Table;
  QString Sql;
};

enum class TRowCountState : int32_t { Unknown = 0, Partial = 1, Complete = 2 };

// TCCDatasetRowStatusFlag.
enum class TRowStatus : int32_t { Unchanged = 0, Inserted = 1, Updated = 2, Deleted = 3 };

// TCMTableColumnSortType.
enum class TColumnSortType : int32_t { Default = 0, Ascending = 1, Descending = 2 };

enum class TFilterOperator : int32_t {
  Equal = 0,
  NotEqual = 1,
  Less = 2,
  LessOrEqual = 3,
  Greater = 4,
  GreaterOrEqual = 5,
  Contains = 6,
  IsNull = 7,
  IsNotNull = 8,
};

struct TTableViewFilter {
  QString Column;
  TFilterOperator Operator = TFilterOperator::Equal;
  QVariant Value;
};

// An ENUM or SET column of a table: its type and its allowed values in their order, each the body
// of a quoted SQL literal.
struct TEnumColumn {
  TCMDatasetFieldType Type = DatasetFieldTypeEnum;
  QStringList Values;
  bool operator==(const TEnumColumn&) const = default;
};

// The values of a MySQL/MariaDB column type such as "enum('a','b''c')", each as the body of its
// quoted literal, escapes kept.
QStringList EnumTypeValues(const QString& columnType);
// The text as the body of a quoted SQL literal: a backslash and a quote doubled.
QString EscapedLiteralBody(const QString& text);

// A failed save: the row (in the view's numbering) whose statement failed, -1 when the failure
// was not a row's (the transaction could not begin or commit), and the database's message.
struct TSaveFailure {
  int64_t Row = -1;
  QString Message;
};

class TTableView {
public:
  struct TOptions {
    int32_t ChunkRows = 256;
    int32_t CachedChunks = 64;
    int32_t BlobHeadBytes = 1024;
  };

  TTableView(std::shared_ptr<TConnectionExecutor> executor, TTableViewSource source, TOptions options);
  TTableView(std::shared_ptr<TConnectionExecutor> executor, TTableViewSource source)
      : TTableView(std::move(executor), std::move(source), TOptions())
  {}
  ~TTableView();
  TTableView(const TTableView&) = delete;
  TTableView& operator=(const TTableView&) = delete;

  TConnectionKind Kind() const { return FKind; }
  const std::shared_ptr<TConnectionExecutor>& Executor() const { return FExecutor; }
  const TTableViewSource& Source() const { return FSource; }

  // Told of each statement the view runs for its rows (chunk reads, counts, the statements of a
  // save) with what came of it: the rows read or written, or the database's message. A save's
  // statements are told together once it has ended. Called on any thread, the executor's
  // included; set before Open.
  using TStatementObserver = std::function<void(const QList<TStatementRun>& runs)>;
  void SetStatementObserver(TStatementObserver observer) { FStatementObserver = std::move(observer); }

  // Reads the columns, the key and the first chunk, then posts the count; waits for the first
  // two. Empty on success, else what is wrong. A second open starts over.
  QString Open();
  bool IsOpen() const;
  // Stops the running read or count and whatever is queued for the view.
  void Stop();

  // Columns.
  QList<TDatasetColumn> Columns() const;
  int32_t ColumnCount() const;
  // The key's columns by index; empty for a read-only view.
  QList<int32_t> KeyColumns() const;
  bool IsEditable() const;
  // Why the view cannot be edited; empty when it can.
  QString ReadOnlyReason() const;

  // Rows: those of the source (or the page) known so far, then the added ones.
  int64_t ReadRowCount() const;
  int64_t RowCount() const;
  TRowCountState CountState() const;
  // The rows of the whole source (all pages) once they are counted; -1 before. The wait gives
  // the count up to timeoutMs to come in.
  int64_t TotalRowCount() const;
  int64_t WaitForTotalRowCount(int timeoutMs) const;
  // Waits until the count posted at Open (or the last sort, filter or page change) is in, up to
  // timeoutMs; true when the count is complete.
  bool WaitForCount(int timeoutMs) const;
  // Bumped whenever the rows change under their numbers (sort, filter, page, save, refresh):
  // replies asked for under an older generation are to be dropped.
  uint64_t Generation() const;

  // Reads the chunks that hold rows first .. first + count - 1 that are not cached, and waits.
  // Empty on success (also past the end), else the database's message.
  QString LoadRows(int64_t first, int64_t count);
  bool IsRowLoaded(int64_t row) const;
  // The value shown: an edit, else the read value; nullopt when the row is not loaded (or out of
  // range). A null value is a null QVariant.
  std::optional<QVariant> Value(int32_t column, int64_t row) const;
  // The value whole: a binary value read bounded is read from the database (and waits).
  std::optional<QVariant> FullValue(int32_t column, int64_t row) const;
  // The value the row was read with, whatever it holds now; nullopt for an added row, a row not
  // loaded and a value read cut short (its whole is not held).
  std::optional<QVariant> ReadValue(int32_t column, int64_t row) const;
  // The byte count of a cell's stored bytes (Value's raw bytes, a bounded read's full length);
  // -1 when the row is not loaded.
  int64_t RawSize(int32_t column, int64_t row) const;
  // Up to count bytes of a cell's stored bytes from offset on (fewer at the end); bytes of a value
  // read bounded come from the database (it waits). Empty on success, else what is wrong.
  QString ReadRaw(int32_t column, int64_t row, int64_t offset, int64_t count, QByteArray& bytes) const;

  // Paging: whether the view is one page of pageRows rows, and which page (from 0).
  void SetPaging(bool usePages, int32_t pageRows);
  bool UsesPages() const;
  int32_t PageRows() const;
  QString SetPage(int64_t page);
  int64_t Page() const;
  // Whether rows of the source follow the page shown: false once the source's total is known
  // (counted, or its end read) to end within the page, and for a view without pages.
  bool RowsFollowPage() const;

  // Sort by one column (Default removes it) and filter by conditions that all hold. Refused
  // while edits are pending (rows would change their numbers under them) and for a column the
  // view does not have. Each starts reading anew.
  QString SortBy(const QString& column, TColumnSortType order);
  TColumnSortType SortOrderOf(const QString& column) const;
  // The column sorted by; empty for none.
  QString SortColumn() const;
  QString SetFilters(const QList<TTableViewFilter>& filters);
  QList<TTableViewFilter> Filters() const;
  // Up to limit distinct values of a column that are not NULL, as texts in the column's order,
  // read with the view's filter (a pick list's samples). The column must be one of the view's; it
  // is quoted and the limit and the filter's values are bound. Empty on success, else what is
  // wrong.
  QString SampleValues(const QString& column, int32_t limit, QStringList& values) const;
  // The allowed values of an ENUM or SET column (by index) of a MySQL/MariaDB or PostgreSQL
  // table, read from the database's catalog now (it waits), each the body of a quoted SQL
  // literal. Empty on success, else what is wrong.
  QString EnumValues(int32_t column, QStringList& values) const;
  // Drops the cache and reads the first chunk anew.
  QString Refresh();

  // Edits. Each answers an error text, empty on success. A value is a text (the field's own),
  // bytes (a binary field) or null; a text a column's type cannot hold is refused and names the
  // column, and nothing changes.
  QString SetCell(int32_t column, int64_t row, const QVariant& value);
  // Several cells at once: every value is checked before any is written, and a refusal names
  // the cell's row (counted from 1) and leaves every cell as it was.
  struct TCellEdit {
    int32_t Column = -1;
    int64_t Row = -1;
    QVariant Value;
  };
  QString SetCells(const QList<TCellEdit>& edits, qsizetype* refusedAt = nullptr);
  QString AddRow();
  QString DeleteRow(int64_t row);
  void CancelCell(int32_t column, int64_t row);
  void CancelAll();
  TRowStatus RowStatus(int64_t row) const;
  bool CellIsChanged(int32_t column, int64_t row) const;
  bool ColumnIsChanged(int32_t column) const;
  bool IsChanged() const;
  int64_t PendingCount(TRowStatus status) const;
  // Rows with pending edits, ascending.
  QList<int64_t> ChangedRows() const;

  // Writes the edits in one transaction; nullopt on success (the edits are gone and the rows
  // read anew), else the failure, with every edit kept. A save that only changed values the
  // rows are neither ordered nor filtered by leaves the rows in their places: only the chunks
  // holding a saved row are read again, and the count stands.
  std::optional<TSaveFailure> Save();

  // The statements that would make a row as the view shows it: INSERT of every column, UPDATE of
  // every non-key column keyed by the key (empty without a key), and INSERT of many rows in
  // statements of at most batchSize rows each. Loaded rows only; a row not loaded is skipped.
  QString InsertStatement(int64_t row) const;
  QString UpdateStatement(int64_t row) const;
  QString InsertBatchStatement(const QList<int64_t>& rows, int64_t batchSize) const;

private:
  struct TChunk;
  struct TRowEdit {
    QVariantList Original;           // the row as read; empty for an added row
    QMap<int32_t, int64_t> CutSizes; // the full lengths of the row's values read bounded
    QMap<int32_t, QVariant> Changed;
    bool Deleted = false;
  };
  // Whether a value written into a read row's cell is the one the row was read with.
  static bool IsOriginalValue(const TRowEdit& edit, int32_t column, const QVariant& value);
  // A row edit's changed cells, kept beside the count of changed cells per column.
  void SetChangedLocked(TRowEdit& edit, int32_t column, const QVariant& value);
  void DropChangedLocked(TRowEdit& edit, int32_t column);
  void DropEditsLocked();
  // Whether no changed column orders or filters the rows: a save that adds and deletes no row
  // then leaves every row at its number.
  bool ChangesKeepRowsLocked() const;
  // After such a save: the edits go, the chunks holding a saved row are dropped (the first read
  // again at once) and the rest stands.
  QString RereadSavedRowsLocked(std::unique_lock<std::mutex>& lock);

  // Statement parts, built under the lock from the view's state.
  struct TSelect {
    QString Columns;           // the select list: "*", or the columns with the heads and lengths of binary ones
    int32_t ValueColumns = -1; // the columns of a row before the lengths; -1: all of them
    QString From;              // the FROM clause's items
    QString Where;             // the filter, empty for none
    QVariantList Bindings;
    QString OrderBy; // empty for none
    bool KeyPaging = false;
  };

  // What a table's rows are read by: its key's columns, its ENUM and SET columns, and all its
  // columns with the binary ones among them. A query has none.
  struct TDefinition {
    QStringList KeyNames;
    std::map<QString, TEnumColumn> EnumColumns;
    QStringList Columns;
    QList<int32_t> BlobColumns;
    bool operator==(const TDefinition&) const = default;
  };
  QString ReadDefinitionLocked(std::unique_lock<std::mutex>& lock, TDefinition& definition);
  // Takes the definition as the view's, its edits dropped.
  void ApplyDefinitionLocked(const TDefinition& definition);

  TSelect SelectLocked() const;
  QString ReadChunk(int64_t chunk);
  void PostCountLocked();
  void ResetRowsLocked();
  // Posts work of the view and waits for it without the lock, where Stop reaches it.
  QString RunStoppable(std::unique_lock<std::mutex>& lock, TConnectionExecutor::TWork work);
  QString RestartLocked(std::unique_lock<std::mutex>& lock);
  const QVariantList* CachedRowLocked(int64_t row) const;
  std::optional<QVariant> ValueLocked(int32_t column, int64_t row) const;
  QString QualifiedTable() const;
  QString TypeError(int32_t column, const QVariant& value) const;
  // Why the cell cannot take the value, empty when it can; and the write of a value it takes.
  QString CellRefusalLocked(int32_t column, int64_t row, const QVariant& value) const;
  void WriteCellLocked(int32_t column, int64_t row, const QVariant& value);
  // The full length of a value read bounded; -1 for a value read whole or edited.
  int64_t CutSizeLocked(int32_t column, int64_t row) const;
  QMap<int32_t, int64_t> RowCutSizesLocked(int64_t row) const;
  // The row whole, for a statement; nullopt when it is not loaded.
  std::optional<QVariantList> StatementRow(int64_t row, int32_t columns) const;

  void TellStatement(const QString& sql, const QString& message, bool isError) const;
  void TellStatements(const QList<TStatementRun>& runs) const;
  // "1 row read", "25 rows written": what a statement did, for the history.
  static QString RowsText(int64_t rows, const char* done);

  const std::shared_ptr<TConnectionExecutor> FExecutor;
  const TTableViewSource FSource;
  TStatementObserver FStatementObserver;
  const TOptions FOptions;
  const TConnectionKind FKind;

  mutable std::mutex FLock;
  mutable std::condition_variable FCountChanged;
  bool FOpen = false;
  QList<TDatasetColumn> FColumns;
  QList<int32_t> FKey;
  QString FReadOnlyReason;
  // A table's binary columns (read bounded), those of its definition that are not in its key.
  QList<int32_t> FBlobColumns;
  // The definition the view was opened or last refreshed with.
  TDefinition FDefinition;

  // The chunks by number, and their use order (most recent first).
  std::map<int64_t, std::shared_ptr<TChunk>> FChunks;
  std::list<int64_t> FChunkUse;
  // The last key of each chunk read, where the next chunk starts.
  std::map<int64_t, QVariantList> FAnchors;
  int64_t FKnownRows = 0;
  int64_t FTotalRows = -1;
  TRowCountState FCountState = TRowCountState::Unknown;
  std::atomic<uint64_t> FGeneration{1};
  TExecutorJob FCountJob;
  std::list<TExecutorJob> FRunning;

  bool FUsePages = false;
  int32_t FPageRows = 1000;
  int64_t FPage = 0;
  QString FSortColumn;
  TColumnSortType FSortOrder = TColumnSortType::Default;
  QList<TTableViewFilter> FFilters;

  std::map<int64_t, TRowEdit> FEdits;
  QList<TRowEdit> FAdded;
  // The number of changed cells per column, over the edited and the added rows.
  QHash<int32_t, int64_t> FChangedCells;
};

// A value as an SQL literal of the kind: NULL, a number, a Boolean, a quoted text (quotes
// doubled; on MySQL/MariaDB backslashes doubled as well) or the kind's hexadecimal binary.
QString SqlLiteral(const QVariant& value, TCMDatasetFieldType type, TConnectionKind kind);

} // namespace Engine
