// A CSV file imported into a new SQLite table by the engine's import (the streamed CSV reader and
// the batched writer) beside the sqlite3 shell's ".import --csv" of the same file into the same
// schema. The two sides run interleaved, round by round, each into a fresh database; prints the
// median of the rounds' ratios (goal: at most 2). Also prints the peak resident memory after an
// import of a tenth of the rows and after the whole, which must stay flat: the reader streams.
//
//   build/bin/deverir-bench-import-csv [--rows=N] [--benchmark_...]
//
// N is the number of rows (default 1000000); needs the sqlite3 shell on the path.
#include "PeakMemory.h"
#include "import/EngineImportWriter.h"
#include "InterleavedRounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QString Folder;
QString CsvPath;
TInterleavedRounds Rounds;
int RoundNumber = 0;

const char* const Regions[] = {"North", "South", "East", "West", "Central", "Overseas"};
const char* const Products[] = {"Tea", "Coffee", "Cocoa \"Dark\"", "Juice, fresh", "Water"};
const char* const Schema =
  "CREATE TABLE orders (id INTEGER, order_date TEXT, region TEXT, product TEXT, quantity INTEGER, amount REAL)";

bool MakeCsv(const QString& path, long long rows)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write("id,order_date,region,product,quantity,amount\n");
  QByteArray line;
  for (long long i = 0; i < rows; ++i) {
    QByteArray product = Products[(i / 7) % 5];
    if (product.contains('"') || product.contains(','))
      product = '"' + product.replace("\"", "\"\"") + '"';
    line = QByteArray::number(i + 1) + ",2024-" + QByteArray::number(i % 12 + 1).rightJustified(2, '0') + '-' +
           QByteArray::number(i % 28 + 1).rightJustified(2, '0') + ',' + Regions[i % 6] + ',' + product + ',' +
           QByteArray::number(i % 9 + 1) + ',' + QByteArray::number(double((i * 7919) % 100000) / 100.0) + '\n';
    file.write(line);
  }
  return true;
}

Engine::TImportTableMapping OrdersMapping()
{
  Engine::TImportTableMapping mapping;
  mapping.TargetTable = u"orders"_s;
  const QString types[] = {u"INTEGER"_s, u"TEXT"_s, u"TEXT"_s, u"TEXT"_s, u"INTEGER"_s, u"REAL"_s};
  const QString names[] = {u"id"_s, u"order_date"_s, u"region"_s, u"product"_s, u"quantity"_s, u"amount"_s};
  for (int i = 0; i < 6; ++i)
    mapping.Fields.append({i, names[i], types[i], 0, 0, false});
  return mapping;
}

// The engine's import of the file into a new database; its seconds, or a negative number.
double EngineImport(const QString& csv, const QString& database, QString& error)
{
  QElapsedTimer clock;
  clock.start();
  auto reader = Engine::OpenImportReader(Engine::TImportType::CSV, csv, {}, error);
  if (!reader)
    return -1;
  Engine::TImportProgress progress;
  Engine::TImportFlow flow;
  const Engine::TImportResult result = Engine::RunTableImport(*reader, Engine::SqliteConnection(database),
                                                              OrdersMapping(), {}, progress, flow);
  if (!result.Success) {
    error = result.Error;
    return -1;
  }
  return SecondsSince(clock);
}

// The sqlite3 shell's import of the file into the same schema in a new database.
double ShellImport(const QString& csv, const QString& database, QString& error)
{
  QElapsedTimer clock;
  clock.start();
  QProcess shell;
  shell.start(u"sqlite3"_s, {database});
  shell.write(QByteArray(Schema) + ";\n.import --csv --skip 1 '" + QFile::encodeName(csv) + "' orders\n");
  shell.closeWriteChannel();
  if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
    error = QString::fromLocal8Bit(shell.readAllStandardError());
    return -1;
  }
  return SecondsSince(clock);
}

QString FreshDatabase(const char* side)
{
  const QString path = u"%1/%2-%3.sqlite"_s.arg(Folder, QString::fromLatin1(side)).arg(++RoundNumber);
  QFile::remove(path);
  return path;
}

void EngineBesideShell(benchmark::State& state)
{
  const auto side = [&state](double (*import)(const QString&, const QString&, QString&), const char* name) {
    const QString database = FreshDatabase(name);
    QString error;
    const double seconds = import(CsvPath, database, error);
    QFile::remove(database);
    if (seconds < 0)
      state.SkipWithError(error.toStdString().c_str());
    return seconds;
  };
  Rounds.Run(state, [&] { return side(EngineImport, "engine"); }, [&] { return side(ShellImport, "shell"); });
}

BENCHMARK(EngineBesideShell)->Name("ImportCsv/engine-beside-sqlite3-import")->Apply(InterleavedTiming)->MinTime(20);


long long TakeRowsOption(int& argc, char** argv, long long fallback)
{
  int kept = 1;
  long long rows = fallback;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0)
      rows = std::max(10LL, std::atoll(argv[i] + 7));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return rows;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  const long long rows = TakeRowsOption(argc, argv, 1000000);
  if (!StartBenchmarks(argc, argv))
    return 1;
  if (QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty()) {
    std::fprintf(stderr, "the sqlite3 shell is not installed\n");
    return 1;
  }
  QTemporaryDir folder;
  Folder = folder.path();
  const QString tenth = folder.filePath(u"tenth.csv"_s);
  CsvPath = folder.filePath(u"orders.csv"_s);
  std::printf("making %lld and %lld rows of CSV\n", rows / 10, rows);
  if (!MakeCsv(tenth, rows / 10) || !MakeCsv(CsvPath, rows)) {
    std::fprintf(stderr, "could not write the CSV files\n");
    return 1;
  }
  QString error;
  if (EngineImport(tenth, FreshDatabase("tenth"), error) < 0) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const double peakTenth = PeakResidentMegabytes();
  RunBenchmarks();
  std::printf("engine import of %lld rows beside sqlite3 .import (median of %d rounds): %.2f s beside %.2f s, "
              "ratio %.2f (goal <= 2)\n",
              rows, Rounds.Rounds(), Rounds.MedianMeasured(), Rounds.MedianYardstick(), Rounds.MedianRatio());
  std::printf("peak resident memory: %.1f MB after %lld rows, %.1f MB after %lld rows\n", peakTenth, rows / 10,
              PeakResidentMegabytes(), rows);
  return 0;
}
