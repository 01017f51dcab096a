// A field dropped on a shelf of a chart over a database of many orders, until the chart's new
// scene is there, beside the same GROUP BY run through QSqlQuery on a connection of its own. The
// edit side puts the data source's "category" on the series of "Amount by Region" through the
// form service (the edit recorded, the request made, the statement run on the service's pool,
// the scene built and announced) and waits for the announcement; undoing it between rounds is
// not timed. The two run interleaved, round by round; prints the median of the rounds' ratios;
// the goal is an overhead under 10 % (ratio below 1.10).
//
//   build/bin/deverir-bench-chart-edit [--folder=DIR] [--rows=N] [--benchmark_...]
//
// DIR holds a copy of the sample workspace and its database (built there when missing, see
// LargeSample.h); the default folder is samples-<N> beside the build's samples folder.
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "OpenedWorkspace.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineNotifications.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr auto GenerousWait = std::chrono::minutes(5);

QString WorkspacePath;
TInterleavedRounds Rounds;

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

// Waits until the data of count more charts was announced since start; false after the wait.
bool WaitForData(int start, int count)
{
  std::unique_lock lock(Fetched.Lock);
  return Fetched.Arrived.wait_for(lock, GenerousWait, [&] { return Fetched.Count >= start + count; });
}

int FetchedSoFar()
{
  const std::lock_guard lock(Fetched.Lock);
  return Fetched.Count;
}

void DropBesideDirectGroupBy(benchmark::State& state)
{
  TOpenedWorkspace workspace(WorkspacePath);
  if (!workspace.Error.isEmpty()) {
    state.SkipWithError(workspace.Error.toStdString().c_str());
    return;
  }
  const TDeverirHandle center = Engine::NotificationCenterCreate(workspace.Context, Receive);
  Engine::NotificationAddObserver(center, {&workspace, &workspace, "OnChartsChartDataFetched",
                                           "ChartsChartDataFetched", 0, {}});
  TDeverirHandle chart = 0;
  for (const TDeverirHandle each : workspace.Service->Objects(Engine::ChartsProp::Charts))
    if (Engine::ReadText(each, Engine::ChartProp::Name) == u"Amount by Region"_s)
      chart = each;
  const TDeverirHandle source = Engine::ReadHandle(chart, Engine::ChartProp::DataSource);
  const TDeverirHandle category = source ? workspace.Service->DataSourceField(source, u"category"_s) : 0;
  const Engine::TChartDataRequest request = chart ? workspace.Service->ChartDataRequest(chart) : Engine::TChartDataRequest();
  if (!category || !request.Error.isEmpty()) {
    state.SkipWithError("the sample has no chart \"Amount by Region\" over a field \"category\"");
    Engine::NotificationCenterFree(center);
    return;
  }
  QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-chart-edit"_s);
  database.setDatabaseName(request.Connection.DatabasePath);
  database.open();

  const auto drop = [&] {
    const int start = FetchedSoFar();
    QElapsedTimer clock;
    clock.start();
    const QString refused = workspace.Service->InsertChartField(chart, category, 1, 0, false);
    if (!refused.isEmpty() || !WaitForData(start, 1)) {
      state.SkipWithError(refused.isEmpty() ? "the chart's new data was not announced" : refused.toStdString().c_str());
      return -1.0;
    }
    const double seconds = SecondsSince(clock);
    // Back to one field, untimed, for the next round.
    const int undone = FetchedSoFar();
    if (!workspace.Service->Undo() || !WaitForData(undone, 1)) {
      state.SkipWithError("undoing the drop failed");
      return -1.0;
    }
    return seconds;
  };
  const auto direct = [&] {
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT region, category, SUM(amount) FROM orders GROUP BY 1, 2 ORDER BY 3 DESC"_s)) {
      state.SkipWithError(query.lastError().text().toStdString().c_str());
      return -1.0;
    }
    QList<QVariantList> rows;
    while (query.next())
      rows.append({query.value(0), query.value(1), query.value(2)});
    benchmark::DoNotOptimize(rows.size());
    return SecondsSince(clock);
  };
  Rounds.Run(state, drop, direct);
  database.close();
  database = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"bench-chart-edit"_s);
  Engine::NotificationCenterFree(center);
}

constexpr int RoundCount = 9;
BENCHMARK(DropBesideDirectGroupBy)
  ->Name("ChartEdit/drop-beside-direct-group-by")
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
    std::printf("a field dropped on a chart of %lld orders until its new data, medians of %d interleaved rounds: "
                "%.2f ms, the same GROUP BY directly %.2f ms, ratio %.3f (goal < 1.10)\n",
                sample.Rows, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  return 0;
}
