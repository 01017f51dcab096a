// An edit of a chart's look through its property pane's host until the redrawn scene shows it, on
// the sample chart over 1,000,000 orders beside the same over 100,000: the look is drawn from the
// data the chart has, so no query runs and the two take the same time. The two run interleaved,
// round by round; prints both medians and their ratio; the goal is a ratio from 0.9 to 1.1. Also
// prints how long building the chart's property pane takes.
//
//   build/bin/deverir-bench-chart-pane [--folder=DIR] [--small-folder=DIR] [--benchmark_...]
//
// The folders hold copies of the sample workspace and their databases, built by
// deverir-sample-builder when missing and kept for later runs (default: samples-1000000 and
// samples-100000 beside the build's samples folder).
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "OpenedWorkspace.h"

#include "services/EngineChartPropertiesPane.h"
#include "sql/EngineConnections.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QString LargePath;
QString SmallPath;
TInterleavedRounds Rounds;
double PaneMilliseconds = 0;
int64_t QueriesDuringEdits = 0;

// A sample chart opened and its data read (bounded wait); empty error when it is ready.
struct TOpenChart : TOpenedWorkspace {
  TDeverirHandle Chart = 0;
  int Edits = 0;

  explicit TOpenChart(const QString& path) : TOpenedWorkspace(path)
  {
    if (!Error.isEmpty())
      return;
    Chart = Service->Objects(Engine::ChartsProp::Charts).front();
    Service->OpenChartDesign(Chart);
    QElapsedTimer waited;
    waited.start();
    while (!Service->ChartScene(Chart).Drawable && waited.elapsed() < 300000)
      QThread::msleep(20);
    if (!Service->ChartScene(Chart).Drawable)
      Error = u"The chart's data did not come."_s;
  }

  // Gives the chart a new title and waits for the scene that shows it: its seconds, or -1.
  double EditLook()
  {
    Engine::TChartAppearance look = Service->Appearance(Chart);
    look.TitleText = u"Edited "_s + QString::number(++Edits);
    QElapsedTimer clock;
    clock.start();
    if (!Service->SetAppearance(Chart, look))
      return -1;
    const Engine::TChartScene scene = Service->ChartScene(Chart);
    benchmark::DoNotOptimize(scene.Marks.size());
    return SecondsSince(clock);
  }
};

void LookEditOnLargeBesideSmall(benchmark::State& state)
{
  TOpenChart large(LargePath);
  TOpenChart small(SmallPath);
  for (const TOpenChart* opened : {&large, &small})
    if (!opened->Error.isEmpty()) {
      state.SkipWithError(opened->Error.toStdString().c_str());
      return;
    }
  // A pane of its own beside the one the design opened with: built, then let go.
  QElapsedTimer clock;
  clock.start();
  {
    Engine::TChartPropertiesPane pane(large.Context, large.Chart, *large.Service);
    PaneMilliseconds = SecondsSince(clock) * 1000;
    pane.Detach();
  }
  const int64_t before = Engine::TConnectionExecutor::WorkRun();
  Rounds.Run(
    state, [&] { return large.EditLook(); }, [&] { return small.EditLook(); });
  QueriesDuringEdits = Engine::TConnectionExecutor::WorkRun() - before;
}

constexpr int RoundCount = 51;
BENCHMARK(LookEditOnLargeBesideSmall)
  ->Name("ChartPane/look-edit-1M-beside-100k")
  ->Apply(InterleavedTiming)
  ->Iterations(RoundCount);

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv); // the chart scenes measure their texts with the fonts
  TLargeSample small{QString(), 100000};
  TLargeSample large;
  TakeLargeSampleArguments(argc, argv, large, [&](const char* argument) {
    if (std::strncmp(argument, "--small-folder=", 15) != 0)
      return false;
    small.Folder = QString::fromLocal8Bit(argument + 15);
    return true;
  });
  if (!StartBenchmarks(argc, argv))
    return 1;
  LargePath = PrepareLargeSample(large);
  SmallPath = PrepareLargeSample(small);
  if (LargePath.isEmpty() || SmallPath.isEmpty())
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("chart look edit until the redrawn scene, medians of %d interleaved rounds: %lld orders %.3f ms, "
                "%lld orders %.3f ms, ratio %.3f (goal 0.9 to 1.1), queries run %lld (goal 0); building the chart "
                "pane %.3f ms\n",
                Rounds.Rounds(), large.Rows, Rounds.MedianMeasured() * 1000, small.Rows,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio(), static_cast<long long>(QueriesDuringEdits),
                PaneMilliseconds);
  return 0;
}
