// Reading a large workspace document and building its objects, beside a document a tenth its
// size: a data source of N nodes joined one to the next, N / 10 charts on it and a dashboard
// showing them all. The two run interleaved, round by round; prints the median of the rounds'
// ratios, which is about 10 when the work grows in step with the document (a reader that looks
// names up in lists would show about 100).
//
//   build/bin/deverir-bench-workspace-read [--nodes=N] [--benchmark_...]
//
// N is 50000 by default.
#include "InterleavedRounds.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineObjectStore.h"
#include "model/EngineWorkspaceFile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

long long Nodes = 50000;
TInterleavedRounds Rounds;
qsizetype LargeBytes = 0;

QByteArray Document(long long nodes)
{
  QJsonArray nodeList;
  QJsonArray joins;
  for (long long i = 0; i < nodes; ++i) {
    const QString name = u"n%1"_s.arg(i);
    nodeList.append(QJsonObject{{u"name"_s, name}, {u"type"_s, u"table"_s}, {u"object"_s, u"orders"_s}});
    if (i > 0)
      joins.append(
        QJsonObject{{u"left"_s, u"n%1"_s.arg(i - 1)},
                    {u"right"_s, name},
                    {u"conditions"_s, QJsonArray{QJsonObject{{u"leftField"_s, u"id"_s}, {u"rightField"_s, u"id"_s}}}}});
  }
  QJsonArray charts;
  QJsonArray items;
  for (long long i = 0; i < nodes / 10; ++i) {
    const QString name = u"Chart %1"_s.arg(i);
    charts.append(QJsonObject{
      {u"name"_s, name},
      {u"type"_s, u"table"_s},
      {u"dataSource"_s, u"Orders"_s},
      {u"dimensions"_s, QJsonArray{QJsonObject{{u"shelf"_s, u"category"_s}, {u"field"_s, u"n%1.region"_s.arg(i)}}}},
      {u"measures"_s, QJsonArray{QJsonObject{
                        {u"shelf"_s, u"value"_s}, {u"name"_s, u"Amount"_s}, {u"field"_s, u"n%1.amount"_s.arg(i)}}}},
      {u"sorts"_s, QJsonArray{QJsonObject{{u"field"_s, u"Amount"_s}}}}});
    items.append(QJsonObject{
      {u"kind"_s, u"chart"_s}, {u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, 10}, {u"height"_s, 10}, {u"chart"_s, name}});
  }
  const QJsonObject document{
    {u"format"_s, u"deverir-charts-workspace"_s},
    {u"version"_s, 1},
    {u"connections"_s,
     QJsonArray{QJsonObject{{u"name"_s, u"Db"_s}, {u"kind"_s, u"sqlite"_s}, {u"database"_s, u"Sales.sqlite"_s}}}},
    {u"dataSources"_s,
     QJsonArray{
       QJsonObject{{u"name"_s, u"Orders"_s}, {u"connection"_s, u"Db"_s}, {u"nodes"_s, nodeList}, {u"joins"_s, joins}}}},
    {u"charts"_s, charts},
    {u"dashboards"_s,
     QJsonArray{QJsonObject{
       {u"name"_s, u"Board"_s},
       {u"pages"_s, QJsonArray{QJsonObject{{u"width"_s, 100}, {u"height"_s, 100}, {u"items"_s, items}}}}}}}};
  return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Reads the document and builds its objects below a charts object of their own.
double ReadAndBuild(benchmark::State& state, const QByteArray& contents)
{
  QElapsedTimer clock;
  clock.start();
  const Engine::TWorkspaceReadResult read = Engine::ReadWorkspaceDocument(contents, u"/bench/Large.qbi"_s);
  if (!read.Document) {
    state.SkipWithError(read.Error.toStdString().c_str());
    return -1;
  }
  Engine::RegisterChartsObjectTypes();
  const TDeverirHandle charts = Engine::CreateObject(Engine::TObjectType(Engine::ChartsType::Charts), 0);
  const auto built = Engine::BuildWorkspaceObjects(*read.Document, charts);
  const double seconds = SecondsSince(clock);
  benchmark::DoNotOptimize(built.size());
  // The objects leave the store again, so that every round starts from the same store.
  const TDeverirHandle accessor = Engine::BeginAccess(charts, Engine::TAccessKind::ReadWrite);
  for (const int32_t list : {Engine::ChartsProp::DataSources, Engine::ChartsProp::Charts,
                             Engine::ChartsProp::Dashboards, Engine::ChartsProp::Parameters})
    Engine::RemoveAllObjects(0, accessor, list, false);
  Engine::EndAccess(accessor);
  return seconds;
}

void LargeBesideATenth(benchmark::State& state)
{
  const QByteArray large = Document(Nodes);
  const QByteArray tenth = Document(Nodes / 10);
  LargeBytes = large.size();
  Rounds.Run(
    state, [&] { return ReadAndBuild(state, large); }, [&] { return ReadAndBuild(state, tenth); });
}

BENCHMARK(LargeBesideATenth)->Name("WorkspaceRead/large-beside-a-tenth")->Apply(InterleavedTiming)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--nodes=", 8) == 0)
      Nodes = std::max(10LL, std::atoll(argv[i] + 8));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("workspace of %lld nodes (%.1f MB) read and built, medians of %d interleaved rounds: %.1f ms, a "
                "tenth of it %.1f ms, ratio %.1f (about 10 when the work grows in step with the document)\n",
                Nodes, double(LargeBytes) / 1e6, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
  return 0;
}
