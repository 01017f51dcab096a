// A row holding one JSON document of about 100,000 nodes opened in the document tree (the
// engine's tree of the row built and the list showing its first lines) beside
// QJsonDocument::fromJson of the same text. The two sides run interleaved round by round and the
// median of the rounds' ratios is printed. Expanding every container afterwards is timed apart
// and printed as its own median, with the number of row widgets the expanded list made against
// its number of lines (widgets only for the visible band).
//
//   build/bin/deverir-bench-document-tree [--benchmark_...]
#include "query/EngineDatasetItems.h"
#include "store/EngineObjects.h"
#include "query/EngineTableView.h"
#include "InterleavedRounds.h"

#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "widgets/DocumentTree.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TInterleavedRounds Rounds;
TDeverirHandle Dataset = 0;
QByteArray Text;
int Lines = 0;
int RowWidgets = 0;
std::vector<double> ExpandAllSeconds;

// Items of seven nodes each: the item, four fields and two tags.
QByteArray MakeDocument(int nodes)
{
  QByteArray text = "{\"items\":[";
  for (int i = 0; i * 7 < nodes; ++i)
    text += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(i) + ",\"name\":\"item " + QByteArray::number(i) +
            "\",\"tags\":[\"a\",\"b\"],\"ok\":true}";
  return text + "]}";
}

void BM_DocumentTree(benchmark::State& state)
{
  TTreeViewVirtualNestedList list;
  list.resize(800, 600);
  list.show();
  const auto tree = [&] {
    QElapsedTimer clock;
    clock.start();
    const TDeverirHandle handle = CCDeverir->constructDatasetTreeFromRow(Dataset, 0);
    list.DatasetTree = handle;
    list.DatasetRowIndex = 0;
    list.LoadListData();
    const bool shown = list.RowWidgetCount() > 0;
    const double seconds = SecondsSince(clock);
    // Expanding everything, apart from the opening.
    clock.restart();
    list.ExpandDataNode(nullptr, true);
    ExpandAllSeconds.push_back(SecondsSince(clock));
    Lines = int(list.RowInfos().size());
    RowWidgets = list.RowWidgetCount();
    list.CollapseDataNode(nullptr, true);
    list.DatasetTree = 0;
    list.LoadListData();
    CCDeverir->freeDatasetTree(handle);
    if (!shown)
      state.SkipWithError("the tree showed no lines");
    return handle && shown ? seconds : -1.0;
  };
  const auto json = [&] {
    QElapsedTimer clock;
    clock.start();
    const QJsonDocument document = QJsonDocument::fromJson(Text);
    benchmark::DoNotOptimize(document);
    return document.isObject() ? SecondsSince(clock) : -1.0;
  };
  Rounds.Run(state, tree, json);
}

BENCHMARK(BM_DocumentTree)->Apply(InterleavedTiming)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  if (!StartBenchmarks(argc, argv))
    return 1;
  QTemporaryDir folder;
  const QString path = folder.filePath(u"documents.sqlite"_s);
  Text = MakeDocument(100000);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
    db.setDatabaseName(path);
    QSqlQuery query(db.open() ? db : QSqlDatabase());
    query.exec(u"CREATE TABLE docs (id INTEGER PRIMARY KEY, doc TEXT)"_s);
    query.prepare(u"INSERT INTO docs VALUES (1, ?)"_s);
    query.addBindValue(QString::fromUtf8(Text));
    query.exec();
  }
  QSqlDatabase::removeDatabase(u"make"_s);
  LoadLibCC();
  if (LibCCLoadState() != lsLoaded) {
    std::fprintf(stderr, "the core library could not be loaded\n");
    return 1;
  }
  TCCDeverir facade;
  facade.FCCHandle = LibCC::contextCreate(112);
  CCDeverir = &facade;
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  if (!executor->Open(Engine::SqliteConnection(path)).isEmpty())
    return 1;
  Engine::TTableViewSource source;
  source.Table = u"docs"_s;
  auto view = std::make_shared<Engine::TTableView>(executor, source);
  if (!view->Open().isEmpty())
    return 1;
  Dataset = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(view, ccSQLITE));
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("a 100,000-node document opened in the tree until its first lines show, medians of %d interleaved "
                "rounds: tree %.2f ms, QJsonDocument::fromJson %.2f ms, ratio %.2f; then every container expanded "
                "in %.2f ms, %d lines shown by %d row widgets\n",
                Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio(), Median(ExpandAllSeconds) * 1000, Lines, RowWidgets);
  Engine::TakeItem(Dataset);
  view.reset();
  executor.reset();
  CCDeverir = nullptr;
  LibCC::contextRelease(facade.FCCHandle);
  return 0;
}
