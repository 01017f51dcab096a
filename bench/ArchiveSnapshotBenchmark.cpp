// A data source's archive snapshot through the engine (every row of the live table into the
// archive file, in a copy renamed over it) beside copying the same rows into a new SQLite file in
// one transaction through QSqlQuery, on a table of a tenth of the rows; the two run interleaved,
// round by round, and the median of the rounds' ratios is printed. Then one snapshot of the tenth
// and one of the whole table, each in a process of its own, print that process's peak resident
// memory: it must stay about flat, since the rows go from the statement into the archive one at
// a time.
//
//   build/bin/deverir-bench-archive-snapshot [--database=FILE] [--rows=N] [--benchmark_...]
//
// FILE is an SQLite database with the tables orders (N rows, default 1000000) and orders_tenth;
// when it does not exist it is made and kept.
#include "services/EngineChartsArchive.h"
#include "CopyRows.h"
#include "InterleavedRounds.h"
#include "PeakMemory.h"
#include "SqliteBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString DatabasePath;
long long TableRows = 1000000;
TInterleavedRounds Rounds;

// The option that makes the program a child that takes one snapshot of the named table and
// prints its peak resident memory before and after it.
constexpr const char* PeakOfTableOption = "--peak-of-table=";

bool MakeOrders(const QString& path, long long rows, const QString& table)
{
  return MakeSqliteTable(
    path,
    u"CREATE TABLE %1 (id INTEGER PRIMARY KEY, order_date TEXT, region TEXT, product TEXT, customer TEXT, "
    "quantity INTEGER, amount REAL, note TEXT)"_s.arg(table),
    u"INSERT INTO %1 (order_date, region, product, customer, quantity, amount, note) VALUES (?, ?, ?, ?, ?, ?, ?)"_s
      .arg(table),
    rows, [](long long i) {
      return QVariantList{BenchOrderDate(i),
                          u"Region %1"_s.arg(i % 6),
                          u"Product %1"_s.arg((i / 7) % 50),
                          u"user%1@example.com"_s.arg(i % 5000),
                          int(i % 9 + 1),
                          double((i * 7919) % 100000) / 100.0,
                          i % 3 == 0 ? QVariant() : QVariant(u"Delivered to the back door, order %1"_s.arg(i))};
    });
}

// The data source over a table of the benchmark's database.
Engine::TChartSource OrdersSource(const QString& table)
{
  Engine::TChartSource source;
  source.Table = table;
  source.DataSource = u"Orders"_s;
  return source;
}

// The child's work: one snapshot, then its peak resident memory before and after it on stdout.
int PrintSnapshotPeak(const QString& table)
{
  QTemporaryDir folder;
  Engine::TConnectionExecutor live;
  if (!live.Open(Engine::SqliteConnection(DatabasePath)).isEmpty())
    return 1;
  const double before = PeakResidentMegabytes();
  const QString error = Engine::WriteArchiveSnapshot(live, OrdersSource(table), folder.filePath(u"a.sqlite"_s), 1);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("%.1f %.1f\n", before, PeakResidentMegabytes());
  return 0;
}

// A snapshot of the table in a process of its own: its peak resident memory before and after the
// snapshot, in megabytes; false when the child failed.
bool SnapshotPeak(const QString& table, double& before, double& after)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {u"--database="_s + DatabasePath, QString::fromLatin1(PeakOfTableOption) + table});
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return false;
  const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
  if (figures.size() != 2)
    return false;
  before = figures.at(0).toDouble();
  after = figures.at(1).toDouble();
  return true;
}

void SnapshotBesideCopy(benchmark::State& state)
{
  Engine::TConnectionExecutor live;
  if (!live.Open(Engine::SqliteConnection(DatabasePath)).isEmpty()) {
    state.SkipWithError("the database did not open");
    return;
  }
  QTemporaryDir folder;
  const QString archive = folder.filePath(u"archive.sqlite"_s);
  const auto snapshot = [&] {
    QElapsedTimer clock;
    clock.start();
    const QString error = Engine::WriteArchiveSnapshot(live, OrdersSource(u"orders_tenth"_s), archive, 1);
    const double seconds = SecondsSince(clock);
    QFile::remove(archive);
    if (!error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      return -1.0;
    }
    return seconds;
  };
  const auto copy = [&] {
    const QString target = folder.filePath(u"copy.sqlite"_s);
    QElapsedTimer clock;
    clock.start();
    bool copied = false;
    {
      QSqlDatabase source = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-copy-source"_s);
      source.setDatabaseName(DatabasePath);
      QSqlDatabase written = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-copy-target"_s);
      written.setDatabaseName(target);
      QSqlQuery read(source);
      read.setForwardOnly(true);
      copied = source.open() && written.open() && read.exec(u"SELECT * FROM orders_tenth"_s) &&
               CopyRowsInOneTransaction(read, written);
    }
    QSqlDatabase::removeDatabase(u"bench-copy-source"_s);
    QSqlDatabase::removeDatabase(u"bench-copy-target"_s);
    const double seconds = SecondsSince(clock);
    QFile::remove(target);
    if (!copied) {
      state.SkipWithError("the rows were not copied");
      return -1.0;
    }
    return seconds;
  };
  Rounds.Run(state, snapshot, copy);
}

BENCHMARK(SnapshotBesideCopy)
  ->Name("ArchiveSnapshot/snapshot-beside-copy-in-one-transaction")
  ->Apply(InterleavedTiming)
  ->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  const QString peakOf = TakeTextOption(argc, argv, PeakOfTableOption, QString());
  const TBenchDatabaseOptions options = TakeDatabaseOptions(argc, argv, TableRows);
  TableRows = options.Rows;
  if (!peakOf.isEmpty()) {
    DatabasePath = options.Database;
    return PrintSnapshotPeak(peakOf);
  }
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  DatabasePath = ReadyBenchDatabase(options, folder, [](const QString& path, long long rows) {
    return MakeOrders(path, rows, u"orders"_s) && MakeOrders(path, rows / 10, u"orders_tenth"_s);
  });
  if (DatabasePath.isEmpty())
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("archive snapshot of %lld rows, medians of %d interleaved rounds: snapshot %.2f ms, copying the rows "
                "in one transaction %.2f ms, ratio %.3f\n",
                TableRows / 10, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  std::fflush(stdout);
  for (const auto& [table, rows] : {std::pair{u"orders_tenth"_s, TableRows / 10}, std::pair{u"orders"_s, TableRows}}) {
    double before = 0;
    double after = 0;
    if (SnapshotPeak(table, before, after))
      std::printf("archive snapshot of %lld rows in a process of its own: peak resident memory %.1f MB (%.1f MB "
                  "before the snapshot)\n",
                  rows, after, before);
    else
      std::fprintf(stderr, "the snapshot of %lld rows failed (made by an older run? remove %s)\n", rows,
                   qPrintable(DatabasePath));
  }
  return 0;
}
