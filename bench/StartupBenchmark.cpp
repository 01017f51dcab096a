// Start-up to the first window shown, offscreen: deverir-dravent (until it reports the launch
// completed, right after its first workspace window showed) beside a bare Qt program that shows
// the same window. Prints the ratio of the two means; the goal is at most 2.
//
//   build/bin/deverir-bench-startup [--benchmark_...]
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
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int GenerousMs = 60000;
constexpr int Iterations = 20;

std::map<std::string, double> MeanSeconds;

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

void Record(benchmark::State& state, const char* name, double totalSeconds)
{
  MeanSeconds[name] = totalSeconds / static_cast<double>(state.iterations());
}

void DeverirDravent(benchmark::State& state)
{
  const TBenchHome home;
  double total = 0;
  for (auto _ : state) {
    const int before = home.LaunchesCompleted();
    QProcess program;
    program.setProcessEnvironment(home.Environment());
    QElapsedTimer clock;
    clock.start();
    program.start(Program(u"deverir-dravent"_s), {});
    QDeadlineTimer deadline(GenerousMs);
    while (home.LaunchesCompleted() == before && !deadline.hasExpired() && program.state() != QProcess::NotRunning)
      QThread::usleep(200);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (home.LaunchesCompleted() == before) {
      state.SkipWithError("deverir-dravent showed no window");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    program.waitForFinished(GenerousMs);
  }
  Record(state, "deverir-dravent", total);
}

void BareWindow(benchmark::State& state)
{
  double total = 0;
  for (auto _ : state) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(Program(u"deverir-bench-bare-window"_s), {});
    QDeadlineTimer deadline(GenerousMs);
    while (!program.canReadLine() && !deadline.hasExpired() && program.waitForReadyRead(GenerousMs)) {
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!program.canReadLine()) {
      state.SkipWithError("the bare program showed no window");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    program.waitForFinished(GenerousMs);
  }
  Record(state, "bare window", total);
}

BENCHMARK(DeverirDravent)
  ->Name("StartupToFirstWindow/deverir-dravent")
  ->UseManualTime()
  ->Iterations(Iterations)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BareWindow)
  ->Name("StartupToFirstWindow/bare-window")
  ->UseManualTime()
  ->Iterations(Iterations)
  ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto program = MeanSeconds.find("deverir-dravent");
  const auto bare = MeanSeconds.find("bare window");
  if (program != MeanSeconds.end() && bare != MeanSeconds.end() && bare->second > 0)
    std::printf("start-up to first window: deverir-dravent %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 2)\n",
                program->second * 1000, bare->second * 1000, program->second / bare->second);
  return 0;
}
