// Start-up to the first window shown, offscreen: deverir-dravent (until it reports the launch
// completed, right after its first workspace window showed) beside a bare Qt program that shows
// the same window. The two start interleaved, round by round; prints the median of the rounds'
// ratios; the goal is at most 2.
//
//   build/bin/deverir-bench-startup [--benchmark_...]
#include "BenchHome.h"
#include "InterleavedRounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int RoundCount = 20;

TInterleavedRounds Rounds;

QString Program(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

void DeverirDraventBesideBareWindow(benchmark::State& state)
{
  const TBenchHome home;
  const auto program = [&] { return home.TimeToFirstWindow(Program(u"deverir-dravent"_s), state); };
  const auto bare = [&] {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(Program(u"deverir-bench-bare-window"_s), {});
    QDeadlineTimer deadline(GenerousMs);
    while (!process.canReadLine() && !deadline.hasExpired() && process.waitForReadyRead(GenerousMs)) {
    }
    const double seconds = SecondsSince(clock);
    const bool shown = process.canReadLine();
    process.waitForFinished(GenerousMs);
    if (!shown) {
      state.SkipWithError("the bare program showed no window");
      return -1.0;
    }
    return seconds;
  };
  Rounds.Run(state, program, bare);
}

BENCHMARK(DeverirDraventBesideBareWindow)
  ->Name("StartupToFirstWindow/deverir-dravent-beside-bare-window")
  ->Apply(InterleavedTiming)
  ->Iterations(RoundCount);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("start-up to first window, medians of %d interleaved rounds: deverir-dravent %.1f ms, bare window "
                "%.1f ms, ratio %.2f (goal <= 2)\n",
                Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
  return 0;
}
