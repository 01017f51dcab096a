// Opening the sample workspace in the workspace window until its object list is filled, beside
// the core library's open and fetch of the same file alone, on a database of many orders. The
// window's side is the whole open as the user sees it: the form service made and prepared on the
// main thread, opened and fetched on the window's worker, the window's steps handed back and the
// list refreshed. The engine's side makes the charts-workspace form service through the facade,
// prepares it on the file, opens and fetches it. The two run interleaved, round by round; prints
// the median of the rounds' ratios.
//
// While the window opens, a timer on the main thread ticks every millisecond; the number of
// ticks and the longest gap between two of them show whether the window kept serving its events,
// and the most processor time the main thread used between two ticks shows how much of that gap
// was its own work rather than a busy machine's wait for a processor.
//
//   build/bin/deverir-bench-workspace-open [--folder=DIR] [--rows=N] [--charts=C] [--benchmark_...]
//
// DIR holds a copy of the sample workspace and its database Sales.sqlite; when the database is
// missing it is built there by deverir-sample-builder --rows N (default 1000000) and kept, so
// later runs reuse it. The default folder is samples-<N> beside the build's samples folder. With
// --charts the copy of the workspace holds C charts, the sample's repeated under new names.
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "MainThreadTicks.h"
#include "WindowServices.h"

#include "engine/CCDeverir.h"
#include "startup/DeverirInitialization.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr TCMFormType FormTypeChartsWorkspace = 9;
// Long enough for a workspace over millions of rows; past it the open counts as hung.
constexpr qint64 OpenBoundNs = 300'000'000'000;

QString WorkspacePath;
TInterleavedRounds Rounds;
double LongestGapSeconds = 0;
// The most processor time the main thread spent between two ticks: the gap its own work made,
// apart from the time a loaded machine kept it waiting for a processor.
double LongestBusySeconds = 0;
double MeanTicks = 0;
qsizetype ListedObjects = 0;
long long ChartCount = 0;

// The workspace file with its charts repeated, under new names, until it holds count of them.
bool RepeatCharts(const QString& path, long long count)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QJsonObject workspace = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  const QJsonArray sample = workspace.value(u"charts"_s).toArray();
  if (sample.isEmpty())
    return false;
  QJsonArray charts = sample;
  for (long long i = charts.size(); i < count; ++i) {
    QJsonObject chart = sample.at(i % sample.size()).toObject();
    chart.insert(u"name"_s, chart.value(u"name"_s).toString() + u" "_s + QString::number(i));
    charts.append(chart);
  }
  workspace.insert(u"charts"_s, charts);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(QJsonDocument(workspace).toJson(QJsonDocument::Compact)) > 0;
}

void WindowBesideEngine(benchmark::State& state)
{
  if (ChartCount > 0 && !RepeatCharts(WorkspacePath, std::exchange(ChartCount, 0))) {
    state.SkipWithError("could not write the workspace's charts");
    return;
  }
  TChartsWorkspaceDesignForm* window = OpenNewWorkspaceForm(true, QString(), false);
  if (!window) {
    state.SkipWithError("no workspace window");
    return;
  }
  QEventLoop loop;
  bool hung = false;
  TMainThreadTicks* running = nullptr;
  TMainThreadTicks ticks([&] {
    hung = running->Elapsed() > OpenBoundNs;
    if (!window->IsPreparingWorkspace() || hung)
      loop.quit();
  });
  running = &ticks;
  const auto windowSide = [&] {
    ticks.Start();
    // The main thread's own part of the open counts towards the first gap.
    window->OpenWorkspaceFile(WorkspacePath, 0, false);
    loop.exec();
    const double seconds = double(ticks.Elapsed()) / 1e9;
    ticks.Stop();
    ListedObjects = window->ObjectList().size();
    if (hung || ListedObjects == 0) {
      state.SkipWithError(hung ? "the window did not finish opening" : "the window listed no objects");
      return -1.0;
    }
    window->Opening()->CloseWorkspace();
    return seconds;
  };
  const auto engineSide = [&] {
    QElapsedTimer engineClock;
    engineClock.start();
    const TDeverirHandle service = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(service, WorkspacePath, 0);
    CCDeverir->openFormService(service);
    const bool fetched = CCDeverir->designFormFetch(service);
    const double seconds = SecondsSince(engineClock);
    const int32_t charts = CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service);
    CCDeverir->closeFormService(service);
    CCDeverir->deleteFormService(service);
    if (!fetched || charts == 0) {
      state.SkipWithError("the core library did not fetch the workspace");
      return -1.0;
    }
    return seconds;
  };
  Rounds.Run(state, windowSide, engineSide);
  MeanTicks = Rounds.Rounds() > 0 ? double(ticks.Ticks()) / Rounds.Rounds() : 0;
  LongestGapSeconds = ticks.LongestGapSeconds();
  LongestBusySeconds = ticks.LongestBusySeconds();
  delete window;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

constexpr double MinSeconds = 6;
BENCHMARK(WindowBesideEngine)
  ->Name("WorkspaceOpen/window-until-listed-beside-engine-open-and-fetch")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);

} // namespace

int main(int argc, char** argv)
{
  // The window's settings, data folder and snapshots go to a throwaway home.
  long long rows = 0;
  const int result = RunWindowBenchmarksOnLargeSample(argc, argv, WorkspacePath, rows, [](const char* argument) {
    if (std::strncmp(argument, "--charts=", 9) != 0)
      return false;
    ChartCount = std::atoll(argument + 9);
    return true;
  });

  if (Rounds.Rounds() > 0) {
    std::printf("workspace on %lld orders (%lld objects listed), medians of %d interleaved rounds: window until "
                "listed %.2f ms, engine open and fetch %.2f ms, ratio %.3f\n",
                rows, static_cast<long long>(ListedObjects), Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
    std::printf("main thread during the window's open: %.1f timer ticks of 1 ms per open, longest gap %.2f ms, "
                "longest busy between two ticks %.2f ms\n",
                MeanTicks, LongestGapSeconds * 1000, LongestBusySeconds * 1000);
  }
  return result;
}
