// Data profiling of a table through the engine's profiler (every column posted to the
// connection's executor thread) beside the same statements run directly through a Qt SQLite
// connection on the calling thread: a number, a text, a date and a second number column. The two
// sides run interleaved, round by round, each timed by the CPU time of the whole process (the
// executor thread included) with every thread pinned to one CPU, so that the two sides' threads
// do not run on CPUs of different speeds; prints the median of the rounds' ratios. Also prints the peak
// resident memory, which must not grow with the rows (run with --rows=100000 and with the default
// 1000000 and compare): every figure is aggregated in the database.
//
//   build/bin/deverir-bench-data-profiling [--database=FILE] [--rows=N] [--benchmark_...]
//
// FILE is an SQLite database with a table orders(order_date, region, quantity, amount); when it
// does not exist, it is made with N rows and kept.
#include "query/EngineDataProfiling.h"
#include "InterleavedRounds.h"
#include "SqliteBench.h"
#include "PeakMemory.h"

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
TInterleavedRounds Rounds;

double ProcessCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char* const Regions[] = {"North", "South", "East", "West", "Central", "Overseas"};

bool MakeDatabase(const QString& path, long long rows)
{
  return MakeSqliteTable(
    path, u"CREATE TABLE orders (id INTEGER PRIMARY KEY, order_date TEXT, region TEXT, quantity INTEGER, amount REAL)"_s,
    u"INSERT INTO orders (order_date, region, quantity, amount) VALUES (?, ?, ?, ?)"_s, rows, [](long long i) {
      return QVariantList{BenchOrderDate(i), i % 10 == 0 ? QVariant() : QVariant(QString::fromLatin1(Regions[i % 6])),
                          static_cast<int>(i % 9 + 1), static_cast<double>((i * 7919) % 100000) / 100.0};
    });
}

const QList<Engine::TDatasetColumn> Columns = {
  {u"amount"_s, DatasetFieldTypeDouble},
  {u"region"_s, DatasetFieldTypeString},
  {u"order_date"_s, DatasetFieldTypeDate},
  {u"quantity"_s, DatasetFieldTypeInt},
};

void ProfilerBesideDirectStatements(benchmark::State& state)
{
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  if (const QString error = executor->Open(Engine::SqliteConnection(DatabasePath)); !error.isEmpty()) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  const QString from = Engine::ProfileSource({{}, u"orders"_s, {}}, Engine::TConnectionKind::Sqlite);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-direct"_s);
    db.setDatabaseName(DatabasePath);
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    } else {
      const auto engine = [&] {
        const double start = ProcessCpuSeconds();
        Engine::TDataProfiler profiler(executor, from, Columns);
        profiler.Start();
        profiler.Wait(-1);
        const double seconds = ProcessCpuSeconds() - start;
        for (int32_t column = 0; column < profiler.ColumnCount(); ++column)
          if (profiler.State(column) != Engine::TProfileState::Completed) {
            state.SkipWithError(profiler.Error(column).toStdString().c_str());
            return -1.0;
          }
        return seconds;
      };
      const auto direct = [&] {
        const double start = ProcessCpuSeconds();
        for (const Engine::TDatasetColumn& column : Columns) {
          Engine::TColumnProfile profile;
          if (!Engine::ProfileColumn(db, Engine::TConnectionKind::Sqlite, from, column, {}, profile).isEmpty())
            return -1.0;
          benchmark::DoNotOptimize(profile.Bins.size());
        }
        return ProcessCpuSeconds() - start;
      };
      Rounds.Run(state, engine, direct);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-direct"_s);
}

BENCHMARK(ProfilerBesideDirectStatements)
  ->Name("DataProfiling/profiler-beside-direct-statements")
  ->Apply(InterleavedTiming)
  ->MinTime(6);


} // namespace

int main(int argc, char** argv)
{
  PinProcessToOneCpu();
  QCoreApplication application(argc, argv);
  const TBenchDatabaseOptions options = TakeDatabaseOptions(argc, argv, 1000000);
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  DatabasePath = ReadyBenchDatabase(options, folder, MakeDatabase);
  if (DatabasePath.isEmpty())
    return 1;
  const double peakBefore = PeakResidentMegabytes();
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("data profiling of 4 columns, medians of %d interleaved rounds: profiler %.2f ms, direct statements "
                "%.2f ms, ratio %.3f\n",
                Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  std::printf("peak resident memory: %.1f MB before the benchmarks, %.1f MB after\n", peakBefore,
              PeakResidentMegabytes());
  return 0;
}
