// Data profiling computed by the database: for each column of a table or query result, the row
// count, the NULLs, the distinct values, the smallest and largest value, the mean of numbers, and
// a distribution: equal-width bins over numbers, the most frequent texts, dates by year and
// month. Each figure comes from aggregate SQL over the source; the column's name is quoted and
// every value (bin bounds, the number of texts) is bound, never written into the statement.
//
// TDataProfiler runs the columns one statement set at a time on the connection's executor, so
// that the user's reads are never blocked for long; Stop takes the rest off the queue and
// interrupts the statement under way where the connection can.
#pragma once

#include "sql/EngineConnections.h"
#include "query/EngineDatasets.h"
#include "query/EngineTableView.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Engine {

enum class TProfileKind { Text, Number, Date, Other };

// One bar of a distribution: a number range [Lower, Upper) (the last one closed), a text, or a
// year and month ("2026-03").
struct TProfileBin {
  QString Label;
  QVariant Lower;
  QVariant Upper;
  int64_t Count = 0;
};

struct TColumnProfile {
  QString Column;
  TProfileKind Kind = TProfileKind::Other;
  int64_t Rows = 0;
  int64_t Nulls = 0;
  int64_t Distinct = 0;
  QVariant Min; // null for an empty column and for binary values
  QVariant Max;
  std::optional<double> Mean; // numbers only
  QList<TProfileBin> Bins;
};

struct TProfileOptions {
  int32_t Bins = 10;      // number bins
  int32_t TopValues = 10; // most frequent texts
};

// TCMDataProfilingState.
enum class TProfileState : int32_t { Default = 0, Stopped = 1, Paused = 2, Analyzing = 3, Completed = 4, Error = 5 };

TProfileKind ProfileKindOf(TCMDatasetFieldType type);
// The bin of a number profile's histogram a value falls in, as the profile's statement counts it
// (each bin [Lower, Upper), the last one closed, so a value on an edge has one bin); -1 for a
// value outside [Min, Max] or a profile that is no number's.
int32_t NumberBinIndex(const TColumnProfile& profile, double value);
// Whether a cell's text stands for a value of the bin: the bar's text itself, a number (in the
// "." form) in its range, a date or date-time (ISO 8601 text) in its year and month.
bool ProfileBinHolds(const TColumnProfile& profile, int32_t bin, const QString& text);
// What is profiled, as a FROM item, and the values its text binds, in text order: a data
// source's rows are a subquery whose filters and sampling carry bound values, which every
// statement of the profile binds again where the item stands in it.
struct TProfileSource {
  TProfileSource(QString from = {}, QVariantList bindings = {}) : From(std::move(from)), Bindings(std::move(bindings))
  {}
  QString From;
  QVariantList Bindings;
};

// The source as a FROM item: the quoted table, or the query as a subquery.
QString ProfileSource(const TTableViewSource& source, TConnectionKind kind);
// Profiles one column on the executor's open database. Empty on success, else the database's
// message.
QString ProfileColumn(QSqlDatabase& database, TConnectionKind kind, const TProfileSource& from,
                      const TDatasetColumn& column, const TProfileOptions& options, TColumnProfile& profile);

class TDataProfiler {
public:
  TDataProfiler(std::shared_ptr<TConnectionExecutor> executor, TProfileSource from, QList<TDatasetColumn> columns,
                TProfileOptions options = {});
  ~TDataProfiler();
  TDataProfiler(const TDataProfiler&) = delete;
  TDataProfiler& operator=(const TDataProfiler&) = delete;

  // Told, on the executor's thread, when a column's state changes; set before Start.
  std::function<void(int32_t column, TProfileState state)> OnColumnState;

  // Posts every column; a second start does nothing while the first runs.
  void Start();
  // Takes the columns not yet profiled off the queue and stops the one under way.
  void Stop();
  // Waits until every column has ended, up to timeoutMs; true when all have.
  bool Wait(int timeoutMs) const;

  int32_t ColumnCount() const { return int32_t(FColumns.size()); }
  TProfileState State(int32_t column) const;
  // The column's figures once it is completed.
  std::optional<TColumnProfile> Profile(int32_t column) const;
  QString Error(int32_t column) const;

private:
  struct TColumnRun {
    TProfileState State = TProfileState::Default;
    TColumnProfile Profile;
    QString Error;
    TExecutorJob Job;
  };
  void SetState(int32_t column, TProfileState state, const QString& error, TColumnProfile* profile);

  const std::shared_ptr<TConnectionExecutor> FExecutor;
  const TProfileSource FFrom;
  const QList<TDatasetColumn> FColumns;
  const TProfileOptions FOptions;
  mutable std::mutex FLock;
  std::vector<TColumnRun> FRuns;
  bool FStopped = false;
};

} // namespace Engine
