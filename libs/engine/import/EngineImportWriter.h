// Writing what a reader gives into a table of a database (SQLite, PostgreSQL, MariaDB/MySQL): the
// table created with quoted names when it is new, the values converted to each field's type and
// bound, never spliced, in batched transactions, with the six import modes.
//
// A row that does not fit (a text where a number belongs, a value too long, a key the table
// already holds) is reported with its number, field and reason in the progress messages and the
// log; with continue-on-error the run goes on without it, without it the run stops, rolls the
// open transaction back and names the row. Nothing is skipped silently.
//
// Threads: RunTableImport opens its own connection on the calling thread (a worker) and closes it
// before it returns; the progress and the flow are shared with other threads.
#pragma once

#include "sql/EngineConnections.h"
#include "import/EngineImportReaders.h"
#include "import/EngineImportValueFormat.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace Engine {

class TDataset;

// The codes of the import mode list.
enum class TImportMode : int32_t { Append = 0, Update = 1, AppendUpdate = 2, AppendNoUpdate = 3, Delete = 4, Copy = 5 };

struct TImportFieldMapping {
  // The source field's index in the reader's fields.
  qsizetype SourceIndex = -1;
  QString TargetName;
  // The target database's type name ("varchar", "bigint", "TEXT"); a length and a scale are
  // added when it has none of its own.
  QString FieldType;
  int Length = 0;
  int Scale = 0;
  bool IsKey = false;
  // The field's own format of dates, times, numbers and binary values in texts; none: the plain
  // forms (ISO dates, a point as the decimal symbol, a text's own bytes).
  std::optional<TImportValueFormat> Format;
};

struct TImportTableMapping {
  QString TargetTable;
  // Whether the import makes the table when it is not there yet; an existing table is kept.
  bool IsNewTable = true;
  QList<TImportFieldMapping> Fields;
};

struct TImportOptions {
  TImportMode Mode = TImportMode::Append;
  bool ContinueOnError = false;
  bool UseEmptyStringAsNull = false;
  // Rows per transaction; 0 takes a size that suits the kind.
  int BatchSize = 0;
  // Where the failed rows are logged as well (appended); empty: the progress messages only.
  QString LogPath;
};

// The counters and messages of a running import, read by other threads while it runs.
class TImportProgress {
public:
  std::atomic<quint64> ProcessedTables{0};
  std::atomic<quint64> ProcessedRecords{0};
  std::atomic<quint64> ErrorRecords{0};
  std::atomic<quint64> InsertedRecords{0};
  std::atomic<quint64> UpdatedRecords{0};
  std::atomic<quint64> DeletedRecords{0};
  std::atomic<quint64> TotalSize{0};
  std::atomic<quint64> ProcessedSize{0};

  void AddMessage(const QString& message);
  // The messages since the last call, in order; they are gone from the progress afterwards.
  QStringList TakeMessages();

private:
  std::mutex FLock;
  QStringList FMessages;
};

// Start, pause, resume and stop of a running import: the import asks between two rows.
class TImportFlow {
public:
  void Pause();
  void Resume();
  void Stop();
  bool IsPaused();
  bool IsStopped();
  // Waits while the flow is paused; false once it is stopped.
  bool Proceed();

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FPaused = false;
  bool FStopped = false;
  // Paused or stopped: the one thing a run asks between two rows while nothing holds it.
  std::atomic<bool> FHeld{false};
};

struct TImportResult {
  bool Success = false;
  bool Stopped = false;
  // Why the run failed: the row, field and reason, the database's words, or the stop.
  QString Error;
};

// A type name as it may stand in a CREATE TABLE: words, then at most a length and a scale.
bool IsImportFieldTypeName(const QString& type);

// Whether a number field gives the text back as written: a whole number in 64 bits, or a plain
// decimal a double holds exactly (no leading zeros, "+", spaces or exponent).
bool IsExactInteger(const QString& text);
bool IsExactReal(const QString& text);

// Fields and types for a new table from every record of the reader: each field's values decide
// between whole numbers, numbers, truth values, dates, times of day and texts (with the longest
// text's length), in the kind's type names. A field whose texts a number field would not give back
// as written (leading zeros, "+", spaces, exponents, more digits than the number holds) stays
// text. Every record counts, since one such text far down the file would otherwise be stored
// changed, and one long text would not fit a length taken from the first records. Keys are left
// to the caller.
QList<TImportFieldMapping> DetectFieldMappings(TImportTableReader& reader, TConnectionKind kind);

// The first rowLimit records of the reader as the import would bind them into the mapping's
// fields: a column per field, named by its target field and typed by its field's type, each value
// converted as the import converts it. A value the field does not take (or a record that does not
// fit the table) leaves its cell empty, with the reason as the cell's error. The dataset tells
// whether the reader had more records.
TDataset ImportPreviewRows(TImportTableReader& reader, const TImportTableMapping& mapping, bool emptyAsNull,
                           int rowLimit);

// Reads the reader to its end into the mapping's table; the progress counts as it goes.
TImportResult RunTableImport(TImportTableReader& reader, const TConnectionSettings& target,
                             const TImportTableMapping& mapping, const TImportOptions& options,
                             TImportProgress& progress, TImportFlow& flow);

} // namespace Engine
