// A table's rows as a data grid reads them through the engine's table view (chunks read on the
// connection's executor, a bounded cache, the cells of a screen made into the texts a grid shows)
// beside the same screens read by LIMIT/OFFSET through the Qt SQLite driver directly. Each round
// scrolls a stretch of the table a screen at a time and then jumps to random rows; the two sides
// run interleaved and the median of the rounds' ratios is printed (goal: at most 1.25). Then the
// whole table is scrolled top to bottom once on a table of 100,000 rows and on the full one, and
// the peak resident memory after each is printed: it must stay flat (within 10 %), since the view
// never holds more than its cache. The time to the first rows is printed beside the time of a
// COUNT(*): the first rows must not wait for the count.
//
//   build/bin/deverir-bench-table-view [--database=FILE] [--rows=N] [--benchmark_...]
//
// FILE is an SQLite database with a table orders(id INTEGER PRIMARY KEY, …); when it does not
// exist it is made with N rows (default 1000000) and kept.
#include "DirectPage.h"
#include "PeakMemory.h"
#include "query/EngineDatasets.h"
#include "query/EngineTableView.h"
#include "InterleavedRounds.h"
#include "SqliteBench.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString DatabasePath;
long long TableRows = 1000000;
TInterleavedRounds Rounds;

constexpr int ScreenRows = 40;
constexpr int ScreensPerRound = 400;
constexpr int JumpsPerRound = 40;

bool MakeTableViewDatabase(const QString& path, long long rows, const QString& table)
{
  return MakeSqliteTable(
    path,
    u"CREATE TABLE %1 (id INTEGER PRIMARY KEY, order_date TEXT, region TEXT, product TEXT, quantity INTEGER, "
    "amount REAL)"_s.arg(table),
    u"INSERT INTO %1 (order_date, region, product, quantity, amount) VALUES (?, ?, ?, ?, ?)"_s.arg(table), rows,
    [](long long i) {
      return QVariantList{BenchOrderDate(i), u"Region %1"_s.arg(i % 6), u"Product %1"_s.arg((i / 7) % 5),
                          int(i % 9 + 1), double((i * 7919) % 100000) / 100.0};
    });
}

// The texts of a screen of the view, as the grid's cells show them; false when a row is missing.
bool ReadViewScreen(Engine::TTableView& view, int64_t first)
{
  if (!view.LoadRows(first, ScreenRows).isEmpty())
    return false;
  const int32_t columns = view.ColumnCount();
  for (int64_t row = first; row < first + ScreenRows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const std::optional<QVariant> value = view.Value(column, row);
      if (!value)
        return false;
      benchmark::DoNotOptimize(Engine::DatasetDisplayText(*value).size());
    }
  return true;
}

bool ReadDirectScreen(QSqlDatabase& db, int64_t first)
{
  return ReadTablePage(db, u"orders"_s, ScreenRows, first) == ScreenRows;
}

// The rows a round reads: a stretch scrolled a screen at a time from a place that moves on with
// each round, then random jumps; the same for both sides of the round.
QList<int64_t> RoundScreens(int round)
{
  QList<int64_t> firsts;
  const int64_t screens = TableRows / ScreenRows;
  const int64_t start = (int64_t(round) * ScreensPerRound) % std::max<int64_t>(1, screens - ScreensPerRound);
  for (int i = 0; i < ScreensPerRound; ++i)
    firsts.append((start + i) * ScreenRows);
  QRandomGenerator random(quint32(round + 1));
  for (int i = 0; i < JumpsPerRound; ++i)
    firsts.append(random.bounded(qint64(TableRows - ScreenRows)));
  return firsts;
}

void TableViewBesideDirectLimitOffset(benchmark::State& state)
{
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  QString error = executor->Open(Engine::SqliteConnection(DatabasePath));
  Engine::TTableViewSource source;
  source.Table = u"orders"_s;
  Engine::TTableView view(executor, source);
  if (error.isEmpty())
    error = view.Open();
  if (!error.isEmpty()) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-direct"_s);
    db.setDatabaseName(DatabasePath);
    if (!db.open()) {
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    } else {
      int round = 0;
      QList<int64_t> screens;
      const auto viewSide = [&] {
        screens = RoundScreens(round++);
        QElapsedTimer clock;
        clock.start();
        for (const int64_t first : screens)
          if (!ReadViewScreen(view, first)) {
            state.SkipWithError("the view lost a screen of rows");
            return -1.0;
          }
        return SecondsSince(clock);
      };
      const auto direct = [&] {
        QElapsedTimer clock;
        clock.start();
        for (const int64_t first : screens)
          if (!ReadDirectScreen(db, first)) {
            state.SkipWithError("the direct query lost a screen of rows");
            return -1.0;
          }
        return SecondsSince(clock);
      };
      Rounds.Run(state, viewSide, direct);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-direct"_s);
}

constexpr double MinSeconds = 6;
BENCHMARK(TableViewBesideDirectLimitOffset)
  ->Name("TableView/view-beside-direct-limit-offset")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);


// Scrolls a whole table top to bottom a screen at a time; false when a screen was missing.
bool ScrollWholeTable(const QString& table, long long rows, double& firstRowsMs, double& countMs)
{
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  if (!executor->Open(Engine::SqliteConnection(DatabasePath)).isEmpty())
    return false;
  Engine::TTableViewSource source;
  source.Table = table;
  Engine::TTableView view(executor, source);
  QElapsedTimer clock;
  clock.start();
  if (!view.Open().isEmpty())
    return false;
  firstRowsMs = double(clock.nsecsElapsed()) / 1e6;
  view.WaitForCount(600000);
  countMs = double(clock.nsecsElapsed()) / 1e6;
  for (int64_t first = 0; first + ScreenRows <= rows; first += ScreenRows)
    if (!ReadViewScreen(view, first))
      return false;
  return true;
}


} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  const TBenchDatabaseOptions options = TakeDatabaseOptions(argc, argv, TableRows);
  TableRows = options.Rows;
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  DatabasePath = ReadyBenchDatabase(options, folder, [](const QString& path, long long rows) {
    return MakeTableViewDatabase(path, rows, u"orders"_s) && MakeTableViewDatabase(path, rows / 10, u"orders_tenth"_s);
  });
  if (DatabasePath.isEmpty())
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0) {
    const double ratio = Rounds.MedianRatio();
    std::printf("a grid's screens (%d scrolled, %d jumps a round), medians of %d interleaved rounds: table view "
                "%.2f ms, direct LIMIT/OFFSET %.2f ms, ratio %.3f (goal <= 1.25)\n",
                ScreensPerRound, JumpsPerRound, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, ratio);
  }
  double firstRowsMs = 0;
  double countMs = 0;
  if (!ScrollWholeTable(u"orders_tenth"_s, TableRows / 10, firstRowsMs, countMs))
    std::fprintf(stderr, "could not scroll the table of %lld rows (made by an older run? remove %s)\n", TableRows / 10,
                 qPrintable(DatabasePath));
  const double tenthPeak = PeakResidentMegabytes();
  std::printf("%lld rows scrolled top to bottom: first rows after %.1f ms, count after %.1f ms; peak resident "
              "memory %.1f MB\n",
              TableRows / 10, firstRowsMs, countMs, tenthPeak);
  if (!ScrollWholeTable(u"orders"_s, TableRows, firstRowsMs, countMs))
    std::fprintf(stderr, "could not scroll the table of %lld rows\n", TableRows);
  const double fullPeak = PeakResidentMegabytes();
  std::printf("%lld rows scrolled top to bottom: first rows after %.1f ms, count after %.1f ms; peak resident "
              "memory %.1f MB (%+.1f %% against %lld rows; goal within 10 %%)\n",
              TableRows, firstRowsMs, countMs, fullPeak, (fullPeak / tenthPeak - 1) * 100, TableRows / 10);
  return 0;
}
