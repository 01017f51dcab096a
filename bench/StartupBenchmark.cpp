// Start-up to the first window shown, offscreen: deverir-dravent (until it reports the launch
// completed, right after its first workspace window showed) beside a bare Qt program that shows
// the same window. The two start interleaved, round by round; prints the median of the rounds'
// ratios; the goal is at most 2.
//
//   build/bin/deverir-bench-startup [--benchmark_...]
#include "InterleavedRounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int GenerousMs = 60000;
constexpr int RoundCount = 20;

TInterleavedRounds Rounds;

QString Program(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

// A home of the program's own, the same for every iteration, as for a user's later starts.
class TBenchHome {
public:
  TBenchHome() { QDir(FHome.path()).mkpath(u"run"_s); }

  QProcessEnvironment Environment() const
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, FHome.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, FHome.filePath(u"run"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, FHome.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, FHome.filePath(u"data"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, FHome.filePath(u"cache"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
  }

  int LaunchesCompleted() const
  {
    QFile log(FHome.filePath(u"Documents/Deverir Orvanta/stats/usage.log"_s));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count("Event:App:LaunchCompleted") : 0;
  }

private:
  QTemporaryDir FHome;
};

void DeverirDraventBesideBareWindow(benchmark::State& state)
{
  const TBenchHome home;
  const auto program = [&] {
    const int before = home.LaunchesCompleted();
    QProcess process;
    process.setProcessEnvironment(home.Environment());
    QElapsedTimer clock;
    clock.start();
    process.start(Program(u"deverir-dravent"_s), {});
    QDeadlineTimer deadline(GenerousMs);
    while (home.LaunchesCompleted() == before && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
      QThread::usleep(200);
    const double seconds = SecondsSince(clock);
    const bool shown = home.LaunchesCompleted() != before;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(GenerousMs);
    if (!shown) {
      state.SkipWithError("deverir-dravent showed no window");
      return -1.0;
    }
    return seconds;
  };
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
