// A chart's data computed by the engine, through its executor thread and its one generated
// statement, beside the same GROUP BY run directly through the Qt SQLite driver on the calling
// thread: amount by region, and the total of a calculated field grouped by a mapped field
// (custom fields, computed in the database). The two sides run interleaved, round by round, each
// timed by the CPU time of the whole process (the engine's executor thread included), so that
// other work on a busy machine does not decide the ratio, with every thread pinned to one CPU, so
// that the two sides' threads do not run on CPUs of different speeds; prints the median of the rounds'
// ratios; the engine's overhead should stay under 10 %. The engine's statement for the custom
// fields also runs through the direct connection, which tells the statement's cost apart from
// the engine's way to the database. Also prints the peak
// resident memory, which must not grow with the rows: both sides aggregate in the database and
// fetch only the groups. The same amount by region also goes through unixODBC: the engine on an
// ODBC connection through the SQLite3 ODBC driver beside the GROUP BY through Qt's ODBC driver
// directly on the same driver (overhead under 10 %).
//
//   build/bin/deverir-bench-chart-data [--database=FILE] [--rows=N] [--odbc-driver=NAME] [--benchmark_...]
//
// NAME is the SQLite3 ODBC driver as unixODBC lists it (default "SQLite3", Debian's
// libsqliteodbc); without it the ODBC benchmark is skipped with the driver manager's words.
// FILE is an SQLite database with a table orders(region, amount, …), such as the one-million-
// row sample; when it does not exist, it is made with N rows (default 1000000) and kept.
#include "PeakMemory.h"
#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"
#include "InterleavedRounds.h"
#include "SqliteBench.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString DatabasePath;
QString OdbcDriver = u"SQLite3"_s;

// The CPU time the process has spent since the clock was made, all its threads together.
class TCpuClock {
public:
  TCpuClock() : FStart(Now()) {}
  double Seconds() const { return Now() - FStart; }

private:
  static double Now()
  {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  double FStart;
};
TInterleavedRounds Rounds;
TInterleavedRounds CustomRounds;
TInterleavedRounds StatementRounds;
TInterleavedRounds OdbcRounds;

const char* const Regions[] = {"North", "South", "East", "West", "Central", "Overseas"};
const char* const Products[] = {"Tea", "Coffee", "Cocoa", "Juice", "Water"};

bool MakeDatabase(const QString& path, long long rows)
{
  return MakeSqliteTable(
    path,
    u"CREATE TABLE orders (id INTEGER PRIMARY KEY, order_date TEXT, region TEXT, product TEXT, quantity INTEGER, "
    "amount REAL)"_s,
    u"INSERT INTO orders (order_date, region, product, quantity, amount) VALUES (?, ?, ?, ?, ?)"_s, rows,
    [](long long i) {
      return QVariantList{BenchOrderDate(i), QString::fromLatin1(Regions[i % 6]),
                          QString::fromLatin1(Products[(i / 7) % 5]), static_cast<int>(i % 9 + 1),
                          static_cast<double>((i * 7919) % 100000) / 100.0};
    });
}

Engine::TChartQuery AmountByRegion()
{
  Engine::TChartQuery query;
  query.Source.Table = u"orders"_s;
  query.Dimensions.append({u"region"_s});
  query.Measures.append({u"amount"_s, Engine::ChartsAggregateTypeSum});
  return query;
}

// The total of amount times quantity by order size: a mapped field of quantity ranges and a
// calculated field.
Engine::TChartQuery CustomFieldsQuery()
{
  Engine::TChartQuery query;
  query.Source.Table = u"orders"_s;
  Engine::TCustomField size;
  size.Kind = Engine::TCustomFieldKind::Mapped;
  size.Name = u"Order Size"_s;
  size.Source = u"quantity"_s;
  size.Rules = {{Engine::TMappingMethod::Range, {u"1"_s, u"4"_s}, true, false, u"Small"_s},
                {Engine::TMappingMethod::Range, {u"4"_s, u"7"_s}, true, false, u"Medium"_s}};
  size.DefaultValue = u"Large"_s;
  Engine::TCustomField value;
  value.Kind = Engine::TCustomFieldKind::Calculated;
  value.Name = u"Value"_s;
  value.Body = u"[amount] * [quantity]"_s;
  query.Source.CustomFields = {size, value};
  query.Dimensions.append({u"Order Size"_s});
  query.Measures.append({u"Value"_s, Engine::ChartsAggregateTypeSum});
  return query;
}

const char* const CustomFieldsDirectSql =
  "SELECT CASE WHEN quantity >= 1 AND quantity < 4 THEN 'Small' WHEN quantity >= 4 AND quantity < 7 THEN 'Medium' "
  "ELSE 'Large' END AS size, SUM(amount * quantity) FROM orders GROUP BY size ORDER BY size";

// The rows of a statement through the direct connection, its values bound; -1 when it failed.
double RunDirect(QSqlDatabase& db, const QString& sql, const QVariantList& bindings)
{
  const TCpuClock clock;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(sql))
    return -1;
  for (const QVariant& value : bindings)
    query.addBindValue(value);
  if (!query.exec())
    return -1;
  QList<QVariantList> rows;
  while (query.next())
    rows.append({query.value(0), query.value(1)});
  benchmark::DoNotOptimize(rows.size());
  return clock.Seconds();
}

// The database file through the SQLite3 ODBC driver.
Engine::TConnectionSettings OdbcSettings()
{
  Engine::TConnectionSettings settings;
  settings.Kind = Engine::TConnectionKind::Odbc;
  settings.OdbcDriver = OdbcDriver;
  settings.Database = DatabasePath;
  return settings;
}

void EngineBesideDirect(benchmark::State& state, const Engine::TChartQuery& query, const QString& directSql,
                        TInterleavedRounds& rounds, bool odbc = false)
{
  Engine::TConnectionExecutor executor;
  const QString error = executor.Open(odbc ? OdbcSettings() : Engine::SqliteConnection(DatabasePath));
  if (!error.isEmpty()) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(odbc ? u"QODBC"_s : u"QSQLITE"_s, u"bench-direct"_s);
    db.setDatabaseName(odbc ? Engine::QtOdbcDatabaseName(OdbcSettings()) : DatabasePath);
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    } else {
      const auto engine = [&] {
        const TCpuClock clock;
        const Engine::TChartData data = Engine::ComputeChartData(executor, query);
        const double seconds = clock.Seconds();
        if (!data.Error.isEmpty()) {
          state.SkipWithError(data.Error.toStdString().c_str());
          return -1.0;
        }
        benchmark::DoNotOptimize(data.Rows.size());
        return seconds;
      };
      const auto direct = [&] { return RunDirect(db, directSql, {}); };
      rounds.Run(state, engine, direct);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-direct"_s);
}

// The engine's own statement for the custom fields, bound as the engine binds it, through the
// same direct connection as the hand-written GROUP BY: what the statement's shape costs apart
// from the engine's way to the database.
void CustomFieldsStatementBesideDirect(benchmark::State& state)
{
  const Engine::TChartStatement statement = Engine::BuildChartStatement(CustomFieldsQuery(), Engine::TConnectionKind::Sqlite);
  if (!statement.Error.isEmpty()) {
    state.SkipWithError(statement.Error.toStdString().c_str());
    return;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-statement"_s);
    db.setDatabaseName(DatabasePath);
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    } else {
      const auto engineStatement = [&] {
        const double seconds = RunDirect(db, statement.Sql, statement.Bindings);
        if (seconds < 0)
          state.SkipWithError("the engine's statement failed on the direct connection");
        return seconds;
      };
      const auto direct = [&] { return RunDirect(db, QString::fromLatin1(CustomFieldsDirectSql), {}); };
      StatementRounds.Run(state, engineStatement, direct);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-statement"_s);
}

void EngineBesideDirectGroupBy(benchmark::State& state)
{
  EngineBesideDirect(state, AmountByRegion(),
                     u"SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY region"_s, Rounds);
}

void OdbcEngineBesideDirectOdbcGroupBy(benchmark::State& state)
{
  EngineBesideDirect(state, AmountByRegion(),
                     u"SELECT region, SUM(amount) FROM orders GROUP BY region ORDER BY region"_s, OdbcRounds, true);
}

void CustomFieldsBesideDirectGroupBy(benchmark::State& state)
{
  EngineBesideDirect(state, CustomFieldsQuery(), QString::fromLatin1(CustomFieldsDirectSql), CustomRounds);
}

// Enough rounds (several passes over the rows each) that the first pass's cold cache and a
// few disturbed rounds do not decide the median.
constexpr double MinSeconds = 6;
BENCHMARK(EngineBesideDirectGroupBy)
  ->Name("ChartData/engine-beside-direct-group-by")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);
BENCHMARK(CustomFieldsBesideDirectGroupBy)
  ->Name("ChartData/custom-fields-beside-direct-group-by")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);
BENCHMARK(OdbcEngineBesideDirectOdbcGroupBy)
  ->Name("ChartData/odbc-engine-beside-direct-odbc-group-by")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);
BENCHMARK(CustomFieldsStatementBesideDirect)
  ->Name("ChartData/custom-fields-statement-beside-direct-group-by")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);



} // namespace

int main(int argc, char** argv)
{
  PinProcessToOneCpu();
  QCoreApplication application(argc, argv);
  const TBenchDatabaseOptions options = TakeDatabaseOptions(argc, argv, 1000000);
  OdbcDriver = TakeTextOption(argc, argv, "--odbc-driver=", OdbcDriver);
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  DatabasePath = ReadyBenchDatabase(options, folder, MakeDatabase);
  if (DatabasePath.isEmpty())
    return 1;
  const double peakBefore = PeakResidentMegabytes();
  RunBenchmarks();

  if (Rounds.Rounds() > 0) {
    const double ratio = Rounds.MedianRatio();
    std::printf("chart data, amount by region, medians of %d interleaved rounds: engine %.2f ms, direct GROUP BY "
                "%.2f ms, ratio %.3f, overhead %.1f %% (goal < 10 %%)\n",
                Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000, ratio,
                (ratio - 1) * 100);
  }
  if (CustomRounds.Rounds() > 0) {
    const double ratio = CustomRounds.MedianRatio();
    std::printf("chart data, calculated field by mapped field, medians of %d interleaved rounds: engine %.2f ms, "
                "direct GROUP BY %.2f ms, ratio %.3f, overhead %.1f %% (goal < 10 %%)\n",
                CustomRounds.Rounds(), CustomRounds.MedianMeasured() * 1000, CustomRounds.MedianYardstick() * 1000,
                ratio, (ratio - 1) * 100);
  }
  if (OdbcRounds.Rounds() > 0) {
    const double ratio = OdbcRounds.MedianRatio();
    std::printf("chart data through the %s ODBC driver, amount by region, medians of %d interleaved rounds: engine "
                "%.2f ms, direct GROUP BY through Qt's ODBC driver %.2f ms, ratio %.3f, overhead %.1f %% (goal < 10 %%)\n",
                qPrintable(OdbcDriver), OdbcRounds.Rounds(), OdbcRounds.MedianMeasured() * 1000,
                OdbcRounds.MedianYardstick() * 1000, ratio, (ratio - 1) * 100);
  }
  if (StatementRounds.Rounds() > 0)
    std::printf("the engine's statement for those custom fields through the direct connection, medians of %d "
                "interleaved rounds: %.2f ms, direct GROUP BY %.2f ms, ratio %.3f\n",
                StatementRounds.Rounds(), StatementRounds.MedianMeasured() * 1000,
                StatementRounds.MedianYardstick() * 1000, StatementRounds.MedianRatio());
  std::printf("peak resident memory: %.1f MB before the benchmarks, %.1f MB after\n", peakBefore,
              PeakResidentMegabytes());
  return 0;
}
