// Opening a chart until its first paint, beside computing the same chart's data alone, on the
// sample workspace over a database of many orders. The open runs the core library's chart open
// (its data computed on a thread of the form service over the connection it keeps), the new
// scene handed to the chart's diagram and the view's first paint of it; the data side computes
// the chart's data the same way on a connection it keeps open. The two run interleaved, round by round; prints the median of the
// rounds' ratios: drawing must not dominate.
//
//   build/bin/deverir-bench-chart-open [--folder=DIR] [--rows=N] [--chart=NAME] [--benchmark_...]
//
// DIR holds a copy of the sample workspace and its database Sales.sqlite; when the database is
// missing it is built there by deverir-sample-builder --rows N (default 1000000) and kept, so
// later runs reuse it. The default folder is samples-<N> beside the build's samples folder.
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "OpenedWorkspace.h"

#include "store/EngineCallbacks.h"
#include "query/EngineChartQuery.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnections.h"
#include "store/EngineContext.h"
#include "scene/EngineDiagrams.h"
#include "services/EngineFormServices.h"

#include "core/MainThread.h"
#include "engine/LibVF.h"
#include "engine/VFContext.h"
#include "engine/VFRequestCallback.h"
#include "engine/VFView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Far longer than an open of the chart takes; past it the open counts as hung.
constexpr int StepBoundMs = 60'000;
QString WorkspacePath;
QString ChartName = u"Amount by Region"_s;
TInterleavedRounds Rounds;

// Ends a wait once the view has painted a scene other than the one it had.
class TFirstPaint : public QObject {
public:
  TFirstPaint(TDeverirHandle diagram, QEventLoop& loop) : FDiagram(diagram), FLoop(loop) {}
  std::shared_ptr<const Engine::TChartScene> Before;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // The loop ends after this paint has been done.
    if (event->type() == QEvent::Paint && Engine::ViewDiagramState(FDiagram)->Scene != Before)
      FLoop.quit();
    return QObject::eventFilter(watched, event);
  }

private:
  TDeverirHandle FDiagram;
  QEventLoop& FLoop;
};

// The sample opened, and its chart of the name asked for.
struct TOpenWorkspace : TOpenedWorkspace {
  TDeverirHandle Chart = 0;

  TOpenWorkspace() : TOpenedWorkspace(WorkspacePath)
  {
    if (!Error.isEmpty())
      return;
    for (const TDeverirHandle chart : Service->Objects(Engine::ChartsProp::Charts))
      if (Engine::ReadText(chart, Engine::ChartProp::Name) == ChartName)
        Chart = chart;
    if (!Chart)
      Error = u"The workspace has no chart named "_s + ChartName;
  }
};

void QueueInMainThread(TDeverirHandle block)
{
  QMetaObject::invokeMethod(
    qApp, [block] { Engine::RunBlock(0, block); }, Qt::QueuedConnection);
}

void OpenBesideDataAlone(benchmark::State& state)
{
  TOpenWorkspace workspace;
  if (!workspace.Error.isEmpty()) {
    state.SkipWithError(workspace.Error.toStdString().c_str());
    return;
  }
  TVFContext context(nullptr);
  QWidget window;
  window.resize(960, 640);
  auto* view = new TVFView(&window, &context);
  const TDeverirHandle diagram = workspace.Service->ChartDiagram(workspace.Chart);
  TVFDiagram wrapper(&context, diagram);
  context.setActiveDiagram(view, &wrapper);
  QEventLoop loop;
  TFirstPaint firstPaint(diagram, loop);
  // The library draws into the view's viewport: its paints are the view's.
  view->viewport()->installEventFilter(&firstPaint);
  window.show();
  const Engine::TChartDataRequest request = workspace.Service->ChartDataRequest(workspace.Chart);

  const auto open = [&] {
    firstPaint.Before = Engine::ViewDiagramState(diagram)->Scene;
    QElapsedTimer clock;
    clock.start();
    workspace.Service->OpenChartDesign(workspace.Chart);
    // A view that never paints the new scene ends the benchmark with a message, not a hang.
    bool hung = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
      hung = true;
      loop.quit();
    });
    bound.start(StepBoundMs);
    loop.exec();
    const double seconds = SecondsSince(clock);
    if (hung) {
      state.SkipWithError("the chart's view did not paint the opened chart");
      return -1.0;
    }
    return seconds;
  };
  // A connection kept open, as the service keeps its own between reads.
  Engine::TConnectionExecutor executor;
  const QString error = executor.Open(request.Connection);
  const auto dataAlone = [&] {
    QElapsedTimer clock;
    clock.start();
    const Engine::TChartData data =
      error.isEmpty() ? Engine::ComputeChartData(executor, request.Query) : Engine::TChartData{};
    const double seconds = SecondsSince(clock);
    if (!error.isEmpty() || !data.Error.isEmpty()) {
      state.SkipWithError((error + data.Error).toStdString().c_str());
      return -1.0;
    }
    benchmark::DoNotOptimize(data.Rows.size());
    return seconds;
  };
  Rounds.Run(state, open, dataAlone);
  view->viewport()->removeEventFilter(&firstPaint);
  delete view;
}

constexpr double MinSeconds = 6;
BENCHMARK(OpenBesideDataAlone)
  ->Name("ChartOpen/open-until-first-paint-beside-data-alone")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  RecordMainThread();
  TLargeSample sample;
  WorkspacePath = StartLargeSampleBenchmarks(argc, argv, sample, [](const char* argument) {
    if (std::strncmp(argument, "--chart=", 8) != 0)
      return false;
    ChartName = QString::fromLocal8Bit(argument + 8);
    return true;
  });
  if (WorkspacePath.isEmpty())
    return 1;
  const long long rows = sample.Rows;
  LoadLibVF();
  if (LibVFLoadState() != lsLoaded) {
    std::fprintf(stderr, "the view library did not load\n");
    return 1;
  }
  RegisterVFCallback();
  // The engine hands the repaint of a diagram whose data a worker computed to the main thread
  // through the program's callbacks; here they post to Qt's main thread, as the program's do.
  TCCCallbackSet callbacks = Engine::Callbacks();
  callbacks.QueueInMainThread = QueueInMainThread;
  Engine::RegisterCallbacks(&callbacks);
  RunBenchmarks();
  UnloadLibVF();

  if (Rounds.Rounds() > 0)
    std::printf("chart \"%s\" on %lld orders, medians of %d interleaved rounds: open until first paint %.2f ms, "
                "data alone %.2f ms, ratio %.3f\n",
                qPrintable(ChartName), rows, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
  return 0;
}
