// Refreshing the sample dashboard over a database of many orders, beside the same statements run
// directly by as many threads as the form service reads with. The service's side refreshes the
// dashboard and waits until every chart on it has announced its data: the requests made, the
// statements queued on the service's bounded pool, run on the connections it keeps, the scenes
// built. The direct side runs each of those charts' statements, as the engine writes them, on
// connections of its own opened once, one per thread, each thread taking the next statement
// until none is left. The two run interleaved, round by round; prints the median of the rounds'
// ratios; the goal is at most 1.15.
//
//   build/bin/deverir-bench-dashboard-refresh [--folder=DIR] [--rows=N] [--benchmark_...]
//
// DIR holds a copy of the sample workspace and its database Sales.sqlite; when the database is
// missing it is built there by deverir-sample-builder --rows N (default 1000000) and kept, so
// later runs reuse it. The default folder is samples-<N> beside the build's samples folder.
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "OpenedWorkspace.h"

#include "query/EngineChartQuery.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnections.h"
#include "store/EngineNotifications.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr auto GenerousWait = std::chrono::minutes(5);

QString WorkspacePath;
TInterleavedRounds Rounds;
int Threads = 0;
qsizetype Charts = 0;

// The charts whose data was announced since the last reset.
struct TFetched {
  std::mutex Lock;
  std::condition_variable Arrived;
  int Count = 0;
};
TFetched Fetched;

void Receive(void*, void*, const char*, const char*, TDeverirHandle, void*, void*)
{
  const std::lock_guard lock(Fetched.Lock);
  ++Fetched.Count;
  Fetched.Arrived.notify_all();
}

// The sample opened, its notification of chart data observed, and its dashboard's charts.
struct TOpenWorkspace : TOpenedWorkspace {
  TDeverirHandle Center = 0;
  TDeverirHandle Dashboard = 0;
  std::vector<TDeverirHandle> Charts;

  TOpenWorkspace() : TOpenedWorkspace(WorkspacePath)
  {
    Center = Engine::NotificationCenterCreate(Context, Receive);
    Engine::NotificationAddObserver(Center, {this, this, "OnChartsChartDataFetched", "ChartsChartDataFetched", 0, {}});
    const Engine::TObjectList dashboards = Service->Objects(Engine::ChartsProp::Dashboards);
    if (Error.isEmpty() && dashboards.empty())
      Error = u"The workspace has no dashboard."_s;
    if (!Error.isEmpty())
      return;
    Dashboard = dashboards.front();
    for (const TDeverirHandle item : Engine::ReadChildren(Dashboard, Engine::DashboardProp::DashboardCharts)) {
      const TDeverirHandle chart = Engine::ReadHandle(item, Engine::DashboardChartProp::SourceChart);
      if (chart && std::find(Charts.begin(), Charts.end(), chart) == Charts.end())
        Charts.push_back(chart);
    }
  }
  ~TOpenWorkspace() { Engine::NotificationCenterFree(Center); }
};

// Runs a statement and fetches its rows, as the engine does, without anything around it.
QString RunDirectly(QSqlDatabase& database, const Engine::TChartStatement& statement)
{
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.prepare(statement.Sql))
    return query.lastError().text();
  for (const QVariant& value : statement.Bindings)
    query.addBindValue(value);
  if (!query.exec())
    return query.lastError().text();
  QList<QVariantList> rows;
  const int columns = query.record().count();
  while (query.next()) {
    QVariantList row;
    for (int i = 0; i < columns; ++i)
      row.append(query.value(i));
    rows.append(std::move(row));
  }
  benchmark::DoNotOptimize(rows.size());
  return query.lastError().isValid() ? query.lastError().text() : QString();
}

void RefreshBesideDirectStatements(benchmark::State& state)
{
  TOpenWorkspace workspace;
  if (!workspace.Error.isEmpty()) {
    state.SkipWithError(workspace.Error.toStdString().c_str());
    return;
  }
  Threads = workspace.Service->ReadThreads();
  Charts = qsizetype(workspace.Charts.size());
  std::vector<Engine::TChartStatement> statements;
  Engine::TConnectionSettings settings;
  for (const TDeverirHandle chart : workspace.Charts) {
    const Engine::TChartDataRequest request = workspace.Service->ChartDataRequest(chart);
    settings = request.Connection;
    statements.push_back(Engine::BuildChartStatement(request.Query, request.Connection.Kind));
  }
  // The direct side's connections, read-only as the service's.
  settings.ReadOnly = true;
  std::vector<std::unique_ptr<Engine::TConnectionExecutor>> executors;
  for (int i = 0; i < Threads; ++i) {
    executors.push_back(std::make_unique<Engine::TConnectionExecutor>());
    const QString error = executors.back()->Open(settings);
    if (!error.isEmpty()) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
  }

  const auto refresh = [&] {
    {
      const std::lock_guard lock(Fetched.Lock);
      Fetched.Count = 0;
    }
    QElapsedTimer clock;
    clock.start();
    workspace.Service->RefreshData(workspace.Dashboard);
    std::unique_lock lock(Fetched.Lock);
    if (!Fetched.Arrived.wait_for(lock, GenerousWait, [&] { return Fetched.Count >= Charts; })) {
      state.SkipWithError("the dashboard's charts did not all announce their data");
      return -1.0;
    }
    return SecondsSince(clock);
  };
  const auto direct = [&] {
    QElapsedTimer clock;
    clock.start();
    std::atomic<size_t> next{0};
    std::vector<Engine::TExecutorJob> jobs;
    for (const auto& executor : executors)
      jobs.push_back(executor->Post([&](QSqlDatabase& database) {
        for (size_t i = next++; i < statements.size(); i = next++) {
          const QString error = RunDirectly(database, statements[i]);
          if (!error.isEmpty())
            return error;
        }
        return QString();
      }));
    QString error;
    for (const Engine::TExecutorJob& job : jobs) {
      job.Wait();
      error += job.Error();
    }
    const double seconds = SecondsSince(clock);
    if (!error.isEmpty()) {
      state.SkipWithError(error.toStdString().c_str());
      return -1.0;
    }
    return seconds;
  };
  Rounds.Run(state, refresh, direct);
}

// A round takes seconds on a million orders: a fixed number of them, odd for a plain median.
constexpr int RoundCount = 9;
BENCHMARK(RefreshBesideDirectStatements)
  ->Name("DashboardRefresh/service-beside-direct-statements")
  ->Apply(InterleavedTiming)
  ->Iterations(RoundCount);

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv); // the chart scenes measure their texts with the fonts
  TLargeSample sample;
  WorkspacePath = StartLargeSampleBenchmarks(argc, argv, sample);
  if (WorkspacePath.isEmpty())
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("dashboard of %lld charts on %lld orders, %d threads, medians of %d interleaved rounds: refresh "
                "%.2f ms, the same statements directly %.2f ms, ratio %.3f (goal <= 1.15)\n",
                static_cast<long long>(Charts), sample.Rows, Threads, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
  return 0;
}
