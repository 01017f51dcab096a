// The CSV reader on one line of many megabytes (two values spanning every chunk of the file, one
// plain and one quoted) beside the same bytes in lines of 100 bytes. A reader whose work follows
// the bytes keeps the ratio whatever the size (the one line costs more only by the fresh memory
// its values take); one that scans a pending row again for each chunk it takes in sees the ratio
// grow with the line's length. The two sides run interleaved; prints the median ratio (goal: at
// most 4, at any size) and the seconds per side.
//
//   build/bin/deverir-bench-import-long-line [--megabytes=N] [--benchmark_...]
//
// N is the size of each file (default 48, below the reader's bound on one quoted value).
#include "import/EngineImportReaders.h"
#include "InterleavedRounds.h"
#include "SqliteBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString LongLinePath;
QString ShortLinesPath;
TInterleavedRounds Rounds;

bool WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads the file through; its seconds, or a negative number with the error said.
double ReadThrough(const QString& path, benchmark::State& state)
{
  QElapsedTimer clock;
  clock.start();
  QString error;
  auto reader = Engine::OpenImportReader(Engine::TImportType::CSV, path, {}, error);
  Engine::TImportRecord record;
  while (reader && reader->Next(record) == Engine::TImportTableReader::Record) {
  }
  if (reader && !reader->Error().isEmpty())
    error = reader->Error();
  if (!error.isEmpty()) {
    state.SkipWithError(error.toStdString().c_str());
    return -1;
  }
  return SecondsSince(clock);
}

void LongLineBesideShortLines(benchmark::State& state)
{
  Rounds.Run(
    state, [&] { return ReadThrough(LongLinePath, state); }, [&] { return ReadThrough(ShortLinesPath, state); });
}

BENCHMARK(LongLineBesideShortLines)
  ->Name("ImportCsv/one-long-line-beside-short-lines")
  ->Apply(InterleavedTiming)
  ->MinTime(10);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  // "--megabytes=N": the long line's size, 1 to 60.
  const long long megabytes = std::clamp(TakeTextOption(argc, argv, "--megabytes=", u"48"_s).toLongLong(), 1LL, 60LL);
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  LongLinePath = folder.filePath(u"long.csv"_s);
  ShortLinesPath = folder.filePath(u"short.csv"_s);
  const qsizetype size = megabytes * 1024 * 1024;
  const auto row = [](qsizetype length) {
    return "1," + QByteArray(length / 2, 'x') + ",\"" + QByteArray(length / 2, 'x') + "\"\n";
  };
  const QByteArray header = "id,plain,quoted\n";
  if (!WriteFile(LongLinePath, header + row(size)) ||
      !WriteFile(ShortLinesPath, header + row(94).repeated(size / 100))) {
    std::fprintf(stderr, "could not write the CSV files\n");
    return 1;
  }
  RunBenchmarks();
  std::printf("%lld MB in one line beside in lines of 100 bytes (median of %d rounds): %.2f s beside %.2f s, "
              "ratio %.2f (goal <= 4 at any size)\n",
              megabytes, Rounds.Rounds(), Rounds.MedianMeasured(), Rounds.MedianYardstick(), Rounds.MedianRatio());
  return 0;
}
